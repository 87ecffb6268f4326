// Section reading the library's archiving instruments share: the word
// lists of their record structures ("= word, word ... ;"), the older
// file_structure form that also switches the archive's date and time
// columns, the archive descriptor's four sections, and the array of a
// template with its index range.
//
// Threads: the GUI thread, while a section is read. Errors: false with
// the message in the caller's buffer.
#pragma once

#include <functional>
#include <string_view>

#include "qk/types.h"
#include "qk_expr/element.h"
#include "qk_expr/reference.h"
#include "qk_odbc/descriptor.h"
#include "qk_vinst/instrument.h"

namespace vi_store {

using qk::DWORD;
using qk::INT;

// The position of a word in a ";" list (-1: none).
INT ListPosition(const char* list, std::string_view word);

// "= word, word ... ;": each word's position in the ";" list words (alias,
// when given, may rename a word first); position 0 (none) is skipped, a
// word given twice is refused ("Položka byla již definována"), a word
// after count stored ones too ("Očekáván ;"). given gets the positions in
// their order, n their number.
bool ReadWordList(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* words, DWORD count,
                  DWORD* given, DWORD& n, const std::function<std::string_view(std::string_view)>& alias = {});
// A record structure: the codes (cleared first) from ReadWordList; no code
// at all is refused with the message undefined.
bool ReadCodeList(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD* codes, DWORD count,
                  const char* words, const char* undefined,
                  const std::function<std::string_view(std::string_view)>& alias = {});
// file_structure: codes (cleared first) from a ";" list whose first three
// words are none, date and time (codeOf gives each word's code); at most
// maxWords words; at least one other than date and time, else "Struktura
// souboru nebyla dostatečně definována". The descriptor's date and time
// columns are switched off unless their word was given.
bool ReadFileStructure(qk_vinst::CInstrument& instrument, DWORD high, char* err, const char* words,
                       const DWORD* codeOf, DWORD maxWords, DWORD* codes, DWORD codeCount,
                       qk_odbc::CFileDescriptor& descriptor);
// The descriptor's sections file, date_item, time_item and odbc; handled:
// the word was one of them.
bool ReadDescriptorSection(qk_odbc::CFileDescriptor& descriptor, qk_vinst::CInstrument& instrument, DWORD high,
                           char* err, std::string_view word, bool& handled);
// "= array ;" of a template whose index range is first..last: the
// reference, the qualified name (nameHigh), and the checks: a whole array
// ("Očekáváno pole"), what refusal answers of it (a message, or null),
// and the range within the array's ("Pole nevyhovuje definovánému
// rozsahu indexů").
bool ReadArrayName(qk_vinst::CInstrument& instrument, DWORD high, char* err, DWORD access, INT first, INT last,
                   DWORD nameHigh, char* name, qk_expr::TDELongHandle& ref,
                   const std::function<const char*(const qk_expr::CDataElement& array)>& refusal);

}  // namespace vi_store
