// The sign-in commands of the IPC bridge: the loopback listener of the
// browser sign-in and the in-app sign-in window.
#pragma once

#include <memory>
#include <string>

#include "oauth/state.h"
#include "platform/app.h"

namespace oauth {

// Binds the loopback listener (after ending any earlier one) and answers its
// port, or the bind failure text.
platform::Outcome start_oauth_server(OAuthState& state);

// Takes the bound listener and waits for the browser's callback on a worker
// thread; `respond` is called from that thread with the result's JSON or a
// failure text.
void wait_for_oauth_callback(std::shared_ptr<OAuthState> state, platform::Responder respond);

// Asks a running wait to end and closes a listener that no wait has taken.
void cancel_oauth_wait(OAuthState& state);

// Opens the sign-in window `label` on `url` and reports the first navigation
// whose address begins with `redirect_prefix` as "oauth-webview-callback".
// Answers null once the window exists, or an error text.
void open_oauth_webview(platform::App& app, std::string url, std::string redirect_prefix, std::string label,
                        std::string title, platform::Responder respond);

}  // namespace oauth
