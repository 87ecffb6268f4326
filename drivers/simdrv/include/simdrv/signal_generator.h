// The signal generator: a device driver that needs no device. Its input
// channels give five test signals (sine, triangle, noise, sawtooth,
// rectangle; each over time and by reads), the date, the time of day, the
// seconds since a start date and the rate of the framework's background
// events; three output channels drive a tone. The minima, maxima, periods
// and the start date come from its parameter file, which its own window
// shows, edits, opens and saves.
//
// The driver object is itself the configuration window: CSignalGenerator
// derives from the framework window, and the object the kernel drives
// through the library's exports (exports.cpp) is the one on the screen.
//
// Ownership: MakeDriver creates the object with new and enters it in the
// library's instance table; its Done releases the number, closes the window
// and deletes the object (nothing else owns it). The controls are the
// object's own. The compiler and the background view are the
// application's. Threads: the GUI thread only (exports, window events and
// background events alike); the object has no lock. Errors: the parameter
// file's reader leaves a message in Message and answers false; the writer
// shows its message box itself; the channels never fail (a value of another
// type, or a channel without a meaning, is left as it was).
#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv/instance_table.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vwin.h"

namespace qk_comp {
class CCompiler;
}

namespace simdrv {

using qk::BOOL;
using qk::DWORD;

// The driver's version word (major 4, minor 1) and its description.
inline constexpr DWORD kVersion = 0x00040001;
const char* DriverInfo();  // "Virtuální generátor v.5.1.0", CP1250
// The interface major the driver runs with.
inline constexpr DWORD kInterfaceMajor = 4;

// The 14 parameters, in the order of the parameter file's keywords.
enum : DWORD {
  prSineMin,
  prSineMax,
  prSinePeriod,
  prTriangleMin,
  prTriangleMax,
  prTrianglePeriod,
  prNoiseMin,
  prNoiseMax,
  prSawMin,
  prSawMax,
  prSawPeriod,
  prSquareMin,
  prSquareMax,
  prSquarePeriod,
  kParameterCount
};
// True for the four periods.
bool IsPeriod(DWORD parameter);

// Input channels.
enum : DWORD {
  chSine = 1,
  chTriangle = 2,
  chNoise = 3,
  chSaw = 4,
  chSquare = 5,
  chSineByReads = 6,
  chTriangleByReads = 7,
  chNoiseByReads = 8,
  chSawByReads = 9,
  chSquareByReads = 10,
  chSecondsOfDay = 11,
  chJulianDate = 12,
  chDaysSince1900 = 13,
  chYear = 14,
  chMonth = 15,
  chDay = 16,
  chDayOfWeek = 17,
  chHour = 18,
  chMinute = 19,
  chSecond = 20,
  chSecondsSinceStart = 21,
  chEventRate = 22,
  chNoValue = 23,
  chAccessLevel = 24,
};
// Output channels.
enum : DWORD { chPresetTone = 97, chPresetTrigger = 98, chTone = 99 };

// The status every input gives.
inline constexpr DWORD kInputStatus = 500;

// DriverProc commands.
enum : DWORD {
  dpHide = 0,
  dpShow = 1,
  dpMinimize = 2,
  dpRestore = 3,
  dpSelect = 4,
  dpRectangle = 5,
  dpLogin = 6,
};

// Window commands.
enum : DWORD { cmOpen = 9999, cmSave = 9998, cmSaveAs = 9997, cmAbout = 9996 };

// Text capacities (highest indexes).
inline constexpr DWORD kStartDateHigh = 10;
inline constexpr DWORD kFileHigh = 259;
inline constexpr DWORD kMessageHigh = 79;
inline constexpr DWORD kNameHigh = 79;
inline constexpr DWORD kTitleHigh = 79;

// Numbers in the parameter file and in the window's boxes: 9 significant digits.
inline constexpr qk::INT kSignificantDigits = 9;
// The title of the error boxes of the file and the window.
inline constexpr char kErrorTitle[] = " Chyba !";

// The start date until a parameter file names one, and the form it takes.
inline constexpr char kDefaultStartDate[] = "01.01.1990";

// The Julian date of a calendar date at 0 h by the generator's formula
// (before 15 October 1582 the Julian calendar); 1 January 1900 gives
// 2415020.5.
double JulianDate(std::int32_t day, std::int32_t month, std::int32_t year);
// The value written to channels 97 and 99 as a word: 0xFFFFFFFF above
// 4294967295, 0 below 1, otherwise truncated.
DWORD ToneWord(double value);

class CSignalGenerator : public vwin::CWindow {
 public:
  CSignalGenerator();
  ~CSignalGenerator() override;

  // Releases the instance number, closes the window and deletes the object.
  void Done() override;
  // Background events, the access guard, the menu commands, the edit
  // boxes' notifications and the close prompt.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Input routed into the window passes the access guard first.
  void LaunchEvent(vcore::TEvent* event) override;

  // --- What the exports call -----------------------------------------------------------------
  // Start-up: name from the message buffer, the compiler and the
  // background view through the callback, the parameter file, the window,
  // the background events. FALSE with the reader's message in the buffer.
  BOOL Start(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD accessLevel,
             DWORD context, qk_drv::TDriverCallback callback);
  // Stores the channel's value (long reals only); status 500 and the stamp
  // of the framework's clock whatever the channel.
  void GetInput(DWORD channel, qk_def::TValue* value, DWORD* status, qk_def::TUTCStamp* stamp);
  void Output(DWORD channel, const qk_def::TValue& value);
  void Command(DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4);
  // The procedure "GetVersion".
  void Query(const qk_def::TValue& name, qk_def::TValue* result);
  // One background event: the event rate and the tones.
  void BackgroundEvent();

  // --- Parameter file (params.cpp) -----------------------------------------------------------
  // Reads the parameters and the start date from ParameterFile; false with
  // Message set.
  bool ReadParameters();
  // Writes them into ParameterFile; false (after the writer's message box)
  // when the file could not be written.
  bool WriteParameters();

  // --- Window (window.cpp) -------------------------------------------------------------------
  // Sets the window up with its title, menu and controls and fills the boxes.
  void SetUp(const char* title);
  // Every box := its parameter, 9 significant digits.
  void FillBoxes();
  // The boxes read back into the parameters (changes set Modified).
  void ReadBoxes();
  void Open();
  void Save();
  void SaveAs();
  void About();
  // The close prompt; false when the close is cancelled.
  bool ClosePrompt();
  // The window's title from the name and a path: TitleOf, the path as a
  // person reads it, its parts separated by '/' however it was written.
  void RetitleFrom(const char* path);
  std::string TitleOf(const char* path) const;
  // True once the window was set up (Init got that far).
  bool IsSetUp() const { return setUp_; }

  // --- State ---------------------------------------------------------------------------------
  DWORD Instance = 0;  // the number of the library's instance table
  double SinePhase = 0;
  double SawPhase = 0;
  double SquarePhase = 0;
  double TrianglePhase = 0;
  double Parameters[kParameterCount] = {};
  vcont::CEditBox* Boxes[kParameterCount] = {};
  char StartDate[kStartDateHigh + 2] = {};  // always terminated
  bool Modified = false;
  char ParameterFile[kFileHigh + 1] = {};
  char Message[kMessageHigh + 2] = {};  // always terminated
  char Name[kNameHigh + 1] = {};
  DWORD RateStart = 0;
  double EventRate = 0;
  DWORD EventCount = 0;
  DWORD LoginLevel = 0;
  DWORD AccessLevel = 0;
  DWORD Context = 0;
  qk_drv::TDriverCallback Callback = nullptr;
  qk_comp::CCompiler* Compiler = nullptr;
  bool ToneActive = false;
  bool ToneSilent = true;
  DWORD ToneWordValue = 0;
  DWORD ToneDuration = 0;
  DWORD ToneStart = 0;
  bool PresetActive = false;
  DWORD PresetWord = 0;
  DWORD PresetDuration = 0;
  DWORD PresetStart = 0;

 private:
  // The signal of a parameter triple at a position x of its cycle.
  double Scaled(DWORD minimum, double x) const;
  double TimeSignal(DWORD channel) const;
  double ReadSignal(DWORD channel);
  void StoreDate(double* out, DWORD channel);
  void DeleteControls();
  // Mouse and keyboard events while the logged-in user's level is above
  // the driver's: the refused cursor, and the event is stopped.
  bool Refused(vcore::TEvent* event);
  // Once the application's screen (its panels on the background) shows
  // after the window's first show: the window moves beside it where it
  // covers it and the work area has room there (to its right, else below
  // it), unless the person moved it first.
  void PlaceBesideTheApplication();

  view::CMenuBar* menuBar_ = nullptr;
  std::vector<view::CView*> controls_;
  bool closing_ = false;
  bool setUp_ = false;
  // Shown once already; waiting for the application's screen, and where
  // the window was when it first showed.
  bool shownOnce_ = false;
  bool placeBeside_ = false;
  vcore::TRect firstShown_{};
};

// The library's driver objects by their instance numbers.
qk_drv::TInstanceTable<CSignalGenerator>& Instances();

// The library's icons: 1000 the About box's, 1001 the window's. Loaded from
// the library's resources the first time they are asked for and freed when
// the library unloads.
vgr::TIcon AboutIcon();
vgr::TIcon WindowIcon();

// Run-once initialiser of the modules the driver uses (MakeDriver calls it).
void Init_();

}  // namespace simdrv
