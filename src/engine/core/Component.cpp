/*
 * Implements a component's activation switch, delayed calls and coroutines on top of the current
 * EngineState. The queued calls and running routines live in lists on that state, tagged with
 * their owner, while the component keeps only counts of its own. Without a current engine, nothing
 * is queued or started and the queries on names answer false.
 */
#include "engine/core/Component.h"

#include <cmath>

#include "engine/core/EngineState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {
// Zero, negative and NaN inputs all give 0, so a negative delay is due at the current scaled time.
// 0.25 gives 250000000.
std::int64_t ToNs(float seconds) {
    return seconds > 0.0f ? static_cast<std::int64_t>(std::llround(seconds * 1e9)) : 0;
}

// name() returns a reference, so the fallback needs a string that outlives the call.
const std::string& EmptyName() {
    static const std::string empty;
    return empty;
}
}  // namespace

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ != nullptr ? gameObject_->transform() : nullptr;
}

const std::string& Component::name() const {
    return gameObject_ != nullptr ? gameObject_->name : EmptyName();
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_ != nullptr && gameObject_->CompareTag(tag);
}

void Component::SetEnabled(bool value) {
    // Setting the value it already has stops here, so activation is not re-evaluated without a
    // change.
    if (isTransform_ || enabled_ == value)
        return;
    enabled_ = value;
    if (EngineState* state = EngineState::Current(); state != nullptr && gameObject_ != nullptr)
        state->UpdateActivation(this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ != nullptr && gameObject_->activeInHierarchy();
}

void Component::Invoke(std::string name, float seconds, std::function<void()> fn) {
    EngineState* state = EngineState::Current();
    if (state == nullptr || IsDestroyRequested() || !fn)
        return;
    // The sequence number records the order of queueing. The 0 after the due time is the repeat
    // interval, where InvokeRepeating passes rateNs.
    state->invokes.push_back(std::make_shared<EngineState::InvokeEntry>(
        EngineState::InvokeEntry{state->nextInvokeSequence++, this, std::move(name),
                                 state->scaledTimeNs + ToNs(seconds), 0, std::move(fn), false}));
    ++invokeCount_;
}

bool Component::InvokeRepeating(std::string name, float delay, float rate,
                                std::function<void()> fn) {
    EngineState* state = EngineState::Current();
    if (state == nullptr || IsDestroyRequested() || !fn)
        return false;
    const std::int64_t rateNs = ToNs(rate);
    // The negated test also catches NaN. A positive rate can still round to 0 ns, as 1e-10 seconds
    // does, and is refused too.
    if (!(rate > 0.0f) || rateNs <= 0) {
        Log::Errorf("InvokeRepeating '{}' on '{}': the rate must be above 0", name, this->name());
        return false;
    }
    state->invokes.push_back(std::make_shared<EngineState::InvokeEntry>(
        EngineState::InvokeEntry{state->nextInvokeSequence++, this, std::move(name),
                                 state->scaledTimeNs + ToNs(delay), rateNs, std::move(fn), false}));
    ++invokeCount_;
    return true;
}

bool Component::IsInvoking(std::string_view name) const {
    EngineState* state = EngineState::Current();
    // The count spares components without delayed calls a scan of the list, which is shared by all
    // components.
    if (state == nullptr || invokeCount_ == 0)
        return false;
    for (const auto& entry : state->invokes) {
        // Ended entries can still be in the list, so they are skipped here.
        if (!entry->ended && entry->owner == this && entry->name == name)
            return true;
    }
    return false;
}

bool Component::IsInvoking() const {
    return invokeCount_ > 0;
}

void Component::CancelInvoke(std::string_view name) {
    if (EngineState* state = EngineState::Current()) {
        // The name is passed by pointer because nullptr, used by the overload below, stands for
        // every name.
        const std::string key(name);
        state->CancelInvokes(this, &key);
    }
}

void Component::CancelInvoke() {
    if (EngineState* state = EngineState::Current())
        state->CancelInvokes(this, nullptr);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    EngineState* state = EngineState::Current();
    if (state == nullptr || !routine.valid())
        return {};
    // dying_ is tested as well, so OnDisable and OnDestroy cannot start routines on a component
    // about to be freed.
    if (gameObject_ == nullptr || !gameObject_->activeInHierarchy() || IsDestroyRequested() ||
        dying_) {
        Log::Errorf(
            "Coroutine couldn't be started because the game object '{}' is inactive or "
            "being destroyed",
            name());
        return {};
    }
    // Release takes the coroutine handle out of the argument, so the shared state holds it from
    // here on. Root and leaf begin as the same handle.
    const auto handle = routine.Release();
    auto started = std::make_shared<detail::RoutineState>();
    started->owner = this;
    started->root = handle;
    started->leaf = handle;
    handle.promise().state = started.get();
    // The routine is listed and counted before its first resume, because its body runs inside
    // ResumeRoutine and may itself stop or start routines. It may already have finished when the
    // handle is returned.
    state->routines.push_back(started);
    ++routineCount_;
    state->ResumeRoutine(started);
    return RoutineHandle(started);
}

void Component::StopCoroutine(const RoutineHandle& handle) {
    EngineState* state = EngineState::Current();
    const auto routine = handle.state().lock();
    // A handle whose routine is gone locks to null, and one started by another component fails the
    // owner test; both are ignored.
    if (state != nullptr && routine != nullptr && routine->owner == this)
        state->StopRoutine(routine);
}

void Component::StopAllCoroutines() {
    if (EngineState* state = EngineState::Current())
        state->StopRoutines(this);
}

}  // namespace engine
