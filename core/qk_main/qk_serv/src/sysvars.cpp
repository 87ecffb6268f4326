// The system-variable manager: the tables of system constants and system
// variables with their Czech comments, what each variable reads, the beep
// of "sound_start" and the Julian date of a calendar date.
#include "qk_serv/sysvars.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/messages.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/handles.h"
#include "qk_expr/idtree.h"
#include "qk_main/session.h"
#include "qk_serv/wave_player.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qk_serv {

namespace {

using qk::INT;

// The unnamed sections that hold the constants and the variables: a hidden
// global section filtered by kind, and the element class kinds and flags of
// what it holds.
constexpr DWORD kSystemSectionKind = qk_expr::skGlobal | qk_expr::skHidden | qk_expr::skFilterByKind | qk_expr::skNew;
constexpr DWORD kConstSectionFlags = 0x6000100;
constexpr DWORD kVarSectionFlags = 0x2000200;

constexpr DWORD kCommentHigh = 255;

const char* const kSoundComment = "proměnná pro kompatibilitu se systémem Dashwell - ve Windows nepoužívat"_cz;

struct TConstRow {
  const char* Name;
  const char* Comment;
};

// The constants in their order; their values are computed in
// InitSystemConst. A null name opens a new section.
const TConstRow kConstants[] = {
    {nullptr, nullptr},
    {"Pi", "Ludolfovo číslo"_cz},
    {"PiBy2", "polovina Ludolfova čísla"_cz},
    {"PiBy4", "čtvrtina Ludolfova čísla"_cz},
    {"ScrWidth", "šířka obrazovky v obrazových bodech"_cz},
    {"ScrDepth", "výška obrazovky v obrazových bodech"_cz},
    {"WorkX", "vodorovná souřadnice počátku využitelné pracovní plochy obrazovky"_cz},
    {"WorkY", "svislá souřadnice počátku využitelné pracovní plochy obrazovky"_cz},
    {"WorkW", "šířka využitelné pracovní plochy obrazovky"_cz},
    {"WorkD", "výška využitelné pracovní plochy obrazovky"_cz},
    {"WinShiftX", "vodorovný posun vnitřní plochy okna vůči levému okraji rámu okna"_cz},
    {"WinShiftY", "svislý posun vnitřní plochy okna vůči hornímu okraji rámu okna"_cz},
    {"WinReduceW", "rozdíl mezi celkovou šířkou okna včetne rámu a šířky vnitřní plochy okna"_cz},
    {"WinReduceD", "rozdíl mezi celkovou výškou okna včetne rámu a výšky vnitřní plochy okna"_cz},
    {"NoZoomWinShiftX",
     "vodorovný posun vnitřní plochy okna vůči levému okraji rámu okna, kterému nelze měnit velikost"_cz},
    {"NoZoomWinShiftY",
     "svislý posun vnitřní plochy okna vůči hornímu okraji rámu okna, kterému nelze měnit velikost"_cz},
    {"NoZoomWinReduceW",
     "rozdíl mezi celkovou šířkou okna včetne rámu a šířky vnitřní plochy okna, kterému nelze měnit velikost"_cz},
    {"NoZoomWinReduceD",
     "rozdíl mezi celkovou výškou okna včetne rámu a výšky vnitřní plochy okna, kterému nelze měnit velikost"_cz},
    {"Colors", "počet současně zobrazitelných barev"_cz},
    {nullptr, nullptr},
    {"infinite_time", "nekonečný čas"_cz},
    {"undefined_time", "nedefinovaný čas"_cz},
    {nullptr, nullptr},
};

struct TVarRow {
  const char* Name;
  DWORD Type;
  double Initial;  // numbers and booleans; a string starts empty
  const char* Comment;
};

const TVarRow kVariables[kSystemVariableCount] = {
    {"hour", qk_def::vtLongReal, 0, "aktuální hodina ve dni"_cz},
    {"minute", qk_def::vtLongReal, 0, "aktuální minuta v hodině"_cz},
    {"second", qk_def::vtLongReal, 0, "aktuální sekunda v minutě"_cz},
    {"hsec", qk_def::vtLongReal, 0, "aktuální setine sekundy v sekundě"_cz},
    {"msec", qk_def::vtLongReal, 0, "aktuální milisekunda v sekundě"_cz},
    {"year", qk_def::vtLongReal, 0, "aktuální rok"_cz},
    {"month", qk_def::vtLongReal, 0, "aktuální měsíc v roku"_cz},
    {"day", qk_def::vtLongReal, 0, "aktuální den v roku"_cz},
    {"day_in_week", qk_def::vtLongReal, 0, "aktuální den v týdnu"_cz},
    {"julian_date", qk_def::vtLongReal, 0, "aktuální juliánské datum"_cz},
    {"sec_in_day", qk_def::vtLongReal, 0, "aktuální sekunda ve dni"_cz},
    {"run_time_hsec", qk_def::vtLongReal, 0, "aktuální násobek deseti milisekund od okamžiku spuštění aplikace"_cz},
    {"run_time_msec", qk_def::vtLongReal, 0, "aktuální milisekunda od okamžiku spuštění aplikace"_cz},
    {"scan_code", qk_def::vtLongReal, 0, "kód stisknuté klávesy"_cz},
    {"user_level", qk_def::vtLongReal, 0, "úroveň přístupových práv přihlášeného uživatele"_cz},
    {"user_name", qk_def::vtString, 0, "jméno přihlášeného uživatele"_cz},
    {"sound_freq", qk_def::vtLongReal, 440, kSoundComment},
    {"sound_len", qk_def::vtLongReal, 0.1, kSoundComment},
    {"sound_start", qk_def::vtBoolean, 0, kSoundComment},
    {"wave_player_busy", qk_def::vtBoolean, 0,
     "příznak aktivity přehrávače WAV souborů, má hodnotu true, je-li právě zvuk přehráván"_cz},
    {"mouse_x", qk_def::vtLongReal, 0, "aktuální vodorovná pozice kurzoru myši"_cz},
    {"mouse_y", qk_def::vtLongReal, 0, "aktuální svislá pozice kurzoru myši"_cz},
};

void PutInternalError(DWORD high, char* errorText) {
  rtbase::StrAssign(high, errorText, qk_err::High(qk_comp_::_Internal_error), qk_comp_::_Internal_error);
}

// The comment of the element that a handle of the compiler's identifiers names.
void CommentHandle(qk_comp::CCompiler& compiler, DWORD handle, const char* comment) {
  qk_expr::CIdTreeElem* elem = nullptr;
  if (!compiler.TopFrame()->Identifiers.CheckHandle(handle, elem)) return;
  if (auto* element = dynamic_cast<qk_expr::CDataElement*>(elem))
    element->SetComment(kCommentHigh, comment);
}

void AddSystemSection(qk_comp::CCompiler& compiler, DWORD flags) {
  compiler.TopFrame()->Identifiers.AddSection(0, kSystemSectionKind, flags, 0, "");
}

// Numbers of the clock and the framework read as unsigned 32-bit values.
double Unsigned(INT v) { return double(DWORD(v)); }

}  // namespace

CSysVarManager::CSysVarManager() {
  PCompiler = nullptr;
  for (DWORD& h : VariableHandles) h = qk_expr::kNoHandle;
}

bool CSysVarManager::Init(DWORD high, char* errorText) {
  if (!InitSystemConst(high, errorText) || !InitSystemVar(high, errorText)) return false;
  StartTick = rtbase::TickCount();
  return true;
}

bool CSysVarManager::InitSystemConst(DWORD high, char* errorText) {
  if (PCompiler == nullptr) {
    PutInternalError(high, errorText);
    return false;
  }
  INT workX = 0, workY = 0, workW = 0, workD = 0;
  vgr::GetWorkArea(workX, workY, workW, workD);
  const double z = vcore::ZoomFrameWidth + 2;
  const double n = vcore::NoZoomFrameWidth + 2;
  const double t = vcore::WinTitleSize;
  const double values[] = {0,
                           3.141592653589793,
                           1.5707963267948966,
                           0.7853981633974483,
                           Unsigned(vgr::GetWidth()),
                           Unsigned(vgr::GetDepth()),
                           Unsigned(workX),
                           Unsigned(workY),
                           Unsigned(workW),
                           Unsigned(workD),
                           z,
                           z + t,
                           z * 2,
                           t + z * 2,
                           n,
                           n + t,
                           n * 2,
                           t + n * 2,
                           double(vgr::GetColors()),
                           0,
                           kInfiniteTime,
                           kUndefinedTime,
                           0};
  static_assert(std::size(values) == std::size(kConstants));
  for (std::size_t i = 0; i < std::size(kConstants); ++i) {
    const TConstRow& row = kConstants[i];
    if (row.Name == nullptr) {
      AddSystemSection(*PCompiler, kConstSectionFlags);
      continue;
    }
    qk_def::TValue value{};
    qk_def::SetValueLongReal(&value, values[i]);
    const DWORD handle =
        PCompiler->AddConstInternal(high, errorText, DWORD(std::strlen(row.Name)), row.Name, value, true);
    if (handle == qk_expr::kNoHandle) return false;
    CommentHandle(*PCompiler, handle, row.Comment);
  }
  return true;
}

bool CSysVarManager::InitSystemVar(DWORD high, char* errorText) {
  if (PCompiler == nullptr) {
    PutInternalError(high, errorText);
    return false;
  }
  AddSystemSection(*PCompiler, kVarSectionFlags);
  for (DWORD i = 0; i < kSystemVariableCount; ++i) {
    const TVarRow& row = kVariables[i];
    qk_def::TValue value{};
    switch (row.Type) {
      case qk_def::vtString: qk_def::SetValueString(&value, 0, ""); break;
      case qk_def::vtBoolean: qk_def::SetValueBoolean(&value, row.Initial != 0); break;
      default: qk_def::SetValueLongReal(&value, row.Initial); break;
    }
    const DWORD handle =
        PCompiler->AddVarInternal(high, errorText, DWORD(std::strlen(row.Name)), row.Name, value, false, true);
    qk_def::DoneValue(&value);
    if (handle == qk_expr::kNoHandle) return false;
    VariableHandles[i] = handle;
    CommentHandle(*PCompiler, handle, row.Comment);
  }
  return true;
}

double CSysVarManager::JulianDate(INT year, INT month, INT day) {
  INT y = year, m = month;
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  const INT a = y / 100;
  INT b = a / 4 - a + 2;
  // Dates before the Gregorian reform of 15 October 1582.
  if (y < 1583 && (y < 1582 || (m <= 10 && day < 15))) b = 0;
  return 365.0 * y + y / 4 + INT((m + 1) * 30.6001) + b + day + 1720994.5;
}

bool CSysVarManager::SetSysVar(qk_expr::CDataElement* element, qk_def::TValue value) {
  if (element != nullptr && element->Handle == VariableHandles[svSoundStart] &&
      element->Handle != qk_expr::kNoHandle && value.Type == qk_def::vtBoolean && value.Bytes[0] == 1)
    vcore::MessageBeep(vcore::kSimpleBeep);
  return true;
}

void CSysVarManager::GetSysVar(qk_expr::CDataElement* element, qk_def::TValue& value) {
  DWORD which = kSystemVariableCount;
  if (element != nullptr && element->Handle != qk_expr::kNoHandle)
    for (DWORD i = 0; i < kSystemVariableCount; ++i)
      if (VariableHandles[i] == element->Handle) which = i;

  std::int32_t hour = 0, minute = 0, second = 0, ms = 0;
  std::int32_t year = 0, month = 0, day = 0, weekday = 0;
  switch (which) {
    case svHour:
    case svMinute:
    case svSecond:
    case svHsec:
    case svMsec:
    case svSecInDay: vcore::GetTime(hour, minute, second, ms); break;
    case svYear:
    case svMonth:
    case svDay:
    case svDayInWeek:
    case svJulianDate: vcore::GetDate(year, month, day, weekday); break;
    default: break;
  }
  switch (which) {
    case svHour: qk_def::SetValueLongReal(&value, Unsigned(hour)); return;
    case svMinute: qk_def::SetValueLongReal(&value, Unsigned(minute)); return;
    case svSecond: qk_def::SetValueLongReal(&value, Unsigned(second)); return;
    case svHsec: qk_def::SetValueLongReal(&value, double(DWORD(ms) / 10)); return;
    case svMsec: qk_def::SetValueLongReal(&value, Unsigned(ms)); return;
    case svYear: qk_def::SetValueLongReal(&value, Unsigned(year)); return;
    case svMonth: qk_def::SetValueLongReal(&value, Unsigned(month)); return;
    case svDay: qk_def::SetValueLongReal(&value, Unsigned(day)); return;
    case svDayInWeek: qk_def::SetValueLongReal(&value, weekday == 0 ? 7.0 : Unsigned(weekday)); return;
    case svJulianDate: qk_def::SetValueLongReal(&value, JulianDate(year, month, day)); return;
    case svSecInDay: {
      const DWORD total = DWORD(hour) * 3600000u + DWORD(minute) * 60000u + DWORD(second) * 1000u + DWORD(ms);
      qk_def::SetValueLongReal(&value, total / 1000.0);
      return;
    }
    case svRunTimeHsec: qk_def::SetValueLongReal(&value, double((rtbase::TickCount() - StartTick) / 10)); return;
    case svRunTimeMsec: qk_def::SetValueLongReal(&value, double(rtbase::TickCount() - StartTick)); return;
    case svScanCode: qk_def::SetValueLongReal(&value, double(vcore::LastScanCode())); return;
    case svUserLevel: qk_def::SetValueLongReal(&value, double(qk_main::LoginLevel)); return;
    case svUserName: qk_def::SetValueString(&value, qk_main::kLoginNameHigh, qk_main::LoginName); return;
    case svSoundFreq:
    case svSoundLen: qk_def::SetValueLongReal(&value, 0); return;
    case svSoundStart: qk_def::SetValueBoolean(&value, false); return;
    case svWavePlayerBusy:
      qk_def::SetValueBoolean(&value, qk_main::WavePlayer != nullptr && qk_main::WavePlayer->GetPlayerStatus() != 0);
      return;
    case svMouseX:
    case svMouseY: {
      std::int32_t x = 0, y = 0;
      vcore::GetMouseXY(x, y);
      qk_def::SetValueLongReal(&value, Unsigned(which == svMouseX ? x : y));
      return;
    }
    default:
      qk_def::DoneValue(&value);
      value.Type = qk_def::vtNotAValue;
      return;
  }
}

}  // namespace qk_serv
