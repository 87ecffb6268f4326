// The spreadsheet editor: one window around the table view with the
// program's icon, a file to open as the first argument, the settings in
// the registry, and the application's hidden window.
//
//   sheetwright [file]
//
// The file is named in UTF-8, as the shell gives it, and opened by its
// code page 1250 name, as the open dialog opens it; a name with a letter
// that code page has not, or a file that does not open, is said on
// standard error and in a box (the table stays a new one).
//
// SIGINT, SIGTERM and SIGHUP close the window as its close box does,
// without the not-saved question: an unsaved table is kept in its recovery
// file first (beside it, else in the user's recovery folder), named on
// standard error; a box or dialog that shows answers its cancel. A display
// that goes away keeps the table the same way and ends the program there.
//
// Exit code 0 after the window closed, 1 when the window system cannot be
// started, 2 when a stop signal or the display's loss found an unsaved
// table that no recovery file could take.
#include <cstdio>
#include <string>

#include "dv_grid/tableview.h"
#include "qk_version/version.h"
#include "dv_grid/texts.h"
#include "sheetwright/mainview.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vstop.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/message.h"
#include "w32/window.h"

namespace {

constexpr std::int32_t kRows = 8192, kCols = 256;
// A main window: title, sizeable frame, close, minimise and maximise boxes.
constexpr std::uint32_t kWindowStyle = 0x11F;
constexpr int kExitDone = 0, kExitFailed = 1, kExitTableLost = 2;
// The program's icon resource, drawn at both window icon sizes.
constexpr std::uint32_t kDefaultIcon = 1;
constexpr std::int32_t kLargeIconSide = 32, kSmallIconSide = 16;
// The interior the window keeps at its least size (the edit line, the
// headers, three rows of cells, the sheet tabs and the scroll bar).
constexpr std::int32_t kLeastSheetHeight = 120;
// The hidden application window: its class and place.
constexpr char16_t kAppClass[] = u"ViewsWinApp";
constexpr int kAppWindowX = -100, kAppWindowY = -100, kAppWindowSide = 99;

// The hidden application window's procedure: its end ends the message loop.
w32::LRESULT AppWindowProc(w32::HWND hwnd, w32::UINT msg, w32::WPARAM wParam, w32::LPARAM lParam) {
  if (msg == w32::WM_DESTROY) {
    w32::PostQuitMessage(0);
    return 0;
  }
  return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The application's hidden window of class "ViewsWinApp" (null when the
// class or the window cannot be made).
w32::HWND MakeAppWindow() {
  w32::WNDCLASSW wc{};
  wc.style = w32::CS_HREDRAW | w32::CS_VREDRAW;
  wc.lpfnWndProc = &AppWindowProc;
  wc.lpszClassName = kAppClass;
  if (w32::RegisterClassW(&wc) == 0) return nullptr;
  return w32::CreateWindowExW(0, kAppClass, nullptr, w32::WS_OVERLAPPED,
                              kAppWindowX, kAppWindowY, kAppWindowSide, kAppWindowSide, nullptr, nullptr, nullptr,
                              nullptr);
}

// The first argument without its quotes.
std::string FirstArgument(int argc, char** argv) {
  if (argc < 2) return {};
  std::string a = argv[1];
  if (a.size() >= 2 && a.front() == '"' && a.back() == '"') a = a.substr(1, a.size() - 2);
  return a;
}

// A stop: the unsaved table is kept in its recovery file, which standard
// error names; false when the table could not be kept.
bool KeepForStop(sheetwright::CMainTableView& table) {
  vcore::RequestTerminateQK();
  std::string kept, error;
  const bool saved = table.KeepForStop(kept, error);
  if (!saved)
    std::fprintf(stderr, "sheetwright: the unsaved table cannot be kept anywhere and is lost: %s\n", error.c_str());
  else if (!kept.empty())
    std::fprintf(stderr, "sheetwright: the unsaved table is kept in %s\n", kept.c_str());
  return saved;
}

// A stop signal, at the top level of the loop (every box, menu and dialog
// that was open has ended as cancelled, the framework's and Qt's, and no
// caller of theirs uses the window any more): the table is kept, and the
// window closes; false when the table could not be kept.
bool StopBySignal(sheetwright::CMainTableView& table, vwin::CWindow& window) {
  const bool saved = KeepForStop(table);
  window.Close();
  return saved;
}

// The file argument in code page 1250; false when a letter of it has none.
bool FileNameCp1250(const std::string& utf8, std::string& cp1250) {
  cp1250 = w32::Utf8ToCp1250(utf8);
  return w32::Cp1250ToUtf8(cp1250) == utf8;
}

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "sheetwright")) return 0;
  if (!view::Init_()) {
    std::fprintf(stderr, "sheetwright: the window system cannot be started\n");
    return kExitFailed;
  }
  vdata::Init_();
  vstock::Init_();
  vdlg::Init_();
  dv_grid::Init_();
  const w32::HWND appWindow = MakeAppWindow();
  view::CBackground background;
  auto* table = new sheetwright::CMainTableView;
  table->Init(kRows, kCols, vdata::TRect{20, 20, 600, 320});
  vwin::CWindow* window = vdata::GetDataWindow(table, table->SavedRect, kWindowStyle);
  if (window == nullptr) {
    table->Done();
    delete table;
    return kExitFailed;
  }
  // Narrowed to its least size the window still shows the edit line, the
  // headers, a few rows of cells, the sheet tabs and the scroll bar.
  window->SetLeastInteriorHeight(kLeastSheetHeight);
  vgr::TIcon largeIcon = vgr::InitResIconSized(nullptr, kDefaultIcon, kLargeIconSide);
  vgr::TIcon smallIcon = vgr::InitResIconSized(nullptr, kDefaultIcon, kSmallIconSide);
  window->SetWinIcon(smallIcon, largeIcon);
  bool ended = false;
  table->OnDone = [&] {
    ended = true;
    view::Quit(0);
  };
  background.Register(window);
  bool tableLost = false;
  view::CStopSignals stops;
  if (!stops.InstallAndWatchAtTopLevel([&] {
        if (!ended && !StopBySignal(*table, *window)) tableLost = true;
      }))
    std::fprintf(stderr, "sheetwright: SIGINT, SIGTERM and SIGHUP cannot be caught\n");
  view::EndProgramOnDisplayLoss([&] {
    std::fprintf(stderr, "sheetwright: the display is gone: the window closes\n");
    return ended || KeepForStop(*table) ? kExitDone : kExitTableLost;
  });
  if (table->StartFlags & sheetwright::sfStartMinimized) window->Minimize();
  else if (table->StartFlags & sheetwright::sfStartMaximized) window->Maximize();
  window->Show();
  window->Select();
  const std::string file = FirstArgument(argc, argv);
  std::string name;
  if (!file.empty() && !FileNameCp1250(file, name)) {
    // Said where the person looks too: the table stays a new one.
    std::fprintf(stderr, "sheetwright: %s: the file name cannot be written in code page 1250\n", file.c_str());
    vdlg::DoMessageBox(table, dv_grid_::_WinTitle, vdata_::_OpenFailed, name.c_str(), vdata_::_NameOutsideCodePage,
                       vdlg::mbOK, vdlg::miStop);
  } else if (!file.empty()) {
    char err[256] = {};
    if (!table->Open(std::uint32_t(name.size()) - 1, name.c_str(), 255, err)) {
      // Why, on standard error and in the box a recent file's failure shows.
      std::fprintf(stderr, "sheetwright: %s: %s\n", file.c_str(), w32::Cp1250ToUtf8(err).c_str());
      vdlg::DoMessageBox(table, dv_grid_::_WinTitle, vdata_::_OpenFailed, name.c_str(), err, vdlg::mbOK,
                         vdlg::miStop);
    }
  }
  if (!ended) view::Run();
  view::EndProgramOnDisplayLoss(nullptr);
  if (!ended) window->Done();
  delete window;
  background.Done();
  vgr::DoneIcon(largeIcon);
  vgr::DoneIcon(smallIcon);
  if (appWindow != nullptr) w32::DestroyWindow(appWindow);
  return tableLost ? kExitTableLost : kExitDone;
}
