// A program for the desktop tests of the data viewer's settings sheets:
// one window "Viewer settings" over a chart whose title reads "Kotelna".
// The key T opens the table mode's sheet (appearance, groups, title,
// print page), the key S the chart's nine-page sheet. Once the sheet
// runs it writes "sheet" with the places (the dialog's window coordinates)
// of the title tab ("tab"), the title's first line ("line1") and the OK
// and Cancel buttons; when it ends "settings ok" or "settings cancel" and
// "title <the chart's first title line>". It ends after the seconds given
// as its one argument, or when its window is closed.
#include <unistd.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vchart/init.h"
#include "vchtool/chtool.h"
#include "vi_deview/chartwindow.h"
#include "vi_deview/settingstab.h"
#include "vi_deviewdl/chart.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {



void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

view::CBackground* TheBackground = nullptr;
CDataViewerChart* TheChart = nullptr;

// A point of a view (its own coordinates) in the window that holds it.
std::string PlaceIn(view::CView* v, std::int32_t x, std::int32_t y, const char* name) {
  view::CView* c = v;
  for (; c != nullptr && dynamic_cast<vwin::CWindow*>(c) == nullptr; c = c->Owner) {
    std::int32_t ox = 0, oy = 0;
    c->GetClientOffset(ox, oy);
    x += c->Rect.x + ox;
    y += c->Rect.y + oy;
  }
  if (c != nullptr) {
    std::int32_t ox = 0, oy = 0;
    c->GetClientOffset(ox, oy);
    x += ox;
    y += oy;
  }
  return std::string(" ") + name + " " + std::to_string(x) + " " + std::to_string(y);
}
std::string Middle(view::CView* v, const char* name) { return PlaceIn(v, v->Rect.w / 2, v->Rect.h / 2, name); }

// The places of the open sheet, told from inside its modal run.
template <class TSheet>
void TellPlaces(std::int32_t titleTab) {
  for (view::CView* v : TheBackground->Children()) {
    auto* box = dynamic_cast<vtab::CTabDialogBox*>(v);
    auto* sheet = box != nullptr ? dynamic_cast<TSheet*>(box->Tab) : nullptr;
    if (sheet == nullptr) continue;
    const view::TRect tab = sheet->TabRect(titleTab);
    Say("sheet" + PlaceIn(sheet, tab.x + tab.w / 2, tab.y + tab.h / 2, "tab") + Middle(&sheet->Title.Line1, "line1") +
        Middle(&box->OK, "ok") + Middle(&box->Cancel, "cancel"));
    return;
  }
  Say("no sheet");
}

class CSettingsWindow : public vwin::CWindow {
 public:
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown) return;
    const DWORD vk = vcore::KeyVirtual(event->Code);
    if (vk != 'T' && vk != 'S') return;
    StopEvent(event);
    const bool table = vk == 'T';
    TheChart->ViewMode = table ? 1 : 0;
    TheChart->ToolContent = table ? vi_deview::kTableSettingsMask : vi_deview::kChartSettingsMask;
    bool ok = false;
    if (table) {
      QTimer::singleShot(0, [] { TellPlaces<vi_deview::CTableSettingsTab>(vi_deview::ttTitle - 1); });
      ok = vi_deview::ExecTableSettingsDialog(nullptr, TheChart, nullptr, Rect);
    } else {
      QTimer::singleShot(0, [] { TellPlaces<vi_deview::CSettingsTab>(vi_deview::stTitle - 1); });
      ok = vi_deview::ExecSettingsDialog(nullptr, TheChart, nullptr, Rect);
    }
    Say(std::string("settings ") + (ok ? "ok" : "cancel"));
    Say(std::string("title ") + TheChart->Title.Text);
  }
  void Done() override {
    vwin::CWindow::Done();
    view::Quit(0);
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (!view::Init_()) return 1;
  vchart::Init_();
  CDataViewerChart chart;
  chart.ResetLists();
  vchtool::SetText(chart.Title.Text, "Kotelna");
  for (const char* name : {"kotle", "pece"}) {
    auto* g = new vchart::CDataGroup;
    vchtool::SetText(g->Name, name);
    chart.Groups->Append(g);
  }
  chart.ActiveGroup = 1;
  TheChart = &chart;

  view::CBackground background;
  TheBackground = &background;
  auto* win = new CSettingsWindow;
  win->Init(view::TRect{40, 40, 300, 160}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Viewer settings");
  // A view inside the window to hold the keyboard.
  view::CView body;
  body.Init(view::TRect{0, 0, 100, 40});
  win->Register(&body);
  background.Register(win);
  win->SetWinTitle("Viewer settings");
  win->Select();
  body.Select();
  Say("ready");

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  chart.Done();
  return rc;
}
