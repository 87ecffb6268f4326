// The frame of vi_emblem, the symbol library: its class keywords (exported
// records that the class modules use wherever they name their class),
// descriptions, class-flags words and class table (answered through the
// exports of vi_frame/frame.h, MakeInstrumentPalette among them), the
// library's module handle and the run-once initialiser of its frame module.
// The classes without a module in the library yet have no maker.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_emblem {

// Class keywords, in the order of the class table (highest index = length).
extern const char (&kwPIPE)[5];
extern const char (&kwKNEE)[5];
extern const char (&kwVALVE)[6];
extern const char (&kwTANK)[5];
extern const char (&kwTHERMOMETER)[12];
extern const char (&kwENGINE)[7];
extern const char (&kwBOX)[4];
extern const char (&kwROUNDED_BOX)[12];
extern const char (&kwELLIPSE)[8];
extern const char (&kwTRIANGLE)[9];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[8];

// Class-flags words.
inline constexpr qk::DWORD kFlagsAnimated = 0x01001211;  // pipe, valve, engine
inline constexpr qk::DWORD kFlagsKnee = 0x01000810;
inline constexpr qk::DWORD kFlagsGauge = 0x01001111;     // tank, thermometer
inline constexpr qk::DWORD kFlagsBox = 0x00000810;
inline constexpr qk::DWORD kFlagsShape = 0x03000810;     // rounded_box, ellipse, triangle

inline constexpr qk::DWORD kClassCount = 10;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr qk::DWORD ciPipe = 0;
inline constexpr qk::DWORD ciKnee = 1;
inline constexpr qk::DWORD ciValve = 2;
inline constexpr qk::DWORD ciTank = 3;
inline constexpr qk::DWORD ciThermometer = 4;
inline constexpr qk::DWORD ciEngine = 5;
inline constexpr qk::DWORD ciBox = 6;
inline constexpr qk::DWORD ciRoundedBox = 7;
inline constexpr qk::DWORD ciEllipse = 8;
inline constexpr qk::DWORD ciTriangle = 9;

// The library's module, set when it loads.
extern w32::HMODULE HThisDLLInstance;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on and of its class modules, in their fixed order.
void Init_();

}  // namespace vi_emblem
