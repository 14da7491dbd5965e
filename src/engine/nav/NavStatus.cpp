/*
 * Gives each status a fixed phrase; the views refer to string literals, so they stay valid for the
 * whole run.
 */
#include "engine/nav/NavStatus.h"

namespace engine {

std::string_view ToString(NavStatus status) {
    switch (status) {
        case NavStatus::Success:
            return "success";
        case NavStatus::Partial:
            return "partial";
        case NavStatus::StartOffMesh:
            return "start off the mesh";
        case NavStatus::EndOffMesh:
            return "end off the mesh";
        case NavStatus::NoPath:
            return "no path";
        case NavStatus::NoMesh:
            return "no mesh";
        case NavStatus::InvalidParam:
            return "invalid parameter";
    }
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "unknown";
}

}  // namespace engine
