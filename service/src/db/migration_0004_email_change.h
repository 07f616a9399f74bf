#pragma once

#include <string_view>

namespace vantoro::db {

// Migration 4: link tokens may also confirm a change of e-mail address ('change_email': the
// token's e-mail is the new address). SQLite cannot change a CHECK constraint in place, so the
// table is rebuilt with its rows.
inline constexpr std::string_view kEmailChangeSchema = R"sql(
CREATE TABLE auth_tokens_next (
  token_hash TEXT PRIMARY KEY,
  purpose TEXT NOT NULL CHECK (purpose IN ('verify_email', 'reset_password', 'change_email')),
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  email TEXT NOT NULL,
  callback_url TEXT,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
INSERT INTO auth_tokens_next (token_hash, purpose, user_id, email, callback_url, created_at,
                              expires_at)
  SELECT token_hash, purpose, user_id, email, callback_url, created_at, expires_at
  FROM auth_tokens;
DROP TABLE auth_tokens;
ALTER TABLE auth_tokens_next RENAME TO auth_tokens;
CREATE INDEX auth_tokens_user ON auth_tokens(user_id, purpose);
)sql";

}  // namespace vantoro::db
