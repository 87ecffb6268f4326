// The section reading the library's instruments share (vi_store/reading.h).
#include "vi_store/reading.h"

#include <algorithm>
#include <cstring>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "qk_odbc_/texts.h"
#include "vi_frame/reading.h"

using namespace qk::literals;

namespace vi_store {

namespace {

using vi_frame::Refuse;
using vi_frame::TextHigh;

QK_RECORD(_ItemDefinedTwice, "Položka byla již definována");
QK_RECORD(_FileStructureUndefined, "Struktura souboru nebyla dostatečně definována");
QK_RECORD(_ArrayExpected, "Očekáváno pole");
QK_RECORD(_RangeMismatch, "Pole nevyhovuje definovánému rozsahu indexů");

// The positions of date and time in a file_structure list.
constexpr DWORD kDateWord = 1, kTimeWord = 2;

}  // namespace

// Entries are compared whole and case-sensitively, and counted from 0. In "a;b;c" the word "b"
// gives 1 and "d" gives -1, while "da" does not match an entry "date".
INT ListPosition(const char* list, std::string_view word) {
  INT i = 0;
  for (const char* p = list;; ++i) {
    const char* end = std::strchr(p, ';');
    const std::string_view w(p, end != nullptr ? std::size_t(end - p) : std::strlen(p));
    if (w == word) return i;
    if (end == nullptr) return -1;
    p = end + 1;
  }
}

// Reads an equals sign and a comma-separated list up to the semicolon, storing the position of
// each word in given. The word at position 0 is accepted but not stored, so it adds nothing to n.
bool ReadWordList(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* words, DWORD count,
                  DWORD* given, DWORD& n, const std::function<std::string_view(std::string_view)>& alias) {
  n = 0;
  if (!instrument.ReadEqu(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!instrument.ReadToken(high, err, t, true)) return false;
    // This check keeps the write to given inside its count entries. With count 2, the list "a, b,
    // c;" is refused at the third word, where a semicolon had to come.
    if (n >= count) return Refuse(high, err, TextHigh(qk_err_::_Expected_semicolon), qk_err_::_Expected_semicolon);
    if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
    char word[vi_frame::kWordHigh + 1] = "";
    if (!instrument.ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
    // The alias may map a word to another spelling before the lookup. The view it returns has to
    // stay valid until ListPosition has run.
    const std::string_view w = alias ? alias(word) : std::string_view(word);
    const INT position = ListPosition(words, w);
    if (position < 0) return vi_frame::RefuseUnknownKeyword(high, err);
    if (position > 0) {
      // Only stored positions are compared, so the word at position 0 may be repeated while others
      // may not.
      if (std::find(given, given + n, DWORD(position)) != given + n)
        return Refuse(high, err, TextHigh(_ItemDefinedTwice), _ItemDefinedTwice);
      given[n++] = DWORD(position);
    }
    if (!instrument.ReadToken(high, err, t, false)) return false;
    // The semicolon is the only successful way out. After a comma the loop demands another
    // identifier, so a trailing comma is refused.
    if (t.Kind == vtape::tkSemicolon) return true;
    if (t.Kind != vtape::tkComma)
      return Refuse(high, err, TextHigh(qk_err_::_Expected_comma_or_semicolon), qk_err_::_Expected_comma_or_semicolon);
  }
}

bool ReadCodeList(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD* codes, DWORD count,
                  const char* words, const char* undefined,
                  const std::function<std::string_view(std::string_view)>& alias) {
  // Clearing the whole array leaves zeros after the last code given, which marks the unused tail.
  std::fill(codes, codes + count, DWORD(0));
  DWORD n = 0;
  if (!ReadWordList(instrument, high, err, words, count, codes, n, alias)) return false;
  // A list holding nothing but the word at position 0 is well formed yet leaves n at 0, and is
  // refused with the caller's own text.
  return n > 0 || Refuse(high, err, TextHigh(undefined), undefined);
}

bool ReadFileStructure(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* words,
                       const DWORD* codeOf, DWORD maxWords, DWORD* codes, DWORD codeCount,
                       qk_odbc::CFileDescriptor& descriptor) {
  std::fill(codes, codes + codeCount, DWORD(0));
  constexpr DWORD kMostWords = 16;
  DWORD given[kMostWords] = {};
  DWORD n = 0;
  // The smaller of the two limits applies, so the local array of 16 cannot overrun even when
  // maxWords is larger.
  if (!ReadWordList(instrument, high, err, words, std::min(maxWords, kMostWords), given, n)) return false;
  // At least one word besides date and time is required. The test is also true for an empty range,
  // so a list that stored nothing is refused here as well, before the descriptor is touched.
  if (std::all_of(given, given + n, [](DWORD w) { return w == kDateWord || w == kTimeWord; }))
    return Refuse(high, err, TextHigh(_FileStructureUndefined), _FileStructureUndefined);
  // Both items start disabled and are enabled again only if the list names them, so an earlier
  // setting does not survive.
  descriptor.DateItem.Disable = 1;
  descriptor.TimeItem.Disable = 1;
  // The slot advances separately from i because date and time take no code. Positions 1, 3, 2, 4
  // enable both items and give codes[0] = codeOf[3] and codes[1] = codeOf[4]. The table codeOf is
  // indexed by list position, so it needs an entry for each word.
  DWORD slot = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (given[i] == kDateWord) descriptor.DateItem.Disable = 0;
    else if (given[i] == kTimeWord) descriptor.TimeItem.Disable = 0;
    else if (slot < codeCount) codes[slot++] = codeOf[given[i]];
  }
  return true;
}

// The caller must look at handled as well as the result: true with handled false means the word
// names none of these sections and is still to be dealt with. A section that fails to read returns
// false with handled true.
bool ReadDescriptorSection(qk_odbc::CFileDescriptor& descriptor, qk_vinst::CInstrument& instrument, DWORD high,
                           char* err, std::string_view word, bool& handled) {
  handled = true;
  if (word == qk_odbc_::kwFILE) return descriptor.ReadFileSection(&instrument, high, err);
  if (word == qk_odbc_::kwDATE_ITEM) return descriptor.ReadDateSection(&instrument, high, err);
  if (word == qk_odbc_::kwTIME_ITEM) return descriptor.ReadTimeSection(&instrument, high, err);
  if (word == qk_odbc_::kwODBC) return descriptor.ReadODBCSection(&instrument, high, err);
  handled = false;
  return true;
}

bool ReadArrayName(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD access, INT first, INT last,
                   DWORD nameHigh, char* name, qk_expr::TDELongHandle& ref,
                   const std::function<const char*(const qk_expr::CDataElement& array)>& refusal) {
  char word[vi_frame::kWordHigh + 1] = "";
  DWORD type = 0;
  if (!instrument.ReadEqu(high, err) || !instrument.ReadIdentifier(high, err, vi_frame::kWordHigh, word) ||
      !instrument.ReadDataElementName(high, err, vi_frame::kWordHigh, word, access, ref, type))
    return false;
  qk_expr::CDataElement* e = qk_expr::GetDEElem(ref);
  if (e == nullptr || !(e->Kind & qk_expr::dkArray)) return Refuse(high, err, TextHigh(_ArrayExpected), _ArrayExpected);
  // The optional callback returns null to accept the array or the text of the refusal to reject
  // it.
  if (const char* refused = refusal ? refusal(*e) : nullptr) return Refuse(high, err, TextHigh(refused), refused);
  // The range is preset to the requested indexes and then replaced by the array's own. For an
  // array of 0 to 9, a request for 1 to 10 fails because 10 is above the top.
  INT low = first, top = last;
  e->GetArrayRange(low, top);
  if (first < low || last > top) return Refuse(high, err, TextHigh(_RangeMismatch), _RangeMismatch);
  // The name is written after the checks have passed, but a missing semicolon can still make the
  // result false with name already filled.
  e->GetLongName(nameHigh, name, false);
  return instrument.ReadSemicolon(high, err);
}

}  // namespace vi_store
