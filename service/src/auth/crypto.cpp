/*
 * Wraps libsodium for the sign-in code: random tokens and SHA-256 digests rendered as unpadded
 * base64url or lower-case hex, a comparison whose timing depends only on the lengths, and argon2id
 * password hashing. init_crypto has to succeed before the other functions run, because libsodium
 * needs sodium_init before its random and hashing calls. random_token and sha256_base64url both
 * encode through base64url. The two sha256 renderings share one private digest helper.
 */
#include "auth/crypto.h"

#include <sodium.h>

#include <array>

namespace vantoro::auth {

bool init_crypto() { return sodium_init() >= 0; }

std::string base64url(std::string_view bytes) {
  // Empty input returns an empty string before any buffer is sized.
  if (bytes.empty()) return {};
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                  '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // sodium_base64_encoded_len counts a terminating NUL. Cutting at the first NUL leaves only the
  // text: 32 bytes give a 44-byte buffer and 43 characters.
  out.resize(out.find('\0'));
  return out;
}

// An empty text passes, because no character fails the test.
bool is_base64url(std::string_view text) {
  for (char c : text) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string random_token(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  auto token = base64url(raw);
  // The raw random bytes are wiped once encoded, so only the token text remains.
  sodium_memzero(raw.data(), raw.size());
  return token;
}

namespace {
std::array<unsigned char, crypto_hash_sha256_BYTES> sha256(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size());
  return digest;
}
}  // namespace

std::string sha256_hex(std::string_view text) {
  const auto digest = sha256(text);
  // The buffer holds two hex digits per byte plus the NUL that sodium_bin2hex writes. pop_back
  // drops that NUL, leaving 64 characters.
  std::string hex(digest.size() * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  hex.pop_back();
  return hex;
}

std::string sha256_base64url(std::string_view text) {
  const auto digest = sha256(text);
  return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Unequal lengths return early, so only the length affects timing. Two empty views are equal
  // without calling sodium_memcmp.
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

PasswordCost PasswordCost::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

Expected<std::string, std::string> hash_password(std::string_view password, PasswordCost cost) {
  // crypto_pwhash_STRBYTES is large enough for the encoded hash and its terminator. The result is
  // read back as a C string.
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost.ops,
                            cost.memory_bytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return unexpected(std::string("hashing the password ran out of memory"));
  }
  return std::string(out.data());
}

bool verify_password(std::string_view encoded_hash, std::string_view password) {
  const std::string hash(encoded_hash);  // needs a terminated string
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace vantoro::auth
