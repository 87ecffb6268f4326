// Builds a version block in the Win32 layout (the data of a version
// resource) for the tests and the test libraries: the root with an empty
// fixed part, one string table with its strings, and the translation pair.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace w32test {

using TBlock = std::vector<unsigned char>;

inline void PutWord(TBlock& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<unsigned char>(v & 0xFF);
  b[at + 1] = static_cast<unsigned char>(v >> 8);
}

inline void Pad4(TBlock& b) {
  while (b.size() % 4 != 0) b.push_back(0);
}

// One node: header, key, value (valueUnits: the stored value length,
// characters for text, bytes for binary), then the children.
inline TBlock VersionNode(const std::u16string& key, const TBlock& value, std::uint16_t valueUnits, bool text,
                          const std::vector<TBlock>& children = {}) {
  TBlock b(6, 0);
  for (char16_t c : key) b.push_back(static_cast<unsigned char>(c & 0xFF)), b.push_back(static_cast<unsigned char>(c >> 8));
  b.push_back(0), b.push_back(0);
  Pad4(b);
  b.insert(b.end(), value.begin(), value.end());
  for (const TBlock& child : children) {
    Pad4(b);
    b.insert(b.end(), child.begin(), child.end());
  }
  PutWord(b, 0, static_cast<std::uint16_t>(b.size()));
  PutWord(b, 2, valueUnits);
  PutWord(b, 4, text ? 1 : 0);
  return b;
}

inline TBlock TextValue(const std::u16string& s) {
  TBlock v;
  for (char16_t c : s) v.push_back(static_cast<unsigned char>(c & 0xFF)), v.push_back(static_cast<unsigned char>(c >> 8));
  v.push_back(0), v.push_back(0);
  return v;
}

// A block with the translation (language, code page) and the strings of
// that translation's table.
inline TBlock MakeVersionBlock(std::uint16_t language, std::uint16_t codePage,
                               const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
  static const char kHex[] = "0123456789ABCDEF";
  std::u16string table;
  for (int shift = 12; shift >= 0; shift -= 4) table += char16_t(kHex[(language >> shift) & 0xF]);
  for (int shift = 12; shift >= 0; shift -= 4) table += char16_t(kHex[(codePage >> shift) & 0xF]);
  std::vector<TBlock> entries;
  for (const auto& [name, value] : strings)
    entries.push_back(VersionNode(name, TextValue(value), static_cast<std::uint16_t>(value.size() + 1), true));
  const TBlock stringTable = VersionNode(table, {}, 0, true, entries);
  const TBlock stringInfo = VersionNode(u"StringFileInfo", {}, 0, true, {stringTable});
  const TBlock pair = {static_cast<unsigned char>(language & 0xFF), static_cast<unsigned char>(language >> 8),
                       static_cast<unsigned char>(codePage & 0xFF), static_cast<unsigned char>(codePage >> 8)};
  const TBlock translation = VersionNode(u"Translation", pair, 4, false);
  const TBlock varInfo = VersionNode(u"VarFileInfo", {}, 0, true, {translation});
  const TBlock fixed(52, 0);  // the fixed part, not read by the system
  return VersionNode(u"VS_VERSION_INFO", fixed, 52, false, {stringInfo, varInfo});
}

}  // namespace w32test
