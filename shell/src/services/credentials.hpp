// Protected per-user storage of the session token (the Secret Service on Linux).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace vantoro::services {

// Every callback runs exactly once, on some other thread, and always within the store's time
// limit: a call the credential service does not answer in time fails with an error.
class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual void lookup(std::function<void(Result<std::optional<std::string>>)> done) = 0;
  virtual void store(std::string secret, std::function<void(Status)> done) = 0;
  virtual void clear(std::function<void(Status)> done) = 0;
};

// The Secret Service through libsecret. `schema` names the item (the application identifier);
// calls run on a thread of their own, each bounded by `timeout`.
std::unique_ptr<SecretStore> make_secret_service_store(std::string schema,
                                                       std::chrono::milliseconds timeout);

}  // namespace vantoro::services
