// Blocking work off the main thread, on GLib's shared worker pool.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace platform {

// Runs `work` on a worker; `work` answers its own call (nothing it throws
// reaches GLib).
inline void run_on_worker(std::function<void()> work) {
  GTask* task = g_task_new(nullptr, nullptr, nullptr, nullptr);
  g_task_set_task_data(task, new std::function<void()>(std::move(work)),
                       [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
  g_task_run_in_thread(task, [](GTask* t, gpointer, gpointer data, GCancellable*) {
    try {
      (*static_cast<std::function<void()>*>(data))();
    } catch (...) {
    }
    g_task_return_boolean(t, TRUE);
  });
  g_object_unref(task);
}

}  // namespace platform
