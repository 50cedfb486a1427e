// The autostart entry: the program itself, quoted for the Exec key where its
// path needs it, with no arguments.
#include <gtest/gtest.h>

#include "platform/plugins.h"

namespace {

std::string exec_line(const std::string& executable) {
  platform::App app;
  app.ctx.package.name = "Quenlo";
  const std::string entry = platform::autostart_entry(app, executable);
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\nType=Application\n")) << entry;
  EXPECT_NE(entry.find("\nName=Quenlo\n"), std::string::npos);
  const auto at = entry.find("\nExec=");
  return entry.substr(at + 6, entry.find('\n', at + 1) - at - 6);
}

TEST(Autostart, ExecLineQuotesOnlyWhatItMust) {
  EXPECT_EQ(exec_line("/usr/bin/quenlo"), "/usr/bin/quenlo");
  EXPECT_EQ(exec_line("/opt/Quenlo App/quenlo"), "\"/opt/Quenlo App/quenlo\"");
  // Inside quotes `"`, `$` and `\` are escaped, then the key file doubles
  // every backslash; a literal "%" is doubled.
  EXPECT_EQ(exec_line("/home/a$b/100%/q\"x"), "\"/home/a\\\\$b/100%%/q\\\\\"x\"");
}

}  // namespace
