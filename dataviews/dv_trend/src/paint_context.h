// What the viewer's painting modules share: the context kept over a paint
// and a text placed by a justification.
//
// Threads: GUI thread. Errors: none.
#pragma once

#include <cstdint>
#include <string>

#include "views/vgr.h"

namespace dv_trend {

// The current context's settings come back when a paint ends: the viewer's
// and the sheet's contexts are their own, and their colours are the
// document's.
class CKeepContext {
 public:
  CKeepContext() : gc_(vgr::GetPGraphicsContext()), saved_(*gc_) {}
  ~CKeepContext() { *gc_ = saved_; }
  CKeepContext(const CKeepContext&) = delete;
  CKeepContext& operator=(const CKeepContext&) = delete;

 private:
  vgr::TGContext* gc_;
  vgr::TGContext saved_;
};

// A text at (x, y) placed by the justification (nothing for an empty one).
inline void PlaceText(std::int32_t x, std::int32_t y, std::uint32_t justify, const std::string& text) {
  if (text.empty()) return;
  vgr::SetGCTextJustify(justify);
  vgr::OutTextXY(x, y, std::uint32_t(text.size() - 1), text.c_str());
}

}  // namespace dv_trend
