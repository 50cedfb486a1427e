// The clock face of the default icon, drawn by the compiler: a light grey disc
// with a thin grey rim, a blue sector in two shades from twelve to four o'clock,
// an orange-yellow sector along the bottom and two black hands at twelve and
// three. Every pixel is sampled 4 x 4 times for smooth edges. Only comparisons
// of squared lengths and cross products are used, so it all runs in constexpr.
#include "context/icon.h"

#include <array>

namespace context {
namespace {

struct Rgb {
  double r, g, b;
};

constexpr Rgb kRim{138, 138, 138};
constexpr Rgb kFace{232, 232, 232};
constexpr Rgb kBlueLight{82, 153, 230};
constexpr Rgb kBlueDark{38, 104, 196};
constexpr Rgb kOrange{247, 170, 38};
constexpr Rgb kHand{20, 20, 20};

constexpr double kCenter = 16.0;
constexpr double kOuter = 15.5;    // edge of the rim
constexpr double kFaceR = 14.0;    // edge of the face inside the rim
constexpr double kSectorR = 12.5;  // reach of the coloured sectors

// Directions on the dial, clockwise from twelve, in screen coordinates (y down):
// the hour h points to (sin 30h°, -cos 30h°).
struct Vec {
  double x, y;
};
constexpr Vec kTwelve{0.0, -1.0};
constexpr Vec kTwo{0.8660254037844386, -0.5};
constexpr Vec kFour{0.8660254037844386, 0.5};
constexpr Vec kFive{0.5, 0.8660254037844386};
constexpr Vec kSeven{-0.5, 0.8660254037844386};

constexpr double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

// Whether p lies clockwise between `from` and `to` (less than half a turn apart).
constexpr bool between(Vec p, Vec from, Vec to) { return cross(from, p) >= 0 && cross(p, to) >= 0; }

// Squared distance from p to the segment from the centre to `tip` (x >= 0 along it).
constexpr double near_segment(Vec p, Vec tip) {
  double length2 = tip.x * tip.x + tip.y * tip.y;
  double t = (p.x * tip.x + p.y * tip.y) / length2;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  double dx = p.x - t * tip.x, dy = p.y - t * tip.y;
  return dx * dx + dy * dy;
}

// The colour at a point of the icon, or nothing (transparent) outside the dial.
constexpr bool sample(double x, double y, Rgb& out) {
  Vec p{x - kCenter, y - kCenter};
  double r2 = p.x * p.x + p.y * p.y;
  if (r2 > kOuter * kOuter) return false;
  if (r2 > kFaceR * kFaceR) {
    out = kRim;
    return true;
  }
  constexpr double kHalfWidth = 1.05;
  if (near_segment(p, Vec{0, -11.0}) <= kHalfWidth * kHalfWidth ||  // long hand to twelve
      near_segment(p, Vec{8.0, 0}) <= kHalfWidth * kHalfWidth) {    // short hand to three
    out = kHand;
    return true;
  }
  out = kFace;
  if (r2 <= kSectorR * kSectorR) {
    if (between(p, kTwelve, kTwo)) out = kBlueLight;
    else if (between(p, kTwo, kFour)) out = kBlueDark;
    else if (between(p, kFive, kSeven)) out = kOrange;
  }
  return true;
}

constexpr std::array<uint8_t, kIconBytes> draw() {
  std::array<uint8_t, kIconBytes> pixels{};
  constexpr int kSamples = 4;
  for (int py = 0; py < kIconSize; ++py) {
    for (int px = 0; px < kIconSize; ++px) {
      double r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Rgb c{};
          if (sample(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples, c)) {
            r += c.r;
            g += c.g;
            b += c.b;
            ++covered;
          }
        }
      }
      size_t at = static_cast<size_t>(py * kIconSize + px) * 4;
      if (covered > 0) {  // straight (not premultiplied) alpha
        pixels[at] = static_cast<uint8_t>(r / covered + 0.5);
        pixels[at + 1] = static_cast<uint8_t>(g / covered + 0.5);
        pixels[at + 2] = static_cast<uint8_t>(b / covered + 0.5);
        pixels[at + 3] = static_cast<uint8_t>(covered * 255 / (kSamples * kSamples));
      }
    }
  }
  return pixels;
}

constexpr std::array<uint8_t, kIconBytes> kIcon = draw();

}  // namespace

const uint8_t* default_icon_rgba() { return kIcon.data(); }

}  // namespace context
