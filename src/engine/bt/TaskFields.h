#pragma once
// TaskFields: a task factory's view of its node in a tree file. Reads of plain fields give
// the fallback when the field is absent; a field of the wrong shape gives the fallback too and
// records an error, and the loader then refuses the tree (with the file, the node's path and
// the error). Keys no read asked for are errors as well: they are usually typos.
//
//   engine::bt::TaskTypes::Register("ChaseTank", [](engine::bt::TaskFields& fields) {
//       auto task = std::make_unique<ChaseTank>();
//       task->chaseDistance = fields.GetFloat("chaseDistance", 6);
//       fields.Bind("myTank", task->myTank);      // {"var": "myTank"} or a literal
//       return task;
//   });

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/bt/SharedVariable.h"
#include "engine/core/Vector3.h"

namespace engine::bt {

class VariableTable;

class TaskFields {
  public:
    // The keys every node may carry, which the loader reads itself.
    static constexpr std::string_view kNodeKeys[] = {"type", "name", "comment", "children"};

    TaskFields(const nlohmann::json& node, const VariableTable& variables);

    // nullptr when absent. Marks the key as read.
    const nlohmann::json* Get(std::string_view key);
    float GetFloat(std::string_view key, float fallback);
    int GetInt(std::string_view key, int fallback);
    bool GetBool(std::string_view key, bool fallback);
    std::string GetString(std::string_view key, std::string fallback = {});
    Vector3 GetVector3(std::string_view key, Vector3 fallback);
    // An enumeration by name, or by its number.
    template <typename E>
    E GetEnum(std::string_view key, E fallback,
              std::initializer_list<std::pair<std::string_view, E>> names) {
        std::vector<std::pair<std::string_view, int>> numbered;
        for (const auto& [name, value] : names)
            numbered.emplace_back(name, static_cast<int>(value));
        return static_cast<E>(GetEnumValue(key, static_cast<int>(fallback), numbered));
    }

    // Binds the field to the tree variable its value names ({"var": "name"}: same type
    // required), or stores a literal value in the task's own variable. Absent: unchanged.
    template <typename T>
    void Bind(std::string_view key, SharedVariable<T>& variable) {
        if (std::shared_ptr<Variable> bound = Bind(key, typeid(T), *variable.variable()))
            variable.BindTo(std::static_pointer_cast<TypedVariable<T>>(std::move(bound)));
    }

    // Records a problem of the factory's own ("must be positive").
    void Fail(std::string_view key, std::string_view problem);
    bool ok() const { return error_.empty(); }
    // The first problem: field "distance": must be a number.
    const std::string& error() const { return error_; }
    // Keys of the node that neither the loader nor a read asked for.
    std::vector<std::string> UnreadKeys() const;

  private:
    std::shared_ptr<Variable> Bind(std::string_view key, std::type_index type, Variable& own);
    int GetEnumValue(std::string_view key, int fallback,
                     const std::vector<std::pair<std::string_view, int>>& names);

    const nlohmann::json& node_;
    const VariableTable& variables_;
    std::vector<std::string> read_;
    std::string error_;
};

}  // namespace engine::bt
