// The table's shortcut keys through the window: quick styles on F1 to F9
// (an empty slot doing nothing, a block past the last row made of
// formatted cells), Alt+P following the "Více řádků" button and undone,
// the multi-line change into the current style when the style list says
// so, Alt+U and Alt+D changing only unlocked texts and recording no undo
// step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dv_grid/styles.h"
#include "tableview_edit_fixture.h"

namespace dv_grid_edit {

namespace {

using vcore::MakeKeyCode;

constexpr std::uint32_t kAltP = MakeKeyCode('P', 0, vcore::kcAlt);
constexpr std::uint32_t kAltU = MakeKeyCode('U', 0, vcore::kcAlt);
constexpr std::uint32_t kAltD = MakeKeyCode('D', 0, vcore::kcAlt);
constexpr std::uint32_t F(std::uint32_t n) { return MakeKeyCode(vcore::VK_F1 + n - 1, 0); }

class TableShortcuts : public TableEdit {
 protected:
  // A style of the table's list in a quick-style slot; its handle.
  std::uint32_t QuickStyle(std::uint32_t slot, const char* name) {
    sw_dta::CStyleList& list = *v_->PDTA->styleList;
    sw_dta::TStyle style = sw_dta::CDefaultStyle;
    std::snprintf(style.name, sizeof style.name, "%s", name);
    style.mask = gr_dta::ppTextColor;
    style.textColor = 0x0000FF;
    EXPECT_TRUE(list.AppendStyle(style));
    sw_dta::CStyleTreeElem* e = list.FindName(std::uint32_t(std::strlen(name)) - 1, name);
    EXPECT_NE(e, nullptr);
    list.hotKeys[slot - 1] = e->handle;
    return e->handle;
  }
  void Undo() {
    vcore::TEvent e;
    e.Kind = dv_grid::evCommand;
    e.Code = dv_grid::cmUndo;
    v_->ReceiveEvent(&e);
  }
  std::string TextOf(std::int32_t row, std::int32_t col) { return gr_dta::ItemText(Cell(row, col)); }
};

TEST_F(TableShortcuts, AnEmptyQuickStyleSlotDoesNothing) {
  Text(0, 0, "a");
  v_->SetItem(0, 0);
  v_->PDTA->styleList->hotKeys[3] = sw_dta::kNoStyle;
  v_->PaintModified(false);
  const std::uint16_t style = Cell(0, 0).style;
  KeyCode(F(4));
  EXPECT_TRUE(v_->Saved);
  EXPECT_EQ(Cell(0, 0).style, style);
  EXPECT_TRUE(v_->PDTA->UndoEmpty());
}

TEST_F(TableShortcuts, AQuickStyleOnABlockPastTheLastRowMakesFormattedCells) {
  Text(0, 0, "x");
  const std::uint32_t handle = QuickStyle(2, "Red");
  v_->SelectBlock(false, 0, 10, 1, 12, 2);
  ASSERT_FALSE(Areas().empty());
  KeyCode(F(2));
  for (std::int32_t row = 10; row <= 12; ++row)
    for (std::int32_t col = 1; col <= 2; ++col) {
      const gr_dta::TItem& c = Cell(row, col);
      EXPECT_EQ(c.type, gr_dta::ctFormat) << row << "," << col;
      EXPECT_EQ(c.style, handle) << row << "," << col;
    }
  EXPECT_EQ(Cell(13, 1).type, gr_dta::ctEmpty);
  EXPECT_FALSE(v_->Saved);
  // The cursor cell alone without marks; undo takes it back.
  v_->DeselectArea();
  v_->SetItem(0, 0);
  KeyCode(F(2));
  EXPECT_EQ(Cell(0, 0).style, handle);
  EXPECT_EQ(TextOf(0, 0), "x");
  Undo();
  EXPECT_NE(Cell(0, 0).style, handle);
  EXPECT_EQ(TextOf(0, 0), "x");
}

TEST_F(TableShortcuts, AltPFollowsTheMultiLineButtonAndUndoGivesTheFormatBack) {
  v_->PaintStatus |= dv_grid::psToolBox;
  Text(1, 1, "two words");
  v_->SetItem(1, 1);
  const std::uint32_t before = Cell(1, 1).justify;
  ASSERT_EQ(before & dv_grid::jwLines, 0u);
  KeyCode(kAltP);
  EXPECT_NE(Cell(1, 1).justify & dv_grid::jwLines, 0u);
  EXPECT_NE(v_->TextAttr & (1u << 7), 0u);
  EXPECT_TRUE(v_->PToolBox->IsChecked(dv_grid::cmMultiLine));
  KeyCode(kAltP);
  EXPECT_EQ(Cell(1, 1).justify & dv_grid::jwLines, 0u);
  EXPECT_EQ(v_->TextAttr & (1u << 7), 0u);
  KeyCode(kAltP);
  ASSERT_NE(Cell(1, 1).justify & dv_grid::jwLines, 0u);
  Undo();
  EXPECT_EQ(Cell(1, 1).justify, before);
  EXPECT_EQ(TextOf(1, 1), "two words");
}

TEST_F(TableShortcuts, AltPWithTheStyleListsStateBitChangesTheStyleOfEachCellAndNotTheCells) {
  sw_dta::CStyleList& list = *v_->PDTA->styleList;
  sw_dta::TStyle style = sw_dta::CDefaultStyle;
  std::snprintf(style.name, sizeof style.name, "%s", "Lines");
  style.mask = gr_dta::ppJustify;
  ASSERT_TRUE(list.AppendStyle(style));
  const std::uint32_t handle = list.currentHandle;
  for (std::int32_t row = 1; row <= 2; ++row) {
    Text(row, 1, "two words");
    v_->PDTA->ReadLayerElem(v_->ActualLayer, row, 1);
    v_->PDTA->item.style = std::uint16_t(handle);
    Put();
  }
  auto own = [&] {
    std::vector<std::uint8_t> out;
    for (std::int32_t row = 1; row <= 2; ++row) out.push_back(Cell(row, 1).privateParts);
    return out;
  };
  const auto ownBefore = own();
  list.state |= sw_dta::ssLinesIntoStyle;
  v_->SelectBlock(false, 0, 1, 1, 2, 1);
  v_->PaintModified(false);
  KeyCode(kAltP);
  EXPECT_NE(list.FindIndex(handle)->style.justify & dv_grid::jwLines, 0u);
  for (std::int32_t row = 1; row <= 2; ++row)
    EXPECT_NE(Cell(row, 1).justify & dv_grid::jwLines, 0u) << "row " << row << " through its style";
  EXPECT_EQ(own(), ownBefore) << "the cells' own attributes stay";
  EXPECT_FALSE(v_->Saved);
  Undo();
  EXPECT_EQ(list.FindIndex(handle)->style.justify & dv_grid::jwLines, 0u);
  // Without the bit the style stays as it is.
  list.state &= ~sw_dta::ssLinesIntoStyle;
  v_->SelectBlock(false, 0, 1, 1, 2, 1);
  KeyCode(kAltP);
  EXPECT_EQ(list.FindIndex(handle)->style.justify & dv_grid::jwLines, 0u);
}

// A change of case records no undo step: an undo after it leaves the
// texts as they are.
TEST_F(TableShortcuts, AltUAndAltDChangeOnlyUnlockedTextsAndRecordNoUndoStep) {
  Text(0, 0, "plain Text");
  Number(0, 1, 5);
  Formula(0, 2, "=1+1");
  Start(0, 3, gr_dta::ctText, dv_grid_picture::jLeft).attrib |= gr_dta::caLocked;
  gr_dta::SetItemText(v_->PDTA->item, "locked text");
  Put();
  Text(1, 0, "second");
  v_->SelectBlock(false, 0, 0, 0, 1, 4);
  const std::uint32_t undoBefore = v_->PDTA->UndoSerial();
  KeyCode(kAltU);
  EXPECT_EQ(TextOf(0, 0), "PLAIN TEXT");
  EXPECT_EQ(TextOf(1, 0), "SECOND");
  EXPECT_EQ(TextOf(0, 3), "locked text");
  EXPECT_DOUBLE_EQ(Value(0, 1), 5);
  EXPECT_EQ(Cell(0, 2).type, gr_dta::ctFormulaNumber);
  EXPECT_FALSE(v_->Saved);
  KeyCode(kAltD);
  EXPECT_EQ(TextOf(0, 0), "plain text");
  EXPECT_EQ(TextOf(1, 0), "second");
  EXPECT_EQ(v_->PDTA->UndoSerial(), undoBefore);
  Undo();
  EXPECT_EQ(TextOf(0, 0), "plain text");
  EXPECT_EQ(TextOf(1, 0), "second");
  EXPECT_EQ(TextOf(0, 3), "locked text");
}

}  // namespace

}  // namespace dv_grid_edit
