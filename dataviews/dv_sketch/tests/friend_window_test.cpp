// The drawing's own window with its friend views: the pictures of an
// editable and a read-only drawing at two sizes, the rulers, band and
// palette shown and hidden by their commands with the menu's marks, the
// first state of the menu and the tool column, and the views' release.
#include <gtest/gtest.h>

#include <QImage>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/dv_sketch.h"
#include "sketch_objects.h"
#include "sketch_start.h"
#include "views/vdata.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vtool.h"
#include "views/vwin.h"

namespace sketch_test {
namespace {

using dv_sketch::CPicture;

class FriendWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dv_sketch::StartSketchSuite(); }
  void SetUp() override { registry_.Scan(QK_RUN_DIR); }
  void TearDown() override {
    if (win_ != nullptr) {
      win_->Done();
      delete win_;
    }
    registry_.Done();
  }
  // A drawing of a few shapes; prepare sets its flags before the window
  // asks for its friend views.
  CPicture& Open(const vcore::TRect& rect, bool editable, const std::function<void(CPicture&)>& prepare = nullptr) {
    auto* p = dynamic_cast<CPicture*>(registry_.InitDataView(".SKR"));
    EXPECT_NE(p, nullptr);
    pic_ = p;
    p->SetEditable(editable);
    for (const vcore::TRect r : {vcore::TRect{30, 30, 120, 60}, vcore::TRect{90, 70, 80, 80}}) {
      draw_obj::CDrawingObject* o = draw_obj::CreateObject(draw_obj::kRectangle);
      o->Kind = draw_obj::kRectangle;
      o->Attributes = p->Attributes;
      o->X = B(r.x), o->Y = B(r.y);
      o->Width = static_cast<std::uint32_t>(r.w), o->Height = static_cast<std::uint32_t>(r.h);
      o->UpdateRelative(static_cast<std::uint32_t>(p->LogDim.x), static_cast<std::uint32_t>(p->LogDim.y));
      p->AppendObject(o);
    }
    if (prepare) prepare(*p);
    win_ = vdata::GetDataWindow(p, rect);
    bg_.RegisterFirst(win_);
    win_->Show();
    p->Select();
    vtest::PumpOnce();
    return *p;
  }
  void Command(std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Target = pic_;
    pic_->ReceiveEvent(&e);
  }
  vdata::CDataViewBase registry_;
  view::CBackground bg_;
  vwin::CWindow* win_ = nullptr;
  CPicture* pic_ = nullptr;
};

TEST_F(FriendWindow, PicturesOfAnEditableAndAReadOnlyDrawingAtTwoSizes) {
  const struct {
    const char* golden;
    vcore::TRect rect;
    bool editable;
  } cases[] = {{"window_edit_large", {10, 10, 640, 480}, true},
               {"window_edit_small", {10, 10, 460, 340}, true},
               {"window_readonly_large", {10, 10, 640, 480}, false},
               {"window_readonly_small", {10, 10, 460, 340}, false}};
  for (const auto& c : cases) {
    CPicture& p = Open(c.rect, c.editable);
    if (c.editable) {
      ASSERT_NE(p.ColourBand, nullptr);
      ASSERT_NE(p.VerticalRuler, nullptr);
      ASSERT_NE(p.HorizontalRuler, nullptr);
      // The band along the bottom, the vertical ruler at the left above
      // it, the horizontal one along the top right of it.
      EXPECT_EQ(p.ColourBand->Rect.y, p.Rect.y + p.Rect.h) << c.golden;
      EXPECT_EQ(p.VerticalRuler->Rect.x + p.VerticalRuler->Rect.w, p.Rect.x) << c.golden;
      EXPECT_EQ(p.HorizontalRuler->Rect.y + p.HorizontalRuler->Rect.h, p.Rect.y) << c.golden;
      EXPECT_EQ(p.HorizontalRuler->Rect.x, p.Rect.x) << c.golden;
    } else {
      // A read-only drawing gets no band and no rulers.
      EXPECT_EQ(p.ColourBand, nullptr) << c.golden;
      EXPECT_EQ(p.VerticalRuler, nullptr) << c.golden;
    }
    ExpectGolden(c.golden, vtest::WindowImage(win_), 40, 0.02);
    win_->Done();
    delete win_;
    win_ = nullptr;
  }
}

TEST_F(FriendWindow, TheMenuStartsFromTheDocumentAndIsMadeOnce) {
  CPicture& p = Open({10, 10, 600, 460}, true, [](CPicture& d) {
    d.RulersShown = 0;
    d.ColourBandShown = 0;
    d.ToolsInColumn = 0;
    d.Tool = draw_obj::kEllipse;
    d.Attributes.TextAlign = vgr::tjRight | vgr::tjBottom;
  });
  view::CMenuBar* menu = p.FriendMenuBar;
  ASSERT_NE(menu, nullptr);
  // The alignment marks start at "Doleva" and "Nahoru" whatever the
  // attributes say; the show marks follow the flags.
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignLeft));
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmAlignTop));
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmAlignRight));
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowRulers));
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowColourBand));
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowPalette));
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmFollowFrame));
  for (std::uint32_t c : {dv_sketch::cmEditPaste, dv_sketch::cmEditDelete, dv_sketch::cmEditCut,
                          dv_sketch::cmEditCopy, dv_sketch::cmObjectParameters, dv_sketch::cmToFront,
                          dv_sketch::cmGroup, dv_sketch::cmSplitGroup})
    EXPECT_FALSE(menu->IsEnabled(c)) << c;
  EXPECT_TRUE(menu->IsEnabled(dv_sketch::cmGroupAll));
  // A second menu is not made.
  EXPECT_EQ(p.InitFriendMenu(), nullptr);
  EXPECT_EQ(p.FriendMenuBar, menu);
  EXPECT_EQ(p.InitFriendToolBox(), nullptr);
  // The column of a drawing whose tools are in the window: disabled, with
  // the current tool pressed.
  ASSERT_NE(p.ToolColumn, nullptr);
  EXPECT_TRUE(p.ToolColumn->State & view::sfDisabled);
  EXPECT_EQ(draw_fv::GetColumnTool(p.ToolColumn), draw_obj::kEllipse);
  // The hidden band and rulers exist, disabled, and take no room.
  ASSERT_NE(p.ColourBand, nullptr);
  EXPECT_TRUE(p.ColourBand->State & view::sfDisabled);
  EXPECT_EQ(p.Rect.x, 0);
  EXPECT_EQ(p.Rect.y, 0);
  // The window's release ends them all; the fill-mode group with the column.
  p.DoneFriendWinViews();
  EXPECT_EQ(p.FriendMenuBar, nullptr);
  EXPECT_EQ(p.ToolColumn, nullptr);
  EXPECT_EQ(p.FillModeColumn, nullptr);
}

TEST_F(FriendWindow, TheBandRulersAndPaletteComeAndGo) {
  CPicture& p = Open({10, 10, 600, 460}, true, [](CPicture& d) { d.ColourBandShown = 0; });
  view::CMenuBar* menu = p.FriendMenuBar;
  const vcore::TRect withoutBand = p.Rect;
  // The vertical ruler runs down to the bottom while the band is hidden.
  EXPECT_EQ(p.VerticalRuler->Rect.y + p.VerticalRuler->Rect.h, withoutBand.y + withoutBand.h);
  Command(dv_sketch::cmShowColourBand);
  EXPECT_EQ(p.ColourBandShown, 1);
  ASSERT_NE(p.ColourBand, nullptr);
  EXPECT_FALSE(p.ColourBand->State & view::sfDisabled);
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmShowColourBand));
  EXPECT_EQ(p.Rect.h, withoutBand.h - draw_fv::kBandHeight);
  EXPECT_EQ(p.ColourBand->Rect.y, p.Rect.y + p.Rect.h);
  // The rulers off: the drawing takes their strips.
  Command(dv_sketch::cmShowRulers);
  EXPECT_EQ(p.RulersShown, 0);
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowRulers));
  EXPECT_EQ(p.Rect.x, 0);
  EXPECT_EQ(p.Rect.y, 0);
  Command(dv_sketch::cmShowRulers);
  EXPECT_EQ(p.Rect.x, draw_fv::kRulerBreadthV);
  EXPECT_EQ(p.Rect.y, draw_fv::kRulerBreadthH);
  // The palette: made once, shown, then hidden.
  Command(dv_sketch::cmShowPalette);
  draw_fv::CPaletteWindow* palette = p.ColourPalette;
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmShowPalette));
  Command(dv_sketch::cmShowPalette);
  EXPECT_EQ(p.ColourPalette, palette);
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowPalette));
  // A colour of the palette's field goes to the drawing as its ink.
  palette->Field->Selected = draw_fv::CColorField::ColorAt(0, 64);
  palette->Field->LeftButton = 1;
  palette->Field->SendChoice();
  EXPECT_EQ(p.Attributes.InkColor, vgr::MakeRGB(255, 0, 0));
}

TEST_F(FriendWindow, AReadOnlyDrawingClosesItsPaletteAndToolWindows) {
  CPicture& p = Open({0, 0, 640, 480}, true);
  view::CMenuBar* menu = p.FriendMenuBar;
  ASSERT_NE(menu, nullptr);
  Command(dv_sketch::cmShowPalette);
  Command(dv_sketch::cmToolPlace);
  ASSERT_NE(p.ColourPalette, nullptr);
  ASSERT_NE(p.ToolWindow, nullptr);
  EXPECT_TRUE(p.ColourPalette->IsVisible());
  EXPECT_TRUE(p.ToolWindow->IsVisible());
  EXPECT_EQ(p.ToolsInColumn, 0);
  ASSERT_NE(p.ToolColumn, nullptr);
  EXPECT_TRUE(p.ToolColumn->State & view::sfDisabled);
  // Back into the column and out again: the column follows each time.
  Command(dv_sketch::cmToolPlace);
  EXPECT_EQ(p.ToolsInColumn, 1);
  EXPECT_FALSE(p.ToolColumn->State & view::sfDisabled);
  EXPECT_FALSE(p.ToolWindow->IsVisible());
  Command(dv_sketch::cmToolPlace);
  EXPECT_TRUE(p.ToolColumn->State & view::sfDisabled);
  EXPECT_TRUE(menu->IsChecked(dv_sketch::cmShowPalette));

  p.SetEditable(false);
  EXPECT_EQ(p.ColourPalette, nullptr);
  EXPECT_EQ(p.ToolWindow, nullptr);
  EXPECT_EQ(p.PaletteShown, 0);
  EXPECT_EQ(p.ToolsInColumn, 1);
  EXPECT_FALSE(menu->IsChecked(dv_sketch::cmShowPalette));
  EXPECT_FALSE(p.ToolColumn->State & view::sfDisabled);
  // Editable again, the palette comes back as a new window.
  p.SetEditable(true);
  Command(dv_sketch::cmShowPalette);
  ASSERT_NE(p.ColourPalette, nullptr);
  EXPECT_TRUE(p.ColourPalette->IsVisible());
}

TEST(ColourField, ColoursOfTheField) {
  EXPECT_EQ(draw_fv::CColorField::ColorAt(0, 0), vgr::MakeRGB(0, 0, 0));
  EXPECT_EQ(draw_fv::CColorField::ColorAt(0, 64), vgr::MakeRGB(255, 0, 0));
  EXPECT_EQ(draw_fv::CColorField::ColorAt(84, 64), vgr::MakeRGB(8, 255, 0));
  EXPECT_EQ(draw_fv::CColorField::ColorAt(0, 124), vgr::MakeRGB(255, 238, 238));
}

}  // namespace
}  // namespace sketch_test
