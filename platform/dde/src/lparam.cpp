// Packed message parameters: the pairs of values that WM_DDE_ACK,
// WM_DDE_ADVISE, WM_DDE_DATA and WM_DDE_POKE carry, held in a table of
// checked handles, and the reading and writing of a block's header.
#include <mutex>
#include <vector>

#include "dde/dde.h"

namespace w32 {
namespace {

// A handle is (generation << kIndexBits) | (index + 1): never 0, below 2^31,
// and a freed or made-up value is refused.
constexpr unsigned kIndexBits = 20;
// Doubles as the mask for the low 20 bits. With at most 1048575 entries, index + 1 still fits
// there.
constexpr std::size_t kMaxPairs = (std::size_t{1} << kIndexBits) - 1;
// Eleven bits, which with the 20 of the index keep a handle within 31.
constexpr std::uint32_t kGenerationMask = 0x7FF;

struct Pair {
  UINT_PTR low = 0;
  UINT_PTR high = 0;
  std::uint32_t generation = 1;
  bool used = false;
};

// The lock guards all the other fields. free lists the indexes of unused entries, and used counts
// the others.
struct PairTable {
  std::mutex lock;
  std::vector<Pair> pairs;
  std::vector<std::size_t> free;
  std::size_t used = 0;
};

PairTable& Pairs() {
  static PairTable* t = new PairTable;  // lives to the end of the process
  return *t;
}

// Index 0 at generation 1 gives 0x100001.
LPARAM HandleOf(std::size_t index, std::uint32_t generation) {
  return static_cast<LPARAM>((static_cast<std::uint64_t>(generation) << kIndexBits) | (index + 1));
}

// The caller holds the lock for as long as it uses the result, since a growing vector moves its
// pairs. 12345 decodes to index 12345 and generation 0, which no entry has.
Pair* FindLocked(PairTable& t, LPARAM lParam) {
  const auto v = static_cast<std::uint64_t>(lParam);
  const std::uint64_t index = (v & kMaxPairs);
  const std::uint64_t generation = v >> kIndexBits;
  if (index == 0 || index > t.pairs.size() || generation > kGenerationMask) return nullptr;
  Pair& p = t.pairs[index - 1];
  return p.used && p.generation == generation ? &p : nullptr;
}

WORD Word16(UINT_PTR v) { return static_cast<WORD>(v & 0xFFFF); }

}  // namespace

bool IsPackedDdeMessage(UINT msg) {
  return msg == WM_DDE_ACK || msg == WM_DDE_ADVISE || msg == WM_DDE_DATA || msg == WM_DDE_POKE;
}

LPARAM PackDDElParam(UINT msg, UINT_PTR low, UINT_PTR high) {
  // An execute carries only its block's handle, so low is dropped.
  if (msg == WM_DDE_EXECUTE) return static_cast<LPARAM>(high);
  // Low word first: 1 and 0xC010 give 0xC0100001. Higher bits of either are lost.
  if (!IsPackedDdeMessage(msg)) return static_cast<LPARAM>(Word16(low) | (static_cast<UINT_PTR>(Word16(high)) << 16));
  PairTable& t = Pairs();
  std::lock_guard<std::mutex> lock(t.lock);
  std::size_t index;
  // The entry freed last is taken first; its generation was already raised when it was freed.
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else if (t.pairs.size() < kMaxPairs) {
    index = t.pairs.size();
    t.pairs.emplace_back();
  } else {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  Pair& p = t.pairs[index];
  p.low = low;
  p.high = high;
  p.used = true;
  ++t.used;
  return HandleOf(index, p.generation);
}

BOOL UnpackDDElParam(UINT msg, LPARAM lParam, UINT_PTR* low, UINT_PTR* high) {
  UINT_PTR lo = 0, hi = 0;
  BOOL ok = 1;
  if (msg == WM_DDE_EXECUTE) {
    hi = static_cast<UINT_PTR>(lParam);
  } else if (!IsPackedDdeMessage(msg)) {
    lo = Word16(static_cast<UINT_PTR>(lParam));
    hi = Word16(static_cast<UINT_PTR>(lParam) >> 16);
  } else {
    PairTable& t = Pairs();
    std::lock_guard<std::mutex> lock(t.lock);
    if (Pair* p = FindLocked(t, lParam)) {
      lo = p->low;
      hi = p->high;
    } else {
      SetLastError(ERROR_INVALID_HANDLE);
      ok = 0;
    }
  }
  // Both results are written on failure too, as 0.
  if (low) *low = lo;
  if (high) *high = hi;
  return ok;
}

BOOL FreeDDElParam(UINT msg, LPARAM lParam) {
  // These messages took no table entry, so there is nothing to free.
  if (!IsPackedDdeMessage(msg)) return 1;
  PairTable& t = Pairs();
  std::lock_guard<std::mutex> lock(t.lock);
  Pair* p = FindLocked(t, lParam);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  p->used = false;
  p->low = p->high = 0;
  // Raising the generation makes the old handle stale. The wrap goes from 0x7FF to 1, because 0 is
  // never issued.
  p->generation = p->generation == kGenerationMask ? 1 : p->generation + 1;
  t.free.push_back(static_cast<std::size_t>(p - t.pairs.data()));
  --t.used;
  return 1;
}

LPARAM ReuseDDElParam(LPARAM lParam, UINT msgIn, UINT msgOut, UINT_PTR low, UINT_PTR high) {
  // Freeing first lets the new pair take the same entry: 0x100001 may come back as 0x200001. A
  // failed free doesn't stop the packing.
  FreeDDElParam(msgIn, lParam);
  return PackDDElParam(msgOut, low, high);
}

std::size_t PackedDDElParamCount() {
  PairTable& t = Pairs();
  std::lock_guard<std::mutex> lock(t.lock);
  return t.used;
}

WORD DdeBlockFlags(const void* block) {
  const auto* b = static_cast<const qk::BYTE*>(block);
  // Reading byte by byte needs no alignment and gives the same word on any host.
  return static_cast<WORD>(b[0] | (b[1] << 8));
}

WORD DdeBlockFormat(const void* block) {
  const auto* b = static_cast<const qk::BYTE*>(block);
  return static_cast<WORD>(b[2] | (b[3] << 8));
}

// Writes the first four bytes and leaves the data behind them alone.
void DdeSetBlockHeader(void* block, WORD flags, WORD format) {
  auto* b = static_cast<qk::BYTE*>(block);
  b[0] = static_cast<qk::BYTE>(flags & 0xFF);
  b[1] = static_cast<qk::BYTE>(flags >> 8);
  b[2] = static_cast<qk::BYTE>(format & 0xFF);
  b[3] = static_cast<qk::BYTE>(format >> 8);
}

}  // namespace w32
