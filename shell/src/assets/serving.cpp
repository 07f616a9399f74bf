/*
 * Turns a request path into a response from the embedded files: resolve decodes the path and tries
 * it as given, with .html added and as a folder's index.html, falling back to /index.html, then
 * serve reads the entry and labels it with a content type taken from its file name.
 */
#include "assets/serving.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vantoro::assets {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the percent sign; a short or invalid one is copied
    // through as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]);
      int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

const AssetEntry* resolve(const AssetTable& table, std::string_view request_path) {
  std::string path = percent_decode(request_path);
  // Only one trailing slash is removed; an empty path means the root and becomes index.html.
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  const std::string absolute = "/" + path;
  // For /guide the candidates are /guide, /guide.html and /guide/index.html, in that order.
  for (const auto& candidate : {absolute, absolute + ".html", absolute + "/index.html"}) {
    if (const auto* entry = table.find(candidate)) return entry;
  }
  // Any other path is answered with the index page, so only a table without /index.html yields
  // null.
  return table.find("/index.html");
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".css", "text/css"},
      {".ico", "image/vnd.microsoft.icon"},
      {".png", "image/png"},
      {".webp", "image/webp"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".mjs", "text/javascript"},
  }};
  auto slash = path.rfind('/');
  // Only the last segment is searched for a dot, so a dot in a folder name is never taken for an
  // extension; case is ignored, so .JS maps like .js.
  auto name = path.substr(slash == std::string_view::npos ? 0 : slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  auto extension = lower(name.substr(dot));
  for (const auto& [suffix, type] : kTypes) {
    if (extension == suffix) return type;
  }
  return "application/octet-stream";
}

Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path) {
  const auto* entry = resolve(table, request_path);
  if (!entry) return Error{"the interface files are missing"};
  auto body = table.contents(*entry);
  if (!body) return Error{body.error()};
  return AssetResponse{std::string(entry->path), std::string(content_type_for(entry->path)),
                       std::move(body.value())};
}

}  // namespace vantoro::assets
