// The frame of vi_comhost, the library of the ActiveX container: its class names,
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

namespace vi_comhost {

// Class names.
extern const char (&kwACTIVE_X)[9];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[18];
extern const char (&htACTIVE_X)[52];

// Class flags words.
inline constexpr qk::DWORD kFlagsActiveX = 0x03000000;

inline constexpr qk::DWORD kClassCount = 1;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciActiveX = 0;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_comhost
