// The log and run-time error exports, the core's log sink, and the project
// manager's registration of log entries and run-time errors: entries of
// other threads wait in the manager's queue for the GUI thread, a run-time
// error becomes a logged error, a report to the administration service and
// a delayed stop with an error box, except for the error of a failed remote
// call, which is only logged.
#include "qk_main/log.h"

#include <cstring>
#include <mutex>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_main/core.h"
#include "qk_main/project.h"
#include "qk_main/project_manager.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"

namespace qk_main {

using namespace qk::literals;

// Collects log lines and run-time errors from whichever thread raises them and brings them to a
// reader. The exported functions ask GetProjectManager first: a manager gets the call, and without
// one it goes straight to a process-wide sink. The base manager also writes to that sink, which a
// host drains with TakeLogEntries and TakeStopRequests, while CMainProjectManager writes to PLog.
// A thread-local mark, set by MarkRemoteCall, decides whether the next error on that thread stops
// the run. In the main manager the first stopping error leaves its name and text under Lock, and
// DelayedStopMessage picks them up after the stop.
CLogWindowLink* PLog = nullptr;

namespace {

// The one lock guards both fields, but entries and stops are taken by separate calls, so an error
// may arrive between the two. stops is a count, not a flag.
struct TSink {
  std::mutex lock;
  std::vector<TLogEntry> entries;
  DWORD stops = 0;
};

// Whether the latest remote call of this thread failed.
thread_local bool tFailedRemoteCall = false;

// Never deleted, so a thread still logging while static objects are destroyed does not meet a dead
// mutex.
TSink& Sink() {
  static TSink* sink = new TSink;  // reachable until the process ends
  return *sink;
}

std::string SinkText(DWORD high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// A log entry of another thread waiting for the GUI thread.
class CLogQueueElem final : public vlist::CListElem {
 public:
  DWORD Kind = lkMessage;
  char Text[kLogTextHigh + 1] = {};
  DWORD WithTime = 0;
};

// The status code's text into a buffer of high + 1 characters.
void CodeText(DWORD code, DWORD high, char* buf) {
  // high must be at least 1, because high - 1 is unsigned and would wrap at 0. A code without a
  // text leaves an empty string.
  if (!qk_err::GetErrorMessage(code, high - 1, buf)) buf[0] = 0;
}

// The project element a source object names: a module's compiler names
// its module element.
CProjectElement* ElementOfSource(void* source) {
  if (source == nullptr) return nullptr;
  // The cast from void* adjusts nothing, so source must have been passed on as a CExpressionEngine
  // pointer, and the engine must still exist. An engine that is not a compiler gives null.
  auto* engine = static_cast<qk_expr::CExpressionEngine*>(source);
  auto* compiler = dynamic_cast<qk_comp::CCompiler*>(engine);
  return compiler != nullptr ? compiler->PModuleElement : nullptr;
}

void Log(DWORD kind, DWORD flag, DWORD high, const char* text) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->RegisterLogMessage(true, kind, flag != 0, high, text);
    return;
  }
  SinkLogMessage(kind, flag, high, text);
}

void Runtime(CProjectElement* element, void* source, DWORD nameHigh, const char* name, DWORD textHigh,
             const char* text, DWORD code) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->RegisterRuntimeError(element, source, nameHigh, name, textHigh, text, code);
    return;
  }
  char t[kLogTextHigh + 1] = {};
  // A non-empty text wins over the code. RuntimeError2 passes "" with length 0, so there the code
  // supplies the wording.
  if (text != nullptr && rtbase::StrLength(textHigh, text) != 0)
    AssignText(kLogTextHigh, t, textHigh, text);
  else if (code != 0)
    CodeText(code, kLogTextHigh, t);
  SinkRuntimeError(source, nameHigh, name, kLogTextHigh, t);
}

}  // namespace

// --- The sink --------------------------------------------------------------------------------

void SinkLogMessage(DWORD kind, DWORD flag, DWORD high, const char* text) {
  // Indexed by kind, so the order must follow the lk constants. The second slot adds no flag, and
  // neither does a kind above lkDebug.
  static const DWORD kindFlags[] = {kLogMessage, 0, kLogSystem, kLogDebug};
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  s.entries.push_back(TLogEntry{flag | (kind <= lkDebug ? kindFlags[kind] : 0), SinkText(high, text), nullptr});
}

void SinkRuntimeError(void* source, DWORD nameHigh, const char* name, DWORD textHigh, const char* text) {
  const std::string t = SinkText(textHigh, text);
  // The order of the test matters: for the stop text the right side is not evaluated, so the
  // thread's failed-call mark stays for a real error. The mark is per thread, so this must run on
  // the thread that made the call.
  const bool stops = t == kStopApplication || !TakeFailedRemoteCall();
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  // The stop text is a request, not an error: it is counted below but leaves no entry.
  if (t != kStopApplication)
    s.entries.push_back(TLogEntry{kLogRuntimeError, SinkText(nameHigh, name) + ", " + t,
                                  static_cast<qk_expr::CExpressionEngine*>(source)});
  if (stops) ++s.stops;
}

// Each call overwrites the mark, so a later successful call on the same thread withdraws an
// earlier failure.
void MarkRemoteCall(bool failed) { tFailedRemoteCall = failed; }

// Reading clears the mark, so one failed call excuses one error. If two errors follow it on the
// same thread, the first is only logged and the second stops the run.
bool TakeFailedRemoteCall() {
  const bool failed = tFailedRemoteCall;
  tFailedRemoteCall = false;
  return failed;
}

std::vector<TLogEntry> TakeLogEntries() {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  std::vector<TLogEntry> out;
  // The swap keeps the lock short and hands over the entries in the order they were logged; a
  // second call returns an empty list until something new arrives.
  out.swap(s.entries);
  return out;
}

DWORD TakeStopRequests() {
  TSink& s = Sink();
  std::lock_guard guard(s.lock);
  const DWORD n = s.stops;
  s.stops = 0;
  return n;
}

void CProjectManager::RegisterLogMessage(bool, DWORD kind, bool withTime, DWORD high, const char* text) {
  SinkLogMessage(kind, withTime ? 1 : 0, high, text);
}

void CProjectManager::RegisterRuntimeError(CProjectElement*, void* source, DWORD nameHigh, const char* name,
                                           DWORD textHigh, const char* text, DWORD code) {
  char t[kLogTextHigh + 1] = {};
  if (text != nullptr && rtbase::StrLength(textHigh, text) != 0)
    AssignText(kLogTextHigh, t, textHigh, text);
  else if (code != 0)
    CodeText(code, kLogTextHigh, t);
  SinkRuntimeError(source, nameHigh, name, kLogTextHigh, t);
}

// --- The exports -------------------------------------------------------------------------------

void RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name, DWORD textHigh,
                  const char* text) {
  if (CProjectManager* manager = GetProjectManager()) {
    manager->RuntimeError(engine, nameHigh, name, textHigh, text);
    return;
  }
  SinkRuntimeError(engine, nameHigh, name, textHigh, text);
}

void RuntimeError2(void* source, DWORD nameHigh, const char* name, DWORD code) {
  Runtime(nullptr, source, nameHigh, name, 0, "", code);
}

void RuntimeErrorPE(CProjectElement* element, DWORD nameHigh, const char* name, DWORD textHigh, const char* text) {
  Runtime(element, nullptr, nameHigh, name, textHigh, text, 0);
}

void RuntimeErrorPE2(CProjectElement* element, DWORD nameHigh, const char* name, DWORD code) {
  Runtime(element, nullptr, nameHigh, name, 0, "", code);
}

void AddLogMessage(DWORD flag, DWORD high, const char* text) { Log(lkMessage, flag, high, text); }
void AddLogError(DWORD flag, DWORD high, const char* text) { Log(lkError, flag, high, text); }
void AddLogSystem(DWORD flag, DWORD high, const char* text) { Log(lkSystem, flag, high, text); }
void AddLogDebug(DWORD flag, DWORD high, const char* text) { Log(lkDebug, flag, high, text); }

// --- The project manager's registration --------------------------------------------------------

void CMainProjectManager::RegisterLogMessage(bool flushFirst, DWORD kind, bool withTime, DWORD high,
                                             const char* text) {
  // Without a log window the message is dropped here, before anything is queued.
  if (PLog == nullptr) return;
  if (w32::GetCurrentThreadId() == QKThreadId) {
    // Older entries of other threads are written before this one. The flush itself passes false,
    // which keeps it from calling itself again.
    if (flushFirst) FlushLogMessageList();
    char t[kLogTextHigh + 1] = {};
    AssignText(kLogTextHigh, t, high, text != nullptr ? text : "");
    PLog->AddEntry(kind, withTime, t);
    return;
  }
  auto* entry = new CLogQueueElem;
  entry->Kind = kind;
  entry->WithTime = withTime ? 1 : 0;
  AssignText(kLogTextHigh, entry->Text, high, text != nullptr ? text : "");
  if (Lock == nullptr) {
    delete entry;
    return;
  }
  w32::EnterCriticalSection(Lock);
  // Must be read under the lock and before the append. If three entries arrive before the GUI
  // thread flushes, the first finds the queue empty and posts, the other two only append. From
  // here the queue owns the entry.
  const bool wasEmpty = LogQueue.IsEmpty();
  LogQueue.Append(entry);
  // One wake-up a batch: the first entry of an empty queue posts it.
  if (wasEmpty) w32::PostMessageW(GetHWnd(), kMsgFlushLog, 0, 0);
  w32::LeaveCriticalSection(Lock);
}

// Must run on the GUI thread: on another thread RegisterLogMessage would append each entry to the
// queue again instead of writing it.
void CMainProjectManager::FlushLogMessageList() {
  if (Lock == nullptr) return;
  // Held while the entries are written: other threads wait for the flush
  // instead of slipping in between.
  w32::EnterCriticalSection(Lock);
  // The whole chain is detached before the first entry is written. The critical section lets its
  // own thread in again, so a nested flush during AddEntry finds an empty queue and not entries
  // about to be deleted.
  vlist::CListElem* e = LogQueue.first;
  LogQueue.first = LogQueue.last = LogQueue.current = nullptr;
  LogQueue.count = 0;
  while (e != nullptr) {
    vlist::CListElem* next = e->next;
    auto* entry = static_cast<CLogQueueElem*>(e);
    RegisterLogMessage(false, entry->Kind, entry->WithTime != 0, kLogTextHigh, entry->Text);
    delete entry;
    e = next;
  }
  w32::LeaveCriticalSection(Lock);
}

void CMainProjectManager::RuntimeError(qk_expr::CExpressionEngine* engine, DWORD nameHigh, const char* name,
                                       DWORD textHigh, const char* text) {
  RegisterRuntimeError(nullptr, engine, nameHigh, name, textHigh, text, 0);
}

void CMainProjectManager::RegisterRuntimeError(CProjectElement* element, void* source, DWORD nameHigh,
                                               const char* name, DWORD textHigh, const char* text, DWORD code) {
  char message[kLogTextHigh + 1] = {};
  AssignText(kLogTextHigh, message, textHigh, text != nullptr ? text : "");
  // Checked before the failed-call mark is taken, so a requested stop leaves the mark alone, logs
  // nothing and asks for no box.
  if (std::strcmp(message, kStopApplication) == 0) {
    DelayedStop(false, 0, element, source);
    return;
  }
  if (message[0] == 0 && code != 0) {
    if (element != nullptr)
      element->GetErrorMessage(code, kLogTextHigh - 1, message);
    else
      CodeText(code, kLogTextHigh, message);
  }
  char n[kRuntimeNameHigh + 1] = {};
  AssignText(kRuntimeNameHigh, n, nameHigh, name != nullptr ? name : "");
  // A remote call that failed is its expression's error: the run goes on.
  const bool stops = !TakeFailedRemoteCall();

  if (stops && (State & pmCompiling) != 0) {
    // The start-up ends at once; no box follows.
    SwitchToState(cpsFinishedEarly);
  } else if (stops && Lock != nullptr) {
    // The first error of a run is the one its box shows.
    w32::EnterCriticalSection(Lock);
    // fetch_or returns the earlier bits, so only the error that sets pmErrorWaits stores its
    // texts; later ones leave them until DelayedStopMessage clears the bit.
    if ((State.fetch_or(pmErrorWaits) & pmErrorWaits) == 0) {
      AssignText(kRuntimeNameHigh, RuntimeErrorName, kRuntimeNameHigh, n);
      // Saved before the name is appended below, since the box shows the two apart. With name "F1"
      // and text "Overflow" the box gets both separately, the log line reads "Overflow, F1".
      AssignText(kLogTextHigh, RuntimeErrorText, kLogTextHigh, message);
    }
    w32::LeaveCriticalSection(Lock);
  }

  if (n[0] != 0) {
    AppendText(kLogTextHigh, message, 2, ", ");
    AppendText(kLogTextHigh, message, kRuntimeNameHigh, n);
  } else if (element != nullptr) {
    char id[kRuntimeNameHigh + 1] = {};
    element->GetLongId(kRuntimeNameHigh - 1, id);
    AppendText(kLogTextHigh, message, 2, ", ");
    AppendText(kLogTextHigh, message, kRuntimeNameHigh, id);
  }
  AddLogError(1, kLogTextHigh, message);
  if (!stops) return;
  // Errors given as text carry code 0, so they are notified under the generic code.
  SendNotification(kRuntimeErrorNotification, code != 0 ? code : qk_err::ecGenericRuntimeError, 0);
  DelayedStop(true, 0, element, source);
}

void CMainProjectManager::ShowRuntimeErrorBox(const char* name, const char* text) {
  vdlg::DoMessageBox(PBackground, "Kritická chyba za běhu aplikace"_cz, name, text, "Modul byl zastaven"_cz,
                     vdlg::mbOK, vdlg::miStop);
}

void CMainProjectManager::DelayedStopMessage(qk::UINT msg, qk::WPARAM argument, qk::LPARAM lParam) {
  (void)argument;
  State &= ~pmDelayedStopPosted;
  // The options travel in the message number itself, as bits of its offset from kMsgDelayedStop;
  // kDelayedStopElement tells which kind of pointer lParam holds.
  const bool withBox = ((msg - kMsgDelayedStop) & kDelayedStopWithBox) != 0;
  const bool byElement = ((msg - kMsgDelayedStop) & kDelayedStopElement) != 0;
  CProjectElement* element = byElement ? reinterpret_cast<CProjectElement*>(lParam)
                                       : ElementOfSource(reinterpret_cast<void*>(lParam));
  char elementName[kRuntimeNameHigh + 1] = {};
  // The identifier is copied before StopProject, so the element is not touched once the project
  // has stopped.
  if (element != nullptr) element->GetId(kRuntimeNameHigh - 1, elementName);
  StopProject(smNormal, withBox, false);
  // An error during compiling does not set pmErrorWaits, so its stop passes here without a box
  // even though one was asked for.
  if (!withBox || (State & pmErrorWaits) == 0 || BeQuiet()) return;
  char name[kRuntimeNameHigh + 1] = {};
  char text[kLogTextHigh + 1] = {};
  w32::EnterCriticalSection(Lock);
  State &= ~pmErrorWaits;
  AssignText(kRuntimeNameHigh, name, kRuntimeNameHigh, RuntimeErrorName[0] != 0 ? RuntimeErrorName : elementName);
  AssignText(kLogTextHigh, text, kLogTextHigh, RuntimeErrorText);
  RuntimeErrorName[0] = RuntimeErrorText[0] = 0;
  w32::LeaveCriticalSection(Lock);
  // Shown after the lock is released: a box waiting for the user would otherwise block every
  // thread that logs.
  ShowRuntimeErrorBox(name, text);
}

}  // namespace qk_main
