// The viewer painted offscreen: a settings file over a dBase archive opened
// through the DataView registry into a window of its own, its pictures
// against their goldens (no parts, every part with the statistics table,
// the cursor, black and white), the cursor's stamp drawn twice, the stamps
// of the time axis, the viewer's date format, the statistics' texts and
// printing at the graph's print size.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "../../../platform/views/tests/pdf_text.h"
#include "trend_window.h"
#include "dv_trend/childviews.h"
#include "dv_trend/trendview.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_trend_paint_test {

namespace fs = std::filesystem;
using dv_trend::CTrendViewer;
using qk::DWORD;

using TrendPaint = dv_trend_window_test::TrendViewerWindow;
using dv_trend_window_test::kViewerH;
using dv_trend_window_test::kViewerW;
using dv_trend_window_test::ReadAll;

// Texts differ slightly between font builds.
constexpr int kChannel = 8;
constexpr double kShare = 0.004;

TEST_F(TrendPaint, PicturesEqualTheirGoldens) {
  ASSERT_EQ(20u, v_->samplesRead) << "the window was read from the archive";
  ASSERT_EQ(3u, v_->plotCount);
  ExpectGolden("paint_every_part", Picture(), kChannel, kShare);

  v_->SetCursor(true);
  v_->cursorPos = 7;
  v_->InvalidateView();
  ExpectGolden("paint_cursor", Picture(), kChannel, kShare);

  // Black and white is the printing look with bwPrint set.
  v_->bwPrint = true;
  for (view::CView* part : {static_cast<view::CView*>(v_), v_->graphView, v_->statsSheet}) part->SetPrinting(true);
  v_->InvalidateView();
  ExpectGolden("paint_black_white", Picture(), kChannel, kShare);
  const QImage bw = Picture();
  // Above the split bar (the scroller's bars below are the framework's).
  for (int y = 0; y < v_->splitBar->Rect.y; y += 3)
    for (int x = 0; x < bw.width(); x += 3) {
      const QRgb c = bw.pixel(x, y);
      ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << "a colour at " << x << ", " << y;
    }
  for (view::CView* part : {static_cast<view::CView*>(v_), v_->graphView, v_->statsSheet}) part->SetPrinting(false);
  v_->bwPrint = false;

  // Without parts the graph fills the viewer: its frame runs along the
  // viewer's edges.
  v_->SetCursor(false);
  v_->content = 0;
  Relayout();
  EXPECT_EQ(kViewerW, v_->graphView->Rect.w);
  ExpectGolden("paint_content_0", Picture(), kChannel, kShare);
}

TEST_F(TrendPaint, AOneSampleCursorStepDrawnOverThePictureEqualsARepaint) {
  v_->SetCursor(true);
  v_->cursorPos = 7;
  v_->InvalidateView();
  const QImage at7 = Picture();
  for (const bool right : {true, false, false}) {
    const DWORD before = v_->cursorPos;
    if (right) v_->MoveCursorToRight(false);
    else v_->MoveCursorToLeft(false);
    ASSERT_EQ(right ? before + 1 : before - 1, v_->cursorPos);
    const QImage drawn = Picture();
    v_->InvalidateView();
    const QImage repainted = Picture();
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(drawn, repainted, 0, 0.0, &differ)) << v_->cursorPos << ": " << differ << " pixels";
    EXPECT_EQ(v_->cursorPos == 7, vtest::SameImage(drawn, at7)) << v_->cursorPos;
  }
  EXPECT_EQ(6u, v_->cursorPos);
}

// The viewer's own requests to repaint while the hook watches.
std::vector<view::CView*>& Repainted() {
  static std::vector<view::CView*> seen;
  return seen;
}

// A pointer move of the cursor steps the same way: the line, the box and
// the values column are drawn over what is shown, and the viewer asks for
// no repaint of its own.
TEST_F(TrendPaint, APointerCursorMoveDrawsOverThePictureWithoutARepaint) {
  v_->SetCursor(true);
  v_->cursorPos = 7;
  v_->InvalidateView();
  (void)Picture();
  const std::int32_t w = v_->graphView->Rect.w;
  const auto column = [&](DWORD sample) {
    return std::int32_t(std::int64_t(sample) * (w - 1) / std::int64_t(v_->graphLength - 1));
  };
  for (const DWORD to : {DWORD(9), DWORD(4)}) {
    Repainted().clear();
    view::SetInvalidateHook([](view::CView* v, const view::TRect&) { Repainted().push_back(v); });
    v_->MoveCursorToXPos(column(to));
    view::SetInvalidateHook(nullptr);
    ASSERT_EQ(to, v_->cursorPos);
    EXPECT_EQ(std::count(Repainted().begin(), Repainted().end(), static_cast<view::CView*>(v_)), 0) << to;
    const QImage drawn = Picture();
    v_->InvalidateView();
    const QImage repainted = Picture();
    std::int64_t differ = 0;
    EXPECT_TRUE(vtest::SameImage(drawn, repainted, 0, 0.0, &differ)) << to << ": " << differ << " pixels";
  }
}

// Pixels of a colour inside a rectangle of the picture.
int CountColour(const QImage& img, const vcom::CRect& r, QRgb c) {
  int n = 0;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) n += (img.pixel(x, y) | 0xFF000000u) == c;
  return n;
}

TEST_F(TrendPaint, HidingASeriesTakesItFromGraphLegendValuesAndTable) {
  v_->SetCursor(true);
  v_->cursorPos = 7;
  v_->InvalidateView();
  const QRgb red = qRgb(255, 0, 0);
  vcom::CRect graph;
  graph.Init(v_->graphView->Rect.x, v_->graphView->Rect.y, v_->graphView->Rect.w, v_->graphView->Rect.h);
  const QImage shown = Picture();
  ASSERT_GT(CountColour(shown, graph, red), 50);
  ASSERT_GT(CountColour(shown, v_->legendRect, red), 5);
  const std::int32_t rows = v_->statsHeight;

  v_->SetSerieName(1, "T1", true);
  v_->InvalidateView();
  const QImage hidden = Picture();
  EXPECT_EQ(0, CountColour(hidden, graph, red)) << "no curve";
  EXPECT_EQ(0, CountColour(hidden, v_->legendRect, red)) << "no legend row";
  EXPECT_FALSE(vtest::SameImage(shown.copy(v_->valuesRect.x, v_->valuesRect.y, v_->valuesRect.width, v_->valuesRect.height),
                                hidden.copy(v_->valuesRect.x, v_->valuesRect.y, v_->valuesRect.width,
                                            v_->valuesRect.height)))
      << "the values column lost its first row";
  v_->CalcStatisticsColumn();
  EXPECT_EQ(rows - (vgr::GetTextD(v_->PGContext->Font) + 8), v_->statsHeight) << "one row less in the table";

  v_->SetSerieName(1, "T1", false);
  v_->CalcStatisticsColumn();
  v_->InvalidateView();
  EXPECT_TRUE(vtest::SameImage(shown, Picture(), kChannel, kShare)) << "shown again as it was";
}

// Draws the cursor's stamp into a copy of the picture count times, with
// the viewer's context (the picture's origin is the viewer's).
QImage WithCursorStamp(CTrendViewer* v, const QImage& picture, int count) {
  QImage img = picture.copy();
  vgr::TGContext* previous = vgr::GetPGraphicsContext();
  vgr::InitDeviceGC(&img);
  vgr::SetGContext(v->PGContext);
  for (int i = 0; i < count; ++i) v->PaintCursorValues();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  vgr::SetGContext(previous);
  return img;
}

TEST_F(TrendPaint, CursorStampTwiceLeavesTheTimeAxis) {
  v_->SetCursor(true);
  v_->cursorPos = 5;
  for (const bool oneLine : {true, false}) {
    if (!oneLine) v_->content &= ~dv_trend::ctTimeStamps;
    Relayout();
    const QImage before = Picture();
    EXPECT_FALSE(vtest::SameImage(before, WithCursorStamp(v_, before, 1))) << "the stamp is drawn";
    EXPECT_TRUE(vtest::SameImage(before, WithCursorStamp(v_, before, 2))) << "the second drawing removes it";
  }
}

// Columns of the time axis' first text line that hold the text colour.
std::vector<std::pair<int, int>> TextColumns(const QImage& img, const vcom::CRect& axis, int th) {
  std::vector<std::pair<int, int>> spans;
  for (int x = axis.x; x < axis.x + axis.width; ++x) {
    bool ink = false;
    for (int y = axis.y + 4; y < axis.y + 4 + th && !ink; ++y) ink = (img.pixel(x, y) & 0xFFFFFF) == 0;
    if (!ink) continue;
    if (!spans.empty() && x - spans.back().second <= 6) spans.back().second = x;
    else spans.push_back({x, x});
  }
  return spans;
}

TEST_F(TrendPaint, TimeAxisStampsAtEveryOtherSampleAsTheyFit) {
  v_->content = dv_trend::ctTimeAxis | dv_trend::ctTimeStamps;
  v_->graphLength = 10;
  v_->vGrid = 4;
  v_->PrepareSeries(v_->stamps[0].source, v_->stamps[0].position);
  Relayout();
  ASSERT_EQ(4u, v_->vLinesShown);
  const QImage img = Picture();
  const int th = vgr::GetTextD(v_->PGContext->Font);
  const auto spans = TextColumns(img, v_->xAxisRect, th);
  const vcore::TRect g = v_->graphView->Rect;
  std::vector<int> middles;
  for (const auto& s : spans) middles.push_back((s.first + s.second) / 2);
  // The grid's vertical lines at samples 2, 4, 6 and 8 only.
  const QRgb grid = qRgb(160, 160, 160);
  std::vector<int> lines;
  for (int x = 1; x < g.w - 1; ++x)
    if ((img.pixel(g.x + x, g.y + g.h / 2 + 3) | 0xFF000000u) == grid) lines.push_back(x);
  EXPECT_EQ((std::vector<int>{2 * (g.w - 1) / 9, 4 * (g.w - 1) / 9, 6 * (g.w - 1) / 9, 8 * (g.w - 1) / 9}), lines);

  // The left end, samples 2, 4 and 6, the right end: sample 8 would come
  // within a label's width of the right end's label.
  const std::int32_t b = vgr::GetTextW(v_->PGContext->Font, 7, "hh:mm:ss");
  ASSERT_GT(1.5 * b, (g.w - 1) / 9.0) << "the room the rule needs";
  ASSERT_EQ(5u, middles.size());
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(g.x + 2 * i * (g.w - 1) / 9, middles[i], 2) << "sample " << 2 * i;
  EXPECT_GT(middles[4], g.x + g.w - b) << "the right end";

  // A narrow axis keeps only the stamps whose labels do not overlap.
  v_->NewRect({v_->Rect.x, v_->Rect.y, 200, kViewerH});
  v_->InvalidateView();
  const auto narrow = TextColumns(Picture(), v_->xAxisRect, th);
  EXPECT_LT(narrow.size(), 5u);
  EXPECT_GE(narrow.size(), 2u) << "both ends";
}

// A viewer that notes every rectangle it is laid out in.
class CLayoutWatch : public CTrendViewer {
 public:
  void NewRect(const vcore::TRect& rect) override {
    widths.push_back(rect.w);
    CTrendViewer::NewRect(rect);
  }
  std::vector<std::int32_t> widths;
};

TEST_F(TrendPaint, PrintLaysOutAtTheGraphSizeAndComesBack) {
  auto* w = new CLayoutWatch;
  w->Init({0, 0, kViewerW, kViewerH});
  w->CopyData(v_);
  ASSERT_EQ(20u, w->samplesRead);
  w->graphWidth = 15;
  w->graphDepth = 10;
  w->units = dv_trend::unCentimetres;
  w->bwPrint = false;
  const vcore::TRect before = w->Rect;
  const vcore::TRect graphBefore = w->graphView->Rect;
  auto curve = [w] {
    std::vector<std::int32_t> ys;
    for (DWORD k = 0; k < w->plots[0].pointCount; ++k) ys.push_back(w->plots[0].points[k].y);
    return ys;
  };
  const std::vector<std::int32_t> curveBefore = curve();
  w->widths.clear();

  const fs::path pdf = dir_ / "out.pdf";
  vgr::TPrintParam param;
  param.FileName = pdf.string();
  vgr::SetDisplayColors(2);
  const qk::BOOL printed = w->Print(&param);
  vgr::SetDisplayColors(0);
  EXPECT_TRUE(printed);
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ("%PDF", ReadAll(pdf).substr(0, 4));
  // 15 cm are 590 hundredths of an inch, 425 points of the page.
  EXPECT_NE(std::find(w->widths.begin(), w->widths.end(), 425), w->widths.end()) << "15 cm on the page";
  EXPECT_TRUE(w->bwPrint) << "a device of two colours prints in black and white";
  EXPECT_EQ(before.w, w->Rect.w);
  EXPECT_EQ(before.h, w->Rect.h);
  EXPECT_EQ(graphBefore.w, w->graphView->Rect.w);
  EXPECT_EQ(curveBefore, curve()) << "the curves are laid out for the screen again";

  // Inches are taken as they are.
  w->units = dv_trend::unInches;
  w->graphWidth = 4.5;
  w->widths.clear();
  EXPECT_TRUE(w->Print(&param));
  EXPECT_NE(std::find(w->widths.begin(), w->widths.end(), 324), w->widths.end());
  w->Done();
  delete w;
}

// How many pixels of the picture have the colour (each channel within
// kChannel of it).
int PixelsOf(const QImage& picture, vgr::TColor color) {
  const int r = int(color & 0xFF), g = int((color >> 8) & 0xFF), b = int((color >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb p = picture.pixel(x, y);
      n += std::abs(qRed(p) - r) <= kChannel && std::abs(qGreen(p) - g) <= kChannel && std::abs(qBlue(p) - b) <= kChannel;
    }
  return n;
}

// The viewer as the user prints it, wider than the page: the page holds
// the curves the screen shows, in their colours, and every word of the
// legend and the title within the page.
TEST_F(TrendPaint, ThePrintedPageHoldsTheCurvesAndTheWholeLegend) {
  ASSERT_EQ(3u, v_->plotCount);
  const QImage screen = Picture();
  v_->graphWidth = 25;
  v_->units = dv_trend::unCentimetres;
  v_->bwPrint = false;
  vgr::TPrintParam param;
  param.FileName = (dir_ / "trend.pdf").string();
  ASSERT_TRUE(v_->Print(&param));

  const TPdfWords printed = PdfWords(param.FileName);
  ASSERT_GT(printed.PageWidth, 0) << "pdftotext read no page";
  for (const char* word : {"Kotelna", "Legenda", "Teplota", "Tlak", "Hladina"}) {
    SCOPED_TRACE(word);
    bool within = false;
    for (const TPdfWord& w : printed.Words)
      if (w.Text == word) within = within || (w.Page == 1 && w.XMin >= 0 && w.XMax <= printed.PageWidth);
    EXPECT_TRUE(within) << "not on the page";
  }

  const fs::path stem = dir_ / "page";
  const std::string render = "pdftoppm -r 72 -aa no -aaVector no -png -f 1 -l 1 -singlefile '" + param.FileName +
                             "' '" + stem.string() + "' 2>/dev/null";
  ASSERT_EQ(0, std::system(render.c_str()));
  const QImage page = QImage(QString::fromStdString(stem.string() + ".png")).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(page.isNull());
  // Each curve is a line across the graph on the screen and on the page;
  // the legend's sample alone is 16 pixels.
  constexpr int kCurve = 100;
  for (DWORD i = 0; i < v_->plotCount; ++i) {
    SCOPED_TRACE(v_->SerieAt(i)->itemName);
    ASSERT_GT(PixelsOf(screen, v_->plots[i].color), kCurve) << "the screen shows the curve";
    EXPECT_GT(PixelsOf(page, v_->plots[i].color), kCurve) << "the page lacks the curve (" << stem << ".png)";
  }
}

TEST(TrendPaintTexts, DatesByTheViewersMask) {
  const std::int32_t d = vdate::DMYtoDate(5, 3, 2004);
  struct Case {
    const char* mask;
    const char* want;
  };
  for (const Case& c : {Case{"dd.mm.yyyy", "05.03.2004"}, Case{"d.m.yy", "5.3.04"}, Case{"DD", " 5"},
                        Case{"dd/mm/yyyy", "05.03.2004"}, Case{"/dd", "/05"}, Case{"MM-DD", " 3- 5"}})
    EXPECT_EQ(c.want, dv_trend::FormatTrendDate(c.mask, d)) << c.mask;
  EXPECT_EQ("", dv_trend::FormatTrendDate("dd.mm.yyyy", dv_trend::kNoValue));
  EXPECT_EQ("08:05:09", dv_trend::FormatTrendTime("hh:mm:ss", vdate::HMStoTime(8, 5, 9)));
}

TEST(TrendPaintTexts, StatisticsInTheirColumns) {
  EXPECT_EQ("******", dv_trend::StatisticText(12345.678, 6, 2));
  EXPECT_EQ("12345.7", dv_trend::StatisticText(12345.678, 7, 1));
  EXPECT_EQ("n/a", dv_trend::StatisticText(dv_trend::kNoStatValue, 5, 1));
  EXPECT_EQ("-1.50", dv_trend::StatisticText(-1.5, 5, 2));
}

}  // namespace dv_trend_paint_test

