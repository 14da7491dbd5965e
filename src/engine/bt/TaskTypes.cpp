/*
 * Keeps a process-wide map from type names to factories and creates tasks through it. Every access
 * goes through Factories(), which fills in the engine's own types on first use. Create runs the
 * chosen factory and turns a standard exception into a field error.
 */
#include "engine/bt/TaskTypes.h"

#include <exception>
#include <map>

#include "engine/bt/Inverter.h"
#include "engine/bt/Parallel.h"
#include "engine/bt/Repeat.h"
#include "engine/bt/Selector.h"
#include "engine/bt/Sequence.h"

namespace engine::bt {
namespace {

using FactoryMap = std::map<std::string, TaskTypes::Factory, std::less<>>;

// The engine's types are in the map before the first Register writes to it, so a game type of the
// same name replaces the engine's, however early it is registered.
FactoryMap& Factories() {
    static FactoryMap factories = [] {
        FactoryMap engineTypes;
        engineTypes["Sequence"] = [](TaskFields&) { return std::make_unique<Sequence>(); };
        engineTypes["Selector"] = [](TaskFields&) { return std::make_unique<Selector>(); };
        engineTypes["Parallel"] = [](TaskFields& fields) {
            auto parallel = std::make_unique<Parallel>();
            parallel->succeedOnOne = fields.GetBool("succeedOnOne", false);
            parallel->failOnAll = fields.GetBool("failOnAll", false);
            return parallel;
        };
        engineTypes["Repeat"] = [](TaskFields& fields) -> std::unique_ptr<Task> {
            auto repeat = std::make_unique<Repeat>();
            repeat->count = fields.GetInt("count", 0);
            repeat->untilFailure = fields.GetBool("untilFailure", false);
            // Repeat applies its limit only when count > 0, so a negative count would repeat for
            // ever just as 0 does.
            if (repeat->count < 0) {
                fields.Fail("count", "must not be negative");
                return nullptr;
            }
            return repeat;
        };
        engineTypes["Inverter"] = [](TaskFields&) { return std::make_unique<Inverter>(); };
        return engineTypes;
    }();
    return factories;
}

}  // namespace

void TaskTypes::Register(std::string typeName, Factory factory) {
    Factories()[std::move(typeName)] = std::move(factory);
}

bool TaskTypes::Has(std::string_view typeName) {
    const FactoryMap& factories = Factories();
    return factories.find(typeName) != factories.end();
}

std::unique_ptr<Task> TaskTypes::Create(std::string_view typeName, TaskFields& fields) {
    const FactoryMap& factories = Factories();
    const auto found = factories.find(typeName);
    // An empty std::function counts as an unknown type, since calling it would throw.
    if (found == factories.end() || !found->second)
        return nullptr;
    try {
        return found->second(fields);
    } catch (const std::exception& error) {
        // An error the factory recorded before throwing stays the reported one, as Fail keeps the
        // first.
        fields.Fail("type", std::string("the factory failed: ") + error.what());
        return nullptr;
    }
}

std::vector<std::string> TaskTypes::Names() {
    std::vector<std::string> names;
    // std::map iterates in key order, so the names come out sorted.
    for (const auto& [name, factory] : Factories())
        names.push_back(name);
    return names;
}

}  // namespace engine::bt
