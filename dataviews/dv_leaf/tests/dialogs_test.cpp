// The cell-effect and column-list dialogs opened by the sheet's commands
// 1021 and 1022 and driven through their controls while they run modally:
// pictures against goldens, OK writing back, Cancel and the close box
// changing nothing, the width radios with the user width, a typed width,
// and a table without columns.
#include <gtest/gtest.h>

#include <unistd.h>


#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_leaf/dialogs.h"
#include "sheet_double.h"
#include "views/vtest.h"

namespace dv_leaf::test::dialogs {

namespace {

// The table handles that Describe gives out and the tests pass to ShowTable and FindTable.
enum : DWORD { kGrid = 1, kEmpty = 2 };
constexpr int kTolerance = 48;
constexpr double kShare = 0.01;

// "Grid" of columns A (user width 55), B (maximal) and C (hidden), and a
// table without columns.
void Describe(CRecordingSheet& s) {
  TTestTable grid;
  grid.handle = kGrid;
  grid.name = "Grid";
  grid.flags = tfCellSelect;
  grid.rows = 4;
  grid.columns = {Named("A"), Named("B"), Named("C")};
  grid.columns[0].widthMode = wmUser;
  grid.columns[0].userWidth = 55;
  grid.columns[1].widthMode = wmMaximal;
  TTestTable empty;
  empty.handle = kEmpty;
  empty.name = "Empty";
  s.source = {grid, empty};
}

}  // namespace

// Each test gets a fresh sheet showing "Grid", sends it a dialog command through Run and then
// looks at what the sheet or its columns hold after the dialog has closed.
class Dialogs : public SheetTest {
 protected:
  void SetUp() override {
    sheet.Init({0, 0, 400, 300}, 0, 5, "Sheet");
    // The tables have to be described before SetData, and ShowTable needs them loaded. C is hidden
    // last, through the sheet's own column record, because the description leaves it visible.
    Describe(sheet);
    sheet.SetData();
    ASSERT_TRUE(sheet.ShowTable(kGrid));
    for (CColumnListElem* c : Elems<CColumnListElem>(sheet.FindTable(kGrid)->columns))
      if (std::string(c->title) == "C") c->stateFlags |= csHidden;
  }
  void TearDown() override {
    sheet.Done();
    // Without this the answers of one test would still be set for the next test in the same
    // process.
    unsetenv("QK_DIALOG_ANSWERS");
  }
  // Puts the answers in a file and names it in the environment, so it has to be called before the
  // dialog that asks for them opens. The process id and the counter keep the names apart between
  // parallel runs and between calls.
  void Script(const std::string& lines) {
    static int n = 0;
    const std::string path =
        ::testing::TempDir() + "/qk_leaf_dialogs_" + std::to_string(::getpid()) + "_" + std::to_string(++n);
    // The stream is a temporary, closed at the end of this statement, so the lines are in the file
    // before its path is published.
    std::ofstream(path) << lines;
    setenv("QK_DIALOG_ANSWERS", path.c_str(), 1);
  }
  // Sends the command while the steps run one by one from a timer, each on
  // the dialog that is open.
  template <class Box>
  void Run(DWORD command, std::vector<std::function<void(Box&)>> steps) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = command;
    // Taken before the steps are moved away in the next statement.
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<Box>([&] { sheet.ReceiveEvent(&e); }, std::move(steps));
    EXPECT_EQ(e.Kind, 0u) << "the command was not taken";
    EXPECT_EQ(ran, count) << "the dialog ended before its steps";
  }
  template <class Box>
  static Box* Open() { return vtest::OpenWindow<Box>(); }
  // A failed ASSERT leaves just this helper; the calling step goes on with the test marked as
  // failed.
  static void ClickOn(view::CView& top, view::CView& v) { ASSERT_TRUE(vtest::ClickOn(top, v)); }
  static void CloseBox(view::CView& win) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = vcore::cmClose;
    win.ReceiveEvent(&e);
  }
  static void ListLine(CColumnListDialog& box, int line) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(box.Columns.Pane->PosInTop(x, y));
    const std::int32_t h = box.Columns.Pane->ItemHeight();
    vtest::Click(&box, x + 30, y + line * h + h / 2);
  }
  // Looks in the table being shown and gives null for an unknown title. The tests use the result
  // unchecked, so they must ask for columns of "Grid" while it is shown.
  CColumnListElem* Column(const char* title) {
    for (CColumnListElem* c : Elems<CColumnListElem>(sheet.currentTable->columns))
      if (std::string(c->title) == title) return c;
    return nullptr;
  }
  view::CBackground bg_;
  CRecordingSheet sheet;
};

// Follows the line boxes and the colours through a change of effect. Vertical is cleared while the
// effect is flat; choosing Raised then disables the group, yet OK must still write the boxes back
// as they were left, which leaves dfRowLines alone.
TEST_F(Dialogs, TheRaisedEffectDisablesTheGridLinesAndOkKeepsTheirBoxes) {
  sheet.drawFlags = dfRowLines | dfColumnLines;
  // A colour unlike that of the raised effect, so that the 0 found later shows the effect replaced
  // it.
  sheet.gc->InkColor = 0x123456;
  sheet.Take();
  Run<CCellEffectDialog>(cmCellsDialog, {
      [&](CCellEffectDialog& box) {
        EXPECT_TRUE(box.Vertical.Checked());
        EXPECT_TRUE(box.Horizontal.Checked());
        EXPECT_TRUE(box.Flat.Checked());
        EXPECT_EQ(box.ColourKind.GetSel(), ckLine);
        EXPECT_EQ(box.Colour.Color(), 0x123456u);
        ExpectGolden("dialog_cell_effect", vtest::WindowImage(&box), kTolerance, kShare);
        ClickOn(box, box.Vertical);  // only the horizontal lines stay
      },
      [&](CCellEffectDialog& box) {
        EXPECT_FALSE(box.Sample.VerticalLines);
        EXPECT_TRUE(box.Sample.HorizontalLines);
        ClickOn(box, box.Raised);
      },
      [&](CCellEffectDialog& box) {
        EXPECT_TRUE(box.LinesGroup.IsDisabled());
        EXPECT_EQ(box.Sample.Effect, DWORD(ceRaised));
        EXPECT_EQ(box.Colour.Color(), 0u) << "the line colour of the effect";
        // The paper chosen in the combo box shows in the colour box.
        box.ColourKind.SetSel(ckPaper);
        // The selection is set from code, so the notification is sent by hand to make the dialog
        // react to it.
        vcont::SendNotification(&box, &box.ColourKind, vcont::ncSelectionMoved);
        EXPECT_EQ(box.Colour.Color(), 0xBFBFBFu);
        ExpectGolden("dialog_cell_effect_raised", vtest::WindowImage(&box), kTolerance, kShare);
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_EQ(sheet.cellEffect, DWORD(ceRaised));
  EXPECT_EQ(sheet.drawFlags & (dfRowLines | dfColumnLines), DWORD(dfRowLines));
  EXPECT_EQ(sheet.gc->InkColor, 0u);
  EXPECT_EQ(sheet.gc->PaperColor, 0xBFBFBFu);
  EXPECT_EQ(sheet.gc->TShadow, 0xFFFFFFu);
  EXPECT_EQ(sheet.gc->BShadow, 0x7F7F7Fu);
}

TEST_F(Dialogs, AColourFromTheColourBoxGoesToTheChosenKind) {
  // The answer is written as red, green, blue, while the sheet keeps red in the low byte: #0000FF
  // comes back as 0xFF0000.
  Script("#0000FF\n");  // the colour choice's answer (blue in RGB)
  Run<CCellEffectDialog>(cmCellsDialog, {
      [&](CCellEffectDialog& box) {
        box.ColourKind.SetSel(ckBottomShadow);
        vcont::SendNotification(&box, &box.ColourKind, vcont::ncSelectionMoved);
        ClickOn(box, box.Colour);
      },
      [&](CCellEffectDialog& box) {
        // The sample takes the new colour while the dialog is still open; the sheet's own shadow
        // is checked after OK.
        EXPECT_EQ(box.Sample.Look.BShadow, box.Colour.Color());
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_EQ(sheet.gc->BShadow, 0xFF0000u);
}

TEST_F(Dialogs, CancelAndTheCloseBoxChangeNothing) {
  // A copy, not a reference, so that it keeps the old colours whatever the dialog does to the
  // sheet's.
  const vgr::TGContext before = *sheet.gc;
  const DWORD flags = sheet.drawFlags;
  // The second round relies on the first having changed nothing, as both start from the same
  // sheet.
  for (bool closeBox : {false, true}) {
    Run<CCellEffectDialog>(cmCellsDialog, {
        [&](CCellEffectDialog& box) { ClickOn(box, box.Sunken); },
        [&](CCellEffectDialog& box) { ClickOn(box, box.Horizontal); },
        [&](CCellEffectDialog& box) {
          if (closeBox) CloseBox(box);
          else ClickOn(box, box.Cancel);
        },
    });
    EXPECT_EQ(sheet.cellEffect, DWORD(ceFlat));
    EXPECT_EQ(sheet.drawFlags, flags);
    EXPECT_EQ(sheet.gc->PaperColor, before.PaperColor);
    EXPECT_EQ(sheet.gc->InkColor, before.InkColor);

    Run<CColumnListDialog>(cmColumnsDialog, {
        [&](CColumnListDialog& box) { ClickOn(box, box.Show); },
        [&](CColumnListDialog& box) { ClickOn(box, box.Widths[0]); },
        [&](CColumnListDialog& box) {
          // The clicks did reach the dialog's Items, so the unchanged column checked after closing
          // shows that Items are a working copy. A is the line chosen when the dialog opens, and
          // Show was checked, so one click hides it.
          EXPECT_NE(box.Items[0].stateFlags & csHidden, 0u);
          EXPECT_EQ(box.Items[0].widthMode, DWORD(wmStandard));
          if (closeBox) CloseBox(box);
          else ClickOn(box, box.Cancel);
        },
    });
    EXPECT_FALSE(Column("A")->Hidden());
    EXPECT_EQ(Column("A")->widthMode, DWORD(wmUser));
  }
}

// Goes through all three columns in one dialog: A is looked at, B gets a typed width and right
// justification, C is shown again. OK has to write back the changes to B and C and leave A as it
// was.
TEST_F(Dialogs, TheColumnListShowsTheWidthModesAndOkTakesATypedWidth) {
  Run<CColumnListDialog>(cmColumnsDialog, {
      [&](CColumnListDialog& box) {
        // The hidden column is listed too, otherwise it could not be shown again from here.
        ASSERT_EQ(box.Items.size(), 3u);
        // A: "Vlastní" with its width; the hidden C has no icon.
        EXPECT_TRUE(box.Widths[3].Checked());
        EXPECT_EQ(box.UserWidth.Text(), "55");
        EXPECT_FALSE(box.UserWidth.IsDisabled());
        EXPECT_NE(box.Columns.Item(0)->Icon, nullptr);
        EXPECT_EQ(box.Columns.Item(2)->Icon, nullptr);
        EXPECT_TRUE(box.Normal.Checked());
        EXPECT_TRUE(box.FontButton.IsDisabled());
        ExpectGolden("dialog_column_list", vtest::WindowImage(&box), kTolerance, kShare);
        ListLine(box, 1);
      },
      [&](CColumnListDialog& box) {
        // B: "Maximální", the edit box empty and disabled.
        EXPECT_EQ(box.Current, 1u);
        EXPECT_TRUE(box.Widths[2].Checked());
        EXPECT_TRUE(box.UserWidth.IsDisabled());
        EXPECT_EQ(box.UserWidth.Text(), "");
        ClickOn(box, box.Widths[3]);
      },
      [&](CColumnListDialog& box) {
        EXPECT_FALSE(box.UserWidth.IsDisabled());
        ClickOn(box, box.UserWidth);
        // The caret goes to the end first so that the four backspaces clear whatever stands before
        // it, up to four characters.
        vtest::KeyPress(&box, vcore::VK_END, 0);
        for (int i = 0; i < 4; ++i) vtest::KeyPress(&box, vcore::VK_BACK, '\b');
        // The x does not get in, and the leading zero stays in the text but not in the value: 0120
        // is read as decimal 120, where octal would give 80.
        for (char c : std::string("0120x")) vtest::KeyPress(&box, std::uint32_t(c), std::uint8_t(c));
        EXPECT_EQ(box.UserWidth.Text(), "0120");
        ClickOn(box, box.Right);
      },
      [&](CColumnListDialog& box) {
        // C shown again by an action on its line (a double click).
        std::int32_t x = 0, y = 0;
        ASSERT_TRUE(box.Columns.Pane->PosInTop(x, y));
        const std::int32_t h = box.Columns.Pane->ItemHeight();
        vtest::DoubleClick(&box, x + 30, y + 2 * h + h / 2);
        EXPECT_EQ(box.Current, 2u);
        EXPECT_NE(box.Columns.Item(2)->Icon, nullptr);
        EXPECT_TRUE(box.Show.Checked());
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_EQ(Column("B")->widthMode, DWORD(wmUser));
  EXPECT_EQ(Column("B")->userWidth, 120);
  // In wmUser the width is copied from userWidth by CalcColumnsWidth, so 120 here means the layout
  // ran again after OK.
  EXPECT_EQ(Column("B")->width, 120) << "the columns are measured again";
  EXPECT_EQ(Column("B")->textJustify, DWORD(vgr::tjRight));
  EXPECT_FALSE(Column("C")->Hidden());
  EXPECT_EQ(Column("A")->userWidth, 55);
  EXPECT_STREQ(Column("A")->title, "A");
}

// Alt with the underlined letter of a box or radio works it as a click
// does; the letters of the other dialog do nothing.
TEST_F(Dialogs, AltWithTheAccessCharacterWorksTheBoxesAndRadios) {
  // Both line flags start cleared, so the boxes found checked below can only come from the keys.
  sheet.drawFlags = 0;
  sheet.Take();
  const auto alt = [](view::CView& box, char letter) { vtest::KeyPress(&box, std::uint32_t(letter), 0, vcore::kcAlt); };
  Run<CCellEffectDialog>(cmCellsDialog, {
      [&](CCellEffectDialog& box) {
        alt(box, 'S');
        alt(box, 'V');
        EXPECT_TRUE(box.Vertical.Checked());
        EXPECT_TRUE(box.Horizontal.Checked());
        alt(box, 'Y');
        EXPECT_TRUE(box.Raised.Checked());
        EXPECT_TRUE(box.LinesGroup.IsDisabled());
        alt(box, 'M');
        EXPECT_TRUE(box.Sunken.Checked());
        alt(box, 'P');
        EXPECT_TRUE(box.Flat.Checked());
        // Sunken is chosen again after Flat so that the effect OK writes differs from the one the
        // sheet began with.
        alt(box, 'M');
        alt(box, 'B');  // the column list's "Zobrazit": nothing here
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_EQ(sheet.cellEffect, DWORD(ceSunken));
  EXPECT_EQ(sheet.drawFlags & (dfRowLines | dfColumnLines), DWORD(dfRowLines | dfColumnLines));
  Run<CColumnListDialog>(cmColumnsDialog, {
      [&](CColumnListDialog& box) {
        ASSERT_TRUE(box.Show.Checked());
        alt(box, 'B');
        EXPECT_FALSE(box.Show.Checked());
        // The order matters: N comes last, so the centred justification is the one OK writes to A.
        const std::vector<std::pair<char, vcont::CRadioButton*>> radios = {
            {'R', &box.Right}, {'L', &box.Left}, {'N', &box.Center}};
        for (const auto& [letter, radio] : radios) {
          alt(box, letter);
          EXPECT_TRUE(radio->Checked()) << letter;
        }
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_TRUE(Column("A")->Hidden());
  EXPECT_EQ(Column("A")->textJustify, DWORD(vgr::tjCenter));
}

// There is no current column to show or edit here, so the dialog has to open with an empty list
// and a disabled Show box, and OK must close it with the same table still shown.
TEST_F(Dialogs, ATableWithoutColumnsGivesAnEmptyListAndOkChangesNothing) {
  ASSERT_TRUE(sheet.ShowTable(kEmpty));
  Run<CColumnListDialog>(cmColumnsDialog, {
      [&](CColumnListDialog& box) {
        EXPECT_TRUE(box.Items.empty());
        EXPECT_EQ(box.Columns.Count(), 0);
        EXPECT_TRUE(box.Show.IsDisabled());
        ClickOn(box, box.Ok);
      },
  });
  EXPECT_EQ(sheet.currentHandle, kEmpty);
}

}  // namespace dv_leaf::test::dialogs
