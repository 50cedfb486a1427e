// Everything the shell is built from that is fixed when the program is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "context/asset_table.h"
#include "context/permissions.h"

namespace context {

struct WindowDef {
  std::string label;
  std::string url;  // relative to the app origin ("index.html")
  std::string title;
  double width = 800, height = 600;
  std::optional<double> min_width, min_height, max_width, max_height;
  std::optional<double> x, y;
  bool center = false;
  bool resizable = true;
  bool maximizable = true;
  bool decorations = true;
  bool transparent = false;
  bool always_on_top = false;
  bool skip_taskbar = false;
  bool focus = true;
  bool visible = true;
  bool shadow = true;
  bool maximized = false;
  bool fullscreen = false;
};

struct SemVer {
  uint32_t major = 0, minor = 0, patch = 0;
};

struct Config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowDef> windows;
  std::string csp;  // the configured policy for every HTML page
  std::string dev_url;
  bool freeze_prototype = false;
};

struct PackageInfo {
  std::string name;
  SemVer version;
};

struct Icon {
  const uint8_t* rgba;  // borrowed static data
  int width, height;
};

struct AppContext {
  Config config;
  PackageInfo package;
  Icon default_icon;
  assets::AssetTable assets;
  CommandPermissionTable permissions;
};

// Runs on the context thread; deterministic, no input but the lent table.
AppContext build_app_context(assets::AssetTable table);

// The policy text, with this build's hosts.
std::string content_security_policy();
WindowDef main_window_def();

}  // namespace context
