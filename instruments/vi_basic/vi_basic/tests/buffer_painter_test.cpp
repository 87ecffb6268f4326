// The buffer painter owned by a window of the test: full paints of the
// three modes against their goldens, the flowing graph's scrolled picture
// against a full paint after every step, the edge cases of lengths,
// positions, limits and disabled buffers, and ranges and values that
// cannot become pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "golden_files.h"
#include "painted_window.h"
#include "vi_basic/buffer_painter.h"

namespace {

using vi_basic::CBufferPainter;
using vi_basic_test::TPaintedScene;

constexpr int kWidth = 240;
constexpr int kHeight = 140;
constexpr vgr::TColor kRed = 0x0000FF;
constexpr vgr::TColor kYellow = 0x00FFFF;

QRgb Q(vgr::TColor c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)) & 0xFFFFFF; }

int Count(const QImage& img, vgr::TColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == Q(c);
  return n;
}

// A history buffer of n + 1 values: a wave of its own phase.
struct THistory {
  std::vector<double> Values;
  double Phase;
  int Next = 0;
  THistory(int n, double phase) : Values(std::size_t(n) + 1), Phase(phase) {
    for (double& v : Values) v = Sample();
  }
  double Sample() {
    ++Next;
    return 50 + 40 * std::sin(Next * 0.37 + Phase) + 8 * std::sin(Next * 1.9);
  }
  // Every value one index down, the new one at n.
  void Push() {
    for (std::size_t i = 0; i + 1 < Values.size(); ++i) Values[i] = Values[i + 1];
    Values.back() = Sample();
  }
};

// A painter over two buffers in the usual order of use, owned by the scene.
struct TGraph {
  TPaintedScene Scene{kWidth, kHeight};
  THistory A, B;
  CBufferPainter Painter;

  TGraph(int mode, int n, int width, int height = 100) : A(n, 0.0), B(n, 1.5) {
    Painter.SetOwner(&Scene.Window);
    Painter.DeallocateStructure();
    Painter.SetMode(mode);
    Painter.SetRange(0, 100, 20, 85);
    Painter.SetRect(10, 15, width, height);
    Painter.SetColors(vi_basic::kBufferLineColor, 0x202020, kYellow, kRed, 0x007F7F, 0x7F7F00);
    Painter.HGridLines = 3;
    Painter.VGridLines = 5;
    Painter.RegisterBuffer(A.Values.data(), vi_basic::DWORD(n), 0x00FF00);
    Painter.RegisterBuffer(B.Values.data(), vi_basic::DWORD(n), 0xFF00FF);
    Painter.CreateStructure();
    Scene.Window.OnPaint = [this] { Painter.AllPaint(1); };
  }
  void Push() {
    A.Push();
    B.Push();
  }
  // One new value's paint, in the window's graphics context.
  void Step() {
    Scene.Draw([this] { Painter.AllPaint(0); });
  }
};

TEST(BufferPainter, FullPaintsOfTheThreeModesEqualTheirGoldens) {
  for (const int mode : {vi_basic::bpFlowGraph, vi_basic::bpSweepGraph, vi_basic::bpLineFlowGraph}) {
    SCOPED_TRACE(mode);
    TGraph g(mode, 60, 200);
    if (mode == vi_basic::bpSweepGraph)
      for (int i = 0; i < 23; ++i) g.Painter.SetNextPos();  // P = 24: both runs and the gap
    ExpectGolden("buffer_painter_mode" + std::to_string(mode), g.Scene.Repainted());
  }
}

TEST(BufferPainter, EveryFlowingStepScrollsToThePictureOfAFullPaint) {
  // Steps through more than one round of the circular counter, so the
  // wrap and the grid's alignment are crossed.
  TGraph g(vi_basic::bpFlowGraph, 40, 201);
  g.Scene.Repainted();
  for (int step = 1; step <= 90; ++step) {
    g.Push();
    g.Step();
    const QImage scrolled = g.Scene.Picture();
    const QImage full = g.Scene.Repainted();
    std::int64_t differ = 0;
    ASSERT_TRUE(vtest::SameImage(scrolled, full, 0, 0.0, &differ)) << "step " << step << ": " << differ << " pixels";
  }
  EXPECT_NE(g.Painter.GridPhase, 0);
}

TEST(BufferPainter, ANarrowGraphPaintsEveryStepWhole) {
  TGraph g(vi_basic::bpFlowGraph, 60, 40);
  g.Scene.Repainted();
  g.Push();
  g.Step();
  EXPECT_EQ(g.Painter.FlowCounter, 1) << "no scrolling step was taken";
  EXPECT_EQ(g.Painter.GridPhase, 0);
  const QImage stepped = g.Scene.Picture();
  EXPECT_TRUE(vtest::SameImage(stepped, g.Scene.Repainted())) << "the step painted the new values whole";
}

TEST(BufferPainter, RegistrationStructureAndPositions) {
  std::vector<double> a(101, 1.0), b(61, 2.0);
  CBufferPainter p;
  p.RegisterBuffer(a.data(), 100, 0x1);
  p.RegisterBuffer(b.data(), 60, 0x2);
  EXPECT_EQ(p.Length, 60u);
  EXPECT_EQ(p.Count, 2);
  p.SetRect(0, 10, 50, 20);
  p.CreateStructure();
  ASSERT_NE(p.Records, nullptr);
  EXPECT_TRUE(p.Registered.IsEmpty());
  EXPECT_EQ(p.Records[1].Buffer, b.data());
  EXPECT_EQ(p.Records[0].Y1, 30);

  p.DisableBuffer(2);  // an index equal to the count
  EXPECT_FALSE(p.Records[0].Disabled || p.Records[1].Disabled);
  p.DisableBuffer(1);
  EXPECT_TRUE(p.Records[1].Disabled);
  p.EnableBuffer(1);
  EXPECT_FALSE(p.Records[1].Disabled);

  // The uniform colour reaches the records.
  p.UniformColor = 1;
  p.SetColors(0xABCDEF, 0, 0, 0, 0, 0);
  EXPECT_EQ(p.Records[0].Color, 0xABCDEFu);
  EXPECT_EQ(p.Records[1].Color, 0xABCDEFu);

  // A copy owns records of its own.
  CBufferPainter copy(p);
  ASSERT_NE(copy.Records, p.Records);
  EXPECT_EQ(copy.Records[1].Buffer, b.data());
  copy = p;
  EXPECT_EQ(copy.Count, 2);

  p.DeallocateStructure();
  EXPECT_EQ(p.Records, nullptr);
  EXPECT_EQ(p.Length, vi_basic::kNoBufferLength);
  EXPECT_EQ(p.Count, 0);

  CBufferPainter five;
  std::vector<double> c(6, 0.0);
  five.RegisterBuffer(c.data(), 5, 0);
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    seen.push_back(five.Position);
    five.SetNextPos();
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 1}));
}

TEST(BufferPainter, LimitLinesOnlyWhereTheLimitsLeaveTheRange) {
  struct TCase {
    double Low, High;
    bool LowLine, HighLine;
  };
  for (const TCase& c : {TCase{0, 100, false, false}, TCase{20, 100, true, false}, TCase{0, 85, false, true}}) {
    SCOPED_TRACE(c.Low);
    TGraph g(vi_basic::bpLineFlowGraph, 60, 200);
    g.Painter.SetRange(0, 100, c.Low, c.High);
    const QImage img = g.Scene.Repainted();
    EXPECT_EQ(Count(img, kYellow) > 0, c.LowLine);
    EXPECT_EQ(Count(img, kRed) > 0, c.HighLine);
  }
}

TEST(BufferPainter, SweepingAtTheFirstPositionErasesTheOldestSegmentOfADisabledBufferToo) {
  std::vector<double> v(21, 50.0);
  v[0] = 0;
  v[1] = 100;
  CBufferPainter p;
  p.SetMode(vi_basic::bpSweepGraph);
  p.SetRange(0, 100, 0, 100);
  p.SetRect(0, 5, 100, 50);
  p.SetColors(0x00FF00, 0x000000, 0, 0, 0, 0);
  p.RegisterBuffer(v.data(), 20, kRed);
  p.CreateStructure();
  p.DisableBuffer(0);
  QImage img(110, 70, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  // The oldest segment as it stands on the screen, then the step at P = 1.
  vgr::SetGCInkColor(kRed);
  vgr::Line(0, 55, 5, 4);
  EXPECT_GT(Count(img, kRed), 0);
  p.AllPaint(0);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  EXPECT_EQ(Count(img, kRed), 0);
}

TEST(BufferPainter, AnEmptyRangeAndValuesThatAreNoNumbersPaintSafely) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const int mode : {vi_basic::bpFlowGraph, vi_basic::bpSweepGraph, vi_basic::bpLineFlowGraph}) {
    SCOPED_TRACE(mode);
    // max = min: background, grid and limit lines, no data lines.
    TGraph same(mode, 60, 200);
    same.Painter.SetRange(40, 40, 20, 85);
    QImage img = same.Scene.Repainted();
    EXPECT_EQ(Count(img, 0x00FF00), 0);
    EXPECT_GT(Count(img, 0x007F7F), 0) << "the grid is drawn";
    same.Push();
    same.Step();
    img = same.Scene.Picture();
    EXPECT_EQ(Count(img, 0x00FF00), 0);

    // Values that are no numbers lie at min; infinite and huge ones stay
    // off the graph.
    TGraph odd(mode, 60, 200);
    for (double& v : odd.A.Values) v = nan;
    odd.B.Values[10] = inf;
    odd.B.Values[11] = -1e300;
    odd.B.Values[12] = 1e300;
    img = odd.Scene.Repainted();
    const int bottom = 15 + 100;
    int greenOnBottom = 0;
    for (int x = 0; x < img.width(); ++x) greenOnBottom += (img.pixel(x, bottom) & 0xFFFFFF) == Q(0x00FF00);
    EXPECT_GT(greenOnBottom, 100);
    odd.Push();
    odd.A.Values.back() = nan;
    odd.Step();
  }
  // A range of no numbers at all.
  TGraph wild(vi_basic::bpFlowGraph, 60, 200);
  wild.Painter.SetRange(nan, inf, nan, -inf);
  const QImage img = wild.Scene.Repainted();
  EXPECT_EQ(Count(img, 0x00FF00), 0);
}

TEST(BufferPainter, OtherModesAndPaintersWithoutBuffersPaintLittle) {
  TPaintedScene scene(kWidth, kHeight);
  CBufferPainter p;
  p.SetOwner(&scene.Window);
  p.SetRect(10, 10, 200, 100);
  p.VGridLines = 4;
  scene.Window.OnPaint = [&] { p.AllPaint(1); };
  QImage img = scene.Repainted();
  EXPECT_GT(Count(img, vi_basic::kBufferPaperColor), 100 * 200);
  EXPECT_GT(Count(img, vi_basic::kBufferGridColor), 0);
  scene.Draw([&] { p.AllPaint(0); });  // without buffers a step paints whole, nothing scrolls
  p.SetMode(5);
  img = scene.Repainted();
  EXPECT_EQ(Count(img, vi_basic::kBufferPaperColor), 0);
}

}  // namespace
