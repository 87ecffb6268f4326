// The frame of vi_mux, the library of the multiplexer and demultiplexer: its class names,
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

namespace vi_mux {

// Class names.
extern const char (&kwMULTIPLEXER)[12];
extern const char (&kwDEMULTIPLEXER)[14];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[17];
extern const char (&htMULTIPLEXER)[45];
extern const char (&htDEMULTIPLEXER)[54];

// Class flags words.
inline constexpr qk::DWORD kFlagsMultiplexer = 0x03000000;
inline constexpr qk::DWORD kFlagsDemultiplexer = 0x03000000;
// The word GetInstrumentInfo stores before it compares the names.
inline constexpr qk::DWORD kFlagsStoredFirst = 0x03000000;

inline constexpr qk::DWORD kClassCount = 2;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciMultiplexer = 0;
inline constexpr qk::DWORD ciDemultiplexer = 1;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_mux

extern "C" {
// Releases the six framework icons and makes them again from the images.
void _INIT_DLL();
// Releases the six framework icons.
void _DONE_DLL();
}
