// Tray icons of our application layer, shown as application indicators
// (StatusNotifierItem with a dbusmenu menu). The indicator library is loaded
// at run time; menus are plain GtkMenus whose items carry our ids.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/app_context.h"
#include "platform/app.h"

namespace platform {

// The indicator libraries, in the order they are tried.
inline const std::vector<std::string> kIndicatorLibraries = {
    "libayatana-appindicator3.so.1", "libappindicator3.so.1", "libayatana-appindicator3.so", "libappindicator3.so"};

// Our own signatures of the few indicator functions we use.
struct IndicatorApi {
  using NewWithPath = void* (*)(const char* id, const char* icon_name, int category, const char* icon_theme_path);
  using SetStatus = void (*)(void* self, int status);
  using SetMenu = void (*)(void* self, GtkMenu* menu);
  using SetTitle = void (*)(void* self, const char* title);
  NewWithPath new_with_path = nullptr;
  SetStatus set_status = nullptr;
  SetMenu set_menu = nullptr;
  SetTitle set_title = nullptr;  // may be missing in old versions
  std::string library;           // the file that loaded
};

// Loads the first library of `names` that opens and has the functions; the
// error names what was tried. (The tray keeps the first success for the
// process.)
std::optional<IndicatorApi> load_indicator(const std::vector<std::string>& names, std::string* error);

// Events of the icon itself (not reported by application indicators).
struct TrayIconEvent {
  enum class Kind { click, double_click, enter, move, leave } kind = Kind::click;
  enum class Button { left, right, middle } button = Button::left;
  bool button_up = true;
};

using TrayMenuHandler = std::function<void(App&, const std::string& item_id)>;
using TrayIconHandler = std::function<void(App&, const TrayIconEvent&)>;

struct TrayIconSpec {
  std::string id;
  context::Icon icon;
  GtkMenu* menu = nullptr;  // taken over
  bool menu_on_left_click = false;
  TrayMenuHandler on_menu;
  TrayIconHandler on_icon;
};

struct TrayIcon;

// Creates and registers the tray icon under its id; the error text when no
// indicator library loads or the icon cannot be made.
std::optional<std::string> create_tray_icon(App& app, TrayIconSpec spec);
TrayIcon* find_tray_icon(std::string_view id);
// Puts `menu` (taken over) on the icon in place of its menu.
std::optional<std::string> set_tray_icon_menu(TrayIcon* icon, GtkMenu* menu);

// Menu items. Items made with an id report clicks to the handler of the
// tray icon whose menu holds them.
GtkWidget* menu_item(const std::string* id, const std::string& label, bool enabled, GdkPixbuf* picture = nullptr);
GtkWidget* check_menu_item(const std::string& id, const std::string& label, bool enabled, bool checked);
GtkWidget* separator_menu_item();
// The id given to an item (nullptr for items without one).
const char* menu_item_id(GtkWidget* item);

}  // namespace platform
