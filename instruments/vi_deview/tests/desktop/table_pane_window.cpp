// A program for the desktop tests of the table pane and the print page
// dialog: one window "Table pane" holding a table pane (a sheet stand-in
// with the scroll bar and the six browse buttons, all enabled) whose
// buttons' commands it writes as "command N". It writes "ready" with the
// middle of each button ("b0" ... "b5", window coordinates). The key P
// opens the print page dialog over a print setup whose first header line
// reads "Strana"; when the dialog ends it writes "page ok" or "page
// cancel" and "header <first header line>". It ends after the seconds
// given as its one argument, or when its window is closed.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vchart/init.h"
#include "vi_dlg/fonts.h"
#include "vi_dlg/printpage.h"
#include "vi_dlg/tablepane.h"
#include "views/vcore.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class CCommandLog : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) != 0) Say("command " + std::to_string(event->Code));
  }
};

vi_dlg::CPrintSetup* TheSetup = nullptr;
vi_dlg::CFontKeeper* TheFonts = nullptr;

class CPaneWindow : public vwin::CWindow {
 public:
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown || vcore::KeyVirtual(event->Code) != 'P') return;
    StopEvent(event);
    Say("dialog");
    const bool ok = vi_dlg::ExecPrintPageDialog(nullptr, true, Rect, *TheSetup, *TheFonts);
    Say(std::string("page ") + (ok ? "ok" : "cancel"));
    Say(std::string("header ") + TheSetup->Header.Parts[0].Lines[0].Text);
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
  vi_dlg::CPrintSetup setup;
  std::strcpy(setup.Header.Parts[0].Lines[0].Text, "Strana");
  vi_dlg::CFontKeeper fonts;
  TheSetup = &setup;
  TheFonts = &fonts;

  view::CBackground background;
  auto* win = new CPaneWindow;
  win->Init(view::TRect{40, 40, 360, 260}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Table pane");
  std::int32_t w = 0, h = 0;
  win->GetClientSize(w, h);
  CCommandLog log;
  log.Init(view::TRect{0, 0, 0, 0});
  win->Register(&log);
  vdata::CDataView sheet;
  sheet.Init(view::TRect{0, 0, 10, 10});
  sheet.Options |= vi_dlg::kEmbeddedDocumentOption;
  sheet.DVFlags |= vi_dlg::kScrollableSheet;
  auto* pane = new vi_dlg::CTablePane;
  pane->Init(view::TRect{0, 0, w, h}, &sheet, &log, true, true);
  pane->SetButtonsState(true);
  win->Register(pane);
  background.Register(win);
  win->SetWinTitle("Table pane");
  win->Select();

  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  std::string ready = "ready";
  for (int i = 0; i < vi_dlg::kTableButtons; ++i) {
    const view::TRect& r = pane->Buttons->Buttons[i].Rect;
    ready += " b" + std::to_string(i) + " " + std::to_string(cx + pane->Buttons->Rect.x + r.x + r.w / 2) + " " +
             std::to_string(cy + pane->Buttons->Rect.y + r.y + r.h / 2);
  }
  Say(ready);

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  return view::Run();
}
