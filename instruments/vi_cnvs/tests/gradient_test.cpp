// Gradient fills: the "fill" statement read and written back, the ".G"
// record, and the painter's pictures checked against goldens and line by
// line against colours computed here.
//
// Goldens live in tests/data/golden; QK_UPDATE_GOLDEN=1 writes them anew
// (then review the pictures before committing them).
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <string>
#include <vector>

#include "golden_files.h"
#include "draw_host_fixture.h"
#include "qk_err/messages.h"
#include "vi_cnvso/gradient.h"
#include "vi_cnvso/stream_format.h"
#include "views/view.h"
#include "views/vstream.h"

namespace {

using qk::DWORD;
using vi_cnvso::CGradient;

using vi_cnvs_test::kHigh;

class Gradients : public vi_cnvs_test::DrawFixture {
 protected:
  CGradient g;
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void TearDown() override {
    g.Clear(&draw);
    DrawFixture::TearDown();
  }
  bool Read(const std::string& body, CGradient& into) {
    Source(body);
    return into.ReadSource(&draw, sizeof err - 1, err);
  }
  std::vector<std::string> Written(CGradient& from) {
    draw.Lines.clear();
    char line[kHigh + 1] = "";
    EXPECT_TRUE(from.WriteSource(&draw, kHigh, line));
    return draw.Lines;
  }
  void Stops(std::initializer_list<DWORD> colors) {
    g.Clear(&draw);
    for (DWORD c : colors) {
      g.AddColor();
      g.SetColor(c);
    }
  }
  // Paints the gradient into a grey picture, inset by 2 pixels.
  QImage Picture(int w, int h, DWORD direction) {
    g.Direction = direction;
    QImage img(w + 4, h + 4, QImage::Format_RGB32);
    img.fill(QColor(128, 128, 128));
    vgr::TGContext gc;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&img);
    g.Paint({2, 2, w, h}, false);
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    return img;
  }
};

DWORD Px(const QImage& img, int x, int y) {
  const QRgb p = img.pixel(x, y);
  return DWORD(qRed(p)) | DWORD(qGreen(p)) << 8 | DWORD(qBlue(p)) << 16;
}
int Channel(DWORD c, int k) { return int((c >> (8 * k)) & 0xFF); }

// A line whose every pixel has one colour; gives it.
DWORD LineColor(const QImage& img, bool column, int i, int length) {
  const DWORD c = column ? Px(img, 2 + i, 2) : Px(img, 2, 2 + i);
  for (int j = 0; j < length; ++j) EXPECT_EQ(column ? Px(img, 2 + i, 2 + j) : Px(img, 2 + j, 2 + i), c) << i;
  return c;
}

TEST_F(Gradients, TheStatementReadsShiftDirectionAndStopsAndWritesBackWhatDiffersFromTheDefaults) {
  ASSERT_TRUE(Read("shift 3, -4; direction up; color red; color blue change_color x > 2, red; end; end; ;", g))
      << err;
  EXPECT_EQ(Next(), ";");
  EXPECT_EQ(g.ShiftX, 3);
  EXPECT_EQ(g.ShiftY, -4);
  EXPECT_EQ(g.Direction, vi_cnvso::kGradientUp);
  EXPECT_EQ(g.Stops.count, 2u);
  EXPECT_EQ(Written(g), (std::vector<std::string>{"fill", "  shift 3, -4;", "  direction up;", "  color red;",
                                                  "  color blue", "    change_color", "      x > 2, red;",
                                                  "    end;", "end;"}));
  // Right and a shift of 0, 0 are not written; reading again resets kind,
  // reserved real and shift constants.
  g.Kind = 2;
  g.Reserved = 1.5f;
  ASSERT_TRUE(Read("direction right; color red; shift 0, 0; end;", g)) << err;
  EXPECT_EQ(g.Kind, 0u);
  EXPECT_EQ(g.Reserved, 0.0f);
  EXPECT_EQ(g.ShiftXConstant, vi_cnvso::kNoConstant);
  EXPECT_EQ(Written(g), (std::vector<std::string>{"fill", "  color red;", "end;"}));

  // Equality and clones.
  CGradient other;
  ASSERT_TRUE(Read("direction right; color red; end;", other)) << err;
  EXPECT_TRUE(g.Equals(&draw, &other));
  other.Direction = vi_cnvso::kGradientLeft;
  EXPECT_FALSE(g.Equals(&draw, &other));
  other.Clear(&draw);
  CGradient* copy = g.Clone(&draw);
  EXPECT_TRUE(copy->Equals(&draw, &g));
  copy->Clear(&draw);
  vi_cnvso::DeleteGradient(copy);
}

TEST_F(Gradients, StatementErrorsGiveTheirMessagesAndKeepTheStopsRead) {
  const struct {
    const char* body;
    const char* message;
    DWORD stops;
  } cases[] = {
      {"color red; direction sideways; end;", qk_err_::_Unknown_keyword, 1},
      {"color red; direction 3; end;", qk_err_::_Expected_identifier, 1},
      {"color red; colour blue; end;", qk_err_::_Unknown_keyword, 1},
      {"7; end;", qk_err_::_Expected_identifier, 0},
      {"color red color blue; end;", qk_err_::_Expected_semicolon, 1},
      {"shift 1 2; end;", qk_err_::_Expected_comma, 0},
      {"color red; end", nullptr, 1},  // the text ends before ";"
  };
  for (const auto& c : cases) {
    CGradient r;
    EXPECT_FALSE(Read(c.body, r)) << c.body;
    if (c.message) {
      EXPECT_STREQ(err, c.message) << c.body;
    }
    EXPECT_EQ(r.Stops.count, c.stops) << c.body;
    r.Clear(&draw);
  }
}

TEST_F(Gradients, StreamRecordRoundTripsAndNamesComeFromTheColourTable) {
  vi_cnvs::CDrawColorEntry* warm = draw.AddColorEntry(4, "warm");
  warm->Record.Design = 0x0080FF;
  ASSERT_TRUE(Read("shift 5, 6; direction down; color warm; color blue change_color x > 2, red; end; end;", g))
      << err;
  g.Kind = 2;
  g.Reserved = 0.25f;
  vstream::CMemoryStream s;
  ASSERT_TRUE(g.WriteStream(s, &draw, true));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Data()), 2), ".G");

  s.Seek(0);
  CGradient back;
  ASSERT_TRUE(back.ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(s.GetPos(), s.Size());
  EXPECT_TRUE(back.Equals(&draw, &g));
  ASSERT_TRUE(back.GetFirstColor());
  vlist::CBListElem* first = back.Stops.first;
  EXPECT_EQ(static_cast<vi_cnvso::CGradientColor*>(first)->Color.TableEntry, warm);

  // The stops read are appended to those there are.
  s.Seek(0);
  ASSERT_TRUE(back.ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(back.Stops.count, 4u);
  back.Clear(&draw);

  // A name the table no longer holds fails the read.
  draw.ClearColorTable();
  s.Seek(0);
  EXPECT_FALSE(back.ReadStream(s, vi_cnvso::kVersionCurrent, &draw, true));
  back.Clear(&draw);

  // Without ".G" the stream stays where it was and the gradient as it is.
  const std::uint8_t other[] = {7, 0, 0, 0, 0, 0};
  vstream::CMemoryStream o;
  o.Init(other, sizeof other);
  o.Seek(1);
  EXPECT_TRUE(back.ReadStream(o, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(o.GetPos(), 1u);
  EXPECT_EQ(back.Stops.count, 0u);

  // Kinds and directions out of range read as 0; a stop count that cannot
  // fit fails before any stop is made; a cut record fails.
  vstream::CMemoryStream bad;
  bad.WrBin(2, ".G", 2);
  for (DWORD v : {3u, 5u, 0u, 0u, 0u, 0x10000000u}) bad.WrCard32(v);
  bad.WrCard32(0);
  bad.Seek(0);
  EXPECT_FALSE(back.ReadStream(bad, vi_cnvso::kVersionCurrent, &draw, true));
  EXPECT_EQ(back.Kind, 0u);
  EXPECT_EQ(back.Direction, 0u);
  EXPECT_EQ(back.Stops.count, 0u);
  s.Seek(0);
  vstream::CMemoryStream whole;
  whole.Init(s.Data(), s.Size());
  for (std::uint32_t cut = 3; cut + 1 < whole.Size(); cut += 3) {
    vstream::CMemoryStream part;
    part.Init(s.Data(), cut);
    CGradient r;
    EXPECT_FALSE(r.ReadStream(part, vi_cnvso::kVersionCurrent, &draw, false)) << cut;
    r.Clear(&draw);
  }

  // A 1.x record: stop colours only.
  vstream::CMemoryStream v1;
  v1.WrBin(2, ".G", 2);
  for (DWORD v : {0u, 4u, 0u, 0u, 0u, 2u, 0x11u, 0x22u}) v1.WrCard32(v);
  v1.Seek(0);
  ASSERT_TRUE(back.ReadStream(v1, 0x10003, &draw, true));
  EXPECT_EQ(back.Direction, 4u);  // stored, not painted
  DWORD c = 0;
  ASSERT_TRUE(back.GetFirstColor());
  ASSERT_TRUE(back.GetColor(c));
  EXPECT_EQ(c, 0x11u);
  back.Clear(&draw);
}

TEST_F(Gradients, OneStopIsARectangleAndNoneDrawsNothing) {
  EXPECT_TRUE(vtest::SameImage(Picture(30, 10, vi_cnvso::kGradientRight), [] {
    QImage grey(34, 14, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    return grey;
  }()));
  Stops({0x3366CC});
  const QImage img = Picture(30, 10, vi_cnvso::kGradientRight);
  ExpectGolden("gradient_one_stop", img);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 34; ++x) {
      const bool inside = x >= 2 && x < 32 && y >= 2 && y < 12;
      ASSERT_EQ(Px(img, x, y), inside ? 0x3366CCu : 0x808080u) << x << "," << y;
    }
}

TEST_F(Gradients, TwoStopsBlendFromTheFirstToTheSecondAndLeftAndUpTurnIt) {
  const DWORD a = 0x0000FF;
  const DWORD b = 0xFF8000;
  Stops({a, b});
  const struct {
    DWORD direction;
    const char* golden;
    bool column;
    bool firstAtStart;
  } cases[] = {{vi_cnvso::kGradientRight, "gradient_two_right", true, true},
               {vi_cnvso::kGradientLeft, "gradient_two_left", true, false},
               {vi_cnvso::kGradientDown, "gradient_two_down", false, true},
               {vi_cnvso::kGradientUp, "gradient_two_up", false, false}};
  for (const auto& c : cases) {
    const int w = c.column ? 64 : 12;
    const int h = c.column ? 12 : 64;
    const QImage img = Picture(w, h, c.direction);
    ExpectGolden(c.golden, img);
    const int n = 64;
    const int across = c.column ? h : w;
    EXPECT_EQ(LineColor(img, c.column, 0, across), c.firstAtStart ? a : b) << c.golden;
    EXPECT_EQ(LineColor(img, c.column, n - 1, across), c.firstAtStart ? b : a) << c.golden;
    for (int i = 1; i < n; ++i) {
      const DWORD prev = LineColor(img, c.column, i - 1, across);
      const DWORD cur = LineColor(img, c.column, i, across);
      for (int k = 0; k < 3; ++k) {
        // Every channel moves one way, from one stop to the other.
        const int dir = (Channel(c.firstAtStart ? b : a, k) > Channel(c.firstAtStart ? a : b, k)) ? 1 : -1;
        EXPECT_GE(dir * (Channel(cur, k) - Channel(prev, k)), 0) << c.golden << " line " << i;
      }
    }
  }
}

TEST_F(Gradients, ThreeStopsPaintTheMiddleColourExactlyWhereItsSegmentStarts) {
  const DWORD stops[] = {0x0000FF, 0x00FF00, 0xFF0000};
  Stops({stops[0], stops[1], stops[2]});
  const int length = 100;
  const QImage img = Picture(length, 16, vi_cnvso::kGradientRight);
  ExpectGolden("gradient_three_right", img);
  // The fraction moves by 2/100 of a stop a line, in 16.16 fixed point; the
  // second segment starts on the first line whose fraction passes 1.
  const std::int64_t step = (2 << 16) / length;
  int secondStart = 0;
  while ((secondStart * step) >> 16 < 1) ++secondStart;
  for (int i = 0; i < length; ++i) {
    const int segment = i < secondStart ? 0 : 1;
    const int start = segment == 0 ? 0 : secondStart;
    const double along = double(i - start) * 2.0 / length;  // of the segment
    const DWORD got = LineColor(img, true, i, 16);
    for (int k = 0; k < 3; ++k) {
      const double want = Channel(stops[segment], k) + (Channel(stops[segment + 1], k) - Channel(stops[segment], k)) * along;
      EXPECT_NEAR(Channel(got, k), want, 1.0) << "line " << i << " channel " << k;
    }
  }
  EXPECT_EQ(LineColor(img, true, 0, 16), stops[0]);
  EXPECT_EQ(LineColor(img, true, secondStart, 16), stops[1]);

  // Left is right with the stops in the other order, up is down likewise.
  const QImage left = Picture(length, 16, vi_cnvso::kGradientLeft);
  const QImage down = Picture(16, length, vi_cnvso::kGradientDown);
  Stops({stops[2], stops[1], stops[0]});
  EXPECT_TRUE(vtest::SameImage(left, Picture(length, 16, vi_cnvso::kGradientRight)));
  const QImage upReversed = Picture(16, length, vi_cnvso::kGradientUp);
  ExpectGolden("gradient_three_left", left);
  for (int i = 0; i < length; ++i) EXPECT_EQ(LineColor(down, false, i, 16), LineColor(img, true, i, 16)) << i;
  EXPECT_TRUE(vtest::SameImage(upReversed, down));
  EXPECT_EQ(LineColor(left, true, 0, 16), stops[2]);  // the first stop lies at the right
}

TEST_F(Gradients, MoreStopsThanLinesSkipStopsWithoutBlending) {
  std::vector<DWORD> colors;
  Stops({});
  for (DWORD i = 0; i < 40; ++i) {
    colors.push_back(vgr::MakeRGB(std::uint8_t(i * 6), std::uint8_t(255 - i * 6), std::uint8_t(i % 2 ? 200 : 40)));
    g.AddColor();
    g.SetColor(colors.back());
  }
  const QImage img = Picture(10, 8, vi_cnvso::kGradientRight);
  ExpectGolden("gradient_forty_stops", img);
  for (int i = 0; i < 10; ++i) {
    // Line i shows the stop at i · 39 / 10 stops along.
    const int stop = int(std::floor(i * 39.0 / 10.0));
    EXPECT_EQ(LineColor(img, true, i, 8), colors[std::size_t(stop)]) << i;
  }
}

}  // namespace
