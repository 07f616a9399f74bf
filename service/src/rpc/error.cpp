/*
 * Maps RPC error codes to HTTP statuses and default messages through one fixed table, and builds
 * error values from it. status_for_code, code_for_status and default_message each scan the table
 * linearly. RpcError::of uses the first and last of these to fill in status and message, and the
 * named constructors all go through of. to_record turns an error into the record value sent to
 * callers.
 */
#include "rpc/error.h"

#include <array>

namespace vantoro::rpc {

namespace {

struct StatusRow {
  std::string_view code;
  int status;
  std::string_view message;
};

// Each code and each status appears in exactly one row, so a lookup by either finds at most one
// row.
constexpr std::array<StatusRow, 19> kStatusTable{{
    {"BAD_REQUEST", 400, "Bad Request"},
    {"UNAUTHORIZED", 401, "Unauthorized"},
    {"FORBIDDEN", 403, "Forbidden"},
    {"NOT_FOUND", 404, "Not Found"},
    {"METHOD_NOT_SUPPORTED", 405, "Method Not Supported"},
    {"NOT_ACCEPTABLE", 406, "Not Acceptable"},
    {"TIMEOUT", 408, "Request Timeout"},
    {"CONFLICT", 409, "Conflict"},
    {"PRECONDITION_FAILED", 412, "Precondition Failed"},
    {"PAYLOAD_TOO_LARGE", 413, "Payload Too Large"},
    {"UNSUPPORTED_MEDIA_TYPE", 415, "Unsupported Media Type"},
    {"UNPROCESSABLE_CONTENT", 422, "Unprocessable Content"},
    {"TOO_MANY_REQUESTS", 429, "Too Many Requests"},
    {"CLIENT_CLOSED_REQUEST", 499, "Client Closed Request"},
    {"INTERNAL_SERVER_ERROR", 500, "Internal Server Error"},
    {"NOT_IMPLEMENTED", 501, "Not Implemented"},
    {"BAD_GATEWAY", 502, "Bad Gateway"},
    {"SERVICE_UNAVAILABLE", 503, "Service Unavailable"},
    {"GATEWAY_TIMEOUT", 504, "Gateway Timeout"},
}};

const StatusRow* row_for_code(std::string_view code) {
  for (const auto& row : kStatusTable) {
    if (row.code == code) return &row;
  }
  return nullptr;
}

}  // namespace

// Codes not in the table fall back to 500, so an error made with such a code is reported as a
// server error.
int status_for_code(std::string_view code) {
  const auto* row = row_for_code(code);
  return row != nullptr ? row->status : 500;
}

// 404 gives NOT_FOUND; a status with no row, such as 200 or 418, gives MALFORMED_ERROR_RESPONSE.
std::string_view code_for_status(int status) {
  for (const auto& row : kStatusTable) {
    if (row.status == status) return row.code;
  }
  return "MALFORMED_ERROR_RESPONSE";
}

std::string_view default_message(std::string_view code) {
  const auto* row = row_for_code(code);
  return row != nullptr ? row->message : code;
}

// An empty message takes the table's default, so of("NOT_FOUND") gives status 404 and message Not
// Found; defined stays false.
RpcError RpcError::of(std::string_view code, std::string message, Value data) {
  RpcError error;
  error.code = std::string(code);
  error.status = status_for_code(code);
  error.message = message.empty() ? std::string(default_message(code)) : std::move(message);
  error.data = std::move(data);
  return error;
}

RpcError RpcError::bad_request(std::string message, Value data) {
  return of("BAD_REQUEST", std::move(message), std::move(data));
}

RpcError RpcError::not_found(std::string message) { return of("NOT_FOUND", std::move(message)); }

RpcError RpcError::unauthorized(std::string message) {
  return of("UNAUTHORIZED", std::move(message));
}

RpcError RpcError::forbidden(std::string message, Value data) {
  return of("FORBIDDEN", std::move(message), std::move(data));
}

RpcError RpcError::internal() { return of("INTERNAL_SERVER_ERROR"); }

// The message falls back to the default again for errors not built through of, and data is left
// out when it is undefined.
Value to_record(const RpcError& error) {
  Object record;
  record.emplace_back("defined", error.defined);
  record.emplace_back("code", error.code);
  record.emplace_back("status", error.status);
  record.emplace_back(
      "message", error.message.empty() ? std::string(default_message(error.code)) : error.message);
  if (!error.data.is_undefined()) record.emplace_back("data", error.data);
  return Value(std::move(record));
}

}  // namespace vantoro::rpc
