/*
 * Throttles attempts per key over a sliding window of `window_ms_`. Callers ask `wait_ms` before
 * an attempt, call `record` after it, and may take back a successful one with `forget_last`. Each
 * key holds a deque of attempt times, oldest first.
 */
#include "auth/rate_limiter.h"

namespace vantoro::auth {

std::int64_t RateLimiter::wait_ms(const std::string& key, std::int64_t now) {
  prune(now);
  auto it = attempts_.find(key);
  if (it == attempts_.end()) return 0;
  auto& times = it->second;
  while (!times.empty() && times.front() <= now - window_ms_) times.pop_front();
  if (times.size() < max_attempts_) return 0;
  // The oldest attempt that still counts leaves the window first.
  return times[times.size() - max_attempts_] + window_ms_ - now;
}

void RateLimiter::record(const std::string& key, std::int64_t now) {
  attempts_[key].push_back(now);
}

void RateLimiter::forget_last(const std::string& key) {
  auto it = attempts_.find(key);
  if (it == attempts_.end()) return;
  if (!it->second.empty()) it->second.pop_back();
  if (it->second.empty()) attempts_.erase(it);
}

void RateLimiter::prune(std::int64_t now) {
  // Sweeps at most once per window, so most calls skip the map scan.
  if (now - last_prune_ < window_ms_) return;
  last_prune_ = now;
  for (auto it = attempts_.begin(); it != attempts_.end();) {
    // A key goes once even its newest time is out of the window.
    if (it->second.empty() || it->second.back() <= now - window_ms_) {
      it = attempts_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace vantoro::auth
