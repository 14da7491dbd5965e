// zephurra-rooms-bench: load figures of the room server, and the raw ENet baseline
// they are compared with (the bench's own --echo-server mode).
#include <fmt/format.h>
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "BenchClock.h"
#include "ChildProcess.h"
#include "EchoServer.h"
#include "FleetRun.h"
#include "RawPacket.h"
#include "WireStamp.h"
#include "services/rooms/protocol/Messages.h"

namespace {

using namespace rooms::bench;

// Set by the signal handler and handed to the echo's Run. It is an atomic because a handler may do
// little more than store to a lock-free one.
std::atomic<bool> stopRequested{false};

void OnSignal(int) {
    stopRequested.store(true);
}

// Path of the running binary, which main needs to start itself again as the echo. readlink writes
// no terminating zero, so the string is built from the returned length; a failure gives an empty
// string.
std::string SelfPath() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Keeps the bench's own threads off the core the server was given.
void AvoidCpu(int cpu) {
    cpu_set_t set;
    // Nothing changes for a negative cpu (the default, no pinning), for one outside the current
    // mask, or when it is the only CPU left: clearing that one would make an empty mask, which the
    // kernel rejects.
    if (cpu < 0 || sched_getaffinity(0, sizeof set, &set) != 0 || !CPU_ISSET(cpu, &set) ||
        CPU_COUNT(&set) < 2) {
        return;
    }
    CPU_CLR(cpu, &set);
    // Pid 0 means the calling thread. Threads created later inherit its mask, so this has to run
    // before the load threads are started.
    sched_setaffinity(0, sizeof set, &set);
}

// CPUs this process may run on.
int UsableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) {
        return 1;
    }
    return std::max(1, CPU_COUNT(&set));
}

// Sizes of the room messages the raw baseline stands in for, with bench-like values.
std::size_t TransformEventBytes() {
    rooms::msg::TransformEvent e;
    e.sender = 6;
    e.viewId = 6;
    e.position = WireStamp::Encode(NowUs());
    return rooms::msg::Encode(e).size();
}

// Counts the bytes of an encoded call with three integer arguments. The client count goes in as a
// value, so if the encoding's length depends on its integers, the size follows the fleet.
std::size_t RemoteCallEventBytes(int clients) {
    rooms::msg::RemoteCallEvent e;
    e.sender = 6;
    e.viewId = 6;
    e.method = "BenchTick";
    e.args = rooms::ValueArray{rooms::Value(static_cast<std::int64_t>(clients)),
                               rooms::Value(static_cast<std::int64_t>(100)), rooms::Value(NowUs())};
    return rooms::msg::Encode(e).size();
}

// Rounds to two decimals: 1.234 over 0.5 is 2.468, which becomes 247 hundredths and so 2.47. A
// baseline of 0 or less gives 0 instead of a division by zero, so a 0 in the output can mean that
// there was nothing to compare with.
double Ratio(double ours, double raw) {
    return raw > 0 ? std::round(ours / raw * 100.0) / 100.0 : 0.0;
}

// Reads the same document that --json prints. Indexing a const JSON object does not create absent
// keys, so every key used here has to be present; dump() prints a null figure as null, where get
// would throw.
void PrintText(const nlohmann::ordered_json& j) {
    const auto& r = j["rooms"];
    fmt::print("room server: {} of {} clients live in {} rooms, {} relayed messages/s\n",
               r["clientsLive"].get<int>(), r["clientsRequested"].get<int>(), r["rooms"].get<int>(),
               r["relayedMessagesPerSecond"].get<double>());
    fmt::print("  relay latency ms p50 {} p99 {} p99.9 {}; remote calls p99 {}; join p99 {}\n",
               r["relayLatencyMs"]["p50"].dump(), r["relayLatencyMs"]["p99"].dump(),
               r["relayLatencyMs"]["p99.9"].dump(), r["remoteCallLatencyMs"]["p99"].dump(),
               r["joinTimeMs"]["p99"].dump());
    // serverMemory may be null, and a null has no members to look up, so it is tested before
    // rssPerClientKb is read.
    fmt::print("  reliable lost or reordered {}, server RSS per client {} KB, server CPU {} %\n",
               r["lostOrReorderedReliable"].dump(),
               r["serverMemory"].is_null() ? "n/a" : r["serverMemory"]["rssPerClientKb"].dump(),
               r["serverCpuPercent"].dump());
    if (!j["raw"].is_null()) {
        const auto& w = j["raw"];
        fmt::print("raw ENet: relay latency ms p50 {} p99 {} p99.9 {}, {} messages/s\n",
                   w["relayLatencyMs"]["p50"].dump(), w["relayLatencyMs"]["p99"].dump(),
                   w["relayLatencyMs"]["p99.9"].dump(), w["relayedMessagesPerSecond"].dump());
        fmt::print("ours / raw: {}\n", j["ratioToRaw"].dump());
    }
}

// Body of the --echo-server mode: starts the echo, announces its port on stdout, then stays in Run
// until a signal sets the flag or the time limit is reached. Returns the exit status of the
// process, 1 when the echo could not start.
int RunEcho(const std::string& bind, int port, int group, int maxPeers, int maxSeconds,
            int socketBufferBytes) {
    EchoServer echo(bind, port, group, static_cast<std::size_t>(maxPeers), socketBufferBytes);
    if (std::string why = echo.Start(); !why.empty()) {
        fmt::print(stderr, "{}\n", why);
        return 1;
    }
    // The handlers are in place before the port is announced, so a parent that stops the echo as
    // soon as it has read the line still gets an orderly end.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    // main's baseline part finds the port by matching this line, so its wording and that regex
    // must change together. BoundPort is printed because the requested port may be 0.
    fmt::print("echo listening on {}:{} group {}\n", bind, echo.BoundPort(), group);
    // A stdout that is a pipe is buffered in full; without the flush the line would stay in memory
    // while Run goes on, and the waiting parent would give up after its 10 seconds.
    std::fflush(stdout);
    // The limit is passed on in milliseconds: 3600 seconds become 3600000.
    echo.Run(stopRequested, static_cast<std::int64_t>(maxSeconds) * 1000);
    return 0;
}

}  // namespace

// Either becomes the echo server, or measures: starts a room server if asked to, runs the fleet
// against it, runs the same load against the raw echo, and prints both with their ratios as one
// document. Exit status 1 stands for a setup step or run that failed, or for a run that measured
// nothing.
int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 5055;
    int clients = 60;
    double seconds = 5;
    bool json = false;
    int threads = 0;
    int roomSize = 6;
    double transformHz = 16;
    double callHz = 1;
    bool idle = false;
    std::string tokenSecret;
    std::string spawnServer;
    std::vector<std::string> serverArgs;
    // A negative number means no pinning; AvoidCpu then leaves the mask alone.
    int serverCpu = -1;
    int serverPid = 0;
    bool noRaw = false;
    // Anything not above 0 makes the baseline last as long as the main run.
    double rawSeconds = -1;
    // 0 makes the bench start its own echo; another value is the port of one already running.
    int echoPort = 0;
    int joinConcurrency = 2;
    int drainMs = 1500;
    int clientWaitMs = 0;
    double arrivalSeconds = 0;
    bool echoMode = false;
    std::string bind = "127.0.0.1";
    int echoGroup = 6;
    int echoMaxPeers = 4095;
    int echoMaxSeconds = 3600;
    int echoSocketBufferBytes = 256 * 1024;

    CLI::App app{
        "Load figures of the room server: clients in rooms formed by matchmaking, each "
        "owning one object that sends transforms and remote calls; compared with a raw "
        "ENet relay measured in the same run"};
    // For options with an environment name, the command line wins over the variable, and the
    // variable over the default. capture_default_str puts the initial value of the variable into
    // the help text.
    app.add_option("--host", host, "Room server address")
        ->envname("ZEPHURRA_ROOMS_BENCH_HOST")
        ->capture_default_str();
    app.add_option("--port", port,
                   "Room server UDP port (with --echo-server: the echo's port, 0 picks one)")
        ->envname("ZEPHURRA_ROOMS_BENCH_PORT")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--clients", clients, "Simulated players")
        ->envname("ZEPHURRA_ROOMS_BENCH_CLIENTS")
        ->check(CLI::Range(1, 64000))
        ->capture_default_str();
    app.add_option("--seconds", seconds, "Length of the measured run")
        ->envname("ZEPHURRA_ROOMS_BENCH_SECONDS")
        ->check(CLI::Range(0.5, 3600.0))
        ->capture_default_str();
    app.add_flag("--json", json, "Print the figures as one JSON document only");
    app.add_option("--threads", threads,
                   "Load threads, one ENet host each (0: one per CPU the bench may use, at most 8)")
        ->check(CLI::Range(0, 64))
        ->capture_default_str();
    app.add_option("--room-size", roomSize, "Players per room")
        ->check(CLI::Range(2, 255))
        ->capture_default_str();
    app.add_option("--transform-hz", transformHz, "Transforms each client sends per second")
        ->check(CLI::Range(0.1, 120.0))
        ->capture_default_str();
    app.add_option("--call-hz", callHz, "Remote calls each client sends per second")
        ->check(CLI::Range(0.1, 120.0))
        ->capture_default_str();
    app.add_flag("--idle", idle, "Clients join rooms and own objects but send nothing (memory)");
    // The variable has the name under which the secret is handed to a spawned server further down,
    // so both sides sign and check with the same one.
    app.add_option("--token-secret", tokenSecret,
                   "Secret shared with the server to sign room tokens (otherwise --dev-auth)")
        ->envname("ZEPHURRA_ROOM_TOKEN_SECRET");
    app.add_option("--spawn-server", spawnServer,
                   "Start this zephurra-rooms binary on a free loopback port and measure it");
    app.add_option("--server-arg", serverArgs,
                   "Extra argument for the spawned server (repeatable)");
    app.add_option("--server-cpu", serverCpu,
                   "Pin the spawned server and the echo to this CPU; the bench avoids it")
        ->capture_default_str();
    app.add_option("--server-pid", serverPid, "Pid of a local server to read memory and CPU from");
    app.add_flag("--no-raw", noRaw, "Skip the raw ENet baseline");
    app.add_option("--raw-seconds", rawSeconds, "Length of the baseline run (default: --seconds)");
    app.add_option("--echo-port", echoPort, "Use a running echo (--echo-server) on this port");
    app.add_option("--join-concurrency", joinConcurrency,
                   "Matchmaking requests in flight per load thread")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    app.add_option("--drain-ms", drainMs, "Wait for messages in flight after the run")
        ->check(CLI::Range(100, 60000))
        ->capture_default_str();
    app.add_option("--client-wait-ms", clientWaitMs,
                   "How long a load thread sleeps waiting for datagrams (0 polls; on loopback "
                   "a sleeping client makes the server's core pay for waking it)")
        ->check(CLI::Range(0, 100))
        ->capture_default_str();
    app.add_option("--arrival-seconds", arrivalSeconds,
                   "Clients arrive one by one over this long while those in play send, then "
                   "the run lasts --seconds more (a server that is full refuses the rest); "
                   "no raw baseline")
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    app.add_flag("--echo-server", echoMode, "Run only the raw ENet baseline server");
    app.add_option("--bind", bind, "Address of --echo-server")->capture_default_str();
    app.add_option("--echo-group", echoGroup, "Peers per relay group of --echo-server")
        ->check(CLI::Range(1, 255))
        ->capture_default_str();
    app.add_option("--echo-max-peers", echoMaxPeers, "Peer limit of --echo-server")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--echo-max-seconds", echoMaxSeconds, "--echo-server stops by itself after this")
        ->check(CLI::Range(1, 86400))
        ->capture_default_str();
    app.add_option("--echo-socket-buffer-bytes", echoSocketBufferBytes,
                   "UDP buffers of the echo's socket (match the server's --socket-buffer-bytes)")
        ->check(CLI::Range(64 * 1024, 256 * 1024 * 1024))
        ->capture_default_str();
    // The macro returns from main by itself on --help or on a value outside its range, so the code
    // below sees checked values.
    CLI11_PARSE(app, argc, argv);

    // Here port is the echo's own port, with the same default as the room server's; the baseline
    // below therefore passes --port 0 to get a free one.
    if (echoMode) {
        return RunEcho(bind, port, echoGroup, echoMaxPeers, echoMaxSeconds, echoSocketBufferBytes);
    }
    if (enet_initialize() != 0) {
        fmt::print(stderr, "ENet could not be initialised\n");
        return 1;
    }
    // With the signal ignored, a write to a pipe whose reader is gone returns an error instead of
    // killing the bench before it can stop the server it started.
    std::signal(SIGPIPE, SIG_IGN);

    const std::regex listening(R"(listening on [0-9.]+:([0-9]+))");
    std::optional<pid_t> probePid;
    if (serverPid > 0) {
        probePid = static_cast<pid_t>(serverPid);
    }
    // Declared outside the block that starts it, because the process has to last through the fleet
    // run and is stopped after that.
    ChildProcess server;
    if (!spawnServer.empty()) {
        ChildProcess::Options options;
        // Port 0 lets the system pick a free port, which is then read from the server's output.
        options.argv = {spawnServer,    "--bind", "127.0.0.1", "--port", "0",
                        "--admin-port", "-1",     "--region",  "bench"};
        // Without a secret the server is told to run with --dev-auth. With one, the secret travels
        // in the environment, which keeps it off the server's command line, where process listings
        // would show it.
        if (tokenSecret.empty()) {
            options.argv.push_back("--dev-auth");
        } else {
            options.env.emplace_back("ZEPHURRA_ROOM_TOKEN_SECRET", tokenSecret);
        }
        options.argv.insert(options.argv.end(), serverArgs.begin(), serverArgs.end());
        options.cpu = serverCpu;
        if (std::string why = server.Start(options); !why.empty()) {
            fmt::print(stderr, "cannot start {}: {}\n", spawnServer, why);
            return 1;
        }
        // Waits up to 10 seconds for the line with the port. If it does not come, the server's
        // last 20 lines are shown, since they may hold the reason.
        auto bound = server.WaitForLine(listening, 10000);
        if (!bound) {
            fmt::print(stderr, "the server did not start; its last lines:\n");
            for (const auto& line : server.Tail(20)) {
                fmt::print(stderr, "  {}\n", line);
            }
            return 1;
        }
        // A spawned server replaces whatever --host, --port and --server-pid said.
        host = "127.0.0.1";
        port = std::stoi(*bound);
        probePid = server.Pid();
        // Progress goes to stderr, so that with --json stdout holds nothing but the document.
        fmt::print(stderr, "spawned server pid {} on port {}\n", server.Pid(), port);
    }
    // The order matters on both sides: the server is started before the mask shrinks, so it does
    // not inherit a mask without its own core, and the CPUs are counted afterwards, so that core
    // is left out. On 8 usable CPUs with --server-cpu 3 the count is 7.
    AvoidCpu(serverCpu);
    const int benchCpus = UsableCpus();
    // The automatic choice gives 7 threads for 7 CPUs and 8 for 16. The warning concerns an
    // explicit number of polling threads only, as threads that sleep while waiting give up their
    // CPU.
    if (threads == 0) {
        threads = std::clamp(benchCpus, 1, 8);
    } else if (clientWaitMs == 0 && threads > benchCpus) {
        fmt::print(stderr,
                   "warning: {} polling load threads on {} CPUs: their turns come late and the "
                   "latencies they report grow; use --threads {} or --client-wait-ms 1\n",
                   threads, benchCpus, benchCpus);
    }

    // Plan fields that are not set here, such as connectConcurrency and loginTimeoutMs, enter the
    // run with their LoadPlan defaults.
    FleetRun::Settings settings;
    settings.plan.wire = Wire::Rooms;
    settings.plan.host = host;
    settings.plan.port = port;
    settings.plan.roomSize = roomSize;
    settings.plan.transformHz = transformHz;
    settings.plan.callHz = callHz;
    settings.plan.idle = idle;
    settings.plan.joinConcurrency = joinConcurrency;
    settings.plan.clientWaitMs = clientWaitMs;
    // Seconds to microseconds: 2.5 becomes 2500000, and 0 keeps the mode in which all clients are
    // in rooms before the run.
    settings.plan.arrivalUs = static_cast<std::int64_t>(arrivalSeconds * 1e6);
    settings.clients = clients;
    settings.threads = threads;
    settings.seconds = seconds;
    settings.drainMs = drainMs;
    settings.tokenSecret = tokenSecret;
    settings.serverPid = probePid;
    settings.label = "rooms";

    std::string error;
    auto ours = FleetRun::Execute(settings, error);
    // The server is stopped before the result is looked at, so a failed run ends it too. It is
    // also gone before the baseline starts, whose echo is given the same CPU and would otherwise
    // share it.
    if (!spawnServer.empty()) {
        const int status = server.Stop();
        fmt::print(stderr, "server stopped with status {}\n", status);
    }
    if (!ours) {
        fmt::print(stderr, "run failed: {}\n", error);
        return 1;
    }

    // The ordered variant keeps the keys in the order in which they are added here.
    nlohmann::ordered_json out;
    out["tool"] = "zephurra-rooms-bench";
    out["settings"] = {{"clients", clients},
                       {"seconds", seconds},
                       {"threads", threads},
                       {"clientWaitMs", clientWaitMs},
                       {"arrivalSeconds", arrivalSeconds},
                       {"echoSocketBufferBytes", echoSocketBufferBytes},
                       {"roomSize", roomSize},
                       {"transformHz", transformHz},
                       {"callHz", callHz},
                       {"idle", idle},
                       {"server", spawnServer.empty() ? "external" : "spawned"},
                       {"serverCpu", serverCpu},
                       {"auth", tokenSecret.empty() ? "dev" : "token"}};
    out["rooms"] = ours->ToJson();
    // Both keys exist from the start, so a run without a baseline prints null for them and
    // PrintText can test raw without looking up an absent key.
    out["raw"] = nullptr;
    out["ratioToRaw"] = nullptr;

    // An idle fleet sends nothing whose latency could be compared, and a run with arrivals has no
    // counterpart in the baseline.
    if (!noRaw && !idle && arrivalSeconds <= 0) {
        ChildProcess echo;
        int rawPort = echoPort;
        if (rawPort == 0) {
            // The echo's own time limit is this length plus 120 seconds plus one for every 100
            // clients: 60 seconds with 6000 clients give 60 + 120 + 60 = 240. It bounds how long
            // an echo lives if the bench dies without stopping it.
            const double rawLength = rawSeconds > 0 ? rawSeconds : seconds;
            ChildProcess::Options options;
            // The bench starts its own binary again. The group has the size of a room, so that a
            // raw packet is relayed among as many peers as a room message.
            options.argv = {SelfPath(),
                            "--echo-server",
                            "--bind",
                            "127.0.0.1",
                            "--port",
                            "0",
                            "--echo-group",
                            std::to_string(roomSize),
                            "--echo-socket-buffer-bytes",
                            std::to_string(echoSocketBufferBytes),
                            "--echo-max-seconds",
                            std::to_string(static_cast<int>(rawLength) + 120 + clients / 100)};
            options.cpu = serverCpu;
            if (std::string why = echo.Start(options); !why.empty()) {
                fmt::print(stderr, "cannot start the echo: {}\n", why);
                return 1;
            }
            // Matches the line RunEcho prints once its port is bound.
            auto bound =
                echo.WaitForLine(std::regex(R"(echo listening on [0-9.]+:([0-9]+))"), 10000);
            if (!bound) {
                fmt::print(stderr, "the echo did not start\n");
                return 1;
            }
            rawPort = std::stoi(*bound);
        }
        // Starting from a copy keeps clients, threads, rates, room size and drain time equal in
        // both runs; only what differs is overwritten below.
        FleetRun::Settings raw = settings;
        raw.plan.wire = Wire::Raw;
        // The echo is reached on loopback whatever --host says, so --echo-port has to name one
        // running on this machine.
        raw.plan.host = "127.0.0.1";
        raw.plan.port = rawPort;
        // Raw packets are padded to these sizes; RawPacket::Encode raises anything below its 17
        // bytes of fields to 17.
        raw.plan.rawTransformBytes = TransformEventBytes();
        raw.plan.rawCallBytes = RemoteCallEventBytes(clients);
        raw.seconds = rawSeconds > 0 ? rawSeconds : seconds;
        // Raw packets have no field for a token.
        raw.tokenSecret.clear();
        // The copied pid belongs to the room server and has to be replaced. Only an echo started
        // here has a known pid; for one given by --echo-port there is none.
        raw.serverPid = echoPort == 0 ? std::optional<pid_t>(echo.Pid()) : std::nullopt;
        raw.label = "raw";
        auto baseline = FleetRun::Execute(raw, error);
        // Stopped before the result is checked, so a failed baseline does not leave the echo
        // running.
        echo.Stop();
        if (!baseline) {
            fmt::print(stderr, "baseline run failed: {}\n", error);
            return 1;
        }
        out["raw"] = baseline->ToJson();
        // Each entry is the room server's figure over the baseline's. For latency, CPU and memory
        // a value above 1 means the room server needs more; for messages per second it means it
        // relayed more. A memory figure that is absent counts as 0, and Ratio turns a baseline of
        // 0 into 0.
        out["ratioToRaw"] = {
            {"relayLatencyP50", Ratio(ours->transformLatency.p50, baseline->transformLatency.p50)},
            {"relayLatencyP99", Ratio(ours->transformLatency.p99, baseline->transformLatency.p99)},
            {"relayLatencyP999",
             Ratio(ours->transformLatency.p999, baseline->transformLatency.p999)},
            {"remoteCallLatencyP99", Ratio(ours->callLatency.p99, baseline->callLatency.p99)},
            {"relayedMessagesPerSecond", Ratio(ours->relayedPerSecond, baseline->relayedPerSecond)},
            {"serverCpu", Ratio(ours->serverCpuPercent, baseline->serverCpuPercent)},
            {"rssPerClient",
             Ratio(ours->RssPerClientKb().value_or(0), baseline->RssPerClientKb().value_or(0))}};
    }

    if (json) {
        fmt::print("{}\n", out.dump(2));
    } else {
        PrintText(out);
    }
    // A run in which no client got in, or nothing was relayed, measured nothing.
    if (ours->connected == 0 || (!idle && ours->relayedPerSecond <= 0)) {
        fmt::print(stderr, "measured nothing: {} clients connected, {} messages relayed\n",
                   ours->connected, ours->relayedPerSecond);
        // The figures are already printed by now, so the exit status is what tells a script not to
        // use them. An idle run is judged by its connections alone, since it relays nothing by
        // design.
        return 1;
    }
    return 0;
}
