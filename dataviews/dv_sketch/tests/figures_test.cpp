// The figures beyond lines and boxes: arcs and sectors (new ends, snapping,
// the sweep of hits), shadowed frames and rounded rectangles (thickness and
// radius, their handles and hits), point lists (limits of the count,
// insertion and deletion, n-gon vertices, the even-odd hit), Bezier curves
// (their making, the anchors' flags, the limits of the count), groups
// (counts, the turned kinds, resizing, flipping, nesting and its depth
// limit, the draw-instrument export), texts (anchors, the caret and typing,
// fonts of the older file, the measured record), icons (their bytes, sizes that lie,
// copies), and every kind's record size.
#include <gtest/gtest.h>

#include <QImage>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "dv_sketch/draw_obj.h"
#include "qk/cp1250.h"
#include "dv_sketch/draw_pro.h"
#include "views/vgr.h"
#include "views/vicon_format.h"
#include "views/vstream.h"
#include "sketch_objects.h"
#include "views/vtest.h"

namespace draw_obj {
namespace {

using sketch_test::B;
using sketch_test::Make;
using sketch_test::Owned;
using TPoint = CPointListObject::TPoint;
constexpr std::uint32_t kW = 1000, kH = 1000;

std::vector<std::uint8_t> Written(CDrawingObject& o, std::uint8_t format, bool* ok = nullptr) {
  vstream::CMemoryStream s;
  const bool good = o.Write(s, format);
  if (ok != nullptr) *ok = good;
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

// Reads a record written with its kind byte the way the document reads it.
Owned ReadBack(const std::vector<std::uint8_t>& bytes, std::uint8_t format = rfNative) {
  vstream::CMemoryStream s;
  s.WrBin(static_cast<std::uint32_t>(bytes.size()), bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  s.Seek(0);
  std::uint8_t kind = 0;
  s.RdBin(1, &kind, 1);
  Owned o(CreateObject(kind));
  if (!o) return o;
  o->State |= stBeingRead;
  if (!o->Read(s, format) || s.GetPos() != s.Size()) return Owned();
  o->ApplyRelative(kW, kH);
  o->State &= static_cast<std::uint8_t>(~stBeingRead);
  return o;
}

class Figures : public ::testing::Test {
 protected:
  void SetUp() override { draw_pro::Init_(); }
};

// --- Arcs and sectors ---------------------------------------------------------

double OnEllipse(const CArcObject& a, std::uint32_t x, std::uint32_t y) {
  const double rx = a.Width / 2, ry = a.Height / 2;
  const double dx = static_cast<std::int32_t>(x - (a.X + a.Width / 2)) / rx;
  const double dy = static_cast<std::int32_t>(y - (a.Y + a.Height / 2)) / ry;
  return dx * dx + dy * dy;
}

TEST_F(Figures, NewArcEndsAtThreeQuartersSnapOntoTheEllipseAlongTheirRays) {
  Owned h;
  auto* a = Make<CArcObject>(h, kArc);
  a->SetFromPoints(B(0), B(0), B(400), B(200));
  ASSERT_EQ(a->Width, 401u);
  ASSERT_EQ(a->Height, 201u);
  EXPECT_EQ(a->StartX, B(300));
  EXPECT_EQ(a->StartY, B(50));
  EXPECT_EQ(a->EndX, B(300));
  EXPECT_EQ(a->EndY, B(150));
  a->UpdateRelative(kW, kH);
  EXPECT_NEAR(OnEllipse(*a, a->StartX, a->StartY), 1.0, 0.03);
  EXPECT_NEAR(OnEllipse(*a, a->EndX, a->EndY), 1.0, 0.03);
  // Along the ray from the centre (200, 100) through (300, 50): dy = -dx / 2.
  const auto dx = static_cast<std::int32_t>(a->StartX - B(200)), dy = static_cast<std::int32_t>(a->StartY - B(100));
  EXPECT_GT(dx, 100);
  EXPECT_NEAR(dy, -dx / 2.0, 1.0);

  // A drag of an end leaves it off the ellipse until the fractions are made.
  ASSERT_TRUE(a->HitHandle(a->EndX + 1, a->EndY - 2));
  EXPECT_EQ(a->Handle, hOwnSecond);
  a->DragHandle(B(210), B(120));
  EXPECT_EQ(a->EndX, B(210));
  EXPECT_EQ(a->EndY, B(120));
  a->UpdateRelative(kW, kH);
  EXPECT_NEAR(OnEllipse(*a, a->EndX, a->EndY), 1.0, 0.03);

  // A box drag keeps the ends' fractions of the box, not their places.
  const float fx = a->RelStartX, fy = a->RelStartY;
  a->Handle = hBottomRight;
  a->DragHandle(B(800), B(402));
  EXPECT_GT(a->Width, 790u);
  EXPECT_EQ(a->RelStartX, fx);
  EXPECT_EQ(a->StartX, a->X + static_cast<std::uint32_t>(std::lround(a->Width * fx)));
  EXPECT_EQ(a->StartY, a->Y + static_cast<std::uint32_t>(std::lround(a->Height * fy)));
}

TEST_F(Figures, QuadrantsAndTheirOrderFollowTheDrawingDirection) {
  const std::uint32_t c = B(0);
  const struct {
    std::int64_t x, y;
    std::uint8_t q;
  } quadrants[] = {{5, 5, 1}, {-5, 5, 2}, {5, -5, 3}, {-5, -5, 4}, {0, 5, 1}, {5, 0, 1}, {-5, 0, 2}, {0, -5, 3}};
  for (const auto& t : quadrants) EXPECT_EQ(Quadrant(c, c, B(t.x), B(t.y)), t.q) << t.x << "," << t.y;
  // Counter-clockwise on the screen (y down): lower right runs from the
  // bottom to the right, upper right from the right to the top, and so on.
  const struct {
    std::int64_t ax, ay, bx, by;
    bool beyond;
  } orders[] = {{2, 9, 9, 2, true},   {9, 2, 2, 9, false},  {9, -2, 2, -9, true}, {2, -9, 9, -2, false},
                {-2, -9, -9, -2, true}, {-9, 2, -2, 9, true}, {-2, 9, -9, 2, false}, {2, 9, -2, 9, false},
                {3, 3, 3, 3, true}};
  for (const auto& t : orders)
    EXPECT_EQ(QuadrantOrder(c, c, B(t.ax), B(t.ay), B(t.bx), B(t.by)), t.beyond) << t.ax << "," << t.ay;
}

// A sector of the circle of radius 100 about the origin from the ray
// through start to the ray through end.
Owned Sector(std::uint8_t kind, std::uint8_t fill, std::int64_t sx, std::int64_t sy, std::int64_t ex, std::int64_t ey) {
  Owned h(CreateObject(kind));
  auto* a = static_cast<CArcObject*>(h.get());
  a->X = a->Y = B(-100);
  a->Width = a->Height = 200;
  a->FillOn = fill;
  a->OutlineOn = 1;
  a->Attributes.LineWidth = 1;
  a->StartX = B(sx), a->StartY = B(sy), a->EndX = B(ex), a->EndY = B(ey);
  a->UpdateRelative(kW, kH);
  return h;
}

TEST_F(Figures, SectorsAreHitInsideTheirSweepOnlyAndArcsOnlyOnTheCurve) {
  // The upper right quarter: from the right ray to the top ray.
  const struct {
    std::uint8_t kind, fill;
    std::int64_t x, y;
    bool hit;
  } cases[] = {
      {kSector, 1, 40, -40, true},   {kSector, 1, -40, 40, false}, {kSector, 1, -40, -40, false},
      {kSector, 1, 60, 0, true},     {kSector, 0, 40, -40, false}, {kSector, 0, 71, -71, true},
      {kArc, 1, 40, -40, false},     {kArc, 1, 71, -71, true},     {kArc, 1, -71, 71, false},
      {kArc, 1, 71, 71, false},      {kSector, 1, 150, -150, false},
  };
  for (const auto& c : cases) {
    Owned o = Sector(c.kind, c.fill, 100, 0, 0, -100);
    EXPECT_EQ(o->HitTest(B(c.x), B(c.y)), c.hit) << int(c.kind) << " " << c.x << "," << c.y;
  }
  // Both ends in the upper right quadrant: a short sweep inside it when the
  // end lies beyond the start, else the long way round.
  Owned shortSweep = Sector(kSector, 1, 90, -30, 30, -90);
  EXPECT_TRUE(shortSweep->HitTest(B(40), B(-40)));
  EXPECT_FALSE(shortSweep->HitTest(B(-40), B(40)));
  EXPECT_FALSE(shortSweep->HitTest(B(60), B(-5)));
  Owned longSweep = Sector(kSector, 1, 30, -90, 90, -30);
  EXPECT_FALSE(longSweep->HitTest(B(40), B(-40)));
  EXPECT_TRUE(longSweep->HitTest(B(-40), B(40)));
  EXPECT_TRUE(longSweep->HitTest(B(60), B(-5)));
  // Walking 1, 3, 4, 2 from a start in the lower left to an end in the
  // upper right passes the lower right.
  Owned walk = Sector(kSector, 1, -50, 86, 86, -50);
  EXPECT_TRUE(walk->HitTest(B(40), B(40)));
  EXPECT_FALSE(walk->HitTest(B(-40), B(-40)));
}

TEST_F(Figures, FlippedArcsAndTheirRecords) {
  Owned h = Sector(kArc, 0, 100, 0, 0, -100);
  auto* a = static_cast<CArcObject*>(h.get());
  a->Flip(1, 0);  // upside down: from the bottom ray to the right ray
  a->ApplyRelative(kW, kH);
  EXPECT_TRUE(a->HitTest(B(71), B(71)));
  EXPECT_FALSE(a->HitTest(B(71), B(-71)));
  bool ok = false;
  const auto bytes = Written(*a, rfNative, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes.size(), a->RecordSize());
  EXPECT_EQ(a->RecordSize(), 94u);
  Owned back = ReadBack(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Written(*back, rfNative), bytes);
  EXPECT_EQ(static_cast<CArcObject*>(back.get())->EndX, a->EndX);
  // The draw instrument's record: kind 10 and eight items after the style.
  const auto di = Written(*a, rfDrawInstrument, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(di[0], 10);
  const std::uint32_t cx = a->X + a->Width / 2 - B(0);
  EXPECT_EQ(std::vector<std::uint8_t>(di.end() - 64, di.end() - 56),
            (std::vector<std::uint8_t>{static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cx >> 8),
                                       static_cast<std::uint8_t>(cx >> 16), static_cast<std::uint8_t>(cx >> 24), 0, 0,
                                       0, 0}));
}

// --- Shadowed frames and rounded rectangles ----------------------------------------

TEST_F(Figures, FrameThicknessIsAFifthCutToHalfAndDraggedWithinTheBox) {
  Owned h;
  auto* f = Make<CShadowFrameObject>(h, kShadowFrame);
  f->SetFromPoints(B(0), B(0), B(100), B(50));
  EXPECT_EQ(f->Extra, 10u);  // 51 / 5
  f->Extra = 40;
  f->UpdateRelative(kW, kH);
  EXPECT_EQ(f->Extra, 25u);
  const struct {
    std::uint8_t handle;
    std::int64_t x, y;
    std::uint32_t extra;
  } drags[] = {{hOwnFirst, 20, 25, 20}, {hOwnFirst, -5, 25, 0},  {hOwnSecond, 90, 25, 11},
               {hOwnThird, 50, 7, 7},   {hOwnFourth, 50, 60, 0}, {hOwnFourth, 50, 41, 10}};
  for (const auto& d : drags) {
    f->Handle = d.handle;
    f->DragHandle(B(d.x), B(d.y));
    EXPECT_EQ(f->Extra, d.extra) << int(d.handle) << " " << d.x << "," << d.y;
  }
  // The thickness handles sit on the sides' middles at the thickness.
  f->Extra = 10;
  ASSERT_TRUE(f->HitHandle(B(10), B(25)));
  EXPECT_EQ(f->Handle, hOwnFirst);
  ASSERT_TRUE(f->HitHandle(B(50), B(40)));
  EXPECT_EQ(f->Handle, hOwnFourth);
  ASSERT_TRUE(f->HitHandle(B(0), B(0)));
  EXPECT_EQ(f->Handle, hTopLeft);
  // Hit anywhere inside, filled or not.
  f->FillOn = 0;
  EXPECT_TRUE(f->HitTest(B(50), B(25)));
  EXPECT_TRUE(f->HitTest(B(103), B(53)));
  EXPECT_FALSE(f->HitTest(B(105), B(25)));
  EXPECT_EQ(Written(*f, rfNative).size(), 82u);
}

QImage Painted(CDrawingObject& o) {
  QImage img(320, 320, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::InitDeviceGC(&img);
  o.Paint(0, 0, kW, kH);
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  return img;
}

TEST_F(Figures, RoundedRectanglesPaintPlainBelowOnePixelAndHitOutsideTheirCorners) {
  const auto make = [](Owned& h, std::uint8_t kind, float radius) {
    h.reset(CreateObject(kind));
    h->FillOn = 1;
    h->OutlineOn = 1;
    h->Attributes.InkColor = 0x0000FF;
    h->Attributes.PaperColor = 0x00FF00;
    h->SetFromPoints(B(10), B(10), B(100), B(60));
    h->UpdateRelative(kW, kH);
    if (kind == kRoundRect) static_cast<CRoundRectObject*>(h.get())->RelExtra = radius;
  };
  Owned plain, tiny, round;
  make(plain, kRectangle, 0);
  make(tiny, kRoundRect, 0.0001f);
  make(round, kRoundRect, 0.02f);
  const QImage p = Painted(*plain);
  EXPECT_TRUE(vtest::SameImage(Painted(*tiny), p));
  const QImage r = Painted(*round);
  EXPECT_FALSE(vtest::SameImage(r, p));
  EXPECT_NE(p.pixel(vgr::PtToPxH(10), vgr::PtToPxV(10)) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(r.pixel(vgr::PtToPxH(10), vgr::PtToPxV(10)) & 0xFFFFFF, 0xFFFFFFu);

  auto* rr = static_cast<CRoundRectObject*>(round.get());
  rr->ApplyRelative(kW, kH);
  ASSERT_EQ(rr->Extra, 20u);
  rr->FillOn = 0;
  EXPECT_TRUE(rr->HitTest(B(55), B(10)));       // the top side
  EXPECT_FALSE(rr->HitTest(B(12), B(12)));      // the cut corner
  EXPECT_TRUE(rr->HitTest(B(16), B(16)));       // on the corner's arc
  EXPECT_FALSE(rr->HitTest(B(55), B(35)));      // inside, unfilled
  rr->FillOn = 1;
  EXPECT_TRUE(rr->HitTest(B(55), B(35)));
  EXPECT_FALSE(rr->HitTest(B(11), B(11)));
  // The radius handle on the bottom edge; its drag measures from the right.
  ASSERT_TRUE(rr->HitHandle(rr->X + rr->Width - 20, rr->Y + rr->Height));
  EXPECT_EQ(rr->Handle, hOwnFirst);
  rr->DragHandle(rr->X + rr->Width - 7, B(0));
  EXPECT_EQ(rr->Extra, 7u);
  rr->DragHandle(rr->X + rr->Width + 7, B(0));
  EXPECT_EQ(rr->Extra, 0u);
}

// --- Point lists -------------------------------------------------------------

Owned Points(std::uint8_t kind, std::initializer_list<std::pair<std::int64_t, std::int64_t>> pts,
             std::uint8_t fill = 0) {
  Owned h(CreateObject(kind));
  auto* p = static_cast<CPointListObject*>(h.get());
  for (const auto& [x, y] : pts) p->AppendPoint(B(x), B(y));
  p->SetFromPoints(p->Points.back().x, p->Points.back().y, 0, 0);
  p->FillOn = fill;
  p->OutlineOn = 1;
  p->Attributes.LineWidth = 1;
  p->UpdateRelative(kW, kH);
  return h;
}

TEST_F(Figures, PointListsStopAt255PointsAndKeepTheirMinimum) {
  Owned h(CreateObject(kPolyline));
  auto* p = static_cast<CPointListObject*>(h.get());
  for (std::uint32_t i = 0; i < kMaxPoints; ++i) ASSERT_TRUE(p->AppendPoint(B(i), B(i % 7)));
  EXPECT_FALSE(p->AppendPoint(B(999), B(999)));
  EXPECT_EQ(p->PointCount, 255);
  EXPECT_EQ(p->Points.size(), 255u);
  p->UpdateRelative(kW, kH);
  p->Handle = 10;
  EXPECT_FALSE(p->CanInsertPoint());
  EXPECT_FALSE(p->InsertPoint());
  EXPECT_EQ(p->PointCount, 255);
  EXPECT_EQ(Written(*p, rfNative).size(), p->RecordSize());

  const struct {
    std::uint8_t kind;
    std::uint32_t points;
    std::uint32_t after;
  } deletes[] = {{kPolyline, 2, 2}, {kPolyline, 3, 2}, {kPolygon, 3, 3}, {kPolygon, 4, 3}};
  for (const auto& d : deletes) {
    Owned o = d.points == 2 ? Points(d.kind, {{0, 0}, {10, 0}})
              : d.points == 3 ? Points(d.kind, {{0, 0}, {10, 0}, {10, 10}})
                              : Points(d.kind, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto* l = static_cast<CPointListObject*>(o.get());
    l->DeletePoint(1);
    EXPECT_EQ(l->PointCount, d.after) << int(d.kind) << " " << d.points;
    l->DeletePoint(7);
    EXPECT_EQ(l->PointCount, d.after);
  }
}

TEST_F(Figures, InsertedPointsHalveTheFollowingOrClosingEdge) {
  Owned polygon = Points(kPolygon, {{0, 0}, {100, 0}, {100, 100}});
  auto* p = static_cast<CPointListObject*>(polygon.get());
  p->Handle = 3;  // the last point: the closing edge back to the first
  ASSERT_TRUE(p->InsertPoint());
  p->ApplyRelative(kW, kH);
  ASSERT_EQ(p->PointCount, 4);
  EXPECT_EQ(p->Points[3].x, B(50));
  EXPECT_EQ(p->Points[3].y, B(50));
  p->Handle = 1;
  ASSERT_TRUE(p->InsertPoint());
  p->ApplyRelative(kW, kH);
  EXPECT_EQ(p->Points[1].x, B(50));
  EXPECT_EQ(p->Points[1].y, B(0));

  Owned polyline = Points(kPolyline, {{0, 0}, {100, 0}, {100, 100}});
  auto* l = static_cast<CPointListObject*>(polyline.get());
  l->Handle = 3;  // the last point: the middle of the last edge
  ASSERT_TRUE(l->InsertPoint());
  l->ApplyRelative(kW, kH);
  ASSERT_EQ(l->PointCount, 4);
  EXPECT_EQ(l->Handle, 2);
  EXPECT_EQ(l->Points[2].x, B(100));
  EXPECT_EQ(l->Points[2].y, B(50));
  EXPECT_EQ(l->Points[3].y, B(100));
  l->Handle = 0;
  EXPECT_FALSE(l->InsertPoint());
}

TEST_F(Figures, RegularPolygonVerticesLieOnOneCircleAtEqualSteps) {
  for (std::uint8_t n : {3, 7, 20}) {
    Owned h(CreateObject(kNgon));
    auto* g = static_cast<CPointListObject*>(h.get());
    g->PointCount = n;
    g->SetFromPoints(B(-300), B(0), B(0), B(0));  // the first vertex left of the centre
    g->UpdateRelative(kW, kH);
    ASSERT_EQ(g->Points.size(), n);
    EXPECT_EQ(g->Radius, 300u);
    EXPECT_EQ(g->X, B(-300));
    EXPECT_EQ(g->Width, 600u);
    double previous = std::atan2(0.0, -300.0);
    for (std::uint32_t k = 0; k < n; ++k) {
      const double x = static_cast<std::int32_t>(g->Points[k].x - B(0));
      const double y = static_cast<std::int32_t>(g->Points[k].y - B(0));
      // Each offset is rounded on its own: within one unit on either axis.
      EXPECT_NEAR(std::hypot(x, y), 300.0, 1.5) << int(n) << " " << k;
      if (k == 0) continue;
      double step = std::atan2(y, x) - previous;
      while (step < 0) step += 2 * std::numbers::pi;
      EXPECT_NEAR(std::min(step, 2 * std::numbers::pi - step), 2 * std::numbers::pi / n, 0.01) << int(n) << " " << k;
      previous = std::atan2(y, x);
    }
    // Its record carries the centre and radius; the draw instrument gets a
    // polygon of its vertices.
    EXPECT_EQ(Written(*g, rfNative).size(), 62u + 1 + 8 * n + 12);
    const auto di = Written(*g, rfDrawInstrument);
    EXPECT_EQ(di[0], 4);
    EXPECT_EQ(di.size() - 4 - 16 * n, Written(*Points(kPolygon, {{0, 0}, {1, 1}, {2, 0}}), rfDrawInstrument).size() - 4 - 48);
  }
}

TEST_F(Figures, PolygonHitsByEdgesAndEvenOddInside) {
  // A step: the top block across, the right half going further down.
  const std::initializer_list<std::pair<std::int64_t, std::int64_t>> step = {
      {0, 0}, {200, 0}, {200, 100}, {100, 100}, {100, 50}, {0, 50}};
  const struct {
    std::uint8_t kind, fill;
    std::int64_t x, y;
    bool hit;
  } cases[] = {
      {kPolygon, 1, 150, 75, true},  {kPolygon, 1, 50, 25, true},   {kPolygon, 1, 50, 80, false},
      {kPolygon, 1, 150, 50, true},  // on the line of the horizontal edge, past its right end
      {kPolygon, 0, 150, 75, false}, {kPolygon, 0, 150, 99, true},  {kPolygon, 0, 0, 30, true},
      {kPolyline, 1, 150, 75, false}, {kPolyline, 1, 0, 30, false}, {kPolyline, 1, 150, 1, true},
  };
  for (const auto& c : cases) {
    Owned o = Points(c.kind, step, c.fill);
    EXPECT_EQ(o->HitTest(B(c.x), B(c.y)), c.hit) << int(c.kind) << " fill " << int(c.fill) << " " << c.x << "," << c.y;
  }
}

TEST_F(Figures, FlippedPointListsMirrorWithinTheirExtentOrTheGroup) {
  Owned o = Points(kPolygon, {{100, 100}, {300, 100}, {100, 200}});
  auto* p = static_cast<CPointListObject*>(o.get());
  p->Flip(0, 1);
  p->ApplyRelative(kW, kH);
  EXPECT_EQ(p->X, B(100));
  EXPECT_EQ(p->Width, 200u);
  EXPECT_EQ(p->Points[0].x, B(300));
  EXPECT_EQ(p->Points[1].x, B(100));
  p->State |= stGroupMember;
  p->Flip(1, 0);
  p->ApplyRelative(kW, kH);
  EXPECT_EQ(p->Points[0].y, B(900));
  EXPECT_EQ(p->Points[2].y, B(800));
}

// --- Groups ------------------------------------------------------------------

// A square, a circle and a 5-gon in a group.
Owned ThreeMembers() {
  Owned g(CreateObject(kGroup));
  auto* group = static_cast<CGroupObject*>(g.get());
  CDrawingObject* square = CreateObject(kSquare);
  square->SetFromPoints(B(100), B(100), B(200), B(200));
  CDrawingObject* circle = CreateObject(kCircle);
  circle->SetFromPoints(B(300), B(100), B(400), B(200));
  auto* ngon = static_cast<CPointListObject*>(CreateObject(kNgon));
  ngon->PointCount = 5;
  ngon->SetFromPoints(B(250), B(250), B(250), B(300));
  for (CDrawingObject* o : {square, circle, static_cast<CDrawingObject*>(ngon)}) {
    o->UpdateRelative(kW, kH);
    group->AddMember(o, kW, kH);
  }
  group->Stored = 1;
  return g;
}

TEST_F(Figures, GroupsTurnEqualSidedKindsAndStoreTheirCountLessOne) {
  Owned g = ThreeMembers();
  auto* group = static_cast<CGroupObject*>(g.get());
  EXPECT_EQ(group->X, B(100));
  EXPECT_EQ(group->Y, B(100));
  EXPECT_EQ(group->Width, 301u);
  // The 5-gon turned into a polygon is bounded by its vertices: the lowest
  // lies 50 cos 36° below its centre at 300.
  EXPECT_NEAR(group->Height, 240u, 1);
  std::vector<std::uint8_t> kinds;
  for (CDrawingObject* m = group->FirstMember(); m != nullptr; m = group->NextMember()) {
    kinds.push_back(m->Kind);
    EXPECT_EQ(m->State & (stGroupMember | stWholeOutline), stGroupMember | stWholeOutline);
  }
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{kRectangle, kEllipse, kPolygon}));
  // Members are kept relative to the group's corner.
  EXPECT_EQ(group->FirstMember()->X, B(0));

  bool ok = false;
  const auto bytes = Written(*group, rfNative, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes.size(), group->RecordSize());
  EXPECT_EQ(bytes[0], kGroup);
  EXPECT_EQ(bytes[17], 2);
  Owned back = ReadBack(bytes);
  ASSERT_TRUE(back);
  auto* read = static_cast<CGroupObject*>(back.get());
  EXPECT_EQ(read->MemberCount(), 3u);
  EXPECT_EQ(read->Stored, 1);
  EXPECT_EQ(read->Width, group->Width);
  EXPECT_EQ(Written(*read, rfNative), bytes);

  // Ungrouped, the members come back where they were, still turned.
  std::vector<CDrawingObject*> out;
  for (CDrawingObject* m = group->FirstMember(); m != nullptr; m = group->NextMember()) out.push_back(m);
  group->Ungroup(kW, kH);
  EXPECT_EQ(group->MemberCount(), 0u);
  EXPECT_EQ(out[0]->X, B(100));
  EXPECT_EQ(out[1]->X, B(300));
  EXPECT_EQ(out[0]->Kind, kRectangle);
  EXPECT_EQ(out[0]->State & stGroupMember, 0);
  for (CDrawingObject* m : out) m->Dispose();
}

// The geometry of an object as plain coordinates: its box and its points.
std::vector<std::int64_t> Geometry(const CDrawingObject& o) {
  std::vector<std::int64_t> g = {std::int64_t{o.X} - draw_pro::kBias, std::int64_t{o.Y} - draw_pro::kBias, o.Width,
                                 o.Height};
  if (o.Kind == kPolygon || o.Kind == kPolyline) {
    const auto& p = static_cast<const CPointListObject&>(o);
    for (std::uint32_t i = 0; i < p.PointCount; ++i)
      g.insert(g.end(), {std::int64_t{p.Points[i].x} - draw_pro::kBias, std::int64_t{p.Points[i].y} - draw_pro::kBias});
  }
  return g;
}

// One object of each kind whose geometry is whole units, at (x, y).
std::vector<Owned> KindsAt(std::int32_t x, std::int32_t y) {
  std::vector<Owned> out;
  for (std::uint8_t kind : {kRectangle, kEllipse, kLine, kRoundRect, kArc}) {
    Owned o(CreateObject(kind));
    o->SetFromPoints(B(x), B(y), B(x + 37), B(y + 23));
    out.push_back(std::move(o));
  }
  Owned poly(CreateObject(kPolygon));
  auto* p = static_cast<CPointListObject*>(poly.get());
  p->PointCount = 3;
  p->Points = {{B(x), B(y)}, {B(x + 41), B(y + 7)}, {B(x + 13), B(y + 29)}};
  p->UpdateRelative(kW, kH);
  p->ApplyRelative(kW, kH);  // its box from its points
  out.push_back(std::move(poly));
  for (Owned& o : out) o->UpdateRelative(kW, kH);
  return out;
}

TEST_F(Figures, WholeUnitsStayWholeThroughGroupingMovingSplittingSavingAndReopening) {
  for (std::int32_t at : {-1, -10, -333, 0, 7, 250}) {
    SCOPED_TRACE(at);
    std::vector<Owned> objects = KindsAt(at, at - 5);
    std::vector<std::vector<std::int64_t>> before;
    for (Owned& o : objects) before.push_back(Geometry(*o));
    // Select all, move by (3, -4), split: every unit moves by exactly that.
    Owned g(CreateObject(kGroup));
    auto* group = static_cast<CGroupObject*>(g.get());
    for (Owned& o : objects) group->AddMember(o.get(), kW, kH);
    group->Move(3, static_cast<std::uint32_t>(-4));
    group->Ungroup(kW, kH);
    for (std::size_t i = 0; i < objects.size(); ++i) {
      std::vector<std::int64_t> want = before[i];
      for (std::size_t k = 0; k < want.size(); ++k)
        if (k == 0 || k == 1 || k >= 4) want[k] += (k % 2 == 0) ? 3 : -4;
      EXPECT_EQ(Geometry(*objects[i]), want) << "kind " << int(objects[i]->Kind) << " after the move";
      before[i] = want;
    }
    // Saved and reopened three times: nothing moves.
    for (Owned& o : objects) {
      for (int round = 0; round < 3; ++round) {
        o->UpdateRelative(kW, kH);
        Owned back = ReadBack(Written(*o, rfNative));
        ASSERT_TRUE(back) << int(o->Kind);
        o = std::move(back);
      }
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
      EXPECT_EQ(Geometry(*objects[i]), before[i]) << "kind " << int(objects[i]->Kind) << " after reopening";
  }
}

TEST_F(Figures, GroupsResizeTheirMembersInProportionAndMirrorThem) {
  Owned g = ThreeMembers();
  auto* group = static_cast<CGroupObject*>(g.get());
  CDrawingObject* square = group->FirstMember();
  const std::uint32_t h0 = square->Height;
  group->Handle = hRight;
  group->DragHandle(group->X + 2 * group->Width - 1, group->Y);
  EXPECT_EQ(group->Width, 602u);
  EXPECT_NEAR(square->Width, 2.0 * 101, 2.0);
  EXPECT_EQ(square->Height, h0);

  Owned f = ThreeMembers();
  auto* flipped = static_cast<CGroupObject*>(f.get());
  flipped->Flip(0, 1);
  flipped->ApplyRelative(kW, kH);
  // The square at the left edge of a 301-wide box goes to the right edge.
  CDrawingObject* s = flipped->FirstMember();
  EXPECT_NEAR(static_cast<std::int32_t>(s->X - B(0)) + static_cast<double>(s->Width), 301.0, 1.0);
  CDrawingObject* c = flipped->NextMember();
  EXPECT_NEAR(static_cast<std::int32_t>(c->X - B(0)), 0.0, 1.0);
}

TEST_F(Figures, NestedGroupsRoundTripCloneAndRefuseExcessiveDepth) {
  Owned outer(CreateObject(kGroup));
  auto* o = static_cast<CGroupObject*>(outer.get());
  Owned inner = ThreeMembers();
  inner->UpdateRelative(kW, kH);
  CDrawingObject* line = CreateObject(kLine);
  line->SetFromPoints(B(0), B(0), B(50), B(500));
  line->UpdateRelative(kW, kH);
  o->AddMember(inner.release(), kW, kH);
  o->AddMember(line, kW, kH);
  o->Stored = 1;
  const auto bytes = Written(*o, rfNative);
  Owned back = ReadBack(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Written(*back, rfNative), bytes);
  Owned copy(o->Clone(kW, kH, kW, kH));
  ASSERT_TRUE(copy);
  EXPECT_EQ(Written(*copy, rfNative), bytes);
  EXPECT_NE(static_cast<CGroupObject*>(copy.get())->FirstMember(), o->FirstMember());

  // Groups inside groups, n deep, each holding the next and a last square.
  const auto nested = [](std::uint32_t depth) {
    std::vector<std::uint8_t> b;
    const auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (std::uint32_t d = 0; d < depth; ++d) {
      b.push_back(kGroup);
      for (float f : {0.1f, 0.1f, 0.5f, 0.5f}) u32(std::bit_cast<std::uint32_t>(f));
      u32(0);
    }
    Owned sq(CreateObject(kRectangle));
    sq->SetFromPoints(B(0), B(0), B(10), B(10));
    sq->UpdateRelative(100, 100);
    const auto rec = Written(*sq, rfNative);
    b.insert(b.end(), rec.begin(), rec.end());
    return b;
  };
  EXPECT_TRUE(ReadBack(nested(kMaxGroupDepth)));
  EXPECT_FALSE(ReadBack(nested(kMaxGroupDepth + 1)));
  // A count beyond what the stream holds fails at the first missing member.
  auto huge = nested(1);
  huge[17] = huge[18] = huge[19] = huge[20] = 0xFF;
  EXPECT_FALSE(ReadBack(huge));
}

TEST_F(Figures, GroupsWriteTheirMembersAtDrawingPositionsForTheDrawInstrument) {
  Owned g = ThreeMembers();
  auto* group = static_cast<CGroupObject*>(g.get());
  bool ok = false;
  const auto grouped = Written(*group, rfDrawInstrument, &ok);
  ASSERT_TRUE(ok);
  std::vector<CDrawingObject*> out;
  for (CDrawingObject* m = group->FirstMember(); m != nullptr; m = group->NextMember()) out.push_back(m);
  group->Ungroup(kW, kH);
  std::vector<std::uint8_t> single;
  for (CDrawingObject* m : out) {
    const auto b = Written(*m, rfDrawInstrument);
    single.insert(single.end(), b.begin(), b.end());
    m->Dispose();
  }
  EXPECT_EQ(grouped, single);
}

TEST_F(Figures, EveryKindWritesItsRecordSizeAndReadsItBack) {
  const std::uint8_t kinds[] = {kArc, kSector, kShadowFrame, kRoundRect, kPolyline, kPolygon};
  for (std::uint8_t kind : kinds) {
    Owned o(CreateObject(kind));
    ASSERT_TRUE(o) << int(kind);
    if (auto* p = dynamic_cast<CPointListObject*>(o.get())) {
      p->AppendPoint(B(10), B(10));
      p->AppendPoint(B(60), B(20));
      p->AppendPoint(B(30), B(80));
    }
    o->SetFromPoints(B(30), B(80), B(90), B(70));
    o->UpdateRelative(kW, kH);
    bool ok = false;
    const auto bytes = Written(*o, rfNative, &ok);
    ASSERT_TRUE(ok) << int(kind);
    EXPECT_EQ(bytes.size(), o->RecordSize()) << int(kind);
    Owned back = ReadBack(bytes);
    ASSERT_TRUE(back) << int(kind);
    EXPECT_EQ(Written(*back, rfNative), bytes) << int(kind);
    Owned copy(o->Clone(kW, kH, kW, kH));
    EXPECT_EQ(Written(*copy, rfNative), bytes) << int(kind);
    // Every short record fails without a sanitizer report.
    for (std::size_t n = 1; n < bytes.size(); n += 7)
      EXPECT_FALSE(ReadBack(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n))) << int(kind) << " " << n;
  }
}

// --- Icons ---------------------------------------------------------------------

// An icon file of an 8 x 8 red picture (with its colour table, 1176
// bytes), padded to size bytes.
std::vector<std::uint8_t> IconFile(std::size_t size) {
  QImage img(8, 8, QImage::Format_ARGB32);
  img.fill(qRgb(255, 0, 0));
  std::vector<std::uint8_t> b = icf::EncodeIcon(img);
  if (b.size() < size) b.resize(size, 0);
  return b;
}

// An icon record (kind, RelX, RelY, claimed size, bytes).
std::vector<std::uint8_t> IconRecord(std::uint32_t claimed, const std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> b = {kIcon};
  for (std::uint32_t v : {std::bit_cast<std::uint32_t>(0.1f), std::bit_cast<std::uint32_t>(0.1f), claimed})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  b.insert(b.end(), bytes.begin(), bytes.end());
  return b;
}

TEST_F(Figures, IconsKeepTheirBytesAndRefuseSizesThatLie) {
  const std::vector<std::uint8_t> file = IconFile(1200);
  Owned h;
  auto* icon = Make<CIconObject>(h, kIcon);
  icon->SetIconData(file);
  ASSERT_NE(icon->Icon, nullptr);
  icon->SetFromPoints(B(100), B(100), B(0), B(0));
  EXPECT_EQ(icon->Width, 8u);
  icon->UpdateRelative(kW, kH);
  EXPECT_EQ(icon->RecordSize(), 1213u);
  const auto bytes = Written(*icon, rfNative);
  EXPECT_EQ(bytes, IconRecord(1200, file));
  bool ok = true;
  Written(*icon, rfDrawInstrument, &ok);
  EXPECT_FALSE(ok);
  // No handle moves it.
  icon->Handle = hBottomRight;
  icon->DragHandle(B(500), B(500));
  EXPECT_EQ(icon->X, B(100));
  EXPECT_EQ(icon->Width, 8u);
  EXPECT_FALSE(icon->HitHandle(B(100), B(100)));
  EXPECT_TRUE(icon->HitTest(B(104), B(104)));

  // A copy owns its picture: it paints after the original is gone.
  Owned copy(icon->Clone(kW, kH, kW, kH));
  h.reset();
  const QImage painted = Painted(*copy);
  EXPECT_EQ(painted.pixel(vgr::PtToPxH(102), vgr::PtToPxV(102)) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Written(*copy, rfNative), bytes);

  const struct {
    const char* what;
    std::vector<std::uint8_t> record;
    bool reads, picture;
  } cases[] = {
      {"as written", bytes, true, true},
      {"claims 0xFFFFFFFF", IconRecord(0xFFFFFFFFu, file), false, false},
      {"claims more than follows", IconRecord(1201, file), false, false},
      {"damaged bytes", IconRecord(1200, std::vector<std::uint8_t>(1200, 0x5A)), true, false},
      {"no bytes", IconRecord(0, {}), true, false},
  };
  for (const auto& c : cases) {
    Owned back = ReadBack(c.record);
    EXPECT_EQ(static_cast<bool>(back), c.reads) << c.what;
    if (!back) continue;
    auto* read = static_cast<CIconObject*>(back.get());
    EXPECT_EQ(read->Icon != nullptr, c.picture) << c.what;
    EXPECT_EQ(read->RecordSize(), c.picture ? 1213u : 13u) << c.what;
    const QImage img = Painted(*read);  // nothing for an icon without a picture
    EXPECT_EQ(img.pixel(vgr::PtToPxH(102), vgr::PtToPxV(102)) & 0xFFFFFF, c.picture ? 0xFF0000u : 0xFFFFFFu) << c.what;
  }
}

TEST_F(Figures, GroupsFlipTheirIconAndTextMembersAboutTheirMiddleAfterARead) {
  Owned g(CreateObject(kGroup));
  auto* group = static_cast<CGroupObject*>(g.get());
  auto* icon = static_cast<CIconObject*>(CreateObject(kIcon));
  icon->SetIconData(IconFile(0));
  icon->SetFromPoints(B(100), B(100), 0, 0);
  icon->UpdateRelative(kW, kH);
  CDrawingObject* box = CreateObject(kRectangle);
  box->SetFromPoints(B(100), B(100), B(300), B(200));
  box->UpdateRelative(kW, kH);
  auto* text = static_cast<CTextObject*>(CreateObject(kText));
  std::strncpy(text->Text, "P1", kTextHigh);
  text->Attributes.TextAlign = vgr::tjLeft | vgr::tjTop;
  text->SetFromPoints(0, 0, B(200), B(150));
  text->UpdateRelative(kW, kH);
  group->AddMember(icon, kW, kH);
  group->AddMember(box, kW, kH);
  group->AddMember(text, kW, kH);
  group->Stored = 1;
  Owned back = ReadBack(Written(*group, rfNative));
  ASSERT_TRUE(back);
  back->Flip(0, 1);
  back->ApplyRelative(kW, kH);
  auto* read = static_cast<CGroupObject*>(back.get());
  CDrawingObject* flipped = read->FirstMember();
  ASSERT_EQ(flipped->Kind, kIcon);
  // The icon at the group's left edge goes to its right edge; the text in
  // the middle stays there, aligned to the right now.
  EXPECT_EQ(flipped->X + flipped->Width, read->Width + B(0));
  read->NextMember();
  auto* t = static_cast<CTextObject*>(read->NextMember());
  ASSERT_EQ(t->Kind, kText);
  EXPECT_EQ(t->Attributes.TextAlign, vgr::tjRight | vgr::tjTop);
  EXPECT_EQ(t->X + t->Width, B(0) + read->Width - 100);
}

// --- Texts ---------------------------------------------------------------------

Owned Text(const char* text, std::uint32_t align) {
  Owned h(CreateObject(kText));
  auto* t = static_cast<CTextObject*>(h.get());
  std::strncpy(t->Text, text, kTextHigh);
  t->Attributes.TextAlign = align;
  t->SetFromPoints(0, 0, B(100), B(100));
  t->UpdateRelative(kW, kH);
  return h;
}

TEST_F(Figures, TextsSitAtTheirAnchorByTheAlignmentBits) {
  const std::uint32_t none = 0;
  const struct {
    std::uint32_t align;
    int across, down;  // 0 the box starts at the anchor, 1 centred on it, 2 ends there
  } cases[] = {
      {none, 0, 0},
      {vgr::tjLeft | vgr::tjTop, 0, 0},
      {vgr::tjCenter | vgr::tjTop, 1, 0},
      {vgr::tjRight | vgr::tjTop, 2, 0},
      {vgr::tjLeft | vgr::tjBaseline, 0, 1},
      {vgr::tjCenter | vgr::tjBaseline, 1, 1},
      {vgr::tjRight | vgr::tjBaseline, 2, 1},
      {vgr::tjLeft | vgr::tjBottom, 0, 2},
      {vgr::tjCenter | vgr::tjBottom, 1, 2},
      {vgr::tjRight | vgr::tjBottom, 2, 2},
  };
  for (const auto& c : cases) {
    Owned o = Text("Nádrž 3"_cz, c.align);
    ASSERT_GT(o->Width, 10u);
    ASSERT_GT(o->Height, 5u);
    const std::uint32_t dx = c.across == 0 ? 0 : c.across == 1 ? o->Width / 2 : o->Width;
    const std::uint32_t dy = c.down == 0 ? 0 : c.down == 1 ? o->Height / 2 : o->Height;
    EXPECT_EQ(o->X, B(100) - dx) << c.align;
    EXPECT_EQ(o->Y, B(100) - dy) << c.align;
    // The fractions hold the anchor, so the box comes back from them.
    EXPECT_FLOAT_EQ(static_cast<CTextObject*>(o.get())->RelX, 0.1f) << c.align;
    o->ApplyRelative(kW, kH);
    EXPECT_EQ(o->X, B(100) - dx) << c.align;
  }
  // Flipped outside a group nothing changes; inside, left becomes right.
  Owned o = Text("abc", vgr::tjLeft | vgr::tjTop);
  auto* t = static_cast<CTextObject*>(o.get());
  t->Flip(1, 1);
  EXPECT_EQ(t->Attributes.TextAlign, vgr::tjLeft | vgr::tjTop);
  EXPECT_FLOAT_EQ(t->RelX, 0.1f);
  t->State |= stGroupMember;
  t->Flip(1, 1);
  EXPECT_EQ(t->Attributes.TextAlign, vgr::tjRight | vgr::tjBottom);
  EXPECT_FLOAT_EQ(t->RelX, 0.9f);
}

TEST_F(Figures, TextCaretTypingAndDeletingStayWithinTheBuffer) {
  Owned o = Text("", 0);
  auto* t = static_cast<CTextObject*>(o.get());
  for (char c : std::string("acd")) t->TypeChar(c);
  t->CaretLeft(), t->CaretLeft();
  t->TypeChar('b');  // inserted
  EXPECT_STREQ(t->Text, "abcd");
  t->ToggleInsertMode();
  t->TypeChar('X');  // overwritten
  EXPECT_STREQ(t->Text, "abXd");
  t->CaretEnd();
  t->DeleteCharBefore();
  t->CaretHome();
  t->DeleteChar();
  EXPECT_STREQ(t->Text, "bX");
  t->CaretLeft();
  EXPECT_EQ(t->Caret, 0u);

  // 255 characters: nothing more, inserting or at the end, and no caret past 255.
  t->ToggleInsertMode();
  t->CaretHome();
  std::memset(t->Text, 'm', kTextHigh);
  t->Text[kTextHigh] = '\0';
  t->Caret = 10;
  t->TypeChar('i');
  EXPECT_EQ(t->Length(), kTextHigh);
  EXPECT_EQ(t->Text[10], 'm');
  EXPECT_EQ(t->Text[kTextHigh], '\0');
  t->CaretEnd();
  EXPECT_EQ(t->Caret, kTextHigh);
  t->TypeChar('e');
  t->CaretRight();
  EXPECT_EQ(t->Caret, kTextHigh);
  EXPECT_EQ(t->Text[kTextHigh], '\0');

  // A hit left of the first character gives caret 0, past the last the length.
  Owned h = Text("Hladina", 0);
  auto* hit = static_cast<CTextObject*>(h.get());
  ASSERT_TRUE(hit->HitTest(hit->X - 2, hit->Y + 2));
  EXPECT_EQ(hit->Caret, 0u);
  ASSERT_TRUE(hit->HitTest(hit->X + hit->Width + 2, hit->Y + 2));
  EXPECT_EQ(hit->Caret, 7u);
  EXPECT_FALSE(hit->HitTest(hit->X + hit->Width + 9, hit->Y + 2));
}

TEST_F(Figures, TextRecordsMeasureTheirFaceAndOlderFontsStayReadable) {
  // A face name of 31 characters: the record is as long as RecordSize says.
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(vgr::DefaultFont(), info));
  std::memset(info.FaceName, 'F', vgr::kFaceNameSize - 1);
  info.FaceName[vgr::kFaceNameSize - 1] = '\0';
  vgr::HFONT wide = vgr::GetFontEx(info);
  Owned o = Text("Tlak", vgr::tjLeft);
  auto* t = static_cast<CTextObject*>(o.get());
  t->SetFont(wide);
  vgr::ReleaseFont(wide);
  vgr::TFontInfoEx got;
  ASSERT_TRUE(vgr::GetFontInfoEx(t->Attributes.Font, got));
  EXPECT_EQ(std::strlen(got.FaceName), 31u);
  bool ok = false;
  const auto bytes = Written(*t, rfNative, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes.size(), t->RecordSize());
  Owned back = ReadBack(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Written(*back, rfNative), bytes);
  Owned copy(t->Clone(kW, kH, kW, kH));
  EXPECT_EQ(Written(*copy, rfNative), bytes);
  const auto di = Written(*t, rfDrawInstrument, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(di[0], 0);

  // The older drawing file: a packed font of size 40 is shown at 32, 6 at 9.
  for (const auto& [packed, shown] : {std::pair{40u, 32u}, std::pair{6u, 9u}, std::pair{12u, 12u}}) {
    std::vector<std::uint8_t> rec(48, 0);
    rec[34] = static_cast<std::uint8_t>(packed);
    rec[35] = vgr::ffSwiss;
    for (float f : {0.1f, 0.1f})
      for (int i = 0; i < 4; ++i) rec.push_back(static_cast<std::uint8_t>(std::bit_cast<std::uint32_t>(f) >> (8 * i)));
    rec.push_back(3), rec.push_back(0);
    for (char c : std::string("abc")) rec.push_back(static_cast<std::uint8_t>(c));
    vstream::CMemoryStream s;
    s.WrBin(static_cast<std::uint32_t>(rec.size()), rec.data(), static_cast<std::uint32_t>(rec.size()));
    s.Seek(0);
    Owned older(CreateObject(kText));
    ASSERT_TRUE(older->Read(s, rfOlder));
    vgr::TFontInfo fi;
    ASSERT_TRUE(vgr::GetFontInfo(older->Attributes.Font, fi)) << packed;
    EXPECT_EQ(fi.Size, shown) << packed;
    EXPECT_STREQ(static_cast<CTextObject*>(older.get())->Text, "abc");
  }
}

// --- Bezier curves -------------------------------------------------------------

Owned Curve(std::initializer_list<std::pair<std::int64_t, std::int64_t>> clicks) {
  Owned h(CreateObject(kBezier));
  auto* c = static_cast<CBezierObject*>(h.get());
  for (const auto& [x, y] : clicks) c->AppendPoint(B(x), B(y));
  c->Attributes.LineWidth = 1;
  c->UpdateRelative(kW, kH);
  return h;
}

TEST_F(Figures, BezierCurvesAreMadeFromTheirClicks) {
  // Two clicks: four points, the control points on their anchors.
  Owned two = Curve({{10, 10}, {110, 60}});
  auto* c = static_cast<CBezierObject*>(two.get());
  ASSERT_EQ(c->PointCount, 4);
  EXPECT_EQ(c->Collecting, 0);
  EXPECT_EQ(c->Points[1].x, B(10));
  EXPECT_EQ(c->Points[2].y, B(60));
  EXPECT_EQ(c->AnchorFlags, (std::vector<std::uint8_t>{afDefault, afDefault}));
  EXPECT_TRUE(c->HitTest(B(60), B(35)));  // on the straight line
  EXPECT_FALSE(c->HitTest(B(60), B(55)));
  // Three clicks, the first and the last one above the other: the middle
  // anchor's control points straight above and below it.
  Owned three = Curve({{0, 0}, {50, 50}, {0, 100}});
  auto* t = static_cast<CBezierObject*>(three.get());
  ASSERT_EQ(t->PointCount, 7);
  EXPECT_EQ(t->Points[2].x, B(50));
  EXPECT_EQ(t->Points[2].y, B(0));
  EXPECT_EQ(t->Points[4].x, B(50));
  EXPECT_EQ(t->Points[4].y, B(100));
  EXPECT_EQ(t->X, B(0));
  EXPECT_EQ(t->Height, 100u);
  // The native record carries the flags; the draw instrument takes no curve.
  bool ok = false;
  const auto bytes = Written(*t, rfNative, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(bytes.size(), t->RecordSize());
  EXPECT_EQ(t->RecordSize(), 62u + 1 + 8 * 7 + 3);
  Owned back = ReadBack(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(Written(*back, rfNative), bytes);
  Owned copy(t->Clone(kW, kH, kW, kH));
  EXPECT_EQ(Written(*copy, rfNative), bytes);
  Written(*t, rfDrawInstrument, &ok);
  EXPECT_FALSE(ok);
}

TEST_F(Figures, BezierDragsFollowTheAnchorFlags) {
  // Anchor 1 at (100, 0) with its control points at (50, 0) and (150, 0).
  const auto curve = [](std::uint8_t flags) {
    Owned h = Curve({{0, 0}, {100, 0}, {200, 0}});
    auto* c = static_cast<CBezierObject*>(h.get());
    c->Points[2] = {B(50), B(0)};
    c->Points[4] = {B(150), B(0)};
    c->AnchorFlags[1] = flags;
    return h;
  };
  const struct {
    std::uint8_t flags;
    std::int64_t px, py;  // where the control point is dragged
    std::int64_t ox, oy;  // where the opposite one goes
  } cases[] = {
      {afSymmetric, 60, -30, 140, 30},             // mirrored: 2c - p
      {0, 60, -30, 140, 15},                       // collinear, its own length 50
      {afSymmetric | afBroken, 20, -60, 200, 0},   // its direction, the dragged length 100
      {afBroken, 20, -60, 150, 0},                 // left alone
  };
  for (const auto& t : cases) {
    Owned h = curve(t.flags);
    auto* c = static_cast<CBezierObject*>(h.get());
    c->Handle = 3;  // the control point before anchor 1
    c->DragHandle(B(t.px), B(t.py));
    EXPECT_EQ(c->Points[2].x, B(t.px));
    if (t.flags == 0) {
      // On the line through the anchor, 50 away.
      const double dx = static_cast<std::int32_t>(c->Points[4].x - B(100)), dy = static_cast<std::int32_t>(c->Points[4].y - B(0));
      EXPECT_NEAR(std::hypot(dx, dy), 50.0, 1.5);
      EXPECT_NEAR(dy / dx, -30.0 / -40.0, 0.05);
      EXPECT_GT(dx, 0);
      continue;
    }
    EXPECT_NEAR(static_cast<std::int32_t>(c->Points[4].x - B(0)), t.ox, 1) << int(t.flags);
    EXPECT_NEAR(static_cast<std::int32_t>(c->Points[4].y - B(0)), t.oy, 1) << int(t.flags);
  }
  // An anchor carries its control points; the end control points move alone.
  Owned h = curve(afDefault);
  auto* c = static_cast<CBezierObject*>(h.get());
  c->Handle = 4;
  c->DragHandle(B(110), B(20));
  EXPECT_EQ(c->Points[2].x, B(60));
  EXPECT_EQ(c->Points[2].y, B(20));
  EXPECT_EQ(c->Points[4].x, B(160));
  const TPoint last = c->Points[6];
  c->Handle = 6;
  c->DragHandle(B(170), B(90));
  EXPECT_EQ(c->Points[5].y, B(90));
  EXPECT_EQ(c->Points[6].x, last.x);
  EXPECT_EQ(c->Points[4].x, B(160));
  EXPECT_EQ(c->Height, 90u);
  // The toggles work on an inner anchor.
  c->Handle = 4;
  EXPECT_TRUE(c->IsSymmetric());
  c->ToggleBroken();
  EXPECT_FALSE(c->IsContinuous());
}

TEST_F(Figures, BezierCountsStayWithinOneByte) {
  Owned two = Curve({{0, 0}, {100, 0}});
  auto* c = static_cast<CBezierObject*>(two.get());
  c->DeletePoint(0);  // two anchors: refused
  EXPECT_EQ(c->PointCount, 4);
  c->Handle = 1;
  ASSERT_TRUE(c->InsertPoint());
  c->ApplyRelative(kW, kH);
  ASSERT_EQ(c->PointCount, 7);
  EXPECT_EQ(c->Points[3].x, B(50));
  EXPECT_EQ(c->Points[2].x, B(38));
  EXPECT_EQ(c->Points[4].x, B(63));
  EXPECT_EQ(c->AnchorFlags.size(), 3u);
  c->DeletePoint(3);
  EXPECT_EQ(c->PointCount, 4);

  Owned h(CreateObject(kBezier));
  auto* full = static_cast<CBezierObject*>(h.get());
  for (std::uint32_t i = 0; i < kMaxAnchors; ++i) ASSERT_TRUE(full->AppendPoint(B(i * 10), B(i % 2 * 20)));
  EXPECT_FALSE(full->AppendPoint(B(0), B(0)));
  full->UpdateRelative(kW, kH);
  EXPECT_EQ(full->PointCount, 253);
  full->Handle = 4;
  EXPECT_FALSE(full->InsertPoint());
  EXPECT_EQ(full->PointCount, 253);
  EXPECT_EQ(Written(*full, rfNative).size(), full->RecordSize());
}

}  // namespace
}  // namespace draw_obj
