// The one web context shared by every app window, and the app scheme that
// serves the embedded files.
#pragma once

#include "platform/app.h"

namespace platform {

// Creates app.web_context (website data under the per-user data directory)
// and registers the app scheme and the IPC layer's schemes. Main thread,
// before the first view exists.
void setup_web_context(App& app);

// The app origin's URL of `page` ("index.html" -> "quenlo://localhost/index.html").
std::string app_url(std::string_view page);

// True when `uri` lies on the app origin.
bool is_app_uri(std::string_view uri);

}  // namespace platform
