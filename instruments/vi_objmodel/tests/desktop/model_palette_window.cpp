// A program for the desktop test of the model palette: the page that
// vi_objmodel makes for gl_model (the library's file its third argument,
// loaded as the instrument manager loads it) in a window "Modely" of its
// own, on the folder given as its second argument (written to the user's
// settings first). It writes to its standard output, one line each and at
// once: "ready" with the places (frame coordinates of the window) a test
// clicks, the folder button, the smaller and the larger size button, once
// the thumbnails are drawn; "size N" when the thumbnails' size changes;
// "files N" when another folder is listed; "closed" once it has ended the
// page (which keeps its settings) after SIGTERM. It ends after the seconds
// given as its first argument, or after "closed".
#include <unistd.h>

#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_library.h"
#include "utilkit/regscan.h"
#include "vi_mod/palette.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vtool.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace {

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::atomic<bool> gStop{false};

std::string Place(const char* what, view::CView* v, const vwin::CWindow& win) {
  std::int32_t x = v->Rect.w / 2, y = v->Rect.h / 2;
  v->ConvertToAbs(x, y);
  return std::string(" ") + what + " " + std::to_string(x - win.Rect.x) + " " + std::to_string(y - win.Rect.y);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const std::string folder = argc > 2 ? argv[2] : "";
  if (!view::Init_()) return 1;
  {
    vscan::CRegScannerA reg;
    const std::string key = vcore::GetRegistryIniPath(0);
    if (reg.Create(0, "", qk::DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER) &&
        reg.CreateSection(14, "UserPreferences"))
      reg.SetKeyStr(10, "glModelPath", qk::DWORD(folder.size()), folder.c_str());
    reg.Done();
  }
  const std::string library = argc > 3 ? argv[3] : "vi_objmodel.so";
  w32::HMODULE module = w32::LoadLibraryA(library.c_str());
  auto make = module != nullptr ? reinterpret_cast<qk_serv::TLibMakeInstrumentPalette>(
                                      w32::GetProcAddress(module, qk_serv::kExportMakeInstrumentPalette))
                                : nullptr;
  if (make == nullptr) {
    Say("no library " + library);
    return 2;
  }
  view::CBackground background;
  vwin::CWindow win;
  std::int32_t ww = 320, wh = 300;
  vcore::AdjustWindowSize(ww, wh, true, false, false);
  win.Init(vcore::TRect{20, 20, ww, wh}, vwin::wsTitle | vwin::wsFrame, "Modely");
  background.Register(&win);
  auto* page = static_cast<vi_mod::CModelPalette*>(make(7, "gl_model", 0, 0, 320, 300));
  if (page == nullptr) return 3;
  win.Register(page);
  page->NewRect(vcore::TRect{0, 0, 320, 300});
  win.Show();

  bool ready = false;
  qk::DWORD size = page->ThumbSizeIndex;
  qk::DWORD files = 0xFFFFFFFF;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (page == nullptr) return;
    if (gStop) {
      win.Forget(page);
      page->DonePalette();
      page = nullptr;
      Say("closed");
      view::Quit(0);
      return;
    }
    qk_pal::CThumbnailView* v = page->Container != nullptr ? page->Container->View() : nullptr;
    if (page->ThumbSizeIndex != size) Say("size " + std::to_string(vi_mod::kThumbSizes[page->ThumbSizeIndex]));
    size = page->ThumbSizeIndex;
    if (v != nullptr && v->GetElemCount() != files) Say("files " + std::to_string(v->GetElemCount()));
    if (v != nullptr) files = v->GetElemCount();
    if (ready || v == nullptr || !(v->PrepareState() & qk_pal::psPrepared)) return;
    ready = true;
    std::string line = "ready";
    const std::pair<const char*, std::uint32_t> tools[] = {{"folder", vi_mod::cmChooseFolder},
                                                           {"smaller", vi_mod::cmSmallerThumbnails},
                                                           {"larger", vi_mod::cmLargerThumbnails}};
    for (const auto& [name, command] : tools)
      if (vtool::CToolButton* t = page->ToolBox->FindTool(command)) line += Place(name, t, win);
    Say(line);
  });
  poll.start(50);

  std::signal(SIGTERM, [](int) { gStop = true; });
  std::signal(SIGALRM, [](int) { std::_Exit(0); });
  ::alarm(unsigned(seconds));
  const int rc = view::Run();
  win.Done();
  return rc;
}
