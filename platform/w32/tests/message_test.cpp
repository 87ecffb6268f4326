/*
 * Exercises the window message layer: posts, sends between threads with and without a time limit,
 * waits on a queue together with handles, wake hooks, and the rules for windows, classes and
 * queues. Windows from MakeWindow share one procedure, which finds its Seen record through the
 * window's user data and logs or answers three private messages. WindowThread supplies a second
 * thread that owns a window and serves it; tests that need a thread which leaves its queue unread
 * start their own and hold it on an event. A window belongs to the thread that made it, so each
 * thread destroys its own, and a Seen record has to outlive its window.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/time_scale.h"
#include "w32/message.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"

using namespace w32;
using std::chrono::milliseconds;

namespace {

// The record message logs wParam and lParam, the ask message answers wParam * 2 + 1, and the relay
// message passes wParam on as an ask and adds 1 to the answer.
constexpr UINT kMsgRecord = WM_USER + 1;
constexpr UINT kMsgAsk = WM_USER + 2;
constexpr UINT kMsgRelay = WM_USER + 3;

// What the test procedure saw, kept per window through GWLP_USERDATA.
struct Seen {
  // Guards msgs and lifecycle. The ask fields are written without it; tests read them once the
  // send has returned, or on the window's own thread.
  std::mutex m;
  std::vector<std::pair<UINT, LPARAM>> msgs;
  std::vector<UINT> lifecycle;
  DWORD askThread = 0;
  bool askInSend = false;
  // Has to be set before a relay message is sent, since the procedure uses it unchecked.
  HWND relayTo = nullptr;
};

LRESULT CALLBACK_TestProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_NCCREATE has stored the pointer, and for good in windows made with a null Seen;
  // hence the checks below.
  auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // WM_NCCREATE comes before WM_CREATE, so storing the pointer here lets the lifecycle log
      // begin with WM_CREATE.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
      // A result of 0 would make the window's creation fail.
      return 1;
    }
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
      if (seen) {
        std::lock_guard<std::mutex> l(seen->m);
        seen->lifecycle.push_back(msg);
      }
      return 0;
    case kMsgRecord:
      if (seen) {
        std::lock_guard<std::mutex> l(seen->m);
        seen->msgs.emplace_back(static_cast<UINT>(wParam), lParam);
      }
      return 0;
    case kMsgAsk:
      if (seen) {
        seen->askThread = GetCurrentThreadId();
        // True only when the message came from another thread; a send within one thread is a plain
        // call of the procedure.
        seen->askInSend = InSendMessage() != 0;
      }
      return static_cast<LRESULT>(wParam * 2 + 1);
    case kMsgRelay:  // sends on to another window and adds one
      // Blocks this thread until the other window's thread has answered. With wParam 5 the ask
      // gives 11 and the relay returns 12.
      return SendMessageW(seen->relayTo, kMsgAsk, wParam, 0) + 1;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

const char16_t* ClassName() {
  // The static initialiser runs once even when several threads make their first window together,
  // so the class is not registered twice.
  static const char16_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CALLBACK_TestProc;
    wc.lpszClassName = u"QkTestWindow";
    EXPECT_NE(RegisterClassW(&wc), 0);
    return u"QkTestWindow";
  }();
  return name;
}

HWND MakeWindow(Seen* seen) {
  // The last argument arrives as lpCreateParams in WM_NCCREATE. The null parent makes this a
  // top-level window, which a broadcast needs in order to reach it.
  return CreateWindowExW(WS_EX_TOOLWINDOW, ClassName(), u"", 0, -1, -1, 0, 0, nullptr, nullptr, nullptr, seen);
}

// A thread that owns one window and runs a loop until WM_QUIT.
// The loop is GetMessageW or, with useMsgWait, the dispatcher form:
// MsgWaitForMultipleObjectsEx on a stop event plus the queue, then PeekMessageW.
class WindowThread {
 public:
  // Returns only after Run has stored hwnd_ and tid_ and set the event, which is why the accessors
  // can read them without a lock. Both events exist before the thread starts, as Run uses them.
  explicit WindowThread(bool useMsgWait = false) : useMsgWait_(useMsgWait) {
    stop_ = CreateEventW(nullptr, 1, 0, nullptr);
    ready_ = CreateEventW(nullptr, 1, 0, nullptr);
    thread_ = std::thread([this] { Run(); });
    EXPECT_EQ(WaitForSingleObject(ready_, 2000), WAIT_OBJECT_0);
  }
  // The GetMessageW loop ends on WM_QUIT, the other form on the stop event or WM_QUIT, so both are
  // given. The handles are closed only after the join, because the thread may still be waiting on
  // them.
  ~WindowThread() {
    SetEvent(stop_);
    PostThreadMessageW(tid_, WM_QUIT, 0, 0);
    thread_.join();
    CloseHandle(stop_);
    CloseHandle(ready_);
  }
  HWND hwnd() const { return hwnd_; }
  DWORD tid() const { return tid_; }
  Seen seen;

 private:
  void Run() {
    hwnd_ = MakeWindow(&seen);
    tid_ = GetCurrentThreadId();
    SetEvent(ready_);
    MSG m;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; the test for more than 0 ends the loop
    // on both.
    if (!useMsgWait_) {
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    } else {
      for (;;) {
        // With one handle, WAIT_OBJECT_0 is the stop event and WAIT_OBJECT_0 + 1 the queue. The
        // flag makes the wait also report messages that were seen earlier but left in the queue.
        DWORD r = MsgWaitForMultipleObjectsEx(1, &stop_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        if (r != WAIT_OBJECT_0 + 1) break;
        bool quit = false;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
          // PeekMessageW returns WM_QUIT like any other message, so it has to be noticed here; the
          // queue is still emptied before the loop ends.
          if (m.message == WM_QUIT) quit = true;
          DispatchMessageW(&m);
        }
        if (quit) break;
      }
    }
    // Has to happen on this thread: DestroyWindow refuses a caller that does not own the window.
    DestroyWindow(hwnd_);
  }

  bool useMsgWait_;
  HANDLE stop_;
  HANDLE ready_;
  HWND hwnd_ = nullptr;
  DWORD tid_ = 0;
  std::thread thread_;
};

}  // namespace

TEST(RegisteredMessages, OneNumberANameFromC000LetterCaseNotCounted) {
  const UINT first = RegisterWindowMessageA("QkTestRegisteredMessage");
  EXPECT_GE(first, 0xC000u);
  EXPECT_LE(first, 0xFFFFu);
  EXPECT_EQ(first, RegisterWindowMessageA("qktestregisteredMESSAGE"));
  const UINT other = RegisterWindowMessageA("QkTestRegisteredMessage2");
  EXPECT_NE(0u, other);
  EXPECT_NE(first, other);
  // The same number from another thread.
  UINT there = 0;
  std::thread([&] { there = RegisterWindowMessageA("QKTESTREGISTEREDMESSAGE"); }).join();
  EXPECT_EQ(first, there);
  // An empty name and one of 256 characters are both refused. The last error is cleared first, so
  // the value checked comes from this call.
  for (const std::string& bad : {std::string(), std::string(256, 'x')}) {
    SetLastError(0);
    EXPECT_EQ(0u, RegisterWindowMessageA(bad.c_str())) << bad.size();
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
  }
  EXPECT_EQ(0u, RegisterWindowMessageA(nullptr));
}

TEST(Posting, OrderPerSenderKeptAcrossFourThreads) {
  Seen seen;
  HWND w = MakeWindow(&seen);
  ASSERT_NE(w, nullptr);
  constexpr int kSenders = 4, kEach = 500;
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      // wParam carries the sender and lParam its running number, which lets the receiver check
      // each sender's order by itself.
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(PostMessageW(w, kMsgRecord, s, i));
    });
  MSG m;
  int got = 0;
  // Stops after exactly 4 * 500 = 2000 messages; the peek after the join then shows that no extra
  // one was queued.
  while (got < kSenders * kEach) {
    ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
    EXPECT_EQ(m.hwnd, w);
    DispatchMessageW(&m);
    ++got;
  }
  for (auto& t : senders) t.join();
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  // A missing entry starts at 0, the first number each sender posts. Ending at 500 for each sender
  // means that nothing was lost, repeated or reordered. Senders may interleave freely.
  std::map<UINT, LPARAM> next;
  for (auto& [sender, seq] : seen.msgs) {
    EXPECT_EQ(seq, next[sender]) << "sender " << sender;
    next[sender] = seq + 1;
  }
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(next[s], kEach);
  DestroyWindow(w);
}

TEST(Sending, ServedInTargetThreadWhileItWaits) {
  for (bool msgWait : {false, true}) {
    SCOPED_TRACE(msgWait ? "target in MsgWaitForMultipleObjectsEx" : "target in GetMessageW");
    WindowThread target(msgWait);
    std::this_thread::sleep_for(milliseconds(20));  // let it block in its wait
    // 20 * 2 + 1 = 41.
    EXPECT_EQ(SendMessageW(target.hwnd(), kMsgAsk, 20, 0), 41);
    EXPECT_EQ(target.seen.askThread, target.tid());
    EXPECT_TRUE(target.seen.askInSend);
    // Several senders at once all get their own answers.
    std::vector<std::thread> ts;
    std::atomic<int> ok{0};
    for (int i = 0; i < 4; ++i)
      ts.emplace_back([&, i] {
        // k stays below 100, so no two sends share a wParam and an answer given to the wrong
        // sender would not match: sender 1 with k = 3 sends 103 and expects 207.
        for (int k = 0; k < 50; ++k)
          if (SendMessageW(target.hwnd(), kMsgAsk, i * 100 + k, 0) == (i * 100 + k) * 2 + 1) ++ok;
      });
    for (auto& t : ts) t.join();
    EXPECT_EQ(ok.load(), 200);
  }
}

TEST(Sending, OwnThreadCallsDirectlyAndSendsBothWaysDoNotDeadlock) {
  Seen mine;
  HWND w = MakeWindow(&mine);
  EXPECT_EQ(SendMessageW(w, kMsgAsk, 3, 0), 7);
  EXPECT_EQ(mine.askThread, GetCurrentThreadId());
  // No other thread was involved, so the procedure did not see itself as inside a send.
  EXPECT_FALSE(mine.askInSend);

  // The target's procedure sends back to our window while we wait for it.
  WindowThread target;
  target.seen.relayTo = w;
  // This thread waits for the target while the target's procedure sends 5 back to w. The wait has
  // to serve that nested send, giving 11, before the relay can return 12; otherwise both threads
  // would wait for ever.
  EXPECT_EQ(SendMessageW(target.hwnd(), kMsgRelay, 5, 0), 12);
  EXPECT_EQ(mine.askThread, GetCurrentThreadId()) << "the nested send ran in our thread";
  EXPECT_TRUE(mine.askInSend);
  DestroyWindow(w);
}

TEST(Sending, TargetThreadEndingReleasesSender) {
  HANDLE created = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE leave = CreateEventW(nullptr, 1, 0, nullptr);
  HWND w = nullptr;
  std::thread t([&] {
    w = MakeWindow(nullptr);
    SetEvent(created);
    WaitForSingleObject(leave, 2000);  // never reads its queue
  });
  ASSERT_EQ(WaitForSingleObject(created, 2000), WAIT_OBJECT_0);
  std::thread ender([&] {
    // Gives the main thread time to be waiting inside the send before the owner ends.
    std::this_thread::sleep_for(milliseconds(50));
    SetEvent(leave);
  });
  // The procedure would have answered 3, so 0 shows that the send was released without it.
  EXPECT_EQ(SendMessageW(w, kMsgAsk, 1, 0), 0);
  t.join();
  ender.join();
  // The thread never called DestroyWindow; its end alone removed the window.
  EXPECT_FALSE(IsWindow(w)) << "a thread's windows go with it";
  EXPECT_FALSE(PostMessageW(w, kMsgRecord, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  CloseHandle(created);
  CloseHandle(leave);
}

TEST(SendingWithTimeout, AnswerWithinTheLimitOrWithdrawnWhenLate) {
  // A served window answers; the result comes through the out argument.
  WindowThread target;
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(target.hwnd(), kMsgAsk, 20, 0, SMTO_NORMAL, 5000, &answer), 0);
  EXPECT_EQ(answer, 41u);

  // A thread that does not read its queue: the send ends with ERROR_TIMEOUT
  // and the message, never taken, does not run later.
  HANDLE created = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE read = CreateEventW(nullptr, 1, 0, nullptr);
  Seen seen;
  HWND w = nullptr;
  std::thread idle([&] {
    w = MakeWindow(&seen);
    SetEvent(created);
    WaitForSingleObject(read, 20000);
    // Peeking also serves waiting sends, so a message that had not been withdrawn would run here
    // and show up in seen.
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    DestroyWindow(w);
  });
  ASSERT_EQ(WaitForSingleObject(created, 2000), WAIT_OBJECT_0);
  // A marker the procedure could not have produced for this message, to show that a timeout leaves
  // the result untouched.
  answer = 77;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendMessageTimeoutW(w, kMsgRecord, 9, 0, SMTO_NORMAL, 50, &answer), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(50));
  EXPECT_EQ(answer, 77u) << "no result is given for a late message";
  SetEvent(read);
  idle.join();
  EXPECT_TRUE(seen.msgs.empty()) << "the withdrawn message ran";

  // No window (any more).
  EXPECT_EQ(SendMessageTimeoutW(w, kMsgAsk, 1, 0, SMTO_NORMAL, 50, nullptr), 0);
  // The idle thread destroyed the window before it was joined, so this send fails at once for want
  // of a window, not for want of time.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  CloseHandle(created);
  CloseHandle(read);
}

// Holds the time left plus one, which keeps 0 for a hook that has not run.
std::atomic<UINT> g_hookLeft{0};
void RecordHook(UINT msg, WPARAM, LPARAM, UINT timeLeftMs) {
  if (msg == kMsgRecord) g_hookLeft = timeLeftMs + 1;
}

TEST(SendingWithTimeout, BroadcastReachesEveryTopLevelWindowWithinOneLimit) {
  WindowThread a;
  WindowThread b;
  // A window whose thread never reads its queue costs the rest of the time,
  // not a limit of its own, and the broadcast still succeeds.
  HANDLE created = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE leave = CreateEventW(nullptr, 1, 0, nullptr);
  Seen idleSeen;
  std::thread idle([&] {
    HWND w = MakeWindow(&idleSeen);
    SetEvent(created);
    WaitForSingleObject(leave, 20000);
    DestroyWindow(w);
  });
  ASSERT_EQ(WaitForSingleObject(created, 2000), WAIT_OBJECT_0);
  // The setter returns the hook it replaces: none here, and RecordHook when it is taken out again
  // below, so that later broadcasts do not call it.
  ASSERT_EQ(SetBroadcastSendHook(&RecordHook), nullptr);
  DWORD_PTR answer = 5;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(SendMessageTimeoutW(HWND_BROADCAST, kMsgRecord, 3, 0, SMTO_ABORTIFHUNG, 200, &answer), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  // Far more than the 200 ms limit, to allow for a slow machine.
  EXPECT_LT(took, testkit::Scaled(milliseconds(1500)));
  // The 5 put in before is overwritten: a broadcast gives 0 as its result.
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(SetBroadcastSendHook(nullptr), &RecordHook);
  for (WindowThread* t : {&a, &b}) {
    // Both window threads are still running, so their logs are read under the lock.
    std::lock_guard<std::mutex> l(t->seen.m);
    ASSERT_EQ(t->seen.msgs.size(), 1u);
    EXPECT_EQ(t->seen.msgs[0].first, 3u);
  }
  // The hook comes after the windows, with what is left of the limit (the
  // idle window took it all, or nearly).
  EXPECT_LE(g_hookLeft.load(), 201u);
  SetEvent(leave);
  idle.join();
  // The idle thread left its queue unread and destroyed its window, so the broadcast never ran
  // there.
  EXPECT_TRUE(idleSeen.msgs.empty());
  CloseHandle(created);
  CloseHandle(leave);
}

TEST(SendingWithTimeout, TargetThreadEndingFailsTheSend) {
  HANDLE created = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE leave = CreateEventW(nullptr, 1, 0, nullptr);
  HWND w = nullptr;
  std::thread t([&] {
    w = MakeWindow(nullptr);
    SetEvent(created);
    WaitForSingleObject(leave, 20000);  // never reads its queue
  });
  ASSERT_EQ(WaitForSingleObject(created, 2000), WAIT_OBJECT_0);
  std::thread ender([&] {
    // Long enough for the send to be waiting, and far below its limit of 20000 ms, so the failure
    // cannot be a timeout.
    std::this_thread::sleep_for(milliseconds(20));
    SetEvent(leave);
  });
  // Ended before the procedure ran: a failure, not an answer of 0.
  EXPECT_EQ(SendMessageTimeoutW(w, kMsgAsk, 1, 0, SMTO_NORMAL, 20000, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  t.join();
  ender.join();
  CloseHandle(created);
  CloseHandle(leave);
}

TEST(SendingWithTimeout, BlockServesNothingSentBackWhileWaiting) {
  Seen mine;
  HWND w = MakeWindow(&mine);
  WindowThread target;
  target.seen.relayTo = w;
  // The target sends back to our window while we wait: served normally...
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(target.hwnd(), kMsgRelay, 5, 0, SMTO_NORMAL, 5000, &answer), 0);
  // The ask of 5 gives 11 and the relay adds 1.
  EXPECT_EQ(answer, 12u);
  // ...but not with SMTO_BLOCK, so the send runs out of time; the relayed
  // message is served once we read our queue again.
  mine.askThread = 0;
  // The target is stuck in its own send to w, which this thread does not serve while blocked; only
  // the limit of 100 ms ends the wait.
  EXPECT_EQ(SendMessageTimeoutW(target.hwnd(), kMsgRelay, 5, 0, SMTO_BLOCK, 100, &answer), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(mine.askThread, 0u);
  MSG m;
  testkit::WaitFor("the relayed message served in our thread", [&] {
    // The result is ignored: a waiting send is served inside the call and is not returned as a
    // message. Serving it also frees the target's procedure, so that its thread can end.
    PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    return mine.askThread != 0;
  }, 2000, {}, 1);
  EXPECT_EQ(mine.askThread, GetCurrentThreadId());
  DestroyWindow(w);
}

TEST(MsgWait, WakesForPostedMessageAndHandles) {
  HANDLE e = CreateEventW(nullptr, 0, 0, nullptr);
  MSG m;
  // Another thread can post here only once this thread has a queue; without one PostThreadMessageW
  // fails with ERROR_INVALID_THREAD_ID.
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // make the queue
  DWORD me = GetCurrentThreadId();
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);

  std::thread poster([&] {
    std::this_thread::sleep_for(milliseconds(20));
    PostThreadMessageW(me, kMsgRecord, 7, 0);
  });
  // One handle takes index 0, so the queue is reported as index 1.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 2000, QS_ALLINPUT, 0), WAIT_OBJECT_0 + 1);
  poster.join();

  // Seen but not removed: only MWMO_INPUTAVAILABLE reports it again.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 20, QS_ALLINPUT, 0), WAIT_TIMEOUT);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);
  // A mask without posted messages ignores it.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 20, QS_TIMER, MWMO_INPUTAVAILABLE), WAIT_TIMEOUT);
  // A signalled handle comes before queue input.
  SetEvent(e);
  // The handle has the lower index and wins. This wait also resets the auto-reset event, which is
  // why it is set again further down.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, kMsgRecord);
  EXPECT_EQ(m.wParam, 7u);
  // A message posted to a thread belongs to no window.
  EXPECT_EQ(m.hwnd, nullptr);

  // No handles at all: the queue alone.
  std::thread poster2([&] { PostThreadMessageW(me, kMsgRecord, 8, 0); });
  poster2.join();
  // With no handles the queue itself has index 0. The message came before the wait began but has
  // not been looked at yet, so it still counts as new input without MWMO_INPUTAVAILABLE.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 2000, QS_POSTMESSAGE, 0), WAIT_OBJECT_0);
  // The high word tells which kinds of input are in the queue now.
  EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) >> 16, QS_POSTMESSAGE);
  PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(GetQueueStatus(QS_ALLINPUT), 0u);

  // Wait-all with the queue ends only when every handle is signalled and
  // there is input too.
  HANDLE f = CreateEventW(nullptr, 1, 1, nullptr);
  HANDLE both[2] = {e, f};
  SetEvent(e);
  // Both events are signalled but the queue is empty. The failed wait must not use up the
  // auto-reset event, since the next wait needs it and nothing sets it again.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, both, 20, QS_ALLINPUT, MWMO_WAITALL), WAIT_TIMEOUT);
  PostThreadMessageW(me, kMsgRecord, 10, 0);
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, both, 20, QS_ALLINPUT, MWMO_WAITALL), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "the auto-reset event was taken";
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_WAITALL | MWMO_INPUTAVAILABLE),
            WAIT_OBJECT_0);
  PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
  // An unknown flag bit makes the whole wait fail.
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &e, 0, QS_ALLINPUT, 0x100), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  CloseHandle(f);
  CloseHandle(e);
}

TEST(WakeHook, CalledFromPosterForPostsAndSends) {
  HANDLE ready = CreateEventW(nullptr, 1, 0, nullptr);
  HANDLE done = CreateEventW(nullptr, 1, 0, nullptr);
  std::atomic<int> wakes{0};
  std::atomic<DWORD> wakeThread{0};
  DWORD ownerTid = 0;
  HWND w = nullptr;
  Seen seen;
  std::atomic<int> served{0};
  std::thread owner([&] {
    // A thread driven by a foreign loop: it drains its queue only when woken.
    w = MakeWindow(&seen);
    ownerTid = GetCurrentThreadId();
    // Auto-reset, so several wakes may merge into one; the loop below therefore empties the queue
    // on each wake and does not take just one message.
    HANDLE kick = CreateEventW(nullptr, 0, 0, nullptr);
    SetQueueWakeHook(ownerTid, [&wakes, &wakeThread, kick] {
      // The hook runs on the thread that posts or sends, so it only notes that thread and signals
      // the owner, which does the real work.
      wakeThread = GetCurrentThreadId();
      ++wakes;
      SetEvent(kick);
    });
    SetEvent(ready);
    HANDLE hs[2] = {done, kick};
    // Index 1 is the kick. The loop ends when done is set, or after 2 seconds without a wake.
    while (WaitForMultipleObjects(2, hs, 0, 2000) == WAIT_OBJECT_0 + 1) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&m);
        ++served;
      }
    }
    // The hook signals kick, so it has to be removed before that handle is closed.
    SetQueueWakeHook(ownerTid, nullptr);
    DestroyWindow(w);
    CloseHandle(kick);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 2000), WAIT_OBJECT_0);
  ASSERT_TRUE(PostMessageW(w, kMsgRecord, 1, 1));
  // The hook runs within the post itself, so the count can be checked at once without waiting for
  // the owner.
  EXPECT_GE(wakes.load(), 1);
  EXPECT_EQ(wakeThread.load(), GetCurrentThreadId());
  ASSERT_TRUE(PostThreadMessageW(ownerTid, kMsgRecord, 2, 2));
  EXPECT_GE(wakes.load(), 2);
  // A send is served by the owner's foreign loop through the hook.
  EXPECT_EQ(SendMessageW(w, kMsgAsk, 4, 0), 9);
  EXPECT_GE(wakes.load(), 3);
  testkit::WaitFor("two messages served by the owner", [&] { return served.load() >= 2; }, 1000,
                   [&] { return std::to_string(served.load()); }, 5);
  // Exactly the two posts: the send was served inside PeekMessageW and never returned by it, so it
  // is not counted.
  EXPECT_EQ(served.load(), 2);
  SetEvent(done);
  owner.join();
  // The owner has ended, and a hook cannot be set or cleared for a thread that is gone.
  EXPECT_FALSE(SetQueueWakeHook(ownerTid, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  CloseHandle(ready);
  CloseHandle(done);
}

TEST(Windows, DestroyInvalidatesHandleAndDropsItsMessages) {
  Seen seen;
  HWND w = MakeWindow(&seen);
  ASSERT_TRUE(IsWindow(w));
  // A window value survives a signed 32-bit slot and is no kernel handle.
  EXPECT_EQ(reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(w)))), w);
  EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(w)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  DWORD pid = 0;
  EXPECT_EQ(GetWindowThreadProcessId(w, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  // Left unread on purpose, so that destroying the window has something to drop.
  ASSERT_TRUE(PostMessageW(w, kMsgRecord, 0, 0));

  std::thread other([&] {
    // Only the thread that made a window may destroy it; the window stays alive for the checks
    // that follow.
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  });
  other.join();

  ASSERT_TRUE(DestroyWindow(w));
  // The posted message is missing from the log: destroying the window did not deliver it.
  EXPECT_EQ(seen.lifecycle, (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(w));
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) << "messages to a destroyed window are dropped";

  // Clears the code left by the earlier failures, so that the next check sees only what this call
  // sets.
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(w, kMsgRecord, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  SetLastError(0);
  EXPECT_EQ(SendMessageW(w, kMsgAsk, 1, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(DestroyWindow(w));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetWindowLongPtrW(w, GWLP_USERDATA), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), 0u);

  // A new window does not revive the old value.
  HWND w2 = MakeWindow(&seen);
  // If the old value were handed out again, a caller still holding it would reach the wrong
  // window.
  EXPECT_NE(w2, w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(std::uintptr_t{0x1234})));
  DestroyWindow(w2);
}

TEST(Windows, ClassesUserDataAndCreationRules) {
  // Makes sure the class exists even when this test runs alone, as the next registration has to
  // collide with it.
  ClassName();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"qktestwindow";  // names ignore case
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  wc.lpszClassName = u"QkOtherClass";
  ATOM atom = RegisterClassW(&wc);
  ASSERT_NE(atom, 0);
  // The atom stands in for the class name, and the HWND_MESSAGE parent makes a message-only
  // window.
  HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(byAtom, nullptr);
  // The setter returns the value it replaces: 0 in a new window, then 1234.
  EXPECT_EQ(SetWindowLongPtrW(byAtom, GWLP_USERDATA, 1234), 0);
  EXPECT_EQ(SetWindowLongPtrW(byAtom, GWLP_USERDATA, 99), 1234);
  EXPECT_EQ(GetWindowLongPtrW(byAtom, GWLP_USERDATA), 99);
  EXPECT_EQ(GetWindowLongPtrW(byAtom, 12345), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  // Refused while a window of the class is alive; the same call succeeds once WM_CLOSE has removed
  // that window.
  EXPECT_FALSE(UnregisterClassW(u"QkOtherClass", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  // WM_CLOSE through the default procedure destroys the window.
  SendMessageW(byAtom, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(byAtom));
  EXPECT_TRUE(UnregisterClassW(u"QkOtherClass", nullptr));

  EXPECT_EQ(CreateWindowExW(0, u"QkNoSuchClass", nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // The class is good here, so the error comes from the parent, which is not a window.
  EXPECT_EQ(CreateWindowExW(0, ClassName(), nullptr, 0, 0, 0, 0, 0, reinterpret_cast<HWND>(std::uintptr_t{0x40}),
                            nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

// A class registered and unregistered again and again (as a library that
// is loaded and unloaded does) never runs out of atoms; a live class keeps
// its atom to itself.
TEST(Windows, AtomsOfUnregisteredClassesAreReused) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"QkKeptClass";
  const ATOM kept = RegisterClassW(&wc);
  ASSERT_NE(kept, 0);
  wc.lpszClassName = u"QkCycledClass";
  // Class atoms lie from 0xC000 to 0xFFFF, 0x4000 values. 0x4100 rounds are more than that, so
  // registration would run dry if atoms were not given back.
  for (int i = 0; i < 0x4100; ++i) {
    const ATOM atom = RegisterClassW(&wc);
    ASSERT_NE(atom, 0) << "registration " << i << ": error " << GetLastError();
    ASSERT_NE(atom, kept);
    ASSERT_TRUE(UnregisterClassW(u"QkCycledClass", nullptr));
  }
  // After all those rounds the kept atom still names its own class.
  HWND w = CreateWindowExW(0, MAKEINTATOM(kept), nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassW(u"QkKeptClass", nullptr));
}

TEST(Queue, ThreadMessagesQuitAndFilters) {
  // A thread that never used the layer has no queue.
  DWORD fresh = 0;
  std::thread t([&] {
    fresh = GetCurrentThreadId();
    EXPECT_FALSE(PostThreadMessageW(fresh, kMsgRecord, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  });
  t.join();
  EXPECT_FALSE(PostThreadMessageW(fresh, kMsgRecord, 0, 0)) << "ended thread";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);

  Seen seen;
  HWND w = MakeWindow(&seen);
  DWORD me = GetCurrentThreadId();
  // Four entries wait from here on: 1 and 3 for the window, 2 for the thread, and the quit with
  // code 5. The filters below take them out of order.
  PostMessageW(w, kMsgRecord, 1, 0);
  PostThreadMessageW(me, kMsgAsk, 2, 0);
  PostMessageW(w, WM_USER + 50, 3, 0);
  PostQuitMessage(5);

  MSG m;
  // Thread messages only.
  ASSERT_TRUE(PeekMessageW(&m, HWND_THREAD_MESSAGES, 0, 0, PM_NOREMOVE));
  // Message 1 is ahead in the queue but has a window, so the filter passes over it. PM_NOREMOVE
  // leaves message 2 for later.
  EXPECT_EQ(m.wParam, 2u);
  // Range filter, not removing, then removing.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 10, WM_USER + 60, PM_NOREMOVE));
  // Only message 3 lies in the range; the kinds of 1 and 2 are below WM_USER + 10.
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&m, w, WM_USER + 10, WM_USER + 60, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&m, w, WM_USER + 10, WM_USER + 60, PM_REMOVE));
  // WM_QUIT comes only after the posted messages.
  ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.wParam, 2u);
  // 0 is the sign to end a message loop, and wParam carries the code given to PostQuitMessage. The
  // quit is used up, as the peek after it shows.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0);
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 5u);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));

  // A window of another thread, or a destroyed one, is a bad filter.
  DestroyWindow(w);
  // -1 is not 0, so a loop that only tests for nonzero would go on after this error.
  EXPECT_EQ(GetMessageW(&m, w, 0, 0), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

  // A null window posts to the calling thread.
  ASSERT_TRUE(PostMessageW(nullptr, kMsgRecord, 9, 0));
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(m.wParam, 9u);

  // An unread queue is bounded.
  int posted = 0;
  while (posted < 20000 && PostThreadMessageW(me, kMsgRecord, 0, 0)) ++posted;
  // The queue was empty before, so this is the whole limit; the cap of 20000 only ends the loop if
  // there were none.
  EXPECT_EQ(posted, 10000);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) --posted;
  // Counting down to 0 shows that each accepted message was there to be read, and that the refused
  // one was not queued.
  EXPECT_EQ(posted, 0);
}
