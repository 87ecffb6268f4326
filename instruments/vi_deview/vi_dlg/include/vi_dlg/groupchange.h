// The group change dialog "Změna skupiny": a combo box of the chart's
// data groups ("--NONAME--" for a group without a name), OK and Cancel,
// centred on an anchor rectangle and kept on the screen; and the module
// starts of vi_dlg and vi_dlg_, each run once.
//
// Ownership: the dialog exists only while it runs; the group list is the
// caller's. Threads: GUI thread only. Errors: none; Cancel and the close
// request leave the group number as it was.
#pragma once

#include "qk/types.h"
#include "vchart/groups.h"
#include "views/vview.h"

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

// The dialog's client size at 96 dots per inch, and its window style.
inline constexpr INT kGroupChangeWidth = 280;
inline constexpr INT kGroupChangeHeight = 70;
inline constexpr DWORD kGroupChangeStyle = 2819;

// Modal in owner (the background when null); TRUE after OK with
// groupNumber (one-based) set to the chosen group.
bool ExecGroupChangeDialog(view::CNodeView* owner, DWORD& groupNumber, const view::TRect& anchor,
                           vchart::CGroupList* groups, void* spare = nullptr);

// The dialog's place for an anchor: centred on it, its top at the
// anchor's top, moved left or up to end at the screen's edge.
view::TRect GroupChangePlace(const view::TRect& anchor, INT width, INT height);

// Run once: the framework's and the chart library's modules, then vi_dlg_.
// The module start: the framework's and the core's modules, the chart
// library's, the viewer library's icon module (the hook its library hands
// in when it loads; none until then), then the rest; once.
void Init_();
// The start of the icon module of the viewer library that links this one.
void SetIconModuleStart(void (*start)());

}  // namespace vi_dlg

namespace vi_dlg_ {
// Run once: the graphics layer.
void Init_();
}  // namespace vi_dlg_
