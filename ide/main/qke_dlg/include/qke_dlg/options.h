// Option words and byte sets (namespace qke_dlg): the environment keeps
// most of its switches in 32-bit option words, member n being bit n; every
// operation takes n modulo 32. A byte set holds members 0 to 7 (the mouse
// button and key-state bytes of framework events); members 8 and above are
// never in it.
//
// Also here: the dialogs' design units and the run-once initialiser of
// the dialogs' module.
//
// Threads: any (pure functions); Init_ on the GUI thread.
#pragma once

#include <cstdint>

#include "views/vcore.h"

namespace qke_dlg {

inline constexpr std::uint32_t kWordBits = 32;
inline constexpr std::uint32_t kByteBits = 8;

constexpr std::uint32_t WordMask(std::uint32_t member) { return 1u << (member % kWordBits); }
constexpr bool WordTest(std::uint32_t member, std::uint32_t word) { return (word & WordMask(member)) != 0; }
constexpr void WordIncl(std::uint32_t& word, std::uint32_t member) { word |= WordMask(member); }
constexpr void WordExcl(std::uint32_t& word, std::uint32_t member) { word &= ~WordMask(member); }
constexpr bool ByteTest(std::uint32_t member, std::uint8_t byte) {
  return member < kByteBits && (byte & (1u << member)) != 0;
}

// Dialogs are laid out in design units of 1/96 inch: a rectangle so
// given, scaled to the display.
vcore::TRect DesignRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);

// Runs the initialisers of the modules the dialogs use once, in their
// order; a later call does nothing. InitCount: the calls so far.
void Init_();
int InitCount();

}  // namespace qke_dlg
