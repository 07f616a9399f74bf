// The compliance namespace: which policy versions a reader still has to accept, and accepting
// them. Versions are published from the seed or with --publish-policy (publish_policy).
#include "procedures/compliance.h"

#include <algorithm>
#include <optional>

#include "procedures/procedures.h"
#include "rpc/date_time.h"
#include "rpc/input.h"

namespace vantoro::procedures {

namespace {

using rpc::Array;
using rpc::ProcedureResult;
using rpc::RequestContext;
using rpc::RpcError;
using rpc::Value;

constexpr std::size_t kMaxNameLength = 64;

bool is_lower_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool valid_document(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.front() >= 'a' &&
         name.front() <= 'z' && std::all_of(name.begin(), name.end(), [](char c) {
           return is_lower_alnum(c) || c == '-';
         });
}

bool valid_version(std::string_view version) {
  return !version.empty() && version.size() <= kMaxNameLength &&
         std::all_of(version.begin(), version.end(), [](char c) {
           return is_lower_alnum(c) || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' || c == '-';
         });
}

// The latest version of every document that the caller has neither accepted nor agreed to at
// sign-up; a document is blocking when any version of it newer than the caller's last accepted
// one (and than the account) was published as blocking, so that a later ordinary version
// does not hide a blocking change the reader never saw.
constexpr std::string_view kOutstandingSql = R"sql(
SELECT p.document, p.version,
  EXISTS (
    SELECT 1 FROM policy_versions b
    WHERE b.document = p.document AND b.blocking = 1 AND b.published_at > u.created_at
      AND b.id > COALESCE((SELECT MAX(a.policy_version_id) FROM policy_acceptances a
                           JOIN policy_versions av ON av.id = a.policy_version_id
                           WHERE a.user_id = u.id AND av.document = p.document), 0))
FROM policy_versions p JOIN users u ON u.id = ?1
WHERE p.id = (SELECT MAX(id) FROM policy_versions WHERE document = p.document)
  AND p.published_at > u.created_at
  AND NOT EXISTS (SELECT 1 FROM policy_acceptances a
                  WHERE a.user_id = u.id AND a.policy_version_id = p.id)
ORDER BY p.document
)sql";

ProcedureResult status(RequestContext& context, const Value& input) {
  if (!input.is_undefined() && !input.is<rpc::Object>()) {
    return unexpected(RpcError::bad_request("Invalid input: expected a record"));
  }
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());

  Array outstanding;
  bool blocking = false;
  auto q = context.db.query(kOutstandingSql);
  q.bind(1, (*caller)->user_id);
  while (q.step()) {
    outstanding.push_back(Value::record({{"document", q.text(0)}, {"version", q.text(1)}}));
    blocking = blocking || q.flag(2);
  }
  return Value::record({{"policies", Value::record({{"outstanding", std::move(outstanding)},
                                                    {"blocking", blocking}})}});
}

ProcedureResult accept_policy(RequestContext& context, const Value& input) {
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  auto record = rpc::input_record(input);
  if (!record) return unexpected(std::move(record).error());
  auto document = rpc::required_text(**record, "document", kMaxNameLength);
  if (!document) return unexpected(std::move(document).error());
  auto version = rpc::required_text(**record, "version", kMaxNameLength);
  if (!version) return unexpected(std::move(version).error());

  std::int64_t version_id = 0;
  {
    auto q = context.db.query("SELECT id FROM policy_versions WHERE document = ? AND version = ?");
    q.bind(1, *document).bind(2, *version);
    if (!q.step()) {
      return unexpected(RpcError::not_found("There is no version " + *version + " of the " +
                                            *document + " policy."));
    }
    version_id = q.int64(0);
  }
  context.db
      .query(
          "INSERT INTO policy_acceptances (user_id, policy_version_id, accepted_at)"
          " VALUES (?, ?, ?) ON CONFLICT (user_id, policy_version_id) DO NOTHING")
      .bind(1, (*caller)->user_id)
      .bind(2, version_id)
      .bind(3, rpc::now_epoch_ms())
      .run();
  return Value();
}

}  // namespace

Expected<PolicyRelease, std::string> parse_policy_release(std::string_view text) {
  PolicyRelease release;
  const auto first = text.find(':');
  if (first == std::string_view::npos) {
    return unexpected("a policy to publish is written <document>:<version>[:blocking], not \"" +
                      std::string(text) + "\"");
  }
  release.document = std::string(text.substr(0, first));
  std::string_view rest = text.substr(first + 1);
  if (const auto second = rest.find(':'); second != std::string_view::npos) {
    if (rest.substr(second + 1) != "blocking") {
      return unexpected("the third part of \"" + std::string(text) + "\" can only be \"blocking\"");
    }
    release.blocking = true;
    rest = rest.substr(0, second);
  }
  release.version = std::string(rest);
  if (!valid_document(release.document)) {
    return unexpected(
        "a policy document name is 1 to 64 lower-case letters, digits and hyphens"
        " starting with a letter, not \"" +
        release.document + "\"");
  }
  if (!valid_version(release.version)) {
    return unexpected("a policy version is 1 to 64 letters, digits, '.', '_' and '-', not \"" +
                      release.version + "\"");
  }
  return release;
}

PublishOutcome publish_policy(db::Connection& db, const PolicyRelease& release,
                              std::int64_t now_ms) {
  std::optional<bool> existing;
  {
    auto q = db.query("SELECT blocking FROM policy_versions WHERE document = ? AND version = ?");
    q.bind(1, release.document).bind(2, release.version);
    if (q.step()) existing = q.flag(0);
  }
  if (existing) {
    if (*existing == release.blocking) return PublishOutcome::kUnchanged;
    db.query("UPDATE policy_versions SET blocking = ? WHERE document = ? AND version = ?")
        .bind(1, release.blocking)
        .bind(2, release.document)
        .bind(3, release.version)
        .run();
    return PublishOutcome::kUpdated;
  }
  db.query(
        "INSERT INTO policy_versions (document, version, blocking, published_at)"
        " VALUES (?, ?, ?, ?)")
      .bind(1, release.document)
      .bind(2, release.version)
      .bind(3, release.blocking)
      .bind(4, now_ms)
      .run();
  return PublishOutcome::kPublished;
}

void register_compliance(rpc::Registry& registry) {
  registry.add("compliance", "status", status);
  registry.add("compliance", "acceptPolicy", accept_policy);
}

}  // namespace vantoro::procedures
