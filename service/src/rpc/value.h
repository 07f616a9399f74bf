#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace vantoro::rpc {

using Json = nlohmann::ordered_json;

class Value;

// A missing value: a record member that is absent, a missing array element, or no value at all.
struct Undefined {
  bool operator==(const Undefined&) const = default;
};

// An integer of any size, kept as canonical decimal text ("-42", "0", "123456789012345678901").
struct BigInt {
  std::string digits;
  bool operator==(const BigInt&) const = default;
};

// A moment in time in milliseconds since the Unix epoch; no value means an invalid date.
struct DateTime {
  std::optional<std::int64_t> epoch_ms;
  bool operator==(const DateTime&) const = default;
};

struct Url {
  std::string href;
  bool operator==(const Url&) const = default;
};

struct RegExp {
  std::string source;
  std::string flags;
  bool operator==(const RegExp&) const = default;
};

using Array = std::vector<Value>;
// A record keeps its members in the order they were written.
using Object = std::vector<std::pair<std::string, Value>>;

struct Set {
  std::vector<Value> items;
};

struct Map {
  std::vector<std::pair<Value, Value>> entries;
};

// A value as procedures take and return it: plain JSON plus the kinds JSON cannot express
// (big integers, date-times, NaN, missing values, URLs, regular expressions, sets and maps).
class Value {
 public:
  using Storage = std::variant<Undefined, std::nullptr_t, bool, std::int64_t, double, std::string,
                               BigInt, DateTime, Url, RegExp, Array, Object, Set, Map>;

  Value() : v_(Undefined{}) {}
  Value(Undefined u) : v_(u) {}
  Value(std::nullptr_t) : v_(nullptr) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(std::int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(BigInt b) : v_(std::move(b)) {}
  Value(DateTime d) : v_(d) {}
  Value(Url u) : v_(std::move(u)) {}
  Value(RegExp r) : v_(std::move(r)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}
  Value(Set s) : v_(std::move(s)) {}
  Value(Map m) : v_(std::move(m)) {}

  // Builds a record from name/value pairs in the given order.
  static Value record(std::initializer_list<std::pair<std::string, Value>> members) {
    return Value(Object(members));
  }

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&v_);
  }
  template <typename T>
  T* get_if() {
    return std::get_if<T>(&v_);
  }

  bool is_undefined() const { return is<Undefined>(); }
  bool is_number() const { return is<std::int64_t>() || is<double>(); }
  // Numeric value of an integer or floating-point number.
  std::optional<double> as_number() const;

  // Member of a record by name; null when this is no record or has no such member.
  const Value* find(std::string_view name) const;

  const Storage& storage() const { return v_; }
  Storage& storage() { return v_; }

  // Numbers compare by value whatever their representation; records compare as sets of
  // members; NaN equals NaN so that decoded values can be checked against expectations.
  friend bool operator==(const Value& a, const Value& b);

 private:
  Storage v_;
};

// Converts plain JSON (no meta) into a value: objects become records, arrays arrays.
Value from_plain_json(const Json& json);

}  // namespace vantoro::rpc
