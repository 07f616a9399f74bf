#pragma once

#include "rpc/registry.h"

namespace vantoro::procedures {

// One function per namespace; each file under procedures/ defines one.
void register_catalog(rpc::Registry& registry);
void register_compliance(rpc::Registry& registry);
void register_messaging(rpc::Registry& registry);
void register_profile(rpc::Registry& registry);
void register_settings(rpc::Registry& registry);

// Every namespace the service answers.
inline void register_all(rpc::Registry& registry) {
  register_catalog(registry);
  register_compliance(registry);
  register_messaging(registry);
  register_profile(registry);
  register_settings(registry);
}

}  // namespace vantoro::procedures
