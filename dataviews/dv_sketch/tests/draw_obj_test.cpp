// Drawing objects: the factory, box drags by handle, handle and figure hit
// tests, moving and cloning, the fractions, and the records of the files.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dv_sketch/draw_obj.h"
#include "dv_sketch/draw_pro.h"
#include "sketch_objects.h"

namespace draw_obj {
namespace {

using sketch_test::B;
using sketch_test::Make;
using sketch_test::Owned;

// Common fixture for the tests below. It holds no objects of its own: a test builds what it needs,
// so a box or handle changed by one test cannot reach the next.
class Objects : public ::testing::Test {
 protected:
  // gtest calls this before each test, so Init_ runs many times in one process and has to stand
  // being repeated.
  void SetUp() override { draw_pro::Init_(); }
};

// Known kinds must come back with their own Kind value and the starting state of a new object.
// Unknown ones, including the extremes 0x00 and 0xFF, must give null.
TEST_F(Objects, FactoryMakesTheKindsItKnows) {
  const struct {
    std::uint8_t kind;
    bool made;
  } cases[] = {{kLine, true},   {kRectangle, true}, {kSquare, true}, {kEllipse, true}, {kCircle, true},
               {kArc, true},    {kSector, true},    {kShadowFrame, true}, {kRoundRect, true}, {kPolyline, true},
               {kPolygon, true}, {kNgon, true},     {kGroup, true},  {kText, true},   {kBezier, true},
               {kIcon, true},  {0x00, false},      {0x12, false},   {0xFF, false}};
  for (const auto& c : cases) {
    Owned o(CreateObject(c.kind));
    EXPECT_EQ(o != nullptr, c.made) << std::hex << int(c.kind);
    // A null result is already judged above, and the field checks below would dereference it.
    if (!o) continue;
    EXPECT_EQ(o->Kind, c.kind);
    // Objects start at the biased zero, except a group, whose X starts with all bits set.
    EXPECT_EQ(o->X, c.kind == kGroup ? 0xFFFFFFFFu : draw_pro::kBias);
    EXPECT_EQ(o->Width, 0u);
    EXPECT_EQ(o->Aspect, 0.0f);
    EXPECT_EQ(o->Attributes.LineWidth, sk_cnst::NewObjectAttributes.LineWidth);
  }
  EXPECT_EQ(KindFamily(kCircle), 0x30);
}

// A box includes both end points, so a side is the difference of the coordinates plus one. A
// centred box reaches equally far to both sides of its centre, which always makes the side odd.
TEST_F(Objects, SetFromPointsMakesBoxesSquaresAndCentredOddSides) {
  Owned h;
  auto* r = Make(h, kRectangle);
  // The points may come in any order. X spans 10 to 50, giving 41, and Y spans 5 to 30, giving 26,
  // with the smaller coordinates as the origin.
  r->SetFromPoints(B(10), B(30), B(50), B(5));
  EXPECT_EQ(r->X, B(10));
  EXPECT_EQ(r->Y, B(5));
  EXPECT_EQ(r->Width, 41u);
  EXPECT_EQ(r->Height, 26u);
  r->State = stCentred;
  // The second point is the centre here. The first is 10 away in X and 20 in Y, so the sides are 2
  // * 10 + 1 = 21 and 2 * 20 + 1 = 41.
  r->SetFromPoints(B(110), B(120), B(100), B(100));  // centred on (100, 100)
  EXPECT_EQ(r->X, B(90));
  EXPECT_EQ(r->Width, 21u);
  EXPECT_EQ(r->Y, B(80));
  EXPECT_EQ(r->Height, 41u);

  Owned hs;
  auto* s = Make(hs, kSquare);
  // A new square takes the larger distance, here 20 against 10, so the side is 21. It grows from
  // the second point, which puts the top at 10 - 20 = -10, above the first point.
  s->SetFromPoints(B(0), B(0), B(20), B(10));  // from (20, 10) towards the top left
  EXPECT_EQ(s->Width, 21u);
  EXPECT_EQ(s->Height, 21u);
  EXPECT_EQ(s->X, B(0));
  EXPECT_EQ(s->Y, B(-10));
  s->State = stCentred;
  // Distance 0 is the smallest case: a side of 1 lying on the centre itself. For the other
  // distances, halving the odd side rounds down and still lands on the centre.
  for (std::int64_t d : {0, 1, 2, 7}) {
    s->SetFromPoints(B(100 + d), B(100), B(100), B(100));
    EXPECT_EQ(s->Width % 2, 1u) << d;
    EXPECT_EQ(s->Width, static_cast<std::uint32_t>(2 * d + 1));
    EXPECT_EQ(s->X + s->Width / 2, B(100));
  }
}

// While a corner is dragged, the opposite corner stays put, or the centre does for a centred
// object. Aspect is width over height and limits the box to what fits inside both dragged
// distances: at (200, 60) with aspect 2 the width is 60 * 2 + 1 = 121, not 201.
TEST_F(Objects, CornerDragsKeepTheFixedPoint) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::uint8_t state;
    float aspect;
    std::uint8_t handle;
    std::int64_t x, y;
    std::int64_t wantX, wantY;
    std::uint32_t wantW, wantH;
    std::uint8_t wantHandle;
  };
  // The box (0, 0, 100, 50), aspect 2.
  const Case cases[] = {
      {"bottom right outwards", kRectangle, 0, 2.0f, hBottomRight, 200, 100, 0, 0, 201, 101, hBottomRight},
      {"proportions kept", kRectangle, 0, 2.0f, hBottomRight, 200, 60, 0, 0, 121, 61, hBottomRight},
      {"aspect 0 collapses the width", kRectangle, 0, 0.0f, hBottomRight, 200, 60, 0, 0, 1, 61, hBottomRight},
      {"reaches the fixed point", kRectangle, 0, 2.0f, hBottomRight, 0, 80, 0, 0, 0, 0, hBottomRight},
      {"top left past the fixed corner", kRectangle, 0, 2.0f, hTopLeft, 140, 70, 99, 49, 41, 21, hBottomRight},
      {"square takes the smaller", kSquare, 0, 0.0f, hBottomRight, 90, 30, 0, 0, 31, 31, hBottomRight},
      {"centred", kRectangle, stCentred, 2.0f, hBottomRight, 90, 45, 10, 5, 81, 41, hBottomRight},
  };
  // A fresh object is made per case, because a drag rewrites the box and may turn the handle.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Owned h;
    auto* o = Make(h, c.kind);
    o->X = B(0), o->Y = B(0), o->Width = 100, o->Height = 50;
    o->State = c.state;
    o->Aspect = c.aspect;
    o->Handle = c.handle;
    // Handle must be set before this call, since it selects the fixed point. For the top left
    // handle that is (99, 49), the last unit inside the box. Dragging to (140, 70) passes it, so
    // the box now starts there and the handle becomes the bottom right one.
    o->DragHandle(B(c.x), B(c.y));
    EXPECT_EQ(o->X, B(c.wantX));
    // In the centred case the centre is (50, 25). The pointer at (90, 45) is 40 and 20 away, so
    // the box is 81 by 41 and starts at (10, 5).
    EXPECT_EQ(o->Y, B(c.wantY));
    EXPECT_EQ(o->Width, c.wantW);
    EXPECT_EQ(o->Height, c.wantH);
    EXPECT_EQ(o->Handle, c.wantHandle);
  }
}

// A side drag changes one axis and ignores the other pointer coordinate. For a rectangle it also
// sets a new aspect, while a square makes its other side follow.
TEST_F(Objects, SideDragsAndSquaresFollowingThem) {
  Owned h;
  auto* r = Make(h, kRectangle);
  r->X = B(0), r->Y = B(0), r->Width = 100, r->Height = 50;
  r->Handle = hRight;
  r->DragHandle(B(150), B(7));
  EXPECT_EQ(r->X, B(0));
  EXPECT_EQ(r->Width, 151u);
  EXPECT_FLOAT_EQ(r->Aspect, 151.0f / 50.0f);
  // This continues from the box left by the first drag, so the fixed edge is still X = 0. The
  // width is 0 - (-20) + 1 = 21.
  r->DragHandle(B(-20), B(7));  // past the left edge: the handle turns left
  EXPECT_EQ(r->Handle, hLeft);
  EXPECT_EQ(r->X, B(-20));
  EXPECT_EQ(r->Width, 21u);

  Owned hs;
  auto* s = Make(hs, kSquare);
  s->X = B(0), s->Y = B(0), s->Width = 40, s->Height = 40;
  s->Handle = hBottom;
  s->DragHandle(B(3), B(60));
  EXPECT_EQ(s->Height, 61u);
  EXPECT_EQ(s->Width, 61u);
  EXPECT_EQ(s->Aspect, 1.0f);
}

// Handles sit at the corners and the middles of the sides, and a point up to 3 away on both axes
// hits. So (4, 0) misses the corner by one, and (0, 20) lies on the left edge but too far from its
// middle at 30.
TEST_F(Objects, HitHandleTestsTheLeftEdgeFirst) {
  Owned h;
  auto* o = Make(h, kRectangle);
  o->X = B(0), o->Y = B(0), o->Width = 100, o->Height = 60;
  const struct {
    std::int64_t x, y;
    bool hit;
    std::uint8_t handle;
  } cases[] = {{1, -2, true, hTopLeft},    {0, 61, true, hBottomLeft}, {-3, 30, true, hLeft},
               {99, 0, true, hTopRight},   {103, 60, true, hBottomRight}, {100, 32, true, hRight},
               {50, 2, true, hTop},        {48, 58, true, hBottom},    {50, 30, false, 0},
               {4, 0, false, 0},           {0, 20, false, 0}};
  for (const auto& c : cases) {
    // Cleared so that a handle found by the previous case cannot pass for the result of this one.
    o->Handle = 0;
    EXPECT_EQ(o->HitHandle(B(c.x), B(c.y)), c.hit) << c.x << "," << c.y;
    EXPECT_EQ(o->Handle, c.handle) << c.x << "," << c.y;
  }
  // Narrower than the tolerance: a point near both edges is a left handle.
  o->Width = 2;
  // The point is exactly on the right edge and 2 away from the left one. The left still wins, so
  // the order of the tests decides and not the distance.
  ASSERT_TRUE(o->HitHandle(B(2), B(0)));
  EXPECT_EQ(o->Handle, hTopLeft);
}

// The last argument of NearSegment and NearRange is a line width, not a tolerance. LineTolerance
// turns it into the reach t, which is 3 for width 1.
TEST_F(Objects, NearSegmentAndRanges) {
  // A segment of length 0 is the square of half-size t around its point.
  EXPECT_TRUE(NearSegment(B(10), B(10), B(10), B(10), B(13), B(7), 1));
  EXPECT_FALSE(NearSegment(B(10), B(10), B(10), B(10), B(14), B(10), 1));
  EXPECT_TRUE(NearSegment(B(10), B(10), B(10), B(10), B(15), B(15), 6));  // t = 5
  // A diagonal: distance to the line, then the box of the segment.
  EXPECT_TRUE(NearSegment(B(0), B(0), B(100), B(100), B(52), B(50), 1));
  // The point is about 7 away from the diagonal, measured at right angles to it.
  EXPECT_FALSE(NearSegment(B(0), B(0), B(100), B(100), B(60), B(50), 1));
  // This point lies exactly on the extended diagonal, so only the box check, widened by the
  // tolerance, turns it down.
  EXPECT_FALSE(NearSegment(B(0), B(0), B(100), B(100), B(110), B(110), 1));
  EXPECT_EQ(LineTolerance(1), 3u);
  EXPECT_EQ(LineTolerance(2), 3u);
  // The expected values fit half the width, rounded down, plus 2, but at least 3: width 9 gives 4
  // + 2 = 6.
  EXPECT_EQ(LineTolerance(9), 6u);
  // The ends may be given in descending order. 7 is 3 below the lower end and still counts, while
  // 24 is 4 above the upper end.
  EXPECT_TRUE(NearRange(B(20), B(10), B(7), 1));
  EXPECT_FALSE(NearRange(B(20), B(10), B(24), 1));
  EXPECT_EQ(PointDistance(B(0), B(0), B(3), B(-4)), 5u);
  EXPECT_EQ(CoordDistance(3, 10), 7u);
}

TEST_F(Objects, MoveWrapsAndCloneKeepsThePlace) {
  Owned h;
  auto* r = Make<CRectObject>(h, kRectangle);
  r->X = 0xFFFFFFF0u, r->Y = 5;
  // Coordinates are unsigned 32-bit values and a move adds modulo 2^32, so a negative offset is
  // passed as its two's complement: 5 - 10 becomes 0xFFFFFFFB.
  r->Move(0x20, static_cast<std::uint32_t>(-10));
  EXPECT_EQ(r->X, 0x10u);
  EXPECT_EQ(r->Y, 0xFFFFFFFBu);

  r->X = B(100), r->Y = B(50), r->Width = 200, r->Height = 80;
  r->FillOn = 1;
  r->Attributes.InkColor = 0x123456;
  // The fractions are brought in line with the box before cloning, for the same container size
  // that Clone gets as its first pair.
  r->UpdateRelative(1000, 500);
  // The first pair is the old container and the second the new one. The clone must keep its
  // absolute place and size although the container doubles in width and halves in height.
  Owned c(r->Clone(1000, 500, 2000, 250));
  auto* rc = static_cast<CRectObject*>(c.get());
  EXPECT_EQ(rc->Kind, kRectangle);
  EXPECT_EQ(rc->FillOn, 1);
  EXPECT_EQ(rc->Attributes.InkColor, 0x123456u);
  EXPECT_EQ(rc->X, B(100));
  EXPECT_EQ(rc->Y, B(50));
  EXPECT_EQ(rc->Width, 200u);
  EXPECT_EQ(rc->Height, 80u);
  // Into a container of width 0: that axis keeps the constructor's fractions.
  Owned z(r->Clone(1000, 500, 0, 500));
  auto* rz = static_cast<CRectObject*>(z.get());
  EXPECT_EQ(rz->Rel[0], 0.0f);
  EXPECT_EQ(rz->Rel[2], 0.0f);
  EXPECT_EQ(rz->Width, 0u);
  EXPECT_EQ(rz->Y, B(50));
}

// Unlike a box, a line stores plain differences, so 0 to 10 has width 10 and a horizontal line has
// height 0. Direction tells which diagonal of the box it runs along: 1 from top left to bottom
// right, 0 from bottom left to top right.
TEST_F(Objects, LineDirectionsDragsAndHits) {
  Owned h;
  auto* l = Make<CLineObject>(h, kLine);
  const struct {
    std::int64_t x1, y1, x2, y2;
    std::uint8_t direction;
  } drags[] = {{0, 0, 10, 10, 1}, {10, 10, 0, 0, 1}, {0, 10, 10, 0, 0}, {10, 0, 0, 10, 0}, {0, 5, 10, 5, 0},
               {10, 5, 0, 5, 1}};
  // The expected directions fit the test (x1 < x2) == (y1 < y2). Swapping the ends of a slanted
  // line therefore changes nothing, but a horizontal line gives 0 drawn to the right and 1 drawn
  // to the left.
  for (const auto& d : drags) {
    l->SetFromPoints(B(d.x1), B(d.y1), B(d.x2), B(d.y2));
    EXPECT_EQ(l->X, B(0));
    EXPECT_EQ(l->Width, 10u);
    EXPECT_EQ(l->Direction, d.direction) << d.x1 << "," << d.y1 << "->" << d.x2 << "," << d.y2;
  }
  // A horizontal line is still hit within the tolerance.
  EXPECT_EQ(l->Height, 0u);
  // The line left by the last drag lies at Y = 5, so 8 is just within the tolerance of 3 and 9 is
  // outside.
  EXPECT_TRUE(l->HitTest(B(5), B(8)));
  EXPECT_FALSE(l->HitTest(B(5), B(9)));

  l->SetFromPoints(B(0), B(0), B(100), B(50));
  ASSERT_TRUE(l->HitHandle(B(101), B(49)));
  EXPECT_EQ(l->Handle, hBottomRight);
  // The fixed end is (0, 0). The new end lies left of and below it, so both the handle and the
  // direction change.
  l->DragHandle(B(-20), B(80));  // past the fixed end: left and below
  EXPECT_EQ(l->Handle, hBottomLeft);
  EXPECT_EQ(l->Direction, 0);
  EXPECT_EQ(l->X, B(-20));
  EXPECT_EQ(l->Width, 20u);
  EXPECT_EQ(l->Height, 80u);
  EXPECT_TRUE(l->HitTest(B(-10), B(40)));
  // This point is inside the box, but the line passes Y = 10 at X = -2.5, so the box alone must
  // not count as a hit.
  EXPECT_FALSE(l->HitTest(B(-10), B(10)));
}

TEST_F(Objects, LineFlipInsideItsBoxOrItsGroup) {
  Owned h;
  auto* l = Make<CLineObject>(h, kLine);
  l->SetFromPoints(B(100), B(100), B(300), B(200));
  l->UpdateRelative(1000, 1000);
  // Saved first, because Flip overwrites the fractions in place.
  const float x1 = l->RelX1, y1 = l->RelY1, y2 = l->RelY2;
  // Outside a group, a flip of the vertical axis only swaps the two Y fractions. The line changes
  // its diagonal while its box stays where it was.
  l->Flip(1, 0);
  EXPECT_EQ(l->Direction, 0);
  EXPECT_EQ(l->RelY1, y2);
  EXPECT_EQ(l->RelY2, y1);
  l->ApplyRelative(1000, 1000);
  EXPECT_EQ(l->X, B(100));
  EXPECT_EQ(l->Y, B(100));
  l->State = stGroupMember;
  // As a group member the line is mirrored across the whole group, so the X fraction 0.1 becomes
  // 0.9. This second flip also turns the direction back to 1.
  l->Flip(0, 1);
  EXPECT_FLOAT_EQ(l->RelX1, 1 - x1);
  EXPECT_EQ(l->Direction, 1);
}

// An unfilled shape is hit near its edge only, a filled one also inside and up to the tolerance
// outside. The edge counts even with OutlineOn at 0.
TEST_F(Objects, BoxAndEllipseHits) {
  struct Case {
    const char* name;
    std::uint8_t kind, fill, outline;
    std::uint32_t lineWidth;
    std::int64_t x, y;
    bool hit;
  };
  // Box (0, 0, 100, 60).
  const Case cases[] = {
      {"rect outline on the edge", kRectangle, 0, 0, 1, 50, 2, true},
      {"rect outline inside", kRectangle, 0, 0, 1, 50, 30, false},
      {"rect filled inside", kRectangle, 1, 0, 1, 50, 30, true},
      {"rect filled just outside", kRectangle, 1, 0, 1, 103, 30, true},
      {"rect filled beyond 3", kRectangle, 1, 0, 1, 104, 30, false},
      {"rect wide line", kRectangle, 0, 0, 10, 50, 7, true},
      {"ellipse outline centre", kEllipse, 0, 0, 1, 50, 30, false},
      {"ellipse outline left end", kEllipse, 0, 0, 1, 1, 30, true},
      {"ellipse outline top", kEllipse, 0, 0, 1, 50, 1, true},
      {"ellipse filled centre", kEllipse, 1, 0, 1, 50, 30, true},
      {"ellipse filled corner", kEllipse, 1, 0, 1, 5, 5, false},
      {"circle uses the width", kCircle, 0, 0, 1, 100, 50, true},
      {"circle filled inside", kCircle, 1, 1, 1, 70, 50, true},
      {"circle outline inside", kCircle, 0, 0, 1, 70, 50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Owned h;
    auto* o = Make(h, c.kind);
    o->X = B(0), o->Y = B(0), o->Width = 100, o->Height = 60;
    o->FillOn = c.fill, o->OutlineOn = c.outline;
    o->Attributes.LineWidth = c.lineWidth;
    // The circle ignores the height of 60: with width 100 its centre is (50, 50) and its radius
    // 50, so (100, 50) is on the edge. For the filled ellipse, (5, 5) is in the box, yet 0.81 +
    // 0.69 exceeds 1, so it is outside the curve.
    EXPECT_EQ(o->HitTest(B(c.x), B(c.y)), c.hit);
  }
}

TEST_F(Objects, FractionsOfSquaresAndOddEllipses) {
  Owned h;
  auto* e = Make<CEllipseObject>(h, kEllipse);
  e->X = B(0), e->Y = B(0), e->Width = 101, e->Height = 40;
  e->UpdateRelative(1000, 1000);
  e->ApplyRelative(1000, 1000);
  EXPECT_EQ(e->Width, 100u);  // an odd width loses its last unit
  EXPECT_EQ(e->Height, 40u);
  EXPECT_EQ(e->X, B(0));

  Owned hs;
  auto* s = Make<CRectObject>(hs, kSquare);
  s->Rel[0] = 0.1f, s->Rel[1] = 0.2f, s->Rel[2] = 0.05f, s->Rel[3] = 0.5f;
  s->State = stBeingRead;
  // A square takes its side from the width fraction alone: 0.05 * 1000 = 50. The height fraction
  // 0.5 would give 250 and is not used. Y still comes from the container height, 0.2 * 500 = 100.
  s->ApplyRelative(1000, 500);
  EXPECT_EQ(s->Width, 50u);
  EXPECT_EQ(s->Height, 50u);
  EXPECT_EQ(s->Aspect, 1.0f);
  EXPECT_EQ(s->Y, B(100));
  // Flip in the drawing changes nothing, inside a group it mirrors.
  s->Flip(1, 1);
  EXPECT_EQ(s->Rel[0], 0.1f);
  s->State = stGroupMember;
  s->Flip(0, 1);
  // Rel[0] is the left edge, so mirroring must also subtract the width: 1 - 0.1 - 0.05 = 0.85 is
  // the old right edge seen from the other side.
  EXPECT_FLOAT_EQ(s->Rel[0], 1 - 0.1f - 0.05f);
}

// Copies the contents out, so that records can be compared and read back independently of the
// stream that wrote them.
std::vector<std::uint8_t> Bytes(vstream::CMemoryStream& s) { return {s.Data(), s.Data() + s.Size()}; }

TEST_F(Objects, NativeRecordsRoundTrip) {
  const std::uint8_t kinds[] = {kLine, kRectangle, kSquare, kEllipse, kCircle};
  for (std::uint8_t kind : kinds) {
    SCOPED_TRACE(int(kind));
    Owned h;
    auto* o = Make(h, kind);
    o->SetFromPoints(B(10), B(20), B(210), B(120));
    o->FillOn = 1, o->OutlineOn = 1;
    o->Attributes.InkColor = 0x112233;
    o->Attributes.Raster[2] = 0x5A;
    o->UpdateRelative(826, 1169);
    // Applying the fractions before writing settles the rounding. Without it, the ellipse read
    // back would be one unit narrower than the one written.
    o->ApplyRelative(826, 1169);  // an odd ellipse loses its last unit here
    vstream::CMemoryStream s;
    ASSERT_TRUE(o->Write(s, rfNative));
    ASSERT_EQ(s.Size(), o->RecordSize());
    const auto bytes = Bytes(s);
    EXPECT_EQ(bytes[0], kind);
    EXPECT_EQ(bytes[1], 0x33);  // ink colour, little-endian
    EXPECT_EQ(std::memcmp(&bytes[43], "\0\0\0\0", 4), 0);  // the font handle is not stored

    vstream::CMemoryStream in;
    // The first byte is the kind. Read expects it to be consumed already, since the kind is needed
    // to create the right object.
    in.Init(bytes.data() + 1, static_cast<std::uint32_t>(bytes.size() - 1));
    Owned hb;
    auto* b = Make(hb, kind);
    b->State = stBeingRead;
    ASSERT_TRUE(b->Read(in, rfNative));
    // The box is worked out from the fractions, so the container size must match the one used
    // before writing.
    b->ApplyRelative(826, 1169);
    b->State = 0;
    EXPECT_EQ(b->Attributes.Font, vgr::DefaultFont());
    EXPECT_EQ(b->Attributes.Raster[2], 0x5A);
    vstream::CMemoryStream again;
    ASSERT_TRUE(b->Write(again, rfNative));
    EXPECT_EQ(Bytes(again), bytes);
    EXPECT_EQ(b->X, o->X);
    EXPECT_EQ(b->Width, o->Width);
    // Every cut of the record is a failed read.
    for (std::uint32_t cut = 0; cut + 1 < bytes.size(); cut += 7) {
      vstream::CMemoryStream part;
      part.Init(bytes.data() + 1, cut);
      Owned hp;
      EXPECT_FALSE(Make(hp, kind)->Read(part, rfNative)) << cut;
    }
  }
}

// Pins the byte layout of this format for a filled rectangle without outline. The record carries
// absolute coordinates, not fractions.
TEST_F(Objects, DrawInstrumentRecords) {
  Owned h;
  auto* r = Make(h, kRectangle);
  r->X = B(-5), r->Y = B(7), r->Width = 30, r->Height = 20;
  r->FillOn = 1, r->OutlineOn = 0;
  vstream::CMemoryStream s;
  ASSERT_TRUE(r->Write(s, rfDrawInstrument));
  const auto b = Bytes(s);
  // kind 5, flags, 0, ".OCM", style item, stock solid raster, line kind and
  // width, the paper colour item (no ink item: filled without outline), end,
  // then four 8-byte items.
  ASSERT_EQ(b.size(), 4u + 2 + 4 + 4 + 1 + 8 + 4 + 4 + 5 + 1 + 32);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(std::memcmp(&b[10], ".OCM", 4), 0);
  EXPECT_EQ(b[14], 0xE0);
  EXPECT_EQ(b[15], 0xFF);
  EXPECT_EQ(b[31], 1);  // the paper item
  EXPECT_EQ(b[36], 0xFF);
  // X is stored as a signed number with the bias removed, low byte first, so a place left of the
  // origin comes out negative.
  EXPECT_EQ(static_cast<std::int32_t>(b[37] | b[38] << 8 | b[39] << 16 | b[40] << 24), -5);  // below the origin
  // The box begins at byte 37 with 8 bytes per item, so the third item, the width, is at 37 + 16 =
  // 53.
  EXPECT_EQ(b[53], 30);

  // Kinds without a number write nothing and succeed; unknown formats fail.
  CDrawingObject bezier;
  bezier.Kind = kBezier;
  vstream::CMemoryStream none;
  EXPECT_TRUE(bezier.Write(none, rfDrawInstrument));
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_FALSE(r->Write(none, 3));
  EXPECT_FALSE(r->Read(none, rfDrawInstrument));
}

// Fills a 48-byte record by hand, with a distinct value per field, so that a field read from the
// wrong offset shows up.
TEST_F(Objects, OlderCommonRecord) {
  std::uint8_t b[48] = {};
  b[0] = 0x11;                      // ink
  b[4] = 2;                         // line kind: dotted
  b[6] = 1;                         // raster flag set: fill with the raster
  b[8] = 0x44;                      // paper colour
  b[16] = 0xF0;                     // first raster row
  b[38] = 0x77;                     // text colour
  b[42] = 3;                        // write mode
  b[46] = 1, b[47] = 0;
  vstream::CMemoryStream s;
  s.Init(b, sizeof b);
  CDrawingObject o;
  ASSERT_TRUE(o.Read(s, rfOlder));
  EXPECT_EQ(o.Attributes.InkColor, 0x11u);
  EXPECT_EQ(o.Attributes.LineKind, 2u);
  EXPECT_EQ(o.Attributes.LineWidth, 1u);
  EXPECT_EQ(o.Attributes.PaperMode, 0u);
  EXPECT_EQ(o.Attributes.PaperColor, 0x44u);
  EXPECT_EQ(o.Attributes.Raster[0], 0xF0);
  EXPECT_EQ(o.Attributes.TextColor, 0x77u);
  EXPECT_EQ(o.Attributes.WriteMode, 3u);
  // The font bytes are still zero here, which yields the default font.
  EXPECT_EQ(o.Attributes.Font, vgr::DefaultFont());
  EXPECT_EQ(o.FillOn, 1);

  // A packed font in the record: a box holds no font of its own (the
  // sanitizer build reports the font as lost otherwise), a text takes it.
  b[34] = 12;  // 12 points, family 0
  for (const std::uint8_t kind : {kRectangle, kText}) {
    std::unique_ptr<CDrawingObject> made(CreateObject(kind));
    ASSERT_NE(made, nullptr);
    vstream::CMemoryStream r;
    r.Init(b, sizeof b);
    // The qualified name bypasses virtual dispatch: only the common part is read, and the 48 bytes
    // suffice for a text as well.
    ASSERT_TRUE(made->CDrawingObject::Read(r, rfOlder));
    vgr::TFontInfo info{};
    if (kind == kText) {
      ASSERT_TRUE(vgr::GetFontInfo(made->Attributes.Font, info));
      EXPECT_EQ(info.Size, 12u);
    } else {
      EXPECT_EQ(made->Attributes.Font, vgr::DefaultFont());
    }
  }
}

}  // namespace
}  // namespace draw_obj
