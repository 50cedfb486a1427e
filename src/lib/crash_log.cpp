/*
 * Turns a fatal error into a report. report_panic gathers thread name, source location and message
 * and passes them to the current hook, which at first only prints to standard error.
 * install_crash_log trims an oversized log, writes the start line and then wraps that hook, so a
 * later panic goes to the file first and to standard error second. The terminate handler is set
 * during static initialisation, so uncaught exceptions take this path even before the log is
 * installed. Threads share the hook under a mutex; the name and the re-entry flag are per thread.
 */
#include "lib/crash_log.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

namespace {

struct PanicInfo {
  std::string thread;
  std::string location;
  std::string message;
};
using PanicHook = std::function<void(const PanicInfo&)>;

const std::thread::id g_main_thread = std::this_thread::get_id();
thread_local std::string t_thread_name;
thread_local bool t_in_panic = false;

// Uses write instead of stdio because panic leaves through _Exit, which need not flush buffered
// streams.
void report_to_stderr(const PanicInfo& info) {
  std::string text = "thread '" + info.thread + "' panicked at " + info.location + ":\n" + info.message + "\n";
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

std::mutex g_hook_mutex;
PanicHook g_hook = report_to_stderr;

// Threads inherit the program's name until they are given one of their own.
std::string system_thread_name() {
  char name[64] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return name;
}
const std::string g_program_thread_name = system_thread_name();

// A system name equal to the program's own counts as inherited, so an unnamed worker shows as "?"
// and not under the program's name.
std::string thread_name() {
  if (!t_thread_name.empty()) return t_thread_name;
  if (std::this_thread::get_id() == g_main_thread) return "main";
  std::string own = system_thread_name();
  return own.empty() || own == g_program_thread_name ? "?" : own;
}

std::string demangle_frame(const char* symbol) {
  // "binary(mangled+0x1f) [0x...]"
  std::string s(symbol);
  // For "app(_Z3foov+0x1f) [0x5]" open is 3 and plus is 11, so the seven characters between them
  // are demangled and the result is "app(foo()+0x1f) [0x5]". A frame without a symbol,
  // "app(+0x1f)", has plus right after open and is returned unchanged.
  auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return s;
  std::string mangled = s.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name) return s;
  std::string out = s.substr(0, open + 1) + name + s.substr(plus);
  std::free(name);
  return out;
}

std::string capture_backtrace() {
  void* frames[64];
  int n = backtrace(frames, 64);
  char** symbols = backtrace_symbols(frames, n);
  std::string out;
  for (int i = 0; i < n; ++i) {
    out += "  " + std::to_string(i) + ": ";
    out += symbols ? demangle_frame(symbols[i]) : "?";
    out += '\n';
  }
  // backtrace_symbols returns one allocated block that also holds the strings, so this single free
  // releases all of them; it is null on failure, and the frames then print as "?".
  std::free(symbols);
  return out;
}

[[noreturn]] void on_terminate() {
  auto e = std::current_exception();
  panic(e ? "uncaught exception: " + describe_exception(e) : std::string("terminate called without an exception"),
        std::source_location::current());
}

// Uncaught exceptions anywhere end in the fatal-error path.
[[maybe_unused]] const bool g_terminate_installed = (std::set_terminate(on_terminate), true);

}  // namespace

std::string stamp_from_seconds(int64_t seconds) {
  if (seconds < 0) seconds = 0;
  int64_t days = seconds / 86400, s = seconds % 86400;
  // Civil date from days since 1970-01-01, on 400-year eras starting 0000-03-01.
  int64_t z = days + 719468;
  // Example: 951782400 seconds are 11016 days, so z is 730484, era 4, doe 146096, yoe 399, y 1999,
  // doy 365, mp 11, d 29 and m 2, which gives 2000-02-29.
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, which puts the leap day at the very end of the counted year.
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a year that began in March, so they belong to the next civil year.
  if (m <= 2) ++y;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)y, (long long)m, (long long)d,
                (long long)(s / 3600), (long long)(s % 3600 / 60), (long long)(s % 60));
  return buf;
}

std::string now_stamp() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return stamp_from_seconds(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::optional<std::string> trim_log_text(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  // Moves off continuation bytes so the search starts on a character. With "aaaa\nbbbb\ncc\n" (13
  // bytes) m is 6, the next line feed is at 9 and "cc\n" is kept. Without a line feed from there
  // on, the result is empty and the log is emptied.
  size_t m = text.size() / 2;
  while (m < text.size() && (static_cast<unsigned char>(text[m]) & 0xC0) == 0x80) ++m;
  auto lf = text.find('\n', m);
  if (lf == std::string_view::npos) return std::string();
  return std::string(text.substr(lf + 1));
}

std::string crash_log_dir(const std::string& data_dir) {
  gchar* p = g_build_filename(data_dir.c_str(), "logs", nullptr);
  std::string out(p);
  g_free(p);
  return out;
}

void append_crash_log(const std::string& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write for the whole text, so entries of several threads do not mix.
  (void)!::write(fd, text.data(), text.size());
  ::close(fd);
}

void install_crash_log(const std::string& dir) {
  g_mkdir_with_parents(dir.c_str(), 0700);
  gchar* p = g_build_filename(dir.c_str(), "crash.log", nullptr);
  std::string path(p);
  g_free(p);

  GStatBuf st;
  // A failed stat, as on a first start without a log, skips the trimming.
  if (g_stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kCrashLogLimit) {
    gchar* contents = nullptr;
    gsize length = 0;
    if (g_file_get_contents(path.c_str(), &contents, &length, nullptr)) {
      // Text that is not valid UTF-8 gives nullopt and leaves the file as it was.
      if (auto kept = trim_log_text(std::string_view(contents, length)))
        g_file_set_contents_full(path.c_str(), kept->data(), static_cast<gssize>(kept->size()),
                                 G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
      g_free(contents);
    }
  }

  append_crash_log(path, now_stamp() + " start " + std::string(kCrashLogVersion) + "\n");

  std::lock_guard lock(g_hook_mutex);
  // The old hook moves into the capture before the new one is assigned. Each call adds one more
  // layer, so installing twice would log every panic twice.
  g_hook = [path, previous = std::move(g_hook)](const PanicInfo& info) {
    append_crash_log(path, format_panic_entry(now_stamp(), info.thread, info.location, info.message,
                                              capture_backtrace()));
    previous(info);
  };
}

void set_thread_name(std::string name) { t_thread_name = std::move(name); }

std::string format_panic_entry(std::string_view stamp, std::string_view thread, std::string_view location,
                               std::string_view message, std::string_view backtrace) {
  return std::string(stamp) + " PANIC " + std::string(kCrashLogVersion) + " thread=" + std::string(thread) +
         " panicked at " + std::string(location) + ":\n" + std::string(message) + "\n" + std::string(backtrace) + "\n";
}

std::string describe_exception(std::exception_ptr e) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
  return "no exception";
}

// Returns to the caller after reporting; thread_body depends on this to end only its own thread.
void report_panic(std::string_view message, std::source_location loc) {
  // A fault inside the hook itself ends the process at once.
  if (t_in_panic) std::_Exit(101);
  t_in_panic = true;
  // Locations are given relative to the source tree.
  constexpr std::string_view self = __FILE__, tail = "src/lib/crash_log.cpp";
  // The root is this file's compiled path without the known tail: "/b/src/lib/crash_log.cpp" gives
  // "/b/", and "/b/src/main.cpp" is then reported as "src/main.cpp".
  constexpr std::string_view root = self.substr(0, self.size() - tail.size());
  std::string_view file = loc.file_name();
  if (file.starts_with(root)) file.remove_prefix(root.size());
  PanicInfo info{thread_name(), std::string(file) + ":" + std::to_string(loc.line()) + ":" + std::to_string(loc.column()),
                 std::string(message)};
  PanicHook hook;
  {
    std::lock_guard lock(g_hook_mutex);
    // Runs a copy outside the lock, so file writes in the hook do not hold up another thread that
    // panics.
    hook = g_hook;
  }
  try {
    hook(info);
  } catch (...) {
  }
  t_in_panic = false;
}

void panic(std::string_view message, std::source_location loc) {
  report_panic(message, loc);
  // _Exit skips static destructors and atexit handlers, which other running threads could still
  // depend on.
  std::_Exit(101);
}

}  // namespace shell
