// Runs the desktop shell with GTK and WebKitGTK. Returns the process exit status.
#pragma once

#include "assets/asset_table.hpp"

namespace vantoro::gtk {

int run_shell(int argc, char** argv, const assets::AssetTable& assets);

}  // namespace vantoro::gtk
