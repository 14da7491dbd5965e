#include "services/backend/server/api/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

namespace backend {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

std::string Text(boost::beast::string_view view) {
    return std::string(view.data(), view.size());
}

constexpr std::chrono::milliseconds kLingerMost{1000};

// The socket does not block: a read or write that cannot go on at once says so with this.
bool WouldBlock(error_code error) {
    return error == asio::error::would_block || error == asio::error::try_again;
}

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
    remoteAddress_ = socket_.remote_endpoint(ignored).address().to_string();
    // Reads take what has arrived and writes what the socket takes, without waiting; only what
    // is left waits on the loop.
    socket_.non_blocking(true, ignored);
    WaitForRequest();
}

void HttpConnection::Refuse() {
    refused_ = true;
    drain_ = true;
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
    http::read_header(socket_, buffer_, *parser_, error);
    if (!WouldBlock(error))
        return OnHeader(error);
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
    http::read(socket_, buffer_, *parser_, error);
    if (!WouldBlock(error))
        return error ? Failed(error) : Dispatch();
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
    // With a turn free, this thread works on the request itself; otherwise the turn comes to
    // the connection when one ends.
    if (server_.TakeTurn(shared_from_this()))
        Work();
}

void HttpConnection::Work() {
    HttpResponse response;
    try {
        server_.onRequest_(request_, response);
    } catch (...) {
        response = server_.onError_(500, request_.path);
    }
    request_ = HttpRequest();
    const bool keep = requestKeepAlive_ && !server_.stopping_;
    std::string answer = Compose(response, keep, version_);
    server_.EndTurn();
    Send(std::move(answer), keep);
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
    error_code error;
    const std::size_t sent = socket_.write_some(asio::buffer(outgoing_), error);
    if (error && !WouldBlock(error))
        return OnWritten(error);
    const std::size_t done = error ? 0 : sent;
    if (done >= outgoing_.size())
        return OnWritten({});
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
    WaitForRequest();
}

void HttpConnection::Linger() {
    state_ = State::kLingering;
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
    error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    deadline_.cancel();
    server_.Closed(*this);
}

}  // namespace backend
