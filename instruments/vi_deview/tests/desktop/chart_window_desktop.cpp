// A program for the desktop tests of the chart window: one window "Chart
// window" holding a chart window (tool box, panel, legend) over eight
// series of a synthetic signal in browse mode, its history reaching an
// hour before the buffered samples. It writes to its standard output, one
// line each and at once: "ready line X Y" (the cursor line at the plot's
// middle, window coordinates), "cursor P sample S" whenever the cursor's
// pixel has changed since the last line (seen at the next pointer move;
// S is 1 when P is the pixel of a buffered sample), and "request N" for
// every history request with the pending command N. It ends after the
// seconds given as its one argument, or when its window is closed.
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vchart/chart.h"
#include "vchart/init.h"
#include "vchart/window.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

using namespace vchart;

constexpr double kJan2024 = 2460310.5;
constexpr std::int64_t kSecond = 1000;
constexpr int kSeries = 8;
constexpr int kSamples = 50;

CChart* TheChart = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

bool OnSample(INT p) {
  for (vlist::CListElem* e = TheChart->Series->first; e != nullptr; e = e->next) {
    const CSeries* s = SeriesOf(e);
    for (INT i = 0; i <= s->LastIndex; ++i)
      if (s->At(i).X == p) return true;
  }
  return false;
}

class CLoggingWindow : public CChartWindow {
 public:
  INT RequestData() override {
    Say("request " + std::to_string(Chart->LastBrowseCommand));
    return kBrowseNeedsData;
  }
};

class CTop : public vwin::CWindow {
 public:
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evMouseMove || TheChart == nullptr) return;
    const INT p = TheChart->Browse.CursorPixel;
    if (p == logged_) return;
    logged_ = p;
    Say("cursor " + std::to_string(p) + " sample " + (OnSample(p) ? "1" : "0"));
  }
  void Done() override {
    vwin::CWindow::Done();
    view::Quit(0);
  }
  INT logged_ = -1000;
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (!view::Init_()) return 1;
  vchart::Init_();
  CChart chart;
  TheChart = &chart;
  chart.Init();
  chart.Content = kContentTitle | kContentLegend | kContentToolBar | kContentScrollBar | kContentXAxis |
                  kContentYAxis | kContentGrid;
  chart.TimeAxis.Interval = 60;
  chart.TimeAxis.GridCount = 6;
  chart.MainAxis->RangeFrom = 0;
  chart.MainAxis->RangeTo = 100;
  chart.MainAxis->MajorIncrement = 20;
  for (int k = 0; k < kSeries; ++k) chart.Series->AddSeries(("s" + std::to_string(k)).c_str(), "");
  chart.BindSeriesToAxes();
  int k = 0;
  for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next, ++k)
    SeriesOf(e)->Color = 0x0000C0 + k * 0x151500;
  chart.Start();

  view::CBackground background;
  auto* top = new CTop;
  top->Init(view::TRect{40, 40, 640, 440}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Chart window");
  std::int32_t cw = 0, ch = 0;
  top->GetClientSize(cw, ch);
  auto* win = new CLoggingWindow;
  win->Init(view::TRect{0, 0, cw, ch}, &chart);
  win->Resize = view::rsFill;
  chart.Owner = win;
  top->Register(win);
  background.Register(top);
  top->SetWinTitle("Chart window");
  chart.TimeAxis.SetStart(kJan2024);
  chart.SetBufferSize(600);
  for (int t = 0; t < kSamples; ++t) {
    k = 0;
    for (vlist::CListElem* e = chart.Series->first; e != nullptr; e = e->next, ++k)
      SeriesOf(e)->AppendValue(vchtool::JDAdd(0, kJan2024, t * kSecond), 50 + 40 * std::sin(0.2 * t + k));
  }
  chart.Browse.FirstData.JulianDate = vchtool::JDAdd(0, kJan2024, -3600 * kSecond);
  chart.Browse.LastData.JulianDate = vchtool::JDAdd(0, kJan2024, (kSamples - 1) * kSecond);
  win->SetCursorShown(true);
  chart.SetCursor(vchtool::JDAdd(0, kJan2024, 20 * kSecond));
  win->Select();
  win->InvalidateView();

  std::int32_t cx = 0, cy = 0;
  top->GetClientOffset(cx, cy);
  CPlotArea* area = win->Panel->PlotArea;
  INT ax = 0, ay = 0;
  area->ConvertToAbs(ax, ay);
  INT tx = 0, ty = 0;
  top->ConvertToAbs(tx, ty);
  Say("ready line " + std::to_string(cx + ax - tx + area->CursorLine()) + " " +
      std::to_string(cy + ay - ty + area->Rect.h / 2));

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  chart.ClearSeries();
  return rc;
}
