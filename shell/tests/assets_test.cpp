#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/serving.hpp"

namespace vantoro::assets {
AssetTable fixture_assets();  // generated from tests/fixtures/dist
namespace {

std::string read_fixture(const std::string& path) {
  std::ifstream in(std::string(VANTORO_FIXTURE_DIST) + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Serving, AnswersEachRequestPathFromTheRightEntryWithItsContentType) {
  struct Case {
    const char* request;
    const char* entry;
    const char* type;
  };
  const Case cases[] = {
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      // Client-side routes survive a reload: unknown paths yield the entry document.
      {"/settings", "/index.html", "text/html"},
      {"/book/abc", "/index.html", "text/html"},
      {"/book/abc/", "/index.html", "text/html"},
      {"/assets/missing.js", "/index.html", "text/html"},
      // ".html" and "/index.html" fallbacks, with one trailing slash dropped.
      {"/about", "/about.html", "text/html"},
      {"/about/", "/about.html", "text/html"},
      {"/about.html/", "/about.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      {"//", "/index.html", "text/html"},
      // Percent-decoding before lookup; a malformed escape stays as written.
      {"/%61bout", "/about.html", "text/html"},
      {"/assets/read%20me.txt", "/assets/read me.txt", "application/octet-stream"},
      {"/assets/read me.txt", "/assets/read me.txt", "application/octet-stream"},
      {"/about%2", "/index.html", "text/html"},
      {"/about%zz", "/index.html", "text/html"},
      // Content types by file.
      {"/assets/index-4f2a.js", "/assets/index-4f2a.js", "text/javascript"},
      {"/assets/index-9c1e.css", "/assets/index-9c1e.css", "text/css"},
      {"/favicon.ico", "/favicon.ico", "image/vnd.microsoft.icon"},
      {"/badges/store.png", "/badges/store.png", "image/png"},
      {"/assets/sign-in-960.webp", "/assets/sign-in-960.webp", "image/webp"},
      {"/assets/inter-latin.woff", "/assets/inter-latin.woff", "font/woff"},
      {"/assets/inter-latin.woff2", "/assets/inter-latin.woff2", "font/woff2"},
  };
  auto table = fixture_assets();
  for (const auto& c : cases) {
    auto response = serve(table, c.request);
    ASSERT_TRUE(response.ok()) << c.request << ": " << response.error();
    EXPECT_EQ(response.value().path, c.entry) << c.request;
    EXPECT_EQ(response.value().content_type, c.type) << c.request;
    EXPECT_EQ(response.value().body, read_fixture(c.entry)) << c.request;
  }
}

TEST(Serving, ContentTypesIgnoreLetterCaseAndFallBackToOctetStream) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/INDEX.HTML", "text/html"},
      {"/a/b.Js", "text/javascript"},
      {"/x.mjs", "text/javascript"},
      {"/x.json", "application/octet-stream"},
      {"/x", "application/octet-stream"},
      {"/dir.css/file", "application/octet-stream"},
      {"/x.html.br", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(AssetTable, CompressesTextAndStoresAlreadyCompressedFormatsRaw) {
  auto table = fixture_assets();
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VANTORO_FIXTURE_DIST)) {
    files += entry.is_regular_file();
  }
  EXPECT_EQ(table.entries().size(), files) << "every file of the build is in the table";

  const auto* script = table.find("/assets/index-4f2a.js");
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->compressed);
  EXPECT_LT(script->stored_size, script->size);
  for (const char* raw :
       {"/assets/inter-latin.woff2", "/badges/store.png", "/assets/sign-in-960.webp"}) {
    const auto* entry = table.find(raw);
    ASSERT_NE(entry, nullptr) << raw;
    EXPECT_FALSE(entry->compressed) << raw;
  }
  EXPECT_EQ(table.find("index.html"), nullptr) << "keys are absolute paths";
}

TEST(AssetTable, ReportsCorruptCompressedData) {
  const unsigned char garbage[] = {0x1b, 0xff, 0x00, 0x12, 0x34, 0x56};
  EXPECT_FALSE(brotli_decompress(garbage, 100).ok());

  auto table = fixture_assets();
  AssetEntry wrong_size = *table.find("/assets/index-4f2a.js");
  wrong_size.size += 1;
  EXPECT_FALSE(table.contents(wrong_size).ok());
}

}  // namespace
}  // namespace vantoro::assets
