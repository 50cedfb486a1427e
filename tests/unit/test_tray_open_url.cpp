// Only web and mail links go to the desktop's opener.
#include <gtest/gtest.h>

#include "lib/open_url.h"

// Checks which links may reach the desktop's opener: the scheme decides, in either letter case,
// and text without an accepted scheme is refused.
TEST(OpenUrl, OnlyWebAndMailLinksArePassedOn) {
  const std::pair<const char*, bool> cases[] = {
      {"https://quenlo.live/help", true},
      {"HTTP://example.com", true},
      {"mailto:support@quenlo.live", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"quenlo://localhost/track", false},
      {"--help", false},
      {"not a url", false},
      {"", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(shell::openable_url(url), ok) << url;
  // A returned value is the error text, so the refusal has to carry one.
  auto refused = shell::open_url("file:///etc/passwd");
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->find("only http, https and mailto"), std::string::npos) << *refused;
}
