// The table view's clipboard between two table views made through the
// registry, with the paste box answered by a scripted runner: formulas
// shifted by the paste's offset (and one shifted off the table an error
// cell), a block cut at the table's last row, several areas keeping their
// offsets, number formats translated, the sizes alone, protected targets,
// cut as one undo step, text pasted one line a cell with its tab kept, the
// text of a copy, and a crafted block that pastes nothing; a graph and a
// bitmap pasted as new frames at the cursor cell, the bitmap's frame
// against its golden picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/cellcmd.h"
#include "dv_grid/gr_const.h"
#include "tableview_edit_fixture.h"
#include "tableview_frames_helpers.h"
#include "utilkit/clipboard.h"
#include "views/vtest.h"
#include "w32/clipboard.h"

namespace dv_grid_edit {

namespace {

// Mode that the scripted paste box hands back. It lives at file scope because the runner is a
// plain function with no access to the fixture. SetUp resets it, so a test that asks for pmSizes
// does not pass that on to the next one.
std::uint32_t clipPasteMode = dv_grid::pmValues | dv_grid::pmAttributes;
// Counts the paste boxes asked for. Tests compare it to tell a paste that got as far as the box
// from one refused before it.
std::uint32_t clipDialogs = 0;
// Stands in for the user. A request of another kind is cancelled without being counted, so a count
// of 1 means one paste box and nothing else.
std::uint32_t ClipPasteBox(CTableView&, dv_grid::TCellDialogRequest& r) {
  if (r.which != dv_grid::TCellDialog::Paste) return dv_grid::kDialogCancel;
  ++clipDialogs;
  r.mode = clipPasteMode;
  return dv_grid::kDialogOK;
}

// Fixture with two tables: v_ from the base is mostly the source and other_ the target. They
// exchange data through the process clipboard, so a block left by one command stays there until
// something replaces it.
class TableClipboard : public TableEdit {
 protected:
  // A failed ASSERT leaves SetUp at once, so the lines that use other_ do not run on a null
  // pointer. TearDown still runs in that case.
  void SetUp() override {
    TableEdit::SetUp();
    clipPasteMode = dv_grid::pmValues | dv_grid::pmAttributes;
    clipDialogs = 0;
    dv_grid::SetCellDialogRunner(&ClipPasteBox);
    other_ = dynamic_cast<CTableView*>(registry_.InitDataView(".TBL"));
    ASSERT_NE(other_, nullptr);
    // The tests send cmUndo and cmRedo to the target, so undo is switched on for it here, both as
    // a view option and in its data table.
    other_->Options |= dv_grid::opUndo;
    other_->PDTA->UndoInit();
  }
  // Undoes SetUp in reverse: the runner is taken out first, then the second view is closed with
  // Done and deleted, and the base goes last. The null check covers a SetUp that stopped before
  // other_ was made.
  void TearDown() override {
    dv_grid::SetCellDialogRunner(nullptr);
    if (other_ != nullptr) {
      other_->Done();
      delete other_;
    }
    TableEdit::TearDown();
  }
  void Command(CTableView& v, std::uint32_t code) { CommandTo(v, code); }
  // Reads the cell first so that the parts not set here keep their values, then seeks back to it
  // and writes it. A format is the category times 256 plus the index in that category's list, so
  // category 1 with index 0 is 256. Zero means the cell's format is left alone.
  void Number(CTableView& v, std::int32_t row, std::int32_t col, double value, std::uint16_t format = 0) {
    sw_dta::CDataTable& t = *v.PDTA;
    t.ReadLayerElem(v.ActualLayer, row, col);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, value);
    if (format != 0) {
      t.item.numberFormat = format;
      // Marks the number format as the cell's own, in addition to storing its value.
      t.item.privateParts |= gr_dta::ppNumberFormat;
    }
    t.SeekLayerElem(v.ActualLayer, row, col);
    t.PutElem();
  }
  // The reference is to the table's single current item, not to a copy. The next read from the
  // same table overwrites it, so use the result before calling this again for that view.
  const gr_dta::TItem& CellOf(CTableView& v, std::int32_t row, std::int32_t col) {
    v.PDTA->ReadLayerElem(v.ActualLayer, row, col);
    return v.PDTA->item;
  }
  // Gives an empty string both for a cell that holds no formula and for a reference with no
  // expression behind it, so a comparison with the expected text fails cleanly instead of reading
  // through null.
  std::string FormulaOf(CTableView& v, std::int32_t row, std::int32_t col) {
    const gr_dta::TItem& i = CellOf(v, row, col);
    const sw_expr::CExprListElem2* e = v.Expression.ElemOfRef(i.exprRef);
    return gr_dta::IsExpression(i.type) && e != nullptr ? e->formula : "";
  }
  // The false argument starts a new selection; passing true adds an area to the present one, as
  // the test with several areas does.
  void CopyBlock(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
    v_->SelectBlock(false, 0, r1, c1, r2, c2);
    Command(*v_, dv_grid::cmCopy);
  }
  // SetItem takes the column before the row, the reverse of this helper. PasteAt(1, 0) therefore
  // becomes SetItem(0, 1), which is cell A2.
  void PasteAt(std::int32_t row, std::int32_t col) {
    other_->SetItem(col, row);
    Command(*other_, dv_grid::cmPaste);
  }
  // Copies the text into a string of its own while the memory is locked, since the pointer must
  // not be used after the unlock. The result is empty if the clipboard cannot be opened or holds
  // no UTF-16 text, and otherwise ends at the first zero character.
  std::u16string ClipText() {
    std::u16string out;
    if (!w32::OpenClipboard(nullptr)) return out;
    if (w32::HGLOBAL m = w32::GetClipboardData(w32::CF_UNICODETEXT)) {
      const auto* p = static_cast<const char16_t*>(w32::GlobalLock(m));
      if (p != nullptr) out = p;
      w32::GlobalUnlock(m);
    }
    w32::CloseClipboard();
    return out;
  }

  // Owned by the fixture, although the registry made it; TearDown deletes it.
  CTableView* other_ = nullptr;
};

TEST_F(TableClipboard, APasteOneRowLowerShiftsFormulasAndOneShiftedOffTheTableIsAnErrorCell) {
  Number(*v_, 0, 0, 2);
  Number(*v_, 1, 0, 3);
  Formula(1, 1, "=A1+A2");
  CopyBlock(0, 0, 1, 1);
  // Source rows 0 and 1 land on rows 1 and 2, so the formula from B2 arrives in B3 and both
  // references move down one row: "=A1+A2" becomes "=A2+A3", which gives 2 + 3 = 5 from the pasted
  // numbers.
  PasteAt(1, 0);
  EXPECT_EQ(clipDialogs, 1u);
  EXPECT_EQ(FormulaOf(*other_, 2, 1), "=A2+A3");
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 1, 0)), 2);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 2, 0)), 3);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 2, 1)), 5);

  // One row up from row 1: A1 would be row 0.
  v_->SelectBlock(false, 0, 1, 1, 1, 1);
  Command(*v_, dv_grid::cmCopy);
  PasteAt(0, 3);
  const gr_dta::TItem& broken = CellOf(*other_, 0, 3);
  // The cell stays a formula cell; the failure is recorded in its expression element, which is why
  // that element must exist and carry ecExpr.
  EXPECT_EQ(broken.type, gr_dta::ctFormulaLogical);
  const sw_expr::CExprListElem2* e = other_->Expression.ElemOfRef(broken.exprRef);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->error, sw_expr::ecExpr);

  // The paste is one undo step.
  Command(*other_, dv_grid::cmUndo);
  // Just the second paste is taken back. The formula from the first one is still there, which
  // shows that the two pastes were separate steps.
  EXPECT_EQ(CellOf(*other_, 0, 3).type, gr_dta::ctEmpty);
  EXPECT_EQ(FormulaOf(*other_, 2, 1), "=A2+A3");
}

TEST_F(TableClipboard, ABlockNearTheLastRowIsCutThereAndSeveralAreasKeepTheirOffsets) {
  for (std::int32_t r = 0; r < 4; ++r) Number(*v_, r, 0, r + 1);
  CopyBlock(0, 0, 3, 0);
  // Row 8191 is the last one, so of the four values 1 to 4 the first two fit, on rows 8190 and
  // 8191, and the others are dropped. Had the rows wrapped, 3 and 4 would have turned up on rows 0
  // and 1.
  PasteAt(8190, 5);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 8190, 5)), 1);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 8191, 5)), 2);
  // Nothing wrapped to the top.
  for (std::int32_t r = 0; r < 3; ++r) EXPECT_EQ(CellOf(*other_, r, 5).type, gr_dta::ctEmpty) << r;

  Number(*v_, 0, 2, 10);
  Number(*other_, 0, 11, 77);  // lies between the two pasted areas
  v_->SelectBlock(false, 0, 0, 0, 0, 0);
  // Adds C1 to A1 as a second area and leaves B1 unselected. Pasted at column 10 the areas go to
  // columns 10 and 12, and the 77 in column 11 must survive because the gap is not part of the
  // copy.
  v_->SelectBlock(true, 0, 0, 2, 0, 2);
  Command(*v_, dv_grid::cmCopy);
  PasteAt(0, 10);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 0, 10)), 1);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 0, 12)), 10);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 0, 11)), 77);
}

TEST_F(TableClipboard, SizesAloneProtectedTargetsAndACutUndoneInOneStep) {
  Number(*v_, 0, 0, 5);
  v_->ColSize.SetSize(0, 150);
  CopyBlock(0, 0, 0, 0);
  // With sizes alone, the width 150 moves from column 0 to column 3 while the copied value 5 stays
  // behind.
  clipPasteMode = dv_grid::pmSizes;
  PasteAt(0, 3);
  EXPECT_EQ(other_->ColSize.GetSize(3), 150u);
  EXPECT_EQ(CellOf(*other_, 0, 3).type, gr_dta::ctEmpty);

  // A protected target cell refuses the whole paste.
  clipPasteMode = dv_grid::pmValues | dv_grid::pmAttributes;
  Number(*other_, 0, 6, 1);
  // The lock is added by reading the cell just written, setting one attribute bit and putting it
  // back, so the value 1 is kept for the check below.
  other_->PDTA->ReadLayerElem(other_->ActualLayer, 0, 6);
  other_->PDTA->item.attrib |= gr_dta::caLocked;
  other_->PDTA->SeekLayerElem(other_->ActualLayer, 0, 6);
  other_->PDTA->PutElem();
  const std::uint32_t dialogs = clipDialogs;
  PasteAt(0, 6);
  // The refusal comes before the paste box is asked, so the count has not moved.
  EXPECT_EQ(clipDialogs, dialogs);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 0, 6)), 1);

  // Cut clears the block; one undo brings it back.
  Number(*v_, 1, 0, 6);
  v_->SelectBlock(false, 0, 0, 0, 1, 0);
  Command(*v_, dv_grid::cmCut);
  EXPECT_EQ(CellOf(*v_, 0, 0).type, gr_dta::ctEmpty);
  EXPECT_EQ(CellOf(*v_, 1, 0).type, gr_dta::ctEmpty);
  Command(*v_, dv_grid::cmUndo);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*v_, 0, 0)), 5);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*v_, 1, 0)), 6);
  // Undoing the cut restores the table but leaves the clipboard alone, so the cut block can still
  // be pasted. Its second row goes from row 4 + 0 to row 4 + 1, hence the 6 on row 5.
  PasteAt(4, 4);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 5, 4)), 6);
}

TEST_F(TableClipboard, ANumberFormatTheTargetLacksIsAppendedAndOneItHasKeepsItsIndex) {
  gr_dta::TNumberListElem own{};
  std::snprintf(own.positive, sizeof own.positive, "%s", "0.000 \"kg\"");
  const std::uint32_t category = 1;
  // The new format goes into the source's list alone. Its index there means nothing in the
  // target's list, so a paste that copied the raw number could show the cell in some other format.
  const std::uint32_t index = v_->PDTA->numberList->AppendElem(category, own);
  ASSERT_NE(index, gr_dta::kNoFormat);
  Number(*v_, 0, 0, 1.5, std::uint16_t(category * 256 + index));
  Number(*v_, 0, 1, 2.5, std::uint16_t(category * 256 + 0));
  CopyBlock(0, 0, 0, 1);
  PasteAt(0, 0);
  // Looks the format up by its content, because the index it got in the target may differ from the
  // source's. The pasted cell must use the index found here.
  const std::uint32_t there = other_->PDTA->numberList->Find(category, own);
  ASSERT_NE(there, gr_dta::kNoFormat);
  EXPECT_EQ(CellOf(*other_, 0, 0).numberFormat, category * 256 + there);
  // The target already has this entry, so the code stays 256 + 0.
  EXPECT_EQ(CellOf(*other_, 0, 1).numberFormat, category * 256 + 0);
}

// Text pastes its lines down the rows and its TAB-separated cells across
// the columns from the cursor cell, as another program's copy of cells
// gives it (lines ended by CR LF or by LF); an empty cell of the text
// leaves the table's cell, and a line end at the end starts no row.
TEST_F(TableClipboard, TextPastesLinesDownAndTabbedCellsAcrossAndACopyCarriesTheTextForm) {
  const std::string text = "1\r\nab\tc\r\nz";
  ASSERT_TRUE(utilkit::SetClipboardText(text.c_str(), qk::DWORD(text.size())));
  // Column 2, row 3: the three lines go to rows 3, 4 and 5, and the tab in the second line puts
  // "c" in column 3. The "1" is stored as a number, the others as text.
  other_->SetItem(2, 3);
  Command(*other_, dv_grid::cmPaste);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 3, 2)), 1);
  EXPECT_STREQ(gr_dta::ItemText(CellOf(*other_, 4, 2)), "ab");
  EXPECT_STREQ(gr_dta::ItemText(CellOf(*other_, 4, 3)), "c");
  EXPECT_STREQ(gr_dta::ItemText(CellOf(*other_, 5, 2)), "z");
  EXPECT_EQ(CellOf(*other_, 6, 2).type, gr_dta::ctEmpty);
  Command(*other_, dv_grid::cmUndo);
  EXPECT_EQ(CellOf(*other_, 4, 2).type, gr_dta::ctEmpty);
  EXPECT_EQ(CellOf(*other_, 4, 3).type, gr_dta::ctEmpty);
  // The text of a copy is the table's text form of the block, in both widths.
  Number(*v_, 5, 5, 4);
  Number(*v_, 6, 6, 7);
  CopyBlock(5, 5, 6, 6);
  // The same two numbers in the same relative places, but starting at A1. SaveText writes the
  // whole table from its first cell, so this gives the text that the copied block should have. It
  // relies on the undo above having emptied the target.
  Number(*other_, 0, 0, 4);
  Number(*other_, 1, 1, 7);
  for (const bool wide : {true, false}) {
    vstream::CMemoryStream form;
    ASSERT_TRUE(other_->SaveText(&form, wide));
    const std::size_t unit = wide ? 2 : 1;
    // TextSize leaves out the terminator, so the comparison covers the characters alone. The
    // memory block may be larger than the text, which is why its size is checked with "at least".
    const std::size_t bytes = unit * other_->TextSize();
    ASSERT_GE(form.Size(), bytes);
    ASSERT_TRUE(w32::OpenClipboard(nullptr));
    w32::HGLOBAL m = w32::GetClipboardData(wide ? w32::CF_UNICODETEXT : w32::CF_TEXT);
    ASSERT_NE(m, nullptr);
    ASSERT_GE(w32::GlobalSize(m), bytes);
    const void* p = w32::GlobalLock(m);
    EXPECT_EQ(std::memcmp(p, form.Data(), bytes), 0) << wide;
    w32::GlobalUnlock(m);
    w32::CloseClipboard();
  }
  // The first row ends after its last filled cell, with no tab for the empty one to its right; the
  // second starts with a tab for the empty cell to its left.
  EXPECT_EQ(ClipText(), u"4.00\r\n\t7.00\r\n");
  // A protected cell among those the lines reach refuses the whole text.
  Number(*other_, 5, 2, 8);
  // The lock is on the cell that the third line would reach. The first line's cell, which is free,
  // must stay empty too, so the targets have to be checked before anything is written.
  other_->PDTA->ReadLayerElem(other_->ActualLayer, 5, 2);
  other_->PDTA->item.attrib |= gr_dta::caLocked;
  other_->PDTA->SeekLayerElem(other_->ActualLayer, 5, 2);
  other_->PDTA->PutElem();
  ASSERT_TRUE(utilkit::SetClipboardText(text.c_str(), qk::DWORD(text.size())));
  other_->SetItem(2, 3);
  Command(*other_, dv_grid::cmPaste);
  EXPECT_EQ(CellOf(*other_, 3, 2).type, gr_dta::ctEmpty);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 5, 2)), 8);
  // Lines ended by LF; an empty cell of the text keeps the table's.
  Number(*other_, 11, 10, 9);
  // The second line starts with a tab, so its first cell is empty and the 9 on row 11 stays, while
  // the 4 goes to column 11. The last LF closes that line and starts no row 12.
  const std::string lf = "2\t3\n\t4\n";
  ASSERT_TRUE(utilkit::SetClipboardText(lf.c_str(), qk::DWORD(lf.size())));
  other_->SetItem(10, 10);
  Command(*other_, dv_grid::cmPaste);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 10, 10)), 2);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 10, 11)), 3);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 11, 10)), 9);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 11, 11)), 4);
  EXPECT_EQ(CellOf(*other_, 12, 10).type, gr_dta::ctEmpty);
  // The cursor stays where the paste began instead of following the text.
  EXPECT_EQ(other_->ActualRow, 10);
  EXPECT_EQ(other_->ActualCol, 10);
}

// A style the target lacks comes with pasted attributes: its tool box's
// style box lists it and shows it for the cursor cell.
TEST_F(TableClipboard, APastedStyleReachesTheStyleBoxAndIsChosenThere) {
  sw_dta::TStyle style = sw_dta::CDefaultStyle;
  // Clears the whole name before the new one is copied in, so nothing of the default style's name
  // is left after the terminator.
  std::memset(style.name, 0, sizeof style.name);
  std::strcpy(style.name, "Nadpis");
  ASSERT_TRUE(v_->PDTA->styleList->AppendStyle(style));
  sw_dta::CStyleTreeElem* made = v_->PDTA->styleList->FindName(6, "Nadpis");
  ASSERT_NE(made, nullptr);
  Number(*v_, 0, 0, 1);
  sw_dta::CDataTable& t = *v_->PDTA;
  t.ReadLayerElem(v_->ActualLayer, 0, 0);
  // A cell refers to its style by handle, not by name, and the handle belongs to this table's
  // style list.
  t.item.style = std::uint16_t(made->handle);
  t.SeekLayerElem(v_->ActualLayer, 0, 0);
  ASSERT_TRUE(t.PutElem());
  // The tool box is made before the paste, so its style box is already filled and has to be
  // brought up to date by the paste itself.
  ASSERT_NE(other_->InitFriendToolBox(), nullptr);
  vcont::CComboBox* box = other_->PStyleCombo;
  ASSERT_NE(box, nullptr);
  // The box counts its entries from 1, which leaves 0 free to mean that the name is not listed.
  auto indexOf = [&](const char* name) {
    for (std::int32_t i = 1; i <= box->Count(); ++i)
      if (box->GetString(i) == name) return i;
    return 0;
  };
  ASSERT_EQ(indexOf("Nadpis"), 0);
  CopyBlock(0, 0, 0, 0);
  PasteAt(2, 1);
  ASSERT_EQ(other_->ActualRow, 2);
  EXPECT_GT(indexOf("Nadpis"), 0);
  EXPECT_EQ(box->GetSelIndex(), indexOf("Nadpis"));
}

TEST_F(TableClipboard, ACraftedTableBlockPastesNothing) {
  // Passed straight to PasteTable with their sizes, without the clipboard. The first has no bytes
  // at all, so the function also has to cope with size 0 and a data pointer that may be null.
  const std::vector<std::vector<std::uint8_t>> blocks = {
      {},
      {12, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
      {20, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, '.', 'T', 'B', 'W', 0xFF, 0xFF, 0xFF, 0xFF},
      {20, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, '.', 'T', 'B', 'W', 0xFF, 0xFF, 0xFF, 0x7F},
  };
  // A known value at the cursor's end of the table: any write to A1 by a refused block would
  // change the 9.
  Number(*other_, 0, 0, 9);
  for (const auto& b : blocks) {
    EXPECT_FALSE(other_->PasteTable(b.data(), b.size()));
    EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 0, 0)), 9);
  }
  EXPECT_EQ(clipDialogs, 0u);
}

// A packed bitmap (the file's form without its 14-byte file header):
// 24-bit pixels, w x h, in four coloured quarters.
std::vector<std::uint8_t> ClipDib(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> b;
  // Writes the low byte first, as the bitmap header needs, whatever the byte order of the machine.
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  auto u16 = [&b](std::uint16_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
  };
  // Each pixel row is padded to a multiple of four bytes. A width of 6 gives 18 bytes of pixels
  // and a row of 20; a width of 24 gives 72, which needs no padding.
  const std::uint32_t row = (3 * w + 3) & ~3u;
  // The 40-byte bitmap header, in field order: the comma operator runs the calls from left to
  // right. The image size is the padded row times the height.
  u32(40), u32(w), u32(h), u16(1), u16(24), u32(0), u32(row * h), u32(2835), u32(2835), u32(0), u32(0);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const bool right = x >= w / 2, top = y >= h / 2;  // rows run bottom up
      b.push_back(right ? 0xFF : 0x20);                 // blue
      b.push_back(top ? 0xC0 : 0x10);                   // green
      b.push_back(right != top ? 0xE0 : 0x00);          // red
    }
    for (std::uint32_t p = 3 * w; p < row; ++p) b.push_back(0);
  }
  return b;
}

// The clipboard emptied and given the blocks.
void PutClipBlocks(const std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& blocks) {
  ASSERT_TRUE(w32::OpenClipboard(nullptr));
  // Drops the formats of earlier copies, which a paste might otherwise choose instead of the
  // blocks given here.
  w32::EmptyClipboard();
  for (const auto& [format, bytes] : blocks) {
    w32::HGLOBAL m = w32::GlobalAlloc(w32::GMEM_MOVEABLE, bytes.size());
    ASSERT_NE(m, nullptr);
    std::memcpy(w32::GlobalLock(m), bytes.data(), bytes.size());
    w32::GlobalUnlock(m);
    // Once this succeeds the clipboard owns the memory, so it is not freed here.
    ASSERT_NE(w32::SetClipboardData(format, m), nullptr);
  }
  w32::CloseClipboard();
}

// Adds the global view registry that the frame tests run with, and checks for where a pasted frame
// sits.
class TableClipboardFrames : public TableClipboard {
 protected:
  void SetUp() override {
    TableClipboard::SetUp();
    savedBase_ = vdata::DataViewBase;
    // The pointer is global to the process, so the old value is kept and put back before the base
    // is torn down; otherwise it would point at a registry that dies with the fixture.
    vdata::DataViewBase = &registry_;
  }
  void TearDown() override {
    vdata::DataViewBase = savedBase_;
    TableClipboard::TearDown();
  }
  // New frames go to the front of the list, so the oldest is at the back. Null when there are no
  // frames.
  gr_dta::CFrameListElem* Newest(CTableView& v) {
    return v.FrameList.Count() == 0 ? nullptr : v.FrameList.Elements().front().get();
  }
  // The frame's corner is the cursor cell's absolute position.
  void ExpectAtCursor(CTableView& v, const gr_dta::CFrameListElem& f) {
    EXPECT_EQ(f.x, v.ColSize.GetAbsPos(std::uint32_t(v.ActualCol), 0));
    EXPECT_EQ(f.y, v.RowSize.GetAbsPos(std::uint32_t(v.ActualRow), 0));
    EXPECT_EQ(f.firstCol, v.ActualCol);
    EXPECT_EQ(f.firstRow, v.ActualRow);
  }
  vdata::CDataViewBase* savedBase_ = nullptr;
};

TEST_F(TableClipboardFrames, ACopiedGraphPastesAsANewGraphFrameBoundToThisTableWithANameOfItsOwn) {
  for (std::int32_t r = 0; r < 3; ++r) Number(*v_, r, 0, r + 1), Number(*v_, r, 1, 2 * r + 1);
  vdata::CDataView* source = registry_.InitDataView(".GRA");
  ASSERT_NE(source, nullptr);
  source->NewRect({0, 0, 140, 90});
  // Rows 0 to 2 and columns 0 to 1, the six cells filled above. The graph is first given this
  // range and then the table, and must have data before it is copied.
  gr_dta::TGraphArea area{0, 0, 2, 1, v_->ActualLayer};
  gr_dta::TGraphAttach attach{v_->PDTA, &area};
  gr_dta::SendGraphEvent(source, gr_dta::kEvGraphBind, &attach);
  gr_dta::SendGraphEvent(source, gr_dta::kEvGraphAttach, v_->PDTA);
  ASSERT_FALSE(source->DataEmpty());
  view::CEventHandler::Send(source, vcore::evCommand, vdata::cmEditCopy);
  ASSERT_TRUE(w32::IsClipboardFormatAvailable(other_->GraphClipFormat));
  EXPECT_TRUE(other_->IsClipboardAvailable());

  other_->SetItem(2, 4);
  Command(*other_, dv_grid::cmPaste);
  ASSERT_EQ(other_->FrameList.Count(), 1u);
  gr_dta::CFrameListElem* f = Newest(*other_);
  EXPECT_EQ(f->kind, gr_dta::fkGraph);
  EXPECT_EQ(f->width, 140);
  EXPECT_EQ(f->height, 90);
  ExpectAtCursor(*other_, *f);
  const gr_dta::TGraphArea bound = dv_grid_frames::GraphRange(f->DataView());
  EXPECT_EQ(bound.firstRow, 0);
  EXPECT_EQ(bound.lastRow, 2);
  EXPECT_EQ(bound.lastCol, 1);
  EXPECT_EQ(bound.layer, other_->ActualLayer);
  // It shows this table's cells, not the source's.
  EXPECT_TRUE(f->DataView()->DataEmpty());
  // The new graph keeps the source's range but reads the target's cells, which were empty until
  // now. Filling the same range here is what gives it data.
  for (std::int32_t r = 0; r < 3; ++r) Number(*other_, r, 0, r + 1), Number(*other_, r, 1, 4);
  EXPECT_FALSE(f->DataView()->DataEmpty());
  EXPECT_EQ(clipDialogs, 0u);

  // A second paste gets a name no frame has.
  other_->SetItem(6, 1);
  Command(*other_, dv_grid::cmPaste);
  ASSERT_EQ(other_->FrameList.Count(), 2u);
  char first[gr_dta::kGraphNameHigh + 1] = {}, second[gr_dta::kGraphNameHigh + 1] = {};
  // The back of the list is the frame from the first paste, the front the one just added.
  gr_dta::GetGraphName(other_->FrameList.Elements().back()->DataView(), first);
  gr_dta::GetGraphName(Newest(*other_)->DataView(), second);
  EXPECT_STRNE(first, second);
  ExpectAtCursor(*other_, *Newest(*other_));
  // The test made this graph and has to close and delete it; the pasted frames have views of their
  // own.
  source->Done();
  delete source;
}

TEST_F(TableClipboardFrames, ABitmapPastesAsAPictureFrameAtTheCursorCell) {
  v_->SetItem(1, 2);
  PutClipBlocks({{w32::CF_DIB, ClipDib(24, 16)}});
  EXPECT_TRUE(v_->IsClipboardAvailable());
  Command(*v_, dv_grid::cmPaste);
  ASSERT_EQ(v_->FrameList.Count(), 1u);
  gr_dta::CFrameListElem* f = Newest(*v_);
  EXPECT_FALSE(f->DataView()->DataEmpty());
  // One pixel of the bitmap becomes one unit of frame size, so 24 x 16 carries over unchanged.
  EXPECT_EQ(f->width, 24);
  EXPECT_EQ(f->height, 16);
  ExpectAtCursor(*v_, *f);
  // Adding a frame counts as a change to the document, even though no cell was written.
  EXPECT_FALSE(v_->Saved);
  v_->DonePoints();
  ExpectGolden("dv_grid_clip_picture", Inner(Picture()), 48, 0.004);
}

TEST_F(TableClipboardFrames, ACraftedBitmapOrGraphLeavesNoFrameAndTextComesBeforeABitmap) {
  std::vector<std::uint8_t> bad = ClipDib(24, 16);
  // Shorter than the 40 bytes the header claims for itself.
  bad.resize(30);  // the header cut short
  std::vector<std::uint8_t> huge = ClipDib(2, 2);
  // Bytes 4 to 7 are the width, low byte first, so it becomes 0x7FFFFFFF while the data still
  // holds two rows of 8 bytes. Three bytes for each pixel of such a width no longer fit in 32
  // bits.
  huge[4] = huge[5] = huge[6] = 0xFF, huge[7] = 0x7F;  // a width far past its pixels
  for (const auto& dib : {bad, huge}) {
    PutClipBlocks({{w32::CF_DIB, dib}});
    Command(*v_, dv_grid::cmPaste);
    EXPECT_EQ(v_->FrameList.Count(), 0u);
    // A refused paste must not mark the document as changed.
    EXPECT_TRUE(v_->Saved);
  }
  // A graph block that the graph refuses.
  PutClipBlocks({{v_->GraphClipFormat, {16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}});
  Command(*v_, dv_grid::cmPaste);
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  // Both formats are offered. The text wins, so the cursor cell gets the number 42 and no picture
  // frame appears.
  PutClipBlocks({{w32::CF_DIB, ClipDib(4, 4)}, {w32::CF_TEXT, {'4', '2', 0}}});
  v_->SetItem(0, 0);
  Command(*v_, dv_grid::cmPaste);
  EXPECT_EQ(v_->FrameList.Count(), 0u);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*v_, 0, 0)), 42);
}

TEST_F(TableClipboardFrames, AFrameInsideTheCopiedBlockTravelsWithItAtItsOffsetAndOneOutsideStays) {
  v_->SetItem(1, 1);
  PutClipBlocks({{w32::CF_DIB, ClipDib(24, 16)}});
  Command(*v_, dv_grid::cmPaste);
  v_->SetItem(8, 8);
  PutClipBlocks({{w32::CF_DIB, ClipDib(6, 6)}});
  Command(*v_, dv_grid::cmPaste);
  ASSERT_EQ(v_->FrameList.Count(), 2u);
  Number(*v_, 0, 0, 3);
  // Covers rows and columns 0 to 4. The 24 x 16 picture at row 1, column 1 is inside; the 6 x 6
  // one at row 8, column 8 is not.
  CopyBlock(0, 0, 4, 4);
  // Distance from the block's corner to the frame, measured in the source. The pasted frame must
  // lie as far from the corner of the target cell.
  const std::int32_t dx = v_->ColSize.GetAbsPos(1, 0) - v_->ColSize.GetAbsPos(0, 0);
  const std::int32_t dy = v_->RowSize.GetAbsPos(1, 0) - v_->RowSize.GetAbsPos(0, 0);

  PasteAt(3, 2);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 3, 2)), 3);
  ASSERT_EQ(other_->FrameList.Count(), 1u);
  gr_dta::CFrameListElem* f = Newest(*other_);
  EXPECT_FALSE(f->DataView()->DataEmpty());
  EXPECT_EQ(f->width, 24);
  EXPECT_EQ(f->height, 16);
  EXPECT_EQ(f->x, other_->ColSize.GetAbsPos(2, 0) + dx);
  EXPECT_EQ(f->y, other_->RowSize.GetAbsPos(3, 0) + dy);
}

TEST_F(TableClipboardFrames, AnUndoOfAPasteTakesItsFramesAwayAndARedoBringsThemBack) {
  // A frame of the target's own, which no undo touches.
  other_->SetItem(8, 8);
  PutClipBlocks({{w32::CF_DIB, ClipDib(6, 6)}});
  Command(*other_, dv_grid::cmPaste);
  ASSERT_EQ(other_->FrameList.Count(), 1u);
  gr_dta::CFrameListElem* own = Newest(*other_);
  v_->SetItem(1, 1);
  PutClipBlocks({{w32::CF_DIB, ClipDib(24, 16)}});
  Command(*v_, dv_grid::cmPaste);
  Number(*v_, 0, 0, 3);
  CopyBlock(0, 0, 4, 4);
  PasteAt(3, 2);
  ASSERT_EQ(other_->FrameList.Count(), 2u);
  gr_dta::CFrameListElem* pasted = Newest(*other_);
  ASSERT_NE(pasted, own);
  // The holder's address is remembered so that it can be looked for among the children after the
  // undo; the search compares pointers and does not follow them.
  view::CView* holder = pasted->frameView.get();
  auto shown = [&] {
    const auto& c = other_->Children();
    return std::find(c.begin(), c.end(), holder) != c.end();
  };
  ASSERT_TRUE(shown());

  Command(*other_, dv_grid::cmUndo);
  EXPECT_EQ(CellOf(*other_, 3, 2).type, gr_dta::ctEmpty);
  // The frame leaves the list and its holder leaves the view's children. Taking away one without
  // the other would leave a picture with no frame, or a frame that is not drawn.
  ASSERT_EQ(other_->FrameList.Count(), 1u);
  EXPECT_EQ(Newest(*other_), own);
  EXPECT_FALSE(shown());

  Command(*other_, dv_grid::cmRedo);
  EXPECT_DOUBLE_EQ(gr_dta::ItemReal(CellOf(*other_, 3, 2)), 3);
  ASSERT_EQ(other_->FrameList.Count(), 2u);
  // The redo brings back the same frame object, not a new one, so the undo must keep it alive in
  // the meantime.
  EXPECT_EQ(Newest(*other_), pasted);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(holder->IsVisible());
  EXPECT_FALSE(pasted->DataView()->DataEmpty());

  // Undone again and followed by a new step: the redo is gone, and so is
  // the frame it kept.
  Command(*other_, dv_grid::cmUndo);
  other_->SetItem(0, 0);
  // Inserting the date is the new step that discards the redo. From here on the pasted frame no
  // longer exists, so neither pasted nor holder may be used.
  Command(*other_, dv_grid::cmDate);
  Command(*other_, dv_grid::cmRedo);
  EXPECT_EQ(other_->FrameList.Count(), 1u);
  // Takes back the date. The frame that is left is the target's own, pasted before the steps
  // undone here.
  Command(*other_, dv_grid::cmUndo);
  EXPECT_TRUE(other_->PastedFrames.empty());
  EXPECT_EQ(other_->FrameList.Count(), 1u);
}

}  // namespace

}  // namespace dv_grid_edit
