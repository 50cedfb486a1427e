// The crash log: one line per start and one entry per fatal error, in
// "crash.log" under the per-user log directory; and the fatal-error path
// every thread and C callback goes through.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::string_view kCrashLogVersion = "v0.1.0";
inline constexpr uint64_t kCrashLogLimit = 1048576;  // trimmed at start when larger

// "YYYY-MM-DD HH:MM:SS" in UTC for seconds since the epoch (before it: 0).
std::string stamp_from_seconds(int64_t seconds);
std::string now_stamp();

// The newer half of a log, cut after the first line feed at or past the
// middle; nullopt when the text is not valid UTF-8.
std::optional<std::string> trim_log_text(std::string_view text);

// Creates the directory (0700), trims "crash.log" when over the limit,
// appends the start line and hooks the log into the fatal-error path.
// Never fails.
void install_crash_log(const std::string& dir);
// Appends the text to the file (created 0600); errors are ignored.
void append_crash_log(const std::string& path, std::string_view text);

// The log directory of the program under the per-user data directory.
std::string crash_log_dir(const std::string& data_dir);

// Names the calling thread in fatal-error entries ("?" when unnamed; the
// thread that loaded the program is "main").
void set_thread_name(std::string name);

// One fatal-error entry: stamp, thread, "panicked at LOC:\nMESSAGE", backtrace.
std::string format_panic_entry(std::string_view stamp, std::string_view thread, std::string_view location,
                               std::string_view message, std::string_view backtrace);

// Records a fatal error of the calling thread: the crash log's entry when the
// log is installed, and the report on standard error.
void report_panic(std::string_view message, std::source_location loc = std::source_location::current());

// report_panic, then ends the process with status 101.
[[noreturn]] void panic(std::string_view message, std::source_location loc = std::source_location::current());

// The text of an exception in flight, for panic messages.
std::string describe_exception(std::exception_ptr e);

// Runs `fn` and turns any exception leaving it into a fatal error, so none
// unwinds through C frames. Use in every C callback.
template <class F>
auto guard(const char* where, F&& fn, std::source_location loc = std::source_location::current()) noexcept
    -> decltype(fn()) {
  try {
    return fn();
  } catch (...) {
    panic(std::string(where) + ": " + describe_exception(std::current_exception()), loc);
  }
}

// The body of a thread of our own: an exception leaving `fn` is recorded as
// that thread's fatal error and ends only the thread.
template <class F>
void thread_body(const char* where, F&& fn, std::source_location loc = std::source_location::current()) noexcept {
  try {
    fn();
  } catch (...) {
    report_panic(std::string(where) + ": " + describe_exception(std::current_exception()), loc);
  }
}

}  // namespace shell
