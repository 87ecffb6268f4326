// What the viewer's dialogs share in laying out their controls: the
// 96-dots-per-inch design scaled to the display, trimmed texts, labels
// tied to their controls and views kept for deleting.
//
// Threads: GUI thread. Errors: none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace dv_trend::dlg {

inline constexpr std::int32_t kEditH = 22, kButtonH = 24;

// A rectangle of the design scaled to the display.
inline vcore::TRect Design(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  vcom::CRect r;
  r.Init(x, y, w, h);
  r.ScaleToDisplay();
  return {r.x, r.y, r.width, r.height};
}

// The text without leading and trailing blanks and tabs.
inline std::string Trimmed(const std::string& text) {
  const std::size_t a = text.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = text.find_last_not_of(" \t");
  return text.substr(a, b - a + 1);
}

// Whether the file name part of a path has an extension.
inline bool NameHasExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

template <class T>
T* Own(std::vector<view::CView*>& owned, T* v) {
  owned.push_back(v);
  return v;
}

// Deletes the views kept, the last made first.
inline void DeleteOwned(std::vector<view::CView*>& owned) {
  for (auto v = owned.rbegin(); v != owned.rend(); ++v) delete *v;
  owned.clear();
}

// A text's own size at a point (pixels, already scaled): its width and
// line height in the controls' font.
inline vcore::TRect TextRect(std::int32_t x, std::int32_t y, const char* text) {
  const vgr::TGContext* gc = vcore::GCArray(view::gckDefault);
  vgr::HFONT font = gc != nullptr && gc->Font != nullptr ? gc->Font : vgr::DefaultFont();
  const std::string t = text != nullptr ? text : "";
  const std::int32_t w = t.empty() ? 0 : vgr::GetTextW(font, std::uint32_t(t.size() - 1), t.c_str());
  return {x, y, w + 2, vgr::GetTextD(font) + 2};
}

// A label at (x, y) of the design, as large as its text, tied to its
// control.
inline void AddLabel(view::CNodeView& to, std::vector<view::CView*>& owned, std::int32_t x, std::int32_t y,
                     const char* text, view::CView* control) {
  auto* label = Own(owned, new vcont::CSelectableText);
  const vcore::TRect at = Design(x, y, 0, 0);
  vcore::TRect r = TextRect(at.x, at.y, text);
  // A label that would reach into its control on the same line is cut.
  if (control != nullptr && control->Rect.x > r.x && control->Rect.y < r.y + r.h &&
      r.y < control->Rect.y + control->Rect.h)
    r.w = std::min(r.w, control->Rect.x - r.x - 1);
  label->Init(r, text, control);
  to.Register(label);
}

}  // namespace dv_trend::dlg
