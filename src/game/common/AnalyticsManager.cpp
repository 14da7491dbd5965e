/*
 * Funnels the Log overloads into one Record function, which checks availability, writes the log
 * line and appends to a single process-wide list.
 */
#include "game/common/AnalyticsManager.h"

#include "engine/core/Log.h"

namespace zephurra {
namespace {

std::vector<AnalyticsManager::Event>& Events() {
    // Built on first use and shared by Record, events() and ResetForTests.
    static std::vector<AnalyticsManager::Event> events;
    return events;
}

void Record(AnalyticsManager::Event event) {
    if (!AnalyticsManager::inited())
        return;
    // Must precede the move below, which takes the name out of event.
    engine::Log::Info("Analytics " + event.name);
    Events().push_back(std::move(event));
}

}  // namespace

void AnalyticsManager::Log(const std::string& eventName) {
    Record({eventName, {}, {}});
}

void AnalyticsManager::Log(const std::string& eventName, const std::string& paramName,
                           int paramInt) {
    // An integer goes into ints and leaves strings empty, so its type is kept.
    Record({eventName, {}, {{paramName, paramInt}}});
}

void AnalyticsManager::Log(const std::string& eventName, const std::string& paramName,
                           const std::string& paramStr) {
    Record({eventName, {{paramName, paramStr}}, {}});
}

void AnalyticsManager::Log(const std::string& eventName,
                           const std::map<std::string, std::string>& map) {
    Record({eventName, map, {}});
}

const std::vector<AnalyticsManager::Event>& AnalyticsManager::events() {
    return Events();
}

// Also closes the gate: a test has to set available again before new events are kept.
void AnalyticsManager::ResetForTests() {
    Events().clear();
    available = false;
}

}  // namespace zephurra
