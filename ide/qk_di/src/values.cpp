// Value texts, long names, literal and access-level corrections, the
// registry key of the data inspectors and the section operations.
#include "qk_di/values.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/idtree.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vcore.h"

namespace qk_dicom {

namespace {

// The framework's settings key of the application's settings.
constexpr std::uint32_t kApplicationSettingsKey = 4;
// Begins with a backslash because GetRegistryPath appends it directly to the application's
// settings path.
constexpr char kInspectorsKey[] = "\\data inspectors";
// The longest text CorrectStringLiteral builds.
constexpr std::size_t kLiteralLimit = 2048;
constexpr std::int32_t kTimeDigits = 15;
// Three decimal places of a second correspond to one millisecond, the unit in which times are
// stored.
constexpr std::int32_t kTimeoutPlaces = 3;
constexpr double kMsPerSecond = 1000.0;

void Assign(const std::string& text, DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
}

// Reads up to the terminator or the limit given by high. Null becomes an empty string, so callers
// need no check of their own.
std::string Text(DWORD high, const char* text) {
  return text != nullptr ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

// The members of the separator set other than code 0, which it holds too.
constexpr char kSeparatorMembers[] = "\t\n\r\x1a #&()*+,-./:;<=>[\\]^{|}~";

// One bit per character code: byte code / 8, bit code % 8. Tab, code 9, sets bit 1 of byte 1. Code
// 0 is set separately because the loop stops at the terminator. The cast to BYTE keeps the index
// from going negative where char is signed.
constexpr std::array<qk::BYTE, kCharSetBytes> SeparatorSet() {
  std::array<qk::BYTE, kCharSetBytes> set{};
  set[0] = 1;  // code 0
  for (const char* c = kSeparatorMembers; *c != 0; ++c) set[qk::BYTE(*c) / 8] |= qk::BYTE(1u << (qk::BYTE(*c) % 8));
  return set;
}

// A text as milliseconds: the number of seconds times 1000, truncated
// toward zero. FALSE for a text that is not a number and for one whose
// milliseconds lie outside 0 .. kLargestTime (or are not finite).
bool SecondsToMs(DWORD high, const char* text, DWORD& ms) {
  bool ok = false;
  const double seconds = rtbase::StrToReal(high, text, ok);
  if (!ok) return false;
  // "1.5" gives 1500, and "0.0004" gives 0.4, which becomes 0.
  const double t = std::trunc(seconds * kMsPerSecond);
  // Written as a negated range so that NaN, which fails both comparisons, is rejected too. The
  // test must precede the cast, since converting an out-of-range double to an integer is
  // undefined.
  if (!(t >= 0.0 && t <= double(kLargestTime))) return false;
  ms = DWORD(t);
  return true;
}

// The special time of a text (kInfiniteTime, kUndefinedTime); FALSE for
// any other text.
bool SpecialTime(DWORD high, const char* text, DWORD& ms) {
  // The words must match exactly, in code page 1250; a stray blank makes the text an ordinary one.
  const std::string t = Text(high, text);
  if (t == "nekonečný"_cz) ms = kInfiniteTime;
  else if (t == "nedefinován"_cz) ms = kUndefinedTime;
  else return false;
  return true;
}

// Leaves the buffer untouched when it returns false, so the caller can go on to write the number.
bool SpecialText(DWORD ms, DWORD high, char* buffer) {
  if (ms == kInfiniteTime) Assign("nekonečný"_cz, high, buffer);
  else if (ms == kUndefinedTime) Assign("nedefinován"_cz, high, buffer);
  else return false;
  return true;
}

}  // namespace

// Indexed by the boolean value: 0 is no, 1 is yes.
const char arrNoYes[2][32] = {"ne", "ano"};

const std::array<qk::BYTE, kCharSetBytes> cSeparatorsAndDelimiters = SeparatorSet();

// Lists the set's characters in ascending code order. Code 0 is left out, as it would end the text
// for readers of C strings.
std::string SeparatorChars() {
  std::string out;
  for (unsigned c = 1; c < 256; ++c)
    if ((cSeparatorsAndDelimiters[c / 8] >> (c % 8)) & 1u) out += char(c);
  return out;
}

TStr259_ GetRegistryPath(DWORD high, const char* subKey) {
  TStr259_ path{};
  vcore::GetRegistryIniPath(kApplicationSettingsKey, kRegistryPathHigh, path.Text);
  rtbase::StrAppend(kRegistryPathHigh, path.Text, DWORD(sizeof kInspectorsKey - 1), kInspectorsKey);
  const std::string sub = Text(high, subKey);
  // Without a subkey the path ends at the inspectors' key, with no trailing backslash.
  if (!sub.empty()) {
    rtbase::StrAppend(kRegistryPathHigh, path.Text, 1, "\\");
    rtbase::StrAppend(kRegistryPathHigh, path.Text, DWORD(sub.size()), sub.c_str());
  }
  return path;
}

// A null element or one without an identifier gives an empty string, so callers can test for
// "unnamed" with a single empty() check.
std::string IdentifierName(qk_expr::CIdTreeElem* e) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (e != nullptr) e->GetIdAddress(chars, length);
  return chars != nullptr ? std::string(chars, length) : std::string();
}

// Section "S" and name "a" give "S.a". For a null or unnamed section the dot is dropped and the
// name stands alone.
void CreateDataElemLongName2(qk_expr::CIdSection* section, DWORD nameHigh, const char* name, DWORD high,
                             char* buffer) {
  std::string out;
  if (section != nullptr) out = section->GetId2().Text;
  if (!out.empty()) out += '.';
  out += Text(nameHigh, name);
  Assign(out, high, buffer);
}

void CreateDataElemLongName(qk_expr::CIdSection* section, qk_expr::CDataElement* element, DWORD high,
                            char* buffer) {
  const qk_expr::TStr63_ name = element != nullptr ? element->GetId2() : qk_expr::TStr63_{};
  CreateDataElemLongName2(section, DWORD(sizeof name.Text - 1), name.Text, high, buffer);
}

// Accepts text with or without its outer quotes and writes it back quoted, with inner apostrophes
// doubled: it's becomes 'it''s'. Running it on that result gives the same text again.
void CorrectStringLiteral(DWORD high, char* text) {
  std::string t = Text(high, text);
  if (!t.empty() && t.front() == '\'') t.erase(0, 1);
  if (!t.empty() && t.back() == '\'') t.pop_back();
  std::string out;
  for (std::size_t i = 0; i < t.size() && out.size() < kLiteralLimit; ++i) {
    out += t[i];
    if (t[i] != '\'') continue;
    out += '\'';
    // An apostrophe that is already doubled is taken as one pair; without this skip it would
    // become four.
    if (i + 1 < t.size() && t[i + 1] == '\'') ++i;
  }
  // Doubling at length 2047 brings the text to 2049, one over the limit.
  if (out.size() > kLiteralLimit) out.resize(kLiteralLimit);
  Assign("'" + out + "'", high, text);
}

// Trims blanks and tabs, then adds whichever bracket is missing: " 1,2 " becomes "[1,2]" and an
// empty text "[]".
void CorrectAccessLevel(DWORD high, char* text) {
  std::string t = Text(high, text);
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!t.empty() && blank(t.front())) t.erase(0, 1);
  while (!t.empty() && blank(t.back())) t.pop_back();
  if (t.empty() || t.front() != '[') t.insert(0, 1, '[');
  if (t.size() < 2 || t.back() != ']') t += ']';
  Assign(t, high, text);
}

void BooleanToString(bool value, DWORD high, char* buffer) { Assign(arrNoYes[value ? 1 : 0], high, buffer); }

// Anything other than the exact word for yes counts as false, including empty or null text.
bool StringToBoolean(DWORD high, const char* text) { return Text(high, text) == arrNoYes[1]; }

// The special values are tested first; otherwise they would be divided by 1000 and shown as
// ordinary seconds. 1500 is converted as 1.5.
void TimeToString(DWORD ms, DWORD high, char* buffer) {
  if (SpecialText(ms, high, buffer)) return;
  bool ok = false;
  rtbase::LngRealToStr(kTimeDigits, false, double(ms) / kMsPerSecond, high, buffer, ok);
}

void TimeoutToString(DWORD ms, DWORD high, char* buffer) {
  if (SpecialText(ms, high, buffer)) return;
  bool ok = false;
  rtbase::FixLngRealToStr(kTimeoutPlaces, double(ms) / kMsPerSecond, high, buffer, ok);
}

// Text that is neither a special word nor a time in range gives 0, which cannot be told apart from
// an entered zero.
DWORD StringToTime(DWORD high, const char* text) {
  DWORD ms = 0;
  if (SpecialTime(high, text, ms) || SecondsToMs(high, text, ms)) return ms;
  return 0;
}

// Differs from StringToTime in its fallback: unusable text becomes the undefined time instead of
// 0.
DWORD StringToTimeout(DWORD high, const char* text) {
  DWORD ms = 0;
  if (SpecialTime(high, text, ms) || SecondsToMs(high, text, ms)) return ms;
  return kUndefinedTime;
}

// One referenced element is enough to end the search. An empty or null section counts as unused.
bool IsDataElementsInSectionUsed(qk_comp::CCompiler*, qk_expr::CIdSection* section) {
  if (section == nullptr) return false;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section->GetFirst(e); more; more = section->GetNext(e))
    if (e != nullptr && (e->StateFlags & qk_expr::sfReferenced) != 0) return true;
  return false;
}

// Done has to run while the memory is still valid; the block then goes back to rtbase storage
// without a delete. The caller's pointer must not be used afterwards.
void DisposeElement(qk_expr::CDataElement* element) {
  if (element == nullptr) return;
  element->Done();
  void* block = element;
  rtbase::StorageFree(block);
}

void DeleteElementsInSection(qk_comp::CCompiler* compiler, qk_expr::CIdSection* section) {
  if (compiler == nullptr || section == nullptr) return;
  // The handles first: deleting an element takes it out of the section.
  std::vector<DWORD> handles;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section->GetFirst(e); more; more = section->GetNext(e))
    if (e != nullptr) handles.push_back(e->Handle);
  // The deletions go through GlobalTree by handle, after the walk over the section has finished.
  for (DWORD h : handles) compiler->GlobalTree.DeleteHandle(h);
}

}  // namespace qk_dicom
