// The `store.*` operations of the bridge over the one store file.
#pragma once

#include "bridge/dispatcher.hpp"
#include "services/store.hpp"

namespace vantoro::services {

void register_store_service(bridge::Dispatcher& dispatcher, Store& store);

}  // namespace vantoro::services
