#pragma once

#include <cstdint>
#include <string_view>

#include "rpc/value.h"

namespace vantoro::seed {

// Builds a chapter document ({"type":"doc","content":[…]}) from compact authoring markup:
//   # / ## / ### heading          blank lines separate blocks
//   > quoted paragraph lines       - bullet item        3. ordered item (list starts at 3)
//   ---  rule                      ``` fenced code block ```
//   | a | b |  table rows (the first row is the header row; |---| rows are skipped)
// Inline: **bold**, *italic*, __underline__, ~~struck~~, `code`, [text](address); a line that
// ends with a backslash ends in a hard break.
rpc::Json markup_to_document(std::string_view markup);

// Words in a document: whitespace-separated runs in each text block (paragraphs, headings
// and code blocks, hard breaks counting as whitespace).
std::int64_t count_words(const rpc::Json& document);

}  // namespace vantoro::seed
