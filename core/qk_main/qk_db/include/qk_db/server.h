// The history database server: one object of the core that holds the
// running application's databases, connects them when the application is
// initialised, keeps the read timer and the hourly history correction,
// receives the messages of the database workers and of its own write
// commands on its peer window, and keeps two settings in the registry
// (request time-out and cache sweep).
//
// Ownership: the server owns its databases (one per connection string)
// and, through them, the connections and tables. PDBServer is made and
// freed by the core's start-up and shut-down.
//
// Threads: the server, its databases, its timers and every message handler
// live on the GUI thread. The GUI thread never waits for a database: what
// must finish before the server goes on (opening and probing a database,
// stopping its workers, compacting the default database) runs on another
// thread while the GUI thread keeps dispatching in a nested loop. The
// workers reach the server only through posted messages and Lock, the one
// lock of the history database (it guards the caches, the tables' queues
// and the elements' database state; the owner thread may take it again).
//
// Errors: failures while connecting are compile errors of the application
// (ConnectDatabase); at run time failures become error log entries
// (qk_main::AddLogError) and never stop the application. Passwords reach
// only connection strings, never a message, a log entry or a trace.
#pragma once

#include <atomic>
#include <cstdint>

#include "odbclink/odbc.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/tree.h"
#include "views/view.h"
#include "w32/sync.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_data {
class CDatabaseDescriptor;
}
namespace qk_expr {
class CIdSection;
}

namespace qk_db {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CDatabaseTreeElem;
class CDBConnection;
class CDBRecordset;

// State bits of the server.
inline constexpr DWORD ssConnecting = 1u << 0;
inline constexpr DWORD ssConnected = 1u << 1;
inline constexpr DWORD ssDisconnecting = 1u << 2;
inline constexpr DWORD ssReadRequested = 1u << 3;
inline constexpr DWORD ssReadTimerRegistered = 1u << 4;
inline constexpr DWORD ssHistoryLength = 1u << 5; // some descriptor keeps a history length

// Messages of the server's own write commands: 16025 and 16026 carry a
// TConfirmationNotice (commands.h) that the receiver deletes, 16027 the
// command's handle, 16028 the failure text and the connection's handle.
enum : qk::UINT {
  msgConfirmationStored = 16025,
  msgConfirmationFailed = 16026,
  msgConfirmationTimedOut = 16027,
  msgWriteFailed = 16028, // wParam: a vdstr::TDStringA* that the receiver releases
  // A reader asked for a read pass on a thread of its own: the GUI thread
  // arms the read timer (no parameters).
  msgReadRequested = 16029,
};

// The ODBC workers' end messages of a read recordset: opened, failed, timed
// out, and the same of a recordset action. wParam: the recordset's handle.
inline constexpr qk::UINT kMsgRecordsetKindStep = 10; // between the messages of two request kinds
enum : qk::UINT {
  msgRecordsetOpened = odbclink::msgRecordsetBase,
  msgRecordsetFailed = msgRecordsetOpened + odbclink::kMsgFailedOffset,
  msgRecordsetTimedOut = msgRecordsetOpened + odbclink::kMsgTimedOutOffset,
  msgRecordsetActionDone =
      odbclink::msgRecordsetBase + kMsgRecordsetKindStep * (odbclink::rkRecordsetAction - odbclink::rkOpenRecordset),
  msgRecordsetActionFailed = msgRecordsetActionDone + odbclink::kMsgFailedOffset,
  msgRecordsetActionTimedOut = msgRecordsetActionDone + odbclink::kMsgTimedOutOffset,
};

// Timers: the read timer (armed by ReadRequest) and the history correction.
inline constexpr DWORD kReadTimerId = 0;
inline constexpr DWORD kReadTimerPeriodMs = 1;
inline constexpr DWORD kCorrectionTimerId = 1;
inline constexpr DWORD kCorrectionTimerPeriodMs = 3600000;

// Settings: subkey of the system's settings key and its values.
inline constexpr const char* kSettingsKey = "Database";
inline constexpr const char* kSettingsVersionName = "vid";
inline constexpr const char* kSettingsSweepName = "sweep";
inline constexpr const char* kSettingsTimeoutName = "timeout";
inline constexpr DWORD kSettingsVersion = 3;
inline constexpr DWORD kDefaultSweepMs = 120000;
inline constexpr DWORD kDefaultTimeoutMs = 60000;
inline constexpr DWORD kNoTimeoutMs = 0xFFFFFFFF;
inline constexpr double kMsPerDay = 86400000.0;

// Longest texts the server handles (highest index).
inline constexpr DWORD kErrorHigh = 511;
inline constexpr DWORD kNameHigh = 63;
inline constexpr DWORD kCredentialHigh = 127;

// The alarm table's descriptor of an alarm section (null when the section
// has none): the alarm table of the data element module's alarm section,
// unless a source is entered here (a test's own sections).
using TAlarmDescriptorOf = qk_data::CDatabaseDescriptor* (*)(qk_expr::CIdSection* section);
TAlarmDescriptorOf SetAlarmDescriptorSource(TAlarmDescriptorOf source);
qk_data::CDatabaseDescriptor* AlarmDescriptorOf(qk_expr::CIdSection* section);

class CDBServer : public view::CEventHandler {
public:
  w32::CRITICAL_SECTION Lock{};
  DWORD State = 0;
  qk_comp::CCompiler* PCompiler = nullptr;
  vtree::CAVLTree Databases; // of CDatabaseTreeElem, by connection string; owned
  DWORD Timeout = kDefaultTimeoutMs;
  DWORD Sweep = kDefaultSweepMs;
  double SweepDays = kDefaultSweepMs / kMsPerDay;
  // The Julian date of the application's current step as the server's
  // thread last saw it: the caches read it on the workers' and readers'
  // threads, where the compiler's own step time (written by the GUI
  // thread) must not be read.
  std::atomic<double> StepJD{0.0};
  // The thread the server lives on (Init's).
  DWORD OwnerThread = 0;

  CDBServer() = default;
  ~CDBServer() override;

  // Loads the settings, creates the peer window, initialises the lock.
  virtual void Init();
  // Disposes the databases, deletes the lock, writes the settings, ends the
  // handler. Safe to call twice.
  void Done() override;

  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                      qk::LRESULT& result) override;
  void ReceiveEvent(vcore::TEvent* event) override;

  // Connects the databases of the compiler's archive and alarm sections;
  // false with the message in the buffer (already a compile error at the
  // section).
  virtual bool ConnectDatabase(qk_comp::CCompiler* compiler, DWORD high, char* errorText);
  virtual void DisconnectDatabase();
  // failureResult: what ConnectDatabase answers when this fails.
  virtual bool AddDatabase(bool alarm, qk_data::CDatabaseDescriptor* descriptor,
                           CDatabaseTreeElem*& database, DWORD high, char* errorText,
                           BYTE& failureResult);
  // The connection string of a descriptor (the string is released first).
  virtual bool GetConnectionString(qk_data::CDatabaseDescriptor* descriptor,
                                   vdstr::TDStringA*& text, DWORD high, char* errorText);
  // Compacts a database file on a thread of its own behind the runtime's
  // busy window (qk_serv/busy.h).
  virtual bool CompactDatabase(const char* path, DWORD high, char* errorText);

  // Arms the read timer (once) and asks for a read pass on its next tick.
  // Any thread: off the server's thread it posts msgReadRequested (once
  // until the server's thread took it) and the server's thread does it.
  virtual void ReadRequest();
  // The read pass: clears the request.
  virtual void ReadFromDatabase();
  virtual void CorrectHistory(bool force);
  // One write pass over every database (after an archive step, an alarm
  // evaluation or a confirmation round). While the application's time step
  // is open the tables' history rows stay pending: every value archived in
  // the step, forced or due and in whatever order, joins the step's one
  // row, which the step's end writes.
  virtual void WriteToDatabase();
  // The application's time step begins and ends (the scheduler's step
  // brackets); the end writes the step's rows. A disconnection inside a
  // step ends it first. GUI thread.
  void BeginStep();
  void EndStep();
  bool StepOpen() const { return stepOpen_; }
  // Does nothing: reads run from the read timer only.
  virtual void ExecuteReadRequests(bool flag);

  // The connection of the databases with that handle, null when none.
  CDBConnection* FindConnection(DWORD handle);
  // The read recordset with that handle on a read connection of the
  // databases, null when none.
  CDBRecordset* FindRecordset(DWORD handle);
  // Whether messages are acted upon (connected, not disconnecting).
  bool Acting() const { return (State & (ssConnected | ssDisconnecting)) == ssConnected; }
  // The UTC bias and DST bias (minutes) of the application's current step,
  // which the written rows and the write-back cache entries carry. On the
  // server's thread the time zone is asked once a step (a new step number
  // or step time of the compiler); elsewhere at every call.
  void StepBiases(qk::INT& utcBias, qk::INT& dstBias);

protected:
  // A new database for the connection string (taken over).
  virtual CDatabaseTreeElem* NewDatabase(vdstr::TDStringA* connectionString);
  // The framework's timers (a test counts them).
  virtual void StartTimer(DWORD id, DWORD periodMs);
  virtual void StopTimer(DWORD id);

private:
  void LoadSettings();
  void SaveSettings();
  void DisposeDatabases();
  void LogConnectionEvent(qk::LPARAM connection, const char* text);
  void LogWriteFailure(vdstr::TDStringA* text, qk::LPARAM connection);
  // A read recordset's end: handed to its table.
  void RecordsetNotice(qk::UINT msg, qk::WPARAM handle);
  // A confirmation's completion: the element is notified (kind 6).
  void ConfirmationNotice(qk::UINT msg, qk::WPARAM wParam);
  bool lockReady_ = false;
  bool done_ = false;
  bool stepOpen_ = false;
  // The step the biases were taken for (server's thread only).
  bool biasesTaken_ = false;
  DWORD biasStep_ = 0;
  double biasStepJD_ = 0.0;
  qk::INT utcBias_ = 0;
  qk::INT dstBias_ = 0;
  std::atomic<bool> readPosted_{false};
};

// The server of the core: made by the core's start-up, null before and
// after.
extern CDBServer* PDBServer;

// The current step's biases (CDBServer::StepBiases), or the time zone's
// current ones when there is no server.
void StepBiases(qk::INT& utcBias, qk::INT& dstBias);

// Runs fn on a thread of its own while the GUI thread keeps dispatching
// (messages, timers, framework events) in a nested loop; update is called
// on every round of the loop (null: none). Returns when fn has returned.
// Off the GUI thread fn runs at once.
// False (fn not run) when the thread cannot be made.
bool RunWhileDispatching(void (*fn)(void* data), void* data, void (*update)(void* data) = nullptr);

// Keeps the GUI thread dispatching in a nested loop until done (data)
// holds; update as above. Off the GUI thread it waits, polling.
void DispatchUntil(bool (*done)(void* data), void* data, void (*update)(void* data) = nullptr);

// Run-once initialisation of the module and of the modules it uses.
void Init_();

} // namespace qk_db
