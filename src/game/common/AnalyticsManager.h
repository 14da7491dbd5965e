#pragma once
// AnalyticsManager: the one way the game logs usage events (a name and a few parameters).
// Nothing is logged until the messaging-and-analytics platform is available; events before
// that are dropped. The platform's sender comes with the notification code; until then an
// event is written to the log ("Analytics TapChat") and kept, in order, for tests and tools.

#include <map>
#include <string>
#include <vector>

namespace zephurra {

class AnalyticsManager {
  public:
    struct Event {
        std::string name;
        std::map<std::string, std::string> strings;
        std::map<std::string, int> ints;
    };

    // Whether events are taken: the platform reported itself available.
    static bool inited() { return available; }
    // Set once the platform is ready (the notification code does this).
    static inline bool available = false;

    static void Log(const std::string& eventName);
    static void Log(const std::string& eventName, const std::string& paramName, int paramInt);
    static void Log(const std::string& eventName, const std::string& paramName,
                    const std::string& paramStr);
    static void Log(const std::string& eventName, const std::map<std::string, std::string>& map);

    static const std::vector<Event>& events();
    static void ResetForTests();
};

}  // namespace zephurra
