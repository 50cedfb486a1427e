// The crash log: stamps, trimming at start, the start line and the fatal
// entry written by a failing thread.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "lib/crash_log.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The temporary stream is flushed and closed at the end of the statement, so the text is on disk
// before the next call reads it.
void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

struct TempDir {
  std::string path;
  TempDir() {
    // The returned name is allocated by GLib, hence the copy and the g_free().
    gchar* p = g_dir_make_tmp("crashlog-XXXXXX", nullptr);
    path = p;
    g_free(p);
  }
  ~TempDir() {
    std::string cmd = "rm -rf '" + path + "'";
    (void)!std::system(cmd.c_str());
  }
  // The constructor does not create this directory; a test makes it itself or leaves that to
  // install_crash_log().
  std::string logs() const { return path + "/live.quenlo.app/logs"; }
  std::string log_file() const { return logs() + "/crash.log"; }
};

// Expects the line without its line feed: 19 characters of stamp and the 13 of " start v0.1.0".
// The size is tested first, which keeps the index accesses in range. The version is spelled out
// and has to follow the one the program logs.
bool is_start_line(const std::string& line) {
  return line.size() == 19 + 13 && line.substr(19) == " start v0.1.0" && line[4] == '-' && line[10] == ' ';
}

}  // namespace

TEST(CrashLogStamp, Table) {
  // Times before 1970 clamp to the epoch. The other rows cover the last second of a leap day,
  // single-digit fields padded with zeros, the year 2100, which has no 29 February, and a year of
  // five digits.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "1970-01-01 00:00:00"},          {-86400, "1970-01-01 00:00:00"},
      {1709251199, "2024-02-29 23:59:59"}, {1709967901, "2024-03-09 07:05:01"},
      {946684799, "1999-12-31 23:59:59"},  {4107542400, "2100-03-01 00:00:00"},
      {253402300800, "10000-01-01 00:00:00"},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(shell::stamp_from_seconds(seconds), text) << seconds;
}

TEST(CrashLogTrim, NewerHalfFromALineStart) {
  // The text has 15 bytes, so the middle is index 7. The next line feed is at 9, and the text from
  // 10 on is kept.
  EXPECT_EQ(shell::trim_log_text("aaaa\nbbbb\ncccc\n"), std::optional<std::string>("cccc\n"));  // middle at "b"
  // An empty result is still a result: the log is cut to nothing. No value at all is reserved for
  // text that is not valid UTF-8, as the last check shows.
  EXPECT_EQ(shell::trim_log_text("line one\nno line feed in the second half"), std::optional<std::string>(""));
  // The middle inside "é" (two bytes): the cut moves to the next character first.
  std::string text = "ab\xC3\xA9\ncd";
  EXPECT_EQ(text.size() / 2, 3u);
  // Index 3 is the second byte of the character, so the cut moves to 4, the line feed, and what
  // follows it is "cd".
  EXPECT_EQ(shell::trim_log_text(text), std::optional<std::string>("cd"));
  EXPECT_FALSE(shell::trim_log_text("\xff\xfe broken\n"));
}

TEST(CrashLogInstall, TrimsOnlyOverTheLimitAndAppendsTheStartLine) {
  TempDir home;
  g_mkdir_with_parents(home.logs().c_str(), 0700);

  // Exactly at the limit, which does not count as over it. The closing line feed makes the start
  // line begin on a line of its own.
  std::string exact(shell::kCrashLogLimit, 'x');
  exact.back() = '\n';
  write_file(home.log_file(), exact);
  shell::install_crash_log(home.logs());
  std::string after = read_file(home.log_file());
  EXPECT_EQ(after.substr(0, exact.size()), exact);  // left as it was
  // The extra - 1 drops the line feed that ends the start line.
  EXPECT_TRUE(is_start_line(after.substr(exact.size(), after.size() - exact.size() - 1)));

  // The middle falls among the b's; the text after their line feed is kept.
  const size_t as = shell::kCrashLogLimit / 2 - 10;
  // as bytes, 1 line feed, kCrashLogLimit + 1 - as - 7 bytes and the 6 of the tail add up to one
  // byte over the limit. The b's begin about nine bytes before the middle, so the cut lands inside
  // them.
  std::string over = std::string(as, 'a') + "\n" + std::string(shell::kCrashLogLimit + 1 - as - 7, 'b') + "\nkept\n";
  ASSERT_EQ(over.size(), shell::kCrashLogLimit + 1);
  write_file(home.log_file(), over);
  shell::install_crash_log(home.logs());
  after = read_file(home.log_file());
  ASSERT_EQ(after.substr(0, 5), "kept\n");
  EXPECT_TRUE(is_start_line(after.substr(5, after.size() - 6)));
}

TEST(CrashLogInstall, NewDirectoryAndFileArePrivate) {
  TempDir home;
  shell::install_crash_log(home.logs());
  struct stat st {};
  ASSERT_EQ(stat(home.logs().c_str(), &st), 0);
  // The mask strips the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(home.log_file().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string text = read_file(home.log_file());
  EXPECT_TRUE(is_start_line(text.substr(0, text.size() - 1))) << text;
}

TEST(CrashLogPanicDeathTest, FailingThreadWritesThePanicEntryAndExits101) {
  TempDir home;
  // The statement runs in a child process, and the parent reads the log afterwards. This relies on
  // a forked child, which shares home; a child that ran the test anew would write to a directory
  // of its own. A thread that was given no name is shown as "?".
  EXPECT_EXIT(
      {
        shell::install_crash_log(home.logs());
        std::thread([] { shell::guard("worker", []() -> int { throw std::runtime_error("boom in worker"); }); }).join();
      },
      testing::ExitedWithCode(101), "thread '\\?' panicked at tests/unit/test_crash_log.cpp:");
  std::string text = read_file(home.log_file());
  auto nl = text.find('\n');
  ASSERT_NE(nl, std::string::npos);
  EXPECT_TRUE(is_start_line(text.substr(0, nl)));
  std::string entry = text.substr(nl + 1);
  // Skips the 19 characters of the stamp; the 28 that follow end in the middle of "panicked".
  EXPECT_EQ(entry.substr(19, 28), " PANIC v0.1.0 thread=? panic");
  EXPECT_NE(entry.find("panicked at tests/unit/test_crash_log.cpp:"), std::string::npos) << entry;
  // The first argument of guard() becomes the prefix of the exception's message.
  EXPECT_NE(entry.find(":\nworker: boom in worker\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("  0: "), std::string::npos) << entry;  // the backtrace follows
}

TEST(CrashLogPanicDeathTest, UncaughtExceptionOnTheMainThreadGoesThroughTerminate) {
  TempDir home;
  // terminate() is called inside the handler so that the exception is still the current one and
  // its message can be logged. No guard() is involved, so the text starts with "uncaught
  // exception" instead of a name.
  EXPECT_EXIT(
      {
        shell::install_crash_log(home.logs());
        shell::set_thread_name("");
        try {
          throw std::logic_error("not caught");
        } catch (...) {
          std::terminate();  // as an uncaught exception does
        }
      },
      testing::ExitedWithCode(101), "thread 'main' panicked");
  std::string text = read_file(home.log_file());
  EXPECT_NE(text.find(" PANIC v0.1.0 thread=main panicked at "), std::string::npos) << text;
  EXPECT_NE(text.find("uncaught exception: not caught"), std::string::npos) << text;
}

// Unlike guard(), thread_body() ends just the failing thread, so this runs without a death test
// and the same process reads the log after both joins.
TEST(CrashLogThreads, AFailingThreadOfOursIsRecordedAndOnlyItEnds) {
  TempDir home;
  shell::install_crash_log(home.logs());
  std::thread([] { shell::thread_body("first", [] { throw std::runtime_error("one"); }); }).join();
  std::thread([] {
    // Linux limits thread names to 15 characters plus the NUL, which this one respects.
    pthread_setname_np(pthread_self(), "worker-two");
    shell::thread_body("second", [] { throw 42; });
  }).join();
  std::string text = read_file(home.log_file());
  EXPECT_NE(text.find(" PANIC v0.1.0 thread=? panicked at "), std::string::npos) << text;
  EXPECT_NE(text.find("\nfirst: one\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" PANIC v0.1.0 thread=worker-two panicked at "), std::string::npos) << text;
  // An int carries no message, so a fixed text stands in for it.
  EXPECT_NE(text.find("\nsecond: unknown exception\n"), std::string::npos) << text;
}
