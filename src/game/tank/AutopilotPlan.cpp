/*
 * Turns a view of the battle into a move and an optional shot, keeping its memory between calls in
 * the members. Decide updates the retreat flag, finds the nearest enemy, then lets ChooseShot and
 * Drive answer separately, so the pilot can shoot while it retreats or backs out. Both draw from
 * one random stream, so the order and number of draws are part of what a seed reproduces.
 * Distances and directions ignore height.
 */
#include "game/tank/AutopilotPlan.h"

#include <cmath>

namespace zephurra {
namespace {

using engine::Vector2;
using engine::Vector3;

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

float FlatDistance(Vector3 a, Vector3 b) {
    return Flat(b - a).magnitude();
}

Vector3 Toward(Vector3 from, Vector3 to) {
    return Flat(to - from).normalized();
}

// Turns a ground direction by an angle in degrees about the vertical axis.
Vector3 Turned(Vector3 v, float degrees) {
    const float r = degrees * 0.017453292f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    // A positive angle turns forward to the right: (0, 0, 1) by 90 degrees gives (1, 0, 0).
    return {v.x * c + v.z * s, 0, -v.x * s + v.z * c};
}

}  // namespace

AutopilotPlan::AutopilotPlan(std::uint32_t seed, AutopilotSettings settings)
    : settings_(settings), random_(seed) {
    strafeSide_ = random_.value() < 0.5f ? -1.0f : 1.0f;
}

Vector2 AutopilotPlan::StickFor(Vector3 move, Vector3 cameraRight, Vector3 cameraForward) {
    const Vector3 right = Flat(cameraRight).normalized();
    const Vector3 forward = Flat(cameraForward).normalized();
    // Projects the move onto the camera's flattened axes. Only a throw longer than 1 is cut back,
    // so a half throw stays a half throw.
    Vector2 stick{Vector3::Dot(move, right), Vector3::Dot(move, forward)};
    if (stick.sqrMagnitude() > 1)
        stick = stick.normalized();
    return stick;
}

AutopilotDecision AutopilotPlan::Decide(const AutopilotView& view) {
    AutopilotDecision decision;
    if (!view.alive) {
        mode_ = AutopilotMode::Idle;
        retreating_ = false;
        anchor_.reset();
        unstickUntil_ = -1;
        wanderGoal_.reset();
        decision.mode = mode_;
        return decision;
    }

    // Two thresholds keep the pilot from flickering between modes: with the defaults, a rate of
    // 0.5 leaves the flag as it was, so a pilot that fell below 0.35 goes on retreating until
    // 0.75.
    if (view.hpRate < settings_.retreatBelow)
        retreating_ = true;
    else if (view.hpRate >= settings_.returnAbove)
        retreating_ = false;

    const AutopilotContact* nearest = nullptr;
    float nearestDistance = 0;
    for (const AutopilotContact& enemy : view.enemies) {
        const float d = FlatDistance(view.position, enemy.position);
        if (nearest == nullptr || d < nearestDistance) {
            nearest = &enemy;
            nearestDistance = d;
        }
    }

    decision.fireAt = ChooseShot(view);
    decision.move = Drive(view, nearest);
    decision.mode = mode_;
    return decision;
}

std::optional<AutopilotContact> AutopilotPlan::ChooseShot(const AutopilotView& view) {
    if (!view.hasAmmo || view.time < nextFireTime_)
        return std::nullopt;
    // The nearest enemy that a shot can reach: a blocked one only wastes the shell.
    const AutopilotContact* best = nullptr;
    float bestDistance = 0;
    for (const AutopilotContact& enemy : view.enemies) {
        const float d = FlatDistance(view.position, enemy.position);
        if (!enemy.lineOfFire || d > view.range)
            continue;
        if (best == nullptr || d < bestDistance) {
            best = &enemy;
            bestDistance = d;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    // With the defaults, a shot at time 10 allows the next one between 10.3 and 10.6. The random
    // draw happens only when a shot is chosen.
    nextFireTime_ = view.time + settings_.fireInterval + settings_.fireJitter * random_.value();
    return *best;
}

Vector3 AutopilotPlan::Drive(const AutopilotView& view, const AutopilotContact* nearest) {
    // Backing out overrides the other modes, retreat included, and keeps one direction until its
    // time is up.
    if (view.time < unstickUntil_) {
        mode_ = AutopilotMode::Unstick;
        return unstickMove_;
    }

    Vector3 wanted;
    if (retreating_) {
        mode_ = AutopilotMode::Retreat;
        Vector3 away = nearest != nullptr ? Toward(nearest->position, view.position) : Vector3{};
        const bool home = FlatDistance(view.position, view.home) < settings_.arriveDistance;
        const Vector3 homeward = home ? Vector3{} : Toward(view.position, view.home);
        wanted = (away + homeward).normalized();
        // Pinned between the enemy and home: sideways is the only way out.
        if (wanted == Vector3::zero && away != Vector3::zero)
            wanted = Turned(away, 90 * strafeSide_);
    } else if (nearest != nullptr) {
        const float d = FlatDistance(view.position, nearest->position);
        const Vector3 toward = Toward(view.position, nearest->position);
        // With range 5 and the defaults, it closes in beyond 4.25 and backs off under 2.75.
        if (d > settings_.farFraction * view.range) {
            mode_ = AutopilotMode::Seek;
            wanted = toward;
        } else if (d < settings_.nearFraction * view.range) {
            mode_ = AutopilotMode::Hold;
            wanted = -toward;
        } else {
            // In the band: circle the target, slowly, switching sides now and then, so that
            // a blocked line gets a chance to clear and the pilot is no sitting target.
            mode_ = AutopilotMode::Hold;
            if (view.time >= strafeUntil_) {
                strafeSide_ = random_.value() < 0.5f ? -1.0f : 1.0f;
                strafeUntil_ = view.time + random_.Range(1.5f, 3.0f);
            }
            // Half throw while the shot is clear, full throw while it is blocked.
            wanted = Turned(toward, 90 * strafeSide_) * (nearest->lineOfFire ? 0.5f : 1.0f);
        }
        wanderGoal_.reset();
    } else {
        mode_ = AutopilotMode::Wander;
        wanted = Wander(view);
    }

    if (CheckStuck(view, wanted)) {
        mode_ = AutopilotMode::Unstick;
        return unstickMove_;
    }
    return wanted;
}

Vector3 AutopilotPlan::Wander(const AutopilotView& view) {
    const bool reached =
        wanderGoal_ && FlatDistance(view.position, *wanderGoal_) < settings_.arriveDistance;
    if (!wanderGoal_ || reached || view.time >= wanderUntil_) {
        // Braces evaluate left to right, so x is drawn before z; the y of the settings bounds z.
        wanderGoal_ = Vector3{random_.Range(settings_.wanderMin.x, settings_.wanderMax.x), 0,
                              random_.Range(settings_.wanderMin.y, settings_.wanderMax.y)};
        wanderUntil_ = view.time + settings_.wanderFor;
    }
    return Toward(view.position, *wanderGoal_);
}

bool AutopilotPlan::CheckStuck(const AutopilotView& view, Vector3 wanted) {
    // A wish under a quarter throw amounts to standing still and must not count as being stuck.
    if (wanted.sqrMagnitude() < 0.25f * 0.25f) {
        anchor_.reset();
        return false;
    }
    // The anchor moves only once the pilot is more than stuckDistance away from it, so rocking in
    // place is no progress and the clock runs on.
    if (!anchor_ || FlatDistance(*anchor_, view.position) > settings_.stuckDistance) {
        anchor_ = view.position;
        anchorTime_ = view.time;
        return false;
    }
    if (view.time - anchorTime_ < settings_.stuckAfter)
        return false;
    // Back out at a random angle that points away from where it could not go.
    unstickMove_ = Turned(wanted.normalized(), random_.Range(120.0f, 240.0f));
    unstickUntil_ = view.time + settings_.unstickFor;
    // With the old anchor and its expired time kept, the pilot could be found stuck again right
    // after backing out. The goal goes too, since the way to it may be what was blocked.
    anchor_.reset();
    wanderGoal_.reset();
    return true;
}

}  // namespace zephurra
