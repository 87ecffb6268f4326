// The layout editor's grid view painting the whole default work area
// (1024 x 768) with grid points at step 5 and four guide lines, against
// QPainter drawing the same points and the same dotted lines into the
// same image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include "qke_lay/layout_editor.h"
#include "ratio.h"
#include "views/vgr.h"
#include "views/view.h"

namespace layout_grid_bench {

using view::TRect;

constexpr int kWidth = 1024, kHeight = 768;

struct TBench {
  QImage image{kWidth, kHeight, QImage::Format_RGB32};
  qke_lay::TLayoutSettings settings;
  qke_lay::CGridView grid;
  TBench() {
    view::Init_();
    settings.Flags |= 1u << qke_lay::lfShowGrid;  // points (bit 2) and guide lines (bit 4) are on already
    settings.AddLine(new qke_lay::CGuideLine(true, true, 100));
    settings.AddLine(new qke_lay::CGuideLine(true, true, 400));
    settings.AddLine(new qke_lay::CGuideLine(true, false, 200));
    settings.AddLine(new qke_lay::CGuideLine(true, false, 700));
    grid.Init(TRect{0, 0, kWidth, kHeight});
    grid.Settings = &settings;
    image.fill(Qt::gray);
  }
};

TBench& Bench() {
  static TBench b;
  return b;
}

void Ours() {
  TBench& b = Bench();
  vgr::InitDeviceGC(&b.image);
  b.grid.PaintArea(TRect{-1, -1, kWidth + 2, kHeight + 2});
  vgr::DoneDeviceGC();
}

// The colour form of the settings is Windows' (red in the low byte).
QColor ColorOf(vgr::TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

void Theirs() {
  TBench& b = Bench();
  QPainter p(&b.image);
  p.setPen(QPen(ColorOf(b.settings.GridColor), 0));
  for (int y = 0; y <= kHeight; y += b.settings.GridStepY)
    for (int x = 0; x <= kWidth; x += b.settings.GridStepX) p.drawPoint(x, y);
  QPen dotted(ColorOf(b.settings.GuideColor), 0, Qt::DotLine);
  p.setPen(dotted);
  for (qke_lay::CGuideLine* line : b.settings.Lines()) {
    if (line->Position < 0) continue;
    if (line->Horizontal) p.drawLine(0, line->Position, kWidth - 1, line->Position);
    else p.drawLine(line->Position, 0, line->Position, kHeight - 1);
  }
}

QK_RATIO("layout_grid_paint_vs_qpainter", Ours, Theirs);

}  // namespace layout_grid_bench
