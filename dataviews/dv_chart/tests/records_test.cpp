// The graph settings records: their defaults at their offsets against a
// dump built from the layout tables (tools/make_fixtures.py), the value
// range derived from the data range, and the drawing helpers (the series
// markers against their golden picture, the styled line in display and in
// device units).
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_start.h"
#include "dv_chart/gr_dlg.h"
#include "views/vgr.h"

namespace {

using namespace gr_dlg;

std::string Hex(const void* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    s += digits[b[i] >> 4];
    s += digits[b[i] & 15];
  }
  return s;
}

TEST(Records, DefaultsMatchTheDumpOfTheLayout) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/default_records.hex");
  ASSERT_TRUE(in);
  std::string want, line;
  while (std::getline(in, line)) want += line;
  const TGraph g = DefaultGraphPar();
  const TBorderPar b = DefaultBorderPar();
  std::string got = Hex(&g, sizeof g) + Hex(&b, sizeof b);
  for (std::uint32_t k = 0; k < 8; ++k) {
    const TSerie s = DefaultSerie(k);
    got += Hex(&s, sizeof s);
  }
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); i += 2)
    ASSERT_EQ(got.substr(i, 2), want.substr(i, 2)) << "byte " << i / 2;
}

TEST(Records, SeriesColoursRepeatEveryEight) {
  for (std::uint32_t k = 8; k < kMaxSeries; k += 8) {
    const TSerie a = DefaultSerie(0), s = DefaultSerie(k);
    EXPECT_EQ(std::memcmp(&a, &s, sizeof a), 0) << k;
  }
  EXPECT_EQ(DefaultSerie(7).fillColor, DefaultSerie(2).fillColor);
  EXPECT_EQ(DefaultSerie(7).color, DefaultSerie(2).color);
}

class GraphArea : public ::testing::Test {
 protected:
  void SetUp() override { dv_chart_test::StartChartSuite(); }
};

TEST_F(GraphArea, LabelLinesLeftOutAndCutTo64Series) {
  struct Case {
    std::uint32_t columns;
    std::uint8_t names, noCategories;
    std::int32_t data[4];
    std::int32_t value[4];
  };
  const Case cases[] = {
      {1, 0, 0, {2, 3, 5, 9}, {3, 3, 5, 9}},        // the first column holds the categories
      {1, 1, 0, {2, 3, 5, 9}, {3, 4, 5, 9}},        // ... and the first row the names
      {1, 1, 1, {2, 3, 5, 9}, {2, 4, 5, 9}},        // every column a series
      {1, 0, 0, {4, 0, 4, 9}, {4, 0, 4, 9}},        // one column stays
      {1, 1, 0, {4, 7, 6, 7}, {5, 7, 6, 7}},        // one row stays
      {1, 0, 0, {0, 0, 100, 9}, {1, 0, 64, 9}},     // 100 columns: 64 series
      {0, 0, 0, {2, 3, 5, 9}, {2, 4, 5, 9}},        // rows: the first row the categories
      {0, 1, 0, {2, 3, 5, 9}, {3, 4, 5, 9}},        // ... and the first column the names
      {0, 0, 1, {0, 0, 9, 200}, {0, 0, 9, 63}},     // 201 rows: 64 series
  };
  dv_chart_test::Graph g;
  for (const Case& c : cases) {
    g->graphPar.seriesInColumns = c.columns;
    g->graphPar.seriesNames = c.names;
    g->graphPar.noCategories = c.noCategories;
    std::memcpy(g->graphPar.dataRange, c.data, sizeof c.data);
    g->SetGraphArea();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g->graphPar.valueRange[i], c.value[i]) << c.data[2] << " field " << i;
  }
}

// The marker drawing and the styled line, on images of their own.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { dv_chart_test::StartChartSuite(); }
  template <class F>
  QImage Draw(std::int32_t w, std::int32_t h, F paint) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(0xFFFFFFFF);
    vgr::TGContext gc;
    vgr::TGContext* old = vgr::GetPGraphicsContext();
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&img);
    paint();
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(old);
    return img;
  }
  static std::uint32_t Rgb(vgr::TColor c) {
    return 0xFF000000u | (vgr::GetRed(c) << 16) | (vgr::GetGreen(c) << 8) | vgr::GetBlue(c);
  }
};

TEST_F(Drawing, MarkersOfTheEightShapes) {
  TSerie s = DefaultSerie(1);
  // A pattern of its own shows where each colour goes: columns of set bits
  // (the context fills with patterns).
  std::memset(s.pattern, 0xAA, sizeof s.pattern);
  const QImage all = Draw(8 * 12, 12, [&] {
    vgr::SetGCSolidPaper(false);
    for (std::int32_t k = 0; k < 8; ++k) DrawSeriesMarker(k, 6 + 12 * k, 6, s);
  });
  ExpectGolden("markers", all);
  // The square: a black outline around the pattern in both colours.
  EXPECT_EQ(all.pixel(3, 3), 0xFF000000u);
  EXPECT_EQ(all.pixel(9, 9), 0xFF000000u);
  const std::uint32_t inside[2] = {all.pixel(5, 6), all.pixel(6, 6)};
  EXPECT_TRUE((inside[0] == Rgb(s.color) && inside[1] == Rgb(s.fillColor)) ||
              (inside[1] == Rgb(s.color) && inside[0] == Rgb(s.fillColor)));
  // The plus is drawn in the series' main colour.
  EXPECT_EQ(all.pixel(24 + 6, 6), Rgb(s.fillColor));

  const auto one = [&](std::int32_t kind) { return Draw(12, 12, [&] { DrawSeriesMarker(kind, 6, 6, s); }); };
  const QImage square = one(0);
  EXPECT_EQ(one(8), square);
  EXPECT_EQ(one(16), square);
  EXPECT_EQ(one(15), one(7));
  QImage blank(12, 12, QImage::Format_RGB32);
  blank.fill(0xFFFFFFFF);
  EXPECT_EQ(one(-3), blank);
  EXPECT_EQ(one(-8), square);  // remainder 0
}

TEST_F(Drawing, StyledLineInDisplayAndDeviceUnits) {
  const QImage plain = Draw(40, 10, [] { DrawStyledLine(2, 5, 30, 5, lsSolid, 0x0000FF, false); });
  EXPECT_EQ(vgr::GetGCWriteMode(), vgr::wmPaint);
  for (int x = 2; x <= 30; ++x) EXPECT_EQ(plain.pixel(x, 5), Rgb(0x0000FF)) << x;
  EXPECT_EQ(plain.pixel(31, 5), 0xFFFFFFFFu);
  const QImage dotted = Draw(40, 10, [] { DrawStyledLine(2, 5, 30, 5, lsDotted, 0x0000FF, false); });
  EXPECT_NE(dotted, plain);
  // In points: the ends converted to the device's pixels.
  const std::int32_t x1 = vgr::PtToPxH(2), x2 = vgr::PtToPxH(10), y = vgr::PtToPxV(3);
  const QImage device = Draw(x2 + 4, y + 4, [] { DrawStyledLine(2, 3, 10, 3, lsSolid, 0x00FF00, true); });
  EXPECT_EQ(device.pixel(x1, y), Rgb(0x00FF00));
  EXPECT_EQ(device.pixel(x2, y), Rgb(0x00FF00));
}

}  // namespace
