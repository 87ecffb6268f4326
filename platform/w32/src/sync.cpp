#include "w32/sync.h"

#include <algorithm>
#include <map>
#include <string>

#include "shared_event.h"
#include "thread_state.h"
#include "w32/thread.h"

namespace w32 {

void WaitableObject::WakeWaitersLocked() {
  for (WaitState* w : waiters_) w->cv.notify_all();
}

namespace detail {

class EventObject : public WaitableObject {
 public:
  EventObject(bool manual, bool initial) : manual_(manual), signaled_(initial) {}
  bool IsSignaledLocked(DWORD) const override { return signaled_; }
  bool AcquireLocked(DWORD) override {
    if (!manual_) signaled_ = false;
    return false;
  }
  void Set(bool on) {
    ChangeState([&] { signaled_ = on; });
  }

 private:
  bool manual_;
  bool signaled_;
};

class MutexObject : public WaitableObject, public std::enable_shared_from_this<MutexObject> {
 public:
  bool IsSignaledLocked(DWORD tid) const override { return owner_ == 0 || owner_ == tid; }
  bool AcquireLocked(DWORD tid) override {
    if (owner_ == tid) {
      ++count_;
      return false;
    }
    owner_ = tid;
    count_ = 1;
    if (auto ts = FindThreadLocked(tid)) ts->ownedMutexes.push_back(weak_from_this());
    bool abandoned = abandoned_;
    abandoned_ = false;
    return abandoned;
  }
  // FALSE when the caller does not own it.
  bool Release(DWORD tid) {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (owner_ != tid || count_ == 0) return false;
    if (--count_ == 0) {
      owner_ = 0;
      if (auto ts = FindThreadLocked(tid)) {
        auto& v = ts->ownedMutexes;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const std::weak_ptr<MutexObject>& w) {
                                 auto p = w.lock();
                                 return !p || p.get() == this;
                               }),
                v.end());
      }
      WakeWaitersLocked();
    }
    return true;
  }
  void AbandonLocked(DWORD tid) {
    if (owner_ != tid) return;
    owner_ = 0;
    count_ = 0;
    abandoned_ = true;
    WakeWaitersLocked();
  }

 private:
  DWORD owner_ = 0;
  DWORD count_ = 0;
  bool abandoned_ = false;
};

class SemaphoreObject : public WaitableObject {
 public:
  SemaphoreObject(qk::LONG count, qk::LONG maximum) : count_(count), max_(maximum) {}
  bool IsSignaledLocked(DWORD) const override { return count_ > 0; }
  bool AcquireLocked(DWORD) override {
    --count_;
    return false;
  }
  bool Release(qk::LONG n, qk::LONG* previous) {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (n <= 0 || n > max_ - count_) return false;
    if (previous) *previous = count_;
    count_ += n;
    WakeWaitersLocked();
    return true;
  }

 private:
  qk::LONG count_;
  qk::LONG max_;
};

void AbandonMutexesLocked(ThreadState& ts) {
  auto owned = std::move(ts.ownedMutexes);
  ts.ownedMutexes.clear();
  for (auto& w : owned)
    if (auto m = w.lock()) m->AbandonLocked(ts.tid);
}

DWORD WaitCore(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD ms,
               bool withQueue, UINT wakeMask, bool inputAvailable) {
  ThreadState& ts = CurrentThread();
  const DWORD tid = ts.tid;
  const auto start = Clock::now();
  const auto deadline = ms == INFINITE ? Clock::time_point::max() : start + std::chrono::milliseconds(ms);
  const DWORD count = static_cast<DWORD>(objects.size());

  std::unique_lock<std::mutex> lock(WaitLock());
  if (withQueue) EnsureQueueLocked(ts);
  for (auto& o : objects) o->AddWaiterLocked(&ts.wait);

  DWORD result = WAIT_TIMEOUT;
  for (;;) {
    bool done = false;
    if (count > 0) {
      if (waitAll) {
        bool all = std::all_of(objects.begin(), objects.end(),
                               [&](const auto& o) { return o->IsSignaledLocked(tid); });
        // With the queue, Win32 also asks for queue input before it
        // reports "all": the wait ends when both hold.
        if (all && withQueue) {
          Queue& q = *ts.queue;
          UpdateTimersLocked(q, Clock::now());
          UINT bits = inputAvailable ? CurrentBitsLocked(q) : q.newBits;
          all = (bits & wakeMask) != 0;
        }
        if (all) {
          DWORD abandoned = count;
          for (DWORD i = 0; i < count; ++i)
            if (objects[i]->AcquireLocked(tid) && abandoned == count) abandoned = i;
          result = abandoned == count ? WAIT_OBJECT_0 : WAIT_ABANDONED_0 + abandoned;
          done = true;
        }
      } else {
        for (DWORD i = 0; i < count; ++i) {
          bool abandoned = false;
          if (objects[i]->TryAcquireLocked(tid, abandoned)) {
            result = abandoned ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
            done = true;
            break;
          }
        }
      }
    }
    if (done) break;

    const auto now = Clock::now();
    auto wake = deadline;
    if (withQueue) {
      Queue& q = *ts.queue;
      auto nextTimer = UpdateTimersLocked(q, now);
      UINT bits = inputAvailable ? CurrentBitsLocked(q) : q.newBits;
      if ((!waitAll || count == 0) && (bits & wakeMask)) {
        result = WAIT_OBJECT_0 + count;
        break;
      }
      if (wakeMask & QS_TIMER) wake = std::min(wake, nextTimer);
    }
    if (now >= deadline) {
      result = WAIT_TIMEOUT;
      break;
    }
    if (wake == Clock::time_point::max())
      ts.wait.cv.wait(lock);
    else
      ts.wait.cv.wait_until(lock, wake);
  }
  for (auto& o : objects) o->RemoveWaiterLocked(&ts.wait);
  return result;
}

namespace {

// Objects created with a name, shared within the process.
struct NamedObjects {
  std::mutex lock;
  std::map<std::u16string, std::weak_ptr<KernelObject>> byName;
};
NamedObjects& Named() {
  static NamedObjects* n = new NamedObjects;
  return *n;
}

// Creates (or opens, when the name is taken by an object of the same kind)
// a named or unnamed object and returns a handle to it.
template <class T, class Make>
HANDLE CreateObject(LPCWSTR name, Make make) {
  std::shared_ptr<KernelObject> obj;
  bool existed = false;
  if (name && *name) {
    NamedObjects& n = Named();
    std::lock_guard<std::mutex> lock(n.lock);
    auto& slot = n.byName[std::u16string(name)];
    obj = slot.lock();
    if (obj) {
      if (!std::dynamic_pointer_cast<T>(obj)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      existed = true;
    } else {
      obj = make();
      slot = obj;
    }
  } else {
    obj = make();
  }
  HANDLE h = AllocHandle(std::move(obj));
  if (h) SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

bool CollectWaitables(DWORD count, const HANDLE* handles, bool waitAll,
                      std::vector<std::shared_ptr<WaitableObject>>& out) {
  if (count > MAXIMUM_WAIT_HANDLES || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  out.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto obj = ReferenceHandle(handles[i]);
    auto w = std::dynamic_pointer_cast<WaitableObject>(obj);
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    out.push_back(std::move(w));
  }
  if (waitAll) {
    std::vector<WaitableObject*> raw;
    for (auto& o : out) raw.push_back(o.get());
    std::sort(raw.begin(), raw.end());
    if (std::adjacent_find(raw.begin(), raw.end()) != raw.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
  }
  return true;
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {

// A named event: this process's object for the name when it has one, else
// the name shared with the user's other processes (created or opened).
HANDLE NamedEvent(LPCWSTR name, bool create, bool manual, bool initial) {
  NamedObjects& n = Named();
  std::lock_guard<std::mutex> lock(n.lock);
  auto& slot = n.byName[std::u16string(name)];
  std::shared_ptr<KernelObject> obj = slot.lock();
  bool existed = obj != nullptr;
  if (obj && !std::dynamic_pointer_cast<SharedEventObject>(obj)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!obj) {
    obj = create ? SharedEventObject::Create(name, manual, initial, existed)
                 : SharedEventObject::Open(name);
    if (!obj) return nullptr;
    slot = obj;
  }
  HANDLE h = AllocHandle(std::move(obj));
  if (h) SetLastError(create && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

BOOL ChangeEvent(HANDLE event, bool on) {
  auto obj = ReferenceHandle(event);
  if (auto e = std::dynamic_pointer_cast<EventObject>(obj)) {
    e->Set(on);
    return 1;
  }
  if (auto e = std::dynamic_pointer_cast<SharedEventObject>(obj)) {
    e->Set(on);
    return 1;
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

}  // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name && *name) return NamedEvent(name, true, manualReset != 0, initialState != 0);
  return CreateObject<EventObject>(
      name, [&] { return std::make_shared<EventObject>(manualReset != 0, initialState != 0); });
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return NamedEvent(name, false, false, false);
}

BOOL SetEvent(HANDLE event) { return ChangeEvent(event, true); }

BOOL ResetEvent(HANDLE event) { return ChangeEvent(event, false); }

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR name) {
  HANDLE h = CreateObject<MutexObject>(name, [] { return std::make_shared<MutexObject>(); });
  if (h && initialOwner && GetLastError() != ERROR_ALREADY_EXISTS) {
    DWORD err = GetLastError();
    auto m = ReferenceHandleAs<MutexObject>(h);
    DWORD tid = CurrentThread().tid;
    std::lock_guard<std::mutex> lock(WaitLock());
    m->AcquireLocked(tid);
    SetLastError(err);
  }
  return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = ReferenceHandleAs<MutexObject>(mutex);
  if (!m) return 0;
  if (!m->Release(CurrentThread().tid)) {
    SetLastError(ERROR_NOT_OWNER);
    return 0;
  }
  return 1;
}

HANDLE CreateSemaphoreW(void*, qk::LONG initialCount, qk::LONG maximumCount, LPCWSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateObject<SemaphoreObject>(
      name, [&] { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, qk::LONG releaseCount, qk::LONG* previousCount) {
  auto s = ReferenceHandleAs<SemaphoreObject>(semaphore);
  if (!s) return 0;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (!s->Release(releaseCount, previousCount)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return 0;
  }
  return 1;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, 0, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitableObject>> objects;
  if (!CollectWaitables(count, handles, waitAll != 0, objects)) return WAIT_FAILED;
  return WaitCore(objects, waitAll != 0, milliseconds, false, 0, false);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags) {
  if (flags & ~(MWMO_WAITALL | MWMO_ALERTABLE | MWMO_INPUTAVAILABLE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<WaitableObject>> objects;
  bool waitAll = (flags & MWMO_WAITALL) != 0;
  if (!CollectWaitables(count, handles, waitAll, objects)) return WAIT_FAILED;
  return WaitCore(objects, waitAll, milliseconds, true, wakeMask, (flags & MWMO_INPUTAVAILABLE) != 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->impl = new std::recursive_mutex; }

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete cs->impl;
  cs->impl = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) { cs->impl->lock(); }

BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) { return cs->impl->try_lock() ? 1 : 0; }

void LeaveCriticalSection(CRITICAL_SECTION* cs) { cs->impl->unlock(); }

}  // namespace w32
