// The table view's picture: a 600 x 400 view of mixed numbers, texts that
// run over their neighbours, borders and a marked block, fully repainted
// into an image, against plain QPainter drawing the same texts, grid lines
// and rectangles on an image of the same size without antialiasing; and
// the scroll by one row (the shift and its painted strip) against the full
// repaint of the view in its window.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdio>

#include "dv_grid/tableview.h"
#include "ratio.h"
#include "shown_table.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace dv_grid_table_bench {

constexpr std::int32_t kWidth = 600, kHeight = 400;
constexpr std::int32_t kRows = 200, kCols = 20;
constexpr std::int32_t kColW = 56, kRowH = 17;

// What a cell holds: a number, a text that runs over the next cells, or
// nothing.
bool IsText(std::int32_t r, std::int32_t c) { return c % 5 == 1 && r % 2 == 0; }
bool IsNumber(std::int32_t r, std::int32_t c) { return !IsText(r, c) && (c % 5 == 0 || c % 5 == 3 || (r + c) % 3 == 0); }
double ValueOf(std::int32_t r, std::int32_t c) { return r * 10.5 + c * 0.25; }
const char* kRunText = "a text running over";

struct Data {
  view::CBackground background;
  dv_grid::CTableView* view = nullptr;
  vwin::CWindow* window = nullptr;
  std::uint32_t font = 0;
  QImage ours{kWidth, kHeight, QImage::Format_RGB32};
  QImage theirs{kWidth, kHeight, QImage::Format_RGB32};
  bool down = true;

  Data() {
    const dv_grid_bench::TShownTable shown = dv_grid_bench::ShowTable(background, kWidth, kHeight);
    view = shown.view;
    window = shown.window;
    font = view->PDTA->fontList->PackedFont("Liberation Sans", 9, 0);
    sw_dta::CDataTable& t = *view->PDTA;
    for (std::int32_t r = 0; r < kRows; ++r)
      for (std::int32_t c = 0; c < kCols; ++c) {
        if (!IsText(r, c) && !IsNumber(r, c)) continue;
        t.SeekLayerElem(1, r, c);
        t.GetElem();
        t.item.font = std::uint16_t(font);
        t.item.privateParts |= gr_dta::ppFont;
        if (IsText(r, c)) {
          t.item.type = gr_dta::ctText;
          gr_dta::SetItemText(t.item, kRunText);
        } else {
          t.item.type = gr_dta::ctNumber;
          gr_dta::SetItemReal(t.item, ValueOf(r, c));
        }
        if (r % 4 == 1) {
          t.item.borders.side[dv_grid::bsBottom].width = 1;
          t.item.privateParts |= gr_dta::ppBorders;
        }
        t.PutElem();
      }
    view->SelFrom = {2, 3, 2, 3, 0, 0};
    view->SelTo = {6, 12, 6, 12, 0, 0};
    view->SetSelect(false);
  }
};

Data& D() {
  static Data d;
  return d;
}

void PaintOurs() {
  Data& d = D();
  vgr::InitDeviceGC(&d.ours);
  d.view->PaintView();
  vgr::DoneDeviceGC();
  qkbench::Keep(d.ours.constBits()[0]);
}

// The same picture drawn by hand: paper, grid, each shown cell's text at
// its place (the texts found from the table as the reference would keep
// them), the bottom borders and the block's frame.
void PaintQPainter() {
  Data& d = D();
  static const QFont font = [] {
    QFont f("Liberation Sans");
    f.setPixelSize(12);
    return f;
  }();
  QPainter p(&d.theirs);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.fillRect(0, 0, kWidth, kHeight, Qt::white);
  p.setPen(QColor(192, 192, 192));
  for (std::int32_t x = 0; x < kWidth; x += kColW) p.drawLine(x, 0, x, kHeight - 1);
  for (std::int32_t y = 0; y < kHeight; y += kRowH) p.drawLine(0, y, kWidth - 1, y);
  p.setFont(font);
  p.setPen(Qt::black);
  char text[64];
  for (std::int32_t r = 0; r * kRowH < kHeight; ++r)
    for (std::int32_t c = 0; c * kColW < kWidth; ++c) {
      const QRect cell(c * kColW + 1, r * kRowH + 1, kColW - 1, kRowH - 1);
      if (IsText(r, c)) {
        p.fillRect(cell.adjusted(0, 0, 2 * kColW, 0), Qt::white);
        p.drawText(cell.x() + 2, cell.y(), 3 * kColW, kRowH, Qt::AlignLeft | Qt::AlignTop, kRunText);
      } else if (IsNumber(r, c)) {
        std::snprintf(text, sizeof text, "%.2f", ValueOf(r, c));
        p.fillRect(cell, Qt::white);
        p.drawText(cell.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignTop, text);
      }
      if (r % 4 == 1 && (IsText(r, c) || IsNumber(r, c))) p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    }
  p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  p.setPen(Qt::white);
  p.drawRect(2 * kColW, 3 * kRowH, 5 * kColW - 1, 10 * kRowH - 1);
  p.drawRect(2 * kColW + 1, 3 * kRowH + 1, 5 * kColW - 3, 10 * kRowH - 3);
  p.end();
  qkbench::Keep(d.theirs.constBits()[0]);
}

// One row down (or back up): the view shifts and paints the strip.
void ScrollRow() {
  Data& d = D();
  const std::int32_t row = d.down ? d.view->LogPos.y + d.view->LogSize.y : d.view->LogPos.y - 1;
  d.down = !d.down;
  d.view->SetLogPos(row, 0);
  const QImage img = vtest::WindowImage(d.window);
  qkbench::Keep(img.constBits()[0]);
}

void RepaintFull() {
  Data& d = D();
  d.view->InvalidateView();
  const QImage img = vtest::WindowImage(d.window);
  qkbench::Keep(img.constBits()[0]);
}

QK_RATIO("table_paint_full_vs_qpainter", PaintOurs, PaintQPainter);
QK_RATIO("table_scroll_row_vs_full_repaint", ScrollRow, RepaintFull);

void BM_TablePaint(benchmark::State& state) {
  for (auto _ : state) PaintOurs();
}
BENCHMARK(BM_TablePaint)->Unit(benchmark::kMillisecond);

void BM_TableScrollRow(benchmark::State& state) {
  for (auto _ : state) ScrollRow();
}
BENCHMARK(BM_TableScrollRow)->Unit(benchmark::kMillisecond);

}  // namespace dv_grid_table_bench
