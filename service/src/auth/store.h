#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/web.h"
#include "db/connection.h"

namespace vantoro::auth {

// Database side of accounts, sessions, single-use tokens and the outbox. Every secret is
// stored as its SHA-256 hash; passwords as argon2id hashes.

struct User {
  std::string id;
  std::string name;
  std::string email;
  bool email_verified = false;
  std::optional<std::string> image;
  std::optional<std::string> username;
  std::string account_type;
  bool private_profile = false;
  std::int64_t created_at = 0;
};

// The user as the session record and the sign-in answers carry it.
Json user_json(const User& user);

std::optional<User> find_user(db::Connection& db, std::string_view id);
std::optional<User> find_user_by_email(db::Connection& db, std::string_view email);
// Adds a user and yields its id.
std::string create_user(db::Connection& db, std::string_view name, std::string_view email,
                        bool email_verified, std::int64_t now);
void mark_email_verified(db::Connection& db, std::string_view user_id, std::string_view email);
// Gives the user a new address, verified (the person followed a link sent to it).
void set_verified_email(db::Connection& db, std::string_view user_id, std::string_view email);
void delete_user(db::Connection& db, std::string_view user_id);

// Linked sign-in accounts: "credential" (e-mail and password) or a provider's.
struct LinkedAccount {
  std::string id;
  std::string user_id;
  std::string provider_id;
  std::string account_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};
void add_account(db::Connection& db, std::string_view user_id, std::string_view provider_id,
                 std::string_view account_id, const std::optional<std::string>& password_hash,
                 std::int64_t now);
std::vector<LinkedAccount> accounts_of(db::Connection& db, std::string_view user_id);
std::optional<LinkedAccount> find_account(db::Connection& db, std::string_view account_row_id);
void delete_account(db::Connection& db, std::string_view user_id, std::string_view provider_id);
// The password hash of the user's credential account, if it has one.
std::optional<std::string> password_hash_of(db::Connection& db, std::string_view user_id);
// Sets the password, adding a credential account when the user has none.
void set_password_hash(db::Connection& db, std::string_view user_id, std::string_view hash,
                       std::int64_t now);

// A person's provider account with the user it belongs to, for the stand-in provider page.
struct ProviderAccount {
  std::string account_row_id;
  std::string name;
  std::string email;
};
std::vector<ProviderAccount> provider_accounts(db::Connection& db, std::string_view provider_id);

struct Session {
  std::string id;
  std::string user_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t expires_at = 0;
};
Json session_json(const Session& session);

struct NewSession {
  std::string token;  // handed to the client once; only its hash is kept
  Session session;
};
NewSession create_session(db::Connection& db, std::string_view user_id, std::int64_t now,
                          std::int64_t lifetime_ms, std::string_view ip_address,
                          std::string_view user_agent);
// The live session a token stands for; an expired one is removed.
std::optional<Session> find_session(db::Connection& db, std::string_view token, std::int64_t now);
// Moves a session's expiry to now + lifetime.
void extend_session(db::Connection& db, Session& session, std::int64_t now,
                    std::int64_t lifetime_ms);
void delete_session(db::Connection& db, std::string_view token);
// Ends every session of a user except the one with id `keep` (when given).
void delete_sessions_of(db::Connection& db, std::string_view user_id,
                        std::optional<std::string_view> keep = std::nullopt);

// Single-use link tokens (e-mail verification, password reset).
// kChangeEmail: the token's e-mail is the new address it confirms.
enum class LinkPurpose { kVerifyEmail, kResetPassword, kChangeEmail };
struct LinkToken {
  std::string user_id;
  std::string email;
  std::optional<std::string> callback_url;
  std::int64_t expires_at = 0;
};
std::string issue_link_token(db::Connection& db, LinkPurpose purpose, std::string_view user_id,
                             std::string_view email, const std::optional<std::string>& callback,
                             std::int64_t now, std::int64_t lifetime_ms);
// The token's record while it is unused and unexpired, without using it up.
std::optional<LinkToken> peek_link_token(db::Connection& db, LinkPurpose purpose,
                                         std::string_view token, std::int64_t now);
// Uses the token up: its record when it was still valid; gone afterwards either way.
std::optional<LinkToken> take_link_token(db::Connection& db, LinkPurpose purpose,
                                         std::string_view token, std::int64_t now);

// Desktop hand-off codes.
struct HandOff {
  std::string user_id;
  std::string challenge;
  std::int64_t expires_at = 0;
};
std::string issue_hand_off_code(db::Connection& db, std::string_view user_id,
                                std::string_view challenge, std::int64_t now,
                                std::int64_t lifetime_ms);
// Removes the code and yields what it stood for (expired or not), or nothing when unknown.
std::optional<HandOff> take_hand_off_code(db::Connection& db, std::string_view code);

// The outbox: the messages the service would have e-mailed.
struct Mail {
  std::int64_t id = 0;
  std::string recipient;
  std::string kind;  // verify_email, reset_password, change_email
  std::string subject;
  std::string text;
  std::string link;
  std::int64_t created_at = 0;
};
void add_mail(db::Connection& db, const Mail& mail);
std::vector<Mail> list_mail(db::Connection& db);

}  // namespace vantoro::auth
