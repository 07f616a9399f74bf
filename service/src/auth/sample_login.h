#pragma once

#include <optional>
#include <string>

#include "auth/crypto.h"
#include "db/connection.h"
#include "util/expected.h"

namespace vantoro::auth {

// The sample reader of the seeded catalogue, who gets a password for local runs.
inline constexpr std::string_view kSampleLoginUserId = "u-kofi";

struct SampleLogin {
  std::string email;
  std::string password;
  bool generated = false;  // no password was configured: a random one was made
};

// Gives the sample reader a password when nobody has one yet (a fresh or freshly upgraded
// database), and yields the login to show once. `password` is the configured one; without it a
// random password is made. Nothing when there is nothing to do (already done, or no sample
// reader in this database). Only the argon2id hash is stored.
Expected<std::optional<SampleLogin>, std::string> seed_sample_login(
    db::Connection& db, const std::optional<std::string>& password, PasswordCost cost,
    std::int64_t now);

}  // namespace vantoro::auth
