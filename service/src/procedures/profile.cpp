// The profile namespace: choosing a username and finding a person by it.
#include "procedures/profile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include <sqlite3.h>

#include "procedures/procedures.h"
#include "rpc/input.h"

namespace vantoro::procedures {

namespace {

using rpc::ProcedureResult;
using rpc::RequestContext;
using rpc::RpcError;
using rpc::Value;

// Base letters of U+00C0…U+024F and U+1E00…U+1EFF ('.' where there is none), taken from the
// characters' canonical decompositions and, for letters with hooks and strokes, their names.
constexpr std::string_view kLatinFrom00C0 =
    "aaaaaa.ceeeeiiii.nooooo.ouuuuy..aaaaaa.ceeeeiiii.nooooo.ouuuuy.y"
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiii...jjkk.lllllll"
    "lllnnnnnn.nnoooooo..rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzz."
    "bbbb...cc.ddd....ffg...ikkl..nnooo..pp.....ttttuu.vyyzz........."
    ".....d..l..n.aaiioouuuuuuuuuu.aaaa..ggggkkoooo..j.d.gg..nnaa..oo"
    "aaaaeeeeiiiioooorrrruuuusstt..hhnd..zzaaeeooooooooyylnt...acclts"
    "z..b..eejj.qrryy";
constexpr std::string_view kLatinFrom1E00 =
    "aabbbbbbccddddddddddeeeeeeeeeeffgghhhhhhhhhhiiiikkkkkkllllllllmm"
    "mmmmnnnnnnnnoooooooopppprrrrrrrrssssssssssttttttttuuuuuuuuuuvvvv"
    "wwwwwwwwwwxxxxyyzzzzzzhtwya.....aaaaaaaaaaaaaaaaaaaaaaaaeeeeeeee"
    "eeeeeeeeiiiioooooooooooooooooooooooouuuuuuuuuuuuuuyyyyyyyy....yy";

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return cp;
}

std::optional<char> fold_letter(char32_t cp) {
  if (cp < 0x80) {
    const char c = static_cast<char>(cp);
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return c;
    return std::nullopt;
  }
  char base = '.';
  if (cp >= 0xC0 && cp < 0xC0 + kLatinFrom00C0.size()) base = kLatinFrom00C0[cp - 0xC0];
  if (cp >= 0x1E00 && cp < 0x1E00 + kLatinFrom1E00.size()) base = kLatinFrom1E00[cp - 0x1E00];
  if (base == '.') return std::nullopt;
  return base;
}

// Words nobody may take: the product's name, staff roles and the app's own paths.
constexpr std::string_view kReserved[] = {
    "about",     "account",    "accounts",   "admin",     "administrator", "api",
    "app",       "auth",       "blocked",    "bookmarks", "browse",        "club",
    "clubs",     "compliance", "discover",   "everyone",  "feed",          "followers",
    "following", "help",       "home",       "interests", "legal",         "library",
    "login",     "logout",     "messages",   "moderator", "muted",         "notifications",
    "null",      "official",   "onboarding", "owner",     "privacy",       "profile",
    "read",      "root",       "rpc",        "search",    "security",      "settings",
    "sign_in",   "sign_out",   "sign_up",    "signin",    "signout",       "signup",
    "staff",     "support",    "system",     "team",      "terms",         "undefined",
    "user",      "username",   "users",      "vantoro",   "vantoro_team",  "webmaster",
    "www",
};

enum class Refusal { kInvalidCharacters, kTooShort, kTooLong, kReserved, kTaken };

struct RefusalText {
  std::string_view code;
  std::string_view message;
};

RefusalText describe(Refusal refusal) {
  switch (refusal) {
    case Refusal::kInvalidCharacters:
      return {"invalid_characters", "Use only the letters a to z, digits and underscores."};
    case Refusal::kTooShort:
      return {"too_short", "A username needs at least 3 characters."};
    case Refusal::kTooLong:
      return {"too_long", "A username can have at most 20 characters."};
    case Refusal::kReserved:
      return {"reserved", "That username is reserved."};
    case Refusal::kTaken:
      return {"taken", "That username is already taken."};
  }
  return {"invalid_characters", "That username can't be used."};
}

// The candidate as it is compared and stored: surrounding white space removed, ASCII letters
// lower-cased.
std::string normalize(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The rules that need no database, in the order they are reported.
std::optional<Refusal> rule_refusal(std::string_view candidate) {
  const bool valid_characters = std::all_of(candidate.begin(), candidate.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
  if (!valid_characters) return Refusal::kInvalidCharacters;
  if (candidate.size() < kUsernameMinLength) return Refusal::kTooShort;
  if (candidate.size() > kUsernameMaxLength) return Refusal::kTooLong;
  if (std::find(std::begin(kReserved), std::end(kReserved), candidate) != std::end(kReserved)) {
    return Refusal::kReserved;
  }
  return std::nullopt;
}

bool taken_by_other(db::Connection& db, std::string_view candidate, std::string_view user_id) {
  auto q = db.query("SELECT 1 FROM users WHERE username = ? AND id <> ?");
  q.bind(1, candidate).bind(2, user_id);
  return q.step();
}

std::optional<Refusal> refusal_for(db::Connection& db, std::string_view candidate,
                                   std::string_view user_id) {
  if (auto refusal = rule_refusal(candidate)) return refusal;
  if (taken_by_other(db, candidate, user_id)) return Refusal::kTaken;
  return std::nullopt;
}

// The `username` member: text of at most 256 bytes (an empty text is judged by the rules).
Expected<std::string, RpcError> username_input(const Value& input) {
  auto record = rpc::input_record(input);
  if (!record) return unexpected(std::move(record).error());
  const Value* value = (*record)->find("username");
  if (value == nullptr || value->is_undefined()) {
    return unexpected(rpc::invalid_input("username", "is required"));
  }
  const auto* text = value->get_if<std::string>();
  if (text == nullptr) return unexpected(rpc::invalid_input("username", "must be text"));
  if (text->size() > 256) {
    return unexpected(rpc::invalid_input("username", "must be at most 256 bytes long"));
  }
  return normalize(*text);
}

RpcError refused(Refusal refusal) {
  const auto text = describe(refusal);
  RpcError error = RpcError::of(refusal == Refusal::kTaken ? "CONFLICT" : "BAD_REQUEST",
                                std::string(text.message), Value::record({{"reason", text.code}}));
  error.defined = true;
  return error;
}

ProcedureResult check_username(RequestContext& context, const Value& input) {
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  auto username = username_input(input);
  if (!username) return unexpected(std::move(username).error());
  if (auto refusal = refusal_for(context.db, *username, (*caller)->user_id)) {
    const auto text = describe(*refusal);
    return Value::record({{"username", *username},
                          {"available", false},
                          {"reason", text.message},
                          {"reasonCode", text.code}});
  }
  return Value::record({{"username", *username}, {"available", true}});
}

ProcedureResult set_username(RequestContext& context, const Value& input) {
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  auto username = username_input(input);
  if (!username) return unexpected(std::move(username).error());
  const std::string& user_id = (*caller)->user_id;
  if (auto refusal = refusal_for(context.db, *username, user_id)) {
    return unexpected(refused(*refusal));
  }
  // The check above is only advice: another request may take the name before the write.
  // The UNIQUE index on users.username decides; losing to it is the same refusal.
  bool lost = false;
  {
    auto q = context.db.query("UPDATE users SET username = ? WHERE id = ?");
    q.bind(1, *username).bind(2, user_id);
    try {
      q.run();
    } catch (const db::DbException&) {
      if (sqlite3_extended_errcode(context.db.raw()) != SQLITE_CONSTRAINT_UNIQUE) throw;
      lost = true;
    }
  }
  if (lost) return unexpected(refused(Refusal::kTaken));
  return Value();
}

// A username to offer: the caller's name, else the part of their e-mail address before the
// at sign, else "reader"; numbered when that is reserved or taken.
ProcedureResult suggest_username(RequestContext& context, const Value& input) {
  if (!input.is_undefined() && !input.is<rpc::Object>()) {
    return unexpected(RpcError::bad_request("Invalid input: expected no input or a record"));
  }
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  const std::string& user_id = (*caller)->user_id;

  std::string base;
  {
    auto q = context.db.query("SELECT name, email FROM users WHERE id = ?");
    q.bind(1, user_id);
    if (q.step()) {
      base = username_base(q.text(0));
      if (base.size() < kUsernameMinLength) {
        const std::string email = q.text(1);
        base = username_base(std::string_view(email).substr(0, email.find('@')));
      }
    }
  }
  if (base.size() < kUsernameMinLength) base = "reader";

  auto numbered = [&base](std::uint64_t number) {
    const std::string suffix = std::to_string(number);
    return base.substr(0, kUsernameMaxLength - suffix.size()) + suffix;
  };
  auto available = [&](const std::string& candidate) {
    return !refusal_for(context.db, candidate, user_id).has_value();
  };
  if (available(base)) return Value::record({{"username", base}});
  for (std::uint64_t n = 2; n < 100; ++n) {
    if (auto candidate = numbered(n); available(candidate)) {
      return Value::record({{"username", candidate}});
    }
  }
  std::mt19937_64 random(std::random_device{}());
  std::uniform_int_distribution<std::uint64_t> digits(100, 999'999);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (auto candidate = numbered(digits(random)); available(candidate)) {
      return Value::record({{"username", candidate}});
    }
  }
  return unexpected(RpcError::of("CONFLICT", "No free username could be found for this name."));
}

ProcedureResult id_by_username(RequestContext& context, const Value& input) {
  auto caller = context.require_user();
  if (!caller) return unexpected(std::move(caller).error());
  auto username = username_input(input);
  if (!username) return unexpected(std::move(username).error());
  auto q = context.db.query("SELECT id FROM users WHERE username = ?");
  q.bind(1, *username);
  if (!q.step()) return Value(rpc::Object{});
  return Value::record({{"id", q.text(0)}});
}

}  // namespace

std::string username_base(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size() && out.size() < kUsernameMaxLength;) {
    if (auto letter = fold_letter(next_code_point(name, i))) out.push_back(*letter);
  }
  return out;
}

void register_profile(rpc::Registry& registry) {
  registry.add("profile", "suggestUsername", suggest_username);
  registry.add("profile", "checkUsername", check_username);
  registry.add("profile", "setUsername", set_username);
  registry.add("profile", "idByUsername", id_by_username);
}

}  // namespace vantoro::procedures
