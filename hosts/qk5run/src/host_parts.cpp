// What both host programs do the same way around the core
// (qk5run/host_parts.h).
#include "qk5run/host_parts.h"

#include <utility>

#include "ipclink/regroot.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk5run/console_log.h"
#include "qk_log/log_window.h"
#include "qk_main/log.h"
#include "qk_ipc/browser.h"
#include "qk_ipc/module.h"
#include "qk_main/elements.h"
#include "utilkit/storage_new.h"
#include "views/vstop.h"
#include "views/vwin.h"
#include "w32/codepage.h"
#include "w32/file.h"

namespace qk5run {

using qk::DWORD;

// Supplies the steps around the core's life: checking the application's path, opening and closing
// the administration connection, printing early log entries, placing the log window and limiting
// the running time. OpenAdministration and CloseAdministration form a pair that also brackets the
// use of sockets. CRunLimit keeps a thread of its own that sleeps until a deadline; Arm, Stop and
// the destructor change its state under one mutex and wake it. This function asks for the registry
// root of the edition and cuts its last component, so "A\B\C" becomes "A\B".
std::string EditionRegistryRoot(bool runtime) {
  char root[256] = {};
  ipclink::GetRegistryRootA(!runtime, runtime, true, false, sizeof root - 1, root);
  std::string r(root);
  const std::size_t cut = r.rfind('\\');
  return cut == std::string::npos ? r : r.substr(0, cut);
}

bool ApplicationPath(const std::string& utf8, std::string& path, std::string& reason) {
  const std::string cp1250 = w32::Utf8ToCp1250(utf8);
  // A character that code page 1250 lacks does not survive the way there and back, so comparing
  // the two finds it before a wrong file is looked up.
  if (w32::Cp1250ToUtf8(cp1250) != utf8) {
    reason = utf8 + ": the file name cannot be written in code page 1250";
    return false;
  }
  const DWORD attributes = w32::GetFileAttributesA(cp1250.c_str());
  if (attributes == w32::INVALID_FILE_ATTRIBUTES || (attributes & w32::FILE_ATTRIBUTE_DIRECTORY) != 0) {
    reason = utf8 + ": no such application file";
    return false;
  }
  char full[qk_main::CLocalModule::kPathHigh + 1] = {};
  const DWORD n = w32::GetFullPathNameA(cp1250.c_str(), sizeof full, full, nullptr);
  // The call returns 0 on failure and the needed size when the buffer is too small, so only a
  // value below the buffer's size means that full holds the path.
  if (n == 0 || n >= sizeof full) {
    reason = utf8 + ": the path is too long";
    return false;
  }
  path = full;
  return true;
}

namespace {

// The list of a core log entry taken from the sink (entries logged before
// any log window existed).
DWORD SinkEntryKind(const qk_main::TLogEntry& entry) {
  // The order decides for an entry with several flags: debug and message together go to the debug
  // list. An entry with none of the three counts as an error.
  if ((entry.Flag & qk_main::kLogDebug) != 0) return qk_main::lkDebug;
  if ((entry.Flag & qk_main::kLogSystem) != 0) return qk_main::lkSystem;
  if ((entry.Flag & qk_main::kLogMessage) != 0) return qk_main::lkMessage;
  return qk_main::lkError;
}

}  // namespace

void PrintSinkEntries() {
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    WriteLogLines(LogListLetter(SinkEntryKind(e)), e.Text.c_str());
}

qk_ipc::CClientConnection* OpenAdministration(const qk_ipc::TUniqueId& id) {
  vnet::StartupSockets();
  auto* client = utilkit::StorageNew<qk_ipc::CClientConnection>();
  const DWORD status = client->Init(false, id, qk_ipc::scInstance, nullptr, true, false);
  // The client is returned even when Init fails; only the state notice depends on its success.
  if (status == 0) client->NotifyState(nullptr, qk_ipc::kFirstState);
  return client;
}

void CloseAdministration(qk_ipc::CClientConnection*& client) {
  if (client == nullptr) return;
  client->Done();
  vwthread::ReleaseStorage(client);
  // The caller's pointer is cleared, so a second call returns at once and the sockets are not
  // cleaned up twice.
  client = nullptr;
  vnet::CleanupSockets();
}

namespace {

// It disposes its compiled data when it ends.
class CRunCompiler : public qk_comp::CCompiler {
 public:
  ~CRunCompiler() override { Clear(); }
};

}  // namespace

qk_comp::CCompiler* MakeRunCompiler() { return new CRunCompiler; }

namespace {
// The hosts' size of the log window.
constexpr std::int32_t kLogWindowWidth = 640, kLogWindowHeight = 360;
}  // namespace

void GiveLogWindowRoom() {
  qk_log::CLogWindow* log = qk_log::PLogWindow;
  if (log == nullptr || log->WinState() != vwin::wstNormal) return;
  const vcore::TRect r = log->Rect;
  // A place given last time (on a larger screen, maybe) is brought inside
  // the screen there is now.
  if (r.w != qk_log::kDefaultWidth || r.h != qk_log::kDefaultHeight) {
    log->NewRect(vwin::WithinWorkArea(r));
    return;
  }
  // The lower right corner stays where it was: a right edge at 1000 gives a left edge at 360,
  // before the fit to the screen.
  log->NewRect(vwin::WithinWorkArea(
      vcore::TRect{r.x + r.w - kLogWindowWidth, r.y + r.h - kLogWindowHeight, kLogWindowWidth, kLogWindowHeight}));
}

// The thread starts in the initializer list and may enter Watch before the constructor returns, so
// what Watch reads has to be initialized before watcher_.
CRunLimit::CRunLimit(std::function<void()> action) : action_(std::move(action)), watcher_([this] { Watch(); }) {}

CRunLimit::~CRunLimit() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Set under the lock, so the change cannot fall between the watcher's test and its wait, where
    // the wake would be lost and join would block.
    ending_ = true;
  }
  changed_.notify_all();
  watcher_.join();
}

void CRunLimit::Arm(std::uint32_t seconds) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // A new call replaces the deadline: 60 seconds armed at 0 and again at 20 end at 80.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    armed_ = true;
  }
  changed_.notify_all();
}

void CRunLimit::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    armed_ = false;
  }
  changed_.notify_all();
}

void CRunLimit::Watch() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    if (ending_) return;
    if (!armed_) {
      changed_.wait(hold);
      continue;
    }
    // A wake before the deadline (or a new one) waits out the rest.
    if (std::chrono::steady_clock::now() < deadline_) {
      changed_.wait_until(hold, deadline_);
      continue;
    }
    // Disarmed before the request goes out, so one Arm gives at most one request. The lock is
    // released meanwhile so that Arm and Stop need not wait for it.
    armed_ = false;
    hold.unlock();
    // If no stop request can be raised, the action is queued to the thread of gui_ and does not
    // run on the watcher.
    if (!view::RaiseStopRequest()) QMetaObject::invokeMethod(&gui_, [this] { action_(); }, Qt::QueuedConnection);
    hold.lock();
  }
}

}  // namespace qk5run
