// Painting of groups and selection sets: members about the group's screen
// origin in their own colours, nested groups, the group frame with its
// letter and cross, left-out groups, and a selection painting its members
// with its own flags; against a golden. The editor's inverted pictures of
// both: the group's origin handle and drag outline, the selection's
// member circles, corner squares and its members' outlines.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "golden_files.h"
#include "shape_fixture.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/ellipse.h"
#include "vi_cnvso/group.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvso::CDrawGroup;
using vi_cnvso::CDrawObject;

class GroupPainting : public vi_cnvs_test::ShapeFixture<CDrawObject> {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  CDrawGroup* group = nullptr;
  CDrawGroup* inner = nullptr;
  void SetUp() override {
    ShapeFixture::SetUp();
    group = static_cast<CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
    inner = static_cast<CDrawGroup*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectGroup, &draw));
    group->Origin[0].Value = 40;
    group->Origin[1].Value = 20;
    group->CalcScreenCoords();
    inner->Origin[0].Value = 100;
    inner->Origin[1].Value = 20;
    inner->CalcScreenCoords();
    // Members are given in absolute values; AddMember makes them relative.
    Member(group, vi_cnvso::kObjectBox, "40, 20, 60, 30;", vi_cnvso::kLookBorder, 0x00C0FF);
    Member(inner, vi_cnvso::kObjectEllipse, "170, 50, 20, 12;", vi_cnvso::kLookFill, 0x00A000);
    group->AddMember(inner);
  }
  void TearDown() override {
    vi_cnvso::DisposeDrawObject(group);
    ShapeFixture::TearDown();
  }
  void Member(CDrawGroup* g, INT kind, const char* text, INT look, DWORD paper) {
    ASSERT_TRUE(Make(kind, text, look)) << err;
    Style(2);
    object->Attributes->SetColor(vi_cnvso::kKindSolidPaper, paper);
    g->AddMember(object);
    object = nullptr;
  }
  QImage Page(DWORD mode = vi_cnvso::kPaintShown) {
    return vi_cnvs_test::PaintPage(260, 110, [&] { group->Paint(mode); });
  }
  template <class F>
  QImage Page(F draw) {
    return vi_cnvs_test::PaintPage(260, 110, draw);
  }
};

TEST_F(GroupPainting, MembersPaintAboutTheOriginWithTheFrameOnTop) {
  const QImage plain = Page();
  EXPECT_EQ(plain.pixel(70, 35), qRgb(255, 192, 0));  // the box, back where it was given
  EXPECT_EQ(plain.pixel(170, 50), qRgb(0, 160, 0));   // the ellipse inside the nested group
  EXPECT_EQ(plain.pixel(10, 10), qRgb(255, 255, 255));
  // Moving the origin moves everything.
  group->Origin[0].Value = 50;
  group->CalcScreenCoords();
  const QImage moved = Page();
  EXPECT_EQ(moved.pixel(41, 35), qRgb(255, 255, 255));
  EXPECT_EQ(moved.pixel(180, 50), qRgb(0, 160, 0));
  group->Origin[0].Value = 40;
  group->CalcScreenCoords();

  group->ShowGroupFrame(true);
  const QImage framed = Page();
  ExpectGolden("group_frame", framed, 0, 0.02);
  vcore::TRect b;
  group->GetBounds(b);
  int band = 0;  // the frame's bottom band, in the dotted pattern
  for (int x = b.x; x < b.x + b.w; ++x) band += framed.pixel(x, b.y + b.h - 1) == qRgb(255, 0, 0);
  EXPECT_GT(band, b.w / 4);
  EXPECT_EQ(framed.pixel(b.x + 5, b.y + 5), plain.pixel(b.x + 5, b.y + 5));  // inside: as it was
  EXPECT_NE(framed.pixel(42, 20), plain.pixel(42, 20));                      // an arm of the origin's cross
  // A left-out group paints nothing, frame or not.
  const QImage skipped = Page(vi_cnvso::kPaintShown | vi_cnvso::kPaintSkip);
  for (int y = 0; y < skipped.height(); ++y)
    for (int x = 0; x < skipped.width(); ++x) ASSERT_EQ(skipped.pixel(x, y), qRgb(255, 255, 255));
  // A hidden member is left out.
  inner->Flags &= ~vi_cnvso::kObjectShown;
  EXPECT_EQ(Page().pixel(170, 50), qRgb(255, 255, 255));
}

TEST_F(GroupPainting, ASelectionPaintsItsMembersWithItsFlags) {
  auto* selection = static_cast<vi_cnvso::CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection, &draw));
  ASSERT_TRUE(Make(vi_cnvso::kObjectBox, "10, 10, 20, 20;", vi_cnvso::kLookFill));
  Style(1);
  object->Flags &= ~vi_cnvso::kObjectShown;
  selection->AddMember(object);
  const QImage page = vi_cnvs_test::PaintPage(60, 40, [&] {
    object->Attributes->ApplyDesignColors();
    selection->Paint(vi_cnvso::kPaintShown);
  });
  EXPECT_EQ(page.pixel(20, 20), qRgb(255, 192, 0));
  EXPECT_EQ(object->Flags & vi_cnvso::kObjectShown, 0u);  // its own flags are back
  vi_cnvso::DisposeDrawObject(selection);
}

// Every pixel of the page white: an inverted drawing made twice.
void ExpectBlank(const QImage& page) {
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) ASSERT_EQ(page.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

bool Inked(const QImage& page, int x, int y) { return page.pixel(x, y) != qRgb(255, 255, 255); }

TEST_F(GroupPainting, TheOriginHandleAndTheDragOutlineOfAGroup) {
  // The origin handle: a 5 x 5 square on the screen origin (40, 20), or a
  // circle of radius 2 there; nothing anywhere else.
  const QImage square = Page([&] { group->DrawHandles(); });
  for (int y = 18; y <= 22; ++y)
    for (int x = 38; x <= 42; ++x) EXPECT_TRUE(Inked(square, x, y)) << x << "," << y;
  EXPECT_FALSE(Inked(square, 37, 20));
  EXPECT_FALSE(Inked(square, 43, 20));
  EXPECT_FALSE(Inked(square, 40, 23));
  EXPECT_FALSE(Inked(square, 100, 20));  // the nested group's origin has no handle of its own
  group->Flags |= vi_cnvso::kObjectHandleCircle;
  const QImage circle = Page([&] { group->DrawHandles(); });
  EXPECT_TRUE(Inked(circle, 42, 20));
  EXPECT_TRUE(Inked(circle, 40, 18));
  EXPECT_FALSE(Inked(circle, 40, 20));
  group->Flags &= ~vi_cnvso::kObjectHandleCircle;

  // The outline: a box round the bounds (39, 19, 152, 44), then the
  // members' outlines about the origin: the box's right edge at x 99, not
  // at 59 where it would lie without the shift, and the nested group's own
  // box from its origin (100, 20). Edges that meet cancel out.
  vcore::TRect b;
  group->GetBounds(b);
  const QImage outline = Page([&] { group->DrawDragOutline(); });
  EXPECT_TRUE(Inked(outline, b.x, 55));             // the group's left edge below the box
  EXPECT_TRUE(Inked(outline, 60, b.y + b.h - 1));   // its bottom edge
  EXPECT_TRUE(Inked(outline, 99, 35));              // the box member's right edge
  EXPECT_TRUE(Inked(outline, 100, 55));             // the nested group's left edge
  EXPECT_FALSE(Inked(outline, 59, 15));
  EXPECT_FALSE(Inked(outline, 70, 35));  // inside the box: no fill
  ExpectGolden("group_drag_outline", outline);
  // Inverted: drawn twice they leave the page as it was.
  ExpectBlank(Page([&] {
    for (int i = 0; i < 2; ++i) {
      group->DrawDragOutline();
      group->DrawHandles();
    }
  }));
}

TEST_F(GroupPainting, ASelectionMarksItsMembersAndItsCorners) {
  auto* selection = static_cast<vi_cnvso::CDrawSelection*>(vi_cnvso::CreateDrawObject(vi_cnvso::kObjectSelection, &draw));
  std::vector<CDrawObject*> boxes;
  for (const char* text : {"10, 10, 20, 20;", "50, 30, 20, 20;"}) {
    ASSERT_TRUE(Make(vi_cnvso::kObjectBox, text, vi_cnvso::kLookOutline));
    Style(1);
    boxes.push_back(object);
    selection->AddMember(object);
    object = nullptr;
  }
  selection->CalcScreenCoords();
  vcore::TRect b;
  selection->GetBounds(b);
  ASSERT_EQ(b.x, 8);
  ASSERT_EQ(b.y, 8);
  const int right = b.x + b.w - 1, bottom = b.y + b.h - 1;
  const QImage handles = vi_cnvs_test::PaintPage(90, 70, [&] { selection->DrawHandles(); });
  // The selection's four corner squares.
  const std::pair<int, int> corners[] = {{b.x, b.y}, {right, b.y}, {b.x, bottom}, {right, bottom}};
  for (const auto& [cx, cy] : corners) {
    EXPECT_TRUE(Inked(handles, cx - 2, cy - 2)) << cx << "," << cy;
    EXPECT_TRUE(Inked(handles, cx + 2, cy + 2)) << cx << "," << cy;
    EXPECT_FALSE(Inked(handles, cx - 3, cy - 3)) << cx << "," << cy;
  }
  // Each member one small circle at its corner instead of its four squares.
  EXPECT_TRUE(Inked(handles, 52, 30));
  EXPECT_FALSE(Inked(handles, 50, 30));
  EXPECT_FALSE(Inked(handles, 67, 47));  // where the member's own corner square would reach
  EXPECT_FALSE(Inked(handles, 29 - 2, 10));
  for (CDrawObject* o : boxes) EXPECT_EQ(o->Flags & vi_cnvso::kObjectHandleCircle, 0u);  // their flags are back

  // The outline: every member's, with the selection's flags.
  const QImage outline = vi_cnvs_test::PaintPage(90, 70, [&] { selection->DrawDragOutline(); });
  EXPECT_TRUE(Inked(outline, 20, 10));
  EXPECT_TRUE(Inked(outline, 69, 40));
  EXPECT_FALSE(Inked(outline, 20, 20));
  ExpectBlank(vi_cnvs_test::PaintPage(90, 70, [&] {
    for (int i = 0; i < 2; ++i) {
      selection->DrawDragOutline();
      selection->DrawHandles();
    }
  }));
  vi_cnvso::DisposeDrawObject(selection);
  for (CDrawObject* o : boxes) vi_cnvso::DisposeDrawObject(o);
}

}  // namespace
