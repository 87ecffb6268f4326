// The message log window "Okno zpráv": the runtime's messages in four
// lists on tabs (errors, debug, informative, system), each list also
// appended to its log file (CP1250 lines ending in CR LF, rotated to one
// older ".LO$" generation at the size limit). One window a process; the
// core's start-up makes it (qk_main::PLog) and the project manager's log
// registration feeds it (AddEntry). Its settings come from the framework's
// INI section "log window" (Init, rewritten on the command 0x4000/1) and
// the registry key "Log Window" below the framework's path (Load, Done);
// the application's settings come through SetOptions. The log files lie in
// the user's log folder (DefaultLogFolder) until the settings place them.
//
// Every line a list takes also goes to the output hook (output_hook.h).
//
// Ownership: the window owns its tab control, containers and text views.
// Threads: the GUI thread only (other threads' entries wait in the project
// manager's queue). Errors: a log file that cannot be written (its folder
// is gone, its disk is full) loses the line, which still reaches its list;
// standard error tells once when a file starts losing lines and once when
// it takes them again, and the file's first line after the loss says how
// many it lost. Settings that cannot be read leave the defaults.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"
#include "qk_main/log.h"
#include "views/vtab.h"
#include "views/vwin.h"

namespace vdata {
class CDataContainer;
}
namespace qk_main {
class CIDETextView;
}

namespace qk_log {

using qk::DWORD;

// The lists, in the order of their fields.
enum TLogList : DWORD { llInformative = 0, llError = 1, llDebug = 2, llSystem = 3 };
inline constexpr DWORD kLogListCount = 4;

// Defaults and limits.
inline constexpr DWORD kDefaultHistory = 500;
inline constexpr DWORD kHistorySlack = 25;
inline constexpr DWORD kDefaultFileSizeKB = 64;
inline constexpr DWORD kBytesPerKB = 1024;
inline constexpr DWORD kDefaultIgnoreIntervalMs = 500;
inline constexpr std::int32_t kDefaultWidth = 270;
inline constexpr std::int32_t kDefaultHeight = 220;
inline constexpr std::int32_t kMinWidth = 200;
inline constexpr std::int32_t kMinHeight = 150;
inline constexpr DWORD kMaxLineChars = 16383;
inline constexpr DWORD kLogPathHigh = 259;
inline constexpr std::int64_t kMsPerDay = 86'400'000;

// Commands of the lists' pop-up menus.
inline constexpr std::uint32_t cmClearList = 192;
inline constexpr std::uint32_t cmCopyList = 210;
// The command that rewrites "rect" in the INI section.
inline constexpr std::uint32_t kSaveRectEventKind = 0x4000;
inline constexpr std::uint32_t kSaveRectEventCode = 1;
// Flashing: the period of the flash timer.
inline constexpr std::uint32_t kFlashPeriodMs = 500;
// The project manager's event "project started" (SetRunState).
inline constexpr DWORD kEventProjectStarted = 5;
// The framework's events that the error, informative and system lists'
// containers drop when their modifier byte has this bit.
inline constexpr std::uint32_t kDroppedEventKind = 16;
inline constexpr std::uint32_t kDroppedModifierBit = 1u << 1;

// The folder of the log files no application's settings place (the
// initial ones, and those of settings without a compiled application):
// "log" below the user's settings folder ($QK_HOME), made when a file is
// first written into it.
std::string DefaultLogFolder();

// The local time the window stamps and compares with: milliseconds since
// 1970-01-01 00:00 of the local clock. Tests install their own clock.
using TLogClock = std::int64_t (*)();
TLogClock SetLogClock(TLogClock clock);  // null: the system's local time
std::int64_t LogNow();

// One list: its text view, the container around it, its log file, the
// last text it took (the debug list keeps none) and the lines its file
// lost since it last took one.
struct TLogListState {
  qk_main::CIDETextView* View = nullptr;
  vdata::CDataContainer* Container = nullptr;
  char Path[kLogPathHigh + 1] = {};
  std::string LastText;
  bool HasLast = false;
  std::int64_t LastDay = 0;
  std::int64_t LastTimeOfDay = 0;
  DWORD LostLines = 0;
};

class CLogWindow : public vwin::CWindow, public qk_main::CLogWindowLink {
 public:
  CLogWindow();
  ~CLogWindow() override;

  // rect: the default rectangle; then the INI section, the window with
  // its tabs (tab 1 active) and each list's log file (LoadList).
  void Init(const vcore::TRect& rect, DWORD history);
  // The registry values (rectangle, maximized, minimized, active tab).
  void Load() override;
  // Writes the registry values, clears the global pointer, ends the window.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool selected) override;
  void StateChanged(std::uint32_t flags) override;

  // The application's settings: history, ignoring repetitions, the
  // interval in ms, the file size in KB; the log files become "qk_msg.log"
  // ... placed by the top compiler's redirection, else in the user's log folder.
  void SetOptions(DWORD history, bool ignoreSame, DWORD ignoreInterval, DWORD fileSizeKB);

  void AddInformativeMessage(bool withTimeStamp, DWORD high, const char* text);
  void AddErrorMessage(bool withTimeStamp, DWORD high, const char* text);
  void AddDebugMessage(bool withTimeStamp, DWORD high, const char* text);
  void AddSystemMessage(bool withTimeStamp, DWORD high, const char* text);
  void ClearMessageList();
  void ClearErrorList();
  void ClearDebugList();
  void ClearSystemList();
  void DeleteMessageFile();
  void DeleteErrorFile();
  void DeleteDebugFile();
  void DeleteSystemFile();

  // Flash allowed, and the title for the project manager's event.
  void SetRunState(bool allowFlash, DWORD event);
  // Registers the four views with the development environment.
  void AttachViewsToEnvironment();

  // --- As the project manager writes to it ---------------------------------------------------
  void AddEntry(DWORD kind, bool withTime, const char* text) override;
  void ShowAfterRun() override;

  // --- State -------------------------------------------------------------------------------
  // The number of lines a list shows.
  DWORD LineCount(TLogList list);
  // A line of a list (0 first); empty past the end.
  std::string Line(TLogList list, DWORD index);
  bool IconRed() const { return iconRed_; }
  bool FlashRunning() const { return flashRunning_; }

  bool Disabled = false;
  DWORD History = kDefaultHistory;
  DWORD FileSize = kDefaultFileSizeKB * kBytesPerKB;
  bool IgnoreSame = true;
  DWORD IgnoreInterval = kDefaultIgnoreIntervalMs;
  bool FlashPending = false;
  bool FlashAllowed = false;
  TLogListState Lists[kLogListCount];
  vtab::CTab Tabs;

 private:
  void AddLine(TLogList list, bool withTimeStamp, DWORD high, const char* text);
  void ClearList(TLogList list);
  void DeleteFile(TLogList list);
  void LoadList(TLogList list);
  void AppendToFile(TLogList list, const std::string& line);
  // Writes the text at the end of the list's file (rotated first when it
  // would reach the size limit): 0, or the platform's error code when it
  // cannot, the file left as it was.
  DWORD WriteToFile(TLogList list, const std::string& text);
  void Rotate(TLogList list);
  void CutToHistory(TLogList list, DWORD keep);
  void StartFlashing();
  void StopFlashing();
  void SetIcon(bool red);
  void ReadIni();
  vcore::TRect SavedRect();

  bool iconRed_ = false;
  bool flashRunning_ = false;
};

// The one log window (null when there is none); the same object as
// qk_main::PLog.
extern CLogWindow* PLogWindow;

// The tab number (from 1) of a list, and the list of a tab number.
DWORD TabOfList(TLogList list);

}  // namespace qk_log
