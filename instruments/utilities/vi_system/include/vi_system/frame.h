// The frame of vi_system, the library of the keyboard, file and text scanner instruments: its class
// names, texts, flags words and class table (answered through the exports of vi_frame/frame.h), and
// the run-once initialiser of its frame module. Each class's module fills its maker in the table as
// it joins the library.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_system {

// Class names.
extern const char (&kwKEYBOARD)[9];
extern const char (&kwFILE)[5];
extern const char (&kwTEXT_SCANNER)[13];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[8];
extern const char (&htKEYBOARD)[49];
extern const char (&htFILE)[25];
extern const char (&htTEXT_SCANNER)[64];

// Class flags words.
inline constexpr qk::DWORD kFlagsKeyboard = 0x0105020A;
inline constexpr qk::DWORD kFlagsFile = 0x03050040;
inline constexpr qk::DWORD kFlagsTextScanner = 0x02050044;

inline constexpr qk::DWORD kClassCount = 3;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciKeyboard = 0;
inline constexpr qk::DWORD ciFile = 1;
inline constexpr qk::DWORD ciTextScanner = 2;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_system
