#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rpc/context.h"
#include "rpc/error.h"
#include "rpc/value.h"
#include "util/expected.h"

namespace vantoro::rpc {

using ProcedureResult = Expected<Value, RpcError>;
// A procedure: its input is Undefined when the call sent none.
using Procedure = std::function<ProcedureResult(RequestContext&, const Value& input)>;

// Every procedure the service answers, by namespace and name.
class Registry {
 public:
  // Adds a procedure; a second procedure under the same path is a programming error.
  void add(std::string ns, std::string name, Procedure procedure);
  const Procedure* find(std::string_view ns, std::string_view name) const;
  // "namespace.name" of every procedure, sorted.
  std::vector<std::string> paths() const;

  // Runs a procedure, turning escaped exceptions into an internal error.
  ProcedureResult call(const Procedure& procedure, RequestContext& context,
                       const Value& input) const;

 private:
  std::map<std::string, Procedure, std::less<>> procedures_;
};

}  // namespace vantoro::rpc
