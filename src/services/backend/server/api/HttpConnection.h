#pragma once
// One client connection of the HttpServer. Every step below runs on the connection's strand, on
// whichever thread of the server's loop is free, one step at a time.

#include "services/backend/server/api/HttpServer.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>

namespace backend {

class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
  public:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    // strand is the socket's executor.
    HttpConnection(HttpServer& server, Strand strand, boost::asio::ip::tcp::socket socket);
    ~HttpConnection();

    Strand Executor() { return strand_; }
    void Start();
    // Over the connection limit: a 503 and the end.
    void Refuse();
    // The server stops: closes the connection unless a request is being worked on or answered.
    void Shutdown();
    // With a turn of the server's: works on the request read last and sends the answer.
    void Work();
    bool Refused() const { return refused_; }

  private:
    friend class HttpServer;
    using Clock = std::chrono::steady_clock;
    // kIdle: waiting for a request's first byte; kReading: a request is coming in; kWorking: it
    // waits for a turn or is worked on; kWriting: its answer goes out; kLingering: after the last
    // answer, reading what the client still sends until it closes, so a close does not reset the
    // answer away.
    enum class State { kIdle, kReading, kWorking, kWriting, kLingering, kClosed };

    void WaitForRequest();
    void ReadHeader();
    void OnHeader(boost::system::error_code error);
    void ReadBody();
    void Dispatch();
    // After an answer, with the turn still held: waits briefly on the socket for the next
    // request and reads it. True when a whole request is in request_.
    bool AwaitNextRequest();
    // While holding: waits until the socket has more to read, the hold is over or the server
    // wants the turn back. True when there is more to read.
    bool HeldSocketReadable();
    void Failed(boost::system::error_code error);
    // An answer the layer gives itself (refusals, framing errors).
    void Answer(HttpResponse response, bool keepAlive);
    // Sends what of `answer` is not yet sent.
    void Send(std::string answer, bool keepAlive);
    void OnWritten(boost::system::error_code error);
    void Linger();
    // The connection is closed once `at` has passed, unless a later Due moves it first. The
    // timer is only reset when the new time is earlier than its wait, so the usual steps of a
    // request (idle, read at once, answer) leave it alone.
    void Due(Clock::time_point at);
    // A held connection leaves the loop's watch (Detach) and comes back to it before any wait of
    // the loop's (Attach). False when the socket could not be moved.
    bool Detach();
    bool Attach();
    void NoDeadline() { due_ = Clock::time_point::max(); }
    void WaitTimer(Clock::time_point at);
    void Close();

    HttpServer& server_;
    Strand strand_;
    std::list<HttpConnection*>::iterator entry_;
    bool registered_ = false;
    bool refused_ = false;
    // The request was not read to its end (refused, malformed, too large): after the answer,
    // read what is still coming before closing.
    bool drain_ = false;
    // Work's thread keeps the connection (and its turn) for the next request.
    bool holding_ = false;
    Clock::time_point holdUntil_;
    State state_ = State::kIdle;
    boost::asio::ip::tcp::socket socket_;
    // The socket's descriptor, also while the loop does not hold it (detached_).
    int fd_ = -1;
    bool detached_ = false;
    bool v6_ = false;
    boost::asio::steady_timer deadline_;
    Clock::time_point due_ = Clock::time_point::max();
    // When the timer's current wait ends; max when it has none.
    Clock::time_point timerAt_ = Clock::time_point::max();
    // Which wait of the timer is current; an older one that ends is ignored.
    std::uint64_t armed_ = 0;
    // When the request being read began to arrive.
    Clock::time_point requestStarted_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
    HttpRequest request_;
    std::string outgoing_;
    bool keepAlive_ = true;
    bool requestKeepAlive_ = true;
    unsigned version_ = 11;
    std::string path_;
    std::string remoteAddress_;
};

}  // namespace backend
