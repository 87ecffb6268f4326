// The small readers the viewers' source blocks stand on: entries of the
// form keyword = value ; (the keyword already read), one data-element
// reference, one entry block of a data group, the closing keyword of a
// block and the keyword tables with their converters both ways.
//
// Every reader takes the instrument whose section is compiled (its token
// and value readers) and the error buffer as highest index and text, and
// answers TRUE when it read. The keyword = value ; readers stop at the
// first fault with the base reader's text in the buffer and consume
// nothing more; ReadEquElementRef recovers by itself (the fault becomes a
// compile error, reading goes on after the next ";").
//
// Ownership: none; the entry block appends its entry to the list given.
// Threads: GUI thread (the compile). Errors: as above.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "vchart/groups.h"

namespace qk_def {
struct TValue;
}
namespace vdstr {
struct TDStringA;
}
namespace qk_vinst {
class CInstrument;
}

namespace vi_dlg {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The constant element of a literal value.
inline constexpr DWORD kNoConstant = 0xFFFFFFFFu;
// Access of the data element a viewer entry names.
inline constexpr DWORD kElementAccess = 8;

bool ReadEquInteger(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, INT& value,
                    DWORD& constElem);
bool ReadEquCardinal(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD& value,
                     DWORD& constElem);
bool ReadEquReal(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, double& value,
                 DWORD& constElem);
bool ReadEquString(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD textHigh,
                   char* text, DWORD& constElem);
bool ReadEquIdentifier(qk_vinst::CInstrument* in, DWORD errHigh, char* err, DWORD nameHigh, char* name);
bool ReadEquBoolean(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, BYTE& flag,
                    DWORD& constElem);

// Consumes the next token when it is of the kind; else msg into the
// buffer and nothing consumed (FALSE also when the peek fails).
bool ExpectToken(qk_vinst::CInstrument* in, DWORD errHigh, char* err, DWORD kind, DWORD msgHigh, const char* msg);

// The value of a data_element entry: "=", an element (with "[" index "]"
// for an array), a string literal or nothing, then ";". The name is the
// element's written name; index 0 for a scalar.
bool ReadEquElementRef(qk_vinst::CInstrument* in, DWORD errHigh, char* err, bool constAllowed, DWORD nameHigh,
                       char* name, INT& index, DWORD& constElem);

// One item (or data_element_list) sub-block of a data group up to its
// closing keyword: a new entry appended to the list when it names an
// element, else dropped.
bool ReadItemBlock(qk_vinst::CInstrument* in, DWORD endHigh, const char* endKeyword, vchart::CGroupItemList& list,
                   DWORD errHigh, char* err);

// out := "end_" + name, cut at out's capacity.
void MakeEndKeyword(DWORD nameHigh, const char* name, DWORD outHigh, char* out);

// Keyword tables (exact, case-sensitive words).
bool TextToChartType(DWORD high, const char* word, INT& type);       // -1, FALSE for other words
bool ChartTypeToText(DWORD type, DWORD high, char* word);            // "line", FALSE beyond 3
bool TextToLineStyle(DWORD high, const char* word, DWORD& style);    // 0, FALSE for other words
bool LineStyleToText(DWORD style, DWORD high, char* word);           // "full", FALSE beyond 4
bool TextToUserRights(DWORD high, const char* word, DWORD& rights);  // 0, FALSE for other words
bool TextToZooming(DWORD high, const char* word, DWORD& zooming);    // 1 for other words
bool TextToIntervalType(DWORD high, const char* word, DWORD& type);  // 0 for other words
bool TextToTimeZone(DWORD high, const char* word, DWORD& zone);      // 0 for other words

// The time-zone mode of a procedure argument: a text (trimmed, lower
// case) is 0 for "locale" and 1 otherwise (0 for a text value without its
// buffer); any other value is 1 when its number is not 0.
DWORD ValueToTimeZone(const qk_def::TValue& value);

// The word of a number in a ";"-separated list, and the number of a word
// (-1 when absent); the converters above and the section's tables share them.
bool ListWord(const char* names, DWORD number, DWORD high, char* word);
INT ListIndex(const char* names, DWORD high, const char* word);

// The cell kinds of a history sample's text in a viewer's table.
inline constexpr DWORD kSampleNumber = 1;
inline constexpr DWORD kSampleBoolean = 2;
inline constexpr DWORD kSampleString = 3;
inline constexpr DWORD kSampleTextHigh = 255;
// The text of one history sample's value: a number by the series' picture
// mask when it is not empty, else by the display format of the series'
// element when it has one, else in fixed point with the decimals (kind 1);
// a boolean "TRUE" or "FALSE" (kind 2); a string its text (kind 3). Any
// other type leaves the cell unfilled (filled 0). text: kSampleTextHigh + 1.
// displayFormat is the element's own variable (null for none): formatting
// may grow its block to end it with a NUL.
void FormatSampleCell(DWORD maskHigh, const char* mask, vdstr::TDStringA*& displayFormat, const qk_def::TValue& value,
                      INT decimals, std::uint8_t& filled, DWORD& kind, char* text);

// Frees the object and empties the variable when flag is TRUE; answers
// flag (the failure paths of the entry reader).
template <class T>
bool DisposeIf(T*& object, bool flag) {
  if (flag) {
    delete object;
    object = nullptr;
  }
  return flag;
}

}  // namespace vi_dlg
