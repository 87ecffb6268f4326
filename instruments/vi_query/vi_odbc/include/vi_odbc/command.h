// The SQL instrument's statement lists: CCommand (a named SQL text with
// "\?" parameter marks), CParameterListElem (the text of one mark),
// CRecordset (a command with its statement and result columns),
// CColumnListElem (one result column: its description and current value)
// and CDiagnosticElem (one ODBC diagnostic record, odbclink's).
//
// Parameters are values, never SQL: a command runs with every mark bound
// as a parameter holding its text (BoundText gives the SQL and the texts
// for the connection's Execute). A mark the application enclosed in
// apostrophes ('\?') is one parameter, the apostrophes dropped and each
// doubled apostrophe of its value made one, so that commands written to
// have the value pasted between them run unchanged and store what the
// pasted literal would have held.
// GetCommand pastes the texts in for traces only.
//
// Ownership: elements live in the framework's lists, made with
// utilkit::StorageNew and ended by Done before the list releases their
// storage. A command owns its SQL text and parameters, its compiled
// expression through its owner instrument; a recordset owns its columns,
// and its statement until the connection's Finish releases it.
// Threads: none of their own; a job's worker uses a recordset that the
// job owns. Errors: answers false; Done reports a held expression without
// an owner as an assertion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "odbclink/odbc.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "vi_odbc/value.h"

namespace qk_def {
struct TValue;
}
namespace qk_expr {
struct TExprTreeRecord;
}
namespace qk_vinst {
class CInstrument;
}

namespace vi_odbc {

class CODBC;

// The parameter mark "\?".
extern const char* const macroParameter;

// Kinds of recordsets.
enum : std::uint32_t { rkNone = 0xFFFFFFFFu, rkTable = 1, rkView = 2, rkNamed = 3 };

// Current record: none, and positioned on the last record without its number.
inline constexpr std::int32_t kNoRecord = 0;
inline constexpr std::int32_t kLastRecord = -1;

// The longest name of a command, recordset or column.
inline constexpr DWORD kNameHigh = 127;

using CDiagnosticElem = odbclink::CDiagnosticElem;

class CParameterListElem : public vlist::CListElem {
 public:
  utilkit::TDStringA* Value = nullptr;

  virtual void Done();
};

class CCommand : public vlist::CBListElem {
 public:
  std::uint32_t TableHandle = 0xFFFFFFFFu;
  char Name[kNameHigh + 1] = {};
  vlist::CList Parameters;
  utilkit::TDStringA* SQLText = nullptr;
  qk_expr::TExprTreeRecord* Expression = nullptr;
  qk_vinst::CInstrument* Owner = nullptr;

  CCommand() = default;
  virtual ~CCommand() = default;
  virtual void Done();
  virtual void InitCommand(const utilkit::TDStringA* sql);
  virtual void DoneCommand();
  virtual void GetCommand(utilkit::TDStringA*& var);
  virtual bool SetParameter(DWORD number, const qk_def::TValue& value);

  // Sets the parameter's text (number counted from 1); false beyond them.
  bool SetParameterText(DWORD number, const utilkit::TDStringA* text);
  // The SQL with each mark a "?" of the driver, and the texts they bind.
  std::string BoundText(std::vector<std::string>& values) const;
};

class CColumnListElem : public vlist::CBListElem {
 public:
  char Name[kNameHigh + 1] = {};
  std::int16_t DataType = 0;
  char TypeName[128] = {};
  std::uint32_t Precision = 0;
  std::uint32_t Length = 0;
  std::int16_t Scale = 0;
  std::int16_t Radix = 0;
  std::int16_t Nullable = 0;
  char Remarks[256] = {};
  CSQLValue Value;

  bool Bindable() const;
  void ClearData() { Value.Clear(); }
  void Done() { Value.Done(); }
  // The description on the debug output, one line a field.
  void ShowColumnData() const;
};

class CRecordset : public CCommand {
 public:
  std::uint32_t Kind = rkNone;
  void* Statement = nullptr;
  vlist::CBList Columns;
  std::int32_t CurrentRecord = kNoRecord;
  std::uint32_t RecordCount = 0;

  void Done() override;
  void DoneColumnsList();
  void ClearColumnData();
  // Reads the columns that are not bound after a fetch.
  void ReadLongData(CODBC& connection);
  bool FindColumnByName(DWORD nameHigh, const char* name, CColumnListElem*& column, DWORD& number);
  bool FindColumnByIndex(DWORD number, CColumnListElem*& column);
};

// Ends every element of a list of columns (their Done) and empties it.
void DisposeColumns(vlist::CBList& columns);

}  // namespace vi_odbc
