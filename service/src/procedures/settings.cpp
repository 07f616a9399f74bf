// The settings namespace: the genres a reader follows.
#include <algorithm>
#include <string>
#include <vector>

#include "procedures/procedures.h"
#include "rpc/input.h"

namespace vantoro::procedures {

namespace {

using rpc::Array;
using rpc::ProcedureResult;
using rpc::RequestContext;
using rpc::RpcError;
using rpc::Value;

// How many genres a reader may follow.
constexpr std::size_t kMinInterests = 1;
constexpr std::size_t kMaxInterests = 20;

// Every genre of the catalogue, the ones with the most published works first, then by name;
// and the caller's genres in the order they chose them.
ProcedureResult interests(RequestContext& context, const Value& input) {
  if (!input.is_undefined() && !input.is<rpc::Object>()) {
    return unexpected(RpcError::bad_request("Invalid input: expected no input or a record"));
  }
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());

  Array all;
  {
    auto q = context.db.query(
        "SELECT g.name FROM genres g"
        " LEFT JOIN work_genres wg ON wg.genre = g.name"
        " LEFT JOIN works w ON w.id = wg.work_id AND w.status = 'published'"
        " GROUP BY g.name ORDER BY COUNT(w.id) DESC, g.name");
    while (q.step()) all.emplace_back(q.text(0));
  }
  Array selected;
  {
    auto q =
        context.db.query("SELECT genre FROM user_interests WHERE user_id = ? ORDER BY position");
    q.bind(1, (*caller)->user_id);
    while (q.step()) selected.emplace_back(q.text(0));
  }
  return Value::record({{"all", std::move(all)}, {"selected", std::move(selected)}});
}

// Replaces the caller's genres with 1 to 20 genres of the catalogue; repeated names count once.
ProcedureResult set_interests(RequestContext& context, const Value& input) {
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  auto record = rpc::input_record(input);
  if (!record) return unexpected(std::move(record).error());
  const Value* member = (*record)->find("genres");
  if (member == nullptr || member->is_undefined()) {
    return unexpected(rpc::invalid_input("genres", "is required"));
  }
  const auto* list = member->get_if<Array>();
  if (list == nullptr) return unexpected(rpc::invalid_input("genres", "must be a list of genres"));

  std::vector<std::string> genres;
  for (const auto& item : *list) {
    const auto* name = item.get_if<std::string>();
    if (name == nullptr) {
      return unexpected(rpc::invalid_input("genres", "must hold only genre names"));
    }
    if (std::find(genres.begin(), genres.end(), *name) == genres.end()) genres.push_back(*name);
  }
  if (genres.size() < kMinInterests) {
    return unexpected(rpc::invalid_input("genres", "must hold at least one genre"));
  }
  if (genres.size() > kMaxInterests) {
    return unexpected(rpc::invalid_input(
        "genres", "must hold at most " + std::to_string(kMaxInterests) + " genres"));
  }
  for (const auto& name : genres) {
    auto q = context.db.query("SELECT 1 FROM genres WHERE name = ?");
    q.bind(1, name);
    if (!q.step()) {
      return unexpected(rpc::invalid_input("genres", "holds \"" + name + "\", which is no genre"));
    }
  }

  db::Transaction transaction(context.db);
  context.db.query("DELETE FROM user_interests WHERE user_id = ?")
      .bind(1, (*caller)->user_id)
      .run();
  for (std::size_t i = 0; i < genres.size(); ++i) {
    context.db.query("INSERT INTO user_interests (user_id, genre, position) VALUES (?, ?, ?)")
        .bind(1, (*caller)->user_id)
        .bind(2, genres[i])
        .bind(3, static_cast<std::int64_t>(i))
        .run();
  }
  transaction.commit();
  return Value();
}

}  // namespace

void register_settings(rpc::Registry& registry) {
  registry.add("settings", "interests", interests);
  registry.add("settings", "setInterests", set_interests);
}

}  // namespace vantoro::procedures
