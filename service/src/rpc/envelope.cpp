/*
 * Converts rich values to and from an envelope of plain JSON plus a list of meta entries, each a
 * type code followed by the path of the value it replaced. Encoder builds a JSON tree, and
 * TextEncoder writes the same envelope straight to text in one walk. Both add entries children
 * before parents, so a decoder that applies them in list order converts inner values before a set
 * or map wraps the array holding them. write_envelope tries the text writer and falls back to the
 * tree when a record repeats a member name. decode_envelope turns "json" into a value, then walks
 * each entry's path with step and replaces the target with convert's result.
 */
#include "rpc/envelope.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "rpc/date_time.h"

namespace vantoro::rpc {

namespace {

using PathElement = std::variant<std::string, std::int64_t>;
using Path = std::vector<PathElement>;

// Tree form of the envelope: encode returns the plain JSON of a value and appends one entry to
// meta per replaced value. path holds the steps from the root to the value being encoded, so
// callers pass an empty path and read meta after encode returns.
class Encoder {
 public:
  Json meta = Json::array();

  Json encode(const Value& value, Path& path) {
    return std::visit([&](const auto& v) { return encode_kind(v, path); }, value.storage());
  }

 private:
  // An entry is the numeric code followed by each path step as it stands, an index as a number and
  // a member name as text; a big integer at element 2 of record member ids gives [0,"ids",2].
  void add_entry(MetaCode code, const Path& path) {
    Json entry = Json::array();
    entry.push_back(static_cast<int>(code));
    for (const auto& element : path) {
      std::visit([&](const auto& e) { entry.push_back(e); }, element);
    }
    meta.push_back(std::move(entry));
  }

  Json encode_kind(const Undefined&, Path& path) {
    // Only reached for array elements and the root; record members are skipped earlier.
    if (!path.empty()) add_entry(MetaCode::kMissing, path);
    return nullptr;
  }
  Json encode_kind(std::nullptr_t, Path&) { return nullptr; }
  Json encode_kind(bool b, Path&) { return b; }
  Json encode_kind(std::int64_t i, Path&) { return i; }
  // NaN gets a kNaN entry so the decoder can restore it, while the JSON slot holds null.
  Json encode_kind(double d, Path& path) {
    if (std::isnan(d)) {
      add_entry(MetaCode::kNaN, path);
      return nullptr;
    }
    if (std::isinf(d)) return nullptr;  // no envelope kind for infinities; JSON writes null
    return d;
  }
  Json encode_kind(const std::string& s, Path&) { return s; }
  Json encode_kind(const BigInt& b, Path& path) {
    add_entry(MetaCode::kBigInt, path);
    return b.digits;
  }
  // The entry is added even when the instant is absent, so the null in the JSON slot decodes back
  // to an empty DateTime rather than to plain null.
  Json encode_kind(const DateTime& d, Path& path) {
    add_entry(MetaCode::kDateTime, path);
    if (!d.epoch_ms) return nullptr;
    return format_iso8601(*d.epoch_ms);
  }
  Json encode_kind(const Url& u, Path& path) {
    add_entry(MetaCode::kUrl, path);
    return u.href;
  }
  // Decoding splits this text at its last slash, so slashes inside the source survive: source a/b
  // with flags gi is written /a/b/gi.
  Json encode_kind(const RegExp& r, Path& path) {
    add_entry(MetaCode::kRegExp, path);
    return "/" + r.source + "/" + r.flags;
  }
  // Each element's index is pushed onto path for the recursive call and popped after it, so path
  // is back as given when the array is done.
  Json encode_kind(const Array& array, Path& path) {
    Json out = Json::array();
    for (std::size_t i = 0; i < array.size(); ++i) {
      path.emplace_back(static_cast<std::int64_t>(i));
      out.push_back(encode(array[i], path));
      path.pop_back();
    }
    return out;
  }
  // Undefined members are left out entirely rather than written as null, so they need no kMissing
  // entry.
  Json encode_kind(const Object& object, Path& path) {
    Json out = Json::object();
    for (const auto& [name, member] : object) {
      if (member.is_undefined()) continue;
      path.emplace_back(name);
      out[name] = encode(member, path);
      path.pop_back();
    }
    return out;
  }
  // The set's entry comes after its items' entries; decode's step can only descend into arrays and
  // records, so the items must be converted while the set is still an array.
  Json encode_kind(const Set& set, Path& path) {
    Json out = encode_kind(set.items, path);
    add_entry(MetaCode::kSet, path);
    return out;
  }
  // Each map entry becomes a two-element array [key, value], with keys at path i,0 and values at
  // i,1; the map's own entry comes last for the same reason as a set's.
  Json encode_kind(const Map& map, Path& path) {
    Json out = Json::array();
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      path.emplace_back(static_cast<std::int64_t>(i));
      Json pair = Json::array();
      path.emplace_back(std::int64_t{0});
      pair.push_back(encode(map.entries[i].first, path));
      // The last step is overwritten from 0 to 1 instead of popped and pushed again.
      path.back() = std::int64_t{1};
      pair.push_back(encode(map.entries[i].second, path));
      path.pop_back();
      path.pop_back();
      out.push_back(std::move(pair));
    }
    add_entry(MetaCode::kMap, path);
    return out;
  }
};

// Length of the well-formed UTF-8 sequence that starts at text[i], or 0 when there is none
// (overlong forms, surrogates, code points past U+10FFFF, cut-off sequences).
std::size_t utf8_sequence(std::string_view text, std::size_t i) {
  // Bytes past the end read as 0, which fails every continuation test, so a sequence cut off by
  // the end of the text gives 0.
  const auto at = [&](std::size_t k) -> unsigned {
    return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0U;
  };
  const unsigned first = at(0);
  const auto continuation = [&](std::size_t k) { return (at(k) & 0xC0U) == 0x80U; };
  // ASCII bytes are one byte long; é, encoded as C3 A9, takes the two-byte branch and gives 2.
  // Lead bytes C0, C1 and F5 to FF fall through to 0.
  if (first < 0x80) return 1;
  if (first >= 0xC2 && first <= 0xDF) return continuation(1) ? 2 : 0;
  if (first >= 0xE0 && first <= 0xEF) {
    const unsigned low = first == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = first == 0xED ? 0x9F : 0xBF;
    return at(1) >= low && at(1) <= high && continuation(2) ? 3 : 0;
  }
  if (first >= 0xF0 && first <= 0xF4) {
    const unsigned low = first == 0xF0 ? 0x90 : 0x80;
    const unsigned high = first == 0xF4 ? 0x8F : 0xBF;
    return at(1) >= low && at(1) <= high && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// Bytes a JSON string cannot hold as they are (control characters, quote, backslash), and
// bytes of UTF-8 sequences, which are checked.
constexpr std::array<bool, 256> kNeedsCare = [] {
  std::array<bool, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) {
    table[c] = c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
  }
  return table;
}();

// JSON text of a string, escaped as the JSON library escapes it (short escapes, \u00xx for
// other control characters, everything else as it is), in one pass over the text.
void write_string(std::string& out, std::string_view text) {
  // start marks where this string begins in out, so the fallback can drop everything already
  // written for it.
  const std::size_t start = out.size();
  out.push_back('"');
  // plain_from is the first byte not yet copied; runs of unflagged bytes and valid UTF-8 are
  // appended in one piece only when an escape or the end is reached. For the text a"b, a is
  // copied, then backslash-quote is written, and b is copied at the end.
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!kNeedsCare[c]) {
      ++i;
      continue;
    }
    if (c >= 0x80) {
      const auto length = utf8_sequence(text, i);
      if (length == 0) {
        // Rare: let the library write its replacement characters.
        out.resize(start);
        // The whole string is redone by the library rather than mending the bad bytes here, so
        // both writers give the same replaced text.
        out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
      }
      i += length;
      continue;
    }
    out.append(text.data() + plain_from, i - plain_from);
    plain_from = i + 1;
    ++i;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        out += "\\u00";
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
      }
    }
  }
  out.append(text.data() + plain_from, text.size() - plain_from);
  out.push_back('"');
}

// 24 bytes hold the longest int64 text, the 20 characters of its minimum with sign, so to_chars
// cannot run short.
void write_integer(std::string& out, std::int64_t number) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  out.append(buffer, end);
}

// Writes the envelope text of a value in one walk: the value into `out`, the meta entries
// into `meta`, in the order the tree encoder adds them.
class TextEncoder {
 public:
  std::string out;
  std::string meta;
  // A record that repeats a member name: the tree encoder keeps the first place and the last
  // value, which this writer does not copy; the caller falls back to the tree then.
  bool repeated_name = false;

  // Nested calls ignore the return value; once repeated_name is set it stays set, and the
  // top-level call reports it after the whole value has been written.
  bool write(const Value& value) {
    std::visit([&](const auto& v) { write_kind(v); }, value.storage());
    return !repeated_name;
  }

 private:
  // A path step without copying: name views the member name inside the Object being written, so a
  // Step must not outlive that write; is_index picks which of name and index applies.
  struct Step {
    std::string_view name;
    std::int64_t index = 0;
    bool is_index = false;
  };
  std::vector<Step> path_;

  // Writes the same entry text as the tree encoder's add_entry, comma-separated inside meta, so
  // write_envelope only has to wrap it in brackets.
  void add_entry(MetaCode code) {
    if (!meta.empty()) meta.push_back(',');
    meta.push_back('[');
    write_integer(meta, static_cast<int>(code));
    for (const auto& step : path_) {
      meta.push_back(',');
      if (step.is_index) {
        write_integer(meta, step.index);
      } else {
        write_string(meta, step.name);
      }
    }
    meta.push_back(']');
  }

  void write_kind(const Undefined&) {
    if (!path_.empty()) add_entry(MetaCode::kMissing);
    out += "null";
  }
  void write_kind(std::nullptr_t) { out += "null"; }
  void write_kind(bool b) { out += b ? "true" : "false"; }
  void write_kind(std::int64_t i) { write_integer(out, i); }
  void write_kind(double d) {
    if (std::isnan(d)) {
      add_entry(MetaCode::kNaN);
      out += "null";
      return;
    }
    if (std::isinf(d)) {
      out += "null";
      return;
    }
    char buffer[64];
    // The JSON library's own shortest round-trip form ("4.0", "1e+21"), as dump() writes it.
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, d);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
  }
  void write_kind(const std::string& s) { write_string(out, s); }
  void write_kind(const BigInt& b) {
    add_entry(MetaCode::kBigInt);
    write_string(out, b.digits);
  }
  // The entry is written even without an instant, as in the tree encoder, so null decodes back to
  // an empty DateTime.
  void write_kind(const DateTime& d) {
    add_entry(MetaCode::kDateTime);
    if (!d.epoch_ms) {
      out += "null";
      return;
    }
    write_string(out, format_iso8601(*d.epoch_ms));
  }
  void write_kind(const Url& u) {
    add_entry(MetaCode::kUrl);
    write_string(out, u.href);
  }
  void write_kind(const RegExp& r) {
    add_entry(MetaCode::kRegExp);
    write_string(out, "/" + r.source + "/" + r.flags);
  }
  void write_kind(const Array& array) {
    out.push_back('[');
    // One step is pushed for the whole array and its index overwritten per element, giving the
    // tree encoder's paths without a push and pop each time.
    path_.push_back(Step{{}, 0, true});
    for (std::size_t i = 0; i < array.size(); ++i) {
      if (i > 0) out.push_back(',');
      path_.back().index = static_cast<std::int64_t>(i);
      write(array[i]);
    }
    path_.pop_back();
    out.push_back(']');
  }
  void write_kind(const Object& object) {
    out.push_back('{');
    bool first = true;
    for (std::size_t i = 0; i < object.size(); ++i) {
      const auto& [name, member] = object[i];
      if (member.is_undefined()) continue;
      // Only earlier members that are themselves written count; a repeat of an undefined member is
      // left out by both encoders. Each member scans all before it, so a record of n members costs
      // up to n(n-1)/2 comparisons.
      for (std::size_t j = 0; j < i; ++j) {
        if (object[j].first == name && !object[j].second.is_undefined()) repeated_name = true;
      }
      if (!first) out.push_back(',');
      first = false;
      write_string(out, name);
      out.push_back(':');
      path_.push_back(Step{name, 0, false});
      write(member);
      path_.pop_back();
    }
    out.push_back('}');
  }
  // Items are written first and the set's entry after them, matching the tree encoder's order.
  void write_kind(const Set& set) {
    write_kind(set.items);
    add_entry(MetaCode::kSet);
  }
  void write_kind(const Map& map) {
    out.push_back('[');
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      if (i > 0) out.push_back(',');
      // Two steps per pair, the entry index and then 0 for the key; the last is set to 1 for the
      // value, giving paths i,0 and i,1 as in the tree encoder.
      path_.push_back(Step{{}, static_cast<std::int64_t>(i), true});
      path_.push_back(Step{{}, 0, true});
      out.push_back('[');
      write(map.entries[i].first);
      out.push_back(',');
      path_.back().index = 1;
      write(map.entries[i].second);
      out.push_back(']');
      path_.pop_back();
      path_.pop_back();
    }
    out.push_back(']');
    add_entry(MetaCode::kMap);
  }
};

DecodeError invalid(std::string detail) {
  return DecodeError{"Invalid value envelope: " + std::move(detail)};
}

DecodeError missing_path(const std::string& segment) {
  return DecodeError{
      "Security error: accessing non-existent path during deserialization. Path segment: " +
      segment};
}

// Member names pass through as text; numbers and any other JSON appear as their JSON text, so
// index 3 reads 3.
std::string segment_text(const Json& element) {
  if (element.is_string()) return element.get<std::string>();
  return element.dump();
}

// Index named by a path element on an array: a whole number, or text that spells one.
std::optional<std::size_t> array_index(const Json& element) {
  if (element.is_number_unsigned()) return element.get<std::uint64_t>();
  if (element.is_number_integer()) {
    const auto i = element.get<std::int64_t>();
    if (i < 0) return std::nullopt;
    return static_cast<std::size_t>(i);
  }
  if (element.is_string()) {
    const auto& s = element.get_ref<const std::string&>();
    // Empty text, leading zeros and more than 15 digits name no index: text 12 names index 12, but
    // 012 names none.
    if (s.empty() || s.size() > 15 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::size_t i = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      i = i * 10 + static_cast<std::size_t>(c - '0');
    }
    return i;
  }
  return std::nullopt;
}

// The own member of a value a path element names, or null when there is none.
Value* step(Value& current, const Json& element) {
  if (auto* array = current.get_if<Array>()) {
    const auto index = array_index(element);
    if (!index || *index >= array->size()) return nullptr;
    return &(*array)[*index];
  }
  if (auto* object = current.get_if<Object>()) {
    const std::string name = segment_text(element);
    // Searched from the back, so with a repeated member name the last member of that name is
    // taken. Any kind other than array or record, including sets and maps, gives null.
    for (auto it = object->rbegin(); it != object->rend(); ++it) {
      if (it->first == name) return &it->second;
    }
  }
  return nullptr;
}

// Accepts an optional minus sign followed by at least one digit; empty text and a lone minus fail.
bool is_decimal_integer(const std::string& s) {
  std::size_t start = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (start == s.size()) return false;
  for (std::size_t i = start; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// Drops leading zeros but keeps a single zero, and a negative zero loses its sign: -007 becomes
// -7, and -0 and 000 become 0. Needs non-empty text, which is_decimal_integer ensures.
std::string canonical_integer(const std::string& s) {
  const bool negative = s[0] == '-';
  std::size_t first = negative ? 1 : 0;
  while (first + 1 < s.size() && s[first] == '0') ++first;
  std::string digits = s.substr(first);
  if (digits == "0") return digits;
  return negative ? "-" + digits : digits;
}

// Builds the replacement for one entry from the value at its path. target may be moved from, since
// set and map take its array, because the caller overwrites it with the result.
Expected<Value, DecodeError> convert(MetaCode code, Value& target) {
  switch (code) {
    case MetaCode::kBigInt: {
      if (const auto* s = target.get_if<std::string>(); s != nullptr && is_decimal_integer(*s)) {
        return Value(BigInt{canonical_integer(*s)});
      }
      // A plain JSON integer is also accepted and kept as its decimal text.
      if (const auto* i = target.get_if<std::int64_t>()) return Value(BigInt{std::to_string(*i)});
      return unexpected(invalid("big integer expected decimal digits"));
    }
    case MetaCode::kDateTime: {
      if (target.is<std::nullptr_t>()) return Value(DateTime{});
      // Text that does not parse yields a DateTime with no instant, not an error.
      if (const auto* s = target.get_if<std::string>()) return Value(DateTime{parse_iso8601(*s)});
      // Numbers are taken as epoch milliseconds within ±kMaxEpochMs, and the cast truncates toward
      // zero, so 1.9 gives 1.
      if (auto n = target.as_number(); n && std::isfinite(*n) && std::abs(*n) <= kMaxEpochMs) {
        return Value(DateTime{static_cast<std::int64_t>(*n)});
      }
      return unexpected(invalid("date-time expected text or null"));
    }
    case MetaCode::kNaN:
      return Value(std::numeric_limits<double>::quiet_NaN());
    case MetaCode::kMissing:
      return Value(Undefined{});
    case MetaCode::kUrl: {
      if (const auto* s = target.get_if<std::string>(); s != nullptr && is_valid_url(*s)) {
        return Value(Url{*s});
      }
      return unexpected(invalid("URL expected an absolute address"));
    }
    case MetaCode::kRegExp: {
      const auto* s = target.get_if<std::string>();
      if (s == nullptr || s->size() < 2 || (*s)[0] != '/') {
        return unexpected(invalid("regular expression expected /pattern/flags"));
      }
      // For /a/b/gi the last slash splits off source a/b and flags gi; last == 0 means only the
      // leading slash is present, as in /abc.
      const auto last = s->rfind('/');
      if (last == 0) return unexpected(invalid("regular expression expected /pattern/flags"));
      return Value(RegExp{s->substr(1, last - 1), s->substr(last + 1)});
    }
    case MetaCode::kSet: {
      auto* array = target.get_if<Array>();
      if (array == nullptr) return unexpected(invalid("set expected an array"));
      return Value(Set{std::move(*array)});
    }
    case MetaCode::kMap: {
      auto* array = target.get_if<Array>();
      if (array == nullptr) return unexpected(invalid("map expected an array of pairs"));
      Map map;
      map.entries.reserve(array->size());
      // Every element must be a two-element array; any other element fails the whole decode.
      for (auto& pair : *array) {
        auto* kv = pair.get_if<Array>();
        if (kv == nullptr || kv->size() != 2) {
          return unexpected(invalid("map expected an array of pairs"));
        }
        map.entries.emplace_back(std::move((*kv)[0]), std::move((*kv)[1]));
      }
      return Value(std::move(map));
    }
  }
  // Reached only for values outside the enum; decode_envelope already rejects codes above kMap.
  return unexpected(invalid("unknown meta type code"));
}

}  // namespace

// The scheme must start with a letter and continue with letters, digits, plus, minus or dot. No
// byte at or below space, and no DEL, may appear anywhere in the text. The scheme is compared in
// lower case, so HTTPS: counts as https.
bool is_valid_url(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  }
  std::string scheme(text.substr(0, colon));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
      scheme == "ftp") {
    // These schemes need a host.
    auto rest = text.substr(colon + 1);
    while (!rest.empty() && (rest[0] == '/' || rest[0] == '\\')) rest.remove_prefix(1);
    const auto host_end = rest.find_first_of("/?#\\");
    auto authority = rest.substr(0, host_end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      authority.remove_prefix(at + 1);
    }
    if (authority.empty() || authority[0] == ':') return false;
  }
  return true;
}

// An undefined root gives {}; otherwise json is always written and meta only when an entry was
// added.
Json encode_envelope(const Value& value) {
  Json envelope = Json::object();
  if (value.is_undefined()) return envelope;
  Encoder encoder;
  Path path;
  envelope["json"] = encoder.encode(value, path);
  if (!encoder.meta.empty()) envelope["meta"] = std::move(encoder.meta);
  return envelope;
}

// The one-walk writer fills out from the start. If a record repeats a member name, that partial
// text is dropped and the tree encoder's dump is returned instead, with the same replacement of
// invalid UTF-8.
std::string write_envelope(const Value& value) {
  if (value.is_undefined()) return "{}";
  TextEncoder encoder;
  encoder.out.reserve(1024);
  encoder.out += R"({"json":)";
  if (!encoder.write(value)) {
    return encode_envelope(value).dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // Entries are already comma-joined by add_entry, so only the brackets are added here.
  if (!encoder.meta.empty()) {
    encoder.out += R"(,"meta":[)";
    encoder.out += encoder.meta;
    encoder.out.push_back(']');
  }
  encoder.out.push_back('}');
  return std::move(encoder.out);
}

// Entries are applied one at a time, so a later entry's path walks the value as earlier entries
// left it; an entry inside a set or map must come before the entry that converts the container.
Expected<Value, DecodeError> decode_envelope(const Json& envelope) {
  if (!envelope.is_object()) return unexpected(invalid("expected a JSON object"));
  Value root;
  if (auto it = envelope.find("json"); it != envelope.end()) root = from_plain_json(*it);
  const auto meta_it = envelope.find("meta");
  if (meta_it == envelope.end()) return root;
  const Json& meta = *meta_it;
  if (!meta.is_array()) return unexpected(invalid("meta must be a list"));
  for (const auto& entry : meta) {
    if (!entry.is_array() || entry.empty()) {
      return unexpected(invalid("every meta entry must be a non-empty list"));
    }
    const Json& code_json = entry[0];
    // The code must be a whole number from 0 through kMap; it and all path steps are checked
    // before any step is walked.
    if (!code_json.is_number_integer() || code_json.get<std::int64_t>() < 0 ||
        code_json.get<std::int64_t>() > static_cast<int>(MetaCode::kMap)) {
      return unexpected(invalid("unknown meta type code " + code_json.dump()));
    }
    for (std::size_t i = 1; i < entry.size(); ++i) {
      const Json& element = entry[i];
      const bool index = element.is_number_unsigned() ||
                         (element.is_number_integer() && element.get<std::int64_t>() >= 0);
      if (!element.is_string() && !index) {
        return unexpected(invalid("meta path elements must be text or whole numbers"));
      }
    }
    // An entry with no path steps targets the root itself.
    Value* target = &root;
    for (std::size_t i = 1; i < entry.size(); ++i) {
      target = step(*target, entry[i]);
      // The error names the step that failed, as text.
      if (target == nullptr) return unexpected(missing_path(segment_text(entry[i])));
    }
    auto converted = convert(static_cast<MetaCode>(code_json.get<int>()), *target);
    if (!converted) return unexpected(std::move(converted).error());
    *target = std::move(converted).value();
  }
  return root;
}

}  // namespace vantoro::rpc
