// The development environment's settings store: a registry scanner on the
// environment's settings key below HKEY_CURRENT_USER (settings kind 4) with
// one typed setter and getter per kind of value, each in the current
// section. Stored forms: texts REG_SZ; booleans 32-bit 0 or 1; integers,
// cardinals and bit sets 32-bit; 64-bit cardinals 16-byte rectangles (low
// half, high half, two zeros); reals the 8 bytes of the double; rectangles
// 16 bytes (x, y, width, height).
//
// Ownership: the caller owns the store and ends it with Done. Threads: one
// thread at a time. Errors: setters answer false when the registry refuses
// the write; a getter answers false and leaves its output unchanged when
// the key is missing or holds a value of another type or size.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/rect.h"
#include "utilkit/regscan.h"

namespace qk_tool {

using qk::DWORD;

// The settings kind of the development environment.
inline constexpr DWORD kIDESettingsKind = 4;
// Highest index of the buffer a text is read into.
inline constexpr DWORD kIDETextHigh = 259;

class CIDERegistryScanner : public vscan::CRegScannerA {
 public:
  // Opens the settings key, creating it when missing.
  bool Init();
  // Makes the section current, creating it when it does not exist.
  bool ISetSection(DWORD high, const char* section);

  bool ISetKeyStr(DWORD keyHigh, const char* key, DWORD high, const char* value);
  bool ISetKeyBool(DWORD keyHigh, const char* key, bool value);
  bool ISetKeyInt(DWORD keyHigh, const char* key, std::int32_t value);
  bool ISetKeyCard(DWORD keyHigh, const char* key, std::uint32_t value);
  bool ISetKeyCard64(DWORD keyHigh, const char* key, std::uint64_t value);
  bool ISetKeyBSet(DWORD keyHigh, const char* key, std::uint32_t value);
  bool ISetKeyReal(DWORD keyHigh, const char* key, double value);
  bool ISetKeyRect(DWORD keyHigh, const char* key, const vcom::CRect& value);
  // Stores whether the bit is in the set, as a boolean.
  bool ISetKeyBoolFromBitset(DWORD keyHigh, const char* key, DWORD bit, std::uint32_t set);

  // The text trimmed of blanks and tabs, cut at the caller's capacity.
  bool IGetKeyStr(DWORD keyHigh, const char* key, DWORD high, char* value);
  bool IGetKeyBool(DWORD keyHigh, const char* key, bool& value);
  bool IGetKeyInt(DWORD keyHigh, const char* key, std::int32_t& value);
  bool IGetKeyCard(DWORD keyHigh, const char* key, std::uint32_t& value);
  bool IGetKeyCard64(DWORD keyHigh, const char* key, std::uint64_t& value);
  bool IGetKeyBSet(DWORD keyHigh, const char* key, std::uint32_t& value);
  bool IGetKeyReal(DWORD keyHigh, const char* key, double& value);
  bool IGetKeyRect(DWORD keyHigh, const char* key, vcom::CRect& value);
  // Includes the bit in the set or excludes it by the stored boolean.
  bool IGetKeyBoolToBitset(DWORD keyHigh, const char* key, DWORD bit, std::uint32_t& set);
};

}  // namespace qk_tool
