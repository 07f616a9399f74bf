// The value envelope codec against the table of cases shared with the interface's codec, plus
// the date-time text rules the table does not spell out.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "rpc/date_time.h"
#include "rpc/envelope.h"

namespace vantoro::rpc {
namespace {

// The shared table writes values as JSON with tagged objects for what JSON cannot express.
Value from_tagged(const Json& tagged) {
  // Only an object with exactly one member can be a tag. A one-member object with an unknown tag
  // falls through and is read as an ordinary record.
  if (tagged.is_object() && tagged.size() == 1) {
    const std::string tag = tagged.begin().key();
    const Json& payload = tagged.begin().value();
    // The BigInt keeps its digits as text.
    if (tag == "$bigint") return BigInt{payload.get<std::string>()};
    if (tag == "$date") {
      // A null date payload stands for the invalid date, built as DateTime{} with no milliseconds.
      if (payload.is_null()) return DateTime{};
      auto ms = parse_iso8601(payload.get<std::string>());
      EXPECT_TRUE(ms.has_value()) << "fixture date " << payload;
      return DateTime{ms};
    }
    if (tag == "$nan") return std::numeric_limits<double>::quiet_NaN();
    // Array holes and undefined both become Undefined.
    if (tag == "$hole" || tag == "$undefined") return Undefined{};
    if (tag == "$url") return Url{payload.get<std::string>()};
    if (tag == "$regexp") return RegExp{payload["source"], payload["flags"]};
    // Set items and map keys and values are converted recursively, so tagged values can nest
    // inside them.
    if (tag == "$set") {
      Set set;
      for (const auto& item : payload) set.items.push_back(from_tagged(item));
      return set;
    }
    if (tag == "$map") {
      Map map;
      // Each map entry in the table is a two-element array of key and value.
      for (const auto& pair : payload)
        map.entries.emplace_back(from_tagged(pair[0]), from_tagged(pair[1]));
      return map;
    }
  }
  if (tagged.is_array()) {
    Array array;
    for (const auto& item : tagged) array.push_back(from_tagged(item));
    return array;
  }
  if (tagged.is_object()) {
    Object object;
    for (const auto& [name, member] : tagged.items())
      object.emplace_back(name, from_tagged(member));
    return object;
  }
  // Everything else is a plain JSON scalar.
  return from_plain_json(tagged);
}

// The whole case object is kept as body; the name is copied out for test names and printing.
struct EnvelopeCase {
  std::string name;
  Json body;
};

// Reads the file whose path is the VANTORO_ENVELOPE_CASES macro and parses it without exceptions.
// A missing file or a non-array gives an empty list, which IsReadable turns into a failure instead
// of no tests.
std::vector<EnvelopeCase> load_cases() {
  std::ifstream file(VANTORO_ENVELOPE_CASES);
  std::stringstream text;
  text << file.rdbuf();
  const auto cases = Json::parse(text.str(), nullptr, false);
  std::vector<EnvelopeCase> out;
  if (!cases.is_array()) return out;
  for (const auto& c : cases) out.push_back({c.at("name").get<std::string>(), c});
  return out;
}

// GoogleTest calls PrintTo to show a parameter, so failures print the case name instead of raw
// bytes.
void PrintTo(const EnvelopeCase& c, std::ostream* out) { *out << c.name; }

class SharedEnvelopeCases : public ::testing::TestWithParam<EnvelopeCase> {};

// Error cases must fail to decode with a message containing the table's text. Other cases run by
// direction: "decode" only decodes, "encode" only encodes, and "both" does both.
TEST_P(SharedEnvelopeCases, MatchesTheTable) {
  const Json& c = GetParam().body;
  const Json& envelope = c.at("envelope");
  if (c.contains("error")) {
    auto decoded = decode_envelope(envelope);
    ASSERT_FALSE(decoded.has_value()) << "decoding should fail";
    EXPECT_NE(decoded.error().message.find(c.at("error").get<std::string>()), std::string::npos)
        << "message was: " << decoded.error().message;
    return;
  }
  const Value expected = from_tagged(c.at("value"));
  const std::string direction = c.at("direction");
  if (direction == "both" || direction == "decode") {
    auto decoded = decode_envelope(envelope);
    ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
    // On a mismatch, the decoded value is encoded again so the message shows what came out.
    EXPECT_TRUE(decoded.value() == expected) << "decoded to " << encode_envelope(*decoded).dump();
  }
  if (direction == "both" || direction == "encode") {
    const Json encoded = encode_envelope(expected);
    EXPECT_EQ(encoded.value("json", Json()), envelope.value("json", Json()));
    // The encoder writes a meta member only when there is something in it. The table's envelope
    // may carry an empty meta, which counts as none.
    EXPECT_EQ(encoded.contains("meta"), envelope.contains("meta") && !envelope["meta"].empty());
    EXPECT_EQ(encoded.value("meta", Json::array()), envelope.value("meta", Json::array()));
    // write_envelope produces text directly. That text must equal the tree's dump with invalid
    // UTF-8 replaced rather than throwing.
    EXPECT_EQ(write_envelope(expected),
              encoded.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The index prefix keeps names unique when two case names sanitize alike.
std::string case_name(const ::testing::TestParamInfo<EnvelopeCase>& info) {
  std::string name;
  for (char c : info.param.name)
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(Table, SharedEnvelopeCases, ::testing::ValuesIn(load_cases()), case_name);

// Without this test, an unreadable table would instantiate no parameterized tests and pass
// silently.
TEST(SharedEnvelopeCasesFile, IsReadable) {
  EXPECT_FALSE(load_cases().empty()) << "no cases in " << VANTORO_ENVELOPE_CASES;
}

// Undefined encodes to {} with no json member, and {} decodes back to Undefined. An empty record
// keeps its json member.
TEST(Envelope, NoValueIsTheEmptyEnvelopeBothWays) {
  EXPECT_EQ(encode_envelope(Undefined{}).dump(), "{}");
  auto decoded = decode_envelope(Json::object());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_TRUE(decoded->is_undefined());
  // An empty record is a value, not the absence of one.
  EXPECT_EQ(encode_envelope(Object{}).dump(), R"({"json":{}})");
}

// Infinities get no meta entry and are written as null, so the 1.5 beside one is unaffected.
TEST(Envelope, InfinitiesHaveNoKindAndEncodeAsNull) {
  const Json encoded = encode_envelope(Array{std::numeric_limits<double>::infinity(), 1.5});
  EXPECT_EQ(encoded.dump(), R"({"json":[null,1.5]})");
}

// Answers are written as text straight from the value; that text must be the tree encoder's,
// byte for byte, for whatever a procedure can return.
TEST(Envelope, WrittenTextIsTheTreeEncodersText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    Value value;
  } cases[] = {
      {"no value", Undefined{}},
      {"empty record", Object{}},
      {"empty array", Array{}},
      {"integers at the ends of 64 bits", Array{std::numeric_limits<std::int64_t>::min(),
                                                std::numeric_limits<std::int64_t>::max(), 0}},
      {"doubles in every notation",
       Array{0.0, -0.0, 4.0, 0.1, 4.56, -1.5e-7, 1e15, 1e16, 1e21, 123456789.125, 5e-324,
             1.7976931348623157e308, inf, -inf}},
      {"NaN inside a record", Value::record({{"a", nan}, {"b", Array{1, nan}}})},
      {"escapes and control characters",
       std::string("quote \" backslash \\ slash / \b\f\n\r\t \x01\x1f \x7f"
                   " end")},
      {"text in other scripts", std::string("Ìtàn ọmọ · رسائل من الواحة · 🌙")},
      {"invalid UTF-8: lone continuation byte", std::string("a\x80"
                                                            "b")},
      {"invalid UTF-8: cut-off sequence at the end", std::string("ab\xe2\x82")},
      {"invalid UTF-8: overlong slash", std::string("\xc0\xafx")},
      {"invalid UTF-8: surrogate", std::string("\xed\xa0\x80")},
      {"invalid UTF-8: past U+10FFFF", std::string("\xf4\x90\x80\x80")},
      {"invalid UTF-8 in a member name", Value::record({{"bad\xff", 1}})},
      {"member names that need escapes, in meta paths",
       Value::record({{"he said \"hi\"\n", DateTime{0}}, {"\x02", BigInt{"7"}}})},
      {"missing members are left out, missing elements are null",
       Value::record({{"gone", Undefined{}}, {"list", Array{1, Undefined{}, 3}}})},
      {"every meta kind, nested",
       Value::record({
           {"when", DateTime{1704164645678}},
           {"invalid", DateTime{}},
           {"big", BigInt{"-123456789012345678901"}},
           {"site", Url{"https://vantoro.app/a?b=c"}},
           {"pattern", RegExp{"^a/b$", "gi"}},
           {"tags", Set{{std::string("x"), DateTime{0}}}},
           {"index", Map{{{DateTime{0}, Set{{1}}}, {std::string("k"), Value::record({})}}}},
       })},
      {"a repeated member name keeps its first place and its last value",
       Value::record({{"a", 1}, {"b", 2}, {"a", DateTime{5}}})},
      {"a repeated name whose first value is missing",
       Value::record({{"a", Undefined{}}, {"b", 2}, {"a", 3}})},
  };
  // error_handler_t::replace makes the dump substitute U+FFFD for invalid UTF-8. write_envelope
  // must replace those bytes the same way, including in member names and meta paths.
  for (const auto& c : cases) {
    EXPECT_EQ(write_envelope(c.value),
              encode_envelope(c.value).dump(-1, ' ', false, Json::error_handler_t::replace))
        << c.name;
  }
}

// BigInt text is read in canonical form: leading zeros are dropped and "-0" becomes "0". Empty
// text, a lone sign, exponents, leading spaces and hex prefixes are refused.
TEST(Envelope, BigIntegersAreReadInCanonicalForm) {
  const struct {
    const char* text;
    const char* digits;
  } cases[] = {{"007", "7"}, {"-0", "0"}, {"-000120", "-120"}, {"0", "0"}};
  for (const auto& c : cases) {
    auto decoded = decode_envelope(Json{{"json", c.text}, {"meta", {{0}}}});
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_TRUE(*decoded == Value(BigInt{c.digits})) << c.text;
  }
  for (const char* bad : {"", "-", "1e3", " 1", "0x10"}) {
    EXPECT_FALSE(decode_envelope(Json{{"json", bad}, {"meta", {{0}}}}).has_value()) << bad;
  }
}

// Each millisecond value formats to its text and parses back. Years outside 0 to 9999 are written
// with a sign and six digits, such as +010000 or -000001.
TEST(DateTimeText, FormatsLikeTheWebPlatform) {
  const struct {
    std::int64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},
      {1704164645678, "2024-01-02T03:04:05.678Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {253402300800000, "+010000-01-01T00:00:00.000Z"},
      {-62167219200001, "-000001-12-31T23:59:59.999Z"},
      {kMaxEpochMs, "+275760-09-13T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_iso8601(c.ms), c.text);
    EXPECT_EQ(parse_iso8601(c.text), c.ms) << c.text;
  }
}

// Offsets are subtracted to reach UTC: "+01:00" gives 1704164645678 − 3600000 = 1704161045678, and
// "-00:30" adds 1800000. "24:00" is the next midnight, 1704153600000 + 86400000. Impossible dates
// and times, a space for T, an empty fraction, two-digit years, year -000000 and times past the
// maximum are refused.
TEST(DateTimeText, ReadsTheUsualIsoForms) {
  const struct {
    const char* text;
    std::optional<std::int64_t> ms;
  } cases[] = {
      {"2024-01-02", 1704153600000},
      {"2024-01-02T03:04Z", 1704164640000},
      {"2024-01-02T03:04:05Z", 1704164645000},
      {"2024-01-02T03:04:05.6Z", 1704164645600},
      {"2024-01-02T03:04:05.678+01:00", 1704161045678},
      {"2024-01-02T03:04:05.678-00:30", 1704166445678},
      {"2024-01-02T24:00:00.000Z", 1704240000000},
      {"2023-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-01-02T25:00Z", std::nullopt},
      {"2024-01-02T03:60Z", std::nullopt},
      {"2024-01-02 03:04:05Z", std::nullopt},
      {"2024-01-02T03:04:05.Z", std::nullopt},
      {"24-01-02", std::nullopt},
      {"-000000-01-01T00:00:00.000Z", std::nullopt},
      {"+275760-09-13T00:00:00.001Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_iso8601(c.text), c.ms) << c.text;
}

TEST(DateTimeText, RoundTripsAcrossCenturiesAndLeapDays) {
  // Every 997th hour plus a few milliseconds, from 1600 to 2400.
  for (std::int64_t ms = -11676096000000; ms < 13569465600000; ms += 997LL * 3600000 + 7) {
    ASSERT_EQ(parse_iso8601(format_iso8601(ms)), ms) << format_iso8601(ms);
  }
}

}  // namespace
}  // namespace vantoro::rpc
