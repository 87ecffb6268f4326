// The frame of vi_queue, the library of the buffer instruments (display, summator, convertor): its
// class names, texts, flags words and class table (answered through the exports of
// vi_frame/frame.h), and the run-once initialiser of its frame module.
// Each class's module fills its maker in the table as it joins the
// library.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_queue {

// Class names.
extern const char (&kwBUFFER_DISPLAY)[15];
extern const char (&kwBUFFER_SUMMATOR)[16];
extern const char (&kwBUFFER_CONVERTOR)[17];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[8];
extern const char (&htBUFFER_DISPLAY)[58];
extern const char (&htBUFFER_OPERATIONS)[71];

// Class flags words.
inline constexpr qk::DWORD kFlagsBufferDisplay = 0x03000000;
inline constexpr qk::DWORD kFlagsBufferSummator = 0x03000000;
inline constexpr qk::DWORD kFlagsBufferConvertor = 0x03000000;
// The word GetInstrumentInfo stores before it compares the names.
inline constexpr qk::DWORD kFlagsStoredFirst = 0x03000000;

inline constexpr qk::DWORD kClassCount = 3;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciBufferDisplay = 0;
inline constexpr qk::DWORD ciBufferSummator = 1;
inline constexpr qk::DWORD ciBufferConvertor = 2;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_queue
