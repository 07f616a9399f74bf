/*
 * Keeps, per event name, the set of listener ids the page registered through event.listen. It
 * evaluates the page-side __emit only for names with at least one id, so events nobody listens to
 * cost no script evaluation. The operations run on the main loop, and emit posts there from other
 * threads before it touches the map.
 */
#include "bridge/events.hpp"

#include "bridge/channel.hpp"

namespace vantoro::bridge {

namespace {

std::string event_name(const Call& call) {
  auto name = call.string("event");
  // The empty name is refused here, since the string check alone accepts it.
  if (name.empty()) call.invalid("event", "a non-empty event name");
  return name;
}

}  // namespace

EventHub::EventHub(std::shared_ptr<PageLink> page, std::string window_label)
    : page_(std::move(page)), window_label_(std::move(window_label)) {}

void EventHub::register_operations(Dispatcher& dispatcher) {
  dispatcher.add("event.listen", [this](Call& call) {
    auto event = event_name(call);
    // Ids come from one counter across all events and are not reset by page_replaced, so this hub
    // never hands out the same id twice.
    auto id = next_id_++;
    listeners_[event].insert(id);
    call.reply.resolve(id);
  });
  dispatcher.add("event.unlisten", [this](Call& call) {
    auto event = event_name(call);
    auto id = call.non_negative_integer("id");
    if (auto it = listeners_.find(event); it != listeners_.end()) {
      it->second.erase(id);
      // Empty sets are removed so that has_listeners finds no entry for an event with no ids left.
      // An unknown id still resolves.
      if (it->second.empty()) listeners_.erase(it);
    }
    call.reply.resolve(nullptr);
  });
  dispatcher.add("event.emit", [this](Call& call) {
    auto event = event_name(call);
    auto payload = call.args.contains("payload") ? call.args["payload"] : Json(nullptr);
    deliver(event, payload);
    call.reply.resolve(nullptr);
  });
  dispatcher.add("event.emit_to", [this](Call& call) {
    auto target = call.string("target");
    auto event = event_name(call);
    auto payload = call.args.contains("payload") ? call.args["payload"] : Json(nullptr);
    // The main window is the only target; events for any other target reach nobody.
    if (target == window_label_) deliver(event, payload);
    call.reply.resolve(nullptr);
  });
}

void EventHub::emit(std::string event, nlohmann::json payload) {
  page_->post(
      [this, event = std::move(event), payload = std::move(payload)] { deliver(event, payload); });
}

void EventHub::page_replaced() { listeners_.clear(); }

bool EventHub::has_listeners(const std::string& event) const {
  auto it = listeners_.find(event);
  return it != listeners_.end() && !it->second.empty();
}

void EventHub::deliver(const std::string& event, const nlohmann::json& payload) {
  if (!has_listeners(event)) return;
  page_->evaluate(page_->page_generation(),
                  page_call_script("__emit", nlohmann::json::array({event, payload})));
}

}  // namespace vantoro::bridge
