// The interface's files, compiled into the executable: an index sorted by absolute path
// (`/index.html`, `/assets/…`) over one embedded blob. Most entries are Brotli-compressed;
// formats that are already compressed are stored as they are.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "lib/result.hpp"

namespace vantoro::assets {

struct AssetEntry {
  std::string_view path;  // absolute, e.g. "/assets/index-3f2a.js"
  std::uint64_t offset;   // into the blob
  std::uint64_t stored_size;
  std::uint64_t size;  // after decompression
  bool compressed;     // Brotli; otherwise stored raw
};

class AssetTable {
 public:
  AssetTable(std::span<const AssetEntry> entries, const unsigned char* blob)
      : entries_(entries), blob_(blob) {}

  // `path` is absolute ("/index.html"). Null when absent.
  const AssetEntry* find(std::string_view path) const;
  // The entry's original bytes (decompressed natively).
  Result<std::string> contents(const AssetEntry& entry) const;
  std::span<const AssetEntry> entries() const { return entries_; }

 private:
  std::span<const AssetEntry> entries_;
  const unsigned char* blob_;
};

// Decompresses a complete Brotli stream whose decoded size is known.
Result<std::string> brotli_decompress(std::span<const unsigned char> data, std::uint64_t size);

}  // namespace vantoro::assets
