// zephurra-rooms: the realtime room server of one region.
#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "services/rooms/server/AdminServer.h"
#include "services/rooms/server/RegionList.h"
#include "services/rooms/server/RoomServer.h"
#include "services/rooms/server/ServerLog.h"

namespace {

// The only state shared between the signal handler and the server loop. It is at namespace scope
// because a signal handler receives no context pointer.
std::atomic<bool> stopRequested{false};

// Only sets the flag. Logging, locking or stopping the servers from here could interrupt the same
// code halfway and deadlock; the orderly stop happens in main once Run returns.
void OnSignal(int) {
    stopRequested.store(true);
}

}  // namespace

// Parses the options into one config, checks the combinations a single option can't check, then
// starts the game server and after it the admin server. It exits with 2 for a missing secret or a
// bad region list, 1 when a server can't start, and 0 after a requested stop.
int main(int argc, char** argv) {
    rooms::ServerConfig config;
    std::string regions;
    std::string regionsFile;
    CLI::App app{"Zephurra realtime room server (one process serves one region)"};
    app.set_version_flag("--version", std::string("zephurra-rooms ") + ZEPHURRA_VERSION);
    config.version = ZEPHURRA_VERSION;
    std::string logLevel = "info";
    app.add_option("--log-level", logLevel, "debug, info, warn or error")
        ->envname("ZEPHURRA_ROOMS_LOG_LEVEL")
        ->check(CLI::IsMember({"debug", "info", "warn", "error"}))
        ->capture_default_str();
    app.add_option("--region", config.region, "Region name")
        ->envname("ZEPHURRA_ROOMS_REGION")
        ->capture_default_str();
    app.add_option("--bind", config.bind, "UDP address to listen on")
        ->envname("ZEPHURRA_ROOMS_BIND")
        ->capture_default_str();
    app.add_option("--port", config.port, "UDP port (0 picks a free one)")
        ->envname("ZEPHURRA_ROOMS_PORT")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--admin-bind", config.adminBind, "Address of the /metrics and /status port")
        ->envname("ZEPHURRA_ROOMS_ADMIN_BIND")
        ->capture_default_str();
    // Unlike the game port, this range includes -1, which is tested further down to leave the
    // admin server unstarted.
    app.add_option("--admin-port", config.adminPort, "Admin HTTP port (0 picks one, -1 disables)")
        ->envname("ZEPHURRA_ROOMS_ADMIN_PORT")
        ->check(CLI::Range(-1, 65535))
        ->capture_default_str();
    // The name of the variable matches the backend's, whose tokens are checked against this
    // secret: both processes must hold the same value.
    app.add_option("--token-secret", config.tokenSecret,
                   "Shared secret of the backend's room tokens (HS256)")
        ->envname("ZEPHURRA_ROOM_TOKEN_SECRET");
    app.add_flag("--dev-auth", config.devAuth,
                 "Accept any player id without a token (local development only)")
        ->envname("ZEPHURRA_ROOMS_DEV_AUTH");
    app.add_option("--regions", regions, "Region list: name=host:port,name=host:port")
        ->envname("ZEPHURRA_ROOMS_REGIONS");
    app.add_option("--regions-file", regionsFile, "Region list file: one 'name host:port' a line")
        ->envname("ZEPHURRA_ROOMS_REGIONS_FILE");
    app.add_option("--max-peers", config.maxPeers, "Connection limit")
        ->envname("ZEPHURRA_ROOMS_MAX_PEERS")
        ->check(CLI::Range(1, 4095))
        ->capture_default_str();
    app.add_option("--socket-buffer-bytes", config.socketBufferBytes,
                   "UDP receive and send buffer of the game socket (the kernel caps it at "
                   "net.core.rmem_max / wmem_max)")
        ->envname("ZEPHURRA_ROOMS_SOCKET_BUFFER_BYTES")
        ->check(CLI::Range(64 * 1024, 256 * 1024 * 1024))
        ->capture_default_str();
    app.add_option("--max-message-bytes", config.maxMessageBytes, "Largest accepted message")
        ->envname("ZEPHURRA_ROOMS_MAX_MESSAGE_BYTES")
        ->check(CLI::Range(256, 1 << 20))
        ->capture_default_str();
    app.add_option("--max-messages-per-second", config.maxMessagesPerSecond,
                   "Per-client message rate above which it is disconnected")
        ->envname("ZEPHURRA_ROOMS_MAX_MESSAGES_PER_SECOND")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    app.add_option("--max-bad-messages", config.maxBadMessages,
                   "Undecodable messages a client may send before it is disconnected")
        ->envname("ZEPHURRA_ROOMS_MAX_BAD_MESSAGES")
        ->check(CLI::Range(0, 100000))
        ->capture_default_str();
    app.add_option("--max-turn-lag-ms", config.maxTurnLagMs,
                   "Mean wait of datagrams for the loop at which new connections and room joins "
                   "are refused with \"server full\" (0: never)")
        ->envname("ZEPHURRA_ROOMS_MAX_TURN_LAG_MS")
        ->check(CLI::Range(0.0, 10000.0))
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    // Dereferenced without a test, since the option's check lets through only the four level
    // names.
    rooms::ServerLog::SetLevel(*rooms::ServerLog::ParseLevel(logLevel));

    // Running without authentication has to be asked for: a forgotten secret stops the start
    // instead of opening the server to any player id.
    if (config.tokenSecret.empty() && !config.devAuth) {
        rooms::ServerLog::Error(
            "no token secret: set --token-secret or ZEPHURRA_ROOM_TOKEN_SECRET, or pass "
            "--dev-auth for local development");
        return 2;
    }
    if (config.devAuth && !config.tokenSecret.empty()) {
        rooms::ServerLog::Warn(
            "--dev-auth beside a token secret: any player id is accepted without a token");
    }
    if (config.devAuth && config.bind != "127.0.0.1" && config.bind != "::1" &&
        config.bind.rfind("127.", 0) != 0) {
        rooms::ServerLog::Warn(fmt::format(
            "--dev-auth on {}, not a loopback address: anyone who reaches it plays as any player",
            config.bind));
    }
    if (!regions.empty() || !regionsFile.empty()) {
        // The file wins when both are given, and the inline list is then not even parsed.
        auto parsed = regionsFile.empty() ? rooms::RegionList::ParseInline(regions)
                                          : rooms::RegionList::ParseFile(regionsFile);
        if (!parsed) {
            rooms::ServerLog::Error(parsed.Error());
            return 2;
        }
        // Must come before the RoomServer is built, which receives the config in its constructor.
        config.regions = parsed.Take();
    }

    // Shared by both servers, and declared ahead of them so that it outlives both.
    rooms::ServerStats stats;
    rooms::RoomServer server(config, stats);
    auto started = server.Start();
    if (!started) {
        rooms::ServerLog::Error(started.Error());
        return 1;
    }
    rooms::AdminServer admin(server.Config(), stats);
    // Stays -1 in the announcement when the admin port is disabled; otherwise it is replaced by
    // the port really bound, which matters when 0 was requested.
    int adminPort = -1;
    if (config.adminPort >= 0) {
        auto bound = admin.Start();
        if (!bound) {
            rooms::ServerLog::Error(bound.Error());
            return 1;
        }
        adminPort = bound.Get();
    }
    // Installed once both servers are up. Until then the two signals keep their default action and
    // end the process at once, which spares the start-up code from watching the flag.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    rooms::ServerLog::Announce(fmt::format("listening on {}:{} region {} admin {} auth {}",
                                           config.bind, server.BoundPort(), config.region,
                                           adminPort, config.devAuth ? "dev" : "token"));
    // Blocks until the flag is set. The admin server is stopped next, while the room server and
    // the counters it was given still exist. Stop() is also called when the admin port is
    // disabled, so it has to cope with a server that was never started.
    server.Run(stopRequested);
    admin.Stop();
    return 0;
}
