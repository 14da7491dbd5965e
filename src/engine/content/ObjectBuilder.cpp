/*
 * Turns parsed specs into live GameObjects, parents before children. Build gets a root, either a
 * new object or an instance of a nested template, lays the spec's own settings over it, adds the
 * components and then recurses into the children. BuildTemplate wraps this for a template's root
 * and notes its path in a per-thread list, which is checked before a further template is nested.
 * File and path arguments serve only the log messages.
 */
#include "engine/content/ObjectBuilder.h"

#include <algorithm>
#include <vector>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Templates being built right now, outermost first: a template that nests itself (directly or
// through others) would never end.
thread_local std::vector<std::string> templatesInBuild;

// A nullptr from here makes Build drop the object together with its components and children.
GameObject* MakeRoot(const ObjectSpec& spec, Transform* parent, const std::string& file,
                     const std::string& path) {
    if (spec.templateName.empty()) {
        const std::string name = spec.name.empty() ? std::string("GameObject") : spec.name;
        return parent != nullptr ? GameObject::Create(name, parent) : GameObject::Create(name);
    }
    // Checked before loading. If A nests B and B nests A, the list holds A and B when A comes up
    // again, and that inner object is skipped.
    if (std::find(templatesInBuild.begin(), templatesInBuild.end(), spec.templateName) !=
        templatesInBuild.end()) {
        Log::Errorf("{}: {}: the template '{}' contains itself (skipped)", file, path,
                    spec.templateName);
        return nullptr;
    }
    const auto nested = Resources::Load<Template>(spec.templateName);
    if (nested == nullptr) {
        Log::Errorf("{}: {}: no template named '{}' (skipped)", file, path, spec.templateName);
        return nullptr;
    }
    return Object::Instantiate(*nested, parent, false);
}

}  // namespace

GameObject* ObjectBuilder::BuildTemplate(const ObjectSpec& spec, const std::string& templatePath,
                                         const std::string& file) {
    if (std::find(templatesInBuild.begin(), templatesInBuild.end(), templatePath) !=
        templatesInBuild.end()) {
        Log::Errorf("{}: the template '{}' contains itself", file, templatePath);
        return nullptr;
    }
    templatesInBuild.push_back(templatePath);
    GameObject* root = Build(spec, nullptr, file);
    // Removed once the build ends, so the same template can still appear several times side by
    // side.
    templatesInBuild.pop_back();
    return root;
}

GameObject* ObjectBuilder::Build(const ObjectSpec& spec, Transform* parent, const std::string& file,
                                 const std::string& parentPath) {
    // The name shown in logs, for instance "Tank/turret" for a child. It is not written to the
    // object.
    const std::string shownName = !spec.name.empty()           ? spec.name
                                  : !spec.templateName.empty() ? spec.templateName
                                                               : std::string("GameObject");
    const std::string path = parentPath.empty() ? shownName : parentPath + "/" + shownName;
    GameObject* object = MakeRoot(spec, parent, file, path);
    if (object == nullptr)
        return nullptr;
    // Settings absent from the spec are left alone, so a nested template keeps its own name, tag,
    // layer and transform unless overridden.
    if (!spec.name.empty())
        object->name = spec.name;
    if (spec.tag)
        object->tag = *spec.tag;
    if (spec.layer) {
        object->SetLayer(*spec.layer);
    } else if (spec.layerName) {
        const int layer = LayerMask::NameToLayer(*spec.layerName);
        if (layer >= 0)
            object->SetLayer(layer);
        else
            Log::Errorf("{}: {}: no layer named '{}' (left on {})", file, path, *spec.layerName,
                        object->layer());
    }
    Transform* transform = object->transform();
    if (spec.position)
        transform->SetLocalPosition(*spec.position);
    if (spec.rotation)
        transform->SetLocalRotation(Quaternion::Euler(*spec.rotation));
    if (spec.scale)
        transform->SetLocalScale(*spec.scale);

    for (const ComponentSpec& component : spec.components) {
        if (!ComponentTypes::Has(component.type)) {
            Log::Errorf("{}: {}: unknown component type '{}' (skipped)", file, path,
                        component.type);
            continue;
        }
        // Has to be a named variable: it must stay open while the factory runs and while "enabled"
        // is read below, so that their log lines tell the place.
        const ContentContext where(file + ": " + path + ": " + component.type);
        Component* made = ComponentTypes::Create(component.type, *object, component.fields);
        if (made == nullptr) {
            Log::Errorf("{}: {}: the {} was not made", file, path, component.type);
            continue;
        }
        // Any component may start disabled.
        const ContentFields fields(component.fields);
        // A wrongly shaped "enabled" is logged and falls back to true, leaving the component as it
        // was made.
        if (!fields.GetBool("enabled", true))
            made->SetEnabled(false);
    }
    // The result is ignored on purpose of the tree: a child that can't be made is left out and its
    // siblings are still built.
    for (const ObjectSpec& child : spec.children)
        Build(child, transform, file, path);
    // Applied last, when components and children are already in place.
    if (spec.active)
        object->SetActive(*spec.active);
    return object;
}

}  // namespace engine
