// The start of the table view's picture tests: a table view of the real
// engine in a window of its own, painted offscreen, its cells written with
// a font every machine has, and the view's part of the window picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_grid/tableview.h"
#include "grid_test.h"
#include "views/vdata.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_grid_picture {

using dv_grid::CTableView;

// Justification bits of a cell.
enum : std::uint32_t {
  jLeft = 1u << 1,
  jCenter = 1u << 2,
  jRight = 1u << 3,
  jMiddle = 1u << 5,
  jBottom = 1u << 7,
  jLines = 1u << 9,
  jStacked = 1u << 10,
  jUp = 1u << 11,
  jDown = 1u << 12,
};

class TableWindow : public ::testing::Test {
 protected:
  static constexpr std::int32_t kW = 400, kH = 240;
  // Room of the window for the tool box (its rows wrapped at this width)
  // and the status bar beside the view, and for the scroll bars.
  static constexpr std::int32_t kFriendsH = 168, kBar = vcore::ScrollBarSize;

  void SetUp() override {
    ASSERT_TRUE(gridtest::StartViews("dv_grid_picture"));
    v_ = MakeView();
    ASSERT_NE(v_, nullptr);
    win_ = vdata::GetDataWindow(v_, vcore::TRect{10, 10, kW + 60, kH + 80 + kFriendsH + kBar});
    bg_.RegisterFirst(win_);
    win_->Show();
    // The view's own room holds the picture: nothing of the window lies
    // over it.
    ASSERT_GE(v_->Rect.w, kW);
    ASSERT_GE(v_->Rect.h, kH);
    v_->NewRect({v_->Rect.x, v_->Rect.y, kW, kH});
    font_ = v_->PDTA->fontList->PackedFont("Liberation Sans", 9, 0);
  }
  // The view of the window (the window ends it).
  virtual CTableView* MakeView() {
    auto* v = new CTableView;
    v->Init(8192, 256, vcore::TRect{0, 0, kW, kH});
    return v;
  }
  void TearDown() override {
    win_->Done();
    delete win_;
  }

  // A cell of the shown layer with the test font and a justification.
  gr_dta::TItem& Start(std::int32_t row, std::int32_t col, std::uint8_t type, std::uint32_t justify) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.SeekLayerElem(v_->ActualLayer, row, col);
    t.GetElem();
    t.item.type = type;
    t.item.font = std::uint16_t(font_);
    t.item.privateParts |= gr_dta::ppFont;
    if (justify != 0) {
      t.item.justify = justify;
      t.item.privateParts |= gr_dta::ppJustify;
    }
    return t.item;
  }
  void Put() { ASSERT_TRUE(v_->PDTA->PutElem()); }
  void Text(std::int32_t row, std::int32_t col, const char* text, std::uint32_t justify = jLeft) {
    gr_dta::SetItemText(Start(row, col, gr_dta::ctText, justify), text);
    Put();
  }
  void Number(std::int32_t row, std::int32_t col, double value, std::uint32_t justify = 0) {
    gr_dta::SetItemReal(Start(row, col, gr_dta::ctNumber, justify), value);
    Put();
  }
  void Logical(std::int32_t row, std::int32_t col, bool value, std::uint32_t justify = 0) {
    Start(row, col, gr_dta::ctLogical, justify).value[0] = value ? 1 : 0;
    Put();
  }
  // A border side (bsTop ...) of a cell: width, double line, corner join.
  void Border(std::int32_t row, std::int32_t col, std::uint32_t side, std::int8_t width, bool twice = false,
              bool join = false, std::uint32_t color = 0) {
    sw_dta::CDataTable& t = *v_->PDTA;
    t.SeekLayerElem(v_->ActualLayer, row, col);
    t.GetElem();
    if (t.item.type == gr_dta::ctEmpty) t.item.type = gr_dta::ctFormat;
    gr_dta::TItemBorder& b = t.item.borders.side[side];
    b.width = width;
    b.flags = std::uint8_t((twice ? 1 : 0) | (join ? 4 : 0));
    b.color = color;
    b.style = 0;
    t.item.privateParts |= gr_dta::ppBorders;
    Put();
  }
  // Hides (shows) a column or a row.
  void HideCol(std::int32_t col) { v_->ColSize.SetBit(std::uint32_t(col), sw_dlg::ebHidden); }
  void HideRow(std::int32_t row) { v_->RowSize.SetBit(std::uint32_t(row), sw_dlg::ebHidden); }
  // Locks the first columns and rows as titles.
  void Titles(std::int32_t cols, std::int32_t rows) {
    v_->TitleCol = 0;
    v_->TitleRow = 0;
    v_->TitleCols = cols;
    v_->TitleRows = rows;
    v_->TitleWidth = cols ? v_->ColSize.GetAbsDist(0, std::uint32_t(cols)) : 0;
    v_->TitleHeight = rows ? v_->RowSize.GetAbsDist(0, std::uint32_t(rows)) : 0;
    v_->NewLogPos({cols, rows});
    Resize();
  }
  // The logical size anew after a change of sizes or titles.
  void Resize() { v_->NewRect({v_->Rect.x, v_->Rect.y, v_->Rect.w, v_->Rect.h}); }
  // Both grids shown or hidden, in a colour.
  void Grids(bool shown, std::uint32_t color = 0xC0C0C0) {
    v_->HGrid.shown = v_->VGrid.shown = shown ? 1 : 0;
    v_->HGrid.color = v_->VGrid.color = color;
    v_->HGridWidth = v_->VGridWidth = shown ? 1 : 0;
  }

  // Paints the view whole now and gives its part of the window picture.
  QImage Picture() {
    v_->InvalidateView();
    return Grab();
  }
  // The picture as it stands (what the window shows after pending paints).
  QImage Grab() {
    const QImage all = vtest::WindowImage(win_);
    std::int32_t x = 0, y = 0;
    v_->ConvertToAbs(x, y);
    return all.copy(x - win_->Rect.x, y - win_->Rect.y, v_->Rect.w, v_->Rect.h).convertToFormat(QImage::Format_RGB32);
  }
  static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

  view::CBackground bg_;
  CTableView* v_ = nullptr;
  vwin::CWindow* win_ = nullptr;
  std::uint32_t font_ = 0;
};

}  // namespace dv_grid_picture
