// SIGINT, SIGTERM and SIGHUP through a self-pipe, a display that goes
// away, the call made at the top level of the loop, and the recovery
// files' names and places (views/vstop.h).
#include "views/vstop.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "app_internal.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/registry.h"

namespace view {

namespace {

// The writing end the handler uses; -1 while no object holds the signals.
std::atomic<int> gWriteFd{-1};
// A stop signal came (lock-free, so the handler may set it).
std::atomic<bool> gStopArrived{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// A stop signal caught before any object held the signals
// (CatchStopSignalsEarly); 0 when none came.
std::atomic<int> gEarlySignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The folder of the user's own settings that takes recovery files the
// document's folder refuses.
constexpr char kRecoveryFolder[] = "recovery";
// Further names tried there while one is taken: "name-2.ext" on.
constexpr int kFirstNumber = 2, kLastNumber = 999;
// The folder is the user's alone.
constexpr std::filesystem::perms kFolderPerms = std::filesystem::perms::owner_all;
// How often a call that waits for the top level of the loop looks for it.
constexpr int kTopLevelPollMs = 20;

extern "C" void OnStopSignal(int sig) {
  const int saved = errno;
  const int fd = gWriteFd.load(std::memory_order_relaxed);
  gStopArrived.store(true, std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a request: the byte may be dropped.
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
  } else {
    gEarlySignal.store(sig, std::memory_order_relaxed);
  }
  errno = saved;
}

// Sets the stop signals' handler; false when one cannot be set. old, when
// given, takes the handlers replaced.
bool SetStopHandlers(std::array<struct sigaction, kStopSignals.size()>* old) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  std::size_t held = 0;
  for (; held < kStopSignals.size(); ++held)
    if (::sigaction(kStopSignals[held], &action, old != nullptr ? &(*old)[held] : nullptr) != 0) break;
  if (held == kStopSignals.size()) return true;
  if (old != nullptr)
    while (held > 0) {
      --held;
      ::sigaction(kStopSignals[held], &(*old)[held], nullptr);
    }
  return false;
}

// What Qt's X connection says before it ends the program when the server
// is gone.
constexpr char kDisplayLostText[] = "The X11 connection broke";

std::function<void()>& DisplayLost() {
  static std::function<void()> onLost;
  return onLost;
}
QtMessageHandler gQtHandler = nullptr;
std::atomic<bool> gDisplayLost{false};

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (gQtHandler != nullptr) gQtHandler(type, context, text);
  if (type != QtWarningMsg || !text.startsWith(QLatin1String(kDisplayLostText))) return;
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() != app->thread() || gDisplayLost.exchange(true)) return;
  SetWithoutDisplay();
  // A copy runs: onLost may end the watch.
  const std::function<void()> onLost = DisplayLost();
  if (onLost) onLost();
}

}  // namespace

void WatchDisplayLoss(std::function<void()> onLost) {
  DisplayLost() = std::move(onLost);
  static const bool installed = [] {
    gQtHandler = qInstallMessageHandler(OnQtMessage);
    KeepXlibFromEnding();
    return true;
  }();
  (void)installed;
}

void EndProgramOnDisplayLoss(std::function<int()> keep) {
  if (!keep) {
    WatchDisplayLoss(nullptr);
    return;
  }
  WatchDisplayLoss([keep = std::move(keep)] { std::exit(keep()); });
}

CTopLevelCall::CTopLevelCall(std::function<void()> call) : call_(std::move(call)) {}
CTopLevelCall::~CTopLevelCall() = default;

bool CTopLevelCall::Waiting() const { return poll_ != nullptr && poll_->isActive(); }

void CTopLevelCall::Request() {
  if (Waiting()) return;
  if (DispatchingOnTopLevel()) {
    if (call_) call_();
    return;
  }
  EndNestedLoops();
  if (!poll_) {
    poll_ = std::make_unique<QTimer>();
    poll_->setInterval(kTopLevelPollMs);
    QObject::connect(poll_.get(), &QTimer::timeout, [this] {
      if (!DispatchingOnTopLevel()) return;
      poll_->stop();
      if (call_) call_();
    });
  }
  poll_->start();
}

bool ServeWithoutDisplay(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    bool any = false;
    w32::MSG m;
    if (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
      any = true;
      if (m.message != w32::WM_QUIT) w32::DispatchMessageW(&m);
    }
    vcore::TEvent ev;
    if (vcore::PeekEventQueue(ev)) {
      any = true;
      DeliverEvent(ev);
    }
    ProcessQtEvents(!any);
  }
  return true;
}

bool StopSignalArrived() { return gStopArrived.load(std::memory_order_relaxed); }

bool RaiseStopRequest() {
  if (gWriteFd.load() < 0) return false;
  OnStopSignal(SIGTERM);
  return true;
}

namespace {

// How often the watcher of CStopSignalWatch looks for a stop signal.
constexpr auto kStopWatchPoll = std::chrono::milliseconds(100);

// The live watches, under their lock, which the watcher holds while it
// calls their actions.
std::mutex& WatchLock() {
  static std::mutex lock;
  return lock;
}
std::set<CStopSignalWatch*>& Watches() {
  static std::set<CStopSignalWatch*> watches;
  return watches;
}

// Started with the first watch; runs until the process ends.
void StartStopWatcher() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::thread([] {
      for (;;) {
        std::this_thread::sleep_for(kStopWatchPoll);
        if (!StopSignalArrived()) continue;
        std::lock_guard<std::mutex> hold(WatchLock());
        for (CStopSignalWatch* w : Watches()) w->Fire();
      }
    }).detach();
  });
}

}  // namespace

CStopSignalWatch::CStopSignalWatch(std::function<void()> onStop) : onStop_(std::move(onStop)) {
  StartStopWatcher();
  std::lock_guard<std::mutex> hold(WatchLock());
  Watches().insert(this);
  if (StopSignalArrived()) Fire();
}

CStopSignalWatch::~CStopSignalWatch() {
  std::lock_guard<std::mutex> hold(WatchLock());
  Watches().erase(this);
}

void CStopSignalWatch::Fire() {
  if (onStop_) onStop_();
}

CStopSignals::CStopSignals() = default;
CStopSignals::~CStopSignals() { Uninstall(); }

bool CStopSignals::Install() {
  if (installed_ || gWriteFd.load() >= 0) return false;
  int fds[2] = {-1, -1};
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  gWriteFd.store(writeFd_);
  if (!SetStopHandlers(&old_)) {
    Uninstall();
    return false;
  }
  installed_ = true;
  // A signal that came before is read as one that comes now.
  if (const int early = gEarlySignal.exchange(0); early != 0) {
    const unsigned char byte = static_cast<unsigned char>(early);
    [[maybe_unused]] const ssize_t n = ::write(writeFd_, &byte, 1);
  }
  return true;
}

bool CatchStopSignalsEarly() { return gWriteFd.load() < 0 && SetStopHandlers(nullptr); }

bool CStopSignals::InstallAndWatch(std::function<void()> onStop) {
  return Watch(std::move(onStop), false);
}

bool CStopSignals::InstallAndWatchAtTopLevel(std::function<void()> onStop) {
  return Watch(std::move(onStop), true);
}

bool CStopSignals::Watch(std::function<void()> onStop, bool atTopLevel) {
  if (!Install()) return false;
  onStop_ = std::move(onStop);
  if (atTopLevel)
    atTopLevel_ = std::make_unique<CTopLevelCall>([this] {
      if (onStop_) onStop_();
    });
  notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    if (Take() == 0 || !onStop_) return;
    if (atTopLevel_) atTopLevel_->Request();
    else onStop_();
  });
  return true;
}

int CStopSignals::Take() {
  if (readFd_ < 0) return 0;
  int last = 0;
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(readFd_, bytes, sizeof bytes);
    if (n > 0) {
      last = bytes[n - 1];
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return last;
  }
}

void CStopSignals::Uninstall() {
  atTopLevel_.reset();
  notifier_.reset();
  if (installed_) {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
      // The early catch only bridged the start: the signal's default
      // action comes back after the object.
      if (old_[i].sa_handler == OnStopSignal) old_[i].sa_handler = SIG_DFL;
      ::sigaction(kStopSignals[i], &old_[i], nullptr);
    }
    installed_ = false;
  }
  if (writeFd_ >= 0 && gWriteFd.load() == writeFd_) gWriteFd.store(-1);
  if (readFd_ >= 0) ::close(readFd_);
  if (writeFd_ >= 0) ::close(writeFd_);
  readFd_ = writeFd_ = -1;
}

std::string RecoveryPath(const std::string& document, const std::string& untitled) {
  namespace fs = std::filesystem;
  const fs::path from = document.empty() ? fs::path(untitled) : fs::path(document);
  fs::path name = from.stem();
  name += ".recovery";
  name += from.extension();
  if (document.empty()) return (fs::current_path() / name).string();
  return (from.parent_path() / name).string();
}

std::string RecoveryFolder() { return w32::UserSettingsFolder() + "/" + kRecoveryFolder; }

bool WriteRecoveryFile(const std::string& beside, const TRecoveryWriter& write, std::string& written,
                       std::string& error) {
  namespace fs = std::filesystem;
  written.clear();
  error.clear();
  std::string reason;
  if (write(beside, reason)) {
    written = beside;
    return true;
  }
  error = beside + ": " + reason;
  // The user's own folder, under a name no earlier recovery file holds.
  const fs::path folder = RecoveryFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    error += "; " + folder.string() + ": " + ec.message();
    return false;
  }
  fs::permissions(folder, kFolderPerms, ec);
  const fs::path name = fs::path(beside).filename();
  fs::path target = folder / name;
  for (int n = kFirstNumber; fs::exists(target, ec) && n <= kLastNumber; ++n)
    target = folder / (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
  if (fs::exists(target, ec)) {
    error += "; " + folder.string() + ": every name is taken";
    return false;
  }
  reason.clear();
  if (!write(target.string(), reason)) {
    error += "; " + target.string() + ": " + reason;
    return false;
  }
  written = target.string();
  return true;
}

}  // namespace view
