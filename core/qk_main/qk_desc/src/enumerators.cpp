// The base properties and element enumerators, and the attribute word's
// type and kind sets.
#include "qk_desc/enumerators.h"

#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_net/value.h"
#include "rtbase/str.h"

namespace qk_desc {

namespace {

constexpr char kLineEnd[] = "\r\n";

constexpr DWORD EnumBit(unsigned n) { return DWORD(1) << n; }
constexpr bool EnumHas(std::uint64_t word, unsigned n) { return (word >> n) & 1; }

// Bits of a rule's attribute word that choose data elements, named by the
// kind bit each one moves.
constexpr unsigned kAttrInput = 15;
constexpr unsigned kAttrOutput = 16;
constexpr unsigned kAttrArray = 17;
constexpr unsigned kAttrArray2 = 18;
// Adds the constants to the second kind set without taking them from the first, unlike
// kAttrSystem2, which moves its kind.
constexpr unsigned kAttrConst2 = 19;
constexpr unsigned kAttrSystem2 = 20;
// The kind bit below the array bit, in the third kind set.
constexpr DWORD kKindBelowArray = qk_expr::dkArray >> 1;

}  // namespace

void CPropertiesEnumerator::Done() {}
DWORD CPropertiesEnumerator::GetEnumeratorPurpose() { return epNone; }
bool CPropertiesEnumerator::Undefined() { return false; }
// Keeps the option and ignores the pointer; no other base method here changes PreparedOption.
void CPropertiesEnumerator::Prepare(void*, DWORD option) { PreparedOption = option; }
void CPropertiesEnumerator::Rule(TSyntaxToken, DWORD, DWORD, const char*, DWORD, const char*, std::uint64_t,
                                 TExclusiveAttributes, DWORD, const char*, view::CView*) {}
void CPropertiesEnumerator::Finish() {}
void CPropertiesEnumerator::SetIndentation(DWORD) {}
DWORD CPropertiesEnumerator::GetIndentation() { return 0; }
void CPropertiesEnumerator::AddIndentation() {}
// The text helpers below all end in this call, so with this empty body their output is dropped.
void CPropertiesEnumerator::AddText(const char*, DWORD) {}

// Asks for the purpose anew on each call; either of the two inspector bits is enough.
bool CPropertiesEnumerator::ForInspector() { return GetEnumeratorPurpose() & (epInspector | epInspector2); }
bool CPropertiesEnumerator::ForGenerate() { return GetEnumeratorPurpose() & epGenerate; }
bool CPropertiesEnumerator::HumanReadable() { return GetEnumeratorPurpose() & epHumanText; }

void CPropertiesEnumerator::AddString(DWORD high, const char* text) { AddText(text, rtbase::StrLength(high, text)); }

// A null string adds nothing, so AddLineDString turns one into a line of just indentation and line
// end.
void CPropertiesEnumerator::AddDString(const vdstr::TDStringA* str) {
  if (str != nullptr) AddText(str->Chars(), str->length);
}

// The array's size counts its closing NUL: 3 - 1 passes the two characters CR and LF.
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

// Example: with bits 7 and 17 set, types holds the bit numbered vtCard32, kinds the four fixed
// kinds plus dkSystem, kinds2 nothing and kinds3 the kind below the array bit. What the caller's
// variables held before is overwritten.
void GetDataElementTypeAndKindFromAttr(std::uint64_t attributes, DWORD& types, DWORD& kinds, DWORD& kinds2,
                                       DWORD& kinds3) {
  // Attribute bit -> value type.
  static constexpr struct {
    unsigned bit;
    // A bit number, not a mask: EnumBit turns it into the bit of types.
    DWORD type;
  } kTypeBits[] = {{4, qk_def::vtBoolean}, {5, qk_def::vtCard8},  {6, qk_def::vtCard16},  {7, qk_def::vtCard32},
                   {8, qk_def::vtInt8},    {9, qk_def::vtInt16},  {10, qk_def::vtInt32},  {11, qk_def::vtReal},
                   {12, qk_def::vtLongReal}, {13, qk_def::vtString}, {14, qk_def::vtBuffer}};
  types = kinds = kinds2 = kinds3 = 0;
  for (const auto& t : kTypeBits)
    if (EnumHas(attributes, t.bit)) types |= EnumBit(t.type);
  kinds = qk_expr::dekConst | qk_expr::dekStatic | qk_expr::dekChannel | qk_expr::dekExpression;
  // The system kind lands in exactly one set: here with bit 20 clear, in kinds2 with it set.
  if (!EnumHas(attributes, kAttrSystem2)) kinds |= qk_expr::dkSystem;
  if (EnumHas(attributes, kAttrConst2)) kinds2 |= qk_expr::dekConst;
  if (EnumHas(attributes, kAttrSystem2)) kinds2 |= qk_expr::dkSystem;
  if (EnumHas(attributes, kAttrInput)) kinds3 |= qk_expr::dkInput;
  if (EnumHas(attributes, kAttrOutput)) kinds3 |= qk_expr::dkOutput;
  // Bit 17 clear gives dkArray whatever bit 18 says; bit 17 alone gives the kind below it; both
  // set give neither.
  const bool array = EnumHas(attributes, kAttrArray);
  const bool array2 = EnumHas(attributes, kAttrArray2);
  if (!array) kinds3 |= qk_expr::dkArray;
  if (array && !array2) kinds3 |= kKindBelowArray;
}

}  // namespace qk_desc
