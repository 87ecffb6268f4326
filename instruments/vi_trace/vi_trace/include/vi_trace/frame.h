// The frame of vi_trace, the trend library: its class names, texts, flags
// words and class table (answered through the exports of vi_frame/frame.h)
// and the run-once initialiser of its frame module.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_trace {

using qk::DWORD;

// Class names.
extern const char (&kwTREND)[6];
extern const char (&kwTREND_VIEWER)[13];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[7];
extern const char (&htTREND)[66];
extern const char (&htTREND_VIEWER)[94];

// Class flags words.
inline constexpr DWORD kFlagsTrend = 0x1000004;
inline constexpr DWORD kFlagsTrendViewer = 0x3000101;

inline constexpr DWORD kClassCount = 2;
inline constexpr DWORD ciTrend = 0;
inline constexpr DWORD ciTrendViewer = 1;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made.
void Init_();

}  // namespace vi_trace
