#include "utilkit/blockpool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rtbase/storage.h"
#include "w32/memory.h"

namespace utilkit {
namespace {

constexpr qk::DWORD kHeader = 4;
constexpr qk::DWORD kMaxBlocks = 0xFFFFFFFFu;
constexpr qk::DWORD kMaxPoolBlocks = 0x7FFFFFFFu;

// Reallocates to exactly blocks × size bytes. The heap refusing is handled
// as the storage service handles a failed allocation: the process ends.
void ResizeStorage(qk::BYTE*& data, qk::DWORD blocks, qk::DWORD size) {
  rtbase::StorageReallocate(data, static_cast<std::size_t>(blocks) * size);
  if (data == nullptr) {
    std::fputs("Not enough memory\n", stderr);
    std::abort();
  }
}

std::size_t Bytes(qk::DWORD blocks, qk::DWORD size) { return static_cast<std::size_t>(blocks) * size; }

// Commits the first blocks of a fixed array's reservation (pages already
// committed keep their content).
bool Commit(qk::BYTE* data, qk::DWORD blocks, qk::DWORD size) {
  if (blocks == 0) return true;
  return w32::VirtualAlloc(data, Bytes(blocks, size), w32::MEM_COMMIT, w32::PAGE_READWRITE) != nullptr;
}

qk::INT Header(CBlockArray& a, qk::DWORD i) {
  qk::INT h;
  std::memcpy(&h, a.BlockAt(i), sizeof h);
  return h;
}

void SetHeader(CBlockArray& a, qk::DWORD i, qk::INT h) { std::memcpy(a.BlockAt(i), &h, sizeof h); }

}  // namespace

// --- CBlockArray --------------------------------------------------------------

bool CBlockArray::Create(qk::DWORD size, qk::DWORD count) {
  Done();
  if (size == 0) return false;
  blockSize = size;
  capacity = freeCount = count;
  nextIndex = 0;
  if (count != 0) rtbase::StorageAllocate(data, static_cast<std::size_t>(count) * size);
  return true;
}

bool CBlockArray::CreateFixed(qk::DWORD size, qk::DWORD count, qk::DWORD maxBlocks) {
  Done();
  if (size == 0 || count > maxBlocks || maxBlocks == 0) return false;
  void* reserved = w32::VirtualAlloc(nullptr, Bytes(maxBlocks, size), w32::MEM_RESERVE, w32::PAGE_NOACCESS);
  if (reserved == nullptr) return false;
  data = static_cast<qk::BYTE*>(reserved);
  if (!Commit(data, count, size)) {
    w32::VirtualFree(data, 0, w32::MEM_RELEASE);
    data = nullptr;
    return false;
  }
  blockSize = size;
  limit = maxBlocks;
  capacity = freeCount = count;
  nextIndex = 0;
  return true;
}

void CBlockArray::Done() {
  if (data != nullptr) {
    if (limit != 0) w32::VirtualFree(data, 0, w32::MEM_RELEASE);
    else rtbase::StorageFree(data);
    data = nullptr;
  }
  capacity = blockSize = freeCount = nextIndex = limit = 0;
}

bool CBlockArray::ExpandFor(qk::DWORD needed, qk::DWORD& added) {
  if (freeCount >= needed) {
    added = 0;
    return true;
  }
  if (data == nullptr || blockSize == 0) return false;
  const qk::DWORD more = needed - freeCount;
  if (more > kMaxBlocks - capacity) return false;  // the index would overflow
  if (limit != 0) {
    // Fixed storage grows in place, within its reservation.
    if (more > limit - capacity || !Commit(data, capacity + more, blockSize)) return false;
  } else {
    ResizeStorage(data, capacity + more, blockSize);
  }
  added = more;
  return true;
}

bool CBlockArray::Grow(qk::DWORD needed) {
  qk::DWORD added = 0;
  if (!ExpandFor(needed, added)) return false;
  capacity += added;
  freeCount += added;
  return true;
}

bool CBlockArray::TakeNext(qk::DWORD& index, void*& ptr) {
  if (freeCount == 0 || data == nullptr) return false;
  --freeCount;
  index = nextIndex;
  ptr = BlockAt(nextIndex);
  ++nextIndex;
  return true;
}

bool CBlockArray::Add(const void* source, qk::DWORD& index) {
  void* p = nullptr;
  if (!Allocate(index, p)) return false;
  rtbase::MoveBytes(source, p, blockSize);
  return true;
}

bool CBlockArray::Get(qk::DWORD index, void* destination) {
  void* p = nullptr;
  if (!GetPtr(index, p)) return false;
  rtbase::MoveBytes(p, destination, blockSize);
  return true;
}

// --- CBlockPool ----------------------------------------------------------------

void CBlockPool::Done() { array.Done(); }

bool CBlockPool::Create(qk::DWORD size, qk::DWORD count) {
  // A header holds a signed index: a pool stays below 2^31 blocks.
  if (size == 0 || size > kMaxBlocks - kHeader || count > kMaxPoolBlocks) {
    array.Done();
    return false;
  }
  if (!array.Create(size + kHeader, count)) return false;
  for (qk::DWORD i = 0; i < count; ++i) SetHeader(array, i, i + 1 < count ? static_cast<qk::INT>(i + 1) : 0);
  array.nextIndex = 0;
  return true;
}

bool CBlockPool::Grow(qk::DWORD needed) {
  CBlockArray& a = array;
  if (a.freeCount >= needed) return true;
  if (static_cast<std::uint64_t>(a.capacity) + (needed - a.freeCount) > kMaxPoolBlocks) return false;
  const qk::DWORD oldCapacity = a.capacity;
  qk::DWORD added = 0;
  if (!a.ExpandFor(needed, added)) return false;
  for (qk::DWORD k = 0; k < added; ++k) {
    const qk::DWORD i = oldCapacity + k;
    qk::INT next;
    if (k + 1 < added) {
      next = static_cast<qk::INT>(i + 1);
    } else {
      next = a.freeCount != 0 ? static_cast<qk::INT>(a.nextIndex) : 0;
    }
    SetHeader(a, i, next);
  }
  a.nextIndex = oldCapacity;
  a.capacity += added;
  a.freeCount += added;
  return true;
}

bool CBlockPool::Allocate(qk::DWORD& index, void*& ptr) {
  CBlockArray& a = array;
  if (a.freeCount == 0 || a.data == nullptr || a.nextIndex >= a.capacity) return false;
  const qk::DWORD i = a.nextIndex;
  const qk::INT next = Header(a, i);
  --a.freeCount;
  a.nextIndex = static_cast<qk::DWORD>(next);
  SetHeader(a, i, -1);
  index = i;
  ptr = a.BlockAt(i) + kHeader;
  return true;
}

bool CBlockPool::Add(const void* source, qk::DWORD& index) {
  void* p = nullptr;
  if (!Allocate(index, p)) return false;
  rtbase::MoveBytes(source, p, BlockSize());
  return true;
}

bool CBlockPool::Free(qk::DWORD index) {
  CBlockArray& a = array;
  if (a.data == nullptr || index >= a.capacity || Header(a, index) != -1) return false;
  SetHeader(a, index, a.freeCount != 0 ? static_cast<qk::INT>(a.nextIndex) : 0);
  a.nextIndex = index;
  ++a.freeCount;
  return true;
}

bool CBlockPool::GetPtr(qk::DWORD index, void*& ptr) {
  CBlockArray& a = array;
  if (a.data == nullptr || index >= a.capacity || Header(a, index) != -1) return false;
  ptr = a.BlockAt(index) + kHeader;
  return true;
}

bool CBlockPool::Get(qk::DWORD index, void* destination) {
  void* p = nullptr;
  if (!GetPtr(index, p)) return false;
  rtbase::MoveBytes(p, destination, BlockSize());
  return true;
}

}  // namespace utilkit
