// The frame of vi_arith, the library of the integrators: its class names,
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

namespace vi_arith {

// Class names.
extern const char (&kwINTEGRATOR)[11];
extern const char (&kwTIME_INTEGRATOR)[16];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[12];
extern const char (&htINTEGRATOR)[69];
extern const char (&htTIME_INTEGRATOR)[54];

// Class flags words.
inline constexpr qk::DWORD kFlagsIntegrator = 0x03040000;
inline constexpr qk::DWORD kFlagsTimeIntegrator = 0x03040000;
// The word GetInstrumentInfo stores before it compares the names.
inline constexpr qk::DWORD kFlagsStoredFirst = 0x03040000;

inline constexpr qk::DWORD kClassCount = 2;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciIntegrator = 0;
inline constexpr qk::DWORD ciTimeIntegrator = 1;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

}  // namespace vi_arith
