// A word of bits that two threads change and read (a render thread and
// the GUI thread): every read, set and clear is one atomic operation, so
// that neither thread loses the other's bits. The order is relaxed: the
// bits are flags, and the data they stand for are ordered by the locks
// that guard those data. A copy takes the value; the word converts to and
// from a plain std::uint32_t.
//
// Threads: any. Errors: none (a bit number of 32 or more is a programming
// error and changes nothing).
#pragma once

#include <atomic>
#include <cstdint>

namespace utilkit {

class TSharedBits {
 public:
  TSharedBits(std::uint32_t v = 0) : bits_(v) {}
  TSharedBits(const TSharedBits& o) : bits_(o.Get()) {}
  TSharedBits& operator=(const TSharedBits& o) { return *this = o.Get(); }
  TSharedBits& operator=(std::uint32_t v) {
    bits_.store(v, std::memory_order_relaxed);
    return *this;
  }
  std::uint32_t Get() const { return bits_.load(std::memory_order_relaxed); }
  operator std::uint32_t() const { return Get(); }
  TSharedBits& operator|=(std::uint32_t mask) {
    bits_.fetch_or(mask, std::memory_order_relaxed);
    return *this;
  }
  TSharedBits& operator&=(std::uint32_t mask) {
    bits_.fetch_and(mask, std::memory_order_relaxed);
    return *this;
  }
  // Sets or clears one bit.
  void Set(std::uint32_t bit, bool on) {
    if (bit >= 32) return;
    if (on) *this |= 1u << bit;
    else *this &= ~(1u << bit);
  }

 private:
  std::atomic<std::uint32_t> bits_;
};

}  // namespace utilkit
