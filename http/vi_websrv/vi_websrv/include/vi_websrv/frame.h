// The frame of vi_websrv, the library of the httpd instrument: its class
// name, texts, flags word and one-entry class table (answered through the
// exports of vi_frame/frame.h: Version, Check, GetDLLInfo,
// GetInstrumentName, GetInstrumentInfo, MakeInstrument), and the run-once
// initialiser of the library.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_websrv {

extern const char (&kwHTTPD)[6];
// The library's text and the class description (CP1250).
extern const char (&_LibName)[12];
extern const char (&htHTTPD)[96];

inline constexpr qk::DWORD kFlagsHttpd = 0x03050080;
inline constexpr qk::DWORD kClassCount = 1;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order, then the icons' module.
void Init_();

}  // namespace vi_websrv
