#pragma once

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

struct Response {
  int status = 200;
  std::vector<Header> headers;
  std::string body;

  void set_header(std::string name, std::string value) {
    for (auto& h : headers) {
      if (h.name == name) {
        h.value = std::move(value);
        return;
      }
    }
    headers.push_back({std::move(name), std::move(value)});
  }
  std::string_view header(std::string_view name) const {
    for (const auto& h : headers) {
      if (h.name == name) return h.value;
    }
    return {};
  }
};

// Why the transport refused a request before it reached the handler.
enum class Rejection {
  kBodyTooLarge,    // 413
  kHeaderTooLarge,  // 431
  kMalformed,       // 400
};

// Answers requests; called on the network thread, one request at a time.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual Response handle(const Request& request) = 0;
  // The answer to a request the transport refused; `request` holds what was read of it (its
  // headers, when they were complete).
  virtual Response reject(Rejection why, const Request& request) = 0;
};

}  // namespace vantoro::http
