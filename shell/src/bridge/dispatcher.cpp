/*
 * Stands between a page call and its handler, checking the permission list first, then the
 * registered handler, then the argument shape. Every refusal, and every exception derived from
 * std::exception, becomes a rejection of the call's reply.
 */
#include "bridge/dispatcher.hpp"

#include <exception>

#include "bridge/permissions.hpp"

namespace vantoro::bridge {

void Dispatcher::add(std::string op, Handler handler) {
  handlers_[std::move(op)] = std::move(handler);
}

bool Dispatcher::has(std::string_view op) const { return handlers_.find(op) != handlers_.end(); }

void Dispatcher::dispatch(Call call) const {
  // Checked before the handler lookup, so a registered but unlisted operation still reads as not
  // allowed.
  if (!is_permitted(call.op)) {
    call.reply.reject("operation \"" + call.op + "\" is not allowed");
    return;
  }
  auto it = handlers_.find(call.op);
  if (it == handlers_.end()) {
    call.reply.reject("operation \"" + call.op + "\" is not available");
    return;
  }
  // A call sent with args null is treated as one with no arguments.
  if (call.args.is_null()) call.args = Json::object();
  if (!call.args.is_object()) {
    call.reply.reject("invalid arguments for \"" + call.op + "\": expected an object");
    return;
  }
  try {
    it->second(call);
  } catch (const CallError& error) {
    call.reply.reject(error.what());
  } catch (const std::exception& error) {
    call.reply.reject("operation \"" + call.op + "\" failed: " + error.what());
  }
}

}  // namespace vantoro::bridge
