/*
 * Checks that loading a sprite into an image by resource path also resizes the image to the
 * sprite, and that a failed load doesn't. The fixture registers one sprite and builds a canvas
 * with one image on it, which the tests then load into.
 */
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/common/Util.h"

#include <gtest/gtest.h>

namespace zephurra {
namespace {

class LoadImageFromResourcesTest : public ::testing::Test {
  protected:
    LoadImageFromResourcesTest() {
        // The path and the sprite's own name differ, so the tests can tell which one they got.
        engine::Resources::Register<engine::Sprite>("texture/coin",
                                                    engine::Sprite::Create("coin", 48, 40));
        engine::GameObject* canvasObject = engine::GameObject::Create("canvas");
        canvasObject->AddComponent<engine::Canvas>();
        engine::GameObject* imageObject =
            engine::GameObject::Create("icon", canvasObject->transform());
        image = imageObject->AddComponent<engine::Image>();
        // Neither side matches the sprite's 48 by 40, so a resize, or its absence, shows.
        engine::RectTransform::Of(*imageObject)->SetSizeDelta({10, 10});
    }

    // Members are built before the constructor's body runs, so the engine exists when the body
    // registers the sprite and creates objects.
    engine::Engine engine;
    engine::Image* image = nullptr;
};

TEST_F(LoadImageFromResourcesTest, SetsTheSpriteAndItsNativeSize) {
    Util::LoadImageFromResources(image, "texture/coin");
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name, "coin");
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().width, 48);
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().height, 40);
}

TEST_F(LoadImageFromResourcesTest, AMissingSpriteLeavesTheSizeAlone) {
    engine::LogCapture log;
    Util::LoadImageFromResources(image, "texture/none");
    // The sprite is null after a failed load, while the 10 by 10 size set by the fixture stays.
    EXPECT_EQ(image->sprite, nullptr);
    EXPECT_FLOAT_EQ(image->rectTransform()->rect().width, 10);
    EXPECT_TRUE(log.Contains("texture/none"));
    Util::LoadImageFromResources(nullptr, "texture/coin");  // no image: nothing to do
}

}  // namespace
}  // namespace zephurra
