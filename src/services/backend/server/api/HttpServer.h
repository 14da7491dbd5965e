#pragma once
// HTTP/1.1 on a few event-driven I/O threads that hold every open connection, with the
// requests' own work on a separate pool of worker threads, so a connection costs memory, not a
// thread: idle keep-alive clients, slow senders and half requests never keep anyone else waiting.
//
// Deadlines: an idle connection (nothing of a request received) is closed after idleTimeout; once
// a request's first byte is in, its headers and body must be in within requestTimeout, and the
// answer must be taken within the same time. Beyond maxConnections a new connection gets a 503
// and is closed; those already open carry on.
//
// Stop: no new connections, idle and half-received ones are closed at once, requests being worked
// on are answered (with "Connection: close") and their connections closed; whatever is still
// open after stopGrace is dropped.

#include "services/backend/server/api/HttpRequest.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace backend {

struct HttpServerSettings {
    std::size_t ioThreads = 1;
    std::size_t workerThreads = 16;
    std::chrono::milliseconds requestTimeout{5000};
    std::chrono::milliseconds idleTimeout{60000};
    std::size_t maxConnections = 10000;
    std::size_t bodyLimit = 64 * 1024;
    std::size_t headerLimit = 16 * 1024;
    std::chrono::milliseconds stopGrace{1500};
    // The program's version, in /healthz and /metrics.
    std::string version;
};

class HttpConnection;

class HttpServer {
  public:
    // Runs on a worker thread; may block (store, scripts).
    using RequestHandler = std::function<void(HttpRequest&, HttpResponse&)>;
    // The answer to a request the layer refuses itself: 400 (bad framing), 413 (body over the
    // limit), 503 (over the connection limit), 500 (the handler threw). Runs on an I/O thread;
    // must not block. path is empty when the request line was not read.
    using ErrorHandler = std::function<HttpResponse(int status, const std::string& path)>;

    HttpServer(HttpServerSettings settings, RequestHandler onRequest, ErrorHandler onError);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (0 picks a free port) without sharing the port with any other socket.
    // The bound port, or -1 and the reason in *error.
    int Bind(const std::string& host, int port, std::string* error);
    // Serves until Stop, SIGINT or SIGTERM; returns once the connections are closed.
    void Run();
    // Any thread.
    void Stop();

    std::size_t OpenConnections() const { return open_.load(); }

  private:
    friend class HttpConnection;
    struct IoThread;
    class Acceptor;

    void Accept();
    void OnAccepted(std::size_t context);
    // Called by a connection, on its I/O thread, once it is closed.
    void Closed(HttpConnection& connection);
    void Work(std::function<void()> task);

    const HttpServerSettings settings_;
    const RequestHandler onRequest_;
    const ErrorHandler onError_;

    std::vector<std::unique_ptr<IoThread>> io_;
    std::unique_ptr<Acceptor> acceptor_;
    std::size_t nextContext_ = 0;

    std::atomic<std::size_t> open_{0};
    std::atomic<std::size_t> refusing_{0};
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopRequested_ = false;

    struct Workers;
    std::unique_ptr<Workers> workers_;
};

}  // namespace backend
