// The design-mode preview of the 3D data viewer: the three rows of made-up
// data drawn instead of the series while the application is edited.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {


}  // namespace vi_deview3d
