// Kernel objects handed to one child process: anonymous shared events,
// memory mappings, the start of a child with its list of objects, and the
// child's side that takes them.
#include "w32/inherit.h"

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <mutex>
#include <set>
#include <string_view>

#include "fail.h"
#include "inherit_internal.h"
#include "shared_event.h"

namespace w32 {

namespace {

// Passed descriptors are first copied above this number, so that no copy
// is a number that the child's list overwrites before it is read.
constexpr int kPassedCopyFloor = 256;

// What /proc shows for the memory of each kind of object.
constexpr std::string_view kEventMemory = "/memfd:w32-event";
constexpr std::string_view kMappingMemory = "/memfd:w32-mapping";

std::string DescriptorTarget(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, std::size_t(n)) : std::string();
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The descriptor of an object that can be handed over; -1 otherwise.
int PassableDescriptor(HANDLE h) {
  if (auto e = ReferenceHandleAs<detail::SharedEventObject>(h)) {
    return StartsWith(DescriptorTarget(e->Descriptor()), kEventMemory) ? e->Descriptor() : -1;
  }
  const int fd = detail::MappingDescriptor(h);
  return fd >= 0 && StartsWith(DescriptorTarget(fd), kMappingMemory) ? fd : -1;
}

std::mutex& TakenLock() {
  static std::mutex m;
  return m;
}
std::set<int>& Taken() {
  static std::set<int> taken;
  return taken;
}

}  // namespace

HANDLE CreateInheritableEvent(BOOL manualReset, BOOL initialState) {
  auto e = detail::SharedEventObject::CreateAnonymous(manualReset != 0, initialState != 0);
  if (!e) return nullptr;
  HANDLE h = AllocHandle(e);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

DWORD PassedHandleValue(std::size_t index) { return DWORD(detail::kFirstPassedDescriptor + int(index)); }

BOOL CreateProcessWithHandles(const std::vector<std::string>& argv, const std::vector<HANDLE>& handles,
                              PROCESS_INFORMATION* info) {
  std::vector<int> copies;
  auto closeCopies = [&] {
    for (int fd : copies) ::close(fd);
  };
  for (HANDLE h : handles) {
    const int fd = PassableDescriptor(h);
    const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, kPassedCopyFloor) : -1;
    if (copy < 0) {
      closeCopies();
      return Fail(ERROR_INVALID_HANDLE);
    }
    copies.push_back(copy);
  }
  const BOOL ok = detail::SpawnArgv(argv, nullptr, nullptr, nullptr, copies, info);
  const DWORD err = GetLastError();
  closeCopies();
  SetLastError(err);
  return ok;
}

HANDLE TakeInheritedHandle(DWORD value) {
  const int fd = int(value);
  if (value > DWORD(INT_MAX) || fd < detail::kFirstPassedDescriptor) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(TakenLock());
  if (Taken().count(fd) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const std::string target = DescriptorTarget(fd);
  HANDLE h = nullptr;
  if (StartsWith(target, kEventMemory)) {
    if (auto e = detail::SharedEventObject::Adopt(fd)) h = AllocHandle(e);
  } else if (StartsWith(target, kMappingMemory)) {
    h = detail::AdoptMapping(fd);
  }
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Taken().insert(fd);
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace w32
