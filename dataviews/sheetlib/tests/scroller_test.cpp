// The scroller that hosts a sheet: its steps and extent, the selection
// kept in view, its scroll command and the press outside the sheet that
// closes the cell editor.
#include <array>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>

#include "test_sheet.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

struct Hosted {
  SheetPtr sheet;
  CSheetScroller* scroller = nullptr;
  ~Hosted() {
    // The scroller ends its content with it; the sheet is ended first.
    sheet.reset();
    scroller->Done();
    delete scroller;
  }
};

void Host(Hosted& h, DWORD rows) {
  h.sheet = NewTreeSheet(rows);
  h.scroller = new CSheetScroller;
  h.scroller->Init(vcore::TRect{0, 0, 216, 136}, h.sheet.get());
}

TEST(SheetScroller, StepsExtentAndBorderColour) {
  Hosted h;
  Host(h, 100);
  CSheetScroller* sc = h.scroller;
  EXPECT_EQ(h.sheet->Scroller, sc);
  EXPECT_TRUE(sc->TrackMode);
  EXPECT_EQ(sc->VBar->Step(), kScrollStep);
  EXPECT_EQ(sc->HBar->Step(), kScrollStep);
  EXPECT_EQ(sc->VBar->Max(), h.sheet->T(kRoot)->Rect.height - 1);
  ASSERT_TRUE(sc->PGContext && (sc->PGContext->Flags & vgr::gcOwned));
  EXPECT_EQ(sc->PGContext->PaperColor, h.sheet->BorderColor);
  h.sheet->SetBorderColor(0x00FF00);
  EXPECT_EQ(sc->PGContext->PaperColor, 0x00FF00u);
  EXPECT_EQ(sc->VBar->PGContext->PaperColor, 0x00FF00u);
  EXPECT_NE(vcore::GCArray(35)->PaperColor, 0x00FF00u);  // the stock context is untouched
  ASSERT_TRUE(h.sheet->SelTableRow(kRoot, 1));
  sc->Update();
  EXPECT_EQ(sc->VBar->Step(), h.sheet->T(kRoot)->RowDepth + 1);
}

TEST(SheetScroller, TheSelectionStaysInView) {
  Hosted h;
  Host(h, 100);
  CSheetScroller* sc = h.scroller;
  const vcore::TRect v = sc->ViewRect();
  auto inView = [&](const vcom::CRect& r) {
    return r.y - sc->ScrollY() >= 0 && r.y - sc->ScrollY() + r.height <= v.h;
  };
  vcom::CRect r;
  ASSERT_TRUE(h.sheet->SelTableRow(kRoot, 60));
  h.sheet->GetTableRowRect(kRoot, 60, r);
  EXPECT_GT(sc->ScrollY(), 0);
  EXPECT_TRUE(inView(r));
  EXPECT_EQ(r.y - sc->ScrollY() + r.height, v.h);  // scrolled just far enough
  ASSERT_TRUE(h.sheet->SelTableCell(kRoot, 2, 1));
  h.sheet->GetTableCellRect(kRoot, 2, 1, r);
  EXPECT_TRUE(inView(r));
  EXPECT_EQ(sc->ScrollY(), r.y);
  ASSERT_TRUE(h.sheet->SelTableCell(kRoot, 90, 4 - 2));
  h.sheet->GetTableCellRect(kRoot, 90, 2, r);
  EXPECT_TRUE(inView(r));
}

TEST(SheetScroller, PagesAndOpenedSubTablesComeIntoView) {
  Hosted h;
  Host(h, 100);
  CSheetScroller* sc = h.scroller;
  TestSheet& s = *h.sheet;
  CTableTreeElem* root = s.T(kRoot);
  const std::int32_t d = root->RowDepth, visible = sc->ViewRect().h;
  ASSERT_TRUE(s.SelTableRow(kRoot, 1));
  ASSERT_TRUE(s.SelNextPage());
  // One visible height (and half a row) below the first row.
  const DWORD page = DWORD((visible + d / 2 + d) / (d + 1));
  EXPECT_EQ(s.SelRowNumber, page);
  EXPECT_EQ(s.T(kRoot)->Status & tsSelection, tsRow);
  ASSERT_TRUE(s.SelTableCell(kRoot, 50, 1));
  ASSERT_TRUE(s.SelPrevPage());
  EXPECT_EQ(s.SelColumnNumber, 1u);
  EXPECT_LT(s.SelRowNumber, 50u);
  EXPECT_GE(s.SelRowNumber, 50u - page - 1);
  ASSERT_TRUE(s.SelTableCell(kRoot, 2, 1));
  ASSERT_TRUE(s.SelPrevPage());  // above the top: the first row
  EXPECT_EQ(s.SelRowNumber, 1u);

  // A sub-table opened while something is selected is scrolled into view.
  s.rows[kSubB] = 40;
  ASSERT_TRUE(s.SelTableRow(kRoot, 1));
  sc->ScrollTo(0, 0);
  s.ExpandTable(kSubB);
  CTableTreeElem* b = s.T(kSubB);
  ASSERT_GT(b->Rect.height, visible);
  EXPECT_EQ(sc->ScrollY(), b->Rect.y);  // taller than the view: its top at the top
}

TEST(SheetScroller, ScrollCommandAndAPressOutsideTheSheet) {
  Hosted h;
  Host(h, 100);
  CSheetScroller* sc = h.scroller;
  vcore::TEvent ev;
  ev.Kind = kScrollToKind;
  ev.Code = cmScrollTo;
  ev.Info = 8;
  ev.Y = 40;
  sc->ReceiveEvent(&ev);
  EXPECT_EQ(ev.Kind, 0u);
  EXPECT_EQ(sc->ScrollX(), 8);
  EXPECT_EQ(sc->ScrollY(), 40);

  // A press on the corner between the bars, outside the sheet, closes the
  // editor when its data pass the check (the data are dropped).
  h.sheet->ShowCellEditor(kRoot, 6, 1);
  ASSERT_NE(h.sheet->CellEditor, nullptr);
  const vcore::TRect v = sc->ViewRect();
  auto press = [&] {
    vcore::TEvent down;
    down.Kind = vcore::evMouseDown;
    down.Code = std::uint32_t(v.w + 4);
    down.Y = v.h + 4;
    down.Info = 1;
    sc->ReceiveEvent(&down);
  };
  h.sheet->checks = false;
  press();
  EXPECT_NE(h.sheet->CellEditor, nullptr);
  h.sheet->checks = true;
  press();
  EXPECT_EQ(h.sheet->CellEditor, nullptr);
  EXPECT_EQ(h.sheet->doneEditors, (std::vector<std::pair<DWORD, DWORD>>{{6, 1}}));
}

TEST(SheetScroller, PaintsTheCornerBetweenTheBars) {
  sheetlib::Init_();
  view::CBackground bg;
  auto* win = new vwin::CWindow;
  win->Init(vcore::TRect{10, 10, 320, 260}, 0, "sheet");
  bg.RegisterFirst(win);
  win->Show();
  {
    Hosted h;
    Host(h, 100);
    win->Register(h.scroller);
    const vgr::TColor border = vgr::MakeRGB(0, 200, 0);
    h.sheet->SetBorderColor(border);
    vtest::WindowImage(win);  // what is pending is painted
    const vcore::TRect v = h.scroller->ViewRect();
    // The scroller's own painting, read before its children paint over it.
    auto paintAndRead = [&](std::int32_t x, std::int32_t y) {
      EXPECT_TRUE(h.scroller->InitGC());
      h.scroller->PaintView();
      h.scroller->DoneGC();
      h.scroller->ConvertToAbs(x, y);
      const QColor c = vtest::WindowImage(win).pixelColor(x - win->Rect.x, y - win->Rect.y);
      return vgr::MakeRGB(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()));
    };
    const std::int32_t mid = vcore::ScrollBarSize / 2;
    ASSERT_NE(vcore::GCArray(4)->PaperColor, border);
    EXPECT_EQ(paintAndRead(v.w + mid, v.h + mid), vcore::GCArray(4)->PaperColor);
    EXPECT_EQ(paintAndRead(v.w - mid, v.h - mid), border);
    // Two bars that both leave the corner: the scroller's own paper shows.
    h.scroller->HBar->State |= view::sfDisabled;
    h.scroller->VBar->State |= view::sfDisabled;
    EXPECT_EQ(paintAndRead(v.w + mid, v.h + mid), border);
  }
  win->Done();
  delete win;
}

}  // namespace
}  // namespace sheetlib_test
