// Prints "load-finished NS" (wall-clock ns since the epoch) when a web view's
// main frame finished loading; the start-up benchmark reads it.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdio>
#include <ctime>

inline void print_load_finished(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::printf("load-finished %lld\n", static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
  std::fflush(stdout);
}
