#pragma once

#include "rpc/registry.h"

namespace vantoro::procedures {

// One function per namespace; each file under procedures/ defines one.
void register_catalog(rpc::Registry& registry);

// Every namespace the service answers.
inline void register_all(rpc::Registry& registry) { register_catalog(registry); }

}  // namespace vantoro::procedures
