// The frame of vi_xyplot, the library of the XY recorder: its class names,
// texts, flags words and class table (answered through the exports of
// vi_frame/frame.h), and the run-once initialiser of its frame module.
// Each class's module fills its maker in the table as it joins the
// library.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_xyplot {

// Class names.
extern const char (&kwCRT)[4];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[14];
extern const char (&htCRT)[52];

// Class flags words.
inline constexpr qk::DWORD kFlagsCrt = 0x02010101;

inline constexpr qk::DWORD kClassCount = 1;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciCrt = 0;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_xyplot
