// Local blocks, virtual memory over mmap and file mappings.
#include "w32/memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "file_internal.h"
#include "w32/codepage.h"
#include "fail.h"

namespace w32 {

namespace {

std::size_t PageSize() {
  // Asked of the system once; the initialization of a local static is guarded by the language, so
  // threads may race here.
  static const std::size_t size = std::size_t(::sysconf(_SC_PAGESIZE));
  return size;
}

// Up to whole pages: with 4096-byte pages, 1 and 4096 give 4096, and 4097 gives 8192.
std::size_t RoundUp(std::size_t n) { return (n + PageSize() - 1) / PageSize() * PageSize(); }

int ProtFlags(DWORD protect) {
  // Only the low byte holds the access kind; modifier bits above it are ignored. The failure value
  // is -1 because PROT_NONE is itself 0. Write-copy maps to plain read and write here, and
  // MapViewOfFile makes it private with MAP_PRIVATE.
  switch (protect & 0xFF) {
    case PAGE_NOACCESS: return PROT_NONE;
    case PAGE_READONLY: return PROT_READ;
    case PAGE_READWRITE: case PAGE_WRITECOPY: return PROT_READ | PROT_WRITE;
    case PAGE_EXECUTE: return PROT_EXEC;
    case PAGE_EXECUTE_READ: return PROT_READ | PROT_EXEC;
    case PAGE_EXECUTE_READWRITE: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
  }
}

// Regions made by VirtualAlloc and views made by MapViewOfFile.
std::mutex g_regionMutex;
// Both maps are read and changed only under g_regionMutex. They hold the sizes that munmap needs,
// which callers do not pass.
std::map<std::uintptr_t, std::size_t> g_regions;  // base -> size
std::map<std::uintptr_t, std::size_t> g_views;    // base -> size

// The region that holds [p, p+n), or end().
std::map<std::uintptr_t, std::size_t>::iterator FindRegion(std::uintptr_t p, std::size_t n) {
  // upper_bound gives the first region that starts after p, so the one before it is the only
  // candidate. With a region at 0x10000 of size 0x2000, p = 0x11000 fits with n = 0x1000 but not
  // with 0x2000. The caller holds g_regionMutex.
  auto it = g_regions.upper_bound(p);
  if (it == g_regions.begin()) return g_regions.end();
  --it;
  if (p >= it->first && p + n <= it->first + it->second) return it;
  return g_regions.end();
}

}  // namespace

void* LocalAlloc(UINT flags, std::size_t bytes) {
  // Zero bytes are allocated as one, so that null means failure and nothing else.
  void* p = (flags & LMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}

void* VirtualAlloc(void* address, std::size_t size, DWORD type, DWORD protect) {
  int prot = ProtFlags(protect);
  // Exactly MEM_COMMIT, MEM_RESERVE or both are taken; any other bit is refused. The protection is
  // checked even for a bare reservation, which does not apply it yet.
  if (size == 0 || prot < 0 || !(type & (MEM_COMMIT | MEM_RESERVE)) || (type & ~(MEM_COMMIT | MEM_RESERVE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_regionMutex);
  if ((type & MEM_COMMIT) && !(type & MEM_RESERVE) && address) {
    // Commit within a reserved region.
    auto p = reinterpret_cast<std::uintptr_t>(address) / PageSize() * PageSize();
    // Covers every page that the range touches: with 4096-byte pages, address 0x5010 and size
    // 0x1000 give p = 0x5000 and n = 0x2000.
    std::size_t n = RoundUp(reinterpret_cast<std::uintptr_t>(address) + size - p);
    if (FindRegion(p, n) == g_regions.end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return nullptr;
    }
    // Committing only opens the pages, since the reservation already mapped them. Pages committed
    // before keep their contents and take the new protection.
    if (::mprotect(reinterpret_cast<void*>(p), n, prot) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    return reinterpret_cast<void*>(p);
  }
  if (address) {  // a reservation at a chosen address is not supported
    SetLastError(ERROR_INVALID_ADDRESS);
    return nullptr;
  }
  std::size_t n = RoundUp(size);
  // A reservation holds address space without access, and MAP_NORESERVE keeps swap from being set
  // aside for it. A commit without an address arrives here as well and makes a region of its own.
  int mprot = (type & MEM_COMMIT) ? prot : PROT_NONE;
  void* p = ::mmap(nullptr, n, mprot, MAP_PRIVATE | MAP_ANONYMOUS | ((type & MEM_COMMIT) ? 0 : MAP_NORESERVE), -1, 0);
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  g_regions[reinterpret_cast<std::uintptr_t>(p)] = n;
  return p;
}

BOOL VirtualFree(void* address, std::size_t size, DWORD type) {
  if (!address || (type != MEM_RELEASE && type != MEM_DECOMMIT)) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> lock(g_regionMutex);
  auto p = reinterpret_cast<std::uintptr_t>(address);
  if (type == MEM_RELEASE) {
    auto it = g_regions.find(p);
    // A region is released as a whole, by its exact base and with size 0; a part of it cannot be
    // given back.
    if (size != 0 || it == g_regions.end()) return Fail(ERROR_INVALID_PARAMETER);
    ::munmap(address, it->second);
    g_regions.erase(it);
    return 1;
  }
  std::uintptr_t start = p / PageSize() * PageSize();
  auto whole = g_regions.find(start);
  // Size 0 means the whole region, and then the address must lie in the region's first page; the
  // next line refuses it otherwise.
  std::size_t n = size == 0 && whole != g_regions.end() ? whole->second : RoundUp(p + size - start);
  if (size == 0 && whole == g_regions.end()) return Fail(ERROR_INVALID_PARAMETER);
  // This must come before the mmap below: MAP_FIXED replaces whatever lies in the range, so a
  // range outside our regions would wipe out someone else's memory.
  if (FindRegion(start, n) == g_regions.end()) return Fail(ERROR_INVALID_ADDRESS);
  // Fresh zero pages, inaccessible until committed again.
  void* r = ::mmap(reinterpret_cast<void*>(start), n, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
  if (r == MAP_FAILED) return Fail(ERROR_INVALID_PARAMETER);
  return 1;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  if (!info) return;
  std::memset(info, 0, sizeof *info);
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
  info->dwPageSize = DWORD(PageSize());
  info->lpMinimumApplicationAddress = reinterpret_cast<void*>(0x10000);
  info->lpMaximumApplicationAddress = reinterpret_cast<void*>(0x7FFFFFFEFFFFULL);
  // hardware_concurrency may answer 0 when it does not know, which is then reported as 1.
  unsigned n = std::thread::hardware_concurrency();
  info->dwNumberOfProcessors = n ? n : 1;
  // One bit for each processor, so 4 give 0xF. From 64 on the shift would be undefined, so all
  // bits are set directly.
  info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 64 ? ~qk::DWORD_PTR{0}
                                                                 : (qk::DWORD_PTR{1} << info->dwNumberOfProcessors) - 1;
  info->dwProcessorType = 8664;
  // The same unit that MapViewOfFile demands of its offsets, so callers that align to this value
  // pass its check.
  info->dwAllocationGranularity = DWORD(PageSize());
  info->wProcessorLevel = 6;
}

// ---- File mappings -------------------------------------------------------------

namespace {

// Owns the descriptor and closes it with the last reference. Views do not need the object: the
// kernel keeps the mapped memory until it is unmapped.
class MappingObject : public KernelObject {
 public:
  ~MappingObject() override {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  std::uint64_t size = 0;
  bool writable = false;
  bool copyOnWrite = false;
};

std::mutex g_namedMutex;
// Weak references, so that a name does not keep its mapping alive. An entry whose mapping is gone
// is overwritten when the name is created again. Guarded by g_namedMutex.
std::map<std::u16string, std::weak_ptr<MappingObject>> g_named;

HANDLE CreateMapping(HANDLE file, DWORD protect, DWORD high, DWORD low, const std::u16string* name) {
  DWORD page = protect & 0xFF;
  bool writable = page == PAGE_READWRITE || page == PAGE_EXECUTE_READWRITE;
  bool copy = page == PAGE_WRITECOPY;
  // A mapping has to be readable, as MapViewOfFile asks for PROT_READ on each view.
  if (ProtFlags(protect) < 0 || page == PAGE_NOACCESS || page == PAGE_EXECUTE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::uint64_t size = (std::uint64_t(high) << 32) | low;
  // Held from the lookup to the entry in g_named, so that two threads creating the same name
  // cannot both make a new object.
  std::unique_lock<std::mutex> lock(g_namedMutex);
  if (name && !name->empty()) {
    auto it = g_named.find(*name);
    if (it != g_named.end()) {
      if (auto existing = it->second.lock()) {
        // The existing object is shared as it is; the size and file of this call are not looked
        // at. ERROR_ALREADY_EXISTS tells the caller so, next to a valid handle.
        HANDLE h = AllocHandle(existing);
        if (h) SetLastError(ERROR_ALREADY_EXISTS);
        return h;
      }
    }
  }
  auto obj = std::make_shared<MappingObject>();
  obj->writable = writable;
  obj->copyOnWrite = copy;
  if (file == INVALID_HANDLE_VALUE) {
    if (size == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    // From here on the object's destructor closes the descriptor on each early return.
    obj->fd = ::memfd_create("w32-mapping", MFD_CLOEXEC);
    if (obj->fd < 0 || ::ftruncate(obj->fd, off_t(size)) != 0) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    obj->writable = true;
  } else {
    auto f = ReferenceFile(file);
    if (!f) return nullptr;
    // A copy-on-write mapping needs only read access to the file, since what is written to its
    // views stays private.
    if (!f->canRead || (writable && !f->canWrite)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    struct stat st;
    if (::fstat(f->fd, &st) != 0) {
      SetLastError(LastErrnoAsWin32());
      return nullptr;
    }
    // Size 0 takes the file's present size; an empty file leaves nothing to map and is refused.
    if (size == 0) {
      if (st.st_size == 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
      }
      size = std::uint64_t(st.st_size);
    } else if (size > std::uint64_t(st.st_size)) {
      if (!writable) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow the file
        return nullptr;
      }
      if (::ftruncate(f->fd, off_t(size)) != 0) {
        SetLastError(LastErrnoAsWin32());
        return nullptr;
      }
    }
    // A duplicate of its own lets the mapping outlive the file handle it was made from.
    obj->fd = ::fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (obj->fd < 0) {
      SetLastError(LastErrnoAsWin32());
      return nullptr;
    }
  }
  obj->size = size;
  HANDLE h = AllocHandle(obj);
  if (!h) return nullptr;
  if (name && !name->empty()) g_named[*name] = obj;
  // Clears an older error, so that a caller testing for ERROR_ALREADY_EXISTS is not misled after a
  // new mapping.
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace

namespace detail {

int MappingDescriptor(HANDLE mapping) {
  auto m = ReferenceHandleAs<MappingObject>(mapping);
  // The descriptor stays owned by the mapping, so it is good only while the mapping is; the caller
  // must not close it.
  return m && m->writable && !m->copyOnWrite ? m->fd : -1;
}

HANDLE AdoptMapping(int fd) {
  struct stat st {};
  // A refusal here leaves fd open and with the caller; past this line the new object owns it. The
  // size is taken from the file itself, as only the number is handed in.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return nullptr;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  auto obj = std::make_shared<MappingObject>();
  obj->fd = fd;
  obj->size = std::uint64_t(st.st_size);
  obj->writable = true;
  return AllocHandle(obj);
}

}  // namespace detail

HANDLE CreateFileMappingW(HANDLE file, void*, DWORD protect, DWORD high, DWORD low, const WCHAR* name) {
  std::u16string n = name ? std::u16string(name) : std::u16string();
  return CreateMapping(file, protect, high, low, &n);
}

HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD high, DWORD low, const char* name) {
  // Names become UTF-16 as in CreateFileMappingW, so both functions share one set of names.
  std::u16string n = name ? Cp1250ToUtf16(name) : std::u16string();
  return CreateMapping(file, protect, high, low, &n);
}

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offHigh, DWORD offLow, std::size_t bytes) {
  auto m = ReferenceHandleAs<MappingObject>(mapping);
  if (!m) return nullptr;
  std::uint64_t offset = (std::uint64_t(offHigh) << 32) | offLow;
  if (offset % PageSize() != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  // Compared by subtraction, so that a huge byte count cannot wrap round. With a size of 10000 and
  // offset 8192, up to 1808 bytes may be asked for; bytes = 0 takes those 1808, but at the very
  // end nothing would be left.
  if (offset > m->size || (bytes && bytes > m->size - offset) || (!bytes && offset == m->size)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::size_t n = bytes ? bytes : std::size_t(m->size - offset);
  bool copy = access == FILE_MAP_COPY;
  bool write = (access & FILE_MAP_WRITE) || access == FILE_MAP_ALL_ACCESS;
  if (write && !copy && !m->writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = PROT_READ | (write || copy ? PROT_WRITE : 0);
  // MAP_PRIVATE keeps writes in this view; it is used when either the view or the whole mapping is
  // copy-on-write.
  void* p = ::mmap(nullptr, n, prot, copy || m->copyOnWrite ? MAP_PRIVATE : MAP_SHARED, m->fd, off_t(offset));
  if (p == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(g_regionMutex);
  g_views[reinterpret_cast<std::uintptr_t>(p)] = n;
  return p;
}

BOOL UnmapViewOfFile(const void* base) {
  std::lock_guard<std::mutex> lock(g_regionMutex);
  // Only the exact address that MapViewOfFile returned is taken, not one inside the view.
  auto it = g_views.find(reinterpret_cast<std::uintptr_t>(base));
  if (it == g_views.end()) return Fail(ERROR_INVALID_ADDRESS);
  ::munmap(const_cast<void*>(base), it->second);
  g_views.erase(it);
  return 1;
}

BOOL FlushViewOfFile(const void* base, std::size_t bytes) {
  std::lock_guard<std::mutex> lock(g_regionMutex);
  auto p = reinterpret_cast<std::uintptr_t>(base);
  auto it = g_views.upper_bound(p);
  if (it == g_views.begin()) return Fail(ERROR_INVALID_ADDRESS);
  --it;
  if (p >= it->first + it->second) return Fail(ERROR_INVALID_ADDRESS);
  std::uintptr_t start = p / PageSize() * PageSize();
  // msync needs a page-aligned start, so the range begins at the page of p and grows by that
  // distance. For a view at 0x10000 of size 0x3000, p = 0x11010 with 0x100 bytes flushes 0x110
  // bytes from 0x11000. Zero bytes, or too many, mean up to the view's end.
  std::size_t n = bytes ? bytes : it->first + it->second - p;
  if (p + n > it->first + it->second) n = it->first + it->second - p;
  if (::msync(reinterpret_cast<void*>(start), n + (p - start), MS_SYNC) != 0) return Fail(LastErrnoAsWin32());
  return 1;
}

}  // namespace w32
