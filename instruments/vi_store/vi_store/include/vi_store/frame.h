// The frame of vi_store, the archiving instruments library: its class
// names, texts, flags words and class table (answered through the exports
// of vi_frame/frame.h), the run-once initialiser of its frame module, and
// the small set operations every module of the library keeps its flag
// words with. Each class's module fills its maker in the table as it joins
// the library; a class whose module is not here yet answers its row and
// makes no instance.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vi_frame/frame.h"

namespace vi_store {

using qk::BOOL;
using qk::DWORD;

// Class names.
extern const char (&kwALARM)[6];
extern const char (&kwARCHIVER)[9];
extern const char (&kwJOURNAL)[8];
extern const char (&kwRECIPE)[7];
extern const char (&kwBACKUP)[7];

// The library's text and the class descriptions (CP1250).
extern const char (&_LibName)[10];
extern const char (&htALARM)[52];
extern const char (&htARCHIVER)[29];
extern const char (&htJOURNAL)[41];
extern const char (&htRECIPE)[16];
extern const char (&htBACKUP)[33];

// Class flags words.
inline constexpr DWORD kFlagsAlarm = 0x2000004;
inline constexpr DWORD kFlagsArchiver = 0x2000004;
inline constexpr DWORD kFlagsJournal = 0x2000004;
inline constexpr DWORD kFlagsRecipe = 0x3000004;
inline constexpr DWORD kFlagsBackup = 0x20C0004;

inline constexpr DWORD kClassCount = 5;
// Entries of the class table, in the order of GetInstrumentName.
inline constexpr DWORD ciAlarm = 0;
inline constexpr DWORD ciArchiver = 1;
inline constexpr DWORD ciJournal = 2;
inline constexpr DWORD ciRecipe = 3;
inline constexpr DWORD ciBackup = 4;

// Run once (vi_frame::FirstRun): the initialisers of the modules the
// library builds on, in their fixed order. The library runs it when it
// loads, before its icons are made, so later calls find it done.
void Init_();

// --- Set operations: a flag word as a set of bit numbers ------------------------------
inline constexpr DWORD kSetBits = 32;
inline constexpr DWORD kSetBits64 = 64;
inline constexpr DWORD kLowByteBits = 8;
// Whether bit (element mod 32) of the word is set.
inline constexpr BOOL SetHas32(DWORD element, DWORD set) { return (set >> (element % kSetBits)) & 1u; }
// Sets (clears) bit (element mod 32) in place; SetIncl32 gives the set.
inline DWORD SetIncl32(DWORD& set, DWORD element) { return set |= 1u << (element % kSetBits); }
inline void SetExcl32(DWORD& set, DWORD element) { set &= ~(1u << (element % kSetBits)); }
// One bit (0 to 63) of a pair of words, the low word first.
inline void SetIncl64(std::uint64_t& set, DWORD element) { set |= std::uint64_t{1} << (element % kSetBits64); }
inline void SetExcl64(std::uint64_t& set, DWORD element) { set &= ~(std::uint64_t{1} << (element % kSetBits64)); }
// Whether bit (element mod 32) of the word's low byte is set: elements 8
// to 31 (mod 32) are never in it.
inline constexpr BOOL SetHas8(DWORD element, DWORD set) {
  return element % kSetBits < kLowByteBits && ((set >> (element % kSetBits)) & 1u);
}

}  // namespace vi_store
