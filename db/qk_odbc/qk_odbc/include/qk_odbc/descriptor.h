// The configuration record of one archive, CFileDescriptor: which files or
// ODBC tables an archiving instrument writes, how they are named and
// rotated, how the date and time of a record are stored and how the data
// source is reached. An archiving instrument embeds one, lets it read the
// sub-sections file, date_item, time_item and odbc of its source section
// (and the obsolete top-level keywords of older sources), lets it describe
// them to the inspector and to source generation, and hands it to the
// archive engine (engine.h).
//
// Ownership: the owning instrument owns the record; the record owns its
// mask and delete expressions (freed by DisposeData through the
// instrument), the item expressions (read and freed through the instrument
// like all of the instrument's expressions), the four values and the
// DataView list with its elements. The instrument is never owned.
// Threads: the GUI thread of the compiler and the running application.
// Errors: the readers answer false with a compile error in the caller's
// buffer; what was stored before the failure stays.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"
#include "utilkit/list.h"

namespace qk_desc {
class CPropertiesEnumerator;
}
namespace qk_expr {
struct TExprTreeRecord;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_odbc {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The engine kinds (CreateDataEngine).
inline constexpr DWORD kEngineDBF = 1;
inline constexpr DWORD kEngineODBC = 2;
// File types, lengths and name types: their positions in the lists below.
inline constexpr DWORD ftRelative = 0, ftAbsolute = 1, ftPermanent = 2;
inline constexpr DWORD flMinute = 0, flHour = 1, flDay = 2, flMonth = 3, flYear = 4;
inline constexpr DWORD ntOldCode = 0, ntNewCode = 1, ntLongName = 2;
// No access level required.
inline constexpr DWORD kNoAccess = 0xFFFFFFFF;
// A value given as a literal, not by a named constant.
inline constexpr DWORD kNoConst = 0xFFFFFFFF;
// The ODBC driver's completion mode (SQL_DRIVER_COMPLETE_REQUIRED).
inline constexpr std::uint16_t kDriverCompleteRequired = 3;
// Inspector ids of the four sub-sections.
inline constexpr DWORD kFileSectionId = 0x20000;
inline constexpr DWORD kDateSectionId = 0x20001;
inline constexpr DWORD kTimeSectionId = 0x20002;
inline constexpr DWORD kODBCSectionId = 0x20003;

inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kItemNameHigh = 63;
inline constexpr DWORD kFormatHigh = 31;
inline constexpr DWORD kLoginHigh = 79;

// The exported lists and defaults.
extern const char isFileType[];       // "relative;absolute;permanent"
extern const char isTrendFileType[];  // "relative;absolute"
extern const char isFileLength[];     // "minute;hour;day;month;year"
extern const char isFileNameType[];   // "old_code;new_code;long_name"
extern const char isItemType[];       // "character;numeric;logical;date"
extern const char dvDateName[];
extern const char dvDateFormat[];
extern const char dvTimeName[];
extern const char dvTimeFormat[];
extern const char DateFormat[];
extern const char TimeFormat[];

// The date item or the time item of an archive record.
struct TDateTimeItem {
  char Name[kItemNameHigh + 1] = {};
  DWORD NameConst = kNoConst;
  // Archived instead of the system date (yyyymmdd) or time (milliseconds
  // since midnight) when set; type 10.
  qk_expr::TExprTreeRecord* Expression = nullptr;
  BYTE Disable = 0;
  DWORD DisableConst = kNoConst;
  char Format[kFormatHigh + 1] = {};
  // Archived instead of the system date or time when not empty.
  qk_def::TValue ValueToWrite{};
  // Filled from the record read.
  qk_def::TValue ValueRead{};
  // The ODBC engine's binding area (the indicator as wide as the driver
  // manager's).
  std::intptr_t Indicator = 0;
  char Buffer[256] = {};
  std::uint16_t OdbcDate[3] = {};
};

class CFileDescriptor {
 public:
  // All defaults; the instrument is not kept (every operation takes it).
  CFileDescriptor();
  CFileDescriptor(const CFileDescriptor&) = delete;
  CFileDescriptor& operator=(const CFileDescriptor&) = delete;

  DWORD EngineKind = kEngineDBF;
  // The file section.
  char FileName[kPathHigh + 1] = {};
  DWORD FileNameConst = kNoConst;
  DWORD FileType = ftRelative;
  DWORD FileLength = flHour;
  INT StartMinute = 0, StartHour = 0, StartDay = 1, StartMonth = 1;
  DWORD History = 10;
  DWORD HistoryConst = kNoConst;
  DWORD Access = kNoAccess;
  DWORD AccessConst = kNoConst;
  DWORD NameType = ntNewCode;
  qk_expr::TExprTreeRecord* MaskExpression = nullptr;
  qk_expr::TExprTreeRecord* DeleteExpression = nullptr;
  DWORD Cache = 1;
  DWORD CacheConst = kNoConst;
  TDateTimeItem DateItem;
  TDateTimeItem TimeItem;
  // The ODBC section.
  char FileExtension[kPathHigh + 1] = {};
  DWORD FileExtensionConst = kNoConst;
  char DSN[kPathHigh + 1] = {};
  DWORD DSNConst = kNoConst;
  char UserName[kLoginHigh + 1] = {};
  DWORD UserNameConst = kNoConst;
  // As written in the source; enciphered only where a template stores it.
  char Password[kLoginHigh + 1] = {};
  DWORD PasswordConst = kNoConst;
  std::uint16_t DriverCompletion = kDriverCompleteRequired;
  // The DataViews the owning instrument offers for the archive.
  vlist::CList DataViews;
  BYTE Enable = 0;
  DWORD EnableConst = kNoConst;
  // The time item is written with milliseconds.
  BYTE Milliseconds = 0;
  // Set by the trend instrument: type only relative or absolute; no mask,
  // delete, cache, date_item or time_item.
  BYTE Trend = 0;

  // The entries after the section keyword up to its end keyword and ";".
  bool ReadFileSection(qk_vinst::CInstrument* instrument, DWORD errHigh, char* err);
  bool ReadDateSection(qk_vinst::CInstrument* instrument, DWORD errHigh, char* err);
  bool ReadTimeSection(qk_vinst::CInstrument* instrument, DWORD errHigh, char* err);
  bool ReadODBCSection(qk_vinst::CInstrument* instrument, DWORD errHigh, char* err);
  // The rest of one obsolete top-level entry whose keyword the instrument
  // read; "Neznámý identifikátor" for any other keyword.
  bool ReadObsoleteKeyword(qk_vinst::CInstrument* instrument, DWORD errHigh, char* err, DWORD keywordHigh,
                           const char* keyword);
  // The four sub-sections as expandable items (defined when they differ
  // from their defaults), and the entries of each.
  void DescribeSelf(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeFileSection(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeDateSection(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeTimeSection(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  void DescribeODBCSection(qk_vinst::CInstrument* instrument, qk_desc::CPropertiesEnumerator* enumerator);
  // Frees the mask and delete expressions through the instrument (when
  // given), the four values and the DataView list.
  void DisposeData(qk_vinst::CInstrument* instrument);

  // Whether a sub-section differs from its defaults.
  bool FileSectionDefined() const;
  bool DateSectionDefined() const;
  bool TimeSectionDefined() const;
  bool ODBCSectionDefined() const;
};

// An entry of an archive's file list (the file box, the trend instrument).
class CFileListElem : public vlist::CBListElem {
 public:
  char Path[kPathHigh + 1] = {};
  char Text[kPathHigh + 1] = {};
  DWORD Flags = 1;
};

}  // namespace qk_odbc
