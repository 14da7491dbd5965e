#pragma once
// AudioClipLoader: answers Resources::Load<AudioClip>("sounds/click") from a folder of WAV
// files (<folder>/sounds/click.wav), for the current engine. A path that could leave the folder
// names nothing; a file that is not a PCM WAV is logged once and gives nothing.

#include <filesystem>

namespace engine {

class AudioClipLoader {
  public:
    static void AddFolder(const std::filesystem::path& folder);
};

}  // namespace engine
