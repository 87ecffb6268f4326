// A program for the desktop tests of the outline widget: one window
// "Outline" holding a pane with a tree of a plant (three first-level items,
// the first with twenty children). It writes to its standard output, one
// line each and at once: "ready" with the places (window coordinates) a
// test clicks, "current TEXT" when the current item changes, "rows N" when
// the rows change, "top N" when the top row moves; the key G opens the
// group change dialog over three groups and "group N ok" or "group N
// cancel" tells how it ended ("dialog" as it opens); the keys W and C open
// the series tree's line-width and colour pop-ups beside the window
// ("popup" once its run has begun) and "width N answer A" or "colour 0xRRGGBB answer
// A" tells how it ended. It ends after the seconds given as its one
// argument, or when its window is closed.
#include <unistd.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk/cp1250.h"
#include "vchart/groups.h"
#include "vchtool/chtool.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/outline.h"
#include "vi_deviewdl/seriestree.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class CReportingView : public CPaneOutlineView {
 public:
  void OnSelectionChanged() override {
    if (CurrentItem != nullptr) Say("current " + CurrentItem->Text);
  }
  void OnViewChanged() override { Say("rows " + std::to_string(GetRowCount())); }
  void OnTopRowChanged() override {
    CPaneOutlineView::OnTopRowChanged();
    Say("top " + std::to_string(TopRow));
  }
};

class CReportingPane : public COutlinePane {
 public:
  void CreateParts() override {
    if (View == nullptr) {
      View = new CReportingView;
      View->Init(view::TRect{0, 0, Rect.w, Rect.h});
      Register(View);
      View->Show();
    }
    COutlinePane::CreateParts();
  }
};

vchart::CGroupList* TheGroups = nullptr;
vwin::CWindow* TheWindow = nullptr;

class COutlineWindow : public vwin::CWindow {
 public:
  // The keys G, W and C, before the tree sees them.
  void PreviewInput(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown) return;
    const DWORD vk = vcore::KeyVirtual(event->Code);
    if (vk == 'W' || vk == 'C') {
      StopEvent(event);
      const view::TRect at{Rect.x + Rect.w + 20, Rect.y + 20, 0, 0};
      // Told from the pop-up's own loop: it holds the mouse by then.
      QTimer::singleShot(0, [] { Say("popup"); });
      if (vk == 'W') {
        INT width = 2;
        const DWORD answer = PickLineWidth(view::PBackground, at, width);
        Say("width " + std::to_string(width) + " answer " + std::to_string(answer));
      } else {
        std::int32_t colour = 0x123456;
        const DWORD answer = PickColor(view::PBackground, at, colour);
        char line[64];
        std::snprintf(line, sizeof line, "colour 0x%06X answer %u", unsigned(colour), unsigned(answer));
        Say(line);
      }
      return;
    }
    if (vk != 'G') return;
    StopEvent(event);
    Say("dialog");
    DWORD number = 1;
    const bool ok = vi_dlg::ExecGroupChangeDialog(nullptr, number, Rect, TheGroups);
    Say("group " + std::to_string(number) + (ok ? " ok" : " cancel"));
  }
  void Done() override {
    vwin::CWindow::Done();
    view::Quit(0);
  }
};

COutlineItem* Add(COutlineItemList& list, const std::string& text) {
  auto* item = new COutlineItem;
  item->SetText(text.c_str());
  list.Append(item);
  return item;
}

std::string Place(const char* what, int x, int y) {
  return std::string(" ") + what + " " + std::to_string(x) + " " + std::to_string(y);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  if (!view::Init_()) return 1;
  InitOutlineIcons();
  vchart::CGroupList groups;
  for (const char* name : {"kotle", "", "Čerpadla"_cz}) {
    auto* g = new vchart::CDataGroup;
    vchtool::SetText(g->Name, name);
    groups.Append(g);
  }
  TheGroups = &groups;
  COutlineItemList root;
  COutlineItem* plant = Add(root, "Kotelna");
  for (int i = 1; i <= 20; ++i) Add(plant->EnsureChildren(), "Kotel " + std::to_string(i));
  Add(root, "Čerpadla"_cz);
  Add(root, "Průtok"_cz);

  view::CBackground background;
  auto* win = new COutlineWindow;
  TheWindow = win;
  win->Init(view::TRect{40, 40, 300, 260}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Outline");
  std::int32_t w = 0, h = 0;
  win->GetClientSize(w, h);
  auto* pane = new CReportingPane;
  pane->Init(view::TRect{0, 0, w, h});
  win->Register(pane);
  background.Register(win);
  win->SetWinTitle("Outline");
  pane->View->SetRoot(&root);
  pane->View->Select();

  std::int32_t cx = 0, cy = 0;
  win->GetClientOffset(cx, cy);
  COutlineView& v = *pane->View;
  const INT mid = v.TopMargin + v.RowHeight / 2;
  std::string ready = "ready";
  ready += Place("box", cx + kOutlineLeft + kOutlineBox / 2, cy + mid);
  // The label of row 1 once the first item is expanded (one level in).
  ready += Place("row1", cx + kOutlineLeft + kOutlineIndent + kOutlineLabelX + 24, cy + mid + v.RowHeight);
  Say(ready);

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  root.Clear();
  DoneOutlineIcons();
  return rc;
}
