// Rings: statements read and written back, bounds from the larger radii,
// hits between the ellipses, the radius-end handles in their order, status
// texts, the quarter turn, clones, rows and the painted looks against
// their golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "shape_fixture.h"
#include "vi_cnvso/ring.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawRing;
using vi_cnvso::kObjectRing;

// The fixture casts what CreateDrawObject returns to CDrawRing without a check, so each Make here
// has to pass kObjectRing.
class Rings : public vi_cnvs_test::ShapeFixture<CDrawRing> {
 protected:
  // Runs once, before the first test of the suite and its SetUp.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// Make sets the look before the statement is read, and the writer has to turn that look back into
// its keyword; the numbers, expressions, {selectable} and relative parts must return character for
// character.
TEST_F(Rings, StatementsOfEveryLookAreWrittenBackAsRead) {
  const struct {
    INT look;
    const char* keyword;
    const char* text;
  } cases[] = {{1, "ring", "Seal 60, 40, 50, 20, 25, 10;"},
               {2, "ring_fill", "{selectable} 60, 40, 50, 20, 25 relative {x * 2}, 10;"},
               {3, "ring_border", "0, 0, 5, 5, 1, 1 {x};"}};
  for (const auto& c : cases) ExpectRoundTrip(kObjectRing, c.look, c.keyword, c.text);
  EXPECT_EQ(object->Kind, kObjectRing);
  EXPECT_EQ(object->Style, vi_cnvso::kStyleShape);
  // A ring needs six numbers, centre, outer pair and inner pair, so the reader refuses four or
  // five.
  EXPECT_FALSE(Make(kObjectRing, "1, 2, 3, 4;"));
  EXPECT_FALSE(Make(kObjectRing, "1, 2, 3, 4, 5;"));
}

TEST_F(Rings, BoundsAndHitsBetweenTheEllipses) {
  ASSERT_TRUE(Make(kObjectRing, "60, 40, 50, 20, 25, 10;"));
  // The size counts both end pixels: 60 - 50 = 10 on the left and 2 * 50 + 1 = 101 wide, 40 - 20 =
  // 20 at the top and 2 * 20 + 1 = 41 high.
  ExpectRect(Bounds(), 10, 20, 101, 41);
  // On the row y = 40 the outer ellipse crosses at x = 110 and the inner one at x = 85. The
  // outline is hit on those lines only, so 97 misses; the filled looks are hit between them, so 97
  // hits while 80, inside the hole, and 112, outside, miss.
  const struct {
    INT look;
    INT x, y;
    bool hit;
  } hits[] = {{1, 110, 40, true}, {1, 85, 40, true},  {1, 97, 40, false}, {1, 60, 40, false},
              {2, 97, 40, true},  {2, 80, 40, false}, {2, 60, 40, false},  // the centre maps to the tops
              {3, 60, 25, true},  {2, 112, 40, false}};
  for (const auto& h : hits) {
    // The look alone is switched on the one object; the geometry needs no second reading.
    object->Look = h.look;
    EXPECT_EQ(object->HitTest(h.x, h.y), h.hit) << "look " << h.look << " at " << h.x << "," << h.y;
  }
  // Inner radii larger than the outer ones: hits as exchanged, bounds
  // from the larger.
  ASSERT_TRUE(Make(kObjectRing, "60, 40, 25, 10, 50, 20;", vi_cnvso::kLookFill));
  ExpectRect(Bounds(), 10, 20, 101, 41);
  EXPECT_TRUE(object->HitTest(97, 40));
  EXPECT_FALSE(object->HitTest(80, 40));
  // Signs are dropped and each axis picks its larger radius by itself: 50 from the outer pair for
  // x, 30 from the inner pair for y, hence 40 - 30 = 10 and 2 * 30 + 1 = 61.
  ASSERT_TRUE(Make(kObjectRing, "60, 40, -50, 20, 25, -30;"));
  ExpectRect(Bounds(), 10, 10, 101, 61);
}

TEST_F(Rings, RadiusHandlesInTheirOrder) {
  ASSERT_TRUE(Make(kObjectRing, "60, 40, 50, 20, 25, 10;"));
  // Some probes lie a pixel or two off, such as 12, 42 for the left end at 10, 40; px and py are
  // the exact point the grabbed handle must report.
  const struct {
    INT x, y;
    INT handle;
    INT px, py;
    DWORD row;
    const char* caption;
  } handles[] = {{61, 39, vi_cnvso::kHandleCentre, 60, 40, 200, "Střed prstence"_cz},
                 {60, 61, vi_cnvso::kHandleOuterBottom, 60, 60, 207, "Poloměr y první elipsy"_cz},
                 {59, 20, vi_cnvso::kHandleOuterTop, 60, 20, 207, "Poloměr y první elipsy"_cz},
                 {110, 40, vi_cnvso::kHandleOuterRight, 110, 40, 206, "Poloměr x první elipsy"_cz},
                 {12, 42, vi_cnvso::kHandleOuterLeft, 10, 40, 206, "Poloměr x první elipsy"_cz},
                 {60, 30, vi_cnvso::kHandleInnerTop, 60, 30, 209, "Poloměr y druhé elipsy"_cz},
                 {60, 50, vi_cnvso::kHandleInnerBottom, 60, 50, 209, "Poloměr y druhé elipsy"_cz},
                 {35, 40, vi_cnvso::kHandleInnerLeft, 35, 40, 208, "Poloměr x druhé elipsy"_cz},
                 {85, 40, vi_cnvso::kHandleInnerRight, 85, 40, 208, "Poloměr x druhé elipsy"_cz}};
  for (const auto& h : handles) {
    ASSERT_TRUE(object->HitHandle(h.x, h.y)) << h.handle;
    EXPECT_EQ(object->GrabbedHandle, h.handle);
    const vi_cnvso::TDrawPoint p = HandlePoint(true);
    EXPECT_EQ(p.x, h.px) << h.handle;
    EXPECT_EQ(p.y, h.py) << h.handle;
    vi_cnvso::TDrawPoint step;
    object->GetHandleStep(step);
    EXPECT_EQ(step.y, h.handle == vi_cnvso::kHandleCentre ? 1 : 2);
    INT idX = 0, idY = 0;
    char caption[kHigh + 1];
    ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
    EXPECT_EQ(DWORD(idX), h.row);
    // The centre edits two rows, x and y; a radius end has just one, and -1 stands for the absent
    // second.
    EXPECT_EQ(idY, h.handle == vi_cnvso::kHandleCentre ? 201 : -1);
    EXPECT_STREQ(caption, h.caption);
    object->ReleaseHandle();
  }
  EXPECT_FALSE(object->HitHandle(70, 45));

  ASSERT_TRUE(object->HitHandle(35, 40));
  // The differences in the status text are measured from this saved state, so it is taken before
  // each move: the radius becomes 60 - 30 = 30, was 25, and drx is 5.
  object->SaveDragStart();
  object->MoveHandle({30, 0});
  EXPECT_EQ(object->Inner[0].Value, 30);
  EXPECT_EQ(Status(), "rx(2)=30 ( drx=5 )");
  object->ReleaseHandle();
  ASSERT_TRUE(object->HitHandle(60, 20));
  object->SaveDragStart();
  object->MoveHandle({0, 62});  // below the centre: the distance
  EXPECT_EQ(Status(), "ry(1)=22 ( dry=2 )");
  object->ReleaseHandle();
  ASSERT_TRUE(object->HitHandle(60, 40));
  object->SaveDragStart();
  object->MoveHandle({65, 40});
  EXPECT_EQ(Status(), "x=65 y=40  ( dx=5 dy=0 )");
  object->ReleaseHandle();
  // With no handle grabbed the text lists the centre and all four radii, without differences.
  EXPECT_EQ(Status(), "x=65 y=40 rx(1)=50 ry(1)=22 rx(2)=30 ry(2)=10");
  object->GrabbedHandle = vi_cnvso::kHandleStart;  // not a ring handle: the ellipse's text
  // The last saved start outlives the release: dx is still 5, while drx and dry are 0 because both
  // radii were dragged before that save.
  EXPECT_EQ(Status(), "x=65 y=40 rx=50 ry=22 ( dx=5 dy=0 drx=0 dry=0 )");
  object->ReleaseHandle();

  // Small radii: the centre wins where every handle overlaps.
  ASSERT_TRUE(Make(kObjectRing, "60, 40, 3, 2, 1, 1;"));
  // The ends at x = 63 and x = 61 are each one pixel away and the centre two, so order decides
  // here, not distance.
  ASSERT_TRUE(object->HitHandle(62, 40));
  EXPECT_EQ(object->GrabbedHandle, vi_cnvso::kHandleCentre);

  // The corners come in reverse order. The centre is their middle, the outer radii half the box,
  // 100 / 2 and 40 / 2, and the inner radii half of the outer.
  object->DragCreate({110, 60}, {10, 20});
  EXPECT_EQ(object->Params[0].Value, 60);
  EXPECT_EQ(object->Params[1].Value, 40);
  EXPECT_EQ(object->Params[2].Value, 50);
  EXPECT_EQ(object->Params[3].Value, 20);
  EXPECT_EQ(object->Inner[0].Value, 25);
  EXPECT_EQ(object->Inner[1].Value, 10);
}

TEST_F(Rings, TheQuarterTurnCloneAndRows) {
  ASSERT_TRUE(Make(kObjectRing, "60, 40, 50 {x * 2}, 20, 25, 10 {x * 4};"));
  // A quarter turn about the ring's own centre swaps x and y within each pair of radii.
  object->Transform(2, 60, 40);
  EXPECT_EQ(object->Params[2].Value, 20);
  EXPECT_EQ(object->Params[3].Value, 50);
  EXPECT_EQ(object->Inner[0].Value, 10);
  EXPECT_EQ(object->Inner[1].Value, 25);
  EXPECT_NE(object->Params[3].Expression, nullptr);  // the bound expression moved with its radius
  EXPECT_NE(object->Inner[0].Expression, nullptr);
  object->Transform(1, 100, 0);  // a mirror leaves the radii
  // Mirrored about x = 100: 2 * 100 - 60 = 140.
  EXPECT_EQ(object->Params[0].Value, 140);
  EXPECT_EQ(object->Inner[0].Value, 10);
  object->Scale(2.0f, 0.5f);
  EXPECT_EQ(object->Inner[0].Value, 20);
  // 25 * 0.5 = 12.5 is stored as 12.
  EXPECT_EQ(object->Inner[1].Value, 12);
  EXPECT_TRUE(object->Evaluate(false));
  // Evaluating brings back the result of x * 4, which the turn moved here, in place of the scaled
  // 20.
  EXPECT_EQ(object->Inner[0].Value, 6);
  auto* clone = static_cast<CDrawRing*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind, kObjectRing);
  // Only the clone is evaluated with the new x, giving 2 * 4 = 8; the original keeps its 6, as
  // checked further down.
  Set(2.0);
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_EQ(clone->Inner[0].Screen, 8);
  EXPECT_TRUE(clone->CheckExpressions(0x9AFFFF));
  // The fixture disposes only of its own object, so the clone is released here.
  vi_cnvso::DisposeDrawObject(clone);

  vi_cnvs_test::CRowNames rows;
  object->DescribeProperties(vi_cnvso::kLevelTop, &rows);
  EXPECT_EQ(rows.Rows.back().first, vi_cnvso::kRowGeometry);
  // The sink appends, so the rows of the first level must go before the next are counted.
  rows.Rows.clear();
  object->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  ASSERT_EQ(rows.Rows.size(), 6u);
  EXPECT_EQ(rows.Rows[5], (std::pair<DWORD, std::string>{209, "Poloměr y (2)"_cz}));
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueText;
  // A value of the wrong kind is refused and leaves the radius as it was; a parameter replaces
  // both the number and the bound expression.
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowInnerRadiusX, &v));
  EXPECT_EQ(object->Inner[0].Value, 6);
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 9;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowInnerRadiusX, &v));
  EXPECT_EQ(object->Inner[0].Expression, nullptr);
  EXPECT_EQ(object->Inner[0].Screen, 9);
}

TEST_F(Rings, EveryLookPaintsItsGolden) {
  std::vector<CDrawRing*> shapes;
  const struct {
    INT look;
    const char* text;
    DWORD width;
  } cases[] = {{1, "40, 30, 30, 20, 15, 8;", 1}, {2, "110, 30, 30, 20, 15, 8;", 1}, {3, "180, 30, 30, 20, 15, 8;", 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(kObjectRing, c.text, c.look)) << c.text;
    Style(c.width);
    // Keep empties the fixture's pointer; otherwise the next Make would dispose of this ring. The
    // list owns the rings until the loop at the end.
    Keep(shapes);
  }
  for (float zoom : {1.0f, 1.5f}) {
    // The page holds the larger zoom too: the last ring ends at (180 + 30) * 1.5 = 315 across and
    // (30 + 20) * 1.5 = 75 down.
    const QImage page = vi_cnvs_test::PaintShapes(shapes, zoom, 330, 90);
    ExpectGolden(zoom == 1.0f ? "rings_zoom_1" : "rings_zoom_1_5", page);
    // The probed pixels are unscaled coordinates, so they fit zoom 1 only.
    if (zoom == 1.0f) {
      EXPECT_EQ(page.pixel(110, 30), qRgb(255, 255, 255));  // the hole
      // 20 left of the centre, between the radii 15 and 30. The paper 0x00C0FF set by Style has
      // red in its low byte, which makes 255, 192, 0.
      EXPECT_EQ(page.pixel(90, 30), qRgb(255, 192, 0));     // between the ellipses
    }
  }
  for (CDrawRing* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
