// Process entry of the Vantoro desktop shell.
#include "assets/asset_table.hpp"
#include "platform/gtk/shell.hpp"

namespace vantoro::assets {
AssetTable interface_assets();  // generated from the interface build
}

int main(int argc, char** argv) {
  return vantoro::gtk::run_shell(argc, argv, vantoro::assets::interface_assets());
}
