// The GTK main loop as the bridge's MainLoop and PageLink, and its one-shot timers.
#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>

#include "bridge/main_loop.hpp"
#include "services/timer.hpp"

namespace vantoro::gtk {

class GtkPage : public bridge::PageLink {
 public:
  GtkPage();
  // Thread-safe; uses g_main_context_invoke_full on the default context (owned by the main
  // thread for the life of the process, so tasks always run there).
  void post(std::function<void()> task) override;
  std::uint64_t page_generation() const override { return generation_; }
  void evaluate(std::uint64_t page, const std::string& script) override;

  void attach(WebKitWebView* view) { view_ = view; }
  void next_page() { ++generation_; }
  // After this, posted tasks are dropped and nothing reaches the page.
  void shut_down();

 private:
  struct Shared {
    std::atomic<bool> alive{true};
  };
  std::shared_ptr<Shared> shared_;
  WebKitWebView* view_ = nullptr;
  std::uint64_t generation_ = 0;
};

class GtkTimer : public services::Timer {
 public:
  ~GtkTimer() override;
  void start(std::chrono::milliseconds delay, std::function<void()> fire) override;
  void stop() override;

 private:
  static gboolean on_timeout(gpointer self);
  guint source_ = 0;
  std::function<void()> fire_;
};

}  // namespace vantoro::gtk
