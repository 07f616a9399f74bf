#include "http_client.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <cctype>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace vantoro::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;

struct HttpClient::Impl {
  asio::io_context io;
  beast::tcp_stream stream{io};
  beast::flat_buffer buffer;

  // Runs the queued operation for at most `timeout`; its error, or timed_out.
  beast::error_code run(std::chrono::milliseconds timeout, const beast::error_code& result,
                        const bool& done) {
    io.restart();
    io.run_for(timeout);
    if (!done) {
      stream.cancel();
      io.restart();
      io.run();
      return beast::error::timeout;
    }
    return result;
  }

  HttpReply read_reply() {
    bhttp::response_parser<bhttp::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    beast::error_code result;
    bool done = false;
    bhttp::async_read(stream, buffer, parser, [&](beast::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    if (auto ec = run(std::chrono::seconds(10), result, done)) {
      throw std::runtime_error("reading the answer failed: " + ec.message());
    }
    auto& message = parser.get();
    HttpReply reply;
    reply.status = static_cast<int>(message.result_int());
    for (const auto& field : message) {
      std::string name(field.name_string());
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      reply.headers[name] = std::string(field.value());
    }
    reply.body = message.body();
    reply.keep_alive = message.keep_alive();
    return reply;
  }

  void write(const std::string& bytes) {
    beast::error_code result;
    bool done = false;
    asio::async_write(stream, asio::buffer(bytes), [&](beast::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    if (auto ec = run(std::chrono::seconds(10), result, done)) {
      throw std::runtime_error("sending the request failed: " + ec.message());
    }
  }
};

HttpClient::HttpClient(std::uint16_t port) : impl_(new Impl) {
  impl_->stream.socket().connect(
      asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
}

HttpClient::~HttpClient() { delete impl_; }

HttpReply HttpClient::send(const std::string& method, const std::string& target,
                           const std::string& body,
                           const std::vector<std::pair<std::string, std::string>>& headers) {
  bhttp::request<bhttp::string_body> request{bhttp::string_to_verb(method), target, 11};
  request.set(bhttp::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) request.set(name, value);
  request.body() = body;
  request.keep_alive(true);
  request.prepare_payload();
  std::ostringstream text;
  text << request;
  impl_->write(text.str());
  return impl_->read_reply();
}

HttpReply HttpClient::send_raw(const std::string& bytes) {
  impl_->write(bytes);
  return impl_->read_reply();
}

bool HttpClient::wait_closed(int timeout_ms) {
  char byte;
  beast::error_code result;
  bool done = false;
  impl_->stream.async_read_some(asio::buffer(&byte, 1), [&](beast::error_code ec, std::size_t) {
    result = ec;
    done = true;
  });
  auto ec = impl_->run(std::chrono::milliseconds(timeout_ms), result, done);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

}  // namespace vantoro::testing
