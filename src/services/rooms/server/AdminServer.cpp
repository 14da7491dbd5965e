/*
 * Answers HTTP requests about the running room server: its counters as Prometheus text or JSON,
 * the region list and a health check. Start registers the handlers, binds in the caller's thread
 * so that a failed bind can be returned, and only then gives the listener to a thread of its own;
 * Stop ends the listener and joins that thread. Each answer is built anew for its request from the
 * atomics in stats_ and from config_. The handlers therefore take no lock and make no call into
 * the server's loop.
 */
#include "services/rooms/server/AdminServer.h"

#include <fmt/format.h>
#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "services/rooms/protocol/Messages.h"

namespace rooms {

// Both arguments are kept by reference and must outlive this object. Nothing is bound or served
// until Start.
AdminServer::AdminServer(const ServerConfig& config, const ServerStats& stats)
    : config_(config), stats_(stats) {}

AdminServer::~AdminServer() {
    // Destroying a std::thread that is still joinable ends the process, and the handlers use this
    // object, so the listener must be gone before the members are.
    Stop();
}

Result<int> AdminServer::Start() {
    // The handlers capture this and run on the listener's threads, so they may only read what is
    // fixed after Start or atomic.
    http_ = std::make_unique<httplib::Server>();
    http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(MetricsText(), "text/plain; version=0.0.4");
    });
    http_->Get("/status", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(StatusJson(), "application/json");
    });
    http_->Get("/regions", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(RegionsJson(), "application/json");
    });
    // The loop is alive when it published within the last second; a stopping server is not
    // healthy either, so a balancer sends nobody new.
    http_->Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
        // Asked once, so the status code and the body of one answer cannot disagree.
        const bool healthy = Healthy();
        res.status = healthy ? 200 : 503;
        res.set_content(
            nlohmann::json{{"status", healthy ? "ok" : "unavailable"}, {"version", config_.version}}
                .dump(),
            "application/json");
    });
    // The library's default also sets SO_REUSEPORT, which would let a second server share the
    // port; SO_REUSEADDR alone only lets a restart bind past connections in TIME_WAIT.
    http_->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    int port = config_.adminPort;
    // Cleared so that an error left by some earlier call is not reported as the reason; if it is
    // still 0 after a failed bind, the message says "unknown".
    errno = 0;
    // Port 0 lets the system pick a free port, and port then takes the number it picked. A failed
    // pick gives no positive number, which the comparison turns into false. With a fixed port the
    // configured number stays in port and is returned as it is.
    const bool bound = port == 0 ? (port = http_->bind_to_any_port(config_.adminBind.c_str())) > 0
                                 : http_->bind_to_port(config_.adminBind.c_str(), port);
    if (!bound) {
        // The library closes the socket after the failed bind, which keeps its errno.
        const int error = errno;
        return Result<int>::Failure(fmt::format("cannot bind admin {}:{}: {}", config_.adminBind,
                                                config_.adminPort,
                                                error != 0 ? std::strerror(error) : "unknown"));
    }
    // The socket is already bound here, so the thread only has to accept and serve until Stop.
    thread_ = std::thread([this]() { http_->listen_after_bind(); });
    return port;
}

// May be called again, or after a Start that failed: without a joinable thread both blocks are
// skipped.
void AdminServer::Stop() {
    if (http_ && thread_.joinable()) {
        // A stop before the listener runs would be lost and the join would hang.
        for (int i = 0; i < 2000 && !http_->is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        http_->stop();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
}

// Builds the whole page from one table: an entry gives a HELP line, a TYPE line and one sample. A
// new metric needs only a new entry, with "counter" for values that only grow and "gauge" for
// those that also fall.
std::string AdminServer::MetricsText() const {
    struct Line {
        const char* name;
        const char* type;
        const char* help;
        std::int64_t value;
    };
    // Relaxed loads are enough because no value is used to interpret another. One page may
    // therefore mix numbers from two turns of the loop.
    const auto get = [](const std::atomic<std::int64_t>& a) {
        return a.load(std::memory_order_relaxed);
    };
    const Line lines[] = {
        {"zephurra_rooms_rooms", "gauge", "Open rooms", get(stats_.rooms)},
        {"zephurra_rooms_players", "gauge", "Authenticated players", get(stats_.players)},
        {"zephurra_rooms_players_in_rooms", "gauge", "Players in a room",
         get(stats_.playersInRooms)},
        {"zephurra_rooms_players_on_master", "gauge", "Players outside any room",
         get(stats_.playersOnMaster)},
        {"zephurra_rooms_connections_total", "counter", "Transport connections accepted",
         get(stats_.connections)},
        {"zephurra_rooms_messages_received_total", "counter", "Messages received",
         get(stats_.messagesReceived)},
        {"zephurra_rooms_messages_sent_total", "counter", "Messages queued to clients",
         get(stats_.messagesSent)},
        {"zephurra_rooms_garbage_datagrams_total", "counter",
         "Datagrams dropped before the transport", get(stats_.garbageDatagrams)},
        {"zephurra_rooms_bad_messages_total", "counter", "Undecodable or refused messages",
         get(stats_.badMessages)},
        {"zephurra_rooms_refused_logins_total", "counter", "Connects refused",
         get(stats_.refusedLogins)},
        {"zephurra_rooms_abusers_disconnected_total", "counter",
         "Clients disconnected for rate, size or bad messages", get(stats_.abusersDisconnected)},
        {"zephurra_rooms_rooms_created_total", "counter", "Rooms created",
         get(stats_.roomsCreated)},
        {"zephurra_rooms_refused_full_total", "counter",
         "Connects and room joins refused because the loop was behind", get(stats_.refusedFull)},
        {"zephurra_rooms_turn_lag_microseconds", "gauge",
         "Mean time the datagrams of the last tick waited for the loop", get(stats_.turnLagUs)},
        {"zephurra_rooms_full", "gauge", "1 while new players are refused (server full)",
         stats_.full.load(std::memory_order_relaxed) ? 1 : 0},
    };
    // The sample's value is a constant 1, since the information is in the labels. Doubled braces
    // are fmt's way to write one literal brace.
    std::string out = fmt::format(
        "# HELP zephurra_rooms_build_info The program's version\n# TYPE zephurra_rooms_build_info "
        "gauge\nzephurra_rooms_build_info{{region=\"{}\",version=\"{}\"}} 1\n",
        config_.region, config_.version);
    for (const Line& line : lines) {
        // The name is used three times through its position {0}. A gauge named x with value 7 in
        // region "local" ends in the sample line x{region="local"} 7.
        out += fmt::format("# HELP {0} {1}\n# TYPE {0} {2}\n{0}{{region=\"{3}\"}} {4}\n", line.name,
                           line.help, line.type, config_.region, line.value);
    }
    return out;
}

// The atomics are loaded one after another, not as one snapshot, so players may briefly differ
// from the sum of those in rooms and those outside. The lag is stored in microseconds and told in
// milliseconds: 2500 becomes 2.5.
std::string AdminServer::StatusJson() const {
    nlohmann::json status = {
        {"region", config_.region},
        {"version", config_.version},
        {"protocolVersion", msg::kProtocolVersion},
        {"shuttingDown", stats_.shuttingDown.load()},
        {"rooms", stats_.rooms.load()},
        {"players", stats_.players.load()},
        {"playersInRooms", stats_.playersInRooms.load()},
        {"playersOnMaster", stats_.playersOnMaster.load()},
        {"garbageDatagrams", stats_.garbageDatagrams.load()},
        {"badMessages", stats_.badMessages.load()},
        {"abusersDisconnected", stats_.abusersDisconnected.load()},
        {"full", stats_.full.load()},
        {"turnLagMs", static_cast<double>(stats_.turnLagUs.load()) / 1000},
        {"refusedFull", stats_.refusedFull.load()},
    };
    return status.dump();
}

// RoomServer::PublishStats stores loopTurnMs from the same steady clock in the same unit, which is
// what makes the subtraction meaningful. An age of 999 ms is still healthy, 1000 ms is not.
bool AdminServer::Healthy() const {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
    return !stats_.shuttingDown.load() && now - stats_.loopTurnMs.load() < 1000;
}

std::string AdminServer::RegionsJson() const {
    // Created as an array so that an empty region list is written as [] and not as null.
    nlohmann::json regions = nlohmann::json::array();
    for (const auto& entry : config_.regions) {
        regions.push_back({{"name", entry.name}, {"address", entry.address}});
    }
    return nlohmann::json{{"regions", regions}}.dump();
}

}  // namespace rooms
