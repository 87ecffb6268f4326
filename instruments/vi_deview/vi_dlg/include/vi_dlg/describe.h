// The viewers' own rows of the property description that the instrument
// inspector shows and the source generator writes: numbers carrying their
// default or their limits to the inspector's editor, a choice, a value
// edited by a cell editor of the family (CChoiceCellEdit, CBrowseCellEdit,
// CListCellEdit and their subclasses), and the compound rows of a print
// setup (its header and footer with their parts) and of the element
// masks.
//
// A property is three rules: the keyword, " = " and the value. A row that
// holds its default is left out unless the enumerator asks for undefined
// rows. A value with a cell editor goes to the inspector as the editor's
// row (the inspector takes the editor over); to any other enumerator as
// the value text the caller gives, and the editor is disposed here.
//
// Ownership: a cell editor handed in is always taken over (by the
// inspector or disposed). The instrument, enumerator and records are the
// caller's. Threads: the thread describing the instrument (the GUI
// thread in the development environment). Errors: none; numbers that
// cannot be written are written as "0" ("0.0" for reals), limits as "0"
// and "100".
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_desc {
class CPropertiesEnumerator;
}
namespace qk_sdi {
class CCellEditPane;
}
namespace qk_vinst {
class CInstrument;
}

namespace vi_dlg {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

// The levels of the viewers' property tree, which the inspector asks for
// by number: the instrument and its blocks (the item levels describe
// their list's current item). Each viewer takes the levels it has.
namespace levels {
inline constexpr DWORD kLevelInstrument = 16;
inline constexpr DWORD kLevelChart = 17;
inline constexpr DWORD kLevelTable = 18;
inline constexpr DWORD kLevelTitle = 19;
inline constexpr DWORD kLevelLegend = 20;
inline constexpr DWORD kLevelPrintSetup = 21;
inline constexpr DWORD kLevelHeader = 22;  // its parts 23 to 25
inline constexpr DWORD kLevelFooter = 26;  // its parts 27 to 29
inline constexpr DWORD kLevelGroup = 30;
inline constexpr DWORD kLevelMask = 31;
inline constexpr DWORD kLevelGrid = 35;
inline constexpr DWORD kLevelTimeAxis = 38;
inline constexpr DWORD kLevelYAxes = 39;
inline constexpr DWORD kLevelAxis = 40;
inline constexpr DWORD kLevelValues = 41;
inline constexpr DWORD kLevelItem = 42;
inline constexpr DWORD kLevelColors = 46;
inline constexpr DWORD kLevelBlinkColors = 47;
}  // namespace levels

struct CPrintPart;
struct CHeaderFooter;
struct CPrintSetup;
class CMaskList;

// The entry id of a value edited by a cell editor, and the keyword flag of
// a choice row and the value flag of a range row.
inline constexpr DWORD kCellEditorEntry = 43;
inline constexpr std::uint64_t kChoiceKeywordFlag = std::uint64_t(1) << 30;
inline constexpr std::uint64_t kRangeValueFlag = std::uint64_t(1) << 23;
// The entry ids of the print setup's header and footer (their parts follow).
inline constexpr DWORD kHeaderEntry = 22;
inline constexpr DWORD kFooterEntry = 26;
// The print interval when none is given (seconds).
inline constexpr double kDefaultIntervalSeconds = 60.0;
// No constant stands for the value.
inline constexpr DWORD kNoConstId = 0xFFFFFFFFu;

// The value and the limits of a range row.
struct TRangeProperty {
  DWORD KeyHigh = 0;
  const char* Key = "";
  DWORD HintHigh = 0;
  const char* Hint = "";
  bool Defined = false;
  std::uint64_t KeywordFlags = 0;
  DWORD Value = 0;
  DWORD Minimum = 0;
  DWORD Maximum = 100;
  DWORD ConstId = kNoConstId;
};

// A value edited by its cell editor: the text as the source writes it.
// Always described (the enumerator drops what it does not write).
void DescribeExprProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD valueHigh, const char* value, DWORD hintHigh, const char* hint,
                          qk_sdi::CCellEditPane* editor, bool defined);
// Numbers with their default for the inspector; a constant (constId) is
// shown by its name.
void DescribeIntProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                         const char* key, DWORD hintHigh, const char* hint, bool defined, INT value, INT byDefault,
                         DWORD constId);
void DescribeCardProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD hintHigh, const char* hint, bool defined, DWORD value,
                          DWORD byDefault, DWORD constId);
void DescribeRealProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                          const char* key, DWORD hintHigh, const char* hint, bool defined, double value,
                          double byDefault, DWORD constId);
// A cardinal within limits (put in order first); a constant makes it
// defined.
void DescribeRangeProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, const TRangeProperty& p);
// One word of a ";"-separated list, by its index.
void DescribeChoiceProperty(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD keyHigh,
                            const char* key, DWORD hintHigh, const char* hint, bool defined, DWORD index,
                            DWORD listHigh, const char* list);

// The two lines of a print part: text, font, text_2, font_2.
void DescribeTwoLineProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, const CPrintPart& part);
// A header or footer: visible, then its three parts as blocks with the
// entry ids base + 1 to base + 3 (the third spelt righ_part, as stored
// sources have it).
void DescribePrintPartProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e,
                                 const CHeaderFooter& hf, DWORD base, const char* visibleHint);
// A print setup's rows in their order; its time_interval with a duration
// cell editor. In the 3D form the inspector is offered no zooming (the
// source generator still writes one that is set).
void DescribePrintSetupProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e,
                                  const CPrintSetup& setup);
// The current mask of the list (both rows defined), or the empty rows of
// a fresh mask (not defined).
void DescribeMaskProperties(qk_vinst::CInstrument* in, qk_desc::CPropertiesEnumerator* e, CMaskList& masks);

// The duration cell editor of a time interval given in seconds (the
// default 60 s); the caller hands it on to DescribeExprProperty.
qk_sdi::CCellEditPane* NewIntervalCellEdit(const char* key, const char* hint, double seconds);
// A duration of seconds as the source writes it: a string literal.
void IntervalSourceText(double seconds, DWORD high, char* text);

}  // namespace vi_dlg
