// The bots' content: the behaviour-tree component for templates, the tank variable type and
// the seven leaf tasks that the bots' trees (assets/bots) are built from.
#include <memory>

#include "engine/bt/BehaviorTreeContent.h"
#include "engine/bt/TaskFields.h"
#include "engine/bt/TaskTypes.h"
#include "engine/bt/VariableTypes.h"
#include "game/bots/ChaseTank.h"
#include "game/bots/CheckHP.h"
#include "game/bots/Escape.h"
#include "game/bots/EscapeWin.h"
#include "game/bots/FindEnemy.h"
#include "game/bots/MoveToFood.h"
#include "game/bots/MoveToRandom.h"

namespace zephurra {

// Ties the type names used in tree files to C++ code. Five tasks get a lambda that builds the
// object and fills its fields; the last two need only their type. A leaf task can be named in a
// tree only once it is registered here.
void RegisterBotContentTypes() {
    using engine::bt::TaskFields;
    using engine::bt::TaskTypes;
    engine::bt::BehaviorTreeContent::Register();
    // Filled by code (the driver's "myTank", FindEnemy's result); no literal in a file.
    engine::bt::VariableTypes::Register<engine::Ref<Tank>>("SharedTank");

    TaskTypes::Register("FindEnemy", [](TaskFields& fields) {
        auto task = std::make_unique<FindEnemy>();
        // The task lives on the heap, so returning the unique_ptr hands over ownership without
        // moving the members passed to Bind.
        fields.Bind("myTank", task->myTank);
        fields.Bind("StoreResult", task->StoreResult);
        // The task's own initial value is the fallback, so the default distance stays in FindEnemy
        // and is not repeated here.
        task->distance = fields.GetFloat("distance", task->distance);
        // Zero is accepted; a value such as -1 is reported against the field's name.
        if (task->distance < 0)
            fields.Fail("distance", "must not be negative");
        return task;
    });
    TaskTypes::Register("CheckHP", [](TaskFields& fields) {
        using Operation = CheckHP::Operation;
        auto task = std::make_unique<CheckHP>();
        // The comparison is spelled by name, with LessThan as the fallback. The strings belong to
        // the file format, so renaming an enumerator must leave them unchanged.
        task->operation = fields.GetEnum("operation", Operation::LessThan,
                                         {{"LessThan", Operation::LessThan},
                                          {"LessThanOrEqualTo", Operation::LessThanOrEqualTo},
                                          {"EqualTo", Operation::EqualTo},
                                          {"NotEqualTo", Operation::NotEqualTo},
                                          {"GreaterThanOrEqualTo", Operation::GreaterThanOrEqualTo},
                                          {"GreaterThan", Operation::GreaterThan}});
        fields.Bind("Threshold", task->Threshold);
        fields.Bind("targetTank", task->targetTank);
        return task;
    });
    TaskTypes::Register("ChaseTank", [](TaskFields& fields) {
        auto task = std::make_unique<ChaseTank>();
        task->chaseDistance = fields.GetFloat("chaseDistance", task->chaseDistance);
        if (task->chaseDistance < 0)
            fields.Fail("chaseDistance", "must not be negative");
        return task;
    });
    TaskTypes::Register("Escape", [](TaskFields& fields) {
        auto task = std::make_unique<Escape>();
        fields.Bind("myTank", task->myTank);
        return task;
    });
    TaskTypes::Register("EscapeWin", [](TaskFields& fields) {
        auto task = std::make_unique<EscapeWin>();
        fields.Bind("myTank", task->myTank);
        return task;
    });
    // Nothing is bound or range-checked for these two, so the type alone is enough.
    TaskTypes::Register<MoveToFood>("MoveToFood");
    TaskTypes::Register<MoveToRandom>("MoveToRandom");
}

}  // namespace zephurra
