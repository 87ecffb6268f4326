// Lines: the statement read and written back, bounds and paint bounds,
// hits and handles, origin, transforms, status texts, evaluation, clones
// and the geometry rows.
#include <gtest/gtest.h>

#include <string>

#include "draw_host_fixture.h"
#include "shape_fixture.h"
#include "qk/cp1250.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/group.h"
#include "vi_cnvso/line.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvs_test::ExpectRect;
using vi_cnvs_test::kHigh;
using vi_cnvso::CDrawLine;

// The helpers and tests share one line object. Tests may replace it, but must leave `line`
// pointing at a live object, because TearDown disposes of whatever it holds.
class Lines : public vi_cnvs_test::DrawFixture {
 protected:
  CDrawLine* line = nullptr;
  // Handed to each WriteSource call and kept between them, so its attributes are freed only in
  // TearDown, while `draw` still exists.
  vi_cnvso::CObjectCommon running;
  void SetUp() override {
    DrawFixture::SetUp();
    vi_cnvso::ResetModuleGC();
    line = static_cast<CDrawLine*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectLine, &draw));
    ASSERT_NE(line, nullptr);
  }
  void TearDown() override {
    vi_cnvso::DisposeDrawObject(line);
    running.FreeAttributes(&draw);
    DrawFixture::TearDown();
  }
  // Reads the statement after "line" into the line.
  bool Read(const std::string& text) {
    Source(text);
    return line->ReadSource(sizeof err - 1, err);
  }
  // Gives the last line that reached draw.Lines, not the contents of buf, or an empty text if none
  // did. Clearing the list first keeps an earlier statement from passing for this one.
  std::string Written() {
    draw.Lines.clear();
    char buf[kHigh + 1] = "";
    line->WriteSource(kHigh, buf, &running);
    return draw.Lines.empty() ? "" : draw.Lines.back();
  }
  vcore::TRect Bounds(bool paint = false) {
    vcore::TRect r;
    if (paint)
      line->GetPaintBounds(r);
    else
      line->GetBounds(r);
    return r;
  }
  std::string Status() {
    char text[kHigh + 1];
    line->GetStatusText(kHigh, text);
    return text;
  }
};

TEST_F(Lines, StatementsAreWrittenBackAsRead) {
  for (const char* text : {"Pipe1 10, 20, 110, 20;", "{selectable} 0, 0, 5 relative {x * 2}, -7;",
                           "Feed {mouse_shape = finger} 1 {x}, 2, 3, 4;"}) {
    ASSERT_TRUE(Read(text)) << text << ": " << err;
    EXPECT_TRUE(compiler.Errors.empty()) << text;
    EXPECT_EQ(Written(), std::string("line ") + text);
    // A fresh object for the next statement, so that no name, attribute or expression of the
    // previous one can show up in its text.
    vi_cnvso::DisposeDrawObject(line);
    line = static_cast<CDrawLine*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectLine, &draw));
  }
  // Four coordinates and the closing semicolon are both required.
  EXPECT_FALSE(Read("1, 2, 3;"));
  EXPECT_FALSE(Read("1, 2, 3, 4"));
}

TEST_F(Lines, BoundsHitsAndHandles) {
  ASSERT_TRUE(Read("10, 20, 110, 20;"));
  // Both end pixels count: x from 10 to 110 is 101 wide, and a level line is still 1 high.
  ExpectRect(Bounds(), 10, 20, 101, 1);
  ExpectRect(Bounds(true), 10, 20, 101, 1);
  line->Attributes->SetPenWidth(3);
  // A pen of 3 adds one pixel on each side: 10 - 1 = 9 and 101 + 2 = 103.
  ExpectRect(Bounds(true), 9, 19, 103, 3);

  const struct {
    INT x, y;
    // The reach is 3 pixels: 23 - 20 hits and 24 - 20 misses. Past the ends it is square, so (7,
    // 17), 3 off on both axes, still hits.
    bool hit;
  } hits[] = {{60, 23, true}, {60, 24, false}, {113, 20, true}, {114, 20, false}, {7, 17, true}};
  for (const auto& h : hits) EXPECT_EQ(line->HitTest(h.x, h.y), h.hit) << h.x << "," << h.y;

  EXPECT_TRUE(line->HitHandle(112, 22));
  EXPECT_EQ(line->GrabbedHandle, vi_cnvso::kHandleEnd);
  line->SaveDragStart();
  line->MoveHandle({115, 25});
  // The differences count from the end's saved position, 115 - 110 = 5, not from the grab at 112.
  EXPECT_EQ(Status(), "x(2)=115 y(2)=25 ( dx=5 dy=5 )");
  INT idX = 0, idY = 0;
  char caption[kHigh + 1];
  ASSERT_TRUE(line->GetHandleProperties(idX, idY, kHigh, caption));
  EXPECT_EQ(idX, 202);
  EXPECT_EQ(idY, 203);
  EXPECT_STREQ(caption, "Konec čáry"_cz);
  line->ReleaseHandle();
  EXPECT_EQ(Status(), "x(1)=10 y(1)=20 x(2)=115 y(2)=25");
  EXPECT_FALSE(line->HitHandle(50, 50));
  EXPECT_FALSE(line->GetHandleProperties(idX, idY, kHigh, caption));
  // A failed call still writes the identifier, so 202 from the grabbed end does not linger.
  EXPECT_EQ(idX, -1);

  // The start point wins where both ends lie within reach.
  ASSERT_TRUE(Read("5, 5, 7, 7;"));
  ASSERT_TRUE(line->HitHandle(6, 6));
  EXPECT_EQ(line->GrabbedHandle, vi_cnvso::kHandleStart);
  line->ReleaseHandle();
  ASSERT_TRUE(Read("5, 5, 5, 5;"));  // both ends on one point
  EXPECT_TRUE(line->HitTest(8, 2));
  EXPECT_FALSE(line->HitTest(9, 5));
}

TEST_F(Lines, ZoomOriginAndTransforms) {
  ASSERT_TRUE(Read("1, 1, 3, -3;"));
  line->SetZoom(2.0f, 0.5f);
  EXPECT_EQ(line->Points[2].Screen, 6);
  EXPECT_EQ(line->Points[3].Screen, -1);  // toward zero
  // Back to 1:1, since the screen values checked after the transforms must equal the plain ones.
  line->SetZoom(1.0f, 1.0f);

  auto* g = static_cast<vi_cnvso::CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
  ASSERT_TRUE(Read("10, 20, 110, 20;"));
  g->AddMember(line);
  vcore::TRect r;
  g->GetBounds(r);
  // The start goes to the given point and the end keeps its distance: 110 - 10 = 100 and 20 - 20 =
  // 0.
  line->SetOrigin({0, 0});
  EXPECT_EQ(line->Points[0].Value, 0);
  EXPECT_EQ(line->Points[2].Value, 100);
  EXPECT_EQ(line->Points[3].Value, 0);
  EXPECT_NE(g->Flags & vi_cnvso::kObjectBoundsStale, 0u);  // the group sees it
  // The line is used again below, so it leaves the group before the group is disposed of.
  g->RemoveMember(line);
  vi_cnvso::DisposeDrawObject(g);

  const struct {
    DWORD kind;
    INT cx, cy;
    INT points[4];
  } turns[] = {{1, 60, 20, {110, 20, 10, 20}}, {0, 10, 10, {10, 0, 110, 0}}, {2, 60, 60, {20, 110, 20, 10}}};
  // Kind 1 mirrors x about cx (2 * 60 - 10 = 110), kind 0 mirrors y about cy (2 * 10 - 20 = 0),
  // and kind 2 is a quarter turn about the centre, taking (10, 20) to (20, 110). The ends keep
  // their order, even when the start lands on the right.
  for (const auto& t : turns) {
    ASSERT_TRUE(Read("10, 20, 110, 20;"));
    line->Transform(t.kind, t.cx, t.cy);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(line->Points[i].Value, t.points[i]) << t.kind << " " << i;
    EXPECT_EQ(line->Points[3].Screen, t.points[3]);
  }
  ASSERT_TRUE(Read("10, 20, 110, 21;"));
  // Scaling is from the zero point, not from the line's start: 110 * 0.5 = 55 and 21 * 2 = 42. The
  // start becomes (5, 40), which the move then takes to (0, 41).
  line->Scale(0.5f, 2.0f);
  EXPECT_EQ(line->Points[2].Value, 55);
  EXPECT_EQ(line->Points[3].Value, 42);
  line->MoveBy(-5, 1);
  EXPECT_EQ(line->Points[0].Value, 0);
  EXPECT_EQ(line->Points[1].Value, 41);
}

TEST_F(Lines, ExpressionsCloneAndRows) {
  ASSERT_TRUE(Read("0, 0, 10 relative {x * 2}, 4 {x * 4};"));
  EXPECT_TRUE(line->Evaluate(false));
  // With x at 1.5 the relative coordinate adds to its base, 10 + 3 = 13, while the plain one is
  // replaced, 1.5 * 4 = 6.
  EXPECT_EQ(line->Points[2].Value, 13);
  EXPECT_EQ(line->Points[3].Value, 6);
  EXPECT_EQ(line->Points[3].Screen, 6);
  // The result tells whether something changed, so a second pass with the same x gives false.
  EXPECT_FALSE(line->Evaluate(false));
  EXPECT_TRUE(line->CheckExpressions(0x9AFFFF));

  // Set so that the check on the clone shows selection is not carried over.
  line->Flags |= vi_cnvso::kObjectSelected;
  auto* clone = static_cast<CDrawLine*>(line->Clone());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Kind, vi_cnvso::kObjectLine);
  EXPECT_EQ(clone->Flags & vi_cnvso::kObjectSelected, 0u);
  EXPECT_NE(clone->Points[3].Expression, nullptr);
  EXPECT_EQ(clone->Points[3].Screen, 6);
  Set(2.0);
  // The clone evaluates its own expressions: 2 * 4 = 8.
  EXPECT_TRUE(clone->Evaluate(false));
  EXPECT_EQ(clone->Points[3].Value, 8);
  vi_cnvso::DisposeDrawObject(clone);

  struct CRows : vi_cnvso::CPropertyRowSink {
    std::vector<std::pair<DWORD, std::string>> Rows;
    void AddRow(DWORD id, DWORD, void*, DWORD, DWORD n, const char* caption, DWORD, const char*) override {
      // The caption is taken by its length n.
      Rows.emplace_back(id, std::string(caption, n));
    }
  } rows;
  line->DescribeProperties(vi_cnvso::kLevelTop, &rows);
  ASSERT_EQ(rows.Rows.size(), 5u);
  EXPECT_EQ(rows.Rows[4].first, vi_cnvso::kRowGeometry);
  // The sink only appends, so the top level's rows must go before the next count.
  rows.Rows.clear();
  line->DescribeProperties(vi_cnvso::kLevelGeometry, &rows);
  ASSERT_EQ(rows.Rows.size(), 4u);
  EXPECT_EQ(rows.Rows[3], (std::pair<DWORD, std::string>{203, "Konec y"}));

  vi_cnvso::TPropertyValue v;
  v.Kind = vi_cnvso::kValueParam;
  v.Param.Value = 70;
  EXPECT_TRUE(line->SetProperty(vi_cnvso::kRowEndX, &v));
  EXPECT_EQ(line->Points[2].Value, 70);
  // Setting a plain value drops the expression read from the statement, so a later evaluation
  // cannot overwrite the 70.
  EXPECT_EQ(line->Points[2].Expression, nullptr);
  EXPECT_EQ(line->Points[2].Screen, 70);
  EXPECT_FALSE(line->SetProperty(vi_cnvso::kRowWidth, &v));
}

}  // namespace
