// The program's own commands: the name picks the command, the arguments are
// read in the order of the command's table, the first faulty one refuses the
// call before anything runs. Synchronous commands answer before dispatch
// returns; the two asynchronous ones answer from a worker when done.
#include "lib/dispatcher.h"

#include <functional>

#include "lib/open_url.h"
#include "lib/prefs.h"
#include "oauth/commands.h"
#include "oauth/state.h"
#include "platform/ipc_args.h"
#include "platform/worker.h"
#include "tray/commands.h"
#include "tray/records.h"
#include "tray/state.h"

namespace shell {
namespace {

using platform::Args;
using platform::ArgError;
using platform::Outcome;
using platform::Responder;

// A missing state is thrown as ArgError, so dispatch answers it like a faulty argument. The
// reference is returned after the local handle is gone and relies on the app to keep holding the
// state.
template <class T>
T& shared_state(platform::App& app) {
  auto s = platform::state<T>(app);
  if (!s) throw ArgError{"shared state is not registered"};
  return *s;
}

// Adapts helpers that return an error text: nullopt becomes an empty success, and a text becomes
// the failure answer.
Outcome done(std::optional<std::string> error) {
  return error ? Outcome::failure(std::move(*error)) : Outcome::success();
}

using Sync = Outcome (*)(platform::App&, const Args&);

// Searched from top to bottom by exact name. The lambdas capture nothing, which lets them convert
// to the plain function pointer Sync; anything they need must come from the app or the arguments.
const std::pair<std::string_view, Sync> kSync[] = {
    {"open_url", [](platform::App&, const Args& a) { return done(open_url(a.required<std::string>("url"))); }},
    {"set_floating_panel_pref",
     [](platform::App&, const Args& a) {
       set_floating_panel_pref(a.required<bool>("enabled"));
       return Outcome::success();
     }},
    {"keep_panel_above_taskbar", [](platform::App&, const Args&) { return Outcome::success(); }},
    {"round_panel_corners",
     [](platform::App&, const Args& a) {
       // The value is read and dropped: a missing or mistyped radius still refuses the call,
       // although a good one changes nothing.
       a.required<double>("radius");
       return Outcome::success();
     }},
    {"start_with_os_refused", [](platform::App&, const Args&) { return Outcome::success(false); }},
    {"request_store_review", [](platform::App&, const Args&) { return Outcome::success(); }},
    {"set_tray_icon",
     [](platform::App&, const Args& a) {
       a.optional<std::string>("icon");
       return Outcome::success();
     }},
    {"set_tray_menu",
     [](platform::App& app, const Args& a) {
       auto model = a.optional_with("model", [](const nlohmann::json& v) { return tray::read_menu_model(v); });
       tray::set_tray_menu(app, std::move(model));
       return Outcome::success();
     }},
    {"tray_available", [](platform::App&, const Args&) { return Outcome::success(tray::tray_available()); }},
    {"set_tray_reading",
     [](platform::App& app, const Args& a) {
       // Each argument is read in its own statement because C++ leaves the evaluation order of
       // function arguments open; inside one call, it would be unclear which faulty argument gets
       // reported. The shared state is looked up last, so an argument error comes before a missing
       // state.
       auto started = a.optional<double>("startedAtMs");
       auto others = a.required<uint32_t>("others");
       auto sum = a.required<bool>("sum");
       auto countdown = a.optional_with("countdown", [](const nlohmann::json& v) { return tray::read_countdown(v); });
       tray::set_tray_reading(app, shared_state<tray::TrayReadingState>(app), started, others, sum, countdown);
       return Outcome::success();
     }},
    {"show_phase_notice",
     [](platform::App& app, const Args& a) {
       auto title = a.required<std::string>("title");
       auto body = a.required<std::string>("body");
       return done(tray::show_phase_notice(app, title, body));
     }},
    {"start_oauth_server",
     [](platform::App& app, const Args&) { return oauth::start_oauth_server(shared_state<oauth::OAuthState>(app)); }},
    {"cancel_oauth_wait",
     [](platform::App& app, const Args&) {
       oauth::cancel_oauth_wait(shared_state<oauth::OAuthState>(app));
       return Outcome::success();
     }},
};

}  // namespace

bool dispatch(platform::App& app, const platform::Invocation& call, const Responder& respond) {
  const std::string& name = call.command;
  for (const auto& [command, run] : kSync) {
    if (command != name) continue;
    Outcome outcome;
    try {
      outcome = run(app, Args(call.args, name));
    } catch (const ArgError& e) {
      outcome = Outcome::failure(e.text);
    }
    // Answers outside the try, so an exception from respond cannot lead to a second answer.
    respond(std::move(outcome));
    return true;
  }

  if (name == "wait_for_oauth_callback") {
    // Looked up on the calling thread and captured by value, so the worker does not need the app.
    // A missing state is also answered from the worker, which keeps this command asynchronous on
    // both paths.
    auto state = platform::state<oauth::OAuthState>(app);
    platform::run_on_worker([state, respond] {
      if (!state) return respond(Outcome::failure("shared state is not registered"));
      oauth::wait_for_oauth_callback(state, respond);
    });
    return true;
  }
  if (name == "open_oauth_webview") {
    // The arguments and the name are copied because call is only a reference and may be gone when
    // the worker runs. The app is captured by reference and has to outlive both the worker and the
    // main-thread step.
    platform::run_on_worker([&app, args = call.args, name, respond] {
      std::string url, prefix, label, title;
      try {
        Args a(args, name);
        // This order decides which error is reported when several arguments are faulty; no window
        // is requested until all four have been read.
        url = a.required<std::string>("url");
        prefix = a.required<std::string>("redirectPrefix");
        label = a.required<std::string>("label");
        title = a.required<std::string>("title");
      } catch (const ArgError& e) {
        return respond(Outcome::failure(e.text));
      }
      // Windows are made on the main thread; the call is answered when the window exists.
      platform::run_on_main([&app, url, prefix, label, title, respond] {
        oauth::open_oauth_webview(app, url, prefix, label, title, respond);
      });
    });
    return true;
  }
  // respond has not been called on this path, so the caller can still give the one answer.
  return false;
}

}  // namespace shell
