// Value texts of the data inspectors (namespace qk_dicom): booleans, times
// and timeouts as the editors show and read them, the long names by which
// the compiler knows data elements, the corrections of typed literals and
// access levels, the inspectors' registry key, and two operations on the
// elements of a data section.
//
// Strings are passed as a highest index and a buffer of highest index + 1
// characters (CP1250); results are cut to fit.
//
// Times are unsigned 32-bit milliseconds with two special values:
// kInfiniteTime ("nekonečný") and kUndefinedTime ("nedefinován"). A text
// read as a time that is not a number, or whose milliseconds do not fit a
// time below the special values (negative, too large, not finite), counts
// as no number: 0 for a time, kUndefinedTime for a timeout.
//
// Threads: the GUI thread. Errors: none beyond the neutral answers above.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}
namespace qk_expr {
class CDataElement;
class CIdSection;
class CIdTreeElem;
}

namespace qk_dicom {

using qk::DWORD;

// "ne" and "ano", 32-character entries.
extern const char arrNoYes[2][32];
// Characters that end a name in the inspector's name boxes: the codes 0,
// 9, 10, 13, 26, 32 and # & ( ) * + , - . / : ; < = > [ \ ] ^ { | } ~
// (a 256-bit set, rtbase/sets.h).
inline constexpr std::uint32_t kCharSetBytes = 32;
extern const std::array<qk::BYTE, kCharSetBytes> cSeparatorsAndDelimiters;
// The characters of that set as an edit box's refused characters (code 0
// ends a text anyway).
std::string SeparatorChars();

inline constexpr DWORD kInfiniteTime = 0xFFFFFFFFu;
inline constexpr DWORD kUndefinedTime = 0xFFFFFFFEu;
// The largest time a text gives.
inline constexpr DWORD kLargestTime = 0xFFFFFFFDu;

// The inspectors' registry key below HKEY_CURRENT_USER: the framework's
// application settings key (kind 4), "\data inspectors" and, when subKey
// is not empty, "\" and the sub-key; each step cut at 260 characters.
inline constexpr DWORD kRegistryPathHigh = 259;
struct TStr259_ {
  char Text[kRegistryPathHigh + 1];
};
TStr259_ GetRegistryPath(DWORD high, const char* subKey);

// An identifier's own name (empty for none or null).
std::string IdentifierName(qk_expr::CIdTreeElem* e);

// The section's name, "." when that name is not empty, then the element's
// name (an absent section counts as unnamed).
void CreateDataElemLongName(qk_expr::CIdSection* section, qk_expr::CDataElement* element, DWORD high,
                            char* buffer);
void CreateDataElemLongName2(qk_expr::CIdSection* section, DWORD nameHigh, const char* name, DWORD high,
                             char* buffer);

// Makes the text a quoted literal of the application language in place:
// the outer apostrophes taken off, every lone apostrophe doubled (a doubled
// one stays doubled), apostrophes put around ("it's" -> 'it''s').
void CorrectStringLiteral(DWORD high, char* text);
// Trims blanks and tabs, then adds "[" in front and "]" at the end where
// they are missing ("2" -> "[2]", "" -> "[]").
void CorrectAccessLevel(DWORD high, char* text);

void BooleanToString(bool value, DWORD high, char* buffer);
// TRUE exactly for "ano" (case counts).
bool StringToBoolean(DWORD high, const char* text);
// Seconds in the general form with 15 significant digits (1500 -> "1.5").
void TimeToString(DWORD ms, DWORD high, char* buffer);
DWORD StringToTime(DWORD high, const char* text);
// Seconds with 3 decimals (1500 -> "1.500").
void TimeoutToString(DWORD ms, DWORD high, char* buffer);
DWORD StringToTimeout(DWORD high, const char* text);

// TRUE when the compiler found any element of the section used.
bool IsDataElementsInSectionUsed(qk_comp::CCompiler* compiler, qk_expr::CIdSection* section);
// Ends an element that no section holds (one made and then refused).
void DisposeElement(qk_expr::CDataElement* element);
// Removes every element of the section from the compiler's identifier tree.
void DeleteElementsInSection(qk_comp::CCompiler* compiler, qk_expr::CIdSection* section);

}  // namespace qk_dicom
