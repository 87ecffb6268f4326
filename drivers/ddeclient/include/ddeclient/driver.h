// The DDE client driver: connects an application's channels to the items of
// one DDE server. The driver object is the driver's own window; it keeps one
// conversation with the server through its subclass of the DDE client class,
// reads items, pokes them, keeps advise links and runs an execute command,
// and reconnects after repeated failures.
//
// The channel model (the table of TChannel records sorted by number, the
// tree of blocks, the item tree and the block plan) comes from the
// parameter file (params.cpp); the pump and the completions run the traffic
// (driver.cpp); the values cross to the kernel and to the server's texts in
// values.cpp; exports.cpp holds the driver contract.
//
// Ownership: MakeDriver creates the object and enters it in the library's
// instance table; DisposeDriver runs Done, which releases the number, ends
// the conversation, destroys the client and the model and deletes the
// object. The client, the model and the text buffer are the driver's.
//
// Threads: the exports run on the kernel's thread; the pump (ClientAction),
// the completions and DataAdvised run on the client thread, which also
// calls the kernel back with codes 0, 1 and 2. Flags that both threads
// change are atomics; channel values are guarded by Lock. The model's shape
// does not change after Init, so both threads read it without a lock.
//
// Errors: Init and the parameter reader answer FALSE with the system's
// message in the caller's buffer; failed DDE operations count in Errors and
// Failures and end in the channels' status; bad texts from the server leave
// the values as they were.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ddeclient/channel.h"
#include "ddeclient/monitor.h"
#include "ddelink/ddelink.h"
#include "qk/types.h"
#include "qk_drv/driver_abi.h"
#include "qk_drv/instance_table.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "views/vviewctl.h"
#include "views/vwin.h"
#include "w32/handle.h"

namespace qk_comp {
class CCompiler;
}

namespace ddeclient {

using qk::BOOL;
using qk::WORD;

// --- Version and interface ------------------------------------------------------------
inline constexpr DWORD kVersion = 0x40000;
inline constexpr DWORD kCoreMinor = 5;          // the core's second version number
inline constexpr DWORD kCoreReleaseMin = 2;     // its third, at least
inline constexpr DWORD kInterfaceMajor = 4;
inline constexpr DWORD kInterfaceMinorMin = 2;
const char* DriverInfo();  // "Ovladač DDE Client", CP1250
// TRUE for the core and interface versions the driver runs with.
bool VersionAccepted(DWORD coreMinor, DWORD coreRelease, DWORD interfaceMajor, DWORD interfaceMinor);

// --- Driver states ----------------------------------------------------------------------
inline constexpr DWORD dsNotReady = 0;
inline constexpr DWORD dsConnecting = 1;
inline constexpr DWORD dsAdvising = 2;
inline constexpr DWORD dsReady = 3;
inline constexpr DWORD dsUnadvising = 4;
inline constexpr DWORD dsDisconnecting = 5;
inline constexpr DWORD dsDisconnected = 6;
inline constexpr DWORD dsIdle = 7;          // waiting for the reconnect time-out
inline constexpr DWORD dsIdleOver = 8;      // the wait is over; the next pump connects
inline constexpr DWORD dsDisabled = 9;
inline constexpr DWORD kStateCount = 10;
// The state's name, the window's status text.
const char* StateName(DWORD state);

// --- Request identifiers -----------------------------------------------------------------
inline constexpr DWORD idConnection = 0;     // connect, disconnect, reconnect wait
inline constexpr DWORD idExecute = 1u << 26;
inline constexpr DWORD idRead = 1u << 27;
inline constexpr DWORD idWrite = 1u << 28;
inline constexpr DWORD idAdvise = 1u << 29;
inline constexpr DWORD kBlockIdBit = 1u << 31;
inline constexpr DWORD kFirstBlockId = 0x80000001;
inline constexpr DWORD kRequestKindBits = idExecute | idRead | idWrite | idAdvise;
// Every data request's clipboard format.
inline constexpr WORD kCfText = 1;
inline constexpr BYTE kAckRequested = 1;
// The item of the execute request.
inline constexpr char kExecuteItem[] = "exec";

// --- Driver flags --------------------------------------------------------------------------
inline constexpr DWORD dflInitialised = 1u << 0;
inline constexpr DWORD dflMonitoring = 1u << 24;
inline constexpr DWORD dflMonitorRelease = 1u << 26;

// --- Callback results, finalizer errors, status ---------------------------------------------
inline constexpr DWORD erNone = 0;
inline constexpr DWORD erTimedOut = 1;
inline constexpr DWORD erFailed = 2;
inline constexpr DWORD erNoChannel = 3;
inline constexpr DWORD kInputStatus = 500;
inline constexpr DWORD kBadInputStatus = 0xFFFFFFFF;
inline constexpr DWORD kNotFound = 0xFFFFFFFF;
inline constexpr DWORD kThresholdNever = 0xFFFFFFFF;  // "*"

// --- Sizes, defaults, units ------------------------------------------------------------------
inline constexpr DWORD kNameHigh = 63;         // driver name, status text
inline constexpr DWORD kServerNameHigh = 255;  // service name and topic
inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kCommandHigh = 255;     // execute command
inline constexpr DWORD kConvTextHigh = 31;     // true_text, false_text
inline constexpr DWORD kTextBufferSize = 16384;
inline constexpr DWORD kMinTextBuffer = 32;    // a poke text needs at least this room
inline constexpr DWORD kNumberTextMax = 32;    // numbers are read from their first 32 bytes
inline constexpr DWORD kDataSepMax = 3;
inline constexpr DWORD kTenthsToMs = 100;      // time-outs of the file are tenths of a second
inline constexpr DWORD kDefaultExecuteTimeout = 60000;
inline constexpr DWORD kChannelNumberMax = 999999;
inline constexpr DWORD kLinearLookupMax = 7;   // tables up to this size are scanned
inline constexpr int kReal32Digits = 11;
inline constexpr int kReal64Digits = 14;
// The longest a closing driver waits for its disconnect beyond the
// connect time-out, and how long it sleeps between checks.
inline constexpr DWORD kDoneMarginMs = 2000;
inline constexpr DWORD kDonePollMs = 10;
// The window's own messages that Done discards while it waits.
inline constexpr qk::UINT kDriverMessage = 992;
// The client's name is the driver's name with this appended.
inline constexpr char kClientSuffix[] = ".CLIENT";
// The configuration program, started from the run directory when the
// kernel examines the driver outside an application.
inline constexpr char kSetupProgram[] = "ddesetup.exe";

// "Nedefinována položka pro kanál ", CP1250.
const char* NoItemText();

// The [server] section.
struct TSettings {
  char Name[kServerNameHigh + 1] = {};
  char Topic[kServerNameHigh + 1] = {};
  char ServicePath[kPathHigh + 1] = {};
  bool Monitor = false;
  std::atomic<bool> DriverCrash{false};
  bool Debug = false;
  bool RunService = false;
  bool MessageTimestamp = false;
  DWORD ConnectAttempts = 3;
  DWORD ConnectTimeout = 100;     // ms
  DWORD ReconnectAttempts = 20;
  DWORD ReconnectTimeout = 200;   // ms
  DWORD OperationTimeout = 50;    // ms
  DWORD OperationAttempts = 3;
  char DecimalChar = '.';
  char TrueText[kConvTextHigh + 1] = "1";
  char FalseText[kConvTextHigh + 1] = "0";
  char ItemSep = '.';
  BYTE DataSep[kDataSepMax + 1] = {'\r', '\n', 0, 0};
  DWORD DataSepLength = 2;
  DWORD RequestLimit = 1;
};

// Parses the data_sep value into up to three bytes (0 where a byte is
// missing or not allowed); false when the value is empty (the setting stays).
bool ParseDataSep(const char* value, BYTE (&sep)[kDataSepMax + 1]);
// The bytes before the first 0.
DWORD DataSepLength(const BYTE (&sep)[kDataSepMax + 1]);

// Converts a numeric value between the types 3 to 10: whole into whole
// keeps the low bytes, whole into real by its signedness, real into whole
// truncated toward zero and saturated at the type's range, real into real
// to the width.
void ConvertNumber(DWORD srcType, const void* src, DWORD dstType, void* dst);

// A block of channels that share one DDE item.
struct CBlockElem {
  std::vector<std::unique_ptr<CBlockElem>> Nested;
  CBlockElem* Parent = nullptr;
  DWORD ChannelCount = 0;
  DWORD ReadCount = 0, WriteCount = 0;
  char Name[kItemHigh + 1] = {};
  DWORD Threshold = 0;
  DWORD Timeout = 0;
  DWORD Definition = 0;
  DWORD FirstNumber = 0;
  TChannel* First = nullptr;   // the record of FirstNumber
  TChannel* Record = nullptr;  // the block's own record
  DWORD Id = 0;
};

// An entry of the item tree: a channel (kind 0) or a block (kind 1).
inline constexpr DWORD ikChannel = 0;
inline constexpr DWORD ikBlock = 1;
struct CItemElem {
  TChannel* Record = nullptr;
  CBlockElem* Block = nullptr;
  DWORD Number = 0;
  DWORD Kind = ikChannel;
};

class CDDEDriver;

class CDriverDDEClient : public ddelink::CDDEClient {
 public:
  CDDEDriver* Driver = nullptr;

  BOOL GetDDEServiceName(DWORD high, char* buffer) override;
  BOOL GetDDEClientName(DWORD high, char* buffer) override;
  BOOL GetDDEInitiateTopic(DWORD high, char* buffer) override;
  void ClientError(DWORD code) override;
  void ClientAction() override;
  void RequestCompleted(DWORD identifier, DWORD nameHigh, const char* name, const void* data, DWORD length,
                        WORD format, DWORD code, DWORD timeMs) override;
  BOOL DataAdvised(DWORD nameHigh, const char* name, const void* data, DWORD length, WORD format,
                   DWORD timeMs) override;
  // Sets the back pointer, then initialises the client with `capacity` slots.
  BOOL InitClient(CDDEDriver* driver, DWORD capacity);
  // Starts the server program of service_path (window.cpp); the base's
  // (the service name as the program) when the path is empty. Client thread.
  BOOL RunService() override;
};

// --- The window ---------------------------------------------------------------------------------
// Control numbers and the driver's window commands.
inline constexpr DWORD cnMonitoring = 69;  // the monitoring toggle (its notification)
inline constexpr DWORD cnMonitor = 1002;   // the "Monitor" button
inline constexpr DWORD cnConnect = 1003;
inline constexpr DWORD cnDisconnect = 1004;
inline constexpr DWORD dpHide = 0;
inline constexpr DWORD dpShow = 1;
inline constexpr DWORD dpMinimize = 2;
inline constexpr DWORD dpNothing = 3;
inline constexpr DWORD dpSelect = 4;
inline constexpr DWORD dpRectangle = 5;
inline constexpr DWORD dpLogin = 6;
// The refresh and the deferred release of the monitor run on this timer.
inline constexpr DWORD kRefreshMs = 200;
// The bars' maxima: the share bars count in hundredths of a per cent.
inline constexpr DWORD kShareMax = 10000;
inline constexpr DWORD kQueueMaxAtStart = 100;
// Bar colours (0x00BBGGRR).
inline constexpr DWORD kQueueColor = 0xFF0000;
inline constexpr DWORD kOkColor = 0x007F00;
inline constexpr DWORD kErrorColor = 0x0000FF;
inline constexpr DWORD kBarColorAtStart = 0x7F0000;
// The percentage's significant digits.
inline constexpr DWORD kPercentDigits = 8;

// A bar that shows a position against a maximum and the share as a
// percentage over it.
class CRequestBar : public vcont::CViewControl {
 public:
  CRequestBar();
  ~CRequestBar() override;
  void Init(const vcore::TRect& rect, bool horizontal);
  void SetColor(DWORD color) { Color = color; }
  // 0 counts as 1.
  void SetMax(DWORD maximum);
  // Clipped to the maximum.
  void SetPosition(DWORD position);
  void PaintView() override;
  // The percentage text the bar shows, "25%" for a quarter.
  std::string PercentText() const;
  DWORD Max = 1;
  DWORD Position = 0;
  DWORD Color = kBarColorAtStart;
  bool Horizontal = true;
  vgr::TGContext Look;  // caption font, white text
};

// Modes of splitting a block's text.
inline constexpr DWORD smRead = 0;
inline constexpr DWORD smAdvise = 1;

class CDDEDriver : public vwin::CWindow {
 public:
  CDDEDriver();
  ~CDDEDriver() override;

  using vwin::CWindow::Init;
  // --- The driver contract (kernel's thread) ---------------------------------------------
  virtual BOOL Init(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD accessLevel,
                    BOOL inApplication, const char* name, DWORD context, qk_drv::TDriverCallback callback,
                    qk_comp::CCompiler* application);
  virtual void InputRequest(DWORD channel);
  virtual void InputRequestCompleted();
  virtual BOOL InputFinalized(DWORD channel, DWORD* error);
  virtual void GetInput3(DWORD channel, qk_def::TValue* value, DWORD* status, qk_def::TUTCStamp* stamp,
                         DWORD* error);
  virtual void OutputRequest3(DWORD channel, qk_def::TValue value);
  virtual void OutputRequestCompleted();
  virtual BOOL OutputFinalized(DWORD channel, DWORD* error);
  // The error a finalizer reports for a channel status: none without
  // driver_crash or without either failure bit, else timed out or failed.
  DWORD ChannelError(DWORD status, DWORD failed, DWORD timedOut) const;
  virtual void QueryProc3(qk_def::TValue argument, qk_def::TValue templ, qk_def::TValue* result);
  // Data that answers no request (client thread); TRUE acknowledges it.
  virtual BOOL DataAdvised(DWORD nameHigh, const char* name, const void* data, DWORD length, WORD format,
                           DWORD timeMs);
  // Ends the conversation, frees everything and deletes the object.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void LaunchEvent(vcore::TEvent* event) override;

  // --- The window (window.cpp, GUI thread) ------------------------------------------------
  // Builds the window and its controls; creates the client when there is none.
  void BuildWindow();
  // The toggle and monitoring follow the parameter file's monitor setting.
  void ApplyMonitorSetting();
  // Monitoring on: bars enabled, the timer running, a refresh at once.
  void SetMonitoring(bool on);
  void Refresh();
  // The kernel's window commands (DriverProc).
  void WindowCommand(DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4);
  // Button 1002: loads the monitor library and opens the monitor.
  void OpenMonitor();
  // Frees the monitor library, calling DoneDDEWatch first when callDone.
  void ReleaseMonitor(bool callDone);
  // The monitor's callback (monitor.h).
  static BYTE MonitorCallback(void* owner, DWORD code, std::uintptr_t p1, std::uintptr_t p2);

  // --- Connection (any thread) ---------------------------------------------------------
  BOOL Connect();
  BOOL Disconnect();
  // --- Client thread ----------------------------------------------------------------------
  void Pump();
  void Completed(DWORD identifier, const void* data, DWORD length, WORD format, DWORD code, DWORD timeMs);

  // --- Channel model (params.cpp) ---------------------------------------------------------
  // Reads ParameterFile; FALSE with the message in (high, message).
  BOOL ReadParameters(DWORD high, char* message);
  void FreeModel();
  // Index of the record with that number, kNotFound when none.
  DWORD FindIndex(DWORD number) const;
  TChannel* FindChannel(DWORD number);
  CBlockElem* FindBlock(DWORD id) const;
  // The block's full name, a channel's full item name (the plain item
  // outside blocks).
  std::string BlockFullName(const CBlockElem* block) const;
  std::string ChannelItemName(DWORD number) const;
  // The block whose range holds the channel; the innermost one.
  CBlockElem* BlockOf(DWORD number) const;
  const CItemElem* FindItem(const std::string& name) const;
  void MakeBlockPlan();

  // --- Values (values.cpp) ---------------------------------------------------------------
  // Converts the server's text (length bytes at most) into the record's
  // input value; FALSE leaves the value.
  BOOL TextToValue(const char* text, DWORD length, TChannel& channel);
  // The record's output value as text in (buffer, length in: capacity,
  // out: length to poke).
  BOOL ValueToText(TChannel& channel, char* buffer, DWORD& length);
  // Splits a block's text into its channels.
  BOOL BlockTextToChannels(const char* text, DWORD length, CBlockElem& block, DWORD mode);
  BOOL BlockChannelsToText(CBlockElem& block, char* buffer, DWORD& length);
  // The range of records of a block.
  TChannel* RangeBegin(const CBlockElem& block) const { return block.First; }
  TChannel* RangeEnd(const CBlockElem& block) const { return block.First + block.ChannelCount; }
  // A log line "NAME: text - kanál N".
  void LogChannel(const char* text, DWORD number) const;
  void LogText(const std::string& text) const;

  // --- Fields -------------------------------------------------------------------------------
  DWORD Instance = 0;
  char StatusText[kNameHigh + 1] = {};
  std::atomic<DWORD> State{dsNotReady};
  std::atomic<DWORD> Flags{0};
  DWORD ShownState = kNotFound;
  std::atomic<BYTE> InputPending{0}, OutputPending{0};
  std::atomic<BYTE> InputUnfinished{0}, OutputUnfinished{0};
  std::atomic<BYTE> ExceptionPending{0};
  std::atomic<BYTE> InputChanged{0}, OutputChanged{0};
  std::atomic<BYTE> DisconnectRequested{0};
  std::atomic<BYTE> ManualDisconnect{0};
  std::atomic<BYTE> ReconnectEnabled{1};
  std::atomic<BYTE> ExecuteRequested{0}, ExecuteRegistered{0};
  std::atomic<DWORD> ExecuteTimeout{kDefaultExecuteTimeout};
  char ExecuteCommand[kCommandHigh + 1] = {};
  std::atomic<DWORD> Failures{0};
  CDriverDDEClient* Client = nullptr;
  std::atomic<std::uint64_t> Registered{0}, DoneCount{0}, Errors{0};
  qk_comp::CCompiler* Application = nullptr;
  TSettings Settings;
  char DriverName[kNameHigh + 1] = {};
  std::vector<std::unique_ptr<CBlockElem>> Blocks;
  TChannel* Channels = nullptr;
  DWORD ChannelCount = 0;
  std::map<std::string, CItemElem> Items;
  std::atomic<DWORD> OutstandingAdvises{0};
  DWORD Cursor = 0;
  BYTE BlockPlanMade = 0;
  char ParameterFile[kPathHigh + 1] = {};
  DWORD Context = 0;
  qk_drv::TDriverCallback Callback = nullptr;
  DWORD AccessLevel = 0, LoginLevel = 0;
  // The application's directory (its source's folder), for service_path.
  std::string ApplicationDir;
  std::atomic<BYTE> Closing{0};
  char* TextBuffer = nullptr;
  DWORD TextBufferSize = 0;
  mutable std::mutex Lock;
  // The window's controls (owned; null until BuildWindow).
  vcont::CStaticText* StatusView = nullptr;
  vcont::CCheckBox* MonitorToggle = nullptr;
  CRequestBar* QueueBar = nullptr;
  CRequestBar* OkBar = nullptr;
  CRequestBar* ErrorBar = nullptr;
  // The monitor library while it is loaded.
  w32::HMODULE MonitorModule = nullptr;
  void* MonitorHandle = nullptr;
  TInitDDEWatch InitWatch = nullptr;
  TDoneDDEWatch DoneWatch = nullptr;

 private:
  void Notify();
  void SetState(DWORD state);
  bool RegisterAdvises();
  void ReportFailedAdvises();
  void Schedule();
  bool ScheduleRead(DWORD index, bool& refused);
  bool ScheduleWrite(DWORD index, bool& refused);
  void ReadFailedFinally(TChannel& c, bool timedOut);
  void WriteFailedFinally(TChannel& c, bool timedOut);
  void ReadCompleted(DWORD number, const void* data, DWORD length, WORD format, DWORD code, DWORD timeMs);
  void WriteCompleted(DWORD number, DWORD code);
  DWORD ChannelTimeout(const TChannel& c) const { return c.Timeout; }
  BOOL RunProcedure(const char* text, DWORD length, qk_def::TValue* result);
  // The window's guard: TRUE (the event handled as a refused one) while the
  // logged-in user's level is above the access level.
  bool Guard(vcore::TEvent* event);
  void DeleteControls();
  bool closed_ = false;
  std::vector<view::CView*> controls_;
};

// The library's driver objects by instance number.
qk_drv::TInstanceTable<CDDEDriver>& Instances();
// Run-once start of the library's modules.
void Init_();

}  // namespace ddeclient
