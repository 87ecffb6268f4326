// The start-up logo's rectangle (empty until a host sets it) and the logo
// box of the about command.
#include "qk_main/logo.h"

#include "qk_logo/logo.h"

namespace qk_main {

vcore::TRect LogoRect{};

void DoLogoBox(view::CView* owner) {
  if (owner != nullptr) qk_logo::DoLogoBox(owner, 0, "", 0, "");
}

}  // namespace qk_main
