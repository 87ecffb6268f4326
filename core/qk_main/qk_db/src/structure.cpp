// The structure of tables that exist when a section is added: the alarm
// table's check by column classes, the history table's alteration to the
// section's elements, the conversion of the old one-row-per-value layout,
// and the run of that work on the archive worker while the GUI thread
// asks the questions and keeps the busy window alive.
#include "columns.h"
#include "text_util.h"
#include "qk_db/structure.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "qk_comp/compiler.h"
#include "qk_data/archive.h"
#include "qk_db/connection.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_db/texts.h"
#include "qk_err/messages.h"
#include "qk_expr/idtree.h"
#include "qk_expr/tree.h"
#include "qk_main/core.h"
#include "qk_serv/busy.h"
#include "rtbase/str.h"
#include "views/vdlg.h"
#include "views/vstock.h"

namespace qk_db {

using namespace detail;

namespace {

// The table type that the catalogue is asked for.
constexpr const char* kTableType = "TABLE";
// Data sources whose ALTER COLUMN needs their own spelling (or has none).
constexpr const char* kSQLiteName = "SQLITE";
constexpr const char* kPostgreSQLName = "POSTGRESQL";
// The fixed columns of a history table.
constexpr const char* kUtcColumn = "UTC";
constexpr const char* kUtcBiasColumn = "UTC_BIAS";
constexpr const char* kDstBiasColumn = "DST_BIAS";
// The old layout: its first columns in this order, and the places of the
// value columns among them.
constexpr const auto& kLegacyColumns = kJournalColumnNames;
constexpr std::size_t kLegacyUtc = 0, kLegacyUtcBias = 1, kLegacyDstBias = 2, kLegacyElemId = 3,
                      kLegacyValueN = 5, kLegacyValueB = 6, kLegacyValueS = 7;
constexpr std::size_t kLegacyCount = std::size(kLegacyColumns);
// The question's default button: No (0-based).
constexpr std::uint32_t kDefaultNo = 1;
// Room for the connection's last error text.
constexpr DWORD kLastErrorHigh = 1023;

// The statements of this file.
constexpr const char* kAlterDrop = "ALTER TABLE %1 DROP COLUMN %2";
constexpr const char* kAlterAdd = "ALTER TABLE %1 ADD %2";
constexpr const char* kAlterColumn = "ALTER TABLE %1 ALTER COLUMN %2";
constexpr const char* kAlterColumnType = "ALTER TABLE %1 ALTER COLUMN %2 TYPE %3";
constexpr const char* kDropTable = "DROP TABLE %1";
constexpr const char* kCopyBack = "INSERT INTO %1 SELECT * FROM %2";
// The copy of the old layout into the new one. Its fixed names are those
// the old table's catalogue lists (%U, %B, %D, %E), its values those of
// each element (%4 the value column, %A its alias, %L the ELEM_ID literal,
// %3 the element's alias).
constexpr const char* kConvertJoin =
    " LEFT JOIN (SELECT %U, %B, %D, %4 AS %A FROM %1 WHERE %E = %L) %3 ON (u.%U = %3.%U) AND "
    "(u.%B = %3.%B) AND (u.%D = %3.%D)";
constexpr const char* kConvertCopy =
    "INSERT INTO %0 SELECT DISTINCT u.%U, u.%B, u.%D, %5 FROM %7 %1 u %6";

// A type name without its size and without regard to case: "varchar(32)"
// and "VARCHAR" are one type.
std::string BareType(const char* typeName) {
  std::string s = Upper(typeName);
  const std::size_t open = s.find('(');
  if (open != std::string::npos) s.resize(open);
  return Trim(s);
}

bool SameType(const char* a, const char* b) {
  return BareType(a) == BareType(b);
}

std::string LastErrorOf(CDBConnection& c) {
  char text[kLastErrorHigh + 1] = {};
  c.GetLastError(kLastErrorHigh, text);
  return text;
}

std::string SectionName(CTableTreeElem& table) {
  char name[kNameHigh + 2] = {};
  if (table.PDescriptor->POwner != nullptr)
    table.PDescriptor->POwner->GetName(kNameHigh, name, false);
  return name;
}

// The listed columns of the table; false when the table is missing or its
// columns cannot be listed (the list is then empty).
bool ListColumns(CDBConnection& c, const std::string& table, vlist::CBList& fields) {
  if (!c.TableExists(DWORD(std::strlen(kTableType)), kTableType, DWORD(table.size()),
                     table.c_str()))
    return false;
  if (c.CreateTableFieldList(0, "", DWORD(table.size()), table.c_str(), fields) &&
      !fields.IsEmpty())
    return true;
  odbclink::DisposeFields(fields);
  return false;
}

std::vector<odbclink::CField*> FieldsOf(vlist::CBList& list) {
  std::vector<odbclink::CField*> out;
  vlist::CBListElem* e = nullptr;
  for (bool more = list.GetFirst(e); more; more = list.GetNext(e))
    out.push_back(static_cast<odbclink::CField*>(e));
  return out;
}

bool AlarmColumnFits(TColumnKind kind, const odbclink::CField& field) {
  switch (kind) {
  case ckKey:
  case ckStamp:
  case ckText:
  case ckElementId:
    return field.IsString();
  case ckBit:
    return field.IsBoolean();
  default:
    return field.IsNumber();
  }
}

} // namespace

// ---- The alarm table --------------------------------------------------------------

bool CTableTreeElem::CheckAlarmTableStructure(IStructureHost&, DWORD high, char* errorText) {
  vlist::CBList list;
  if (!ListColumns(*PArchiveConnection, TableName(), list)) return true;
  const std::vector<odbclink::CField*> fields = FieldsOf(list);
  bool fits = true;
  for (const TAlarmColumn& column : kAlarmColumns) {
    const odbclink::CField* found = nullptr;
    for (const odbclink::CField* f : fields)
      if (Upper(f->FieldName) == column.Name) {
        found = f;
        break;
      }
    if (found == nullptr || !AlarmColumnFits(column.Kind, *found)) {
      fits = false;
      break;
    }
  }
  odbclink::DisposeFields(list);
  if (!fits) SetError(high, errorText, qk_db_::_Alarm_structure_unsuitable);
  return fits;
}

// ---- The history table ------------------------------------------------------------

namespace {

// One AlterArchiveTable call.
class CAlteration {
public:
  CAlteration(CTableTreeElem& table, IStructureHost& host, DWORD high, char* errorText)
      : t_(table), c_(*table.PArchiveConnection), host_(host), high_(high),
        errorText_(errorText), section_(SectionName(table)) {
    table.QuotedTableName(quotedTable_);
  }

  bool Run(vlist::CBList& list) {
    fields_ = FieldsOf(list);
    used_.assign(fields_.size(), false);
    const std::string text = c_.TypeInfo[odbclink::tiText].TypeName;
    const std::string integer = c_.TypeInfo[odbclink::tiInteger].TypeName;
    // The fixed columns.
    if (!Fixed(kUtcColumn, text + "(" + std::to_string(kTimeStampColumnSize) + ")",
               " PRIMARY KEY", {odbclink::tiText, odbclink::tiFixedText}))
      return false;
    for (const char* bias : {kUtcBiasColumn, kDstBiasColumn})
      if (!Fixed(bias, integer, "", {odbclink::tiInteger})) return false;
    // The elements' columns.
    qk_expr::CIdSection* section = t_.PDescriptor->POwner;
    qk_expr::CIdTreeElem* e = nullptr;
    for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
      char column[kColumnNameHigh + 2] = {};
      ElementColumnName(e, kColumnNameHigh, column);
      auto* d = static_cast<qk_expr::CDataElement*>(e);
      char bare[kColumnNameHigh + 1] = {};
      c_.GetDBTypeName(d->Type, kColumnNameHigh, bare);
      const std::string type = d->Type == qk_def::vtString
                                   ? TextType(c_.TypeInfo[odbclink::tiText], kTextColumnSize)
                                   : std::string(bare);
      const int at = Find(column);
      if (at < 0) {
        adds_.push_back(Definition(column, type, ""));
        continue;
      }
      used_[at] = true;
      if (SameType(fields_[at]->TypeName, bare)) continue;
      if (!Retype(column, type, "", std::string("; ") + qk_db_::_Data_element)) return false;
    }
    // Columns of elements that left the section: dropped once the user
    // agreed, since a renamed element would lose its history with them.
    std::vector<std::string> gone;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const std::string name = fields_[i]->FieldName;
      if (used_[i] || name == kUtcColumn || name == kUtcBiasColumn || name == kDstBiasColumn)
        continue;
      gone.push_back(name);
    }
    if (!gone.empty()) {
      std::string detail = std::string(qk_db_::_Data_section) + section_ + "; " +
                           qk_db_::_Data_element;
      for (std::size_t i = 0; i < gone.size(); ++i)
        detail += (i ? ", " : "") + gone[i];
      if (!host_.AskDataLoss(detail)) return Refuse(detail);
      for (const std::string& name : gone)
        drops_.push_back(Quoted(name));
    }
    // One statement a column: a list is no ALTER TABLE syntax of every
    // data source.
    for (const std::string& drop : drops_) {
      if (Execute(t_.FillTemplate(kAlterDrop, {{"%1", quotedTable_}, {"%2", drop}}))) continue;
      host_.CompileError(LastErrorOf(c_));
      return false;
    }
    for (const std::string& add : adds_) {
      if (Execute(t_.FillTemplate(kAlterAdd, {{"%1", quotedTable_}, {"%2", add}}))) continue;
      const std::string last = LastErrorOf(c_);
      const std::string detail =
          std::string(qk_db_::_Data_section) + section_ + " - " + qk_db_::_All_data_deleted;
      if (!host_.AskDataLoss(detail)) {
        host_.CompileError(detail);
        host_.CompileError(last);
        SetError(high_, errorText_, qk_db_::_Cannot_convert_without_loss);
        return false;
      }
      // The first write makes the table again, empty.
      if (Execute(t_.FillTemplate(kDropTable, {{"%1", quotedTable_}}))) return true;
      const std::string error = std::string(qk_db_::_Cannot_drop_table) + t_.TableName();
      SetError(high_, errorText_, error);
      host_.CompileError(error);
      host_.CompileError(LastErrorOf(c_));
      return false;
    }
    return true;
  }

private:
  std::string Quoted(const std::string& name) const {
    std::string q;
    t_.QuotedName(name, q);
    return q;
  }
  std::string Definition(const std::string& name, const std::string& type,
                         const char* tail) const {
    return Quoted(name) + " " + type + tail;
  }
  // The listed column of exactly that name, -1 none.
  int Find(const std::string& name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (name == fields_[i]->FieldName) return int(i);
    return -1;
  }
  bool Execute(const std::string& sql) { return c_.DirectExecuteSQL(sql.c_str()); }

  // A fixed column is accepted in the type of any of the slots: by the
  // slot's name, or by its SQL data type where the catalogue names the
  // type its own way (PostgreSQL lists char(n) as "bpchar").
  bool Fixed(const char* name, const std::string& type, const char* tail,
             std::initializer_list<int> slots) {
    const int at = Find(name);
    if (at < 0) {
      adds_.push_back(Definition(name, type, tail));
      return true;
    }
    used_[at] = true;
    const odbclink::CField& field = *fields_[at];
    for (int slot : slots) {
      const odbclink::TTypeInfo& info = c_.TypeInfo[slot];
      if (SameType(field.TypeName, info.TypeName)) return true;
      if (info.DataType != 0 && field.DataType == info.DataType) return true;
    }
    return Retype(name, type, tail, " ");
  }

  // Alters a column's type in place; where the data source cannot, the
  // user decides between dropping it (created again, empty) and stopping.
  bool Retype(const std::string& name, const std::string& type, const char* tail,
              const std::string& joint) {
    if (AlterColumn(name, type, tail)) return true;
    const std::string detail = std::string(qk_db_::_Data_section) + section_ + joint + name;
    if (!host_.AskDataLoss(detail)) return Refuse(detail);
    drops_.push_back(Quoted(name));
    adds_.push_back(Definition(name, type, tail));
    return true;
  }

  bool AlterColumn(const std::string& name, const std::string& type, const char* tail) {
    const std::string dbms = c_.DBMSName;
    if (dbms == kSQLiteName) return false; // no ALTER COLUMN at all
    if (dbms == kPostgreSQLName) // its own spelling; the key stays as it is
      return Execute(t_.FillTemplate(kAlterColumnType,
                                     {{"%1", quotedTable_}, {"%2", Quoted(name)}, {"%3", type}}));
    return Execute(t_.FillTemplate(kAlterColumn,
                                   {{"%1", quotedTable_}, {"%2", Definition(name, type, tail)}}));
  }

  bool Refuse(const std::string& detail) {
    host_.CompileError(detail);
    SetError(high_, errorText_, qk_db_::_Cannot_convert_without_loss);
    return false;
  }

  CTableTreeElem& t_;
  CDBConnection& c_;
  IStructureHost& host_;
  DWORD high_;
  char* errorText_;
  std::string section_, quotedTable_;
  std::vector<odbclink::CField*> fields_;
  std::vector<bool> used_;
  std::vector<std::string> adds_, drops_;
};

} // namespace

bool CTableTreeElem::AlterArchiveTable(IStructureHost& host, DWORD high, char* errorText) {
  // A journal keeps its fixed columns whatever the section holds: neither
  // converted nor altered (its element identity and value columns would be
  // dropped as columns of no element).
  if (JournalLayout()) return true;
  vlist::CBList list;
  if (!ListColumns(*PArchiveConnection, TableName(), list)) return true;
  bool converted = false;
  bool ok = ConvertTableFormatFromSP0toSP1(list, converted, host, high, errorText);
  if (ok && !converted) ok = CAlteration(*this, host, high, errorText).Run(list);
  odbclink::DisposeFields(list);
  return ok;
}

// ---- The conversion of the old layout ---------------------------------------------

bool CTableTreeElem::ConvertTableFormatFromSP0toSP1(vlist::CBList& columns, bool& converted,
                                                    IStructureHost& host, DWORD high,
                                                    char* errorText) {
  converted = false;
  const std::vector<odbclink::CField*> fields = FieldsOf(columns);
  if (fields.size() < kLegacyCount) return true;
  for (std::size_t i = 0; i < kLegacyCount; ++i)
    if (Upper(fields[i]->FieldName) != kLegacyColumns[i]) return true;
  converted = true;
  CDBConnection& c = *PArchiveConnection;
  const std::string name = TableName(), temporaryName = name + kTemporarySuffix;
  std::string table, temporary;
  QuotedTableName(table);
  QuotedName(temporaryName, temporary);
  host.BusyShow(qk_db_::_Converting_data, qk_db_::_Converting_table + name);

  // The old table's own spelling of its fixed columns.
  std::string legacy[kLegacyCount];
  for (std::size_t i = 0; i < kLegacyCount; ++i)
    QuotedName(fields[i]->FieldName, legacy[i]);
  const std::vector<std::pair<std::string, std::string>> fixed = {{"%U", legacy[kLegacyUtc]},
                                                                  {"%B", legacy[kLegacyUtcBias]},
                                                                  {"%D", legacy[kLegacyDstBias]},
                                                                  {"%E", legacy[kLegacyElemId]}};
  auto run = [&](const std::string& sql) {
    const bool ok = c.DirectExecuteSQL(sql.c_str());
    host.BusyUpdate();
    return ok;
  };

  bool result = false, dropped = false;
  std::string failure; // the connection's text of the failed step
  vdstr::TDStringA* create = nullptr;
  CreateSQL_CreateArchiveTable(create, true);
  const bool made = run(Text(create));
  if (!made) failure = LastErrorOf(c);
  if (made) {
    std::string select, joins, parentheses;
    qk_expr::CIdSection* section = PDescriptor->POwner;
    qk_expr::CIdTreeElem* e = nullptr;
    bool first = true;
    for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
      auto* d = static_cast<qk_expr::CDataElement*>(e);
      char element[kNameHigh + 2] = {};
      e->GetName(kNameHigh, element, false);
      const char* part = ValueColumnPart(d);
      const std::size_t slot = std::strcmp(part, "VALUE_B") == 0   ? kLegacyValueB
                               : std::strcmp(part, "VALUE_N") == 0 ? kLegacyValueN
                                                                   : kLegacyValueS;
      std::string alias, valueAlias;
      QuotedName(element, alias);
      QuotedName(std::string(element) + "_" + part, valueAlias);
      if (!first) {
        select += ",";
        joins += ") ";
        parentheses += "(";
      }
      first = false;
      select += valueAlias;
      auto values = fixed;
      values.insert(values.end(), {{"%1", table},
                                   {"%3", alias},
                                   {"%4", legacy[slot]},
                                   {"%A", valueAlias},
                                   {"%L", ElementIdLiteral(d)}});
      joins += FillTemplate(kConvertJoin, values);
      host.BusyUpdate();
    }
    auto values = fixed;
    values.insert(values.end(), {{"%0", temporary},
                                 {"%1", table},
                                 {"%5", select},
                                 {"%6", joins},
                                 {"%7", parentheses}});
    bool ok = run(FillTemplate(kConvertCopy, values));
    if (ok) dropped = ok = run(FillTemplate(kDropTable, {{"%1", table}}));
    if (ok) {
      CreateSQL_CreateArchiveTable(create, false);
      ok = run(Text(create));
    }
    if (ok) ok = run(FillTemplate(kCopyBack, {{"%1", table}, {"%2", temporary}}));
    if (ok) {
      result = true;
      std::string done = qk_db_::_Table_converted;
      done.replace(done.find("%1"), 2, name);
      host.CompileWarning(done);
    } else {
      failure = LastErrorOf(c);
    }
    // After the old table went and before the copy back succeeded, the
    // temporary table holds the only copy of the data: it stays.
    if (dropped && !result) {
      host.CompileError(qk_db_::_Data_kept_in_table + temporaryName);
    } else if (!run(FillTemplate(kDropTable, {{"%1", temporary}}))) {
      host.CompileWarning(LastErrorOf(c));
    }
  }
  utilkit::DStrAssign(create, nullptr);
  host.BusyClose();
  if (!result) {
    host.CompileError(failure);
    SetError(high, errorText, qk_db_::_Conversion_failed + name);
  }
  return result;
}

// ---- Running the work on the archive worker ---------------------------------------

bool AskDataLossQuestion(const std::string& detail) {
  view::CEventHandler* owner = qk_main::PBackground;
  return vdlg::DoMessageBox2(owner, qk_err_::_Warning, qk_db_::_Cannot_convert_without_loss,
                             detail.c_str(), qk_db_::_Continue_starting, vdlg::mbYesNo,
                             vstock::iconEMark, kDefaultNo) == vdlg::cmYes;
}

namespace {

// The structure work as a user action of the archive worker. The worker
// hands its questions, busy-window calls and compile messages over; the
// waiting thread carries them out (Serve) while it dispatches.
class CStructureAction : public CDBUserAction, public IStructureHost {
public:
  CTableTreeElem* Table = nullptr;
  bool Alarm = false;
  bool Direct = false; // run on the waiting thread itself
  char Error[kErrorHigh + 2] = {};

  bool Run() override {
    return Alarm ? Table->CheckAlarmTableStructure(*this, kErrorHigh, Error)
                 : Table->AlterArchiveTable(*this, kErrorHigh, Error);
  }

  bool AskDataLoss(const std::string& detail) override {
    if (Direct) return AskDataLossQuestion(detail);
    std::unique_lock<std::mutex> lock(mutex_);
    question_ = detail;
    asking_ = true;
    answered_.wait(lock, [this] { return !asking_; });
    return answer_;
  }
  void CompileError(const std::string& text) override { Post({opError, text, {}}); }
  void CompileWarning(const std::string& text) override { Post({opWarning, text, {}}); }
  void BusyShow(const std::string& title, const std::string& text) override {
    Post({opBusyShow, title, text});
  }
  void BusyUpdate() override { Post({opBusyUpdate, {}, {}}); }
  void BusyClose() override { Post({opBusyClose, {}, {}}); }

  // On the waiting thread: the pending question and the busy window's
  // calls; the compile messages wait for Finish.
  void Serve() {
    std::vector<TOp> ops;
    std::string question;
    bool asking = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ops.swap(busy_);
      asking = asking_;
      question = question_;
    }
    for (const TOp& op : ops)
      Apply(op);
    if (asking) {
      const bool yes = AskDataLossQuestion(question);
      std::lock_guard<std::mutex> lock(mutex_);
      answer_ = yes;
      asking_ = false;
      answered_.notify_all();
    }
    qk_serv::UpdateBusyInfo();
  }

  // The compile messages, in the order the work gave them.
  void Finish(qk_comp::CCompiler* compiler) {
    Serve();
    std::vector<TOp> messages;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      messages.swap(messages_);
    }
    if (compiler == nullptr) return;
    qk_expr::CIdSection* section = Table->PDescriptor->POwner;
    char name[kNameHigh + 2] = {};
    if (section != nullptr) section->GetName(kNameHigh, name, false);
    const qk::INT position = section != nullptr ? section->SourcePosition : 0;
    for (const TOp& m : messages) {
      const DWORD n = DWORD(m.First.size());
      if (m.Kind == opError)
        compiler->AddCompileError(position, kNameHigh, name, n, m.First.c_str());
      else
        compiler->AddCompileWarning(position, kNameHigh, name, n, m.First.c_str());
    }
  }

private:
  enum TOpKind { opError, opWarning, opBusyShow, opBusyUpdate, opBusyClose };
  struct TOp {
    TOpKind Kind;
    std::string First, Second;
  };

  void Post(TOp op) {
    const bool message = op.Kind == opError || op.Kind == opWarning;
    if (Direct && !message) {
      Apply(op);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    (message ? messages_ : busy_).push_back(std::move(op));
  }
  static void Apply(const TOp& op) {
    switch (op.Kind) {
    case opBusyShow:
      qk_serv::MakeBusyInfo(op.First.c_str(), op.Second.c_str());
      break;
    case opBusyUpdate:
      qk_serv::UpdateBusyInfo();
      break;
    case opBusyClose:
      qk_serv::DoneBusyInfo();
      break;
    default:
      break;
    }
  }

  std::mutex mutex_;
  std::condition_variable answered_;
  std::string question_;
  bool asking_ = false, answer_ = false;
  std::vector<TOp> busy_, messages_;
};

} // namespace

bool CheckTableStructure(CTableTreeElem* table, bool alarm, qk_comp::CCompiler* compiler,
                         DWORD high, char* errorText) {
  CDBConnection* c = table->PArchiveConnection;
  auto* action = new CStructureAction;
  action->Table = table;
  action->Alarm = alarm;
  if (c->WorkerRunning() &&
      c->ExecuteUserAction(c->Handle, 0, action, nullptr, 0)) {
    DispatchUntil([](void* a) { return static_cast<CStructureAction*>(a)->IsFinished(); },
                  action, [](void* a) { static_cast<CStructureAction*>(a)->Serve(); });
    // A request purged before it ran tells nothing of itself.
    if (!action->Result && action->Error[0] == '\0')
      SetError(kErrorHigh, action->Error, odbclink_::_DBCanNotConnectToDatabase);
  } else {
    // No worker: the work runs here.
    action->Direct = true;
    action->Result = action->Run();
  }
  action->Finish(compiler);
  const bool ok = action->Result;
  if (!ok) SetError(high, errorText, action->Error);
  delete action;
  return ok;
}

} // namespace qk_db
