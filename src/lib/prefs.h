// The floating-panel preference file and the display back-end fix that reads
// it before the window toolkit starts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Sets GDK_BACKEND=x11 when the preference asks for it (see prefs.cpp).
void apply_backend_fix();

// Writes "1" or "0"; file errors are ignored.
void set_floating_panel_pref(bool enabled);

// Whether apply_backend_fix changed GDK_BACKEND in this process (programs
// we start get the user's own value back).
bool backend_fix_applied();

// The preference file's path: $XDG_CONFIG_HOME (only when absolute) or
// $HOME/.config, then "live.quenlo.app/floating-panel-enabled".
std::optional<std::string> floating_panel_pref_path(const char* xdg_config_home, const char* home);
std::optional<std::string> floating_panel_pref_path();

// The decision of the back-end fix. `pref` is the file's content, nullopt
// when it could not be read.
bool wants_x11_backend(const char* gdk_backend, const char* wayland_display, const char* display,
                       const std::optional<std::string>& pref);

// The text without Unicode White_Space at both ends (valid UTF-8 in).
std::string_view trim_white_space(std::string_view text);

}  // namespace shell
