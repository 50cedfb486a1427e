// The application object: builder, single instance, shared state, main loop.
#include "platform/app.h"

#include <glib.h>

#include <cstdio>
#include <cstdlib>

#include "lib/crash_log.h"

namespace platform {
namespace {

App* g_instance = nullptr;

gboolean run_function(gpointer data) {
  shell::guard("main-loop task", [&] { (*static_cast<std::function<void()>*>(data))(); });
  return G_SOURCE_REMOVE;
}

void delete_function(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void start_primary(App& app) {
  if (app.started) return;
  app.started = true;
  for (auto& plugin : app.plugins)
    if (plugin.setup) plugin.setup(app);
  for (const auto& def : app.ctx.config.windows) {
    if (auto error = create_window(app, def)) Builder::fatal("failed to create window `" + def.label + "`: " + *error);
  }
  if (app.setup_hook) {
    if (auto error = app.setup_hook(app)) Builder::fatal("Failed to setup app: " + *error);
  }
}

int on_command_line(GApplication* gapp, GApplicationCommandLine* cmdline, gpointer data) {
  auto& app = *static_cast<App*>(data);
  shell::guard("command line", [&] {
    if (!g_application_command_line_get_is_remote(cmdline)) {
      // The first launch: the windows created here hold the application.
      start_primary(app);
      return;
    }
    gchar** argv = g_application_command_line_get_arguments(cmdline, nullptr);
    std::vector<std::string> args;
    for (gchar** a = argv; a && *a; ++a) args.emplace_back(*a);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(cmdline);
    if (app.second_instance) app.second_instance(app, std::move(args), cwd ? cwd : "");
  });
  return 0;
}

}  // namespace

Builder& Builder::plugin(Plugin p) {
  plugins.push_back(std::move(p));
  return *this;
}

Builder& Builder::single_instance(SecondInstanceHandler h) {
  second_instance = std::move(h);
  return *this;
}

Builder& Builder::invoke(CommandHandler h) {
  invoke_handler = std::move(h);
  return *this;
}

Builder& Builder::setup(SetupHook h) {
  setup_hook = std::move(h);
  return *this;
}

void Builder::fatal(const std::string& message) {
  // Recorded in the crash log once it is installed; ends with status 101.
  std::fflush(stdout);
  shell::panic(message);
}

std::unique_ptr<App> build(Builder builder, context::AppContext ctx) {
  auto app = std::make_unique<App>();
  app->ctx = std::move(ctx);
  app->plugins = std::move(builder.plugins);
  app->states = std::move(builder.states);
  app->invoke_handler = std::move(builder.invoke_handler);
  app->setup_hook = std::move(builder.setup_hook);
  app->second_instance = std::move(builder.second_instance);

  // Arguments are not parsed at all: a second launch hands its command line to
  // the running instance over the session bus, whatever it holds. Without a
  // session bus every launch runs as its own instance.
  app->gtk = gtk_application_new(app->ctx.config.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  if (!app->gtk) throw std::runtime_error("invalid application identifier");
  g_signal_connect(app->gtk, "command-line", G_CALLBACK(on_command_line), app.get());
  g_instance = app.get();
  return app;
}

void run(App& app) {
  // Only the program name is handed over, so no argument is ever refused.
  char name[] = "quenlo";
  char* argv[] = {name, nullptr};
  int status = g_application_run(G_APPLICATION(app.gtk), 1, argv);
  if (status == 0) status = app.exit_status;
  std::fflush(nullptr);
  std::_Exit(status);
}

App& instance() { return *g_instance; }

void run_on_main(std::function<void()> fn) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_function, new std::function<void()>(std::move(fn)), delete_function);
}

void exit_process(App& app, int status) {
  app.exit_status = status;
  g_application_quit(G_APPLICATION(app.gtk));
}

std::string data_dir(const App& app) {
  gchar* path = g_build_filename(g_get_user_data_dir(), app.ctx.config.identifier.c_str(), nullptr);
  std::string out(path);
  g_free(path);
  return out;
}

}  // namespace platform
