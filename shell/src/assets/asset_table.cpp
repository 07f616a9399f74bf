/*
 * Serves lookups over the embedded files: find binary-searches the entries by path, and contents
 * slices an entry's stored bytes from the shared blob, copying them as they are or passing them to
 * brotli_decompress.
 */
#include "assets/asset_table.hpp"

#include <algorithm>

#include <brotli/decode.h>

namespace vantoro::assets {

const AssetEntry* AssetTable::find(std::string_view path) const {
  // lower_bound needs the entries sorted by path in plain byte order.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

Result<std::string> AssetTable::contents(const AssetEntry& entry) const {
  std::span<const unsigned char> stored(blob_ + entry.offset, entry.stored_size);
  if (!entry.compressed) return std::string(stored.begin(), stored.end());
  return brotli_decompress(stored, entry.size);
}

Result<std::string> brotli_decompress(std::span<const unsigned char> data, std::uint64_t size) {
  std::string out(size, '\0');
  std::size_t decoded = out.size();
  auto status = BrotliDecoderDecompress(data.size(), data.data(), &decoded,
                                        reinterpret_cast<std::uint8_t*>(out.data()));
  // A stream that decodes to fewer bytes than expected is refused too.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) {
    return Error{"corrupt compressed asset"};
  }
  return out;
}

}  // namespace vantoro::assets
