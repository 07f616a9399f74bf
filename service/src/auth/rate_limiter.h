#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>

namespace vantoro::auth {

// Counts attempts per key in a sliding window. Used on the network thread only.
class RateLimiter {
 public:
  RateLimiter(std::size_t max_attempts, std::int64_t window_ms)
      : max_attempts_(max_attempts), window_ms_(window_ms) {}

  // Milliseconds until the key may try again; 0 when it may now.
  std::int64_t wait_ms(const std::string& key, std::int64_t now);
  void record(const std::string& key, std::int64_t now);
  // Takes back the newest attempt of a key (one that turned out to succeed).
  void forget_last(const std::string& key);
  // Forgets every attempt of a key.
  void clear(const std::string& key) { attempts_.erase(key); }

 private:
  void prune(std::int64_t now);

  std::size_t max_attempts_;
  std::int64_t window_ms_;
  std::unordered_map<std::string, std::deque<std::int64_t>> attempts_;
  std::int64_t last_prune_ = 0;
};

}  // namespace vantoro::auth
