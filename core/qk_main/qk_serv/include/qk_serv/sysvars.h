// The system-variable manager: every compile of an application makes one
// (qk_comp::CCompiler::PSysVarManager) before the application's own source
// is read. Its Init puts the system constants (pi, screen and window
// geometry, colour count, the two special times) and the 22 system
// variables (clock and calendar, run time, last key, logged-in user, sound
// compatibility variables, wave player, mouse) into the compiler's global
// identifiers; afterwards the system-variable data elements read the current
// value through GetSysVar and hand writes to SetSysVar.
//
// Ownership: the compiler that made it owns it and deletes it with its
// compiled data; the compiler must be stored in PCompiler before Init.
// Threads: the compiler's (GUI) thread. Errors: the Init operations answer
// false with a Czech message in the caller's buffer ("Vnitřní chyba" without
// a compiler, the engine's message for a name it refuses); GetSysVar always
// fills the value; SetSysVar always answers true.
#pragma once

#include "qk/types.h"
#include "qk_net/value.h"
#include "qk_vinst/instrument.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_serv {

using qk::DWORD;

// The system variables, in the order they are added.
enum TSystemVariable : DWORD {
  svHour,
  svMinute,
  svSecond,
  svHsec,
  svMsec,
  svYear,
  svMonth,
  svDay,
  svDayInWeek,
  svJulianDate,
  svSecInDay,
  svRunTimeHsec,
  svRunTimeMsec,
  svScanCode,
  svUserLevel,
  svUserName,
  svSoundFreq,
  svSoundLen,
  svSoundStart,
  svWavePlayerBusy,
  svMouseX,
  svMouseY,
  kSystemVariableCount
};

// The two special time values the data elements use (seconds).
inline constexpr double kInfiniteTime = 4294967.295;
inline constexpr double kUndefinedTime = 4294967.294;

class CSysVarManager : public qk_vinst::CInstrument {
 public:
  // No compiler yet (the compiler stores itself in PCompiler).
  CSysVarManager();

  // InitSystemConst, then InitSystemVar; when both succeed the start tick
  // of the run-time variables is taken.
  virtual bool Init(DWORD high, char* errorText);
  virtual bool InitSystemConst(DWORD high, char* errorText);
  virtual bool InitSystemVar(DWORD high, char* errorText);
  // The Julian date at midnight that begins the day (Julian calendar before
  // 15 October 1582).
  virtual double JulianDate(qk::INT year, qk::INT month, qk::INT day);
  // Writes change nothing, except that the boolean TRUE written to
  // "sound_start" sounds the default beep.
  virtual bool SetSysVar(qk_expr::CDataElement* element, qk_def::TValue value);
  // The current value of the element's variable; an element that is not
  // one of the 22 gets an empty value of type 1.
  virtual void GetSysVar(qk_expr::CDataElement* element, qk_def::TValue& value);

  // --- Fields, in their order -----------------------------------------------------------
  DWORD StartTick = 0;
  DWORD VariableHandles[kSystemVariableCount];
};

}  // namespace qk_serv
