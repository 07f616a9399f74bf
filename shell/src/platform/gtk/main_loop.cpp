/*
 * Runs bridge work on the GLib default main context: post queues tasks there, evaluate sends
 * script to the attached web view, and both stop once shut_down clears the shared alive flag.
 * GtkTimer keeps at most one timeout source.
 */
#include "platform/gtk/main_loop.hpp"

namespace vantoro::gtk {

GtkPage::GtkPage() : shared_(std::make_shared<Shared>()) {}

void GtkPage::post(std::function<void()> task) {
  if (!shared_->alive.load()) return;
  struct Posted {
    std::shared_ptr<Shared> shared;
    std::function<void()> task;
  };
  // Each task carries its own reference to the flag, so the flag can still be checked when the
  // task runs after the page object is gone.
  auto* posted = new Posted{shared_, std::move(task)};
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Posted*>(data);
        if (p->shared->alive.load()) p->task();
        return G_SOURCE_REMOVE;
      },
      posted, [](gpointer data) { delete static_cast<Posted*>(data); });
}

void GtkPage::evaluate(std::uint64_t page, const std::string& script) {
  if (!shared_->alive.load() || !view_ || page != generation_) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkPage::shut_down() {
  shared_->alive.store(false);
  view_ = nullptr;
}

GtkTimer::~GtkTimer() { stop(); }

void GtkTimer::start(std::chrono::milliseconds delay, std::function<void()> fire) {
  stop();
  fire_ = std::move(fire);
  source_ = g_timeout_add(static_cast<guint>(delay.count()), &GtkTimer::on_timeout, this);
}

void GtkTimer::stop() {
  if (source_ != 0) g_source_remove(source_);
  source_ = 0;
}

gboolean GtkTimer::on_timeout(gpointer self) {
  auto* timer = static_cast<GtkTimer*>(self);
  timer->source_ = 0;
  // source_ is cleared first because the source ends on return; fire is moved out so it may
  // restart the timer.
  auto fire = std::move(timer->fire_);
  if (fire) fire();
  return G_SOURCE_REMOVE;
}

}  // namespace vantoro::gtk
