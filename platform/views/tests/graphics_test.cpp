// Drawing through the graphics context: pixel rules of the primitives,
// write modes, patterns, clipping, and golden pictures of every primitive.
//
// Goldens live in tests/data/golden; QK_UPDATE_GOLDEN=1 writes them anew
// (then review the pictures before committing them).
#include "golden_files.h"
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <cstdlib>
#include <functional>
#include <limits>
#include <utility>
#include <vector>
#include <string>
#include <thread>

#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

constexpr vgr::TColor kWhite = 0xFFFFFF;
constexpr vgr::TColor kRed = vgr::MakeRGB(255, 0, 0);
constexpr vgr::TColor kBlue = vgr::MakeRGB(0, 0, 255);
constexpr vgr::TColor kGreen = vgr::MakeRGB(0, 128, 0);



// Draws into a fresh white image with a fresh context.
QImage Draw(int w, int h, const std::function<void(vgr::TGContext&)>& paint) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.Font = vgr::DefaultFont();
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  paint(gc);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  return img;
}

QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
QRgb Q(vgr::TColor c) { return qRgb(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)) & 0xFFFFFF; }

int Count(const QImage& img, vgr::TColor c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += Px(img, x, y) == Q(c);
  return n;
}

class Graphics : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Graphics, ColoursAreWindowsColourValues) {
  const vgr::TColor c = vgr::MakeRGB(0x12, 0x34, 0x56);
  EXPECT_EQ(0x563412u, c);
  EXPECT_EQ(0x12, vgr::GetRed(c));
  EXPECT_EQ(0x34, vgr::GetGreen(c));
  EXPECT_EQ(0x56, vgr::GetBlue(c));
  const QImage img = Draw(4, 4, [&](vgr::TGContext& gc) {
    gc.PaperColor = c;
    vgr::Rectangle(0, 0, 4, 4);
  });
  EXPECT_EQ(qRgb(0x12, 0x34, 0x56) & 0xFFFFFF, Px(img, 2, 2));
}

TEST_F(Graphics, RectanglesCoverExactlyTheirPixels) {
  const QImage img = Draw(20, 20, [](vgr::TGContext& gc) {
    gc.PaperColor = kRed;
    vgr::Rectangle(3, 4, 5, 6);
    gc.InkColor = kBlue;
    vgr::Frame(10, 10, 6, 6, 2);
    vgr::Rectangle(0, 0, 0, 5);  // empty: nothing
  });
  EXPECT_EQ(30, Count(img, kRed));
  EXPECT_EQ(Q(kRed), Px(img, 3, 4));
  EXPECT_EQ(Q(kRed), Px(img, 7, 9));
  EXPECT_EQ(Q(kWhite), Px(img, 8, 9));
  EXPECT_EQ(36 - 4, Count(img, kBlue));  // a frame 2 wide around a 2 x 2 hole
  EXPECT_EQ(Q(kWhite), Px(img, 12, 12));
}

TEST_F(Graphics, EachLineTakesTheInkOfTheContextItIsDrawnIn) {
  // Lines one after another, each changing one thing of the ink, in two
  // contexts taking turns.
  vgr::TGContext other;
  other.InkColor = kGreen;
  const QImage img = Draw(40, 40, [&](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    vgr::Line(0, 1, 39, 1);
    gc.InkColor = kBlue;
    vgr::Line(0, 3, 39, 3);
    gc.InkWidth = 3;
    vgr::Line(0, 7, 39, 7);
    gc.InkWidth = 1;
    gc.InkStyle = vgr::isDot;
    vgr::Line(0, 11, 39, 11);
    vgr::SetGContext(&other);
    vgr::Line(0, 13, 39, 13);
    vgr::SetGContext(&gc);
    gc.InkStyle = vgr::isSolid;
    vgr::Line(0, 15, 39, 15);
  });
  EXPECT_EQ(40, Count(img.copy(0, 1, 40, 1), kRed));
  EXPECT_EQ(40, Count(img.copy(0, 3, 40, 1), kBlue));
  EXPECT_EQ(120, Count(img.copy(0, 6, 40, 3), kBlue)) << "three pixels wide";
  const int dots = Count(img.copy(0, 11, 40, 1), kBlue);
  EXPECT_GT(dots, 0);
  EXPECT_LT(dots, 40) << "dotted";
  EXPECT_EQ(40, Count(img.copy(0, 13, 40, 1), kGreen)) << "the other context's ink";
  EXPECT_EQ(40, Count(img.copy(0, 15, 40, 1), kBlue)) << "solid again";
}

TEST_F(Graphics, ShapesOutsideTheClipDrawNothing) {
  QImage img(20, 20, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.PaperColor = kRed;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGCRect(&img, 5, 5, 5, 5, 10, 10);
  EXPECT_EQ(0, vgr::GetMinX());
  EXPECT_EQ(9, vgr::GetMaxX());
  vgr::Rectangle(-5, -5, 40, 40);
  vgr::Rectangle(30, 30, 5, 5);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  EXPECT_EQ(100, Count(img, kRed));
  EXPECT_EQ(Q(kWhite), Px(img, 4, 4));
  EXPECT_EQ(Q(kRed), Px(img, 5, 5));
}

// Coordinates from a damaged document can lie anywhere in 32 bits: every
// primitive draws what shows of such a shape (here: a rectangle reaching
// from far outside over the whole image), and nothing overflows on the way
// (the sanitizer build stops on a signed overflow).
TEST_F(Graphics, ShapesAtTheEndsOfTheCoordinateRangeDrawWhatShows) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kHalf = std::int32_t(1) << 30;  // -kHalf + kMax lies as far beyond the image
  const std::vector<std::pair<const char*, std::function<void()>>> covering = {
      {"Rectangle", [] { vgr::Rectangle(-kHalf, -kHalf, kMax, kMax); }},
      {"BoxFill", [] { vgr::BoxFill(-kHalf, -kHalf, kMax, kMax, true); }},
      {"FrameFill", [] { vgr::FrameFill(-kHalf, -kHalf, kMax, kMax, 3); }},
      {"ShadedFrameFill", [] { vgr::ShadedFrameFill(-kHalf, -kHalf, kMax, kMax, 3); }},
      {"BorderFrame", [] { vgr::BorderFrame(-kHalf, -kHalf, kMax, kMax, 4, vgr::bfFill); }},
      {"GradientRectangle", [] { vgr::GradientRectangle(-kHalf, 0, kMax, 20, kRed, kRed, false); }},
      {"EllipseFill", [] { vgr::EllipseFill(0, 0, kMax, kMax, false); }},
      {"PieFill", [] { vgr::PieFill(0, 20, kMax, kMax, kMax, 20, 0, kMin); }},
  };
  for (const auto& [name, paint] : covering) {
    const QImage img = Draw(20, 20, [&](vgr::TGContext& gc) {
      gc.PaperColor = kRed;
      paint();
    });
    EXPECT_EQ(Q(kRed), Px(img, 10, 10)) << name;
  }
  // Shapes wholly outside draw nothing, however far out they begin.
  const QImage img = Draw(20, 20, [](vgr::TGContext& gc) {
    gc.PaperColor = kRed;
    gc.InkColor = kRed;
    vgr::Rectangle(kMax - 5, kMax - 5, kMax, kMax);
    vgr::Frame(kMax - 2, 0, 100, 100, 255);
    vgr::ShadedFrame(0, kMax - 2, 100, 100, 255);
    vgr::EllipseFill(kMax, kMax, kMax, 1, true);
    vgr::Arc(kMin, kMin, 10, 10, kMax, kMax, kMin, kMin);
    const std::int32_t xs[] = {kMax, kMax - 1, kMax - 2}, ys[] = {kMax, kMin, 0};
    vgr::PolygonFill(3, kMax, xs, kMax, ys, true);
    vgr::PushClipRect(kMax - 1, kMax - 1, kMax, kMax);
    vgr::Rectangle(0, 0, 20, 20);
    vgr::PopClipRect();
  });
  EXPECT_EQ(0, Count(img, kRed));
}

TEST_F(Graphics, ANarrowedClipNestsAndIsGivenBack) {
  QImage img(30, 30, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  gc.PaperColor = kRed;
  vgr::SetGContext(&gc);
  vgr::PushClipRect(0, 0, 5, 5);  // without a device: nothing
  vgr::PopClipRect();
  vgr::InitDeviceGCRect(&img, 5, 5, 5, 5, 20, 20);
  vgr::Rectangle(0, 0, 1, 1);  // a painter of the wider clip exists already
  vgr::PushClipRect(2, 3, 10, 4);
  EXPECT_EQ(2, vgr::GetMinX());
  EXPECT_EQ(3, vgr::GetMinY());
  EXPECT_EQ(11, vgr::GetMaxX());
  EXPECT_EQ(6, vgr::GetMaxY());
  vgr::PushClipRect(-10, -10, 14, 40);  // narrows further, never widens
  EXPECT_EQ(2, vgr::GetMinX());
  EXPECT_EQ(3, vgr::GetMaxX());
  vgr::Rectangle(-5, -5, 40, 40);
  EXPECT_EQ(1 + 2 * 4, Count(img, kRed));
  vgr::PopClipRect();
  gc.PaperColor = kBlue;
  vgr::Rectangle(-5, -5, 40, 40);
  EXPECT_EQ(10 * 4, Count(img, kBlue));
  vgr::PopClipRect();
  vgr::PopClipRect();  // one too many: the device's clip stays
  EXPECT_EQ(0, vgr::GetMinX());
  EXPECT_EQ(19, vgr::GetMaxX());
  gc.PaperColor = kGreen;
  vgr::Rectangle(0, 0, 40, 1);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  EXPECT_EQ(20, Count(img, kGreen));
  EXPECT_EQ(Q(kWhite), Px(img, 4, 5));
}

TEST_F(Graphics, EllipseSpansItsHalfAxesAndACircleIsAnEqualEllipse) {
  // Outline: the extreme pixels sit rx and ry away from the centre.
  const QImage outline = Draw(60, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    vgr::Ellipse(30, 20, 20, 10);
  });
  EXPECT_EQ(Q(kRed), Px(outline, 10, 20));
  EXPECT_EQ(Q(kRed), Px(outline, 50, 20));
  EXPECT_EQ(Q(kRed), Px(outline, 30, 10));
  EXPECT_EQ(Q(kRed), Px(outline, 30, 30));
  EXPECT_EQ(Q(kWhite), Px(outline, 30, 20));
  EXPECT_EQ(Q(kWhite), Px(outline, 30, 8));
  // Filled without outline: paper inside, no ink anywhere.
  const QImage filled = Draw(60, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    gc.PaperColor = kBlue;
    vgr::EllipseFill(30, 20, 20, 10, false);
  });
  EXPECT_EQ(Q(kBlue), Px(filled, 30, 20));
  EXPECT_EQ(0, Count(filled, kRed));
  EXPECT_EQ(Q(kWhite), Px(filled, 5, 20));
  const auto circle = [](bool asEllipse) {
    return Draw(30, 30, [asEllipse](vgr::TGContext& gc) {
      gc.PaperColor = kBlue;
      if (asEllipse) vgr::EllipseFill(15, 15, 9, 9, true);
      else vgr::CircleFill(15, 15, 9, true);
    });
  };
  EXPECT_TRUE(vtest::SameImage(circle(true), circle(false)));
}

TEST_F(Graphics, RoundedBoxesCutTheirCornersAndPiesFillWithoutOutline) {
  // Outline only: the edges' middles in ink, the corners and inside left.
  const QImage outline = Draw(50, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    vgr::RoundedBox(5, 5, 40, 30, 8);
  });
  EXPECT_EQ(Q(kRed), Px(outline, 25, 5));
  EXPECT_EQ(Q(kRed), Px(outline, 25, 34));
  EXPECT_EQ(Q(kRed), Px(outline, 5, 20));
  EXPECT_EQ(Q(kRed), Px(outline, 44, 20));
  EXPECT_EQ(Q(kWhite), Px(outline, 5, 5));
  EXPECT_EQ(Q(kWhite), Px(outline, 44, 34));
  EXPECT_EQ(Q(kWhite), Px(outline, 25, 20));
  // Filled without outline: paper inside, no ink; a radius beyond half the
  // smaller side is half of it.
  const QImage filled = Draw(50, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    gc.PaperColor = kBlue;
    vgr::RoundedBoxFill(5, 5, 40, 30, 100, false);
  });
  EXPECT_EQ(Q(kBlue), Px(filled, 25, 20));
  EXPECT_EQ(Q(kBlue), Px(filled, 25, 6));
  EXPECT_EQ(Q(kWhite), Px(filled, 7, 7));
  EXPECT_EQ(0, Count(filled, kRed));
  const QImage pie = Draw(40, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    gc.PaperColor = kBlue;
    vgr::PieFill(20, 20, 12, 12, 32, 20, 20, 8, false);
  });
  EXPECT_EQ(0, Count(pie, kRed));
  EXPECT_EQ(Q(kBlue), Px(pie, 26, 14));  // upper right: from the right ray up to the top
  EXPECT_EQ(Q(kWhite), Px(pie, 14, 26));
}

TEST_F(Graphics, RingsFillBetweenTheirEllipsesAndPolygonsClose) {
  const auto ring = [](bool fill, bool outline) {
    return Draw(60, 40, [=](vgr::TGContext& gc) {
      gc.InkColor = kRed;
      gc.PaperColor = kBlue;
      gc.PaperMode = vgr::pmSolid;
      if (fill)
        vgr::RingFill(30, 20, 25, 15, 10, 6, outline);
      else
        vgr::Ring(30, 20, 25, 15, 10, 6);
    });
  };
  const QImage outline = ring(false, true);
  EXPECT_EQ(Q(kRed), Px(outline, 5, 20));   // the outer ellipse
  EXPECT_EQ(Q(kRed), Px(outline, 20, 20));  // the inner one
  EXPECT_EQ(Q(kWhite), Px(outline, 12, 20));
  EXPECT_EQ(Q(kWhite), Px(outline, 30, 20));
  const QImage filled = ring(true, false);
  EXPECT_EQ(Q(kBlue), Px(filled, 12, 20));  // between the ellipses
  EXPECT_EQ(Q(kWhite), Px(filled, 30, 20));  // the hole
  EXPECT_EQ(Q(kWhite), Px(filled, 2, 2));
  EXPECT_EQ(0, Count(filled, kRed));
  const QImage both = ring(true, true);
  EXPECT_EQ(Q(kRed), Px(both, 20, 20));
  EXPECT_EQ(Q(kBlue), Px(both, 12, 20));
  // Either ellipse may be the larger; a negative half-axis draws nothing.
  const QImage swapped = Draw(60, 40, [](vgr::TGContext& gc) {
    gc.PaperColor = kBlue;
    gc.PaperMode = vgr::pmSolid;
    vgr::RingFill(30, 20, 10, 6, 25, 15, false);
  });
  EXPECT_TRUE(vtest::SameImage(swapped, filled));
  const QImage none = Draw(60, 40, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    vgr::Ring(30, 20, 25, 15, -1, 6);
    vgr::RingFill(30, 20, 25, 15, 10, -6, true);
  });
  EXPECT_EQ(0, Count(none, kRed));

  const std::int32_t xs[] = {5, 50, 5}, ys[] = {5, 5, 30};
  const QImage triangle = Draw(60, 40, [&](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    gc.PaperColor = kBlue;
    vgr::Polygon(3, 2, xs, 1, ys);
  });
  EXPECT_EQ(Q(kRed), Px(triangle, 30, 6));  // the first edge, moved by (2, 1)
  EXPECT_EQ(Q(kRed), Px(triangle, 7, 20));  // the closing edge back to the start
  EXPECT_EQ(Q(kWhite), Px(triangle, 15, 12));
  EXPECT_EQ(0, Count(triangle, kBlue));
  ExpectGolden("ring_polygon", Draw(130, 40, [&](vgr::TGContext& gc) {
                 gc.InkColor = kRed;
                 gc.PaperColor = kBlue;
                 gc.PaperFColor = kGreen;
                 gc.Pattern = vgr::GetStockPattern(3);
                 vgr::RingFill(30, 20, 25, 15, 10, 6, true);
                 gc.InkStyle = vgr::isDash;
                 vgr::Polygon(3, 64, xs, 1, ys);
               }));
}

TEST_F(Graphics, AnOffsetOriginMovesWhatIsDrawnAfterIt) {
  const QImage img = Draw(40, 30, [](vgr::TGContext& gc) {
    gc.PaperColor = kBlue;
    gc.PaperMode = vgr::pmSolid;
    vgr::Rectangle(2, 2, 3, 3);
    vgr::OffsetDeviceOrigin(20, 10);
    gc.PaperColor = kRed;
    vgr::Rectangle(2, 2, 3, 3);
    vgr::OffsetDeviceOrigin(-20, -10);
    gc.PaperColor = kGreen;
    vgr::Rectangle(10, 2, 2, 2);
  });
  EXPECT_EQ(Q(kBlue), Px(img, 3, 3));
  EXPECT_EQ(Q(kRed), Px(img, 23, 13));
  EXPECT_EQ(Q(kGreen), Px(img, 10, 2));
  EXPECT_EQ(9, Count(img, kRed));
  vgr::OffsetDeviceOrigin(5, 5);  // without a device: nothing
}

TEST_F(Graphics, BezierCurvesPassTheirEndsAndBendTowardsTheirControlPoints) {
  // Control points on the ends: a straight line.
  const QImage straight = Draw(60, 20, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    vgr::Bezier(5, 10, 5, 10, 55, 10, 55, 10);
  });
  EXPECT_EQ(Q(kRed), Px(straight, 5, 10));
  EXPECT_EQ(Q(kRed), Px(straight, 30, 10));
  EXPECT_EQ(Q(kRed), Px(straight, 55, 10));
  EXPECT_EQ(Count(straight, kRed), Count(Draw(60, 20, [](vgr::TGContext& gc) {
              gc.InkColor = kRed;
              vgr::Line(5, 10, 55, 10);
            }), kRed));
  // Both control points above: the middle of the curve lies 3/4 of the way up.
  const QImage bent = Draw(60, 50, [](vgr::TGContext& gc) {
    gc.InkColor = kRed;
    const std::int32_t xs[] = {0, 0, 50, 50, 50, 50, 50}, ys[] = {0, -40, -40, 0, 0, 0, 0};
    vgr::PolyBezier(4, 5, xs, 45, ys);
    vgr::PolyBezier(5, 5, xs, 45, ys);  // not 3k + 1 points: nothing
  });
  EXPECT_EQ(Q(kRed), Px(bent, 30, 15));
  EXPECT_EQ(Q(kWhite), Px(bent, 30, 44));
  EXPECT_EQ(Q(kRed), Px(bent, 5, 45));
}

TEST_F(Graphics, ExclusiveOrTwiceRestoresThePicture) {
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) & 0xFF));
  const QImage before = img.copy();
  vgr::TGContext gc;
  gc.WriteMode = vgr::wmXor;
  gc.InkColor = kRed;
  gc.PaperColor = kBlue;
  vgr::SetGContext(&gc);
  const std::int32_t xs[] = {5, 40, 20}, ys[] = {5, 10, 40};
  const auto figure = [&] {
    vgr::Rectangle(2, 2, 20, 10);
    vgr::Line(0, 47, 63, 0);
    vgr::Frame(30, 20, 20, 20, 3);
    vgr::CircleFill(40, 30, 7, true);
    vgr::PolygonFill(3, 0, xs, 0, ys, true);
  };
  vgr::InitDeviceGC(&img);
  figure();
  vgr::ReleaseResources();
  EXPECT_FALSE(vtest::SameImage(img, before));
  figure();
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  EXPECT_TRUE(vtest::SameImage(img, before));
}

// An exclusive-or box is its outline alone, solid or dashed in the ink's
// style; drawn twice it leaves the picture as it was.
TEST_F(Graphics, ExclusiveOrBoxesAreOutlinesThatDrawingTwiceRemoves) {
  for (const std::uint32_t style : {vgr::isSolid, vgr::isDash}) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    const QImage before = img.copy();
    vgr::TGContext gc;
    gc.WriteMode = vgr::wmXor;
    gc.InkColor = 0xFFFFFF;
    gc.InkStyle = style;
    gc.PaperColor = 0xFFFFFF;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&img);
    vgr::Box(5, 5, 30, 20);
    vgr::ReleaseResources();
    const QImage once = img.copy();
    vgr::Box(5, 5, 30, 20);
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    EXPECT_TRUE(vtest::SameImage(img, before)) << style;
    const QRgb inverted = qRgb(245, 55, 225);
    EXPECT_EQ(once.pixel(20, 15), before.pixel(20, 15)) << style;  // inside: untouched
    EXPECT_EQ(once.pixel(36, 15), before.pixel(36, 15)) << style;  // outside
    int changedOnTop = 0, changedOnLeft = 0;
    for (int x = 5; x < 35; ++x) changedOnTop += once.pixel(x, 5) == inverted;
    for (int y = 5; y < 25; ++y) changedOnLeft += once.pixel(5, y) == inverted;
    if (style == vgr::isSolid) {
      EXPECT_EQ(changedOnTop, 30);
      EXPECT_EQ(changedOnLeft, 20);
      EXPECT_EQ(once.pixel(34, 24), inverted);  // the far corner
    } else {
      EXPECT_GT(changedOnTop, 0);
      EXPECT_LT(changedOnTop, 30);
    }
  }
}

TEST_F(Graphics, PatternsLeaveOrPaintTheirClearBitsByWriteMode) {
  // Paper mode 0 fills with the pattern: mode 0 leaves the clear bits as
  // they were, mode 4 paints them in the paper colour.
  for (const std::uint32_t mode : {vgr::wmCopy, vgr::wmPaint}) {
    const QImage img = Draw(16, 16, [&](vgr::TGContext& gc) {
      gc.WriteMode = mode;
      gc.PaperMode = vgr::pmPattern;
      gc.Pattern = vgr::GetStockPattern(vgr::spDotted);
      gc.PaperColor = kBlue;
      gc.PaperFColor = kRed;
      vgr::Rectangle(0, 0, 16, 16);
    });
    EXPECT_EQ(64, Count(img, kRed)) << mode;
    EXPECT_EQ(mode == vgr::wmCopy ? 0 : 192, Count(img, kBlue)) << mode;
  }
  // Unknown stock numbers give the solid pattern.
  const vgr::TPattern& p = vgr::GetStockPattern(999);
  for (std::uint8_t row : p.Rows) EXPECT_EQ(0xFF, row);
  // Number 22 is a hatch: some bits set and some clear in every row.
  for (std::uint8_t row : vgr::GetStockPattern(vgr::spHatch).Rows) {
    EXPECT_NE(0, row);
    EXPECT_NE(0xFF, row & 0x7F);
  }
}

TEST_F(Graphics, BorderFramesAreRaisedOrSunkenAndFillByStyle) {
  // A negative width or style bit 3 (13 = 8 + fill) sinks the frame.
  struct Case {
    std::int32_t width;
    std::uint32_t style;
    bool raised;
  };
  for (const Case c : {Case{2, 5, true}, Case{-2, 5, false}, Case{2, 13, false}, Case{-2, 13, false}}) {
    const QImage img = Draw(10, 10, [&](vgr::TGContext& gc) {
      gc.TShadow = kWhite - 1;
      gc.BShadow = kRed;
      gc.TShadowAlt = kGreen;
      gc.BShadowAlt = kBlue;
      gc.PaperColor = 0x777777;
      vgr::BorderFrame(0, 0, 10, 10, c.width, c.style);
    });
    EXPECT_EQ(c.raised ? Q(kWhite - 1) : Q(kRed), Px(img, 0, 0)) << c.width << " " << c.style;
    EXPECT_EQ(c.raised ? Q(kRed) : Q(kWhite - 1), Px(img, 9, 9)) << c.width << " " << c.style;
    EXPECT_EQ(c.raised ? Q(kGreen) : Q(kBlue), Px(img, 1, 1)) << c.width << " " << c.style;
    EXPECT_EQ(Q(0x777777), Px(img, 5, 5));
  }
  const QImage unfilled = Draw(10, 10, [](vgr::TGContext& gc) {
    gc.PaperColor = 0x777777;
    vgr::BorderFrame(0, 0, 10, 10, 2, 1);
  });
  EXPECT_EQ(Q(kWhite), Px(unfilled, 5, 5));
}

TEST_F(Graphics, GradientRunsFromOneColourToTheOther) {
  const QImage img = Draw(11, 3, [](vgr::TGContext&) { vgr::GradientRectangle(0, 0, 11, 3, 0, 0xFFFFFF, false); });
  EXPECT_EQ(0u, Px(img, 0, 1));
  EXPECT_EQ(0xFFFFFFu, Px(img, 10, 1));
  for (int x = 1; x < 11; ++x) EXPECT_GT(qRed(img.pixel(x, 1)), qRed(img.pixel(x - 1, 1)));
}

// Every primitive once, in the given write mode, over a striped background
// so that exclusive-or shows.
QImage AllPrimitives(std::uint32_t mode) {
  QImage img(160, 120, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, ((x / 8 + y / 8) & 1) ? qRgb(230, 230, 200) : qRgb(255, 255, 255));
  vgr::TGContext gc;
  gc.Font = vgr::DefaultFont();
  gc.WriteMode = mode;
  gc.InkColor = vgr::MakeRGB(0, 0, 160);
  gc.PaperColor = vgr::MakeRGB(200, 60, 60);
  gc.PaperFColor = vgr::MakeRGB(20, 120, 20);
  gc.TShadow = 0xFFFFFF;
  gc.BShadow = 0x404040;
  vgr::UpdateShadowAltColors(&gc);
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  vgr::Rectangle(4, 4, 30, 16);
  vgr::Box(40, 4, 30, 16);
  vgr::Line(76, 4, 110, 20);
  gc.InkStyle = vgr::isDash;
  vgr::Line(76, 12, 110, 28);
  gc.InkStyle = vgr::isSolid;
  vgr::Frame(116, 4, 30, 16, 2);
  vgr::FrameFill(4, 26, 30, 16, 3);
  vgr::ShadedFrame(40, 26, 30, 16, 2);
  vgr::ShadedFrameFill(76, 30, 30, 16, 1);
  vgr::BorderFrame(116, 26, 30, 16, 2, 5);
  vgr::BorderFrame(4, 48, 30, 16, -2, 5);
  vgr::GradientRectangle(40, 48, 30, 16, vgr::MakeRGB(255, 0, 0), vgr::MakeRGB(0, 0, 255), false);
  const std::int32_t xs[] = {0, 30, 15}, ys[] = {0, 4, 16};
  vgr::PolygonFill(3, 76, xs, 50, ys, true);
  vgr::Circle(131, 56, 8);
  vgr::CircleFill(20, 90, 10, true);
  vgr::Arc(50, 90, 12, 8, 62, 90, 50, 78);
  vgr::Pie(80, 90, 12, 12, 92, 90, 80, 78);
  vgr::PieFill(110, 90, 12, 12, 110, 78, 122, 90);
  gc.PaperMode = vgr::pmPattern;
  gc.Pattern = vgr::GetStockPattern(vgr::spDiagCross);
  vgr::Rectangle(130, 76, 24, 24);
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  return img;
}

TEST_F(Graphics, PrimitivesMatchTheirGoldensInEachWriteMode) {
  for (const std::uint32_t mode : {vgr::wmCopy, vgr::wmXor, vgr::wmPaint})
    ExpectGolden("primitives_mode" + std::to_string(mode), AllPrimitives(mode));
}

TEST_F(Graphics, StockPatternsMatchTheirGoldens) {
  for (const std::uint32_t paperMode : {vgr::pmPattern, vgr::pmSolid}) {
    const QImage img = Draw(12 * vgr::spStockPatternCount, 12, [&](vgr::TGContext& gc) {
      gc.PaperMode = paperMode;
      gc.PaperColor = vgr::MakeRGB(255, 255, 160);
      gc.PaperFColor = vgr::MakeRGB(0, 0, 128);
      for (std::uint32_t i = 0; i < vgr::spStockPatternCount; ++i) {
        gc.Pattern = vgr::GetStockPattern(i);
        vgr::Rectangle(static_cast<std::int32_t>(i) * 12, 0, 11, 12);
      }
    });
    ExpectGolden("patterns_paper" + std::to_string(paperMode), img);
  }
}

TEST_F(Graphics, PngFilesAreTheSameOnEveryRun) {
  const std::string a = ::testing::TempDir() + "/views_run_a.png", b = ::testing::TempDir() + "/views_run_b.png";
  ASSERT_TRUE(vtest::SavePng(AllPrimitives(vgr::wmPaint), a));
  ASSERT_TRUE(vtest::SavePng(AllPrimitives(vgr::wmPaint), b));
  QFile fa(QString::fromStdString(a)), fb(QString::fromStdString(b));
  ASSERT_TRUE(fa.open(QIODevice::ReadOnly));
  ASSERT_TRUE(fb.open(QIODevice::ReadOnly));
  const QByteArray da = fa.readAll(), db = fb.readAll();
  EXPECT_GT(da.size(), 0);
  EXPECT_EQ(da, db);
}

TEST_F(Graphics, ScreenIsFixed) {
  EXPECT_EQ(1280, vgr::GetWidth());
  EXPECT_EQ(1024, vgr::GetDepth());
  EXPECT_EQ(96, vgr::GetResolution());
  std::int32_t x = -1, y = -1, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  EXPECT_EQ(0, x);
  EXPECT_EQ(1280, w);
  EXPECT_LT(h, 1024);
}

TEST_F(Graphics, DraggingFullWindowsIsOnUntilSetOff) {
  EXPECT_TRUE(vcore::GetDragFullWindows());
  vcore::SetDragFullWindows(false);
  EXPECT_FALSE(vcore::GetDragFullWindows());
  vcore::SetDragFullWindows(true);
  EXPECT_TRUE(vcore::GetDragFullWindows());
}

// An own cursor from its masks: the same masks give the same handle, the
// picture follows the masks' four pixel kinds, and a stock cursor set
// afterwards replaces it.
TEST_F(Graphics, OwnCursorsFromAndAndXorMasks) {
  vgr::TMouseMasks m{};
  for (std::uint32_t r = 0; r < vgr::kMouseMaskRows; ++r) m.And[r] = 0xFFFF;
  m.And[0] = 0x3FFF;  // row 0: black, black, then clear
  m.Xor[0] = 0x4000;  // the second pixel white
  m.Xor[1] = 0x8000;  // row 1: an inverted first pixel (shown black)
  m.HotX = 7;
  m.HotY = 3;
  const std::uint64_t changes = vgr::MouseChanges();
  const std::uint32_t h = vgr::SetMouse(m);
  EXPECT_GT(vgr::MouseChanges(), changes);
  EXPECT_GE(h, 0x10000u);
  EXPECT_EQ(h, vgr::GetMouseHandle());
  EXPECT_EQ(vgr::smOwnMouse, vgr::GetStockMouse());
  std::int32_t hx = 0, hy = 0;
  const QImage img = vgr::OwnMouseImage(h, &hx, &hy);
  ASSERT_EQ(QSize(16, 16), img.size());
  EXPECT_EQ(7, hx);
  EXPECT_EQ(3, hy);
  EXPECT_EQ(qRgba(0, 0, 0, 255), img.pixel(0, 0));
  EXPECT_EQ(qRgba(255, 255, 255, 255), img.pixel(1, 0));
  EXPECT_EQ(0, qAlpha(img.pixel(2, 0)));
  EXPECT_EQ(qRgba(0, 0, 0, 255), img.pixel(0, 1));
  EXPECT_EQ(0, qAlpha(img.pixel(1, 1)));
  // The same masks: the same handle; another hot spot: another cursor.
  EXPECT_EQ(h, vgr::SetMouse(m));
  m.HotX = 0;
  const std::uint32_t other = vgr::SetMouse(m);
  EXPECT_NE(h, other);
  EXPECT_TRUE(vgr::OwnMouseImage(vgr::smArrow).isNull());
  vgr::SetStockMouse(vgr::smBusy);
  EXPECT_EQ(vgr::smBusy, vgr::GetMouseHandle());
  EXPECT_EQ(vgr::smBusy, vgr::GetStockMouse());
  vgr::SetStockMouse(vgr::smArrow);
}

TEST_F(Graphics, CursorsKeepTheirStateHeadless) {
  vgr::SetStockMouse(vgr::smHand);
  EXPECT_EQ(vgr::smHand, vgr::GetStockMouse());
  vgr::SetStockMouse(77);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  // The grips and the selection frame's handles (13 to 21) follow the
  // numbers in a row; a number past them names none.
  vgr::SetStockMouse(vgr::smColumnWidth);
  EXPECT_EQ(vgr::smColumnWidth, vgr::GetStockMouse());
  vgr::SetStockMouse(vgr::smRowHeight);
  EXPECT_EQ(vgr::smRowHeight, vgr::GetStockMouse());
  vgr::SetStockMouse(vgr::smSizeGrip);
  EXPECT_EQ(17u, vgr::GetStockMouse());
  vgr::SetStockMouse(15);
  EXPECT_EQ(vgr::smHandleTopRight, vgr::GetStockMouse());
  vgr::SetStockMouse(24);
  EXPECT_EQ(vgr::smArrow, vgr::GetStockMouse());
  vgr::HideMouse();
  vgr::HideMouse();
  vgr::ShowMouse();
  EXPECT_FALSE(vgr::MouseShown());
  vgr::ShowMouse();
  EXPECT_TRUE(vgr::MouseShown());
}

// A worker shows the wait cursor while the GUI thread changes and reads
// the cursor: every change is counted and every read names a cursor that
// was set.
TEST_F(Graphics, CursorsSetFromTwoThreadsAreEachCounted) {
  constexpr int kChanges = 100000;
  vgr::TMouseMasks masks{};
  masks.HotX = 2;
  const std::uint32_t own = vgr::SetMouse(masks);
  const std::uint64_t before = vgr::MouseChanges();
  std::thread worker([&] {
    for (int i = 0; i < kChanges; ++i) vgr::SetStockMouse(i % 2 ? vgr::smBusy : vgr::smArrow);
  });
  int strange = 0;
  for (int i = 0; i < kChanges; ++i) {
    vgr::SetStockMouse(vgr::smHand);
    const std::uint32_t shown = vgr::GetMouseHandle();
    if (shown != vgr::smBusy && shown != vgr::smArrow && shown != vgr::smHand && shown != own) ++strange;
  }
  worker.join();
  EXPECT_EQ(0, strange);
  EXPECT_EQ(before + 2 * kChanges, vgr::MouseChanges());
  vgr::SetStockMouse(vgr::smArrow);
}

// A polyline sets the pixels of its segments drawn one by one, in every
// direction, for steep, flat and single-pixel steps, in each write mode.
TEST_F(Graphics, APolylineIsItsSegmentsDrawnByLine) {
  const std::int32_t xs[] = {2, 9, 15, 15, 30, 31, 31, 20, 3, 3, 40};
  const std::int32_t ys[] = {30, 2, 28, 28, 5, 33, 6, 6, 18, 19, 19};
  constexpr std::uint32_t n = sizeof xs / sizeof xs[0];
  for (const std::uint32_t mode : {vgr::wmCopy, vgr::wmPaint}) {
    SCOPED_TRACE(mode);
    const QImage segments = Draw(44, 36, [&](vgr::TGContext& gc) {
      gc.WriteMode = mode;
      gc.InkColor = kGreen;
      for (std::uint32_t i = 1; i < n; ++i) vgr::Line(xs[i - 1], ys[i - 1], xs[i], ys[i]);
    });
    const QImage poly = Draw(44, 36, [&](vgr::TGContext& gc) {
      gc.WriteMode = mode;
      gc.InkColor = kGreen;
      vgr::PolyLine(n, xs, ys);
      vgr::PolyLine(1, xs, ys);  // a single point draws nothing
    });
    EXPECT_GT(Count(poly, kGreen), 100);
    EXPECT_TRUE(vtest::SameImage(segments, poly));
  }
}

}  // namespace
