// The messaging namespace. Direct messages are not stored by this service yet, so only the
// unread total of the navigation rail is answered, and it is honest about that: it counts from
// the conversation tables when they exist and is 0 while they do not.
#include "procedures/procedures.h"

namespace vantoro::procedures {

namespace {

using rpc::ProcedureResult;
using rpc::RequestContext;
using rpc::RpcError;
using rpc::Value;

// The tables the count reads: conversation memberships with the member's read mark, and the
// messages of each conversation.
//   dm_members (conversation_id, user_id, last_read_at)   last_read_at: epoch ms or NULL
//   dm_messages (conversation_id, sender_id, created_at)  created_at: epoch ms
bool conversations_stored(db::Connection& db) {
  auto q = db.query(
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table'"
      " AND name IN ('dm_members', 'dm_messages')");
  q.step();
  return q.int64(0) == 2;
}

// Messages from other people that arrived after the caller last read their conversation.
ProcedureResult unread_total(RequestContext& context, const Value& input) {
  if (!input.is_undefined() && !input.is<rpc::Object>()) {
    return unexpected(RpcError::bad_request("Invalid input: expected a record"));
  }
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());

  std::int64_t count = 0;
  if (conversations_stored(context.db)) {
    auto q = context.db.query(
        "SELECT COUNT(*) FROM dm_members m"
        " JOIN dm_messages g ON g.conversation_id = m.conversation_id"
        " WHERE m.user_id = ?1 AND g.sender_id <> ?1"
        " AND g.created_at > COALESCE(m.last_read_at, 0)");
    q.bind(1, (*caller)->user_id);
    q.step();
    count = q.int64(0);
  }
  return Value::record({{"count", count}});
}

}  // namespace

void register_messaging(rpc::Registry& registry) {
  registry.add("messaging", "unreadTotal", unread_total);
}

}  // namespace vantoro::procedures
