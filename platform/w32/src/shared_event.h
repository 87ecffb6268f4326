// Named events shared by the processes of one user.
//
// Each name is a small file in the user's object folder
// ($XDG_RUNTIME_DIR/quorvik-objects, else /tmp/quorvik-objects-<uid>; the
// folder must belong to the user and be closed to everyone else). The file
// holds the event's state and is mapped into every process that has the
// event open. A process holds the name with a shared lock on the file for as
// long as it has the event open, so the name lives exactly while some
// process holds it, and a process that ends (or crashes) lets go of it.
// Creating, opening and letting go run under one exclusive lock on the
// folder's guard file, so two processes never both create the same name.
//
// A change of the state bumps a sequence word in the file and wakes it as a
// futex; every process that has the event open runs one watcher thread per
// event that sleeps on that word and wakes the process's own waiters, so a
// SetEvent in one process ends a WaitFor*/MsgWait in another.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "w32/handle.h"

namespace w32::detail {

class SharedEventObject : public WaitableObject {
 public:
  ~SharedEventObject() override;

  bool IsSignaledLocked(DWORD tid) const override;
  bool AcquireLocked(DWORD tid) override;
  bool TryAcquireLocked(DWORD tid, bool& abandoned) override;
  // Any thread of any process holding the name.
  void Set(bool on);

  // Both return null with the last error set: ERROR_ACCESS_DENIED when the
  // object folder cannot be made or is not the user's own,
  // ERROR_FILENAME_EXCED_RANGE for a name too long for a file name, and
  // for Open ERROR_FILE_NOT_FOUND when no process holds the name.
  // `existed` tells whether another process held the name already (its
  // state is then kept and `manual`/`initial` are ignored).
  static std::shared_ptr<SharedEventObject> Create(std::u16string_view name, bool manual,
                                                   bool initial, bool& existed);
  static std::shared_ptr<SharedEventObject> Open(std::u16string_view name);
  // An event without a name whose state lives in anonymous shared memory:
  // it reaches another process only by handing its descriptor to a child.
  // Null with ERROR_NOT_ENOUGH_MEMORY.
  static std::shared_ptr<SharedEventObject> CreateAnonymous(bool manual, bool initial);
  // The event whose descriptor a parent handed over (this object owns it);
  // null when the descriptor does not hold an event's state.
  static std::shared_ptr<SharedEventObject> Adopt(int fd);
  // The descriptor of the event's state (anonymous events hand it over).
  int Descriptor() const { return fd_; }

  SharedEventObject(int fd, void* map, std::string path);

 private:
  std::atomic_ref<std::uint32_t> Word(std::size_t offset) const;
  // Wakes this process's waiters at every change of the sequence after `seen`.
  void Watch(std::uint32_t seen);

  int fd_;        // holds the shared lock on the name's file
  void* map_;     // the file's state, mapped shared
  std::string path_;  // empty for an anonymous event
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace w32::detail
