/*
 * Keeps the floating-panel preference in a one-character file and uses it at start-up to choose
 * the X11 back end. apply_backend_fix gathers environment and file content, leaves the decision to
 * wants_x11_backend and notes a change in g_fix_applied, which open_url later queries. Because the
 * file is read only at start-up, a newly written preference takes effect at the next start.
 */
#include "lib/prefs.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdlib>

namespace shell {

namespace {

bool g_fix_applied = false;

bool is_white_space(gunichar c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // U+200B lies just past this range and is therefore kept.
      return c >= 0x2000 && c <= 0x200A;
  }
}

// g_build_filename stops at the first null, so leaving out b simply ends the path after a.
std::string join(const std::string& base, const char* a, const char* b = nullptr) {
  gchar* p = g_build_filename(base.c_str(), a, b, nullptr);
  std::string out(p);
  g_free(p);
  return out;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && is_white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  // Steps back by whole characters, so " 1\n" becomes "1". Text of white space alone is used up by
  // the first loop and comes back empty.
  while (end > begin) {
    const char* prev = g_utf8_find_prev_char(begin, end);
    if (!prev || !is_white_space(g_utf8_get_char(prev))) break;
    end = prev;
  }
  return {begin, static_cast<size_t>(end - begin)};
}

std::optional<std::string> floating_panel_pref_path(const char* xdg_config_home, const char* home) {
  std::string base;
  // An empty or relative XDG_CONFIG_HOME is passed over in favour of HOME.
  if (xdg_config_home && g_path_is_absolute(xdg_config_home))
    base = xdg_config_home;
  else if (home)
    base = join(home, ".config");
  else
    return std::nullopt;
  return join(base, "live.quenlo.app", "floating-panel-enabled");
}

std::optional<std::string> floating_panel_pref_path() {
  return floating_panel_pref_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

bool wants_x11_backend(const char* gdk_backend, const char* wayland_display, const char* display,
                       const std::optional<std::string>& pref) {
  // Only null counts as unset, so even an empty GDK_BACKEND is respected as a choice already made.
  if (gdk_backend || !wayland_display || !display || !pref) return false;
  // Must come before the trimming, which decodes characters without validating them.
  if (!g_utf8_validate(pref->data(), static_cast<gssize>(pref->size()), nullptr)) return false;
  return trim_white_space(*pref) == "1";
}

void apply_backend_fix() {
  const char* gdk = std::getenv("GDK_BACKEND");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* display = std::getenv("DISPLAY");
  // The file is read only when the environment leaves the choice open.
  if (gdk || !wayland || !display) return;
  auto path = floating_panel_pref_path();
  if (!path) return;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path->c_str(), &contents, &length, nullptr)) return;
  // Built with the length, so a NUL byte in the file stays part of the text and keeps it from
  // equalling "1".
  std::optional<std::string> pref(std::in_place, contents, length);
  g_free(contents);
  if (wants_x11_backend(gdk, wayland, display, pref)) {
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_fix_applied = true;
  }
}

bool backend_fix_applied() { return g_fix_applied; }

void set_floating_panel_pref(bool enabled) {
  auto path = floating_panel_pref_path();
  if (!path) return;
  gchar* dir = g_path_get_dirname(path->c_str());
  g_mkdir_with_parents(dir, 0777);
  g_free(dir);
  g_file_set_contents(path->c_str(), enabled ? "1" : "0", 1, nullptr);
}

}  // namespace shell
