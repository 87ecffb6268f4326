// Fixed-size blocks in one contiguous, growable storage area.
//
// CBlockArray hands blocks out in index order and never takes them back.
// CBlockPool puts a free chain over such an array, so blocks can be freed
// and handed out again (the most recently freed first); a 32-bit header
// before each block's user data is −1 while the block is in use and the
// index of the next free block while it is free.
//
// Callers keep indexes, not pointers: growing reallocates the storage, so a
// pointer obtained before may be invalid afterwards while the index stays.
// An array made by CreateFixed is the exception: its storage is address
// space reserved once for a limit of blocks and committed as it grows, so
// a block keeps its address until Done (other threads may hold it while
// the array grows); growing past the limit answers false.
// Misuse (an index out of range, a pool block not in use, nothing free, no
// storage) answers false and changes nothing. Storage comes from the
// storage service of rtbase; running out of memory ends the process there.
// Destroying a container releases its storage as Done does.
#pragma once

#include "qk/types.h"

namespace utilkit {

class CBlockArray {
 public:
  qk::BYTE* data = nullptr;  // capacity blocks of blockSize bytes
  qk::DWORD capacity = 0;    // blocks in the storage
  qk::DWORD blockSize = 0;   // bytes per block
  qk::DWORD freeCount = 0;   // blocks not handed out
  qk::DWORD nextIndex = 0;   // next block to hand out (the pool's free-chain head)
  qk::DWORD limit = 0;       // blocks of reserved address space (0: heap storage that moves)

  CBlockArray() = default;
  ~CBlockArray() { Done(); }
  CBlockArray(const CBlockArray&) = delete;
  CBlockArray& operator=(const CBlockArray&) = delete;

  // Done, then storage for count blocks (none for 0), all free; false for a
  // block size of 0.
  bool Create(qk::DWORD size, qk::DWORD count);
  // Create with storage that never moves: address space for maxBlocks
  // blocks, count of them committed (zero-filled). False for a block size
  // of 0, count above maxBlocks, or no address space.
  bool CreateFixed(qk::DWORD size, qk::DWORD count, qk::DWORD maxBlocks);
  // Releases the storage; all fields 0.
  void Done();
  // Makes room for needed free blocks: added := the number of blocks the
  // storage was enlarged by (0 when enough are free); the counts are not
  // changed. False without storage or with block size 0 when room is needed.
  bool ExpandFor(qk::DWORD needed, qk::DWORD& added);
  // ExpandFor, then capacity and freeCount grow by the blocks added.
  bool Grow(qk::DWORD needed);
  // The next block in index order; false when none is free.
  bool TakeNext(qk::DWORD& index, void*& ptr);
  bool Allocate(qk::DWORD& index, void*& ptr) { return TakeNext(index, ptr); }
  // Allocate, then copies blockSize bytes from source into the block.
  bool Add(const void* source, qk::DWORD& index);
  // The address of a block that was handed out (inline: value stores look
  // up a slot for every value they store).
  bool GetPtr(qk::DWORD index, void*& ptr) {
    if (data == nullptr || index >= capacity - freeCount) return false;
    ptr = BlockAt(index);
    return true;
  }
  // GetPtr, then copies blockSize bytes to destination.
  bool Get(qk::DWORD index, void* destination);
  qk::DWORD Count() const { return capacity - freeCount; }
  qk::DWORD FreeCount() const { return freeCount; }
  qk::DWORD Capacity() const { return capacity; }

  // Address of block i (no checks).
  qk::BYTE* BlockAt(qk::DWORD i) { return data + static_cast<std::size_t>(i) * blockSize; }
};

class CBlockPool {
 public:
  // Blocks of the pool's block size + 4: the header, then the user data.
  // Count, FreeCount and Capacity of the array report the pool's numbers.
  CBlockArray array;

  CBlockPool() = default;
  virtual ~CBlockPool() = default;
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // Releases the storage.
  virtual void Done();
  // Storage for count blocks of size bytes, all chained as free in index
  // order; false for a size of 0.
  bool Create(qk::DWORD size, qk::DWORD count);
  // Makes at least needed blocks free; new blocks are handed out first, in
  // index order. False without storage when blocks must be added.
  bool Grow(qk::DWORD needed);
  // Takes the head of the free chain; false when none is free.
  bool Allocate(qk::DWORD& index, void*& ptr);
  // Allocate, then copies the pool's block size in bytes from source.
  bool Add(const void* source, qk::DWORD& index);
  // Puts a block in use back on the free chain.
  bool Free(qk::DWORD index);
  // The user data of a block in use.
  bool GetPtr(qk::DWORD index, void*& ptr);
  bool Get(qk::DWORD index, void* destination);
  // The pool's block size (the user data of one block).
  qk::DWORD BlockSize() const { return array.blockSize ? array.blockSize - 4 : 0; }
};

class CBlockPoolEx : public CBlockPool {};

}  // namespace utilkit
