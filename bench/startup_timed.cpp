// The real program (its start-up, its embedded start page), with one addition
// for the start-up benchmark: it prints the wall-clock time (ns since the
// epoch) when the main window's page finished loading.
#include <cstdio>
#include <ctime>

#include "lib/startup.h"
#include "platform/app.h"

namespace {

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("load-finished %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  std::fflush(stdout);
}

gboolean watch_main_window(gpointer) {
  auto* app = &platform::instance();
  if (!app) return G_SOURCE_CONTINUE;
  if (auto* main = platform::find_window(*app, "main"); main && main->view) {
    g_signal_connect(main->view, "load-changed", G_CALLBACK(on_load), nullptr);
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main() {
  // Runs inside the event loop, as soon as the main window exists.
  g_timeout_add(1, watch_main_window, nullptr);
  shell::run();
}
