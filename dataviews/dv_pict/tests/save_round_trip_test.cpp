// Every writer of the save list through the registry's dispatch, as the
// image view saves: a picture of each depth the view can hold (1, 4, 8,
// 16, 24 and 32 bits) in each format and each compression of the save
// box, read back through the registry at its size and depth class (true
// colour comes back as 24 bits, or as it was); and the writers' and
// readers' limits, as one-row and one-column pictures: the largest side
// each writer takes reads back, one more is refused before anything is
// written, with the library's message.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace pict_tests {

namespace {

// The save box's 1-based compression choices of each writer.
struct TFormat {
  const char* Id;
  std::vector<std::uint32_t> Compressions;
  std::vector<std::uint32_t> Depths;  // the depths it writes
};
const TFormat kFormats[] = {
    {".BMP", {1}, {1, 4, 8, 16, 24, 32}}, {".PCX", {1}, {1, 4, 8, 16, 24, 32}},
    {".IMG", {1, 2}, {1, 4, 8, 16, 24}},  {".ICO", {1}, {4, 8}},
    {".GIF", {1}, {1, 4, 8}},             {".TIF", {1, 2, 3}, {1, 4, 8, 16, 24, 32}},
    {".PNG", {1}, {1, 4, 8, 16, 24, 32}},
};
constexpr std::uint32_t kViewDepths[] = {1, 4, 8, 16, 24, 32};

// Palette depths stand for themselves; 16, 24 and 32 bits are true colour.
std::uint32_t DepthClass(std::uint32_t bits) { return bits <= 8 ? bits : 24; }

struct TSaved {
  bool Ok = false;
  std::string Message;
  std::vector<std::uint8_t> File;
};

TSaved Save(const char* id, const img_dlg::TPackedBitmap* b, std::uint32_t compression) {
  TSaved out;
  vstream::CMemoryStream s;
  char msg[kMsgHigh + 1] = "old";
  out.Ok = img_dlg::SaveImage(&s, img_dlg::kIdHigh, id, b, compression, kMsgHigh, msg);
  out.Message = msg;
  out.File.assign(s.Data(), s.Data() + s.Size());
  return out;
}

// The reader result of the bytes, released with the object.
struct TReadBack {
  img_dlg::TOBitmap* R = nullptr;
  explicit TReadBack(const std::vector<std::uint8_t>& bytes) {
    vstream::CMemoryStream s;
    s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    char msg[kMsgHigh + 1] = {};
    R = img_dlg::ReadImage(&s, kMsgHigh, msg);
  }
  ~TReadBack() { img_dlg::DoneBitmap(R); }
  TReadBack(const TReadBack&) = delete;
  TReadBack& operator=(const TReadBack&) = delete;
  const img_dlg::TPackedBitmap* Bmp() const { return R ? R->first.bitmap : nullptr; }
};

// The bits of a true-colour pixel's colour that every writer keeps: of a
// 16-bit pixel the five bits of each field, at the top of their bytes.
std::uint32_t KeptBits(std::uint32_t sourceBits) { return sourceBits == 16 ? 0xF8F8F8 : 0xFFFFFF; }

}  // namespace

TEST(SaveRoundTrip, EveryDepthTheViewHoldsInEveryWriterAndCompression) {
  for (const TFormat& f : kFormats)
    for (const std::uint32_t compression : f.Compressions)
      for (const std::uint32_t bits : kViewDepths) {
        SCOPED_TRACE(testing::Message() << f.Id << ", compression " << compression << ", " << bits << " bits");
        Bitmap b(13, 7, bits);
        Scramble(b, bits * 17 + compression);
        // A 32-bit pixel's fourth byte is not colour.
        if (bits == 32)
          for (std::uint32_t y = 0; y < 7; ++y)
            for (std::uint32_t x = 0; x < 13; ++x) b.Row(y)[4 * x + 3] = 0;
        const TSaved saved = Save(f.Id, b.p, compression);
        const bool writes = std::find(f.Depths.begin(), f.Depths.end(), bits) != f.Depths.end();
        if (!writes) {
          EXPECT_FALSE(saved.Ok);
          EXPECT_EQ(dv_pict_::_UnsupportedFormat, saved.Message);
          EXPECT_TRUE(saved.File.empty()) << saved.File.size() << " bytes written";
          continue;
        }
        ASSERT_TRUE(saved.Ok) << saved.Message;
        EXPECT_EQ("", saved.Message);
        const TReadBack back(saved.File);
        ASSERT_NE(nullptr, back.Bmp());
        EXPECT_EQ(13u, img_dlg::GetWidth(back.Bmp()));
        EXPECT_EQ(7u, img_dlg::GetDepth(back.Bmp()));
        EXPECT_EQ(DepthClass(bits), DepthClass(img_dlg::GetBPP(back.Bmp())));
        if (bits > 8) {
          for (std::uint32_t y = 0; y < 7; ++y)
            for (std::uint32_t x = 0; x < 13; ++x)
              ASSERT_EQ(PixelRGB(b.p, x, y) & KeptBits(bits), PixelRGB(back.Bmp(), x, y) & KeptBits(bits))
                  << x << "," << y;
        }
      }
}

// The largest side each writer takes, as a one-row and a one-column
// picture at the depths where it differs; the side one more is refused.
// BMP and PNG state sides in 32 bits: the library's pixel limit is theirs.
TEST(SaveRoundTrip, TheWritersLimitsReadBackAndOneMoreIsRefusedWithTheMessage) {
  struct TLimit {
    const char* Id;
    std::uint32_t Bits;
    std::uint32_t Width;   // the widest one-row picture
    std::uint32_t Height;  // the tallest one-column picture
  };
  const TLimit limits[] = {
      // PCX: sides of 65536, lines of at most 65535 bytes (padded to 2).
      {".PCX", 1, 65536, 65536}, {".PCX", 4, 65536, 65536}, {".PCX", 8, 65534, 65536},
      {".PCX", 24, 65534, 65536},
      // The own raster file, icons and GIF keep 16-bit sides.
      {".IMG", 8, 65535, 65535}, {".IMG", 24, 65535, 65535}, {".ICO", 8, 65535, 65535},
      {".GIF", 8, 65535, 65535},
      // TIFF: 16-bit sides, and rows the reader takes (65280 bytes).
      {".TIF", 1, 65535, 65535}, {".TIF", 4, 65535, 65535}, {".TIF", 8, 65280, 65535},
      {".TIF", 16, 21760, 65535}, {".TIF", 24, 21760, 65535}, {".TIF", 32, 21760, 65535},
  };
  for (const TLimit& l : limits) {
    const std::vector<std::uint32_t> compressions =
        std::strcmp(l.Id, ".TIF") == 0 ? std::vector<std::uint32_t>{1, 2, 3} : std::vector<std::uint32_t>{1};
    for (const std::uint32_t compression : compressions)
      for (const bool wide : {true, false})
        for (const std::uint32_t more : {0u, 1u}) {
          const std::uint32_t w = wide ? l.Width + more : 1, h = wide ? 1 : l.Height + more;
          SCOPED_TRACE(testing::Message() << l.Id << ", compression " << compression << ", " << l.Bits << " bits, "
                                          << w << " x " << h);
          Bitmap b(w, h, l.Bits);
          Scramble(b, w + h);
          const TSaved saved = Save(l.Id, b.p, compression);
          if (more != 0) {
            EXPECT_FALSE(saved.Ok);
            EXPECT_EQ(dv_pict_::_UnsupportedFormat, saved.Message);
            EXPECT_TRUE(saved.File.empty()) << saved.File.size() << " bytes written";
            continue;
          }
          ASSERT_TRUE(saved.Ok) << saved.Message;
          const TReadBack back(saved.File);
          ASSERT_NE(nullptr, back.Bmp());
          EXPECT_EQ(w, img_dlg::GetWidth(back.Bmp()));
          EXPECT_EQ(h, img_dlg::GetDepth(back.Bmp()));
          EXPECT_EQ(DepthClass(l.Bits), DepthClass(img_dlg::GetBPP(back.Bmp())));
        }
  }
}

}  // namespace pict_tests
