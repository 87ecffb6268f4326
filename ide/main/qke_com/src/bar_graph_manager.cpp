// The environment's progress display: a progress window of its own or a
// bar over the status area, opened, moved and closed for the core's long
// operations.
#include "qke_com/bar_graph_manager.h"

#include "qk_comp/compiler.h"
#include "qk_main/core.h"
#include "qk_serv/busy.h"
#include "qk_tool/bar_graph.h"
#include "qke_com/com_ide.h"
#include "qke_com/small_views.h"
#include "views/vwin.h"

namespace qke_com {

using qk::DWORD;

CIDEBarGraphManager::~CIDEBarGraphManager() {
  if (Bar != nullptr) EndBar(barMode_, false);
}

vcore::TRect CIDEBarGraphManager::BarRect() const {
  vcore::TRect r{};
  if (MainWindow == nullptr) return r;
  if (MainWindow->StatusBar != nullptr) {
    r = MainWindow->StatusBar->Rect;
    if (r.h > kStatusBarStrip) {
      r.y += r.h - kStatusBarStrip;
      r.h = kStatusBarStrip;
    }
    r.y += kBarMoveDown;
    r.h -= kBarShrink;
    return r;
  }
  r = MainWindow->InteriorRect();
  r.y += r.h - kClientBarStrip;
  r.h = kClientBarStrip;
  return r;
}

void CIDEBarGraphManager::BarInit(DWORD titleHigh, const char* title, DWORD leftHigh, const char* left,
                                  DWORD rightHigh, const char* right, DWORD maximum) {
  const DWORD previousMode = BarMode;
  const bool ownWindow = MainWindow != nullptr && (MainWindow->State & stOwnProgressWindow) != 0;
  SetBarMode(ownWindow ? kBarModeWindow : kBarModeStatus);
  const bool wasOpen = Bar != nullptr;
  // A progress window is made anew every time; a bar view is used again
  // while the mode stays.
  const bool newBar = !wasOpen || BarMode != previousMode || barMode_ != BarMode || BarMode == kBarModeWindow;
  // A display that cannot be used again goes before the new one comes, so
  // that no view is registered twice; the view to select afterwards stays
  // the one from before the first display.
  if (newBar && wasOpen) EndBar(barMode_, true);
  IncrementBase = 0;
  view::CNodeView* background = qk_main::PBackground;
  if (!wasOpen) PreviousView = background != nullptr ? background->Current : nullptr;
  if (BarMode == kBarModeWindow) {
    auto* window = new qk_tool::CBarGraph;
    window->Init(titleHigh, title, leftHigh, left, rightHigh, right, maximum);
    if (background != nullptr) background->RegisterFirst(window);
    window->Select();
    window->Show();
    window->Paint();
    Bar = window;
  } else {
    if (MainWindow == nullptr) return;
    auto* view = newBar ? new qke_view::CIDEBarView : static_cast<qke_view::CIDEBarView*>(Bar);
    view->Init(BarRect(), maximum);
    view->position = 0;
    if (view->Owner == nullptr) MainWindow->RegisterFirst(view);
    view->Show();
    view->Paint();
    Bar = view;
  }
  barMode_ = BarMode;
  if (MainWindow != nullptr) MainWindow->Paint();
}

void CIDEBarGraphManager::BarUpdate(DWORD position) {
  if (Bar == nullptr) return;
  // An included module's compile (a nested source text) shows nothing.
  if (MainWindow != nullptr && MainWindow->Compiler != nullptr) {
    const qk_comp::CCompiler* compiler = MainWindow->Compiler;
    if ((compiler->Flags & kCompilingFlags) != 0 && compiler->SourceDepth() > kNestedSourceDepth) return;
  }
  IncrementBase = position;
  if (barMode_ == kBarModeWindow) static_cast<qk_tool::CBarGraph*>(Bar)->Update(position);
  else static_cast<qke_view::CIDEBarView*>(Bar)->SetNewPos(position);
  qk_serv::UpdateBusyInfo();
}

void CIDEBarGraphManager::BarDone() {
  if (Bar == nullptr) return;
  EndBar(barMode_, true);
  if (PreviousView != nullptr) PreviousView->Select();
  PreviousView = nullptr;
}

void CIDEBarGraphManager::EndBar(DWORD mode, bool paint) {
  view::CView* bar = Bar;
  Bar = nullptr;
  if (mode == kBarModeWindow) {
    bar->Done();
    delete bar;
    return;
  }
  view::CNodeView* owner = bar->Owner;
  bar->Hide();
  if (paint && owner != nullptr) owner->Paint();
  if (owner != nullptr) owner->Forget(bar);
  bar->Done();
  delete bar;
}

// --- The main window's part ---------------------------------------------------------------

void CcomIDE::CreateBarGraphManager() {
  if (BarGraphManager != nullptr) return;
  auto* manager = new CIDEBarGraphManager;
  manager->MainWindow = this;
  BarGraphManager = manager;
}

}  // namespace qke_com
