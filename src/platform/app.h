// Our small web-view application layer: one GtkApplication, one shared web
// context, windows by label, shared state by type, commands and events.
//
// Threading: everything here runs on the main thread unless it says
// "any thread". Commands answer through a Responder that may be called from
// any thread; the answer is delivered on the main thread.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "context/app_context.h"

namespace platform {

struct App;

// The answer of one command: a JSON value, or an error text.
struct Outcome {
  bool ok = true;
  nlohmann::json value;  // when ok
  std::string error;     // when not ok
  static Outcome success(nlohmann::json v = nullptr) { return {true, std::move(v), {}}; }
  static Outcome failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// Called exactly once per invocation; any thread.
using Responder = std::function<void(Outcome)>;

// One call from a page.
struct Invocation {
  std::string command;   // "open_url", "plugin:window|show"
  nlohmann::json args;   // the JSON arguments (an object, or null)
  std::string body;      // raw body for byte commands (plugin:fs|write_file)
  std::unordered_map<std::string, std::string> headers;  // request headers, lower-case names
  std::string window_label;
  std::string webview_label;
  bool local = false;    // the calling page is one the shell serves itself
  WebKitWebView* view = nullptr;
};

// The program's own commands (the dispatcher).
using CommandHandler = std::function<void(App&, const Invocation&, Responder)>;

// A platform plugin: answers "plugin:NAME|…" commands once the permission
// table allowed them.
struct Plugin {
  std::string name;
  std::function<void(App&)> setup;  // when the shell is built (may be empty)
  std::function<void(App&, const Invocation&, Responder)> handle;  // may be empty
};

// Runs once the event loop is ready and the configured windows exist.
// An error text ends start-up.
using SetupHook = std::function<std::optional<std::string>(App&)>;

// Called in the running instance when a second launch hands over.
using SecondInstanceHandler = std::function<void(App&, std::vector<std::string> argv, std::string cwd)>;

struct Builder {
  std::vector<Plugin> plugins;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  CommandHandler invoke_handler;
  SetupHook setup_hook;
  SecondInstanceHandler second_instance;

  Builder& plugin(Plugin p);
  Builder& single_instance(SecondInstanceHandler h);
  template <class T>
  Builder& manage(std::shared_ptr<T> s) {
    auto [it, fresh] = states.emplace(std::type_index(typeid(T)), std::move(s));
    if (!fresh) fatal(std::string("state registered twice: ") + typeid(T).name());
    return *this;
  }
  Builder& invoke(CommandHandler h);
  Builder& setup(SetupHook h);

  [[noreturn]] static void fatal(const std::string& message);
};

struct WindowEntry {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  std::string view_secret;  // carried by the injected bridge object of this view
};

struct App {
  context::AppContext ctx;
  GtkApplication* gtk = nullptr;
  WebKitWebContext* web_context = nullptr;  // shared by every app window
  std::vector<Plugin> plugins;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states;
  CommandHandler invoke_handler;
  SetupHook setup_hook;
  SecondInstanceHandler second_instance;
  std::list<WindowEntry> windows;  // by creation order; entries never move
  int exit_status = 0;
  bool started = false;
};

// Builds the shell from the builder and the context; the GtkApplication with
// the configured identifier is registered here. On a second launch the
// running instance is activated and this process exits with status 0.
std::unique_ptr<App> build(Builder builder, context::AppContext ctx);

// Runs the event loop; never returns.
[[noreturn]] void run(App& app);

// The process-wide instance (set by build()).
App& instance();

template <class T>
std::shared_ptr<T> state(App& app) {
  auto it = app.states.find(std::type_index(typeid(T)));
  if (it == app.states.end()) return nullptr;
  return std::static_pointer_cast<T>(it->second);
}

// Windows by label.
WindowEntry* find_window(App& app, std::string_view label);
WindowEntry* find_window(App& app, WebKitWebView* view);
// Creates a top-level window with its web view on `def.url` (relative to the
// app origin, or an absolute app-origin URL). Error text on a duplicate label.
std::optional<std::string> create_window(App& app, const context::WindowDef& def);
void forget_window(App& app, GtkWindow* window);

// Events. Any thread: work is marshalled onto the main thread.
void emit_to(App& app, std::string label, std::string event, nlohmann::json payload);
void emit_all(App& app, std::string event, nlohmann::json payload);

// Run `fn` on the main thread (any thread; returns at once).
void run_on_main(std::function<void()> fn);

// Ends the event loop; the process then exits with `status` (main thread).
void exit_process(App& app, int status);

// The per-user data directory of the program ($XDG_DATA_HOME/live.quenlo.app).
std::string data_dir(const App& app);

}  // namespace platform

namespace platform {
// Hooks of the IPC layer (src/platform/ipc*.cpp), called by the shell:
// once for the shared web context before any view exists, then for each
// app window's view right after it is created.
void ipc_register_schemes(App& app);
void ipc_attach_view(App& app, WindowEntry& entry);
}  // namespace platform
