/*
 * Tests how the client turns transport trouble into error values and how it delivers answers. Two
 * small local servers provide what a real one does not: a socket that refuses or ignores
 * connections, and an HTTP server with a preset answer that records the last request. The later
 * tests use the dispatcher as a queue: requests finish in the background, their callbacks wait
 * there, and a thread has to drain it before any of them runs. Shutdown and destruction of a
 * client are checked against that queue.
 */
#include "ClientFixture.h"

#include "services/backend/client/BaseUrl.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace backend::testing {
namespace {

using namespace std::chrono_literals;

// A loopback socket that accepts connections into its backlog and never answers.
class SilentSocket {
  public:
    // The port is left at 0 in the address, so the system picks a free one, and getsockname reads
    // it back. If either call fails, port_ stays 0.
    SilentSocket() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentSocket() { close(fd_); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    // Kept apart from the constructor so that one class serves both cases: without this call
    // connections are refused, and with it they are accepted into the backlog but get no answer.
    void Listen() { listen(fd_, 16); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    int fd_ = -1;
    int port_ = 0;
};

// An HTTP server that answers every request with one canned answer, for the answers the real
// backend never gives.
class CannedServer {
  public:
    CannedServer() {
        // Runs on the server's threads while the test thread sets answers and reads the recorded
        // values, so both sides take mutex_.
        const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            lastAuthorization_ = request.get_header_value("Authorization");
            lastPath_ = request.path;
            response.status = status_;
            response.set_content(body_, "application/json");
        };
        // Sends small answers at once instead of letting the system hold them back to combine
        // packets.
        server_.set_tcp_nodelay(true);
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        // Binding happens here and not in the thread, so port_ is set before the constructor
        // returns and Url() can be used at once.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~CannedServer() {
        // The stop has to come first: listen_after_bind() returns when the server is stopped, and
        // the join would otherwise wait forever.
        server_.stop();
        thread_.join();
    }

    // Applies to the requests handled after it, so a test calls it before the request it is meant
    // for.
    void Answer(int status, std::string body) {
        std::lock_guard lock(mutex_);
        status_ = status;
        body_ = std::move(body);
    }
    // Returns a copy made under the lock, so a later request cannot change the text while the test
    // compares it.
    std::string LastAuthorization() {
        std::lock_guard lock(mutex_);
        return lastAuthorization_;
    }
    std::string LastPath() {
        std::lock_guard lock(mutex_);
        return lastPath_;
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    int status_ = 200;
    std::string body_ = "{}";
    std::string lastAuthorization_;
    std::string lastPath_;
};

using BackendClientTransportTest = ClientFixture;

TEST_F(BackendClientTransportTest, UnreachableServerIsANetworkError) {
    std::string url;
    {
        SilentSocket closed;  // bound, never listening: connections are refused
        url = closed.Url();
        // Created while the socket is still in scope. The socket keeps its port bound, so no other
        // program can take it and answer the request.
        auto client = MakeClient(url);
        auto time = Await<ServerTime>([&](auto callback) { client->GetTime(std::move(callback)); });
        ASSERT_FALSE(time.ok());
        EXPECT_EQ(time.error().kind, ClientError::Kind::kNetwork);
        EXPECT_EQ(time.error().code, ClientError::kConnectionError);
        // No HTTP answer was received, so there is no status to report.
        EXPECT_EQ(time.error().httpStatus, 0);
        EXPECT_NE(time.error().report.find("/v1/time"), std::string::npos);
    }
}

TEST_F(BackendClientTransportTest, SilentServerIsATimeout) {
    SilentSocket silent;
    silent.Listen();
    // The bound of 3 s below is ten times this time-out. That leaves room for a slow machine and
    // still shows that the setting was used.
    auto client = MakeClient(silent.Url(), 300ms);
    const auto started = std::chrono::steady_clock::now();
    auto time = Await<ServerTime>([&](auto callback) { client->GetTime(std::move(callback)); });
    ASSERT_FALSE(time.ok());
    EXPECT_EQ(time.error().kind, ClientError::Kind::kTimeout);
    EXPECT_EQ(time.error().code, ClientError::kRequestTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST_F(BackendClientTransportTest, UnreadableAnswersBecomeErrorValues) {
    CannedServer canned;
    auto client = MakeClient(canned.Url());
    struct Case {
        int status;
        std::string body;
        ClientError::Kind kind;
        int code;
    };
    // A status of 429 decides the kind by itself, even with an empty body. For the others the body
    // has to be readable: a wrong field type, an array instead of an object, or an HTML page all
    // count as malformed, also when the status is already an error.
    const std::vector<Case> cases = {
        {200, "not json", ClientError::Kind::kMalformed, ClientError::kMalformedAnswer},
        {200, R"({"time": 5})", ClientError::Kind::kMalformed, ClientError::kMalformedAnswer},
        {200, R"([1, 2])", ClientError::Kind::kMalformed, ClientError::kMalformedAnswer},
        {429, "", ClientError::Kind::kRateLimited, ClientError::kTooManyRequests},
        {429, R"({"code": 1199, "error": "TooManyRequests", "errorMessage": "Too many requests"})",
         ClientError::Kind::kRateLimited, ClientError::kTooManyRequests},
        {502, "<html>bad gateway</html>", ClientError::Kind::kMalformed,
         ClientError::kMalformedAnswer},
        {500, R"({"code": "x", "error": 3})", ClientError::Kind::kMalformed,
         ClientError::kMalformedAnswer},
    };
    for (const auto& c : cases) {
        // The same client is used for all the cases, so this also shows that one unreadable answer
        // does not spoil the next call.
        canned.Answer(c.status, c.body);
        auto time = Await<ServerTime>([&](auto callback) { client->GetTime(std::move(callback)); });
        ASSERT_FALSE(time.ok()) << c.body;
        EXPECT_EQ(time.error().kind, c.kind) << c.body;
        EXPECT_EQ(time.error().code, c.code) << c.body;
        // The status received is kept even when the body could not be read.
        EXPECT_EQ(time.error().httpStatus, c.status) << c.body;
        EXPECT_FALSE(time.error().message.empty());
    }

    // A login answer without a ticket is no login.
    canned.Answer(200, R"({"playerId": "p1", "infoResult": {}})");
    auto login = Login(*client, "device");
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error().kind, ClientError::Kind::kMalformed);
    EXPECT_FALSE(client->IsSignedIn());
    // This answer has a ticket, but one optional part has the wrong type. The login is refused as
    // a whole, and the ticket must not be kept.
    canned.Answer(
        200, R"({"playerId": "p1", "sessionTicket": "t1", "infoResult": {"userInventory": 7}})");
    EXPECT_FALSE(Login(*client, "device").ok());
    EXPECT_FALSE(client->IsSignedIn());
}

TEST_F(BackendClientTransportTest, TicketTravelsAsBearerUnderThePathPrefix) {
    CannedServer canned;
    // The slash at the end must not be doubled: the prefix "/game/" and the route "/v1/time"
    // together give "/game/v1/time".
    auto client = MakeClient(canned.Url() + "/game/");
    canned.Answer(200, R"({"playerId": "p1", "sessionTicket": "ticket-1", "newlyCreated": true})");
    auto login = Login(*client, "device");
    ASSERT_TRUE(login.ok()) << login.error().report;
    EXPECT_EQ(canned.LastPath(), "/game/v1/login/device");
    // No ticket exists before the first login, so no header is sent; get_header_value gives an
    // empty string for a missing one.
    EXPECT_EQ(canned.LastAuthorization(), "");

    canned.Answer(200, R"({"time": "2026-01-01T00:00:00Z", "unixTime": 1767225600})");
    auto time = Await<ServerTime>([&](auto callback) { client->GetTime(std::move(callback)); });
    ASSERT_TRUE(time.ok()) << time.error().report;
    EXPECT_EQ(time->unixTime, 1767225600);
    EXPECT_EQ(canned.LastPath(), "/game/v1/time");
    EXPECT_EQ(canned.LastAuthorization(), "Bearer ticket-1");
}

TEST_F(BackendClientTransportTest, BadRequestsAreRefusedBeforeSending) {
    // In order: a scheme other than HTTP, no host, port 0, a port above 65535, a space in the
    // host, a query string, and no scheme at all.
    for (const char* url : {"ftp://127.0.0.1", "http://", "http://127.0.0.1:0", "http://h:99999",
                            "http://a b", "http://127.0.0.1/x?y=1", "127.0.0.1:8080"}) {
        std::string why;
        EXPECT_FALSE(BaseUrl::Parse(url, &why)) << url;
        // A bad address does not stop the client from being created; the error appears with the
        // first call, through the usual callback.
        auto client = MakeClient(url);
        auto time = Await<ServerTime>([&](auto callback) { client->GetTime(std::move(callback)); });
        ASSERT_FALSE(time.ok()) << url;
        EXPECT_EQ(time.error().kind, ClientError::Kind::kInvalidRequest) << url;
    }
    const auto parsed = BaseUrl::Parse("https://backend.example:8443/api/");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->schemeHostPort, "https://backend.example:8443");
    // The slash at the end is dropped from the prefix, since each route begins with its own.
    EXPECT_EQ(parsed->pathPrefix, "/api");

    // Text that is not UTF-8 cannot be put in JSON; it is refused rather than altered.
    auto name = Await<std::string>(
        [&](auto callback) { client_->UpdateDisplayName("bad\xff\xfe", std::move(callback)); });
    ASSERT_FALSE(name.ok());
    EXPECT_EQ(name.error().kind, ClientError::Kind::kInvalidRequest);
}

TEST_F(BackendClientTransportTest, AnswersArriveOnlyThroughTheDispatcher) {
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    constexpr int kCalls = 12;
    std::atomic<int> answered{0};
    std::atomic<int> okCount{0};
    std::mutex threadsMutex;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < kCalls; ++i) {
        // The callbacks refer to locals of this test and record the thread that runs them, which
        // is compared with the draining thread at the end.
        client_->GetTime([&](ClientResult<ServerTime> result) {
            std::lock_guard lock(threadsMutex);
            threads.push_back(std::this_thread::get_id());
            okCount += result.ok() ? 1 : 0;
            ++answered;
        });
    }
    // Nothing runs until someone drains the queue.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits until all 12 answers are in the queue. The deadline turns a lost answer into a failed
    // check instead of an endless loop.
    while (dispatcher_->PendingCount() < kCalls && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    ASSERT_EQ(dispatcher_->PendingCount(), static_cast<std::size_t>(kCalls));
    // All the answers have arrived but no callback has run, so the background threads have only
    // queued them.
    EXPECT_EQ(answered.load(), 0);

    std::thread::id drainer;
    // A thread of its own drains the queue, so its id differs from that of the test thread and of
    // the workers, and a callback run anywhere else would be noticed.
    std::thread main([&] {
        drainer = std::this_thread::get_id();
        dispatcher_->RunPending();
    });
    // After the join, drainer and threads can be read without the lock.
    main.join();
    EXPECT_EQ(answered.load(), kCalls);
    EXPECT_EQ(okCount.load(), kCalls);
    for (const auto id : threads)
        EXPECT_EQ(id, drainer);
}

TEST_F(BackendClientTransportTest, ShutdownDropsLateAnswers) {
    // An answer already queued when the client shuts down is not delivered.
    ASSERT_TRUE(Login(*client_, NewDevice()).ok());
    bool called = false;
    client_->GetTime([&](ClientResult<ServerTime>) { called = true; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (dispatcher_->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    // Makes sure that the answer is really waiting in the queue; without it, the check after
    // Shutdown() would also pass if the answer had simply not arrived yet.
    ASSERT_EQ(dispatcher_->PendingCount(), 1u);
    client_->Shutdown();
    dispatcher_->RunPending();
    EXPECT_FALSE(called);
    // Later calls are dropped too.
    client_->GetTime([&](ClientResult<ServerTime>) { called = true; });
    // Gives a request that was sent by mistake some time to come back and be queued before the
    // queue is drained.
    std::this_thread::sleep_for(20ms);
    dispatcher_->RunPending();
    EXPECT_FALSE(called);

    // A request still waiting for its answer is aborted, so shutting down does not wait for
    // the time-out.
    SilentSocket silent;
    silent.Listen();
    // The time-out of 10 s is far above the 2 s allowed below, so a destructor that waited for it
    // would fail the test.
    auto waiting = MakeClient(silent.Url(), 10s);
    waiting->GetTime([&](ClientResult<ServerTime>) { called = true; });
    waiting->GetTime([&](ClientResult<ServerTime>) { called = true; });
    // Lets the requests get under way, so that the reset meets calls that are waiting for an
    // answer.
    std::this_thread::sleep_for(50ms);
    const auto started = std::chrono::steady_clock::now();
    waiting.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    // The client is gone by now; draining the queue must not run a callback that belonged to it.
    dispatcher_->RunPending();
    EXPECT_FALSE(called);
}

TEST(BackendClientSettingsTest, EnvironmentOverridesOnlyWellFormedValues) {
    const char* names[] = {"ZEPHURRA_BACKEND_URL", "ZEPHURRA_BACKEND_TITLE_ID",
                           "ZEPHURRA_BACKEND_WORKERS", "ZEPHURRA_BACKEND_TIMEOUT_MS"};
    // The last argument of 1 replaces a value that is already set, so the surroundings of the test
    // run do not affect the result.
    setenv(names[0], "http://10.0.0.1:9000", 1);
    setenv(names[1], "", 1);
    setenv(names[2], "0", 1);
    setenv(names[3], "250", 1);
    ClientSettings defaults;
    // Set to 3 so that a fallback can be recognised: the worker count "0" is refused and the 3
    // from the defaults remains. The empty title id falls back in the same way.
    defaults.workerThreads = 3;
    const auto settings = ClientSettings::FromEnvironment(defaults);
    EXPECT_EQ(settings.baseUrl, "http://10.0.0.1:9000");
    EXPECT_EQ(settings.titleId, defaults.titleId);
    EXPECT_EQ(settings.workerThreads, 3u);
    EXPECT_EQ(settings.requestTimeout, 250ms);
    // A number followed by other text is refused as a whole and not read as 4; the plain "4" below
    // is accepted.
    setenv(names[2], "4x", 1);
    EXPECT_EQ(ClientSettings::FromEnvironment(defaults).workerThreads, 3u);
    setenv(names[2], "4", 1);
    EXPECT_EQ(ClientSettings::FromEnvironment(defaults).workerThreads, 4u);
    // The environment belongs to the whole process, so the variables are removed to keep them from
    // tests that run later.
    for (const char* name : names)
        unsetenv(name);
}

}  // namespace
}  // namespace backend::testing
