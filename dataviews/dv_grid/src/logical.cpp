// The words of logical values and their chunk "t004".
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/bfstream.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/texts.h"
#include "rtbase/case.h"
#include "rtbase/str.h"

namespace sw_dlg {

namespace {

// Keeps the words for true and false, matches typed text against them and stores them as a chunk.
// Formats below kLogicalCustom take their pair from fixed tables; the custom format uses the
// object's own words, kept as given for output and in capitals for matching.
constexpr std::uint32_t kWordHigh = 80;
constexpr std::uint32_t kLogicalChunkHead = 16;

void CopyWord(char (&dst)[kWordHigh + 1], const char* src) { rtbase::StrCopyCut(dst, src, kWordHigh); }

void UpperCopy(char (&dst)[81], const char* src) {
  CopyWord(dst, src);
  rtbase::StrUpper(kWordHigh, dst);
}

}  // namespace

CLogicalValue::CLogicalValue() { Init(); }

void CLogicalValue::Init() {
  format = 0;
  SetCustom("T", "F");
}

// The capitals are made from the stored, already cut words, so both forms cover the same
// characters.
void CLogicalValue::SetCustom(const char* t, const char* f) {
  CopyWord(trueText, t);
  CopyWord(falseText, f);
  UpperCopy(trueUpper, trueText);
  UpperCopy(falseUpper, falseText);
}

// Here high is the last index of text, so up to high + 1 characters count. On FALSE, value is left
// untouched.
bool CLogicalValue::IsLogicalItem(std::uint32_t high, const char* text, bool& value) const {
  char word[81] = {};
  for (std::uint32_t i = 0; text && i <= high && i < kWordHigh && text[i]; ++i) word[i] = text[i];
  rtbase::StrUpper(kWordHigh, word);
  const bool custom = format >= kLogicalCustom;
  const char* t = custom ? trueUpper : dv_grid_::CTLogical[format];
  const char* f = custom ? falseUpper : dv_grid_::CFLogical[format];
  if (std::strcmp(word, t) == 0) {
    value = true;
    return true;
  }
  if (std::strcmp(word, f) == 0) {
    value = false;
    return true;
  }
  return false;
}

// Here high is a count: out needs high + 1 bytes.
void CLogicalValue::GetLogicalString(bool value, std::uint32_t high, char* out) const {
  const bool custom = format >= kLogicalCustom;
  const char* w = custom ? (value ? trueText : falseText)
                         : (value ? dv_grid_::CTLogical[format] : dv_grid_::CFLogical[format]);
  std::uint32_t n = 0;
  for (; n < high && w[n]; ++n) out[n] = w[n];
  out[n] = 0;
}

std::uint32_t CLogicalValue::DocSize() const {
  return kLogicalChunkHead + static_cast<std::uint32_t>(std::strlen(trueText) + std::strlen(falseText));
}

bool CLogicalValue::SaveDoc(vstream::CStream& s) const {
  s.WrBin(4, gr_const::cLogicalId.data(), 4);
  // The end position is the chunk's start plus its size. Words "T" and "F" give 16 + 1 + 1 = 18,
  // so a chunk begun at 100 ends at 104 - 4 + 18 = 118.
  s.WrCard32(s.GetPos() - 4 + DocSize());
  s.WrCard32(format);
  if (s.IOresult() != 0) return false;
  s.WrStr(kWordHigh, trueText);
  s.WrLn();
  if (s.IOresult() != 0) return false;
  s.WrStr(kWordHigh, falseText);
  s.WrLn();
  return s.IOresult() == 0;
}

// Reading starts after the id. The members change once both words are read, so a failure leaves
// them as they were.
bool CLogicalValue::OpenDoc(CBMemoryStream& s, std::uint32_t version) {
  const std::uint32_t start = s.GetPos();
  const std::uint32_t end = s.RdCard32();
  const std::uint32_t f = s.RdCard32();
  if (s.IOresult() != 0 || end < start + 8 || end > s.Size() || f > kLogicalCustom) return false;
  char t[81], fa[81];
  s.RdStrT(kWordHigh, t, gr_const::WideTexts(version));
  if (s.IOresult() != 0) return false;
  s.RdStrT(kWordHigh, fa, gr_const::WideTexts(version));
  if (s.IOresult() != 0) return false;
  format = f;
  SetCustom(t, fa);
  s.Seek(end);
  return true;
}

}  // namespace sw_dlg
