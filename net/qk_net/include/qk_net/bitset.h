// Long bit sets: a growable set of bit numbers 0 to n - 1 with a count of
// the set bits and, on demand, running counts that give a set bit its rank
// among the set bits.
//
// A copy shares the blocks of its source; only one of them may be released
// with Done. Bit numbers given to Incl, Excl, In and GetOrderOfSetBit must
// be below n (others are ignored: FALSE, no change).
#pragma once

#include "qk/types.h"

namespace qk_def {

class CLongBitset final {
 public:
  qk::DWORD* words = nullptr;  // bit k is bit k mod 32 of word k div 32
  qk::DWORD numberOfBits = 0;
  qk::DWORD numberOfSetBits = 0;
  qk::DWORD* runningCounts = nullptr;  // entry g: set bits among bits 0 .. 64(g + 1) - 1

  CLongBitset() = default;
  CLongBitset(const CLongBitset&) = default;
  CLongBitset& operator=(const CLongBitset&) = default;

  // The one virtual operation of the class; it does nothing.
  virtual void Virtual() {}

  void Init(qk::DWORD n) { SetNumberOfBits(n); }
  void SetNumberOfBits(qk::DWORD n);
  void Done();
  void Incl(qk::DWORD bit);
  void Excl(qk::DWORD bit);
  qk::BOOLEAN In(qk::DWORD bit) const {
    return bit < numberOfBits && (words[bit >> 5] >> (bit & 31)) & 1u;
  }
  void InclAll();
  void ExclAll();
  void AdjustBitsCount();
  qk::BOOLEAN GetFirstBit(qk::DWORD& bit) const { return GetNextBit(0xFFFFFFFFu, bit); }
  qk::BOOLEAN GetNextBit(qk::DWORD after, qk::DWORD& bit) const;
  qk::BOOLEAN GetOrderOfSetBit(qk::DWORD bit, qk::DWORD& order) const;
  static qk::DWORD NumberToAllocateLength(qk::DWORD n) { return ((qk::ULONGLONG(n) + 31) / 32) * 4; }
};

}  // namespace qk_def
