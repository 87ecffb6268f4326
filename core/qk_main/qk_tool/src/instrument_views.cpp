// The view that shows an instrument and the minimum window sizes.
#include "qk_tool/instrument_views.h"

#include <algorithm>

#include "qk_vinst/instrument.h"
#include "views/vview.h"

namespace qk_tool {

view::CView* GetViewFromInstr(qk_vinst::CInstrument* instrument) {
  if (!instrument || !(instrument->Options & view::ofInstrument)) return nullptr;
  view::CView* window = instrument->Owner;
  if ((instrument->StateFlags & qk_vinst::sfInWindow) && window && (window->Options & view::ofOwnerInPlace))
    return window;
  return instrument;
}

void GetMinWindowSize(bool toolWindow, TSize& size) {
  if (toolWindow) {
    // A tool window around a client area of 2 x 2: its fixed frame and its
    // small caption.
    size.Width = kToolClientSide + 2 * kDialogFrame;
    size.Height = kToolClientSide + 2 * kDialogFrame + kToolCaptionHeight;
  } else {
    size.Width = std::max(kMinTrackWidth, kMinWidth);
    size.Height = std::max(kMinTrackHeight, kMinHeight);
  }
}

void GetMinClientSize(bool toolWindow, TSize& size) {
  if (toolWindow) {
    TSize outer;
    GetMinWindowSize(true, outer);
    size.Width = outer.Width - 2 * kDialogFrame;
    size.Height = outer.Height - 2 * kDialogFrame - kToolCaptionHeight;
  } else {
    size.Width = std::max(kMinTrackWidth - 2 * kSizingFrame, kMinWidth - 2 * kDialogFrame);
    size.Height = std::max(kMinTrackHeight - 2 * kSizingFrame - kCaptionHeight,
                           kMinHeight - 2 * kDialogFrame - kCaptionHeight);
  }
}

bool CheckMinWindowSize(bool toolWindow, qk_vinst::CInstrument* instrument) {
  if (!instrument) return false;
  TSize minimum;
  GetMinClientSize(toolWindow, minimum);
  return instrument->Rect.w >= minimum.Width && instrument->Rect.h >= minimum.Height;
}

}  // namespace qk_tool
