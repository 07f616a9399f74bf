#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "auth/crypto.h"
#include "db/connection.h"
#include "util/expected.h"

namespace vantoro::auth {

// The sample readers of the seeded catalogue who get a password for local runs: the first one,
// and a second one for trying the app as two people (another language, other interests).
inline constexpr std::string_view kSampleLoginUserId = "u-kofi";
inline constexpr std::string_view kSecondSampleLoginUserId = "u-halima";

struct SampleReader {
  std::string_view user_id;
  // The setting (environment variable) that holds the reader's password.
  std::string_view password_setting;
};

inline constexpr std::array<SampleReader, 2> kSampleReaders{{
    {kSampleLoginUserId, "VANTORO_SAMPLE_PASSWORD"},
    {kSecondSampleLoginUserId, "VANTORO_SECOND_SAMPLE_PASSWORD"},
}};

struct SampleLogin {
  std::string email;
  std::string password;
  bool generated = false;  // no password was configured: a random one was made
};

// Gives the sample reader `user_id` a password when that reader has none yet (a fresh or freshly
// upgraded database), and yields the login to show once. `password` is the configured one;
// without it a random password is made. Nothing when there is nothing to do (already done, or
// no such reader in this database). Only the argon2id hash is stored.
Expected<std::optional<SampleLogin>, std::string> seed_sample_login(
    db::Connection& db, std::string_view user_id, const std::optional<std::string>& password,
    PasswordCost cost, std::int64_t now);

}  // namespace vantoro::auth
