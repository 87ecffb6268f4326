// Icons: resource icons embedded by the build's icon converter, made icons
// in normal and grey form, their pictures, bad container data, and single
// icons of a library's data announced as resource icons.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "views/vgr.h"
#include "views/vicon_format.h"
#include "views/vicon_records.h"
#include "views/vresicons.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

// The ids the test's CMake embeds (qk_embed_icons).
constexpr std::uint32_t kGauge = 1001;
constexpr std::uint32_t kArrow = 1002;

std::string Data(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }


class Icons : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Icons, EmbeddedResourcesGiveBothForms) {
  vgr::TIcon res = vgr::ResIconNum(nullptr, kGauge);
  ASSERT_NE(nullptr, res);
  EXPECT_EQ(vgr::itResource, vgr::GetIconType(res));
  EXPECT_EQ(nullptr, vgr::ResIconNum(nullptr, 4242));
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(res, w, h);
  EXPECT_EQ(16, w);
  EXPECT_EQ(16, h);

  vgr::TIcon normal = nullptr, gray = nullptr;
  vgr::InitResIconsNum(nullptr, kGauge, &normal, &gray);
  ASSERT_NE(nullptr, normal);
  ASSERT_NE(nullptr, gray);
  EXPECT_EQ(vgr::itMade, vgr::GetIconType(normal));
  // The made icon holds exactly the PNG's pixels; the grey one keeps the
  // transparency and has no colour.
  const QImage png = QImage(QString::fromStdString(Data("icons/gauge.png"))).convertToFormat(QImage::Format_ARGB32);
  const QImage* made = vgr::IconImage(normal);
  const QImage* grey = vgr::IconImage(gray);
  ASSERT_TRUE(made && grey);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const QRgb p = png.pixel(x, y);
      if (qAlpha(p) < 128) {
        EXPECT_EQ(0, qAlpha(made->pixel(x, y)));
        EXPECT_EQ(0, qAlpha(grey->pixel(x, y)));
      } else {
        EXPECT_EQ(p | 0xFF000000u, made->pixel(x, y)) << x << "," << y;
        const QRgb g = grey->pixel(x, y);
        EXPECT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
      }
    }
  }
  vgr::DoneIcons(normal, gray);
  EXPECT_EQ(nullptr, normal);
  EXPECT_EQ(nullptr, gray);
  EXPECT_EQ(vgr::itNone, vgr::GetIconType(nullptr));
}

// The multiple loader makes one icon a slot from consecutive numbers:
// 1001 and 1002 exist, 1003 does not; a null slot is passed over.
TEST_F(Icons, MultipleLoaderFillsConsecutiveNumbers) {
  vgr::TIcon gauge = nullptr, arrow = nullptr, missing = reinterpret_cast<vgr::TIcon>(&gauge);
  vgr::TIcon* const loaded[] = {&gauge, &arrow, &missing};
  vgr::InitMultiResIconNum(nullptr, kGauge, loaded);
  ASSERT_NE(nullptr, gauge);
  ASSERT_NE(nullptr, arrow);
  EXPECT_EQ(nullptr, missing);
  EXPECT_EQ(vgr::itMade, vgr::GetIconType(gauge));
  vgr::TIcon single = vgr::InitResIconNum(nullptr, kArrow);
  EXPECT_EQ(*vgr::IconImage(single), *vgr::IconImage(arrow));
  vgr::TIcon again = nullptr;
  vgr::TIcon* const gap[] = {nullptr, &again};
  vgr::InitMultiResIconNum(nullptr, kGauge, gap);
  EXPECT_EQ(*vgr::IconImage(single), *vgr::IconImage(again));
  for (vgr::TIcon* i : {&gauge, &arrow, &single, &again}) vgr::DoneIcon(*i);
}

// A program's icon at the small and large sizes: at its own size the
// picture is the resource's; at twice its size each pixel becomes two by
// two; a missing resource or a side of 0 gives nothing.
TEST_F(Icons, SizedResourceIconsScaleByWholePixels) {
  vgr::TIcon same = vgr::InitResIconSized(nullptr, kGauge, 16);
  vgr::TIcon big = vgr::InitResIconSized(nullptr, kGauge, 32);
  vgr::TIcon plain = vgr::InitResIconNum(nullptr, kGauge);
  ASSERT_TRUE(same && big && plain);
  EXPECT_EQ(*vgr::IconImage(plain), *vgr::IconImage(same));
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(big, w, h);
  ASSERT_EQ(32, w);
  ASSERT_EQ(32, h);
  const QImage small = vgr::IconImage(plain)->convertToFormat(QImage::Format_ARGB32);
  const QImage large = vgr::IconImage(big)->convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(small.pixel(x / 2, y / 2), large.pixel(x, y)) << x << "," << y;
  EXPECT_EQ(nullptr, vgr::InitResIconSized(nullptr, 4242, 16));
  EXPECT_EQ(nullptr, vgr::InitResIconSized(nullptr, kGauge, 0));
  for (vgr::TIcon* i : {&same, &big, &plain}) vgr::DoneIcon(*i);
}

TEST_F(Icons, PutIconMatchesItsGolden) {
  vgr::TIcon gauge = vgr::InitResIconNum(nullptr, kGauge);
  vgr::TIcon gaugeGray = vgr::InitGrayResIconNum(nullptr, kGauge);
  vgr::TIcon arrow = vgr::InitResIconNum(nullptr, kArrow);
  QImage img(64, 24, QImage::Format_RGB32);
  img.fill(qRgb(255, 240, 200));
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  vgr::PutIcon(2, 4, gauge);
  vgr::PutIcon(22, 4, gaugeGray);
  vgr::PutIcon(42, 7, arrow);
  vgr::PutIcon(50, 7, nullptr);  // nothing
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  const std::string golden = Data("golden/icons.png");
  if (UpdateGoldens()) {
    ASSERT_TRUE(vtest::SavePng(img, golden));
  } else {
    EXPECT_TRUE(vtest::SameImage(img, vtest::LoadPng(golden)));
  }
  EXPECT_EQ(qRgb(255, 240, 200), img.pixel(2, 4));  // a transparent corner shows the background
  vgr::DoneIcon(gauge);
  vgr::DoneIcon(gaugeGray);
  vgr::DoneIcon(arrow);
}

void Put32(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(Icons, BadContainersGiveNullIcons) {
  QImage src(8, 8, QImage::Format_ARGB32);
  src.fill(qRgba(10, 20, 30, 255));
  const std::vector<std::uint8_t> good = icf::EncodeIcon(src);
  ASSERT_FALSE(good.empty());
  vgr::TIcon ok = vgr::IconFromData(good.data(), good.size());
  ASSERT_NE(nullptr, ok);
  vgr::DoneIcon(ok);

  const std::size_t entry = 20;  // the one entry follows the container head
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"truncated pixels", [](auto& d) { d.resize(d.size() - 3); }},
      {"truncated head", [](auto& d) { d.resize(10); }},
      {"bad container tag", [](auto& d) { d[1] = 'X'; }},
      {"no entries", [](auto& d) { Put32(d, 12, 0); }},
      {"entry offset outside", [](auto& d) { Put32(d, 16, 0xFFFFFFF0u); }},
      {"pixel offset outside", [entry](auto& d) { Put32(d, entry + 12, 0x7FFFFFFFu); }},
      {"mask offset outside", [entry](auto& d) { Put32(d, entry + 8, static_cast<std::uint32_t>(d.size())); }},
      {"record size outside", [entry](auto& d) { Put32(d, entry + 16 + 8, 0xFFFFFFFFu); }},
      {"huge width", [](auto& d) { Put32(d, 4, 0x10000000u); }},
      {"unknown pixel tag", [entry](auto& d) {
         std::uint32_t pix = d[entry + 12] | (d[entry + 13] << 8) | (d[entry + 14] << 16);
         d[entry + pix + 3] = '7';
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_EQ(nullptr, vgr::IconFromData(bad.data(), bad.size())) << c.what;
  }
  EXPECT_EQ(nullptr, vgr::IconFromData(nullptr, 100));
}

TEST_F(Icons, FourAndOneBitBlocksUseTheStandardTables) {
  // A 2 x 2 ".D04" icon without colour table or mask: colours 9 and 15 of
  // the VGA table; a ".D01" one: black and white.
  for (const int bits : {4, 1}) {
    std::vector<std::uint8_t> d(64, 0);
    const char* head = ".MIC";
    std::copy(head, head + 4, d.begin());
    Put32(d, 4, 2);
    Put32(d, 8, 2);
    Put32(d, 12, 1);
    Put32(d, 16, 20);
    const char* dic = ".DIC";
    std::copy(dic, dic + 4, d.begin() + 20);
    Put32(d, 24, 0);
    Put32(d, 28, 0);
    Put32(d, 32, 16);
    const char* tag = bits == 4 ? ".D04" : ".D01";
    std::copy(tag, tag + 4, d.begin() + 36);
    d[40] = bits == 4 ? 0x9F : 0x40;  // row 0
    d[44] = bits == 4 ? 0xF9 : 0x80;  // row 1
    d.resize(48);
    vgr::TIcon icon = vgr::IconFromData(d.data(), d.size());
    ASSERT_NE(nullptr, icon) << bits;
    const QImage* img = vgr::IconImage(icon);
    if (bits == 4) {
      EXPECT_EQ(qRgb(255, 0, 0), img->pixel(0, 0));
      EXPECT_EQ(qRgb(255, 255, 255), img->pixel(1, 0));
      EXPECT_EQ(qRgb(255, 0, 0), img->pixel(1, 1));
    } else {
      EXPECT_EQ(qRgb(0, 0, 0), img->pixel(0, 0));
      EXPECT_EQ(qRgb(255, 255, 255), img->pixel(1, 0));
      EXPECT_EQ(qRgb(255, 255, 255), img->pixel(0, 1));
    }
    vgr::DoneIcon(icon);
  }
}

// A 3 x 2 picture: opaque red, white, black on top; transparent, dark
// grey, light grey below.
QImage SinglePicture() {
  QImage img(3, 2, QImage::Format_ARGB32);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(255, 255, 255));
  img.setPixel(2, 0, qRgb(0, 0, 0));
  img.setPixel(0, 1, qRgba(0, 0, 0, 0));
  img.setPixel(1, 1, qRgb(100, 100, 100));
  img.setPixel(2, 1, qRgb(200, 200, 200));
  return img;
}

TEST_F(Icons, AnnouncedSingleIconsAreResourceIconsUntilForgotten) {
  struct Case {
    icf::SingleKind kind;
    QRgb pixels[6];
  };
  const Case cases[] = {
      // Black and white: luminance from 128 up and transparent pixels are white.
      {icf::SingleKind::BlackWhite,
       {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0),
        qRgb(255, 255, 255)}},
      // 16 colours: the nearest standard colours, transparency kept by the mask.
      {icf::SingleKind::Colours16,
       {qRgb(255, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgba(0, 0, 0, 0), qRgb(128, 128, 128),
        qRgb(192, 192, 192)}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> record = icf::EncodeSingleIcon(SinglePicture(), c.kind);
    ASSERT_GE(record.size(), 12u);
    // The black and white block is the image; before 16 colours it is the mask.
    EXPECT_EQ(std::string(record.begin(), record.begin() + 8), ".NIC.IBW");
    EXPECT_EQ(vgr::GetIconType(reinterpret_cast<vgr::TIcon>(const_cast<std::uint8_t*>(record.data()))), vgr::itNone)
        << "an address is not an icon before it is announced";
    const vgr::TIcon announced = vgr::AnnounceIconRecord(record.data(), record.size());
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(vgr::GetIconType(announced), vgr::itResource);
    std::int32_t w = 0, h = 0;
    vgr::GetIconSize(announced, w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    vgr::TIcon made = vgr::InitIcon(announced);
    ASSERT_NE(made, nullptr);
    const QImage* img = vgr::IconImage(made);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(img->pixel(i % 3, i / 3), c.pixels[i]) << i;
    vgr::DoneIcon(made);
    vgr::ForgetIconRecord(record.data());
    EXPECT_EQ(vgr::GetIconType(announced), vgr::itNone);
    EXPECT_EQ(vgr::InitIcon(announced), nullptr);
  }
}

TEST_F(Icons, ASingleIconRecordThatIsNotWholeIsNotAnnounced) {
  const std::vector<std::uint8_t> good = icf::EncodeSingleIcon(SinglePicture(), icf::SingleKind::Colours16);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"cut in the colour rows", [](std::vector<std::uint8_t>& d) { d.pop_back(); }},
      {"cut in the mask", [](std::vector<std::uint8_t>& d) { d.resize(13); }},
      {"cut in a block head", [](std::vector<std::uint8_t>& d) { d.resize(10); }},
      {"another tag", [](std::vector<std::uint8_t>& d) { d[1] = 'X'; }},
      {"a colour block of another size", [](std::vector<std::uint8_t>& d) { d[12 + 2 + 4] = 4; }},
      {"a colour block of another depth", [](std::vector<std::uint8_t>& d) { d[12 + 2 + 3] = '2'; }},
      {"a width of 0", [](std::vector<std::uint8_t>& d) { d[8] = 0; }},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bad = good;
    c.spoil(bad);
    EXPECT_EQ(vgr::AnnounceIconRecord(bad.data(), bad.size()), nullptr) << c.what;
    EXPECT_EQ(vgr::GetIconType(reinterpret_cast<vgr::TIcon>(bad.data())), vgr::itNone) << c.what;
  }
  EXPECT_EQ(vgr::AnnounceIconRecord(nullptr, 100), nullptr);
}

// A block of the single-icon form: tag, u16 width and height, the rows.
void PutSingleBlock(std::vector<std::uint8_t>& out, const char* tag, std::uint16_t w, std::uint16_t h,
                    const std::vector<std::uint8_t>& rows) {
  out.insert(out.end(), tag, tag + 4);
  for (const std::uint16_t v : {w, h}) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
  }
  out.insert(out.end(), rows.begin(), rows.end());
}

QRgb PixelOf(vgr::TIcon icon, int x, int y) { return vgr::IconImage(icon)->pixel(x, y); }

TEST_F(Icons, TheSingleIconFormGivesIconsWithTheirMaskAndTwoColourImages) {
  const std::vector<std::uint8_t> nic(icf::kSingleTag, icf::kSingleTag + 4);
  // 3 x 2 at 16 colours (rows padded to 2 bytes): red, green, blue / white,
  // black, yellow; the mask makes the first pixel transparent.
  std::vector<std::uint8_t> colour = nic;
  PutSingleBlock(colour, icf::kSingleMaskTag, 3, 2, {0x80, 0x00});
  PutSingleBlock(colour, icf::kSingleTag4, 3, 2, {0x9A, 0xC0, 0xF0, 0xB0});
  vgr::TIcon icon = vgr::InitNicIcon(colour.data(), colour.size());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(vgr::itMade, vgr::GetIconType(icon));
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(qAlpha(PixelOf(icon, 0, 0)), 0);
  EXPECT_EQ(PixelOf(icon, 1, 0), qRgb(0, 255, 0));
  EXPECT_EQ(PixelOf(icon, 2, 0), qRgb(0, 0, 255));
  EXPECT_EQ(PixelOf(icon, 0, 1), qRgb(255, 255, 255));
  EXPECT_EQ(PixelOf(icon, 1, 1), qRgb(0, 0, 0));
  EXPECT_EQ(PixelOf(icon, 2, 1), qRgb(255, 255, 0));
  vgr::TIcon gray = vgr::InitGrayNicIcon(colour.data(), colour.size());
  ASSERT_NE(gray, nullptr);
  const QRgb g = PixelOf(gray, 2, 1);
  EXPECT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g) && qRed(g) > 128);
  vgr::DoneIcons(icon, gray);

  // A lone two-colour block: its bits are black and white pixels.
  std::vector<std::uint8_t> two = nic;
  PutSingleBlock(two, icf::kSingleMaskTag, 10, 1, {0xA0, 0x40});
  icon = vgr::InitNicIcon(two.data(), two.size());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(PixelOf(icon, 0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(PixelOf(icon, 1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(PixelOf(icon, 9, 0), qRgb(255, 255, 255));
  vgr::DoneIcon(icon);

  // Not such an icon, cut short, a colour block of another size than its
  // mask, or a side of 0: null.
  std::vector<std::uint8_t> cut = colour;
  cut.pop_back();
  std::vector<std::uint8_t> mismatch = nic;
  PutSingleBlock(mismatch, icf::kSingleMaskTag, 3, 2, {0x80, 0x00});
  PutSingleBlock(mismatch, icf::kSingleTag4, 4, 2, {0x9A, 0xC0, 0xF0, 0xB0});
  std::vector<std::uint8_t> empty = nic;
  PutSingleBlock(empty, icf::kSingleTag4, 0, 2, {});
  std::vector<std::uint8_t> other = colour;
  other[1] = 'X';
  for (const auto* bad : {&cut, &mismatch, &empty, &other})
    EXPECT_EQ(vgr::InitNicIcon(bad->data(), bad->size()), nullptr);
  EXPECT_EQ(vgr::InitNicIcon(nullptr, 0), nullptr);
}

// A cursor of the program's own icon resource replaces the stock one until
// a stock cursor is set again; an id without a resource changes nothing.
TEST_F(Icons, ResourceCursorsAndTheGrips) {
  vgr::SetStockMouse(vgr::smColumnWidth);
  EXPECT_EQ(vgr::smColumnWidth, vgr::GetStockMouse());
  EXPECT_FALSE(vgr::SetResourceMouse(nullptr, 4242));
  EXPECT_EQ(vgr::smColumnWidth, vgr::GetStockMouse());
  EXPECT_EQ(0u, vgr::GetResourceMouse());
  ASSERT_TRUE(vgr::SetResourceMouse(nullptr, kGauge));
  EXPECT_EQ(vgr::smResourceMouse, vgr::GetStockMouse());
  EXPECT_EQ(kGauge, vgr::GetResourceMouse());
  vgr::SetStockMouse(vgr::smRowHeight);
  EXPECT_EQ(vgr::smRowHeight, vgr::GetStockMouse());
  EXPECT_EQ(0u, vgr::GetResourceMouse());
  vgr::SetStockMouse(4242);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
}


// Up to 256 distinct colours are kept exactly, in the order first met; one
// more sends the picture through the palette reduction, still one whole icon.
TEST_F(Icons, ColourTableKeepsUpTo256ColoursExactly) {
  const std::size_t table = 20 + 4 + 6 * 4;  // the entry head, then its colour table
  for (const int distinct : {256, 257}) {
    SCOPED_TRACE(distinct);
    QImage src(32, 16, QImage::Format_ARGB32);
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        const int k = std::min(y * src.width() + x, distinct - 1);
        src.setPixel(x, y, qRgb(k & 0xFF, k >> 8, 7));
      }
    const std::vector<std::uint8_t> data = icf::EncodeIcon(src);
    ASSERT_GT(data.size(), table + 256 * 4);
    vgr::TIcon icon = vgr::IconFromData(data.data(), data.size());
    EXPECT_NE(nullptr, icon);
    vgr::DoneIcon(icon);
    if (distinct > 256) continue;
    for (int k = 0; k < 256; ++k) {
      const std::uint8_t* bgr = data.data() + table + 4 * k;
      ASSERT_EQ(qRgb(bgr[2], bgr[1], bgr[0]), qRgb(k & 0xFF, k >> 8, 7)) << "colour " << k;
    }
  }
}

}  // namespace
