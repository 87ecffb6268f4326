// The property sheets: "Vlastnosti" without common options opens on
// "Zobrazení" with "Obecné" off, a refusing page keeps the sheet on itself
// on a tab change and on OK, "Nastavení buněk" gives mask 0 for an
// unchanged cell and bit 4 for bold alone over a mixed selection, Cancel
// writes nothing, a change on one page reaches the caller after OK, and
// every page equals its golden.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "dlg_test.h"
#include "dv_grid/dlg_sheets.h"
#include "dv_grid/dlg_justify.h"
#include "dv_grid/dlg_attrib.h"

namespace dlg_sheets_tests {

using dlgtest::DialogTest;

// A click on the tab of a page (from 1) of a sheet's container.
void ClickTab(view::CView& box, sw_dlg::CSheetTab& sheet, std::int32_t page) {
  // The click aims at the middle of the tab's row: with rows 20 high, page 3 gives y = 2 * 20 + 10
  // = 50. This counts from the top of the list, so the list must not be scrolled.
  const std::int32_t ih = sheet.Pages->List->ItemHeight();
  std::int32_t x = 10, y = (page - 1) * ih + ih / 2;
  // ConvertToAbs changes x and y in place from list to absolute coordinates. The origin of the box
  // is then taken off, because the click is given relative to the box.
  sheet.Pages->List->ConvertToAbs(x, y);
  vtest::Click(&box, x - box.Rect.x, y - box.Rect.y);
}

template <class Sheet>
Sheet& SheetOf(vtab::CTabDialogBox& box) {
  // The cast is unchecked, so the caller must name the type the box was opened with:
  // CPropertiesTab for DoProperties, CCellFormatTab for DoCellFormat.
  return *static_cast<Sheet*>(box.Tab);
}

// Owns every value the property sheet edits. Records hands out pointers into this object, so it
// has to outlive the modal run that uses them.
struct TProperties {
  sw_dlg::TCommonRec common;
  std::uint8_t enter = 1, autoCalc = 1;
  sw_dlg::TCalculate calc;
  std::uint32_t color = 0x000080;
  vgr::TPaper paper;
  sw_dlg::TGrid h{0xC0C0C0, 0, 1}, v{0xC0C0C0, 0, 1};
  std::uint32_t units = sw_dlg::unInches, representation = 0x2F, logical = 1;
  gr_dta::TStr80_ yes = "Ano", no = "Ne";
  sw_dlg::TUserColors user;
  TProperties() { paper.Pattern = vgr::GetStockPattern(vgr::spEmpty); }
  sw_dlg::TPropertyRecords Records(bool withCommon) {
    // A null first pointer is what turns the "Obecné" page off and makes the sheet open on
    // "Zobrazení".
    return {withCommon ? &common : nullptr, &enter, &autoCalc, &calc, &color, &paper, &h, &v, &units,
            &representation, &logical, &yes, &no, &user};
  }
  // The records as bytes, to tell that nothing changed.
  std::string Bytes() const {
    std::string b;
    // Members are added one by one so that padding bytes, whose values are not defined, cannot
    // upset the comparison. A member that is not added here is not watched by the tests that
    // compare these bytes.
    auto add = [&b](const void* p, std::size_t n) { b.append(static_cast<const char*>(p), n); };
    add(&common.backup, 1), add(&common.newLayers, 4), add(&common.undoSizeMB, 4), add(&enter, 1);
    add(&color, 4), add(&paper.Color, 4), add(&paper.FColor, 4), add(paper.Pattern.Rows, 8);
    add(&h.color, 4), add(&h.second, 4), add(&h.shown, 1), add(&v.shown, 1), add(&units, 4);
    add(&representation, 4), add(&logical, 4), add(yes, 81), add(no, 81), add(user.color, 64);
    return b;
  }
};

TEST_F(DialogTest, PropertiesWithoutCommonOptionsOpenOnTheViewPage) {
  TProperties rec;
  const std::string before = rec.Bytes();
  // Starts as true so that the false expected at the end has to come from DoProperties.
  bool ok = true;
  Drive<vtab::CTabDialogBox>([&] { ok = sw_dlg::DoProperties(&bg, rec.Records(false)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CPropertiesTab>(box);
                               EXPECT_EQ(sw_dlg::ppShow, sheet.Pages->GetSelIndex());
                               EXPECT_FALSE(sheet.Pages->IsPageEnabled(sw_dlg::ppCommon));
                               // A click on the disabled page changes nothing.
                               ClickTab(box, sheet, sw_dlg::ppCommon);
                               EXPECT_EQ(sw_dlg::ppShow, sheet.Pages->GetSelIndex());
                               ClickTab(box, sheet, sw_dlg::ppUnits);
                               EXPECT_EQ(sw_dlg::ppUnits, sheet.Pages->GetSelIndex());
                               auto* units = static_cast<sw_dlg::CUnitsPane*>(sheet.Pages->Page(sw_dlg::ppUnits));
                               // The changed page is still the one shown when the box closes, so
                               // the new value sits in the pane and must be dropped with it.
                               units->Group->SetValue(1);  // "Body"
                               box.MakeEvent(vcore::evBroadcast, vcore::cmClose);
                             }});
  EXPECT_FALSE(ok);
  EXPECT_EQ(before, rec.Bytes());
}

TEST_F(DialogTest, PropertiesWriteThePagesAfterOk) {
  TProperties rec;
  bool ok = false;
  Drive<vtab::CTabDialogBox>([&] { ok = sw_dlg::DoProperties(&bg, rec.Records(true)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CPropertiesTab>(box);
                               EXPECT_EQ(sw_dlg::ppCommon, sheet.Pages->GetSelIndex());
                               ClickTab(box, sheet, sw_dlg::ppUnits);
                               // Value 2 is centimetres, while the record starts with inches.
                               static_cast<sw_dlg::CUnitsPane*>(sheet.Pages->Page(sw_dlg::ppUnits))->Group->SetValue(2);
                               // Leaving the page saves it into the sheet's copy, not yet into the record.
                               ClickTab(box, sheet, sw_dlg::ppGrid);
                               EXPECT_EQ(sw_dlg::unCentimetres, sheet.Units);
                               EXPECT_EQ(sw_dlg::unInches, rec.units);
                               auto* grid = static_cast<sw_dlg::CGridPane*>(sheet.Pages->Page(sw_dlg::ppGrid));
                               // The grid page is still shown when OK is pressed, so its change is
                               // saved by OK itself. The units took the other way, through a
                               // change of tab; the test covers both.
                               dlgtest::Command(*grid, sw_dlg::cmGridNoLine);
                               Click(box, box.OK);
                             }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(sw_dlg::unCentimetres, rec.units);
  EXPECT_EQ(0, rec.h.shown);
  EXPECT_EQ(0, rec.v.shown);
  // A value on a page that was never visited comes through OK unchanged.
  EXPECT_EQ(0x2Fu, rec.representation);
}

// A sheet of two pages whose first refuses until told to accept.
class RefusingPane : public sw_dlg::COptionPane {
 public:
  // The pane keeps a pointer and not a copy, so the test can change the answer while the sheet is
  // open.
  void Init(const vcom::CRect& rect, bool* accept) {
    view::CView::Init(sw_dlg::ToView(rect));
    accept_ = accept;
  }
  bool SaveChanges() override { return *accept_; }

 private:
  bool* accept_ = nullptr;
};
class RefusingSheet : public sw_dlg::CSheetTab {
 public:
  void Init(bool* accept) {
    InitSheet(300, 150, 2, 80);
    auto* first = MakePage<RefusingPane>();
    first->Init(PageRect(), accept);
    AddPage(first, "Jedna");
    // The second page has no pane and so nothing that could refuse; once it is shown, OK can go
    // through.
    AddPage(nullptr, "Dva");
    Pages->ListUpdated();
  }
  // Counts the final writes instead of storing anything. It must stay at 0 while the first page
  // refuses and reach 1 after the accepted OK.
  bool SaveAll() override {
    ++written;
    return true;
  }
  int written = 0;
};

TEST_F(DialogTest, ARefusingPageKeepsTheSheetOnItselfOnATabChangeAndOnOk) {
  bool accept = false;
  RefusingSheet sheet;
  sheet.Init(&accept);
  std::uint32_t result = 0;
  Drive<vtab::CTabDialogBox>(
      [&] {
        // The box is built by hand because no entry function opens this sheet. The sheet belongs
        // to the test and outlives the box, which is done with before the sheet is.
        auto box = std::make_unique<vtab::CTabDialogBox>();
        box->Init(vcore::TRect{}, sw_dlg::kDialogKind, 4, "Test", nullptr, nullptr, nullptr, nullptr, &sheet,
                  vtab::tbOKCancel);
        result = bg.RunModal(box.get(), view::rmAsIs);
        box->Done();
      },
      {[&](vtab::CTabDialogBox& box) {
         // The tab change asks page 1 to save, is refused, and the selection stays at 1. OK then
         // meets the same refusal, and the second step runs only because the box is still open.
         ClickTab(box, sheet, 2);
         EXPECT_EQ(1, sheet.Pages->GetSelIndex());
         Click(box, box.OK);
       },
       [&](vtab::CTabDialogBox& box) {
         // Still open, nothing written.
         EXPECT_EQ(0, sheet.written);
         // From here the same two actions succeed: page 1 lets go of the selection, then OK ends
         // the box.
         accept = true;
         ClickTab(box, sheet, 2);
         EXPECT_EQ(2, sheet.Pages->GetSelIndex());
         Click(box, box.OK);
       }});
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_EQ(1, sheet.written);
  sheet.Done();
}

// Owns the cell format records in the same way as TProperties: the sheet works through pointers
// into it.
struct TCells {
  // The mask starts with a marker, so a 0 at the end proves that the sheet wrote it and did not
  // merely leave it alone.
  std::uint32_t mask = 0xDEAD, group = 0, slot = 1;
  gr_dta::CNumberList numbers;
  gr_dta::CFontList fonts;
  char name[256] = "Liberation Sans";
  std::uint32_t size = 10, style = 0, text = 0, justify = 0x24, attributes = 0;
  vgr::TPaper paper;
  sw_dlg::TBorder2 borders{};
  sw_dlg::TUserColors user;
  TCells() {
    numbers.Init();
    paper.Pattern = vgr::GetStockPattern(vgr::spEmpty);
  }
  sw_dlg::TCellFormatRecords Records(bool mixed) {
    // With mixed set, the records stand for several cells that may differ, and the sheet starts
    // without a font name or size of its own.
    return {&mask, &fonts, &group, &slot, &numbers, 255, name, &size, &style, &text, &justify, &paper, &borders,
            &attributes, &user, mixed};
  }
};

TEST_F(DialogTest, CellFormatForAnUnchangedCellGivesMaskZeroAndCancelWritesNothing) {
  TCells cells;
  bool ok = false;
  Drive<vtab::CTabDialogBox>([&] { ok = sw_dlg::DoCellFormat(&bg, cells.Records(false)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CCellFormatTab>(box);
                               EXPECT_EQ(sw_dlg::cpNumber, sheet.Pages->GetSelIndex());
                               // Leaving a page saves it into the sheet's copies. Visiting the
                               // border and pattern pages checks that such a save of untouched
                               // controls does not count as a change.
                               ClickTab(box, sheet, sw_dlg::cpBorder);
                               ClickTab(box, sheet, sw_dlg::cpPattern);
                               Click(box, box.OK);
                             }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(0u, cells.mask);
  // Cancel after a change: nothing written, the mask 0.
  cells.mask = 0xDEAD;
  Drive<vtab::CTabDialogBox>([&] { ok = sw_dlg::DoCellFormat(&bg, cells.Records(false)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CCellFormatTab>(box);
                               ClickTab(box, sheet, sw_dlg::cpBorder);
                               auto* border = static_cast<sw_dlg::CBorderPane2*>(sheet.Pages->Page(sw_dlg::cpBorder));
                               // The command goes straight to the pane. The next tab change then
                               // saves it into the sheet's copy, where the top side gets width 1,
                               // while the caller's border stays at 0.
                               dlgtest::Command(*border, sw_dlg::cmBorderOuter);
                               ClickTab(box, sheet, sw_dlg::cpNumber);
                               EXPECT_EQ(1, sheet.Borders.side[sw_dlg::bsTop].width);
                               Click(box, box.Cancel);
                             }});
  EXPECT_FALSE(ok);
  // The mask is the exception to Cancel writing nothing: it is set to 0, so a caller that looks
  // only at the mask applies nothing.
  EXPECT_EQ(0u, cells.mask);
  EXPECT_EQ(0, cells.borders.side[sw_dlg::bsTop].width);
}

TEST_F(DialogTest, CellFormatFontJustificationAndAttributePagesSetOnlyWhatWasChanged) {
  TCells cells;
  bool ok = false;
  Drive<vtab::CTabDialogBox>([&] { ok = sw_dlg::DoCellFormat(&bg, cells.Records(false)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CCellFormatTab>(box);
                               ClickTab(box, sheet, sw_dlg::cpFont);
                               auto* font = static_cast<sw_dlg::CFontPane*>(sheet.Pages->Page(sw_dlg::cpFont));
                               Click(box, *font->Toggles[0]);
                               ClickTab(box, sheet, sw_dlg::cpJustify);
                               auto* justify = static_cast<sw_dlg::CJustifyPane*>(sheet.Pages->Page(sw_dlg::cpJustify));
                               Click(box, *justify->VerticalItems[1]);
                               ClickTab(box, sheet, sw_dlg::cpAttributes);
                               auto* attrib = static_cast<sw_dlg::CAttribPane*>(sheet.Pages->Page(sw_dlg::cpAttributes));
                               Click(box, *attrib->Lock);
                               Click(box, box.OK);
                             }});
  EXPECT_TRUE(ok);
  // Three pages were changed and each adds its own bit. The font page was saved as a whole, yet
  // name and size compare equal and set nothing.
  EXPECT_EQ(sw_dlg::cmkStyle0 | sw_dlg::cmkJustifyV | sw_dlg::cmkAttrib7, cells.mask);
  EXPECT_EQ(gr_dta::fbBold, cells.style);
  EXPECT_STREQ("Liberation Sans", cells.name);  // the same face, named as the cells name it
  // The record started at 0x24. The low digit 4 is kept, so cmkJustifyH is absent; only the 2
  // above it became 8.
  EXPECT_EQ(0x84u, cells.justify);                // centred and at the bottom
  EXPECT_EQ(sw_dlg::abLocked, cells.attributes);
}

TEST_F(DialogTest, CellFormatMaskFollowsTheCopiesAndTheMixedMarks) {
  // Mixed: every mark set but the one of style bit 0, which is now set.
  TCells cells;
  // Bits 16 to 19 are the mixed marks of style bits 0 to 3: a mark says that the cells differ in
  // that bit.
  cells.style = 0xF0000;
  cells.justify = sw_dlg::jmHorizontal | sw_dlg::jmVertical | sw_dlg::jmLines | sw_dlg::jmTurn;
  cells.attributes = sw_dlg::amLock6 | sw_dlg::amLock7;
  cells.group = cells.slot = sw_dlg::kNoChoice;
  {
    // No box is opened here: the sheet is set up, changed through its copies and asked to finish
    // by ProcessOKActions, the call that works out the mask.
    sw_dlg::CCellFormatTab sheet;
    sheet.Init(vcom::CRect(), cells.Records(true));
    // The records hold a name and size 10, but for a mixed selection the sheet shows neither.
    EXPECT_EQ("", sheet.FontName);
    EXPECT_EQ(0u, sheet.FontSize);
    // Clears the mark of bit 0 and sets the bit: 0xF0000 becomes 0xE0000, then 0xE0001. The three
    // marks that remain keep their bits out of the mask.
    sheet.FontStyle = (cells.style & ~(1u << 16)) | 1u;
    EXPECT_TRUE(sheet.ProcessOKActions());
    EXPECT_EQ(sw_dlg::cmkStyle0, cells.mask);
    EXPECT_EQ(0xE0001u, cells.style);
    // The sheet's copy of the size was 0, meaning no choice, and must not overwrite the caller's
    // 10.
    EXPECT_EQ(10u, cells.size);
    sheet.Done();
  }
  // A single cell: each copy that differs sets its bit.
  struct TCase {
    std::function<void(sw_dlg::CCellFormatTab&)> change;
    std::uint32_t mask;
  } const cases[] = {
      {[](sw_dlg::CCellFormatTab& s) {
         // Another format chosen on the number page.
         auto* page = static_cast<sw_dlg::CFormatNumberPane*>(s.Pages->Page(sw_dlg::cpNumber));
         page->Formats->SetSelIndex(1);
         // Without a modal loop the list's notification is made by hand, with the list itself in
         // Data, so that the pane learns of the new selection.
         vcore::TEvent e;
         e.Kind = vcore::evCommand;
         e.Code = vcont::ncSelectionMoved;
         e.Data = page->Formats;
         page->ReceiveEvent(&e);
       },
       sw_dlg::cmkNumber},
      {[](sw_dlg::CCellFormatTab& s) { s.FontSize = 12; }, sw_dlg::cmkFontSize},
      {[](sw_dlg::CCellFormatTab& s) { s.FontName = "Liberation Serif"; }, sw_dlg::cmkFontName},
      {[](sw_dlg::CCellFormatTab& s) { s.FontStyle = 0x8; }, sw_dlg::cmkStyle0 << 3},
      {[](sw_dlg::CCellFormatTab& s) { s.TextColor = 0xFF; }, sw_dlg::cmkTextColor},
      {[](sw_dlg::CCellFormatTab& s) { s.Paper.Color = 0x12; }, sw_dlg::cmkPaperColor},
      {[](sw_dlg::CCellFormatTab& s) { s.Paper.Pattern.Rows[2] = 0x55; }, sw_dlg::cmkPattern},
      {[](sw_dlg::CCellFormatTab& s) { s.Justify = 0x28; }, sw_dlg::cmkJustifyH},
      {[](sw_dlg::CCellFormatTab& s) { s.Justify = 0x2C04; }, sw_dlg::cmkJustifyV | sw_dlg::cmkJustifyTurn},
      {[](sw_dlg::CCellFormatTab& s) { s.Justify = 0x224; }, sw_dlg::cmkJustifyLines},
      {[](sw_dlg::CCellFormatTab& s) { s.Attributes = 0x80; }, sw_dlg::cmkAttrib7},
  };
  // Each mask follows from comparing with the start values. Style 0x8 is bit 3, hence cmkStyle0 <<
  // 3. Justify starts at 0x24: 0x28 changes only the low digit, the horizontal part; 0x224 adds
  // only the lines bit; 0x2C04 keeps the 4, clears the 0x20 and sets the turn, so two bits are
  // due.
  for (const TCase& c : cases) {
    // Fresh records for each case keep changes from adding up, and the marker in the mask shows up
    // if it is not fully overwritten.
    TCells single;
    sw_dlg::CCellFormatTab sheet;
    sheet.Init(vcom::CRect(), single.Records(false));
    c.change(sheet);
    EXPECT_TRUE(sheet.ProcessOKActions());
    EXPECT_EQ(c.mask, single.mask) << std::hex << c.mask;
    sheet.Done();
  }
}

TEST_F(DialogTest, EveryPageOfBothSheetsEqualsItsGolden) {
  TProperties rec;
  // The common records are given so that the "Obecné" tab is enabled. Otherwise a click on it
  // would change nothing and the picture would be of another page.
  Drive<vtab::CTabDialogBox>([&] { sw_dlg::DoProperties(&bg, rec.Records(true)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CPropertiesTab>(box);
                               for (std::int32_t p = 1; p <= sheet.Pages->PageCount(); ++p) {
                                 ClickTab(box, sheet, p);
                                 // Pictures are named by page number, from 1, as in "properties1".
                                 // Adding or moving a page therefore shifts which golden belongs
                                 // to which page.
                                 ExpectPicture("properties" + std::to_string(p), box);
                               }
                               Click(box, box.Cancel);
                             }});
  TCells cells;
  Drive<vtab::CTabDialogBox>([&] { sw_dlg::DoCellFormat(&bg, cells.Records(false)); },
                             {[&](vtab::CTabDialogBox& box) {
                               auto& sheet = SheetOf<sw_dlg::CCellFormatTab>(box);
                               for (std::int32_t p = 1; p <= sheet.Pages->PageCount(); ++p) {
                                 // Clicking the tab of the page already shown is harmless, so the
                                 // loop needs no special case for the first one.
                                 ClickTab(box, sheet, p);
                                 ExpectPicture("cells" + std::to_string(p), box);
                               }
                               Click(box, box.Cancel);
                             }});
}

}  // namespace dlg_sheets_tests
