#pragma once
// Template: builds a tree of objects, the unit Object::Instantiate copies. For now a template is
// a registered builder function; templates read from assets/ wrap a builder of the same shape.
//
//   Template dialog("MessageDialog", [] {
//       GameObject* root = GameObject::Create("MessageDialog");
//       GameObject* container = GameObject::Create("container", root->transform());
//       container->AddComponent<Image>();
//       return root;
//   });
//   GameObject* copy = Object::Instantiate(dialog);
//
// The builder makes its objects with GameObject::Create and returns the root. Call it through
// Instantiate, which holds back Awake and OnEnable until the whole tree exists.

#include <functional>
#include <string>

namespace engine {

class GameObject;

class Template {
  public:
    using Builder = std::function<GameObject*()>;

    Template(std::string name, Builder builder)
        : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const { return name_; }
    // Runs the builder: nullptr when it is empty or builds nothing. Prefer Instantiate.
    GameObject* Build() const { return builder_ ? builder_() : nullptr; }

  private:
    std::string name_;
    Builder builder_;
};

}  // namespace engine
