// The cell-effect and column-list dialogs opened from the sheet's menus
// and driven through their controls while they run modally: pictures
// against goldens, OK applying the choices, Cancel and the close box
// changing nothing, a column that cannot be hidden, a typed user width.
#include <unistd.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "sheetlib/dialogs.h"
#include "sheetlib/texts.h"
#include "test_sheet.h"
#include "views/vtest.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

// Both limits go into each picture comparison below, so a change to either one affects all three
// goldens at once.
constexpr int kDialogTolerance = 48;
constexpr double kDialogShare = 0.002;

// Each test gets a fresh tree sheet and drives it through OpenFromTableMenu. The steps act on the
// open dialog, and the sheet is examined after the helper returns, when OK or Cancel has had its
// effect.
class SheetDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    sheetlib::Init_();
    s_ = NewTreeSheet();
  }
  // The variable belongs to the process, so a script left set would still answer menus in the
  // tests that run after this one.
  void TearDown() override { unsetenv("QK_DIALOG_ANSWERS"); }
  // The menu answers of the next menus (a new file each time).
  void Script(const std::string& lines) {
    static int n = 0;
    // The process id keeps test programs running side by side apart, and the counter separates the
    // scripts within one run.
    const std::string path = ::testing::TempDir() + "/qk_sheet_dialogs_" + std::to_string(::getpid()) + "_" +
                             std::to_string(++n) + ".txt";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the variable names it and a menu reads it.
    std::ofstream(path) << lines;
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  // Opens a table menu with a right press on the root's corner while the
  // steps run one by one from a timer, each on the dialog that is open.
  template <class Box>
  void OpenFromTableMenu(std::uint32_t command, std::vector<std::function<void(Box&)>> steps,
                         const std::string& laterAnswers = "") {
    // The first line answers the menu itself. Whatever follows is left for dialogs opened from
    // inside the box, such as the font dialog.
    Script(std::to_string(command) + "\n" + laterAnswers);
    const vcom::CRect& corner = s_->T(kRoot)->CornerRect;
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    // A mouse event carries x in Code, y in Y and the button in Info.
    e.Code = std::uint32_t(corner.x + 2);
    e.Y = corner.y + 2;
    e.Info = vcore::mbRight;
    // Taken before the move below, since a moved-from vector has no dependable size.
    const std::size_t count = steps.size();
    // The dialog runs modally inside ReceiveEvent, so this returns after the box has closed, and
    // the callers' steps can safely capture their locals by reference.
    const std::size_t ran = vtest::RunWithSteps<Box>([&] { s_->ReceiveEvent(&e); }, std::move(steps));
    // A failure here leaves this helper but not the calling test, which goes on to its own checks.
    // With four steps and a dialog that closes during the third, ran is 3: this line passes and
    // the next one reports it.
    ASSERT_TRUE(count == 0 || ran > 0) << "the dialog never opened";
    EXPECT_EQ(ran, count) << "the dialog ended before its steps";
  }
  // The dialog of a class that the background holds, null when none.
  template <class Box>
  static Box* Open() { return vtest::OpenWindow<Box>(); }
  static void ClickOn(view::CView& top, view::CView& v) { ASSERT_TRUE(vtest::ClickOn(top, v)); }
  static void CloseBox(view::CView& win) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = vcore::cmClose;
    win.ReceiveEvent(&e);
  }
  // A line of the column list: its middle, in the window.
  static void ListLine(CColumnListBox& box, int line, std::int32_t& x, std::int32_t& y) {
    // Fills x and y with the pane's origin, to which the offsets below are added.
    ASSERT_TRUE(box.Columns.Pane->PosInTop(x, y));
    const std::int32_t h = box.Columns.Pane->ItemHeight();
    x += 20;
    y += line * h + h / 2;
  }
  // Declared before the sheet so that it is constructed first and destroyed last.
  view::CBackground bg_;
  SheetPtr s_;
};

TEST_F(SheetDialogs, CellEffectsShowTheSheetAndOkTakesTheBoxes) {
  vgr::TGContext* gc = s_->GetPGContext(s_->GCKind);
  gc->InkColor = 0x123456;  // not one of the sixteen
  gc->PaperColor = 0xFFFFFF;
  gc->TShadow = 0xFFFFFF;
  gc->BShadow = 0x7F7F7F;
  // Drops the notes from building the sheet, so that the comparison at the end sees just what OK
  // sent.
  s_->notes.clear();
  OpenFromTableMenu<CCellEffectBox>(cmCellsDialog, {
      [&](CCellEffectBox& box) {
        EXPECT_EQ(box.LineColor.GetSel(), -1) << "a colour outside the list shows no choice";
        EXPECT_EQ(box.PaperColor.Color(), 0xFFFFFFu);
        EXPECT_TRUE(box.Flat.Checked());
        EXPECT_TRUE(box.Vertical.Checked());
        EXPECT_TRUE(box.Horizontal.Checked());
        ExpectGolden("sheetlib_cell_effects", vtest::WindowImage(&box), kDialogTolerance, kDialogShare);
      },
      [&](CCellEffectBox& box) { ClickOn(box, box.Vertical); },
      [&](CCellEffectBox& box) {
        EXPECT_EQ(box.Sample.Lines, std::uint32_t(soHorzGrid));
        ClickOn(box, box.Ok);
      },
  });
  // OK writes the line colour even though nobody touched that box: 0x123456 matches no entry and
  // comes back as 0.
  EXPECT_EQ(gc->InkColor, 0u) << "a box without a choice gives black";
  EXPECT_EQ(gc->PaperColor, 0xFFFFFFu);
  // The mask leaves the sheet's other option bits out of the comparison.
  EXPECT_EQ(s_->Options & (soHorzGrid | soVertGrid), std::uint32_t(soHorzGrid));
  EXPECT_EQ(s_->CellEffect, std::uint32_t(ceFlat));
  EXPECT_EQ(s_->notes, (std::vector<std::array<DWORD, 4>>{{nkOptions, kNoHandle, 0, 0}}));
}

TEST_F(SheetDialogs, TheSunkenEffectSetsItsColoursAndTheSample) {
  s_->notes.clear();
  OpenFromTableMenu<CCellEffectBox>(cmCellsDialog, {
      [&](CCellEffectBox& box) { ClickOn(box, box.Sunken); },
      [&](CCellEffectBox& box) {
        // One click on the effect moves the sample and fills all four colour boxes; none of them
        // is set by hand here.
        EXPECT_EQ(box.Sample.Effect, std::uint32_t(ceSunken));
        EXPECT_EQ(box.TShadowColor.Color(), 0x7F7F7Fu);
        EXPECT_EQ(box.BShadowColor.Color(), 0xFFFFFFu);
        EXPECT_EQ(box.LineColor.Color(), 0u);
        EXPECT_EQ(box.PaperColor.Color(), 0xBFBFBFu);
        EXPECT_TRUE(box.LinesGroup.IsDisabled());
        // Light bottom-right and dark top-left edges.
        ExpectGolden("sheetlib_cell_effects_sunken", vtest::WindowImage(&box), kDialogTolerance, kDialogShare);
        ClickOn(box, box.Ok);
      },
  });
  const vgr::TGContext* gc = s_->GetPGContext(s_->GCKind);
  EXPECT_EQ(s_->CellEffect, std::uint32_t(ceSunken));
  EXPECT_EQ(gc->TShadow, 0x7F7F7Fu);
  EXPECT_EQ(gc->BShadow, 0xFFFFFFu);
  EXPECT_EQ(gc->PaperColor, 0xBFBFBFu);
  // The effect and colours did change, yet no note is sent: nkOptions goes with a change in
  // Options, as the grid lines in the test above show.
  EXPECT_TRUE(s_->notes.empty()) << "the options did not change";
}

TEST_F(SheetDialogs, CancelAndTheCloseBoxChangeNothing) {
  // A copy, not a pointer, so that the later comparisons are not made against the live context
  // itself.
  const vgr::TGContext before = *s_->GetPGContext(s_->GCKind);
  const DWORD options = s_->Options;
  // The first round ends with Cancel, the second with the close box, both on the same sheet.
  for (bool closeBox : {false, true}) {
    OpenFromTableMenu<CCellEffectBox>(cmCellsDialog, {
        [&](CCellEffectBox& box) { ClickOn(box, box.Raised); },
        [&](CCellEffectBox& box) { ClickOn(box, box.Horizontal); },
        [&](CCellEffectBox& box) {
          if (closeBox) CloseBox(box);
          else ClickOn(box, box.Cancel);
        },
    });
    EXPECT_EQ(s_->CellEffect, std::uint32_t(ceFlat));
    EXPECT_EQ(s_->Options, options);
    EXPECT_EQ(s_->GetPGContext(s_->GCKind)->InkColor, before.InkColor);
    EXPECT_EQ(s_->GetPGContext(s_->GCKind)->PaperColor, before.PaperColor);

    OpenFromTableMenu<CColumnListBox>(cmColumnsDialog, {
        [&](CColumnListBox& box) { ClickOn(box, box.Show); },
        [&](CColumnListBox& box) { ClickOn(box, box.Widths[cmMaximal]); },
        [&](CColumnListBox& box) {
          // Proves that the click reached the working copy; otherwise the unchanged sheet below
          // would prove nothing. Records count from 0 and sheet columns from 1, so this is column
          // 1.
          EXPECT_TRUE(box.Records[0].State & csHidden);
          if (closeBox) CloseBox(box);
          else ClickOn(box, box.Cancel);
        },
    });
    EXPECT_FALSE(s_->C(kRoot, 1)->IsHidden());
    EXPECT_EQ(s_->C(kRoot, 1)->Mode, cmDefault);
  }
}

TEST_F(SheetDialogs, TheColumnListEditsWorkingCopiesThatOkCopiesBack) {
  s_->C(kRoot, 1)->Flags |= cfNoHide;
  // A colour alone, without a font, is enough to leave "DefaultFont" unchecked for this column
  // further down.
  s_->C(kRoot, 4)->TextColor = 0x0000FF;
  OpenFromTableMenu<CColumnListBox>(cmColumnsDialog, {
      [&](CColumnListBox& box) {
        ASSERT_EQ(box.Records.size(), 4u);
        EXPECT_EQ(box.Columns.Item(0)->Icon, sheetlib_::PiconRedCheck);
        EXPECT_EQ(box.Columns.Item(2)->Icon, nullptr) << "the hidden column has no check";
        EXPECT_TRUE(box.Show.Checked());
        EXPECT_TRUE(box.Show.IsDisabled()) << "a column that cannot be hidden";
        EXPECT_TRUE(box.UserWidth.IsDisabled());
        EXPECT_TRUE(box.DefaultFont.Checked());
        EXPECT_TRUE(box.FontButton.IsDisabled());
        ExpectGolden("sheetlib_column_list", vtest::WindowImage(&box), kDialogTolerance, kDialogShare);
        // Its line cannot hide it either.
        std::int32_t x = 0, y = 0;
        ListLine(box, 0, x, y);
        // A double click on a line switches its column between shown and hidden; cfNoHide makes it
        // do nothing here.
        vtest::DoubleClick(&box, x, y);
        EXPECT_FALSE(box.Records[0].State & csHidden);
        EXPECT_EQ(box.Columns.Item(0)->Icon, sheetlib_::PiconRedCheck);
        // The second column: a user width typed as "0120", right aligned.
        ListLine(box, 1, x, y);
        vtest::Click(&box, x, y);
        EXPECT_EQ(box.Current, 1u);
        EXPECT_FALSE(box.Show.IsDisabled());
      },
      [&](CColumnListBox& box) { ClickOn(box, box.Widths[cmUser]); },
      [&](CColumnListBox& box) {
        EXPECT_FALSE(box.UserWidth.IsDisabled());
        ClickOn(box, box.UserWidth);
        vtest::KeyPress(&box, vcore::VK_END, 0);
        // Six presses clear a width of up to six characters; surplus ones find an empty field.
        for (int i = 0; i < 6; ++i) vtest::KeyPress(&box, vcore::VK_BACK, '\b');
        // The field takes digits and drops the "x".
        for (char c : std::string("0120x")) vtest::KeyPress(&box, std::uint32_t(c), std::uint8_t(c));
        EXPECT_EQ(box.UserWidth.Text(), "0120");
        // Column 2 is still the current one, so the alignment goes into its record.
        ClickOn(box, box.Right);
      },
      [&](CColumnListBox& box) {
        // The hidden third column shown again through its line.
        std::int32_t x = 0, y = 0;
        ListLine(box, 2, x, y);
        vtest::DoubleClick(&box, x, y);
        EXPECT_EQ(box.Columns.Item(2)->Icon, sheetlib_::PiconRedCheck);
        // The fourth column's own colour goes with "Normální".
        ListLine(box, 3, x, y);
        vtest::Click(&box, x, y);
        EXPECT_FALSE(box.DefaultFont.Checked());
        EXPECT_FALSE(box.FontButton.IsDisabled());
        ClickOn(box, box.DefaultFont);
      },
      [&](CColumnListBox& box) {
        EXPECT_TRUE(box.FontButton.IsDisabled());
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_FALSE(s_->C(kRoot, 1)->IsHidden());
  EXPECT_EQ(s_->C(kRoot, 2)->Mode, cmUser);
  // The leading zero does not make the number octal: "0120" gives 120, not 80.
  EXPECT_EQ(s_->C(kRoot, 2)->UserWidth, 120);
  EXPECT_EQ(s_->C(kRoot, 2)->Width, 120) << "the table is laid out again";
  EXPECT_EQ(s_->C(kRoot, 2)->Align, DWORD(alRight));
  EXPECT_FALSE(s_->C(kRoot, 3)->IsHidden());
  EXPECT_EQ(s_->C(kRoot, 4)->TextColor, kDefaultColor);
}

TEST_F(SheetDialogs, TheFontButtonGivesTheColumnItsOwnFont) {
  OpenFromTableMenu<CColumnListBox>(
      cmColumnsDialog,
      {
          [&](CColumnListBox& box) { ClickOn(box, box.DefaultFont); },
          [&](CColumnListBox& box) {
            EXPECT_FALSE(box.FontButton.IsDisabled());
            ClickOn(box, box.FontButton);  // the font dialog takes the script's next answer
          },
          [&](CColumnListBox& box) {
            // The chosen font lands in the working record first and reaches the sheet's column
            // with OK.
            EXPECT_NE(box.Records[0].Font, nullptr);
            ClickOn(box, box.Ok);
          },
      },
      "Arial, 12, bold\n");
  vgr::TFontInfoEx info;
  ASSERT_NE(s_->C(kRoot, 1)->Font, nullptr);
  ASSERT_TRUE(vgr::GetFontInfoEx(s_->C(kRoot, 1)->Font, info));
  EXPECT_STREQ(info.FaceName, "Arial");
  EXPECT_EQ(info.Weight, vgr::fwBold);
}

TEST(SheetColors, TheSixteenNamedColours) {
  // This test has no fixture, so it sets the library up itself.
  sheetlib::Init_();
  EXPECT_EQ(NamedColorIndex(0x000000), 1);
  EXPECT_EQ(NamedColorIndex(0xBFBFBF), 8);
  EXPECT_EQ(NamedColorIndex(0xFFFFFF), 16);
  // Indices run from 1 to 16, and 0 means that the colour is not in the list.
  EXPECT_EQ(NamedColorIndex(0x123456), 0);
  EXPECT_EQ(NamedColor(0), 0u);
  // An index outside the list gives 0, the same value as black at index 1, so the colour alone
  // cannot tell the two apart.
  EXPECT_EQ(NamedColor(17), 0u);
  EXPECT_EQ(NamedColor(13), 0x0000FFu);
  EXPECT_STREQ(NamedColorName(4), sheetlib_::_Cyan);
  for (std::int32_t i = 1; i <= kNamedColorCount; ++i) EXPECT_NE(NamedColorIcon(i), nullptr) << i;
}

}  // namespace
}  // namespace sheetlib_test
