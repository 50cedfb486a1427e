// The platform commands each app window may call. Every key is granted to the
// windows "apple-auth", "floating-panel" and "main", from the shell's own
// pages only; three keys are granted twice because two permission sets of the
// program's grant include them.
#include <algorithm>
#include <array>
#include <string_view>

#include "context/permissions.h"

namespace context {
namespace {

// One row of the table below: the commands of one plugin under their bare names, joined into full
// keys by build_permission_table. An initializer_list doesn't own its elements; they last here
// because each row is brace-initialised inside the static array.
struct PluginCommands {
  std::string_view plugin;
  std::initializer_list<std::string_view> commands;
};

// A command missing here gets no entry in the built table, so permitted refuses it. Listing a
// command twice under one plugin would append a further grant to the same key.
const PluginCommands kAllowed[] = {
    {"app",
     {"bundle_type", "identifier", "name", "platform_version", "register_listener", "remove_listener",
      "supports_multiple_windows", "version"}},
    {"autostart", {"disable", "enable", "is_enabled"}},
    {"dialog", {"message", "save"}},
    {"event", {"emit", "emit_to", "listen", "unlisten"}},
    {"fs", {"open", "write", "write_file"}},
    {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
    {"menu",
     {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup", "prepend",
      "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp", "set_as_window_menu",
      "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
    {"notification", {"is_permission_granted", "notify", "request_permission"}},
    {"path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}},
    {"resources", {"close"}},
    {"tray",
     {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
    {"webview",
     {"create_webview_window", "get_all_webviews", "internal_toggle_devtools", "webview_close", "webview_position",
      "webview_size"}},
    {"window",
     {// queries
      "activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows", "inner_position",
      "inner_size", "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused", "is_fullscreen",
      "is_maximizable", "is_maximized", "is_minimizable", "is_minimized", "is_resizable", "is_visible",
      "monitor_from_point", "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier",
      "theme", "title",
      // changes
      "close", "create", "destroy", "hide", "internal_toggle_maximize", "maximize", "minimize", "set_always_on_top",
      "set_decorations", "set_focus", "set_fullscreen", "set_position", "set_size", "set_theme", "show",
      "start_dragging", "start_resize_dragging", "unmaximize", "unminimize"}},
};

// Included by two permission sets of the grant.
constexpr std::array<std::string_view, 3> kGrantedTwice = {
    "plugin:window|is_fullscreen", "plugin:window|is_maximized", "plugin:webview|internal_toggle_devtools"};

// The webview list is left empty and so matches nothing: with this grant the window label alone
// decides, and only for a local page.
Grant app_windows_grant() { return Grant{true, {"apple-auth", "floating-panel", "main"}, {}}; }

// Compares whole strings, without wildcards: "main" matches "main" but not "main-2". An empty list
// matches no label.
bool matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::find(patterns.begin(), patterns.end(), label) != patterns.end();
}

}  // namespace

CommandPermissionTable build_permission_table() {
  CommandPermissionTable table;
  for (const auto& group : kAllowed) {
    for (auto command : group.commands) {
      // For example, "window" and "is_fullscreen" give "plugin:window|is_fullscreen". Callers of
      // permitted and the entries of kGrantedTwice must use exactly this spelling.
      std::string key = "plugin:" + std::string(group.plugin) + "|" + std::string(command);
      auto& grants = table.allowed[key];
      grants.push_back(app_windows_grant());
      // The second grant equals the first, so it lengthens the key's list to two without changing
      // what permitted answers.
      if (std::find(kGrantedTwice.begin(), kGrantedTwice.end(), key) != kGrantedTwice.end())
        grants.push_back(app_windows_grant());
    }
  }
  return table;
}

// Grants are alternatives: one that accepts the call is enough. Within a grant, either label may
// match, but a local_only grant also needs a local page.
bool permitted(const CommandPermissionTable& table, std::string_view key, std::string_view window_label,
               std::string_view webview_label, bool local_page) {
  auto it = table.allowed.find(key);
  // Denied by default: an unknown key is refused whatever the window or page.
  if (it == table.allowed.end()) return false;
  for (const auto& grant : it->second) {
    // Skips just this grant, since a later one in the list might also admit pages that are not
    // local.
    if (grant.local_only && !local_page) continue;
    if (matches(grant.window_patterns, window_label) || matches(grant.webview_patterns, webview_label)) return true;
  }
  return false;
}

}  // namespace context
