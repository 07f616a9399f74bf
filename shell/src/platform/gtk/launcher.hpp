// Hands addresses and folders to the system's default handlers.
#pragma once

#include <gtk/gtk.h>

#include "services/opener.hpp"

namespace vantoro::gtk {

class GtkLauncher : public services::Launcher {
 public:
  void set_parent(GtkWindow* parent) { parent_ = parent; }
  Status open_uri(const std::string& uri) override;
  Status reveal(const std::filesystem::path& item) override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace vantoro::gtk
