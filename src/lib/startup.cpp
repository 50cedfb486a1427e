// Process start-up, in a fixed order: back-end fix, plugins, shared state,
// dispatcher, set-up step, the context on its own thread, the shell, the loop.
#include "lib/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "context/app_context.h"
#include "lib/dispatcher.h"
#include "lib/prefs.h"
#include "lib/setup.h"
#include "oauth/state.h"
#include "platform/app.h"
#include "platform/plugins.h"
#include "tray/state.h"
#include "util/wake_channel.h"

namespace shell {
namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;

struct ContextJob {
  assets::AssetTable table;
  std::optional<context::AppContext> result;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->result = context::build_app_context(job->table);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quenlo: the generated application context failed during creation: %s\n", e.what());
    std::_Exit(101);
  } catch (...) {
    std::fprintf(stderr, "quenlo: the generated application context failed during creation\n");
    std::_Exit(101);
  }
  return nullptr;
}

// Runs the construction of the context on a thread with an 8 MiB stack and
// waits for it.
context::AppContext build_context_on_thread(assets::AssetTable table) {
  ContextJob job{table, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextStack);
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, build_context, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) platform::Builder::fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  return std::move(*job.result);
}

}  // namespace

void run() {
  // 1. Before anything touches the window toolkit.
  apply_backend_fix();

  // 2. The tray ticker's wake channel.
  auto [wake_sender, wake_receiver] = util::wake_channel();

  // 3-4. The builder and the plugins, in this order.
  platform::Builder builder;
  builder.plugin(platform::notification_plugin())
      .single_instance(on_second_instance)
      .plugin(platform::autostart_plugin())
      .plugin(platform::dialog_plugin())
      .plugin(platform::fs_plugin());

  // 5. Shared shell state.
  builder.manage(std::make_shared<oauth::OAuthState>());
  builder.manage(std::make_shared<tray::TrayReadingState>(std::move(wake_sender)));

  // 6. The program's own commands.
  builder.invoke([](platform::App& app, const platform::Invocation& call, platform::Responder respond) {
    if (!dispatch(app, call, respond)) respond(platform::Outcome::failure("Command " + call.command + " not found"));
  });

  // 7. The set-up step owns the receiving end from here on.
  builder.setup([receiver = wake_receiver](platform::App& app) { return setup_app(app, receiver); });

  // 8-9. The embedded files, then the context on its own thread.
  assets::AssetTable table = assets::make_asset_table(assets::embedded_static_data());
  context::AppContext ctx = build_context_on_thread(table);

  // 10. The shell.
  std::unique_ptr<platform::App> app;
  try {
    app = platform::build(std::move(builder), std::move(ctx));
  } catch (const std::exception& e) {
    platform::Builder::fatal(std::string("error while building the application: ") + e.what());
  }

  // 11. The event loop; the process ends from inside it.
  platform::run(*app.release());
}

}  // namespace shell
