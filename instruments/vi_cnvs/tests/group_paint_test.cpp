// Painting of groups and selection sets: members about the group's screen
// origin in their own colours, nested groups, the group frame with its
// letter and cross, left-out groups, and a selection painting its members
// with its own flags; against a golden.
#include <gtest/gtest.h>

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

}  // namespace
