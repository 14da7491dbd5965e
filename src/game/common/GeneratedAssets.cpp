/*
 * Registers loaders that serve generated textures, sprites and sounds to the engine's resource
 * system. Mount checks the engine and the folder first, then adds the loaders. Sprites are built
 * on top of textures: the sprite loader asks Resources for the texture of the same name, then
 * applies the border and scale read from the manifest at mount time.
 */
#include "game/common/GeneratedAssets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <system_error>

#include <png.h>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioClipLoader.h"
#include "engine/content/ContentLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "game/common/AssetDirectory.h"

namespace zephurra {
namespace {

// Keeps a resource name inside the texture folder by refusing absolute paths, backslashes and
// parent steps. The test for two dots looks at the whole text, so a name such as a..b is refused
// as well.
bool IsSafe(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find('\\') == std::string_view::npos &&
           path.find("..") == std::string_view::npos;
}

// PNG rows come top down; textures hold them bottom up.
std::shared_ptr<engine::Texture> ReadPng(const std::filesystem::path& file, std::string name) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Reads only the header; the pixels follow in png_image_finish_read, once the output format
    // and buffer are known.
    if (png_image_begin_read_from_file(&image, file.string().c_str()) == 0) {
        engine::Log::Warningf("{}: {}", file.string(), image.message);
        return nullptr;
    }
    // Has to be set before the size and stride macros below, which depend on it. RGBA takes 4
    // bytes per pixel, so a 10 by 5 image needs 200 bytes in rows of 40.
    image.format = PNG_FORMAT_RGBA;
    auto texture = std::make_shared<engine::Texture>();
    texture->name = std::move(name);
    texture->width = static_cast<int>(image.width);
    texture->height = static_cast<int>(image.height);
    texture->rgba.resize(PNG_IMAGE_SIZE(image));
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    // A negative stride writes the last row first: bottom up.
    if (png_image_finish_read(&image, nullptr, texture->rgba.data(), -stride, nullptr) == 0) {
        engine::Log::Warningf("{}: {}", file.string(), image.message);
        png_image_free(&image);
        return nullptr;
    }
    return texture;
}

// What a manifest entry can change on a sprite; the values here apply to an entry that leaves them
// out.
struct SpriteSettings {
    engine::Vector4 border;
    float pixelsPerUnit = 100.0f;
};

// Border and pixelsPerUnit of the manifest's entries that give them.
std::map<std::string, SpriteSettings, std::less<>> ReadSpriteSettings() {
    std::map<std::string, SpriteSettings, std::less<>> settings;
    // The manifest comes from the authored assets folder, not from the generated folder passed to
    // Mount.
    const auto manifest = AssetDirectory::Get() / "textures" / "manifest.json";
    std::ifstream in(manifest);
    // With exceptions switched off, a missing or malformed file yields a discarded value, which is
    // no object, so the result is simply empty.
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object() || !document.contains("textures") || !document["textures"].is_array())
        return settings;
    for (const auto& entry : document["textures"]) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
            continue;
        SpriteSettings s;
        // A border is taken only as an array of exactly four elements; otherwise the entry keeps
        // the default one.
        if (const auto border = entry.find("border");
            border != entry.end() && border->is_array() && border->size() == 4)
            s.border = {(*border)[0].get<float>(), (*border)[1].get<float>(),
                        (*border)[2].get<float>(), (*border)[3].get<float>()};
        if (const auto ppu = entry.find("pixelsPerUnit"); ppu != entry.end() && ppu->is_number())
            s.pixelsPerUnit = ppu->get<float>();
        // Stored even when the entry gives neither value, and a later entry with the same name
        // replaces an earlier one.
        settings[entry["name"].get<std::string>()] = s;
    }
    return settings;
}

}  // namespace

std::filesystem::path GeneratedAssets::Directory() {
    if (const char* dir = std::getenv("ZEPHURRA_GENERATED_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    return ZEPHURRA_BUILD_GENERATED_DIR;
}

bool GeneratedAssets::Mount(const std::filesystem::path& dir) {
    if (engine::Engine::Current() == nullptr) {
        engine::Log::Errorf("generated assets in {} can't be mounted without an engine",
                            dir.string());
        return false;
    }
    std::error_code code;
    // The error_code overload reports a missing or unreadable folder as false instead of throwing.
    if (!std::filesystem::is_directory(dir, code)) {
        engine::Log::Errorf("{}: no generated assets (build the target zephurra_generated_assets)",
                            dir.string());
        return false;
    }
    // Asked before the loaders are added and kept for the return value: the wrong order is
    // reported, yet mounting goes on.
    const bool contentFirst = engine::ContentLibrary::MountedDirectory().has_value();
    if (contentFirst)
        engine::Log::Errorf(
            "generated assets mounted after the content folder: its textures keep no pixels");

    const std::filesystem::path textures = dir / "textures";
    // The folder is captured by value because the loader outlives this call.
    engine::Resources::AddLoader<engine::Texture>(
        [textures](std::string_view path) -> std::shared_ptr<engine::Texture> {
            if (!IsSafe(path))
                return nullptr;
            // The name cat/cat3 becomes textures/cat/cat3.png; without such a file the loader
            // answers null, as for a name it does not know.
            const auto file = textures / (std::string(path) + ".png");
            std::error_code missing;
            if (!std::filesystem::is_regular_file(file, missing))
                return nullptr;
            return ReadPng(file, std::string(path));
        });
    // Read once and shared with the sprite loader, so manifest changes after mounting are not
    // seen.
    auto settings = std::make_shared<const std::map<std::string, SpriteSettings, std::less<>>>(
        ReadSpriteSettings());
    engine::Resources::AddLoader<engine::Sprite>(
        [settings](std::string_view path) -> std::shared_ptr<engine::Sprite> {
            const auto texture = engine::Resources::Load<engine::Texture>(path);
            // A texture known by size only has no pixels to draw, so no sprite is made from it
            // here.
            if (texture == nullptr || texture->rgba.empty())
                return nullptr;
            auto sprite =
                engine::Sprite::Create(std::string(path), static_cast<float>(texture->width),
                                       static_cast<float>(texture->height), std::string(path));
            // The map's transparent comparison lets a string_view be looked up without building a
            // string.
            if (const auto found = settings->find(path); found != settings->end()) {
                sprite->border = found->second.border;
                sprite->pixelsPerUnit = found->second.pixelsPerUnit;
            }
            return sprite;
        });
    // Given the parent folder, not sounds itself, since clip names already begin with sounds/.
    engine::AudioClipLoader::AddFolder(dir);
    return !contentFirst;
}

}  // namespace zephurra
