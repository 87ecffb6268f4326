// Heap blocks and raw memory operations of the runtime base library.
//
// Every module obtains and releases its heap blocks here, so a block may be
// released by any module. The owner holds a pointer variable that the
// storage operations set: to the block, or to nil.
//
// Running out of memory is not reported: StorageAllocate shows
// "Not enough memory" and ends the process. A caller that sizes a block from
// outside input (a file, a frame, a peer) must bound the size first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"

namespace rtbase {

// 0: new blocks are left as the heap gives them; 1: filled with 0; any other
// value: filled with that byte. Set to 0 when the library loads.
extern qk::BYTE StorageFillMode;

// Size 0 sets p to nil; otherwise p receives a new block of size bytes,
// filled as StorageFillMode says. Never returns nil for a size above 0.
void StorageAllocate(void*& p, std::size_t size);
// Releases the block and sets p to nil. A nil p is an assertion failure
// (module "storage") and releases nothing.
void StorageFree(void*& p);
// As StorageFree; size is not used.
void StorageDeallocate(void*& p, std::size_t size);
// Size 0 releases the block and sets p to nil. Otherwise resizes the block,
// keeping its contents up to the smaller size; p becomes nil when the heap
// refuses (the old block is then released). The new part is not filled.
void StorageReallocate(void*& p, std::size_t size);
// The usable size of a storage block (0 for nil).
std::size_t StorageBlockSize(const void* p);
// The bytes the process's heap has handed out and not taken back: every
// module's blocks and the C++ library's, whoever asked for them (under a
// sanitizer its allocator's count, which leaves out what it holds back
// after a release; else the C library's, which counts the blocks each
// thread keeps for reuse as handed out). Any thread; a reading, nothing is
// changed.
std::size_t StorageBytesInUse();

// Debug forms: the plain operation; file and line are not used.
void StorageAllocateDbg(void*& p, std::size_t size, const char* file, int line);
void StorageFreeDbg(void*& p, const char* file, int line);
void StorageDeallocateDbg(void*& p, std::size_t size, const char* file, int line);
void StorageReallocateDbg(void*& p, std::size_t size, const char* file, int line);

// Typed pointer variables.
template <class T>
inline void StorageAllocate(T*& p, std::size_t size) {
  void* v = nullptr;
  StorageAllocate(v, size);
  p = static_cast<T*>(v);
}
template <class T>
inline void StorageFree(T*& p) {
  void* v = const_cast<void*>(static_cast<const void*>(p));
  StorageFree(v);
  p = nullptr;
}
template <class T>
inline void StorageDeallocate(T*& p, std::size_t size) {
  void* v = const_cast<void*>(static_cast<const void*>(p));
  StorageDeallocate(v, size);
  p = nullptr;
}
template <class T>
inline void StorageReallocate(T*& p, std::size_t size) {
  void* v = const_cast<void*>(static_cast<const void*>(p));
  StorageReallocate(v, size);
  p = static_cast<T*>(v);
}

// Copies count bytes; the areas must not overlap.
void MemCopy(void* dst, const void* src, std::size_t count);
// Copies count bytes, overlap allowed. Source first.
void MemMove(const void* src, void* dst, std::size_t count);
void MemFill(void* dst, std::size_t count, qk::BYTE value);
void MemZero(void* dst, std::size_t count);

// Memory status of the machine, seven 32-bit words (bytes are clamped to
// 0xFFFFFFFF where the machine has more).
struct TMemoryStatus {
  qk::DWORD memoryLoad;      // percent in use
  qk::DWORD totalPhys;
  qk::DWORD availPhys;
  qk::DWORD totalPageFile;
  qk::DWORD availPageFile;
  qk::DWORD totalVirtual;
  qk::DWORD availVirtual;
};
void GetMemoryStatus(TMemoryStatus& status);

// TRUE when the range cannot be read / written. Answered from the process's
// memory map; nothing is touched. A size of 0 is never bad.
bool TestBadReadPtr(const void* p, std::size_t size);
bool TestBadWritePtr(void* p, std::size_t size);
// TRUE when the zero-terminated string at p (at most maxChars characters)
// cannot be read.
bool TestBadStringPtr(const char* p, std::size_t maxChars);

// Element-counted moves, overlap allowed (source first).
void MoveBytes(const void* src, void* dst, qk::DWORD count);
void MoveWords(const void* src, void* dst, qk::DWORD count);
void MoveDWords(const void* src, void* dst, qk::DWORD count);
void FillBytes(void* dst, qk::DWORD count, qk::BYTE value);
// Byte-exact at any address (also an odd one), little-endian.
void FillWords(void* dst, qk::DWORD count, qk::WORD value);
void FillDWords(void* dst, qk::DWORD count, qk::DWORD value);

// Searches: the index of the first element equal to (Find) / different
// from (Skip) value; count when there is none. The Back forms take p at the
// LAST element and count steps backwards. A count of 0 gives 0.
qk::DWORD FindByte(const void* p, qk::DWORD count, qk::BYTE value);
qk::DWORD FindByteBack(const void* p, qk::DWORD count, qk::BYTE value);
qk::DWORD SkipByte(const void* p, qk::DWORD count, qk::BYTE value);
qk::DWORD SkipByteBack(const void* p, qk::DWORD count, qk::BYTE value);
qk::DWORD FindWord(const void* p, qk::DWORD count, qk::WORD value);
qk::DWORD FindWordBack(const void* p, qk::DWORD count, qk::WORD value);
qk::DWORD SkipWord(const void* p, qk::DWORD count, qk::WORD value);
qk::DWORD SkipWordBack(const void* p, qk::DWORD count, qk::WORD value);
// Index of the first differing element; count when the areas are equal.
qk::DWORD CompareBytes(const void* a, const void* b, qk::DWORD count);
qk::DWORD CompareWords(const void* a, const void* b, qk::DWORD count);

}  // namespace rtbase
