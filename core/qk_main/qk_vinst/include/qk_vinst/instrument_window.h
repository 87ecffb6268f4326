// The instrument window: the framework window in which an instrument runs
// when its section says `window`. The instrument fills the window's client
// area (what the bars leave); the window's close command, minimise,
// maximise and restore reach the instrument's window event procedures, and
// the window does not close by itself (an instrument without OnWindowClose
// has no close box, and the command does nothing).
//
// Window options (the instrument's GetWinOptions): bit 0 close box, bit 1
// move, bit 2 resizing (zoom), bit 3 maximise box, bit 4 minimise box,
// bit 5 tool window, bit 8 title bar, bit 9 frame.
//
// Ownership: the window does not own its instrument (the compiler's
// administrator does) nor the bars the instrument made. Threads: GUI
// thread only.
#pragma once

#include "qk_vinst/instrument.h"
#include "views/vwin.h"

namespace qk_vinst {

inline constexpr DWORD woCloseBox = 1u << 0;
inline constexpr DWORD woTitleBar = 1u << 8;
inline constexpr DWORD woFrame = 1u << 9;
// The options of an instrument that gives none.
inline constexpr DWORD kDefaultWinOptions = kAllWinOptions;
// Size limits of a fixed-size class, or of one that gives none.
inline constexpr INT kWindowMinSide = 1;
inline constexpr INT kWindowMaxSide = 8192;

class CInstrumentWindow : public vwin::CWindow {
 public:
  // Marks the window as shown in an instrument's place.
  CInstrumentWindow();

  CInstrument* PInstrument = nullptr;
  // What Init worked out from the instrument.
  DWORD WindowOptions = 0;
  TPoint MinSize;
  TPoint MaxSize;
  // The view filling the client area (the instrument's, or the window's own).
  view::CView* Interior = nullptr;

  // The window on the instrument's rectangle with the instrument's
  // options, size limits, title and bars; the instrument becomes its
  // interior.
  void Init(CInstrument* instrument);
  // The close command calls OnWindowClose (when the instrument has one) and
  // is stopped; then the window's own handling; command events go on to
  // the instrument.
  void ReceiveEvent(vcore::TEvent* event) override;
  void CreateInterior() override;
  // Minimise, maximise and restore call the instrument's procedures.
  void StateChanged(std::uint32_t flags) override;
};

// The framework window style for window options.
std::uint32_t WindowStyle(DWORD options);

}  // namespace qk_vinst
