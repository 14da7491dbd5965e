#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "FleetFigures.h"
#include "RunControl.h"

namespace rooms::bench {

// One measured run: a fleet of clients on a few threads connects, forms rooms (or
// raw groups), sends for a while, drains, and leaves; the figures come from what
// every client recorded.
class FleetRun {
  public:
    struct Settings {
        LoadPlan plan;
        int clients = 60;
        int threads = 8;
        double seconds = 5;
        int drainMs = 1500;
        std::string tokenSecret;  // empty: no tokens (the server runs --dev-auth)
        std::optional<pid_t> serverPid;
        std::string label;  // for progress lines
    };

    // Nothing and the reason in error when the run could not be made at all.
    static std::optional<FleetFigures> Execute(const Settings& settings, std::string& error);
};

}  // namespace rooms::bench
