// The icon families of data elements by value type: system elements, global
// and local elements. Each family has one icon per value type; the icon
// library sets the pointers when it loads (null until then).
//
// Threads: set once at start-up, read on the GUI thread.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_bmp {

#define QK_TYPE_ICON_FAMILY(prefix)                                                                       \
  extern vgr::TIcon prefix##Boolean, prefix##ShortCard, prefix##Cardinal, prefix##LongCard, prefix##ShortInt, \
      prefix##Integer, prefix##LongInt, prefix##ShortReal, prefix##Real, prefix##Buffer, prefix##String;
QK_TYPE_ICON_FAMILY(sicSys)
QK_TYPE_ICON_FAMILY(sicGlo)
QK_TYPE_ICON_FAMILY(sicLoc)
#undef QK_TYPE_ICON_FAMILY

}  // namespace qk_bmp
