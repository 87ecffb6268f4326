// The font references of a viewer's chart model.
#include "vi_dlg/fonts.h"

namespace vi_dlg {

// Hands the font reference to the keeper, which gives it back in Release. A null font leaves the
// field unchanged.
void CFontKeeper::Take(vgr::HFONT& field, vgr::HFONT font) {
  if (font == nullptr) return;
  field = font;
  fonts_.push_back(font);
}

void CFontKeeper::ShareInto(CFontKeeper& other) const {
  for (vgr::HFONT f : fonts_) {
    vgr::TFontInfoEx info;
    if (!vgr::GetFontInfoEx(f, info)) continue;
    // Asks for the font again, so that each keeper holds and releases a reference of its own.
    if (vgr::HFONT again = vgr::GetFontEx(info); again != nullptr) other.fonts_.push_back(again);
  }
}

void CFontKeeper::MoveInto(CFontKeeper& other) {
  // Moving into itself would end in the clear below and lose the references unreleased.
  if (&other == this) return;
  other.fonts_.insert(other.fonts_.end(), fonts_.begin(), fonts_.end());
  fonts_.clear();
}

void CFontKeeper::Release() {
  for (vgr::HFONT f : fonts_) vgr::ReleaseFont(f);
  fonts_.clear();
}

}  // namespace vi_dlg
