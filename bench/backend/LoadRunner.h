#pragma once
// Drives one operation from several client threads for a fixed time and summarises what it saw.
// Each client thread owns its operation object, so operations need no locking of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace backend {

struct LoadFigures {
    std::uint64_t completed = 0;
    std::uint64_t failed = 0;
    double seconds = 0;
    double perSecond = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
    std::string firstFailure;

    nlohmann::json ToJson() const;
};

class LoadRunner {
  public:
    // One call of the measured work; false (and a reason) when it failed.
    using Operation = std::function<bool(std::string& failure)>;
    // Builds client number `client`'s operation on that client's own thread.
    using OperationFactory = std::function<Operation(std::size_t client)>;

    struct Plan {
        std::size_t clients = 16;
        double seconds = 5;
        // Calls before the clock starts, per client; they are not counted.
        std::uint64_t warmUpCalls = 20;
        // Upper bound per client, so a very fast operation still ends.
        std::uint64_t maxCallsPerClient = 50'000'000;
        // CPUs the client threads run on; empty leaves them unpinned.
        std::vector<int> cpus;
    };

    static LoadFigures Run(const Plan& plan, const OperationFactory& factory);

    // Pins the calling thread to the given CPUs; false when the system refused.
    static bool PinThread(const std::vector<int>& cpus);
};

}  // namespace backend
