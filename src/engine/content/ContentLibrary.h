#pragma once
// ContentLibrary: the engine's view of an assets folder.
//
//   assets/templates/<path>.json   Resources::Load<Template>("<path>")  ("view/X" in a folder)
//   assets/stages/<name>.json      a scene "<name>" (SceneManager::LoadScene), and
//                                  Resources::Load<Stage>("<name>") for its data
//   assets/textures/manifest.json  Resources::Load<Texture>("<name>") for every texture listed
//
// Files are read and checked when first asked for, once per path (Resources keeps the answer).
// A malformed file is logged with its path and what is wrong, and gives nothing.
// Format: docs/content.md.

#include <filesystem>
#include <memory>
#include <optional>

namespace engine {

class Template;
class Stage;

class ContentLibrary {
  public:
    // Registers the loaders and the stage scenes with the current engine. False (logged) when
    // there is no engine, the folder does not exist, or the texture manifest is malformed
    // (what could be registered still is).
    static bool Mount(const std::filesystem::path& assetsDir);
    // The folder mounted on the current engine, if any.
    static std::optional<std::filesystem::path> MountedDirectory();

    // Reads one template file; nullptr (logged) when it is malformed. Not cached.
    static std::shared_ptr<Template> LoadTemplateFile(const std::filesystem::path& file);
    static std::shared_ptr<Stage> LoadStageFile(const std::filesystem::path& file);
};

}  // namespace engine
