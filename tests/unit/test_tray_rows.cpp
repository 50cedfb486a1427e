// Row pictures: strict base64 of a PNG, size limits, and the fallback to a
// plain item.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "tray/native_menu.h"

namespace {

std::string png_base64(int w, int h) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  // Noise, so that the compressed data is long enough to cut into.
  guchar* px = gdk_pixbuf_get_pixels(p);
  // A fixed seed gives the same pixels, and so the same cut point below, on each run.
  uint32_t seed = 12345;
  // The last row has no padding after its pixels, so the bound is full strides for h - 1 rows plus
  // w * 4 bytes; a 1 by 1 picture gets 4 bytes.
  for (int i = 0; i < gdk_pixbuf_get_rowstride(p) * (h - 1) + w * 4; ++i) px[i] = (seed = seed * 1103515245 + 12345) >> 16;
  gchar* buf = nullptr;
  gsize len = 0;
  gdk_pixbuf_save_to_buffer(p, &buf, &len, "png", nullptr, nullptr);
  g_object_unref(p);
  gchar* b64 = g_base64_encode(reinterpret_cast<guchar*>(buf), len);
  std::string out(b64);
  g_free(b64);
  g_free(buf);
  return out;
}

std::string base64_of(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(b);
  g_free(b);
  return out;
}

// True only for a 16 by 16 picture with alpha, whatever the size of the source. The caller owns
// what row_picture returns, hence the unref.
bool has_picture(const std::optional<std::string>& icon) {
  GdkPixbuf* p = tray::row_picture(icon);
  if (!p) return false;
  bool sixteen = gdk_pixbuf_get_width(p) == 16 && gdk_pixbuf_get_height(p) == 16 && gdk_pixbuf_get_has_alpha(p);
  g_object_unref(p);
  return sixteen;
}

}  // namespace

TEST(TrayRowBase64, StrictDecoding) {
  struct Case {
    const char* text;
    std::optional<std::string> bytes;
  };
  // Each byte string has exactly one accepted spelling. In "TQ==" the Q is 010000 and its four
  // spare bits are zero; the R of "TR==" is 010001, so a spare bit is set and the text is refused.
  const Case cases[] = {
      {"", ""},
      {"TWFu", "Man"},
      {"TWE=", "Ma"},
      {"TQ==", "M"},
      {"TQ", std::nullopt},         // padding dropped
      {"TW\nFu", std::nullopt},     // line break
      {"TW Fu", std::nullopt},      // blank
      {"TR==", std::nullopt},       // bits beyond the last byte
      {"TWF=", std::nullopt},       // likewise with one pad
      {"-_-_", std::nullopt},       // URL-safe alphabet
      {"T===", std::nullopt},
      {"TQ==TWFu", std::nullopt},   // padding inside
      {"data:image/png;base64,TWFu", std::nullopt},
  };
  for (const auto& c : cases) {
    auto decoded = tray::strict_base64_decode(c.text);
    if (!c.bytes) {
      EXPECT_FALSE(decoded) << c.text;
      continue;
    }
    ASSERT_TRUE(decoded) << c.text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), *c.bytes) << c.text;
  }
}

TEST(TrayRowPicture, PngDecodesOtherwisePlain) {
  std::string png = png_base64(36, 36);
  EXPECT_TRUE(has_picture(png));
  EXPECT_TRUE(has_picture(png_base64(1, 1)));
  EXPECT_TRUE(has_picture(png_base64(128, 128)));
  // 128 is still accepted, and one side over it is enough for a refusal.
  EXPECT_FALSE(has_picture(png_base64(129, 4)));  // over the size limit
  EXPECT_FALSE(has_picture(std::nullopt));
  EXPECT_FALSE(has_picture(""));
  EXPECT_FALSE(has_picture("data:image/png;base64," + png));
  // Dividing by 4 and multiplying again cuts at a whole base64 group: 5004 characters give 2502,
  // then 2500. The text still decodes, so it is the PNG decoder that has to refuse it.
  EXPECT_FALSE(has_picture(png.substr(0, png.size() / 2 / 4 * 4)));  // truncated PNG
  EXPECT_FALSE(has_picture(base64_of("GIF89a\x01\x00\x01\x00\x00\x00\x00;")));
  EXPECT_FALSE(has_picture(base64_of(std::string("\xff\xd8\xff\xe0", 4) + "JFIF")));
  EXPECT_FALSE(has_picture(std::string(tray::kMaxIconText + 4, 'A')));
}
