// The driver API library: what a device driver built outside the system
// calls to reach the system's services without the core's classes - time
// and date, the checksums of device protocols, number texts, parameter
// files and file names through the running application's redirection,
// port input and output, wave sounds and the message log (namespace
// qk_dapi), and driver windows, dialog data, message boxes, file dialogs
// and timers (plain C names, below).
//
// Texts are code page 1250 and travel as (highest index, pointer) pairs:
// a result is copied into the caller's buffer and cut at its capacity.
// The environment is the 32-bit driver object the driver received with
// the driver contract (its Init); an unknown one counts as a driver
// without an application.
//
// Lifetime: the library opens the port device on the first port call and
// keeps it until it is unloaded. A driver calls qk_dapi::Init_ once, then
// qk_dapi::Init before it creates timers and qk_dapi::Done when it ends.
//
// Threads: the functions of namespace qk_dapi run on the caller's thread;
// the log functions, MsgSetDialogData, MsgSetDialogDataItem,
// CreateDriverTimer and DestroyDriverTimer may be called from any thread;
// every other window, dialog and message-box function only on the core's
// GUI thread, where all callbacks of windows and timers are called.
//
// Errors: file functions answer kInvalidFile (or false) and leave the
// platform's error for RedIOresult; port functions without the port
// device answer 0 and drop outputs (logged once); window functions ignore
// null handles.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qk_dapi {

using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;

// The library's version: major 4 in the high word, minor 0 in the low one.
inline constexpr DWORD kDAPIVersion = 0x40000;

// An open file; kInvalidFile when an open failed.
using TFileHandle = void*;
inline TFileHandle const kInvalidFile = reinterpret_cast<TFileHandle>(~std::uintptr_t{0});

// Share mode of OpenParamFile, and the capacity of its file names.
inline constexpr DWORD kParamFileShare = 1;
inline constexpr DWORD kPathHigh = 259;

// Kinds of AddLogMessage: the log window's informative, error and debug
// lists; any other kind writes nothing.
enum : DWORD { lmMessage = 0, lmError = 1, lmDebug = 2 };

void GetDAPIVersion(DWORD& version);

// --- Time and date (the framework's local clock) -----------------------------------------
void GetTime(DWORD& hour, DWORD& minute, DWORD& second, DWORD& hundredths);
void GetTimeEx(DWORD& hour, DWORD& minute, DWORD& second, DWORD& milliseconds);
void SetTime(DWORD hour, DWORD minute, DWORD second, DWORD hundredths);
void SetTimeEx(DWORD hour, DWORD minute, DWORD second, DWORD milliseconds);
void GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD& dayOfWeek);  // day of the week: 0 Sunday
void SetDate(DWORD year, DWORD month, DWORD day);
DWORD GetTimeMS();       // milliseconds since local midnight
DWORD GetViewsTimeMS();  // the system's milliseconds since its start

// --- Checksums of exactly count bytes (high, the data's highest index, is not used) --------
DWORD GetCRC_A001(DWORD high, const void* data, DWORD count);  // CRC-16 0xA001 from 0xFFFF
DWORD GetCRC_1021(DWORD high, const void* data, DWORD count);  // CRC-16 0x1021 from 0
BYTE GetSUM(DWORD high, const void* data, DWORD count);        // sum modulo 256
BYTE GetSUM2(DWORD high, const void* data, DWORD count);       // its two's complement
BYTE GetXOR(DWORD high, const void* data, DWORD count);

// --- Numbers and text -------------------------------------------------------------------
// Decimal, or hexadecimal with a trailing upper-case "H" ("1AH" gives 26).
DWORD Hex_DecStrToCard(DWORD high, const char* text, bool& ok);
// The value with that many significant digits.
void FRealToStr(double value, DWORD digits, DWORD high, char* text, bool& ok);

// --- Parameter files ------------------------------------------------------------------------
// Opens the file read-only, located through the application's redirection.
TFileHandle OpenParamFile(DWORD environment, DWORD high, const char* fileName);
// Reads items up to the first "BEGIN" (any letter case) and stands right
// after it; false at the end of the file.
bool SetAfterFirstBegin(TFileHandle file);
// Writes the text and CR LF.
void WriteLine(TFileHandle file, DWORD high, const char* text);

// --- Paths and files through the application's redirection -------------------------------------
void ExpandPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
void SplitPath(DWORD environment, DWORD pathHigh, const char* path, DWORD dirHigh, char* dir, DWORD nameHigh,
               char* name);
void MakePath(DWORD environment, DWORD pathHigh, char* path, DWORD dirHigh, const char* dir, DWORD nameHigh,
              const char* name);
void AddExtension(DWORD environment, DWORD pathHigh, char* path, DWORD extHigh, const char* ext);
void RemoveExtension(DWORD environment, DWORD pathHigh, char* path);
void ChangeExtension(DWORD environment, DWORD pathHigh, char* path, DWORD extHigh, const char* ext);
bool IsExtension(DWORD environment, DWORD pathHigh, const char* path, DWORD extHigh, const char* ext);
// An existing file's path, and the path where a new file of the name goes.
bool FindPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
bool FindNewPath(DWORD environment, DWORD nameHigh, const char* name, DWORD pathHigh, char* path);
TFileHandle RedOpen(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode);
TFileHandle RedOpenRW(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode);
TFileHandle RedCreate(DWORD environment, DWORD nameHigh, const char* name, DWORD shareMode);
void RedErase(DWORD environment, DWORD nameHigh, const char* name);
// The platform error of the calling thread's last file operation (0 after success).
DWORD RedIOresult();

// --- Ports ----------------------------------------------------------------------------------
BYTE InPortB(DWORD port);
WORD InPortW(DWORD port);
DWORD InPortD(DWORD port);
void OutPortB(DWORD port, BYTE value);
void OutPortW(DWORD port, WORD value);
void OutPortD(DWORD port, DWORD value);

// --- Sound and log ----------------------------------------------------------------------------
// Plays the wave file (the name as it stands) on the core's player; the
// player's status (0 when it plays).
DWORD PlayWaveFile(DWORD high, const char* fileName);
void StopWave();
void AddLogMessage(DWORD kind, bool withTime, DWORD high, const char* text);

// --- Module frame -----------------------------------------------------------------------------
void InitModule();  // run when the library loads
void DoneModule();  // run when it unloads
void Init_();       // once per driver (later calls do nothing)
void Init();        // makes the timer manager (GUI thread)
void Done();        // ends it (GUI thread)

}  // namespace qk_dapi

// ================================================================================================
// Driver windows, dialog data and timers.

// A driver window and a timer, as the driver holds them.
using TDriverWindow = void*;
using TDriverTimer = void*;

// A bool answer of a callback counts by its low byte (nonzero: true).
using TDriverBool = std::uint8_t;

#pragma pack(push, 1)

// A member of a button group (kind 9): a check box (type nonzero) or a
// radio button, its rectangle in the group's coordinates and its caption.
struct TDriverWindowMember {
  std::uint8_t Type;
  std::int32_t X, Y, Width, Height;
  char Caption[81];
};

// One item of a driver window, owned by the driver and read and written by
// the window while it exists. The head is common; the fields by Kind:
//   0 the window, 1 static text, 2 icon view, 3 edit box, 4 integer spin
//   box, 5 combo box, 6 button, 7 check box, 8 radio button, 9 button
//   group, 10 icon button, 11 value bar, 12 framed text box, 13 real spin
//   box, 14 list box; other kinds make no control. Texts hold up to 80
//   characters and a terminator, file names 259. A list of texts is Count
//   consecutive 81-byte texts.
struct TDriverWindowItem {
  std::int32_t X, Y, Width, Height;
  std::uint8_t Kind;
  union {
    struct {
      char Title[81];
      char Unused[260];
      std::uint8_t FileMenu;  // nonzero: the File menu
    } Window;
    struct {
      char Text[81];
      std::int32_t Height;
      std::int32_t Justify;
    } Static;
    struct {
      char FileName[260];
      std::int32_t Value;  // the icon view value
    } Icon;
    struct {
      char Text[81];
      std::int32_t Option;
    } Edit;
    struct {
      std::int32_t Value, Min, Max, Step, User;
    } IntSpin;
    struct {
      std::int32_t Selected;
      std::int32_t Count;
      char* Texts;
      std::uint8_t Reload;  // nonzero: the texts are loaded again when written
      std::uint8_t Style;
      std::int32_t User;
      char Text[81];  // the box's text, read back only
    } Combo;
    struct {
      char Caption[81];
      std::int32_t Action;  // 1 confirm 0, 2 confirm 1, 3 the button callback
      std::int32_t UserId;
    } Button;
    struct {
      char Caption[81];
      std::uint8_t State;
    } Check;  // kinds 7 and 8
    struct {
      std::uint8_t Data[4];  // bit k: member k checked
      char Caption[81];
      std::int32_t Count;
      TDriverWindowMember* Members;
    } Group;
    struct {
      char Caption[81];
      char FileName[260];
      std::int32_t Action;
      std::int32_t UserId;
    } IconButton;
    struct {
      std::uint8_t Vertical;
      std::int32_t Position, Min, Max;
    } Bar;
    struct {
      char Caption[81];
    } TextBox;
    struct {
      double Value, Min, Max, Step;
      std::int32_t User;
    } RealSpin;
    struct {
      std::int32_t Selected;
      std::int32_t Count;
      char* Texts;
      std::uint8_t Reload;
    } List;
  };
};

#pragma pack(pop)

static_assert(sizeof(TDriverWindowMember) == 98);
static_assert(offsetof(TDriverWindowMember, X) == 1 && offsetof(TDriverWindowMember, Height) == 13 &&
              offsetof(TDriverWindowMember, Caption) == 17);
static_assert(offsetof(TDriverWindowItem, Kind) == 16);
static_assert(offsetof(TDriverWindowItem, Window.Title) == 17 && offsetof(TDriverWindowItem, Window.FileMenu) == 358);
static_assert(offsetof(TDriverWindowItem, Static.Height) == 98 && offsetof(TDriverWindowItem, Static.Justify) == 102);
static_assert(offsetof(TDriverWindowItem, Icon.FileName) == 17 && offsetof(TDriverWindowItem, Icon.Value) == 277);
static_assert(offsetof(TDriverWindowItem, Edit.Option) == 98);
static_assert(offsetof(TDriverWindowItem, IntSpin.Min) == 21 && offsetof(TDriverWindowItem, IntSpin.User) == 33);
// The address of the texts takes 8 bytes here; the fields after it move by 4.
static_assert(offsetof(TDriverWindowItem, Combo.Count) == 21 && offsetof(TDriverWindowItem, Combo.Texts) == 25 &&
              offsetof(TDriverWindowItem, Combo.Reload) == 33 && offsetof(TDriverWindowItem, Combo.Style) == 34 &&
              offsetof(TDriverWindowItem, Combo.User) == 35 && offsetof(TDriverWindowItem, Combo.Text) == 39);
static_assert(offsetof(TDriverWindowItem, Button.Action) == 98 && offsetof(TDriverWindowItem, Button.UserId) == 102);
static_assert(offsetof(TDriverWindowItem, Check.State) == 98);
static_assert(offsetof(TDriverWindowItem, Group.Caption) == 21 && offsetof(TDriverWindowItem, Group.Count) == 102 &&
              offsetof(TDriverWindowItem, Group.Members) == 106);
static_assert(offsetof(TDriverWindowItem, IconButton.FileName) == 98 &&
              offsetof(TDriverWindowItem, IconButton.Action) == 358 &&
              offsetof(TDriverWindowItem, IconButton.UserId) == 362);
static_assert(offsetof(TDriverWindowItem, Bar.Position) == 18 && offsetof(TDriverWindowItem, Bar.Max) == 26);
static_assert(offsetof(TDriverWindowItem, RealSpin.Min) == 25 && offsetof(TDriverWindowItem, RealSpin.Step) == 41 &&
              offsetof(TDriverWindowItem, RealSpin.User) == 49);
static_assert(offsetof(TDriverWindowItem, List.Texts) == 25 && offsetof(TDriverWindowItem, List.Reload) == 33);
static_assert(sizeof(TDriverWindowItem) == 366);

// The definition of a window, copied by CreateDriverWindow. Every callback
// gets the user data first; item count and item are required.
struct TDriverWindowDef {
  void* UserData;
  std::uint32_t Environment;
  TDriverBool (*Load)(void* userData, const char* fileName, std::uint32_t messageHigh, char* message);
  void (*Save)(void* userData);
  void (*SaveAs)(void* userData, const char* fileName);
  std::uint32_t (*ItemCount)(void* userData);  // the items 0 to N are asked for
  TDriverWindowItem* (*Item)(void* userData, std::uint32_t index);  // null skips the index
  void (*ItemChanged)(void* userData, std::uint32_t position);
  void (*Confirm)(void* userData, std::uint32_t which);  // 0 for action 1, 1 for action 2
  TDriverBool (*Modified)(void* userData);
  void* Reserved;
  void (*Button)(void* userData, std::int32_t userId);
  std::uint32_t AccessLevel;
  std::uint32_t LoginLevel;
};
// Pointer-sized user data and callbacks: the record is larger than the
// 56 bytes of a 32-bit build.
static_assert(offsetof(TDriverWindowDef, Environment) == 8 && offsetof(TDriverWindowDef, Load) == 16 &&
              offsetof(TDriverWindowDef, Button) == 88 && offsetof(TDriverWindowDef, AccessLevel) == 96 &&
              offsetof(TDriverWindowDef, LoginLevel) == 100 && sizeof(TDriverWindowDef) == 104);

// Icon kinds of MessageWindow, and its answers.
enum : std::uint32_t { mwIconInfo = 1, mwIconEMark = 2, mwIconQMark = 3, mwIconStop = 4 };
enum : std::uint32_t { mwOK = 1, mwOther = 2, mwYes = 3, mwNo = 4 };

using TDriverTimerProc = void (*)(void* userData, TDriverTimer timer);

extern "C" {
TDriverWindow CreateDriverWindow(const TDriverWindowDef* definition);
void DestroyDriverWindow(TDriverWindow window);
void ShowDriverWindow(TDriverWindow window);
void HideDriverWindow(TDriverWindow window);
void MinimizeDriverWindow(TDriverWindow window);
void RestoreDriverWindow(TDriverWindow window);
void SelectDriverWindow(TDriverWindow window);
void DriverWindowNewRect(TDriverWindow window, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height);
void SetUserLoginLevel(TDriverWindow window, std::uint32_t level);
// Write the items (all, or the one at a position counted from 1) into the
// controls: on the GUI thread, or posted from any thread.
void SetDialogData(TDriverWindow window);
void SetDialogDataItem(TDriverWindow window, std::uint32_t position);
void MsgSetDialogData(TDriverWindow window);
void MsgSetDialogDataItem(TDriverWindow window, std::uint32_t position);
// A message box over the window: 1 OK, 3 Yes, 4 No, 2 any other answer.
std::uint32_t MessageWindow(TDriverWindow window, std::uint32_t buttonSet, std::uint32_t buttonOption,
                            std::uint32_t titleHigh, const char* title, std::uint32_t line1High, const char* line1,
                            std::uint32_t line2High, const char* line2, std::uint32_t line3High, const char* line3,
                            std::uint32_t iconKind, TDriverBool restore);
// The open and save dialogs over the core's background; true on OK, the
// chosen name in the caller's buffer.
TDriverBool GetInFileName(std::uint32_t titleHigh, const char* title, std::uint32_t nameHigh, char* name);
TDriverBool GetOutFileName(std::uint32_t titleHigh, const char* title, std::uint32_t nameHigh, char* name);
// A timer calling back every period milliseconds on the GUI thread; null
// before qk_dapi::Init, after qk_dapi::Done or without a callback.
TDriverTimer CreateDriverTimer(void* userData, TDriverTimerProc callback, std::uint32_t period);
void DestroyDriverTimer(TDriverTimer timer);

// The log, with a narrow or a UTF-16 text.
void AddLogMessageA(std::uint32_t kind, TDriverBool withTime, std::uint32_t high, const char* text);
void AddLogMessageW(std::uint32_t kind, TDriverBool withTime, std::uint32_t high, const char16_t* text);
}
