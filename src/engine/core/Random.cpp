/*
 * Creates the one shared stream on first use, seeded with 0.
 */
#include "engine/core/Random.h"

namespace engine {

RandomStream& Random::stream() {
    static RandomStream shared(0);
    return shared;
}

}  // namespace engine
