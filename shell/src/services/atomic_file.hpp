// Whole-file reads and crash-safe writes for the shell's state files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/result.hpp"

namespace vantoro::services {

// Writes `content` to `file` so that a crash at any moment leaves either the old or the new
// content: a temporary file in the same folder is written, flushed to disk and renamed over
// `file`. Creates the folder if needed. The file is readable by its owner only.
Status write_file_atomically(const std::filesystem::path& file, const std::string& content);

// The file's content, or nothing when it does not exist or cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& file);

}  // namespace vantoro::services
