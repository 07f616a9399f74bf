// Native side of the query cache benchmark (not a test): how long the shell's main loop is held
// by one save of "vantoro.json" when the store holds a persisted query cache of about 5 MiB.
//
// The store is driven as the shell drives it: a value is set, the auto-save timer fires on the
// main loop, and whatever the save posts back to the main loop runs there. The time the main
// loop spends in the timer's callback plus in the tasks posted back is the stall of that save;
// the time until the file is on disk (Store::flush returns) is reported beside it.
//
//   vantoro_store_save_bench <folder> [runs] [cache bytes] [json output]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/main_loop.hpp"
#include "services/credentials.hpp"
#include "services/store.hpp"
#include "services/timer.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using namespace vantoro;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The main loop of the benchmark: tasks posted from any thread run when `run_posted` is called.
class Loop : public bridge::MainLoop {
 public:
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  void run_posted() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

// The auto-save timer; the benchmark fires it by hand, as the main loop would after 200 ms.
class ManualTimer : public services::Timer {
 public:
  void start(std::chrono::milliseconds, std::function<void()> fire) override {
    armed_ = std::move(fire);
  }
  void stop() override { armed_ = nullptr; }
  bool fire() {
    auto fire = std::move(armed_);
    armed_ = nullptr;
    if (!fire) return false;
    fire();
    return true;
  }

 private:
  std::function<void()> armed_;
};

class NoSecrets : public services::SecretStore {
 public:
  void lookup(std::function<void(Result<std::optional<std::string>>)> done) override {
    done(std::optional<std::string>());
  }
  void store(std::string, std::function<void(Status)> done) override { done(Status::success()); }
  void clear(std::function<void(Status)> done) override { done(Status::success()); }
};

// Deterministic text shaped like a persisted query cache: JSON text of work records, chapter
// documents and feed pages, grown until it reaches `bytes`.
std::string query_cache_text(std::size_t bytes) {
  std::uint32_t state = 42;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  static const char* syllables[] = {"ka", "lo", "mi", "ra", "nu", "ze", "to",
                                    "ba", "di", "fe", "ya", "wo", "ri", "sa"};
  auto words = [&](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i) out += ' ';
      for (unsigned s = 0, count = 1 + next() % 3; s < count; ++s) out += syllables[next() % 14];
    }
    return out;
  };
  json queries = json::array();
  std::size_t size = 0;
  for (int n = 0; size < bytes; ++n) {
    json data;
    switch (n % 10) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        json chapters = json::array();
        for (int i = 0; i < 12; ++i) {
          chapters.push_back({{"id", "c" + std::to_string(n) + "-" + std::to_string(i)},
                              {"title", words(4)},
                              {"publishedAt", "2024-05-01T10:00:00.000Z"}});
        }
        data = {{"id", "w" + std::to_string(n)},
                {"title", words(3)},
                {"authorName", words(2)},
                {"description", words(120)},
                {"chapters", chapters}};
        break;
      }
      case 5:
      case 6:
      case 7: {
        json paragraphs = json::array();
        for (int i = 0; i < 40; ++i) {
          paragraphs.push_back(
              {{"type", "paragraph"},
               {"content", json::array({{{"type", "text"}, {"text", words(60)}}})}});
        }
        data = {{"id", "c" + std::to_string(n)}, {"document", {{"content", paragraphs}}}};
        break;
      }
      default: {
        json items = json::array();
        for (int i = 0; i < 40; ++i) {
          items.push_back({{"id", "p" + std::to_string(n) + "-" + std::to_string(i)},
                           {"body", words(40)},
                           {"createdAt", "2024-05-01T10:00:00.000Z"}});
        }
        data = {{"pages", json::array({{{"items", items}}})}};
      }
    }
    json entry = {{"queryKey", json::array({"q", n})}, {"state", {{"data", data}}}};
    size += entry.dump().size() + 1;
    queries.push_back(std::move(entry));
  }
  return json({{"buster", "1"},
               {"timestamp", 1700000000000},
               {"clientState", {{"queries", queries}}}})
      .dump();
}

struct Stats {
  double median, min, max;
};

Stats stats(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.front(), samples.back()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder> [runs] [cache bytes] [json output]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const std::size_t bytes = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 5u * 1024 * 1024;
  const std::string output = argc > 4 ? argv[4] : "";
  std::filesystem::create_directories(folder);
  const auto file = folder / "vantoro.json";
  std::filesystem::remove(file);

  const std::string cache = query_cache_text(bytes);
  auto loop = std::make_shared<Loop>();
  NoSecrets secrets;
  auto timer = std::make_unique<ManualTimer>();
  ManualTimer& autosave = *timer;
  services::Store store(file, secrets, loop, std::move(timer));
  store.load();
  store.set("app_language", "en");
  store.set("onboarding.complete", true);

  std::vector<double> stalls;
  std::vector<double> on_disk;
  // One uncounted warm-up save, then the counted ones.
  for (int run = -1; run < runs; ++run) {
    std::string value = cache;
    value[value.size() / 2] = static_cast<char>('a' + (run + 26) % 26);  // a new state each time
    store.set("query.cache", std::move(value));
    auto start = Clock::now();
    if (!autosave.fire()) {
      std::fprintf(stderr, "the store armed no auto-save\n");
      return 1;
    }
    double stall = ms_since(start);
    auto flushed = store.flush();
    double written = ms_since(start);
    auto posted = Clock::now();
    loop->run_posted();
    stall += ms_since(posted);
    if (!flushed.ok()) {
      std::fprintf(stderr, "save failed: %s\n", flushed.error().c_str());
      return 1;
    }
    if (run < 0) continue;
    stalls.push_back(stall);
    on_disk.push_back(written);
  }
  std::ifstream check(file, std::ios::binary | std::ios::ate);
  const auto file_bytes = static_cast<std::size_t>(check.tellg());

  auto stall = stats(stalls);
  auto disk = stats(on_disk);
  std::printf("vantoro.json: %.2f MiB (query cache text %.2f MiB), %d saves\n",
              file_bytes / 1048576.0, cache.size() / 1048576.0, runs);
  std::printf("main loop held per save:  median %.2f ms (%.2f-%.2f)\n", stall.median, stall.min,
              stall.max);
  std::printf("request to file on disk:  median %.2f ms (%.2f-%.2f)\n", disk.median, disk.min,
              disk.max);
  if (!output.empty()) {
    std::filesystem::create_directories(std::filesystem::path(output).parent_path());
    std::ofstream(output)
        << json({{"fileBytes", file_bytes},
                 {"cacheBytes", cache.size()},
                 {"saves", runs},
                 {"mainLoopStallMs",
                  {{"median", stall.median}, {"min", stall.min}, {"max", stall.max}}},
                 {"onDiskMs", {{"median", disk.median}, {"min", disk.min}, {"max", disk.max}}}})
               .dump(2)
        << "\n";
  }
  return 0;
}
