#include "url_host_port.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace vantoro::connectivity {
namespace {

// Every row of the table was computed by Node's WHATWG URL parser (make_url_table.mjs).
TEST(ExtractHostPort, MatchesTheWhatwgParserOnTheGeneratedTable) {
  std::ifstream file(VANTORO_URL_TABLE);
  ASSERT_TRUE(file) << "cannot open " << VANTORO_URL_TABLE;
  const auto table = nlohmann::json::parse(file);
  ASSERT_FALSE(table.empty());
  for (const auto& row : table) {
    const std::string input = row.at("input");
    const auto actual = extract_host_port(input);
    if (row.at("host").is_null()) {
      EXPECT_FALSE(actual) << "input " << row.at("input").dump() << " gave host " << actual->host
                           << " port " << actual->port;
      continue;
    }
    const HostPort expected{row.at("host"), row.at("port")};
    ASSERT_TRUE(actual) << "input " << row.at("input").dump() << " gave no host";
    EXPECT_EQ(actual->host, expected.host) << "input " << row.at("input").dump();
    EXPECT_EQ(actual->port, expected.port) << "input " << row.at("input").dump();
  }
}

// Hosts that need internationalized-domain processing are declined rather than guessed at.
TEST(ExtractHostPort, DeclinesHostsBeyondAscii) {
  for (const char* url : {"https://b\xC3\xBC"
                          "cher.example/",
                          "http://ex%C3%A9.com/", "http://%FF/"}) {
    EXPECT_FALSE(extract_host_port(url)) << url;
  }
  // Opaque hosts of other schemes are percent-encoded as the standard does.
  const auto opaque = extract_host_port(
      "foo://b\xC3\xBC"
      "cher:7/");
  ASSERT_TRUE(opaque);
  EXPECT_EQ(opaque->host, "b%C3%BCcher");
  EXPECT_EQ(opaque->port, 7);
}

}  // namespace
}  // namespace vantoro::connectivity
