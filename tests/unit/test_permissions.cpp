// The command permission table: its size and shape, and the checks the
// windows of the program depend on.
#include <gtest/gtest.h>

#include "context/permissions.h"

namespace {

// Built on the first call and then kept in a function static, so the tests share one table through
// a const reference and none can change it for the next.
const context::CommandPermissionTable& table() {
  static const auto t = context::build_permission_table();
  return t;
}

TEST(Permissions, ResolvedTableShape) {
  const auto& allowed = table().allowed;
  EXPECT_EQ(allowed.size(), 123u);
  // Counts list entries, not keys. The three keys checked below hold two grants each, so 6 of the
  // 126 are theirs and the other 120 keys share 120. A permission added to or dropped from the
  // table has to change these totals too.
  size_t grants = 0;
  for (const auto& [key, list] : allowed) {
    EXPECT_TRUE(key.starts_with("plugin:")) << key;
    grants += list.size();
    for (const auto& g : list) {
      EXPECT_TRUE(g.local_only) << key;
      // Vector equality also compares order and length, so a grant with the same three windows in
      // another order fails here.
      EXPECT_EQ(g.window_patterns, (std::vector<std::string>{"apple-auth", "floating-panel", "main"})) << key;
      EXPECT_TRUE(g.webview_patterns.empty()) << key;
    }
  }
  EXPECT_EQ(grants, 126u);
  // The map is const, so at() does the lookup; a missing key throws and fails the test.
  for (const char* twice : {"plugin:window|is_fullscreen", "plugin:window|is_maximized", "plugin:webview|internal_toggle_devtools"})
    EXPECT_EQ(allowed.at(twice).size(), 2u) << twice;
  size_t windows = 0;
  // The comparison adds 0 or 1. The bar in the prefix keeps out plugins whose names merely begin
  // with "window".
  for (const auto& [key, list] : allowed) windows += key.starts_with("plugin:window|");
  EXPECT_EQ(windows, 46u);
}

// Every platform command the pages call is granted to the windows that call it.
TEST(Permissions, CommandsThePagesUse) {
  // Kept by hand: a page that starts calling another platform command needs its key added here.
  // The 33 keys and three windows make 99 checks, each with the local flag set.
  const char* used[] = {
      "plugin:event|listen", "plugin:event|unlisten", "plugin:window|show", "plugin:window|unminimize",
      "plugin:window|set_focus", "plugin:window|hide", "plugin:window|set_theme", "plugin:window|get_all_windows",
      "plugin:window|set_always_on_top", "plugin:window|set_position", "plugin:window|set_size",
      "plugin:window|outer_position", "plugin:window|outer_size", "plugin:window|scale_factor",
      "plugin:window|available_monitors", "plugin:window|start_dragging", "plugin:window|start_resize_dragging",
      "plugin:window|close", "plugin:window|destroy", "plugin:window|set_fullscreen",
      "plugin:window|internal_toggle_maximize", "plugin:webview|create_webview_window", "plugin:dialog|message",
      "plugin:dialog|save", "plugin:fs|write_file", "plugin:autostart|is_enabled", "plugin:autostart|enable",
      "plugin:autostart|disable", "plugin:notification|is_permission_granted",
      "plugin:notification|request_permission", "plugin:app|name", "plugin:app|version", "plugin:app|identifier"};
  // The same label is passed twice to permitted(), so these checks don't cover a webview labelled
  // differently from its window.
  for (const char* key : used)
    for (const char* window : {"main", "floating-panel", "apple-auth"})
      EXPECT_TRUE(context::permitted(table(), key, window, window, true)) << key << " from " << window;
}

TEST(Permissions, Checks) {
  struct Case {
    const char* key;
    const char* window;
    // False stands for a page of remote origin, which is refused even in a window that holds the
    // grant.
    bool local;
    bool allowed;
  };
  // The refused rows each depart from a granted call in one respect: an unknown label, the label's
  // letter case, a remote page, or a command without a grant.
  const Case cases[] = {
      {"plugin:window|show", "main", true, true},
      {"plugin:window|show", "floating-panel", true, true},
      {"plugin:window|show", "apple-auth", true, true},
      {"plugin:window|show", "stranger", true, false},
      {"plugin:window|show", "Main", true, false},
      {"plugin:window|show", "apple-auth", false, false},  // the remote sign-in page
      {"plugin:event|listen", "apple-auth", false, false},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:window|set_resizable", "main", true, false},
      {"plugin:window|set_title", "floating-panel", true, false},
      {"plugin:fs|write_file", "main", true, true},
      {"plugin:dialog|save", "floating-panel", true, true},
      {"plugin:webview|create_webview_window", "floating-panel", true, true},
      {"plugin:window|is_maximized", "main", true, true},
      {"plugin:shell|open", "main", true, false},
      {"open_url", "main", true, false},  // own commands have no entry: the shell never checks them
  };
  for (const auto& c : cases)
    EXPECT_EQ(context::permitted(table(), c.key, c.window, c.window, c.local), c.allowed)
        << c.key << " from " << c.window << (c.local ? "" : " (remote)");
}

}  // namespace
