// The floating-panel preference file's path and the back-end fix's decision.
#include <gtest/gtest.h>

#include <glib.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/prefs.h"

// Checks where the floating-panel preference is stored, when that preference makes the program
// choose the X11 back end, and both together through the real environment. The first two tests
// pass plain values to functions that take the variables as arguments. The last one writes the
// preference under a temporary configuration directory, applies the fix and reads GDK_BACKEND
// back, so its steps depend on their order.
TEST(FloatingPanelPrefPath, Rules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> path;
  };
  // An absolute XDG_CONFIG_HOME wins. A relative, empty or unset one falls back to .config under
  // the home directory, which may itself be relative; with neither there is no path.
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/live.quenlo.app/floating-panel-enabled"},
      {"relative/cfg", "/home/u", "/home/u/.config/live.quenlo.app/floating-panel-enabled"},
      {"", "/home/u", "/home/u/.config/live.quenlo.app/floating-panel-enabled"},
      {nullptr, "rel-home", "rel-home/.config/live.quenlo.app/floating-panel-enabled"},
      {"relative", nullptr, std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(shell::floating_panel_pref_path(c.xdg, c.home), c.path)
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(BackendFix, DecisionTable) {
  using P = std::optional<std::string>;
  struct Case {
    const char* what;
    const char* gdk;
    const char* wayland;
    const char* display;
    // The raw text of the file, or nullopt where there is no file.
    P pref;
    bool x11;
  };
  // X11 is wanted only with GDK_BACKEND unset, both display variables set, and a preference that
  // is exactly "1" once white space is trimmed. Each refused row breaks one of these.
  const Case cases[] = {
      {"panel on, both displays", nullptr, "wayland-0", ":0", "1", true},
      {"line feed after", nullptr, "wayland-0", ":0", "1\n", true},
      {"blanks and unicode spaces", nullptr, "w", ":0", "\u3000 \t1\u00a0\u2029\v\u0085", true},
      {"empty display values count as set", nullptr, "", "", "1", true},
      {"user chose wayland", "wayland", "w", ":0", "1", false},
      {"empty GDK_BACKEND is set", "", "w", ":0", "1", false},
      {"pure wayland", nullptr, "w", nullptr, "1", false},
      {"pure x11", nullptr, nullptr, ":0", "1", false},
      {"panel off", nullptr, "w", ":0", "0", false},
      {"ten", nullptr, "w", ":0", "10", false},
      {"true", nullptr, "w", ":0", "true", false},
      {"zero-width space is no white space", nullptr, "w", ":0", "\u200b1", false},
      {"not UTF-8", nullptr, "w", ":0", "1\xff", false},
      {"no file", nullptr, "w", ":0", std::nullopt, false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell::wants_x11_backend(c.gdk, c.wayland, c.display, c.pref), c.x11) << c.what;
}

TEST(BackendFix, WrittenPreferenceForcesX11OnTheNextStart) {
  gchar* dir = g_dir_make_tmp("prefs-XXXXXX", nullptr);
  // The environment is put back at the end, however the test ends: other tests share the process.
  struct SavedEnvironment {
    // An unset variable is kept as nullopt so that it is unset again later: an empty GDK_BACKEND
    // would count as a choice. The values are copied because later changes to the environment may
    // invalidate what g_getenv returned.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    SavedEnvironment() {
      for (const char* name : {"XDG_CONFIG_HOME", "WAYLAND_DISPLAY", "DISPLAY", "GDK_BACKEND"})
        saved.emplace_back(name, g_getenv(name) ? std::optional<std::string>(g_getenv(name)) : std::nullopt);
    }
    ~SavedEnvironment() {
      for (const auto& [name, value] : saved) {
        if (value) g_setenv(name, value->c_str(), TRUE);
        else g_unsetenv(name);
      }
    }
  } saved_environment;
  g_setenv("XDG_CONFIG_HOME", dir, TRUE);
  g_setenv("WAYLAND_DISPLAY", "wayland-test", TRUE);
  g_setenv("DISPLAY", ":99", TRUE);
  // A value inherited from the caller's environment would stop the fix from acting.
  g_unsetenv("GDK_BACKEND");

  // The "off" half has to come first, as the "on" half leaves GDK_BACKEND set.
  shell::set_floating_panel_pref(false);
  shell::apply_backend_fix();
  EXPECT_EQ(g_getenv("GDK_BACKEND"), nullptr);

  shell::set_floating_panel_pref(true);
  gchar* contents = nullptr;
  ASSERT_TRUE(g_file_get_contents((std::string(dir) + "/live.quenlo.app/floating-panel-enabled").c_str(), &contents,
                                  nullptr, nullptr));
  EXPECT_STREQ(contents, "1");
  g_free(contents);
  shell::apply_backend_fix();
  EXPECT_STREQ(g_getenv("GDK_BACKEND"), "x11");
  EXPECT_TRUE(shell::backend_fix_applied());

  std::string cmd = std::string("rm -rf '") + dir + "'";
  (void)!std::system(cmd.c_str());
  g_free(dir);
}
