/*
 * Keeps procedures keyed by namespace and name, reads bearer tokens from authorization header
 * values, and runs procedures with exceptions turned into internal errors. add and find build the
 * same dotted key, so a procedure is found under the namespace and name it was added with, and
 * paths lists those keys.
 */
#include "rpc/registry.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace vantoro::rpc {

namespace {
// Namespace user and name get give the key user.get.
std::string key(std::string_view ns, std::string_view name) {
  std::string k;
  k.reserve(ns.size() + name.size() + 1);
  k.append(ns).push_back('.');
  k.append(name);
  return k;
}
}  // namespace

// Spaces and tabs around the value are trimmed, the scheme matches in any case, and it must be
// followed by a space. Extra spaces before the token are skipped, so a value with spaces around
// and between Bearer and abc gives abc. A tab after the scheme fails, and a bare Bearer is too
// short.
std::optional<std::string> parse_bearer(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  constexpr std::string_view kScheme = "bearer";
  if (value.size() <= kScheme.size() + 1) return std::nullopt;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(value[i])) != kScheme[i]) return std::nullopt;
  }
  if (value[kScheme.size()] != ' ') return std::nullopt;
  auto token = value.substr(kScheme.size() + 1);
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

// A second add with the same namespace and name throws logic_error naming the key.
void Registry::add(std::string ns, std::string name, Procedure procedure) {
  auto [it, inserted] = procedures_.emplace(key(ns, name), std::move(procedure));
  if (!inserted) throw std::logic_error("procedure registered twice: " + it->first);
}

const Procedure* Registry::find(std::string_view ns, std::string_view name) const {
  auto it = procedures_.find(key(ns, name));
  return it == procedures_.end() ? nullptr : &it->second;
}

std::vector<std::string> Registry::paths() const {
  std::vector<std::string> out;
  out.reserve(procedures_.size());
  for (const auto& [path, procedure] : procedures_) out.push_back(path);
  return out;
}

// Only exceptions derived from std::exception are caught; their text goes to stderr and the caller
// gets INTERNAL_SERVER_ERROR with its default message, not the exception text.
ProcedureResult Registry::call(const Procedure& procedure, RequestContext& context,
                               const Value& input) const {
  try {
    return procedure(context, input);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vantoro-service: procedure failed: %s\n", e.what());
    return unexpected(RpcError::internal());
  }
}

}  // namespace vantoro::rpc
