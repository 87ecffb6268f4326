// Named SQL statements: CCommand, executed for its side effects, with "\?"
// parameters, and CRecordset, a named query or table whose result set is
// fetched in blocks of rows into its fields.
//
// Ownership: commands and recordsets are kept by a CConnection in its
// two-key trees (or by one request, for ad-hoc SQL); they are allocated
// with utilkit::StorageNew and ended by Done before their storage is
// released. A command owns its SQL text and parameters; a recordset owns
// its open statement, fields and row status array.
//
// Threads: a command runs on the caller's thread (Execute) or on the
// connection's worker; its status bits 2, 3 and 7 change under the
// connection's QueueLock.
//
// Parameters are values: at execution every "\?" becomes a bound
// parameter holding the parameter's text, so no parameter changes what the
// SQL does. GetCommand gives the text with the parameters pasted in (for
// traces).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "odbclink/odbc.h"
#include "odbclink/sqlvalue.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree2.h"

namespace view {
class CEventHandler;
}

namespace odbclink {

class CConnection;

// The SQL of a command with every "\?" mark turned into "?", and in values
// the texts that the marks bind, in order: the parameters' texts, and a
// mark beyond them binds its own text "\?". Every library that runs
// commands with marks binds them through this and ExecuteWithTexts.
std::string BoundText(std::string_view sql, const std::vector<std::string>& parameters,
                      std::vector<std::string>& values);

// Kinds of commands and recordsets.
enum : std::int32_t {
  ckCatalogOther = 0, ckCommand = 1, ckRecordset = 2, ckTable = 3, ckView = 4, ckNewRecordset = -1,
};

class CCommand : public vtree::CAVLTreeElem2 {
 public:
  std::int32_t Kind = ckCommand;
  std::uint32_t Handle = kNoHandle;
  char Name[128] = {};
  CConnection* PConnection = nullptr;
  utilkit::TDStringA* PSQLCommand = nullptr;
  vlist::CList Parameters;
  std::int32_t RowsAffected = -1;
  std::uint32_t Flags = 0;
  view::CEventHandler* POwner = nullptr;
  std::uint32_t UserPointer = 0;

  CCommand() = default;

  void Init(std::uint32_t handle, qk::DWORD nn, const char* name, const char* sql, CConnection* connection,
            view::CEventHandler* owner, std::uint32_t userPointer);

  qk::INT Compare1(vtree::CAVLTreeElem2* other) override;
  qk::INT Compare2(vtree::CAVLTreeElem2* other) override;
  void Done() override;
  virtual void InitCommand(const char* sql);
  virtual void DoneCommand();
  virtual void GetCommand(utilkit::TDStringA*& text);
  virtual bool SetParameter(std::uint32_t n, const char* text);
  virtual std::int32_t Execute();
  virtual bool IsExecuted();
  // Sets or clears cfRefused under the connection's QueueLock: an Execute
  // that failed marks whether its connection's diagnostics say the data
  // source refused the statement (CODBC::StatementRefused).
  void MarkRefused(bool refused);

 protected:
  // The SQL with every marker turned into "?", and the parameters' texts.
  std::string BoundText(std::vector<std::string>& values) const;
};

// A search: the field's value compared for equality (a byte for boolean
// fields, a double for numeric fields, a text for text fields).
struct TSearchCriteria {
  char FieldName[128] = {};
  qk::BYTE FromFirst = 0;
  qk::BYTE BoolValue = 0;
  double RealValue = 0.0;
  utilkit::TDStringA* TextValue = nullptr;
};

class CRecordset : public CCommand {
 public:
  void* HStmt = nullptr;
  char Catalog[128] = {};
  char Schema[128] = {};
  vlist::CBList Fields;
  std::uint32_t RowsetSize = 0;
  std::uint16_t* PRowStatus = nullptr;
  std::uint64_t RowsFetched = 0;
  std::uint32_t RecordsCount = 0;
  std::int32_t Position = 0;

  CRecordset() { Kind = ckNewRecordset; }

  void Init(std::uint32_t handle, std::int32_t kind, const char* catalog, const char* schema, qk::DWORD nn,
            const char* name, std::uint32_t rowsetSize, const char* sql, CConnection* connection,
            view::CEventHandler* owner, std::uint32_t userPointer);

  void Done() override;
  std::int32_t Execute() override;
  virtual std::int32_t Open() { return Execute(); }
  virtual void Close();
  virtual bool SearchRecord();
  virtual bool UserAction(std::uint32_t action);

  std::int32_t MoveToFirst();
  std::int32_t MoveToPrev();
  std::int32_t MoveToNext();
  std::int32_t MoveToLast();
  std::int32_t MoveToPos(std::int32_t row);
  void ClearFieldData();
  bool GetPFieldName(const char* name, CField*& field, std::uint32_t& index);
  bool GetPFieldIndex(std::uint32_t index, CField*& field);
  bool ReadFieldName(const char* name, CSQLValue& value);
  bool ReadFieldIndex(std::uint32_t index, CSQLValue& value);
  std::uint32_t GetRecordsCount();
  bool SearchRecordByCriteria(const TSearchCriteria& criteria, std::uint32_t& rowIndex);
  bool AddRecord() { return true; }
  bool DeleteRecord() { return true; }
  bool UpdateRecord() { return true; }
  bool RefreshRecord() { return true; }
  bool WriteFieldName(const char*, const CSQLValue&) { return true; }
  bool WriteFieldIndex(std::uint32_t, const CSQLValue&) { return true; }

 private:
  std::int32_t AfterFetch(std::int32_t rc);
};

}  // namespace odbclink
