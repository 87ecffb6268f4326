// The archive configuration record: defaults, the four section readers,
// the obsolete keywords, the descriptions and the disposal.
#include "qk_odbc/descriptor.h"

#include <cstring>
#include <functional>
#include <string>

#include "qk_comp/redirection.h"
#include "qk_desc/enumerators.h"
#include "qk_err/messages.h"
#include "qk_odbc_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "text_util.h"
#include "views/vtape.h"

namespace qk_odbc {

const char isFileType[] = "relative;absolute;permanent";
const char isTrendFileType[] = "relative;absolute";
const char isFileLength[] = "minute;hour;day;month;year";
const char isFileNameType[] = "old_code;new_code;long_name";
const char isItemType[] = "character;numeric;logical;date";
const char dvDateName[] = "DATE";
const char dvDateFormat[] = "dd.mm.yyyy";
const char dvTimeName[] = "TIME";
const char dvTimeFormat[] = "hh:mm:ss";
const char DateFormat[] = "dd.mm.yyyy";
const char TimeFormat[] = "hh:mm:ss";

namespace {

using namespace detail;
using qk_err::High;
using qk_vinst::CInstrument;

// Types of the expressions of the sections.
constexpr DWORD kLongRealType = qk_def::vtLongReal;
constexpr DWORD kBooleanType = qk_def::vtBoolean;
// The flag values of the start_at items and of a defined sub-section.
constexpr std::uint64_t kStartAtValue = 0x800000;
constexpr std::uint64_t kStartAtLastValue = 0x800001;
constexpr std::uint64_t kSectionDefined = 2;
// The editor limits' words.
constexpr char kEditorMin[] = "min";
constexpr char kEditorMax[] = "max";
constexpr char kEqualText[] = " = ";
constexpr char kCommaText[] = ",";

// What an entry reader answers.
enum class TEntry { Read, Failed, Unknown };

template <std::size_t N>
bool Is(const vtape::TToken& t, const char (&kw)[N]) {
  return t.Length == N - 1 && std::memcmp(t.Text, kw, N - 1) == 0;
}
template <std::size_t N>
bool IsWord(DWORD high, const char* word, const char (&kw)[N]) {
  return rtbase::StrLength(high, word) == N - 1 && std::memcmp(word, kw, N - 1) == 0;
}

template <std::size_t N>
bool Fail(DWORD high, char* err, const char (&text)[N]) {
  rtbase::StrAssign(high, err, High(text), text);
  return false;
}

// The shape of the four readers: entries up to the end keyword and its ";".
template <std::size_t N>
bool ReadSection(CInstrument* in, DWORD high, char* err, const char (&endKeyword)[N],
                 const std::function<TEntry(const vtape::TToken&)>& entry) {
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(high, err, t, false)) return false;
    if (t.Kind != vtape::tkIdentifier) return Fail(high, err, qk_err_::_Expected_identifier);
    if (Is(t, endKeyword)) return in->ReadSemicolon(high, err);
    switch (entry(t)) {
      case TEntry::Read: break;
      case TEntry::Failed: return false;
      case TEntry::Unknown: return Fail(high, err, qk_err_::_Unknown_identifier);
    }
  }
}

TEntry Result(bool ok) { return ok ? TEntry::Read : TEntry::Failed; }

// name = identifier or string literal (no constant).
bool ReadFileName(CInstrument* in, DWORD high, char* err, CFileDescriptor& d) {
  if (!in->ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!in->ReadToken(high, err, t, true)) return false;
  DWORD ref = kNoConst;
  if (t.Kind == vtape::tkIdentifier) {
    if (!in->ReadIdentifier(high, err, kPathHigh, d.FileName)) return false;
  } else if (!in->ReadString(high, err, false, kPathHigh, d.FileName, ref)) {
    return false;
  }
  d.FileNameConst = kNoConst;
  return in->ReadSemicolon(high, err);
}

bool ReadStartAt(CInstrument* in, DWORD high, char* err, CFileDescriptor& d) {
  INT minute = 0, hour = 0, day = 0, month = 0;
  if (!in->ReadEquXYWD(high, err, minute, hour, day, month)) return false;
  d.StartMinute = minute;
  d.StartHour = hour;
  d.StartDay = INT(std::max<DWORD>(1, DWORD(day)));
  d.StartMonth = INT(std::max<DWORD>(1, DWORD(month)));
  return true;
}

bool ReadEquCardinal(CInstrument* in, DWORD high, char* err, DWORD& value, DWORD& ref) {
  return in->ReadEqu(high, err) && in->ReadCardinal(high, err, true, value, ref) && in->ReadSemicolon(high, err);
}

bool ReadEquExpressionOnce(CInstrument* in, DWORD high, char* err, qk_expr::TExprTreeRecord*& tree, DWORD type) {
  if (tree != nullptr) return Fail(high, err, qk_err_::_Expression_redefined);
  return in->ReadEquExpression(high, err, tree, type);
}

bool ReadEquText(CInstrument* in, DWORD high, char* err, DWORD textHigh, char* text, DWORD& ref) {
  ref = kNoConst;
  return in->ReadEqu(high, err) && in->ReadString(high, err, false, textHigh, text, ref) &&
         in->ReadSemicolon(high, err);
}

// The entries shared by the file section and the obsolete keywords; the
// caller has matched the keyword.
TEntry ReadItemSection(CInstrument* in, DWORD high, char* err, TDateTimeItem& item, const vtape::TToken& t) {
  if (Is(t, qk_odbc_::kwNAME)) return Result(ReadEquText(in, high, err, kItemNameHigh, item.Name, item.NameConst));
  if (Is(t, qk_odbc_::kwEXPRESSION))
    return Result(ReadEquExpressionOnce(in, high, err, item.Expression, kLongRealType));
  if (Is(t, qk_odbc_::kwDISABLE))
    return Result(in->ReadFlagOrEquBoolean(high, err, true, item.Disable, item.DisableConst));
  return TEntry::Unknown;
}

bool Describe(CInstrument* in, qk_desc::CPropertiesEnumerator* e, DWORD part, qk_desc::TSyntaxToken token,
              const std::string& text, DWORD hintHigh, const char* hint, std::uint64_t flags,
              const std::string& list = {}) {
  in->Rule(token, part, text.empty() ? 0 : DWORD(text.size() - 1), text.c_str(), hintHigh, hint, flags,
           qk_desc::eaNone, list.empty() ? 0 : DWORD(list.size() - 1), list.c_str(), nullptr, e);
  return true;
}

std::string Limits(INT low, INT high) {
  return std::string(kEditorMin) + "{" + std::to_string(low) + "};" + kEditorMax + "{" + std::to_string(high) + "}";
}

void DisposeValues(TDateTimeItem& item) {
  qk_def::DoneValue(&item.ValueToWrite);
  qk_def::DoneValue(&item.ValueRead);
}

void InitItem(TDateTimeItem& item, const char* name, const char* format) {
  rtbase::StrAssign(kItemNameHigh, item.Name, Len(name), name);
  rtbase::StrAssign(kFormatHigh, item.Format, Len(format), format);
  qk_def::InitValue(&item.ValueToWrite);
  qk_def::InitValue(&item.ValueRead);
}

bool ItemDefined(const TDateTimeItem& item, const char* defaultName) {
  return std::strcmp(item.Name, defaultName) != 0 || item.Expression != nullptr || item.Disable != 0;
}

void DescribeItem(CInstrument* in, qk_desc::CPropertiesEnumerator* e, const TDateTimeItem& item,
                  const char* defaultName, DWORD nameHintHigh, const char* nameHint, DWORD exprHintHigh,
                  const char* exprHint, DWORD disableHintHigh, const char* disableHint) {
  in->DescribeKeywordEquString(e, High(qk_odbc_::kwNAME), qk_odbc_::kwNAME, nameHintHigh, nameHint,
                               std::strcmp(item.Name, defaultName) != 0, kItemNameHigh, item.Name, item.NameConst);
  in->DescribeKeywordEquExpression(e, High(qk_odbc_::kwEXPRESSION), qk_odbc_::kwEXPRESSION, exprHintHigh, exprHint,
                                   item.Expression);
  in->DescribeKeywordEquBoolean(e, High(qk_odbc_::kwDISABLE), qk_odbc_::kwDISABLE, disableHintHigh, disableHint,
                                item.Disable != 0, item.Disable != 0, item.DisableConst);
}

}  // namespace

CFileDescriptor::CFileDescriptor() {
  InitItem(DateItem, dvDateName, dvDateFormat);
  InitItem(TimeItem, dvTimeName, dvTimeFormat);
}

bool CFileDescriptor::ReadFileSection(CInstrument* in, DWORD high, char* err) {
  return ReadSection(in, high, err, qk_odbc_::kwEND_FILE, [&](const vtape::TToken& t) {
    if (Is(t, qk_odbc_::kwNAME)) return Result(ReadFileName(in, high, err, *this));
    if (Is(t, qk_odbc_::kwTYPE)) {
      const char* list = Trend ? isTrendFileType : isFileType;
      return Result(in->ReadEquIdentifierToCardinal(high, err, FileType, Len(list), list));
    }
    if (Is(t, qk_odbc_::kwLENGTH))
      return Result(in->ReadEquIdentifierToCardinal(high, err, FileLength, Len(isFileLength), isFileLength));
    if (Is(t, qk_odbc_::kwSTART_AT)) return Result(ReadStartAt(in, high, err, *this));
    if (Is(t, qk_odbc_::kwHISTORY)) return Result(ReadEquCardinal(in, high, err, History, HistoryConst));
    if (Is(t, qk_odbc_::kwACCESS)) return Result(ReadEquCardinal(in, high, err, Access, AccessConst));
    if (Is(t, qk_odbc_::kwNAME_TYPE))
      return Result(in->ReadEquIdentifierToCardinal(high, err, NameType, Len(isFileNameType), isFileNameType));
    if (!Trend) {
      if (Is(t, qk_odbc_::kwMASK_EXPRESSION))
        return Result(ReadEquExpressionOnce(in, high, err, MaskExpression, kLongRealType));
      if (Is(t, qk_odbc_::kwDELETE))
        return Result(ReadEquExpressionOnce(in, high, err, DeleteExpression, kBooleanType));
      if (Is(t, qk_odbc_::kwCACHE)) return Result(ReadEquCardinal(in, high, err, Cache, CacheConst));
    }
    return TEntry::Unknown;
  });
}

bool CFileDescriptor::ReadDateSection(CInstrument* in, DWORD high, char* err) {
  return ReadSection(in, high, err, qk_odbc_::kwEND_DATE_ITEM,
                     [&](const vtape::TToken& t) { return ReadItemSection(in, high, err, DateItem, t); });
}

bool CFileDescriptor::ReadTimeSection(CInstrument* in, DWORD high, char* err) {
  return ReadSection(in, high, err, qk_odbc_::kwEND_TIME_ITEM,
                     [&](const vtape::TToken& t) { return ReadItemSection(in, high, err, TimeItem, t); });
}

bool CFileDescriptor::ReadODBCSection(CInstrument* in, DWORD high, char* err) {
  return ReadSection(in, high, err, qk_odbc_::kwEND_ODBC, [&](const vtape::TToken& t) {
    if (Is(t, qk_odbc_::kwENABLE)) {
      if (!in->ReadFlagOrEquBoolean(high, err, true, Enable, EnableConst)) return TEntry::Failed;
      if (Enable) EngineKind = kEngineODBC;
      return TEntry::Read;
    }
    if (Is(t, qk_odbc_::kwDSN)) {
      if (!in->ReadEquFile(high, err, kPathHigh, DSN, DSNConst)) return TEntry::Failed;
      // The file must exist where the application's directories find it;
      // the name is kept as written.
      char located[kPathHigh + 1] = {};
      if (in->PRed == nullptr || !in->PRed->Locate(kPathHigh, DSN, kPathHigh, located) || located[0] == 0)
        return Result(Fail(high, err, qk_err_::_File_not_found));
      return TEntry::Read;
    }
    if (Is(t, qk_odbc_::kwUSER_NAME)) return Result(ReadEquText(in, high, err, kLoginHigh, UserName, UserNameConst));
    if (Is(t, qk_odbc_::kwPASSWORD)) return Result(ReadEquText(in, high, err, kLoginHigh, Password, PasswordConst));
    if (Is(t, qk_odbc_::kwFILE_EXTENSION))
      return Result(ReadEquText(in, high, err, kPathHigh, FileExtension, FileExtensionConst));
    return TEntry::Unknown;
  });
}

bool CFileDescriptor::ReadObsoleteKeyword(CInstrument* in, DWORD high, char* err, DWORD kwHigh, const char* kw) {
  using namespace qk_odbc_;
  if (IsWord(kwHigh, kw, kwFILE_NAME)) return ReadFileName(in, high, err, *this);
  if (IsWord(kwHigh, kw, kwFILE_TYPE))
    return in->ReadEquIdentifierToCardinal(high, err, FileType, Len(isFileType), isFileType);
  if (IsWord(kwHigh, kw, kwFILE_LENGTH))
    return in->ReadEquIdentifierToCardinal(high, err, FileLength, Len(isFileLength), isFileLength);
  if (IsWord(kwHigh, kw, kwFILE_START)) return ReadStartAt(in, high, err, *this);
  if (IsWord(kwHigh, kw, kwFILE_HISTORY)) return ReadEquCardinal(in, high, err, History, HistoryConst);
  if (IsWord(kwHigh, kw, kwFILE_ACCESS)) return ReadEquCardinal(in, high, err, Access, AccessConst);
  if (IsWord(kwHigh, kw, kwOLD_FILE_NAME)) {
    if (!in->ReadSemicolon(high, err)) return false;
    NameType = ntOldCode;
    return true;
  }
  if (IsWord(kwHigh, kw, kwFILE_NAME_TYPE))
    return in->ReadEquIdentifierToCardinal(high, err, NameType, Len(isFileNameType), isFileNameType);
  if (IsWord(kwHigh, kw, kwFILE_MASK_EXPRESSION))
    return ReadEquExpressionOnce(in, high, err, MaskExpression, kLongRealType);
  if (IsWord(kwHigh, kw, kwFILE_DELETE)) return ReadEquExpressionOnce(in, high, err, DeleteExpression, kBooleanType);
  if (IsWord(kwHigh, kw, kwCACHE)) return ReadEquCardinal(in, high, err, Cache, CacheConst);
  return Fail(high, err, qk_err_::_Unknown_identifier);
}

bool CFileDescriptor::FileSectionDefined() const {
  return !(FileName[0] == 0 && FileType == ftRelative && FileLength == flHour && StartMinute == 0 &&
           StartHour == 0 && StartDay == 1 && StartMonth == 1 && History == 10 && Access == kNoAccess &&
           NameType == ntNewCode && MaskExpression == nullptr && DeleteExpression == nullptr && Cache == 1);
}

bool CFileDescriptor::DateSectionDefined() const { return ItemDefined(DateItem, dvDateName); }
bool CFileDescriptor::TimeSectionDefined() const { return ItemDefined(TimeItem, dvTimeName); }

bool CFileDescriptor::ODBCSectionDefined() const {
  return Enable != 0 || DSN[0] != 0 || UserName[0] != 0 || Password[0] != 0 || FileExtension[0] != 0;
}

void CFileDescriptor::DescribeSelf(CInstrument* in, qk_desc::CPropertiesEnumerator* e) {
  using namespace qk_odbc_;
  auto section = [&](DWORD id, const char* kw, DWORD hintHigh, const char* hint, bool defined) {
    Describe(in, e, id, qk_desc::stBlock, kw, hintHigh, hint, defined ? kSectionDefined : 0);
  };
  section(kFileSectionId, kwFILE, High(_hs_File), _hs_File, FileSectionDefined());
  section(kODBCSectionId, kwODBC, High(_hs_ODBC), _hs_ODBC, ODBCSectionDefined());
  if (!Trend) {
    section(kDateSectionId, kwDATE_ITEM, High(_hs_DateItem), _hs_DateItem, DateSectionDefined());
    section(kTimeSectionId, kwTIME_ITEM, High(_hs_TimeItem), _hs_TimeItem, TimeSectionDefined());
  }
}

void CFileDescriptor::DescribeFileSection(CInstrument* in, qk_desc::CPropertiesEnumerator* e) {
  using namespace qk_odbc_;
  in->DescribeKeywordEquString(e, High(kwNAME), kwNAME, High(_hs_FileName), _hs_FileName, FileName[0] != 0,
                               kPathHigh, FileName, FileNameConst);
  const char* types = Trend ? isTrendFileType : isFileType;
  in->DescribeKeywordEquIdentifier(e, High(kwTYPE), kwTYPE, High(_hs_FileType), _hs_FileType, FileType != ftRelative,
                                   FileType, Len(types), types);
  in->DescribeKeywordEquIdentifier(e, High(kwLENGTH), kwLENGTH, High(_hs_FileLenKind), _hs_FileLenKind,
                                   FileLength != flHour, FileLength, Len(isFileLength), isFileLength);
  // start_at item by item: the keyword, " = " and four bounded numbers.
  const bool startDefined = !(StartMinute == 0 && StartHour == 0 && StartDay == 1 && StartMonth == 1);
  Describe(in, e, kFileSectionId, qk_desc::stKeyword, kwSTART_AT, High(_hs_FileStart), _hs_FileStart,
           startDefined ? kSectionDefined : 0);
  Describe(in, e, kFileSectionId, qk_desc::stEqual, kEqualText, 0, "", 0);
  struct TPart {
    INT Value;
    DWORD HintHigh;
    const char* Hint;
    INT Low, High;
  };
  const TPart parts[4] = {{StartMinute, High(_hs_FileStartMin), _hs_FileStartMin, 0, 59},
                          {StartHour, High(_hs_FileStartHour), _hs_FileStartHour, 0, 23},
                          {StartDay, High(_hs_FileStartDay), _hs_FileStartDay, 1, 31},
                          {StartMonth, High(_hs_FileStartMonth), _hs_FileStartMonth, 1, 12}};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) Describe(in, e, kFileSectionId, qk_desc::stSeparator, kCommaText, 0, "", 0);
    Describe(in, e, kFileSectionId, qk_desc::stNumber, std::to_string(parts[i].Value), parts[i].HintHigh,
             parts[i].Hint, i == 3 ? kStartAtLastValue : kStartAtValue, Limits(parts[i].Low, parts[i].High));
  }
  in->DescribeKeywordEquCardinal(e, High(kwHISTORY), kwHISTORY, High(_hs_FileHistory), _hs_FileHistory,
                                 History != 10, History, HistoryConst);
  in->DescribeKeywordEquMaxCardinal(e, High(kwACCESS), kwACCESS, High(_hs_FileAccess), _hs_FileAccess,
                                    Access != kNoAccess, Access, AccessConst);
  in->DescribeKeywordEquIdentifier(e, High(kwNAME_TYPE), kwNAME_TYPE, High(_hs_FileNameType), _hs_FileNameType,
                                   NameType != ntNewCode, NameType, Len(isFileNameType), isFileNameType);
  if (!Trend) {
    in->DescribeKeywordEquExpression(e, High(kwMASK_EXPRESSION), kwMASK_EXPRESSION, High(_hs_FileMaskExpression),
                                     _hs_FileMaskExpression, MaskExpression);
    in->DescribeKeywordEquExpression(e, High(kwDELETE), kwDELETE, High(_hs_FileDeleteExpression),
                                     _hs_FileDeleteExpression, DeleteExpression);
    in->DescribeKeywordEquCardinal(e, High(kwCACHE), kwCACHE, High(_hs_FileCache), _hs_FileCache, Cache != 1, Cache,
                                   CacheConst);
  }
}

void CFileDescriptor::DescribeDateSection(CInstrument* in, qk_desc::CPropertiesEnumerator* e) {
  using namespace qk_odbc_;
  DescribeItem(in, e, DateItem, dvDateName, High(_hs_DateItemName), _hs_DateItemName, High(_hs_DateExpression),
               _hs_DateExpression, High(_hs_DateDisabled), _hs_DateDisabled);
}

void CFileDescriptor::DescribeTimeSection(CInstrument* in, qk_desc::CPropertiesEnumerator* e) {
  using namespace qk_odbc_;
  DescribeItem(in, e, TimeItem, dvTimeName, High(_hs_TimeItemName), _hs_TimeItemName, High(_hs_TimeExpression),
               _hs_TimeExpression, High(_hs_TimeDisabled), _hs_TimeDisabled);
}

void CFileDescriptor::DescribeODBCSection(CInstrument* in, qk_desc::CPropertiesEnumerator* e) {
  using namespace qk_odbc_;
  in->DescribeKeywordEquBoolean(e, High(kwENABLE), kwENABLE, High(_hs_ODBC_ENABLE), _hs_ODBC_ENABLE, Enable != 0,
                                Enable != 0, EnableConst);
  in->DescribeKeywordEquDSN(e, High(kwDSN), kwDSN, High(_hs_ODBC_DSN), _hs_ODBC_DSN, kPathHigh, DSN, DSNConst);
  in->DescribeKeywordEquString(e, High(kwUSER_NAME), kwUSER_NAME, High(_hs_ODBC_USER_NAME), _hs_ODBC_USER_NAME,
                               UserName[0] != 0, kLoginHigh, UserName, UserNameConst);
  in->DescribeKeywordEquStringIAttr(e, High(kwPASSWORD), kwPASSWORD, High(_hs_ODBC_PASSWORD), _hs_ODBC_PASSWORD,
                                    Password[0] != 0, kLoginHigh, Password, PasswordConst, qk_vinst::rfMaskedText);
  in->DescribeKeywordEquString(e, High(kwFILE_EXTENSION), kwFILE_EXTENSION, High(_hs_ODBC_FILE_EXTENSION),
                               _hs_ODBC_FILE_EXTENSION, FileExtension[0] != 0, kPathHigh, FileExtension,
                               FileExtensionConst);
}

void CFileDescriptor::DisposeData(CInstrument* in) {
  if (in != nullptr) {
    in->FreeExpression(MaskExpression);
    in->FreeExpression(DeleteExpression);
  }
  DisposeValues(DateItem);
  DisposeValues(TimeItem);
  DataViews.DisposeList();
}

}  // namespace qk_odbc
