#pragma once
// GeneratedAssets: the art and sound the build paints and synthesises (tools/), from the build
// tree's generated folder:
//   <dir>/textures/<name>.png   Resources::Load<engine::Texture>("cat/cat3") with its pixels,
//                               and Resources::Load<engine::Sprite>("texture/panel"): the whole
//                               texture, with the border and pixelsPerUnit the manifest gives
//   <dir>/sounds/<name>.wav     Resources::Load<engine::AudioClip>("sounds/click")
// Mount before GameContent::Setup: the content folder's manifest answers texture names with
// sizes only, and the first loader that knows a name wins.
//
//   zephurra::GeneratedAssets::Mount(zephurra::GeneratedAssets::Directory());
//   zephurra::GameContent::Setup(zephurra::AssetDirectory::Get());

#include <filesystem>

namespace zephurra {

class GeneratedAssets {
  public:
    // ZEPHURRA_GENERATED_DIR, else the folder of the build this was compiled in.
    static std::filesystem::path Directory();
    // For the current engine. False (logged) when there is no engine, the folder does not
    // exist, or the content folder was mounted first; what could be added still is.
    static bool Mount(const std::filesystem::path& dir);
};

}  // namespace zephurra
