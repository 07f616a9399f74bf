#include "rpc/envelope.h"

#include <cmath>
#include <limits>

#include "rpc/date_time.h"

namespace vantoro::rpc {

namespace {

using PathElement = std::variant<std::string, std::int64_t>;
using Path = std::vector<PathElement>;

class Encoder {
 public:
  Json meta = Json::array();

  Json encode(const Value& value, Path& path) {
    return std::visit([&](const auto& v) { return encode_kind(v, path); }, value.storage());
  }

 private:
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
  Json encode_kind(const DateTime& d, Path& path) {
    add_entry(MetaCode::kDateTime, path);
    if (!d.epoch_ms) return nullptr;
    return format_iso8601(*d.epoch_ms);
  }
  Json encode_kind(const Url& u, Path& path) {
    add_entry(MetaCode::kUrl, path);
    return u.href;
  }
  Json encode_kind(const RegExp& r, Path& path) {
    add_entry(MetaCode::kRegExp, path);
    return "/" + r.source + "/" + r.flags;
  }
  Json encode_kind(const Array& array, Path& path) {
    Json out = Json::array();
    for (std::size_t i = 0; i < array.size(); ++i) {
      path.emplace_back(static_cast<std::int64_t>(i));
      out.push_back(encode(array[i], path));
      path.pop_back();
    }
    return out;
  }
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
  Json encode_kind(const Set& set, Path& path) {
    Json out = encode_kind(set.items, path);
    add_entry(MetaCode::kSet, path);
    return out;
  }
  Json encode_kind(const Map& map, Path& path) {
    Json out = Json::array();
    for (std::size_t i = 0; i < map.entries.size(); ++i) {
      path.emplace_back(static_cast<std::int64_t>(i));
      Json pair = Json::array();
      path.emplace_back(std::int64_t{0});
      pair.push_back(encode(map.entries[i].first, path));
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

DecodeError invalid(std::string detail) {
  return DecodeError{"Invalid value envelope: " + std::move(detail)};
}

DecodeError missing_path(const std::string& segment) {
  return DecodeError{
      "Security error: accessing non-existent path during deserialization. Path segment: " +
      segment};
}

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
    for (auto it = object->rbegin(); it != object->rend(); ++it) {
      if (it->first == name) return &it->second;
    }
  }
  return nullptr;
}

bool is_decimal_integer(const std::string& s) {
  std::size_t start = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (start == s.size()) return false;
  for (std::size_t i = start; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

std::string canonical_integer(const std::string& s) {
  const bool negative = s[0] == '-';
  std::size_t first = negative ? 1 : 0;
  while (first + 1 < s.size() && s[first] == '0') ++first;
  std::string digits = s.substr(first);
  if (digits == "0") return digits;
  return negative ? "-" + digits : digits;
}

Expected<Value, DecodeError> convert(MetaCode code, Value& target) {
  switch (code) {
    case MetaCode::kBigInt: {
      if (const auto* s = target.get_if<std::string>(); s != nullptr && is_decimal_integer(*s)) {
        return Value(BigInt{canonical_integer(*s)});
      }
      if (const auto* i = target.get_if<std::int64_t>()) return Value(BigInt{std::to_string(*i)});
      return unexpected(invalid("big integer expected decimal digits"));
    }
    case MetaCode::kDateTime: {
      if (target.is<std::nullptr_t>()) return Value(DateTime{});
      if (const auto* s = target.get_if<std::string>()) return Value(DateTime{parse_iso8601(*s)});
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
  return unexpected(invalid("unknown meta type code"));
}

}  // namespace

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

Json encode_envelope(const Value& value) {
  Json envelope = Json::object();
  if (value.is_undefined()) return envelope;
  Encoder encoder;
  Path path;
  envelope["json"] = encoder.encode(value, path);
  if (!encoder.meta.empty()) envelope["meta"] = std::move(encoder.meta);
  return envelope;
}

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
    Value* target = &root;
    for (std::size_t i = 1; i < entry.size(); ++i) {
      target = step(*target, entry[i]);
      if (target == nullptr) return unexpected(missing_path(segment_text(entry[i])));
    }
    auto converted = convert(static_cast<MetaCode>(code_json.get<int>()), *target);
    if (!converted) return unexpected(std::move(converted).error());
    *target = std::move(converted).value();
  }
  return root;
}

}  // namespace vantoro::rpc
