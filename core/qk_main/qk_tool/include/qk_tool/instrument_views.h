// Instruments seen as views: the view that holds an instrument (its own,
// or the window it is shown in) and back, the stock graphics contexts,
// positions converted between nested instruments and the screen, and the
// smallest sizes an instrument must have to be shown in a normal or a
// tool window.
//
// Threads: the GUI thread. Errors: none; null and false answer the cases
// without a view or without room.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace view {
class CView;
}
namespace vgr {
struct TGContext;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_tool {

struct TSize {
  qk::INT Width = 0;
  qk::INT Height = 0;
};

// The minimum sizes before Init: outer 128 x 32, inner 100 x 24.
inline constexpr TSize kDefaultMinOuterSize{128, 32};
inline constexpr TSize kDefaultMinInnerSize{100, 24};

// Computes the minimum sizes of normal and tool windows from the
// platform's window metrics.
void Init();
// Back to the defaults (the module's state before Init).
void ResetMinWindowSizes();

// The stock graphics context of an index (0 to 35), the default context
// above.
vgr::TGContext* GetPQKGContext(std::uint32_t index);
// The framework's predefined context of a kind (the one its controls of
// that kind paint with, 24 the tabs'), the default context above 35.
vgr::TGContext* GetPCWGContext(std::uint32_t index);

// The view an instrument is shown by: null for null or for a view that is
// not an instrument; the window that holds it when the instrument runs in
// its own window; else the instrument itself.
view::CView* GetViewFromInstr(qk_vinst::CInstrument* instrument);
// The instrument of a view: null for null; the instrument an instrument
// window shows; else the view itself when it is an instrument.
qk_vinst::CInstrument* GetInstrFromView(view::CView* view);

// Position conversion: the offsets of the instrument's coordinates against
// the screen (against its window with windowRelative) are added to (ToAbs)
// or taken from (ToRel) x and y; true when an offset is not 0.
bool IConvertToAbs(qk_vinst::CInstrument* instrument, bool windowRelative, qk::INT& x, qk::INT& y);
bool IConvertToRel(qk_vinst::CInstrument* instrument, bool windowRelative, qk::INT& x, qk::INT& y);
// A position in fromOwner's coordinates made one in toOwner's: false and
// no change when both are the same; without toOwner the absolute position.
// The second step runs only when the first moved the position; true only
// when both did.
bool IConvertPositionFromVOwnerToVOwner(qk_vinst::CInstrument* fromOwner, qk_vinst::CInstrument* toOwner,
                                        qk::INT& x, qk::INT& y);

// The outer size of the smallest normal (tool) window.
void GetMinWindowSize(bool toolWindow, TSize& size);
// The client size of the smallest window of the kind.
void GetMinClientSize(bool toolWindow, TSize& size);
// True when the instrument is at least as wide and high as the client
// area of the smallest window of the kind.
bool CheckMinWindowSize(bool toolWindow, qk_vinst::CInstrument* instrument);

}  // namespace qk_tool
