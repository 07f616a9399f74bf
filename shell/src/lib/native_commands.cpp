#include "lib/native_commands.hpp"

namespace vantoro {

// Every native command the interface can call is registered here, by exact name. A handler
// checks its arguments with the Call accessors (which reject the call with a text naming the
// argument and the command) and completes `call.reply` now or later from any thread.
void register_native_commands(bridge::Dispatcher& dispatcher, CommandContext& context) {
  (void)dispatcher;
  (void)context;
}

}  // namespace vantoro
