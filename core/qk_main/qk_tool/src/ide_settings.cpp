// The development environment's settings store.
#include "qk_tool/ide_settings.h"

#include <string>

#include "rtbase/str.h"
#include "views/vcore.h"
#include "w32/registry.h"

namespace qk_tool {

namespace {

// Reads and writes typed settings in a registry section under the current user, as a thin layer
// over the inherited Set and Get calls. Init opens the store and ISetSection picks the section
// that the key calls then use. The scalar and rectangle getters read into a local first and assign
// on success, so a caller can preset a default and ignore the result. Two kinds have no storage
// type of their own here: a 64-bit number travels as a rectangle, a bit set as a cardinal.
constexpr DWORD kBitsInSet = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool CIDERegistryScanner::Init() {
  // Length arguments in this file are the highest index, so path.size() points at the terminating
  // zero of path.c_str().
  const std::string path = vcore::GetRegistryIniPath(kIDESettingsKind);
  return Create(0, "", DWORD(path.size()), path.c_str(), w32::HKEY_CURRENT_USER);
}

bool CIDERegistryScanner::ISetSection(DWORD high, const char* section) {
  // Creation is tried only when selecting the section fails, so an existing section keeps its
  // keys.
  return SetSection(high, section) || CreateSection(high, section);
}

bool CIDERegistryScanner::ISetKeyStr(DWORD keyHigh, const char* key, DWORD high, const char* value) {
  return SetKeyStr(keyHigh, key, high, value);
}

bool CIDERegistryScanner::ISetKeyBool(DWORD keyHigh, const char* key, bool value) {
  return SetKeyBool(keyHigh, key, value);
}

bool CIDERegistryScanner::ISetKeyInt(DWORD keyHigh, const char* key, std::int32_t value) {
  return SetKeyInt(keyHigh, key, value);
}

bool CIDERegistryScanner::ISetKeyCard(DWORD keyHigh, const char* key, std::uint32_t value) {
  return SetKeyCard(keyHigh, key, value);
}

bool CIDERegistryScanner::ISetKeyCard64(DWORD keyHigh, const char* key, std::uint64_t value) {
  // The low half goes to x and the high half to y: 5000000000 is stored as x = 705032704, y = 1.
  // IGetKeyCard64 depends on this order.
  return SetKeyRect(keyHigh, key, std::int32_t(std::uint32_t(value)), std::int32_t(std::uint32_t(value >> 32)), 0, 0);
}

bool CIDERegistryScanner::ISetKeyBSet(DWORD keyHigh, const char* key, std::uint32_t value) {
  return SetKeyCard(keyHigh, key, value);
}

bool CIDERegistryScanner::ISetKeyReal(DWORD keyHigh, const char* key, double value) {
  return SetKeyReal(keyHigh, key, value);
}

bool CIDERegistryScanner::ISetKeyRect(DWORD keyHigh, const char* key, const vcom::CRect& value) {
  return SetKeyRect(keyHigh, key, value.x, value.y, value.width, value.height);
}

bool CIDERegistryScanner::ISetKeyBoolFromBitset(DWORD keyHigh, const char* key, DWORD bit, std::uint32_t set) {
  // A bit of 32 or more is written as false and never reaches the shift, which would be undefined
  // there. With set = 10, bit 3 gives true and bit 2 gives false.
  return SetKeyBool(keyHigh, key, bit < kBitsInSet && (set >> bit) & 1u);
}

bool CIDERegistryScanner::IGetKeyStr(DWORD keyHigh, const char* key, DWORD high, char* value) {
  char text[kIDETextHigh + 1] = {};
  if (value == nullptr || !GetKeyStr(keyHigh, key, kIDETextHigh, text)) return false;
  // Blanks are cut before the copy, so they take no room in a short caller buffer. "  ab " gives
  // start = 2, end = 4; a text of blanks alone ends with start == end and yields an empty string.
  DWORD end = rtbase::StrLength(kIDETextHigh, text);
  DWORD start = 0;
  while (start < end && IsBlank(text[start])) ++start;
  while (end > start && IsBlank(text[end - 1])) --end;
  const std::string trimmed(text + start, end - start);
  rtbase::StrAssign(high, value, DWORD(trimmed.size()), trimmed.c_str());
  return true;
}

bool CIDERegistryScanner::IGetKeyBool(DWORD keyHigh, const char* key, bool& value) {
  bool v = false;
  if (!GetKeyBool(keyHigh, key, v)) return false;
  value = v;
  return true;
}

bool CIDERegistryScanner::IGetKeyInt(DWORD keyHigh, const char* key, std::int32_t& value) {
  std::int32_t v = 0;
  if (!GetKeyInt(keyHigh, key, v)) return false;
  value = v;
  return true;
}

bool CIDERegistryScanner::IGetKeyCard(DWORD keyHigh, const char* key, std::uint32_t& value) {
  DWORD v = 0;
  if (!GetKeyCard(keyHigh, key, v)) return false;
  value = v;
  return true;
}

bool CIDERegistryScanner::IGetKeyCard64(DWORD keyHigh, const char* key, std::uint64_t& value) {
  vcom::CRect r;
  if (!GetKeyRect(keyHigh, key, r)) return false;
  // The low half is taken without sign.
  value = std::uint64_t(std::uint32_t(r.x)) | std::uint64_t(std::uint32_t(r.y)) << 32;
  return true;
}

bool CIDERegistryScanner::IGetKeyBSet(DWORD keyHigh, const char* key, std::uint32_t& value) {
  // Must read the same kind that ISetKeyBSet writes, a plain cardinal.
  return IGetKeyCard(keyHigh, key, value);
}

bool CIDERegistryScanner::IGetKeyReal(DWORD keyHigh, const char* key, double& value) {
  double v = 0;
  if (!GetKeyReal(keyHigh, key, v)) return false;
  value = v;
  return true;
}

bool CIDERegistryScanner::IGetKeyRect(DWORD keyHigh, const char* key, vcom::CRect& value) {
  vcom::CRect r;
  if (!GetKeyRect(keyHigh, key, r)) return false;
  value = r;
  return true;
}

bool CIDERegistryScanner::IGetKeyBoolToBitset(DWORD keyHigh, const char* key, DWORD bit, std::uint32_t& set) {
  bool v = false;
  // The range test comes first because the shifts below need bit < 32. On failure the set stays as
  // it was; otherwise one bit changes: set = 5 with bit 1 true becomes 7, with bit 0 false becomes
  // 4.
  if (bit >= kBitsInSet || !GetKeyBool(keyHigh, key, v)) return false;
  if (v)
    set |= 1u << bit;
  else
    set &= ~(1u << bit);
  return true;
}

}  // namespace qk_tool
