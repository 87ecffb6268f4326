// The owner, driver, colour and font editors in a window of the editors'
// test host, on the compiled fixture: the owner list with an excluded
// instrument, unknown owners and drivers, the colour grid (a click
// confirms; its selection frame, golden), colour texts, and the font view's
// DPI views, rescaling and refused texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "box_steps.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_tool/colors.h"
#include "qk_tool/fonts.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vtest.h"

namespace {

using namespace qk::literals;
using qk_box_steps::CBoxesSuite;
using vcore::TRect;

std::vector<std::string> Entries(const vcont::CComboBox& box) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= box.Count(); ++i) out.push_back(box.GetString(i));
  return out;
}

class ChoiceBoxes : public CBoxesSuite {};

// One box goes through the whole sequence, so the order of the parts matters: the owner "left"
// given to Init must still be shown after the list is rebuilt, and the unknown owner comes after
// that.
TEST_F(ChoiceBoxes, OwnersListNoneAndBackgroundFirstAndLeaveOutExcludedInstruments) {
  qk_vinst::CInstrument* inner = host->Instrument("inner");
  ASSERT_NE(nullptr, inner);
  qk_sdiv::COwnerBox box;
  // The 63 is a limit and not the length, as the text has six characters. The blanks around the
  // name are trimmed, so "left" is found in the list and selected.
  box.Init(TRect{10, 10, 200, 20}, host->Compiler(), 63, " left ");
  body.Register(&box);
  std::vector<std::string> entries = Entries(box);
  // The two fixed entries are read by index next, so a shorter list has to end the test here.
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ("<none>", entries[0]);
  EXPECT_EQ("background", entries[1]);
  for (const char* panel : {"left", "right", "inner", "inner2"})
    EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), panel)) << panel;
  EXPECT_EQ(entries.end(), std::find(entries.begin(), entries.end(), "first"));  // not an owner
  EXPECT_EQ("left", box.GetString(box.GetSelIndex()));
  // One character more than the 63 passed to GetOwner, for the closing zero.
  char name[64] = {};
  box.GetOwner(63, name);
  EXPECT_STREQ("left", name);

  // The flag is on just while the list is rebuilt and is cleared before the checks, so a failing
  // check cannot leave the instrument excluded.
  inner->StateFlags |= qk_sdiv::kExcludedFromChoice;
  box.UpdateOwners(host->Compiler());
  inner->StateFlags &= ~qk_sdiv::kExcludedFromChoice;
  entries = Entries(box);
  EXPECT_EQ(entries.end(), std::find(entries.begin(), entries.end(), "inner"));
  // The exclusion applies to the marked instrument and not to names that begin alike.
  EXPECT_NE(entries.end(), std::find(entries.begin(), entries.end(), "inner2"));
  EXPECT_EQ("left", box.GetText());  // the shown owner is kept

  // An unknown owner shows as typed with "<none>" selected.
  box.SetOwner(63, "nowhere");
  EXPECT_EQ("nowhere", box.GetText());
  EXPECT_EQ(1, box.GetSelIndex());
  box.SetOwner(63, "   ");
  EXPECT_EQ("<none>", box.GetText());
  box.GetOwner(63, name);
  EXPECT_STREQ("", name);
  // Without a compiler there is nothing to list.
  box.UpdateOwners(nullptr);
  EXPECT_EQ(0, box.Count());
  body.Forget(&box);
}

TEST_F(ChoiceBoxes, DriversListTheFixturesDriverAndAnUnknownOneSelectsNone) {
  const std::vector<qk_expr::CIdTreeElem*> drivers = qk_sdiv::DriverElements(host->Compiler());
  // The fixture has exactly one driver; drivers[0] is used from here on.
  ASSERT_EQ(1u, drivers.size());
  qk_sdiv::CDriverBox box;
  box.Init(TRect{10, 10, 200, 20}, host->Compiler(), drivers[0]);
  body.Register(&box);
  EXPECT_EQ((std::vector<std::string>{"<none>", "narrow"}), Entries(box));
  EXPECT_EQ(2, box.GetSelIndex());
  qk_expr::CIdTreeElem* got = nullptr;
  box.GetDriver(host->Compiler(), got);
  EXPECT_EQ(drivers[0], got);
  char name[64] = {};
  box.GetDriverName(63, name);
  EXPECT_STREQ("narrow", name);

  // An element that is no driver the compiler enumerates.
  box.SetDriver(host->Compiler(), host->Element("level"));
  EXPECT_EQ(1, box.GetSelIndex());
  box.GetDriver(host->Compiler(), got);
  EXPECT_EQ(nullptr, got);
  box.GetDriverName(63, name);
  EXPECT_STREQ("", name);
  box.SetDriver(nullptr, drivers[0]);
  EXPECT_EQ(1, box.GetSelIndex());

  // Setting by name differs from setting by element: an unknown name stays visible as text, though
  // no element stands behind it.
  box.SetDriverName(63, "ghost");
  EXPECT_EQ("ghost", box.GetText());
  box.GetDriver(host->Compiler(), got);
  EXPECT_EQ(nullptr, got);
  box.SetDriverName(63, "narrow");
  EXPECT_EQ(2, box.GetSelIndex());
  body.Forget(&box);
}

TEST_F(ChoiceBoxes, AClickOnAColourCellConfirmsThePopUpWithThatColour) {
  qk_sdiv::CColorPopUpBox box;
  qk_edit_host::CCommandRecorder receiver;
  box.Init(TRect{10, 10, 200, 20}, 79, "color");
  box.Receiver = &receiver;
  body.Register(&box);
  // An empty text leaves the grid without a selection, which the step checks before it clicks.
  box.SetColorString(79, "");
  ASSERT_NE(nullptr, box.Grid);
  // Column 4, row 1.
  ASSERT_TRUE(Run([&] { Click(box, box.Rect.w - 4, 4); },
                  {[&] {
                     EXPECT_EQ(vcolor::CColorBoxWin::kNoColor, box.Grid->GetSelColor());
                     // Cells are 12 wide and 16 high, so the point (54, 22) is inside column 4 (48
                     // to 59) and row 1 (16 to 31).
                     Click(*box.Grid, 12 * 4 + 6, 16 + 6);
                   }}));
  char want[80] = {};
  // The table runs down the columns with two rows in each, so column 4, row 1 is index 2 * 4 + 1 =
  // 9.
  qk_tool::CreateColorString(vcolor::ColorGridTable[2 * 4 + 1], false, 79, want);
  EXPECT_EQ(want, box.GetText());
  vgr::TColor color = 0;
  EXPECT_TRUE(box.GetColorValue(color));
  EXPECT_EQ(vcolor::ColorGridTable[9], color);
  ASSERT_FALSE(receiver.Commands.empty());
  EXPECT_EQ(qk_sdiv::ncValueChanged, receiver.Commands.back().Code);
  body.Forget(&box);
}

TEST_F(ChoiceBoxes, AnUnsetColourGivesAnEmptyStringAndTextsOfEveryShapeAreKept) {
  qk_sdiv::CColorPopUpBox box;
  box.Init(TRect{10, 10, 200, 20}, 79, "color");
  body.Register(&box);
  // The pane is confirmed without a click in the grid, so the box has no colour to take over.
  ASSERT_TRUE(Run([&] { Click(box, box.Rect.w - 4, 4); },
                  {[&] { box.Pane->MakeEvent(vcore::evCommand, qk_sdiv::cmPopUpOK); }}));
  EXPECT_EQ("", box.GetText());
  vgr::TColor color = 1;
  EXPECT_FALSE(box.GetColorValue(color));
  // A text that is no colour is kept and selects nothing.
  for (const std::string& text : {std::string("purple-ish"), std::string(2000, ','), std::string("255, 0")}) {
    box.SetColorString(4095, text.c_str());
    vdstr::TDStringA* value = nullptr;
    utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
    // Colour 0 is selected first as a known state; a text that cannot be read must leave it in
    // place.
    box.Grid->SetColorSelect(0);
    box.SetPropertyString(value);
    EXPECT_EQ(0u, box.Grid->GetSelColor());  // unchanged
    // The block is freed through an untyped copy, so value must not be used after this.
    void* block = value;
    rtbase::StorageFree(block);
    char out[80] = {};
    EXPECT_FALSE(box.GetColorString(79, out));
  }
  box.SetColorValue(0x0000FF);
  EXPECT_TRUE(box.GetColorValue(color));
  EXPECT_EQ(0x0000FFu, color);
  body.Forget(&box);
}

TEST_F(ChoiceBoxes, TheSelectionFrameIsWhiteOnADarkCellAndInkOnALightOne) {
  qk_sdiv::CColorBoxWinEx grid;
  // The grid works out its own size from an empty rectangle; the position is set afterwards, and
  // the width and height are used below to cut out the image.
  grid.Init(TRect{}, 1);
  grid.Rect.x = 10;
  grid.Rect.y = 10;
  body.Register(&grid);
  // Keys are swallowed while nothing is selected.
  grid.SetColorSelect(vcolor::CColorBoxWin::kNoColor);
  KeyTo(grid, vcore::VK_RIGHT, 0);
  EXPECT_EQ(-1, grid.SelColumn);
  struct TCase {
    vgr::TColor color;
    const char* golden;
    // The colour expected of the frame, not of the cell.
    vgr::TColor frame;
  };
  const TCase cases[] = {{0x000000, "editors/color_grid_dark", 0xFFFFFF},
                         {0xFFFFFF, "editors/color_grid_light", 0x000000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.golden);
    grid.SetColorSelect(c.color);
    // A colour missing from the grid would give a negative column, and the sample point below
    // would fall outside the grid.
    ASSERT_GE(grid.SelColumn, 0);
    const QImage image = vtest::WindowImage(window);
    // A point 3 in from the cell's left and top edges lies on the frame. For column 4, row 1 that
    // is (51, 19) within the grid.
    std::int32_t x = 12 * grid.SelColumn + 3, y = 16 * grid.SelRow + 3;
    At(grid, window, x, y);
    // The mask drops the alpha byte that QImage::pixel returns above the colour.
    EXPECT_EQ(c.frame, image.pixel(x, y) & 0xFFFFFF);
    // At changes its arguments in place, so the grid's corner needs a fresh pair starting at zero.
    std::int32_t gx = 0, gy = 0;
    At(grid, window, gx, gy);
    ExpectGolden(c.golden, image.copy(gx, gy, grid.Rect.w, grid.Rect.h));
  }
  body.Forget(&grid);
}

class FontView : public CBoxesSuite {
 protected:
  // The base makes the window and the body first, as the view is registered in that body. TearDown
  // goes the other way round.
  void SetUp() override {
    CBoxesSuite::SetUp();
    // The height of 0 is a placeholder: the view sets its own, which the golden image below relies
    // on.
    view.Init(TRect{10, 10, 240, 0});
    body.Register(&view);
  }
  void TearDown() override {
    body.Forget(&view);
    CBoxesSuite::TearDown();
  }
  qk_sdiv::CFontView view;
};

TEST_F(FontView, AStockFontDisablesTheDPICheckBoxAndAFixedDPIOf120SelectsLarge) {
  // A stock font is given by name and has no DPI of its own to fix, so the check box and the radio
  // buttons are closed and the count box shows 0.
  view.SetFontString(79, "font_caption");
  EXPECT_TRUE(view.FixedDPI->IsDisabled());
  EXPECT_FALSE(view.FixedDPI->Checked());
  EXPECT_TRUE(view.Large->IsDisabled());
  EXPECT_EQ(0, view.DPIBox->GetValue());

  view.SetFontString(79, "'Arial', 12 (120), bold");
  EXPECT_FALSE(view.FixedDPI->IsDisabled());
  EXPECT_TRUE(view.FixedDPI->Checked());
  EXPECT_TRUE(view.Large->Checked());
  EXPECT_FALSE(view.Small->Checked());
  EXPECT_TRUE(view.DPIBox->IsDisabled());  // only "Jiné" opens the count box
  EXPECT_EQ(120, view.DPIBox->GetValue());
  EXPECT_EQ("'Arial', 12 (120), bold", view.Combo->GetText());

  // 144 is neither of the two preset values, so the custom button is selected and the count box
  // opens. The golden image is taken in this state.
  view.SetFontString(79, "'Arial', 12 (144), bold");
  {
    // The layout: the combo box and its button, the check box, the three
    // radio buttons, the label and the count box.
    std::int32_t x = 0, y = 0;
    At(view, window, x, y);
    ExpectGolden("editors/font_view", vtest::WindowImage(window).copy(x, y, view.Rect.w, view.Rect.h), 0, 0.02);
  }
  EXPECT_TRUE(view.Custom->Checked());
  EXPECT_FALSE(view.DPIBox->IsDisabled());
  EXPECT_EQ(144, view.DPIBox->GetValue());

  // Without a number in brackets the DPI is not fixed and the radio buttons are closed again.
  view.SetFontString(79, "'Arial', 12, bold");
  EXPECT_FALSE(view.FixedDPI->Checked());
  EXPECT_TRUE(view.Small->IsDisabled());
}

// Worked for 10 points at 10 DPI changed to 96: 10 x 10 / 72 gives height 1, 1 x 96 / 10 gives 10,
// and 10 x 72 / 96 = 7.5 gives 8 points. Rounding at the end alone would give another result, so
// the steps must stay separate.
TEST(FontText, TheDPIIsReadAndAChangeRescalesTheHeightByMulDiv) {
  struct TCase {
    const char* text;
    // 0 removes the fixed DPI, and the height is then counted at the screen's 96: 13 points at 150
    // are 27, which becomes 17 and is 13 points again.
    std::int32_t dpi;
    // Equal to the input where there is no size to rescale: a font's name, an empty text, or a
    // text without a height.
    const char* rescaled;
  };
  // Height = points x DPI / 72, rescaled and written back as points, each
  // step rounded as MulDiv rounds.
  const TCase cases[] = {
      {"'Arial', 12 (96), normal", 120, "'Arial', 12 (120), normal"},
      {"'Arial', 10 (10), bold", 96, "'Arial', 8 (96), bold"},
      {"'Arial (EASTEUROPE)', 13 (150), italic", 0, "'Arial (EASTEUROPE)', 13, italic"},
      {"'It''s', 12, normal", 120, "'It''s', 12 (120), normal"},
      {"font_text", 120, "font_text"},
      {"", 120, ""},
      {"'Arial', normal", 120, "'Arial', normal"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.rescaled, qk_sdiv::FontTextWithDPI(c.text, c.dpi));
  }
  EXPECT_EQ(150, qk_sdiv::FontTextDPI("'Arial', 13 (150), italic"));
  EXPECT_EQ(0, qk_sdiv::FontTextDPI("'Arial', 13, italic"));
  EXPECT_EQ(0, qk_sdiv::FontTextDPI(std::string(2000, '(')));
  // The expected strings above and the small radio button both build on this value.
  EXPECT_EQ(96, qk_sdiv::ScreenDPI());
}

TEST_F(FontView, TheRadioButtonsAndTheCountBoxFixTheDPIAndTheCheckBoxTheScreens) {
  view.SetFontString(79, "'Arial', 10 (10), normal");
  // The small button stands for 96 DPI. The size falls from 10 to 8 points by the same rounding as
  // in the text test above.
  Click(*view.Small, 3, 3);
  EXPECT_EQ("'Arial', 8 (96), normal", view.FontText);
  EXPECT_EQ(view.FontText, view.Combo->GetText());
  // 8 points at 96 are height 11, at 120 that is 14, and 14 x 72 / 120 = 8.4 gives 8 points again.
  Click(*view.Large, 3, 3);
  EXPECT_EQ("'Arial', 8 (120), normal", view.FontText);
  EXPECT_TRUE(view.DPIBox->IsDisabled());
  Click(*view.Custom, 3, 3);
  EXPECT_FALSE(view.DPIBox->IsDisabled());
  view.DPIBox->SetValue(200);
  // The view takes over the number on this notification, which names the count box as its sender.
  vcont::SendNotification(&view, view.DPIBox, qk_sdiv::ncValueChanged);
  EXPECT_EQ("'Arial', 8 (200), normal", view.FontText);
  // The font follows its text.
  vgr::HFONT same = nullptr;
  // A second font is made from the text and compared by height, since the two handles need not be
  // equal. The test owns this one and releases it.
  ASSERT_TRUE(qk_tool::CreateFontEx(qk::DWORD(view.FontText.size()), view.FontText.c_str(), same));
  vgr::TFontInfoEx a, b;
  ASSERT_TRUE(vgr::GetFontInfoEx(view.GetFont(), a));
  ASSERT_TRUE(vgr::GetFontInfoEx(same, b));
  EXPECT_EQ(b.Height, a.Height);
  vgr::ReleaseFont(same);
  // Off: the font loses its fixed DPI; on again: the screen's (96).
  Click(*view.FixedDPI, 3, 3);
  EXPECT_EQ(0, qk_sdiv::FontTextDPI(view.FontText));
  EXPECT_TRUE(view.Large->IsDisabled());
  Click(*view.FixedDPI, 3, 3);
  EXPECT_EQ(qk_sdiv::ScreenDPI(), qk_sdiv::FontTextDPI(view.FontText));
  EXPECT_TRUE(view.Small->Checked());
  EXPECT_EQ(96, view.DPIBox->GetValue());
}

TEST_F(FontView, TheFontButtonAndCtrlEnterOpenTheFontDialogWhoseFontIsSet) {
  // Three dialogs open in this test and take the answers in this order: two through the command,
  // the last through Ctrl+Enter.
  Answers({"Arial, 14, bold", "cancel", "font_small"});
  view.SetFontString(79, "'Arial', 10, normal");
  CommandTo(view, qk_sdiv::cmFontSelect);
  const std::string chosen = view.FontText;
  // The start and the end of the text are checked apart, so the face name may carry an addition
  // after "Arial".
  EXPECT_EQ(0u, chosen.find("'Arial")) << chosen;
  EXPECT_NE(std::string::npos, chosen.find("', 14, bold")) << chosen;
  EXPECT_EQ(chosen, view.Combo->GetText());
  vgr::TFontInfoEx info;
  ASSERT_TRUE(vgr::GetFontInfoEx(view.GetFont(), info));
  EXPECT_EQ(vgr::fwBold, info.Weight);
  CommandTo(view, qk_sdiv::cmFontSelect);  // cancelled
  EXPECT_EQ(chosen, view.FontText);
  KeyTo(view, vcore::VK_RETURN, '\n', vcore::kcCtrl);
  EXPECT_EQ("font_small", view.FontText);
  EXPECT_TRUE(view.FixedDPI->IsDisabled());
}

TEST_F(FontView, ARefusedTextShowsInvalidFontAndIsKept) {
  for (const std::string& text : {std::string("'Arial', big"), std::string(2000, '\'')}) {
    // The second text, 2000 quotes, is longer than the view keeps; the comparison below expects it
    // cut to kFontTextHigh characters.
    view.Combo->SetTextString(text.c_str());
    ::testing::internal::CaptureStderr();
    vcont::SendNotification(&view, view.Combo, qk_sdiv::ncValueChanged);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("Neplatné písmo")) << log;
    EXPECT_EQ(text.substr(0, qk_sdiv::kFontTextHigh), view.FontText);
    // The refused text stays for correction, but the view has no font from it.
    EXPECT_EQ(nullptr, view.GetFont());
    EXPECT_FALSE(view.FixedDPI->Checked());
  }
}

TEST_F(FontView, ThePopUpBoxHandsItsTextToTheViewAndTellsWhetherItMakesAFont) {
  qk_sdiv::CFontPopUpBox box;
  box.Init(TRect{10, 200, 200, 20}, 79, "font", 7);
  body.Register(&box);
  ASSERT_NE(nullptr, box.View);
  // The last argument of Init is passed on to the view inside the pop-up.
  EXPECT_EQ(7u, box.View->FontOptions);
  box.SetFontString(255, "'Arial', 10, bold");
  vgr::HFONT font = nullptr;
  EXPECT_TRUE(box.GetFont(font));
  EXPECT_NE(nullptr, font);
  char text[256] = {};
  EXPECT_TRUE(box.GetFontString(255, text));
  EXPECT_STREQ("'Arial', 10, bold", text);
  box.SetFontString(255, "no font at all");
  // The result tells whether the text makes a font; the text itself is written to the buffer in
  // either case.
  EXPECT_FALSE(box.GetFontString(255, text));
  EXPECT_STREQ("no font at all", text);
  box.SetFontString(255, "");
  // font still holds the handle from the first call, so the null below shows that a failure clears
  // it.
  EXPECT_FALSE(box.GetFont(font));
  EXPECT_EQ(nullptr, font);
  body.Forget(&box);
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
