// The frame of the basic instruments library vi_basic: the seven exported
// entry points the instrument manager binds (plain C names, the types of
// qk_serv/instrument_library.h), the table of the library's ten classes,
// the class names, the library's module handle and the run-once module
// initialiser that libraries importing this one call.
//
// The class table gives each class its name, icons, class flags,
// description and makers. A class whose module is not in the library yet
// has no maker: MakeInstrument and MakeInstrumentPalette answer null for
// it, as they do for an unknown name. Class names are compared byte by
// byte within the given size, case-sensitive.
//
// Ownership: instances and palette pages belong to the caller. Threads:
// the GUI thread. Errors: FALSE, null or empty texts, as each entry point
// says; Check writes the core's message into the caller's buffer.
#pragma once

#include "qk/types.h"
#include "qk_serv/instrument_library.h"
#include "w32/handle.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace vi_basic {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// Class names.
extern const char (&kwMETER)[6];
extern const char (&kwCHART)[6];
extern const char (&kwINDICATOR)[10];
extern const char (&kwCONTROL)[8];
extern const char (&kwSWITCH)[7];
extern const char (&kwMULTI_SWITCH)[13];
extern const char (&kwLABEL)[6];
extern const char (&kwMULTI_LABEL)[12];
extern const char (&kwSWITCH_LABEL)[13];
extern const char (&kwTAB_SWITCH)[11];

// The interface version (major 4, minor 0) and the instrument interface
// (the core's fourth version number) the library is built for.
inline constexpr DWORD kLibraryVersion = 0x00040000;
inline constexpr DWORD kInstrumentInterface = 5;

// Makers of a class's instance and palette page (null: none yet).
using TInstrumentMaker = qk_vinst::CInstrument* (*)();
using TPaletteMaker = qk_pal::CAbstractPaletteNode* (*)(INT x, INT y, INT width, INT height);

struct TClassInfo {
  const char* Name;
  DWORD NameHigh;
  vgr::TIcon* SmallIcon;  // the resource icon of 20 points (vi_basic_::adr_icon...)
  vgr::TIcon* Icon;       // ... of 40 points
  DWORD ClassFlags;
  const char* Description;
  DWORD DescriptionHigh;
  TInstrumentMaker Make;
  TPaletteMaker MakePalette;
};

inline constexpr DWORD kClassCount = 10;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr DWORD ciMeter = 0;
inline constexpr DWORD ciChart = 1;
inline constexpr DWORD ciIndicator = 2;
inline constexpr DWORD ciControl = 3;
inline constexpr DWORD ciSwitch = 4;
inline constexpr DWORD ciMultiSwitch = 5;
inline constexpr DWORD ciLabel = 6;
inline constexpr DWORD ciMultiLabel = 7;
inline constexpr DWORD ciSwitchLabel = 8;
inline constexpr DWORD ciTabSwitch = 9;

extern const TClassInfo ClassTable[kClassCount];

// The entry of a class name (the first nameHigh + 1 bytes at most, up to
// a terminator), or null.
const TClassInfo* FindClass(DWORD nameHigh, const char* name);

// The library's module handle, set when the library loads.
extern w32::HMODULE HThisDLLInstance;

// Run once (a counter): the framework's and the core's module initialisers
// the library builds on, then the library's own modules.
void Init_();
// Allocates one byte with the runtime base's allocator and frees it.
void ChkMem();

}  // namespace vi_basic

extern "C" {
qk::DWORD Version();
qk::BOOL Check(qk::DWORD errorHigh, char* error, qk::DWORD v0, qk::DWORD v1, qk::DWORD v2, qk::DWORD v3,
               qk::DWORD v4);
void GetDLLInfo(qk::DWORD high, char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon, qk::BYTE* flag);
qk::BOOL GetInstrumentName(qk::DWORD index, qk::DWORD high, char* name);
qk::BOOL GetInstrumentInfo(qk::DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                           qk::DWORD* classFlags, qk::DWORD descriptionHigh, char* description);
qk_vinst::CInstrument* MakeInstrument(qk::DWORD nameHigh, const char* name);
qk_pal::CAbstractPaletteNode* MakeInstrumentPalette(qk::DWORD nameHigh, const char* name, qk::INT x, qk::INT y,
                                                    qk::INT width, qk::INT height);
}
