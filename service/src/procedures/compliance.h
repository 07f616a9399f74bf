#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/connection.h"
#include "util/expected.h"

namespace vantoro::procedures {

// One version of a policy document (`privacy`, `terms`, …) as it is published.
struct PolicyRelease {
  std::string document;   // lower-case letters, digits and hyphens, starting with a letter
  std::string version;    // letters, digits, '.', '_' and '-'
  bool blocking = false;  // readers must accept it before they carry on
  bool operator==(const PolicyRelease&) const = default;
};

// Reads "<document>:<version>" or "<document>:<version>:blocking".
Expected<PolicyRelease, std::string> parse_policy_release(std::string_view text);

enum class PublishOutcome {
  kPublished,  // a new version, now the document's latest
  kUpdated,    // the version existed; its blocking flag changed
  kUnchanged,  // the version existed exactly so
};

// Publishes a version of a policy document at `now_ms`. Publishing an existing version again
// keeps its place in the document's history and only sets its blocking flag. Readers whose
// account is younger than a version agreed to it when they signed up; everybody else has it
// outstanding until they accept it. Throws db::DbException when the database fails.
PublishOutcome publish_policy(db::Connection& db, const PolicyRelease& release,
                              std::int64_t now_ms);

}  // namespace vantoro::procedures
