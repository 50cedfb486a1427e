// The real program (its start-up, its embedded start page), with one addition
// for the start-up benchmark: it prints the wall-clock time (ns since the
// epoch) when the main window's page finished loading.
#include "load_timer.h"

#include "lib/startup.h"
#include "platform/app.h"

namespace {

gboolean watch_main_window(gpointer) {
  // The event loop runs only once the shell is built, so the instance exists.
  if (auto* main = platform::find_window(platform::instance(), "main"); main && main->view) {
    g_signal_connect(main->view, "load-changed", G_CALLBACK(print_load_finished), nullptr);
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
