// What an instrument library exports, as the instrument manager binds it.
// Every export is a plain C name looked up with GetProcAddress. Texts are
// CP1250 in buffers of the given highest index; the manager reads what a
// library writes only up to that index, so a missing terminator cuts the
// text. Icons are resource icons of the library (type 1), which the
// manager copies with vgr::InitIcon.
#pragma once

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}
namespace qk_pal {
class CAbstractPaletteNode;
}

namespace qk_serv {

using qk::BOOL;
using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The interface version an instrument library must answer.
inline constexpr DWORD kInstrumentLibraryVersion = 0x00040000;
// Highest indexes of the buffers handed to a library.
inline constexpr DWORD kLibClassNameHigh = 63;   // class and library names, descriptions of libraries
inline constexpr DWORD kLibMakeNameHigh = 79;    // the class name given to MakeInstrument(Palette)
inline constexpr DWORD kLibDescriptionHigh = 511; // class descriptions
inline constexpr DWORD kLibErrorHigh = 255;       // the message buffer of Check

inline constexpr char kExportVersion[] = "Version";
inline constexpr char kExportCheck[] = "Check";
inline constexpr char kExportGetDLLInfo[] = "GetDLLInfo";
inline constexpr char kExportGetInstrumentInfo[] = "GetInstrumentInfo";
inline constexpr char kExportGetInstrumentName[] = "GetInstrumentName";
inline constexpr char kExportMakeInstrument[] = "MakeInstrument";
inline constexpr char kExportMakeInstrumentPalette[] = "MakeInstrumentPalette";

extern "C" {
using TLibVersion = DWORD (*)();
// The core's version numbers; FALSE with the reason in the buffer refuses.
using TLibCheck = BOOL (*)(DWORD errorHigh, char* error, DWORD v0, DWORD v1, DWORD v2, DWORD v3, DWORD v4);
using TLibGetDLLInfo = void (*)(DWORD descriptionHigh, char* description, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                                BYTE* reserved);
using TLibGetInstrumentInfo = BOOL (*)(DWORD nameHigh, const char* name, vgr::TIcon* smallIcon, vgr::TIcon* icon,
                                       DWORD* classFlags, DWORD descriptionHigh, char* description);
using TLibGetInstrumentName = BOOL (*)(DWORD index, DWORD nameHigh, char* name);
using TLibMakeInstrument = qk_vinst::CInstrument* (*)(DWORD nameHigh, const char* name);
using TLibMakeInstrumentPalette = qk_pal::CAbstractPaletteNode* (*)(DWORD nameHigh, const char* name, INT x, INT y,
                                                                    INT width, INT height);
}

}  // namespace qk_serv
