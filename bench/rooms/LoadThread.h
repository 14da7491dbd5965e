#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "FleetClient.h"
#include "RunControl.h"
#include "services/rooms/protocol/Messages.h"

namespace rooms::bench {

// One thread, one ENet host, many peers: drives its share of the fleet through the
// phases RunControl announces and records the latency of everything relayed to it.
class LoadThread {
  public:
    LoadThread(const LoadPlan& plan, RunControl& control, std::vector<FleetClient> clients);
    ~LoadThread();
    LoadThread(const LoadThread&) = delete;
    LoadThread& operator=(const LoadThread&) = delete;

    // Empty on success, otherwise why the host could not be created.
    std::string Start();
    void Join();

    const std::vector<FleetClient>& Clients() const { return clients_; }
    // Relay latencies in microseconds, unreliable (transforms) and reliable (calls).
    const std::vector<std::uint32_t>& TransformLatencyUs() const { return transformLatency_; }
    const std::vector<std::uint32_t>& CallLatencyUs() const { return callLatency_; }
    // Relayed messages received while the run phase lasted.
    std::int64_t ReceivedInRun() const { return receivedInRun_; }
    std::int64_t Undecodable() const { return undecodable_; }
    std::int64_t OperationFailures() const { return operationFailures_; }
    // Share of the run phase the thread spent working rather than finding nothing to
    // receive or send (polling mode only: a sleeping wait hides in a busy turn), and its
    // CPU time over the run; both in per cent of one core, -1 when not measured.
    double BusyPercentInRun() const;
    double CpuPercentInRun() const;

  private:
    void Run();
    void Advance(Phase phase, std::int64_t now);
    void StartConnect(FleetClient& c, std::int64_t now);
    void StartJoin(FleetClient& c, std::int64_t now);
    void SendCreate(FleetClient& c);
    void SendInstantiate(FleetClient& c);
    void SendTraffic(FleetClient& c, std::int64_t now);
    void Fail(FleetClient& c, std::string why);
    // "server full": the client gives up and leaves, as a player would.
    void Refuse(FleetClient& c);
    // Arrivals: connects the clients whose time has come.
    void Arrive(std::int64_t now);
    void StartSending(FleetClient& c, std::int64_t now);
    void OnEvent(const ENetEvent& event, Phase phase);
    void OnRoomsMessage(FleetClient& c, const std::uint8_t* data, std::size_t size, Phase phase,
                        std::int64_t now);
    void OnRawMessage(FleetClient& c, const std::uint8_t* data, std::size_t size, Phase phase,
                      std::int64_t now);
    void RecordCall(FleetClient& c, std::uint32_t sender, std::int64_t seq, std::int64_t sentUs,
                    Phase phase, std::int64_t now);
    void RecordTransform(FleetClient& c, std::int64_t sentUs, Phase phase, std::int64_t now);
    void SendBytes(FleetClient& c, const std::vector<std::uint8_t>& bytes, int channel);
    template <typename M>
    void Send(FleetClient& c, const M& m) {
        SendBytes(c, msg::Encode(m), M::kChannel);
    }

    LoadPlan plan_;
    RunControl& control_;
    std::vector<FleetClient> clients_;
    ENetHost* host_ = nullptr;
    std::thread thread_;

    int pendingConnects_ = 0;
    int pendingJoins_ = 0;
    std::size_t nextToConnect_ = 0;
    std::int64_t arrivalStartUs_ = -1;
    std::size_t nextToJoin_ = 0;
    bool instantiated_ = false;
    std::int64_t nextDueUs_ = 0;

    std::vector<std::uint32_t> transformLatency_;
    std::vector<std::uint32_t> callLatency_;
    std::int64_t receivedInRun_ = 0;
    std::int64_t undecodable_ = 0;
    std::int64_t operationFailures_ = 0;

    std::int64_t sendsQueued_ = 0;
    std::int64_t runStartUs_ = -1;
    std::int64_t runWallUs_ = -1;
    std::int64_t runIdleUs_ = 0;
    std::int64_t runCpuStartUs_ = -1;
    std::int64_t runCpuUs_ = -1;
};

}  // namespace rooms::bench
