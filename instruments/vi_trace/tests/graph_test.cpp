// The trend's graph drawn into an image on its own: the scaling of rows
// and columns, the grid whole and between columns, and the incremental
// paint after a sample, which must leave the pixels a full paint of the
// moved buffers leaves, with fewer and with more samples than columns.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <vector>

#include "golden_files.h"
#include "vi_trace/graph.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using vi_trace::CTrendGraph;

constexpr DWORD kGreen = 0x00FF00, kYellow = 0x00FFFF, kRed = 0x0000FF;

struct TGraph {
  CTrendGraph Graph;
  std::vector<std::vector<double>> Buffers;
  DWORD N = 0;

  TGraph(int w, int h, DWORD n, std::size_t series) : N(n) {
    (void)view::Init_();
    Graph.Rect = view::TRect{0, 0, w, h};
    Graph.Background = 0;
    Buffers.assign(series, std::vector<double>(n + 1, 0.0));
    const DWORD colors[] = {kGreen, kYellow, kRed};
    for (std::size_t i = 0; i < series; ++i) Graph.AddSerie(Buffers[i].data(), 0, 100, n, colors[i % 3]);
    Graph.BuildSeries();
  }
  ~TGraph() { Graph.ClearSeries(); }
  // A new sample into every buffer, as the trend moves them.
  void Sample(std::size_t series, double value) {
    std::vector<double>& b = Buffers[series];
    b.erase(b.begin());
    b.push_back(value);
  }
  QImage Paint(bool full, QImage* onto = nullptr) {
    QImage image = onto != nullptr ? *onto : QImage(Graph.Rect.w, Graph.Rect.h, QImage::Format_RGB32);
    if (onto == nullptr) image.fill(Qt::white);
    vgr::InitDeviceGCRect(&image, 0, 0, 0, 0, Graph.Rect.w, Graph.Rect.h);
    Graph.FullRepaint = full ? 1 : 0;
    Graph.PaintView();
    Graph.FullRepaint = 1;
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    return image;
  }
};

// A value's row: the range's bottom one row below the view, its top one
// row above it; columns from 0 to the last one.
TEST(TrendGraph, RowsAndColumnsOfTheScale) {
  TGraph g(101, 50, 11, 1);
  const vi_trace::TSerieState& s = g.Graph.States[0];
  EXPECT_EQ(g.Graph.Row(s, 0), 50);
  EXPECT_EQ(g.Graph.Row(s, 100), -1);
  EXPECT_EQ(g.Graph.Row(s, 50), 50 - 25);
  EXPECT_EQ(g.Graph.Row(s, 1e300), 50 - 100000000) << "a huge value stays far outside";
  EXPECT_EQ(g.Graph.Column(0), 0);
  EXPECT_EQ(g.Graph.Column(5), 50);
  EXPECT_EQ(g.Graph.Column(10), 100);
}

// Samples at the range's ends are drawn outside the view: a series at
// range to lies on row -1 and one at range from on row H, so neither
// leaves a pixel in it; a step between them crosses the whole view.
TEST(TrendGraph, SamplesAtTheRangeEndsLieOutsideTheView) {
  TGraph g(60, 40, 20, 1);
  g.Graph.ShowGrid = 0;
  const auto greens = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == qRgb(0, 255, 0) ? 1 : 0;
    return n;
  };
  for (double end : {0.0, 100.0}) {
    for (DWORD i = 0; i <= g.N; ++i) g.Buffers[0][i] = end;
    EXPECT_EQ(greens(g.Paint(true)), 0) << end;
  }
  g.Buffers[0][g.N] = 0;
  const QImage step = g.Paint(true);
  EXPECT_EQ(greens(step), 40) << "the last segment drops from row -1 to row 40: one pixel on each row of the view";
}

// The whole grid: 2 horizontal rows at a third and two thirds of H + 1,
// 3 vertical lines not adjusted; adjusted, the lines stand on the sample
// columns of every step-th sample.
TEST(TrendGraph, TheGridWholeAndAdjusted) {
  TGraph g(61, 30, 12, 1);
  g.Graph.HGrid = 2;
  g.Graph.VGrid = 3;
  g.Graph.HGridColor = 0x0000FF;
  g.Graph.VGridColor = 0xFF0000;
  QImage image = g.Paint(true);
  const QRgb h = qRgb(255, 0, 0), v = qRgb(0, 0, 255);
  EXPECT_EQ(image.pixel(5, 10), h);
  EXPECT_EQ(image.pixel(5, 20), h);
  for (int x : {15, 30, 45}) EXPECT_EQ(image.pixel(x, 3), v) << x;
  EXPECT_EQ(image.pixel(16, 3), qRgb(0, 0, 0));
  g.Graph.AdjustGrid = 1;
  image = g.Paint(true);
  // N = 12: step = 12 / min(11, 4) = 3, columns of s = 3, 6, 9 (12 is past the view).
  for (DWORD s : {3u, 6u, 9u}) EXPECT_EQ(image.pixel(g.Graph.Column(s), 3), v) << s;
  EXPECT_EQ(image.pixel(15, 3), qRgb(0, 0, 0)) << "the plain columns are gone";
  g.Graph.ShowGrid = 0;
  image = g.Paint(true);
  EXPECT_EQ(image.pixel(5, 10), qRgb(0, 0, 0));
}

// After each sample the incremental paint over the previous picture
// equals a full paint of the moved buffers, pixel for pixel: three
// series over a grid, with one sample a column and with several, erasing
// the segments the last paint kept or walking them again.
TEST(TrendGraph, EachIncrementalPaintEqualsAFullPaint) {
  struct Case {
    int w, h;
    DWORD n;
  } cases[] = {{120, 60, 40}, {120, 60, 120}, {60, 50, 37}, {60, 40, 150}};
  for (const Case& c : cases) {
    TGraph g(c.w, c.h, c.n, 3);
    g.Graph.HGrid = 3;
    g.Graph.VGrid = 4;
    for (DWORD i = 0; i <= g.N; ++i)
      for (std::size_t s = 0; s < 3; ++s) g.Buffers[s][i] = 50 + 40 * std::sin(0.3 * i + s);
    QImage screen = g.Paint(true);
    for (int k = 0; k < 30; ++k) {
      for (std::size_t s = 0; s < 3; ++s) g.Sample(s, 50 + 45 * std::sin(0.7 * k + 2.0 * s));
      // Every third sample the graph does not know its last paint (a new
      // rectangle of the same size) and walks the old segments again.
      if (k % 3 == 2) g.Graph.NewRect(g.Graph.Rect);
      screen = g.Paint(false, &screen);
      ASSERT_EQ(screen, g.Paint(true)) << "N " << c.n << " width " << c.w << " sample " << k;
      // The full paint of the same buffers stands for the screen's again.
    }
  }
}

// More samples than columns: each column takes one line and one line
// from the column's minimum to its maximum, so the curve keeps its
// envelope.
TEST(TrendGraph, MoreSamplesThanColumnsKeepTheEnvelope) {
  TGraph g(80, 60, 400, 2);
  g.Graph.HGrid = 3;
  g.Graph.VGrid = 3;
  for (DWORD i = 0; i <= g.N; ++i) {
    g.Buffers[0][i] = 50 + 40 * std::sin(0.05 * i) + (i % 3 == 0 ? 8 : -8);
    g.Buffers[1][i] = 20 + 0.1 * i;
  }
  ExpectGolden("graph_envelope", g.Paint(true));
}

}  // namespace
