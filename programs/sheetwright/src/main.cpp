// The spreadsheet editor: one window around the table view, a file to
// open as the first argument, the settings in the registry.
//
//   sheetwright [file]
//
// Exit code 0 after the window closed, 1 when the window system cannot be
// started.
#include <cstdio>
#include <string>

#include "dv_grid/tableview.h"
#include "sheetwright/mainview.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vwin.h"

namespace {

constexpr std::int32_t kRows = 8192, kCols = 256;
// A main window: title, sizeable frame, close, minimise and maximise boxes.
constexpr std::uint32_t kWindowStyle = 0x11F;
constexpr int kExitDone = 0, kExitFailed = 1;

// The first argument without its quotes.
std::string FirstArgument(int argc, char** argv) {
  if (argc < 2) return {};
  std::string a = argv[1];
  if (a.size() >= 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (!view::Init_()) {
    std::fprintf(stderr, "sheetwright: the window system cannot be started\n");
    return kExitFailed;
  }
  vdata::Init_();
  vstock::Init_();
  vdlg::Init_();
  dv_grid::Init_();
  view::CBackground background;
  auto* table = new sheetwright::CMainTableView;
  table->Init(kRows, kCols, vdata::TRect{20, 20, 600, 320});
  vwin::CWindow* window = vdata::GetDataWindow(table, table->SavedRect, kWindowStyle);
  if (window == nullptr) {
    table->Done();
    delete table;
    return kExitFailed;
  }
  bool ended = false;
  table->OnDone = [&] {
    ended = true;
    view::Quit(0);
  };
  background.Register(window);
  if (table->StartFlags & sheetwright::sfStartMinimized) window->Minimize();
  else if (table->StartFlags & sheetwright::sfStartMaximized) window->Maximize();
  window->Show();
  window->Select();
  const std::string file = FirstArgument(argc, argv);
  if (!file.empty()) {
    char err[256] = {};
    if (!table->Open(std::uint32_t(file.size()) - 1, file.c_str(), 255, err))
      std::fprintf(stderr, "sheetwright: %s: %s\n", file.c_str(), err);
  }
  if (!ended) view::Run();
  if (!ended) window->Done();
  delete window;
  background.Done();
  return kExitDone;
}
