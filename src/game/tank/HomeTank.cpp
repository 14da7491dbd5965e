/*
 * Animates a display tank, swaps its cat and decoration, and fires its shots. Awake looks up the
 * child parts and gives the cat and the belt materials of their own; OnEnable then applies the
 * choices held by DataManager without a pop. Update derives the idle motion from one running
 * clock. The ears share a single tween, so the twitch and the peek cycle replace each other and a
 * decoration's own ear weight stops both. Animated swaps go through Pop, which applies the change
 * while the cat is at its smallest.
 */
#include "game/tank/HomeTank.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/tween/Easing.h"
#include "game/progression/DataManager.h"
#include "game/tank/Shell.h"
#include "game/tank/TurretRotation.h"
#include "game/tank/WeaponParam.h"

namespace zephurra {
namespace {

using engine::Transform;
using engine::Vector3;

// The battle tank's barrel height over its aim point; the lob aims higher so it lands short.
constexpr float kBarrelY = 0.3f;
constexpr float kLobAimY = 1.5f;

// Gives the renderer a private copy, so that a later texture change does not reach other objects
// using the original. Returns null when there is no renderer or no material to copy.
std::shared_ptr<engine::Material> OwnCopy(engine::MeshRenderer* renderer) {
    if (renderer == nullptr || renderer->material() == nullptr)
        return nullptr;
    auto copy = std::make_shared<engine::Material>(*renderer->material());
    renderer->SetMaterial(copy);
    return copy;
}

// The "ear" of a catalog item's custom data; 0 when there is none.
float EarOf(const std::string& itemID) {
    const auto item = DataManager::FindCatalogItemByID(itemID);
    if (!item.has_value() || !item->customData.has_value())
        return 0.0f;
    // With exceptions switched off, malformed JSON comes back as a discarded value, which is not
    // an object and so ends as 0.
    const auto data = nlohmann::json::parse(*item->customData, nullptr, false);
    const auto ear = data.is_object() ? data.find("ear") : data.end();
    if (ear == data.end())
        return 0.0f;
    if (ear->is_number())
        return ear->get<float>();
    if (!ear->is_string())
        return 0.0f;
    const std::string& text = ear->get_ref<const std::string&>();
    float value = 0.0f;
    // Reads the leading number without regard to locale: "12.5" and "12.5x" both give 12.5. Text
    // that does not start with a number gives 0, and so do "inf" and "nan".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && std::isfinite(value) ? value : 0.0f;
}

// Reads the number behind a fixed prefix: "cat3" with "cat" gives 3. Another prefix, no digits or
// a number too large for int gives 0, because from_chars leaves value alone on failure.
int NumberAfter(const std::string& id, std::string_view prefix) {
    if (id.rfind(prefix, 0) != 0)
        return 0;
    int value = 0;
    std::from_chars(id.data() + prefix.size(), id.data() + id.size(), value);
    return value;
}

}  // namespace

// Each part is optional: a path that is not found leaves its reference null, and the code that
// uses it skips the step or falls back.
void HomeTank::Awake() {
    Transform* root = transform();
    b_ = root->Find("body");
    t_ = root->Find("Base/turret");
    cat_ = root->Find("Base/turret/cat");
    barrel_ = root->Find("Base/turret/Barrels/BarrelMesh/BarrelHead");
    if (Transform* cat = cat_.get()) {
        smr_ = cat->gameObject()->GetComponent<engine::SkinnedMeshRenderer>();
        catmat_ = OwnCopy(smr_.get());
    }
    if (Transform* belt = root->Find("body/TankBelt"))
        mat_ = OwnCopy(belt->gameObject()->GetComponent<engine::MeshRenderer>());
    tur_ = GetComponent<TurretRotation>();
}

// Runs on each enable, so a tank that is shown again picks up a cat or decoration chosen in the
// meantime.
void HomeTank::OnEnable() {
    SetEarWeight(0.0f);
    if (Transform* lid = transform()->Find("Base/turret/lid1"))
        lid->SetLocalRotation(engine::Quaternion::Euler(0, 0, -180));
    if (Transform* lid = transform()->Find("Base/turret/lid2"))
        lid->SetLocalRotation(engine::Quaternion::Euler(0, 0, 180));
    OnStop();
    setCatTexture(DataManager::CurrentCatID(), false);
    SetDeco(DataManager::CurrentDecoID(), false);
    // A decoration with an ear weight of its own keeps the ears still. If SetDeco has already
    // begun a twitch, EarTween replaces it, so one tween runs.
    if (earWeight() == 0.0f)
        StartEarTwitch();
}

void HomeTank::Update() {
    const float dt = engine::Time::deltaTime();
    f += dt;
    if (Transform* turret = t_.get()) {
        Vector3 p = turret->localPosition();
        // The height swings between -0.458 and -0.454, nearly three times a second.
        p.y = std::sin(18 * f) * 0.002f - 0.456f;  // engine shake
        turret->SetLocalPosition(p);
        // The yaw sways between 5 and 25 degrees and takes about 6.3 s for a full swing.
        turret->SetLocalRotation(engine::Quaternion::Euler(0, 15 + 10 * std::sin(f), 0));
    }
    if (Transform* body = b_.get())
        body->SetLocalScale({1, 1 + 0.005f * std::sin(18 * f), 1});
    // The nod is a 3 degree sine whose damper loses 6% on each update: after 60 updates it is
    // about 0.024, which leaves less than 0.08 degrees. OnStop resets phase and damper to start it
    // afresh.
    if (stopFlag) {
        speed = std::sin(speed_s) * 3 * damper;
        speed_s += dt * 5;
        damper *= 0.94f;
    }
    // The yaw is read back and written unchanged, so a turn given to the tank elsewhere survives
    // the nod and roll.
    const float yaw = transform()->localEulerAngles().y;
    transform()->SetLocalRotation(engine::Quaternion::Euler(speed, yaw, 0.2f * std::sin(9 * f)));
}

void HomeTank::OnDestroy() {
    // The ear callbacks hold a plain this, so the tween has to end before the tank does.
    StopEarTwitch();
    catmat_.reset();
    mat_.reset();
}

float HomeTank::earWeight() const {
    const engine::SkinnedMeshRenderer* smr = smr_.get();
    return smr != nullptr ? smr->GetBlendShapeWeight(0) : 0.0f;
}

engine::Transform* HomeTank::cat() const {
    return cat_.get();
}

void HomeTank::SetEarWeight(float weight) {
    if (engine::SkinnedMeshRenderer* smr = smr_.get())
        smr->SetBlendShapeWeight(0, weight);
}

// Killing tween_ first keeps two motions from driving the ears at once. The new tween starts from
// the weight at the time of the call, so an interrupted ear moves on without a jump.
void HomeTank::EarTween(float to, float duration, float delay, std::function<void()> then) {
    tween_.Kill();
    engine::Ref<HomeTank> self = this;
    tween_ = engine::Tween::Value(earWeight(), to, duration,
                                  [self](float w) {
                                      if (HomeTank* tank = self.get())
                                          tank->SetEarWeight(w);
                                  })
                 .SetDelay(delay)
                 .SetEase(engine::Ease::InOutCirc)
                 .SetTarget(this);
    if (then)
        tween_.OnComplete(std::move(then));
}

// Chains itself: up to 20 and back to 0 in 0.2 s each, then again. One round of earCount has three
// waits of 2 s and four twitches of 0.4 s, 7.6 s in all.
void HomeTank::StartEarTwitch() {
    // A twitch every 2 s, the fourth straight after the third.
    const float delay = earCount < 3 ? 2.0f : 0.0f;
    earCount = (earCount + 1) % 4;
    EarTween(20.0f, 0.2f, delay,
             [this] { EarTween(0.0f, 0.2f, 0.0f, [this] { StartEarTwitch(); }); });
}

void HomeTank::StopEarTwitch() {
    tween_.Kill();
}

void HomeTank::OnStop() {
    speed_s = 0.0f;
    damper = 1.0f;
    speed = 0.0f;
    stopFlag = true;
}

// Starts an endless cycle in which showCat2 and hideCat follow and lead back here, with the ear
// weight going to 40, 0 and 97. Delays included, a round takes 1.5 + 0.45 + 2 + 0.4 + 2 + 0.35 =
// 6.7 s.
void HomeTank::showCat() {
    EarTween(40.0f, 0.45f, 1.5f, [this] { showCat2(); });
}

void HomeTank::showCat2() {
    EarTween(0.0f, 0.4f, 2.0f, [this] { hideCat(); });
}

void HomeTank::hideCat() {
    EarTween(97.0f, 0.35f, 2.0f, [this] { showCat(); });
}

// Without a cat the change still runs, at once, so callers need no case of their own.
void HomeTank::Pop(std::function<void()> change) {
    Transform* cat = cat_.get();
    if (cat == nullptr) {
        change();
        return;
    }
    // Ends a pop still under way, so that two scale tweens do not pull at the cat together.
    engine::Tween::KillTarget(cat);
    engine::Ref<Transform> catRef = cat;
    engine::Tween::Scale(cat, Vector3::one * 0.5f, 0.2f)
        .SetEase(engine::Ease::InOutCirc)
        .OnComplete([catRef, change = std::move(change)] {
            change();
            // The cat may have gone during the shrink, hence the second lookup through the Ref.
            if (Transform* live = catRef.get())
                engine::Tween::Scale(live, Vector3::one, 0.25f).SetEase(engine::Ease::InOutCirc);
        });
}

void HomeTank::ApplyCat() {
    if (catmat_ == nullptr)
        return;
    auto texture = engine::Resources::Load<engine::Texture>("cat/cat" + std::to_string(catId));
    // Both maps get the same texture, so lit and shaded areas show the same cat.
    catmat_->SetTexture("_BaseMap", texture);
    catmat_->SetTexture("_1st_ShadeMap", texture);
}

void HomeTank::setCatTexture(const std::string& catID, bool anim) {
    // The number is stored at once, while the texture of an animated swap waits for the middle of
    // the pop. ApplyCat reads catId at that point.
    catId = NumberAfter(catID, "cat");
    if (!anim) {
        ApplyCat();
        return;
    }
    engine::Ref<HomeTank> self = this;
    Pop([self] {
        if (HomeTank* tank = self.get())
            tank->ApplyCat();
    });
}

void HomeTank::ApplyDeco() {
    Transform* cat = cat_.get();
    if (cat == nullptr)
        return;
    // Whatever is parented to the cat counts as the old decoration.
    for (int i = 0; i < cat->childCount(); ++i)
        Destroy(cat->GetChild(i)->gameObject());
    if (decoId.empty()) {
        SetEarWeight(0.0f);
        StartEarTwitch();
        return;
    }
    if (const auto deco = engine::Resources::Load<engine::Template>("deco/" + decoId))
        Instantiate(deco, cat);
    // The twitch must stop before the weight is set, or its next step would overwrite it. A weight
    // of 0 means the decoration asks for no ear pose, and the twitch resumes.
    StopEarTwitch();
    const float ear = EarOf(decoId);
    SetEarWeight(ear);
    if (ear == 0.0f)
        StartEarTwitch();
}

void HomeTank::SetDeco(const std::string& Id, bool anim) {
    decoId = Id;
    if (!anim) {
        ApplyDeco();
        return;
    }
    engine::Ref<HomeTank> self = this;
    Pop([self] {
        if (HomeTank* tank = self.get())
            tank->ApplyDeco();
    });
}

// This range check also covers FireOne, which indexes shellTemplates by weaponID without a check
// of its own.
void HomeTank::fire(int id) {
    if (id < 0 || id >= static_cast<int>(shellTemplates.size()))
        return;
    weaponID = id;
    FireOne();
    if (weaponID == 3) {
        // The burst: two more, 0.15 s apart.
        Invoke("FireBurst1", 0.15f, [this] { FireOne(); });
        Invoke("FireBurst2", 0.3f, [this] { FireOne(); });
    }
}

void HomeTank::FireOne() {
    const Vector3 target = transform()->position() + transform()->forward() * 2.0f;
    TurretRotation* turret = tur_.get();
    // The aim is held for this one shot: set before the barrel head's pose is read, and cleared
    // once shell and flash are made.
    if (turret != nullptr)
        turret->SetAimpoint(target + Vector3::up * (weaponID == 1 ? kLobAimY : kBarrelY));
    Transform* head = barrel_.get();
    const Vector3 origin = head != nullptr ? head->position() : transform()->position();
    const engine::Quaternion rotation =
        head != nullptr ? head->rotation() : transform()->rotation();
    const auto shellTemplate = engine::Resources::Load<engine::Template>(
        shellTemplates[static_cast<std::size_t>(weaponID)]);
    engine::GameObject* made =
        shellTemplate != nullptr ? Instantiate(shellTemplate, origin, rotation) : nullptr;
    // With a null tank, Shell::hasAuthority finds no network view, so outside the tutorial these
    // shells report no damage.
    if (Shell* shell = made != nullptr ? made->GetComponent<Shell>() : nullptr)
        shell->init(nullptr, 0, target, WeaponParam::CreateFromID(weaponID));
    else
        engine::Log::Errorf("HomeTank: no shell {}",
                            shellTemplates[static_cast<std::size_t>(weaponID)]);
    if (const auto muzzle = engine::Resources::Load<engine::Template>(muzzleTemplate)) {
        if (engine::GameObject* flash = Instantiate(muzzle, origin, rotation))
            Destroy(flash, 1.0f);
    }
    if (turret != nullptr)
        turret->ClearAim();
}

}  // namespace zephurra

namespace zephurra {

// {"type": "HomeTank", "shells": ["Shell0", ..., "Shell5"], "muzzle": "MuzzleFlash"}
void RegisterHomeTankContentTypes() {
    engine::ComponentTypes::Register(
        "HomeTank", [](engine::GameObject& object, const nlohmann::json& entry) {
            const engine::ContentFields fields(entry);
            std::vector<std::string> shells = fields.GetStringList("shells");
            const std::string muzzle = fields.GetString("muzzle", "MuzzleFlash");
            // Checked before the component is added, so a bad entry leaves the object without a
            // half-filled tank.
            if (!fields.ok())
                return static_cast<engine::Component*>(nullptr);
            auto* tank = object.AddComponent<HomeTank>();
            tank->shellTemplates = std::move(shells);
            tank->muzzleTemplate = muzzle;
            return static_cast<engine::Component*>(tank);
        });
}

}  // namespace zephurra
