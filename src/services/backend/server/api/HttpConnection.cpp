#include "services/backend/server/api/HttpConnection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>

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

HttpConnection::HttpConnection(HttpServer& server, HttpServer::IoThread& io,
                               asio::ip::tcp::socket socket)
    : server_(server), io_(io), socket_(std::move(socket)), deadline_(io.context) {}

void HttpConnection::Start() {
    entry_ = io_.open.insert(io_.open.end(), this);
    registered_ = true;
    error_code ignored;
    remoteAddress_ = socket_.remote_endpoint(ignored).address().to_string();
    WaitForRequest();
}

void HttpConnection::Refuse() {
    refused_ = true;
    drain_ = true;
    Answer(server_.onError_(503, ""), false);
}

void HttpConnection::Shutdown() {
    if (state_ == State::kIdle || state_ == State::kReading || state_ == State::kLingering)
        Close();
}

void HttpConnection::WaitForRequest() {
    if (server_.stopping_)
        return Close();
    // Pipelined: the next request is already here.
    if (buffer_.size() > 0)
        return ReadHeader();
    state_ = State::kIdle;
    Arm(server_.settings_.idleTimeout);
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
    Arm(server_.settings_.requestTimeout);
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.settings_.headerLimit));
    parser_->body_limit(server_.settings_.bodyLimit);
    path_.clear();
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
    ++armed_;
    deadline_.cancel();
    auto& message = parser_->get();
    version_ = message.version();
    const bool keepAlive = message.keep_alive();
    HttpRequest request;
    request.method = Text(message.method_string());
    const auto target = Text(message.target());
    const auto question = target.find('?');
    request.path = path_;
    if (question != std::string::npos)
        request.query = target.substr(question + 1);
    request.headers.reserve(8);
    for (const auto& field : message)
        request.headers.emplace_back(Text(field.name_string()), Text(field.value()));
    request.body = std::move(message.body());
    request.remoteAddress = remoteAddress_;
    parser_.reset();
    server_.Work([self = shared_from_this(), request = std::move(request), keepAlive]() mutable {
        HttpResponse response;
        try {
            self->server_.onRequest_(request, response);
        } catch (...) {
            response = self->server_.onError_(500, request.path);
        }
        const bool keep = keepAlive && !self->server_.stopping_;
        std::string answer = Compose(response, keep, self->version_);
        // While a worker has the request nothing else touches the socket, so the worker sends
        // the answer itself: the client has it without waiting for the I/O thread to wake.
        const auto sent = ::send(self->socket_.native_handle(), answer.data(), answer.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        const std::size_t done = sent > 0 ? static_cast<std::size_t>(sent) : 0;
        asio::post(self->io_.context, [self, answer = std::move(answer), done, keep]() mutable {
            self->Send(std::move(answer), done, keep);
        });
    });
}

void HttpConnection::Answer(HttpResponse response, bool keepAlive) {
    const bool keep = keepAlive && !server_.stopping_;
    Send(Compose(response, keep, version_), 0, keep);
}

void HttpConnection::Send(std::string answer, std::size_t sent, bool keepAlive) {
    if (state_ == State::kClosed)
        return;
    state_ = State::kWriting;
    keepAlive_ = keepAlive;
    outgoing_ = std::move(answer);
    if (sent >= outgoing_.size())
        return OnWritten({});
    Arm(server_.settings_.requestTimeout);
    asio::async_write(socket_, asio::buffer(outgoing_.data() + sent, outgoing_.size() - sent),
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
    Arm(std::min(kLingerMost, server_.settings_.requestTimeout));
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

void HttpConnection::Arm(std::chrono::milliseconds timeout) {
    const auto arming = ++armed_;
    deadline_.expires_after(timeout);
    deadline_.async_wait([self = shared_from_this(), arming](error_code error) {
        if (!error && arming == self->armed_)
            self->Close();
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
    if (registered_) {
        io_.open.erase(entry_);
        registered_ = false;
    }
    server_.Closed(*this);
}

}  // namespace backend
