// What the table dialogs' panes share to lay out their parts: frames and
// what lies inside them, controls at their natural size, commands.
#pragma once

#include <cstdint>

#include "dv_grid/sw_dlg.h"

namespace sw_dlg::layout {

// A frame's title line: the controls of a frame start below it.
inline constexpr std::int32_t kTitleLine = 14;
inline constexpr std::int32_t kInset = 5;

// A titled (or untitled) frame; the pane registers it after what lies on
// it, so that those stay in front.
inline vcont::CButtonGroup* MakeFrame(vcont::CButtonGroup* frame, std::int32_t x, std::int32_t y, std::int32_t w,
                                      std::int32_t h, const char* title) {
  frame->Init(Scaled(x, y, w, h), title ? title : "");
  return frame;
}

// A view inside a frame of 96-dpi rectangle (x, y, w, h): kInset from its
// sides, kInset below half its title line, kInset above its bottom.
inline vcore::TRect InsideFrame(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const std::int32_t top = kTitleLine / 2 + kInset;
  return Scaled(x + kInset, y + top, w - 2 * kInset, h - top - kInset);
}

// A view made at its natural size moved to a scaled place.
inline void PlaceNatural(view::CView* v, std::int32_t x, std::int32_t y) {
  const vcore::TRect at = Scaled(x, y, 0, 1);
  v->Rect.x = at.x;
  v->Rect.y = at.y;
}

// A control enabled (selectable) or disabled (skipped by the focus keys).
inline void SetEnabled(view::CView* v, bool on) {
  v->SetDisable(!on);
  if (on) v->Options |= view::ofSelectable;
  else v->Options &= ~view::ofSelectable;
  v->InvalidateView();
}

inline bool IsCommand(const vcore::TEvent* e) { return e && (e->Kind & vcore::evAnyCommand) != 0; }

}  // namespace sw_dlg::layout
