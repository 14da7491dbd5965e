// zephurra-backend: the game-backend server and its operations commands.
//
//   zephurra-backend serve --database URL --port P
//   zephurra-backend migrate --database URL
//   zephurra-backend seed assets/title --database URL
//   zephurra-backend news add --title T --body B
//   zephurra-backend player ban PLAYER_ID [--lift]
//   zephurra-backend player grant PLAYER_ID CURRENCY AMOUNT [--reason R]

#include "services/backend/api/RequestDigest.h"
#include "services/backend/server/api/HttpApi.h"
#include "services/backend/server/core/BackendCore.h"
#include "services/backend/server/core/ServerLog.h"
#include "services/backend/server/core/TitleSeeder.h"
#include "services/backend/store/Store.h"

#include <CLI/CLI.hpp>

#include <malloc.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Free heap a request thread keeps for the next request instead of returning it at once.
constexpr int kKeptFreeHeapBytes = 16 << 20;

using backend::ServerLog;

// Gives a store whose schema is up to date, or null after the reason has been logged, so a caller
// only has to test for null and exit. The pending migrations run here and not in the migrate
// command alone, which means that each command that gets past the parser, serve included, brings
// the database up to date before it does its own work.
std::unique_ptr<backend::Store> OpenStore(const std::string& url, std::size_t connections,
                                          const backend::WalCheckpointSettings& wal) {
    if (url.empty()) {
        ServerLog::Error("database: the address is empty (--database or ZEPHURRA_DATABASE)");
        return nullptr;
    }
    auto store = backend::Store::Open(url, connections, wal);
    if (!store) {
        ServerLog::Error("database: " + store.error().message);
        return nullptr;
    }
    // Migrate() yields the number of migrations it applied. Zero is the normal case on a current
    // database and passes without a log line; an error drops the opened store and ends the
    // command.
    auto migrated = (*store)->Migrate();
    if (!migrated) {
        ServerLog::Error("migration failed: " + migrated.error().message);
        return nullptr;
    }
    if (*migrated > 0)
        ServerLog::Info("applied " + std::to_string(*migrated) + " migration(s)");
    // The pointer sits inside the result object, where a plain return would try to copy it. A
    // unique_ptr can't be copied, so it is moved out and the caller becomes the owner.
    return std::move(*store);
}

// The CPUs this process may run on (taskset, cgroups), not the machine's.
std::size_t UsableCpus() {
    // The count comes from the scheduler affinity mask. Started under "taskset -c 0-3" on a 64-CPU
    // machine this gives 4, and the thread and concurrency defaults in main follow that number.
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails, for one, when the kernel's mask is larger than cpu_set_t. The fallback may
    // itself report 0 for "unknown", hence the floor of 1: main multiplies this result into a
    // concurrency bound, and a bound of 0 there means no bound at all.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
}

// Descriptors beyond the connection limit: the database pool, the log, the listener.
constexpr rlim_t kSpareDescriptors = 256;

// Raises the soft descriptor limit far enough for the connection limit (up to the hard limit);
// the highest connection count the limit then allows.
std::size_t RaiseDescriptorLimit(std::size_t connections, std::size_t databaseConnections) {
    // With 10000 connections and a pool of 8, wanted is 10000 + 8 + 256 = 10264. Under a hard
    // limit of 4096 the soft limit rises to 4096, 264 of those are reserved, and the result is
    // 3832 connections. If the limit can't be read, the requested count is returned unchanged.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return connections;
    const rlim_t wanted = connections + databaseConnections + kSpareDescriptors;
    if (limit.rlim_cur < wanted) {
        // An unprivileged process may raise its soft limit only as far as the hard one, so a
        // larger wish is cut down instead of making the whole call fail.
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        // The limit is read back because the result of setrlimit is not looked at: the arithmetic
        // below then rests on what is in force, whether or not the raise took effect.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    const rlim_t reserved = databaseConnections + kSpareDescriptors;
    // rlim_t is unsigned, so the comparison must come before the subtraction; with a limit at or
    // below the reserve the difference would wrap to a huge count. In that case one connection is
    // still allowed.
    return limit.rlim_cur > reserved ? std::min<std::size_t>(connections, limit.rlim_cur - reserved)
                                     : 1;
}

// Fractions of a millisecond are cut off: 1.5 becomes 1500 ms and 0.0125 becomes 12 ms. The
// options that feed this start at 0.01 s, so a timeout can't shrink to zero here.
std::chrono::milliseconds Milliseconds(double seconds) {
    return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

}  // namespace

// Runs one command per process. All options are declared first and bound to locals, then parsed,
// and then the commands are handled in order of what they need: migrate needs only the opened
// store, seed needs the store and a folder, news and player need a BackendCore, and serve falls
// through all of these to the end. The exit status is 0 on success and 1 on a failure after
// parsing; parse errors carry the parser's own codes.
int main(int argc, char** argv) {
    CLI::App app{"Zephurra game-backend server"};
    app.set_version_flag("--version", std::string("zephurra-backend ") + ZEPHURRA_VERSION);
    // Exactly one command is required. The branches after parsing count on this: whatever is not
    // migrate, seed, news or player must be serve, so a new command needs its own branch with a
    // return before the server part.
    app.require_subcommand(1);
    // --database may follow the command, as in "seed DIR --database URL".
    app.fallthrough();

    // These initial values are the defaults. capture_default_str() copies the value a variable has
    // at the moment of the call into the help text, so they have to be set before addCommon runs.
    std::string database = "var/backend.db";
    std::size_t connections = 8;
    backend::WalCheckpointSettings wal;
    std::string logLevel = "info";
    // The settings every command has, on each command too, so that its --help lists them.
    const auto addCommon = [&](CLI::App* on) {
        // The option is registered on several CLI objects but writes to the same variable each
        // time, so the code after parsing needs no knowledge of where on the command line it
        // stood.
        on->add_option("--database", database,
                       "sqlite:///path/file.db, a file path, or postgresql://…")
            ->envname("ZEPHURRA_DATABASE")
            ->capture_default_str();
        on->add_option("--connections", connections, "database connections in the pool")
            ->envname("ZEPHURRA_DB_CONNECTIONS")
            ->capture_default_str();
        on->add_option("--wal-checkpoint-pages", wal.startPages,
                       "SQLite: log pages that start a background checkpoint (0: checkpoint "
                       "inside the commit that fills the log)")
            ->envname("ZEPHURRA_WAL_CHECKPOINT_PAGES")
            ->capture_default_str();
        on->add_option("--wal-limit-pages", wal.limitPages,
                       "SQLite: log pages past which the committing writer checkpoints itself")
            ->envname("ZEPHURRA_WAL_LIMIT_PAGES")
            ->capture_default_str();
        on->add_option("--log-level", logLevel, "debug, info, warn or error")
            ->envname("ZEPHURRA_BACKEND_LOG_LEVEL")
            ->check(CLI::IsMember({"debug", "info", "warn", "error"}))
            ->capture_default_str();
    };
    addCommon(&app);

    // Options bound to a field of settings take their default from the initialiser in
    // ServerSettings; changing it there changes both the behaviour and the --help text.
    backend::ServerSettings settings;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::size_t threads = 16;
    // Zero stands for "derive from the CPU count" and is resolved only when the HTTP settings are
    // filled in.
    std::size_t ioThreads = 0;
    double requestTimeout = 5;
    double idleTimeout = 60;
    std::size_t maxConnections = 10000;
    // Optional because 0 is a meaningful choice here (no bound) and must stay distinct from an
    // option that was not given.
    std::optional<std::size_t> concurrency;
    std::string digestWords;
    std::string seedDir;
    auto* serve = app.add_subcommand("serve", "serve the HTTP API");
    serve->add_option("--host", host, "address to listen on")
        ->envname("ZEPHURRA_BACKEND_HOST")
        ->capture_default_str();
    serve->add_option("--port", port, "port (0 picks a free one)")
        ->envname("ZEPHURRA_BACKEND_PORT")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    serve->add_option("--threads", threads, "threads that work on requests")
        ->envname("ZEPHURRA_BACKEND_THREADS")
        ->check(CLI::Range(1, 4096))
        ->capture_default_str();
    serve
        ->add_option("--io-threads", ioThreads,
                     "threads kept free of request work, which accept, read, write and keep the "
                     "deadlines (0: a quarter of the usable CPUs, 1 to 4)")
        ->envname("ZEPHURRA_BACKEND_IO_THREADS")
        ->check(CLI::Range(0, 64))
        ->capture_default_str();
    serve
        ->add_option("--request-timeout", requestTimeout,
                     "seconds a request's headers and body may take from its first byte, and "
                     "its answer to be taken")
        ->envname("ZEPHURRA_BACKEND_REQUEST_TIMEOUT")
        ->check(CLI::Range(0.01, 3600.0))
        ->capture_default_str();
    serve
        ->add_option("--idle-timeout", idleTimeout,
                     "seconds a connection may wait for its next request before it is closed")
        ->envname("ZEPHURRA_BACKEND_IDLE_TIMEOUT")
        ->check(CLI::Range(0.01, 86400.0))
        ->capture_default_str();
    serve
        ->add_option("--max-connections", maxConnections,
                     "open connections; a connection beyond them gets 503 and is closed")
        ->envname("ZEPHURRA_BACKEND_MAX_CONNECTIONS")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    serve
        ->add_option("--concurrency", concurrency,
                     "requests worked on at once (0: no bound; default: twice the usable CPUs)")
        ->envname("ZEPHURRA_BACKEND_CONCURRENCY");
    serve->add_option("--seed", seedDir, "load the title content from this folder at start")
        ->envname("ZEPHURRA_BACKEND_SEED");
    // The room server reads the same environment variable, so one value in a shared environment
    // serves both processes. Left empty, the server still starts, with a warning.
    serve
        ->add_option("--room-token-secret", settings.roomTokenSecret,
                     "secret shared with the room server")
        ->envname("ZEPHURRA_ROOM_TOKEN_SECRET");
    serve
        ->add_option("--digest-words", digestWords,
                     "the four request digest words, comma-separated")
        ->envname(backend::RequestDigest::kWordsVariable);
    serve
        ->add_option("--google-public-key", settings.googlePublicKey,
                     "Base64 DER key of the Android store")
        ->envname("ZEPHURRA_GOOGLE_PUBLIC_KEY");
    serve
        ->add_option("--google-package-name", settings.googlePackageName,
                     "package name receipts must carry")
        ->envname("ZEPHURRA_GOOGLE_PACKAGE_NAME")
        ->capture_default_str();
    serve
        ->add_option("--ios-public-key", settings.iosPublicKey,
                     "Base64 DER key of the iOS test store")
        ->envname("ZEPHURRA_IOS_PUBLIC_KEY");
    serve->add_option("--ios-bundle-id", settings.iosBundleId, "bundle id iOS receipts must carry")
        ->envname("ZEPHURRA_IOS_BUNDLE_ID")
        ->capture_default_str();
    serve
        ->add_option("--ticket-lifetime", settings.ticketLifetimeSeconds,
                     "session ticket lifetime, seconds")
        ->envname("ZEPHURRA_TICKET_LIFETIME")
        ->capture_default_str();
    serve
        ->add_option("--signed-window", settings.signedValueWindowSeconds,
                     "accepted time stamp distance, seconds")
        ->envname("ZEPHURRA_SIGNED_WINDOW")
        ->capture_default_str();
    serve->add_option("--ad-reward", settings.adRewardAmount, "free gold per advertisement")
        ->envname("ZEPHURRA_AD_REWARD")
        ->capture_default_str();
    serve
        ->add_option("--ad-reward-period", settings.adRewardPeriodSeconds,
                     "seconds between advertisement rewards")
        ->envname("ZEPHURRA_AD_REWARD_PERIOD")
        ->capture_default_str();
    serve->add_option("--login-bonus", settings.loginBonusAmount, "cans per login bonus")
        ->envname("ZEPHURRA_LOGIN_BONUS")
        ->capture_default_str();
    serve
        ->add_option("--login-bonus-period", settings.loginBonusPeriodSeconds,
                     "seconds between login bonuses")
        ->envname("ZEPHURRA_LOGIN_BONUS_PERIOD")
        ->capture_default_str();
    serve->add_option("--level-up-reward", settings.levelUpReward, "free gold per level gained")
        ->envname("ZEPHURRA_LEVEL_UP_REWARD")
        ->capture_default_str();
    serve->add_option("--season-anchor", settings.seasonAnchor, "Unix time of a weekly reset")
        ->envname("ZEPHURRA_SEASON_ANCHOR")
        ->capture_default_str();
    serve->add_option("--season-period", settings.seasonPeriodSeconds, "seconds between resets")
        ->envname("ZEPHURRA_SEASON_PERIOD")
        ->capture_default_str();
    serve
        ->add_option("--rate-player", settings.playerRate,
                     "requests per second per player (0: no limit)")
        ->envname("ZEPHURRA_RATE_PLAYER")
        ->capture_default_str();
    serve->add_option("--burst-player", settings.playerBurst, "burst per player")
        ->envname("ZEPHURRA_BURST_PLAYER")
        ->capture_default_str();
    serve
        ->add_option("--rate-address", settings.addressRate,
                     "requests per second per address (0: no limit)")
        ->envname("ZEPHURRA_RATE_ADDRESS")
        ->capture_default_str();
    serve->add_option("--burst-address", settings.addressBurst, "burst per address")
        ->envname("ZEPHURRA_BURST_ADDRESS")
        ->capture_default_str();

    addCommon(serve);
    addCommon(app.add_subcommand("migrate", "apply the database migrations"));

    std::string seedFrom;
    auto* seed =
        app.add_subcommand("seed", "load the title content (catalog, stores, title data, news)");
    seed->add_option("dir", seedFrom,
                     "folder with catalog.json, stores.json, titledata.json, news.json")
        ->required();
    addCommon(seed);

    std::string newsTitle;
    std::string newsBody;
    auto* news = app.add_subcommand("news", "title news");
    news->require_subcommand(1);
    auto* newsAdd = news->add_subcommand("add", "publish a news item now");
    newsAdd->add_option("--title", newsTitle)->required();
    newsAdd->add_option("--body", newsBody)->required();
    addCommon(newsAdd);

    std::string playerId;
    bool lift = false;
    std::string currency;
    // Signed, since a negative amount is how support takes currency away.
    std::int32_t amount = 0;
    std::string reason = "support";
    auto* player = app.add_subcommand("player", "player support");
    player->require_subcommand(1);
    auto* ban = player->add_subcommand("ban", "ban a player (or lift the ban)");
    ban->add_option("player", playerId)->required();
    ban->add_flag("--lift", lift, "lift the ban");
    addCommon(ban);
    auto* grant = player->add_subcommand("grant", "change a balance (negative takes away)");
    grant->add_option("player", playerId)->required();
    grant->add_option("currency", currency)->required();
    grant->add_option("amount", amount)->required();
    grant->add_option("--reason", reason)->capture_default_str();
    addCommon(grant);

    // The macro returns from main for a bad command line and also for --help and --version, so
    // nothing below, the database included, is touched in those cases.
    CLI11_PARSE(app, argc, argv);
    // The result is dereferenced without a test because the option's check admits only four names
    // and the default is one of them. A new level has to be added to that check and to ParseLevel
    // together.
    ServerLog::SetLevel(*ServerLog::ParseLevel(logLevel));

    // Done before the store is opened and before threads start, so that the setting covers their
    // allocations. The other commands exit soon after their work and keep the allocator's
    // defaults.
    if (app.got_subcommand(serve)) {
        // SQLite frees its per-statement journal after every write, and glibc would hand the
        // request threads' freed heap tops back to the kernel each time, only to fault the
        // pages in again on the next request; keep up to this much free instead.
        mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes);
    }
    // Only serve has concurrent requests to feed; a one-shot command works from this thread and
    // gets a single connection whatever --connections says.
    auto store = OpenStore(database, app.got_subcommand(serve) ? connections : 1, wal);
    if (!store)
        return 1;
    // No work is left for this command, because OpenStore has already applied the migrations.
    if (app.got_subcommand("migrate")) {
        ServerLog::Info("database is up to date");
        return 0;
    }
    // Shared by the seed command and by serve with --seed. With serve, seedFrom is empty and the
    // folder comes from seedDir. A failure ends the process in both cases, so serve doesn't start
    // listening after a failed seeding; after success only the seed command returns.
    if (app.got_subcommand(seed) || !seedDir.empty()) {
        auto counts = backend::TitleSeeder::Seed(*store, seedFrom.empty() ? seedDir : seedFrom);
        if (!counts) {
            ServerLog::Error("seed failed: " + counts.error().message);
            return 1;
        }
        ServerLog::Info("seeded " + std::to_string(counts->catalogItems) + " catalog items, " +
                        std::to_string(counts->storeItems) + " store items, " +
                        std::to_string(counts->titleData) + " title data, " +
                        std::to_string(counts->news) + " news");
        if (app.got_subcommand(seed))
            return 0;
    }

    std::string digestError;
    // An empty string counts as "not set" and is passed as nullopt, not as an empty list of words.
    // The view points into digestWords, which lives until main returns.
    auto digest = backend::RequestDigest::FromSettings(
        digestWords.empty() ? std::nullopt : std::optional<std::string_view>(digestWords),
        &digestError);
    if (!digest) {
        ServerLog::Error("digest words: " + digestError);
        return 1;
    }
    // The store, the settings and the digest are all declared before the core and are therefore
    // destroyed after it.
    backend::BackendCore core(*store, settings, *digest);

    if (app.got_subcommand(news)) {
        auto id = core.AddNews(newsTitle, newsBody);
        if (!id) {
            ServerLog::Error(id.error().message);
            return 1;
        }
        ServerLog::Info("news " + *id + " added");
        return 0;
    }
    if (app.got_subcommand(player)) {
        if (ban->parsed()) {
            // The flag means the opposite of the argument: without --lift the player becomes
            // banned (true), with it the ban is removed (false).
            auto done = core.SetBanned(playerId, !lift);
            if (!done) {
                ServerLog::Error(done.error().message);
                return 1;
            }
            ServerLog::Info(std::string(lift ? "ban lifted for " : "banned ") + playerId);
            return 0;
        }
        // The player command requires one subcommand, so whatever is not a ban is a grant. On
        // success the result is the balance printed below.
        auto balance = core.Grant(playerId, currency, amount, reason);
        if (!balance) {
            ServerLog::Error(balance.error().message);
            return 1;
        }
        ServerLog::Info(playerId + " " + currency + " balance " + std::to_string(*balance));
        return 0;
    }

    if (settings.roomTokenSecret.empty())
        ServerLog::Warn("no room token secret: /v1/rooms/token answers 503");
    if (digestWords.empty())
        ServerLog::Warn(
            "the built-in request digest words are public in the source; "
            "set --digest-words or " +
            std::string(backend::RequestDigest::kWordsVariable) +
            " to the words the game is built with");
    {
        // Two separate reads made only for the hint below. A read that fails leaves out the hint
        // and doesn't stop the start; an empty catalog or empty title data on its own is enough to
        // give it.
        auto titleData =
            store->Read([](backend::StoreTransaction& tx) { return tx.GetTitleData(); });
        auto catalog = store->Read([](backend::StoreTransaction& tx) { return tx.GetCatalog(); });
        if (titleData && catalog && (titleData->empty() || catalog->empty()))
            ServerLog::Warn(
                "the database has no title content (catalog, title data): run "
                "zephurra-backend seed assets/title --database URL, or serve with "
                "--seed assets/title");
    }
    backend::HttpServerSettings http;
    http.version = ZEPHURRA_VERSION;
    http.workerThreads = threads;
    // The division rounds down and the clamp repairs the ends: 2 CPUs give 0 and so 1 thread, 8
    // give 2, and 32 give 8, cut to 4. An explicit --io-threads bypasses the clamp.
    http.ioThreads = ioThreads > 0 ? ioThreads : std::clamp<std::size_t>(UsableCpus() / 4, 1, 4);
    http.requestTimeout = Milliseconds(requestTimeout);
    http.idleTimeout = Milliseconds(idleTimeout);
    // The pool size goes in as well, because its connections take descriptors from the same limit.
    // The server gets the count that fits, and a reduction is logged but not fatal.
    http.maxConnections = RaiseDescriptorLimit(maxConnections, connections);
    if (http.maxConnections < maxConnections)
        ServerLog::Warn("the descriptor limit allows only " + std::to_string(http.maxConnections) +
                        " connections of --max-connections " + std::to_string(maxConnections));
    // value_or replaces only a missing option: on 8 CPUs that gives 16, while an explicit 0
    // reaches the API as 0.
    backend::HttpApi api(core, http, concurrency.value_or(2 * UsableCpus()));
    std::string why;
    // A negative result means failure, with the reason in why. Otherwise it is the port in use,
    // which differs from the requested one when that was 0; the announcement prints this one, so a
    // free port can be learned from the log.
    const int bound = api.Bind(host, port, &why);
    if (bound < 0) {
        ServerLog::Error(why);
        return 1;
    }
    ServerLog::Announce("zephurra-backend listening on " + host + ":" + std::to_string(bound));
    // Blocks for as long as the server runs. Afterwards the locals go in reverse order: the API
    // first, then the core it uses, then the store beneath both.
    api.Run();
    ServerLog::Info("stopped");
    return 0;
}
