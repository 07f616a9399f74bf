// libFuzzer target for what the sign-in listener does with the bytes of one receive: lossy
// UTF-8 decoding, first-line and field splitting, and the choice of answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "callback_request.hpp"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantoro::sign_in_listener;
  const std::string_view received(reinterpret_cast<const char*>(data), size);

  // Decoding yields valid UTF-8, so decoding again changes nothing.
  const std::string text = decode_utf8_lossy(received);
  check(decode_utf8_lossy(text) == text);

  if (const auto query = callback_query(received)) {
    // The query is a piece of the first line of the decoded request.
    const std::string_view first_line = std::string_view(text).substr(0, text.find('\n'));
    check(first_line.find(*query) != std::string_view::npos);
    check(query->find('\n') == std::string::npos);
    const std::string& answer = answer_for(*query);
    check(&answer == &success_answer() || &answer == &failure_answer());
    check(is_failure_query(*query) == (&answer == &failure_answer()));
  }
  return 0;
}
