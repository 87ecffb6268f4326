// Number formats: the document's list of formats (six groups of up to 256,
// built-in ones first, the user's after them), its chunk ".FNB" and its
// settings forms, and the conversions between values and texts that the
// formats' patterns drive.
//
// A format id carries the category (the group, 0 to 5) in bits 8 to 15 and
// the index in bits 0 to 7. A format has three patterns of at most 80
// characters: positive, negative and zero. Dates are day numbers of the
// framework's calendar (the Julian day - 0.5 + the fraction of the day:
// the calendar day of a value v is trunc(v + 0.5)); times are seconds since
// midnight.
//
// Ownership: the list owns its groups and entries (Done frees them; Copy
// gives a list the caller owns). Threads: the owning view's. Errors:
// formatting never fails (an unusable value shows "#FORMAT"); readers and
// loaders answer false and never read past the chunk's end.
#pragma once

#include <cstdint>

#include "dv_grid/texts.h"
#include "utilkit/regscan.h"
#include "views/vini.h"
#include "views/vstream.h"

namespace sw_dlg {
class CBMemoryStream;
}

namespace gr_dta {

using TStr32_ = char[33];
using TStr80_ = char[81];

inline constexpr std::uint32_t kPatternHigh = 80;
inline constexpr std::uint32_t kGroups = 6;
inline constexpr std::uint32_t kGroupEntries = 256;
inline constexpr std::uint32_t kMaxUserFormats = 255;
inline constexpr std::uint32_t kNoFormat = 0xFFFFFFFF;
enum : std::uint32_t {
  fcNumber = 0,
  fcExponent = 1,
  fcCurrency = 2,
  fcDate = 3,
  fcTime = 4,
  fcPercent = 5,
};

struct TNumberListElem {
  TStr80_ positive;
  TStr80_ negative;
  TStr80_ zero;
};

struct TNumberGroup {
  std::uint16_t firstUser = 0;
  std::uint16_t userCount = 0;
  TStr32_ name = {};  // blank-padded to 13 characters
  TNumberListElem* entries[kGroupEntries] = {};
};

class CNumberList {
 public:
  CNumberList() = default;
  ~CNumberList();
  CNumberList(const CNumberList&) = delete;
  CNumberList& operator=(const CNumberList&) = delete;

  void Init();
  void Done();
  CNumberList* Copy() const;
  void CopyData(const CNumberList& source);
  void GetElem(std::uint32_t formatId, TNumberListElem& elem) const;
  // The new index; 0 for a category above 5; 0xFFFFFFFF for a duplicate or
  // a full group.
  std::uint32_t AppendElem(std::uint32_t category, TNumberListElem elem);
  std::uint32_t Find(std::uint32_t category, TNumberListElem elem) const;
  // Replaces the patterns of a user format (FALSE: no user format there).
  bool ReplaceElem(std::uint32_t category, std::uint32_t index, const TNumberListElem& elem);
  // Frees a user format and empties its slot (FALSE: no user format there).
  bool DeleteElem(std::uint32_t category, std::uint32_t index);
  std::uint32_t GetUserCounter(std::uint32_t category) const;
  const TNumberGroup* Group(std::uint32_t category) const { return groups_ ? &groups_[category] : nullptr; }

  std::uint32_t GroupDocSize(std::uint32_t category) const;
  std::uint32_t DocSize() const;
  bool SaveDoc(vstream::CStream& s) const;
  // After the identifier. False for a damaged chunk: the list then holds the
  // built-in formats only.
  bool OpenDoc(sw_dlg::CBMemoryStream& s, std::uint32_t version);
  bool SaveIniSection(vcore::CIniScanner& scanner, std::uint32_t sectionHigh, const char* section) const;
  bool OpenIniSection(vcore::CIniScanner& scanner, std::uint32_t sectionHigh, const char* section);
  bool SaveRegSection(vscan::CRegScannerA& scanner, std::uint32_t keyHigh, const char* key) const;
  bool OpenRegSection(vscan::CRegScannerA& scanner, std::uint32_t keyHigh, const char* key);

  // Formatting and reading (the patterns' grammar is in numformat.cpp).
  void NumberToStr(double value, std::uint32_t formatId, std::uint32_t high, char* out) const;
  // The same, with a number, currency or percent mask showing at least
  // leastPlaces decimals (a mask that shows more keeps them).
  void NumberToStrWithPlaces(double value, std::uint32_t formatId, std::uint32_t leastPlaces, std::uint32_t high,
                             char* out) const;
  bool StrToNumber(std::uint32_t textHigh, const char* text, std::uint32_t formatId, double& value) const;
  bool IsDateStr(std::uint32_t textHigh, const char* text, std::uint32_t& formatId, double& value) const;
  bool IsTimeStr(std::uint32_t textHigh, const char* text, std::uint32_t& formatId, double& value) const;
  // which: 0 positive, 1 negative, other zero.
  void GetMask(std::uint32_t formatId, std::uint32_t which, TStr32_& mask) const;
  void GetPrec(std::uint32_t formatId, std::uint32_t which, std::uint32_t& places) const;

 private:
  // The entry of a format id (category above 5: 0; empty entry: index 0).
  const TNumberListElem* Entry(std::uint32_t formatId, bool anyCategory) const;
  void AddValue(const char* name, const char* text);
  TNumberGroup* groups_ = nullptr;
};

// The fixed-point digits of a non-negative value for a number mask (the
// mask is changed to upper case in place).
void NumericToStr(double value, std::uint32_t maskHigh, char* mask, bool thousands, std::uint32_t high, char* out);
void ExponentToStr(double value, std::uint32_t maskHigh, char* mask, std::uint32_t high, char* out);
// A date under a date-only pattern (D, M, Y tokens in either case).
void DateToStr(double value, std::uint32_t patternHigh, const char* pattern, std::uint32_t high, char* out);
// A time (seconds since midnight) under a time pattern; the first "O/D" is
// removed from the pattern in place.
void TimeToStr(double value, std::uint32_t patternHigh, char* pattern, std::uint32_t high, char* out);
bool InPeriod(std::uint32_t textHigh, const char* text, const dv_grid_::TPeriod& names, std::uint32_t count,
              std::uint32_t& index);
// One of the first seven names, compared exactly.
bool IsDay(std::uint32_t textHigh, const char* text, const dv_grid_::TPeriod& names, std::uint32_t& index);
bool IsMonth(std::uint32_t textHigh, const char* text, std::uint32_t& index);
// Month tokens of a date pattern turned to upper case (files below 0x00030020).
void UpgradeMonthTokens(char* pattern);

}  // namespace gr_dta
