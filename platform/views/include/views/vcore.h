// Core services of the framework: the event record and its kinds, the
// framework's event queue, paths, settings roots and the clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qk/types.h"
#include "w32/time.h"

namespace view {
class CEventHandler;
}

namespace vcore {

// Event kinds (bit sets: a kind has one bit).
enum : std::uint32_t {
  evKeyDown = 0x1,
  evKeyUp = 0x2,
  evKeyRepeat = 0x4,      // a key held down repeats
  evMouseDown = 0x10,
  evMouseUp = 0x20,
  evMouseAuto = 0x40,     // repeated while a captured button is held
  evMouseMove = 0x80,
  evMouseWheel = 0x400,   // Code/Y the position, Info the signed wheel delta (120 a notch)
  evDragDrop = 0x800,     // Info the sub-kind (ddTextDropped, ddDragging), Data the text
  evCommand = 0x1000,     // control notifications, menus, tool boxes
  evBroadcast = 0x2000,   // buttons, Send, posted commands, broadcasts
  evAnyCommand = evCommand | evBroadcast,
  evSettings = 0x4000,
  evTimer = 0x8000,       // RegisterTimer ticks, Code 0
  evException = 0x10000,  // idle-time event for registered handlers
  evTimerId = 0x20000,    // RegisterTimerId ticks, Code the timer's id
  evKeyboard = evKeyDown | evKeyUp | evKeyRepeat | 0x8,
  evMouse = 0x7F0,        // mouse kinds
  evPositional = evMouse | evDragDrop,  // kinds that carry a position
};

// Sub-kinds of evDragDrop.
enum : std::uint32_t {
  ddTextDropped = 4,
  ddDragging = 0xFFFF,
};

// Mouse button bits (the button byte and the double-click byte of an event).
enum : std::uint8_t {
  mbLeft = 0x1,
  mbRight = 0x2,
  mbMiddle = 0x4,
};

// Command codes that close a modal run, and the window commands.
enum : std::uint32_t {
  cmOK = 4,
  cmCancel = 5,
  cmYes = 6,
  cmNo = 7,
  cmMouseMove = 30,   // a mouse move delivered as a command
  cmClose = 33,       // the window's close box
  cmStayOnTop = 40,   // toggles a window's stay-on-top state
  cmEndSession = 800, // kind 0x4000: may the program end? (passes instruments whose input is off)
};

// Key codes: bits 0-7 the character (0 when none), bits 8-15 the Windows
// virtual-key code, then the modifier bits.
enum : std::uint32_t {
  kcShift = 0x10000,
  kcCtrl = 0x20000,
  kcAlt = 0x40000,
  kcExtend = 0x80000,  // the right Shift (kcShift is the left one); extends a selection like Shift
};
// A code with the right Shift counted as Shift, for code that does not
// tell the two apart.
constexpr std::uint32_t FoldShift(std::uint32_t code) { return (code & kcExtend) ? (code & ~kcExtend) | kcShift : code; }
constexpr std::uint32_t MakeKeyCode(std::uint32_t virtualKey, std::uint32_t character, std::uint32_t modifiers = 0) {
  return (character & 0xFF) | ((virtualKey & 0xFF) << 8) | modifiers;
}
constexpr std::uint32_t KeyChar(std::uint32_t code) { return code & 0xFF; }
constexpr std::uint32_t KeyVirtual(std::uint32_t code) { return (code >> 8) & 0xFF; }

// Windows virtual-key codes used with key events.
enum : std::uint32_t {
  VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
  VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
  VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
  VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DIVIDE = 0x6F,
  VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75, VK_F7 = 0x76,
  VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
};
// The key that opens the browser of a box naming a file or a directory
// (Ctrl+Enter).
inline constexpr std::uint32_t kcBrowseKey = MakeKeyCode(VK_RETURN, '\n', kcCtrl);

// The event record. Code is the command id, the key code or the x
// coordinate; Y the y coordinate of a mouse event; Info holds the mouse
// button bits (mbLeft ...) in its low byte and, for the second press of a
// double click, the same bits in its second byte (for drag-and-drop the
// whole word is the sub-kind, for the wheel the delta); Data a pointer that
// goes with some kinds (the dropped text, the sending control, a command's
// record).
struct TEvent {
  std::uint32_t Kind = 0;
  std::uint32_t Code = 0;
  std::int32_t Y = 0;
  std::uint32_t Info = 0;
  void* Data = nullptr;
  view::CEventHandler* Target = nullptr;

  std::uint8_t Button() const { return static_cast<std::uint8_t>(Info & 0xFF); }
  std::uint8_t DoubleClickButtons() const { return static_cast<std::uint8_t>((Info >> 8) & 0xFF); }
  bool DoubleClick() const { return DoubleClickButtons() != 0; }
  std::int32_t X() const { return static_cast<std::int32_t>(Code); }
  // Of a mouse press, release or move: the keys held (kcShift, kcCtrl,
  // kcAlt), which such events carry in Info above the two button bytes.
  std::uint32_t Modifiers() const { return Info & (kcShift | kcCtrl | kcAlt); }
};

// The framework's event queue (events made with CEventHandler::MakeEvent).
// At the top level the framework delivers queued events itself; inside a
// nested dispatch loop they wait until they are taken with these calls or
// the loop is left. Thread-safe.
bool PeekEventQueue(TEvent& event);  // takes the next event; FALSE when none
bool EventPresent();
// Looks at the next queued event without taking it: TRUE, and the event,
// when there is one and it is for the window given or for a view inside
// that window.
bool CheckEvent(const view::CEventHandler* window, TEvent& event);
std::size_t EventQueueLength();  // the number of events waiting

// --- Application state ---------------------------------------------------
// A host asks the program to end (a close request, a signal): nothing ends
// yet, but TerminateSignalized answers TRUE from then on, so that whoever
// must finish first (a running project stops) can see it.
void RequestTerminateQK();
// TRUE completes a termination asked for earlier (RequestTerminateQK): the
// loops end; without such a request it does nothing. FALSE ends the program
// now: the loops end and the process exits with code 0 once the top-level
// loop has returned (at once when no top-level loop runs).
void ForceTerminateQK(bool completeRequest);
// TRUE once a termination was asked for or forced.
bool TerminateSignalized();

// --- Paths (each ends with "/") -------------------------------------------
// The run directory: the folder of the running executable, unless a host
// set another one.
const std::string& RunPath();
void SetRunPath(const std::string& path);
// The execution directory: the same folder, where the framework looks for
// files of the program.
const std::string& ExecPath();
// A path shortened for a menu or a title to at most length characters:
// the path itself when it fits; else its first folder, "..." and the
// longest run of its last components that fits; a last component that is
// too long alone keeps its end behind "...". Both separators count.
std::string ShortenPath(const std::string& path, std::size_t length);

// --- Settings roots ---------------------------------------------------------
// The registry root of the installation (a key path below HKEY_CURRENT_USER
// or HKEY_LOCAL_MACHINE); the development edition's unless a host sets the
// runtime edition's.
std::string GetRegistryIniRoot();
void SetRegistryIniRoot(const std::string& root);
// The settings key of a kind: 0 the system's settings key (root\5.0), other
// kinds keys below it (see vcore.cpp for the table).
std::string GetRegistryIniPath(std::uint32_t kind = 0);
// The same into a caller's buffer of high + 1 characters, cut to fit.
void GetRegistryIniPath(std::uint32_t kind, std::uint32_t high, char* buffer);
// The value of the shared settings key (kind 100) that names the folder of
// the installed device drivers.
inline constexpr char nameDriversFolder[] = "DriversFolder";
void GetRegistryIniRoot(std::uint32_t high, char* buffer);

// --- Clock (local time) ---------------------------------------------------
// A replacement of the machine's clock. Tests install one to give the local
// date and time that GetDate, GetTime and GetTimeMS read, and to receive what
// SetDate and SetTime would set, so that no test changes the machine's
// clock. Installed and removed on one thread while no other thread reads the
// clock; the caller keeps it alive while it is installed.
class IClock {
 public:
  virtual ~IClock() = default;
  // The local date and time now (wDayOfWeek counted from Sunday = 0).
  virtual void Now(w32::SYSTEMTIME& local) = 0;
  // The local date and time to set; false when it cannot be set.
  virtual bool Set(const w32::SYSTEMTIME& local) = 0;
};
// Installs a clock (null: the machine's own again); the previous one is returned.
IClock* SetClock(IClock* clock);

void GetDate(std::int32_t& year, std::int32_t& month, std::int32_t& day, std::int32_t& dayOfWeek);
void GetTime(std::int32_t& hour, std::int32_t& minute, std::int32_t& second, std::int32_t& millisecond);
// Milliseconds since local midnight.
std::uint32_t GetTimeMS();
// Set the local date (the time of day stays) or the local time of day (the
// date stays; hsec: hundredths of a second). Without an installed clock they
// go to the machine's clock (w32::SetLocalTime); a process that may not set
// it, or a date or time out of range, changes nothing and gives false.
bool SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day);
bool SetTime(std::uint32_t hour, std::uint32_t minute, std::uint32_t second, std::uint32_t hsec);
// The same with milliseconds (0 to 999) in place of hundredths.
bool SetTimeMS(std::uint32_t hour, std::uint32_t minute, std::uint32_t second, std::uint32_t millisecond);

// --- Sound -----------------------------------------------------------------
// The system's message sound of the kind (0xFFFFFFFF the simple beep). A
// headless process writes the line "QK beep: <kind>" to stderr instead.
inline constexpr std::uint32_t kSimpleBeep = 0xFFFFFFFF;
void MessageBeep(std::uint32_t kind);
// Today's date and the time as text into a buffer of high + 1 characters.
// An empty or null format gives "DD.MM.YYYY" and "HH:MM:SS"; otherwise the
// format's "DD", "MM", "YYYY", "YY" (date) or "hh", "mm", "ss" (time) are
// replaced and everything else is copied. No flags are defined (pass 0).
void GetDateStr(std::uint32_t flags, const char* format, std::uint32_t high, char* buffer);
void GetTimeStr(std::uint32_t flags, const char* format, std::uint32_t high, char* buffer);
// The same for a given date or time (used by the two above).
std::string FormatDate(const char* format, std::int32_t day, std::int32_t month, std::int32_t year);
std::string FormatTime(const char* format, std::int32_t hour, std::int32_t minute, std::int32_t second);

}  // namespace vcore
