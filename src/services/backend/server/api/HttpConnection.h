#pragma once
// One client connection of the HttpServer. Lives on one I/O thread: every step below runs
// there, except the request's own work, which goes to the server's workers and comes back.

#include "services/backend/server/api/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <thread>

namespace backend {

struct HttpServer::IoThread {
    // The open connections of this thread, for the stop; touched only on this thread. Declared
    // before the context, so the context (and the connections its handlers hold) go first.
    std::list<HttpConnection*> open;
    boost::asio::io_context context{1};
    std::thread thread;
};

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    HttpConnection(HttpServer& server, HttpServer::IoThread& io,
                   boost::asio::ip::tcp::socket socket);

    void Start();
    // Over the connection limit: a 503 and the end.
    void Refuse();
    // The server stops: closes the connection unless a request is being worked on or answered.
    void Shutdown();
    bool Refused() const { return refused_; }

  private:
    friend class HttpServer;
    // kIdle: waiting for a request's first byte; kReading: a request is coming in; kWorking: a
    // worker has it; kWriting: its answer goes out; kLingering: after the last answer, reading
    // what the client still sends until it closes, so a close does not reset the answer away.
    enum class State { kIdle, kReading, kWorking, kWriting, kLingering, kClosed };

    void WaitForRequest();
    void ReadHeader();
    void OnHeader(boost::system::error_code error);
    void ReadBody();
    void Dispatch();
    void Failed(boost::system::error_code error);
    // An answer the layer gives itself (refusals, framing errors).
    void Answer(HttpResponse response, bool keepAlive);
    // Sends what of `answer` is not yet sent (the worker sends what the socket takes at once).
    void Send(std::string answer, std::size_t sent, bool keepAlive);
    void OnWritten(boost::system::error_code error);
    void Linger();
    void Arm(std::chrono::milliseconds timeout);
    void Close();

    HttpServer& server_;
    HttpServer::IoThread& io_;
    std::list<HttpConnection*>::iterator entry_;
    bool registered_ = false;
    bool refused_ = false;
    // The request was not read to its end (refused, malformed, too large): after the answer,
    // read what is still coming before closing.
    bool drain_ = false;
    State state_ = State::kIdle;
    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer deadline_;
    // Which arming of the deadline is current; an older one that fires is ignored.
    std::uint64_t armed_ = 0;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    std::string outgoing_;
    bool keepAlive_ = true;
    unsigned version_ = 11;
    std::string path_;
    std::string remoteAddress_;
};

}  // namespace backend
