/*
 * Registers a loader that maps a resource path to a WAV file under a folder and remembers the
 * files that failed to load, so each is read and logged once.
 */
#include "engine/audio/AudioClipLoader.h"

#include <memory>
#include <set>
#include <string>
#include <system_error>

#include "engine/audio/AudioClip.h"
#include "engine/core/Resources.h"

namespace engine {
namespace {

// Refuses ".." anywhere, so even a name such as "a..b" finds nothing.
bool IsSafe(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find('\\') == std::string_view::npos &&
           path.find("..") == std::string_view::npos;
}

}  // namespace

void AudioClipLoader::AddFolder(const std::filesystem::path& folder) {
    // Resources keeps only answers, so files found malformed are remembered here.
    auto malformed = std::make_shared<std::set<std::string, std::less<>>>();
    Resources::AddLoader<AudioClip>(
        [folder, malformed](std::string_view path) -> std::shared_ptr<AudioClip> {
            if (!IsSafe(path) || malformed->count(path) > 0)
                return nullptr;
            const std::filesystem::path file = folder / (std::string(path) + ".wav");
            std::error_code code;
            // A missing file is not remembered as malformed, so it can still be found if it
            // appears later.
            if (!std::filesystem::is_regular_file(file, code))
                return nullptr;
            auto clip = AudioClip::Load(file);
            if (clip == nullptr)
                malformed->emplace(path);
            return clip;
        });
}

}  // namespace engine
