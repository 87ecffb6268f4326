// The environment's progress display (namespace qke_com):
// CIDEBarGraphManager shows the progress of the core's long operations
// (loading, compiling, generating, converting) either as a progress window
// of its own in the background view (mode 1, while the window's State has
// stOwnProgressWindow) or as a bar view laid over the bottom of the main
// window's status area (mode 2). The main window's CreateBarGraphManager
// makes it once and makes it current.
//
// A second BarInit while a display is open re-initialises the open bar
// view when the mode stays 2; otherwise the open display is closed first,
// so no view is ever registered twice. Updates are dropped while the
// window's compiler compiles a nested source text (an included module).
//
// Ownership: the manager owns the open progress window or bar view and
// ends it in BarDone or when it is destroyed; the main window owns the
// manager (through the core's BarGraphManager slot). Threads: the GUI
// thread only. Errors: updates and closing without an open display are
// ignored.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_main/run_window.h"
#include "views/vview.h"

namespace qke_com {

class CcomIDE;

// The two modes of the display.
inline constexpr qk::DWORD kBarModeWindow = 1;
inline constexpr qk::DWORD kBarModeStatus = 2;
// The placement of the bar view: the bottom strip of a higher status bar,
// then moved down and made lower; without a status bar the bottom strip of
// the client area.
inline constexpr std::int32_t kStatusBarStrip = 24;
inline constexpr std::int32_t kBarMoveDown = 2;
inline constexpr std::int32_t kBarShrink = 3;
inline constexpr std::int32_t kClientBarStrip = 20;
// The compiler's state bits that mark a compile under way, and the source
// depth above which the text compiled is a nested one.
inline constexpr qk::DWORD kCompilingFlags = (1u << 3) | (1u << 4);
inline constexpr qk::DWORD kNestedSourceDepth = 1;

class CIDEBarGraphManager : public qk_main::CAbstractBarGraphManager {
 public:
  CIDEBarGraphManager() = default;
  ~CIDEBarGraphManager() override;
  CIDEBarGraphManager(const CIDEBarGraphManager&) = delete;
  CIDEBarGraphManager& operator=(const CIDEBarGraphManager&) = delete;

  void BarInit(qk::DWORD titleHigh, const char* title, qk::DWORD leftHigh, const char* left, qk::DWORD rightHigh,
               const char* right, qk::DWORD maximum) override;
  void BarUpdate(qk::DWORD position) override;
  void BarDone() override;

  // The bar view's rectangle in the main window (mode 2).
  vcore::TRect BarRect() const;

  // IncrementBase (of the base) is the position last shown.
  view::CView* Bar = nullptr;               // the open display, null when none
  CcomIDE* MainWindow = nullptr;            // set by CreateBarGraphManager
  view::CView* PreviousView = nullptr;      // the background's current view when the display opened

 private:
  // Ends the open display (mode of the display, whether to repaint its
  // owner).
  void EndBar(qk::DWORD mode, bool paint);
  qk::DWORD barMode_ = 0;  // the mode the open display was made in
};

}  // namespace qke_com
