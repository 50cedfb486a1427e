/*
 * Checks the scheme of a URL and then tries a fixed series of desktop launchers until one exits
 * successfully. open_url blocks its thread while a launcher runs, and each failure replaces the
 * remembered error text. The launchers get a copy of the environment, so removing GDK_BACKEND
 * there leaves this process unchanged.
 */
#include "lib/open_url.h"

#include <glib.h>

#include <array>

#include "lib/prefs.h"

namespace shell {

bool openable_url(const std::string& url) {
  // Text without a scheme, such as "page.html", gives null and is refused.
  gchar* scheme = g_uri_parse_scheme(url.c_str());
  if (!scheme) return false;
  std::string s(scheme);
  g_free(scheme);
  for (auto& c : s) c = g_ascii_tolower(c);
  return s == "http" || s == "https" || s == "mailto";
}

std::optional<std::string> open_url(const std::string& url) {
  if (!openable_url(url)) return "Refused to open `" + url + "`: only http, https and mailto links can be opened";

  // The browser gets the user's own display back end, not the one this
  // process may have forced for itself.
  gchar** env = g_get_environ();
  if (backend_fix_applied()) env = g_environ_unsetenv(env, "GDK_BACKEND");

  static const std::array<std::array<const char*, 2>, 4> openers = {
      {{"xdg-open", nullptr}, {"gio", "open"}, {"gnome-open", nullptr}, {"kde-open", nullptr}}};
  std::string last_error = "no opener found";
  for (const auto& opener : openers) {
    // With gio the arguments are "gio", "open", URL; with the others the URL comes second and the
    // spare slot is null. No shell parses them.
    std::array<const char*, 4> argv{opener[0], opener[1] ? opener[1] : url.c_str(), opener[1] ? url.c_str() : nullptr,
                                    nullptr};
    GError* error = nullptr;
    gint status = 0;
    gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), env,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, nullptr, nullptr, &status, &error);
    // Not started at all, for example because it is not installed; a launcher that ran but failed
    // is handled below.
    if (!ran) {
      last_error = error ? error->message : "cannot run the opener";
      g_clear_error(&error);
      continue;
    }
    if (g_spawn_check_wait_status(status, &error)) {
      g_strfreev(env);
      return std::nullopt;
    }
    last_error = std::string("Launcher \"") + opener[0] + "\" failed: " + (error ? error->message : "unknown error");
    g_clear_error(&error);
  }
  g_strfreev(env);
  return last_error;
}

}  // namespace shell
