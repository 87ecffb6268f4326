// The character sets of the property editors (qk_desc/charsets.h).
#include "qk_desc/charsets.h"

namespace qk_desc {

namespace {

constexpr int kCharsetCodes = 256;
constexpr char kRealNumberSigns[] = "+-.Ee";

constexpr TCharSet MakeCharsetAll() {
  TCharSet set;
  for (int c = 0; c < kCharsetCodes; ++c) set.Add(static_cast<unsigned char>(c));
  return set;
}

constexpr TCharSet MakeCharsetRealNumbers() {
  TCharSet set;
  for (char c = '0'; c <= '9'; ++c) set.Add(static_cast<unsigned char>(c));
  for (const char* p = kRealNumberSigns; *p; ++p) set.Add(static_cast<unsigned char>(*p));
  return set;
}

constexpr TCharSet MakeCharsetIntegerNumbers() {
  TCharSet set;
  for (char c = '0'; c <= '9'; ++c) set.Add(static_cast<unsigned char>(c));
  set.Add(static_cast<unsigned char>('-'));
  return set;
}

// The control characters among the separators: NUL, tab, line feed,
// carriage return and the end of file.
constexpr unsigned char kSeparatorControls[] = {0, 9, 10, 13, 26};
// The range runs from space to "~"; DEL and the codes from 128 up lie outside it and so are no
// separators.
constexpr unsigned char kFirstPrintable = ' ';
constexpr unsigned char kLastPrintable = 0x7E;
constexpr char kNameCharacters[] = "$@_`";

constexpr bool IsNameCharacter(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (const char* p = kNameCharacters; *p; ++p)
    if (static_cast<unsigned char>(*p) == c) return true;
  return false;
}

// Built by exclusion: a printable character joins unless it can be part of a name, so "." and "-"
// separate while "_" and "$" do not.
constexpr TCharSet MakeCharsetSeparatorsAndDelimiters() {
  TCharSet set;
  for (unsigned char c : kSeparatorControls) set.Add(c);
  for (int c = kFirstPrintable; c <= kLastPrintable; ++c)
    if (!IsNameCharacter(static_cast<unsigned char>(c))) set.Add(static_cast<unsigned char>(c));
  return set;
}

}  // namespace

const TCharSet chsIntegerNumbers = MakeCharsetIntegerNumbers();
const TCharSet chsSeparatorsAndDelimiters = MakeCharsetSeparatorsAndDelimiters();
const TCharSet chsAll = MakeCharsetAll();
const TCharSet chsRealNumbers = MakeCharsetRealNumbers();

TCharSet Without(const TCharSet& a, const TCharSet& b) {
  TCharSet out;
  // The counter is an int because an unsigned char never reaches 256: it would wrap from 255 to 0
  // and the loop would not end.
  for (int c = 0; c < kCharsetCodes; ++c) {
    const auto ch = static_cast<unsigned char>(c);
    if (a.Has(ch) && !b.Has(ch)) out.Add(ch);
  }
  return out;
}

// Starts at code 1, so the result holds no NUL and can go where a C string is expected. The
// characters come in code order: chsRealNumbers gives "+-.0123456789Ee".
std::string CharsOf(const TCharSet& set) {
  std::string out;
  for (int c = 1; c < kCharsetCodes; ++c)
    if (set.Has(static_cast<unsigned char>(c))) out.push_back(static_cast<char>(c));
  return out;
}

}  // namespace qk_desc
