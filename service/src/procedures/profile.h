#pragma once

#include <string>
#include <string_view>

namespace vantoro::procedures {

// Usernames are 3 to 20 of a–z, 0–9 and '_', compared and stored in lower case.
inline constexpr std::size_t kUsernameMinLength = 3;
inline constexpr std::size_t kUsernameMaxLength = 20;

// The letters and digits of a person's name (UTF-8) as username characters: ASCII letters
// lower-cased, accented and hooked Latin letters folded to their base letter (é → e, ọ → o,
// ƙ → k), everything else (spaces, punctuation, other scripts) left out; at most
// kUsernameMaxLength characters.
std::string username_base(std::string_view name);

}  // namespace vantoro::procedures
