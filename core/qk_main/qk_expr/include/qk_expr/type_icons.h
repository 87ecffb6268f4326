// The icon families of data elements by value type: system elements, global
// and local elements, one icon per value type. They are records of the
// system icons (qk_bmp/icons.h), null until those are loaded.
//
// Threads: set once at start-up, read on the GUI thread.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

#include "qk_bmp/icons.h"
