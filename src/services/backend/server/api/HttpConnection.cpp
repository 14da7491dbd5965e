#include "services/backend/server/api/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

#include <poll.h>
#include <sys/socket.h>

namespace backend {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

std::string Text(boost::beast::string_view view) {
    return std::string(view.data(), view.size());
}

constexpr std::chrono::milliseconds kLingerMost{1000};
// How long the thread that answered a keep-alive request waits on that connection for its next
// one before handing it back to the loop. A client calling again at once then wakes the thread
// that waits for it, like a blocking server's, instead of the loop waking a thread for it.
// Clients often send a request's headers and its body apart; the hold covers both.
constexpr std::chrono::milliseconds kHold{5};

// The socket does not block: a read or write that cannot go on at once says so with this.
bool WouldBlock(error_code error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

// The connection's socket as a blocking-free stream of its own, for the reads that take what has
// arrived (they run while the loop may not hold the socket).
struct RawStream {
    int fd;

    template <class Buffers>
    std::size_t read_some(const Buffers& buffers, error_code& error) {
        for (auto it = asio::buffer_sequence_begin(buffers);
             it != asio::buffer_sequence_end(buffers); ++it) {
            const asio::mutable_buffer buffer = *it;
            if (buffer.size() == 0)
                continue;
            const auto n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n > 0) {
                error = {};
                return static_cast<std::size_t>(n);
            }
            if (n == 0)
                error = asio::error::eof;
            else
                error = error_code(errno, boost::system::system_category());
            return 0;
        }
        error = {};
        return 0;
    }
    template <class Buffers>
    std::size_t read_some(const Buffers& buffers) {
        error_code error;
        const auto n = read_some(buffers, error);
        if (error)
            throw boost::system::system_error(error);
        return n;
    }
};

// Status line, headers and body in one piece, for one send.
std::string Compose(const HttpResponse& response, bool keepAlive, unsigned version) {
    const auto reason = http::obsolete_reason(http::int_to_status(response.status));
    std::string out;
    out.reserve(128 + response.body.size());
    out += "HTTP/1.1 ";
    out += std::to_string(response.status);
    out += ' ';
    out.append(reason.data(), reason.size());
    out += "\r\nContent-Type: ";
    out += response.contentType;
    out += "\r\nContent-Length: ";
    out += std::to_string(response.body.size());
    if (!keepAlive)
        out += "\r\nConnection: close";
    else if (version < 11)
        out += "\r\nConnection: keep-alive";
    out += "\r\n\r\n";
    out += response.body;
    return out;
}

}  // namespace

HttpConnection::HttpConnection(HttpServer& server, Strand strand, asio::ip::tcp::socket socket)
    : server_(server), strand_(strand), socket_(std::move(socket)), deadline_(strand) {}

HttpConnection::~HttpConnection() {
    server_.Forget(*this);
}

void HttpConnection::Start() {
    server_.Register(*this);
    error_code ignored;
    const auto remote = socket_.remote_endpoint(ignored);
    remoteAddress_ = remote.address().to_string();
    v6_ = socket_.local_endpoint(ignored).protocol() == asio::ip::tcp::v6();
    fd_ = socket_.native_handle();
    // Reads take what has arrived and writes what the socket takes, without waiting; only what
    // is left waits on the loop.
    socket_.non_blocking(true, ignored);
    WaitForRequest();
}

void HttpConnection::Refuse() {
    refused_ = true;
    drain_ = true;
    fd_ = socket_.native_handle();
    error_code ignored;
    socket_.non_blocking(true, ignored);
    Answer(server_.onError_(503, ""), false);
}

void HttpConnection::Shutdown() {
    if (state_ == State::kIdle || state_ == State::kReading || state_ == State::kLingering)
        Close();
}

void HttpConnection::WaitForRequest() {
    if (server_.stopping_)
        return Close();
    // Pipelined: the next request is already here. Posted, so a long pipeline does not nest.
    if (buffer_.size() > 0) {
        state_ = State::kReading;
        asio::post(strand_, [self = shared_from_this()] {
            if (self->state_ == State::kReading)
                self->ReadHeader();
        });
        return;
    }
    state_ = State::kIdle;
    Due(Clock::now() + server_.settings_.idleTimeout);
    if (!Attach())
        return Close();
    // Waits without a read buffer, so an idle connection holds no memory for one.
    socket_.async_wait(asio::ip::tcp::socket::wait_read,
                       [self = shared_from_this()](error_code error) {
                           if (self->state_ != State::kIdle)
                               return;
                           if (error)
                               return self->Close();
                           self->ReadHeader();
                       });
}

void HttpConnection::ReadHeader() {
    state_ = State::kReading;
    // From the first byte, the whole request has this long.
    requestStarted_ = Clock::now();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.settings_.headerLimit));
    parser_->body_limit(server_.settings_.bodyLimit);
    path_.clear();
    // Usually the whole request is in already.
    error_code error;
    RawStream stream{fd_};
    http::read_header(stream, buffer_, *parser_, error);
    while (WouldBlock(error) && HeldSocketReadable()) {
        error = {};
        http::read_header(stream, buffer_, *parser_, error);
    }
    if (!WouldBlock(error))
        return OnHeader(error);
    if (!Attach())
        return Close();
    Due(requestStarted_ + server_.settings_.requestTimeout);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = shared_from_this()](error_code error, std::size_t) {
                                if (self->state_ == State::kReading)
                                    self->OnHeader(error);
                            });
}

void HttpConnection::OnHeader(error_code error) {
    if (error)
        return Failed(error);
    const auto& message = parser_->get();
    const auto target = message.target();
    const std::string_view text(target.data(), target.size());
    path_ = PercentDecode(text.substr(0, text.find('?')), false);
    if (boost::beast::iequals(message[http::field::expect], "100-continue") &&
        !parser_->is_done()) {
        Due(requestStarted_ + server_.settings_.requestTimeout);
        if (!Attach())
            return Close();
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this()](error_code error, std::size_t) {
                              if (self->state_ != State::kReading)
                                  return;
                              if (error)
                                  return self->Close();
                              self->ReadBody();
                          });
        return;
    }
    ReadBody();
}

void HttpConnection::ReadBody() {
    if (parser_->is_done())
        return Dispatch();
    error_code error;
    RawStream stream{fd_};
    http::read(stream, buffer_, *parser_, error);
    while (WouldBlock(error) && HeldSocketReadable()) {
        error = {};
        http::read(stream, buffer_, *parser_, error);
    }
    if (!WouldBlock(error))
        return error ? Failed(error) : Dispatch();
    if (!Attach())
        return Close();
    Due(requestStarted_ + server_.settings_.requestTimeout);
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](error_code error, std::size_t) {
                         if (self->state_ != State::kReading)
                             return;
                         if (error)
                             return self->Failed(error);
                         self->Dispatch();
                     });
}

void HttpConnection::Failed(error_code error) {
    drain_ = true;
    if (error == http::error::body_limit)
        return Answer(server_.onError_(413, path_), false);
    // Any other parse error is a malformed request.
    if (error.category() == http::make_error_code(http::error::end_of_stream).category() &&
        error != http::error::end_of_stream && error != http::error::partial_message)
        return Answer(server_.onError_(400, path_), false);
    // The client went away, or the deadline closed the socket.
    Close();
}

void HttpConnection::Dispatch() {
    state_ = State::kWorking;
    NoDeadline();
    auto& message = parser_->get();
    version_ = message.version();
    requestKeepAlive_ = message.keep_alive();
    request_ = HttpRequest();
    request_.method = Text(message.method_string());
    const auto target = Text(message.target());
    const auto question = target.find('?');
    request_.path = path_;
    if (question != std::string::npos)
        request_.query = target.substr(question + 1);
    request_.headers.reserve(8);
    for (const auto& field : message)
        request_.headers.emplace_back(Text(field.name_string()), Text(field.value()));
    request_.body = std::move(message.body());
    request_.remoteAddress = remoteAddress_;
    parser_.reset();
    // Read by the thread that holds the connection: it goes on with its turn.
    if (holding_)
        return;
    // With a turn free, this thread works on the request itself; otherwise the turn comes to
    // the connection when one ends.
    if (server_.TakeTurn(shared_from_this()))
        Work();
}

void HttpConnection::Work() {
    for (;;) {
        HttpResponse response;
        try {
            server_.onRequest_(request_, response);
        } catch (...) {
            response = server_.onError_(500, request_.path);
        }
        request_ = HttpRequest();
        const bool keep = requestKeepAlive_ && !server_.stopping_;
        // Answered at once and kept open, the connection is left kIdle without a wait started,
        // so this thread may wait for the next request itself.
        holding_ = true;
        Send(Compose(response, keep, version_), keep);
        const bool next = state_ == State::kIdle && AwaitNextRequest();
        holding_ = false;
        // The next request is in request_, and the turn goes on with it.
        if (next)
            continue;
        server_.EndTurn();
        if (state_ == State::kIdle)
            WaitForRequest();
        return;
    }
}

bool HttpConnection::AwaitNextRequest() {
    holdUntil_ = Clock::now() + kHold;
    // Out of the loop's watch while held, so the request's arrival wakes only this thread.
    if (!Detach() || !HeldSocketReadable())
        return false;
    // With holding_ set, a whole request stops at Dispatch, kWorking; anything else (a request
    // still coming after the hold, a bad one, a close) goes on as from the loop.
    ReadHeader();
    return state_ == State::kWorking;
}

bool HttpConnection::HeldSocketReadable() {
    if (!holding_)
        return false;
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(holdUntil_ - Clock::now()).count();
    // The server's signal: another request waits for a turn, or the server stops.
    pollfd fds[2] = {{fd_, POLLIN, 0}, {server_.TurnWanted(), POLLIN, 0}};
    return left > 0 && ::poll(fds, 2, static_cast<int>(left)) > 0 && fds[1].revents == 0 &&
           fds[0].revents != 0 && !server_.stopping_;
}

void HttpConnection::Answer(HttpResponse response, bool keepAlive) {
    const bool keep = keepAlive && !server_.stopping_;
    Send(Compose(response, keep, version_), keep);
}

void HttpConnection::Send(std::string answer, bool keepAlive) {
    if (state_ == State::kClosed)
        return;
    state_ = State::kWriting;
    keepAlive_ = keepAlive;
    outgoing_ = std::move(answer);
    // Most answers fit the socket's buffer at once.
    const auto sent = ::send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return OnWritten(error_code(errno, boost::system::system_category()));
    const std::size_t done = sent > 0 ? static_cast<std::size_t>(sent) : 0;
    if (done >= outgoing_.size())
        return OnWritten({});
    if (!Attach())
        return Close();
    Due(Clock::now() + server_.settings_.requestTimeout);
    asio::async_write(socket_, asio::buffer(outgoing_.data() + done, outgoing_.size() - done),
                      [self = shared_from_this()](error_code error, std::size_t) {
                          if (self->state_ == State::kWriting)
                              self->OnWritten(error);
                      });
}

void HttpConnection::OnWritten(error_code error) {
    if (error)
        return Close();
    if (!keepAlive_)
        return drain_ ? Linger() : Close();
    outgoing_ = std::string();
    if (holding_ && buffer_.size() == 0 && !server_.stopping_) {
        state_ = State::kIdle;
        return Due(Clock::now() + server_.settings_.idleTimeout);
    }
    WaitForRequest();
}

void HttpConnection::Linger() {
    state_ = State::kLingering;
    if (!Attach())
        return Close();
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    Due(Clock::now() + std::min(kLingerMost, server_.settings_.requestTimeout));
    buffer_.consume(buffer_.size());
    socket_.async_read_some(buffer_.prepare(512),
                            [self = shared_from_this()](error_code error, std::size_t) {
                                if (self->state_ != State::kLingering)
                                    return;
                                if (error)
                                    return self->Close();
                                self->Linger();
                            });
}

bool HttpConnection::Detach() {
    if (detached_)
        return true;
    error_code error;
    socket_.release(error);
    detached_ = !error;
    return detached_;
}

bool HttpConnection::Attach() {
    if (!detached_)
        return true;
    error_code error;
    socket_.assign(v6_ ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), fd_, error);
    if (error)
        return false;
    detached_ = false;
    return true;
}

void HttpConnection::Due(Clock::time_point at) {
    due_ = at;
    // A wait that ends first moves on to the new time when it ends.
    if (timerAt_ <= at)
        return;
    WaitTimer(at);
}

void HttpConnection::WaitTimer(Clock::time_point at) {
    const auto arming = ++armed_;
    timerAt_ = at;
    deadline_.expires_at(at);
    deadline_.async_wait([self = shared_from_this(), arming](error_code error) {
        if (arming != self->armed_)
            return;
        self->timerAt_ = Clock::time_point::max();
        if (error || self->state_ == State::kClosed || self->due_ == Clock::time_point::max())
            return;
        if (Clock::now() >= self->due_)
            return self->Close();
        self->WaitTimer(self->due_);
    });
}

void HttpConnection::Close() {
    if (state_ == State::kClosed)
        return;
    state_ = State::kClosed;
    ++armed_;
    if (detached_) {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        detached_ = false;
    }
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    deadline_.cancel();
    server_.Closed(*this);
}

}  // namespace backend
