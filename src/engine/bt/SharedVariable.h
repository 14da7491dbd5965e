#pragma once
// Shared variables: typed values a tree's tasks read and write by name.
//
// A tree owns a VariableTable of named Variables. A task holds SharedVariable<T> fields; the
// tree file either binds such a field to a variable of the table ({"var": "myTank"}), so every
// task bound to that name sees the same value, or gives it a value of its own (a literal).
// A field neither bound nor given keeps a private value, T{} unless the task sets another.
//
//   struct FindEnemy : engine::bt::Task {
//       engine::bt::SharedVariable<engine::Ref<Tank>> myTank, storeResult;
//       engine::bt::SharedVariable<float> distance{10.0f};
//       ...  storeResult.SetValue(found);
//   };

#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace engine::bt {

// A named slot holding a value of one type. typeName is the name tree files use for the type
// ("SharedFloat"), or empty for a type no one registered.
class Variable {
  public:
    virtual ~Variable() = default;
    const std::string& name() const { return name_; }
    std::type_index valueType() const { return type_; }
    const std::string& typeName() const { return typeName_; }

  protected:
    Variable(std::string name, std::type_index type, std::string typeName)
        : name_(std::move(name)), type_(type), typeName_(std::move(typeName)) {}

  private:
    std::string name_;
    std::type_index type_;
    std::string typeName_;
};

template <typename T>
class TypedVariable : public Variable {
  public:
    TypedVariable(std::string name, std::string typeName, T initial = T{})
        : Variable(std::move(name), typeid(T), std::move(typeName)), value(std::move(initial)) {}
    T value;
};

// A task's handle on a variable: its own until bound to one of the tree's.
template <typename T>
class SharedVariable {
  public:
    SharedVariable() : variable_(std::make_shared<TypedVariable<T>>("", "")) {}
    explicit SharedVariable(T initial)
        : variable_(std::make_shared<TypedVariable<T>>("", "", std::move(initial))) {}
    explicit SharedVariable(std::shared_ptr<TypedVariable<T>> variable)
        : variable_(std::move(variable)) {}

    const T& Value() const { return variable_->value; }
    void SetValue(T value) { variable_->value = std::move(value); }

    // The tree variable's name; empty while the value is the task's own.
    const std::string& name() const { return variable_->name(); }
    bool isShared() const { return !variable_->name().empty(); }
    // Makes this handle read and write the given variable from now on.
    void BindTo(std::shared_ptr<TypedVariable<T>> variable) { variable_ = std::move(variable); }
    const std::shared_ptr<TypedVariable<T>>& variable() const { return variable_; }

  private:
    std::shared_ptr<TypedVariable<T>> variable_;
};

}  // namespace engine::bt
