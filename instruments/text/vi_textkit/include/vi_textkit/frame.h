// The frame of vi_textkit, the library of the text instruments (display, edit line, selection
// list): its class names, texts, flags words and class table (answered through the exports of
// vi_frame/frame.h), and the run-once initialiser of its frame module.
// Each class's module fills its maker in the table as it joins the
// library.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_textkit {

// Class names.
extern const char (&kwSTRING_DISPLAY)[15];
extern const char (&kwSTRING_CONTROL)[15];
extern const char (&kwSTRING_SWITCH)[14];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[8];
extern const char (&htSTRING_DISPLAY)[29];
extern const char (&htSTRING_CONTROL)[46];
extern const char (&htSTRING_SWITCH)[47];

// Class flags words.
inline constexpr qk::DWORD kFlagsStringDisplay = 0x00000401;
inline constexpr qk::DWORD kFlagsStringControl = 0x01000402;
inline constexpr qk::DWORD kFlagsStringSwitch = 0x00000402;

inline constexpr qk::DWORD kClassCount = 3;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciStringDisplay = 0;
inline constexpr qk::DWORD ciStringControl = 1;
inline constexpr qk::DWORD ciStringSwitch = 2;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_textkit
