// Arcs and pies: statements read and written back, the ends projected
// onto the ellipse, the quadrant order of the angular test, hits of arcs
// and pies, the seven handles, status texts with angles, the mirror that
// exchanges the ends, bound ends, rows and the painted looks against their
// golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "shape_fixture.h"
#include "vi_cnvso/arc.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawArc;
using vi_cnvso::kObjectArc;
using vi_cnvso::kObjectPie;
using vi_cnvso::TDrawPoint;

class Arcs : public vi_cnvs_test::ShapeFixture<CDrawArc> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // The arc dragged from (0, 0) to (100, 60): centre (50, 30), radii 50
  // and 30, the start toward (75, 15), the end toward (75, 45).
  void Dragged(INT kind, INT look = vi_cnvso::kLookOutline) {
    vi_cnvso::DisposeDrawObject(object);
    object = static_cast<CDrawArc*>(vi_cnvso::CreateDrawObject(kind, &draw));
    object->Look = look;
    object->DragCreate({100, 60}, {0, 0});
    object->CalcScreenCoords();
  }
  TDrawPoint End(int i) const { return {object->Ends[i].Value, object->Ends[i + 1].Value}; }
};

TEST_F(Arcs, StatementsAreWrittenBackAsRead) {
  ExpectRoundTrip(kObjectArc, 1, "arc", "Hand 50, 30, 50, 30, 85, 9, 85, 51;");
  EXPECT_EQ(object->Style, vi_cnvso::kStyleInk);
  ExpectRoundTrip(kObjectPie, 1, "pie", "50, 30, 50, 30, 85, 9, 85, 51;");
  ExpectRoundTrip(kObjectPie, 2, "pie_fill", "{selectable} 50, 30, 50 {x * 2}, 30, 85, 9, 85, 51;");
  ExpectRoundTrip(kObjectPie, 3, "pie_border", "50, 30, 50, 30, 100 relative {x}, 30, 85, 51;");
  EXPECT_EQ(object->Style, vi_cnvso::kStyleShape);
  EXPECT_FALSE(Make(kObjectArc, "1, 2, 3, 4, 5, 6, 7;"));
  // An end off the ellipse is projected onto it along the ray.
  ASSERT_TRUE(Make(kObjectArc, "50, 30, 50, 30, 75, 15, 75, 45;"));
  vcore::TRect r;
  object->GetPaintBounds(r);
  ExpectRect(r, 0, 0, 101, 61);
  EXPECT_EQ(End(0).x, 85);
  EXPECT_EQ(End(0).y, 9);
  EXPECT_EQ(object->Ends[1].Screen, 9);
  // An end within a unit of the ellipse stays, so that writing and reading
  // again does not creep along it.
  ASSERT_TRUE(Make(kObjectArc, "50, 30, 50, 30, 85, 10, 85, 51;"));
  EXPECT_EQ(End(0).x, 85);
  EXPECT_EQ(End(0).y, 10);
  object->InvalidateBounds();
  object->CalcBounds();
  EXPECT_EQ(End(0).x, 85);
}

TEST_F(Arcs, TheAngularTestFollowsTheQuadrants) {
  const TDrawPoint c{50, 30};
  const TDrawPoint s{85, 9}, top{50, 0}, p{71, 3}, left{0, 30}, right{100, 30}, e{85, 51};
  const struct {
    TDrawPoint p, s, e;
    bool on;
  } cases[] = {
      {p, s, top, true},       // a short arc inside one quadrant
      {left, s, top, false},   // ... leaves the others
      {left, top, s, true},    // swapped: the long way round
      {p, top, s, false},
      {left, s, e, true},      // start above right, end below right: all but the right part
      {right, s, e, false},
      {top, s, e, true},
      {e, s, e, false},        // the end itself in another quadrant than the start
      {s, s, e, true},
  };
  for (const auto& k : cases)
    EXPECT_EQ(vi_cnvso::OnArc(k.p, k.s, k.e, c), k.on)
        << k.p.x << "," << k.p.y << " from " << k.s.x << "," << k.s.y << " to " << k.e.x << "," << k.e.y;
}

TEST_F(Arcs, HitsOfArcsAndPies) {
  Dragged(kObjectArc);
  EXPECT_EQ(End(0).x, 85);
  EXPECT_EQ(End(0).y, 9);
  EXPECT_EQ(End(2).x, 85);
  EXPECT_EQ(End(2).y, 51);
  const struct {
    INT kind;
    INT look;
    INT x, y;
    bool hit;
  } hits[] = {
      {kObjectArc, 1, 0, 30, true},   {kObjectArc, 1, 2, 31, true},   {kObjectArc, 1, 100, 30, false},
      {kObjectArc, 1, 50, 0, true},   {kObjectArc, 1, 85, 51, false}, {kObjectArc, 1, 20, 30, false},
      {kObjectPie, 2, 20, 30, true},  {kObjectPie, 2, 90, 30, false}, {kObjectPie, 2, 67, 20, true},
      {kObjectPie, 1, 20, 30, false}, {kObjectPie, 1, 1, 30, true},   {kObjectPie, 3, -2, 30, true},
      {kObjectPie, 2, -4, 30, false},
  };
  for (const auto& h : hits) {
    Dragged(h.kind, h.look);
    EXPECT_EQ(object->HitTest(h.x, h.y), h.hit) << h.kind << " look " << h.look << " at " << h.x << "," << h.y;
  }
  // A fill-only pie has no outline widening.
  Dragged(kObjectPie, vi_cnvso::kLookFill);
  object->Attributes->SetPenWidth(5);
  vcore::TRect r;
  object->GetPaintBounds(r);
  ExpectRect(r, 0, 0, 101, 61);
  object->Look = vi_cnvso::kLookBorder;
  object->GetPaintBounds(r);
  ExpectRect(r, -2, -2, 105, 65);
}

TEST_F(Arcs, HandlesAndTheirTexts) {
  ASSERT_TRUE(Make(kObjectArc, "50, 30, 50, 30, 100, 30, 50, 60;"));
  const struct {
    INT x, y;
    INT handle;
    INT step;
    INT idX, idY;
    const char* caption;
  } handles[] = {{101, 31, vi_cnvso::kHandleArcStart, 1, 210, 211, "Začátek oblouku nebo výseče"_cz},
                 {50, 58, vi_cnvso::kHandleArcEnd, 1, 212, 213, "Konec oblouku nebo výseče"_cz},
                 {52, 30, vi_cnvso::kHandleCentre, 1, 200, 201, "Střed oblouku nebo výseče"_cz},
                 {100, 60, vi_cnvso::kHandleEnd, 2, 206, 207, "Poloosy oblouku"},
                 {0, 0, vi_cnvso::kHandleStart, 2, 206, 207, "Poloosy oblouku"}};
  for (const auto& h : handles) {
    ASSERT_TRUE(object->HitHandle(h.x, h.y)) << h.handle;
    EXPECT_EQ(object->GrabbedHandle, h.handle);
    TDrawPoint step;
    object->GetHandleStep(step);
    EXPECT_EQ(step.x, h.step);
    INT idX = 0, idY = 0;
    char caption[kHigh + 1];
    ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
    EXPECT_EQ(idX, h.idX);
    EXPECT_EQ(idY, h.idY);
    EXPECT_STREQ(caption, h.caption);
    object->ReleaseHandle();
  }
  EXPECT_EQ(Status(), "x=50 y=30 rx=50 ry=30");

  // The start from the rightmost point to the top.
  ASSERT_TRUE(object->HitHandle(100, 30));
  object->SaveDragStart();
  object->MoveHandle({50, -20});
  EXPECT_EQ(End(0).x, 50);
  EXPECT_EQ(End(0).y, 0);  // projected
  EXPECT_EQ(Status(), std::string("alpha=90") + "°"_cz + " (delta=90" + "°"_cz + " )");
  object->MoveHandle({0, 30});
  EXPECT_EQ(Status(), std::string("alpha=180") + "°"_cz + " (delta=180" + "°"_cz + " )");
  object->MoveHandle({100, 60});
  EXPECT_EQ(Status(), std::string("alpha=329") + "°"_cz + " (delta=-30.9" + "°"_cz + " )");
  object->ReleaseHandle();

  // The centre moves the ends with it; a corner keeps them on the new
  // ellipse in their directions.
  object->CalcScreenCoords();
  ASSERT_TRUE(object->HitHandle(50, 30));
  object->SaveDragStart();
  object->MoveHandle({60, 30});
  EXPECT_EQ(Status(), "x=60 y=30 ( dx=10 dy=0 )");
  EXPECT_EQ(End(2).x, 60);
  EXPECT_EQ(End(2).y, 60);
  object->ReleaseHandle();
  object->CalcScreenCoords();
  ASSERT_TRUE(object->HitHandle(110, 60));
  object->SaveDragStart();
  object->MoveHandle({130, 40});  // anchor (10, 0): radii 60 and 20
  EXPECT_EQ(Status(), "x=70 y=20 rx=60 ry=20 ( dx=10 dy=-10 drx=10 dry=-10 )");
  EXPECT_EQ(End(2).x, 70);
  EXPECT_EQ(End(2).y, 40);
  object->GrabbedHandle = vi_cnvso::kHandleRadius;
  EXPECT_EQ(Status(), "");
}

TEST_F(Arcs, MirrorsExchangeTheEndsAndBoundEndsStay) {
  Dragged(kObjectArc);
  object->Transform(1, 50, 30);
  EXPECT_EQ(End(0).x, 15);
  EXPECT_EQ(End(0).y, 51);
  EXPECT_EQ(End(2).x, 15);
  EXPECT_EQ(End(2).y, 9);
  EXPECT_TRUE(object->HitTest(100, 30));  // the mirrored side, not the complement
  EXPECT_FALSE(object->HitTest(0, 30));
  object->Transform(2, 50, 30);
  EXPECT_EQ(object->Params[vi_cnvso::kEllipseRadiusX].Value, 30);
  EXPECT_EQ(object->Params[vi_cnvso::kEllipseRadiusY].Value, 50);

  ASSERT_TRUE(Make(kObjectArc, "50, 30, 50, 30, 0 {x * 2}, 0 {x * 2}, 85, 51;"));
  EXPECT_TRUE(object->Evaluate(false));
  EXPECT_EQ(End(0).x, 3);  // off the ellipse, where the expressions put it
  EXPECT_EQ(End(0).y, 3);
  ASSERT_TRUE(Make(kObjectArc, "50, 30, 50, 30, 0 {x * 2}, 30, 85, 51;"));
  EXPECT_TRUE(object->Evaluate(false));
  EXPECT_EQ(End(0).x, 0);  // one bound: projected after evaluation
  EXPECT_EQ(End(0).y, 30);
  EXPECT_TRUE(object->CheckExpressions(0x9AFFFF));

  auto* clone = static_cast<CDrawArc*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind, kObjectArc);
  EXPECT_NE(clone->Ends[0].Expression, nullptr);
  vi_cnvso::DisposeDrawObject(clone);
  // Scaled, the end (170, 25) is projected onto the new ellipse.
  object->Scale(2.0f, 0.5f);
  EXPECT_EQ(object->Params[0].Value, 100);
  EXPECT_EQ(object->Params[3].Value, 15);
  EXPECT_EQ(End(2).x, 172);
  EXPECT_EQ(End(2).y, 25);
  object->SetOrigin({0, 0});
  EXPECT_EQ(object->Params[0].Value, 100);
  EXPECT_EQ(object->Params[1].Value, 15);
  EXPECT_EQ(End(2).x, 172);
}

TEST_F(Arcs, RowsOfArcsAndPies) {
  vi_cnvs_test::CRowNames rows;
  for (INT kind : {kObjectArc, kObjectPie}) {
    ASSERT_TRUE(Make(kind, "50, 30, 50, 30, 85, 9, 85, 51;"));
    rows.Rows.clear();
    object->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
    ASSERT_EQ(rows.Rows.size(), 8u);
    EXPECT_EQ(rows.Rows[4], (std::pair<DWORD, std::string>{210, "Počátek x"_cz}));
    EXPECT_EQ(rows.Rows[7].first, vi_cnvso::kRowArcEndY);
  }
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 0;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowStartY, &v));
  EXPECT_EQ(End(0).x, 78);  // (85, 0) projected onto the ellipse
  EXPECT_EQ(End(0).y, 6);
  EXPECT_FALSE(object->SetProperty(vi_cnvso::kRowEndX, &v));
}

TEST_F(Arcs, EveryLookPaintsItsGolden) {
  std::vector<CDrawArc*> shapes;
  const struct {
    INT kind;
    INT look;
    const char* text;
    DWORD width;
  } cases[] = {{kObjectArc, 1, "40, 35, 30, 25, 70, 10, 70, 60;", 2},
               {kObjectPie, 1, "110, 35, 30, 25, 140, 10, 140, 60;", 1},
               {kObjectPie, 2, "180, 35, 30, 25, 150, 35, 180, 0;", 1},
               {kObjectPie, 3, "250, 35, 30, 25, 280, 60, 280, 10;", 2}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(c.kind, c.text, c.look)) << c.text;
    Style(c.width);
    Keep(shapes);
  }
  for (float zoom : {1.0f, 1.5f})
    ExpectGolden(zoom == 1.0f ? "arcs_zoom_1" : "arcs_zoom_1_5", vi_cnvs_test::PaintShapes(shapes, zoom, 450, 110));
  for (CDrawArc* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
