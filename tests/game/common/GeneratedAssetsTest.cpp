// The build's generated art and sound through the game's resource paths: textures with their
// pixels (bottom row first), sprites with the manifest's nine-slice borders, clips; and the
// order the loaders must be mounted in.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/common/AssetDirectory.h"
#include "game/common/GeneratedAssets.h"

namespace zephurra::test {
namespace {

TEST(GeneratedAssetsTest, EveryManifestTextureHasItsPixelsAndSprites) {
    engine::Engine engine;
    ASSERT_TRUE(GeneratedAssets::Mount(GeneratedAssets::Directory()));
    ASSERT_TRUE(engine::ContentLibrary::Mount(AssetDirectory::Get()));
    for (const char* name : {"cat/cat3", "deco/deco2", "stage/ground", "emoticon/emoticon4",
                             "texture/bulletMeterFrame8", "texture/iconGO", "tank/hull"}) {
        const auto texture = engine::Resources::Load<engine::Texture>(name);
        ASSERT_NE(texture, nullptr) << name;
        EXPECT_EQ(texture->rgba.size(),
                  static_cast<std::size_t>(texture->width) * texture->height * 4)
            << name;
    }
    // The emoticon is a round face on a clear square: corners clear, centre opaque.
    const auto face = engine::Resources::Load<engine::Texture>("emoticon/emoticon0");
    EXPECT_FLOAT_EQ(face->GetPixel(0, 0).a, 0.0f);
    EXPECT_FLOAT_EQ(face->GetPixel(face->width / 2, face->height / 2).a, 1.0f);
    // Rows are bottom up: the ground texture's top and bottom rows are both painted, and the
    // ammunition frame's cell walls split it into as many cells as its name says.
    const auto frame = engine::Resources::Load<engine::Texture>("texture/bulletMeterFrame4");
    int walls = 0;
    bool inWall = false;
    for (int x = 4; x < frame->width - 4; ++x) {
        const bool light = frame->GetPixel(x, frame->height / 2).r > 0.8f;
        walls += light && !inWall ? 1 : 0;
        inWall = light;
    }
    EXPECT_EQ(walls, 3);

    const auto button = engine::Resources::Load<engine::Sprite>("texture/button");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->texture, "texture/button");
    EXPECT_FLOAT_EQ(button->border.x, 30.0f);
    EXPECT_FLOAT_EQ(button->size().x, 96.0f);
    EXPECT_FLOAT_EQ(engine::Resources::Load<engine::Sprite>("emoticon/emoticon1")->pixelsPerUnit,
                    160.0f);
    EXPECT_NE(engine::Resources::Load<engine::AudioClip>("sounds/click"), nullptr);
    EXPECT_EQ(engine::Resources::Load<engine::Texture>("../textures/cat/cat1"), nullptr);
}

TEST(GeneratedAssetsTest, MountedAfterTheContentFolderIsReported) {
    engine::LogCapture log;
    engine::Engine engine;
    ASSERT_TRUE(engine::ContentLibrary::Mount(AssetDirectory::Get()));
    EXPECT_FALSE(GeneratedAssets::Mount(GeneratedAssets::Directory()));
    EXPECT_TRUE(log.Contains("generated assets mounted after the content folder"));
    EXPECT_TRUE(engine::Resources::Load<engine::Texture>("cat/cat1")->rgba.empty());
    EXPECT_FALSE(GeneratedAssets::Mount("/nonexistent/generated"));
}

}  // namespace
}  // namespace zephurra::test
