/*
 * Keeps a list of typed callbacks and runs the matching ones for each pointer event.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace engine {

EventHandlerId EventTrigger::AddListener(PointerEvent::Type type,
                                         std::function<void(PointerEventData&)> fn) {
    triggers.push_back(Entry{type, {}});
    return triggers.back().callback.Add(std::move(fn));
}

void EventTrigger::RemoveAllListeners(PointerEvent::Type type) {
    std::erase_if(triggers, [type](const Entry& entry) { return entry.eventID == type; });
}

// Rebuilt from the current entries on each call, so adding or removing entries takes effect at
// once.
unsigned EventTrigger::HandledPointerEvents() const {
    unsigned mask = 0;
    for (const Entry& entry : triggers)
        mask |= entry.eventID;
    return mask;
}

void EventTrigger::Run(PointerEvent::Type type, PointerEventData& data) {
    // By index: a callback may add entries, which can move the vector.
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i].eventID != type)
            continue;
        // Called through a copy, because a callback that adds entries can reallocate the vector
        // while its own entry is running.
        Event<PointerEventData&> callback = triggers[i].callback;
        callback(data);
    }
}

}  // namespace engine
