// The GUI thread's loop: Qt's event loop with the thread's w32 queue, the
// framework's event queue, timers and idle-time events delivered from it.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLocale>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app_internal.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace view {

// Made when the library loads, so that it exists before (and without) the GUI.
w32::HANDLE IdleEvent = w32::CreateEventW(nullptr, 1, 0, nullptr);

namespace {

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::User + 0x51);

// At most this many messages and events are handled in one slice before
// Qt's own events get their turn.
constexpr int kSliceCount = 256;
constexpr auto kSliceTime = std::chrono::milliseconds(8);
// While background-event handlers are registered and nothing else wakes
// the loop, it comes round to them this often: handlers that work in
// steps (an animation, thumbnails drawn one a pass) go on, and the loop
// sleeps between the rounds.
constexpr int kIdleRepeatMs = 10;

class Bridge;

struct State {
  std::mutex mu;                          // guards events
  std::deque<vcore::TEvent> events;
  std::atomic<bool> initialized{false};
  std::atomic<qk::DWORD> guiTid{0};
  std::atomic<bool> wakePosted{false};
  // Counts wakes. A wake is published by a release here and taken by an
  // acquire before the GUI thread drains.
  std::atomic<std::uint32_t> wakesSent{0};
  // Other threads wake the GUI thread through this counter descriptor,
  // which the GUI loop watches: they never touch Qt's queue of posted
  // events, whose lock the thread checker cannot see (set before
  // `initialized`; -1: none, wakes are posted events).
  int wakeFd = -1;
  std::atomic<bool> terminate{false};           // the loops end
  std::atomic<bool> terminateRequested{false};  // a host asked to end (close request, signal)
  std::atomic<bool> forceExit{false};
  std::atomic<bool> quitPending{false};
  std::atomic<int> quitCode{0};
  Bridge* bridge = nullptr;
  // GUI thread only:
  int depth = 0;       // nested dispatch loops
  // The depths of the nested loops that Qt runs (a menu, a box or dialog
  // of Qt's, a wait for an event), innermost last: inside them the bridge
  // delivers the messages and events as at the top level.
  std::vector<int> qtLoops;
  // EndNestedLoops: every nested loop up to the depth it was called at
  // ends, until the top-level loop comes round again (a holder that waits
  // in slices, and leaves its loop between them, sees the mark at its next
  // wait; a loop begun deeper runs).
  bool loopsEnding = false;
  int endingDepth = 0;
  int pumpGuard = 0;   // inside PeekMessageA: messages wait for the caller
  int eventHold = 0;   // inside WaitForEvent: events wait for the caller
  bool deferredWake = false;
  bool idlePassPending = false;
  // Background events go once per wake-up: a wake-up counts when the loop
  // is woken for messages or events, a timer fires, a handler registers or
  // the idle round comes; the idle pass remembers the one it served, and
  // the loop then sleeps.
  std::uint64_t wakeups = 1;
  std::uint64_t idleServed = 0;
  QTimer* idleRound = nullptr;
  bool running = false;
  std::vector<CEventHandler*> exceptions;
  std::map<std::pair<CEventHandler*, std::uint64_t>, QTimer*> timers;
};

State& S() {
  static State* s = new State;  // lives as long as the process (worker threads may still post)
  return *s;
}

void Wake();

// Whether the innermost loop is a nested one that takes the messages
// itself (a modal run of a view, a wait of the core); not at the top level
// nor in a loop that Qt runs.
bool OwnLoopRuns(const State& s) { return s.depth > 0 && (s.qtLoops.empty() || s.qtLoops.back() != s.depth); }

// The top level came round: loops end only by what ends them again.
void EndingOver(State& s) {
  s.loopsEnding = false;
  s.endingDepth = 0;
}

class Bridge : public QObject {
 public:
  void customEvent(QEvent* e) override {
    S().wakesSent.load(std::memory_order_acquire);
    if (e->type() == kWakeEvent) Drain();
  }

  // Another thread woke the loop through the descriptor.
  void OnWakeDescriptor() {
    State& s = S();
    std::uint64_t count = 0;
    while (read(s.wakeFd, &count, sizeof count) == sizeof count) {
    }
    s.wakesSent.load(std::memory_order_acquire);
    Drain();
  }

  void Drain() {
    State& s = S();
    s.wakePosted.store(false);
    ++s.wakeups;
    if (OwnLoopRuns(s) || s.pumpGuard > 0) {
      // A nested loop takes the messages itself.
      s.deferredWake = true;
      return;
    }
    s.deferredWake = false;
    if (s.depth == 0) EndingOver(s);  // the top level is reached
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    for (;;) {
      if (n >= kSliceCount || std::chrono::steady_clock::now() - start > kSliceTime) {
        Wake();
        return;
      }
      if (OwnLoopRuns(s) || s.pumpGuard > 0) {
        s.deferredWake = true;
        return;
      }
      bool any = false;
      w32::MSG m;
      if (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) {
        any = true;
        ++n;
        if (m.message == w32::WM_QUIT) {
          Quit(static_cast<int>(m.wParam));
          return;
        }
        w32::DispatchMessageW(&m);
      }
      vcore::TEvent ev;
      if (s.eventHold == 0 && vcore::PeekEventQueue(ev)) {
        any = true;
        ++n;
        DeliverEvent(ev);
      }
      if (!any) return;
    }
  }

  void OnAboutToBlock() {
    State& s = S();
    if (s.pumpGuard > 0) return;
    if (OwnLoopRuns(s)) {
      // A nested loop that waits with nothing of ours queued is idle as the
      // top level is: the kernel's timing goes on at its times while a box
      // is open (the loop takes the messages that follow; a wake still on
      // its way is the top level's).
      if (!vcore::EventPresent() && (w32::GetQueueStatus(w32::QS_ALLINPUT) >> 16) == 0) w32::SetEvent(IdleEvent);
      return;
    }
    if (s.depth == 0) EndingOver(s);  // the top level is reached
    if (s.wakePosted.load() || vcore::EventPresent()) return;
    if ((w32::GetQueueStatus(w32::QS_ALLINPUT) >> 16) != 0) {
      // Something of ours waits (a timer that became due): not idle.
      Wake();
      return;
    }
    w32::SetEvent(IdleEvent);
    if (!s.exceptions.empty() && !s.idlePassPending && s.idleServed != s.wakeups) {
      s.idlePassPending = true;
      QTimer::singleShot(0, this, [this] { IdlePass(); });
    }
  }

  void IdlePass() {
    State& s = S();
    s.idlePassPending = false;
    if (OwnLoopRuns(s)) return;
    if (s.depth == 0) EndingOver(s);  // the top level is reached
    Serve();
  }

  // One idle-time event for each registered handler.
  static void Serve() {
    State& s = S();
    s.idleServed = s.wakeups;
    const std::vector<CEventHandler*> snapshot = s.exceptions;
    for (CEventHandler* h : snapshot) {
      // A handler may forget itself or others while handling its event.
      if (std::find(s.exceptions.begin(), s.exceptions.end(), h) == s.exceptions.end()) continue;
      vcore::TEvent ev;
      ev.Kind = vcore::evException;
      ev.Target = h;
      h->ReceiveEvent(&ev);
    }
    if (!s.exceptions.empty() && s.idleRound != nullptr && !s.idleRound->isActive()) s.idleRound->start();
  }
};

void Wake() {
  State& s = S();
  if (!s.initialized.load() || !s.bridge) return;
  if (s.wakePosted.exchange(true)) return;
  s.wakesSent.fetch_add(1, std::memory_order_release);
  if (s.wakeFd >= 0 && s.guiTid.load() != w32::GetCurrentThreadId()) {
    const std::uint64_t one = 1;
    if (write(s.wakeFd, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return;
  }
  QCoreApplication::postEvent(s.bridge, new QEvent(kWakeEvent));
}

bool WantHeadless() {
  const char* h = std::getenv("QK_HEADLESS");
  if (h && std::string(h) == "1") return true;
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return !(d && *d) && !(w && *w);
}

#if defined(__SANITIZE_ADDRESS__)
// Qt's D-Bus thread, which its accessibility bridge starts at the first
// window shown, is ended by Qt's own clean-up at exit, and it frees its
// thread data in its very last steps, after that clean-up has returned.
// The leak check, which runs at exit after every other handler, would now
// and then find that data still held. Registered before Qt starts the
// thread, this handler runs after Qt has ended it and lets it go first.
constexpr char kQtBusThread[] = "QDBusConnection";
constexpr int kQtBusThreadEndMs = 2000;

void LetQtBusThreadEnd() { (void)WaitUntilNoThreadNamed(kQtBusThread, kQtBusThreadEndMs); }
#endif

// Whether a thread of this process bears the name.
bool ThreadNamed(const std::string& name) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return true;
  }
  return false;
}

}  // namespace

bool WaitUntilNoThreadNamed(const char* name, int limitMs) {
  constexpr auto kPoll = std::chrono::milliseconds(2);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (ThreadNamed(name)) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

bool ServeIdleHandlers() {
  State& s = S();
  if (!IsGuiThread() || s.exceptions.empty() || s.idleServed == s.wakeups) return false;
  Bridge::Serve();
  return true;
}

void DeliverEvent(vcore::TEvent& ev) {
  CEventHandler* target = ev.Target ? ev.Target : static_cast<CEventHandler*>(PBackground);
  if (target) target->ReceiveEvent(&ev);
}

std::vector<vcore::TEvent> TakeQueuedKeys(CEventHandler* h) {
  State& s = S();
  std::vector<vcore::TEvent> keys;
  std::lock_guard<std::mutex> lock(s.mu);
  for (auto it = s.events.begin(); it != s.events.end();) {
    if (it->Target == h && (it->Kind & vcore::evKeyboard)) {
      keys.push_back(*it);
      it = s.events.erase(it);
    } else {
      ++it;
    }
  }
  return keys;
}

void PurgeHandler(CEventHandler* h) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.events.erase(std::remove_if(s.events.begin(), s.events.end(),
                                  [h](const vcore::TEvent& e) { return e.Target == h; }),
                   s.events.end());
  }
  if (static_cast<CEventHandler*>(PBackground) == h) PBackground = nullptr;
  if (!IsGuiThread()) return;
  ForgetException(h);
  ForgetEventHook(h);
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    if (it->first.first == h) {
      it->second->stop();
      it->second->deleteLater();
      it = s.timers.erase(it);
    } else {
      ++it;
    }
  }
}

void QueueEvent(const vcore::TEvent& ev) {
  State& s = S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    s.events.push_back(ev);
  }
  Wake();
}

bool Init_() {
  State& s = S();
  if (s.initialized.load()) return IsGuiThread();
  if (!QCoreApplication::instance()) {
#if defined(__SANITIZE_ADDRESS__)
    std::atexit(LetQtBusThreadEnd);
#endif
    if (WantHeadless()) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvik";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  // Qt's application takes the whole locale from the environment; numbers
  // keep the one convention the system reads and writes (a point), in the C
  // library as the base layer set it at load and in Qt's own formatting.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  LoadQtTranslations();
  QCoreApplication::setQuitLockEnabled(false);
  QApplication::setQuitOnLastWindowClosed(false);
  s.bridge = new Bridge;
  s.idleRound = new QTimer(s.bridge);
  s.idleRound->setSingleShot(true);
  s.idleRound->setInterval(kIdleRepeatMs);
  QObject::connect(s.idleRound, &QTimer::timeout, s.bridge, [] { ++S().wakeups; });
  s.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.wakeFd >= 0) {
    auto* notifier = new QSocketNotifier(s.wakeFd, QSocketNotifier::Read, s.bridge);
    QObject::connect(notifier, &QSocketNotifier::activated, s.bridge, [] { S().bridge->OnWakeDescriptor(); });
  }
  const qk::DWORD tid = w32::GetCurrentThreadId();
  s.guiTid.store(tid);
  w32::MSG m;
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);  // makes the thread's queue
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, s.bridge,
                   [] { S().bridge->OnAboutToBlock(); });
  s.initialized.store(true);
  w32::SetQueueWakeHook(tid, [] { Wake(); });
  InstallMessageBoxHook();
  InstallClipboardHook();
  Wake();
  return true;
}

bool IsGuiThread() {
  const State& s = S();
  return s.initialized.load() && s.guiTid.load() == w32::GetCurrentThreadId();
}

bool IsHeadless() {
  if (!QCoreApplication::instance()) return WantHeadless();
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal") || WantHeadless();
}

int Run() {
  State& s = S();
  if (!Init_()) return -1;
  if (s.quitPending.exchange(false)) return s.quitCode.load();
  s.running = true;
  Wake();
  const int rc = QCoreApplication::exec();
  s.running = false;
  s.quitPending.store(false);
  if (s.forceExit.load()) std::exit(0);
  return rc;
}

void Quit(int exitCode) {
  State& s = S();
  s.quitCode.store(exitCode);
  s.quitPending.store(true);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    QMetaObject::invokeMethod(app, [exitCode] {
      if (S().running) {
        S().quitPending.store(false);
        QCoreApplication::exit(exitCode);
      }
    }, Qt::QueuedConnection);
  }
}

void EnterDispatchLoop() {
  if (IsGuiThread()) ++S().depth;
}

void LeaveDispatchLoop() {
  State& s = S();
  if (!IsGuiThread() || s.depth == 0) return;
  if (!s.qtLoops.empty() && s.qtLoops.back() == s.depth) s.qtLoops.pop_back();
  if (--s.depth == 0) Wake();  // what the nested loop left is handled at the top level
}

CQtLoop::CQtLoop() {
  if (!IsGuiThread()) return;
  State& s = S();
  EnterDispatchLoop();
  s.qtLoops.push_back(s.depth);
  entered_ = true;
  Wake();  // the bridge takes what waits from inside the loop
}

CQtLoop::~CQtLoop() {
  if (entered_) LeaveDispatchLoop();
}

void EndNestedLoops() {
  State& s = S();
  if (!IsGuiThread() || s.depth == 0) return;
  s.loopsEnding = true;
  s.endingDepth = std::max(s.endingDepth, s.depth);
  // Qt's own loops: the menus close, the dialogs and boxes answer their
  // cancel (their close box). The modal runs of views and the waits for an
  // event look at the mark.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    if (QApplication::activePopupWidget() == popup) break;
  }
  while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
    dialog->reject();
    if (QApplication::activeModalWidget() == dialog) break;
  }
  Wake();
}

bool NestedLoopsEnding() {
  const State& s = S();
  return s.loopsEnding && s.depth <= s.endingDepth;
}

bool DispatchingOnTopLevel() { return S().depth == 0; }

int DispatchLoopDepth() { return S().depth; }

bool Terminating() { return S().terminate.load(); }

namespace {
std::atomic<bool> gWithoutDisplay{false};
// The longest sleep of ProcessQtEvents without a display.
constexpr qk::DWORD kWithoutDisplayWaitMs = 20;
}  // namespace

void SetWithoutDisplay() { gWithoutDisplay.store(true); }
bool WithoutDisplay() { return gWithoutDisplay.load(); }

void ProcessQtEvents(bool wait) {
  if (!gWithoutDisplay.load()) {
    QCoreApplication::processEvents(wait ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    return;
  }
  QCoreApplication::sendPostedEvents();
  if (wait) w32::MsgWaitForMultipleObjects(0, nullptr, 0, kWithoutDisplayWaitMs, w32::QS_ALLINPUT);
}

qk::BOOL PeekMessageA(w32::MSG* msg, w32::HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags) {
  if (IsGuiThread()) {
    State& s = S();
    ++s.pumpGuard;
    ProcessQtEvents(false);
    --s.pumpGuard;
    if (s.depth == 0 && s.pumpGuard == 0 && s.deferredWake) Wake();
  }
  return w32::PeekMessageW(msg, hwnd, minFilter, maxFilter, removeFlags);
}

LRESULT DispatchMessageA(const w32::MSG* msg) { return w32::DispatchMessageW(msg); }

void ProcessPending() {
  if (!IsGuiThread()) return;
  ProcessQtEvents(false);
  if (S().depth == 0) S().bridge->Drain();
  ProcessQtEvents(false);
}

void RegisterException(CEventHandler* handler) {
  State& s = S();
  if (!handler || !IsGuiThread()) return;
  if (std::find(s.exceptions.begin(), s.exceptions.end(), handler) == s.exceptions.end())
    s.exceptions.push_back(handler);
  ++s.wakeups;
  Wake();  // makes the loop come round to its idle point
}

void ForgetException(CEventHandler* handler) {
  State& s = S();
  if (!IsGuiThread()) return;
  s.exceptions.erase(std::remove(s.exceptions.begin(), s.exceptions.end(), handler), s.exceptions.end());
}

namespace {

// Timers of RegisterTimer and RegisterTimerId share one table; the plain
// timer has a key of its own outside the 32-bit ids.
constexpr std::uint64_t kPlainTimer = 0x100000000ull;

bool StartTimer(CEventHandler* handler, std::uint64_t id, std::uint32_t periodMs) {
  State& s = S();
  if (!handler || !IsGuiThread()) return false;
  const auto key = std::make_pair(handler, id);
  QTimer*& t = s.timers[key];
  if (!t) {
    t = new QTimer(s.bridge);
    QObject::connect(t, &QTimer::timeout, s.bridge, [key] {
      State& st = S();
      if (st.timers.find(key) == st.timers.end()) return;
      ++st.wakeups;
      vcore::TEvent ev;
      ev.Kind = key.second == kPlainTimer ? vcore::evTimer : vcore::evTimerId;
      ev.Code = key.second == kPlainTimer ? 0 : static_cast<std::uint32_t>(key.second);
      ev.Target = key.first;
      key.first->ReceiveEvent(&ev);
    });
  }
  t->start(static_cast<int>(std::min<std::uint32_t>(periodMs, 0x7FFFFFFF)));
  return true;
}

void StopTimer(CEventHandler* handler, std::uint64_t id) {
  State& s = S();
  if (!IsGuiThread()) return;
  auto it = s.timers.find(std::make_pair(handler, id));
  if (it == s.timers.end()) return;
  it->second->stop();
  it->second->deleteLater();
  s.timers.erase(it);
}

}  // namespace

bool RegisterTimer(CEventHandler* handler, std::uint32_t periodMs) { return StartTimer(handler, kPlainTimer, periodMs); }
void ForgetTimer(CEventHandler* handler) { StopTimer(handler, kPlainTimer); }
bool RegisterTimerId(CEventHandler* handler, std::uint32_t periodMs, std::uint32_t id) {
  return StartTimer(handler, id, periodMs);
}
void ForgetTimerId(CEventHandler* handler, std::uint32_t id) { StopTimer(handler, id); }

bool WaitForEventImpl(vcore::TEvent& event, std::uint32_t timeoutMs) {
  State& s = S();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const bool gui = IsGuiThread();
  // A loop of its own that Qt runs: a stop asked for meanwhile waits for
  // the top level, and ends the wait.
  std::optional<CQtLoop> loop;
  if (gui) loop.emplace();
  for (;;) {
    // Ending: the events left wait for the top level.
    if (s.terminate.load() || NestedLoopsEnding()) return false;
    if (vcore::PeekEventQueue(event)) {
      if (gui) Wake();  // events left behind are delivered at the top level again
      return true;
    }
    if (timeoutMs != 0xFFFFFFFFu && std::chrono::steady_clock::now() >= deadline) return false;
    if (gui) {
      // Window messages go on being dispatched; events are left for us.
      ++s.eventHold;
      QTimer guard;
      guard.setSingleShot(true);
      guard.start(20);
      ProcessQtEvents(true);
      --s.eventHold;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

}  // namespace view

namespace vcore {

bool PeekEventQueue(TEvent& event) {
  auto& s = view::S();
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.events.empty()) return false;
  event = s.events.front();
  s.events.pop_front();
  return true;
}

bool EventPresent() {
  auto& s = view::S();
  std::lock_guard<std::mutex> lock(s.mu);
  return !s.events.empty();
}

bool CheckEvent(const view::CEventHandler* window, TEvent& event) {
  auto& s = view::S();
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.events.empty()) return false;
    event = s.events.front();
  }
  if (!window || !event.Target) return false;
  if (event.Target == window) return true;
  // A view's event belongs to the window that holds the view (a handler
  // that ends takes its queued events with it, so the target lives).
  const auto* v = dynamic_cast<const view::CView*>(event.Target);
  for (const view::CView* owner = v ? v->Owner : nullptr; owner; owner = owner->Owner)
    if (owner == window) return true;
  return false;
}

std::size_t EventQueueLength() {
  auto& s = view::S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.events.size();
}

void RequestTerminateQK() { view::S().terminateRequested.store(true); }

void ForceTerminateQK(bool completeRequest) {
  auto& s = view::S();
  if (completeRequest) {
    // Completes a termination asked for earlier; without one nothing ends.
    if (!s.terminateRequested.load()) return;
    s.terminate.store(true);
    view::Quit(0);
    return;
  }
  s.terminate.store(true);
  s.forceExit.store(true);
  // Inside the top-level loop the program ends once the loop has returned;
  // without a running loop there is nothing to return to.
  if (!s.running) std::exit(0);
  view::Quit(0);
}

bool TerminateSignalized() {
  const auto& s = view::S();
  return s.terminateRequested.load() || s.terminate.load();
}

}  // namespace vcore
