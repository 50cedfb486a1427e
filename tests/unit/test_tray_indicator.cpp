// Loading the indicator library: the first name that loads with all its
// functions wins; without one the error names every file tried.
#include <gtest/gtest.h>

#include "platform/tray_indicator.h"

TEST(TrayIndicatorLoader, FirstLoadableLibraryInOrder) {
  std::string error;
  EXPECT_FALSE(platform::load_indicator({"libquenlo-missing-a.so.1", "libquenlo-missing-b.so"}, &error));
  EXPECT_NE(error.find("no tray indicator library could be loaded"), std::string::npos) << error;
  EXPECT_NE(error.find("libquenlo-missing-a.so.1"), std::string::npos) << error;
  EXPECT_NE(error.find("libquenlo-missing-b.so"), std::string::npos) << error;

  // A library that loads but lacks the indicator functions is passed over.
  error.clear();
  EXPECT_FALSE(platform::load_indicator({"libm.so.6"}, &error));
  EXPECT_NE(error.find("libm.so.6: missing indicator functions"), std::string::npos) << error;

  auto api = platform::load_indicator(platform::kIndicatorLibraries, &error);
  if (!api) GTEST_SKIP() << "no indicator library on this machine: " << error;
  EXPECT_TRUE(api->new_with_path && api->set_status && api->set_menu);
  auto with_missing_first = platform::load_indicator({"libquenlo-missing.so", api->library}, &error);
  ASSERT_TRUE(with_missing_first);
  EXPECT_EQ(with_missing_first->library, api->library);
}
