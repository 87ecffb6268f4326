// The start-up logo's rectangle (empty until a host sets it) and the logo
// box of the about command (none until a host installs one).
#include "qk_main/logo.h"

namespace qk_main {

vcore::TRect LogoRect{};

namespace {
TLogoBox gLogoBox = nullptr;
}  // namespace

TLogoBox SetLogoBox(TLogoBox box) {
  const TLogoBox previous = gLogoBox;
  gLogoBox = box;
  return previous;
}

void DoLogoBox(view::CView* owner) {
  if (owner != nullptr && gLogoBox != nullptr) gLogoBox(owner);
}

}  // namespace qk_main
