// The program's own native commands, registered with the dispatcher at start-up.
#pragma once

#include "bridge/dispatcher.hpp"
#include "bridge/worker_pool.hpp"

namespace vantoro {

struct CommandContext {
  bridge::WorkerPool& blocking;  // pool for blocking work; complete the call's Reply from there
};

void register_native_commands(bridge::Dispatcher& dispatcher, CommandContext& context);

}  // namespace vantoro
