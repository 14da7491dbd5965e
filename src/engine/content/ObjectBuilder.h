#pragma once
// ObjectBuilder: makes the objects of a parsed spec (inside a template or scene build, so Awake
// waits for the whole tree). Problems met while building (an unknown component type, a layer
// name nobody gave, a missing or self-containing template) are logged with the file and the
// object's path and skipped; the rest of the tree is still built.

#include <string>

#include "engine/content/ObjectSpec.h"

namespace engine {

class GameObject;
class Transform;

class ObjectBuilder {
  public:
    // nullptr only when a nested template could not be made.
    static GameObject* Build(const ObjectSpec& spec, Transform* parent, const std::string& file,
                             const std::string& parentPath = {});
    // The root of the template at templatePath: refused (logged) while that template is
    // already being built further out, since it would never end.
    static GameObject* BuildTemplate(const ObjectSpec& spec, const std::string& templatePath,
                                     const std::string& file);
};

}  // namespace engine
