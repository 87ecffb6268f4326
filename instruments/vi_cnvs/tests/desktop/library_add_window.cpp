// A program for the desktop tests of the library dialogs: the window
// "Přidat obrázek do knihovny" on a new drawing of 30 x 20, with the libraries of
// the folder given as its second argument (written as the browsers'
// "Paths" first) and the current directory set to that folder. It writes
// to its standard output, one line each and at once (places are frame
// coordinates of the window named): "ready" with the new-library tool,
// the tool bar's bottom left corner, the replace button, the name edit,
// OK, the library list's top left corner and the note edit's left edge
// of the window once it shows; "new" with the file edit, the title edit, "Vytvořit" and
// Cancel when the new-library dialog shows; "replace" with the first two
// thumbnails, OK and Cancel when the replace dialog shows its thumbnails;
// "libraries N" with the count of the window's library list, "name TEXT"
// and "replace on|off" whenever they change; "result N" when the window
// ends. It ends after the seconds given as its first argument, or with
// the window.
#include <unistd.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawlib/add_window.h"
#include "drawlib/dialogs.h"
#include "library_program.h"
#include "qk_main/core.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/file.h"

namespace {

using library_program::Say;

// " what x y": the point dx, dy of v in the frame coordinates of window.
std::string Place(const char* what, view::CView* v, vwin::CWindow* window, int dx, int dy) {
  return library_program::Place(what, v, window->Rect.x, window->Rect.y, dx, dy);
}
std::string Middle(const char* what, view::CView* v, vwin::CWindow* window) {
  return Place(what, v, window, v->Rect.w / 2, v->Rect.h / 2);
}

// The push button of a command among the window's views (their own
// buttons are not public).
vcont::CButton* ButtonOf(view::CNodeView* node, std::uint32_t command) {
  for (view::CView* c : node->Children()) {
    if (auto* b = dynamic_cast<vcont::CButton*>(c); b && b->Command == command) return b;
    if (auto* n = dynamic_cast<view::CNodeView*>(c))
      if (vcont::CButton* b = ButtonOf(n, command)) return b;
  }
  return nullptr;
}

template <class Box>
Box* Shown(view::CBackground& bg) {
  for (view::CView* c : bg.Children())
    if (auto* box = dynamic_cast<Box*>(c); box && box->IsShown()) return box;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const std::string libraries = argc > 2 ? argv[2] : "";
  if (!library_program::Start(libraries)) return 1;
  if (!libraries.empty()) w32::SetCurrentDirectoryA(libraries.c_str());
  view::CBackground background;
  qk_main::PBackground = &background;

  bool ready = false, toldNew = false, toldReplace = false;
  std::string name, replace;
  std::int32_t count = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* w = Shown<drawlib::CAddToLibraryWindow>(background);
    if (w == nullptr) return;
    if (!ready) {
      ready = true;
      std::string line = "ready";
      if (auto* tools = dynamic_cast<vtool::CToolBox*>(w->ToolBox)) {
        if (vtool::CToolButton* t = tools->FindTool(drawlib::cmNewLibrary)) line += Middle("newlib", t, w);
        line += Place("toolsbottom", tools, w, 0, tools->Rect.h);
      }
      line += Middle("replacebutton", &w->ReplaceButton, w) + Middle("nameedit", &w->NameEdit, w) +
              Middle("ok", &w->OkButton, w) + Place("librarytop", &w->LibraryCombo, w, 0, 0) +
              Place("noteleft", &w->NoteEdit, w, 0, w->NoteEdit.Rect.h / 2);
      Say(line);
    }
    if (w->LibraryCombo.Count() != count) Say("libraries " + std::to_string(count = w->LibraryCombo.Count()));
    if (w->NameEdit.Text() != name) Say("name " + w32::Cp1250ToUtf8((name = w->NameEdit.Text()).c_str()));
    const std::string on = w->ReplaceButton.Checked() ? "on" : "off";
    if (on != replace) Say("replace " + (replace = on));
    if (auto* d = Shown<drawlib::CNewLibraryDialog>(background); d && !toldNew) {
      toldNew = true;
      vcont::CButton* create = ButtonOf(d, drawlib::cmCreateLibrary);
      vcont::CButton* cancel = ButtonOf(d, vcore::cmCancel);
      if (create && cancel)
        Say("new" + Middle("file", &d->FileEdit, d) + Middle("title", &d->TitleEdit, d) +
            Middle("create", create, d) + Middle("cancel", cancel, d));
    } else if (!d) {
      toldNew = false;
    }
    auto* r = Shown<drawlib::CReplaceItemDialog>(background);
    if (r && !toldReplace && r->Thumbnails && r->Thumbnails->Thumbnails()) {
      vcore::TRect first, second;
      drawlib::CLibraryThumbnailView* v = r->Thumbnails->Thumbnails();
      vcont::CButton* ok = ButtonOf(r, vcore::cmOK);
      vcont::CButton* cancel = ButtonOf(r, vcore::cmCancel);
      if ((v->PrepareState() & qk_pal::psPrepared) && v->GetRectOfElem(0, first) && v->GetRectOfElem(1, second) &&
          ok && cancel) {
        toldReplace = true;
        Say("replace" + Place("thumb1", v, r, first.x + first.w / 2, first.y + first.h / 2) +
            Place("thumb2", v, r, second.x + second.w / 2, second.y + second.h / 2) + Middle("ok", ok, r) +
            Middle("cancel", cancel, r));
      }
    } else if (!r) {
      toldReplace = false;
    }
  });
  poll.start(50);

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  auto* drawing = new vi_cnvso::CDrawingView;
  drawing->Width = 30;
  drawing->Height = 20;
  const std::uint32_t result = drawlib::RunAddToLibrary(&background, vcore::TRect{40, 40, 0, 0}, drawing, nullptr, nullptr);
  Say("result " + std::to_string(result));
  qk_main::PBackground = nullptr;
  return 0;
}
