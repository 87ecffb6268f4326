// The chart tools under the chart model and the viewers: Julian-date
// arithmetic exact to the millisecond, rounding of times to steps, the
// time-zone offset, date and time pictures of the user's locale, number
// texts and decimal exponents for axis scaling, wildcard masks and
// qualified, indexed and dotted names, clipped and vertical text, and the
// list with access by position that the data groups build on. Durations,
// debug output, font descriptions and the settings file have headers of
// their own beside this one.
//
// Julian dates are 64-bit reals in days (UTC); the time of day of a date is
// taken from its broken-down form with zero biases, so the rounding works
// on the UTC clock of the date handed in. Millisecond counts and steps are
// signed 64-bit integers.
//
// Texts are fixed-capacity arrays given by their highest index and a
// pointer; results are cut at the capacity.
//
// No state; free functions usable on any thread (GetZoneBias reads the
// platform's zone on every call), but for the text drawing, the fonts and
// Init_, which are the GUI thread's. No errors beyond the results stated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "rtbase/str.h"
#include "utilkit/list.h"
#include "utilkit/rect.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace vchtool {

using qk::BOOLEAN;
using qk::DWORD;
using qk::INT;

inline constexpr std::int64_t kMsPerDay = 86400000;
inline constexpr std::int64_t kMsPerHour = 3600000;
inline constexpr std::int64_t kMsPerMinute = 60000;
inline constexpr double kSecondsPerDay = 86400.0;
// The time-zone modes of the charts.
inline constexpr DWORD kZoneLocal = 0;
inline constexpr DWORD kZoneUTC = 1;
// The highest index handed for a zero-terminated text of unknown length.
inline constexpr DWORD kTextHigh = 0x7FFFFFFE;

// --- Julian dates ----------------------------------------------------------------
// Time of day of jd in ms (a negative date is taken by its absolute value).
DWORD JDToDayMs(double jd);
// out := jd + days + offset ms, the time of day exact to the millisecond.
void JDAddInto(double& out, std::int32_t days, double jd, std::int64_t offsetMs);
double JDAdd(std::int32_t days, double jd, std::int64_t offsetMs);
// The time of day rounded down, or up, to a multiple of the step; jd
// unchanged for a step of 0 or less. A ceiling past the day's last step
// gives the next midnight.
double JDFloorToStep(double jd, std::int64_t stepMs);
double JDCeilToStep(double jd, std::int64_t stepMs);
// The first step boundary strictly after jd (jd unchanged for a step of 0
// or less).
double JDNextStep(double jd, std::int64_t stepMs);
// Milliseconds from jd1 to jd2: the integer part of (jd2 - jd1) x 86,400,000 + 0.5.
std::int64_t JDDiffMs(double jd1, double jd2);
// ((jd2 - jd1) x 86,400,000 + 0.5) / 1000.
double JDDiffSec(double jd1, double jd2);
// The span in whole ms (as JDDiffMs) divided by the step, or its
// remainder; 0 for a step of 0.
std::int64_t JDDivMs(double span, std::int64_t stepMs);
std::int64_t JDModMs(double span, std::int64_t stepMs);
double SecondsToDays(double seconds);
// Offset of local time against UTC in days (UTC = local + offset) for a
// time-zone mode at the instant jd: for kZoneLocal the offset the zone's
// rules give at that date, daylight saving time included when it is in
// force then (so a date of the other season shows its own hour); 0 for
// any other mode.
double GetZoneBias(DWORD mode, double jd);
// The earlier (the first on equality) and the later (the second on
// equality) of two stamps.
qk_def::CUTC MinUTC(const qk_def::CUTC& a, const qk_def::CUTC& b);
qk_def::CUTC MaxUTC(const qk_def::CUTC& a, const qk_def::CUTC& b);

// --- Date and time pictures ---------------------------------------------------------
// The date part of jd written with a picture of the user's locale (the
// locale's short date for an empty or null picture). FALSE, the text
// empty, when the picture cannot be written or the text does not fit.
BOOLEAN FormatDate(const char* picture, double jd, DWORD high, char* text);
// The time of day of jd with a time picture (the locale's time format for
// an empty one), then "," and the milliseconds in three digits.
BOOLEAN FormatTime(const char* picture, double jd, DWORD high, char* text);
// A date picture in the locale's order: "d" or "dd", "M" or "MM", "yy" or
// "yyyy" as the locale writes them (the two- and four-digit forms where
// it does not say), joined by "." ("dd.MM.yyyy").
void GetLocaleDateMask(DWORD high, char* text);
// 0 month-day-year, 1 day-month-year, 2 year-month-day; 1 when the locale
// does not say.
INT GetLocaleDateOrder();
// Formats the date part, the time part or both of jd (broken down with
// zero biases) by the core's date-time picture formatter; an empty or null
// picture gives the default forms. FALSE when the text does not fit.
BOOLEAN FormatDateTime(const char* picture, double jd, BOOLEAN withDate, BOOLEAN withTime, DWORD high,
                       char* text);

// --- Text drawing ----------------------------------------------------------------
// Draws a text at (x, y) in the current context's font and text colour on a
// transparent background, clipped to the rectangle; nothing without a
// device.
void DrawClippedText(INT x, INT y, const vcom::CRect& clip, DWORD high, const char* text);
// One character a line: character i centred on x at top + i x the font's
// line height, clipped and transparent as DrawClippedText draws; the
// current context's font is the given one during the call.
void DrawVerticalText(INT centreX, INT top, const vcom::CRect& clip, vgr::HFONT font, DWORD high,
                      const char* text);
// Width of n characters "9" in the font (0 for n <= 0).
INT DigitsWidth(vgr::HFONT font, INT n);
// Stock context 0 to 35, or the framework's default context above.
vgr::TGContext* GetStockGC(DWORD number);
// Replaces the font by the same font turned by degrees (counter-clockwise);
// the caller releases the new font (vgr::ReleaseFont). FALSE, the font
// unchanged, when it cannot be read or made.
bool SetFontEscapement(vgr::HFONT& font, INT degrees);

// --- Numbers ------------------------------------------------------------------------
// The larger and the smaller of two reals (the second on equality).
double MaxReal(double a, double b);
double MinReal(double a, double b);
void SwapReal(double& a, double& b);
// a when the flag is set, else b.
inline INT Choose(bool flag, INT a, INT b) { return flag ? a : b; }
// log10 x for x > 1, else 0.
double Log10Pos(double x);
// 0 for x <= 0; Log10Pos(x) when it is whole; else its floor, plus one
// when roundUp.
double DecadeExponent(bool roundUp, double x);
// The integral decimal exponent: 0 for 0 and for 1 <= x < 10, -1 for
// 0.1 <= x < 1, the integer part of log10 x from 10 on; for x < 0, -k for
// -10^k <= x < -10^(k-1) (0 for -1 <= x < 0).
INT DigitExponent(double x);
// (a + b) modulo n, or a + b when n is 0.
INT AddModulo(INT a, INT b, INT n);
// pixels / (b - a); the pixel count itself when b equals a.
double PixelsPerUnit(INT pixels, double a, double b);
// x with the given decimals: with round, first moved half a unit of the
// last kept decimal away from zero (counted from the first significant
// digit of a value below 1 when significant); then cut after the
// decimals, and with pad filled up with zeros. ok is false (the text
// untouched) when the conversion fails.
void RealToText(INT decimals, bool significant, double x, bool pad, bool round, DWORD high, char* text,
                bool& ok);
// With a picture the core's number mask; without one fixed point with the
// decimals.
void FormatRealPicture(const char* picture, double x, INT decimals, DWORD high, char* text);
// With a picture the core's number mask of the value; else its digits.
void FormatCardPicture(DWORD value, const char* picture, DWORD high, char* text);

// --- Names --------------------------------------------------------------------------
// TRUE when name matches mask: "*" any run (also none), "?" any one
// character, others equal (case counts); an empty mask matches every name.
BOOLEAN MatchMask(const char* name, const char* mask);
BOOLEAN MatchMaskW(const char16_t* name, const char16_t* mask);
// "section.element", or the element alone for an empty section.
void MakeQualifiedName(const char* section, const char* element, DWORD high, char* text);
// Splits at the dots into section (first run) and element (second run);
// runs of dots are one separator, a third part is dropped. Without a dot
// the section is empty; the section "--NONAME--" becomes empty.
void SplitQualifiedName(const char* text, DWORD sectionHigh, char* section, DWORD elementHigh, char* element);
// "name[index]": without "[" the whole text and index 0 (TRUE). Else the
// first "]" must follow the "[" with one character or more between them
// (FALSE otherwise); the name is the text before "[" and the index the
// decimal number between (stored in any case; FALSE when it is no number).
bool SplitIndexedName(const char* text, DWORD nameHigh, char* name, INT& index);
// The parts before the first, between the first and second and between
// the second and third dot (the text after the last dot is not stored);
// FALSE for a text without a dot or with four or more dots.
bool SplitDotted(const char* text, DWORD high1, char* part1, DWORD high2, char* part2, DWORD high3,
                 char* part3);

// The chart's fixed-capacity texts: arrays of N + 1 characters, terminated
// when shorter (rtbase's bounded strings). Assigning cuts at the capacity.
template <std::size_t M, class P>
  requires std::is_same_v<P, const char*> || std::is_same_v<P, char*>
inline void SetText(char (&dst)[M], P src) {
  rtbase::StrAssign(DWORD(M - 1), dst, kTextHigh, src != nullptr ? src : "");
}
template <std::size_t M, std::size_t K>
inline void SetText(char (&dst)[M], const char (&src)[K]) {
  rtbase::StrAssign(DWORD(M - 1), dst, DWORD(K - 1), src);
}
template <std::size_t M, std::size_t K>
inline bool TextEqual(const char (&a)[M], const char (&b)[K]) {
  return rtbase::StrEqual(DWORD(M - 1), a, DWORD(K - 1), b);
}
template <std::size_t M, class P>
  requires std::is_same_v<P, const char*> || std::is_same_v<P, char*>
inline bool TextEqual(const char (&a)[M], P b) {
  return rtbase::StrEqual(DWORD(M - 1), a, kTextHigh, b != nullptr ? b : "");
}
// The filler between a vertical and a horizontal scroll bar (and the grey
// ghost of a splitter bar being dragged): a light grey face with a black
// frame of 1 pixel.
class CCornerView : public view::CView {
 public:
  void PaintView() override;
};

// The splitter panes keep their size while this answers TRUE: the first
// child of the view marked as a window shown in an instrument's place
// (view::ofOwnerInPlace) is visible. FALSE without such a child or view.
bool FirstMarkedChildHasState(const view::CView* view);

// Stores s into a text of high + 1 characters, cut at the capacity.
void PutText(const std::string& s, DWORD high, char* text);

// A list with access by zero-based position.
class CItemList : public vlist::CList {
 public:
  CItemList() = default;
  // FALSE and null when the position is not below the count; else the
  // element (which becomes current).
  bool GetItem(DWORD index, vlist::CListElem*& out);
};

// Run-once initialiser: the framework modules the chart tools draw with
// (vgr, view, vwin, vdate) and the chart record module; later calls do
// nothing.
void Init_();

}  // namespace vchtool
