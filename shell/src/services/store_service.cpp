/*
 * Registers the `store.*` bridge operations over one Store, sending each call either to the
 * in-memory document or, for the token key, to the store's asynchronous credential-storage
 * methods. Plain keys are answered before the handler returns. Token reads and writes answer
 * later, from a completion that holds its own copy of the reply. The listing operations read
 * `document()` directly, so the token never appears in them. Every handler captures the store by
 * reference, so the store must outlive the registered handlers.
 */
#include "services/store_service.hpp"

namespace vantoro::services {

namespace {

using bridge::Call;
using bridge::Reply;

// An exact comparison with the one key that never goes into the document.
bool is_token(const std::string& key) { return key == Store::kTokenKey; }

std::string key_of(const Call& call) { return call.string("key"); }

// Shared by the token write completions. A null `value` makes a successful write resolve to null.
void answer(const Reply& reply, const Status& status, Json value = nullptr) {
  if (status.ok()) {
    reply.resolve(std::move(value));
  } else {
    reply.reject(status.error());
  }
}

}  // namespace

void register_store_service(bridge::Dispatcher& dispatcher, Store& store) {
  // The store is read once at start-up; opening it from the page shares that one handle.
  dispatcher.add("store.load", [](Call& call) { call.reply.resolve(nullptr); });

  dispatcher.add("store.get", [&store](Call& call) {
    auto key = key_of(call);
    if (!is_token(key)) {
      call.reply.resolve(store.get(key).value_or(nullptr));
      return;
    }
    // The reply is copied into the completion because `get_token` may answer after this handler
    // has returned. A found token resolves as a string and an absent one as null, so reading the
    // token looks the same as reading a missing key.
    store.get_token([reply = call.reply](Result<std::optional<std::string>> token) {
      if (!token.ok()) return reply.reject(token.error());
      reply.resolve(token.value() ? Json(*token.value()) : Json(nullptr));
    });
  });

  dispatcher.add("store.has", [&store](Call& call) {
    auto key = key_of(call);
    if (!is_token(key)) {
      call.reply.resolve(store.has(key));
      return;
    }
    store.get_token([reply = call.reply](Result<std::optional<std::string>> token) {
      if (!token.ok()) return reply.reject(token.error());
      // A failed lookup rejects rather than answering false. True means only that credential
      // storage or memory holds a value.
      reply.resolve(token.value().has_value());
    });
  });

  dispatcher.add("store.set", [&store](Call& call) {
    auto key = key_of(call);
    // The check is for presence, not for null, so an explicit null passes. For a plain key it is
    // stored as null; for the token it means delete.
    if (!call.args.contains("value")) {
      throw bridge::CallError(
          "missing argument \"value\" for \"store.set\": expected a JSON value");
    }
    auto value = call.args["value"];
    if (!is_token(key)) {
      store.set(key, std::move(value));
      call.reply.resolve(nullptr);
      return;
    }
    if (value.is_null()) {
      store.delete_token([reply = call.reply](Status status) { answer(reply, status); });
      return;
    }
    if (!value.is_string()) call.invalid("value", "a string for \"auth.bearerToken\"");
    store.set_token(value.get<std::string>(),
                    [reply = call.reply](Status status) { answer(reply, status); });
  });

  dispatcher.add("store.delete", [&store](Call& call) {
    auto key = key_of(call);
    if (!is_token(key)) {
      // Resolves whether the key existed, as `Store::remove` reports it.
      call.reply.resolve(store.remove(key));
      return;
    }
    // Resolves true on every successful clear, because whether a token was held is not known here.
    store.delete_token([reply = call.reply](Status status) { answer(reply, status, true); });
  });

  auto clear = [&store](Call& call) {
    store.clear([reply = call.reply](Status status) { answer(reply, status); });
  };
  dispatcher.add("store.clear", clear);
  // The store has no defaults, so a reset empties it like clear.
  dispatcher.add("store.reset", clear);

  dispatcher.add("store.keys", [&store](Call& call) {
    Json keys = Json::array();
    // The default nlohmann::json object keeps its keys sorted, so keys, values and entries come
    // out in the same key order.
    for (const auto& item : store.document().items()) keys.push_back(item.key());
    call.reply.resolve(std::move(keys));
  });
  dispatcher.add("store.values", [&store](Call& call) {
    Json values = Json::array();
    for (const auto& item : store.document().items()) values.push_back(item.value());
    call.reply.resolve(std::move(values));
  });
  dispatcher.add("store.entries", [&store](Call& call) {
    Json entries = Json::array();
    for (const auto& item : store.document().items()) {
      entries.push_back(Json::array({item.key(), item.value()}));
    }
    call.reply.resolve(std::move(entries));
  });
  dispatcher.add("store.length",
                 [&store](Call& call) { call.reply.resolve(store.document().size()); });
  dispatcher.add("store.reload", [&store](Call& call) {
    // Blocks until the saves already requested are written, then throws away unsaved changes.
    store.reload();
    call.reply.resolve(nullptr);
  });
  dispatcher.add("store.save", [&store](Call& call) {
    // Because a completion is passed, a failure reaches this caller as a rejection instead of
    // going to the store's `on_save_failed` reporter.
    store.save([reply = call.reply](Status status) { answer(reply, status); });
  });
}

}  // namespace vantoro::services
