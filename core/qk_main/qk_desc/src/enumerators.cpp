// The base properties and element enumerators, and the attribute word's
// type and kind sets.
#include "qk_desc/enumerators.h"

#include "rtbase/str.h"

namespace qk_desc {

namespace {

constexpr char kLineEnd[] = "\r\n";

constexpr DWORD EnumBit(unsigned n) { return DWORD(1) << n; }
constexpr bool EnumHas(std::uint64_t word, unsigned n) { return (word >> n) & 1; }

}  // namespace

void CPropertiesEnumerator::Done() {}
DWORD CPropertiesEnumerator::GetEnumeratorPurpose() { return epNone; }
bool CPropertiesEnumerator::Undefined() { return false; }
void CPropertiesEnumerator::Prepare(void*, DWORD option) { PreparedOption = option; }
void CPropertiesEnumerator::Rule(TSyntaxToken, DWORD, DWORD, const char*, DWORD, const char*, std::uint64_t,
                                 TExclusiveAttributes, DWORD, const char*, view::CView*) {}
void CPropertiesEnumerator::Finish() {}
void CPropertiesEnumerator::SetIndentation(DWORD) {}
DWORD CPropertiesEnumerator::GetIndentation() { return 0; }
void CPropertiesEnumerator::AddIndentation() {}
void CPropertiesEnumerator::AddText(const char*, DWORD) {}

bool CPropertiesEnumerator::ForInspector() { return GetEnumeratorPurpose() & (epInspector | epInspector2); }
bool CPropertiesEnumerator::ForGenerate() { return GetEnumeratorPurpose() & epGenerate; }
bool CPropertiesEnumerator::HumanReadable() { return GetEnumeratorPurpose() & epHumanText; }

void CPropertiesEnumerator::AddString(DWORD high, const char* text) { AddText(text, rtbase::StrLength(high, text)); }

void CPropertiesEnumerator::AddDString(const vdstr::TDStringA* str) {
  if (str != nullptr) AddText(str->Chars(), str->length);
}

void CPropertiesEnumerator::AddEOL() { AddText(kLineEnd, sizeof kLineEnd - 1); }

void CPropertiesEnumerator::AddLine(DWORD high, const char* text) {
  AddIndentation();
  AddString(high, text);
  AddEOL();
}

void CPropertiesEnumerator::AddLineDString(const vdstr::TDStringA* str) {
  AddIndentation();
  AddDString(str);
  AddEOL();
}

void CElementEnumerator::Done() {}
void CElementEnumerator::Prepare(DWORD) {}
void CElementEnumerator::Attribute(DWORD, DWORD, const char*, const char*, const char*, DWORD, TSyntaxToken,
                                   std::uint64_t, TExclusiveAttributes, const char*) {}
DWORD CElementEnumerator::Finish(DWORD) { return 0; }

void GetDataElementTypeAndKindFromAttr(std::uint64_t attributes, DWORD& types, DWORD& kinds, DWORD& kinds2,
                                       DWORD& kinds3) {
  // Attribute bit -> value type.
  static constexpr struct {
    unsigned bit;
    unsigned type;
  } kTypeBits[] = {{4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}, {11, 9}, {12, 10}, {13, 14}, {14, 12}};
  types = kinds = kinds2 = kinds3 = 0;
  for (const auto& t : kTypeBits)
    if (EnumHas(attributes, t.bit)) types |= EnumBit(t.type);
  kinds = EnumBit(8) | EnumBit(9) | EnumBit(10) | EnumBit(11);
  if (!EnumHas(attributes, 20)) kinds |= EnumBit(25);
  if (EnumHas(attributes, 19)) kinds2 |= EnumBit(8);
  if (EnumHas(attributes, 20)) kinds2 |= EnumBit(25);
  if (EnumHas(attributes, 15)) kinds3 |= EnumBit(17);
  if (EnumHas(attributes, 16)) kinds3 |= EnumBit(18);
  if (!EnumHas(attributes, 17)) kinds3 |= EnumBit(16);
  if (EnumHas(attributes, 17) && !EnumHas(attributes, 18)) kinds3 |= EnumBit(15);
}

}  // namespace qk_desc
