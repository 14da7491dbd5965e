#pragma once
// CheckHP (condition): compares a tank's hit-point rate (current / maximum) with Threshold.

#include "engine/bt/SharedVariable.h"
#include "engine/bt/Task.h"
#include "game/bots/SharedTank.h"

namespace zephurra {

class CheckHP : public engine::bt::Task {
  public:
    enum class Operation {
        LessThan = 0,
        LessThanOrEqualTo = 1,
        EqualTo = 2,
        NotEqualTo = 3,
        GreaterThanOrEqualTo = 4,
        GreaterThan = 5,
    };

    Operation operation = Operation::LessThan;
    engine::bt::SharedVariable<float> Threshold{0.0f};
    SharedTank targetTank;

    engine::bt::TaskStatus OnUpdate() override;

    // The comparison itself; equality is approximate.
    static bool Compare(float rate, Operation operation, float threshold);
};

}  // namespace zephurra
