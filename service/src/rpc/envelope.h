#pragma once

#include <string>

#include "rpc/value.h"
#include "util/expected.h"

namespace vantoro::rpc {

// Meta type codes of the value envelope.
enum class MetaCode : int {
  kBigInt = 0,
  kDateTime = 1,
  kNaN = 2,
  kMissing = 3,
  kUrl = 4,
  kRegExp = 5,
  kSet = 6,
  kMap = 7,
};

struct DecodeError {
  std::string message;
};

// Encodes a value as {"json": …, "meta": […]}: "meta" only when something was replaced,
// "json" only when there is a value (a missing root value encodes as {}).
Json encode_envelope(const Value& value);

// The envelope of a value as JSON text, written straight from the value: the same text as
// encode_envelope(value).dump() with invalid UTF-8 replaced by U+FFFD, without building the
// JSON tree first. Answers are written with this.
std::string write_envelope(const Value& value);

// Decodes an envelope: takes "json" (absent means no value) and applies every meta entry in
// list order. Malformed envelopes fail with a message starting "Invalid value envelope"; a meta
// path through a member that is not there fails with the security error text.
Expected<Value, DecodeError> decode_envelope(const Json& envelope);

// True when the text is an absolute URL the codec accepts as a URL value.
bool is_valid_url(std::string_view text);

}  // namespace vantoro::rpc
