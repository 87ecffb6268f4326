#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "testkit/time_scale.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/errors.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"

using namespace qk::literals;

namespace {

constexpr qk::UINT kMsgA = w32::WM_USER + 1;
constexpr qk::UINT kMsgB = w32::WM_USER + 2;

// Runs the top-level loop until pred holds (checked every few ms) or the
// time runs out; TRUE when pred held.
bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
  EXPECT_TRUE(view::Init_());
  bool ok = false;
  QTimer poll;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (pred()) {
      ok = true;
      poll.stop();
      view::Quit(0);
    } else if (std::chrono::steady_clock::now() > deadline) {
      poll.stop();
      view::Quit(1);
    }
  });
  poll.start(2);
  view::Run();
  return ok;
}

class Recorder : public view::CEventHandler {
 public:
  std::function<qk::BOOL(qk::UINT, qk::WPARAM, qk::LPARAM)> onMsg;
  std::function<void(vcore::TEvent*)> onEvent;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM w, qk::LPARAM l, qk::LRESULT& result) override {
    result = 0;
    if (onMsg && onMsg(msg, w, l)) return 1;
    return view::CEventHandler::ReceiveMsg(msg, w, l, result);
  }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (onEvent) onEvent(e);
  }
};

class Loop : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QK_HEADLESS", "1", 1);  // tests never open windows on a display
    ASSERT_TRUE(view::Init_());
  }
};

TEST_F(Loop, MessagesFromFourThreadsArriveInOrderOnTheGuiThread) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  constexpr int kThreads = 4, kPerThread = 2000;
  std::vector<int> next(kThreads, 0);
  int received = 0;
  bool inOrder = true, onGui = true;
  h.onMsg = [&](qk::UINT msg, qk::WPARAM w, qk::LPARAM l) {
    if (msg != kMsgA) return false;
    onGui = onGui && view::IsGuiThread();
    if (static_cast<int>(l) != next[w]) inOrder = false;
    next[w] = static_cast<int>(l) + 1;
    ++received;
    return true;
  };
  std::vector<std::thread> workers;
  const w32::HWND hwnd = h.GetHWnd();
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([hwnd, t] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(w32::PostMessageW(hwnd, kMsgA, t, i));
    });
  EXPECT_TRUE(RunUntil([&] { return received == kThreads * kPerThread; }));
  for (auto& w : workers) w.join();
  EXPECT_TRUE(inOrder);
  EXPECT_TRUE(onGui);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(kPerThread, next[t]);
  h.Done();
}

TEST_F(Loop, EventsMadeOnWorkersAreDeliveredInOrder) {
  Recorder h;
  std::vector<std::uint32_t> codes;
  h.onEvent = [&](vcore::TEvent* e) {
    EXPECT_EQ(&h, e->Target);
    EXPECT_EQ(vcore::evCommand, e->Kind);
    codes.push_back(e->Code);
  };
  std::thread worker([&] {
    for (std::uint32_t i = 0; i < 500; ++i) h.MakeEvent(vcore::evCommand, i);
  });
  EXPECT_TRUE(RunUntil([&] { return codes.size() == 500; }));
  worker.join();
  for (std::uint32_t i = 0; i < codes.size(); ++i) ASSERT_EQ(i, codes[i]);
}

TEST_F(Loop, FrameworkTimersTickUntilForgotten) {
  Recorder h;
  int ticks0 = 0, ticks7 = 0;
  h.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evTimer) {
      EXPECT_EQ(0u, e->Code);
      ++ticks0;
    } else {
      ASSERT_EQ(vcore::evTimerId, e->Kind);
      ASSERT_EQ(7u, e->Code);
      ++ticks7;
    }
  };
  ASSERT_TRUE(view::RegisterTimer(&h, 10));
  ASSERT_TRUE(view::RegisterTimerId(&h, 15, 7));
  EXPECT_TRUE(RunUntil([&] { return ticks0 >= 5 && ticks7 >= 3; }));
  view::ForgetTimer(&h);
  view::ForgetTimerId(&h, 7);
  const int after0 = ticks0, after7 = ticks7;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(80);
  RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(after0, ticks0);
  EXPECT_EQ(after7, ticks7);
  // Not on the GUI thread: refused.
  bool fromWorker = true;
  std::thread([&] { fromWorker = view::RegisterTimer(&h, 10); }).join();
  EXPECT_FALSE(fromWorker);
}

TEST_F(Loop, NestedDispatchLoopRunsUntilLeft) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  std::vector<std::string> log;
  std::atomic<bool> release{false};
  std::atomic<int> nestedTicks{0};
  bool nested = false;
  h.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evTimer) {
      nestedTicks += nested;
      return;
    }
    log.push_back("event " + std::to_string(e->Code));
  };
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) {
    if (msg == kMsgB) {
      log.push_back("B");
      release = true;
      return true;
    }
    if (msg != kMsgA) return false;
    log.push_back("A");
    EXPECT_TRUE(view::DispatchingOnTopLevel());
    view::EnterDispatchLoop();
    EXPECT_FALSE(view::DispatchingOnTopLevel());
    h.MakeEvent(vcore::evCommand, 1);  // waits for the top level
    nested = true;
    const auto deadline = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::seconds(10));
    while (!release && std::chrono::steady_clock::now() < deadline) {
      w32::MSG m;
      while (view::PeekMessageA(&m, nullptr, 0, 0, w32::PM_REMOVE)) view::DispatchMessageA(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    nested = false;
    log.push_back("leave");
    view::LeaveDispatchLoop();
    EXPECT_TRUE(view::DispatchingOnTopLevel());
    return true;
  };
  ASSERT_TRUE(view::RegisterTimer(&h, 2));
  ASSERT_TRUE(w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0));
  // B ends the nested loop once a few timer ticks arrived in it (or after
  // a while, when none do: the check below then fails).
  std::thread worker([&] {
    testkit::WaitUntil([&] { return nestedTicks.load() >= 3; }, 5000, 5);
    w32::PostMessageW(h.GetHWnd(), kMsgB, 0, 0);
  });
  EXPECT_TRUE(RunUntil([&] { return log.size() == 4; }));
  worker.join();
  view::ForgetTimer(&h);
  EXPECT_EQ((std::vector<std::string>{"A", "B", "leave", "event 1"}), log);
  // Framework timers keep going inside the nested loop.
  EXPECT_GE(nestedTicks.load(), 3);
}

TEST_F(Loop, WaitForEventTakesQueuedEvents) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  int delivered = 0;
  std::atomic<bool> msgHandled{false};
  h.onEvent = [&](vcore::TEvent*) { ++delivered; };
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) {
    if (msg != kMsgA) return false;
    msgHandled = true;
    return true;
  };
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Window messages are still dispatched while the GUI thread waits.
    w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0);
    testkit::WaitUntil([&] { return msgHandled.load(); }, 5000, 1);
    h.MakeEvent(vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_END, 0, vcore::kcCtrl));
    h.MakeEvent(vcore::evCommand, 9);  // left for the top level
  });
  vcore::TEvent ev;
  ASSERT_TRUE(h.WaitForEvent(ev, 5000));
  worker.join();
  EXPECT_TRUE(msgHandled);
  EXPECT_EQ(vcore::evKeyDown, ev.Kind);
  EXPECT_EQ(140032u, ev.Code);  // Ctrl+End
  EXPECT_EQ(&h, ev.Target);
  EXPECT_EQ(0, delivered);  // taken by the waiter, not delivered
  // The second event, queued behind the first, is delivered by the top
  // level once the wait is over.
  EXPECT_TRUE(RunUntil([&] { return delivered == 1; }));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(h.WaitForEvent(ev, 50));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(1, delivered);
}

TEST_F(Loop, CheckEventLooksAtTheNextEventOfAWindowWithoutTakingIt) {
  view::CNodeView window, other;
  window.Init(vcore::TRect{0, 0, 100, 100});
  other.Init(vcore::TRect{0, 0, 100, 100});
  view::CNodeView inner;
  inner.Init(vcore::TRect{0, 0, 50, 50});
  view::CView leafView;
  view::CView* leaf = &leafView;
  leaf->Init(vcore::TRect{0, 0, 10, 10});
  inner.Register(leaf);
  window.Register(&inner);
  vcore::TEvent ev;
  EXPECT_FALSE(vcore::CheckEvent(&window, ev));  // nothing queued
  leaf->MakeEvent(vcore::evKeyRepeat, 1);
  // A view two levels down belongs to the window, not to another one.
  ASSERT_TRUE(vcore::CheckEvent(&window, ev));
  EXPECT_EQ(vcore::evKeyRepeat, ev.Kind);
  EXPECT_EQ(leaf, ev.Target);
  EXPECT_FALSE(vcore::CheckEvent(&other, ev));
  EXPECT_FALSE(vcore::CheckEvent(nullptr, ev));
  // It is still there to be taken.
  ASSERT_TRUE(vcore::PeekEventQueue(ev));
  EXPECT_EQ(1u, ev.Code);
  window.MakeEvent(vcore::evCommand, 2);
  EXPECT_TRUE(vcore::CheckEvent(&window, ev));
  EXPECT_EQ(2u, ev.Code);
  ASSERT_TRUE(vcore::PeekEventQueue(ev));
  EXPECT_FALSE(vcore::EventPresent());
  window.Done();
  other.Done();
}

TEST_F(Loop, IdleEventsArriveBetweenMessages) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  std::string log;  // M for a message, I for a run of idle events
  std::atomic<int> idleRuns{0};
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) {
    if (msg != kMsgA) return false;
    log += 'M';
    return true;
  };
  h.onEvent = [&](vcore::TEvent* e) {
    EXPECT_EQ(vcore::evException, e->Kind);
    EXPECT_EQ(0u, e->Code);
    if (log.empty() || log.back() != 'I') {
      log += 'I';
      ++idleRuns;
    }
  };
  view::RegisterException(&h);
  w32::ResetEvent(view::IdleEvent);
  std::atomic<bool> idleSeen{false}, allIdle{true};
  std::thread worker([&] {
    idleSeen = w32::WaitForSingleObject(view::IdleEvent, static_cast<qk::DWORD>(testkit::ScaledMs(5000))) ==
               w32::WAIT_OBJECT_0;
    testkit::WaitUntil([&] { return idleRuns != 0; }, 5000, 1);
    for (int i = 0; i < 4; ++i) {
      const int before = idleRuns;
      w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0);
      // The next idle event must come after the message, by itself.
      if (!testkit::WaitUntil([&] { return idleRuns != before; }, 5000, 1)) allIdle = false;
    }
  });
  EXPECT_TRUE(RunUntil([&] { return log.size() >= 9; }));
  worker.join();
  EXPECT_TRUE(idleSeen);
  EXPECT_TRUE(allIdle);
  EXPECT_EQ("IMIMIMIMI", log);
  // Once forgotten, no more idle events.
  view::ForgetException(&h);
  w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
  RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ("IMIMIMIMIM", log);
}

// A view run modally (a window's Exec) keeps idle-time work going: the
// registered handler gets its idle events from the modal loop and may end
// the run from there; at the top level it gets them again afterwards.
TEST_F(Loop, IdleEventsReachHandlersWhileAViewRunsModally) {
  view::CView modal;
  modal.Init(vcore::TRect{0, 0, 10, 10});
  Recorder h;
  int idle = 0, inside = 0;
  h.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind != vcore::evException) return;
    ++idle;
    if (view::DispatchingOnTopLevel()) return;
    if (++inside == 3) view::EndModalRun(&modal, vcore::cmOK);
  };
  view::RegisterException(&h);
  std::uint32_t answer = 0;
  // Without idle events in the modal loop the run would never end: a
  // guard ends it with Cancel.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { view::EndModalRun(&modal, vcore::cmCancel); });
  guard.start(testkit::ScaledMs(5000));
  QTimer::singleShot(0, [&] { answer = modal.Exec(); });
  EXPECT_TRUE(RunUntil([&] { return answer != 0; }));
  EXPECT_EQ(answer, vcore::cmOK);
  EXPECT_EQ(inside, 3);
  const int afterRun = idle;
  EXPECT_TRUE(RunUntil([&] { return idle > afterRun; }));
  view::ForgetException(&h);
  modal.Done();
}

// A worker that may only go on while the GUI is idle (the kernel's timing
// thread: it waits for IdleEvent, then posts its step) keeps its pace while
// a view runs modally: the modal loop that waits counts as idle and
// dispatches the posted steps.
TEST_F(Loop, WorkersWaitingForIdleGoOnWhileAViewRunsModally) {
  view::CView modal;
  modal.Init(vcore::TRect{0, 0, 10, 10});
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  std::atomic<int> inside{0};
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) {
    if (msg != kMsgA) return false;
    if (!view::DispatchingOnTopLevel() && ++inside == 3) view::EndModalRun(&modal, vcore::cmOK);
    return true;
  };
  std::atomic<bool> done{false};
  std::thread worker([&] {
    while (!done) {
      if (w32::WaitForSingleObject(view::IdleEvent, 20) != w32::WAIT_OBJECT_0) continue;
      w32::ResetEvent(view::IdleEvent);
      w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0);
    }
  });
  // Without idle in the modal loop the steps stop there: a guard ends the
  // run with Cancel.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { view::EndModalRun(&modal, vcore::cmCancel); });
  guard.start(testkit::ScaledMs(5000));
  std::uint32_t answer = 0;
  QTimer::singleShot(0, [&] { answer = modal.Exec(); });
  EXPECT_TRUE(RunUntil([&] { return answer != 0; }));
  done = true;
  worker.join();
  EXPECT_EQ(vcore::cmOK, answer) << inside << " steps inside the modal run";
  modal.Done();
}

// EndNestedLoops, asked from inside a modal run (as a stop is): the run
// ends as its cancel; a run begun inside it afterwards (a box its handler
// shows) runs until its own end; once the top level has come round, a new
// run runs as usual.
TEST_F(Loop, EndNestedLoopsEndsTheOpenRunsAsTheirCancel) {
  view::CView modal, inner;
  modal.Init(vcore::TRect{0, 0, 10, 10});
  inner.Init(vcore::TRect{0, 0, 10, 10});
  Recorder h;
  bool asked = false;
  std::uint32_t innerAnswer = 0;
  h.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind != vcore::evException || view::DispatchingOnTopLevel() || asked) return;
    asked = true;
    view::EndNestedLoops();
    EXPECT_TRUE(view::NestedLoopsEnding());
    QTimer::singleShot(testkit::ScaledMs(50), [&] { view::EndModalRun(&inner, vcore::cmYes); });
    innerAnswer = inner.Exec();
  };
  view::RegisterException(&h);
  // Nothing else ends the outer run but a guard, with OK.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { view::EndModalRun(&modal, vcore::cmOK); });
  guard.start(testkit::ScaledMs(5000));
  std::uint32_t answer = 0;
  QTimer::singleShot(0, [&] { answer = modal.Exec(); });
  EXPECT_TRUE(RunUntil([&] { return answer != 0; }));
  guard.stop();
  view::ForgetException(&h);
  EXPECT_TRUE(asked);
  EXPECT_EQ(vcore::cmYes, innerAnswer);
  EXPECT_EQ(vcore::cmCancel, answer);
  EXPECT_TRUE(RunUntil([&] { return !view::NestedLoopsEnding(); }));
  // A run after that is ended only by what ends it.
  answer = 0;
  QTimer::singleShot(0, [&] { answer = modal.Exec(); });
  QTimer::singleShot(testkit::ScaledMs(50), [&] { view::EndModalRun(&modal, vcore::cmOK); });
  EXPECT_TRUE(RunUntil([&] { return answer != 0; }));
  EXPECT_EQ(vcore::cmOK, answer);
  inner.Done();
  modal.Done();
}

TEST_F(Loop, SLOW_HundredThousandMessagesWhileATimerKeepsFiring) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  constexpr int kCount = 100000;
  int received = 0, ticksDuringFlood = 0;
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM l) {
    if (msg != kMsgA) return false;
    EXPECT_EQ(received, static_cast<int>(l));
    ++received;
    return true;
  };
  h.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evTimer && received > 0 && received < kCount) ++ticksDuringFlood;
  };
  ASSERT_TRUE(view::RegisterTimer(&h, 1));
  std::atomic<int> quotaHits{0};
  std::thread worker([&] {
    for (int i = 0; i < kCount; ++i) {
      // A queue holds at most 10,000 posted messages: wait for room.
      while (!w32::PostMessageW(h.GetHWnd(), kMsgA, 0, i)) {
        ASSERT_EQ(w32::ERROR_NOT_ENOUGH_QUOTA, w32::GetLastError());
        ++quotaHits;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(RunUntil([&] { return received == kCount; }, 60000));
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  worker.join();
  view::ForgetTimer(&h);
  EXPECT_EQ(kCount, received);
  // The flood takes many slices; the timer gets its turns between them.
  EXPECT_GE(ticksDuringFlood, 3) << "flood took " << ms << " ms, queue full " << quotaHits << " times";
}

TEST_F(Loop, EndedHandlersGetNothingMore) {
  auto* h = new Recorder;
  ASSERT_TRUE(h->CreatePeerWindow());
  int hits = 0;
  h->onMsg = [&](qk::UINT, qk::WPARAM, qk::LPARAM) { return ++hits, true; };
  h->onEvent = [&](vcore::TEvent*) { ++hits; };
  const w32::HWND hwnd = h->GetHWnd();
  w32::PostMessageW(hwnd, kMsgA, 0, 0);
  h->MakeEvent(vcore::evCommand, 1);
  ASSERT_TRUE(view::RegisterTimer(h, 1));
  view::RegisterException(h);
  delete h;  // before anything was delivered
  EXPECT_FALSE(w32::IsWindow(hwnd));
  EXPECT_FALSE(w32::PostMessageW(hwnd, kMsgA, 0, 0));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
  RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  EXPECT_EQ(0, hits);
  EXPECT_FALSE(vcore::EventPresent());
}

// A peer window forgotten by its handler stays and reaches nobody until a
// handler takes it back; only a framework peer window is taken, and only
// by a handler without another window.
TEST_F(Loop, ForgottenPeerWindowIsTakenBackByAHandler) {
  Recorder first, second, third;
  std::vector<int> seen;
  first.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) { return msg == kMsgA && (seen.push_back(1), true); };
  second.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) { return msg == kMsgA && (seen.push_back(2), true); };
  ASSERT_TRUE(first.CreatePeerWindow());
  const w32::HWND hwnd = first.GetHWnd();
  view::ForgetViewHWnd(hwnd);
  EXPECT_EQ(first.GetHWnd(), nullptr);
  ASSERT_TRUE(w32::IsWindow(hwnd));
  ASSERT_TRUE(w32::PostMessageW(hwnd, kMsgA, 0, 0));
  RunUntil([] { return !vcore::EventPresent(); }, 200);
  view::ProcessPending();
  EXPECT_TRUE(seen.empty());

  view::RegisterViewHWnd(&second, hwnd);
  EXPECT_EQ(second.GetHWnd(), hwnd);
  ASSERT_TRUE(w32::PostMessageW(hwnd, kMsgA, 0, 0));
  EXPECT_TRUE(RunUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<int>{2});

  // Taken from its handler by another: the first loses it.
  view::RegisterViewHWnd(&first, hwnd);
  EXPECT_EQ(first.GetHWnd(), hwnd);
  EXPECT_EQ(second.GetHWnd(), nullptr);
  // A handler with a window of its own and a window of another class keep theirs.
  ASSERT_TRUE(third.CreatePeerWindow());
  view::RegisterViewHWnd(&third, hwnd);
  EXPECT_NE(third.GetHWnd(), nullptr);
  EXPECT_NE(third.GetHWnd(), hwnd);
  EXPECT_EQ(first.GetHWnd(), hwnd);
  w32::WNDCLASSW wc{};
  wc.lpfnWndProc = &w32::DefWindowProcW;
  wc.lpszClassName = u"QkLoopTestOther";
  w32::RegisterClassW(&wc);
  const w32::HWND other = w32::CreateWindowExW(0, u"QkLoopTestOther", u"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                               nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  view::RegisterViewHWnd(&second, other);
  EXPECT_EQ(second.GetHWnd(), nullptr);
  w32::DestroyWindow(other);

  first.Done();  // ends the window it holds
  EXPECT_FALSE(w32::IsWindow(hwnd));
}

TEST_F(Loop, PeerWindowOnAWorkerThread) {
  std::atomic<w32::HWND> hwnd{nullptr};
  std::atomic<int> got{0};
  std::atomic<qk::DWORD> handlerThread{0};
  std::thread worker([&] {
    Recorder h;
    h.onMsg = [&](qk::UINT msg, qk::WPARAM w, qk::LPARAM) {
      if (msg != kMsgA) return false;
      handlerThread = w32::GetCurrentThreadId();
      got = static_cast<int>(w);
      w32::PostQuitMessage(0);
      return true;
    };
    ASSERT_TRUE(h.CreatePeerWindow());
    hwnd = h.GetHWnd();
    w32::MSG m;
    while (w32::GetMessageW(&m, nullptr, 0, 0) > 0) view::DispatchMessageA(&m);
    h.Done();
  });
  if (!testkit::WaitFor("the worker's window", [&] { return hwnd.load() != nullptr; }, 10000, {}, 1)) {
    ADD_FAILURE() << "the worker made no window";
    worker.detach();
    return;
  }
  const qk::DWORD workerId = w32::GetWindowThreadProcessId(hwnd, nullptr);
  ASSERT_TRUE(w32::PostMessageW(hwnd, kMsgA, 42, 0));
  worker.join();
  EXPECT_EQ(42, got);
  EXPECT_EQ(workerId, handlerThread.load());
}

TEST_F(Loop, QuitMessageEndsTheTopLevelLoop) {
  Recorder h;
  ASSERT_TRUE(h.CreatePeerWindow());
  h.onMsg = [&](qk::UINT msg, qk::WPARAM, qk::LPARAM) {
    if (msg != kMsgA) return false;
    w32::PostQuitMessage(3);
    return true;
  };
  w32::PostMessageW(h.GetHWnd(), kMsgA, 0, 0);
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { view::Quit(99); });
  guard.start(10000);
  EXPECT_EQ(3, view::Run());
  EXPECT_FALSE(vcore::TerminateSignalized());
}

TEST_F(Loop, MessageBoxesAnsweredByScript) {
  ASSERT_TRUE(view::IsHeadless());
  ::setenv("QK_MSGBOX_ANSWERS", "no,cancel,bogus", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vdlg::cmNo, vdlg::DoMessageBox(nullptr, "Upozornění"_cz, "Zadaný soubor již existuje"_cz,
                                           "Přejete si jej přepsat?"_cz, nullptr, vdlg::mbYesNo,
                                           vdlg::miExclamation));
  EXPECT_EQ(vdlg::cmCancel, vdlg::DoMessageBox(nullptr, "T", "x", nullptr, nullptr, vdlg::mbYesNoCancel));
  // An unknown word and an exhausted script give the default button.
  EXPECT_EQ(vdlg::cmNo, vdlg::DoMessageBox(nullptr, "T", "x", nullptr, nullptr, vdlg::mbYesNo, vdlg::miNone, 1));
  EXPECT_EQ(vdlg::cmOK, vdlg::DoMessageBox(nullptr, "T", "y", nullptr, nullptr, vdlg::mbOKCancel));
  // Without a script: the default.
  ::unsetenv("QK_MSGBOX_ANSWERS");
  EXPECT_EQ(vdlg::cmYes, vdlg::DoMessageBox(nullptr, "T", "z", nullptr, nullptr, vdlg::mbYesNo));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, err.find("Upozornění"));
  EXPECT_NE(std::string::npos, err.find("Zadaný soubor již existuje\nPřejete si jej přepsat?"));
}

}  // namespace

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <pthread.h>

#include <memory>

#include "../src/app_internal.h"
#include "w32/msgbox.h"

namespace {

// The Qt box behind w32 message boxes on a display: its buttons map back
// to the w32 answers. (The offscreen platform can show it too.)
TEST_F(Loop, QtMessageBoxAnswersWithTheButtonPressed) {
  struct Case {
    qk::UINT type;
    QMessageBox::StandardButton press;  // NoButton: Escape
    int answer;
  } cases[] = {
      {w32::MB_YESNOCANCEL | w32::MB_ICONQUESTION, QMessageBox::No, w32::IDNO},
      {w32::MB_YESNO | w32::MB_DEFBUTTON2, QMessageBox::Yes, w32::IDYES},
      {w32::MB_OKCANCEL, QMessageBox::NoButton, w32::IDCANCEL},
      {w32::MB_RETRYCANCEL | w32::MB_ICONSTOP, QMessageBox::Retry, w32::IDRETRY},
  };
  for (const auto& c : cases) {
    QString seenText;
    QTimer::singleShot(20, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(nullptr, box);
      seenText = box->text();
      if (c.press == QMessageBox::NoButton) box->reject();
      else box->button(c.press)->click();
    });
    EXPECT_EQ(c.answer, view::ShowQtBox(u"Přejete si jej přepsat?", u"Upozornění", c.type));
    EXPECT_EQ(QString::fromUtf8("Přejete si jej přepsat?"), seenText);
  }
}

}  // namespace

namespace {

// In a child process (the state is the process's for good): a termination
// is completed only when it was asked for; the loop keeps running before.
[[noreturn]] void CompleteRequestedTermination() {
  view::Init_();
  vcore::ForceTerminateQK(true);  // nothing was asked for: nothing ends
  if (vcore::TerminateSignalized() || view::Terminating()) std::_Exit(2);
  vcore::RequestTerminateQK();
  if (!vcore::TerminateSignalized() || view::Terminating()) std::_Exit(3);
  QTimer::singleShot(0, [] { vcore::ForceTerminateQK(true); });
  QTimer::singleShot(10000, [] { std::_Exit(4); });  // the loop did not end
  view::Run();
  std::_Exit(view::Terminating() ? 7 : 5);
}

[[noreturn]] void EndProgramWithoutLoop() {
  view::Init_();
  vcore::ForceTerminateQK(false);
  std::_Exit(6);  // not reached: the program ended with code 0
}

}  // namespace

TEST(LoopDeathTest, TerminationIsCompletedOnlyWhenRequested) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CompleteRequestedTermination(), testing::ExitedWithCode(7), "");
  EXPECT_EXIT(EndProgramWithoutLoop(), testing::ExitedWithCode(0), "");
}

// The wait at exit for a thread that Qt ended: it holds while a thread of
// the name lives, and returns once the thread is gone from the process.
TEST(LoopExit, TheWaitForANamedThreadReturnsOnceTheThreadIsGone) {
  constexpr char kName[] = "qk ending test";
  EXPECT_TRUE(view::WaitUntilNoThreadNamed(kName, 0)) << "no thread bears the name yet";
  struct TFlags {
    std::atomic<bool> named{false}, end{false};
  };
  const auto flags = std::make_shared<TFlags>();  // the detached thread's too
  std::thread([flags, kName] {
    pthread_setname_np(pthread_self(), kName);
    flags->named = true;
    while (!flags->end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }).detach();
  ASSERT_TRUE(testkit::WaitUntil([&] { return flags->named.load(); }, 10000));
  EXPECT_FALSE(view::WaitUntilNoThreadNamed(kName, 50)) << "the thread still lives";
  flags->end = true;
  EXPECT_TRUE(view::WaitUntilNoThreadNamed(kName, testkit::ScaledMs(10000)));
}
