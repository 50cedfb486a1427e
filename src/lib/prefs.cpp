#include "lib/prefs.h"

namespace shell {

void apply_backend_fix() {}
void write_floating_panel_pref(bool) {}

}  // namespace shell
