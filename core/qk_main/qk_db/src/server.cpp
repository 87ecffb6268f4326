// The database server: settings, connecting and disconnecting the
// application's databases, the connection string of a section, compaction,
// the peer window's messages and the timers; the nested dispatch loops the
// server waits in, and the module's initialisation.
#include "text_util.h"
#include "qk_db/server.h"

#include <sys/stat.h>

#include <cstring>
#include <mutex>
#include <string>

#include "dbgcon/dbgcon.h"
#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "qk_attr/attributes.h"
#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_data/archive.h"
#include "qk_data/module.h"
#include "qk_db/cache.h"
#include "qk_db/database.h"
#include "qk_db/expressions.h"
#include "qk_db/profiler.h"
#include "qk_db/recordsets.h"
#include "qk_db/table.h"
#include "qk_db/texts.h"
#include "qk_err/status.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "qk_main/log.h"
#include "qk_serv/busy.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace qk_db {

using namespace detail;

// Opens the databases that the compiled sections ask for and keeps them in one tree, where
// sections with equal connection strings share an element. Reads are requested from any thread,
// gathered on the owner thread and carried out by a timer tick; a second timer corrects the
// history. Workers report by messages to the peer window, which carry handles that are looked up
// in the tree. The bits in State tie these parts together, from ConnectDatabase until
// DisconnectDatabase clears them. Long work runs on a helper thread while the GUI thread goes on
// dispatching.
CDBServer* PDBServer = nullptr;

namespace {

// While this is null, AlarmDescriptorOf finds the descriptor by casting the section.
TAlarmDescriptorOf gAlarmDescriptorOf = nullptr;

// Upper bound of one idle wait in DispatchUntil. A thread that only sets a flag sends no message,
// so its end is noticed after about 10 ms at the latest when nothing else wakes the loop.
constexpr DWORD kDispatchWaitMs = 10;
constexpr DWORD kLogFlag = 1;
constexpr DWORD kCompactErrorHigh = 255;
constexpr const char* kDefaultDatabaseExtension = "sqlite";
// Section kinds the server connects.
constexpr DWORD kDatabaseSectionKinds = qk_expr::dkArchived | qk_expr::dkAlarmed;

bool FileExists(const std::string& ansiPath) {
  struct stat st {};
  // Only a regular file counts: a directory of that name, or a path that stat cannot reach, gives
  // false.
  return ::stat(odbclink::AnsiToUtf8(ansiPath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "key=value" (braced when it must be) without the closing ";".
std::string Attribute(std::string_view key, std::string_view value) {
  std::string a = odbclink::ConnectionAttribute(key, value);
  // GetConnectionString sets the separators itself, so a semicolon left here would be doubled.
  if (!a.empty() && a.back() == ';') a.pop_back();
  return a;
}

void AddLog(const std::string& text) {
  // The length passed is cut to kErrorHigh, so a longer text loses its end in the log.
  qk_main::AddLogError(kLogFlag, DWORD(text.size() < kErrorHigh ? text.size() : kErrorHigh),
                       text.c_str());
}

} // namespace

// Gives back the previous source so that the caller can put it back later; passing null returns to
// the cast.
TAlarmDescriptorOf SetAlarmDescriptorSource(TAlarmDescriptorOf source) {
  TAlarmDescriptorOf previous = gAlarmDescriptorOf;
  gAlarmDescriptorOf = source;
  return previous;
}

qk_data::CDatabaseDescriptor* AlarmDescriptorOf(qk_expr::CIdSection* section) {
  // A source that is set replaces the cast entirely: when it answers null, the section's class is
  // not tried afterwards.
  if (gAlarmDescriptorOf) return gAlarmDescriptorOf(section);
  auto* alarm = dynamic_cast<qk_data::CAlarmDatabaseSection*>(section);
  return alarm ? &alarm->AlarmTable : nullptr;
}

// ---- Waiting without blocking the GUI thread ---------------------------------------

void DispatchUntil(bool (*done)(void*), void* data, void (*update)(void*)) {
  // Another thread has no GUI queue to serve here, so it polls the condition every millisecond.
  if (!view::IsGuiThread()) {
    while (!done(data)) {
      if (update) update(data);
      w32::Sleep(1);
    }
    return;
  }
  // Entered even when the work is already done, so that the enter and leave calls stay paired; the
  // loop body is then skipped.
  view::EnterDispatchLoop();
  while (!done(data)) {
    bool any = false;
    w32::MSG msg{};
    // Empties the message queue in each pass, whereas the event queue below gives up one event a
    // pass. Handlers called here can re-enter the server.
    while (view::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      view::DispatchMessageA(&msg);
      any = true;
    }
    vcore::TEvent ev;
    if (vcore::PeekEventQueue(ev)) {
      any = true;
      if (ev.Target) ev.Target->ReceiveEvent(&ev);
    }
    // Runs before the wait, so a caller's update, such as answering a worker's question, is not
    // held up by an idle queue.
    if (update) update(data);
    // Sleeps only after a pass that found nothing, and asks again first because the update may
    // have completed the work. Any input ends the wait early.
    if (!any && !done(data))
      w32::MsgWaitForMultipleObjects(0, nullptr, 0, kDispatchWaitMs, w32::QS_ALLINPUT);
  }
  view::LeaveDispatchLoop();
}

namespace {

// Lives on the stack of RunWhileDispatching, which must therefore not return before the thread has
// ended.
struct TThreadJob {
  void (*Fn)(void*);
  void* Data;
  void (*Update)(void*);
  std::uint32_t Finished = 0;
  static qk::DWORD Main(void* p) {
    auto* job = static_cast<TThreadJob*>(p);
    job->Fn(job->Data);
    // The release store pairs with the acquire load in the waiting loop: once that sees 1,
    // everything Fn wrote through Data is visible to the waiting thread.
    std::atomic_ref<std::uint32_t>(job->Finished).store(1, std::memory_order_release);
    return 0;
  }
};

} // namespace

// On the GUI thread fn runs on a new thread while this one dispatches, so fn must not touch what
// belongs to the GUI thread. On any other thread it runs directly and update is not called. False
// means that the thread could not be created and fn did not run.
bool RunWhileDispatching(void (*fn)(void*), void* data, void (*update)(void*)) {
  if (!view::IsGuiThread()) {
    fn(data);
    return true;
  }
  TThreadJob job{fn, data, update};
  qk::DWORD id = 0;
  w32::HANDLE thread = w32::CreateThread(nullptr, 0, &TThreadJob::Main, &job, 0, &id);
  if (thread == nullptr) return false;
  DispatchUntil(
      [](void* p) {
        return std::atomic_ref<std::uint32_t>(static_cast<TThreadJob*>(p)->Finished)
                   .load(std::memory_order_acquire) != 0;
      },
      &job,
      [](void* p) {
        auto* j = static_cast<TThreadJob*>(p);
        if (j->Update) j->Update(j->Data);
      });
  // Finished is set before Main returns, so the thread may still be on its way out; the wait makes
  // sure it has ended before job leaves the stack.
  w32::WaitForSingleObject(thread, w32::INFINITE);
  w32::CloseHandle(thread);
  return true;
}

// ---- Life and settings -----------------------------------------------------------------

CDBServer::~CDBServer() {
  // The qualified name states which Done runs, as a derived override is out of reach in a
  // destructor. After an explicit Done this call returns at once.
  CDBServer::Done();
}

void CDBServer::Init() {
  // The thread that calls Init becomes the owner of State and the timers; ReadRequest compares
  // against it.
  OwnerThread = w32::GetCurrentThreadId();
  LoadSettings();
  CreatePeerWindow();
  w32::InitializeCriticalSection(&Lock);
  lockReady_ = true;
  done_ = false;
}

void CDBServer::Done() {
  if (done_) return;
  done_ = true;
  DisconnectDatabase(); // messages and ticks that arrive meanwhile are dropped
  // The lock goes after the databases, since work on their tables may still enter it through
  // CServerLock. The flag covers a server whose Init did not get as far as creating it.
  if (lockReady_) {
    w32::DeleteCriticalSection(&Lock);
    lockReady_ = false;
  }
  SaveSettings();
  view::CEventHandler::Done();
}

void CDBServer::LoadSettings() {
  const std::string path = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA scanner;
  if (scanner.Init(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER)) {
    if (scanner.SetSection(DWORD(std::strlen(kSettingsKey)), kSettingsKey)) {
      DWORD version = 0, value = 0;
      if (scanner.GetKeyCard(DWORD(std::strlen(kSettingsVersionName)), kSettingsVersionName,
                             version) &&
          version == kSettingsVersion) {
        if (scanner.GetKeyCard(DWORD(std::strlen(kSettingsSweepName)), kSettingsSweepName, value)) {
          Sweep = value;
          // Derived from Sweep, so the two must be changed together.
          SweepDays = Sweep / kMsPerDay;
        }
        if (scanner.GetKeyCard(DWORD(std::strlen(kSettingsTimeoutName)), kSettingsTimeoutName,
                               value))
          Timeout = value;
      } else {
        // SetSection has moved into the settings section, so the scanner goes back to the root
        // before deleting it by name. Settings of another version are thus discarded, and the
        // members keep the values they had.
        scanner.SetRootSection();
        scanner.DeleteSection(DWORD(std::strlen(kSettingsKey)), kSettingsKey);
      }
    }
  }
  scanner.Done();
}

// Writes the version along with the values, as LoadSettings accepts them only with a matching one.
// SweepDays is left out because loading derives it from Sweep.
void CDBServer::SaveSettings() {
  const std::string path = vcore::GetRegistryIniPath(0);
  vscan::CRegScannerA scanner;
  if (scanner.Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER) &&
      scanner.CreateSection(DWORD(std::strlen(kSettingsKey)), kSettingsKey)) {
    scanner.SetKeyCard(DWORD(std::strlen(kSettingsVersionName)), kSettingsVersionName,
                       kSettingsVersion);
    scanner.SetKeyCard(DWORD(std::strlen(kSettingsSweepName)), kSettingsSweepName, Sweep);
    scanner.SetKeyCard(DWORD(std::strlen(kSettingsTimeoutName)), kSettingsTimeoutName, Timeout);
  }
  scanner.Done();
}

void CDBServer::DisposeDatabases() {
  Databases.DisposeTree();
}

// ---- Timers --------------------------------------------------------------------------------

void CDBServer::StartTimer(DWORD id, DWORD periodMs) {
  view::RegisterTimerId(this, periodMs, id);
}
void CDBServer::StopTimer(DWORD id) {
  view::ForgetTimerId(this, id);
}

void CDBServer::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind != vcore::evTimerId) return view::CEventHandler::ReceiveEvent(event);
  if (event->Code == kReadTimerId) {
    // ReadFromDatabase clears the request bit, so after a single request the first tick reads and
    // the second one stops the timer. A request between the two keeps it running.
    if (State & ssReadRequested) {
      ReadFromDatabase();
    } else {
      // Nothing asked since the last pass: the timer goes until the next
      // request, so that an idle GUI thread sleeps instead of waking every
      // millisecond.
      StopTimer(kReadTimerId);
      State &= ~ssReadTimerRegistered;
    }
  } else if (event->Code == kCorrectionTimerId) {
    CorrectHistory(false);
  }
}

void CDBServer::ReadRequest() {
  // Requests from other threads collapse into one message: while readPosted_ is set, further calls
  // return without posting.
  if (w32::GetCurrentThreadId() != OwnerThread) {
    // State and the timers belong to the server's thread.
    if (readPosted_.exchange(true)) return;
    w32::HWND hwnd = GetHWnd();
    // If there is no window or the post fails, the flag is taken back; otherwise later requests
    // would wait for a message that never comes.
    if (hwnd == nullptr || !w32::PostMessageW(hwnd, msgReadRequested, 0, 0))
      readPosted_.store(false);
    return;
  }
  CacheNow(); // the caches' step time, for the reads to come
  // A timer already running is left alone, so a burst of requests costs one registration.
  if (!(State & ssReadTimerRegistered)) StartTimer(kReadTimerId, kReadTimerPeriodMs);
  State |= ssReadRequested | ssReadTimerRegistered;
}

void CDBServer::ReadFromDatabase() {
  // Cleared before the pass, so that a request made while the tables are being read survives for
  // the next tick.
  State &= ~ssReadRequested;
  CacheNow();
  if (!Acting()) return;
  vtree::CAVLTreeElem* d = nullptr;
  for (bool more = Databases.GetFirst(d); more; more = Databases.GetNext(d, d)) {
    vtree::CAVLTree& tables = static_cast<CDatabaseTreeElem*>(d)->Tables;
    vtree::CAVLTreeElem* t = nullptr;
    for (bool next = tables.GetFirst(t); next; next = tables.GetNext(t, t))
      static_cast<CTableTreeElem*>(t)->ExecuteReadRequests();
  }
}

void CDBServer::CorrectHistory(bool force) {
  vtree::CAVLTreeElem* e = nullptr;
  // The element serves as both position and result, so the walk needs no second variable. The
  // force flag is true right after connecting and false on the timer's ticks.
  for (bool more = Databases.GetFirst(e); more; more = Databases.GetNext(e, e))
    static_cast<CDatabaseTreeElem*>(e)->CorrectHistory(force);
}

void CDBServer::ExecuteReadRequests(bool) {}

// ---- Messages --------------------------------------------------------------------------------

CDBConnection* CDBServer::FindConnection(DWORD handle) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Databases.GetFirst(e); more; more = Databases.GetNext(e, e)) {
    auto* db = static_cast<CDatabaseTreeElem*>(e);
    for (CDBConnection* c : {db->PArchiveConnection, db->PReadConnection})
      if (c != nullptr && c->Handle == handle) return c;
  }
  return nullptr;
}

CDBRecordset* CDBServer::FindRecordset(DWORD handle) {
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Databases.GetFirst(e); more; more = Databases.GetNext(e, e)) {
    // Only read connections are searched. Null is returned for an unknown handle and also for a
    // recordset of another class.
    CDBConnection* c = static_cast<CDatabaseTreeElem*>(e)->PReadConnection;
    odbclink::CRecordset* r = nullptr;
    if (c != nullptr && c->GetPRecordsetHandle(handle, r)) return dynamic_cast<CDBRecordset*>(r);
  }
  return nullptr;
}

void CDBServer::RecordsetNotice(qk::UINT msg, qk::WPARAM handle) {
  if (!Acting()) return; // the recordset goes with its connection
  CDBRecordset* r = FindRecordset(DWORD(handle));
  if (r == nullptr || r->PTable == nullptr) return;
  r->PTable->RecordsetNotify(msg, r);
}

void CDBServer::LogConnectionEvent(qk::LPARAM connection, const char* text) {
  CDBConnection* c = FindConnection(DWORD(connection));
  if (c == nullptr) return;
  AddLog(std::string(odbclink_::_DB) + " " + c->DatabaseFileName + ": " + text);
}

void CDBServer::LogWriteFailure(vdstr::TDStringA* text, qk::LPARAM connection) {
  std::string message = Text(text);
  // This method owns the text that came with the message. It is released before the first return,
  // so a notice dropped because the server is not acting does not leak it.
  utilkit::DStrAssign(text, nullptr);
  if (!Acting()) return;
  // Cut before the prefixes are added. With a text of full length AddLog then cuts again, and it
  // is the end of the text that goes, not the database name.
  if (message.size() > kErrorHigh) message.resize(kErrorHigh);
  message = qk_db_::_Write_error + message;
  // Zero stands for a failure without a connection and is logged without a file name; a handle
  // that is no longer found drops the notice.
  if (connection != 0) {
    CDBConnection* c = FindConnection(DWORD(connection));
    if (c == nullptr) return;
    message = std::string(odbclink_::_DB) + " " + c->DatabaseFileName + ": " + message;
  }
  AddLog(message);
}

qk::BOOL CDBServer::ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam,
                               qk::LRESULT& result) {
  result = 0;
  switch (msg) {
  case odbclink::msgReconnected:
    if (Acting()) LogConnectionEvent(lParam, odbclink_::_DBConnectionResumed);
    return 1;
  case odbclink::msgConnectionLost:
    if (Acting()) LogConnectionEvent(lParam, odbclink_::_DBConnectionLost);
    return 1;
  case msgWriteFailed:
    // Called without asking Acting first, because the text has to be released in either case.
    LogWriteFailure(reinterpret_cast<vdstr::TDStringA*>(wParam), lParam);
    return 1;
  case msgReadRequested:
    // Cleared before the request is handled, so another thread asking from now on posts a new
    // message. This runs on the window's thread, where ReadRequest can set the timer.
    readPosted_.store(false);
    ReadRequest();
    return 1;
  case msgRecordsetOpened:
  case msgRecordsetFailed:
  case msgRecordsetTimedOut:
  case msgRecordsetActionDone:
  case msgRecordsetActionFailed:
  case msgRecordsetActionTimedOut:
    RecordsetNotice(msg, wParam);
    return 1;
  case msgConfirmationStored:
  case msgConfirmationFailed:
  case msgConfirmationTimedOut:
    ConfirmationNotice(msg, wParam);
    return 1;
  default:
    return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
  }
}

// ---- Connecting ------------------------------------------------------------------------------

CDatabaseTreeElem* CDBServer::NewDatabase(vdstr::TDStringA* connectionString) {
  return utilkit::StorageNew<CDatabaseTreeElem>(Timeout, connectionString);
}

// Walks the archived and alarmed sections and stops at the first failure. Databases added up to
// then stay in the tree until DisconnectDatabase.
bool CDBServer::ConnectDatabase(qk_comp::CCompiler* compiler, DWORD high, char* errorText) {
  PCompiler = compiler;
  State |= ssConnecting;
  qk_expr::TSectionParseData pd;
  qk_expr::CIdSection* section = nullptr;
  for (bool more = compiler->GetFirstSectionOfKind(pd, qk_expr::ssGlobalTree, qk_expr::skFilterByKind,
                                                   kDatabaseSectionKinds, 0, 0, section);
       more; more = compiler->GetNextSectionOfKind(pd, section)) {
    if (section->StateFlags & qk_expr::sfImportedOnly) continue;
    // A section can be both archived and alarmed. It then takes two steps, the archive first, and
    // their descriptors may lead to different databases.
    struct TStep {
      bool Alarm;
      qk_data::CDatabaseDescriptor* Descriptor;
    } steps[2] = {};
    int n = 0;
    if (section->Kind & qk_expr::dkArchived)
      if (auto* a = dynamic_cast<qk_data::CArchiverDatabaseSection*>(section))
        steps[n++] = {false, &a->Descriptor};
    if (section->Kind & qk_expr::dkAlarmed)
      if (qk_data::CDatabaseDescriptor* d = AlarmDescriptorOf(section)) steps[n++] = {true, d};
    for (int i = 0; i < n; ++i) {
      CDatabaseTreeElem* database = nullptr;
      BYTE failureResult = 0;
      if (AddDatabase(steps[i].Alarm, steps[i].Descriptor, database, high, errorText,
                      failureResult))
        continue;
      State &= ~ssConnecting;
      char name[kNameHigh + 2] = {};
      section->GetName(kNameHigh, name, false);
      compiler->AddCompileError(section->SourcePosition, kNameHigh, name, high, errorText);
      // A fault in the connection string or in the section's check returns true, with the compile
      // error recorded. Other failures, such as a database that does not open, return false, and
      // CDBScheduler::Initialize fails with it.
      return failureResult != 0;
    }
  }
  State = (State & ~ssConnecting) | ssConnected;
  // A separate pass, so that a queue is loaded only when the tables of all sections have been
  // added.
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Databases.GetFirst(e); more; more = Databases.GetNext(e, e))
    static_cast<CDatabaseTreeElem*>(e)->LoadQueue();
  // Set by AddDatabase as soon as one descriptor has a defined history length; without any,
  // neither the correction nor its timer starts.
  if (State & ssHistoryLength) {
    CorrectHistory(true);
    StartTimer(kCorrectionTimerId, kCorrectionTimerPeriodMs);
  }
  return true;
}

bool CDBServer::AddDatabase(bool alarm, qk_data::CDatabaseDescriptor* descriptor,
                            CDatabaseTreeElem*& database, DWORD high, char* errorText,
                            BYTE& failureResult) {
  database = nullptr;
  vdstr::TDStringA* text = nullptr;
  if (!GetConnectionString(descriptor, text, high, errorText)) {
    utilkit::DStrAssign(text, nullptr);
    failureResult = 1;
    return false;
  }
  failureResult = 0;
  // Built first because the tree is searched with an element. If an equal one is found, this one
  // is finished and freed again and the existing one is used.
  CDatabaseTreeElem* fresh = NewDatabase(text);
  vtree::CAVLTreeElem* found = nullptr;
  if (Databases.Find(fresh, found)) {
    fresh->Done();
    rtbase::StorageFree(fresh);
    database = static_cast<CDatabaseTreeElem*>(found);
    if (!database->IsOpen()) { // its opening failed in this run
      database = nullptr;
      SetError(high, errorText, odbclink_::_DBCanNotConnectToDatabase);
      return false;
    }
  } else {
    // Inserted before Init, so an element that fails to open already belongs to the tree and is
    // disposed of with it.
    Databases.Insert(fresh);
    if (!fresh->Init(this, PCompiler, high, errorText)) return false;
    database = fresh;
  }
  database->SetOwner(this);
  if (!(alarm ? database->CheckTableName(descriptor, high, errorText)
              : database->CheckArchiveSection(descriptor, high, errorText))) {
    database = nullptr;
    // Tells ConnectDatabase that the section is at fault and not the database.
    failureResult = 1;
    return false;
  }
  if (descriptor->History != qk_data::kHistoryUndefined) State |= ssHistoryLength;
  return database->AddDatabaseDescriptor(alarm, descriptor, high, errorText);
}

// Without a DSN the string describes an SQLite file beside the source; with one it is read from
// the DSN file. On success text holds the new string, which the caller owns.
bool CDBServer::GetConnectionString(qk_data::CDatabaseDescriptor* descriptor,
                                    vdstr::TDStringA*& text, DWORD high, char* errorText) {
  utilkit::DStrAssign(text, nullptr);
  qk_comp::CCompiler* c = PCompiler;
  char user[kCredentialHigh + 2] = {}, password[kCredentialHigh + 2] = {};
  utilkit::DStrToArray(kCredentialHigh, user, descriptor->UserName);
  utilkit::DStrToArray(kCredentialHigh, password, descriptor->Password);
  std::string s;
  if (utilkit::DStrIsEmpty(descriptor->DSN)) {
    // The source path with its extension replaced: beside the source.
    const qk_comp::TPathRecord source = c->GetFilePath2();
    char file[qk_comp::kPathHigh + 2] = {};
    rtbase::StrAssign(qk_comp::kPathHigh, file, qk_comp::kPathHigh, source.Text);
    // A source "/p/plant.src" gives "/p/plant.sqlite".
    c->Redirection.SetExt(qk_comp::kPathHigh, file, DWORD(std::strlen(kDefaultDatabaseExtension)),
                          kDefaultDatabaseExtension);
    ToHostPath(qk_comp::kPathHigh, file);
    // The file is compacted or created only while ConnectDatabase is running; at other times just
    // the string is built.
    if (State & ssConnecting) {
      if (FileExists(file)) {
        if (c->SettingsRecord.CompactMdbOnStart) CompactDatabase(file, high, errorText);
      } else {
        char error[kCompactErrorHigh + 2] = {};
        if (!odbclink::CreateMDB(file, kCompactErrorHigh, error)) {
          SetError(high, errorText, std::string(odbclink_::_DBCanNotCreateDatabase) + " " + file);
          std::memset(password, 0, sizeof password);
          return false;
        }
      }
    }
    // The requests' time-out bounds the whole wait for a locked file (the
    // statement level repeats the driver's slices).
    s = Attribute("DRIVER", odbclink::kSQLiteDriver) + ";" + Attribute("Database", file) +
        ";JournalMode=WAL;Timeout=" + std::to_string(odbclink::kSQLiteBusySliceMs);
    if (user[0] != '\0') s += ';' + Attribute("UID", user);
    if (password[0] != '\0') s += ';' + Attribute("PWD", password);
  } else {
    const std::string dsn = Text(descriptor->DSN);
    char file[qk_comp::kPathHigh + 2] = {};
    // A name that cannot be resolved to a full path is used as it was written.
    if (c->Redirection.GetFullPath(DWORD(dsn.size()), dsn.c_str(), qk_comp::kPathHigh, file))
      ToHostPath(qk_comp::kPathHigh, file);
    else
      rtbase::StrAssign(qk_comp::kPathHigh, file, DWORD(dsn.size()), dsn.c_str());
    vdstr::TDStringA* error = nullptr;
    const bool ok = odbclink::ReadFileDSN(file, user, password, text, error);
    std::memset(password, 0, sizeof password);
    if (!ok) {
      SetError(high, errorText, Text(error));
      utilkit::DStrAssign(error, nullptr);
      return false;
    }
    utilkit::DStrAssign(error, nullptr);
    char database[qk_comp::kPathHigh + 2] = {};
    // Compacts only a file that exists; unlike the branch without a DSN, nothing is created here.
    if (odbclink::IsMDB(file, qk_comp::kPathHigh, database) && FileExists(database) &&
        c->SettingsRecord.CompactMdbOnStart)
      CompactDatabase(database, high, errorText);
    return true;
  }
  std::memset(password, 0, sizeof password);
  utilkit::DStrAssignChars(text, s.data(), DWORD(s.size()));
  std::fill(s.begin(), s.end(), '\0');
  return true;
}

namespace {

// Written by the helper thread and read by the GUI thread only after RunWhileDispatching has
// returned.
struct TCompaction {
  const char* Path;
  bool Result = false;
  char Error[kCompactErrorHigh + 2] = {};
};

} // namespace

bool CDBServer::CompactDatabase(const char* path, DWORD high, char* errorText) {
  const std::size_t length = std::strlen(path);
  const char* shown = path;
  // Only the text in the busy window is shortened to the file name; the compaction still gets the
  // full path.
  if (length > kNameHigh) {
    const char* slash = std::strrchr(path, '/');
    const char* back = std::strrchr(path, '\\');
    if (back > slash) slash = back;
    if (slash != nullptr) shown = slash + 1;
  }
  qk_serv::MakeBusyInfo(qk_db_::_Compacting_database, shown);
  qk_serv::SetText2BusyInfo(qk_db_::_Operation_may_take_minutes);
  TCompaction job{path};
  const bool started = RunWhileDispatching(
      [](void* p) {
        auto* j = static_cast<TCompaction*>(p);
        // Source and target are the same path, so the file is replaced by its compacted form. The
        // busy window is left to the update function, which runs on the dispatching thread.
        j->Result = odbclink::CompactMDB(j->Path, j->Path, kCompactErrorHigh, j->Error);
      },
      &job, [](void*) { qk_serv::UpdateBusyInfo(); });
  if (started)
    SetError(high, errorText, job.Error);
  else
    errorText[0] = '\0';
  qk_serv::DoneBusyInfo();
  return started && job.Result;
}

void CDBServer::DisconnectDatabase() {
  EndStep(); // a step cut short keeps its row
  State |= ssDisconnecting;
  // The timers stop before the tree is disposed of, so that no new tick starts a walk over
  // elements being freed.
  if (State & ssReadTimerRegistered) StopTimer(kReadTimerId);
  if (State & ssHistoryLength) StopTimer(kCorrectionTimerId);
  DisposeDatabases();
  if (DebugSwitches & dsProfile) Profiler.Done();
  // Drops the history bit too; the next ConnectDatabase finds out anew whether a correction is
  // needed.
  State = 0;
}

// ---- Module
// ---------------------------------------------------------------------------------------

void Init_() {
  static std::once_flag once;
  // Repeated calls do nothing, so a later one cannot reset a PDBServer that has been set in the
  // meantime.
  std::call_once(once, [] {
    view::Init_();
    vgr::Init_();
    odbclink::Init_();
    qk_err::Init_();
    vdlg::Init_();
    qk_data::Init_();
    qk_attr::Init_();
    qk_db_::Init_();
    vdate::Init_();
    odbclink_::Init_();
    vstock::Init_();
    dbgcon::Init_();
    PDBServer = nullptr;
    DebugSwitches = 0;
    RegisterExpressionCreators();
  });
}

} // namespace qk_db
