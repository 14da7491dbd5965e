/*
 * Exercises a tank's visible body: its materials and colours, hiding, belt, hull nod, track marks,
 * cat decoration and bush count, plus the colour arithmetic and the fading mark. Most tests take
 * one body from the template, feed it poses or settings, and advance frames with Step so that the
 * per-frame work can run. They then read the results back from materials, line renderers and
 * transforms. Poses go in through setPosition before the Step that turns them into belt travel and
 * track marks, while the nod is read right after setPosition.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BodyFixture.h"
#include "engine/core/Color.h"
#include "engine/core/Mathf.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/tank/HsvColor.h"
#include "game/tank/Imprint.h"
#include "game/tank/TankEntity.h"
#include "game/tank/TurretRotation.h"

namespace zephurra::test {
namespace {

using engine::Color;
using engine::Vector3;

// The tolerance of 1e-4 is far below one channel step of 1/255 (about 0.0039), so a value or
// saturation that is off by one whole number still fails.
void ExpectColor(Color actual, Color expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-4f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-4f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << what;
}

// Hue is in whole degrees and wraps, while saturation and value run from 0 to 255 and clamp.
TEST(HsvColor, OffsetsWholeNumberChannelsWithWrapAndClamp) {
    struct Case {
        const char* name;
        Color color;
        int h, s, v;
        Color expected;
    };
    // Two cases traced: red has hue 0, and 0 - 120 wraps to 240, which is blue. Blue at 240 + 240
    // = 480 wraps to 120, which is green.
    const Case cases[] = {
        {"value down", Color{1, 0, 0, 1}, 0, 0, -55, Color{200.0f / 255, 0, 0, 1}},
        {"value clamped at 0", Color{1, 0, 0, 1}, 0, 0, -300, Color{0, 0, 0, 1}},
        {"value clamped at 255", Color{0.5f, 0, 0, 1}, 0, 0, 300, Color{1, 0, 0, 1}},
        {"hue wraps below 0", Color{1, 0, 0, 1}, -120, 0, 0, Color{0, 0, 1, 1}},
        {"hue wraps past 360", Color{0, 0, 1, 1}, 240, 0, 0, Color{0, 1, 0, 1}},
        {"saturation clamped", Color{1, 0.5f, 0.5f, 1}, 0, -400, 0, Color{1, 1, 1, 1}},
        {"alpha becomes 1", Color{0, 1, 0, 0.2f}, 0, 0, 0, Color{0, 1, 0, 1}},
    };
    for (const Case& c : cases)
        ExpectColor(HsvColor::Offset(c.color, c.h, c.s, c.v), c.expected, c.name);

    // The exact hue is 60 * (4 - 0.847) = 189.18, kept as 189. Converting back gives green = (240
    // - 189) / 60 = 0.85 of blue, which is why the body colour test expects 0.85 and not 0.847.
    const HsvColor team0 = HsvColor::FromColor({0, 0.84705883f, 1, 1});
    EXPECT_EQ(team0.h, 189);
    EXPECT_EQ(team0.s, 255);
    EXPECT_EQ(team0.v, 255);
}

class TankEntityTest : public BodyFixture {
  protected:
    // GoogleTest's ASSERT macros can't be used in a constructor, so a missing template leaves the
    // pointers null and each test asserts entity before using it.
    TankEntityTest() {
        object = Make("TankEntity");
        entity = object != nullptr ? object->GetComponent<TankEntity>() : nullptr;
    }

    engine::GameObject* object = nullptr;
    TankEntity* entity = nullptr;
};

TEST_F(TankEntityTest, TemplateGivesEveryPartAndOwnMaterials) {
    ASSERT_TRUE(mounted);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(object->tag, "TankEntity");
    EXPECT_EQ(object->layer(), GameLayers::TankEntity);
    ASSERT_NE(entity->belt(), nullptr);
    ASSERT_NE(entity->tankBody(), nullptr);
    ASSERT_NE(entity->cat(), nullptr);
    ASSERT_NE(entity->barrelHead(), nullptr);
    ASSERT_NE(entity->trailL(), nullptr);
    ASSERT_NE(entity->trailR(), nullptr);
    ASSERT_NE(entity->catRenderer(), nullptr);
    ASSERT_NE(entity->turretRotation(), nullptr);
    EXPECT_NE(entity->turretRotation()->turretBase(), nullptr);
    EXPECT_NE(entity->turretRotation()->turretBarrels(), nullptr);
    // The mask holds one bit per layer, so the layer number has to be shifted before the
    // comparison.
    EXPECT_EQ(entity->layerMask, 1 << GameLayers::Default);

    // Hull, turret and barrel draw with the one body material.
    ASSERT_NE(entity->bodyMaterial(), nullptr);
    // Comparing the material objects themselves, not their colours, proves the sharing: one colour
    // change then reaches all three meshes.
    for (const char* part : {"TankBody", "Turret/TurretMesh", "Turret/Barrels/BarrelMesh"}) {
        auto* renderer = object->transform()->Find(part)->GetComponent<engine::MeshRenderer>();
        EXPECT_EQ(renderer->material(), entity->bodyMaterial()) << part;
    }
    EXPECT_EQ(entity->catRenderer()->material(), entity->catMaterial());
    EXPECT_NE(entity->beltMaterial(), nullptr);

    // A second body does not share them.
    auto* other = Make("TankEntity")->GetComponent<TankEntity>();
    // If bodies shared these, tinting one tank or scrolling its belt would change the other tank
    // too.
    EXPECT_NE(other->bodyMaterial(), entity->bodyMaterial());
    EXPECT_NE(other->catMaterial(), entity->catMaterial());
    EXPECT_NE(other->beltMaterial(), entity->beltMaterial());
    EXPECT_GE(entity->f, 0.0f);
    EXPECT_LE(entity->f, 10.0f);
}

TEST_F(TankEntityTest, BodyColourAndBrightness) {
    ASSERT_NE(entity, nullptr);
    const auto& body = *entity->bodyMaterial();

    entity->setBodyColor(1, 0);
    ExpectColor(body.GetColor("_BaseColor"), HsvColor::Offset(entity->bodyColors[1], 0, 0, 0),
                "team 1");
    // The shade is the same team colour with its value lowered by 70, which keeps the hue.
    ExpectColor(body.GetColor("_1st_ShadeColor"),
                HsvColor::Offset(entity->bodyColors[1], 0, 0, -70), "team 1 shade");

    // A hidden friendly tank of team 0: value 255 - 100 and 255 - 170 (hue 189: g = 0.85 b).
    entity->setBodyColor(0, 0);
    // Hiding lowers the value by 100, and the shade keeps its own 70 on top of that, which gives
    // the 170.
    entity->UpdateVisible(true, false);
    ExpectColor(body.GetColor("_BaseColor"), Color{0, 0.85f * 155 / 255, 155.0f / 255, 1},
                "hidden hull");
    ExpectColor(body.GetColor("_1st_ShadeColor"), Color{0, 0.85f * 85 / 255, 85.0f / 255, 1},
                "hidden shade");
    ExpectColor(entity->catMaterial()->GetColor("_BaseColor"), Color{0.6f, 0.6f, 0.6f, 1},
                "grey cat");
    // The cat's shade is its base colour times 0.8, here 0.6 * 0.8 = 0.48, with alpha at 0.8 as
    // well.
    ExpectColor(entity->catMaterial()->GetColor("_1st_ShadeColor"),
                Color{0.48f, 0.48f, 0.48f, 0.8f}, "grey cat shade");
    // Hiding changes only the brightness; the team colour index has to survive so that the colour
    // can be restored.
    EXPECT_EQ(entity->currentColorIndex, 0);

    // Darker than the value allows: both clamp at black.
    entity->setBodyBrightness(-300);
    ExpectColor(body.GetColor("_BaseColor"), Color{0, 0, 0, 1}, "clamped hull");
    ExpectColor(body.GetColor("_1st_ShadeColor"), Color{0, 0, 0, 1}, "clamped shade");

    // The full colour has to come back from the team colour, since the black now in the material
    // no longer holds a hue.
    entity->UpdateVisible(true, true);
    ExpectColor(body.GetColor("_BaseColor"), Color{0, 0.85f, 1, 1}, "shown again");
    ExpectColor(entity->catMaterial()->GetColor("_BaseColor"), Color::white, "white cat");
    ExpectColor(entity->catMaterial()->GetColor("_1st_ShadeColor"), Color{0.8f, 0.8f, 0.8f, 0.8f},
                "white cat shade");

    // An index from another client outside the table stays inside it.
    entity->setBodyColor(9, 0);
    EXPECT_EQ(entity->currentColorIndex, 5);
}

// An enemy's hidden body has its parts switched off, whereas a friendly one is only darkened. The
// root object itself stays active.
TEST_F(TankEntityTest, HiddenEnemyVanishesAndComesBack) {
    ASSERT_NE(entity, nullptr);
    entity->UpdateVisible(false, false);
    // Without children the loops below would pass without checking anything.
    ASSERT_GT(object->transform()->childCount(), 0);
    for (int i = 0; i < object->transform()->childCount(); ++i)
        EXPECT_FALSE(object->transform()->GetChild(i)->gameObject()->activeSelf());
    EXPECT_TRUE(object->activeSelf());
    entity->UpdateVisible(false, true);
    for (int i = 0; i < object->transform()->childCount(); ++i)
        EXPECT_TRUE(object->transform()->GetChild(i)->gameObject()->activeSelf());

    // Shown again after death, the body brings its parts back by itself.
    entity->UpdateVisible(false, false);
    // activeSelf is each part's own flag, so toggling the root alone would leave the parts off.
    // The body has to switch them on again when it is enabled.
    object->SetActive(false);
    object->SetActive(true);
    for (int i = 0; i < object->transform()->childCount(); ++i)
        EXPECT_TRUE(object->transform()->GetChild(i)->gameObject()->activeSelf());
}

// The material's "_Speed" holds the total distance travelled, not a velocity: it grows with
// movement and keeps its value at rest.
TEST_F(TankEntityTest, BeltScrollsWithTheDistanceTravelled) {
    ASSERT_NE(entity, nullptr);
    Step();
    EXPECT_FLOAT_EQ(entity->beltMaterial()->GetFloat("_Speed"), 0.0f);
    entity->setPosition({0, 0, 0.5f}, engine::Quaternion::identity);
    Step();
    EXPECT_NEAR(entity->beltMaterial()->GetFloat("_Speed"), 0.5f, 1e-5f);
    // The movement estimate is ten times the step between poses: 0.5 units give 5.
    EXPECT_EQ(entity->estimatedMovement(), (Vector3{0, 0, 5}));
    // Repeating the same pose adds no distance, so the total must still be 0.5 after these frames.
    for (int i = 0; i < 5; ++i) {
        entity->setPosition({0, 0, 0.5f}, engine::Quaternion::identity);
        Step();
    }
    EXPECT_NEAR(entity->beltMaterial()->GetFloat("_Speed"), 0.5f, 1e-5f);
    // The step is (0.3, 0, 0.4), whose length is 0.5, so the total reaches 1.0. Adding the axes
    // separately would give 1.2.
    entity->setPosition({0.3f, 0, 0.9f}, engine::Quaternion::identity);
    Step();
    EXPECT_NEAR(entity->beltMaterial()->GetFloat("_Speed"), 1.0f, 1e-5f);
}

TEST_F(TankEntityTest, HullNodsAfterAStopAndTheNodDecays) {
    ASSERT_NE(entity, nullptr);
    Step();
    const auto heading = engine::Quaternion::Euler(0, 30, 0);
    entity->setPosition({0, 0, 1}, heading);  // moving
    EXPECT_FLOAT_EQ(entity->damper, 1.0f);
    // Here speed is the nod angle in degrees, as the AngleAxis comparison below shows.
    EXPECT_FLOAT_EQ(entity->speed, 0.0f);
    float phase = 0.0f;
    for (int n = 1; n <= 40; ++n) {
        Step();
        entity->setPosition({0, 0, 1}, heading);  // standing still
        // The angle uses the phase and damping from before this frame's update, hence n - 1. The
        // first still frame gives sin(0) = 0; the second gives sin(1/6) * 5 * 0.94, about 0.78
        // degrees.
        const float expected = std::sin(phase) * 5.0f * std::pow(0.94f, n - 1);
        phase += kFrame * 5.0f;
        // The damper shrinks by a factor of 0.94 per still frame, so after 40 frames about 8
        // percent of the swing is left.
        ASSERT_NEAR(entity->damper, std::pow(0.94f, n), 1e-5f) << n;
        ASSERT_NEAR(entity->speed, expected, 1e-4f) << n;
        // The nod is a pitch about the hull's own x axis on top of the given pose.
        const auto nod = engine::Quaternion::Inverse(heading) * object->transform()->rotation();
        ASSERT_NEAR(
            engine::Quaternion::Angle(nod, engine::Quaternion::AngleAxis(expected, Vector3::right)),
            0.0f, 0.05f)
            << n;
    }
    // Moving again stops the rocking at once.
    entity->setPosition({0, 0, 1.5f}, heading);
    EXPECT_FLOAT_EQ(entity->speed, 0.0f);
    // Back at 1, the damper lets the next stop begin with a full swing.
    EXPECT_FLOAT_EQ(entity->damper, 1.0f);
    EXPECT_EQ(object->transform()->rotation(), heading);
}

TEST_F(TankEntityTest, TrackMarksAreEvenlySpacedAndAtMostTwenty) {
    ASSERT_NE(entity, nullptr);
    Ground();
    // Sets the points from which spacing is measured. Each track starts 0.22 to its side, 0.22
    // behind the body's origin and 0.1 up.
    entity->ResetTrail(object->transform());
    const Vector3 startRight = entity->prevPosR;
    EXPECT_EQ(startRight, (Vector3{0.22f, 0.1f, -0.22f}));
    EXPECT_EQ(entity->prevPosL, (Vector3{-0.22f, 0.1f, -0.22f}));

    // A short move adds nothing until the tracks are 0.08 further.
    entity->setPosition({0, 0, 0.05f}, engine::Quaternion::identity);
    Step();
    EXPECT_EQ(entity->trailR()->positionCount(), 0);
    entity->setPosition({0, 0, 0.1f}, engine::Quaternion::identity);
    Step();
    ASSERT_EQ(entity->trailR()->positionCount(), 1);
    // The mark lies 0.08 from the start although the tank moved 0.1; the remaining 0.02 counts
    // toward the next mark.
    EXPECT_NEAR(Vector3::Distance(entity->trailR()->GetPosition(0), startRight), 0.08f, 1e-5f);

    // A long jump fills the gap, keeping the newest twenty.
    entity->setPosition({0, 0, 1.99f}, engine::Quaternion::identity);
    Step();
    for (engine::LineRenderer* line : {entity->trailR(), entity->trailL()}) {
        const auto& points = line->positions();
        // The tracks are now 1.99 from the start, room for 24 marks (24 * 0.08 = 1.92). The oldest
        // four are dropped.
        ASSERT_EQ(points.size(), 20u);
        for (std::size_t i = 1; i < points.size(); ++i)
            EXPECT_NEAR(Vector3::Distance(points[i - 1], points[i]), 0.08f, 1e-4f);
    }
    const Vector3 currentRight{0.22f, 0.1f, 1.99f - 0.22f};
    // The newest mark may trail the track by up to one spacing; here it is 1.99 - 1.92 = 0.07
    // behind.
    EXPECT_LE(Vector3::Distance(entity->trailR()->positions().back(), currentRight), 0.08f);
    // The stored point list is trimmed along with the drawn line, so it can't grow over a long
    // drive.
    EXPECT_EQ(entity->posListR.size(), 20u);

    // A jump across the whole field keeps only the last twenty too, still 0.08 apart.
    entity->setPosition({0, 0, 19}, engine::Quaternion::identity);
    Step();
    const auto& far = entity->trailL()->positions();
    ASSERT_EQ(far.size(), 20u);
    // Twenty marks have nineteen gaps, so the whole trail is 19 * 0.08 = 1.52 long.
    EXPECT_NEAR(Vector3::Distance(far[0], far[19]), 19 * 0.08f, 1e-3f);
    EXPECT_LE(Vector3::Distance(far.back(), Vector3{-0.22f, 0.1f, 19 - 0.22f}), 0.0801f);

    // In the air (no ground within 1 unit below) no marks are laid.
    entity->setPosition({0, 3, 22}, engine::Quaternion::identity);
    // The body also moved 3 units forward, far more than one spacing, so an unchanged last mark is
    // due to the height alone.
    const Vector3 before = entity->trailR()->positions().back();
    Step();
    EXPECT_EQ(entity->trailR()->positions().back(), before);

    // Hiding the body (death) clears the marks.
    object->SetActive(false);
    EXPECT_EQ(entity->trailR()->positionCount(), 0);
    EXPECT_TRUE(entity->posListL.empty());
}

TEST_F(TankEntityTest, CatTextureAndDecorationWithItsEars) {
    ASSERT_NE(entity, nullptr);
    auto cat3 = engine::Resources::Load<engine::Texture>("cat/cat3");
    ASSERT_NE(cat3, nullptr);
    entity->setCatTexture(3);
    EXPECT_EQ(entity->catMaterial()->GetTexture("_BaseMap"), cat3);
    // Base and shade map have to change together, or shaded areas would still show the former cat.
    EXPECT_EQ(entity->catMaterial()->GetTexture("_1st_ShadeMap"), cat3);
    entity->setCatTexture(999);  // no such texture: the cat keeps its own
    EXPECT_EQ(entity->catMaterial()->GetTexture("_BaseMap"), cat3);

    engine::Resources::RegisterTemplate("deco/deco4", [] {
        engine::GameObject* hat = engine::GameObject::Create("hat");
        auto* renderer = hat->AddComponent<engine::MeshRenderer>();
        renderer->SetMaterial(std::make_shared<engine::Material>());
        return hat;
    });
    backend::CatalogItem hat;
    hat.itemId = "deco4";
    // The ear value is given as a string here and as a plain number further down; both forms have
    // to be read.
    hat.customData = R"({"ear": "60"})";
    backend::CatalogItem plain;
    plain.itemId = "deco77";
    plain.customData = R"({"name": {"en": "Ribbon"}})";
    // The catalog must be filled before SetDeco, which takes the ear weight from the item whose id
    // matches the decoration's number.
    DataManager::CatalogItems = std::vector<backend::CatalogItem>{hat, plain};

    // A decoration of the assets sits under the cat with a material of its own.
    entity->SetDeco(2);
    ASSERT_EQ(entity->cat()->childCount(), 1);
    EXPECT_EQ(entity->cat()->GetChild(0)->name(), "deco2");
    ASSERT_NE(entity->decoMaterial(), nullptr);
    EXPECT_EQ(entity->decoMaterial()->GetTexture("_BaseMap"),
              engine::Resources::Load<engine::Texture>("deco/deco2"));

    entity->SetDeco(4);
    Step();  // the previous decoration goes at the end of the frame
    ASSERT_EQ(entity->cat()->childCount(), 1);
    EXPECT_EQ(entity->cat()->GetChild(0)->name(), "hat");
    ASSERT_NE(entity->decoMaterial(), nullptr);
    EXPECT_EQ(entity->cat()->GetChild(0)->GetComponent<engine::MeshRenderer>()->material(),
              entity->decoMaterial());
    // Blend shape 0 folds the ears, and its weight is the catalog's "ear" value, so 60 comes
    // straight from the item above.
    EXPECT_FLOAT_EQ(entity->catRenderer()->GetBlendShapeWeight(0), 60.0f);
    // The decoration has to turn grey along with the hull and cat, or a hat would stay bright on a
    // darkened tank.
    entity->setBodyBrightness(-100);
    ExpectColor(entity->decoMaterial()->GetColor("_BaseColor"), Color{0.6f, 0.6f, 0.6f, 1},
                "grey hat");

    entity->SetDeco(0);
    Step();
    EXPECT_EQ(entity->cat()->childCount(), 0);
    EXPECT_EQ(entity->decoMaterial(), nullptr);
    // Removing the decoration also has to reset the ears, or they would stay folded at 60.
    EXPECT_FLOAT_EQ(entity->catRenderer()->GetBlendShapeWeight(0), 0.0f);

    // Found in the catalog but without "ear", or not drawn at all: the ears stand up.
    entity->SetDeco(77);
    EXPECT_FLOAT_EQ(entity->catRenderer()->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(entity->decoMaterial(), nullptr);  // no "deco/deco77" object

    // Only a catalog item numbered 0 with an "ear" folds the ears of a cat without decoration.
    backend::CatalogItem zero;
    zero.itemId = "deco0";
    zero.customData = R"({"ear": 25.5})";
    DataManager::CatalogItems = std::vector<backend::CatalogItem>{zero};
    // No decoration is shown either way, but the call looks the number up again in the catalog
    // that was just replaced.
    entity->SetDeco(0);
    EXPECT_FLOAT_EQ(entity->catRenderer()->GetBlendShapeWeight(0), 25.5f);
}

TEST_F(TankEntityTest, CountsTheBushesItIsIn) {
    ASSERT_NE(entity, nullptr);
    // Both bushes overlap the body at the origin, so the count has to be a number and not a flag:
    // leaving one must not end the hiding.
    Make("stage/Bush", {0, 0.3f, 0});
    engine::GameObject* second = Make("stage/Bush", {0.3f, 0.3f, 0});
    // A trigger on another layer is no bush.
    engine::GameObject* can = engine::GameObject::Create("can");
    can->SetLayer(GameLayers::Food);
    can->AddComponent<engine::SphereCollider>()->SetTrigger(true);
    Step(2);
    EXPECT_EQ(entity->hideLayerCount(), 2);

    second->transform()->SetPosition({10, 0, 10});
    Step(2);
    EXPECT_EQ(entity->hideLayerCount(), 1);

    // Hidden and shown again (death and respawn), the count starts over.
    object->SetActive(false);
    object->SetActive(true);
    // The bush is still there but has to be detected anew. Keeping the old 1 would make the count
    // 2 after the next frames.
    EXPECT_EQ(entity->hideLayerCount(), 0);
    Step(2);
    EXPECT_EQ(entity->hideLayerCount(), 1);
}

TEST_F(BodyFixture, ImprintFadesOutOnItsOwnMaterial) {
    engine::GameObject* mark = engine::GameObject::Create("mark");
    auto shared = std::make_shared<engine::Material>();
    shared->SetColorMain(Color::red);
    mark->AddComponent<engine::MeshRenderer>()->SetMaterial(shared);
    auto* imprint = mark->AddComponent<Imprint>();
    Step();  // Start
    ASSERT_NE(imprint->material(), nullptr);
    // The mark fades a copy; fading the shared material would fade whatever else draws with it.
    EXPECT_NE(imprint->material(), shared);
    EXPECT_EQ(shared->color(), Color::red);
    // The copy starts as half-transparent white whatever the source colour was, here red.
    ExpectColor(imprint->material()->color(), Color{1, 1, 1, 0.5f}, "start");
    Step(3);  // 0.1 s: the fade has not begun
    EXPECT_NEAR(imprint->material()->color().a, 0.5f, 0.02f);
    Step(15);  // halfway
    const float half = imprint->material()->color().a;
    // At 18 frames after the start (0.6 s) the alpha only has to lie clearly between both ends,
    // which leaves the exact fade curve open.
    EXPECT_GT(half, 0.05f);
    EXPECT_LT(half, 0.45f);
    Step(15);  // 1.1 s
    ExpectColor(imprint->material()->color(), Color{1, 1, 1, 0}, "faded");
}

}  // namespace
}  // namespace zephurra::test
