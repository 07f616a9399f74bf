#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/expected.h"

namespace vantoro::auth {

// Makes libsodium ready; safe to call more than once. False when it cannot start.
bool init_crypto();

// `bytes` random bytes as base64url text without padding (32 bytes give 43 characters).
std::string random_token(std::size_t bytes = 32);

// Base64url without padding.
std::string base64url(std::string_view bytes);
// True when `text` is made only of the base64url alphabet (no padding).
bool is_base64url(std::string_view text);

// SHA-256 of `text`, as lower-case hex (how tokens are stored) and as base64url (the
// proof-key challenge).
std::string sha256_hex(std::string_view text);
std::string sha256_base64url(std::string_view text);

// Compares two texts in time that depends only on their lengths.
bool constant_time_equal(std::string_view a, std::string_view b);

// Cost of the argon2id password hash. The defaults are libsodium's interactive limits; tests
// use the minimum so that they stay fast.
struct PasswordCost {
  unsigned long long ops;
  std::size_t memory_bytes;
  static PasswordCost interactive();
  static PasswordCost minimum();
};

// The argon2id hash of a password in the encoded form that carries its salt and cost.
Expected<std::string, std::string> hash_password(std::string_view password, PasswordCost cost);
// True when `password` matches an encoded hash made by hash_password.
bool verify_password(std::string_view encoded_hash, std::string_view password);

}  // namespace vantoro::auth
