/*
 * Reads and writes the auth tables: users, their provider and credential accounts, sessions,
 * one-time link tokens, desktop hand-off codes and the outbox of mail. Each function runs its own
 * statements on the connection it is given, so a caller that needs several to commit together
 * wraps them in a transaction. Every secret that leaves here (session token, link token, hand-off
 * code) is returned once in raw form, and only its SHA-256 hex is stored. Lookups hash the
 * presented value the same way.
 */
#include "auth/store.h"

#include "auth/crypto.h"
#include "rpc/date_time.h"

namespace vantoro::auth {

namespace {

// The order here must match the column indexes that `read_user` reads, 0 to 8.
constexpr std::string_view kUserColumns =
    "id, name, email, email_verified, image, username, account_type, private_profile, "
    "created_at";

User read_user(const db::Query& q) {
  User user;
  user.id = q.text(0);
  user.name = q.text(1);
  user.email = q.text(2);
  user.email_verified = q.flag(3);
  user.image = q.optional_text(4);
  user.username = q.optional_text(5);
  user.account_type = q.text(6);
  user.private_profile = q.flag(7);
  user.created_at = q.int64(8);
  return user;
}

// Ids are a type prefix plus a random token, for example "u-", "a-" or "s-".
std::string new_id(std::string_view prefix) { return std::string(prefix) + random_token(12); }

// The change-email case breaks out to the final return, so every enum value maps to a string. That
// string is the `purpose` value stored in auth_tokens.
std::string_view purpose_name(LinkPurpose purpose) {
  switch (purpose) {
    case LinkPurpose::kVerifyEmail:
      return "verify_email";
    case LinkPurpose::kResetPassword:
      return "reset_password";
    case LinkPurpose::kChangeEmail:
      break;
  }
  return "change_email";
}

// Absent values become JSON null rather than an empty string.
Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

// Timestamps are sent as ISO 8601 text, built from the stored integers.
Json user_json(const User& user) {
  return Json{{"id", user.id},
              {"name", user.name},
              {"email", user.email},
              {"emailVerified", user.email_verified},
              {"image", optional_text(user.image)},
              {"username", optional_text(user.username)},
              {"accountType", user.account_type},
              {"privateProfile", user.private_profile},
              {"createdAt", rpc::format_iso8601(user.created_at)}};
}

std::optional<User> find_user(db::Connection& db, std::string_view id) {
  auto q = db.query("SELECT " + std::string(kUserColumns) + " FROM users WHERE id = ?");
  q.bind(1, id);
  // No row gives nullopt, and the first row is read otherwise.
  if (!q.step()) return std::nullopt;
  return read_user(q);
}

std::optional<User> find_user_by_email(db::Connection& db, std::string_view email) {
  auto q = db.query("SELECT " + std::string(kUserColumns) + " FROM users WHERE email = ?");
  q.bind(1, email);
  if (!q.step()) return std::nullopt;
  return read_user(q);
}

std::string create_user(db::Connection& db, std::string_view name, std::string_view email,
                        bool email_verified, std::int64_t now) {
  // The caller gets the new id back, because the insert creates it here.
  auto id = new_id("u-");
  db.query("INSERT INTO users (id, name, email, email_verified, created_at) VALUES (?, ?, ?, ?, ?)")
      .bind(1, id)
      .bind(2, name)
      .bind(3, email)
      .bind(4, email_verified)
      .bind(5, now)
      .run();
  return id;
}

// The email must still match the stored one. A link sent to an old address therefore verifies
// nothing after the email has changed.
void mark_email_verified(db::Connection& db, std::string_view user_id, std::string_view email) {
  db.query("UPDATE users SET email_verified = 1 WHERE id = ? AND email = ?")
      .bind(1, user_id)
      .bind(2, email)
      .run();
}

void set_verified_email(db::Connection& db, std::string_view user_id, std::string_view email) {
  db.query("UPDATE users SET email = ?, email_verified = 1 WHERE id = ?")
      .bind(1, email)
      .bind(2, user_id)
      .run();
}

void delete_user(db::Connection& db, std::string_view user_id) {
  db.query("DELETE FROM users WHERE id = ?").bind(1, user_id).run();
}

// Provider accounts pass nullopt for the hash. Credential accounts store the hash and use the user
// id as `account_id`.
void add_account(db::Connection& db, std::string_view user_id, std::string_view provider_id,
                 std::string_view account_id, const std::optional<std::string>& password_hash,
                 std::int64_t now) {
  db.query(
        "INSERT INTO accounts (id, user_id, provider_id, account_id, password_hash, created_at,"
        " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, new_id("a-"))
      .bind(2, user_id)
      .bind(3, provider_id)
      .bind(4, account_id)
      .bind(5, password_hash)
      .bind(6, now)
      .bind(7, now)
      .run();
}

std::vector<LinkedAccount> accounts_of(db::Connection& db, std::string_view user_id) {
  // Ordering by creation time, with id as the tie-break, gives a stable list.
  auto q = db.query(
      "SELECT id, user_id, provider_id, account_id, created_at, updated_at FROM accounts"
      " WHERE user_id = ? ORDER BY created_at, id");
  q.bind(1, user_id);
  std::vector<LinkedAccount> out;
  while (q.step()) {
    out.push_back({q.text(0), q.text(1), q.text(2), q.text(3), q.int64(4), q.int64(5)});
  }
  return out;
}

std::optional<LinkedAccount> find_account(db::Connection& db, std::string_view account_row_id) {
  auto q = db.query(
      "SELECT id, user_id, provider_id, account_id, created_at, updated_at FROM accounts"
      " WHERE id = ?");
  q.bind(1, account_row_id);
  if (!q.step()) return std::nullopt;
  return LinkedAccount{q.text(0), q.text(1), q.text(2), q.text(3), q.int64(4), q.int64(5)};
}

void delete_account(db::Connection& db, std::string_view user_id, std::string_view provider_id) {
  db.query("DELETE FROM accounts WHERE user_id = ? AND provider_id = ?")
      .bind(1, user_id)
      .bind(2, provider_id)
      .run();
}

// Nullopt both when there is no credential row and when its hash column is null.
std::optional<std::string> password_hash_of(db::Connection& db, std::string_view user_id) {
  auto q = db.query(
      "SELECT password_hash FROM accounts WHERE user_id = ? AND provider_id = 'credential'");
  q.bind(1, user_id);
  if (!q.step()) return std::nullopt;
  return q.optional_text(0);
}

void set_password_hash(db::Connection& db, std::string_view user_id, std::string_view hash,
                       std::int64_t now) {
  db.query(
        "UPDATE accounts SET password_hash = ?, updated_at = ?"
        " WHERE user_id = ? AND provider_id = 'credential'")
      .bind(1, hash)
      .bind(2, now)
      .bind(3, user_id)
      .run();
  // No row was updated, so the user had no credential account yet. One is added, which makes this
  // an upsert.
  if (db.changes() == 0) add_account(db, user_id, "credential", user_id, std::string(hash), now);
}

std::vector<ProviderAccount> provider_accounts(db::Connection& db, std::string_view provider_id) {
  auto q = db.query(
      "SELECT a.id, u.name, u.email FROM accounts a JOIN users u ON u.id = a.user_id"
      " WHERE a.provider_id = ? ORDER BY u.name COLLATE NOCASE, a.id");
  q.bind(1, provider_id);
  std::vector<ProviderAccount> out;
  while (q.step()) out.push_back({q.text(0), q.text(1), q.text(2)});
  return out;
}

Json session_json(const Session& session) {
  return Json{{"id", session.id},
              {"userId", session.user_id},
              {"createdAt", rpc::format_iso8601(session.created_at)},
              {"updatedAt", rpc::format_iso8601(session.updated_at)},
              {"expiresAt", rpc::format_iso8601(session.expires_at)}};
}

NewSession create_session(db::Connection& db, std::string_view user_id, std::int64_t now,
                          std::int64_t lifetime_ms, std::string_view ip_address,
                          std::string_view user_agent) {
  NewSession created;
  // The raw token goes to the caller for the cookie or the response body, and only its hash is
  // inserted.
  created.token = random_token(32);
  created.session = Session{new_id("s-"), std::string(user_id), now, now, now + lifetime_ms};
  db.query(
        "INSERT INTO sessions (id, token_hash, user_id, created_at, updated_at, expires_at,"
        " ip_address, user_agent) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
      .bind(1, created.session.id)
      .bind(2, sha256_hex(created.token))
      .bind(3, user_id)
      .bind(4, now)
      .bind(5, now)
      .bind(6, created.session.expires_at)
      .bind(7, ip_address)
      .bind(8, user_agent.substr(0, 512))
      .run();
  return created;
}

std::optional<Session> find_session(db::Connection& db, std::string_view token, std::int64_t now) {
  const auto hash = sha256_hex(token);
  Session session;
  {
    auto q = db.query(
        "SELECT id, user_id, created_at, updated_at, expires_at FROM sessions"
        " WHERE token_hash = ?");
    q.bind(1, hash);
    if (!q.step()) return std::nullopt;
    session = Session{q.text(0), q.text(1), q.int64(2), q.int64(3), q.int64(4)};
  }
  // Expired sessions are deleted when they are read, so a stale token stops matching after its
  // first use past expiry.
  if (session.expires_at <= now) {
    db.query("DELETE FROM sessions WHERE id = ?").bind(1, session.id).run();
    return std::nullopt;
  }
  return session;
}

void extend_session(db::Connection& db, Session& session, std::int64_t now,
                    std::int64_t lifetime_ms) {
  // Sliding expiry: each call pushes `expires_at` to `now + lifetime_ms`, in memory and in the
  // row.
  session.updated_at = now;
  session.expires_at = now + lifetime_ms;
  db.query("UPDATE sessions SET updated_at = ?, expires_at = ? WHERE id = ?")
      .bind(1, session.updated_at)
      .bind(2, session.expires_at)
      .bind(3, session.id)
      .run();
}

void delete_session(db::Connection& db, std::string_view token) {
  db.query("DELETE FROM sessions WHERE token_hash = ?").bind(1, sha256_hex(token)).run();
}

void delete_sessions_of(db::Connection& db, std::string_view user_id,
                        std::optional<std::string_view> keep) {
  // `IS NOT` with a null binding matches every id, so all the user's sessions go. With `keep` set,
  // only that session survives.
  db.query("DELETE FROM sessions WHERE user_id = ? AND id IS NOT ?")
      .bind(1, user_id)
      .bind(2, keep ? std::optional<std::string>(std::string(*keep)) : std::nullopt)
      .run();
}

std::string issue_link_token(db::Connection& db, LinkPurpose purpose, std::string_view user_id,
                             std::string_view email, const std::optional<std::string>& callback,
                             std::int64_t now, std::int64_t lifetime_ms) {
  // A new link replaces the earlier ones of the same kind.
  db.query("DELETE FROM auth_tokens WHERE user_id = ? AND purpose = ?")
      .bind(1, user_id)
      .bind(2, purpose_name(purpose))
      .run();
  // As with sessions, the caller gets the raw token and the table keeps only its hash.
  auto token = random_token(32);
  db.query(
        "INSERT INTO auth_tokens (token_hash, purpose, user_id, email, callback_url, created_at,"
        " expires_at) VALUES (?, ?, ?, ?, ?, ?, ?)")
      .bind(1, sha256_hex(token))
      .bind(2, purpose_name(purpose))
      .bind(3, user_id)
      .bind(4, email)
      .bind(5, callback)
      .bind(6, now)
      .bind(7, now + lifetime_ms)
      .run();
  return token;
}

std::optional<LinkToken> peek_link_token(db::Connection& db, LinkPurpose purpose,
                                         std::string_view token, std::int64_t now) {
  auto q = db.query(
      "SELECT user_id, email, callback_url, expires_at FROM auth_tokens"
      " WHERE token_hash = ? AND purpose = ?");
  q.bind(1, sha256_hex(token)).bind(2, purpose_name(purpose));
  if (!q.step()) return std::nullopt;
  LinkToken found{q.text(0), q.text(1), q.optional_text(2), q.int64(3)};
  // An expired token reads as absent, but its row stays.
  if (found.expires_at <= now) return std::nullopt;
  return found;
}

std::optional<LinkToken> take_link_token(db::Connection& db, LinkPurpose purpose,
                                         std::string_view token, std::int64_t now) {
  auto found = peek_link_token(db, purpose, token, now);
  // The row is deleted whether or not it was still valid, so an expired token is removed as well.
  db.query("DELETE FROM auth_tokens WHERE token_hash = ? AND purpose = ?")
      .bind(1, sha256_hex(token))
      .bind(2, purpose_name(purpose))
      .run();
  return found;
}

std::string issue_hand_off_code(db::Connection& db, std::string_view user_id,
                                std::string_view challenge, std::int64_t now,
                                std::int64_t lifetime_ms) {
  // Each issue first purges expired codes, which keeps the table from growing.
  db.query("DELETE FROM hand_off_codes WHERE expires_at <= ?").bind(1, now).run();
  auto code = random_token(32);
  db.query(
        "INSERT INTO hand_off_codes (code_hash, user_id, challenge, created_at, expires_at)"
        " VALUES (?, ?, ?, ?, ?)")
      .bind(1, sha256_hex(code))
      .bind(2, user_id)
      .bind(3, challenge)
      .bind(4, now)
      .bind(5, now + lifetime_ms)
      .run();
  return code;
}

// Consumes the code whether or not it has expired. Expiry is left to the caller, which here is
// `exchange`.
std::optional<HandOff> take_hand_off_code(db::Connection& db, std::string_view code) {
  const auto hash = sha256_hex(code);
  std::optional<HandOff> found;
  {
    auto q =
        db.query("SELECT user_id, challenge, expires_at FROM hand_off_codes WHERE code_hash = ?");
    q.bind(1, hash);
    if (q.step()) found = HandOff{q.text(0), q.text(1), q.int64(2)};
  }
  // The delete runs only after the query block has closed.
  if (found) db.query("DELETE FROM hand_off_codes WHERE code_hash = ?").bind(1, hash).run();
  return found;
}

void add_mail(db::Connection& db, const Mail& mail) {
  db.query(
        "INSERT INTO outbox (recipient, kind, subject, text, link, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)")
      .bind(1, mail.recipient)
      .bind(2, mail.kind)
      .bind(3, mail.subject)
      .bind(4, mail.text)
      .bind(5, mail.link)
      .bind(6, mail.created_at)
      .run();
}

std::vector<Mail> list_mail(db::Connection& db) {
  // Newest first by id, capped at the latest 200 messages.
  auto q = db.query(
      "SELECT id, recipient, kind, subject, text, link, created_at FROM outbox"
      " ORDER BY id DESC LIMIT 200");
  std::vector<Mail> out;
  while (q.step()) {
    out.push_back({q.int64(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.int64(6)});
  }
  return out;
}

}  // namespace vantoro::auth
