#include "services/backend/server/api/HttpServer.h"

#include "services/backend/server/api/HttpConnection.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <csignal>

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

struct HttpServer::Workers {
    explicit Workers(std::size_t threads) : pool(threads) {}
    asio::thread_pool pool;
};

class HttpServer::Acceptor {
  public:
    // The signals are taken from construction on, so one that comes before Run is not lost.
    explicit Acceptor(asio::io_context& context)
        : socket(context), retry(context), signals(context, SIGINT, SIGTERM) {}
    tcp::acceptor socket;
    asio::steady_timer retry;
    asio::signal_set signals;
};

HttpServer::HttpServer(HttpServerSettings settings, RequestHandler onRequest, ErrorHandler onError)
    : settings_(std::move(settings)),
      onRequest_(std::move(onRequest)),
      onError_(std::move(onError)),
      workers_(std::make_unique<Workers>(std::max<std::size_t>(1, settings_.workerThreads))) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, settings_.ioThreads); ++i)
        io_.push_back(std::make_unique<IoThread>());
    acceptor_ = std::make_unique<Acceptor>(io_.front()->context);
}

HttpServer::~HttpServer() {
    // Workers first: their queued tasks hold connections of the I/O contexts.
    workers_->pool.stop();
    workers_->pool.join();
    workers_.reset();
    acceptor_.reset();
    io_.clear();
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
    tcp::resolver resolver(io_.front()->context);
    const auto found =
        resolver.resolve(host, std::to_string(port), tcp::resolver::passive, failure);
    if (failure || found.empty())
        return fail(failure ? failure.message() : "no such address");
    auto& socket = acceptor_->socket;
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

void HttpServer::Accept() {
    const std::size_t context = nextContext_++ % io_.size();
    acceptor_->socket.async_accept(io_[context]->context, [this, context](error_code error,
                                                                          tcp::socket socket) {
        if (stopping_ || error == asio::error::operation_aborted)
            return;
        if (error) {
            // Out of descriptors or a connection reset before it was taken: try again soon
            // rather than spin.
            acceptor_->retry.expires_after(kAcceptRetry);
            acceptor_->retry.async_wait([this](error_code waited) {
                if (!waited && !stopping_)
                    Accept();
            });
            return;
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto connection = std::make_shared<HttpConnection>(*this, *io_[context], std::move(socket));
        if (open_.load() >= settings_.maxConnections) {
            if (refusing_.load() < kMostRefusing) {
                ++refusing_;
                asio::post(io_[context]->context, [connection] { connection->Refuse(); });
            }
        } else {
            ++open_;
            asio::post(io_[context]->context, [connection] { connection->Start(); });
        }
        Accept();
    });
}

void HttpServer::Closed(HttpConnection& connection) {
    if (connection.Refused())
        --refusing_;
    else
        --open_;
    if (stopping_) {
        std::lock_guard lock(stopMutex_);
        stopChanged_.notify_all();
    }
}

void HttpServer::Work(std::function<void()> task) {
    asio::post(workers_->pool, std::move(task));
}

void HttpServer::Run() {
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keep;
    for (auto& io : io_)
        keep.push_back(asio::make_work_guard(io->context));
    acceptor_->signals.async_wait([this](error_code error, int) {
        if (!error)
            Stop();
    });
    asio::post(io_.front()->context, [this] { Accept(); });
    for (auto& io : io_)
        io->thread = std::thread([context = &io->context] { context->run(); });

    std::unique_lock lock(stopMutex_);
    stopChanged_.wait(lock, [this] { return stopRequested_; });
    stopping_ = true;
    lock.unlock();

    asio::post(io_.front()->context, [this] {
        error_code ignored;
        acceptor_->socket.close(ignored);
        acceptor_->retry.cancel();
        acceptor_->signals.cancel(ignored);
    });
    for (auto& io : io_)
        asio::post(io->context, [thread = io.get()] {
            for (auto it = thread->open.begin(); it != thread->open.end();) {
                HttpConnection* connection = *it++;
                connection->Shutdown();
            }
        });
    lock.lock();
    stopChanged_.wait_for(lock, settings_.stopGrace,
                          [this] { return open_.load() == 0 && refusing_.load() == 0; });
    lock.unlock();

    for (auto& io : io_)
        io->context.stop();
    for (auto& io : io_)
        io->thread.join();
}

void HttpServer::Stop() {
    std::lock_guard lock(stopMutex_);
    stopRequested_ = true;
    stopChanged_.notify_all();
}

}  // namespace backend
