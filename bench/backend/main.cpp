// zephurra-backend-bench: request rates and p50/p99 latencies of the backend's busiest calls over
// HTTP, each next to the same work done in-process through the core (the database's own limit),
// on SQLite and on PostgreSQL. Prints JSON with --json.
//
//   zephurra-backend-bench --spawn-server build/apps/zephurra-backend/zephurra-backend
//       --database sqlite --database postgresql://user@127.0.0.1:5432/postgres --json

#include "BenchPopulation.h"
#include "CoreBenchClient.h"
#include "HealthProbe.h"
#include "HttpBenchClient.h"
#include "IdleConnections.h"
#include "LoadRunner.h"
#include "SpawnedServer.h"

#include "services/backend/api/RequestDigest.h"
#include "services/backend/server/core/TitleSeeder.h"

#include <malloc.h>
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

namespace {

using backend::BenchClient;
using backend::BenchPlayer;
using backend::LoadFigures;
using backend::LoadRunner;
using nlohmann::json;

// The command line after parsing. Run keeps a reference to it, so it must outlive every Run and
// stay unchanged during one.
struct Options {
    std::string url;
    std::string serverBinary;
    std::vector<std::string> databases;
    std::size_t clients = 16;
    double seconds = 5;
    std::size_t players = 100'000;
    std::size_t sessionPlayers = 1024;
    // Zero, like a value that covers all allowed CPUs, leaves both the server and the clients
    // unpinned.
    std::size_t cores = 0;
    std::size_t serverThreads = 0;
    std::size_t connections = 0;
    std::size_t idleConnections = 0;
    bool keepRateLimits = false;
    std::string connection = "keep-alive";
    bool jsonOutput = false;
    // When empty, the digest is built from no value at all and the spawned server gets no
    // --digest-words flag, so both sides fall back in their own default way.
    std::string digestWords;
    std::string titleDir = ZEPHURRA_BENCH_TITLE_DIR;
    // Names from kWorks; an empty list measures them all.
    std::vector<std::string> only;
};

enum class Work { kLoginExisting, kLoginNew, kUpdateStats, kPurchase, kTop, kAround };

struct WorkInfo {
    Work work;
    const char* name;
};

// The order here is the order of measurement. The names are the keys of the figures, the values
// --only accepts and what Aims looks up, so a rename has to reach the table in Aims too.
constexpr WorkInfo kWorks[] = {
    {Work::kLoginExisting, "login_existing"}, {Work::kLoginNew, "login_new"},
    {Work::kUpdateStats, "update_stats"},     {Work::kPurchase, "purchase_in_gold"},
    {Work::kTop, "leaderboard_top100"},       {Work::kAround, "leaderboard_around_player"},
};

// Connections the spawned server may hold beyond the idle ones and the clients (the probe,
// clients reconnecting).
constexpr std::size_t kSpareConnections = 256;

// Sixteen divides the range of random_device evenly, so the digits are equally likely. Twelve of
// them, as used for scratch names, give 48 random bits, enough to keep concurrent runs apart.
std::string RandomHex(std::size_t digits) {
    std::random_device device;
    std::string out;
    const char* hex = "0123456789abcdef";
    for (std::size_t i = 0; i < digits; ++i)
        out.push_back(hex[device() % 16]);
    return out;
}

// Starts from the process's affinity mask rather than the machine's CPU count, so a run confined
// by taskset or a container pins threads to CPUs it may use. The list is ascending, and empty when
// the mask cannot be read.
std::vector<int> AllowedCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

// A unique signed UpdateStats value for this player: the counter is spread over the kill, death
// and assist fields, which the server accepts up to 1000 each.
std::string StatsValue(BenchPlayer& player) {
    // The counter lives in the player and carries on across warm-up, HTTP and in-process runs, so
    // later runs do not repeat a value. No lock is needed, because within a run a player belongs
    // to one client thread.
    const std::uint64_t n = player.sent++;
    const auto now = static_cast<long long>(std::time(nullptr));
    const std::int64_t rating = backend::BenchPopulation::Rating(n);
    char text[160];
    // The three counter fields are digits in base 1001, and 1002001 is 1001 squared. For n = 1234
    // they are 233, 1 and 0; for n = 1002001 they are 0, 0 and 1. The combination first repeats
    // after 1001 cubed values, about a thousand million.
    std::snprintf(text, sizeof text, "0,%llu,%llu,%llu,%llu,1,%lld,3500000,600,%lld",
                  static_cast<unsigned long long>(n % 1001),
                  static_cast<unsigned long long>((n / 1001) % 1001),
                  static_cast<unsigned long long>((n / 1002001) % 1001),
                  static_cast<unsigned long long>(n % 2), static_cast<long long>(rating), now);
    return text;
}

// What the operations of one database run share. They keep references and pointers into it, so it
// has to outlive the load. Only the prefix changes, and that happens between runs, when no client
// thread is alive.
struct RunContext {
    const Options& options;
    const backend::RequestDigest& digest;
    std::vector<BenchPlayer>& players;
    std::string newDevicePrefix;
};

// Builds the call that one client repeats, called on that client's thread. The returned function
// shares ownership of the client and the cursor, so both live as long as the operation does.
LoadRunner::Operation MakeOperation(Work work, std::shared_ptr<BenchClient> client,
                                    std::size_t index, RunContext& context) {
    // Deals the signed-in players out by stride, so no two clients share one: with 16 clients,
    // client 3 gets players 3, 19, 35 and so on. The pointers stay valid because the vector is not
    // resized after Prepare.
    std::vector<BenchPlayer*> mine;
    for (std::size_t i = index; i < context.players.size(); i += context.options.clients)
        mine.push_back(&context.players[i]);
    // Happens when there are fewer players than clients. LoadRunner accepts the empty operation
    // and lets that client sit out.
    if (mine.empty())
        return {};
    // Held by shared_ptr because the lambdas are copied into std::function and all copies must
    // advance one cursor. The factor starts the clients at different places.
    auto cursor = std::make_shared<std::uint64_t>(index * 7919);
    const auto pick = [mine, cursor]() -> BenchPlayer& { return *mine[(*cursor)++ % mine.size()]; };
    const std::size_t population = context.options.players;
    switch (work) {
        case Work::kLoginExisting:
            return [client, cursor, population](std::string& failure) {
                // A stride through the whole population, so logins are not served from a warm
                // handful of rows.
                const std::size_t player = (*cursor += 104729) % population;
                return client->Login(backend::BenchPopulation::DeviceId(player), false, failure);
            };
        case Work::kLoginNew: {
            // The client index is part of the id, so two clients whose cursors reach the same
            // number still create different devices.
            const std::string prefix = context.newDevicePrefix + "-" + std::to_string(index) + "-";
            return [client, cursor, prefix](std::string& failure) {
                return client->Login(prefix + std::to_string((*cursor)++), true, failure);
            };
        }
        case Work::kUpdateStats:
            return [client, pick, &context](std::string& failure) {
                BenchPlayer& player = pick();
                const std::string value = StatsValue(player);
                // The hash must cover exactly the text that is sent, so both come from the same
                // string.
                return client->Script(player, "UpdateStats",
                                      {{"value", value}, {"hash", context.digest.Hash(value)}},
                                      "statistics", failure);
            };
        case Work::kPurchase:
            return [client, pick](std::string& failure) {
                // ItemInstanceId is expected in the result, so a purchase answered without one
                // counts as failed.
                return client->Script(
                    pick(), "PurchaseItemInGold",
                    {{"ItemId", backend::BenchPopulation::kPurchaseItem}, {"Price", "150"}},
                    "ItemInstanceId", failure);
            };
        case Work::kTop:
            return [client, pick](std::string& failure) {
                return client->LeaderboardTop(pick(), failure);
            };
        case Work::kAround:
            return [client, pick](std::string& failure) {
                return client->LeaderboardAround(pick(), failure);
            };
    }
    return {};
}

// The aims the figures are held to, with the conditions each was set for.
json Aims(const std::string& dialect, const Options& options, const json& figures) {
    // A maxP99Ms of 0 means there is no latency aim for that figure.
    struct Aim {
        const char* dialect;
        const char* figure;
        double minPerSecond;
        double maxP99Ms;
        const char* conditions;
        bool conditionsHold;
    };
    // Conditions are reported beside the verdict and do not change it: a run with other settings
    // still says met or missed, marked as measured under other conditions.
    const bool oneCore = options.cores == 1;
    const bool wholeAt16 = options.cores == 0 && options.clients == 16;
    const Aim aims[] = {
        {"sqlite", "login_existing", 2000, 20, "server on one core", oneCore},
        {"sqlite", "purchase_in_gold", 5000, 0, "server on one core", oneCore},
        {"postgres", "login_existing", 10000, 10, "whole machine, 16 clients", wholeAt16},
        {"postgres", "purchase_in_gold", 8000, 10, "whole machine, 16 clients", wholeAt16},
        {"postgres", "leaderboard_around_player", 20000, 0, "whole machine", options.cores == 0},
    };
    json out = json::array();
    for (const auto& aim : aims) {
        // Figures left out by --only are absent, and this test must come before the lookup because
        // indexing a const object with a missing key is undefined.
        if (dialect != aim.dialect || !figures.contains(aim.figure))
            continue;
        const auto& http = figures[aim.figure]["http"];
        const double rate = http.value("perSecond", 0.0);
        const double p99 = http.value("p99Ms", 0.0);
        // The rate may equal its aim while the latency must stay below its own: 2000 per second
        // meets an aim of 2000, but a p99 of exactly 20 ms misses one of 20.
        const bool met = rate >= aim.minPerSecond && (aim.maxP99Ms <= 0 || p99 < aim.maxP99Ms);
        json entry = {{"figure", aim.figure},
                      {"aimPerSecond", aim.minPerSecond},
                      {"measuredPerSecond", rate},
                      {"conditions", aim.conditions},
                      {"conditionsHold", aim.conditionsHold},
                      {"met", met}};
        if (aim.maxP99Ms > 0) {
            entry["aimP99Ms"] = aim.maxP99Ms;
            entry["measuredP99Ms"] = p99;
        }
        out.push_back(entry);
    }
    return out;
}

// postgresql://user@host:port/db?x -> the same address with another database name.
std::string WithDatabaseName(const std::string& url, const std::string& name) {
    const auto scheme = url.find("://");
    // The search starts behind "://" so that the scheme's own slashes are not taken for the start
    // of the path.
    const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    const auto query = url.find('?');
    std::string rest = query == std::string::npos ? "" : url.substr(query);
    if (slash == std::string::npos)
        return url.substr(0, query) + "/" + name + rest;
    return url.substr(0, slash) + "/" + name + rest;
}

// Measures one database from setup to cleanup. Measure can return early at any stage, and whatever
// it had created by then is recorded in members, so the destructor can undo it.
class Run {
  public:
    Run(const Options& options, std::string database) : options_(options), given_(database) {}

    ~Run() { Clean(); }

    // An error is added to whatever Measure had already written, so a failed run keeps its partial
    // details.
    json Execute() {
        json out = {{"database", given_}};
        const auto error = Measure(out);
        if (!error.empty())
            out["error"] = error;
        return out;
    }

  private:
    // Returns an empty string on success and the reason otherwise. The order matters: schema,
    // title content and players have to exist before tickets are made, and the server starts after
    // that, on a database that is already filled.
    std::string Measure(json& out) {
        const bool postgres =
            given_.rfind("postgresql://", 0) == 0 || given_.rfind("postgres://", 0) == 0;
        const bool spawning = !options_.serverBinary.empty();
        if (given_ == "sqlite") {
            tempDir_ = std::filesystem::temp_directory_path() / ("zephurra-bench-" + RandomHex(12));
            std::filesystem::create_directories(tempDir_);
            url_ = "sqlite://" + (tempDir_ / "backend.db").string();
        } else if (postgres && spawning) {
            // A database of its own per run, so figures never depend on an earlier run's rows.
            auto admin = backend::OpenDatabase(given_);
            if (!admin)
                return "PostgreSQL: " + admin.error().message;
            // Recorded before the database is created, so Clean knows the name whatever happens
            // next; its IF EXISTS covers a creation that failed.
            scratchName_ = "zephurra_bench_" + RandomHex(12);
            auto made = (*admin)->Execute("CREATE DATABASE " + scratchName_);
            if (!made)
                return "create database: " + made.error().message;
            url_ = WithDatabaseName(given_, scratchName_);
        } else {
            // The given database is used directly. Neither scratch member is set, so Clean removes
            // nothing of it.
            url_ = given_;
        }

        // The pool size is used both for the store here and for the spawned server. By default 4
        // clients get 8 connections and 32 clients get 32.
        const std::size_t connections = options_.connections > 0
                                            ? options_.connections
                                            : std::max<std::size_t>(8, options_.clients);
        auto opened = backend::Store::Open(url_, connections);
        if (!opened)
            return "open: " + opened.error().message;
        store_ = std::move(*opened);
        auto migrated = store_->Migrate();
        if (!migrated)
            return "migrate: " + migrated.error().message;
        auto seeded = backend::TitleSeeder::Seed(*store_, options_.titleDir);
        if (!seeded)
            return "seed: " + seeded.error().message;
        std::string digestError;
        // The clients sign with this digest and the in-process core is built with it; a spawned
        // server receives the same words by flag. A server reached by --url must already use
        // matching words.
        auto digest = backend::RequestDigest::FromSettings(
            options_.digestWords.empty() ? std::nullopt
                                         : std::optional<std::string_view>(options_.digestWords),
            &digestError);
        if (!digest)
            return "digest words: " + digestError;
        backend::ServerSettings settings;
        backend::BackendCore core(*store_, settings, *digest);

        const auto fillStart = std::chrono::steady_clock::now();
        if (auto failed = backend::BenchPopulation::Fill(*store_, options_.players,
                                                         postgres ? connections : 1);
            !failed.empty())
            return failed;
        const double fillSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count();
        std::vector<BenchPlayer> players;
        // At least one session per client where the population allows it: the defaults give 1024,
        // 2000 clients would need 2000, and a population of 500 caps it at 500.
        const std::size_t sessions =
            std::min(options_.players, std::max(options_.sessionPlayers, options_.clients));
        if (auto failed = backend::BenchPopulation::Prepare(*store_, core, sessions, players);
            !failed.empty())
            return failed;

        // With --cores N the server (or the in-process run) gets the first N CPUs and the load
        // clients the rest, so they do not compete for the measured cores.
        const auto cpus = AllowedCpus();
        // Both lists stay empty, meaning unpinned, unless at least one CPU would be left for the
        // clients. With 8 allowed CPUs and --cores 2, the server gets the first 2 and the clients
        // the other 6.
        std::vector<int> serverCpus;
        std::vector<int> clientCpus;
        if (options_.cores > 0 && options_.cores < cpus.size()) {
            serverCpus.assign(cpus.begin(),
                              cpus.begin() + static_cast<std::ptrdiff_t>(options_.cores));
            clientCpus.assign(cpus.begin() + static_cast<std::ptrdiff_t>(options_.cores),
                              cpus.end());
        }

        std::string url = options_.url;
        const std::size_t threads = options_.serverThreads > 0
                                        ? options_.serverThreads
                                        : std::max<std::size_t>(16, options_.clients);
        json server = {{"spawned", spawning}};
        if (spawning) {
            // The server opens the same database that store_ holds open here, so both sides work
            // on the same rows.
            std::vector<std::string> flags = {"--database",    url_,
                                              "--threads",     std::to_string(threads),
                                              "--connections", std::to_string(connections)};
            if (!options_.keepRateLimits)
                flags.insert(flags.end(), {"--rate-player", "0", "--rate-address", "0"});
            if (!options_.digestWords.empty())
                flags.insert(flags.end(), {"--digest-words", options_.digestWords});
            // Only with idle connections, so an older server without the setting can be
            // measured on the other figures.
            if (options_.idleConnections > 0)
                flags.insert(flags.end(),
                             {"--max-connections",
                              std::to_string(options_.idleConnections + 2 * options_.clients +
                                             kSpareConnections)});
            if (auto failed = server_.Start(options_.serverBinary, flags, serverCpus);
                !failed.empty())
                return failed;
            url = "http://127.0.0.1:" + std::to_string(server_.Port());
            server["threads"] = threads;
            server["connections"] = connections;
            server["cpus"] = serverCpus.empty() ? json("all") : json(serverCpus);
        } else {
            server["url"] = url;
        }
        // These fields are written before the first figure, so a run that fails later still shows
        // how it was set up.
        out["dialect"] = store_->Dialect();
        out["server"] = server;
        out["rateLimits"] =
            spawning && !options_.keepRateLimits
                ? "off: the spawned server runs with --rate-player 0 --rate-address 0"
                : "the server's own: load spread over " + std::to_string(players.size()) +
                      " players, all from one address (429 answers count as failures)";
        out["players"] = options_.players;
        out["sessionPlayers"] = players.size();
        out["fillSeconds"] = fillSeconds;

        // The random part keeps new device ids apart from those of earlier runs, which matters
        // with --url, where the database outlives this program.
        RunContext context{options_, *digest, players, "bench-new-" + RandomHex(8)};
        json figures = json::object();
        for (const auto& info : kWorks) {
            if (!options_.only.empty() && std::find(options_.only.begin(), options_.only.end(),
                                                    info.name) == options_.only.end())
                continue;
            LoadRunner::Plan plan;
            plan.clients = options_.clients;
            plan.seconds = options_.seconds;
            plan.cpus = clientCpus;
            // The factory runs on each client's thread and makes a separate HTTP client for it, so
            // no connection is shared between threads.
            const auto http = LoadRunner::Run(plan, [&](std::size_t c) {
                return MakeOperation(info.work,
                                     std::make_shared<backend::HttpBenchClient>(
                                         url, options_.connection == "keep-alive"),
                                     c, context);
            });
            // Cursors start afresh in each run, so without a new prefix the next run would log in
            // the devices this one created instead of creating its own.
            context.newDevicePrefix += "c";
            // The in-process work takes the place of the server, so it runs on the server's CPUs.
            plan.cpus = serverCpus;
            const auto direct = LoadRunner::Run(plan, [&](std::size_t c) {
                return MakeOperation(info.work, std::make_shared<backend::CoreBenchClient>(core), c,
                                     context);
            });
            context.newDevicePrefix += "h";
            // With 8000 calls per second over HTTP and 10000 in-process the share is 0.8. It is 0
            // when the in-process side completed nothing, which avoids a division by zero.
            figures[info.name] = {
                {"http", http.ToJson()},
                {"inProcess", direct.ToJson()},
                {"httpShareOfLimit", direct.perSecond > 0 ? http.perSecond / direct.perSecond : 0}};
            // Needs a spawned server because the idle connections go to its loopback port, and its
            // connection limit was raised for them at the start.
            if (options_.idleConnections > 0 && spawning) {
                // The same http side again while the idle connections are open, with someone
                // else asking /healthz beside the load.
                backend::IdleConnections idle;
                if (auto failed = idle.Open(server_.Port(), options_.idleConnections);
                    !failed.empty())
                    return "idle connections: " + failed;
                backend::HealthProbe probe(url);
                probe.Begin();
                // The in-process run left the plan on the server's CPUs, so it is set back before
                // HTTP load runs again.
                plan.cpus = clientCpus;
                const auto withIdle = LoadRunner::Run(plan, [&](std::size_t c) {
                    return MakeOperation(info.work,
                                         std::make_shared<backend::HttpBenchClient>(
                                             url, options_.connection == "keep-alive"),
                                         c, context);
                });
                context.newDevicePrefix += "i";
                auto& figure = figures[info.name];
                figure["httpWithIdle"] = withIdle.ToJson();
                // Both counts are taken before Close, which empties the list they are computed
                // from.
                figure["httpWithIdle"]["idleConnections"] = idle.Count();
                figure["httpWithIdle"]["idleStillOpen"] = idle.StillOpen();
                // The probe ends while the idle connections are still open, so none of its samples
                // come from the quieter time after them.
                figure["healthzWithIdle"] = probe.Finish();
                idle.Close();
                // Once more without them: the database has grown meanwhile (sessions, ledger),
                // so the share is taken against the mean of the runs before and after.
                const auto after = LoadRunner::Run(plan, [&](std::size_t c) {
                    return MakeOperation(info.work,
                                         std::make_shared<backend::HttpBenchClient>(
                                             url, options_.connection == "keep-alive"),
                                         c, context);
                });
                context.newDevicePrefix += "a";
                figure["httpAfterIdle"] = after.ToJson();
                // With 9000 per second before and 7000 after, the base is 8000, and 7600 with idle
                // connections gives a share of 0.95.
                const double without = (http.perSecond + after.perSecond) / 2;
                figure["idleShare"] = without > 0 ? withIdle.perSecond / without : 0;
            }
        }
        out["figures"] = figures;
        // Comes after all figures because it ends the server; no HTTP run can follow it.
        if (options_.idleConnections > 0 && spawning) {
            // SIGTERM with the idle connections open and the clients buying: how long the
            // server takes to answer what it has and leave.
            backend::IdleConnections idle;
            if (auto failed = idle.Open(server_.Port(), options_.idleConnections); !failed.empty())
                return "idle connections: " + failed;
            LoadRunner::Plan plan;
            plan.clients = options_.clients;
            plan.seconds = 1.5;
            plan.cpus = clientCpus;
            // Runs on a thread of its own so that this one can stop the server in the middle of
            // the load. It uses plan and context by reference and must be joined before they go
            // out of scope.
            std::thread load([&] {
                LoadRunner::Run(plan, [&](std::size_t c) {
                    return MakeOperation(Work::kPurchase,
                                         std::make_shared<backend::HttpBenchClient>(url, true), c,
                                         context);
                });
            });
            // Leaves the clients time to warm up and get going, yet falls well inside the 1.5
            // second window, so purchases are under way when the signal arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            // Returns once the process has been reaped. Calls that fail from here on are expected,
            // and the figures of this load are discarded.
            const auto stopped = server_.Stop();
            load.join();
            out["stopWithIdle"] = {{"idleConnections", idle.Count()},
                                   {"activeClients", options_.clients},
                                   {"seconds", stopped.seconds},
                                   {"clean", stopped.clean}};
        }
        out["aims"] = Aims(store_->Dialect(), options_, figures);
        // A run in which a figure got no answer at all measured nothing, whatever it printed.
        for (const auto& [name, figure] : figures.items())
            if (figure["http"].value("completed", 0) == 0)
                return "no request answered for " + name + " (" +
                       figure["http"].value("firstFailure", std::string("no failure seen")) + ")";
        // An empty string tells Execute that there was no error.
        return {};
    }

    // The order matters: the server and this process's store must let go of the database first,
    // since PostgreSQL refuses to drop one that still has connections. The names are cleared
    // afterwards, so a second call has nothing left to do.
    void Clean() {
        server_.Stop();
        store_.reset();
        if (!scratchName_.empty()) {
            // Connects to the database given by the user, because PostgreSQL cannot drop the one a
            // session is connected to.
            if (auto admin = backend::OpenDatabase(given_))
                (*admin)->Execute("DROP DATABASE IF EXISTS " + scratchName_);
            scratchName_.clear();
        }
        if (!tempDir_.empty()) {
            // With an error code argument remove_all reports file errors there instead of
            // throwing, which matters because this runs from a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(tempDir_, ignored);
            tempDir_.clear();
        }
    }

    const Options& options_;
    // given_ is the address as the user wrote it, used for reporting and for administering the
    // scratch database; url_ is the one that is measured.
    std::string given_;
    std::string url_;
    std::filesystem::path tempDir_;
    std::string scratchName_;
    std::unique_ptr<backend::Store> store_;
    backend::SpawnedServer server_;
};

// Expects the report as main builds it. The optional parts, such as the idle figures and the stop
// result, are tested for before they are read.
void PrintTable(const json& report) {
    for (const auto& run : report["runs"]) {
        // A run that failed before its store was open has no dialect yet, so the database as given
        // is shown.
        std::cout << run.value("dialect", run.value("database", "?")) << '\n';
        if (run.contains("error")) {
            std::cout << "  error: " << run["error"].get<std::string>() << '\n';
            // After an error the figures or aims may be missing, so nothing else of that run is
            // read.
            continue;
        }
        std::printf("  %-28s %10s %8s %8s %10s %8s %8s %7s\n", "figure", "http/s", "p50 ms",
                    "p99 ms", "direct/s", "p50 ms", "p99 ms", "share");
        for (const auto& [name, figure] : run["figures"].items()) {
            const auto& h = figure["http"];
            const auto& d = figure["inProcess"];
            std::printf("  %-28s %10.0f %8.2f %8.2f %10.0f %8.2f %8.2f %7.2f\n", name.c_str(),
                        h["perSecond"].get<double>(), h["p50Ms"].get<double>(),
                        h["p99Ms"].get<double>(), d["perSecond"].get<double>(),
                        d["p50Ms"].get<double>(), d["p99Ms"].get<double>(),
                        figure["httpShareOfLimit"].get<double>());
            // Present when the run had idle connections; the extra row shows that second HTTP run
            // and its share of the runs without them.
            if (figure.contains("httpWithIdle")) {
                const auto& i = figure["httpWithIdle"];
                const auto& probe = figure["healthzWithIdle"];
                std::printf(
                    "  %-28s %10.0f %8.2f %8.2f   share %.2f of http, /healthz p99 %.2f ms\n",
                    ("  with " + std::to_string(i["idleConnections"].get<std::size_t>()) + " idle")
                        .c_str(),
                    i["perSecond"].get<double>(), i["p50Ms"].get<double>(),
                    i["p99Ms"].get<double>(), figure["idleShare"].get<double>(),
                    probe.value("p99Ms", 0.0));
            }
        }
        if (run.contains("stopWithIdle"))
            std::printf("  SIGTERM with %zu idle connections: %.3f s%s\n",
                        run["stopWithIdle"]["idleConnections"].get<std::size_t>(),
                        run["stopWithIdle"]["seconds"].get<double>(),
                        run["stopWithIdle"]["clean"].get<bool>() ? "" : " (not clean)");
        for (const auto& aim : run["aims"])
            std::cout << "  aim " << aim["figure"].get<std::string>()
                      << " >= " << aim["aimPerSecond"].get<double>() << "/s ("
                      << aim["conditions"].get<std::string>()
                      << "): " << (aim["met"].get<bool>() ? "met" : "missed")
                      << (aim["conditionsHold"].get<bool>() ? "" : " [other conditions]") << '\n';
    }
}

}  // namespace

// Parses and checks the options, measures the databases one after another and prints one report.
// The exit status is 2 for options that do not fit together, 1 when a run reported an error and 0
// otherwise; CLI11 chooses its own status for options it rejects while parsing.
int main(int argc, char** argv) {
    // The in-process side runs with the server's heap setting (zephurra-backend serve keeps up
    // to 16 MB of freed heap per arena), so the two sides differ only by what HTTP adds.
    mallopt(M_TRIM_THRESHOLD, 16 << 20);
    CLI::App app{"Load figures for zephurra-backend: HTTP next to the in-process limit"};
    Options options;
    auto* url = app.add_option("--url", options.url, "a running server, http://127.0.0.1:PORT");
    auto* spawn = app.add_option("--spawn-server", options.serverBinary,
                                 "start this zephurra-backend binary on a free loopback port");
    // CLI11 refuses both options together, and the check after parsing refuses neither, so exactly
    // one of them is set from there on.
    url->excludes(spawn);
    app.add_option("--database", options.databases,
                   "database(s) to measure: \"sqlite\" (a temporary file) or postgresql://...; "
                   "with --url, the server's own database (needed for the fill)")
        ->envname("ZEPHURRA_DATABASE");
    app.add_option("--clients", options.clients, "concurrent clients")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();
    app.add_option("--seconds", options.seconds, "measured seconds per figure and side")
        ->check(CLI::Range(0.1, 600.0))
        ->capture_default_str();
    app.add_option("--players", options.players, "players on the leaderboard")
        ->check(CLI::Range(1, 10'000'000))
        ->capture_default_str();
    app.add_option("--session-players", options.sessionPlayers,
                   "signed-in players the authenticated calls are spread over")
        ->check(CLI::Range(1, 100'000))
        ->capture_default_str();
    app.add_option("--cores", options.cores,
                   "pin the spawned server and the in-process run to this many CPUs (0: all)")
        ->capture_default_str();
    app.add_option("--server-threads", options.serverThreads,
                   "request threads of the spawned server (0: max(16, clients))")
        ->capture_default_str();
    app.add_option("--connections", options.connections,
                   "database connections, server and in-process (0: max(8, clients))")
        ->capture_default_str();
    app.add_option("--idle-connections", options.idleConnections,
                   "with --spawn-server: measure each figure's http side again while this many "
                   "keep-alive connections sit idle (one request each), with /healthz latency "
                   "beside it, and once more after them; then SIGTERM the server with them open")
        ->check(CLI::Range(0, 100'000))
        ->capture_default_str();
    app.add_flag("--keep-rate-limits", options.keepRateLimits,
                 "start the spawned server with its default rate limits");
    app.add_option("--connection", options.connection,
                   "keep-alive (one connection per client) or close (one per request)")
        ->check(CLI::IsMember({"keep-alive", "close"}))
        ->capture_default_str();
    app.add_option("--digest-words", options.digestWords, "the server's request digest words")
        ->envname(backend::RequestDigest::kWordsVariable);
    app.add_option("--title-dir", options.titleDir, "title content to seed")->capture_default_str();
    app.add_option("--only", options.only, "measure only these figures");
    app.add_flag("--json", options.jsonOutput, "print the figures as JSON");
    CLI11_PARSE(app, argc, argv);

    if (options.url.empty() && options.serverBinary.empty()) {
        std::cerr << "give --url or --spawn-server\n";
        return 2;
    }
    // A spawned server can default to a temporary SQLite file, but a server that is already
    // running has its own database, which this tool cannot find out from the address.
    if (options.databases.empty()) {
        if (!options.url.empty()) {
            std::cerr << "--url needs --database: the server's own database, for the fill\n";
            return 2;
        }
        options.databases = {"sqlite"};
    }
    // One running server has one database, so a second one could not be measured through it.
    if (!options.url.empty() && options.databases.size() != 1) {
        std::cerr << "--url takes exactly one --database\n";
        return 2;
    }
    // Checked before any setup, so a mistyped name fails at once and not after a long fill.
    for (const auto& name : options.only)
        if (std::none_of(std::begin(kWorks), std::end(kWorks),
                         [&](const WorkInfo& w) { return name == w.name; })) {
            std::cerr << "unknown figure " << name << '\n';
            return 2;
        }

    if (options.idleConnections > 0) {
        // 10000 idle connections with 16 clients ask for 11088 descriptors: the connections, four
        // per client and 1024 spare. The spawned server inherits the raised limit through fork and
        // exec, so this has to happen before it starts.
        const std::size_t wanted = options.idleConnections + 4 * options.clients + 1024;
        if (backend::RaiseDescriptorLimit(wanted) < wanted) {
            std::cerr << "the descriptor limit is below the " << wanted
                      << " that --idle-connections needs\n";
            return 2;
        }
    }

    json report = {{"tool", "zephurra-backend-bench"},
                   {"cpus", AllowedCpus().size()},
                   {"clients", options.clients},
                   {"seconds", options.seconds},
                   {"cores", options.cores},
                   {"connection", options.connection},
                   {"idleConnections", options.idleConnections},
                   {"topCount", BenchClient::kTopCount},
                   {"aroundCount", BenchClient::kAroundCount},
                   {"runs", json::array()}};
    // One failing database does not end the loop; the rest are still measured and the failure
    // shows in the exit status.
    bool failed = false;
    for (const auto& database : options.databases) {
        // Lives for one pass of the loop, so its server and scratch database are gone before the
        // next database is measured.
        Run run(options, database);
        auto result = run.Execute();
        failed = failed || result.contains("error");
        report["runs"].push_back(std::move(result));
    }
    // Printed after all runs have ended, so the JSON comes out as one complete document.
    if (options.jsonOutput)
        std::cout << report.dump(2) << '\n';
    else
        PrintTable(report);
    return failed ? 1 : 0;
}
