// The process's global atom table: reference-counted names that compare
// without regard to case.
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "bus_internal.h"
#include "dde/dde.h"
#include "w32/codepage.h"

namespace w32 {
namespace {

// With Win32's MAXINTATOM of 0xC000, the atoms 0xC000 to 0xFFFF name strings, which makes 0x4000 =
// 16384 entries. Entry i belongs to atom MAXINTATOM + i, so atom 0xC005 is entry 5.
constexpr std::size_t kAtomCount = 0x10000 - MAXINTATOM;

struct AtomEntry {
  std::string name;  // as first added; empty: free
  UINT references = 0;
};

// An entry with references above zero has exactly one key in byKey that maps back to it. Both
// change together under the lock.
struct AtomTable {
  std::mutex lock;
  std::array<AtomEntry, kAtomCount> entries;
  std::unordered_map<std::string, ATOM> byKey;  // upper-cased name -> atom
  std::size_t nextFree = 0;                       // where the search for a free entry starts
};

AtomTable& Atoms() {
  static AtomTable* t = new AtomTable;  // lives to the end of the process
  return *t;
}

std::string Key(const char* name) {
  std::string key = name;
  for (char& c : key) c = ToUpper1250(c);
  return key;
}

bool ValidName(const char* name) {
  if (!name || !*name) return false;
  return std::strlen(name) <= kMaxAtomName;
}

// The caller must hold t.lock and keep it while using the result. Atoms below MAXINTATOM have no
// entry, and the check also keeps the subtraction from going below zero.
AtomEntry* FindEntryLocked(AtomTable& t, ATOM atom) {
  if (atom < MAXINTATOM) return nullptr;
  AtomEntry& e = t.entries[atom - MAXINTATOM];
  return e.references ? &e : nullptr;
}

}  // namespace

ATOM GlobalAddAtomA(const char* name) {
  if (!ValidName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  AtomTable& t = Atoms();
  const std::string key = Key(name);
  std::lock_guard<std::mutex> lock(t.lock);
  if (auto it = t.byKey.find(key); it != t.byKey.end()) {
    ++t.entries[it->second - MAXINTATOM].references;
    return it->second;
  }
  // The search resumes after the entry handed out last and wraps, so a freed atom value is not
  // reused at once: after entry 5 is taken, the next search starts at 6 even if 5 is free again.
  for (std::size_t n = 0; n < kAtomCount; ++n) {
    const std::size_t i = (t.nextFree + n) % kAtomCount;
    AtomEntry& e = t.entries[i];
    if (e.references) continue;
    e.name = name;
    e.references = 1;
    const ATOM atom = static_cast<ATOM>(MAXINTATOM + i);
    t.byKey.emplace(key, atom);
    t.nextFree = (i + 1) % kAtomCount;
    return atom;
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

ATOM GlobalFindAtomA(const char* name) {
  if (ValidName(name)) {
    AtomTable& t = Atoms();
    const std::string key = Key(name);
    std::lock_guard<std::mutex> lock(t.lock);
    if (auto it = t.byKey.find(key); it != t.byKey.end()) return it->second;
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  return 0;
}

UINT GlobalGetAtomNameA(ATOM atom, char* buffer, int size) {
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  AtomTable& t = Atoms();
  std::lock_guard<std::mutex> lock(t.lock);
  AtomEntry* e = FindEntryLocked(t, atom);
  if (!e) {
    buffer[0] = '\0';
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // A name too long for the buffer is cut: "Excel" with size 4 gives "Exc", a terminator and the
  // result 3.
  const std::size_t n = std::min(e->name.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, e->name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

namespace {

bool DeleteReference(ATOM atom) {
  AtomTable& t = Atoms();
  std::lock_guard<std::mutex> lock(t.lock);
  AtomEntry* e = FindEntryLocked(t, atom);
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  if (--e->references == 0) {
    // The key is rebuilt from the stored name, so the erase has to come before the name is
    // cleared.
    t.byKey.erase(Key(e->name.c_str()));
    e->name.clear();
  }
  return true;
}

}  // namespace

ATOM GlobalDeleteAtom(ATOM atom) {
  if (!DeleteReference(atom)) return atom;
  // DeleteReference has released the table lock by now, so the bus can take its own lock and write
  // to a socket. It is told of each successful deletion, not just the last, because a link stands
  // for one reference.
  ddebus::AtomDeleted(atom);
  return 0;
}

void ddebus::DeleteAtomQuietly(ATOM atom) { DeleteReference(atom); }

UINT GlobalAtomReferences(ATOM atom) {
  AtomTable& t = Atoms();
  std::lock_guard<std::mutex> lock(t.lock);
  AtomEntry* e = FindEntryLocked(t, atom);
  return e ? e->references : 0;
}

}  // namespace w32
