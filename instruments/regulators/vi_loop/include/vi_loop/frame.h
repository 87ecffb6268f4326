// The frame of vi_loop, the library of the regulators (PID, two-state and step): its class names,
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

namespace vi_loop {

// Class names.
extern const char (&kwPID_REGULATOR)[14];
extern const char (&kwBOOLEAN_REGULATOR)[18];
extern const char (&kwSTEP_REGULATOR)[15];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[11];
extern const char (&htPID_REGULATOR)[50];
extern const char (&htBOOLEAN_REGULATOR)[64];
extern const char (&htSTEP_REGULATOR)[66];

// Class flags words.
inline constexpr qk::DWORD kFlagsPidRegulator = 0x02000102;
inline constexpr qk::DWORD kFlagsBooleanRegulator = 0x02000202;
inline constexpr qk::DWORD kFlagsStepRegulator = 0x02000202;

inline constexpr qk::DWORD kClassCount = 3;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciPidRegulator = 0;
inline constexpr qk::DWORD ciBooleanRegulator = 1;
inline constexpr qk::DWORD ciStepRegulator = 2;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_loop
