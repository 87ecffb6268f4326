// The instrument window: set up from the instrument (options, size limits,
// title, bars, icons), the instrument as its interior, and the window's
// close command and state changes turned into the instrument's window
// event procedures.
#include "qk_vinst/instrument_window.h"

#include "qk_main/core.h"
#include "qk_vinst/view_events.h"

namespace qk_vinst {

namespace {

constexpr DWORD kWindowRestoreArguments = 2;

bool HasWindowCloseProcedure(const CInstrument* instrument) {
  return instrument->EventProcedureIds[kEventWindowClose - 1] != kNoEventProcedure;
}

}  // namespace

std::uint32_t WindowStyle(DWORD options) {
  // Moving needs nothing of its own here: a window with a title bar can
  // always be moved.
  std::uint32_t style = 0;
  if (options & woTitleBar) style |= vwin::wsTitle;
  if (options & woFrame) style |= vwin::wsFrame;
  if (options & woCloseBox) style |= vwin::wsSysMenu;
  if (options & woZoom) style |= vwin::wsSizeable;
  if (options & woMinimize) style |= vwin::wsMinBox;
  if (options & woToolWindow) style |= vwin::wsToolWindow;
  return style;
}

CInstrumentWindow::CInstrumentWindow() { Options |= view::ofOwnerInPlace; }

void CInstrumentWindow::Init(CInstrument* instrument) {
  PInstrument = instrument;
  DWORD options = 0;
  if (!instrument->GetWinOptions(options)) options = kDefaultWinOptions;
  const bool fixedSize = (instrument->InstrumentOptions & ioFixedSize) != 0;
  if (fixedSize) options &= ~woZoom;
  if (HasWindowCloseProcedure(instrument))
    options |= woCloseBox;
  else
    options &= ~woCloseBox;
  options |= woTitleBar | woFrame;
  WindowOptions = options;

  if (fixedSize || !instrument->GetMinMaxSize(MinSize, MaxSize)) {
    MinSize = {kWindowMinSide, kWindowMinSide};
    MaxSize = {kWindowMaxSide, kWindowMaxSide};
  }
  char title[kWinTitleHigh + 1] = "";
  if (!instrument->GetWinTitle(kWinTitleHigh, title)) title[0] = '\0';

  auto* menu = static_cast<view::CView*>(instrument->InitWinMenu());
  auto* toolBox = static_cast<view::CView*>(instrument->InitWinToolBox());
  auto* vToolBox = static_cast<view::CView*>(instrument->InitWinVToolBox());
  view::CView* statusBar = instrument->InitWinStatusBar();
  vwin::CWindow::Init(instrument->Rect, WindowStyle(options), title, menu, toolBox, vToolBox, statusBar);
  SetMinMaxSize(MinSize.x, MinSize.y, MaxSize.x, MaxSize.y);
  SetWinIcon(static_cast<vgr::TIcon>(qk_main::PanelIconHandle), static_cast<vgr::TIcon>(qk_main::PanelIconHandleBig));
}

void CInstrumentWindow::CreateInterior() {
  if (Interior) return;
  if (!PInstrument) {
    vwin::CWindow::CreateInterior();
    return;
  }
  RegisterFirst(PInstrument);
  PInstrument->Resize = view::rsFill;
  PInstrument->NewRect(InteriorRect());
  Interior = PInstrument;
}

void CInstrumentWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if ((event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose) {
    // The window never closes by itself: the instrument decides.
    if (PInstrument && HasWindowCloseProcedure(PInstrument)) PInstrument->InvokeEventProcedure(kEventWindowClose, nullptr, true);
    StopEvent(event);
    return;
  }
  vwin::CWindow::ReceiveEvent(event);
  // Commands of the window's bars (menu, tool boxes) go on to the
  // instrument; broadcasts reached it as the window's child already.
  if (PInstrument && event->Kind == vcore::evCommand) PInstrument->ReceiveEvent(event);
}

void CInstrumentWindow::StateChanged(std::uint32_t flags) {
  vwin::CWindow::StateChanged(flags);
  if (!PInstrument) return;
  if (flags & vwin::scMinimized) {
    PInstrument->InvokeEventProcedure(kEventWindowMinimize, nullptr, true);
  } else if (flags & vwin::scMaximized) {
    PInstrument->InvokeEventProcedure(kEventWindowMaximize, nullptr, true);
  } else if (flags & (vwin::scRestoredFromMin | vwin::scRestoredFromMax)) {
    qk_def::TValue args[kWindowRestoreArguments]{};
    qk_def::SetValueBoolean(&args[0], (flags & vwin::scRestoredFromMin) != 0);
    qk_def::SetValueBoolean(&args[1], (flags & vwin::scRestoredFromMax) != 0);
    PInstrument->InvokeEventProcedure(kEventWindowRestore, args, true);
    for (auto& a : args) qk_def::DoneValue(&a);
  }
}

}  // namespace qk_vinst
