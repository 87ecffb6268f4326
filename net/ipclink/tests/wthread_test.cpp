// Workers, dispatcher threads, counted messages, delayed destruction and
// waited handles.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ipclink/wthread.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/window.h"

namespace {

using namespace vwthread;

// Polls until pred holds or ms (scaled) have passed.
bool WaitUntil(const std::function<bool()>& pred, int ms = 5000) {
  return testkit::WaitUntil(pred, ms, 1);
}

using Msg = std::tuple<UINT, WPARAM, LPARAM>;

// What a test worker saw; kept outside the worker, which may be released.
struct Log {
  // Guards messages and the plain fields below. Workers write them in their own threads; a test
  // may read a plain field without the lock once the call or flag it waited for shows that the
  // write is done.
  std::mutex lock;
  std::vector<Msg> messages;
  DWORD initThread = 0;
  DWORD finalizeThread = 0;
  DWORD doneThread = 0;
  int finalizeCalls = 0;
  // Set by the worker's destructor. A test that polls this until it is true may then read the
  // plain fields, because they were written before the store.
  std::atomic<bool> destroyed{false};
  // What DelayedDoneAndFree answered inside the handler: -1 while it was not asked, 0 for false, 1
  // for true.
  std::atomic<int> selfAnswer{-1};

  void Add(UINT m, WPARAM w, LPARAM l) {
    std::lock_guard<std::mutex> g(lock);
    messages.emplace_back(m, w, l);
  }
  size_t Count() {
    std::lock_guard<std::mutex> g(lock);
    return messages.size();
  }
  // Hands out a copy so that a test can walk the messages without holding the lock against a
  // worker that is still adding.
  std::vector<Msg> Copy() {
    std::lock_guard<std::mutex> g(lock);
    return messages;
  }
};

// A worker that reports to a Log which messages it got and in which threads its hooks ran. It
// writes nothing of this into itself, so the results outlive its storage.
class TestWorker : public CWorker {
 public:
  // The log is not owned and must outlive the worker, whose destructor still writes to it. The two
  // events are optional; with them, message 2000 holds the worker's thread inside its handler.
  explicit TestWorker(Log* log, w32::HANDLE entered = nullptr, w32::HANDLE release = nullptr)
      : log_(log), entered_(entered), release_(release) {}
  ~TestWorker() override { log_->destroyed.store(true); }

  bool ReceiveMsg(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override {
    // The base goes first, and what it handles is not logged. Numbers under 2000 are then left
    // unhandled, so the log holds the tests' own messages and its size can be compared exactly.
    if (CWorker::ReceiveMsg(msg, w, l, result)) return true;
    if (msg < 2000) return false;
    log_->Add(msg, w, l);
    // Asks for the worker's destruction from within its own handler. The object must survive until
    // this call has returned, since log_ and result are still used afterwards.
    if (msg == 2003) log_->selfAnswer.store(DelayedDoneAndFree(false, true) ? 1 : 0);
    // Tells the test that the thread is now busy, then blocks until the test lets it go. The wait
    // is bounded at 5000 ms, so a test that stops early does not hold the thread for ever.
    if (msg == 2000 && entered_) {
      w32::SetEvent(entered_);
      w32::WaitForSingleObject(release_, 5000);
    }
    result = 1;
    return true;
  }
  void ThreadInitialize() override {
    std::lock_guard<std::mutex> g(log_->lock);
    log_->initThread = w32::GetCurrentThreadId();
  }
  void ThreadFinalize() override {
    std::lock_guard<std::mutex> g(log_->lock);
    log_->finalizeThread = w32::GetCurrentThreadId();
    ++log_->finalizeCalls;
  }
  void Done() override {
    {
      // The inner block gives the lock back before the base call. ThreadFinalize takes the same
      // non-recursive mutex and has run by the time Destroy returns, so holding the lock across
      // CWorker::Done could deadlock.
      std::lock_guard<std::mutex> g(log_->lock);
      log_->doneThread = w32::GetCurrentThreadId();
    }
    CWorker::Done();
  }

 private:
  Log* log_;
  w32::HANDLE entered_;
  w32::HANDLE release_;
};

// Makes an initialised dispatcher, which the test ends with Done. The check is an EXPECT because a
// gtest ASSERT cannot be used in a function that returns a value.
CDispatcher* NewDispatcher(DWORD flags = 0) {
  auto* d = utilkit::StorageNew<CDispatcher>();
  EXPECT_EQ(d->Init(flags, 0, 0, 0), 0u);
  return d;
}

// Takes a snapshot of the thread list under its lock. The pointers are good for as long as the
// threads live, so tests copy thread ids out before they stop anything. Index 0 is used as the
// dispatcher's first thread.
std::vector<CThread*> Threads(CDispatcher* d) {
  std::vector<CThread*> out;
  d->threads.Lock();
  for (vlist::CListElem* e = d->threads.first; e; e = e->next) out.push_back(static_cast<CThread*>(e));
  d->threads.Unlock();
  return out;
}

// Counts distinct handles, not registrations: two owners waiting on one handle make a count of 1.
DWORD HandleCount(CDispatcher* d) {
  d->handleTree.Lock();
  DWORD n = d->handleTree.count;
  d->handleTree.Unlock();
  return n;
}

// Posting to a thread id fails once the thread is gone, and WM_NULL asks nothing of one that still
// runs. It polls because a thread may take a moment to exit after it was told to stop.
bool ThreadEnded(DWORD tid) {
  return WaitUntil([tid] { return !w32::PostThreadMessageW(tid, w32::WM_NULL, 0, 0); });
}

// Destroys a worker from the calling thread. Done has to come first, as it takes the worker out of
// its window and thread while the object still exists.
void Destroy(CWorker* w) {
  w->Done();
  ReleaseStorage(w);
}

TEST(Dispatcher, PlacesWorkersByClassAndCapacity) {
  CDispatcher* d = NewDispatcher();
  ASSERT_EQ(d->ThreadCount(), 1u);
  CThread* first = Threads(d)[0];
  EXPECT_TRUE(first->flags.load() & wfLargeThread);
  EXPECT_EQ(first->workerTable.Occupied.load(), 1u);  // the dispatcher itself

  // Sized in full beforehand, because the workers keep pointers to the elements. Indexes 0 to 199
  // serve the small class, 200 to 294 the large one, 295 and 296 the dedicated workers.
  std::vector<Log> logs(200 + 95 + 2);
  std::vector<CWorker*> workers;
  for (int i = 0; i < 200; ++i) {
    auto* w = utilkit::StorageNew<TestWorker>(&logs[i]);
    ASSERT_EQ(w->Init(d, 0), 0u);
    workers.push_back(w);
  }
  // 23 small-class workers a thread: 8 full threads and one with 16.
  std::vector<CThread*> ts = Threads(d);
  ASSERT_EQ(ts.size(), 1u + 9u);
  for (size_t i = 1; i < ts.size(); ++i) {
    EXPECT_TRUE(ts[i]->flags.load() & wfSmallThread);
    EXPECT_EQ(ts[i]->workerTable.Occupied.load(), i < 9 ? 23u : 16u) << "thread " << i;
  }
  // The small workers did not spill into the large-class thread, although it had room.
  EXPECT_EQ(first->workerTable.Occupied.load(), 1u);
  // The 200 workers and the dispatcher, which counts as a worker too.
  EXPECT_EQ(d->workerCount.load(), 201u);
  for (int i = 0; i < 200; ++i) {
    CThread* t = workers[i]->thread.load();
    ASSERT_NE(t, nullptr);
    // The window, and ThreadInitialize, belong to the worker's thread.
    EXPECT_EQ(w32::GetWindowThreadProcessId(workers[i]->Hwnd(), nullptr), t->threadId);
    // Read without waiting: ThreadInitialize must have run before Init returned.
    EXPECT_EQ(logs[i].initThread, t->threadId);
  }

  // Large-class workers share the dispatcher's thread until it holds 95.
  for (int i = 0; i < 95; ++i) {
    auto* w = utilkit::StorageNew<TestWorker>(&logs[200 + i]);
    ASSERT_EQ(w->Init(d, wfLargeThread), 0u);
    workers.push_back(w);
    // The dispatcher takes one of the 95 places, so the workers with i from 0 to 93 fill the
    // thread and the one with i = 94 opens a second large thread. That makes 1 + 9 + 1 = 11
    // threads.
    if (i < 94) {
      EXPECT_EQ(w->thread.load(), first) << i;
    }
  }
  EXPECT_EQ(first->workerTable.Occupied.load(), 95u);
  EXPECT_NE(workers.back()->thread.load(), first);
  EXPECT_EQ(d->ThreadCount(), 11u);

  // Dedicated workers get a thread each.
  for (int i = 0; i < 2; ++i) {
    auto* w = utilkit::StorageNew<TestWorker>(&logs[295 + i]);
    ASSERT_EQ(w->Init(d, wfDedicatedThread), 0u);
    EXPECT_EQ(w->thread.load()->workerTable.Occupied.load(), 1u);
    workers.push_back(w);
  }
  EXPECT_EQ(d->ThreadCount(), 13u);
  EXPECT_NE(workers[295]->thread.load(), workers[296]->thread.load());

  std::vector<DWORD> ids;
  // The ids are saved now because the CThread objects must not be touched once their threads are
  // stopped.
  for (CThread* t : Threads(d))
    if (t != first) ids.push_back(t->threadId);
  for (size_t i = 0; i < workers.size(); ++i) {
    Destroy(workers[i]);
    EXPECT_EQ(logs[i].finalizeCalls, 1);
  }
  // Threads that lost their last worker are stopped; the first stays.
  EXPECT_EQ(d->ThreadCount(), 1u);
  EXPECT_EQ(Threads(d)[0], first);
  // The dispatcher still sits in the first thread but does not count against being empty.
  EXPECT_TRUE(d->IsEmpty());
  for (DWORD id : ids) EXPECT_TRUE(ThreadEnded(id));
  DWORD firstId = first->threadId;
  d->Done();
  EXPECT_TRUE(ThreadEnded(firstId));
}

TEST(CountedMessages, DeliveredInOrderAndCountedBack) {
  CDispatcher* d = NewDispatcher();
  Log log;
  auto* w = utilkit::StorageNew<TestWorker>(&log);
  ASSERT_EQ(w->Init(d, 0), 0u);

  // Two posting threads; each one's messages arrive in its order, with
  // their full-width parameters.
  const int n = 200;
  // The value needs 45 bits, so a parameter cut to 32 bits on the way would show. The other stream
  // sends negative values, which would show a lost sign.
  const LPARAM big = static_cast<LPARAM>(0x123456789ABCLL);
  // A failed ASSERT in here ends just this lambda; the test then fails below, when the total of
  // 400 is not reached.
  std::thread other([&] {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(w->PostDoneSafeMessage(3000, i, big + i));
  });
  for (int i = 0; i < n; ++i) ASSERT_TRUE(w->PostDoneSafeMessage(2500, i, -i));
  other.join();
  ASSERT_TRUE(WaitUntil([&] { return log.Count() == 2 * n; }));
  // Polled separately, because a message is logged inside the handler and its count may be taken
  // back a little later.
  EXPECT_TRUE(WaitUntil([&] { return w->DoneSafeMessageCount.load() == 0; }));
  EXPECT_EQ(DoneSafeMessageTableCount(), 0u);
  // The two streams may interleave in any way, so each has its own counter. Every message must
  // carry the next number of its stream, which shows a loss, a repeat or a swap at once.
  WPARAM nextA = 0, nextB = 0;
  for (auto [m, wp, lp] : log.Copy()) {
    if (m == 2500) {
      EXPECT_EQ(wp, nextA);
      EXPECT_EQ(lp, -static_cast<LPARAM>(nextA));
      ++nextA;
    } else {
      ASSERT_EQ(m, 3000u);
      EXPECT_EQ(wp, nextB);
      EXPECT_EQ(lp, big + static_cast<LPARAM>(nextB));
      ++nextB;
    }
  }
  EXPECT_EQ(nextA, static_cast<WPARAM>(n));
  EXPECT_EQ(nextB, static_cast<WPARAM>(n));
  Destroy(w);
  d->Done();
}

TEST(CountedMessages, LostWithTheWindowAreCountedBack) {
  // A bare handler without a thread of its own. Its window belongs to this thread, which does not
  // pump here, so the posted messages stay queued.
  CMessageHandler h;
  EXPECT_FALSE(h.PostDoneSafeMessage(2000, 0, 0));  // no window yet
  EXPECT_EQ(h.DoneSafeMessageCount.load(), 0u);
  ASSERT_EQ(h.Init(), 0u);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(h.PostDoneSafeMessage(2000 + i, 0, 0));
  EXPECT_EQ(h.DoneSafeMessageCount.load(), 3u);
  EXPECT_TRUE(h.CheckPendingMessage());
  // The table is shared by the whole process, so this exact number also needs the earlier tests to
  // have left nothing in it.
  EXPECT_EQ(DoneSafeMessageTableCount(), 3u);
  h.Done();  // the window goes with its queued messages
  EXPECT_EQ(h.DoneSafeMessageCount.load(), 0u);
  EXPECT_FALSE(h.CheckPendingMessage());
  EXPECT_EQ(DoneSafeMessageTableCount(), 0u);
  // After Done a post is refused as it was before Init, and adds nothing to the count.
  EXPECT_FALSE(h.PostDoneSafeMessage(2000, 0, 0));
}

TEST(CountedMessages, TableKeysAndUnknownKeys) {
  DWORD k1 = RegisterDoneSafeMessage(1, 2, 3);
  DWORD k2 = RegisterDoneSafeMessage(4, 5, 6);
  // Holds as long as no other thread registers a message between the two calls.
  EXPECT_EQ(k2, k1 + 1);
  UINT m;
  WPARAM w;
  LPARAM l;
  ASSERT_TRUE(GetAndForgetDoneSafeMessage(k2, m, w, l));
  EXPECT_EQ(std::make_tuple(m, w, l), std::make_tuple(4u, WPARAM{5}, LPARAM{6}));
  // Looking a key up removes it, so a second try fails. The older k1 is still there: entries may
  // be taken out in any order.
  EXPECT_FALSE(GetAndForgetDoneSafeMessage(k2, m, w, l));
  ASSERT_TRUE(GetAndForgetDoneSafeMessage(k1, m, w, l));
  EXPECT_EQ(std::make_tuple(m, w, l), std::make_tuple(1u, WPARAM{2}, LPARAM{3}));
}

TEST(DelayedDestruction, BusyWorkerIsDestroyedAfterItsMessages) {
  CDispatcher* d = NewDispatcher();
  // Both events are manual-reset and start unsignalled, so neither signal is lost if it comes
  // before the wait for it.
  w32::HANDLE entered = w32::CreateEventW(nullptr, 1, 0, nullptr);
  w32::HANDLE release = w32::CreateEventW(nullptr, 1, 0, nullptr);
  Log log;
  auto* w = utilkit::StorageNew<TestWorker>(&log, entered, release);
  ASSERT_EQ(w->Init(d, 0), 0u);
  DWORD workerThread = w->thread.load()->threadId;

  ASSERT_TRUE(w->PostMessageA(2000, 0, 0));
  // Waits until the worker is truly inside its handler. Without this the messages below might be
  // handled early and the worker found idle.
  ASSERT_EQ(w32::WaitForSingleObject(entered, 5000), w32::WAIT_OBJECT_0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(w->PostDoneSafeMessage(2001, i, 0));
  EXPECT_TRUE(w->CheckPendingMessage());
  // The worker is busy, so the request is noted and answered with false. A second request sets a
  // further flag and must not lead to a second destruction.
  EXPECT_FALSE(w->DelayedDoneAndFree(false, true));
  EXPECT_TRUE(w->flags.load() & wfDelayedDone);
  EXPECT_FALSE(w->DelayedDoneAndFree(false, true));
  EXPECT_TRUE(w->flags.load() & wfDelayedDoneAgain);
  w32::Sleep(50);
  EXPECT_FALSE(log.destroyed.load());

  w32::SetEvent(release);
  ASSERT_TRUE(WaitUntil([&] { return log.destroyed.load(); }));
  // Every message, counted ones included, came before the destruction.
  std::vector<Msg> seen = log.Copy();
  // The blocking 2000 and the five counted 2001 messages.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(std::get<0>(seen[0]), 2000u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(seen[1 + i], Msg(2001, i, 0));
  EXPECT_EQ(log.finalizeCalls, 1);
  EXPECT_EQ(log.finalizeThread, workerThread);
  // The destruction itself ran in the dispatcher's thread.
  EXPECT_EQ(log.doneThread, Threads(d)[0]->threadId);
  // The log's flag is set in the destructor, and the dispatcher may still have its own bookkeeping
  // to finish, so this is polled.
  EXPECT_TRUE(WaitUntil([&] { return d->IsEmpty(); }));
  EXPECT_TRUE(ThreadEnded(workerThread));
  EXPECT_EQ(DoneSafeMessageTableCount(), 0u);

  // A worker that asks for its own destruction while handling a message
  // (in a thread of its own) is destroyed once that message has returned.
  Log selfLog;
  auto* self = utilkit::StorageNew<TestWorker>(&selfLog);
  ASSERT_EQ(self->Init(d, wfDedicatedThread), 0u);
  // Read before the post, since the worker may be gone at any moment after it.
  DWORD selfThread = self->thread.load()->threadId;
  ASSERT_TRUE(self->PostMessageA(2003, 0, 0));
  ASSERT_TRUE(WaitUntil([&] { return selfLog.destroyed.load(); }));
  EXPECT_EQ(selfLog.selfAnswer.load(), 0);
  EXPECT_EQ(selfLog.finalizeThread, selfThread);
  EXPECT_TRUE(ThreadEnded(selfThread));

  // An idle worker goes at once.
  Log idleLog;
  auto* idle = utilkit::StorageNew<TestWorker>(&idleLog);
  ASSERT_EQ(idle->Init(d, 0), 0u);
  // True means that the worker was destroyed within the call, in this thread. Nothing is polled
  // below, and the pointer must not be used again.
  EXPECT_TRUE(idle->DelayedDoneAndFree(false, true));
  EXPECT_TRUE(idleLog.destroyed.load());
  EXPECT_EQ(idleLog.doneThread, w32::GetCurrentThreadId());

  d->Done();
  w32::CloseHandle(entered);
  w32::CloseHandle(release);
}

TEST(DelayedDestruction, CallerThreadDispatcherFinishesWhenItsThreadPumps) {
  CDispatcher* d = NewDispatcher(wfCallerThread);
  // With wfCallerThread the dispatcher starts no thread for itself; its window lives in the test's
  // thread. The first thread appears with the first worker.
  EXPECT_EQ(d->ThreadCount(), 0u);
  EXPECT_EQ(w32::GetWindowThreadProcessId(d->Hwnd(), nullptr), w32::GetCurrentThreadId());
  EXPECT_TRUE(d->IsEmpty());
  Log log;
  auto* w = utilkit::StorageNew<TestWorker>(&log);
  ASSERT_EQ(w->Init(d, 0), 0u);
  EXPECT_EQ(d->ThreadCount(), 1u);
  EXPECT_FALSE(d->IsEmpty());
  // Idle, but neither now nor free: the dispatcher's window finishes it.
  EXPECT_FALSE(w->DelayedDoneAndFree(false, false));
  // Nobody pumps this thread during the sleep, so the destruction has to stay pending.
  w32::Sleep(50);
  EXPECT_FALSE(log.destroyed.load());
  // The predicate does the pumping itself. Waiting without it would never end well, as the
  // destruction runs in this thread's message dispatch.
  ASSERT_TRUE(WaitUntil([&] {
    w32::MSG m;
    while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
    return log.destroyed.load();
  }));
  EXPECT_EQ(log.doneThread, w32::GetCurrentThreadId());
  EXPECT_EQ(d->ThreadCount(), 0u);
  EXPECT_TRUE(d->IsEmpty());
  d->Done();
}

TEST(CallerThreadWorker, OwnsItsWindowInTheCallingThread) {
  // Earlier tests may have left a default dispatcher, so the test checks that nothing changed
  // rather than that none exists.
  bool hadDefault = DefaultDispatcherExists();
  Log log;
  auto* w = utilkit::StorageNew<TestWorker>(&log);
  ASSERT_EQ(w->Init(nullptr, wfCallerThread), 0u);
  EXPECT_EQ(DefaultDispatcherExists(), hadDefault);  // no dispatcher is needed
  EXPECT_EQ(w->dispatcher.load(), nullptr);
  EXPECT_EQ(w32::GetWindowThreadProcessId(w->Hwnd(), nullptr), w32::GetCurrentThreadId());
  // The class name is the fixed prefix and a number in base 9.
  std::u16string name = WndClassName();
  const std::u16string prefix = u"DispatcherQuorvikLabClass";
  ASSERT_GT(name.size(), prefix.size());
  EXPECT_EQ(name.substr(0, prefix.size()), prefix);
  for (char16_t c : name.substr(prefix.size())) EXPECT_TRUE(c >= u'0' && c <= u'8');

  ASSERT_TRUE(w->PostDoneSafeMessage(2002, 1, 2));
  w32::MSG m;
  while (w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_REMOVE)) w32::DispatchMessageW(&m);
  EXPECT_EQ(log.Copy(), std::vector<Msg>{Msg(2002, 1, 2)});
  EXPECT_EQ(w->DoneSafeMessageCount.load(), 0u);
  // Saved first, because the worker is freed by the next call.
  w32::HWND hwnd = w->Hwnd();
  EXPECT_TRUE(w->DelayedDoneAndFree(false, true));
  EXPECT_TRUE(log.destroyed.load());
  EXPECT_FALSE(w32::IsWindow(hwnd));
}

TEST(WaitedHandles, OneShotRegistrationFiresOnce) {
  CDispatcher* d = NewDispatcher();
  Log log;
  auto* receiver = utilkit::StorageNew<TestWorker>(&log);
  ASSERT_EQ(receiver->Init(d, 0), 0u);
  w32::HANDLE h = w32::CreateEventW(nullptr, 0, 0, nullptr);
  w32::HANDLE notify = w32::CreateEventW(nullptr, 0, 0, nullptr);
  // The address alone identifies who registered; the value is not used.
  int owner = 0;

  // A shared thread of the large class: the dispatcher's own.
  ASSERT_EQ(RegisterHandleToWait(d, h, &owner, rfOneShot | rfPostMessage | rfSetEvent, notify,
                                 receiver->Hwnd(), 2100, 7, 8),
            0u);
  // One thread for the receiver and the dispatcher's own, which took the handle without a new one.
  EXPECT_EQ(d->ThreadCount(), 2u);
  w32::SetEvent(h);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 5000), w32::WAIT_OBJECT_0);
  // The message is polled for even though notify has been set, so the test does not depend on
  // which of the two comes first.
  ASSERT_TRUE(WaitUntil([&] { return log.Count() == 1; }));
  EXPECT_EQ(log.Copy()[0], Msg(2100, 7, 8));
  ASSERT_TRUE(WaitUntil([&] { return HandleCount(d) == 0; }));
  w32::SetEvent(h);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 100), w32::WAIT_TIMEOUT);
  EXPECT_EQ(log.Count(), 1u);
  // The event is auto-reset and keeps a signal nobody waited for. Left set, it would fire the next
  // registration at once, before the thread count is checked.
  w32::ResetEvent(h);  // nobody took that signal

  // In a thread of its own: the thread stops once the handle has fired.
  ASSERT_EQ(d->RegisterHandle(true, h, &owner, rfOneShot | rfSetEvent, notify, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(d->ThreadCount(), 3u);
  w32::SetEvent(h);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 5000), w32::WAIT_OBJECT_0);
  // The thread made for this handle ends with it, which brings the count from 3 back to 2.
  EXPECT_TRUE(WaitUntil([&] { return d->ThreadCount() == 2 && HandleCount(d) == 0; }));
  w32::SetEvent(h);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 100), w32::WAIT_TIMEOUT);

  Destroy(receiver);
  EXPECT_TRUE(d->IsEmpty());
  d->Done();
  w32::CloseHandle(h);
  w32::CloseHandle(notify);
}

TEST(WaitedHandles, ForgetByOwnerAndLastingRegistrations) {
  CDispatcher* d = NewDispatcher();
  w32::HANDLE h = w32::CreateEventW(nullptr, 0, 0, nullptr);
  w32::HANDLE evA = w32::CreateEventW(nullptr, 0, 0, nullptr);
  w32::HANDLE evB = w32::CreateEventW(nullptr, 0, 0, nullptr);
  int a = 0, b = 0;
  ASSERT_EQ(d->RegisterHandle(false, h, &a, rfSetEvent, evA, nullptr, 0, 0, 0), 0u);
  // The same handle for a second owner: it shares the entry in the tree, and one signal must reach
  // both events.
  ASSERT_EQ(d->RegisterHandle(false, h, &b, rfSetEvent, evB, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(HandleCount(d), 1u);
  for (int round = 0; round < 2; ++round) {  // reported every time
    w32::SetEvent(h);
    // Both reports are awaited before the next SetEvent, because setting an event that is already
    // set adds no second signal.
    EXPECT_EQ(w32::WaitForSingleObject(evA, 5000), w32::WAIT_OBJECT_0);
    EXPECT_EQ(w32::WaitForSingleObject(evB, 5000), w32::WAIT_OBJECT_0);
  }
  // The result tells whether the handle itself was let go, not whether a registration was removed.
  // It is false here, true for the last owner below, and false again once the handle is unknown.
  EXPECT_FALSE(d->ForgetHandle(h, &a, nullptr));  // b's registration keeps the handle
  w32::SetEvent(h);
  EXPECT_EQ(w32::WaitForSingleObject(evB, 5000), w32::WAIT_OBJECT_0);
  // Checked after evB has arrived, so the signal has been taken by then and a report to a would be
  // on its way.
  EXPECT_EQ(w32::WaitForSingleObject(evA, 100), w32::WAIT_TIMEOUT);
  EXPECT_TRUE(d->ForgetHandle(h, &b, nullptr));
  EXPECT_EQ(HandleCount(d), 0u);
  EXPECT_FALSE(d->ForgetHandle(h, &b, nullptr));

  // A handle that stays signalled is reported again and again, and can
  // still be forgotten.
  w32::HANDLE manual = w32::CreateEventW(nullptr, 1, 1, nullptr);
  ASSERT_EQ(d->RegisterHandle(false, manual, &a, rfSetEvent, evA, nullptr, 0, 0, 0), 0u);
  EXPECT_EQ(w32::WaitForSingleObject(evA, 5000), w32::WAIT_OBJECT_0);
  EXPECT_EQ(w32::WaitForSingleObject(evA, 5000), w32::WAIT_OBJECT_0);
  ForgetHandle(d, manual, &a);
  EXPECT_EQ(HandleCount(d), 0u);

  // Values that cannot be waited on are refused.
  EXPECT_EQ(d->RegisterHandle(false, nullptr, &a, rfSetEvent, evA, nullptr, 0, 0, 0), 87u);
  w32::HANDLE closed = w32::CreateEventW(nullptr, 0, 0, nullptr);
  w32::CloseHandle(closed);
  EXPECT_EQ(d->RegisterHandle(false, closed, &a, rfSetEvent, evA, nullptr, 0, 0, 0), 6u);
  // Refused registrations leave no entry behind.
  EXPECT_EQ(HandleCount(d), 0u);
  EXPECT_TRUE(d->IsEmpty());
  d->Done();
  for (w32::HANDLE x : {h, evA, evB, manual}) w32::CloseHandle(x);
}

TEST(WaitedHandles, A190HandlesAThread) {
  CDispatcher* d = NewDispatcher();
  CThread* first = Threads(d)[0];
  w32::HANDLE notify = w32::CreateEventW(nullptr, 0, 0, nullptr);
  std::vector<w32::HANDLE> hs;
  int owner = 0;
  for (int i = 0; i < 191; ++i) {
    hs.push_back(w32::CreateEventW(nullptr, 0, 0, nullptr));
    ASSERT_EQ(d->RegisterHandle(false, hs.back(), &owner, rfSetEvent, notify, nullptr, 0, 0, 0), 0u);
    // The 190th handle (i = 189) still fits in the dispatcher's thread; the 191st (i = 190) opens
    // a second one.
    EXPECT_EQ(d->ThreadCount(), i < 190 ? 1u : 2u) << i;
    // The next registration counts the first thread's places only once the
    // thread has taken this handle into its table: while it moves the place
    // from reserved to occupied, a count taken meanwhile may see it in both
    // and send the handle to a new thread a place early.
    ASSERT_TRUE(WaitUntil([&] { return first->waitTable.Reserved.load() == 0; })) << i;
  }
  // 190 handles and the thread's stop event fill the table.
  ASSERT_TRUE(WaitUntil([&] { return first->waitTable.Occupied.load() == 191u; }));
  // The last handle of a full table is waited on like the first.
  w32::SetEvent(hs[189]);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 5000), w32::WAIT_OBJECT_0);
  // This one is waited on in the second thread. Both report through the same auto-reset event, so
  // they are signalled one after the other.
  w32::SetEvent(hs[190]);
  EXPECT_EQ(w32::WaitForSingleObject(notify, 5000), w32::WAIT_OBJECT_0);
  for (w32::HANDLE h : hs) EXPECT_TRUE(d->ForgetHandle(h, &owner, nullptr));
  // Not polled: the second thread has left the list by the time ForgetHandle returns for its last
  // handle.
  EXPECT_EQ(d->ThreadCount(), 1u);
  EXPECT_EQ(first->waitTable.Occupied.load(), 1u);  // only its stop event
  EXPECT_TRUE(d->IsEmpty());
  d->Done();
  for (w32::HANDLE h : hs) w32::CloseHandle(h);
  w32::CloseHandle(notify);
}

TEST(UserDone, StopsEveryThreadOfTheDefaultDispatcher) {
  // Clears away a default dispatcher that earlier tests may have made, so that the thread count
  // below starts from nothing.
  UserDone();
  ASSERT_FALSE(DefaultDispatcherExists());
  std::vector<Log> logs(31);
  std::vector<CWorker*> workers;
  for (int i = 0; i < 30; ++i) {
    auto* w = utilkit::StorageNew<TestWorker>(&logs[i]);
    // A null dispatcher means the default one, which the first of these calls brings into being.
    ASSERT_EQ(w->Init(nullptr, 0), 0u);
    workers.push_back(w);
  }
  auto* dedicated = utilkit::StorageNew<TestWorker>(&logs[30]);
  ASSERT_EQ(dedicated->Init(nullptr, wfDedicatedThread), 0u);
  workers.push_back(dedicated);
  ASSERT_TRUE(DefaultDispatcherExists());
  CDispatcher* d = CreateDefaultDispatcher(false);
  w32::HANDLE h = w32::CreateEventW(nullptr, 0, 0, nullptr);
  int owner = 0;
  // Without flags nothing is reported, and the event is not signalled either; the registration
  // serves to have a waiting thread that UserDone must stop.
  ASSERT_EQ(d->RegisterHandle(true, h, &owner, 0, nullptr, nullptr, 0, 0, 0), 0u);
  std::vector<DWORD> ids;
  for (CThread* t : Threads(d)) ids.push_back(t->threadId);
  // The 30 small workers split into 23 and 7, hence two small threads: 1 + 2 + 1 + 1 = 5.
  EXPECT_EQ(ids.size(), 5u);  // the first, two small, one dedicated, one for the handle

  UserDone();
  EXPECT_FALSE(DefaultDispatcherExists());
  for (DWORD id : ids) EXPECT_TRUE(ThreadEnded(id));
  // Workers left behind were detached in their threads and can still be
  // destroyed by their owners.
  for (size_t i = 0; i < workers.size(); ++i) {
    EXPECT_EQ(workers[i]->dispatcher.load(), nullptr);
    EXPECT_EQ(workers[i]->thread.load(), nullptr);
    EXPECT_EQ(workers[i]->Hwnd(), nullptr);
    EXPECT_EQ(logs[i].finalizeCalls, 1);
    Destroy(workers[i]);
    // Still 1: ThreadFinalize ran when the worker was detached, and Done must not run it a second
    // time.
    EXPECT_EQ(logs[i].finalizeCalls, 1);
  }
  UserDone();  // nothing left to stop
  w32::CloseHandle(h);
}

}  // namespace
