// Archived expressions and archive database sections: CDatabaseDescriptor
// (where an archive section's values go: data source, table, storage
// method, history length, user and password, and the round-trip counters
// of the writes), CArchiverDatabaseSection (the "archive" section that owns
// one), and CArchivedExpression (its element: names its database field,
// archives once per time stamp and hands each value to ArchiveValue, which
// the history database's subclass fills in).
//
// Ownership: a descriptor owns its strings and source trees (trees given
// back through the engine); a section owns its descriptor; an element owns
// its field name. The password lives only in the descriptor and its source
// tree: reading the attribute gives "", and no message contains it.
// Threads: reading and archiving on the engine's (GUI) thread; the
// round-trip counters are updated by the history database around its
// writes (plain 64-bit sums). Errors: reading errors answer kAttrFailed
// with one Czech message; ReadFinished reports its errors and warnings to
// the compiler.
#pragma once

#include "qk/types.h"
#include "qk_data/expression.h"
#include "qk_net/utc.h"
#include "utilkit/dstring.h"

namespace qk_data {

// Bits of CDatabaseDescriptor::DescriptorFlags.
inline constexpr DWORD dfStorageTable = 1u << 0;
inline constexpr DWORD dfStorageJournal = 1u << 1;
inline constexpr DWORD dfTableNameFinal = 1u << 16;
inline constexpr DWORD dfAlarmTable = 1u << 31;
inline constexpr DWORD kDescriptorFlagsInitial = dfStorageTable;
inline constexpr qk::INT kDatabaseTimeoutDefault = -2;
inline constexpr double kHistoryUndefined = -1.0;
// Engine Flags bit: sections are not given default table names.
inline constexpr DWORD efNoDefaultTableNames = 1u << 12;

// Attribute numbers of the archive elements and sections.
enum TArchiveAttribute : DWORD {
  aaSectionName = 2,  // names the table when table_name is not given
  aaTableName = 71,
  aaDescriptorFlags = 72,
  aaStorageMethod = 73,
  aaHistory = 74,
  aaDsn = 75,
  aaUserName = 76,
  aaPassword = 77,
  aaDatabaseTimeout = 78,
  aaFieldName = 79,
  aaLastRtt = 80,
  aaAvgRtt = 81,
  aaLastSectionRtt = 82,
  aaAvgSectionRtt = 83,
};
inline constexpr DWORD kAttributeTopBit = 0x80000000;

// The parts of a history length, in the order of HistoryParts.
enum THistoryUnit : DWORD { huYears, huMonths, huDays, huHours, kHistoryUnitCount };

class CArchiverDatabaseSection;

// The application's system data source (the "system_dsn" block of the
// application settings); the settings record provides it, tests set a
// double. Strings are copied into the caller's variables.
class CSystemDataSource {
 public:
  virtual ~CSystemDataSource() = default;
  virtual void Get(qk_expr::CExpressionEngine* engine, vdstr::TDStringA*& dsn, vdstr::TDStringA*& user,
                   vdstr::TDStringA*& password) = 0;
};
CSystemDataSource* SetSystemDataSource(CSystemDataSource* source);

class CDatabaseDescriptor {
 public:
  CArchiverDatabaseSection* POwner = nullptr;
  DWORD DescriptorFlags = kDescriptorFlagsInitial;
  vdstr::TDStringA* DSN = nullptr;
  qk_expr::TExprTreeRecord* DSNTree = nullptr;
  vdstr::TDStringA* TableName = nullptr;
  qk_expr::TExprTreeRecord* TableNameTree = nullptr;
  DWORD SourcePosition = 0xFFFFFFFF;
  vdstr::TDStringA* UserName = nullptr;
  vdstr::TDStringA* Password = nullptr;
  qk_expr::TExprTreeRecord* UserNameTree = nullptr;
  qk_expr::TExprTreeRecord* PasswordTree = nullptr;
  vdstr::TDStringA* Extra = nullptr;
  qk_expr::TExprTreeRecord* ExtraTree = nullptr;
  qk::INT DatabaseTimeout = kDatabaseTimeoutDefault;
  qk_expr::TExprTreeRecord* DatabaseTimeoutTree = nullptr;
  double History = kHistoryUndefined;
  double HistoryParts[kHistoryUnitCount] = {0, 0, 0, 0};
  // Which of DSN, table name, user name and password the source gave.
  bool GivenDSN = false, GivenTableName = false, GivenUserName = false, GivenPassword = false;

  // Frees every string and tree.
  void Done(qk_expr::CExpressionEngine* engine);
  // Refreshes TableName from its tree unless it is final.
  void Evaluate(qk_expr::CExpressionEngine* engine);
  // Completes the descriptor once its section is read: system data source
  // defaults, the default table name, the constant table name.
  // archiveOfAlarm: the descriptor is an alarm section's archive table.
  void ReadFinished(qk_expr::CExpressionEngine* engine, qk_expr::CDataElementSection* section,
                    bool archiveOfAlarm);
  // The history as written back: "1y, 6m" (parts that are not 0); "" when
  // undefined.
  void HistoryText(DWORD high, char* text) const;
};

// Reads a history list ("1 y, 6 m") into the descriptor: the parts as
// given and History in days. A negative number is reported to the
// compiler and reading goes on.
bool ReadHistoryList(qk_comp::CCompiler* c, DWORD high, char* msg, CDatabaseDescriptor& d);

class CArchiverDatabaseSection : public CScheduledSection {
 public:
  CDatabaseDescriptor Descriptor;
  qk::LONGLONG SectionLastRtt = 0;
  qk::LONGLONG SectionRttSum = 0;
  qk::LONGLONG SectionRttCount = 0;

  CArchiverDatabaseSection() { Descriptor.POwner = this; }

  void Done() override;
  DWORD ReadFinished() override;
  virtual void SetDefaultValues() {}  // 29
};

class CArchivedEditData : public CScheduledEditData {
 public:
  qk_expr::TExprTreeRecord* FieldNameExpression = nullptr;
  void Done(qk_expr::CExpressionEngine* engine) override;
};

class CArchivedExpression : public CScheduledExpression {
 public:
  vdstr::TDStringA* FieldName = nullptr;
  qk_def::CUTC LastArchivedTime{0.0, 0xFFFFFFFF};
  qk::LONGLONG RttStart = 0;
  qk::LONGLONG RttSum = 0;
  qk::LONGLONG LastRtt = 0;
  qk::LONGLONG RttCount = 0;

  CArchivedExpression();

  void Done() override;
  DWORD CreateEditData() override;
  void InitElement(qk_expr::CDataElementSection* section) override;
  bool IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) override;
  DWORD GetAttributeErrorString(DWORD high, char* msg, qk_def::TValue& value, INT index, DWORD attribute) override;
  DWORD SetAttributeErrorString(DWORD high, char* msg, const qk_def::TValue& value, INT index,
                                DWORD attribute) override;
  void StartRTTCounting(DWORD flags) override;
  void StopRTTCounting(DWORD flags) override;
  bool ReadScalarHead(DWORD high, char* msg, DWORD flags) override;
  DWORD ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) override;
  DWORD ReadFinished(qk_expr::CDataElementSection* section, bool container) override;
  void DoArchiveInternal(DWORD flags, const qk_def::CUTC& time) override;
  // A section's list: initial value and the database (the password only
  // into source text); an element's: expression and type (which exclude
  // each other) and initial value; then timer, condition, time-out,
  // validity time, action and field name.
  void DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) override;
  DWORD DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                              bool& isDefault, DWORD high, char* text) override;
  DWORD GetAttributeEditInfo(DWORD attribute, DWORD flags) override;
  vgr::TIcon GetIconOfKind() override;
  vgr::TIcon GetIcon() override;

  CArchiverDatabaseSection* OwnerSection();
  // The descriptor the database attributes 71-77 refer to (the section's).
  virtual CDatabaseDescriptor* AttributeDescriptor();
  CArchivedEditData* ArchivedEditData();
};

// Creators of the archived element and the archive section.
void RegisterArchiveCreators();

}  // namespace qk_data
