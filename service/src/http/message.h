#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vantoro::http {

struct Header {
  std::string name;  // lower case
  std::string value;
};

// An HTTP request as the service's handlers see it, independent of the network library.
struct Request {
  std::string method;  // upper case: GET, POST, OPTIONS, …
  std::string target;  // path and query as sent
  std::vector<Header> headers;
  std::string body;
  std::string remote_address;  // the peer's IP address, when the transport knows it

  // The first value of a header (name in lower case), or empty.
  std::string_view header(std::string_view name) const {
    for (const auto& h : headers) {
      if (h.name == name) return h.value;
    }
    return {};
  }
  bool has_header(std::string_view name) const {
    for (const auto& h : headers) {
      if (h.name == name) return true;
    }
    return false;
  }
};

struct Deferred;

struct Response {
  int status = 200;
  std::vector<Header> headers;  // a name may repeat (set-cookie) when added with add_header
  std::string body;
  // Set when the answer has to wait for slow work (password hashing): the transport runs it
  // and sends what it finishes with instead of this response.
  std::shared_ptr<Deferred> deferred;

  void set_header(std::string name, std::string value) {
    for (auto& h : headers) {
      if (h.name == name) {
        h.value = std::move(value);
        return;
      }
    }
    headers.push_back({std::move(name), std::move(value)});
  }
  void add_header(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
  }
  std::string_view header(std::string_view name) const {
    for (const auto& h : headers) {
      if (h.name == name) return h.value;
    }
    return {};
  }
};

// Slow work an answer waits for. `work` runs on a worker thread and must not touch the
// database or anything else of the network threads; `finish` then runs on the network thread
// of the request's connection and makes the answer (which may itself be deferred again).
struct Deferred {
  std::function<void()> work;
  std::function<Response()> finish;
};

// Why the transport refused a request before it reached the handler.
enum class Rejection {
  kBodyTooLarge,    // 413
  kHeaderTooLarge,  // 431
  kMalformed,       // 400
};

// Answers requests; called on every network thread at once (one request at a time per
// connection), so an implementation guards whatever its calls share.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual Response handle(const Request& request) = 0;
  // The answer to a request the transport refused; `request` holds what was read of it (its
  // headers, when they were complete).
  virtual Response reject(Rejection why, const Request& request) = 0;
};

}  // namespace vantoro::http
