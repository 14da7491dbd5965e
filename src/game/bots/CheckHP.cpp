/*
 * Turns a hit-point test into success or failure for the tree, with no state kept between updates.
 */
#include "game/bots/CheckHP.h"

#include "engine/core/Mathf.h"
#include "game/tank/Tank.h"

namespace zephurra {

bool CheckHP::Compare(float rate, Operation operation, float threshold) {
    switch (operation) {
        case Operation::LessThan:
            return rate < threshold;
        case Operation::LessThanOrEqualTo:
            return rate <= threshold;
        case Operation::EqualTo:
            // Rates are quotients in floating point, so an exact match could miss by a rounding
            // step.
            return engine::Mathf::Approximately(rate, threshold);
        case Operation::NotEqualTo:
            return !engine::Mathf::Approximately(rate, threshold);
        case Operation::GreaterThanOrEqualTo:
            return rate >= threshold;
        case Operation::GreaterThan:
            return rate > threshold;
    }
    // Reached only by a number cast from outside the enumeration; the condition then fails.
    return false;
}

engine::bt::TaskStatus CheckHP::OnUpdate() {
    const Tank* tank = targetTank.Value().get();
    // An unset tank fails whatever the operation, NotEqualTo included.
    if (tank == nullptr)
        return engine::bt::TaskStatus::Failure;
    return Compare(tank->getHPrate(), operation, Threshold.Value())
               ? engine::bt::TaskStatus::Success
               : engine::bt::TaskStatus::Failure;
}

}  // namespace zephurra
