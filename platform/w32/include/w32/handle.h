// Kernel-object handles: the HANDLE type, the process-wide handle table,
// CloseHandle, and the base classes every kind of kernel object derives from.
//
// A HANDLE is an opaque pointer-sized value that indexes the handle table;
// it is never a pointer to the object. Every value is below 2^31 (so it
// survives a 32-bit slot, signed or not), is a multiple of 4 and carries a
// generation count, so a closed handle (or a
// made-up value) is refused with ERROR_INVALID_HANDLE instead of reaching
// a stale object. Objects are reference-counted (std::shared_ptr): a call
// that uses a handle holds its own reference for as long as it runs, so
// closing a handle while another thread waits on it, reads from it or
// duplicates it is safe. The object is destroyed when the last handle is
// closed and the last such call has returned.
//
// Adding a new kind of object (files, processes, sockets, ...):
//
//   class FileObject : public w32::KernelObject { ... };     // not waitable
//   HANDLE h = w32::AllocHandle(std::make_shared<FileObject>(...));
//   if (auto f = w32::ReferenceHandleAs<FileObject>(h)) { ... }
//   // else GetLastError() == ERROR_INVALID_HANDLE already
//
// Adding a new kind of waitable object: derive from WaitableObject and keep
// the state that decides "signalled" under the wait lock. The simplest form
// is a SignalObject, a manual-reset flag that any thread may raise:
//
//   class ProcessObject : public w32::SignalObject { ... };
//   // in the thread that sees the process end:
//   process->SetSignaled(true);   // wakes every WaitFor*/MsgWait on it
//
// A kind with its own rule (like a semaphore's count) overrides
// IsSignaledLocked / AcquireLocked and changes its state only through
// ChangeState(), which takes the wait lock and wakes the waiters.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

#include "qk/types.h"
#include "w32/errors.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;

struct HANDLE__;
using HANDLE = HANDLE__*;
using PHANDLE = HANDLE*;

// Module instance handles (the value of a loaded library or the program).
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

// The all-ones value, as Win32 gives it for failed file opens.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~std::uintptr_t{0});

class WaitState;  // the per-thread record of a wait in progress (internal)

// Base of every object a HANDLE refers to.
class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // True for objects WaitForSingleObject and friends accept.
  virtual bool IsWaitable() const { return false; }
};

// The one lock that guards the state of every waitable object and every
// thread's message queue. Hold it only briefly; never call out while
// holding it.
std::mutex& WaitLock();

// Base of the objects that can be waited on.
class WaitableObject : public KernelObject {
 public:
  bool IsWaitable() const final { return true; }

  // Called with WaitLock() held: could thread `tid` take the object now?
  virtual bool IsSignaledLocked(DWORD tid) const = 0;
  // Called with WaitLock() held once a wait on the object is satisfied:
  // takes the object for `tid` (an auto-reset event resets, a semaphore
  // counts down, a mutex becomes owned). Returns true when this finds a
  // mutex abandoned (the wait then reports WAIT_ABANDONED_0 + index).
  virtual bool AcquireLocked(DWORD tid) {
    (void)tid;
    return false;
  }
  // Called with WaitLock() held by a wait for any of its objects: takes the
  // object for `tid` when it is signalled, in one step (an object whose
  // state other processes share takes it atomically). Returns false when
  // the object is not signalled; `abandoned` as AcquireLocked's result.
  virtual bool TryAcquireLocked(DWORD tid, bool& abandoned) {
    if (!IsSignaledLocked(tid)) return false;
    abandoned = AcquireLocked(tid);
    return true;
  }

  // Called with WaitLock() held: wakes every thread waiting on this object
  // so that it tests the object again.
  void WakeWaitersLocked();

  // Internal: the wait engine links waiting threads here (WaitLock() held).
  void AddWaiterLocked(WaitState* w);
  void RemoveWaiterLocked(WaitState* w);

 protected:
  // Runs change() with WaitLock() held, then wakes the waiters.
  template <class F>
  void ChangeState(F&& change) {
    std::lock_guard<std::mutex> lock(WaitLock());
    change();
    WakeWaitersLocked();
  }

 private:
  std::vector<WaitState*> waiters_;  // guarded by WaitLock()
};

// A manual-reset signal: signalled from SetSignaled(true) until
// SetSignaled(false). Waiting does not reset it. Safe from any thread.
class SignalObject : public WaitableObject {
 public:
  explicit SignalObject(bool signaled = false) : signaled_(signaled) {}
  void SetSignaled(bool on);
  bool IsSignaled() const;
  bool IsSignaledLocked(DWORD) const override { return signaled_; }

 protected:
  bool signaled_;  // guarded by WaitLock()
};

// Puts an object into the handle table. Returns null (and sets
// ERROR_NOT_ENOUGH_MEMORY) when the table is full or obj is null.
HANDLE AllocHandle(std::shared_ptr<KernelObject> obj);

// The object behind a handle, with a reference held by the caller; null and
// ERROR_INVALID_HANDLE for null, INVALID_HANDLE_VALUE, closed or unknown
// values.
std::shared_ptr<KernelObject> ReferenceHandle(HANDLE h);

// As ReferenceHandle, also refusing (ERROR_INVALID_HANDLE) an object of
// another kind.
template <class T>
std::shared_ptr<T> ReferenceHandleAs(HANDLE h) {
  static_assert(std::is_base_of_v<KernelObject, T>);
  auto obj = ReferenceHandle(h);
  if (!obj) return nullptr;
  auto typed = std::dynamic_pointer_cast<T>(obj);
  if (!typed) SetLastError(ERROR_INVALID_HANDLE);
  return typed;
}

// Removes a handle from the table; the object goes when its last handle
// and last reference are gone. FALSE and ERROR_INVALID_HANDLE for a value
// that is not an open handle.
BOOL CloseHandle(HANDLE h);

// Pseudo-handle of the calling process, accepted by DuplicateHandle.
inline HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(~std::uintptr_t{0}); }

inline constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x1;
inline constexpr DWORD DUPLICATE_SAME_ACCESS = 0x2;

// A second handle to the same object, within this process only (both
// process arguments must be GetCurrentProcess(); else ERROR_INVALID_HANDLE).
// Access and inheritance are not modelled; DUPLICATE_CLOSE_SOURCE closes
// the source handle.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target,
                     DWORD desiredAccess, BOOL inheritHandle, DWORD options);

// Number of open handles (for leak checks in tests).
std::size_t OpenHandleCount();

}  // namespace w32
