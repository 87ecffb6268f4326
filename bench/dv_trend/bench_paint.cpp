// The trend viewer's painting against plain QPainter work on the same
// picture: a viewer of 800 x 600 in a window, holding a window of
// 1,000,000 samples of four series read from the benchmarks' archive, is
// laid out and painted whole (title, both axes, the time axis, legend,
// grid and curves) and the window's picture taken; QPainter draws the same
// grid, the same texts and the four curves through every sample on an
// image of the same size without antialiasing. Then a one-sample cursor
// step (drawn over the shown picture, the picture taken) against that full
// repaint of the viewer.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dv_trend/trendview.h"
#include "ratio.h"
#include "scene.h"
#include "trend_archive.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace trend_paint_bench {

using dv_trend::CTrendViewer;
using trend_bench::kRecords;

constexpr std::int32_t kW = 800, kH = 600;
constexpr double kRangeTo = 200.0;
constexpr vgr::TColor kCurveColors[4] = {0x0000FF, 0x008000, 0xFF0000, 0x008080};

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

struct TPaintScene {
  view::CBackground Background;
  vwin::CWindow Window;
  CTrendViewer* Viewer = nullptr;
  QImage Theirs{kW, kH, QImage::Format_RGB32};
  QFont Font;
  QPolygon Curve{kRecords};
  bool Right = true;

  TPaintScene() {
    const std::string mask = (trend_bench::Archive() / "TRD*.DBF").string();
    Window.Init(vcore::TRect{0, 0, kW + 16, kH + 40}, 0, "trend");
    Background.Register(&Window);
    Viewer = new CTrendViewer;
    Viewer->Init({0, 0, kW, kH});
    std::strcpy(Viewer->title, "Hladiny");
    Viewer->content = dv_trend::kDefaultContent | dv_trend::ctLegend;
    for (int k = 0; k < 4; ++k) {
      auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
      std::strcpy(s->itemName, trend_bench::kItems[k]);
      std::strcpy(s->label, trend_bench::kItems[k]);
      s->itemType = dv_trend::itNumeric;
      s->rangeTo = kRangeTo;
      s->color = kCurveColors[k];
      Viewer->series.Append(s);
    }
    Window.Register(Viewer);
    Viewer->graphLength = kRecords;
    Viewer->SetFileMask(qk::DWORD(mask.size() - 1), mask.c_str());
    if (Viewer->samplesRead != kRecords) std::abort();
    Viewer->SetCursor(true);
    vgr::TFontInfoEx info;
    vgr::GetFontInfoEx(Viewer->PGContext->Font != nullptr ? Viewer->PGContext->Font : vgr::DefaultFont(), info);
    Font = QFont(QString::fromLatin1(info.FaceName));
    Font.setPixelSize(info.Height < 0 ? -info.Height : std::max(1, info.Height));
    Font.setStyleStrategy(QFont::NoAntialias);
    // The viewer's picture must show its curves.
    const QImage shown = OursFull();
    bool curve = false;
    for (int y = 0; y < shown.height() && !curve; y += 2)
      for (int x = 0; x < shown.width() && !curve; ++x) curve = (shown.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    if (!curve) std::abort();
  }
  ~TPaintScene() { Window.Done(); }

  // Laid out (the polylines built again) and painted whole.
  QImage OursFull() {
    Viewer->NewRect(Viewer->Rect);
    Viewer->InvalidateView();
    return vtest::WindowImage(&Window);
  }

  // One sample to the side, back at the window's ends.
  QImage OursCursorStep() {
    if (Viewer->cursorPos + 1 >= Viewer->samplesRead) Right = false;
    if (Viewer->cursorPos == 0) Right = true;
    if (Right) Viewer->MoveCursorToRight(false);
    else Viewer->MoveCursorToLeft(false);
    return vtest::WindowImage(&Window);
  }

  // The same picture with QPainter's own calls: the background, the
  // graph's paper and frame, the grid, the title, both axes' values, the
  // time axis' stamps, the legend and the curves through every sample.
  void TheirsFull() {
    const CTrendViewer& v = *Viewer;
    const vcore::TRect g = v.graphView->Rect;
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.setFont(Font);
    q.fillRect(0, 0, kW, kH, Q(v.borderColor));
    q.fillRect(g.x, g.y, g.w, g.h, Q(v.PGContext->PaperColor));
    q.setPen(Q(v.PGContext->InkColor));
    q.drawRect(g.x, g.y, g.w - 1, g.h - 1);
    for (qk::DWORD i = 1; i <= v.hGrid; ++i) {
      const int y = g.y + int(i * std::uint32_t(g.h) / (v.hGrid + 1));
      q.drawLine(g.x, y, g.x + g.w - 1, y);
    }
    for (qk::DWORD i = 1; i <= v.vGrid; ++i) {
      const int x = g.x + int(i * std::uint32_t(g.w) / (v.vGrid + 1));
      q.drawLine(x, g.y, x, g.y + g.h - 1);
    }
    q.setPen(Q(v.PGContext->TextColor));
    q.drawText(QRect(0, 0, kW, v.titleRect.height), Qt::AlignCenter, QString::fromLatin1(v.title));
    for (qk::DWORD i = 0; i <= v.hGrid + 1; ++i) {
      const int y = g.y + g.h - int(i * std::uint32_t(g.h) / (v.hGrid + 1));
      const QString value = QString::number(kRangeTo * i / (v.hGrid + 1), 'f', 0);
      q.drawText(QRect(v.leftAxisRect.x, y - 8, v.leftAxisRect.width - 4, 16), Qt::AlignRight | Qt::AlignVCenter, value);
      q.drawText(QRect(v.rightAxisRect.x + 4, y - 8, v.rightAxisRect.width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                 value);
    }
    for (qk::DWORD i = 0; i <= v.vGrid + 1; ++i) {
      const int x = g.x + int(i * std::uint32_t(g.w - 1) / (v.vGrid + 1));
      const dv_trend::TStamp& s = v.stamps[std::min<qk::DWORD>(kRecords - 1, i * (kRecords - 1) / (v.vGrid + 1))];
      q.drawText(QRect(x - 40, v.xAxisRect.y + 4, 80, 16), Qt::AlignCenter,
                 QString::fromStdString(dv_trend::FormatTrendTime(v.timeFormat, s.time)));
      q.drawText(QRect(x - 40, v.xAxisRect.y + 20, 80, 16), Qt::AlignCenter,
                 QString::fromStdString(dv_trend::FormatTrendDate(v.dateFormat, s.date)));
    }
    int row = v.legendRect.y + 20;
    for (int k = 0; k < 4; ++k, row += 16) {
      q.setPen(Q(kCurveColors[k]));
      q.drawLine(v.legendRect.x + 2, row + 8, v.legendRect.x + 14, row + 8);
      q.setPen(Q(v.PGContext->TextColor));
      q.drawText(v.legendRect.x + 18, row + 12, QString::fromLatin1(trend_bench::kItems[k]));
    }
    for (int k = 0; k < 4; ++k) {
      const double* values = v.plots[k].values;
      for (int i = 0; i < kRecords; ++i)
        Curve[i] = QPoint(g.x + int(std::int64_t(i) * (g.w - 1) / (kRecords - 1)),
                          g.y + g.h - 1 - int(values[i] / kRangeTo * (g.h - 1)));
      q.setPen(Q(kCurveColors[k]));
      q.drawPolyline(Curve);
    }
  }
};

TPaintScene& Scene() { return qkbench::SharedScene<TPaintScene>(); }

void OursFull() { qkbench::Keep(Scene().OursFull().constBits()); }
void OursCursorStep() { qkbench::Keep(Scene().OursCursorStep().constBits()); }
void TheirsFull() {
  Scene().TheirsFull();
  qkbench::Keep(Scene().Theirs.constBits());
}

void BM_ViewerFullPaint(benchmark::State& state) {
  Scene();  // made before the timing
  for (auto _ : state) OursFull();
}
BENCHMARK(BM_ViewerFullPaint)->Unit(benchmark::kMillisecond);

void BM_ViewerCursorStep(benchmark::State& state) {
  Scene();  // made before the timing
  for (auto _ : state) OursCursorStep();
}
BENCHMARK(BM_ViewerCursorStep)->Unit(benchmark::kMillisecond);

void BM_QPainterFullPaint(benchmark::State& state) {
  Scene();  // made before the timing
  for (auto _ : state) TheirsFull();
}
BENCHMARK(BM_QPainterFullPaint)->Unit(benchmark::kMillisecond);

QK_RATIO("viewer_paint_vs_qpainter", OursFull, TheirsFull);
QK_RATIO("cursor_step_vs_full_paint", OursCursorStep, OursFull);

}  // namespace trend_paint_bench
