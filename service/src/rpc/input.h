#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "rpc/error.h"
#include "rpc/value.h"
#include "util/expected.h"

namespace vantoro::rpc {

// BAD_REQUEST for input that fails validation: the message names the member, and data holds
// {"issues": [{"path": [member], "message": …}]}.
RpcError invalid_input(std::string_view member, std::string_view problem);

// The input as a record; BAD_REQUEST when the call sent no input or something else.
Expected<const Value*, RpcError> input_record(const Value& input);

// A text member that is present, non-empty and at most max_length bytes long.
Expected<std::string, RpcError> required_text(const Value& record, std::string_view member,
                                              std::size_t max_length = 256);

}  // namespace vantoro::rpc
