#include "app/options.h"

#include <charconv>

namespace vantoro::app {

namespace {
constexpr std::string_view kIdentifier = "app.vantoro.service";
}

std::string usage_text() {
  return "Usage: vantoro-service [options]\n"
         "  --port <n>             TCP port on 127.0.0.1 (default 8787; 0 picks a free one)\n"
         "  --data <folder>        data folder (default $XDG_DATA_HOME/app.vantoro.service)\n"
         "  --dev                  enable the pages a local development run needs\n"
         "  --allow-origin <url>   also answer browser calls from this origin (repeatable)\n"
         "  --seed-only            create and seed the database, then exit\n"
         "  --publish-policy <document>:<version>[:blocking]\n"
         "                         publish a policy version readers must accept (repeatable)\n"
         "  --help                 show this text\n";
}

Expected<Options, std::string> parse_options(std::span<const std::string_view> args,
                                             const EnvLookup& env) {
  Options options;
  std::optional<std::filesystem::path> data;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> inline_value;
    if (auto eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
      inline_value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    }
    auto value = [&]() -> Expected<std::string_view, std::string> {
      if (inline_value) return *inline_value;
      if (i + 1 >= args.size()) return unexpected(std::string(arg) + " needs a value");
      return args[++i];
    };
    auto flag = [&]() -> Expected<Ok, std::string> {
      if (inline_value) return unexpected(std::string(arg) + " takes no value");
      return Ok{};
    };
    if (arg == "--port") {
      auto v = value();
      if (!v) return unexpected(v.error());
      unsigned port = 0;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), port);
      if (ec != std::errc() || end != v->data() + v->size() || port > 65535) {
        return unexpected("--port needs a number from 0 to 65535, not \"" + std::string(*v) + "\"");
      }
      options.port = static_cast<std::uint16_t>(port);
    } else if (arg == "--data") {
      auto v = value();
      if (!v) return unexpected(v.error());
      if (v->empty()) return unexpected(std::string("--data needs a folder"));
      data = std::filesystem::path(*v);
    } else if (arg == "--allow-origin") {
      auto v = value();
      if (!v) return unexpected(v.error());
      if (v->find("://") == std::string_view::npos) {
        return unexpected("--allow-origin needs an origin such as http://127.0.0.1:4173, not \"" +
                          std::string(*v) + "\"");
      }
      options.allow_origins.emplace_back(*v);
    } else if (arg == "--publish-policy") {
      auto v = value();
      if (!v) return unexpected(v.error());
      auto release = procedures::parse_policy_release(*v);
      if (!release) return unexpected("--publish-policy: " + release.error());
      options.publish_policies.push_back(std::move(release).value());
    } else if (arg == "--dev" || arg == "--seed-only" || arg == "--help" || arg == "-h") {
      if (auto f = flag(); !f) return unexpected(f.error());
      if (arg == "--dev") options.dev = true;
      if (arg == "--seed-only") options.seed_only = true;
      if (arg == "--help" || arg == "-h") options.help = true;
    } else {
      return unexpected("unknown option " + std::string(args[i]));
    }
  }
  if (data) {
    options.data_dir = *data;
  } else if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    options.data_dir = std::filesystem::path(*xdg) / kIdentifier;
  } else if (auto home = env("HOME"); home && !home->empty()) {
    options.data_dir = std::filesystem::path(*home) / ".local" / "share" / kIdentifier;
  } else {
    return unexpected(std::string("no data folder: pass --data, or set XDG_DATA_HOME or HOME"));
  }
  return options;
}

}  // namespace vantoro::app
