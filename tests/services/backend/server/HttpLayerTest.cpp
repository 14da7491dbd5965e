// The HTTP layer against a real server process: connections that idle, trickle or stop halfway
// keep nobody else waiting, deadlines cut them, the connection limit answers the newest, and a
// stop answers what is being worked on and leaves at once.

#include "backend/BackendProcess.h"

#include "services/backend/store/Store.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace backend::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A raw loopback connection, to send exactly the bytes a test wants.
class RawConnection {
  public:
    explicit RawConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        const int yes = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Everything that arrives until one whole answer (headers and Content-Length body) is in,
    // the server closes, or the time is up.
    std::string ReadAnswer(std::chrono::milliseconds within = 5s) {
        const auto deadline = Clock::now() + within;
        while (!WholeAnswer() && ReadSome(deadline) == Read::kData) {
        }
        std::string answer = std::move(received_);
        received_.clear();
        return answer;
    }
    // How long until the server closed the connection (reading and dropping what it sends), or
    // nullopt when it was still open after `within`.
    std::optional<std::chrono::milliseconds> ClosedAfter(std::chrono::milliseconds within) {
        const auto started = Clock::now();
        const auto deadline = started + within;
        Read read = Read::kData;
        while ((read = ReadSome(deadline)) == Read::kData) {
        }
        if (read == Read::kTimeUp)
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    }

  private:
    bool WholeAnswer() const {
        const auto end = received_.find("\r\n\r\n");
        if (end == std::string::npos)
            return false;
        const auto length = received_.find("Content-Length: ");
        const std::size_t body =
            length == std::string::npos ? 0 : std::stoul(received_.substr(length + 16));
        return received_.size() >= end + 4 + body;
    }
    enum class Read { kData, kClosed, kTimeUp };
    Read ReadSome(Clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd{fd_, POLLIN, 0};
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return Read::kTimeUp;
        char buffer[4096];
        const auto n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return Read::kClosed;
        received_.append(buffer, static_cast<std::size_t>(n));
        return Read::kData;
    }

    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

const std::string kHealthRequest = "GET /healthz HTTP/1.1\r\nHost: test\r\n\r\n";

int StatusOf(const std::string& answer) {
    return answer.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(answer.substr(9, 3)) : 0;
}

// More silent, spent and half-sent connections than the server has worker threads (8), then a
// call from someone else: it is answered at once.
TEST(BackendHttpLayerTest, IdleAndHalfSentConnectionsKeepNobodyWaiting) {
    BackendProcess server;
    ASSERT_TRUE(server.Running());
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 24; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(held.back()->Connected());
        if (i % 3 == 1) {
            ASSERT_TRUE(held.back()->Send(kHealthRequest));
            EXPECT_EQ(StatusOf(held.back()->ReadAnswer()), 200);
        } else if (i % 3 == 2) {
            ASSERT_TRUE(held.back()->Send("GET /heal"));
        }
    }
    const auto started = Clock::now();
    EXPECT_EQ(server.Get("/healthz").status, 200);
    EXPECT_LT(Clock::now() - started, 500ms);
    EXPECT_FALSE(server.Login("idle-neighbour").ticket.empty());
    // The spent connections still serve their next request.
    ASSERT_TRUE(held[1]->Send(kHealthRequest));
    EXPECT_EQ(StatusOf(held[1]->ReadAnswer()), 200);
}

// The request deadline runs from the first byte: headers that trickle in are cut when it is
// up, however steadily the bytes come. An idle keep-alive connection is closed after the idle
// time; one used again within it stays.
TEST(BackendHttpLayerTest, DeadlinesCutSlowRequestsAndIdleConnections) {
    BackendProcess server({"--request-timeout", "0.4", "--idle-timeout", "0.8"});
    ASSERT_TRUE(server.Running());

    RawConnection trickle(server.Port());
    const auto started = Clock::now();
    bool cut = false;
    for (const char c :
         std::string("GET /healthz HTTP/1.1\r\nHost: test\r\nX-Slow: ") + std::string(40, 'a')) {
        if (!trickle.Send(std::string(1, c)) || trickle.ClosedAfter(50ms)) {
            cut = true;
            break;
        }
    }
    const auto cutAfter = Clock::now() - started;
    EXPECT_TRUE(cut);
    EXPECT_GE(cutAfter, 350ms);
    EXPECT_LT(cutAfter, 1500ms);

    RawConnection idle(server.Port());
    RawConnection busy(server.Port());
    for (auto* connection : {&idle, &busy}) {
        ASSERT_TRUE(connection->Send(kHealthRequest));
        ASSERT_EQ(StatusOf(connection->ReadAnswer()), 200);
    }
    // busy is used again halfway through the idle time, so its clock starts over.
    std::this_thread::sleep_for(400ms);
    ASSERT_TRUE(busy.Send(kHealthRequest));
    EXPECT_EQ(StatusOf(busy.ReadAnswer()), 200);
    const auto idleClosed = idle.ClosedAfter(2s);
    ASSERT_TRUE(idleClosed);
    EXPECT_LT(*idleClosed, 800ms);
    EXPECT_FALSE(busy.ClosedAfter(100ms));
    ASSERT_TRUE(busy.Send(kHealthRequest));
    EXPECT_EQ(StatusOf(busy.ReadAnswer()), 200);
}

// At the connection limit the newest connection gets a 503 with the usual error body and is
// closed; the open ones carry on, and a freed place is taken again.
TEST(BackendHttpLayerTest, ConnectionLimitAnswersTheNewest) {
    BackendProcess server({"--max-connections", "3"});
    ASSERT_TRUE(server.Running());
    std::vector<std::unique_ptr<RawConnection>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<RawConnection>(server.Port()));
        ASSERT_TRUE(open.back()->Send(kHealthRequest));
        ASSERT_EQ(StatusOf(open.back()->ReadAnswer()), 200);
    }
    {
        RawConnection newest(server.Port());
        newest.Send(kHealthRequest);
        const auto answer = newest.ReadAnswer();
        EXPECT_EQ(StatusOf(answer), 503) << answer;
        EXPECT_NE(answer.find(R"("code":1503)"), std::string::npos) << answer;
        EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
        EXPECT_TRUE(newest.ClosedAfter(2s));
    }
    ASSERT_TRUE(open[0]->Send(kHealthRequest));
    EXPECT_EQ(StatusOf(open[0]->ReadAnswer()), 200);
    open.pop_back();
    // The place is freed once the server has seen the close.
    int status = 0;
    for (int i = 0; i < 50 && status != 200; ++i) {
        RawConnection again(server.Port());
        again.Send(kHealthRequest);
        status = StatusOf(again.ReadAnswer());
        if (status != 200)
            std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, 200);
}

// SIGTERM while idle connections are open and a request is held up in the store: the request
// is answered (and its connection closed), and the process exits well within 2 s.
TEST(BackendHttpLayerTest, TerminateAnswersTheRequestInFlightAndLeavesAtOnce) {
    BackendProcess server;
    ASSERT_TRUE(server.Running());
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawConnection>(server.Port()));
        if (i % 2 == 0) {
            ASSERT_TRUE(idle.back()->Send(kHealthRequest));
            ASSERT_EQ(StatusOf(idle.back()->ReadAnswer()), 200);
        }
    }
    // Another process's write transaction holds the database, so the new account's login
    // waits for it inside the server.
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        auto store = Store::Open(server.DatabaseUrl(), 1);
        ASSERT_TRUE(store);
        auto held = (*store)->Write([&](StoreTransaction&) -> Outcome<Done> {
            locked.set_value();
            release.get_future().wait();
            return Done{};
        });
        EXPECT_TRUE(held);
    });
    locked.get_future().wait();
    RawConnection inFlight(server.Port());
    const std::string body = R"({"deviceId": "login-during-stop"})";
    ASSERT_TRUE(inFlight.Send("POST /v1/login/device HTTP/1.1\r\nHost: test\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body));
    std::this_thread::sleep_for(200ms);
    const auto stopped = Clock::now();
    server.SendTerminate();
    std::this_thread::sleep_for(200ms);
    release.set_value();
    holder.join();
    const auto answer = inFlight.ReadAnswer(2s);
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_NE(answer.find("sessionTicket"), std::string::npos) << answer;
    EXPECT_EQ(server.AwaitExit(2s), 0);
    EXPECT_LT(Clock::now() - stopped, 1500ms);
    for (const auto& connection : idle)
        EXPECT_TRUE(connection->ClosedAfter(100ms));
}

// A port another server listens on is not shared, and a port out of range is refused: both
// with the port and the reason.
TEST(BackendHttpLayerTest, TakenOrInvalidPortsAreRefused) {
    BackendProcess server;
    ASSERT_TRUE(server.Running());
    const std::string port = std::to_string(server.Port());
    std::string output;
    EXPECT_EQ(server.Command({"serve", "--port", port}, &output), 1);
    EXPECT_NE(output.find("cannot listen on 127.0.0.1:" + port + ": Address already in use"),
              std::string::npos)
        << output;
    EXPECT_EQ(server.Get("/healthz").status, 200);

    output.clear();
    EXPECT_NE(server.Command({"serve", "--port", "70000"}, &output), 0);
    EXPECT_NE(output.find("--port: Value 70000 not in range 0 to 65535"), std::string::npos)
        << output;
}

}  // namespace
}  // namespace backend::testing
