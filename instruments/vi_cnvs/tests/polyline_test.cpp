// Polylines and polygons: statements with their counts, limits and named
// constants written back line by line, the vertex array's growth, the
// matrix, hits (the closing edge and the crossing rule), handles, the
// editor's segments, the vertex rows, clones and the painted looks against
// their golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "shape_fixture.h"
#include "vi_cnvso/polyline.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawPolygon;
using vi_cnvso::CDrawPolyline;
using vi_cnvso::kObjectPolygon;
using vi_cnvso::kObjectPolyline;

// Tests polylines and polygons by building them from statement text or point by point, then
// changing, hitting, writing and painting them. A coordinate has a stored Value and a Screen
// position derived from it by zoom and matrix; hits use screen positions, so tests that write
// Value directly call CalcScreenCoords before they hit. The fixture holds the current shape in
// object as a polyline, and Polygon() gives access to the polygon's extra screen arrays. Clones
// and shapes collected for painting are disposed by the tests themselves.
class Polylines : public vi_cnvs_test::ShapeFixture<CDrawPolyline> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  // The cast is unchecked, so call this only after object was made with kObjectPolygon.
  CDrawPolygon* Polygon() { return static_cast<CDrawPolygon*>(object); }
  std::vector<std::string> WrittenLines() {
    Written();
    return draw.Lines;
  }
  // A statement of n vertices (i, 2 * i).
  static std::string Vertices(DWORD n) {
    std::string text = std::to_string(n) + ",";
    // The last pair ends with a semicolon and the others with a comma: Vertices(2) gives "2, 0, 0,
    // 1, 2;".
    for (DWORD i = 0; i < n; ++i) text += " " + std::to_string(i) + ", " + std::to_string(2 * i) + (i + 1 < n ? "," : ";");
    return text;
  }
};

// Source text goes in and must come out with the count on the first line and one vertex on each
// following line, expressions and "relative" included.
TEST_F(Polylines, StatementsAreWrittenBackLineByLine) {
  ASSERT_TRUE(Make(kObjectPolyline, "Path 3, 10, 10, 50, 10 {x}, 50, 40;")) << err;
  EXPECT_EQ(WrittenLines(), (std::vector<std::string>{"polyline Path 3,", "  10, 10,", "  50, 10 {x},", "  50, 40;"}));
  // The writer indents the vertex lines and must restore the indentation, or later statements
  // would be shifted.
  EXPECT_EQ(draw.Indentation, 0);
  const struct {
    INT look;
    const char* keyword;
  } looks[] = {{1, "polygon"}, {2, "polygon_fill"}, {3, "polygon_border"}};
  for (const auto& l : looks) {
    ASSERT_TRUE(Make(kObjectPolygon, "{selectable} 2, 0, 0, 5 relative {x * 2}, 7;", l.look)) << err;
    EXPECT_EQ(WrittenLines(),
              (std::vector<std::string>{std::string(l.keyword) + " {selectable} 2,", "  0, 0,", "  5 relative {x * 2}, 7;"}));
  }
  // The count from a named constant keeps its name.
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 3);
  // The 7 is the length of "Corners". The count is resolved to 3 for the array, while the name is
  // kept for writing.
  ASSERT_NE(compiler.AddConstInternal(kHigh, err, 7, "Corners", v, true), 0u) << err;
  ASSERT_TRUE(Make(kObjectPolyline, "Path Corners, 1, 1, 2, 2, 3, 3;")) << err << (compiler.Errors.empty() ? "" : compiler.Errors.front().Text);
  EXPECT_EQ(object->Count, 3u);
  EXPECT_EQ(WrittenLines().front(), "polyline Path Corners,");

  // A null error means that only the refusal is checked, not its text. The last two cases are a
  // list one vertex short of its count and a count without its comma.
  const struct {
    std::string text;
    const char* error;
  } faults[] = {{"1, 5, 5;", "Méně jak 2 body nejsou povoleny"_cz},
                {"0, 5, 5;", "Méně jak 2 body nejsou povoleny"_cz},
                {"16385, 5, 5;", "Příliš mnoho bodů (> 256)"_cz},
                {"3, 1, 1, 2, 2;", nullptr},
                {"2 1, 1, 2, 2;", nullptr}};
  for (const auto& f : faults) {
    EXPECT_FALSE(Make(kObjectPolyline, f.text)) << f.text;
    if (f.error) {
      EXPECT_STREQ(err, f.error) << f.text;
    }
  }
  ASSERT_TRUE(Make(kObjectPolyline, Vertices(vi_cnvso::kMaxVertices))) << err;
  EXPECT_EQ(object->Count, vi_cnvso::kMaxVertices);
  // The last vertex is (16383, 32766). Bounds include both end pixels, so width and height are one
  // larger than these differences.
  ExpectRect(Bounds(), 0, 0, 16384, 32767);
  ASSERT_TRUE(Make(kObjectPolygon, Vertices(2), vi_cnvso::kLookFill)) << err;  // two are enough
  EXPECT_TRUE(object->HitTest(1, 2));
}

// Capacity is the count rounded up to a multiple of four: 5 gives 8, 8 still fits, and 9 gives 12.
TEST_F(Polylines, TheArrayGrowsInStepsOfFourAndTheMatrixShowsOnlyOnScreen) {
  object = static_cast<CDrawPolyline*>(vi_cnvso::CreateDrawObject(kObjectPolyline, &draw));
  EXPECT_TRUE(object->SetPointCount(5));
  EXPECT_EQ(object->Capacity, 8u);
  const vi_cnvso::TDrawVertex* array = object->Vertices;
  // The values 1 to 5 mark the vertices, so that a lost or misplaced copy shows after the array
  // has been reallocated.
  for (DWORD i = 0; i < 5; ++i) object->Vertices[i].XY[0].Value = INT(i + 1);
  EXPECT_TRUE(object->SetPointCount(8));
  EXPECT_EQ(object->Vertices, array);  // nothing allocated
  EXPECT_TRUE(object->SetPointCount(9));
  EXPECT_EQ(object->Capacity, 12u);
  EXPECT_EQ(object->Count, 9u);
  EXPECT_EQ(object->Vertices[4].XY[0].Value, 5);
  EXPECT_EQ(object->Vertices[8].XY[0].Value, 0);
  // Zero is accepted but changes nothing: the call answers true and the count stays 9. Use
  // FreePoints to empty the array.
  EXPECT_TRUE(object->SetPointCount(0));
  EXPECT_EQ(object->Count, 9u);
  EXPECT_FALSE(object->SetPointCount(vi_cnvso::kMaxVertices + 1));  // refused, nothing allocated
  EXPECT_EQ(object->Capacity, 12u);
  object->FreePoints();
  EXPECT_EQ(object->Vertices, nullptr);
  EXPECT_EQ(object->Capacity, 0u);

  ASSERT_TRUE(Make(kObjectPolyline, "2, 10, 10, 30, 20;"));
  // Doubling x moves the first vertex from 10 to 20 on screen, while its Value remains 10. The
  // handle is therefore hit at (20, 10), yet HandlePoint answers (10, 10).
  vi_cnvso::MatrixScale(&object->Matrix, 2, 1);
  object->MatrixUsed = true;
  object->CalcScreenCoords();
  EXPECT_EQ(object->Vertices[0].XY[0].Screen, 20);
  EXPECT_EQ(object->Vertices[0].XY[1].Screen, 10);
  ASSERT_TRUE(object->HitHandle(20, 10));
  const vi_cnvso::TDrawPoint p = HandlePoint();
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 10);
  // A clone leaves the matrix behind.
  auto* clone = static_cast<CDrawPolyline*>(object->Clone());
  EXPECT_FALSE(clone->MatrixUsed);
  EXPECT_EQ(clone->Vertices[0].XY[0].Screen, 10);
  vi_cnvso::DisposeDrawObject(clone);
}

// Follows one shape from no vertices to three, as an editor would build it, then drags a handle
// and moves, mirrors and scales the whole.
TEST_F(Polylines, AppendingDraggingHandlesAndStatusTexts) {
  object = static_cast<CDrawPolyline*>(vi_cnvso::CreateDrawObject(kObjectPolyline, &draw));
  object->DragCreate({5, 5}, {0, 0});  // nothing without vertices
  EXPECT_FALSE(object->HitTest(5, 5));
  EXPECT_FALSE(object->Evaluate(true));
  object->AppendPoint(10, 10);
  // The second point starts on top of the first and becomes the grabbed handle, so DragCreate
  // pulls it to (50, 10) and leaves the first in place.
  object->AppendPoint(10, 10);
  EXPECT_EQ(object->GrabbedHandle, 2);
  object->DragCreate({50, 10}, {0, 0});
  object->AppendPoint(50, 40);
  object->CalcScreenCoords();
  ExpectRect(Bounds(), 10, 10, 41, 31);
  object->ReleaseHandle();
  EXPECT_EQ(Status(), "");
  // The first two points lie two pixels beside an edge and still hit. (30, 25) lies exactly on the
  // line from the last vertex (50, 40) back to the first (10, 10), so a closed shape would have
  // been hit there.
  EXPECT_TRUE(object->HitTest(30, 12));
  EXPECT_TRUE(object->HitTest(52, 25));
  EXPECT_FALSE(object->HitTest(30, 25));  // the polyline is open

  object->Vertices[1].XY[0].Value = 10;  // two coinciding vertices
  object->CalcScreenCoords();
  ASSERT_TRUE(object->HitHandle(11, 11));
  EXPECT_EQ(object->GrabbedHandle, 1);  // the lower number
  object->ReleaseHandle();
  object->Vertices[1].XY[0].Value = 50;
  object->CalcScreenCoords();
  ASSERT_TRUE(object->HitHandle(49, 11));
  EXPECT_EQ(object->GrabbedHandle, 2);
  // The start must be saved before the move, because the status text reports the distance from it:
  // 55 - 50 gives dx=5.
  object->SaveDragStart();
  object->MoveHandle({55, 10});
  EXPECT_EQ(Status(), "x(2)=55 y(2)=10 ( dx=5 dy=0 )");
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
  // The handle number is in the upper 16 bits and the row number 11, listed as "Vrcholy" by
  // DescribeProperties, in the lower ones. x and y share the row, so both ids are equal.
  EXPECT_EQ(idX, 2 * 65536 + 11);
  EXPECT_EQ(idY, idX);
  EXPECT_STREQ(caption, "Lomená čára"_cz);
  // With three vertices, handle 4 has no vertex behind it. The queries answer with an empty text,
  // zero or false instead of reading past the used vertices.
  object->GrabbedHandle = 4;  // above the count
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(HandlePoint().x, 0);
  EXPECT_FALSE(object->GetHandleProperties(idX, idY, kHigh, caption));
  object->GrabbedHandle = vi_cnvso::kNoHandle;
  EXPECT_EQ(HandlePoint().x, 0);

  // The move leaves the vertices at (0, 10), (45, 10) and (40, 40). SetOrigin then shifts the
  // whole shape by (100, 90), which gives (100, 100), (145, 100) and (140, 130).
  object->MoveBy(-10, 0);
  object->SetOrigin({100, 100});
  vi_cnvso::TDrawPoint o;
  object->GetOrigin(o);
  EXPECT_EQ(o.x, 100);
  EXPECT_EQ(o.y, 100);
  EXPECT_EQ(object->Vertices[2].XY[1].Value, 130);
  // This mirrors x about 100: 145 becomes 2 * 100 - 145 = 55, and a point on the axis stays.
  object->Transform(1, 100, 0);
  EXPECT_EQ(object->Vertices[0].XY[0].Value, 100);
  EXPECT_EQ(object->Vertices[1].XY[0].Value, 55);
  // Scaling multiplies the stored values themselves, 55 to 110 and 130 to 65, unlike zoom, which
  // affects the screen values.
  object->Scale(2.0f, 0.5f);
  EXPECT_EQ(object->Vertices[1].XY[0].Value, 110);
  EXPECT_EQ(object->Vertices[2].XY[1].Value, 65);
}

TEST_F(Polylines, PolygonsCloseAndFillByCrossings) {
  // The closing edge of this triangle runs from (10, 10) to (0, 0), so (5, 5) hits even the
  // unfilled look. The filled look also takes (11, 5), one pixel outside the right edge, but not
  // (14, 5).
  const struct {
    INT look;
    INT x, y;
    bool hit;
  } hits[] = {{1, 5, 5, true},   {1, 2, 8, false}, {1, 5, 1, true},   {2, 8, 2, true},
              {2, 11, 5, true},  {2, 5, 9, false}, {2, 14, 5, false}, {3, 10, 10, true}};
  for (const auto& h : hits) {
    ASSERT_TRUE(Make(kObjectPolygon, "3, 0, 0, 10, 0, 10, 10;", h.look));
    EXPECT_EQ(object->HitTest(h.x, h.y), h.hit) << "look " << h.look << " at " << h.x << "," << h.y;
  }
  // A horizontal edge on the row gives its larger x, its neighbours one
  // crossing each: (0..20) and (20..20) pair as [0, 20], [20, 30].
  ASSERT_TRUE(Make(kObjectPolygon, "4, 0, 0, 30, 0, 30, 10, 0, 10;", vi_cnvso::kLookFill));
  EXPECT_TRUE(object->HitTest(15, 10));
  EXPECT_TRUE(object->HitTest(15, 5));
  EXPECT_FALSE(object->HitTest(34, 5));
  ASSERT_TRUE(Make(kObjectPolygon, "5, 0, 0, 20, 20, 40, 0, 40, 30, 0, 30;", vi_cnvso::kLookFill));
  // Row 10 crosses the outline at x = 0, 10, 30 and 40. Pairing them fills [0, 10] and [30, 40],
  // so 20 is outside and 5 inside; row 25 crosses at 0 and 40 only, so 20 is inside there.
  EXPECT_FALSE(object->HitTest(20, 10));  // the notch between the two teeth
  EXPECT_TRUE(object->HitTest(5, 10));
  EXPECT_TRUE(object->HitTest(20, 25));

  // The screen arrays follow every change of the screen values.
  EXPECT_EQ(Polygon()->ScreenXs[2], 40);
  object->SetZoom(0.5f, 0.5f);
  EXPECT_EQ(Polygon()->ScreenXs[2], 20);
  // Growing the arrays must not lose the screen values already computed. The new vertex's own
  // screen value, 4 * 0.5 = 2, is checked after CalcScreenCoords.
  object->AppendPoint(4, 4);  // the arrays grow and hold the screen values again
  EXPECT_EQ(Polygon()->ScreenXs[2], 20);
  object->CalcScreenCoords();
  EXPECT_EQ(Polygon()->ScreenXs[5], 2);
  Polygon()->Vertices[0].XY[0].Value = 2;
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueVertex;
  v.Vertex.XY[0].Value = 8;
  v.Vertex.XY[1].Value = 6;
  // Rows count vertices from 1. With six vertices, row 7 is one past the end, so setting it
  // appends a vertex; its screen x is 8 * 0.5 = 4 without a separate CalcScreenCoords.
  EXPECT_TRUE(object->SetProperty(vi_cnvso::VertexRow(7), &v));
  EXPECT_EQ(object->Count, 7u);
  EXPECT_EQ(Polygon()->ScreenXs[6], 4);
  auto* clone = static_cast<CDrawPolygon*>(object->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind, kObjectPolygon);
  EXPECT_EQ(clone->ScreenYs[6], 6);  // at the clone's zoom 1
  vi_cnvso::DisposeDrawObject(clone);
  object->ReleaseHandle();
  // The handle is hit at the screen position of the appended vertex: (8, 6) at zoom 0.5 is (4, 3).
  ASSERT_TRUE(object->HitHandle(4, 3));
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(object->GetHandleProperties(idX, idY, kHigh, caption));
  EXPECT_STREQ(caption, "Mnohoúhelník"_cz);
}

TEST_F(Polylines, TheVertexRowsAndExpressions) {
  ASSERT_TRUE(Make(kObjectPolyline, "3, 0, 0, 10 {x * 2}, 0, 10, 10 relative {x};"));
  EXPECT_TRUE(object->Evaluate(false));
  // A plain expression replaces the written 10 and gives 3; a relative one is added to it and
  // gives 11.
  EXPECT_EQ(object->Vertices[1].XY[0].Value, 3);
  EXPECT_EQ(object->Vertices[2].XY[1].Value, 11);
  EXPECT_TRUE(object->CheckExpressions(0x9AFFFF));
  vi_cnvs_test::CRowNames rows;
  object->DescribeProperties(vi_cnvso::kLevelTop, &rows);
  EXPECT_EQ(rows.Rows.back(), (std::pair<DWORD, std::string>{11, "Vrcholy"}));
  rows.Rows.clear();
  object->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  EXPECT_TRUE(rows.Rows.empty());

  // A whole list replaces the vertices; its array passes to the object.
  void* p = nullptr;
  // The array is built in storage from StorageAllocate and not by plain new[], because SetProperty
  // hands it over to the object for good.
  rtbase::StorageAllocate(p, 2 * sizeof(vi_cnvso::TDrawVertex));
  auto* list = new (p) vi_cnvso::TDrawVertex[2];
  list[1].XY[0].Value = 7;
  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueVertexList;
  v.Vertices = list;
  v.VertexCount = 2;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowVertices, &v));
  // The pointer is cleared as the sign that ownership has moved, so the caller must not free the
  // list.
  EXPECT_EQ(v.Vertices, nullptr);
  EXPECT_EQ(object->Count, 2u);
  EXPECT_EQ(object->Vertices[1].XY[0].Screen, 7);
  EXPECT_EQ(object->Vertices[1].XY[0].Expression, nullptr);
  // Its own list given back changes only the count.
  v.Kind = vi_cnvso::kValueVertexList;
  v.Vertices = object->Vertices;
  v.VertexCount = 3;
  EXPECT_TRUE(object->SetProperty(vi_cnvso::kRowVertices, &v));
  EXPECT_EQ(object->Count, 3u);
  v.Kind = vi_cnvso::kValueVertex;
  // Three refusals: a row above the vertex limit, a missing value, and a value whose kind does not
  // suit a vertex row.
  EXPECT_FALSE(object->SetProperty(vi_cnvso::VertexRow(vi_cnvso::kMaxVertices + 1), &v));
  EXPECT_FALSE(object->SetProperty(vi_cnvso::VertexRow(1), nullptr));
  v.Kind = vi_cnvso::kValueParam;
  EXPECT_FALSE(object->SetProperty(vi_cnvso::VertexRow(1), &v));
}

// The four shapes stay alive in shapes, in the order of cases, so that the same objects are
// painted at both zooms; the test disposes them at the end.
TEST_F(Polylines, EveryLookPaintsItsGolden) {
  std::vector<CDrawPolyline*> shapes;
  const struct {
    INT kind;
    INT look;
    const char* text;
    DWORD width;
  } cases[] = {{kObjectPolyline, 1, "4, 10, 60, 30, 10, 50, 60, 70, 10;", 2},
               {kObjectPolygon, 1, "3, 90, 60, 110, 10, 130, 60;", 1},
               {kObjectPolygon, 2, "5, 150, 10, 190, 10, 170, 60, 160, 35, 150, 60;", 1},
               {kObjectPolygon, 3, "4, 210, 10, 260, 20, 250, 60, 220, 50;", 3}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Make(c.kind, c.text, c.look)) << c.text;
    Style(c.width);
    Keep(shapes);
  }
  for (float zoom : {1.0f, 1.5f})
    ExpectGolden(zoom == 1.0f ? "polylines_zoom_1" : "polylines_zoom_1_5",
                 vi_cnvs_test::PaintShapes(shapes, zoom, 400, 100));
  // While the editor creates a polygon its drag outline stays open.
  auto* polygon = static_cast<CDrawPolygon*>(shapes[1]);
  // The last golden left the zoom at 1.5. It goes back to 1 so that the pixels read below match
  // the vertex coordinates in cases.
  polygon->SetZoom(1.0f, 1.0f);
  const auto outline = [&](bool creating) {
    if (creating)
      polygon->Flags |= vi_cnvso::kObjectCreating;
    else
      polygon->Flags &= ~vi_cnvso::kObjectCreating;
    return vi_cnvs_test::PaintPage(400, 100, [&] { polygon->DrawDragOutline(); });
  };
  // The closing edge runs from (130, 60) to (90, 60), so (110, 60) is its middle. (100, 35) is the
  // middle of the first edge and shows that the open outline is still drawn.
  EXPECT_NE(outline(false).pixel(110, 60), qRgb(255, 255, 255));  // the closing edge
  EXPECT_EQ(outline(true).pixel(110, 60), qRgb(255, 255, 255));
  EXPECT_NE(outline(true).pixel(100, 35), qRgb(255, 255, 255));
  for (CDrawPolyline* s : shapes) vi_cnvso::DisposeDrawObject(s);
}

}  // namespace
