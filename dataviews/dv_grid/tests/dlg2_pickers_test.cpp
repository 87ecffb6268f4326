// The one-click pickers: the colour panel's keys stop at its edges, a right
// click on a fixed colour beeps and changes nothing, a user colour set
// while the panel is open reaches the document's record at once even when
// the panel is cancelled; the border panel wraps at its ends; the buttons
// show a colour bar only after SetColor and keep their icon for an index
// outside the presets; both panels equal their goldens.
#include <gtest/gtest.h>

#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/icons.h"

namespace dlg2_pickers_tests {

using dlgtest::DialogTest;

void PanelKey(view::CView& panel, std::uint32_t vk) {
  vcore::TEvent e;
  e.Kind = vcore::evKeyDown;
  e.Code = vcore::MakeKeyCode(vk, 0);
  panel.ReceiveEvent(&e);
}

void PanelPress(view::CView& panel, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
  vcore::TEvent e;
  e.Kind = vcore::evMouseDown;
  e.Code = static_cast<std::uint32_t>(x);
  e.Y = y;
  e.Info = button;
  panel.ReceiveEvent(&e);
}

// The owner of the panels: a window that records the choices sent to it.
class ChoiceWindow : public vwin::CWindow {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e != nullptr && e->Kind == vcore::evCommand && e->Code == sw_dlg2::cmPanelChoice) choices.push_back(e->Info);
    vwin::CWindow::ReceiveEvent(e);
  }
  std::vector<std::uint32_t> choices;
};

class PickerTest : public DialogTest {
 protected:
  void SetUp() override {
    sw_dlg2::Init_();
    win.Init(vcore::TRect{20, 20, 260, 140}, sw_dlg::kDialogKind, "Pickers");
    bg.Register(&win);
    win.Show();
    for (std::uint32_t i = 0; i < sw_dlg::kUserColors; ++i) user.color[i] = vgr::MakeRGB(10 * i, 0, 200);
  }
  void TearDown() override {
    win.Done();
    DialogTest::TearDown();
  }
  std::uint32_t RunColor(vgr::TColor& color, std::vector<std::function<void(sw_dlg2::COneClickColorBox&)>> steps) {
    std::uint32_t result = 0;
    vcom::CRect at;
    at.Init(4, 4, 0, 0);
    vtest::RunWithSteps<sw_dlg2::COneClickColorBox>(
        [&] { result = sw_dlg2::DoOneClickColorBox(&win, view::rmAsIs, at, &user, &color); }, std::move(steps), &win);
    return result;
  }
  std::uint32_t RunBorder(std::uint32_t& index, std::vector<std::function<void(sw_dlg2::COneClickBorderBox&)>> steps) {
    std::uint32_t result = 0;
    vcom::CRect at;
    at.Init(4, 4, 0, 0);
    vtest::RunWithSteps<sw_dlg2::COneClickBorderBox>(
        [&] { result = sw_dlg2::DoOneClickBorderBox(&win, view::rmAsIs, at, &index); }, std::move(steps), &win);
    return result;
  }
  ChoiceWindow win;
  sw_dlg::TUserColors user;
};

TEST_F(PickerTest, ColorPanelKeysStopAtItsEdgesAndAClickChoosesTheCell) {
  vgr::TColor color = 0;
  const std::uint32_t result = RunColor(color, {[&](sw_dlg2::COneClickColorBox& panel) {
    EXPECT_EQ(196, panel.Rect.w);
    EXPECT_EQ(36, panel.Rect.h);
    panel.SetSelColorCell(14, 0);
    PanelKey(panel, vcore::VK_RIGHT);
    PanelKey(panel, vcore::VK_RIGHT);  // column 15 is the last
    std::int32_t c = 0, r = 0;
    panel.GetSelColorCell(c, r);
    EXPECT_EQ(15, c);
    PanelKey(panel, vcore::VK_UP);  // row 0 is the first
    PanelKey(panel, vcore::VK_DOWN);
    PanelKey(panel, vcore::VK_DOWN);
    panel.GetSelColorCell(c, r);
    EXPECT_EQ(1, r);
    EXPECT_EQ(user.color[15], panel.GetColor());
    EXPECT_EQ(sw_dlg::kWhite, panel.GetColorCell(16, 0));  // outside the grid
    EXPECT_EQ(sw_dlg::kWhite, panel.GetColorCell(0, 2));
    ExpectPicture("color_panel", win);
    // A click on column 3 of the user row: (3 x 12 + 2, 16 + 2) and on.
    PanelPress(panel, 3 * 12 + 5, 16 + 5);
  }});
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(user.color[3], color);
  EXPECT_EQ(std::vector<std::uint32_t>{user.color[3]}, win.choices);
}

TEST_F(PickerTest, ARightClickOnAFixedColourBeepsAndAUserColourSetIsWrittenAtOnce) {
  vgr::TColor color = 0x123456;
  const sw_dlg::TUserColors before = user;
  std::string log;
  const std::uint32_t result = RunColor(color, {[&](sw_dlg2::COneClickColorBox& panel) {
    testing::internal::CaptureStderr();
    PanelPress(panel, 12 * 12 + 5, 5, vcore::mbRight);  // fixed colour 12
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sw_dlg2::kFixedColors[12], panel.GetColorCell(12, 0));
    EXPECT_EQ(0, std::memcmp(&before, &user, sizeof user));
    // A user colour set from outside: the record has it at once.
    vcore::TEvent e;
    e.Kind = sw_dlg2::kSetUserColorKind;
    e.Code = sw_dlg2::cmSetUserColor;
    e.Y = static_cast<std::int32_t>(vgr::MakeRGB(1, 2, 3));
    e.Info = 7;
    panel.ReceiveEvent(&e);
    e.Info = 16;  // no such user colour
    panel.ReceiveEvent(&e);
    EXPECT_EQ(vgr::MakeRGB(1, 2, 3), user.color[7]);
    PanelKey(panel, vcore::VK_ESCAPE);
  }});
  EXPECT_NE(std::string::npos, log.find("QK beep")) << log;
  EXPECT_EQ(vcore::cmCancel, result);
  EXPECT_EQ(0x123456u, color);
  EXPECT_TRUE(win.choices.empty());
  EXPECT_EQ(vgr::MakeRGB(1, 2, 3), user.color[7]);  // kept although the panel was cancelled
  for (std::uint32_t i = 0; i < sw_dlg::kUserColors; ++i)
    if (i != 7) {
      EXPECT_EQ(before.color[i], user.color[i]) << i;
    }
  // A press outside the panel cancels it as well.
  EXPECT_EQ(vcore::cmCancel, RunColor(color, {[&](sw_dlg2::COneClickColorBox& panel) { PanelPress(panel, 250, 5); }}));
}

TEST_F(PickerTest, BorderPanelWrapsAtItsEndsAndEnterChoosesTheCell) {
  std::uint32_t index = 99;
  const std::uint32_t result = RunBorder(index, {[&](sw_dlg2::COneClickBorderBox& panel) {
    EXPECT_EQ(4 * 24 + 4, panel.Rect.w);
    PanelKey(panel, vcore::VK_LEFT);  // from the first cell to the last
    EXPECT_EQ(15u, panel.GetBorder());
    PanelKey(panel, vcore::VK_RIGHT);  // and back round to the first
    EXPECT_EQ(0u, panel.GetBorder());
    PanelKey(panel, vcore::VK_RIGHT);
    PanelKey(panel, vcore::VK_RIGHT);
    PanelKey(panel, vcore::VK_RIGHT);
    PanelKey(panel, vcore::VK_RIGHT);  // from the end of row 0 to the start of row 1
    EXPECT_EQ(4u, panel.GetBorder());
    PanelKey(panel, vcore::VK_UP);
    PanelKey(panel, vcore::VK_UP);  // rows modulo 4
    EXPECT_EQ(12u, panel.GetBorder());
    ExpectPicture("border_panel", win);
    PanelKey(panel, vcore::VK_RETURN);
  }});
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(12u, index);
  EXPECT_EQ(std::vector<std::uint32_t>{12}, win.choices);
  // A mouse move selects, a press outside cancels.
  EXPECT_EQ(vcore::cmCancel, RunBorder(index, {[&](sw_dlg2::COneClickBorderBox& panel) {
              vcore::TEvent move;
              move.Kind = vcore::evMouseMove;
              move.Code = 2 + 24 * 2 + 5;
              move.Y = 2 + 24 + 5;
              panel.ReceiveEvent(&move);
              EXPECT_EQ(6u, panel.GetBorder());
              PanelPress(panel, 150, 5);
            }}));
  EXPECT_EQ(12u, index);
}

TEST_F(PickerTest, ButtonsShowTheirColourBarAfterSetColorAndKeepTheIconOutsideThePresets) {
  sw_dlg2::CToolColorPopUpButton colour;
  colour.Init(vcore::TRect{0, 0, 34, 22}, dv_grid_::siconTxtColor, dv_grid_::siconGTxtColor, 2172, nullptr);
  vgr::TColor c = 0;
  EXPECT_FALSE(colour.GetColor(&c));
  EXPECT_EQ(sw_dlg2::kButtonGrey, c);
  colour.SetColor(vgr::MakeRGB(255, 0, 0));
  EXPECT_TRUE(colour.GetColor(&c));
  EXPECT_EQ(vgr::MakeRGB(255, 0, 0), colour.Value());
  sw_dlg2::CToolBorderPopUpButton border;
  border.Init(vcore::TRect{0, 0, 34, 22}, nullptr, nullptr, 2171, nullptr);
  std::uint32_t index = 0;
  EXPECT_TRUE(border.GetBorder(&index));
  EXPECT_EQ(sw_dlg2::kInitialBorder, index);
  border.SetBorder(3);
  ASSERT_NE(nullptr, border.Icon);
  EXPECT_EQ(vgr::itMade, vgr::GetIconType(border.Icon));
  EXPECT_EQ(vgr::itMade, vgr::GetIconType(border.GreyIcon));
  vgr::TIcon shown = border.Icon;
  border.SetBorder(16);
  EXPECT_EQ(shown, border.Icon);
  EXPECT_TRUE(border.GetBorder(&index));
  EXPECT_EQ(16u, index);
  // A made icon is used as it is, and a grey one made only from a resource.
  vgr::TIcon made = vgr::InitIcon(dv_grid_::siconB05);
  border.NewIcon(made, nullptr);
  EXPECT_EQ(made, border.Icon);
  EXPECT_EQ(nullptr, border.GreyIcon);
  // The bar under the icon in the colour.
  win.Register(&colour);
  colour.Rect.x = 10;
  colour.Rect.y = 10;
  win.InvalidateView();
  const QImage image = vtest::WindowImage(&win);
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(colour.PosInTop(x, y));
  EXPECT_EQ(QColor(255, 0, 0), image.pixelColor(x + 6, y + 22 - 5));
  win.Forget(&colour);
  border.Done();
  colour.Done();
  vgr::DoneIcon(made);
}

}  // namespace dlg2_pickers_tests
