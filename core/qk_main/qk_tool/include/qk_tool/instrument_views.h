// Instruments seen as views: the view that holds an instrument (its own,
// or the window it is shown in) and the smallest sizes an instrument must
// have to be shown in a normal or a tool window.
//
// Threads: the GUI thread. Errors: none; null and false answer the cases
// without a view or without room.
#pragma once

#include "qk/types.h"

namespace view {
class CView;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_tool {

// Window frame sizes of the host (pixels). The size of a window's border
// parts is the platform's; these are the sizes the system's windows are
// drawn with.
inline constexpr qk::INT kMinTrackWidth = 112;   // smallest outer size a window can be dragged to
inline constexpr qk::INT kMinTrackHeight = 27;
inline constexpr qk::INT kMinWidth = 112;        // smallest outer size of a window
inline constexpr qk::INT kMinHeight = 27;
inline constexpr qk::INT kSizingFrame = 4;       // a sizeable window's border
inline constexpr qk::INT kDialogFrame = 3;       // a fixed window's border
inline constexpr qk::INT kCaptionHeight = 19;
inline constexpr qk::INT kToolCaptionHeight = 15;
// The client area a tool window is measured for.
inline constexpr qk::INT kToolClientSide = 2;

struct TSize {
  qk::INT Width = 0;
  qk::INT Height = 0;
};

// The view an instrument is shown by: null for null or for a view that is
// not an instrument; the window that holds it when the instrument runs in
// its own window; else the instrument itself.
view::CView* GetViewFromInstr(qk_vinst::CInstrument* instrument);

// The outer size of the smallest normal (tool) window.
void GetMinWindowSize(bool toolWindow, TSize& size);
// The client size of the smallest window of the kind.
void GetMinClientSize(bool toolWindow, TSize& size);
// True when the instrument is at least as wide and high as the client
// area of the smallest window of the kind.
bool CheckMinWindowSize(bool toolWindow, qk_vinst::CInstrument* instrument);

}  // namespace qk_tool
