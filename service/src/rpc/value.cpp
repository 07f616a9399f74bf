/*
 * Gives Value its numeric access, record lookup and deep equality, and converts plain JSON into
 * Value. Equality compares any two numbers by value first: two integers compare exactly, and any
 * other pair compares through double. Otherwise both sides must hold the same kind, and the
 * comparison then dispatches on that kind. Records compare by member name, so their order does not
 * matter. JSON conversion recurses through arrays and objects and keeps object members in their
 * written order.
 */
#include "rpc/value.h"

#include <algorithm>
#include <cmath>

namespace vantoro::rpc {

// An integer above 2^53 in magnitude is rounded when converted to double.
std::optional<double> Value::as_number() const {
  if (const auto* i = get_if<std::int64_t>()) return static_cast<double>(*i);
  if (const auto* d = get_if<double>()) return *d;
  return std::nullopt;
}

const Value* Value::find(std::string_view name) const {
  const auto* object = get_if<Object>();
  if (object == nullptr) return nullptr;
  // The last occurrence wins, as it does when a JSON object repeats a name.
  for (auto it = object->rbegin(); it != object->rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

namespace {

// Unlike plain IEEE comparison, NaN equals NaN here; 0.0 and -0.0 are equal because == treats them
// so.
bool numbers_equal(double a, double b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  return a == b;
}

// Sizes must match, and then each member of a must equal the first member of b with the same name;
// the search is linear, so the whole check is quadratic in member count.
bool objects_equal(const Object& a, const Object& b) {
  if (a.size() != b.size()) return false;
  return std::all_of(a.begin(), a.end(), [&](const auto& member) {
    auto it =
        std::find_if(b.begin(), b.end(), [&](const auto& m) { return m.first == member.first; });
    return it != b.end() && it->second == member.second;
  });
}

}  // namespace

bool operator==(const Value& a, const Value& b) {
  // Two integers compare exactly, so 9007199254740993 and 9007199254740992 stay unequal even
  // though both round to the same double; int 2 and double 2.0 compare equal through as_number.
  if (a.is_number() && b.is_number()) {
    const auto* ai = a.get_if<std::int64_t>();
    const auto* bi = b.get_if<std::int64_t>();
    if (ai != nullptr && bi != nullptr) return *ai == *bi;
    return numbers_equal(*a.as_number(), *b.as_number());
  }
  // Different kinds are never equal, for example BigInt "1" and integer 1.
  if (a.v_.index() != b.v_.index()) return false;
  return std::visit(
      [&](const auto& left) -> bool {
        using T = std::decay_t<decltype(left)>;
        // std::get cannot throw here because both variants hold the same index.
        const auto& right = std::get<T>(b.v_);
        if constexpr (std::is_same_v<T, Object>) {
          return objects_equal(left, right);
        } else if constexpr (std::is_same_v<T, Set>) {
          // Set items and Map entries compare in stored order, with each element compared
          // recursively by this operator.
          return left.items == right.items;
        } else if constexpr (std::is_same_v<T, Map>) {
          return left.entries == right.entries;
        } else {
          return left == right;
        }
      },
      a.v_);
}

Value from_plain_json(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return Value(nullptr);
    case Json::value_t::boolean:
      return Value(json.get<bool>());
    case Json::value_t::number_integer:
      return Value(json.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
      auto u = json.get<std::uint64_t>();
      // Values above INT64_MAX become doubles; 18446744073709551615, for example, becomes about
      // 1.8e19 and loses exactness.
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Value(static_cast<std::int64_t>(u));
      return Value(static_cast<double>(u));
    }
    case Json::value_t::number_float:
      return Value(json.get<double>());
    case Json::value_t::string:
      return Value(json.get<std::string>());
    case Json::value_t::array: {
      Array array;
      array.reserve(json.size());
      for (const auto& item : json) array.push_back(from_plain_json(item));
      return Value(std::move(array));
    }
    case Json::value_t::object: {
      Object object;
      object.reserve(json.size());
      for (const auto& [name, member] : json.items())
        object.emplace_back(name, from_plain_json(member));
      return Value(std::move(object));
    }
    // Binary and discarded JSON fall through to the null result below.
    case Json::value_t::binary:
    case Json::value_t::discarded:
      break;
  }
  return Value(nullptr);
}

}  // namespace vantoro::rpc
