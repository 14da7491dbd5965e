/*
 * Turns an assets folder into resources and scenes of the current engine. Mounting keeps the
 * folder and the texture sizes in an engine extension, and the loaders look that state up again on
 * every request, so a later mount redirects them without new registration. A template or stage
 * request passes a path check, then LoadOnce, then a parser that turns JSON into ObjectSpecs. No
 * objects are made at that point: they appear when a Template's build function or a stage's scene
 * callback hands the specs to ObjectBuilder. Loading a single file directly skips the mount, the
 * path check and the list of malformed files.
 */
#include "engine/content/ContentLibrary.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/content/ObjectBuilder.h"
#include "engine/content/Stage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Template.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

struct TextureSize {
    int width = 0;
    int height = 0;
};

// What one engine has mounted.
struct ContentMount {
    // Empty until the first Mount, which uses that to tell whether the loaders still have to be
    // added.
    std::optional<std::filesystem::path> directory;
    // The transparent std::less<> lets the texture loader search with a string_view without
    // building a string.
    std::map<std::string, TextureSize, std::less<>> textures;
    // Files found malformed: Resources keeps only answers, so these are remembered here to be
    // read and reported once.
    std::set<std::filesystem::path> malformed;
};

// Callers must test for nullptr: without a current engine there is no mount to give.
ContentMount* CurrentMount() {
    Engine* engine = Engine::Current();
    return engine != nullptr ? engine->FindExtension<ContentMount>() : nullptr;
}

// Reads a file of the mounted folder once: a file that failed before is not read again.
template <typename T, typename Make>
std::shared_ptr<T> LoadOnce(const std::filesystem::path& file, Make make) {
    ContentMount* mount = CurrentMount();
    if (mount == nullptr || mount->malformed.count(file) > 0)
        return nullptr;
    // The error_code overload makes a file system failure count as "not a regular file" instead of
    // throwing.
    std::error_code code;
    // A missing file is not put in malformed, so one added later is found by the next request that
    // gets this far.
    if (!std::filesystem::is_regular_file(file, code))
        return nullptr;
    std::shared_ptr<T> loaded = make();
    // Any nullptr from make marks the file, so make must return nullptr only after it has logged
    // why. Entries are not erased by a later Mount.
    if (loaded == nullptr)
        mount->malformed.insert(file);
    return loaded;
}

// Resource paths are relative, '/'-separated names; anything that could leave the folder
// ("..", an absolute path, a backslash) names nothing.
bool IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.back() == '/' ||
        path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The last part has no '/' after it, so std::min turns npos into the path's size. For
    // "view/Tank" the parts are [0, 4) and [5, 9); start then becomes 10, past the size of 9, and
    // the loop ends. "a//b" fails on the empty part in the middle.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Missing is kept apart from Malformed so that the caller decides whether an absent file matters:
// the texture manifest may be absent, while a file asked for directly is logged.
enum class ReadResult { Ok, Missing, Malformed };

// Fills out on Ok and error on Malformed; Missing sets neither, so callers must not print error in
// that case.
ReadResult ReadJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(file, code))
        return ReadResult::Missing;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot be read";
        return ReadResult::Malformed;
    }
    std::stringstream text;
    text << stream.rdbuf();
    try {
        // parse throws on invalid text, and an empty file counts as that too. The exception stops
        // here and becomes a message, so callers only deal with the result.
        out = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& parseError) {
        error = parseError.what();
        return ReadResult::Malformed;
    }
    return ReadResult::Ok;
}

// Drops both folder and extension: "stages/Arena.json" gives "Arena".
std::string NameOf(const std::filesystem::path& file) {
    return file.stem().string();
}

// path is more than a label: ObjectBuilder compares it with the "template" fields of nested
// objects to notice a template inside itself, so it must be spelled as those fields spell it.
std::shared_ptr<Template> MakeTemplate(const std::filesystem::path& file, std::string path,
                                       bool logMissing) {
    // Without a '/' rfind gives npos, and npos + 1 wraps to 0, so "Tank" stays whole while
    // "view/Tank" gives "Tank".
    std::string name = path.substr(path.rfind('/') + 1);
    nlohmann::json document;
    std::string error;
    switch (ReadJson(file, document, error)) {
        case ReadResult::Missing:
            if (logMissing)
                Log::Errorf("{}: no such template file", file.string());
            return nullptr;
        case ReadResult::Malformed:
            Log::Errorf("{}: {}", file.string(), error);
            return nullptr;
        case ReadResult::Ok:
            break;
    }
    auto spec = ObjectSpec::Parse(document, "", error);
    if (!spec) {
        Log::Errorf("{}: {}", file.string(), error);
        return nullptr;
    }
    // A root that nests another template stays unnamed here, because Build would otherwise replace
    // the name that the nested template gave it.
    if (spec->name.empty() && spec->templateName.empty())
        spec->name = name;
    // The build function may run many times and be copied; copies share this one immutable spec,
    // and the file is not read again.
    auto shared = std::make_shared<const ObjectSpec>(std::move(*spec));
    return std::make_shared<Template>(
        std::move(name), [shared, path = std::move(path), fileName = file.string()] {
            return ObjectBuilder::BuildTemplate(*shared, path, fileName);
        });
}

// A stage is all or nothing: the first problem in any entry refuses the whole file, so a caller
// never gets a partly filled Stage.
std::shared_ptr<Stage> MakeStage(const std::filesystem::path& file, bool logMissing) {
    nlohmann::json document;
    std::string error;
    switch (ReadJson(file, document, error)) {
        case ReadResult::Missing:
            if (logMissing)
                Log::Errorf("{}: no such stage file", file.string());
            return nullptr;
        case ReadResult::Malformed:
            Log::Errorf("{}: {}", file.string(), error);
            return nullptr;
        case ReadResult::Ok:
            break;
    }
    // Logs and yields the null result in one expression, so the checks below can return it
    // directly.
    const auto fail = [&file](const std::string& problem) -> std::shared_ptr<Stage> {
        Log::Errorf("{}: {}", file.string(), problem);
        return nullptr;
    };
    if (!document.is_object())
        return fail("a stage must be {\"objects\": [...], \"breakables\": [...]}");
    auto stage = std::make_shared<Stage>();
    stage->name = NameOf(file);
    stage->file = file.string();
    // Refusing unknown keys keeps a misspelt "object" from passing as a stage with no objects.
    for (const auto& [key, value] : document.items()) {
        if (key != "objects" && key != "breakables" && key != "comment")
            return fail(key + ": unknown key");
    }
    if (const auto objects = document.find("objects"); objects != document.end()) {
        if (!objects->is_array())
            return fail("objects: must be an array");
        for (std::size_t i = 0; i < objects->size(); ++i) {
            // Only the shape is checked here. A template or component type that does not exist
            // shows up when the stage is built.
            auto spec =
                ObjectSpec::Parse((*objects)[i], "objects[" + std::to_string(i) + "]", error);
            if (!spec)
                return fail(error);
            stage->objects.push_back(std::move(*spec));
        }
    }
    if (const auto breakables = document.find("breakables"); breakables != document.end()) {
        if (!breakables->is_array())
            return fail("breakables: must be an array");
        for (std::size_t i = 0; i < breakables->size(); ++i) {
            const nlohmann::json& entry = (*breakables)[i];
            const std::string at = "breakables[" + std::to_string(i) + "]";
            if (!entry.is_object())
                return fail(at + ": must be {\"template\": ..., \"position\": ...}");
            StagePlacement placement;
            const auto templateName = entry.find("template");
            if (templateName == entry.end() || !templateName->is_string() ||
                templateName->get<std::string>().empty())
                return fail(at + ".template: must name a template");
            placement.templateName = templateName->get<std::string>();
            for (const auto& [key, value] : entry.items()) {
                Vector3 v;
                if (key == "template" || key == "comment")
                    continue;
                // The key is tested first, so ToVector3 runs only for the two vector fields. In
                // the first entry a "pos" field gives "breakables[0].pos: unknown key", while
                // "position": 5 gives "breakables[0].position: must be [x, y, z]".
                if ((key != "position" && key != "rotation") || !ContentFields::ToVector3(value, v))
                    return fail(at + "." + key +
                                (key == "position" || key == "rotation" ? ": must be [x, y, z]"
                                                                        : ": unknown key"));
                // Only two keys get this far, so the else branch is the rotation, read as Euler
                // angles. A field left out keeps the default of StagePlacement.
                if (key == "position")
                    placement.position = v;
                else
                    placement.rotation = Quaternion::Euler(v);
            }
            stage->breakables.push_back(std::move(placement));
        }
    }
    return stage;
}

// Entries are collected in a local map and moved into the mount at the end, so a bad entry leaves
// mount.textures as it was instead of half replaced.
bool LoadTextureManifest(const std::filesystem::path& file, ContentMount& mount) {
    nlohmann::json document;
    std::string error;
    switch (ReadJson(file, document, error)) {
        case ReadResult::Missing:
            return true;  // a folder without textures
        case ReadResult::Malformed:
            Log::Errorf("{}: {}", file.string(), error);
            return false;
        case ReadResult::Ok:
            break;
    }
    // A root that is not an object takes end() too, so the single test below covers a wrong root
    // and a missing list.
    const auto list = document.is_object() ? document.find("textures") : document.end();
    if (list == document.end() || !list->is_array()) {
        // This text is itself the format string, so braces are doubled to print as one. The
        // messages in MakeStage are passed as arguments and need no doubling.
        Log::Errorf(
            "{}: must be {{\"textures\": [{{\"name\": ..., \"width\": ..., "
            "\"height\": ...}}, ...]}}",
            file.string());
        return false;
    }
    std::map<std::string, TextureSize, std::less<>> textures;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        const auto width = entry.is_object() ? entry.find("width") : entry.end();
        const auto height = entry.is_object() ? entry.find("height") : entry.end();
        // The parser stores non-negative integers as unsigned, so 256 and 0 pass while -1 and 1.5
        // are refused. The end() tests must come before the iterators are dereferenced.
        if (name == entry.end() || !name->is_string() ||
            !IsSafeResourcePath(name->get<std::string>()) || width == entry.end() ||
            !width->is_number_unsigned() || height == entry.end() ||
            !height->is_number_unsigned()) {
            Log::Errorf(
                "{}: textures[{}]: must be {{\"name\": \"folder/name\", \"width\": n, "
                "\"height\": n}}",
                file.string(), i);
            return false;
        }
        // A name listed twice keeps the sizes of its last entry.
        textures[name->get<std::string>()] = {width->get<int>(), height->get<int>()};
    }
    mount.textures = std::move(textures);
    return true;
}

}  // namespace

// Builds only the objects list; breakables stay as data for whoever loads the stage. A null parent
// makes each object a root, and one that can't be made does not stop the others.
void Stage::BuildObjects() const {
    for (const ObjectSpec& object : objects)
        ObjectBuilder::Build(object, nullptr, file);
}

bool ContentLibrary::Mount(const std::filesystem::path& assetsDir) {
    Engine* engine = Engine::Current();
    if (engine == nullptr) {
        Log::Errorf("content in {} can't be mounted without an engine", assetsDir.string());
        return false;
    }
    std::error_code code;
    if (!std::filesystem::is_directory(assetsDir, code)) {
        Log::Errorf("{}: no such assets folder", assetsDir.string());
        return false;
    }
    ContentMount& mount = engine->Extension<ContentMount>();
    // Must be read before the next line sets the directory, or the loaders would never be added.
    const bool firstMount = !mount.directory.has_value();
    mount.directory = assetsDir;
    // A bad manifest does not end the mount: templates and stages are still registered, and the
    // failure is only reported by the return value.
    const bool texturesOk = LoadTextureManifest(assetsDir / "textures" / "manifest.json", mount);

    // The loaders read the folder mounted last, so they are added once per engine.
    if (firstMount) {
        // The lambda captures nothing and asks for the current mount on each call, which is what
        // lets it follow a later Mount.
        Resources::AddLoader<Template>([](std::string_view path) -> std::shared_ptr<Template> {
            const auto dir = MountedDirectory();
            if (!dir || !IsSafeResourcePath(path))
                return nullptr;
            // With "assets" mounted, "view/Tank" becomes assets/templates/view/Tank.json. The
            // extension is appended, not replaced, so a dot inside a name survives.
            const auto file = *dir / "templates" / (std::string(path) + ".json");
            return LoadOnce<Template>(file,
                                      [&] { return MakeTemplate(file, std::string(path), false); });
        });
        Resources::AddLoader<Stage>([](std::string_view path) -> std::shared_ptr<Stage> {
            const auto dir = MountedDirectory();
            if (!dir || !IsSafeResourcePath(path))
                return nullptr;
            const auto file = *dir / "stages" / (std::string(path) + ".json");
            return LoadOnce<Stage>(file, [&] { return MakeStage(file, false); });
        });
        // Opens no file: the texture gets its name and size from the manifest. The path needs no
        // check, since only listed names match and those were checked on loading.
        Resources::AddLoader<Texture>([](std::string_view path) -> std::shared_ptr<Texture> {
            const ContentMount* state = CurrentMount();
            if (state == nullptr)
                return nullptr;
            const auto found = state->textures.find(path);
            if (found == state->textures.end())
                return nullptr;
            auto texture = std::make_shared<Texture>();
            texture->name = found->first;
            texture->width = found->second.width;
            texture->height = found->second.height;
            return texture;
        });
    }

    const std::filesystem::path stages = assetsDir / "stages";
    if (std::filesystem::is_directory(stages, code)) {
        // Does not descend into subfolders, so a stage in one gets no scene, though Resources can
        // still load it by its path.
        for (const auto& entry : std::filesystem::directory_iterator(stages, code)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            const std::string name = NameOf(entry.path());
            // The name is captured by value because the callback outlives this loop. The stage is
            // loaded only when the scene is built, from the folder mounted at that time.
            SceneManager::RegisterScene(name, [name] {
                if (const auto stage = Resources::Load<Stage>(name))
                    stage->BuildObjects();
                else
                    Log::Errorf("the stage '{}' has nothing to build", name);
            });
        }
    }
    return texturesOk;
}

std::optional<std::filesystem::path> ContentLibrary::MountedDirectory() {
    const ContentMount* mount = CurrentMount();
    return mount != nullptr ? mount->directory : std::nullopt;
}

// The file's stem serves as name and as the path the builder tracks, so view/Tank.json counts as
// "Tank" here. Each call reads the file again.
std::shared_ptr<Template> ContentLibrary::LoadTemplateFile(const std::filesystem::path& file) {
    return MakeTemplate(file, NameOf(file), true);
}

std::shared_ptr<Stage> ContentLibrary::LoadStageFile(const std::filesystem::path& file) {
    return MakeStage(file, true);
}

}  // namespace engine
