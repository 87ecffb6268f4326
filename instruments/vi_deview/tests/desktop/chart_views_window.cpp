// A program for the desktop tests of the chart views: one window "Chart
// views" holding a time scroll bar, a Y axes pane with three axes and its
// scroller, and a legend pane, over a chart in browse mode. It writes to
// its standard output, one line each and at once: "ready" with the
// places (window coordinates) a test clicks, "command N" for every chart
// command the views give and for every navigation key the window turns
// into one, "visible NAME 0|1" after a legend click, and "first N" (the
// axes pane's first shown axis) after a scroller command. It ends after
// the seconds given as its one argument, or when its window is closed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk/cp1250.h"
#include "vchart/axespane.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/legend.h"
#include "vchart/timescroll.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

using namespace vchart;

constexpr double kJan2024 = 2460310.5;
constexpr std::int64_t kMinute = 60 * 1000;

CChart* TheChart = nullptr;
CLegendPane* TheLegend = nullptr;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Takes the commands of every view.
class CReceiver : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) == 0) return;
    Say("command " + std::to_string(event->Code));
    if (event->Code == kCmdLegendToggled && TheChart != nullptr)
      for (vlist::CListElem* e = TheChart->Series->first; e != nullptr; e = e->next)
        Say(std::string("visible ") + SeriesOf(e)->Name + " " + std::to_string(SeriesOf(e)->Visible));
  }
};

// The axes pane telling where it stands after each scroller command.
class CReportingPane : public CAxesPane {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    const bool fromScroller = (event->Kind & vcore::evAnyCommand) != 0 && event->Data == Scroller;
    CAxesPane::ReceiveEvent(event);
    if (fromScroller) Say("first " + std::to_string(FirstAxis));
  }
};

// The window turns the navigation keys into chart commands.
class CChartWindow : public vwin::CWindow {
 public:
  CReceiver* Receiver = nullptr;
  void PreviewInput(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evKeyboard) == 0) return;
    vcore::TEvent e = *event;
    TranslateNavigationKey(true, false, &e);
    if (e.Kind == vcore::evBroadcast) {
      Receiver->ReceiveEvent(&e);
      StopEvent(event);
    }
  }
  void ReceiveEvent(vcore::TEvent* event) override {
    vwin::CWindow::ReceiveEvent(event);
  }
  void Done() override {
    vwin::CWindow::Done();
    view::Quit(0);
  }
};

void AddAxis(CChart& c, const char* name, double from, double to, double major) {
  auto* a = new CAxis;
  vchtool::SetText(a->Name, name);
  vchtool::SetText(a->Label, name);
  a->RangeFrom = from;
  a->RangeTo = to;
  a->MajorIncrement = major;
  a->MinorIncrement = major / 2;
  a->Decimals = 0;
  c.Axes->Append(a);
}

void AddSeries(CChart& c, const char* name, const char* axis, const char* description, vgr::TColor colour) {
  c.Series->AddSeries(name, axis);
  auto* s = SeriesOf(c.Series->last);
  vchtool::SetText(s->Description, description);
  s->Color = std::int32_t(colour);
}

std::string Place(const char* what, int x, int y) {
  return std::string(" ") + what + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (!view::Init_()) return 1;
  CChart chart;
  TheChart = &chart;
  chart.Init();
  chart.Content |= kContentYAxis | kContentLegend;
  chart.Running = 1;
  chart.BrowseMode = 1;
  chart.TimeAxis.Interval = 60;
  chart.TimeAxis.GridCount = 6;
  chart.TimeAxis.CalcSteps();
  chart.Browse.FirstData.JulianDate = kJan2024;
  chart.Browse.LastData.JulianDate = vchtool::JDAdd(0, kJan2024, 10 * kMinute);
  chart.TimeAxis.Start.JulianDate = vchtool::JDAdd(0, kJan2024, 4 * kMinute);
  chart.TimeAxis.End.JulianDate = vchtool::JDAdd(0, kJan2024, 5 * kMinute);
  AddAxis(chart, "Teplota"_cz, 0, 100, 20);
  AddAxis(chart, "Tlak", -50, 50, 25);
  AddAxis(chart, "Průtok"_cz, 0, 1000, 200);
  AddSeries(chart, "t1", "Teplota"_cz, "Kotel 1", 0x0000C0);
  AddSeries(chart, "p1", "Tlak", "Čerpadlo"_cz, 0xC00000);
  chart.BindSeriesToAxes();

  view::CBackground background;
  CReceiver receiver;
  auto* win = new CChartWindow;
  win->Receiver = &receiver;
  win->Init(view::TRect{40, 40, 480, 320}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Chart views");
  win->Register(&receiver);
  auto* bar = new CTimeScrollBar;
  bar->Init(view::TRect{10, 10, 300, 16}, &chart, &receiver);
  win->Register(bar);
  auto* pane = new CReportingPane;
  const INT total = chart.Axes->MeasureAll(&chart.AxisStyle, 0);
  pane->Init(view::TRect{10, 40, total / 2, 240}, &chart, &receiver);
  win->Register(pane);
  TheLegend = new CLegendPane;
  TheLegend->Init(view::TRect{220, 40, 220, 160}, &receiver, &chart);
  win->Register(TheLegend);
  background.Register(win);
  win->SetWinTitle("Chart views");  // the desktop's name of the window
  bar->SetBrowse(true);
  bar->UpdateThumb();

  // Where a test clicks, in the window's own coordinates.
  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  auto centre = [&](const view::CView& v, const view::TRect& r, const char* what) {
    return Place(what, cx + v.Rect.x + r.x + r.w / 2, cy + v.Rect.y + r.y + r.h / 2);
  };
  std::string ready = "ready";
  ready += centre(*bar, bar->Buttons[7].Rect, "step_on");
  ready += centre(*bar, bar->Buttons[3].Rect, "page_on");
  if (pane->Scroller != nullptr) {
    const view::TRect& s = pane->Scroller->Rect;
    const view::TRect& b = pane->Scroller->Buttons[3].Rect;
    ready += Place("last_axis", cx + pane->Rect.x + s.x + b.x + b.w / 2, cy + pane->Rect.y + s.y + b.y + b.h / 2);
  }
  TheLegend->Legend->BuildEntries();
  TLegendEntry* first = nullptr;
  TheLegend->Legend->Entries.ForEach([&](TLegendEntry& e) {
    if (first == nullptr && e.Kind == kEntrySeries) first = &e;
  });
  if (first != nullptr) ready += Place("check", cx + TheLegend->Rect.x + first->X + 4, cy + TheLegend->Rect.y + first->Y + 4);
  Say(ready);

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  chart.ClearSeries();
  return rc;
}
