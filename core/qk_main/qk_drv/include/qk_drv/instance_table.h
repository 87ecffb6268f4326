// The instance numbers of a driver library: the 32-bit numbers that
// MakeDriver gives the core and that every export takes back, mapped to the
// library's driver objects. The core keeps only the number, so a number
// that comes back unknown, or after its object ended, finds nothing and
// never a stale object.
//
// Numbers start at 1, are never 0 and are not given again after they are
// released (the counter skips numbers still in use when it wraps after
// 4294967295 numbers). Every export of a driver looks its object up here
// and does nothing, or answers FALSE, when the number finds none.
//
// Ownership: the table keeps pointers only; the driver library creates and
// destroys its objects (a driver releases the number before it destroys
// the object). Threads: every operation is safe between threads (one lock
// per table); an object found stays alive for as long as the library's own
// rules say (for the drivers of this system: the GUI thread destroys them).
// Errors: Add answers 0 when the object is null or no number is left.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>

#include "qk/types.h"

namespace qk_drv {

class CInstanceTable {
 public:
  CInstanceTable() = default;
  CInstanceTable(const CInstanceTable&) = delete;
  CInstanceTable& operator=(const CInstanceTable&) = delete;

  // Enters the object under a new number; 0 for a null object or a full table.
  qk::DWORD Add(void* object);
  // The object of a number; null for 0, an unknown or a released number.
  void* Find(qk::DWORD instance) const;
  // Takes the number out and gives its object; null when it finds none.
  void* Release(qk::DWORD instance);
  // The numbers in use.
  std::size_t Count() const;

 private:
  mutable std::mutex lock_;
  std::unordered_map<qk::DWORD, void*> objects_;
  qk::DWORD next_ = 1;
};

// The same table for one class of driver object.
template <class T>
class TInstanceTable {
 public:
  qk::DWORD Add(T* object) { return table_.Add(object); }
  T* Find(qk::DWORD instance) const { return static_cast<T*>(table_.Find(instance)); }
  T* Release(qk::DWORD instance) { return static_cast<T*>(table_.Release(instance)); }
  std::size_t Count() const { return table_.Count(); }

 private:
  CInstanceTable table_;
};

}  // namespace qk_drv
