// The default window icon: a 32 x 32 RGBA clock face in static data.
#include <gtest/gtest.h>

#include <cstdint>

#include "context/icon.h"

namespace {

struct Pixel {
  uint8_t r, g, b, a;
};

// Pixels are stored row by row, four bytes each, and x and y must lie in 0 to 31. at(31, 31)
// starts at byte (31 * 32 + 31) * 4 = 4092, the last pixel of 4096 bytes.
Pixel at(int x, int y) {
  const uint8_t* p = context::default_icon_rgba() + (y * 32 + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(DefaultIcon, IsAClockFace) {
  // 32 * 32 * 4 bytes; a smaller icon would put the reads in at() out of bounds, hence ASSERT.
  ASSERT_EQ(context::kIconBytes, 4096u);
  EXPECT_EQ(context::default_icon_rgba(), context::default_icon_rgba());  // the same static bytes

  // Outside the dial: transparent corners.
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) EXPECT_EQ(at(x, y).a, 0) << x << "," << y;

  struct Case {
    const char* what;
    int x, y;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    bool (*check)(Pixel);
  };
  auto grey = [](Pixel p) { return p.a == 255 && p.r == p.g && p.g == p.b; };
  // y grows downwards, so twelve o'clock has a small y and six a large one. The checks are bounds
  // on the channels, not exact colours.
  const Case cases[] = {
      {"rim at nine", 1, 16, [](Pixel p) { return p.a > 200 && p.r == p.g && p.r < 180; }},
      {"face at nine", 5, 16, [](Pixel p) { return p.a == 255 && p.r == p.g && p.r > 220; }},
      {"hand to twelve", 16, 8, [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; }},
      {"hand to three", 22, 16, [](Pixel p) { return p.r < 40 && p.g < 40 && p.b < 40; }},
      {"light blue near one", 20, 8, [](Pixel p) { return p.b > 200 && p.r < 120; }},
      {"dark blue near three", 24, 18, [](Pixel p) { return p.b > 150 && p.b < 220 && p.r < 60; }},
      {"orange at six", 16, 25, [](Pixel p) { return p.r > 230 && p.g > 140 && p.b < 80; }},
      {"face at eight", 8, 21, [](Pixel p) { return p.a == 255 && p.r == p.g && p.r > 220; }},
  };
  for (const auto& c : cases) {
    Pixel p = at(c.x, c.y);
    EXPECT_TRUE(c.check(p)) << c.what << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a);
  }
  // Also compares blue, which the face rows above leave out.
  EXPECT_TRUE(grey(at(5, 16)));
}

}  // namespace
