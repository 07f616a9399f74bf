#pragma once

#include <string_view>

namespace vantoro::db {

// Migration 3: published versions of the policy documents with each reader's acceptances, and
// the genres each reader follows. Usernames need no change: users.username is already UNIQUE
// (case-insensitive), which is what keeps two readers from taking one name at the same time.
inline constexpr std::string_view kPoliciesInterestsSchema = R"sql(
CREATE TABLE policy_versions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  document TEXT NOT NULL,
  version TEXT NOT NULL,
  blocking INTEGER NOT NULL DEFAULT 0 CHECK (blocking IN (0, 1)),
  published_at INTEGER NOT NULL,
  UNIQUE (document, version)
);

CREATE TABLE policy_acceptances (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  policy_version_id INTEGER NOT NULL REFERENCES policy_versions(id) ON DELETE CASCADE,
  accepted_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, policy_version_id)
);

CREATE TABLE user_interests (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  genre TEXT NOT NULL REFERENCES genres(name) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (user_id, genre)
);
)sql";

}  // namespace vantoro::db
