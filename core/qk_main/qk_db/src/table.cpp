// The table object of the history database: order, name, SQL spelling of
// names, the creation and index statements of history tables (one column
// an element, or the journal's one row a value) and of alarm tables,
// and the end of a read on its read connection.
#include "columns.h"
#include "server_lock.h"
#include "text_util.h"
#include "qk_db/table.h"

#include <iterator>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_data/archive.h"
#include "qk_db/connection.h"
#include "qk_db/recordsets.h"
#include "qk_db/server.h"
#include "qk_expr/tree.h"
#include "qk_expr/idtree.h"
#include "rtbase/str.h"

namespace qk_db {

using namespace detail;

namespace {

// Turns a table's descriptor and its archive connection's type names into SQL text; nothing here
// runs a statement. The CreateSQL_ methods build a std::string, quoting names by the archive
// connection's rules, and hand it over through the statement argument. Column types come from that
// connection's TypeInfo, so the same descriptor can give different SQL on another database.
// Compare gives the tree order, and Done releases what the table has gathered.
int CompareTexts(const vdstr::TDStringA* a, const vdstr::TDStringA* b) {
  const std::string x = Text(a), y = Text(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

// The owner prefix of created tables on SQL Server 8 and later.
constexpr const char* kOwnerPrefix = "dbo";
constexpr const char* kArchiveIndexSuffix = "_UTC";
constexpr const char* kAlarmIndexSuffix = "_S_UTC";

} // namespace

// Only stores the pointers. Compare and TableName read through PDescriptor, and QuotedName through
// PArchiveConnection, without a null test.
CTableTreeElem::CTableTreeElem(qk_data::CDatabaseDescriptor* descriptor, CDBConnection* archive,
                               CDBConnection* read, vdstr::TDStringA* connectionString)
    : PDescriptor(descriptor), PArchiveConnection(archive), PReadConnection(read),
      PConnectionString(connectionString) {}

// Orders by DSN, then by table name, so equal table names in two databases are two nodes. The
// comparison is by bytes and so case-sensitive: "Press" sorts before "press". The cast requires
// that a tree hold nothing but CTableTreeElem.
qk::INT CTableTreeElem::Compare(vtree::CAVLTreeElem* other) {
  auto* o = static_cast<CTableTreeElem*>(other);
  const int c = CompareTexts(PDescriptor->DSN, o->PDescriptor->DSN);
  if (c != 0) return c;
  return CompareTexts(PDescriptor->TableName, o->PDescriptor->TableName);
}

// Elements are detached and write requests freed before the server lock is taken; the lock then
// covers the queues and read groups until the method returns.
void CTableTreeElem::Done() {
  if (Flags & tfHistoryTable) AttachElements(false, nullptr);
  if (Flags & tfAlarmTable) AttachElements(true, nullptr);
  FreeWriteRequests();
  // The queued requests are their caches'; only the references go.
  CServerLock lock;
  for (vlist::CList* q : {&TimeRangeQueue, &AlarmListQueue, &AlarmListTimeRangeQueue,
                          &AggregatedAlarmQueue, &AggregatedTimeRangeQueue})
    q->DisposeList();
  DataReadGroups.DisposeTree();
}

std::string CTableTreeElem::TableName() const {
  return Text(PDescriptor->TableName);
}

bool CTableTreeElem::QuotedName(const std::string& name, std::string& quoted) const {
  return odbclink::QuoteIdentifier(name, PArchiveConnection->IdentifierQuote, quoted);
}

// The temporary table takes a suffixed name and one column an element, even when the table itself
// has the journal layout.
void CTableTreeElem::CreateSQL_CreateArchiveTable(vdstr::TDStringA*& statement, bool temporary) {
  CDBConnection& c = *PArchiveConnection;
  std::string q, s = "CREATE TABLE ";
  if (temporary) {
    QuotedName(TableName() + kTemporarySuffix, q);
    s += q;
  } else {
    // Owner and table are quoted separately, because quoting "dbo.Press" as a whole would make it
    // a single identifier containing a dot.
    if (c.SQLServer8) {
      QuotedName(kOwnerPrefix, q);
      s += q + ".";
    }
    QuotedTableName(q);
    s += q;
  }
  if (JournalLayout() && !temporary) {
    // One row a value: no key, the element's identity and its value in the
    // column of its category.
    const std::string types[] = {TextType(c.TypeInfo[odbclink::tiText], kTimeStampColumnSize),
                                 c.TypeInfo[odbclink::tiInteger].TypeName,
                                 c.TypeInfo[odbclink::tiInteger].TypeName,
                                 TextType(c.TypeInfo[odbclink::tiText], kElementIdColumnSize),
                                 c.TypeInfo[odbclink::tiTinyInt].TypeName,
                                 c.TypeInfo[odbclink::tiFloat].TypeName,
                                 c.TypeInfo[odbclink::tiBoolean].TypeName,
                                 TextType(c.TypeInfo[odbclink::tiText], kTextColumnSize)};
    // Checks only that the counts agree. types[i] is paired with kJournalColumnNames[i], so a
    // reordering in one array must be made in the other too.
    static_assert(std::size(types) == std::size(kJournalColumnNames));
    for (std::size_t i = 0; i < std::size(types); ++i) {
      QuotedName(kJournalColumnNames[i], q);
      s += (i == 0 ? " (" : ", ") + q + " " + types[i];
    }
    Assign(statement, s + ")");
    return;
  }
  // As the primary key, the time stamp admits one row per stamp; the database refuses a second row
  // with the same one.
  QuotedName("UTC", q);
  s += " (" + q + " " + c.TypeInfo[odbclink::tiText].TypeName + "(" +
       std::to_string(kTimeStampColumnSize) + ") PRIMARY KEY,";
  QuotedName("UTC_BIAS", q);
  s += q + " " + c.TypeInfo[odbclink::tiInteger].TypeName + ",";
  // No comma follows this column, since each element brings its own leading one. A null or empty
  // section therefore still gives a well-formed column list.
  QuotedName("DST_BIAS", q);
  s += q + " " + c.TypeInfo[odbclink::tiInteger].TypeName;
  qk_expr::CIdSection* section = PDescriptor->POwner;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
    char column[kColumnNameHigh + 2] = {};
    ElementColumnName(e, kColumnNameHigh, column);
    char type[128];
    // The cast is unchecked: elements of an archived section must be CDataElement.
    auto* d = static_cast<qk_expr::CDataElement*>(e);
    c.GetDBTypeName(d->Type, sizeof type - 1, type);
    QuotedName(column, q);
    s += ", " + q + " " +
         (d->Type == qk_def::vtString ? TextType(c.TypeInfo[odbclink::tiText], kTextColumnSize)
                                      : std::string(type));
  }
  s += ")";
  Assign(statement, s);
}

// The suffix is joined before quoting so that it falls inside the quotes: table Press gets an
// index named Press_UTC.
void CTableTreeElem::CreateSQL_CreateArchiveIndex(vdstr::TDStringA*& statement) {
  std::string index, table;
  QuotedName(TableName() + kArchiveIndexSuffix, index);
  QuotedTableName(table);
  Assign(statement, "CREATE INDEX " + index + " ON " + table + " (" + FixedName("UTC") + ")");
}

// The columns follow kAlarmColumns in order, so that array alone decides the names, kinds and
// sequence.
void CTableTreeElem::CreateSQL_CreateAlarmTable(vdstr::TDStringA*& statement) {
  CDBConnection& c = *PArchiveConnection;
  std::string q, s = "CREATE TABLE ";
  if (c.SQLServer8) {
    QuotedName(kOwnerPrefix, q);
    s += q + ".";
  }
  QuotedTableName(q);
  s += q + " (";
  bool first = true;
  for (const TAlarmColumn& col : kAlarmColumns) {
    if (!first) s += ",";
    first = false;
    QuotedName(col.Name, q);
    s += q + " ";
    const std::string stamp = std::string(c.TypeInfo[odbclink::tiText].TypeName) + "(" +
                              std::to_string(kTimeStampColumnSize) + ")";
    // There is no default branch: a new column kind needs a case here, or its column would be
    // written without a type.
    switch (col.Kind) {
    case ckKey:
      s += stamp + " PRIMARY KEY";
      break;
    case ckStamp:
      s += stamp;
      break;
    case ckInteger:
      s += c.TypeInfo[odbclink::tiInteger].TypeName;
      break;
    case ckReal:
      s += c.TypeInfo[odbclink::tiFloat].TypeName;
      break;
    case ckBit:
      s += c.TypeInfo[odbclink::tiBoolean].TypeName;
      break;
    case ckText:
      s += TextType(c.TypeInfo[odbclink::tiText], kTextColumnSize);
      break;
    case ckElementId:
      s += TextType(c.TypeInfo[odbclink::tiText], kElementIdColumnSize);
      break;
    case ckTiny:
      s += c.TypeInfo[odbclink::tiTinyInt].TypeName;
      break;
    }
  }
  s += ")";
  Assign(statement, s);
}

void CTableTreeElem::CreateSQL_CreateAlarmIndex(vdstr::TDStringA*& statement) {
  std::string index, table;
  QuotedName(TableName() + kAlarmIndexSuffix, index);
  QuotedTableName(table);
  Assign(statement, "CREATE INDEX " + index + " ON " + table + " (" + FixedName("S_UTC") + ")");
}

// History is a number of days taken off the Julian date: with History 30 and now at 2460000.5, the
// limit is 2459970.5, and a row stamped exactly at the limit stays. Alarm rows must also be
// finished, and either confirmed or of priority 0, so an unfinished alarm survives at any age.
// History stamps are text columns, so their written form has to sort in time order for the
// comparison to hold.
void CTableTreeElem::CreateSQL_CorrectHistory(vdstr::TDStringA*& statement, bool alarmTable,
                                              const qk_def::CUTC& now) {
  qk_def::CUTC limit = now;
  limit.JulianDate -= PDescriptor->History;
  std::string table;
  QuotedTableName(table);
  Assign(statement,
         FillTemplate(alarmTable ? "DELETE FROM %1 WHERE (S_UTC < %2) AND (FINISHED <> 0) AND "
                                   "((CONFIRMED <> 0) OR (PRIORITY = 0))"
                                 : "DELETE FROM %1 WHERE (UTC < %2)",
                      {{"%1", table}, {"%2", StampLiteral(limit)}}));
}

bool CTableTreeElem::IsCorrectHistoryTime(double now) {
  const double history = PDescriptor->History;
  // An undefined history answers false before NextCorrectionTime is touched.
  // CreateSQL_CorrectHistory makes no such test itself.
  if (history == qk_data::kHistoryUndefined) return false;
  const double step = history >= 1.0 ? 1.0 : history >= 0.5 ? 0.5 : 1.0 / 24.0;
  const double t = now + step;
  if (t < NextCorrectionTime) return false;
  NextCorrectionTime = t;
  return true;
}

// A non-empty FieldName of an archived expression wins; other elements, and expressions with an
// empty one, use the element's own name. The buffer is emptied first, and high limits what is
// written.
void ElementColumnName(qk_expr::CIdTreeElem* element, DWORD high, char* name) {
  name[0] = '\0';
  if (auto* a = dynamic_cast<qk_data::CArchivedExpression*>(element);
      a && !utilkit::DStrIsEmpty(a->FieldName)) {
    utilkit::DStrToArray(high, name, a->FieldName);
    return;
  }
  element->GetName(high, name, false);
}

} // namespace qk_db
