/*
 * Gives a seeded sample user a password login for local runs. It checks whether the user already
 * has a 'credential' account, picks the configured password or a random one, hashes it and stores
 * the hash as that account. Database exceptions are turned into an error string rather than
 * thrown.
 */
#include "auth/sample_login.h"

#include "auth/store.h"

namespace vantoro::auth {

Expected<std::optional<SampleLogin>, std::string> seed_sample_login(
    db::Connection& db, std::string_view user_id, const std::optional<std::string>& password,
    PasswordCost cost, std::int64_t now) {
  try {
    {
      auto has = db.query(
          "SELECT EXISTS (SELECT 1 FROM accounts WHERE provider_id = 'credential'"
          " AND user_id = ?)");
      has.bind(1, user_id);
      has.step();
      // The user already has a password login, so the function does nothing and never overwrites a
      // password.
      if (has.flag(0)) return std::optional<SampleLogin>();
    }
    auto user = find_user(db, user_id);
    if (!user) return std::optional<SampleLogin>();
    SampleLogin login;
    login.email = user->email;
    if (password && !password->empty()) {
      login.password = *password;
    } else {
      // Only the caller gets the plain password, and `generated` tells it that the password has to
      // be shown.
      login.password = random_token(12);
      login.generated = true;
    }
    auto hash = hash_password(login.password, cost);
    if (!hash) return unexpected(hash.error());
    // The credential account uses the user's own id as its account id, and only the hash is
    // stored.
    add_account(db, user->id, "credential", user->id, *hash, now);
    return std::optional<SampleLogin>(std::move(login));
  } catch (const db::DbException& e) {
    return unexpected(std::string("creating the sample login failed: ") + e.what());
  }
}

}  // namespace vantoro::auth
