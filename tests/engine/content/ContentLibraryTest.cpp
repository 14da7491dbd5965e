/*
 * Turns small JSON files into engine objects and checks the result: templates into object trees, a
 * manifest into textures and stages into scenes. Each test starts an Engine, writes files into a
 * temporary folder, mounts it and then asks for content by name through Resources or SceneManager.
 * Mount reads the texture manifest and makes the stages known as scenes, while templates and
 * stages are parsed only when asked for. Faults that spoil a file's structure therefore show up at
 * load, and faults in single components or nested templates when the tree is built; both are
 * checked through LogCapture.
 */
#include "engine/content/ContentLibrary.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/content/Stage.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"

namespace {

using namespace engine;

// A game-side component as game code registers it: it keeps a path from its fields and
// resolves it in Awake, when the whole tree exists.
class Spinner : public Component {
  public:
    float speed = 0;
    // Relative to the component's own object, with "/" between levels, as in "barrel/head".
    std::string targetPath;
    // Null until Awake, and still null afterwards if no child matches the path.
    Transform* target = nullptr;
    void Awake() override { target = transform()->Find(targetPath); }
};

// A folder of content files, removed after the test.
class ContentFolder {
  public:
    ContentFolder() {
        // The string must be writable and end in six X's, because mkdtemp overwrites them in place
        // to make a unique name and then creates the directory.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zephurra-content-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
    }
    ~ContentFolder() {
        // With an error code, a failed removal is dropped; the other overload would throw, and an
        // exception leaving a destructor ends the process.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    const std::filesystem::path& root() const { return root_; }
    // Takes a path relative to the folder, makes the directories in between and returns the full
    // path, which tests can look for in log lines.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        const auto path = root_ / relative;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

  private:
    std::filesystem::path root_;
};

// Must run before a template with a Spinner is built, since the type is looked up by its name and
// an unknown one is skipped with a log line.
void RegisterSpinner() {
    ComponentTypes::Register("Spinner", [](GameObject& object, const nlohmann::json& entry) {
        const ContentFields fields(entry);
        const float speed = fields.GetFloat("speed", 0);
        const std::string target = fields.GetString("target");
        // Every field is read before this check and the component is added after it, so a bad
        // entry leaves nothing half-filled on the object. Null tells the caller that no component
        // was made.
        if (!fields.ok())
            return static_cast<Component*>(nullptr);
        // Setting the fields after AddComponent is early enough only because a template build
        // holds Awake back until the tree is complete. If Awake ran inside this call, targetPath
        // would still be empty and target would not be found.
        auto* spinner = object.AddComponent<Spinner>();
        spinner->speed = speed;
        spinner->targetPath = target;
        // Both returns are cast to Component*, as the lambda's return type is deduced and has to
        // be the same in each.
        return static_cast<Component*>(spinner);
    });
}

// Used as a nested template. Its position gets overridden by the parent file, while its tag,
// scale, component and child have to survive.
constexpr const char* kPart = R"({
  "name": "Part", "tag": "Piece", "position": [1, 2, 3], "scale": [2, 2, 2],
  "components": [{"type": "SphereCollider", "radius": 0.25, "isTrigger": true}],
  "children": [{"name": "tip", "position": [0, 1, 0]}]
})";

// The root has no name on purpose of the naming check, and gives its layer as a number where the
// barrel gives a name. Spinner's target is an inactive grandchild listed after it, so it can be
// found only once the whole tree is built.
constexpr const char* kTurret = R"({
  "layer": 5,
  "components": [
    {"type": "Rigidbody", "mass": 3, "useGravity": false, "constraints": ["FreezeRotation"]},
    {"type": "Spinner", "speed": 90, "target": "barrel/head"}
  ],
  "children": [
    {"name": "barrel", "position": [0, 0.3, 0.5], "rotation": [0, 90, 0], "layer": "Water",
     "components": [
       {"type": "BoxCollider", "center": [0, 0, 0.25], "size": [0.2, 0.2, 0.5]},
       {"type": "MeshRenderer", "mesh": "cylinder", "materials": [
         {"name": "steel", "shader": "toon", "colors": {"_BaseColor": [0.5, 0.5, 0.6, 1]},
          "floats": {"_Gloss": 0.25}, "textures": {"_BaseMap": "cat/cat3"}}]}
     ],
     "children": [{"name": "head", "position": [0, 0, 1], "active": false}]},
    {"template": "Part", "name": "part", "position": [0, 0, -1]},
    {"name": "cat", "components": [
      {"type": "SkinnedMeshRenderer", "mesh": "sphere", "blendShapeCount": 1,
       "blendShapeWeights": [40], "enabled": false}]}
  ]
})";

TEST(ContentLibraryTest, TemplateBuildsItsTreeWithComponentsAndNestedTemplate) {
    Engine engine;
    RegisterSpinner();
    ContentFolder folder;
    folder.Write("templates/Part.json", kPart);
    folder.Write("templates/view/Turret.json", kTurret);
    // No image file is written; the texture's name and size come from this list alone.
    folder.Write("textures/manifest.json",
                 R"({"textures": [{"name": "cat/cat3", "width": 64, "height": 32}]})");
    ASSERT_TRUE(ContentLibrary::Mount(folder.root()));

    // The name is the path below "templates" without ".json", but the template itself is called
    // after the last part only.
    const auto turretTemplate = Resources::Load<Template>("view/Turret");
    ASSERT_NE(turretTemplate, nullptr);
    EXPECT_EQ(turretTemplate->name(), "Turret");
    // The given position becomes that of the root, so the children's world positions below are
    // offset by 5 along x.
    GameObject* turret =
        Object::Instantiate(turretTemplate, Vector3{5, 0, 0}, Quaternion::identity);
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->name, "Turret");  // named after the file when the root has no name
    EXPECT_EQ(turret->layer(), 5);

    auto* body = turret->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass, 3);
    EXPECT_FALSE(body->useGravity);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeRotation);

    Transform* barrel = turret->transform()->Find("barrel");
    ASSERT_NE(barrel, nullptr);
    // The file says "Water"; the build has to turn that into the layer's number.
    EXPECT_EQ(barrel->gameObject()->layer(), LayerMask::NameToLayer("Water"));
    EXPECT_EQ(barrel->localPosition(), (Vector3{0, 0.3f, 0.5f}));
    // A turn of 90 degrees about the y axis takes forward to right.
    EXPECT_EQ(barrel->forward(), Vector3::right);
    auto* box = barrel->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->center, (Vector3{0, 0, 0.25f}));
    EXPECT_EQ(box->size, (Vector3{0.2f, 0.2f, 0.5f}));
    auto* renderer = barrel->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->mesh(), nullptr);
    EXPECT_EQ(renderer->mesh()->primitive, "cylinder");
    ASSERT_NE(renderer->material(), nullptr);
    EXPECT_EQ(renderer->material()->name, "steel");
    // color() without a name reads "_BaseColor", the one colour the file sets.
    EXPECT_EQ(renderer->material()->color(), (Color{0.5f, 0.5f, 0.6f, 1}));
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_Gloss"), 0.25f);
    const auto texture = renderer->material()->GetTexture("_BaseMap");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->name, "cat/cat3");
    EXPECT_EQ(texture->width, 64);
    EXPECT_EQ(texture->height, 32);

    Transform* head = turret->transform()->Find("barrel/head");
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(head->gameObject()->activeSelf());
    // Awake ran once the whole tree stood: the inactive grandchild was already there.
    auto* spinner = turret->GetComponent<Spinner>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->speed, 90);
    // Ties the pieces together: path read from the file, Awake run after the build, and Find
    // reaching an inactive object.
    EXPECT_EQ(spinner->target, head);

    // The nested template with its own children, overridden name and position, kept scale.
    Transform* part = turret->transform()->Find("part");
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->gameObject()->tag, "Piece");
    // The nesting entry's position replaces the template's own (1, 2, 3) and is not added to it.
    // With the root at (5, 0, 0) the world position is then (5, 0, -1); added together it would be
    // (6, 2, 2).
    EXPECT_EQ(part->localPosition(), (Vector3{0, 0, -1}));
    // The nesting entry gives no scale, so the template's value stays.
    EXPECT_EQ(part->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(part->position(), (Vector3{5, 0, -1}));
    ASSERT_NE(part->Find("tip"), nullptr);
    auto* sphere = part->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_FLOAT_EQ(sphere->radius, 0.25f);

    auto* cat = turret->transform()->Find("cat")->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(cat, nullptr);
    EXPECT_FALSE(cat->enabled());
    EXPECT_EQ(cat->sharedMesh->blendShapeCount, 1);
    EXPECT_FLOAT_EQ(cat->GetBlendShapeWeight(0), 40);

    // A second copy is built from the same parse and owns its own material.
    GameObject* second = Object::Instantiate(Resources::Load<Template>("view/Turret"));
    ASSERT_NE(second, nullptr);
    auto* secondRenderer = second->transform()->Find("barrel")->GetComponent<MeshRenderer>();
    // Each copy has a material object of its own, so changing the colour on one turret does not
    // recolour the other.
    EXPECT_NE(secondRenderer->material(), renderer->material());
    // Asking again gives the same template object; instantiating it twice has not used it up or
    // replaced it.
    EXPECT_EQ(Resources::Load<Template>("view/Turret"), turretTemplate);
}

// A fault in a file's structure rejects the whole template, unlike the build-time faults in the
// next test, which cost only the part they are in.
TEST(ContentLibraryTest, MalformedFilesAreReportedWithTheirPathAndLoadNothing) {
    struct Case {
        const char* name;
        const char* text;
        // Part of the expected message: where there is a key at fault, its path from the root,
        // such as children[0].scale, and then the reason.
        const char* problem;
    };
    const Case cases[] = {
        {"Syntax", R"({"name": "x", )", "parse error"},
        {"NotAnObject", R"([1, 2])", "an object must be"},
        {"UnknownKey", R"({"name": "x", "posiiton": [0, 0, 0]})", "posiiton: unknown key"},
        {"ShortVector", R"({"position": [1, 2]})", "position: must be [x, y, z]"},
        {"BadChild", R"({"children": [{"scale": "big"}]})", "children[0].scale: must be"},
        {"NoType", R"({"components": [{"size": [1, 1, 1]}]})", "components[0].type"},
        {"LayerRange", R"({"layer": 40})", "layer: must be 0-31"},
    };
    Engine engine;
    ContentFolder folder;
    for (const Case& c : cases)
        folder.Write(std::string("templates/") + c.name + ".json", c.text);
    // Mounting succeeds although each template here is malformed, because templates are not parsed
    // until they are loaded.
    ASSERT_TRUE(ContentLibrary::Mount(folder.root()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so a message from one file cannot satisfy the check for
        // another.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Template>(c.name), nullptr);
        EXPECT_TRUE(
            log.Contains((folder.root() / "templates" / (std::string(c.name) + ".json")).string()));
        EXPECT_TRUE(log.Contains(c.problem));
        // Read once: asking again gives nothing without reading or reporting it again.
        log.Clear();
        // The failure is remembered, so code that asks for a broken template over and over does
        // not flood the log.
        EXPECT_EQ(Resources::Load<Template>(c.name), nullptr);
        EXPECT_TRUE(log.Lines().empty());
    }
    // Paths that would leave the folder name nothing, and a missing file is not an error.
    folder.Write("secret.json", R"({"name": "secret"})");
    LogCapture log;
    // The file exists one level above "templates", so null means that the path was refused and not
    // that nothing was there.
    EXPECT_EQ(Resources::Load<Template>("../secret"), nullptr);
    // Joining an absolute path with std::filesystem's "/" drops the left side, so such a name
    // would not stay below the mounted folder.
    EXPECT_EQ(Resources::Load<Template>("/etc/passwd"), nullptr);
    EXPECT_EQ(Resources::Load<Template>("Nowhere"), nullptr);
    // None of the three requests may log: a refused path is treated like a missing template.
    EXPECT_TRUE(log.Lines().empty());
}

// The file is well-formed, so it loads; its faults are met one at a time during the build, which
// logs each and goes on with the rest.
TEST(ContentLibraryTest, UnknownTypesBadFieldsAndSelfNestingAreSkippedAndLogged) {
    Engine engine;
    ContentFolder folder;
    // Sound parts follow the bad ones, a SphereCollider and the child "after", so stopping at the
    // first fault would be noticed.
    const auto file = folder.Write("templates/Odd.json", R"({
      "components": [
        {"type": "FluxCapacitor", "power": 1.21},
        {"type": "BoxCollider", "size": "large"},
        {"type": "SphereCollider", "radius": 2}
      ],
      "children": [{"name": "loop", "template": "Odd"}, {"name": "after", "layer": "NoSuchLayer"}]
    })");
    ASSERT_TRUE(ContentLibrary::Mount(folder.root()));
    LogCapture log;
    GameObject* odd = Object::Instantiate(Resources::Load<Template>("Odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(log.Contains(file.string() + ": Odd: unknown component type 'FluxCapacitor'"));
    EXPECT_TRUE(log.Contains("field 'size' must be [x, y, z]"));
    // The entry with the bad size gives no collider at all, not one with a default size.
    EXPECT_EQ(odd->GetComponent<BoxCollider>(), nullptr);
    ASSERT_NE(odd->GetComponent<SphereCollider>(), nullptr);
    EXPECT_FLOAT_EQ(odd->GetComponent<SphereCollider>()->radius, 2);
    // Building a template inside itself would never end, so the build leaves out the child that
    // nests it.
    EXPECT_TRUE(log.Contains("the template 'Odd' contains itself"));
    EXPECT_EQ(odd->transform()->Find("loop"), nullptr);
    // An unknown layer name costs the object only its layer; the object itself is still built.
    ASSERT_NE(odd->transform()->Find("after"), nullptr);
    EXPECT_TRUE(log.Contains("no layer named 'NoSuchLayer'"));
    // Runs one frame to see that the partly built tree can live in the engine.
    engine.Step(1 / 30.f);
}

TEST(ContentLibraryTest, TexturesComeFromTheManifest) {
    Engine engine;
    ContentFolder folder;
    folder.Write("textures/manifest.json",
                 R"({"textures": [{"name": "deco/deco2", "width": 128, "height": 128}]})");
    ASSERT_TRUE(ContentLibrary::Mount(folder.root()));
    const auto texture = Resources::Load<Texture>("deco/deco2");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 128);
    // Only names listed in the manifest can be loaded.
    EXPECT_EQ(Resources::Load<Texture>("deco/deco3"), nullptr);

    Engine other;  // a malformed manifest is reported; the folder still mounts its files
    ContentFolder broken;
    // This entry has a name but no width or height, which the good manifest above does give.
    broken.Write("textures/manifest.json", R"({"textures": [{"name": "cat/cat1"}]})");
    LogCapture log;
    // The false result reports the bad manifest to the caller, besides the log line that points at
    // the entry.
    EXPECT_FALSE(ContentLibrary::Mount(broken.root()));
    EXPECT_TRUE(log.Contains("manifest.json: textures[0]"));
    EXPECT_EQ(Resources::Load<Texture>("cat/cat1"), nullptr);
}

// The ground box is 1 high and centred at y = -0.5, so its top lies at y = 0. It reaches 7 to each
// side in x and 12.5 in z, which leaves room for spawns at z = -11 and 11.
constexpr const char* kStage = R"({
  "objects": [
    {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "scale": [14, 1, 25],
     "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 13, -11.5],
     "rotation": [50, 0, 0], "components": [{"type": "Camera", "fieldOfView": 40}]}
  ],
  "breakables": [{"template": "Crate", "position": [1, 0.4, 2], "rotation": [0, 90, 0]}]
})";

TEST(ContentLibraryTest, StageLoadsAsASceneWithGroundUnderBothSpawns) {
    Engine engine;
    ContentFolder folder;
    folder.Write("stages/arena.json", kStage);
    // Here "objects" is an object where a list is needed; the fault comes out only when the scene
    // is loaded.
    folder.Write("stages/broken.json", R"({"objects": {}})");
    ASSERT_TRUE(ContentLibrary::Mount(folder.root()));
    ASSERT_TRUE(SceneManager::HasScene("arena"));
    // The malformed stage is known as a scene too, because mounting goes by the files found and
    // does not parse them.
    ASSERT_TRUE(SceneManager::HasScene("broken"));

    // LoadScene only asks for the load. The scene is built during the next frame, so isDone and
    // the searches below make sense only after Step.
    const auto load = SceneManager::LoadScene("arena");
    engine.Step(1 / 30.f);
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "arena");
    GameObject* ground = GameObject::FindWithTag("Ground");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 40);

    for (const float z : {-11.0f, 11.0f}) {
        for (int index = 0; index < 3; ++index) {
            RaycastHit hit;
            // Three spawns side by side, at x = -0.8, 0 and 0.8.
            const Vector3 spawn{index * 0.8f - 0.8f, 5, z};
            // From y = 5 a ray of length 10 reaches down to -5, well past the ground's top at 0.
            // The collider check then makes sure that nothing else is in the way.
            ASSERT_TRUE(Physics::Raycast(spawn, Vector3::down, hit, 10));
            ASSERT_NE(hit.collider, nullptr);
            EXPECT_EQ(hit.collider->gameObject(), ground);
            EXPECT_NEAR(hit.point.y, 0, 1e-4);
        }
    }
    // The same file can also be read as data, which is how its breakables are reached.
    const auto stage = Resources::Load<Stage>("arena");
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->breakables.size(), 1u);
    EXPECT_EQ(stage->breakables[0].templateName, "Crate");
    EXPECT_EQ(stage->breakables[0].position, (Vector3{1, 0.4f, 2}));
    // Compares where the rotation turns forward instead of its components: 90 degrees about y
    // gives right.
    EXPECT_EQ(stage->breakables[0].rotation * Vector3::forward, Vector3::right);
    // Breakables are room objects: the scene itself does not build them.
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);

    // A malformed stage is reported and loads as an empty scene.
    LogCapture log;
    SceneManager::LoadScene("broken");
    engine.Step(1 / 30.f);
    EXPECT_TRUE(log.Contains("broken.json: objects: must be an array"));
    // Nothing of the arena is left either, since the new scene replaces the old one even when its
    // file cannot be used.
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
}

}  // namespace
