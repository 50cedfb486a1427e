// The floating-panel preference file and the display back-end fix that reads
// it before the window toolkit starts.
#pragma once

namespace shell {

// Sets GDK_BACKEND=x11 when the preference asks for it (see prefs.cpp).
void apply_backend_fix();

// Writes "1" or "0"; file errors are ignored.
void write_floating_panel_pref(bool enabled);

}  // namespace shell
