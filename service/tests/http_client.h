#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantoro::testing {

struct HttpReply {
  int status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
  bool keep_alive = false;
};

// A blocking HTTP/1.1 client on 127.0.0.1 that can send several requests on one connection.
class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpReply send(const std::string& method, const std::string& target, const std::string& body,
                 const std::vector<std::pair<std::string, std::string>>& headers = {});
  // Writes raw bytes and reads one answer.
  HttpReply send_raw(const std::string& bytes);
  // True when the server has closed the connection (reads end of stream within the timeout).
  bool wait_closed(int timeout_ms);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace vantoro::testing
