// The signal generator's driver object: start-up, the input channels, the
// tone outputs, the driver commands, the procedure GetVersion and the
// background events.
#include <cmath>
#include <cstring>
#include <numbers>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "rtbase/math.h"
#include "rtbase/random.h"
#include "rtbase/str.h"
#include "rtbase/system.h"
#include "simdrv/signal_generator.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vstock.h"

namespace simdrv {

namespace {

// The procedure the driver answers, and the text it gives.
constexpr char kGetVersion[] = "GetVersion";
// The terminating zero is left out, because Query compares by count and a driver string need not
// end in one.
constexpr DWORD kGetVersionLength = sizeof kGetVersion - 1;

// Milliseconds of a second; the window of the event rate.
constexpr double kMsPerSecond = 1000.0;
constexpr DWORD kRateWindowMs = 1000;
// Julian date of 1 January 1900 at 0 h (channel 13 counts from it).
constexpr double kJulian1900 = 2415020.5;
constexpr double kSecondsPerDay = 86400.0;
// The start date when the parameter file's does not parse.
constexpr std::int32_t kDefaultStartDay = 1, kDefaultStartMonth = 1, kDefaultStartYear = 1990;
// The framework's day of the week for Sunday, and the generator's.
constexpr std::int32_t kFrameworkSunday = 0, kSunday = 7;
constexpr std::int32_t kLastHour = 23, kLastMinute = 59, kLastSecond = 59;
// A tone word's high 16 bits are its duration; the preset's count tens of ms.
constexpr DWORD kDurationShift = 16;
constexpr DWORD kPresetDurationUnit = 10;
constexpr double kLargestWord = 4294967295.0;

// Truncated to an unsigned 32-bit number (0 for less than 1 and for
// not-a-number, all bits beyond the range).
DWORD TruncWord(double x) {
  // The negated test also catches not-a-number. With the test below it keeps the cast inside the
  // range where converting a double to unsigned is defined.
  if (!(x >= 1)) return 0;
  if (x > kLargestWord) return 0xFFFFFFFF;
  return static_cast<DWORD>(x);
}

// The first of a signal's three parameters (minimum, maximum, period).
DWORD FirstParameter(DWORD channel) {
  // The maximum and the period follow at the next two indexes, which Scaled and both signal
  // methods rely on. The two square channels take the default.
  switch (channel) {
    case chSine:
    case chSineByReads: return prSineMin;
    case chTriangle:
    case chTriangleByReads: return prTriangleMin;
    case chSaw:
    case chSawByReads: return prSawMin;
    default: return prSquareMin;
  }
}

// The triangle at a position x of its cycle (0 to 1): up, then down.
double Triangle(double x) { return x <= 0.5 ? 2 * x : (0.5 - std::fabs(0.5 - x)) * 2; }

}  // namespace

// The GetDriverInfo export, the answer to GetVersion and the About box share this text, so a
// change shows in all three.
const char* DriverInfo() { return "Virtuální generátor v.5.1.0"_cz; }

// ReadBoxes uses this to turn a period that is not positive into 0, at which the signal methods
// give a constant 0.
bool IsPeriod(DWORD parameter) {
  return parameter == prSinePeriod || parameter == prTrianglePeriod || parameter == prSawPeriod ||
         parameter == prSquarePeriod;
}

// Gives the Julian date at 0 h, hence the half day. For 1 January 1900, y = 1899 and m = 13:
// 693135 + 474 + 428 - 12 + 1 + 1720994.5 = 2415020.5, which is kJulian1900.
double JulianDate(std::int32_t day, std::int32_t month, std::int32_t year) {
  std::int32_t y = year, m = month;
  // January and February count as months 13 and 14 of the year before, so a leap day falls at the
  // end of the counted year.
  if (m < 3) {
    y -= 1;
    m += 12;
  }
  const std::int32_t a = y / 100;
  std::int32_t b = a / 4 - a + 2;
  if (y < 1583 && (y < 1582 || (m <= 10 && day < 15))) b = 0;
  // The factor is 30.6001 and not 30.6 so that rounding cannot bring a product that should be
  // whole, such as 5 * 30.6 = 153, just below it before truncation.
  return 365.0 * y + double(y / 4) + std::trunc(30.6001 * (m + 1)) + b + day + 1720994.5;
}

DWORD ToneWord(double value) { return TruncWord(value); }

CSignalGenerator::CSignalGenerator() { std::memcpy(StartDate, kDefaultStartDate, sizeof kDefaultStartDate); }

// After Done the controls are gone already and this finds nothing to delete. It matters for an
// object deleted without Done, as MakeDriver does when the table gives no number.
CSignalGenerator::~CSignalGenerator() { DeleteControls(); }

// --- Start-up --------------------------------------------------------------------------------

BOOL CSignalGenerator::Start(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD accessLevel,
                             DWORD context, qk_drv::TDriverCallback callback) {
  // The message buffer comes holding the driver's name.
  char name[kNameHigh + 1] = "";
  // The name is copied out first because the same buffer carries the error text back if the
  // parameters cannot be read.
  if (message != nullptr) rtbase::StrAssign(kNameHigh, name, messageHigh, message);
  Compiler = nullptr;
  std::memcpy(StartDate, kDefaultStartDate, sizeof kDefaultStartDate);
  Context = context;
  Callback = callback;
  void* background = nullptr;
  // Without a context and a callback, Compiler stays null, so file names are used as given, and
  // the window is registered with no background view.
  if (Context != 0 && Callback != nullptr) {
    void* compiler = nullptr;
    Callback(Context, qk_drv::cbGetCompiler, &compiler);
    Compiler = static_cast<qk_comp::CCompiler*>(compiler);
    Callback(Context, qk_drv::cbGetView, &background);
  }
  AccessLevel = accessLevel;
  ParameterFile[0] = 0;
  if (file != nullptr) rtbase::StrAssign(kFileHigh, ParameterFile, fileHigh, file);
  std::memcpy(Name, name, sizeof Name);
  const std::string title = TitleOf(ParameterFile);
  // This needs Compiler, Name and ParameterFile set above. On failure Start ends before the window
  // is made and before the object is registered for background events.
  if (!ReadParameters()) {
    if (message != nullptr) rtbase::StrAssign(messageHigh, message, kMessageHigh, Message);
    return 0;
  }
  // The window's boxes are filled from Parameters, so the file must have been read by now.
  SetUp(title.c_str());
  SinePhase = SawPhase = SquarePhase = TrianglePhase = 0;
  RateStart = vcore::GetTimeMS();
  EventRate = 0;
  EventCount = 0;
  ToneActive = false;
  ToneSilent = true;
  ToneWordValue = ToneDuration = 0;
  PresetActive = false;
  PresetWord = PresetDuration = 0;
  // From here background events can arrive, so the rate and tone fields are set before it. Done
  // takes the registration back.
  view::RegisterException(this);
  // Level 0 is never above AccessLevel, so input is accepted until a dpLogin command brings a
  // higher level.
  LoginLevel = 0;
  if (background != nullptr) static_cast<view::CNodeView*>(background)->Register(this);
  return 1;
}

void CSignalGenerator::Done() {
  // Guards against a second call while the teardown below is running.
  if (closing_) return;
  closing_ = true;
  // The number goes first, so that an export called during the teardown no longer finds this
  // object.
  if (Instance != 0) Instances().Release(Instance);
  Instance = 0;
  view::ForgetException(this);
  vwin::CWindow::Done();
  DeleteControls();
  // The object is gone after this; neither this method nor its caller may touch it again.
  delete this;
}

// --- Input ---------------------------------------------------------------------------------

double CSignalGenerator::Scaled(DWORD minimum, double x) const {
  // The argument is the index of the minimum, and the maximum must lie right behind it. For -1 and
  // 3, x = 0.25 gives 0.
  const double lo = Parameters[minimum], hi = Parameters[minimum + 1];
  return lo + (hi - lo) * x;
}

// The value depends on the clock alone and no state is kept, so reads within the same millisecond
// agree, however many there are.
double CSignalGenerator::TimeSignal(DWORD channel) const {
  const DWORD t = vcore::GetTimeMS();
  const DWORD first = FirstParameter(channel);
  const double period = Parameters[first + 2];
  // Also true for not-a-number; it keeps the divisions below from a zero period.
  if (!(period > 0)) return 0.0;
  // The period is in seconds and t in milliseconds. With period 2 and t = 500 the angle is pi / 2,
  // the sine 1, and the result the maximum.
  if (channel == chSine) return Scaled(first, (rtbase::Sin(t / period * 2 * std::numbers::pi / kMsPerSecond) + 1) / 2);
  const DWORD n = TruncWord(kMsPerSecond * period);
  // A period under a millisecond truncates to n = 0, which must not reach the remainder. With
  // period 2.5 and t = 6000, inCycle is 1000 and x is 0.4.
  const DWORD inCycle = n > 0 ? t % n : 0;
  const double x = inCycle / (kMsPerSecond * period);
  switch (channel) {
    case chTriangle: return Scaled(first, Triangle(x));
    case chSaw: return Scaled(first, x);
    // Minimum first, then maximum: with period 2 the output is low for inCycle 0 to 1000 and high
    // from 1001 to 1999.
    default: return Scaled(first, inCycle > TruncWord(kMsPerSecond / 2 * period) ? 1 : 0);
  }
}

// Here the reads drive the signal, not the clock: a cycle takes twice the period in reads. The
// phase belongs to the channel, so several readers of one channel advance it together.
double CSignalGenerator::ReadSignal(DWORD channel) {
  const DWORD first = FirstParameter(channel);
  const double period = Parameters[first + 2];
  if (!(period > 0)) return 0.0;
  if (channel == chSineByReads) {
    SinePhase += std::numbers::pi / period;
    return Scaled(first, (rtbase::Sin(SinePhase) + 1) / 2);
  }
  // A reference, so that the step below is kept in the member for the next read.
  double& phase = channel == chTriangleByReads ? TrianglePhase : channel == chSawByReads ? SawPhase : SquarePhase;
  // With period 5 the step is 0.1. A step above 1, from a period below 0.5, puts the phase back to
  // 0 at each read.
  phase += 1 / (2 * period);
  if (phase > 1) phase = 0;
  switch (channel) {
    case chTriangleByReads: return Scaled(first, Triangle(phase));
    case chSawByReads: return Scaled(first, phase);
    default: return Scaled(first, phase > 0.5 ? 1 : 0);
  }
}

void CSignalGenerator::GetInput(DWORD channel, qk_def::TValue* value, DWORD* status, qk_def::TUTCStamp* stamp) {
  // Status and stamp are filled for whatever channel is asked, even when the value is then left
  // alone because of its type.
  if (status != nullptr) *status = kInputStatus;
  std::int32_t year = 0, month = 0, day = 0, dayOfWeek = 0, hour = 0, minute = 0, second = 0, ms = 0;
  vcore::GetDate(year, month, day, dayOfWeek);
  vcore::GetTime(hour, minute, second, ms);
  const DWORD msOfDay = DWORD(((hour * 60 + minute) * 60 + second) * 1000 + ms);
  if (stamp != nullptr) {
    stamp->Milliseconds = msOfDay;
    stamp->Day = std::uint8_t(day);
    stamp->Month = std::uint8_t(month);
    stamp->Year = std::uint16_t(year);
  }
  if (value == nullptr || value->Type != qk_def::vtLongReal) return;
  double& out = value->LongReal;
  switch (channel) {
    case chSine:
    case chTriangle:
    case chSaw:
    case chSquare: out = TimeSignal(channel); break;
    case chNoise:
    case chNoiseByReads: out = Scaled(prNoiseMin, rtbase::RandomReal()); break;
    case chSineByReads:
    case chTriangleByReads:
    case chSawByReads:
    case chSquareByReads: out = ReadSignal(channel); break;
    case chSecondsOfDay: out = msOfDay / kMsPerSecond; break;
    case chJulianDate: out = JulianDate(day, month, year); break;
    case chDaysSince1900: out = JulianDate(day, month, year) - kJulian1900; break;
    case chYear: out = year; break;
    case chMonth: out = month; break;
    case chDay: out = day; break;
    // Sunday moves from 0 to 7; the other days keep their numbers.
    case chDayOfWeek: out = dayOfWeek == kFrameworkSunday ? kSunday : dayOfWeek; break;
    case chHour: out = hour > kLastHour ? 0 : hour; break;
    case chMinute: out = minute > kLastMinute ? 0 : minute; break;
    case chSecond: out = second > kLastSecond ? 0 : second; break;
    case chSecondsSinceStart: {
      std::int32_t d = 0, m = 0, y = 0;
      if (!vdate::DateStringToDMY(StartDate, d, m, y)) {
        d = kDefaultStartDay;
        m = kDefaultStartMonth;
        y = kDefaultStartYear;
      }
      // Whole days since the start date plus the time of today: from 1 January 1990 to 01:00 on
      // the next day is 86400 + 3600 = 90000.
      out = (JulianDate(day, month, year) - JulianDate(d, m, y)) * kSecondsPerDay + msOfDay / kMsPerSecond;
      break;
    }
    case chEventRate: out = EventRate; break;
    case chAccessLevel: out = AccessLevel; break;
    default: break;  // channel 23 and channels without a meaning
  }
}

// --- Output ----------------------------------------------------------------------------------

void CSignalGenerator::Output(DWORD channel, const qk_def::TValue& value) {
  const DWORD t = vcore::GetTimeMS();
  switch (channel) {
    case chTone: {
      if (!qk_def::IsNumericValue(value)) return;
      const DWORD u = ToneWord(qk_def::ValueToLongReal(value, 0));
      ToneWordValue = u;
      // The duration is in milliseconds: the word 0x00FA0000 gives 250. A word with a zero
      // duration stops the tone.
      ToneDuration = u >> kDurationShift;
      if (ToneDuration != 0) {
        ToneStart = t;
        rtbase::Sound(u);
        ToneActive = true;
        ToneSilent = false;
      } else {
        ToneActive = false;
        // ToneSilent lets NoSound be called once, so repeated zero words do not cut off a preset
        // tone that is playing.
        if (!ToneSilent) {
          rtbase::NoSound();
          ToneSilent = true;
        }
      }
      break;
    }
    case chPresetTrigger:
      // Only a true value starts the preset; false does not stop one that is playing. Both parts
      // of the preset must have been set through chPresetTone.
      if (value.Type == qk_def::vtBoolean && value.Boolean && PresetWord != 0 && PresetDuration != 0) {
        PresetStart = t;
        rtbase::Sound(PresetWord);
        PresetActive = true;
      }
      break;
    case chPresetTone: {
      if (!qk_def::IsNumericValue(value)) return;
      const DWORD u = ToneWord(qk_def::ValueToLongReal(value, 0));
      PresetWord = u;
      // A count of 25 in the high bits gives 250 ms. The largest, 65535, gives 655350 and fits.
      PresetDuration = (u >> kDurationShift) * kPresetDurationUnit;
      break;
    }
    default: break;
  }
}

// --- Background events -----------------------------------------------------------------------

void CSignalGenerator::BackgroundEvent() {
  if (placeBeside_) PlaceBesideTheApplication();
  const DWORD n = vcore::GetTimeMS();
  if (n < RateStart) {  // the clock wrapped at midnight
    RateStart = n;
    EventCount = 0;
  } else if (std::uint64_t(n) > std::uint64_t(RateStart) + kRateWindowMs) {
    // Divided by the time that really passed, as events may come late: 50 events in 1250 ms give
    // 40 per second.
    EventRate = EventCount * kMsPerSecond / double(n - RateStart);
    RateStart = n;
    EventCount = 0;
  } else {
    ++EventCount;
  }
  if (ToneActive) {
    // The sound is requested again at each event until one comes after the duration, so a tone may
    // outlast it by the gap between events. The 64-bit sum cannot wrap, and a clock behind
    // ToneStart ends the tone too.
    rtbase::Sound(ToneWordValue);
    if (std::uint64_t(n) > std::uint64_t(ToneStart) + ToneDuration || n < ToneStart) {
      ToneActive = false;
      ToneSilent = true;
      rtbase::NoSound();
    }
  }
  if (PresetActive) {
    rtbase::Sound(PresetWord);
    if (std::uint64_t(n) > std::uint64_t(PresetStart) + PresetDuration || n < PresetStart) {
      PresetActive = false;
      rtbase::NoSound();
    }
  }
}

// --- Commands and the procedure --------------------------------------------------------------

void CSignalGenerator::Command(DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  // Handled ahead of the window check, so the level is kept even without a window.
  if (command == dpLogin) {
    LoginLevel = p1;
    return;
  }
  if (!IsSetUp()) return;  // a window that was never made has nothing to show
  switch (command) {
    case dpHide:
      Hide();
      SetDisable(true);
      break;
    case dpShow:
      // Shown, it is the window a person works with: the kernel minimises
      // it as it binds the driver, and a desktop without a task bar would
      // keep an iconified window out of reach.
      SetDisable(false);
      if (WinState() == vwin::wstMinimized) Restore();
      Show();
      if (!shownOnce_) {
        shownOnce_ = placeBeside_ = true;
        // PlaceBesideTheApplication compares this with the current place to tell whether the
        // window has been moved since.
        firstShown_ = Rect;
      }
      break;
    case dpMinimize: Minimize(); break;
    case dpRestore: Restore(); break;
    case dpSelect: vwin::SetForegroundWindow(this); break;
    case dpRectangle:
      // The casts bring back negative coordinates: 0xFFFFFFF6 becomes -10.
      NewRect(vcore::TRect{std::int32_t(p1), std::int32_t(p2), std::int32_t(p3), std::int32_t(p4)});
      break;
    default: break;
  }
}

void CSignalGenerator::Query(const qk_def::TValue& name, qk_def::TValue* result) {
  // The result must arrive as a driver string too, with the room of its buffer in DrvCount.
  if (result == nullptr || name.Type != qk_def::vtDrvString || result->Type != qk_def::vtDrvString) return;
  if (name.DrvCount != kGetVersionLength || name.DrvChars == nullptr ||
      std::memcmp(name.DrvChars, kGetVersion, kGetVersionLength) != 0)
    return;
  const char* text = DriverInfo();
  const DWORD length = DWORD(std::strlen(text));
  // The text is copied without a terminating zero. If the room is too small, nothing is copied:
  // the pointer becomes null and the count tells the length needed.
  if (result->DrvCount >= length && result->DrvChars != nullptr)
    std::memcpy(result->DrvChars, text, length);
  else
    result->DrvChars = nullptr;
  result->DrvCount = length;
}

}  // namespace simdrv
