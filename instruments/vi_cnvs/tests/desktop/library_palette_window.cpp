// A program for the desktop tests of the library browser: the window
// "Paleta obrázků" on the libraries of the folder given as its second
// argument (written as the browsers' "Paths" first). It writes to its
// standard output, one line each and at once: "ready" with the places
// (frame coordinates of the window) a test clicks, the smaller and the
// larger zoom tool and the first thumbnail, once the scan is complete and
// the thumbnails are drawn; "size N" when the thumbnails' size changes;
// "current TITLE" when another library is shown; "closed" when the
// window tells its owner that it closes. It ends after the seconds given
// as its first argument, or once the window is closed.
#include <unistd.h>

#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drawlib/browser.h"
#include "library_program.h"
#include "qk_main/core.h"
#include "views/vtool.h"
#include "views/vwin.h"
#include "w32/codepage.h"

namespace {

using library_program::Say;

drawlib::CLibraryPaletteWindow* TheWindow = nullptr;

class COwner : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override {
    if (!event || event->Kind != drawlib::kCommandKind || event->Code != drawlib::cmPaletteClosed) return;
    Say("closed");
    QTimer::singleShot(0, [] {
      drawlib::CloseLibraryPalette(TheWindow);
      TheWindow = nullptr;
      view::Quit(0);
    });
  }
};

std::string Place(const char* what, view::CView* v, int dx, int dy) {
  return library_program::Place(what, v, TheWindow->Rect.x, TheWindow->Rect.y, dx, dy);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const std::string libraries = argc > 2 ? argv[2] : "";
  if (!library_program::Start(libraries)) return 1;
  view::CBackground background;
  qk_main::PBackground = &background;
  COwner owner;
  TheWindow = drawlib::OpenLibraryPalette(&owner, nullptr);
  background.Register(TheWindow);
  TheWindow->Show();

  bool ready = false;
  qk::DWORD size = drawlib::kStartSize;
  const drawlib::CLibrary* current = nullptr;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!TheWindow) return;
    drawlib::CLibraryBrowser& b = TheWindow->Browser;
    qk_pal::CThumbnailView* v = b.Thumbnails ? b.Thumbnails->View() : nullptr;
    if (b.Current != current && b.Current) Say(std::string("current ") + w32::Cp1250ToUtf8(b.Current->Title));
    current = b.Current;
    if (b.SizeIndex != size) Say("size " + std::to_string(drawlib::kThumbnailSizes[b.SizeIndex]));
    size = b.SizeIndex;
    if (ready || !(b.State & drawlib::bsScanComplete) || !v || !(v->PrepareState() & qk_pal::psPrepared)) return;
    ready = true;
    vcore::TRect r;
    std::string line = "ready";
    for (auto [name, command] : {std::pair{"smaller", drawlib::cmZoomOut}, std::pair{"larger", drawlib::cmZoomIn}})
      if (vtool::CToolButton* t = b.Tools->FindTool(command)) line += Place(name, t, t->Rect.w / 2, t->Rect.h / 2);
    if (v->GetRectOfElem(0, r)) line += Place("thumb", v, r.x + r.w / 2, r.y + r.h / 2);
    Say(line);
  });
  poll.start(50);

  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  qk_main::PBackground = nullptr;
  return rc;
}
