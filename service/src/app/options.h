#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "procedures/compliance.h"
#include "util/expected.h"

namespace vantoro::app {

struct Options {
  std::uint16_t port = 8787;
  std::filesystem::path data_dir;
  bool dev = false;
  bool seed_only = false;
  bool help = false;
  std::vector<std::string> allow_origins;
  // Policy versions to publish at start-up, in command-line order.
  std::vector<procedures::PolicyRelease> publish_policies;
};

// Reads an environment variable; nothing when unset.
using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// Parses the command line (without the program name). The data folder defaults to
// $XDG_DATA_HOME/app.vantoro.service, or ~/.local/share/app.vantoro.service.
Expected<Options, std::string> parse_options(std::span<const std::string_view> args,
                                             const EnvLookup& env);

std::string usage_text();

}  // namespace vantoro::app
