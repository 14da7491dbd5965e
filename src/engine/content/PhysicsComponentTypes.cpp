// Content factories of the physics components.

#include <array>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/content/ContentFields.h"
#include "engine/content/EngineComponentTypes.h"
#include "engine/content/RenderContent.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"

namespace engine {
namespace {

// Lookup table for the list form of "constraints"; MakeRigidbody compares names exactly, so case
// matters. The array size has to match the number of rows: a row too many does not compile, and a
// row too few leaves a pair with an empty name that would match an empty string in the content.
constexpr std::array<std::pair<std::string_view, RigidbodyConstraints>, 10> constraintNames = {{
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
}};

// {"type": "BoxCollider", "center": [0, 0, 0], "size": [1, 1, 1], "isTrigger": false}
Component* MakeBoxCollider(GameObject& object, const nlohmann::json& entry) {
    // All fields are read and checked before AddComponent, so a bad entry returns nullptr and
    // leaves the object without a half-configured collider. The other factories here keep the same
    // order.
    const ContentFields fields(entry);
    const Vector3 center = fields.GetVector3("center", Vector3::zero);
    const Vector3 size = fields.GetVector3("size", Vector3::one);
    const bool trigger = fields.GetBool("isTrigger", false);
    // A zero extent passes; one negative axis is enough to fail, so [1, -1, 1] is refused.
    if (size.x < 0 || size.y < 0 || size.z < 0)
        fields.Fail("size", "must not be negative");
    if (!fields.ok())
        return nullptr;
    auto* box = object.AddComponent<BoxCollider>();
    box->SetCenter(center);
    box->SetSize(size);
    box->SetTrigger(trigger);
    return box;
}

// {"type": "SphereCollider", "center": [0, 0, 0], "radius": 0.5, "isTrigger": false}
Component* MakeSphereCollider(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    const Vector3 center = fields.GetVector3("center", Vector3::zero);
    const float radius = fields.GetFloat("radius", 0.5f);
    const bool trigger = fields.GetBool("isTrigger", false);
    if (radius < 0)
        fields.Fail("radius", "must not be negative");
    if (!fields.ok())
        return nullptr;
    auto* sphere = object.AddComponent<SphereCollider>();
    sphere->SetCenter(center);
    sphere->SetRadius(radius);
    sphere->SetTrigger(trigger);
    return sphere;
}

// {"type": "CapsuleCollider", "center": [0, 0, 0], "radius": 0.5, "height": 2, "direction": 1,
// "isTrigger": false}; direction is the index of the capsule's long axis.
Component* MakeCapsuleCollider(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    const Vector3 center = fields.GetVector3("center", Vector3::zero);
    const float radius = fields.GetFloat("radius", 0.5f);
    const float height = fields.GetFloat("height", 2.0f);
    const int direction = fields.GetInt("direction", 1);
    const bool trigger = fields.GetBool("isTrigger", false);
    // One check covers both lengths, so a negative height is reported under "radius" too, with a
    // text that names both.
    if (radius < 0 || height < 0)
        fields.Fail("radius", "and height must not be negative");
    if (direction < 0 || direction > 2)
        fields.Fail("direction", "must be 0 (X), 1 (Y) or 2 (Z)");
    if (!fields.ok())
        return nullptr;
    auto* capsule = object.AddComponent<CapsuleCollider>();
    capsule->SetCenter(center);
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetDirection(direction);
    capsule->SetTrigger(trigger);
    return capsule;
}

// {"type": "MeshCollider", "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...]}; without
// vertices, the mesh of the object's MeshFilter (so put the renderer first), else a unit box.
Component* MakeMeshCollider(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    std::vector<Vector3> vertices = fields.GetVector3List("vertices");
    std::vector<int> triangles = fields.GetIntList("triangles");
    const bool trigger = fields.GetBool("isTrigger", false);
    // The fallback replaces both lists: "triangles" given without "vertices" are dropped, because
    // indices mean nothing without the vertices they were written for.
    if (!fields.Has("vertices")) {
        const MeshFilter* filter = object.GetComponent<MeshFilter>();
        std::shared_ptr<Mesh> mesh = filter != nullptr && filter->mesh != nullptr
                                         ? filter->mesh
                                         : RenderContent::SharedPrimitive("box");
        // These are copies. The filter's mesh or the engine's shared box stays whole when the
        // vectors are moved into the collider below.
        vertices = mesh->vertices;
        triangles = mesh->triangles;
    }
    // This runs after the fallback, so a MeshFilter whose mesh has no triangles fails here as
    // well. Seven indices fail (7 % 3 is 1), and so does an empty list.
    if (triangles.empty() || triangles.size() % 3 != 0)
        fields.Fail("triangles", "must list whole triangles, three indices each");
    // With 4 vertices the legal indices are 0 to 3. The size is cast to int so that the comparison
    // stays signed. The first bad index ends the loop, which keeps a broken list to one report.
    for (int index : triangles) {
        if (index < 0 || index >= static_cast<int>(vertices.size())) {
            fields.Fail("triangles", "has an index outside the vertices");
            break;
        }
    }
    if (!fields.ok())
        return nullptr;
    auto* collider = object.AddComponent<MeshCollider>();
    collider->SetMesh(std::move(vertices), std::move(triangles));
    collider->SetTrigger(trigger);
    return collider;
}

// {"type": "Rigidbody", "mass": 1, "drag": 0, "angularDrag": 0.05, "useGravity": true,
//  "isKinematic": false, "detectCollisions": true, "constraints": ["FreezeRotation"] or 112}
Component* MakeRigidbody(GameObject& object, const nlohmann::json& entry) {
    const ContentFields fields(entry);
    const float mass = fields.GetFloat("mass", 1.0f);
    const float drag = fields.GetFloat("drag", 0.0f);
    const float angularDrag = fields.GetFloat("angularDrag", 0.05f);
    const bool useGravity = fields.GetBool("useGravity", true);
    const bool kinematic = fields.GetBool("isKinematic", false);
    const bool detect = fields.GetBool("detectCollisions", true);
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // An absent key leaves the constraints at None. Otherwise the JSON type picks the form: an
    // integer is taken as the flag bits themselves, anything else is read as a list of names. A
    // number written as 2.0 is a float to nlohmann::json and so takes the list path.
    if (const nlohmann::json* value = fields.Get("constraints"); value != nullptr) {
        if (value->is_number_integer()) {
            // FreezeAll serves as the mask of legal bits: whatever remains after clearing them
            // belongs to no flag and is refused. Zero passes and means None.
            const int bits = fields.GetInt("constraints", 0);
            if ((bits & ~static_cast<int>(RigidbodyConstraints::FreezeAll)) != 0)
                fields.Fail("constraints", "has bits that are no constraint");
            constraints = static_cast<RigidbodyConstraints>(bits);
        } else {
            // The flags are joined with |, so the order of names and repeated names make no
            // difference, and "None" adds nothing to the others. An unknown name fails the whole
            // entry at the ok() check below.
            for (const std::string& name : fields.GetStringList("constraints")) {
                bool known = false;
                for (const auto& [constraintName, flag] : constraintNames) {
                    if (name == constraintName) {
                        constraints = constraints | flag;
                        known = true;
                    }
                }
                if (!known)
                    fields.Fail("constraints", "names no constraint '" + name + "'");
            }
        }
    }
    if (!fields.ok())
        return nullptr;
    // From here on nothing can be refused: the values were checked above, and the component is
    // returned as soon as they are set.
    auto* body = object.AddComponent<Rigidbody>();
    body->SetMass(mass);
    body->drag = drag;
    body->angularDrag = angularDrag;
    body->SetUseGravity(useGravity);
    body->SetKinematic(kinematic);
    body->SetDetectCollisions(detect);
    body->SetConstraints(constraints);
    return body;
}

}  // namespace

// Registers each factory under the string that a component entry gives as its "type". The
// factories are local to this file, so this function is how the rest of the engine gets at them; a
// new physics type needs a factory above and a line here. A factory returns the component it
// added, or nullptr when the entry was refused and nothing was added.
void AddPhysicsComponentTypes(const AddComponentType& add) {
    add("BoxCollider", MakeBoxCollider);
    add("SphereCollider", MakeSphereCollider);
    add("CapsuleCollider", MakeCapsuleCollider);
    add("MeshCollider", MakeMeshCollider);
    add("Rigidbody", MakeRigidbody);
}

}  // namespace engine
