// A table document opened through the DataView registry: a style chosen by
// F2 and a paper colour chosen in the tool box's one-click panel change the
// marked cells, and their picture equals its golden; the colour buttons
// start yellow (paper) and red (text), which a click on a face applies; a style chosen in the
// tool box's style box reaches the view through the tool box once, and
// the tool box's picture equals its golden; OK in the style dialog puts
// the style chosen there on every marked cell.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "dlg_test.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/dlg_styles.h"
#include "dv_grid/smallviews.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_pickers {

class TablePickers : public dv_grid_edit::TableEdit {
 protected:
  // A style of the table that sets the text colour; its handle.
  std::uint32_t AddTextColourStyle(const char* name, std::uint32_t colour) {
    sw_dta::CStyleList& list = *v_->PDTA->styleList;
    sw_dta::TStyle style = sw_dta::CDefaultStyle;
    std::snprintf(style.name, sizeof style.name, "%s", name);
    style.mask = gr_dta::ppTextColor;
    style.textColor = colour;
    EXPECT_TRUE(list.AppendStyle(style));
    return list.currentHandle;
  }
};

TEST_F(TablePickers, AStyleByF2AndAPaperFromThePanelChangeTheMarkedCells) {
  for (std::int32_t row = 1; row <= 2; ++row)
    for (std::int32_t col = 1; col <= 2; ++col) Text(row, col, "abc");
  sw_dta::CStyleList& list = *v_->PDTA->styleList;
  const std::uint32_t handle = AddTextColourStyle("Red", 0x0000FF);
  list.hotKeys[1] = handle;  // F2
  v_->SelectBlock(false, 0, 1, 1, 2, 2);
  KeyCode(vcore::MakeKeyCode(vcore::VK_F2, 0));
  ASSERT_NE(v_->PToolBox, nullptr);
  auto* paper = dynamic_cast<sw_dlg2::CToolColorPopUpButton*>(v_->PToolBox->FindTool(dv_grid::cmBackColorButton));
  ASSERT_NE(paper, nullptr);
  vgr::TColor shown = 0;
  EXPECT_TRUE(paper->GetColor(&shown));  // yellow from the start, the panel's yellow below
  // The panel under the button: yellow, column 14 of the fixed colours.
  const std::size_t ran = vtest::RunWithSteps<sw_dlg2::COneClickColorBox>(
      [&] { paper->PopUp(); },
      {[&](sw_dlg2::COneClickColorBox& panel) {
        vcore::TEvent e;
        e.Kind = vcore::evMouseDown;
        e.Code = 14 * 12 + 5;
        e.Y = 5;
        e.Info = vcore::mbLeft;
        panel.ReceiveEvent(&e);
      }},
      win_);
  EXPECT_EQ(1u, ran);
  EXPECT_TRUE(paper->GetColor(&shown));
  EXPECT_EQ(vgr::MakeRGB(255, 255, 0), shown);
  for (std::int32_t row = 1; row <= 2; ++row)
    for (std::int32_t col = 1; col <= 2; ++col) {
      const gr_dta::TItem& c = Cell(row, col);
      EXPECT_EQ(handle, c.style) << row << "," << col;
      EXPECT_EQ(vgr::MakeRGB(255, 255, 0), c.paper.paperColor) << row << "," << col;
    }
  EXPECT_NE(vgr::MakeRGB(255, 255, 0), Cell(3, 1).paper.paperColor);
  v_->DeselectArea();
  v_->SetItem(5, 5);
  ExpectGolden("dv_grid_table_style_and_paper", Picture(), 48, 0.004);
}

TEST_F(TablePickers, AClickOnAColourButtonsFaceBeforeAnyPickPaintsYellowPaperOrRedText) {
  for (std::int32_t col = 1; col <= 3; ++col) Text(1, col, "abc");
  ASSERT_NE(v_->PToolBox, nullptr);
  const struct {
    std::uint32_t command;
    vgr::TColor colour;
  } buttons[] = {{dv_grid::cmBackColorButton, vgr::MakeRGB(255, 255, 0)},
                 {dv_grid::cmTextColorButton, vgr::MakeRGB(255, 0, 0)}};
  for (const auto& b : buttons) {
    auto* button = dynamic_cast<sw_dlg2::CToolColorPopUpButton*>(v_->PToolBox->FindTool(b.command));
    ASSERT_NE(button, nullptr) << b.command;
    vgr::TColor shown = 0;
    EXPECT_TRUE(button->GetColor(&shown)) << b.command;
    EXPECT_EQ(shown, b.colour) << b.command;
  }
  const std::uint32_t paperBefore = Cell(1, 3).paper.paperColor, textBefore = Cell(1, 3).textColor;
  v_->SelectBlock(false, 0, 1, 1, 1, 2);
  for (const auto& b : buttons) {
    auto* button = v_->PToolBox->FindTool(b.command);
    ASSERT_TRUE(vtest::ClickOn(*win_, *button)) << b.command;  // the face, left of the arrow
  }
  for (std::int32_t col = 1; col <= 2; ++col) {
    EXPECT_EQ(Cell(1, col).paper.paperColor, vgr::MakeRGB(255, 255, 0)) << col;
    EXPECT_EQ(Cell(1, col).textColor, vgr::MakeRGB(255, 0, 0)) << col;
  }
  EXPECT_EQ(Cell(1, 3).paper.paperColor, paperBefore) << "a cell not marked";
  EXPECT_EQ(Cell(1, 3).textColor, textBefore);
}

TEST_F(TablePickers, TheStyleMenuCommandOpensTheStyleBoxOnTheTablesStyles) {
  sw_dta::CStyleList& list = *v_->PDTA->styleList;
  const std::uint32_t current = list.currentHandle;
  v_->PaintModified(false);
  vcore::TEvent e;
  e.Kind = dv_grid::evCommand;
  e.Code = dv_grid::cmStyleBox;
  const std::size_t ran = vtest::RunWithSteps<sw_dlg::CStyleBox>(
      [&] { v_->ReceiveEvent(&e); },
      {[&](sw_dlg::CStyleBox& box) {
        auto& pane = *static_cast<sw_dlg::CStylePane*>(box.Pane());
        pane.KeyCombo->SetSelIndex(5);
        vcore::TEvent n;
        n.Kind = vcore::evCommand;
        n.Code = vcont::ncSelectionMoved;
        n.Data = pane.KeyCombo;
        pane.ReceiveEvent(&n);
        ASSERT_TRUE(vtest::ClickOn(box, *box.OK));
      }});
  EXPECT_EQ(1u, ran);
  EXPECT_EQ(current, list.hotKeys[4]);  // F5
  EXPECT_FALSE(v_->Saved);
}

TEST_F(TablePickers, OkInTheStyleDialogPutsTheChosenStyleOnEveryMarkedCellAndShowsItInTheToolBox) {
  v_->PaintStatus |= dv_grid::psToolBox;
  ASSERT_NE(v_->PStyleCombo, nullptr);
  for (const auto& [row, col] : {std::pair{1, 1}, {2, 1}, {1, 3}, {3, 1}}) Text(row, col, "abc");
  const std::uint32_t handle = AddTextColourStyle("Blue", 0xFF0000);
  const std::uint16_t before = Cell(1, 1).style;
  ASSERT_NE(before, handle);
  v_->SetItem(1, 1);
  v_->SelectBlock(false, 0, 1, 1, 2, 1);
  v_->SelectBlock(true, 0, 1, 3, 1, 3);
  // The dialog as the user answers it: "Blue" chosen in its style list,
  // then OK (Cancel first, which changes nothing).
  auto run = [&](bool ok) {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = dv_grid::cmStyleBox;
    return vtest::RunWithSteps<sw_dlg::CStyleBox>(
        [&] { v_->ReceiveEvent(&e); },
        {[&](sw_dlg::CStyleBox& box) {
          auto& pane = *static_cast<sw_dlg::CStylePane*>(box.Pane());
          const std::int32_t at = pane.StyleCombo->List->FindString(sw_dta::kStyleNameHigh, "Blue");
          ASSERT_GT(at, 0);
          pane.StyleCombo->SetSelIndex(at);
          dlgtest::Notify(pane, pane.StyleCombo, vcont::ncSelectionMoved);
          ASSERT_TRUE(vtest::ClickOn(box, ok ? *box.OK : *box.Cancel));
        }});
  };
  EXPECT_EQ(1u, run(false));
  EXPECT_EQ(before, Cell(1, 1).style);
  EXPECT_EQ(1u, run(true));
  for (const auto& [row, col] : {std::pair{1, 1}, {2, 1}, {1, 3}}) EXPECT_EQ(handle, Cell(row, col).style) << row << "," << col;
  EXPECT_EQ(before, Cell(3, 1).style) << "a cell not marked";
  EXPECT_EQ("Blue", v_->PStyleCombo->GetString(v_->PStyleCombo->GetSelIndex())) << "the cursor cell's style";
  EXPECT_FALSE(v_->Saved);
  vcore::TEvent undo;
  undo.Kind = dv_grid::evCommand;
  undo.Code = dv_grid::cmUndo;
  v_->ReceiveEvent(&undo);
  for (const auto& [row, col] : {std::pair{1, 1}, {2, 1}, {1, 3}}) EXPECT_EQ(before, Cell(row, col).style) << row << "," << col;
}

TEST_F(TablePickers, AStyleChosenInTheStyleBoxGoesOnTheMarkedCellsInOneUndoStep) {
  for (std::int32_t row = 1; row <= 2; ++row) Text(row, 1, "abc");
  sw_dta::CStyleList& list = *v_->PDTA->styleList;
  const std::uint32_t handle = AddTextColourStyle("Blue", 0xFF0000);
  ASSERT_NE(v_->PStyleCombo, nullptr);
  list.CopyToCombo(v_->PStyleCombo);
  std::int32_t item = -1;
  for (std::int32_t i = 1; i <= v_->PStyleCombo->Count(); ++i)
    if (v_->PStyleCombo->GetString(i) == "Blue") item = i;
  ASSERT_GT(item, 0);
  const std::uint32_t before = Cell(1, 1).style;
  ASSERT_NE(handle, before);
  v_->SelectBlock(false, 0, 1, 1, 2, 1);
  v_->PStyleCombo->SetSelIndex(item);
  vcore::TEvent e;
  e.Kind = dv_grid::evCommand;
  e.Code = dv_grid::cmFontBox;
  e.Data = v_->PStyleCombo;
  v_->ReceiveEvent(&e);
  for (std::int32_t row = 1; row <= 2; ++row) EXPECT_EQ(handle, Cell(row, 1).style) << row;
  EXPECT_NE(handle, Cell(3, 1).style);
  EXPECT_FALSE(v_->Saved);
  vcore::TEvent undo;
  undo.Kind = dv_grid::evCommand;
  undo.Code = dv_grid::cmUndo;
  v_->ReceiveEvent(&undo);
  for (std::int32_t row = 1; row <= 2; ++row) EXPECT_EQ(before, Cell(row, 1).style) << row;
}

TEST_F(TablePickers, AChoiceInTheStyleBoxsOwnListReachesTheViewThroughTheToolBox) {
  v_->PaintStatus |= dv_grid::psToolBox;
  auto* box = dynamic_cast<sw_dlg::CSWToolBox*>(v_->PToolBox);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Notify, v_);
  for (std::int32_t row = 1; row <= 2; ++row) Text(row, 1, "abc");
  const std::uint32_t handle = AddTextColourStyle("Blue", 0xFF0000);
  vcont::CComboBox& combo = *v_->PStyleCombo;
  v_->PDTA->styleList->CopyToCombo(&combo);
  combo.ListUpdated();
  std::int32_t item = -1;
  for (std::int32_t i = 1; i <= combo.Count(); ++i)
    if (combo.GetString(i) == "Blue") item = i;
  ASSERT_GT(item, 0);
  const std::uint32_t before = Cell(1, 1).style;
  v_->SelectBlock(false, 0, 1, 1, 2, 1);
  // The list reports the choice to its combo box as a click on it does.
  combo.List->SetSel(item - 1);
  vcore::TEvent chosen;
  chosen.Kind = vcore::evCommand;
  chosen.Code = vcont::ncSelectionConfirmed;
  chosen.Data = combo.List;
  combo.ReceiveEvent(&chosen);
  for (std::int32_t row = 1; row <= 2; ++row) EXPECT_EQ(handle, Cell(row, 1).style) << row;
  // One command, one undo step.
  vcore::TEvent undo;
  undo.Kind = dv_grid::evCommand;
  undo.Code = dv_grid::cmUndo;
  v_->ReceiveEvent(&undo);
  for (std::int32_t row = 1; row <= 2; ++row) EXPECT_EQ(before, Cell(row, 1).style) << row;
  // The tool box in its window.
  const QImage all = vtest::WindowImage(win_);
  std::int32_t x = 0, y = 0;
  box->ConvertToAbs(x, y);
  ExpectGolden("dv_grid_tool_box",
               all.copy(x - win_->Rect.x, y - win_->Rect.y, box->Rect.w, box->Rect.h).convertToFormat(QImage::Format_RGB32),
               48, 0.004);
  // Keys typed into the size box's field are no choice until Enter.
  const std::uint16_t font = Cell(1, 1).font;
  v_->PSizeCombo->Select();
  for (const char c : {'2', '0'}) {
    vtest::KeyPress(win_, std::uint32_t(c), std::uint8_t(c));
    vtest::KeyRelease(win_, std::uint32_t(c), std::uint8_t(c));
  }
  EXPECT_EQ(font, Cell(1, 1).font);
  EXPECT_TRUE(v_->PSizeCombo->Edit->IsSelected());
}

}  // namespace dv_grid_pickers
