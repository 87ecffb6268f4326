// Boxes, rounded boxes and shaded frames: statements read and written
// back, bounds under the zoom, hits, handles and their drags, the radius
// and shadow handles, status texts, transforms, clones, rows and the
// painted shapes against their golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "shape_fixture.h"
#include "vi_cnvso/box.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawBox;
using vi_cnvso::CDrawFrame;
using vi_cnvso::CDrawRoundBox;

// Each test calls Make with a kind, a statement and sometimes a look. It parses the statement into
// the shared object pointer, which every later check reads, so a second Make changes what those
// checks talk about. Make is false for a refused statement, which is why good ones stand in
// ASSERT_TRUE before the object is used.
class Boxes : public vi_cnvs_test::ShapeFixture<CDrawBox> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // The cast is unchecked: call it only while the object was made as kObjectRoundBox, and Frame()
  // only after kObjectFrame.
  CDrawRoundBox* Round() { return static_cast<CDrawRoundBox*>(object); }
  CDrawFrame* Frame() { return static_cast<CDrawFrame*>(object); }
};

TEST_F(Boxes, StatementsOfEveryLookAreWrittenBackAsRead) {
  const struct {
    INT kind;
    INT look;
    const char* keyword;
    const char* text;
  } cases[] = {
      {vi_cnvso::kObjectBox, 3, "box_border", "Tank 10, 20, 100, 50;"},
      {vi_cnvso::kObjectBox, 2, "box_fill", "{selectable} 0, 0, 5 relative {x * 2}, -7;"},
      {vi_cnvso::kObjectBox, 1, "box", "1 {x}, 2, 3, 4;"},
      {vi_cnvso::kObjectRoundBox, 1, "roundbox", "10, 20, 100, 50, 8;"},
      {vi_cnvso::kObjectRoundBox, 2, "roundbox_fill", "10, 20, 100, 50, 8 {x};"},
      {vi_cnvso::kObjectRoundBox, 3, "roundbox_border", "R 1, 2, 3, 4, 0;"},
      {vi_cnvso::kObjectFrame, 2, "frame_fill", "Panel 0, 0, 200, 120, 4;"},
      {vi_cnvso::kObjectFrame, 1, "frame", "0, 0, 200, 120, 4;"},
      {vi_cnvso::kObjectFrame, 3, "frame_border", "0, 0, 200, 120, 4 relative {x};"},
  };
  for (const auto& c : cases) ExpectRoundTrip(c.kind, c.look, c.keyword, c.text);
  // The object is still the last case of the table, the bordered frame, so a new case added at the
  // end of the table changes what is checked here.
  EXPECT_EQ(object->Style, vi_cnvso::kStyleFrame);
  EXPECT_FALSE(Make(vi_cnvso::kObjectBox, "1, 2, 3;"));
  EXPECT_FALSE(Make(vi_cnvso::kObjectRoundBox, "1, 2, 3, 4;"));  // the radius is missing
  // All five values are there, but the closing semicolon is missing, and that alone must refuse
  // the statement.
  EXPECT_FALSE(Make(vi_cnvso::kObjectFrame, "1, 2, 3, 4, 5"));
}

TEST_F(Boxes, BoundsUnderTheZoomTruncateTheFarEdge) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "10, 20, 100, 50;"));
  ExpectRect(Bounds(), 10, 20, 100, 50);
  object->Attributes->SetPenWidth(3);
  // A pen of 3 reaches one pixel beyond the box on each side: 10 - 1 = 9, and 100 + 2 = 102. Only
  // Bounds(true) takes in the pen.
  ExpectRect(Bounds(true), 9, 19, 102, 52);
  object->Look = vi_cnvso::kLookFill;  // no outline: no widening
  ExpectRect(Bounds(true), 10, 20, 100, 50);
  object->SetZoom(1.5f, 1.5f);
  ExpectRect(Bounds(), 15, 30, 150, 75);
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "11, 0, 10, 0;"));
  object->SetZoom(1.5f, 1.5f);
  // Both edges are scaled and truncated, and the size is their difference: 11 * 1.5 = 16.5 gives
  // 16, (11 + 10) * 1.5 = 31.5 gives 31, so the width is 31 - 16 = 15.
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxX].Screen, 16);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxWidth].Screen, 15);  // 31.5 truncates to 31
  // Negative sizes are normalised.
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "50, 50, -20, -10;"));
  // The size runs back from the given point: x from 50 - 20 = 30 to 50, y from 50 - 10 = 40 to 50.
  ExpectRect(Bounds(), 30, 40, 20, 10);
  // Values near the ends of the range stay in it.
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "2147483600, -2147483600, 2147483600, -2147483600;"));
  // The far edges are held at the ends of the 32-bit range instead of wrapping: 2147483647 -
  // 2147483600 leaves a width of 47, and from -2147483648 up to -2147483600 is a height of 48.
  ExpectRect(Bounds(), 2147483600, -2147483648, 47, 48);
  // This is the point given in the statement; as the height was negative, it lies on the bottom
  // edge after normalising. Hit slack around edges this near the limits must not wrap either.
  EXPECT_TRUE(object->HitTest(2147483600, -2147483600));
}

TEST_F(Boxes, HitsOfOutlinesFillsAndFrames) {
  // The box covers x 10 to 109 and y 20 to 69. A plain box is hit up to 3 pixels outside: 7 and
  // 112 hit, 6 and 113 miss. Its outline look misses in the middle. A frame is hit in the middle
  // even in look 1, and has no such slack: 110 still hits, 9 and 111 miss.
  const struct {
    INT kind;
    INT look;
    INT x, y;
    bool hit;
  } cases[] = {
      {vi_cnvso::kObjectBox, 1, 12, 40, true},    {vi_cnvso::kObjectBox, 1, 112, 40, true},
      {vi_cnvso::kObjectBox, 1, 60, 40, false},   {vi_cnvso::kObjectBox, 1, 113, 40, false},
      {vi_cnvso::kObjectBox, 1, 60, 17, true},    {vi_cnvso::kObjectBox, 1, 60, 72, true},
      {vi_cnvso::kObjectBox, 2, 60, 40, true},    {vi_cnvso::kObjectBox, 3, 7, 17, true},
      {vi_cnvso::kObjectBox, 2, 6, 40, false},    {vi_cnvso::kObjectFrame, 1, 60, 40, true},
      {vi_cnvso::kObjectFrame, 1, 110, 70, true}, {vi_cnvso::kObjectFrame, 2, 111, 70, false},
      {vi_cnvso::kObjectFrame, 3, 9, 20, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(c.kind, c.kind == vi_cnvso::kObjectBox ? "10, 20, 100, 50;" : "10, 20, 100, 50, 4;", c.look));
    EXPECT_EQ(object->HitTest(c.x, c.y), c.hit) << c.kind << " look " << c.look << " at " << c.x << "," << c.y;
  }
  // The rounded box: straight edges, corner arcs about the radius centres.
  const struct {
    // The top left arc has its centre at (20, 30) and radius 10. (13, 26) is about 8.1 away, near
    // enough to the arc for the outline; (13, 24) is about 9.2 away, inside the fill; the bare
    // corner (10, 20) is about 14.1 away and misses in both looks.
    INT look;
    INT x, y;
    bool hit;
  } round[] = {{1, 60, 20, true},  {1, 10, 45, true},  {1, 10, 20, false}, {1, 60, 45, false},
               {1, 13, 26, true},  {2, 60, 45, true},  {2, 10, 20, false}, {2, 13, 24, true}};
  for (const auto& c : round) {
    ASSERT_TRUE(Make(vi_cnvso::kObjectRoundBox, "10, 20, 100, 50, 10;", c.look));
    EXPECT_EQ(object->HitTest(c.x, c.y), c.hit) << "round look " << c.look << " at " << c.x << "," << c.y;
  }
}

TEST_F(Boxes, CornerHandlesDragWithTheirAnchors) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "10, 20, 100, 50;"));
  // The clicks x, y lie a pixel or two off the corner to show that grabbing has slack, while px,
  // py is the exact handle point. Far corners are the last pixels inside: 10 + 100 - 1 = 109 and
  // 20 + 50 - 1 = 69. An idY of -1 goes with a handle that reports a single property.
  const struct {
    INT x, y;
    INT handle;
    INT px, py;
    INT idX, idY;
    const char* caption;
  } corners[] = {{11, 21, vi_cnvso::kHandleStart, 10, 20, 200, 201, "Levý horní roh obdélníku"_cz},
                 {9, 70, vi_cnvso::kHandleBottomLeft, 10, 69, 205, -1, "Výška obdélníku"_cz},
                 {109, 18, vi_cnvso::kHandleTopRight, 109, 20, 204, -1, "Šířka obdélníku"_cz},
                 {110, 70, vi_cnvso::kHandleEnd, 109, 69, 204, 205, "Šířka a výška obdélníku"_cz}};
  for (const auto& c : corners) {
    ASSERT_TRUE(object->HitHandle(c.x, c.y)) << c.handle;
    EXPECT_EQ(object->GrabbedHandle, c.handle);
    const vi_cnvso::TDrawPoint p = HandlePoint();
    EXPECT_EQ(p.x, c.px);
    EXPECT_EQ(p.y, c.py);
    INT idX = 0, idY = 0;
    char caption[kHigh + 1];
    ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
    EXPECT_EQ(idX, c.idX);
    EXPECT_EQ(idY, c.idY);
    EXPECT_STREQ(caption, c.caption);
    // Grabbed and let go where it was: the box stays.
    object->MoveHandle(p);
    object->CalcScreenCoords();
    ExpectRect(Bounds(), 10, 20, 100, 50);
    object->ReleaseHandle();
  }
  EXPECT_FALSE(object->HitHandle(60, 40));

  ASSERT_TRUE(object->HitHandle(110, 70));
  // Must come before the move: the dx, dy, dw and dd in the status text are differences from the
  // values kept here.
  object->SaveDragStart();
  // The dragged pixel counts as part of the box, so the width is 114 - 10 + 1 = 105, five more
  // than at the start.
  object->MoveHandle({114, 69});
  EXPECT_EQ(Status(), "x=10 y=20 w=105 d=50 ( dx=0 dy=0 dw=5 dd=0 )");
  object->MoveHandle({0, 0});  // beyond the anchor: the corners change roles
  object->CalcScreenCoords();
  // The anchor (10, 20) stays in the box as its last pixel, so the sizes are 10 - 0 + 1 = 11 and
  // 20 - 0 + 1 = 21.
  ExpectRect(Bounds(), 0, 0, 11, 21);
  object->ReleaseHandle();
  EXPECT_EQ(Status(), "x=0 y=0 w=11 d=21");
  // A handle that gives a box no status text: the result is empty rather than the plain
  // coordinates.
  object->GrabbedHandle = vi_cnvso::kHandleCentre;
  EXPECT_EQ(Status(), "");

  // Dragged from bottom right to top left; the corners are put in order and both end pixels count,
  // 30 - 10 + 1 = 21.
  object->DragCreate({30, 40}, {10, 20});
  object->CalcScreenCoords();
  ExpectRect(Bounds(), 10, 20, 21, 21);

  // The rounded box and the frame keep the box's corners unchanged too.
  for (INT kind : {vi_cnvso::kObjectRoundBox, vi_cnvso::kObjectFrame}) {
    ASSERT_TRUE(Make(kind, "10, 20, 100, 50, 8;"));
    ASSERT_TRUE(object->HitHandle(10, 20));
    object->MoveHandle(HandlePoint());
    object->CalcScreenCoords();
    ExpectRect(Bounds(), 10, 20, 100, 50);
  }
}

TEST_F(Boxes, TheRadiusHandleKeepsToHalfTheSmallerSide) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectRoundBox, "0, 0, 100, 40, 30;"));
  // The statement's 30 is limited only for painting, to half of the smaller side, 40 / 2 = 20; the
  // stored value stays 30.
  EXPECT_EQ(Round()->PaintRadius(), 20);
  // The handle is placed by the stored radius, 0 + 100 - 30 = 70, not by the painted one, which
  // would give 80.
  ASSERT_TRUE(object->HitHandle(70, 40));  // (x + w - r, y + h)
  EXPECT_EQ(object->GrabbedHandle, vi_cnvso::kHandleRadius);
  const vi_cnvso::TDrawPoint p = HandlePoint();
  EXPECT_EQ(p.x, 70);
  EXPECT_EQ(p.y, 39);
  object->SaveDragStart();
  // The pointer asks for a radius of 100 + 10 = 110, which is cut to 20. The status then counts
  // from the stored 30, hence dr=-10.
  object->MoveHandle({-10, 39});  // beyond the left edge
  EXPECT_EQ(Round()->Radius.Value, 20);
  EXPECT_EQ(Status(), "r=20 ( dr=-10 )");
  // 100 - 120 would be negative, so the radius stops at 0.
  object->MoveHandle({120, 39});  // right of the right edge
  EXPECT_EQ(Round()->Radius.Value, 0);
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
  EXPECT_EQ(idX, 206);
  EXPECT_EQ(idY, -1);
  EXPECT_STREQ(caption, "Poloměr zaoblení rohu obdélníku"_cz);
  object->ReleaseHandle();
  EXPECT_EQ(Status(), "x=0 y=0 w=100 d=40");
  object->DragCreate({0, 0}, {100, 41});
  EXPECT_EQ(Round()->Radius.Value, 10);  // min(101 / 4, 42 / 4)

  ASSERT_TRUE(Make(vi_cnvso::kObjectRoundBox, "0, 0, 100, 40, 10;"));
  object->SetZoom(2.0f, 1.0f);
  EXPECT_EQ(Round()->Radius.Screen, 20);  // radius x zoomX
}

TEST_F(Boxes, TheShadowHandlesAndTheOutlineBand) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectFrame, "0, 0, 100, 40, 5;"));
  // The shadow is the pointer's distance from the edge the handle belongs to: left 8, right 100 -
  // 90 = 10. Top at 30 is cut to half the height, 20, and bottom at 41 would be -1 and becomes 0.
  const struct {
    INT x, y;
    INT handle;
    INT px, py;
    INT moveX, moveY;
    INT shadow;
  } bands[] = {{5, 20, vi_cnvso::kHandleShadowLeft, 5, 20, 8, 0, 8},
               {95, 20, vi_cnvso::kHandleShadowRight, 95, 20, 90, 0, 10},
               {50, 5, vi_cnvso::kHandleShadowTop, 50, 5, 0, 30, 20},
               {50, 35, vi_cnvso::kHandleShadowBottom, 50, 35, 0, 41, 0}};
  for (const auto& b : bands) {
    // Each drag starts again from 5, since both the click points and the expected dr are reckoned
    // from it.
    Frame()->Shadow.Value = 5;
    object->CalcScreenCoords();
    ASSERT_TRUE(object->HitHandle(b.x, b.y)) << b.handle;
    EXPECT_EQ(object->GrabbedHandle, b.handle);
    const vi_cnvso::TDrawPoint p = HandlePoint(true);
    EXPECT_EQ(p.x, b.px);
    EXPECT_EQ(p.y, b.py);
    object->SaveDragStart();
    object->MoveHandle({b.moveX, b.moveY});
    EXPECT_EQ(Frame()->Shadow.Value, b.shadow) << b.handle;
    EXPECT_EQ(Status(), "r=" + std::to_string(b.shadow) + " ( dr=" + std::to_string(b.shadow - 5) + " )");
    INT idX = 0, idY = 0;
    char caption[kHigh + 1];
    ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
    EXPECT_EQ(idX, 206);
    EXPECT_STREQ(caption, "Výška stínu stínovaného obdélníku"_cz);
    object->ReleaseHandle();
  }
  // A frame has shadow handles instead of a radius handle, so this one yields no text.
  object->GrabbedHandle = vi_cnvso::kHandleRadius;
  EXPECT_EQ(Status(), "");
  object->ReleaseHandle();

  // The bands fit (width - 1) / 2 in whole numbers, but at least 1: 6 gives 2, 9 gives 4, 2 gives
  // 1. The width is unsigned, so 0 must not reach the subtraction. Look 2 has no outline and so no
  // band.
  const struct {
    DWORD width;
    INT look;
    INT band;
  } widths[] = {{0, 1, 1}, {1, 3, 1}, {2, 1, 1}, {5, 1, 2}, {6, 3, 2}, {9, 1, 4}, {5, 2, 0}};
  for (const auto& w : widths) {
    object->Look = w.look;
    object->Attributes->SetPenWidth(w.width);
    EXPECT_EQ(Frame()->OutlineBand(), w.band) << w.width;
  }
}

TEST_F(Boxes, TransformsScalesAndTheQuarterTurnExchangesTheSizes) {
  // Flips mirror pixels, not edges: kind 0 about y 45 sends the last row 69 to 90 - 69 = 21, and
  // kind 1 about x 60 sends column 109 to 120 - 109 = 11. For kind 2 the offsets change axes: x =
  // 60 + (20 - 45) = 35 and y = 45 + (10 - 60) = -5.
  const struct {
    DWORD kind;
    INT cx, cy;
    INT rect[4];
  } turns[] = {{0, 45, 45, {10, 21, 100, 50}}, {1, 60, 40, {11, 20, 100, 50}}, {2, 60, 45, {35, -5, 50, 100}}};
  for (const auto& t : turns) {
    ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "10, 20, 100 {x * 2}, 50;"));
    object->Transform(t.kind, t.cx, t.cy);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(object->Rect[i].Value, t.rect[i]) << t.kind << " " << i;
  }
  // The width's expression went with it to the height.
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxWidth].Expression, nullptr);
  EXPECT_NE(object->Rect[vi_cnvso::kBoxHeight].Expression, nullptr);
  EXPECT_TRUE(object->Evaluate(false));
  // The fixture's x is 1.5 here, so {x * 2} gives 3 and replaces the turned 100; the width, now
  // without an expression, keeps its 50.
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxHeight].Value, 3);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxWidth].Value, 50);

  ASSERT_TRUE(Make(vi_cnvso::kObjectRoundBox, "11, 20, 10, 21, 9;"));
  // Edges are scaled and truncated as under the zoom: y runs from 10 to 20.5, cut to 20, so the
  // height is 10. The radius follows the horizontal factor, 9 * 1.5 = 13.5, cut to 13.
  object->Scale(1.5f, 0.5f);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxX].Value, 16);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxWidth].Value, 15);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxY].Value, 10);
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxHeight].Value, 10);
  EXPECT_EQ(Round()->Radius.Value, 13);
  object->MoveBy(-16, 5);
  object->CalcScreenCoords();
  ExpectRect(Bounds(), 0, 15, 15, 10);
  object->SetOrigin({7, 8});
  vi_cnvso::TDrawPoint o;
  object->GetOrigin(o);
  EXPECT_EQ(o.x, 7);
  EXPECT_EQ(o.y, 8);
}

TEST_F(Boxes, ClonesExpressionsAndRows) {
  ASSERT_TRUE(Make(vi_cnvso::kObjectFrame, "Panel 0, 0, 10 relative {x * 2}, 20, 4 {x * 4};", vi_cnvso::kLookFill));
  EXPECT_TRUE(object->Evaluate(false));
  // A relative expression is added to the written number, 10 + 1.5 * 2 = 13, while the shadow's
  // plain one replaces its 4 with 1.5 * 4 = 6.
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxWidth].Value, 13);
  EXPECT_EQ(Frame()->Shadow.Value, 6);
  EXPECT_TRUE(object->CheckExpressions(0x9AFFFF));
  // Set before cloning, so that the check below shows the clone drops the selection.
  object->Flags |= vi_cnvso::kObjectSelected;
  auto* clone = static_cast<CDrawFrame*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind, vi_cnvso::kObjectFrame);
  EXPECT_EQ(clone->Look, vi_cnvso::kLookFill);
  EXPECT_EQ(clone->Flags & vi_cnvso::kObjectSelected, 0u);
  EXPECT_STREQ(clone->GetName(), "Panel");
  Set(2.0);
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_EQ(clone->Shadow.Value, 8);
  // The new x is added to the written 10, not to the 13 of the last evaluation: 10 + 2 * 2 = 14.
  // Evaluate has also brought the screen value up to date, with no call of CalcScreenCoords here.
  EXPECT_EQ(clone->Rect[vi_cnvso::kBoxWidth].Screen, 14);
  // The clone belongs to the caller and has to be disposed of here.
  vi_cnvso::DisposeDrawObject(clone);

  vi_cnvs_test::CRowNames rows;
  object->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  ASSERT_EQ(rows.Rows.size(), 5u);
  EXPECT_EQ(rows.Rows[2], (std::pair<DWORD, std::string>{204, "Šířka"_cz}));
  EXPECT_EQ(rows.Rows[4], (std::pair<DWORD, std::string>{206, "Stín"_cz}));
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 9;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowRadius, &v));
  EXPECT_EQ(Frame()->Shadow.Value, 9);
  // Storing a plain number drops the expression {x * 4}; otherwise the next Evaluate would
  // overwrite the 9.
  EXPECT_EQ(Frame()->Shadow.Expression, nullptr);
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 70;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowHeight, &v));
  EXPECT_EQ(object->Rect[vi_cnvso::kBoxHeight].Screen, 70);
  // The value is of a fitting kind, but a frame has no such row; the next refusal is the reverse,
  // a proper row given a value of the wrong kind.
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowEndX, &v));
  v.Kind = vi_cnvso::kValueText;
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowWidth, &v));
}

TEST_F(Boxes, EveryLookPaintsItsGolden) {
  std::vector<CDrawBox*> shapes;
  // The order matters: shapes[0] and shapes[2] are picked by index below. The second rounded box
  // asks for a radius of 40, more than half its height of 30, to have the limit painted too.
  const struct {
    INT kind;
    INT look;
    const char* text;
    DWORD width;
  } cases[] = {
      {vi_cnvso::kObjectBox, 1, "10, 10, 60, 30;", 1},       {vi_cnvso::kObjectBox, 2, "80, 10, 60, 30;", 1},
      {vi_cnvso::kObjectBox, 3, "150, 10, 60, 30;", 3},      {vi_cnvso::kObjectRoundBox, 1, "10, 50, 60, 30, 8;", 1},
      {vi_cnvso::kObjectRoundBox, 2, "80, 50, 60, 30, 40;", 1}, {vi_cnvso::kObjectRoundBox, 3, "150, 50, 60, 30, 6;", 2},
      {vi_cnvso::kObjectFrame, 1, "10, 90, 60, 30, 4;", 1},  {vi_cnvso::kObjectFrame, 2, "80, 90, 60, 30, 6;", 1},
      {vi_cnvso::kObjectFrame, 3, "150, 90, 60, 30, 5;", 5},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(c.kind, c.text, c.look)) << c.text;
    Style(c.width);
    // The shape goes into the list so that the next Make does not take its place; the list is
    // disposed of at the end of the test.
    Keep(shapes);
  }
  for (float zoom : {1.0f, 1.5f}) {
    // The page holds the larger zoom as well: the far edges 210 and 120 become 315 and 180.
    ExpectGolden(zoom == 1.0f ? "boxes_zoom_1" : "boxes_zoom_1_5", vi_cnvs_test::PaintShapes(shapes, zoom, 330, 200));
    // A left-out object paints nothing.
    const QImage skipped =
        vi_cnvs_test::PaintShapes(shapes, zoom, 330, 200, vi_cnvso::kPaintShown | vi_cnvso::kPaintSkip);
    EXPECT_EQ(skipped.pixel(40, 10), qRgb(255, 255, 255));
  }
  // The editor's drag outline and handles invert: twice leaves the page.
  const QImage once = vi_cnvs_test::PaintPage(330, 200, [&] {
    // The loop above ended at zoom 1.5, while the pixels tested below are corners at zoom 1, (10,
    // 10) and (150, 10). The second page relies on this reset as well.
    for (CDrawBox* s : shapes) s->SetZoom(1.0f, 1.0f);
    shapes[0]->DrawDragOutline();
    shapes[2]->DrawHandles();
  });
  EXPECT_NE(once.pixel(10, 10), qRgb(255, 255, 255));
  EXPECT_NE(once.pixel(150, 10), qRgb(255, 255, 255));
  const QImage twice = vi_cnvs_test::PaintPage(330, 200, [&] {
    for (int i = 0; i < 2; ++i) {
      shapes[0]->DrawDragOutline();
      shapes[2]->DrawHandles();
    }
  });
  // The whole page is compared, since a pixel inverted an odd number of times in the two passes
  // would stay coloured anywhere.
  for (int y = 0; y < twice.height(); ++y)
    for (int x = 0; x < twice.width(); ++x) ASSERT_EQ(twice.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
  for (CDrawBox* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
