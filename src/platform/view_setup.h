// How an app view draws and what it shows before its page paints (src/platform/view_setup.cpp).
#pragma once

#include "platform/app.h"

namespace platform {

// Right after a window's web view is created: the compositing policy of the environment's
// QUENLO_HARDWARE_ACCELERATION, and the background of the page's theme from the first frame.
void setup_view(App& app, GtkWindow* window, WebKitWebView* view, bool transparent);

}  // namespace platform
