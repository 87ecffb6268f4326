// Background work: message handlers with hidden windows, workers whose
// windows live in the threads of a dispatcher, and the dispatcher that
// places workers into threads and waits on kernel handles for others.
//
// Everything that reaches a worker (posted and sent messages, its timers,
// socket notifications) is processed in the one thread its window lives in,
// one message at a time; other threads reach it only by posting to its
// window. Workers therefore need no locks of their own for their messages.
//
// Objects of this module are made from the storage service and constructed
// in place (utilkit::StorageNew): a dispatcher releases its own storage in
// Done, and a worker destroyed by DelayedDoneAndFree (or by its dispatcher
// after a delayed destruction) is released by ReleaseStorage, which runs its
// destructor and returns the block.
//
// Private messages of the module:
//   1088 counted message (window message; lParam = key of the counted table)
//   1089 attach the worker in lParam to the thread (thread message)
//   1090 detach the worker in lParam
//   1091 add the handle in lParam to the thread's wait table
//   1092 remove the handle in lParam from the wait table
//   1093 is the worker in lParam idle yet? (delayed destruction)
//   1094 destroy the worker in lParam now (counted message to the dispatcher)
#pragma once

#include <atomic>

#include "qk/types.h"
#include "utilkit/list.h"
#include "utilkit/locked.h"
#include "utilkit/tree.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace vwthread {

using qk::BOOL;
using qk::DWORD;
using qk::LPARAM;
using qk::LRESULT;
using qk::UINT;
using qk::WPARAM;

// --- Message numbers ---------------------------------------------------------
inline constexpr UINT WM_DONESAFE = 1088;
inline constexpr UINT TM_ATTACHWORKER = 1089;
inline constexpr UINT TM_DETACHWORKER = 1090;
inline constexpr UINT TM_ADDHANDLE = 1091;
inline constexpr UINT TM_REMOVEHANDLE = 1092;
inline constexpr UINT TM_WORKERIDLE = 1093;  // wParam: how often it was posted again
inline constexpr UINT WM_DESTROYWORKER = 1094;

// --- Handler and worker flags (one 32-bit word) --------------------------------
inline constexpr DWORD hfInWindowProc = 0x1;        // a message is being processed
inline constexpr DWORD wfDelayedDone = 0x2;         // delayed destruction requested
inline constexpr DWORD wfDelayedDoneAgain = 0x4;    // ... requested again meanwhile
inline constexpr DWORD wfConstructed = 0x100;       // set by the worker's constructor
inline constexpr DWORD wfCallerThread = 0x200;      // window in the thread that calls Init
inline constexpr DWORD wfFinalized = 0x400;
inline constexpr DWORD wfDone = 0x800;
inline constexpr DWORD wfUncounted = 0x1000;        // no place in the thread's worker table
inline constexpr DWORD wfDedicatedThread = 0x1000000;
inline constexpr DWORD wfLargeThread = 0x2000000;
inline constexpr DWORD wfSmallThread = 0x4000000;   // the default class
inline constexpr DWORD wfThreadClassMask = 0x7000000;
inline constexpr DWORD wfInitMask = 0x7001200;      // bits Init takes from its flags

// Thread flags.
inline constexpr DWORD tfStartHandshake = 0x1;
inline constexpr DWORD tfStopperWaits = 0x2;
inline constexpr DWORD tfStopping = 0x4;

// Registration flags of waited handles.
inline constexpr DWORD rfOneShot = 0x1;
inline constexpr DWORD rfPostMessage = 0x10000;
inline constexpr DWORD rfSetEvent = 0x20000;

// Default capacities of a dispatcher's threads. A table of capacity N holds
// N - 1 entries: 95 large-class workers, 23 small-class workers and 190
// handles besides the thread's stop event.
inline constexpr DWORD kDefaultLargeCapacity = 96;
inline constexpr DWORD kDefaultSmallCapacity = 24;
inline constexpr DWORD kDefaultHandleCapacity = 192;

class CDispatcher;
class CThread;

// An object with a hidden window of its own. The window procedure of the
// module passes every message of the window to ReceiveMsg.
class CMessageHandler : public vlist::CBListElem {
 public:
  std::atomic<w32::HWND> hwnd{nullptr};       // null before CreateHWND, after DestroyHWND
  std::atomic<DWORD> flags{0};
  std::atomic<DWORD> DoneSafeMessageCount{0};  // counted messages not yet processed

  CMessageHandler() = default;
  virtual ~CMessageHandler() = default;

  virtual void Done();
  virtual DWORD Initialize();
  virtual void CreateHWND();
  virtual void DestroyHWND();
  // Handles 1088 (a counted message: the stored message is passed to the
  // handler's own ReceiveMsg); false for every other message. Derived
  // classes handle their own messages and call this first.
  virtual bool ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Creates the window in the calling thread, then Initialize.
  DWORD Init();
  void CreateHWNDInternal();
  void DestroyHWNDInternal();

  w32::HWND Hwnd() const { return hwnd.load(); }
  bool PostMessageA(UINT msg, WPARAM wParam, LPARAM lParam);
  // Posts 1088 for a stored {msg, wParam, lParam}; the handler counts as busy
  // until it has been processed. False (and nothing counted) when the
  // handler has no window.
  bool PostDoneSafeMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Counts the message, then posts it unchanged to another window, whose
  // receiver owes a DoneBlockingMessageProcessed.
  bool PostDoneBlockingMessage(w32::HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
  void DoneBlockingMessageProcessed();
  // True while a message is being processed or counted messages are pending.
  bool CheckPendingMessage() const;
};

// A message handler whose window lives in a thread of a dispatcher (or,
// with wfCallerThread, in the thread that calls Init).
class CWorker : public CMessageHandler {
 public:
  std::atomic<CDispatcher*> dispatcher{nullptr};
  std::atomic<CThread*> thread{nullptr};

  CWorker() { flags.store(wfConstructed); }

  // Places the worker (flags: wfCallerThread, wfUncounted and the thread
  // class; the small class when none is given) with the given dispatcher or
  // the default one, then Initialize in the calling thread. 0 or the
  // status of the registration.
  DWORD Init(CDispatcher* d, DWORD initFlags);
  void Done() override;
  // Detaches the worker from its dispatcher (ThreadFinalize and the window's
  // destruction run in its thread). Only the first call acts.
  virtual void Finalize();
  // Run in the worker's thread right after its window was created there /
  // just before it is destroyed: set up and tear down thread-bound
  // resources (sockets, timers).
  virtual void ThreadInitialize() {}
  virtual void ThreadFinalize() {}

  // Destroys the worker when it is idle (finalized, done and, with free,
  // released) and answers true; otherwise arranges that the dispatcher
  // destroys and releases it once it is idle and answers false.
  bool DelayedDoneAndFree(bool now, bool free);
  // True when the worker's destruction is its dispatcher's: delayed
  // destruction was requested, or a request that ends in it is on its way
  // to the worker's thread. A dispatcher that stops before that happens
  // destroys such workers itself once its threads have stopped (nobody
  // else holds them any more).
  virtual bool DestroyedByDispatcher() const;
  // Posts a thread message to the worker's thread; false without a thread.
  bool PostThreadControlMessage(UINT msg, WPARAM wParam, LPARAM lParam);
};

// The workers attached to a thread (packed at the front).
class CWorkers {
 public:
  std::atomic<DWORD> Allocated{0};
  std::atomic<DWORD> Occupied{0};
  std::atomic<DWORD> Reserved{0};
  CWorker** entries = nullptr;

  void Init(DWORD capacity);
  // Reserves n places when Occupied + Reserved + n < Allocated.
  bool AbleToAppendWorker(DWORD n);
  void AppendWorker(CWorker* w, bool fromReservation);
  void RemoveWorker(CWorker* w);
  bool Empty() const { return Occupied.load() == 0; }
  void Done();
};

// The handles a thread waits on; entry 0 is the thread's stop event.
class CHandlesToWait {
 public:
  std::atomic<DWORD> Allocated{0};
  std::atomic<DWORD> Occupied{0};
  std::atomic<DWORD> Reserved{0};
  w32::HANDLE* entries = nullptr;

  void Init(DWORD capacity);
  bool AbleToAppendHandle(DWORD n);
  void AppendHandle(w32::HANDLE h, bool fromReservation);
  void RemoveHandle(w32::HANDLE h);
  bool Empty() const { return Occupied.load() < 2; }
  void Done();
};

// One platform thread of a dispatcher: it runs the windows of its workers
// and waits on its handles.
class CThread : public vlist::CListElem {
 public:
  CDispatcher* dispatcher = nullptr;
  std::atomic<DWORD> flags{0};
  w32::HANDLE HThread = nullptr;
  w32::HANDLE startEvent = nullptr;
  std::atomic<w32::HANDLE> stopEvent{nullptr};
  DWORD threadId = 0;
  w32::CRITICAL_SECTION cs{};
  bool csReady = false;
  qk::INT RefCount = 0;  // guarded by the dispatcher's thread-list lock
  CHandlesToWait waitTable;
  CWorkers workerTable;

  virtual ~CThread() = default;

  DWORD Init(CDispatcher* d, DWORD initFlags);
  virtual DWORD Initialize(bool handshake);
  virtual DWORD Exec();
  virtual bool ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // Stops the thread. With wait (not possible from the thread itself, which
  // is then treated as without wait) it waits for the thread's end, frees
  // everything the thread used and answers true: the caller releases the
  // object. Without wait the thread frees everything and releases the
  // object itself when it ends; the answer is false. A second call answers
  // false and does nothing.
  virtual bool Done(bool wait);

  bool ProcessInThreadMessage(bool fromQueue, UINT msg, WPARAM wParam, LPARAM lParam);
  void RealizeInThreadAction(UINT msg, WPARAM wParam, LPARAM lParam, bool wait);
  void InitWorkerInThread(CWorker* w);
  void DoneWorkerInThread(CWorker* w);
  void InitHandleInThread(w32::HANDLE h);
  void DoneHandleInThread(w32::HANDLE h);
  bool AbleToAppendWorker(DWORD n) { return workerTable.AbleToAppendWorker(n); }
  bool AbleToAppendHandle(DWORD n) { return waitTable.AbleToAppendHandle(n); }
  void AddRef() { ++RefCount; }
  bool Release();  // true when the count reached 0
  bool IsEmpty() const { return workerTable.Empty() && waitTable.Empty(); }
  void DoneDispatchData();
  // Closes the events and the thread handle, deletes the critical section
  // and releases both tables.
  void FreeResources();
  // True when the calling thread is this thread.
  bool IsCurrent() const;
};

// One registration of a waited handle.
class CWaitRegistration : public vlist::CListElem {
 public:
  const void* owner = nullptr;
  DWORD flags = 0;  // rfOneShot, rfPostMessage, rfSetEvent
  w32::HANDLE event = nullptr;
  w32::HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// A waited handle with its thread and its registrations.
class CWaitHandleElem final : public vtree::CAVLTreeElem {
 public:
  w32::HANDLE handle = nullptr;
  CThread* thread = nullptr;
  vlist::CList registrations;

  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;  // releases the registrations
};

class CDispatcher : public CWorker {
 public:
  vlist::CLockedList threads;       // CThread, guarded by its own lock
  vtree::CLockedAVLTree handleTree;  // CWaitHandleElem, guarded by its own lock
  std::atomic<DWORD> workerCount{0};  // the dispatcher itself included
  DWORD largeCapacity = kDefaultLargeCapacity;
  DWORD smallCapacity = kDefaultSmallCapacity;
  DWORD handleCapacity = kDefaultHandleCapacity;

  // Capacities of 0 or 0xFFFFFFFF keep their defaults. The dispatcher
  // registers itself as its first worker: its window (which destroys
  // workers after a delayed destruction) lives in its first thread, of the
  // large class unless the flags name another, or in the calling thread
  // with wfCallerThread.
  DWORD Init(DWORD initFlags, DWORD largeCap, DWORD smallCap, DWORD handleCap);
  // Stops every thread, disposes of the handle tree and releases the
  // dispatcher's storage. Never from a thread of the dispatcher other than
  // the one its window lives in.
  void Done() override;
  bool ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  DWORD RegisterWorker(CWorker* w);
  void ForgetWorker(CWorker* w);
  // 0, 87 for a null handle, 6 for a value that is not a waitable handle,
  // or the status of the thread's creation.
  DWORD RegisterHandle(bool ownThread, w32::HANDLE h, const void* owner, DWORD regFlags,
                       w32::HANDLE event, w32::HWND window, UINT message, WPARAM wParam,
                       LPARAM lParam);
  // Removes the given registration, or else every registration of owner;
  // true when the handle's element went away with them.
  bool ForgetHandle(w32::HANDLE h, const void* owner, CWaitRegistration* registration);
  void HandleSignalized(w32::HANDLE h);
  // With the thread list locked: a thread that takes one more worker
  // (worker mode) or handle, reserving the place; a new one when none does.
  DWORD GetEmptyThread(CThread*& out, bool workerMode, DWORD classFlags);
  // With the thread list locked: unlinks the thread; the caller stops it
  // with StopThread after unlocking.
  void RemoveThread(CThread* t);
  // Gives back a place the thread held (a worker or a handle, already
  // ended in the thread): a thread left empty is unlinked under the list
  // lock and stopped after it.
  void ReleaseThreadPlace(CThread* t);
  bool IsEmpty();

  // Number of threads (for diagnostics and tests; takes the list lock).
  DWORD ThreadCount();
};

// Stops a thread taken out of its dispatcher's list and releases it (at
// once, or, when called from the thread itself, when the thread ends).
void StopThread(CThread* t);

// Runs the object's destructor and returns its block to the storage service.
void ReleaseStorage(CMessageHandler* h);

// --- Module functions -----------------------------------------------------------
CDispatcher* CreateDefaultDispatcher(bool callerThreadWindow);
void DoneDefaultDispatcher();
bool DefaultDispatcherExists();
DWORD RegisterHandleToWait(CDispatcher* d, w32::HANDLE h, const void* owner, DWORD regFlags,
                           w32::HANDLE event, w32::HWND window, UINT message, WPARAM wParam,
                           LPARAM lParam);
void ForgetHandle(CDispatcher* d, w32::HANDLE h, const void* owner);
// The counted-message table (any thread).
DWORD RegisterDoneSafeMessage(UINT msg, WPARAM wParam, LPARAM lParam);
bool GetAndForgetDoneSafeMessage(DWORD key, UINT& msg, WPARAM& wParam, LPARAM& lParam);
DWORD DoneSafeMessageTableCount();
// How long a thread waits before it looks again at a worker whose
// destruction waits for its messages, after retries looks: 0 (a yield)
// for the first few, then 1, 2, 4 … up to kWorkerIdleRetryMaxMs.
inline constexpr DWORD kWorkerIdleYields = 8;
inline constexpr DWORD kWorkerIdleRetryMaxMs = 20;
DWORD WorkerIdleRetryDelay(WPARAM retries);
void CreateWndClass();
void DestroyWndClass();
// The registered window class name ("" when none).
const char16_t* WndClassName();
// Destroys the default dispatcher and with it every thread it runs: the call
// for a host that stops the network layers before unloading them or ending.
// Workers still registered are detached in their threads first (their
// ThreadFinalize runs and their windows go); their owners may still Done
// and release them afterwards.
void UserDone();
void Init_();
DWORD InitCallCount();
// Module start (run when the library is loaded) and stop. The stop is not
// run at process end, when the platform's per-thread state that stopping
// threads needs is already gone: hosts call UserDone before they end.
void __INIT(w32::HINSTANCE instance);
void __DONE();

// Internal: the counted table entry of a handler (so that the handler's
// window destruction forgets what can no longer be delivered).
DWORD RegisterDoneSafeMessageFor(CMessageHandler* h, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace vwthread
