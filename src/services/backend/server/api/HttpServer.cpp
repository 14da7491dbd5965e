#include "services/backend/server/api/HttpServer.h"

#include "services/backend/server/api/HttpConnection.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <sys/eventfd.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace backend {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// Connections beyond the limit that may be waiting for their 503 at once; past this they are
// closed without one.
constexpr std::size_t kMostRefusing = 1024;
// After a failed accept (out of descriptors), the pause before the next try.
constexpr std::chrono::milliseconds kAcceptRetry{50};

}  // namespace

struct HttpServer::Loop {
    // The signals are taken from construction on, so one that comes before Run is not lost. The
    // acceptor, its retry timer and the signals share a strand: the stop closes them while an
    // accept may be completing on another thread.
    explicit Loop(int threads)
        : context(threads),
          acceptorStrand(asio::make_strand(context)),
          acceptor(acceptorStrand),
          retry(acceptorStrand),
          signals(acceptorStrand, SIGINT, SIGTERM) {}
    asio::io_context context;
    asio::strand<asio::io_context::executor_type> acceptorStrand;
    tcp::acceptor acceptor;
    asio::steady_timer retry;
    asio::signal_set signals;
};

HttpServer::HttpServer(HttpServerSettings settings, RequestHandler onRequest, ErrorHandler onError)
    : settings_(std::move(settings)),
      onRequest_(std::move(onRequest)),
      onError_(std::move(onError)),
      turnWanted_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      loop_(std::make_unique<Loop>(
          static_cast<int>(std::max<std::size_t>(1, settings_.ioThreads) +
                           std::max<std::size_t>(1, settings_.workerThreads)))) {}

HttpServer::~HttpServer() {
    // The waiting connections' sockets belong to the loop, so they go before it.
    std::deque<std::shared_ptr<HttpConnection>> waiting;
    {
        std::lock_guard lock(turnsMutex_);
        waiting.swap(waitingForTurn_);
    }
    waiting.clear();
    loop_.reset();
    if (turnWanted_ >= 0)
        close(turnWanted_);
}

int HttpServer::Bind(const std::string& host, int port, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + why;
        return -1;
    };
    if (port < 0 || port > 65535)
        return fail("the port is outside 0-65535");
    error_code failure;
    tcp::resolver resolver(loop_->context);
    const auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive, failure);
    if (failure || found.empty())
        return fail(failure ? failure.message() : "no such address");
    auto& socket = loop_->acceptor;
    for (const auto& entry : found) {
        failure = {};
        socket.open(entry.endpoint().protocol(), failure);
        // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; a port that
        // another socket listens on stays refused (no SO_REUSEPORT).
        if (!failure)
            socket.set_option(tcp::acceptor::reuse_address(true), failure);
        if (!failure)
            socket.bind(entry.endpoint(), failure);
        if (!failure)
            socket.listen(asio::socket_base::max_listen_connections, failure);
        if (!failure)
            return socket.local_endpoint().port();
        error_code ignored;
        socket.close(ignored);
    }
    return fail(failure.message());
}

// On the acceptor's strand.
void HttpServer::Accept() {
    // Each connection gets a strand of its own: its socket's and its timer's handlers run one at
    // a time, on whichever thread of the loop is free.
    auto strand = asio::make_strand(loop_->context);
    loop_->acceptor.async_accept(strand, [this, strand](error_code error, tcp::socket socket) {
        if (stopping_ || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors or a connection reset before it was taken: try again soon
            // rather than spin.
            loop_->retry.expires_after(kAcceptRetry);
            loop_->retry.async_wait([this](error_code waited) {
                if (!waited && !stopping_)
                    Accept();
            });
            return;
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        OnAccepted(std::make_shared<HttpConnection>(*this, strand, std::move(socket)));
        Accept();
    });
}

void HttpServer::OnAccepted(std::shared_ptr<HttpConnection> connection) {
    auto strand = connection->Executor();
    if (open_.load() >= settings_.maxConnections) {
        if (refusing_.load() < kMostRefusing) {
            ++refusing_;
            asio::post(strand, [connection] { connection->Refuse(); });
        }
    } else {
        ++open_;
        asio::post(strand, [connection] { connection->Start(); });
    }
}

bool HttpServer::TakeTurn(const std::shared_ptr<HttpConnection>& connection) {
    std::lock_guard lock(turnsMutex_);
    if (working_ < std::max<std::size_t>(1, settings_.workerThreads)) {
        ++working_;
        return true;
    }
    waitingForTurn_.push_back(connection);
    if (waitingForTurn_.size() == 1)
        SignalTurnWanted(true);
    return false;
}

void HttpServer::SignalTurnWanted(bool wanted) {
    if (turnWanted_ < 0)
        return;
    eventfd_t count = 0;
    if (wanted)
        eventfd_write(turnWanted_, 1);
    else
        eventfd_read(turnWanted_, &count);
}

void HttpServer::EndTurn() {
    std::shared_ptr<HttpConnection> next;
    {
        std::lock_guard lock(turnsMutex_);
        if (waitingForTurn_.empty()) {
            --working_;
            return;
        }
        // The turn passes straight to the longest waiter.
        next = std::move(waitingForTurn_.front());
        waitingForTurn_.pop_front();
        if (waitingForTurn_.empty() && !stopping_)
            SignalTurnWanted(false);
    }
    auto strand = next->Executor();
    asio::post(strand, [next = std::move(next)] { next->Work(); });
}

void HttpServer::Register(HttpConnection& connection) {
    std::lock_guard lock(connectionsMutex_);
    connection.entry_ = connections_.insert(connections_.end(), &connection);
    connection.registered_ = true;
}

void HttpServer::Forget(HttpConnection& connection) {
    std::lock_guard lock(connectionsMutex_);
    if (connection.registered_) {
        connections_.erase(connection.entry_);
        connection.registered_ = false;
    }
}

void HttpServer::Closed(HttpConnection& connection) {
    Forget(connection);
    if (connection.Refused())
        --refusing_;
    else
        --open_;
    if (stopping_) {
        std::lock_guard lock(stopMutex_);
        stopChanged_.notify_all();
    }
}

void HttpServer::Run() {
    auto keep = asio::make_work_guard(loop_->context);
    asio::post(loop_->acceptorStrand, [this] {
        loop_->signals.async_wait([this](error_code error, int) {
            if (!error)
                Stop();
        });
        Accept();
    });
    std::vector<std::thread> threads;
    const std::size_t count = std::max<std::size_t>(1, settings_.ioThreads) +
                              std::max<std::size_t>(1, settings_.workerThreads);
    for (std::size_t i = 0; i < count; ++i)
        threads.emplace_back([context = &loop_->context] { context->run(); });

    std::unique_lock lock(stopMutex_);
    stopChanged_.wait(lock, [this] { return stopRequested_; });
    stopping_ = true;
    lock.unlock();

    asio::post(loop_->acceptorStrand, [this] {
        error_code ignored;
        loop_->acceptor.close(ignored);
        loop_->retry.cancel();
        loop_->signals.cancel(ignored);
    });
    {
        std::lock_guard open(connectionsMutex_);
        for (HttpConnection* connection : connections_) {
            // A connection whose last owner is going away is closing already.
            if (auto alive = connection->weak_from_this().lock()) {
                auto strand = alive->Executor();
                asio::post(strand, [alive] { alive->Shutdown(); });
            }
        }
    }
    lock.lock();
    stopChanged_.wait_for(lock, settings_.stopGrace,
                          [this] { return open_.load() == 0 && refusing_.load() == 0; });
    lock.unlock();

    loop_->context.stop();
    for (auto& thread : threads)
        thread.join();
}

void HttpServer::Stop() {
    SignalTurnWanted(true);
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    stopChanged_.notify_all();
}

}  // namespace backend
