// What an operator sees: the version, a health check that writes, one log format with a line
// per request (never a ticket), warnings at start, and database addresses checked.

#include "SharedServer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

namespace backend::testing {
namespace {

using nlohmann::json;

// What a shell command printed (stdout, and stderr when it says 2>&1) and its exit status.
std::pair<std::string, int> Shell(const std::string& command) {
    // popen captures stdout only, so stderr shows up just when the command redirects it.
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {out, -1};
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    // pclose waits for the command to end; one killed by a signal has no exit status and gives -1.
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Line ends are dropped. A final newline adds no empty line, and empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Adds nothing to SharedServer, which supplies server_ and NewPlayer; it only gives these tests
// their own suite name.
class BackendOperationsTest : public SharedServer {};

TEST_F(BackendOperationsTest, VersionAndAHealthCheckThatWrites) {
    const auto [version, status] = Shell(BackendProcess::Binary() + " --version");
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(std::regex_search(version, std::regex(R"(^zephurra-backend [0-9]+\.[0-9]+)")))
        << version;
    // The program name and the space after it take 17 characters. For "zephurra-backend 1.4" the
    // newline is at 20, so 20 - 17 = 3 characters are kept: "1.4".
    const std::string number = version.substr(17, version.find('\n') - 17);

    auto health = server_->Get("/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, json({{"status", "ok"}, {"version", number}}));
    auto metrics = server_->Get("/metrics");
    EXPECT_NE(metrics.body.get<std::string>().find("zephurra_backend_build_info{version=\"" +
                                                   number + "\"} 1"),
              std::string::npos);

    // Reads still work, writes do not: the check must notice.
    {
        auto db = OpenDatabase(server_->DatabaseUrl());
        ASSERT_TRUE(db);
        // Renaming makes writes to the table fail but keeps its content, so the second rename can
        // put everything back.
        ASSERT_TRUE((*db)->ExecuteScript("ALTER TABLE health_check RENAME TO health_check_gone"));
    }
    EXPECT_EQ(server_->Get("/healthz").status, 503);
    // Signing in a new player and reading the catalog still succeed, so the 503 comes from the
    // check's own write and not from a database that is down.
    EXPECT_EQ(server_->Get("/v1/catalog", NewPlayer().ticket).status, 200);
    {
        auto db = OpenDatabase(server_->DatabaseUrl());
        ASSERT_TRUE(db);
        ASSERT_TRUE((*db)->ExecuteScript("ALTER TABLE health_check_gone RENAME TO health_check"));
    }
    // The check recovers in the running server, without a restart.
    EXPECT_EQ(server_->Get("/healthz").status, 200);
}

TEST_F(BackendOperationsTest, OneLineARequestWithThePlayerAndNeverTheTicket) {
    Session session = NewPlayer();
    // The query string is there to be looked for later: the log must show the path without it.
    ASSERT_EQ(server_->Get("/v1/player/inventory?probe=1", session.ticket).status, 200);
    server_->Script(session, "CountUpDisconnect");
    // This request is sent last, so its 401 line is the one the loop below waits for.
    server_->Get("/v1/player/inventory", "not-a-ticket");
    // Request lines are batched and reach the output within 50 ms.
    std::string log = server_->Log();
    // Waits at most 100 times 20 ms, about 2 s; if the line never comes, the checks below fail and
    // do not hang.
    for (int i = 0; i < 100 && log.find("/v1/player/inventory 401") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = server_->Log();
    }
    EXPECT_EQ(log.find(session.ticket), std::string::npos);
    // A refused ticket must stay out of the log just as a valid one does.
    EXPECT_EQ(log.find("not-a-ticket"), std::string::npos);
    EXPECT_EQ(log.find("probe=1"), std::string::npos);
    const std::string id = session.playerId;
    // Holds for each line of the log, not only for requests: a UTC time with milliseconds, a
    // level, then text.
    const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z (DEBUG|INFO|WARN|ERROR) \S)");
    int seen = 0;
    for (const auto& line : Lines(log)) {
        EXPECT_TRUE(std::regex_search(line, stamp)) << line;
        // Adds 1 when either pattern matches. The id must end the line, and it belongs to a player
        // made for this test, so lines of other players do not count.
        seen += std::regex_search(
                    line, std::regex(R"(INFO GET /v1/player/inventory 200 [0-9.]+ ms player )" +
                                     id + "$")) ||
                std::regex_search(
                    line,
                    std::regex(R"(INFO POST /v1/scripts/CountUpDisconnect 200 [0-9.]+ ms player )" +
                               id + "$"));
    }
    EXPECT_EQ(seen, 2) << log;
    // With no valid ticket there is no player to name, so a dash stands in the id's place.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(INFO GET /v1/player/inventory 401 [0-9.]+ ms player -)")));
    // The built-in digest words are public; serving with them warns.
    EXPECT_NE(log.find("WARN the built-in request digest words are public"), std::string::npos);
}

TEST(BackendOperationsCommandTest, DatabaseAddressesAreCheckedAndServeWarnsAtStart) {
    // Only the name is made here, from the time and the process id. The folder must not exist yet,
    // because the mistyped address below relies on that.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("zephurra-ops-" + std::to_string(BackendProcess::Now()) + "-" + std::to_string(getpid()));
    const auto binary = BackendProcess::Binary();
    // An empty address is an error, on stderr only.
    const auto [empty, emptyStatus] = Shell(binary + " migrate --database '' 2>&1");
    EXPECT_EQ(emptyStatus, 1);
    EXPECT_NE(empty.find("ERROR database: the address is empty"), std::string::npos) << empty;
    const auto [quiet, quietStatus] = Shell(binary + " migrate --database '' 2>/dev/null");
    EXPECT_EQ(quietStatus, 1);
    // The shell drops stderr this time, so whatever was left here would have been printed to
    // stdout.
    EXPECT_EQ(quiet, "");
    // A mistyped folder is not made, however deep; the file's own folder is.
    const auto [typo, typoStatus] = Shell(binary + " migrate --database " +
                                          (dir / "tpyo/deeper/backend.db").string() + " 2>&1");
    EXPECT_EQ(typoStatus, 1);
    EXPECT_NE(typo.find("does not exist"), std::string::npos) << typo;
    // Not even the first missing folder of the path was made.
    EXPECT_FALSE(std::filesystem::exists(dir));
    // Now only the folder "var" is missing, the one that directly holds the file, and migrate is
    // expected to make it.
    std::filesystem::create_directories(dir);
    const auto [made, madeStatus] = Shell(binary + " migrate --database sqlite://" +
                                          (dir / "var/backend.db").string() + " 2>&1");
    EXPECT_EQ(madeStatus, 0) << made;
    EXPECT_TRUE(std::filesystem::exists(dir / "var/backend.db"));
    // Serving that empty database warns what is missing, once, at start.
    const auto [served, servedStatus] =
        Shell("timeout --preserve-status -s TERM 1 " + binary +
              " serve --port 0 --database sqlite://" + (dir / "var/backend.db").string() + " 2>&1");
    // timeout sends SIGTERM after 1 s, and --preserve-status passes on the server's own exit
    // status in place of 124. Zero therefore means that the server shut down normally on the
    // signal.
    EXPECT_EQ(servedStatus, 0) << served;
    for (const std::string warning :
         {"WARN no room token secret", "WARN the built-in request digest words are public",
          "WARN the database has no title content"})
        EXPECT_NE(served.find(warning), std::string::npos) << warning << "\n" << served;
    // serve --help names every setting with its variable.
    const auto [help, helpStatus] = Shell(binary + " serve --help");
    EXPECT_EQ(helpStatus, 0);
    int options = 0;
    for (const auto& line : Lines(help)) {
        // Takes only lines that begin an option, so wrapped descriptions are skipped, as is
        // --help, which is not a setting.
        if (!std::regex_search(line, std::regex(R"(^\s+--[a-z])")) ||
            line.find("--help") != std::string::npos)
            continue;
        ++options;
        EXPECT_NE(line.find("Env:ZEPHURRA_"), std::string::npos) << line;
    }
    // Without this count the loop would pass even if the help changed its layout and no line
    // matched.
    EXPECT_GT(options, 30);
    for (const std::string name : {"--database", "--log-level", "--connections", "--port"})
        EXPECT_NE(help.find(name), std::string::npos) << name;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace backend::testing
