// The start-up logo's rectangle (empty until a host sets it).
#include "qk_main/logo.h"

namespace qk_main {

vcore::TRect LogoRect{};

}  // namespace qk_main
