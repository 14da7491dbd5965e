/*
 * Holds the one settings object, built on the first call.
 */
#include "engine/physics/PhysicsSettings.h"

namespace engine::detail {

PhysicsSettings& PhysicsSettings::Get() {
    static PhysicsSettings settings;
    return settings;
}

}  // namespace engine::detail
