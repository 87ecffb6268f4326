// Ellipses: statements read and written back, the boundary point on a
// ray, bounds, hits of outlines and fills, handles with their anchors and
// steps, status texts, transforms, clones, rows and the painted looks
// against their golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "shape_fixture.h"
#include "vi_cnvso/ellipse.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawEllipse;
using vi_cnvso::kObjectEllipse;

// A test that needs an ellipse reads a statement with Make and then works on object. The four
// values of a statement are the centre x and y and the radii x and y, and they end up in Params[0]
// to Params[3] in that order, which the indexes in the tests rely on.
class Ellipses : public vi_cnvs_test::ShapeFixture<CDrawEllipse> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Ellipses, StatementsOfEveryLookAreWrittenBackAsRead) {
  // The look and the keyword go together: 1 is the outline, 2 the fill and 3 the fill with a
  // border. The texts also cover an attribute list in braces, an expression after a value, the
  // word relative and a negative radius.
  const struct {
    INT look;
    const char* keyword;
    const char* text;
  } cases[] = {{2, "ellipse_fill", "Lamp 60, 40, 50, 20;"},
               {1, "ellipse", "{selectable} 0, 0, 5 relative {x * 2}, -7;"},
               {3, "ellipse_border", "E {mouse_shape = finger} 1 {x}, 2, 3, 4;"}};
  for (const auto& c : cases) ExpectRoundTrip(kObjectEllipse, c.look, c.keyword, c.text);
  EXPECT_EQ(object->Style, vi_cnvso::kStyleShape);
  EXPECT_EQ(object->Flags & vi_cnvso::kObjectDragCreate, 0u);
  // The parser insists on all four values and on the closing semicolon, so each of these two texts
  // lacks just one of them.
  EXPECT_FALSE(Make(kObjectEllipse, "1, 2, 3;"));
  EXPECT_FALSE(Make(kObjectEllipse, "1, 2, 3, 4"));
}

TEST_F(Ellipses, TheRayMeetsTheEllipse) {
  const struct {
    INT px, py;
    INT a, b;
    INT x, y;
  } rays[] = {
      {112, 41, 50, 20, 109, 40},  // dx and dy both set, components truncated
      {110, 40, 50, 20, 110, 40},  {0, 40, 50, 20, 10, 40},   {60, 90, 50, 20, 60, 60},
      {60, 40, 50, 20, 60, 20},    // the centre maps to the top
      {60, 0, 50, 20, 60, 20},     {100, 80, 0, 20, 60, 40},  // a zero radius gives the centre
      {10, 0, 50, 20, 38, 23},
  };
  // The offset from the centre is scaled until it lies on the ellipse, then each component is cut
  // towards zero. For (10, 0) the offset (-50, -40) shrinks by the square root of 5 to about
  // (-22.4, -17.9), which becomes (-22, -17) and gives (38, 23); rounding would give y 22.
  for (const auto& r : rays) {
    vi_cnvso::TDrawPoint p{r.px, r.py};
    vi_cnvso::EllipseRayPoint(p, 60, 40, r.a, r.b);
    EXPECT_EQ(p.x, r.x) << r.px << "," << r.py;
    EXPECT_EQ(p.y, r.y) << r.px << "," << r.py;
  }
  // Near the ends of the range the products do not overflow.
  vi_cnvso::TDrawPoint far{INT32_MAX, INT32_MAX};
  // On the diagonal of a circle each component is the radius divided by the square root of 2, here
  // about 1518500249, hence the lower limit checked below.
  vi_cnvso::EllipseRayPoint(far, 0, 0, INT32_MAX, INT32_MAX);
  EXPECT_GT(far.x, 1500000000);
  EXPECT_EQ(far.x, far.y);
  // A centre far out plus the ray's component stays at the range's end.
  vi_cnvso::TDrawPoint out{INT32_MAX, INT32_MAX};
  // The ray's component is about 707 on each axis, while the centre is only 10 below the largest
  // INT, so a plain sum would overflow.
  vi_cnvso::EllipseRayPoint(out, INT32_MAX - 10, INT32_MAX - 10, 1000, 1000);
  EXPECT_EQ(out.x, INT32_MAX);
  EXPECT_EQ(out.y, INT32_MAX);
}

TEST_F(Ellipses, BoundsHitsAndTheZeroRadius) {
  ASSERT_TRUE(Make(kObjectEllipse, "60, 40, 50, 20;"));
  // Both end pixels count: x runs from 60 - 50 = 10 to 60 + 50 = 110, which is 101 pixels, not
  // 100.
  ExpectRect(Bounds(), 10, 20, 101, 41);
  object->Attributes->SetPenWidth(5);
  // A pen of 5 reaches 2 pixels beyond the bounds on each side, so 101 by 41 grows to 105 by 45.
  ExpectRect(Bounds(true), 8, 18, 105, 45);
  const struct {
    INT look;
    INT x, y;
    bool hit;
  } hits[] = {{1, 110, 40, true}, {1, 112, 41, true}, {1, 60, 40, false}, {1, 114, 40, false}, {2, 60, 40, true},
              {2, 100, 40, true}, {2, 111, 40, false}, {3, 60, 21, true}, {2, 60, 19, false}};
  // Outline hits allow some distance from the ray's boundary point: (112, 41) is 3 and 1 pixels
  // from its point (109, 40) and hits, while (114, 40) is 4 from (110, 40) and misses. The fill
  // look has no such margin, so (111, 40) misses already.
  for (const auto& h : hits) {
    object->Look = h.look;
    EXPECT_EQ(object->HitTest(h.x, h.y), h.hit) << "look " << h.look << " at " << h.x << "," << h.y;
  }
  object->Look = vi_cnvso::kLookFill;  // no outline: no widening
  ExpectRect(Bounds(true), 10, 20, 101, 41);

  ASSERT_TRUE(Make(kObjectEllipse, "60, 40, 0, 20;"));
  // With a zero radius the boundary point is the centre itself, so the outline's margin is
  // measured from there: 3 pixels on both axes still hit, 4 do not. The fill look below takes only
  // the exact centre.
  EXPECT_TRUE(object->HitTest(63, 37));
  EXPECT_FALSE(object->HitTest(64, 40));
  object->Look = vi_cnvso::kLookFill;
  EXPECT_TRUE(object->HitTest(60, 40));
  EXPECT_FALSE(object->HitTest(61, 40));

  // Negative radii bound with their absolute values; zoom per axis.
  ASSERT_TRUE(Make(kObjectEllipse, "60, 40, -50, -20;"));
  ExpectRect(Bounds(), 10, 20, 101, 41);
  object->SetZoom(0.5f, 2.0f);
  // The centre goes to (30, 80) and the radii to 25 and 40, so x runs from 5 to 55 and y from 40
  // to 120.
  ExpectRect(Bounds(), 5, 40, 51, 81);
}

TEST_F(Ellipses, HandlesDragWithAnchorsAndSteps) {
  ASSERT_TRUE(Make(kObjectEllipse, "60, 40, 50, 20;"));
  const struct {
    INT x, y;
    INT handle;
    INT px, py;
  } handles[] = {{61, 41, vi_cnvso::kHandleCentre, 60, 40},  {110, 60, vi_cnvso::kHandleEnd, 110, 60},
                 {112, 18, vi_cnvso::kHandleTopRight, 110, 20}, {10, 60, vi_cnvso::kHandleBottomLeft, 10, 60},
                 {8, 22, vi_cnvso::kHandleStart, 10, 20}};
  for (const auto& h : handles) {
    // The pointer is up to 2 pixels off the handle on purpose; the handle's own point, not the
    // pointer, must come back.
    ASSERT_TRUE(object->HitHandle(h.x, h.y)) << h.handle;
    EXPECT_EQ(object->GrabbedHandle, h.handle);
    const vi_cnvso::TDrawPoint p = HandlePoint(true);
    EXPECT_EQ(p.x, h.px);
    EXPECT_EQ(p.y, h.py);
    vi_cnvso::TDrawPoint step;
    object->GetHandleStep(step);
    // A corner drag spreads its movement over the centre and the radius, so a whole step there
    // takes 2 pixels; the centre handle moves by single ones.
    EXPECT_EQ(step.x, h.handle == vi_cnvso::kHandleCentre ? 1 : 2);
    INT idX = 0, idY = 0;
    char caption[kHigh + 1];
    ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
    EXPECT_EQ(idX, h.handle == vi_cnvso::kHandleCentre ? 200 : 206);
    EXPECT_EQ(idY, h.handle == vi_cnvso::kHandleCentre ? 201 : 207);
    EXPECT_STREQ(caption, h.handle == vi_cnvso::kHandleCentre ? "Střed elipsy"_cz : "Poloosy elipsy");
    object->MoveHandle(HandlePoint());  // released where it was: unchanged
    EXPECT_EQ(object->Params[0].Value, 60);
    EXPECT_EQ(object->Params[3].Value, 20);
    object->ReleaseHandle();
  }
  EXPECT_FALSE(object->HitHandle(85, 40));

  ASSERT_TRUE(object->HitHandle(110, 60));
  object->SaveDragStart();
  // The opposite corner is the anchor: the left edge stays at 10 and the right one goes to 120,
  // giving the centre 65 and the radius 55. The differences in brackets count from the values kept
  // by SaveDragStart.
  object->MoveHandle({120, 60});
  EXPECT_EQ(Status(), "x=65 y=40 rx=55 ry=20 ( dx=5 dy=0 drx=5 dry=0 )");
  object->MoveHandle({121, 60});  // a step of 1 changes nothing: the radius takes every second
  EXPECT_EQ(object->Params[vi_cnvso::kEllipseRadiusX].Value, 55);
  object->ReleaseHandle();
  // The handles are looked up by screen position, so it has to be recalculated before the centre
  // can be grabbed at its new place, 65.
  object->CalcScreenCoords();
  ASSERT_TRUE(object->HitHandle(65, 40));
  object->SaveDragStart();
  object->MoveHandle({70, 40});
  EXPECT_EQ(Status(), "x=70 y=40 ( dx=5 dy=0 )");
  object->ReleaseHandle();
  EXPECT_EQ(Status(), "x=70 y=40 rx=55 ry=20");
  object->GrabbedHandle = vi_cnvso::kHandleRadius;
  EXPECT_EQ(Status(), "");
  object->ReleaseHandle();

  // The two corners span 11 by 21 pixels, and halves are dropped: the centre is (31 / 2, 41 / 2) =
  // (15, 20) and the radii are 5 and 10.
  object->DragCreate({21, 31}, {10, 10});
  object->CalcScreenCoords();
  EXPECT_EQ(object->Params[0].Value, 15);
  EXPECT_EQ(object->Params[1].Value, 20);
  EXPECT_EQ(object->Params[2].Value, 5);
  EXPECT_EQ(object->Params[3].Value, 10);
  ExpectRect(Bounds(), 10, 10, 11, 21);
}

TEST_F(Ellipses, TransformsCloneAndRows) {
  ASSERT_TRUE(Make(kObjectEllipse, "60, 40, 50 {x * 2}, 20;"));
  // This transform swaps the axes about the given point. The point is the centre here, so only the
  // radii change places.
  object->Transform(2, 60, 40);
  EXPECT_EQ(object->Params[0].Value, 60);
  EXPECT_EQ(object->Params[1].Value, 40);
  EXPECT_EQ(object->Params[2].Value, 20);
  EXPECT_EQ(object->Params[3].Value, 50);
  EXPECT_NE(object->Params[3].Expression, nullptr);  // the expression went with its radius
  // Mirrored at x = 100, the centre goes to 2 * 100 - 60 = 140; the next call mirrors y at 50,
  // from 40 to 60.
  object->Transform(1, 100, 0);
  EXPECT_EQ(object->Params[0].Value, 140);
  object->Transform(0, 0, 50);
  EXPECT_EQ(object->Params[1].Value, 60);
  object->Scale(0.5f, 1.5f);
  EXPECT_EQ(object->Params[0].Value, 70);
  EXPECT_EQ(object->Params[3].Value, 75);
  vi_cnvso::TDrawPoint o;
  // The origin is the top left corner of the bounds, not the centre. With a radius x of 20 * 0.5 =
  // 10, an origin at 0 puts the centre at x = 10.
  object->SetOrigin({0, 0});
  object->GetOrigin(o);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
  EXPECT_EQ(object->Params[0].Value, 10);

  // Evaluating replaces the scaled radius 75 by the result of the expression, so a value changed
  // by a transform lasts only until then if it has an expression.
  EXPECT_TRUE(object->Evaluate(false));
  EXPECT_EQ(object->Params[3].Value, 3);
  auto* clone = static_cast<CDrawEllipse*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  // The clone evaluates its own copy of the expression and follows the variable: 4 * 2 = 8.
  Set(4.0);
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_EQ(clone->Params[3].Screen, 8);
  EXPECT_TRUE(clone->CheckExpressions(0x9AFFFF));
  vi_cnvso::DisposeDrawObject(clone);

  vi_cnvs_test::CRowNames rows;
  object->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  ASSERT_EQ(rows.Rows.size(), 4u);
  EXPECT_EQ(rows.Rows[3], (std::pair<DWORD, std::string>{207, "Poloměr y"_cz}));
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 9;
  // Setting a plain value drops the expression, which would otherwise overwrite the 9 at the next
  // evaluation.
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowRadiusY, &v));
  EXPECT_EQ(object->Params[3].Expression, nullptr);
  EXPECT_EQ(object->Params[3].Screen, 9);
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowWidth, &v));
}

TEST_F(Ellipses, EveryLookPaintsItsGolden) {
  std::vector<CDrawEllipse*> shapes;
  const struct {
    INT look;
    const char* text;
    DWORD width;
  } cases[] = {{1, "40, 30, 30, 20;", 1}, {2, "110, 30, 30, 20;", 1}, {3, "180, 30, 30, 20;", 3},
               {3, "110, 75, 60, 15;", 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(kObjectEllipse, c.text, c.look)) << c.text;
    Style(c.width);
    // The ellipses are collected so that all of them can be painted together; the test disposes of
    // them at its end.
    Keep(shapes);
  }
  for (float zoom : {1.5f, 1.0f})
    ExpectGolden(zoom == 1.0f ? "ellipses_zoom_1" : "ellipses_zoom_1_5", vi_cnvs_test::PaintShapes(shapes, zoom, 330, 150));
  // The outline look leaves the inside unpainted, the fill look paints it.
  const QImage one = vi_cnvs_test::PaintShapes(shapes, 1.0f, 330, 150);
  // The first two points are the centres of the outlined and of the filled ellipse; the third, x =
  // 40 - 30 = 10, is on the left edge of the outline and shows the pen's colour.
  EXPECT_EQ(one.pixel(40, 30), qRgb(255, 255, 255));
  EXPECT_EQ(one.pixel(110, 30), qRgb(255, 192, 0));
  EXPECT_EQ(one.pixel(10, 30), qRgb(0, 0, 127));
  for (CDrawEllipse* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
