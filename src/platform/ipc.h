// Inside the IPC layer: per-view state, the built-in plugins of the shell
// (app, event, window, webview) and the pieces the platform plugins share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/app.h"
#include "platform/ipc_args.h"

namespace platform {

// What the IPC layer keeps for one app view (lives as long as the view).
struct ViewIpc {
  App* app = nullptr;
  std::string label;
  std::string secret;
  uint64_t page = 0;               // counts committed page loads
  GdkEvent* last_press = nullptr;  // the latest button press, for window drags
};

// nullptr for a view the IPC layer does not serve.
ViewIpc* view_ipc(WebKitWebView* view);

// The command part of a platform key ("plugin:window|show" -> "show").
std::string_view command_part(std::string_view key);

// Answers `respond` with the outcome of `body`, turning an ArgError (or any
// other exception) into a failure. For handlers that answer at once.
template <class F>
void answer(const Responder& respond, F&& body) {
  Outcome outcome;
  try {
    outcome = body();
  } catch (const ArgError& e) {
    outcome = Outcome::failure(e.text);
  } catch (const std::exception& e) {
    outcome = Outcome::failure(e.what());
  }
  respond(std::move(outcome));
}

// Built-in plugins; `command` is the part after "|".
bool app_command(App& app, const Invocation& call, std::string_view command, const Responder& respond);
bool event_command(App& app, const Invocation& call, std::string_view command, const Responder& respond);
bool window_command(App& app, const Invocation& call, std::string_view command, const Responder& respond);
bool webview_command(App& app, const Invocation& call, std::string_view command, const Responder& respond);

// Events.
bool has_listener(std::string_view event, std::string_view target_label);
void drop_listeners(WebKitWebView* view);

// Window signals the pages hear (close request with veto, moved, resized, focus).
void attach_window_events(App& app, WindowEntry& entry);

// Paths the save dialog returned to one page; fs|write_file takes each once.
void grant_write(WebKitWebView* view, uint64_t page, std::string path);
bool take_write_grant(WebKitWebView* view, uint64_t page, const std::string& path);
void drop_write_grants(WebKitWebView* view);

// The system colour scheme from the desktop portal, applied to the toolkit
// setting that the pages' prefers-color-scheme follows. Main thread, once.
void watch_portal_color_scheme();

}  // namespace platform
