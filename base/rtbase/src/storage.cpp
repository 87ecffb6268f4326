// Heap blocks, raw memory operations and pointer tests.
#include "rtbase/storage.h"

#include <malloc.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "storage_stop.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' runtime counts what its allocator has handed out (the
// compiler brings no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rtbase {

qk::BYTE StorageFillMode = 0;

namespace {

// Reports a nil block handed to a release operation; nothing is released.
void ReportNilBlock() {
#ifndef NDEBUG
  std::fprintf(stderr, "Assertion failed in module storage: (*a) != 0\n");
#endif
}

// Larger requests than this cannot be satisfied by any heap.
constexpr std::size_t kMaxBlock = static_cast<std::size_t>(PTRDIFF_MAX);

}  // namespace

void StorageAllocate(void*& p, std::size_t size) {
  if (size == 0) {
    p = nullptr;
    return;
  }
  void* b = size <= kMaxBlock ? std::malloc(size) : nullptr;
  if (!b) detail::OutOfMemoryStop();
  if (StorageFillMode == 1)
    std::memset(b, 0, size);
  else if (StorageFillMode != 0)
    std::memset(b, StorageFillMode, size);
  p = b;
}

void StorageFree(void*& p) {
  if (!p) {
    ReportNilBlock();
    return;
  }
  std::free(p);
  p = nullptr;
}

void StorageDeallocate(void*& p, std::size_t) { StorageFree(p); }

void StorageReallocate(void*& p, std::size_t size) {
  if (size == 0) {
    std::free(p);
    p = nullptr;
    return;
  }
  void* b = size <= kMaxBlock ? std::realloc(p, size) : nullptr;
  if (!b) {
    // The caller only learns of the refusal by the nil pointer; the old
    // block is released so that it does not leak.
    std::free(p);
  }
  p = b;
}

std::size_t StorageBlockSize(const void* p) {
  return p ? malloc_usable_size(const_cast<void*>(p)) : 0;
}

std::size_t StorageBytesInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

void StorageAllocateDbg(void*& p, std::size_t size, const char*, int) { StorageAllocate(p, size); }
void StorageFreeDbg(void*& p, const char*, int) { StorageFree(p); }
void StorageDeallocateDbg(void*& p, std::size_t size, const char*, int) { StorageDeallocate(p, size); }
void StorageReallocateDbg(void*& p, std::size_t size, const char*, int) { StorageReallocate(p, size); }

void MemCopy(void* dst, const void* src, std::size_t count) {
  if (count) std::memcpy(dst, src, count);
}
void MemMove(const void* src, void* dst, std::size_t count) {
  if (count) std::memmove(dst, src, count);
}
void MemFill(void* dst, std::size_t count, qk::BYTE value) {
  if (count) std::memset(dst, value, count);
}
void MemZero(void* dst, std::size_t count) {
  if (count) std::memset(dst, 0, count);
}

void GetMemoryStatus(TMemoryStatus& s) {
  struct sysinfo si {};
  sysinfo(&si);
  auto clamp = [](unsigned long long v) -> qk::DWORD {
    return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<qk::DWORD>(v);
  };
  const unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
  const unsigned long long total = si.totalram * unit;
  const unsigned long long avail = (si.freeram + si.bufferram) * unit;
  const unsigned long long swapTotal = si.totalswap * unit;
  const unsigned long long swapFree = si.freeswap * unit;
  s.memoryLoad = total ? static_cast<qk::DWORD>((total - std::min(avail, total)) * 100 / total) : 0;
  s.totalPhys = clamp(total);
  s.availPhys = clamp(avail);
  s.totalPageFile = clamp(total + swapTotal);
  s.availPageFile = clamp(avail + swapFree);
  // The address space of a 32-bit process.
  s.totalVirtual = 0x7FFE0000u;
  s.availVirtual = 0x7FFE0000u;
}

// ---- pointer tests: the process's memory map decides, nothing is touched.

namespace {

struct Region {
  std::uintptr_t lo, hi;
  bool read, write;
};

std::vector<Region> ReadMap() {
  std::vector<Region> out;
  FILE* f = std::fopen("/proc/self/maps", "r");
  if (!f) return out;
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    unsigned long lo = 0, hi = 0;
    char perm[8] = {};
    if (std::sscanf(line, "%lx-%lx %7s", &lo, &hi, perm) == 3)
      out.push_back({lo, hi, perm[0] == 'r', perm[1] == 'w'});
  }
  std::fclose(f);
  return out;
}

// TRUE when every byte of [p, p + size) lies in regions with the access.
bool RangeOk(const std::vector<Region>& map, std::uintptr_t p, std::size_t size, bool write) {
  if (p == 0) return false;
  if (size > UINTPTR_MAX - p) return false;
  std::uintptr_t at = p;
  const std::uintptr_t end = p + size;
  while (at < end) {
    auto it = std::find_if(map.begin(), map.end(), [&](const Region& r) { return at >= r.lo && at < r.hi; });
    if (it == map.end()) return false;
    if (write ? !it->write : !it->read) return false;
    at = it->hi;
  }
  return true;
}

}  // namespace

bool TestBadReadPtr(const void* p, std::size_t size) {
  if (size == 0) return false;
  return !RangeOk(ReadMap(), reinterpret_cast<std::uintptr_t>(p), size, false);
}

bool TestBadWritePtr(void* p, std::size_t size) {
  if (size == 0) return false;
  return !RangeOk(ReadMap(), reinterpret_cast<std::uintptr_t>(p), size, true);
}

bool TestBadStringPtr(const char* p, std::size_t maxChars) {
  if (maxChars == 0) return false;
  auto map = ReadMap();
  auto at = reinterpret_cast<std::uintptr_t>(p);
  if (at == 0) return true;
  for (std::size_t i = 0; i < maxChars; ++i) {
    // Check one region at a time, then read within it.
    auto it = std::find_if(map.begin(), map.end(), [&](const Region& r) { return at + i >= r.lo && at + i < r.hi; });
    if (it == map.end() || !it->read) return true;
    std::size_t inRegion = std::min<std::size_t>(it->hi - (at + i), maxChars - i);
    for (std::size_t k = 0; k < inRegion; ++k)
      if (p[i + k] == 0) return false;
    i += inRegion - 1;
  }
  return false;
}

// ---- element-counted operations

void MoveBytes(const void* src, void* dst, qk::DWORD count) {
  if (count) std::memmove(dst, src, count);
}
void MoveWords(const void* src, void* dst, qk::DWORD count) {
  if (count) std::memmove(dst, src, std::size_t(count) * 2);
}
void MoveDWords(const void* src, void* dst, qk::DWORD count) {
  if (count) std::memmove(dst, src, std::size_t(count) * 4);
}
void FillBytes(void* dst, qk::DWORD count, qk::BYTE value) {
  if (count) std::memset(dst, value, count);
}
void FillWords(void* dst, qk::DWORD count, qk::WORD value) {
  auto* d = static_cast<unsigned char*>(dst);
  for (qk::DWORD i = 0; i < count; ++i) {
    d[2 * std::size_t(i)] = static_cast<unsigned char>(value);
    d[2 * std::size_t(i) + 1] = static_cast<unsigned char>(value >> 8);
  }
}
void FillDWords(void* dst, qk::DWORD count, qk::DWORD value) {
  auto* d = static_cast<unsigned char*>(dst);
  for (qk::DWORD i = 0; i < count; ++i)
    for (int b = 0; b < 4; ++b) d[4 * std::size_t(i) + b] = static_cast<unsigned char>(value >> (8 * b));
}

namespace {
qk::WORD LoadWord(const unsigned char* p) { return static_cast<qk::WORD>(p[0] | (p[1] << 8)); }
}  // namespace

qk::DWORD FindByte(const void* p, qk::DWORD count, qk::BYTE value) {
  if (count == 0) return 0;
  auto* b = static_cast<const unsigned char*>(p);
  const void* hit = std::memchr(b, value, count);
  return hit ? static_cast<qk::DWORD>(static_cast<const unsigned char*>(hit) - b) : count;
}
qk::DWORD FindByteBack(const void* p, qk::DWORD count, qk::BYTE value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (*(b - i) == value) return i;
  return count;
}
qk::DWORD SkipByte(const void* p, qk::DWORD count, qk::BYTE value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (b[i] != value) return i;
  return count;
}
qk::DWORD SkipByteBack(const void* p, qk::DWORD count, qk::BYTE value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (*(b - i) != value) return i;
  return count;
}
qk::DWORD FindWord(const void* p, qk::DWORD count, qk::WORD value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (LoadWord(b + 2 * std::size_t(i)) == value) return i;
  return count;
}
qk::DWORD FindWordBack(const void* p, qk::DWORD count, qk::WORD value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (LoadWord(b - 2 * std::size_t(i)) == value) return i;
  return count;
}
qk::DWORD SkipWord(const void* p, qk::DWORD count, qk::WORD value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (LoadWord(b + 2 * std::size_t(i)) != value) return i;
  return count;
}
qk::DWORD SkipWordBack(const void* p, qk::DWORD count, qk::WORD value) {
  auto* b = static_cast<const unsigned char*>(p);
  for (qk::DWORD i = 0; i < count; ++i)
    if (LoadWord(b - 2 * std::size_t(i)) != value) return i;
  return count;
}
qk::DWORD CompareBytes(const void* a, const void* b, qk::DWORD count) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (qk::DWORD i = 0; i < count; ++i)
    if (x[i] != y[i]) return i;
  return count;
}
qk::DWORD CompareWords(const void* a, const void* b, qk::DWORD count) {
  auto* x = static_cast<const unsigned char*>(a);
  auto* y = static_cast<const unsigned char*>(b);
  for (qk::DWORD i = 0; i < count; ++i)
    if (LoadWord(x + 2 * std::size_t(i)) != LoadWord(y + 2 * std::size_t(i))) return i;
  return count;
}

}  // namespace rtbase
