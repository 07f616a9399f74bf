// How a request of the webview to the interface origin is answered from the asset table.
#pragma once

#include <string>
#include <string_view>

#include "assets/asset_table.hpp"
#include "lib/result.hpp"

namespace vantoro::assets {

struct AssetResponse {
  std::string path;  // the table entry that answered, e.g. "/index.html"
  std::string content_type;
  std::string body;
};

// Percent-decodes `%XX` sequences; malformed ones stay as they are.
std::string percent_decode(std::string_view text);

// The entry that answers `request_path`: decode, drop one trailing "/", empty → index.html, then
// the path itself, the path + ".html", the path + "/index.html", and finally index.html.
// Null only when the table has no index.html either.
const AssetEntry* resolve(const AssetTable& table, std::string_view request_path);

// Content type by the file's extension (case-insensitive).
std::string_view content_type_for(std::string_view path);

Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path);

}  // namespace vantoro::assets
