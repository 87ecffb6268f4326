// The method contract between instruments: the id ranges and the system
// methods every instrument offers beside its own procedures (their
// signatures, ids and the parameter names the development environment
// lists), grouped as the class's SystemMethods bits enable them.
//
// Ownership: the table is constant data of the library. Threads: any.
// Errors: a lookup of an id outside the table answers null.
#pragma once

#include <cstddef>

#include "qk/types.h"

namespace qk_vinst {

using qk::DWORD;

// Ids of the instrument's own procedures start here (0x80000000 + i), the
// system methods at kSystemMethodBase (0xC000gg0n: gg the group, n the
// member); kNoMethod is the answer when nothing fits.
inline constexpr DWORD kSystemMethodBase = 0xC0000000;
inline constexpr DWORD kNoMethod = 0xFFFFFFFF;

// The group of a system method id.
constexpr DWORD SystemMethodGroup(DWORD id) { return (id >> 8) & 0xFF; }

// Groups always offered; SystemMethods bit b enables group b + 2.
inline constexpr DWORD kGroupName = 1;
inline constexpr DWORD kGroupTimer = 16;
inline constexpr DWORD kFirstOptionalGroup = 2;

enum : DWORD {
  smGetName = 0xC0000101,
  smShow = 0xC0000201,
  smHide = 0xC0000202,
  smIsVisible = 0xC0000203,
  smEnable = 0xC0000301,
  smDisable = 0xC0000302,
  smIsEnabled = 0xC0000303,
  smNewRect = 0xC0000401,
  smGetRect = 0xC0000402,
  smSize = 0xC0000403,
  smMoveTo = 0xC0000404,
  smNewRectW = 0xC0000405,
  smGetRectW = 0xC0000406,
  smSizeW = 0xC0000407,
  smMoveToW = 0xC0000408,
  smMove = 0xC0000409,
  smSetValueReal = 0xC0000501,
  smSetValueReal1 = 0xC0000502,
  smSetValueReal3 = 0xC0000503,
  smGetValueReal = 0xC0000504,
  smSetValueBool = 0xC0000601,
  smSetValueBool1 = 0xC0000602,
  smSetValueBool3 = 0xC0000603,
  smGetValueBool = 0xC0000604,
  smSetValueString = 0xC0000701,
  smSetValueString1 = 0xC0000702,
  smSetValueString3 = 0xC0000703,
  smGetValueString = 0xC0000704,
  smUpdate = 0xC0000801,
  smUpdate1 = 0xC0000802,
  smUpdate3 = 0xC0000803,
  smSetColor = 0xC0000901,
  smSetColorName = 0xC0000902,
  smSetColorRGB = 0xC0000903,
  smGetColor = 0xC0000904,
  smGetColorName = 0xC0000905,
  smSetBlinkColor = 0xC0000A01,
  smSetBlinkColorName = 0xC0000A02,
  smSetBlinkColorRGB = 0xC0000A03,
  smGetBlinkColor = 0xC0000A04,
  smGetBlinkColorName = 0xC0000A05,
  smMinimize = 0xC0000B01,
  smMaximize = 0xC0000B02,
  smRestore = 0xC0000B03,
  smGetWinState = 0xC0000B04,
  smSetWinTitle = 0xC0000B05,
  smGetWinTitle = 0xC0000B06,
  smSelect = 0xC0000C01,
  smIsSelected = 0xC0000C02,
  smAscend = 0xC0000D01,
  smDescend = 0xC0000D02,
  smAllowAccess = 0xC0000E01,
  smDenyAccess = 0xC0000E02,
  smAccessAllowed = 0xC0000E03,
  smSetBlink = 0xC0000F01,
  smSetBlinkRate = 0xC0000F02,
  smIsBlinking = 0xC0000F03,
  smGetBlinkRate = 0xC0000F04,
  smToggleBlink = 0xC0000F05,
  smSetTimer = 0xC0001001,
  smSetTimerOffset = 0xC0001002,
  smGetTimer = 0xC0001003,
  smResetTimer = 0xC0001004,
};

struct TSystemMethod {
  const char* Signature;
  DWORD Id;
  const char* ParameterNames;  // blank-separated, "" for none
};

// The table in lookup order (group 1 first, group 16 last); one id may
// stand for two signatures ("SetBlink#l" and "Blink#l").
const TSystemMethod* SystemMethodTable(std::size_t& count);
// The first entry of an id (null: no system method).
const TSystemMethod* FindSystemMethod(DWORD id);

// Blink rates of the core's blink timer.
inline constexpr DWORD kBlinkSlow = 1;
inline constexpr DWORD kBlinkNormal = 2;
inline constexpr DWORD kBlinkQuick = 3;
// What GetTimer answers for an instrument without timing (milliseconds).
inline constexpr DWORD kNoTimerStep = 0xFFFFFFFE;

}  // namespace qk_vinst
