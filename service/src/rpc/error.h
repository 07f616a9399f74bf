#pragma once

#include <string>
#include <string_view>

#include "rpc/value.h"

namespace vantoro::rpc {

// The failure of a procedure call, sent as the error record
// {"defined", "code", "status", "message", "data"}.
struct RpcError {
  bool defined = false;  // declared by the procedure (true) or generic (false)
  std::string code;      // upper-case code, normally one of the status table's
  int status = 500;      // HTTP status, never 200..399
  std::string message;
  Value data;  // extra detail; left out of the record when undefined

  // A generic error for a status-table code with the given message (the table's default
  // message when empty).
  static RpcError of(std::string_view code, std::string message = {}, Value data = {});
  static RpcError bad_request(std::string message, Value data = {});
  static RpcError not_found(std::string message);
  static RpcError unauthorized(std::string message = {});
  static RpcError forbidden(std::string message = {}, Value data = {});
  static RpcError internal();
};

// HTTP status for a status-table code; 500 for codes the table does not carry.
int status_for_code(std::string_view code);
// Status-table code for an HTTP status; "MALFORMED_ERROR_RESPONSE" when no row carries it.
std::string_view code_for_status(int status);
// The table's default message for a code; the code itself when the table has no row for it.
std::string_view default_message(std::string_view code);

// The error record as a value, members in the order defined, code, status, message, data.
Value to_record(const RpcError& error);

}  // namespace vantoro::rpc
