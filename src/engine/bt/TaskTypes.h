#pragma once
// TaskTypes: the node types tree files may name ({"type": "Sequence", ...}). A factory makes
// its task and reads the node's fields; it answers nullptr (after fields.Fail) when the fields
// do not make one. Process-wide like the content's component types; the engine's composites
// are there from the first use:
//
//   Sequence, Selector                      children
//   Parallel    succeedOnOne false, failOnAll false, children
//   Repeat      count 0 (for ever), untilFailure false, one child
//   Inverter    one child
//
// Game code registers its tasks before its trees are loaded. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bt/Task.h"
#include "engine/bt/TaskFields.h"

namespace engine::bt {

class TaskTypes {
  public:
    using Factory = std::function<std::unique_ptr<Task>(TaskFields& fields)>;

    // Replaces an earlier factory of the same name (also an engine type's).
    static void Register(std::string typeName, Factory factory);
    // A task type without fields.
    template <typename T>
    static void Register(std::string typeName) {
        Register(std::move(typeName), [](TaskFields&) { return std::make_unique<T>(); });
    }
    static bool Has(std::string_view typeName);
    // nullptr for an unknown type or a factory that made nothing; a factory's exception is
    // caught and recorded in fields.
    static std::unique_ptr<Task> Create(std::string_view typeName, TaskFields& fields);
    static std::vector<std::string> Names();
};

}  // namespace engine::bt
