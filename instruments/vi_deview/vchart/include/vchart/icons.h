// The icon buttons of the chart views: the icons the library embeds (the
// Y axes scroller's four and the time scroll bar's eight, one set for each
// orientation of a chart), their loading in a normal and a grey form, and
// the painting of one icon button, raised or pressed.
//
// Ownership: the icons loaded belong to the caller, who frees them with
// FreeChartIcons. Threads: GUI thread only. Errors: a missing icon is left
// null and paints nothing.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vchart {

using qk::DWORD;
using qk::INT;

// Resource numbers of the first icon of each set: the scroller's first,
// previous, next and last axis; the scroll bar's beginning, jump back,
// page back, step back, step on, page on, jump on and end.
inline constexpr DWORD kAxesIconsHorizontal = 3801;
inline constexpr DWORD kAxesIconsVertical = 3805;
inline constexpr DWORD kTimeIconsHorizontal = 3811;
inline constexpr DWORD kTimeIconsVertical = 3821;
inline constexpr INT kAxesIconCount = 4;
inline constexpr INT kTimeIconCount = 8;
// The side of an icon the buttons centre.
inline constexpr INT kButtonIconSide = 10;

// normal[k] and gray[k] from icon first + k of the library, k < count.
void LoadChartIcons(DWORD first, INT count, vgr::TIcon* normal, vgr::TIcon* gray);
void FreeChartIcons(INT count, vgr::TIcon* normal, vgr::TIcon* gray);

// One icon button of a view: its state, its place in the view and the
// command it gives (a held button of the time scroll bar gives Repeat).
struct TIconButton {
  bool Pressed = false;
  bool Enabled = false;
  view::TRect Rect;
  DWORD Command = 0;
  DWORD Repeat = 0;
};

// Paints a button raised (context 31, border kind 4) or pressed (context
// 32, kind 5, the icon one pixel further right and down), with the normal
// icon when it is enabled, else the grey one, centred as a 10-pixel one.
// Paints into the view's open context.
void PaintIconButton(view::CView& view, const TIconButton& button, vgr::TIcon normal, vgr::TIcon gray);
// Sets the pressed flag and, when it changed, repaints the button now.
void SetIconButtonPressed(view::CView& view, TIconButton& button, bool on, vgr::TIcon normal, vgr::TIcon gray);

}  // namespace vchart
