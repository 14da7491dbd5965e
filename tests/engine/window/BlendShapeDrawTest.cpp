// The cat's head drawn with its ear blend shape: the frame changes where the ears stand when
// the weight folds them, and nowhere else much; each weight change is blended once however
// many frames are drawn. ZEPHURRA_SCREENS_DIR=/some/dir keeps the pictures.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "WindowFixture.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RenderContent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GeneratedAssets.h"

namespace zephurra::test {
namespace {

using engine::Color;
using engine::Vector3;

constexpr int kSize = 400;
const Color kBackground{0.2f, 0.35f, 0.9f, 1};

class BlendShapeDrawTest : public WindowFixture {
  protected:
    // The share of pixels in a square of `half` pixels round the point that show the
    // background.
    float BackgroundShare(Vector3 world, int half) {
        const Vector3 screen = engine::Camera::main()->WorldToScreenPoint(world);
        int background = 0;
        int all = 0;
        for (int dy = -half; dy <= half; ++dy) {
            for (int dx = -half; dx <= half; ++dx) {
                const Color c = window->renderer().ReadPixel(static_cast<int>(screen.x) + dx,
                                                             static_cast<int>(screen.y) + dy);
                background += ColorNear(c, kBackground, 0.05f) ? 1 : 0;
                ++all;
            }
        }
        return static_cast<float>(background) / static_cast<float>(all);
    }

    void Keep(const std::string& name) {
        if (const char* dir = std::getenv("ZEPHURRA_SCREENS_DIR"); dir != nullptr && *dir)
            window->renderer().SaveScreenshot(std::filesystem::path(dir) / (name + ".png"));
    }

    engine::Engine engine;
    std::unique_ptr<engine::Window> window;
};

TEST_F(BlendShapeDrawTest, FoldingTheEarsChangesTheFrameWhereTheEarsStand) {
    // The real head with the painted cat when the build made the art (a white head otherwise).
    GeneratedAssets::Mount(GeneratedAssets::Directory());
    ASSERT_TRUE(engine::ContentLibrary::Mount(AssetDirectory::Get()));
    const std::shared_ptr<engine::Mesh> head = engine::RenderContent::SharedMeshFile("cat/head");
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->blendShapeCount, 1);

    engine::GameObject* cameraObject = engine::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetPosition({0, 0.15f, 2.4f});
    cameraObject->transform()->SetLocalEulerAngles({0, 180, 0});  // facing the cat's face
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->fieldOfView = 40;
    camera->backgroundColor = kBackground;

    auto* cat = engine::GameObject::Create("cat")->AddComponent<engine::SkinnedMeshRenderer>();
    cat->sharedMesh = std::make_shared<engine::Mesh>(*head);
    auto material = std::make_shared<engine::Material>("toon");
    if (auto texture = engine::Resources::Load<engine::Texture>("cat/cat1")) {
        material->SetTexture("_BaseMap", texture);
        material->SetTexture("_1st_ShadeMap", texture);
    }
    cat->SetMaterial(material);

    window = OpenWindow(kSize, kSize);
    ASSERT_NE(window, nullptr);

    // Where the right ear stands upright: halfway from its middle to its tip, off the skull.
    const auto& v = head->vertices;
    const auto& moved = head->blendShapes[0].deltaVertices;
    Vector3 sum = Vector3::zero;
    Vector3 tip = Vector3::zero;
    int earVertices = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (moved[i].sqrMagnitude() > 1e-6f && v[i].x > 0) {
            sum += v[i];
            ++earVertices;
            if (v[i].y > tip.y)
                tip = v[i];
        }
    }
    ASSERT_GT(earVertices, 0);
    const Vector3 earMiddle = Vector3::Lerp(sum / static_cast<float>(earVertices), tip, 0.5f);
    ASSERT_GT(earMiddle.magnitude(), 0.55f) << "the ear should stand off the skull";
    const Vector3 face{0, -0.05f, 0.5f};

    engine.Step(1 / 30.f);
    window->renderer().Draw();
    Keep("cat-head-ears-up");
    const float upEar = BackgroundShare(earMiddle, 4);
    EXPECT_LT(upEar, 0.2f);
    EXPECT_EQ(BackgroundShare(face, 4), 0.0f);
    EXPECT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;

    cat->SetBlendShapeWeight(0, 100);
    for (int frame = 0; frame < 3; ++frame) {
        engine.Step(1 / 30.f);
        window->renderer().Draw();
    }
    Keep("cat-head-ears-folded");
    EXPECT_EQ(cat->blendCount(), 1);
    EXPECT_GT(BackgroundShare(earMiddle, 4), 0.8f);
    EXPECT_EQ(BackgroundShare(face, 4), 0.0f);

    // A twitch lifts them most of the way back; the frame follows the weight both ways.
    cat->SetBlendShapeWeight(0, 20);
    window->renderer().Draw();
    EXPECT_EQ(cat->blendCount(), 2);
    cat->SetBlendShapeWeight(0, 0);
    window->renderer().Draw();
    EXPECT_FLOAT_EQ(BackgroundShare(earMiddle, 4), upEar);
    EXPECT_EQ(window->renderer().stats().glErrors, 0) << window->renderer().stats().firstGlError;
    window.reset();
}

}  // namespace
}  // namespace zephurra::test
