#pragma once
// NavStatus: the answer of a navigation query. Success and Partial carry a result; every other
// value is a failure that says why, so a caller can tell "the start is off the mesh" from
// "the goal cannot be reached".

#include <string_view>

namespace engine {

enum class NavStatus {
    Success,       // complete: the path reaches the goal
    Partial,       // the search ran out of nodes first; the path leads toward the goal
    StartOffMesh,  // no mesh within the search box around the start
    EndOffMesh,    // no mesh within the search box around the goal
    NoPath,        // the goal lies on a part of the mesh the start cannot reach
    NoMesh,        // nothing is baked (or the mesh belongs to another scene)
    InvalidParam,  // a position that is not finite, a negative distance
};

constexpr bool NavSucceeded(NavStatus status) {
    return status == NavStatus::Success || status == NavStatus::Partial;
}

std::string_view ToString(NavStatus status);

}  // namespace engine
