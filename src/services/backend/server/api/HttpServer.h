#pragma once
// HTTP/1.1 on one event loop that holds every open connection, so a connection costs memory, not
// a thread: idle keep-alive clients, slow senders and half requests never keep anyone else waiting.
// The loop runs on ioThreads + workerThreads threads. The thread that finds a request complete
// works on it and writes the answer itself; at most workerThreads requests are worked on at once
// (the rest wait their turn in arrival order), so ioThreads threads are always free to read,
// write, accept and keep deadlines. After a keep-alive answer the thread keeps the connection,
// out of the loop's watch, for a few milliseconds: a client that calls again at once wakes just
// that thread, as a blocking server's would. It lets go as soon as another request wants a turn.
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
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace backend {

struct HttpServerSettings {
    // Threads of the loop kept free of request work, and turns for requests (each a thread of
    // its own).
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
    // Runs on a thread of the loop that holds one of the workerThreads turns; may block (store,
    // scripts).
    using RequestHandler = std::function<void(HttpRequest&, HttpResponse&)>;
    // The answer to a request the layer refuses itself: 400 (bad framing), 413 (body over the
    // limit), 503 (over the connection limit), 500 (the handler threw). Must not block. path is
    // empty when the request line was not read.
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
    struct Loop;

    void Accept();
    void OnAccepted(std::shared_ptr<HttpConnection> connection);
    // A turn to work on a request: true when one is free now; otherwise the connection waits
    // and is worked on (on its own strand) when a turn passes to it.
    bool TakeTurn(const std::shared_ptr<HttpConnection>& connection);
    // Ends a turn, handing it to the longest waiting connection if there is one.
    void EndTurn();
    // Readable while a connection waits for a turn or the server stops: a thread that keeps a
    // connection for its next request lets it go then.
    int TurnWanted() const { return turnWanted_; }
    void SignalTurnWanted(bool wanted);
    // A connection, on its strand, once it is open (Register) and once it is closed (Closed);
    // Forget when it goes without having been closed.
    void Register(HttpConnection& connection);
    void Forget(HttpConnection& connection);
    void Closed(HttpConnection& connection);

    const HttpServerSettings settings_;
    const RequestHandler onRequest_;
    const ErrorHandler onError_;

    std::atomic<std::size_t> open_{0};
    std::atomic<std::size_t> refusing_{0};
    std::atomic<bool> stopping_{false};
    std::mutex stopMutex_;
    std::condition_variable stopChanged_;
    bool stopRequested_ = false;

    std::mutex turnsMutex_;
    std::size_t working_ = 0;
    std::deque<std::shared_ptr<HttpConnection>> waitingForTurn_;
    // An eventfd.
    int turnWanted_ = -1;

    // The open connections, for the stop.
    std::mutex connectionsMutex_;
    std::list<HttpConnection*> connections_;

    // Last, so its handlers (which hold connections) go before everything above.
    std::unique_ptr<Loop> loop_;
};

}  // namespace backend
