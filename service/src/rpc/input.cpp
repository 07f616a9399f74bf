/*
 * Validation helpers that turn bad procedure input into BAD_REQUEST errors. input_record first
 * checks that the input is a record, and required_text then reads one text member of it, reporting
 * any failure through invalid_input with the member's name.
 */
#include "rpc/input.h"

namespace vantoro::rpc {

// Member name with problem is required gives the message Invalid input: name is required, and data
// holding issues with path [name] and message is required.
RpcError invalid_input(std::string_view member, std::string_view problem) {
  Value issue = Value::record({
      {"path", Array{Value(member)}},
      {"message", Value(problem)},
  });
  std::string message = "Invalid input: ";
  message.append(member).append(" ").append(problem);
  return RpcError::bad_request(std::move(message), Value::record({{"issues", Array{issue}}}));
}

Expected<const Value*, RpcError> input_record(const Value& input) {
  if (input.is_undefined()) {
    return unexpected(RpcError::bad_request("Invalid input: this procedure needs an input record"));
  }
  if (!input.is<Object>())
    return unexpected(RpcError::bad_request("Invalid input: expected a record"));
  return &input;
}

// Checks run in the order presence, kind, emptiness, length, so a null member reports must be
// text. Length counts bytes, not characters: é counts as two.
Expected<std::string, RpcError> required_text(const Value& record, std::string_view member,
                                              std::size_t max_length) {
  const Value* value = record.find(member);
  if (value == nullptr || value->is_undefined()) {
    return unexpected(invalid_input(member, "is required"));
  }
  const auto* text = value->get_if<std::string>();
  if (text == nullptr) return unexpected(invalid_input(member, "must be text"));
  if (text->empty()) return unexpected(invalid_input(member, "must not be empty"));
  if (text->size() > max_length) {
    return unexpected(
        invalid_input(member, "must be at most " + std::to_string(max_length) + " bytes long"));
  }
  return *text;
}

}  // namespace vantoro::rpc
