// The read side of a table: the read statements (history values, alarm
// events, alarm rows and their time ranges), the queues in which the
// caches file their read requests, the pass that turns them into reads on
// the read connection, the end of a read, and the table range read at
// start.
#include "columns.h"
#include "server_lock.h"
#include "text_util.h"
#include "qk_db/table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_data/alarm.h"
#include "qk_db/cache.h"
#include "qk_db/connection.h"
#include "qk_db/expressions.h"
#include "qk_db/recordsets.h"
#include "qk_db/server.h"
#include "qk_expr/element.h"
#include "qk_expr/tree.h"
#include "qk_main/log.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_db {

using namespace detail;

namespace {

// kHistoryData: TOP forward, TOP backward, LIMIT forward, LIMIT backward.
constexpr const char* kHistoryData[4] = {
  R"(SELECT TOP %1 %2 FROM %3 WHERE UTC BETWEEN %4 AND %5 ORDER BY 1)",
  R"(SELECT * FROM (SELECT TOP %1 %2 FROM %3 WHERE UTC BETWEEN %5 AND %4 ORDER BY 1 DESC) a ORDER BY 1)",
  R"(SELECT %2 FROM %3 WHERE UTC BETWEEN %4 AND %5 ORDER BY 1 LIMIT %1)",
  R"(SELECT * FROM (SELECT %2 FROM %3 WHERE UTC BETWEEN %5 AND %4 ORDER BY 1 DESC LIMIT %1) a ORDER BY 1)",
};
// The confirmation-of-all rows are made distinct by their GROUP BY alone:
// a DISTINCT there makes some servers type its NULL columns as text, which
// no UNION with the value columns accepts.
// kAlarmsList: TOP forward, TOP backward, LIMIT forward, LIMIT backward.
constexpr const char* kAlarmsList[4] = {
  R"(SELECT TOP %0 * FROM (SELECT S_UTC AS UTC, S_UTC_BIAS AS UTC_BIAS, S_DST_BIAS AS DST_BIAS, S_%3 AS VALUE_X, S_OPERATOR AS OPERATOR, 1 AS EV_KIND, 1 + FINISHED + CONFIRMED AS EV_STATUS, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (S_UTC BETWEEN %4 AND %5) AND (ELEM_ID = %2)UNION ALL SELECT F_UTC, F_UTC_BIAS, F_DST_BIAS, F_%3, F_OPERATOR, FINISHED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (FINISHED = 2) AND (F_UTC BETWEEN %4 AND %5) AND (ELEM_ID = %2)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, C_%3, C_OPERATOR, CONFIRMED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (CONFIRMED = 4) AND (C_UTC BETWEEN %4 AND %5) AND (ELEM_ID = %2)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, NULL, C_OPERATOR, CONFIRMED, NULL, ELEM_ID, NULL, NULL, PRIORITY, NULL, NULL, NULL, NULL FROM %1 WHERE (C_UTC BETWEEN %4 AND %5) AND (ELEM_ID = %2)GROUP BY C_UTC, C_UTC_BIAS, C_DST_BIAS, C_OPERATOR, CONFIRMED, ELEM_ID, PRIORITY HAVING (CONFIRMED=8)) a ORDER BY 1)",
  R"(SELECT * FROM (SELECT TOP %0 * FROM (SELECT S_UTC AS UTC, S_UTC_BIAS AS UTC_BIAS, S_DST_BIAS AS DST_BIAS, S_%3 AS VALUE_X, S_OPERATOR AS OPERATOR, 1 AS EV_KIND, 1 + FINISHED + CONFIRMED AS EV_STATUS, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (S_UTC BETWEEN %5 AND %4) AND (ELEM_ID = %2)UNION ALL SELECT F_UTC, F_UTC_BIAS, F_DST_BIAS, F_%3, F_OPERATOR, FINISHED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (FINISHED = 2) AND (F_UTC BETWEEN %5 AND %4) AND (ELEM_ID = %2)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, C_%3, C_OPERATOR, CONFIRMED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (CONFIRMED = 4) AND (C_UTC BETWEEN %5 AND %4) AND (ELEM_ID = %2)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, NULL, C_OPERATOR, CONFIRMED, NULL, ELEM_ID, NULL, NULL, PRIORITY, NULL, NULL, NULL, NULL FROM %1 WHERE (C_UTC BETWEEN %5 AND %4) AND (ELEM_ID = %2)GROUP BY C_UTC, C_UTC_BIAS, C_DST_BIAS, C_OPERATOR, CONFIRMED, ELEM_ID, PRIORITY HAVING (CONFIRMED=8)) a ORDER BY 1 DESC) b ORDER BY 1)",
  R"(SELECT * FROM (SELECT S_UTC AS UTC, S_UTC_BIAS AS UTC_BIAS, S_DST_BIAS AS DST_BIAS, S_%3 AS VALUE_X, S_OPERATOR AS OPERATOR, 1 AS EV_KIND, 1 + FINISHED + CONFIRMED AS EV_STATUS, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %4 AND %5)UNION ALL SELECT F_UTC, F_UTC_BIAS, F_DST_BIAS, F_%3, F_OPERATOR, FINISHED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (FINISHED = 2) AND (ELEM_ID = %2) AND (F_UTC BETWEEN %4 AND %5)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, C_%3, C_OPERATOR, CONFIRMED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (CONFIRMED = 4) AND (ELEM_ID = %2) AND (C_UTC BETWEEN %4 AND %5)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, NULL, C_OPERATOR, CONFIRMED, NULL, ELEM_ID, NULL, NULL, PRIORITY, NULL, NULL, NULL, NULL FROM %1 WHERE (ELEM_ID = %2) AND (C_UTC BETWEEN %4 AND %5)GROUP BY C_UTC, C_UTC_BIAS, C_DST_BIAS, C_OPERATOR, CONFIRMED, ELEM_ID, PRIORITY HAVING (CONFIRMED=8)) a ORDER BY 1 LIMIT %0 )",
  R"(SELECT * FROM (SELECT * FROM (SELECT S_UTC AS UTC, S_UTC_BIAS AS UTC_BIAS, S_DST_BIAS AS DST_BIAS, S_%3 AS VALUE_X, S_OPERATOR AS OPERATOR, 1 AS EV_KIND, 1 + FINISHED + CONFIRMED AS EV_STATUS, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %5 AND %4)UNION ALL SELECT F_UTC, F_UTC_BIAS, F_DST_BIAS, F_%3, F_OPERATOR, FINISHED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (FINISHED = 2) AND (ELEM_ID = %2) AND (F_UTC BETWEEN %5 AND %4)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, C_%3, C_OPERATOR, CONFIRMED, 1 + FINISHED + CONFIRMED, ELEM_ID, USER_ID, EVENT, PRIORITY, MESSAGE, S_UTC, S_UTC_BIAS, S_DST_BIAS FROM %1 WHERE (CONFIRMED = 4) AND (ELEM_ID = %2) AND (C_UTC BETWEEN %5 AND %4)UNION ALL SELECT C_UTC, C_UTC_BIAS, C_DST_BIAS, NULL, C_OPERATOR, CONFIRMED, NULL, ELEM_ID, NULL, NULL, PRIORITY, NULL, NULL, NULL, NULL FROM %1 WHERE (ELEM_ID = %2) AND (C_UTC BETWEEN %5 AND %4)GROUP BY C_UTC, C_UTC_BIAS, C_DST_BIAS, C_OPERATOR, CONFIRMED, ELEM_ID, PRIORITY HAVING (CONFIRMED=8)) a ORDER BY 1 DESC LIMIT %0 ) b ORDER BY 1)",
};
// kAggregateAlarms: TOP forward, TOP backward, LIMIT forward, LIMIT backward.
constexpr const char* kAggregateAlarms[4] = {
  R"(SELECT TOP %0 * FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %3 AND %4) ORDER BY 1)",
  R"(SELECT * FROM (SELECT TOP %0 * FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %4 AND %3) ORDER BY 1 DESC) a ORDER BY 1)",
  R"(SELECT * FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %3 AND %4) ORDER BY 1 LIMIT %0 )",
  R"(SELECT * FROM (SELECT * FROM %1 WHERE (ELEM_ID = %2) AND (S_UTC BETWEEN %4 AND %3) ORDER BY 1 DESC LIMIT %0 ) a ORDER BY 1)",
};

// The NOT NULL test is on the element's own column, so the range is that of the element's values
// and not that of the whole table.
constexpr const char* kHistoryTimeRange =
    "SELECT MIN(UTC) AS MIN_UTC, MAX(UTC) AS MAX_UTC FROM %1 WHERE %2 IS NOT NULL";
// The journal keeps the values of many elements in shared columns, so the row is chosen by ELEM_ID
// and the test for a value goes to the column of the element's type.
constexpr const char* kJournalTimeRange =
    "SELECT MIN(UTC) AS MIN_UTC, MAX(UTC) AS MAX_UTC FROM %1 WHERE (ELEM_ID = %2) AND (%3 IS NOT NULL)";
// The journal's steps: the values of a time stamp gathered into one row
// (at most one a stamp and element, so MAX takes the value there is).
// A boolean goes as a number, which every server takes the maximum of.
constexpr const char* kJournalSteps =
    "(SELECT UTC, MIN(UTC_BIAS) AS UTC_BIAS, MIN(DST_BIAS) AS DST_BIAS%1 FROM %2 WHERE (ELEM_ID IN (%3)) "
    "AND (UTC BETWEEN %4 AND %5) GROUP BY UTC) j";
// Begins with a comma because it is appended straight after the DST_BIAS column of kJournalSteps,
// once for each requested element. The CASE has no ELSE, so rows of other elements give NULL,
// which MAX passes over.
constexpr const char* kJournalValue = ", MAX(CASE WHEN ELEM_ID = %1 THEN %2 END) AS %3";
// Passed through FillTemplate without values, just to have VALUE_B quoted where the data source
// needs it.
constexpr const char* kJournalBoolean = "CAST(VALUE_B AS INTEGER)";
// An alarm row carries the stamps of its start, its finish and its confirmation, and the latest
// event may be any of the three. The reader takes the greatest of the three maxima.
constexpr const char* kAlarmListTimeRange =
    "SELECT MIN(S_UTC) AS MIN_UTC, MAX(S_UTC) AS MAX_S_UTC, MAX(F_UTC) AS MAX_F_UTC, "
    "MAX(C_UTC) AS MAX_C_UTC FROM %1 WHERE ELEM_ID = %2";
// Aggregated alarms are selected by S_UTC alone, so one maximum is enough here. It bears the name
// MAX_UTC, by which CDBRecordset::TimeRangeResult looks it up, as in the history ranges.
constexpr const char* kAggregateTimeRange =
    "SELECT MIN(S_UTC) AS MIN_UTC, MAX(S_UTC) AS MAX_UTC FROM %1 WHERE ELEM_ID = %2";
// The table range read at start (then the quoted table name).
constexpr const char* kHistoryTableRange = "SELECT MIN(UTC) AS MIN_UTC, MAX(UTC) AS MAX_UTC FROM ";
// Column order matters: ReadTimeRange fetches these fields by their index 1 to 4, not by name. The
// trailing blank separates FROM from the table name appended to it.
constexpr const char* kAlarmTableRange =
    "SELECT MIN(S_UTC) AS MIN_UTC, MAX(S_UTC) AS MAX_S_UTC, MAX(F_UTC) AS MAX_F_UTC, "
    "MAX(C_UTC) AS MAX_C_UTC FROM ";

// The column names and aliases of the fixed templates, quoted on a data
// source that folds bare names so that they meet the created columns.
constexpr const char* kFixedNames[] = {
    "UTC",        "UTC_BIAS",   "DST_BIAS",  "MIN_UTC",    "MAX_UTC",    "MAX_S_UTC",
    "MAX_F_UTC",  "MAX_C_UTC",  "VALUE_X",   "OPERATOR",   "EV_KIND",    "EV_STATUS",
    "S_UTC",      "S_UTC_BIAS", "S_DST_BIAS", "S_VALUE_N", "S_VALUE_B",  "S_VALUE_S",
    "S_OPERATOR", "F_UTC",      "F_UTC_BIAS", "F_DST_BIAS", "F_VALUE_N", "F_VALUE_B",
    "F_VALUE_S",  "F_OPERATOR", "C_UTC",      "C_UTC_BIAS", "C_DST_BIAS", "C_VALUE_N",
    "C_VALUE_B",  "C_VALUE_S",  "C_OPERATOR", "ELEM_ID",    "USER_ID",    "EVENT",
    "PRIORITY",   "MESSAGE",    "FINISHED",   "CONFIRMED",  "VALUE_TYPE",
    "VALUE_N",    "VALUE_B",    "VALUE_S",
};

// The match is exact and minds the case. A column or alias newly used in a template must also be
// entered in kFixedNames, or it goes out bare and may miss the created column on a data source
// that folds names.
bool IsFixedName(const std::string& word) {
  return std::any_of(std::begin(kFixedNames), std::end(kFixedNames),
                     [&](const char* n) { return word == n; });
}

// Letters, digits and the underscore make up a word, so that S_UTC is looked up as a whole and the
// UTC inside it is not quoted on its own.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Template index: TOP or LIMIT, forward or backward.
int TemplateIndex(const CDBConnection& c, bool backward) {
  // TOP backward gives 0 + 1 = 1 and LIMIT backward 2 + 1 = 3. The statement arrays of four
  // entries must keep this order.
  return (c.RowLimitByTop ? 0 : 2) + (backward ? 1 : 0);
}

} // namespace

// Orders the groups by time alone. Two times of which neither is less than the other compare as 0,
// and this is what puts their requests into one group and so into one statement.
qk::INT CReadGroupElem::Compare(vtree::CAVLTreeElem* other) {
  const qk_def::CUTC& o = static_cast<CReadGroupElem*>(other)->Time;
  return Time.Less(o) ? -1 : Time.Greater(o) ? 1 : 0;
}

// Goes through the template once from left to right, putting in values and quoting the fixed
// names. Inserted values are not looked at again, so a percent sign or a word such as EVENT inside
// an element's name stays as it is. Values must therefore arrive already quoted, except for the
// value part of an "S_%3" column.
std::string CTableTreeElem::FillTemplate(
    const char* sqlTemplate, const std::vector<std::pair<std::string, std::string>>& values) const {
  std::string out;
  const std::size_t n = std::strlen(sqlTemplate);
  for (std::size_t i = 0; i < n;) {
    if (sqlTemplate[i] == '%' && i + 1 < n) {
      // A placeholder of the template: its value, never searched again.
      const std::string key(sqlTemplate + i, 2);
      auto v = std::find_if(values.begin(), values.end(),
                            [&](const auto& p) { return p.first == key; });
      // A key without a value falls through and its percent sign is copied as plain text.
      if (v != values.end()) {
        out += v->second;
        i += 2;
        continue;
      }
    }
    // A word may begin only where no word character stands before it, so the tail of a longer name
    // is not mistaken for a column.
    if (IsWordChar(sqlTemplate[i]) && (i == 0 || !IsWordChar(sqlTemplate[i - 1]))) {
      std::size_t j = i;
      while (j < n && IsWordChar(sqlTemplate[j]))
        ++j;
      std::string word(sqlTemplate + i, j - i);
      // A column of the alarm list's value part ("S_%3") is completed
      // from the value before it is quoted.
      if (j + 1 < n && sqlTemplate[j] == '%' && word.size() == 2 && word[1] == '_') {
        const std::string key(sqlTemplate + j, 2);
        auto v = std::find_if(values.begin(), values.end(),
                              [&](const auto& p) { return p.first == key; });
        if (v != values.end()) {
          word += v->second;
          j += 2;
        }
      }
      // SQL keywords and functions are not in kFixedNames and pass through unchanged.
      out += IsFixedName(word) ? FixedName(word.c_str()) : word;
      i = j;
      continue;
    }
    out += sqlTemplate[i++];
  }
  return out;
}

// Returns the first width of the read in days, negative for a backward read; the sign later
// selects the template and the direction in which the window grows. With a known period the width
// is the time in which kReadRowLimit rows come in at one row a period: at 60000 ms, every 1440
// rows of the limit make one day. Without an element or a period it is 1 day for alarms and 2 days
// for history.
double CTableTreeElem::ReadWindow(CRequest* request, bool alarm) {
  DWORD period = qk_expr::kUndefinedTime, offset = 0;
  qk_expr::CDataElement* e = request->Element;
  bool got = false;
  if (e != nullptr) {
    // An alarmed expression that is also archived keeps its history
    // period second.
    auto* a = dynamic_cast<CDBAlarmedExpression*>(e);
    // The second period is asked for only when the alarmed expression has a table of its own in
    // PTable; otherwise the first period holds, as for any other element.
    got = a != nullptr && a->PTable != nullptr ? e->GetPeriod2(period, offset)
                                               : e->GetPeriod1(period, offset);
  }
  double window = 0.0;
  if (!got || period == qk_expr::kUndefinedTime)
    window = alarm ? 1.0 : 2.0;
  else
    window = double(kReadRowLimit) * double(period) / 86400000.0;
  // The period is in milliseconds and 86400000 of them make a day, the unit in which
  // CDBRecordset::Open moves the Julian date.
  return (request->Mode & hvrBackward) ? -window : window;
}

// ---- Statements -----------------------------------------------------------------------------

void CTableTreeElem::CreateSQL_ReadTableData(vdstr::TDStringA*& statement, qk_def::CUTC& start,
                                             double& window, vlist::CList& requests) {
  // An empty list gives an empty statement and leaves start and window as the caller had them.
  if (requests.IsEmpty()) {
    qk_expr::AssertionFailed("TableRqList.Items > 0");
    Assign(statement, "");
    return;
  }
  CRequest* first = static_cast<CRequestRefElem*>(requests.first)->PRequest;
  start = first->Time;
  window = ReadWindow(first, false);
  // UTC has to stay the first column: the templates sort by ORDER BY 1, the position and not the
  // name. The element columns follow in the order of the requests.
  std::string columns = std::string(" ") + FixedName("UTC") + ", " + FixedName("UTC_BIAS") + ", " +
                        FixedName("DST_BIAS");
  vlist::CListElem* e = nullptr;
  for (bool more = requests.GetFirst(e); more; more = requests.GetNext(e)) {
    char column[kElementColumnHigh + 2] = {};
    ElementColumnName(static_cast<CRequestRefElem*>(e)->PRequest->Element, kElementColumnHigh,
                      column);
    std::string q;
    QuotedName(column, q);
    columns += ", " + q;
  }
  std::string table;
  // In the journal layout a subselect stands in for the table. It yields the same stamp columns
  // and names its value columns like the element columns, so the same four templates serve both
  // layouts.
  if (JournalLayout())
    table = JournalSteps(requests, window < 0);
  else
    QuotedTableName(table);
  const odbclink::TTypeInfo& text = PArchiveConnection->TypeInfo[odbclink::tiText];
  // The markers are put inside text literals here, so Open merely exchanges the characters between
  // the quotes. BETWEEN needs the earlier bound first; in a backward read the start is the later
  // one, which is why the backward templates name %5 before %4.
  Assign(statement,
         FillTemplate(kHistoryData[TemplateIndex(*PArchiveConnection, window < 0)],
                      {{"%1", std::to_string(kReadRowLimit)},
                       {"%2", columns},
                       {"%3", table},
                       {"%4", odbclink::QuoteLiteral(text, kBoundStart)},
                       {"%5", odbclink::QuoteLiteral(text, kBoundEnd)}}));
}

// Asks for the first and last stamp at which the element has a value. In the journal layout the
// element is found by its id and its typed value column, otherwise by the column that bears its
// name.
void CTableTreeElem::CreateSQL_ReadDataElementTimeRange(vdstr::TDStringA*& statement,
                                                        qk_expr::CDataElement* element) {
  char column[kElementColumnHigh + 2] = {};
  ElementColumnName(element, kElementColumnHigh, column);
  std::string q, table;
  QuotedName(column, q);
  QuotedTableName(table);
  if (JournalLayout()) {
    Assign(statement, FillTemplate(kJournalTimeRange, {{"%1", table},
                                                       {"%2", ElementIdLiteral(element)},
                                                       {"%3", FixedName(ValueColumnPart(element))}}));
    return;
  }
  Assign(statement, FillTemplate(kHistoryTimeRange, {{"%1", table}, {"%2", q}}));
}

// Turns the journal's one row per element and stamp into one row per stamp with a column per
// element. If A = 5 and B = 7 are stored for the same stamp as two rows, the result is one row
// with 5 and 7; an element without a row at that stamp shows NULL. The bounds are applied inside
// the subselect as well, so that the grouping works on the rows of the window and not on the whole
// journal.
std::string CTableTreeElem::JournalSteps(vlist::CList& requests, bool backward) const {
  std::string values, ids, table;
  QuotedTableName(table);
  vlist::CListElem* e = nullptr;
  for (bool more = requests.GetFirst(e); more; more = requests.GetNext(e)) {
    qk_expr::CDataElement* element = static_cast<CRequestRefElem*>(e)->PRequest->Element;
    char column[kElementColumnHigh + 2] = {};
    ElementColumnName(element, kElementColumnHigh, column);
    std::string alias;
    // The alias is the quoted element column name, the very name by which CreateSQL_ReadTableData
    // selects it from outside.
    QuotedName(column, alias);
    const std::string id = ElementIdLiteral(element);
    const char* part = ValueColumnPart(element);
    // The cast applies to booleans only; numbers and texts go into MAX as they are.
    const std::string value = std::strcmp(part, "VALUE_B") == 0 ? FillTemplate(kJournalBoolean, {})
                                                                 : FixedName(part);
    values += FillTemplate(kJournalValue, {{"%1", id}, {"%2", value}, {"%3", alias}});
    // The same literal serves in the CASE and in the IN list, so a row let in by the list also
    // meets its column.
    ids += (ids.empty() ? "" : ", ") + id;
  }
  const odbclink::TTypeInfo& text = PArchiveConnection->TypeInfo[odbclink::tiText];
  const std::string start = odbclink::QuoteLiteral(text, kBoundStart);
  const std::string end = odbclink::QuoteLiteral(text, kBoundEnd);
  // The templates of this subselect have no backward form, so the two markers are swapped here
  // instead: going backward, the end marker is the earlier bound and must come first.
  return FillTemplate(kJournalSteps, {{"%1", values},
                                      {"%2", table},
                                      {"%3", ids},
                                      {"%4", backward ? end : start},
                                      {"%5", backward ? start : end}});
}

// The name is cut to the smaller of kElementIdHigh and the column size of the text type. With a
// column size of 50, if that is below kElementIdHigh, a name of 60 characters is compared by its
// first 50. A size of 0 or less is taken as no limit. The cut comes before the quoting, so it
// cannot split the closing quote off the literal.
std::string CTableTreeElem::ElementIdLiteral(qk_expr::CDataElement* element) const {
  const odbclink::TTypeInfo& text = PArchiveConnection->TypeInfo[odbclink::tiText];
  std::string id = element->GetLongName2(false).Text;
  std::size_t limit = kElementIdHigh;
  if (text.ColumnSize > 0 && std::size_t(text.ColumnSize) < limit) limit = text.ColumnSize;
  if (id.size() > limit) id.resize(limit);
  return odbclink::QuoteLiteral(text, id);
}

// The statement makes one row out of every event of an alarm. A stored row with FINISHED = 2 and
// CONFIRMED = 4 whose three stamps lie in the window comes back as three rows with EV_KIND 1, 2
// and 4, and each has the EV_STATUS 1 + 2 + 4 = 7. Rows with CONFIRMED = 8 add the confirmations
// of all, with NULL for the value and the status. The row limit counts these events, not the
// stored alarms.
void CTableTreeElem::CreateSQL_ReadDataElementAlarmsList(vdstr::TDStringA*& statement,
                                                         qk_def::CUTC& start, double& window,
                                                         CRequest* request) {
  start = request->Time;
  window = ReadWindow(request, true);
  std::string table;
  QuotedTableName(table);
  const odbclink::TTypeInfo& text = PArchiveConnection->TypeInfo[odbclink::tiText];
  // The value part %3 is passed unquoted on purpose: FillTemplate joins it to S_, F_ or C_ first
  // and quotes the finished name.
  Assign(statement,
         FillTemplate(kAlarmsList[TemplateIndex(*PArchiveConnection, window < 0)],
                      {{"%0", std::to_string(kReadRowLimit)},
                       {"%1", table},
                       {"%2", ElementIdLiteral(request->Element)},
                       {"%3", ValueColumnPart(request->Element)},
                       {"%4", odbclink::QuoteLiteral(text, kBoundStart)},
                       {"%5", odbclink::QuoteLiteral(text, kBoundEnd)}}));
}

// Reads whole rows chosen by S_UTC. Since the template selects *, its ORDER BY 1 sorts by whatever
// column the table has first, so the order of the result hangs on the order of the table's
// columns.
void CTableTreeElem::CreateSQL_ReadDataElementAggregateAlarms(vdstr::TDStringA*& statement,
                                                              qk_def::CUTC& start, double& window,
                                                              CRequest* request) {
  start = request->Time;
  window = ReadWindow(request, true);
  std::string table;
  QuotedTableName(table);
  const odbclink::TTypeInfo& text = PArchiveConnection->TypeInfo[odbclink::tiText];
  // The numbering differs from the alarm list: there is no value column here, so the bounds are %3
  // and %4 instead of %4 and %5.
  Assign(statement,
         FillTemplate(kAggregateAlarms[TemplateIndex(*PArchiveConnection, window < 0)],
                      {{"%0", std::to_string(kReadRowLimit)},
                       {"%1", table},
                       {"%2", ElementIdLiteral(request->Element)},
                       {"%3", odbclink::QuoteLiteral(text, kBoundStart)},
                       {"%4", odbclink::QuoteLiteral(text, kBoundEnd)}}));
}

// The two templates return different columns, three maxima or one. The kind of the request must
// fit the flag, because TimeRangeResult decides by the kind which names it looks up.
void CTableTreeElem::CreateSQL_ReadDataElementAlarmTimeRange(vdstr::TDStringA*& statement,
                                                             qk_expr::CDataElement* element,
                                                             bool aggregate) {
  std::string table;
  QuotedTableName(table);
  Assign(statement, FillTemplate(aggregate ? kAggregateTimeRange : kAlarmListTimeRange,
                                 {{"%1", table}, {"%2", ElementIdLiteral(element)}}));
}

// Returns false and leaves out untouched for a null pointer, an empty text, a text that does not
// begin with a digit, and a stamp that comes out empty. Callers rely on this to keep the value
// they had.
bool ParseStamp(const char* text, qk_def::CUTC& out) {
  if (text == nullptr || text[0] < '0' || text[0] > '9') return false;
  qk_def::CUTC t;
  t.FromString(kStampFieldHigh, text);
  if (t.Empty()) return false;
  out = t;
  return true;
}

// ---- Read requests --------------------------------------------------------------------------

namespace {

// The reference holds just the pointer. Disposing a queue frees the references, while the requests
// themselves are deleted through their caches once they have been answered.
CRequestRefElem* NewRef(CRequest* request) {
  auto* r = utilkit::StorageNew<CRequestRefElem>();
  r->PRequest = request;
  return r;
}

} // namespace

// History data has no queue here, since it is filed by time in DataReadGroups. It therefore gets a
// null pointer just as an unknown kind does, and a caller has to sort out rqHistoryData before it
// takes null for an error.
vlist::CList* CTableTreeElem::QueueOf(DWORD kind) {
  switch (kind) {
  case rqHistoryTimeRange:
    return &TimeRangeQueue;
  case rqAlarmListData:
    return &AlarmListQueue;
  case rqAlarmListTimeRange:
    return &AlarmListTimeRangeQueue;
  case rqAggregatedAlarmData:
    return &AggregatedAlarmQueue;
  case rqAggregatedAlarmTimeRange:
    return &AggregatedTimeRangeQueue;
  default:
    return nullptr;
  }
}

// Files the request for the next ExecuteReadRequests. If merged comes back true, the request is in
// no queue and will not be answered itself: its hint clients have gone over to a request already
// waiting for the same element.
void CTableTreeElem::AddReadRequest(CRequest* request, bool& merged) {
  merged = false;
  {
    CServerLock lock;
    const DWORD kind = request->Kind;
    vlist::CList* queue = QueueOf(kind);
    // Only time ranges are merged, as their answer depends on the element alone. Data requests for
    // the same element may differ in time and direction.
    if (kind == rqHistoryTimeRange || kind == rqAlarmListTimeRange ||
        kind == rqAggregatedAlarmTimeRange) {
      for (vlist::CListElem* e = queue->first; e != nullptr;
           e = e == queue->last ? nullptr : e->next) {
        CRequest* queued = static_cast<CRequestRefElem*>(e)->PRequest;
        if (queued->Element != request->Element) continue;
        // The hint clients wait for the read already queued.
        queued->HintClientList.AppendList(&request->HintClientList);
        request->HintClientList.Reset();
        merged = true;
        return;
      }
    }
    if (kind == rqHistoryData) {
      // The element on the stack serves as a search key and does not enter the tree; a missing
      // group is allocated separately.
      CReadGroupElem key;
      key.Time = request->Time;
      vtree::CAVLTreeElem* found = nullptr;
      CReadGroupElem* group = nullptr;
      if (DataReadGroups.Find(&key, found)) {
        group = static_cast<CReadGroupElem*>(found);
      } else {
        group = utilkit::StorageNew<CReadGroupElem>();
        group->Time = request->Time;
        DataReadGroups.Insert(group);
      }
      // Requests with an equal time share a group and are read by one statement: three elements
      // asked for at the same instant cost one read, not three.
      group->Requests.Append(NewRef(request));
    } else if (queue != nullptr) {
      queue->Append(NewRef(request));
    } else {
      qk_expr::AssertionFailed("FALSE");
      return;
    }
  }
  // Called after the lock has been released and when the request is already filed, so that a
  // server that reacts at once finds it. A merged request returns earlier, because the read it
  // joins has been announced already.
  if (PDBServer) PDBServer->ReadRequest();
}

// Turns what has been filed so far into recordsets on the read connection, kind by kind. Queues
// are emptied under the lock but worked off without it, so other threads can go on filing
// requests; those wait in the emptied queues for the next pass.
void CTableTreeElem::ExecuteReadRequests() {
  vdstr::TDStringA* sql = nullptr;
  qk_def::CUTC start;
  double window = 0.0;
  // Takes a queue's references out under the lock; the reads run after.
  auto take = [](vlist::CList& queue, vlist::CList& into) {
    CServerLock lock;
    into.first = queue.first;
    into.last = queue.last;
    into.count = queue.count;
    // Reset forgets the elements without freeing them, as they now belong to the other list.
    queue.Reset();
  };
  auto each = [&](vlist::CList& queue, auto build) {
    vlist::CList taken;
    take(queue, taken);
    for (vlist::CListElem* e = taken.first; e != nullptr; e = e == taken.last ? nullptr : e->next) {
      CRequest* r = static_cast<CRequestRefElem*>(e)->PRequest;
      // The statement is built before RunRead is called, because its arguments take the text,
      // start and window that build has just set.
      build(r);
      RunRead(r->Kind, r, nullptr, Text(sql).c_str(), start, window);
    }
    // Frees the references. By now a request whose read failed to start may be deleted already, so
    // the requests must not be touched here.
    taken.DisposeList();
  };

  // The builders of the range statements do not set start and window; whatever the variables hold
  // is passed on. This does no harm, as Open uses the two for the data kinds only.
  each(TimeRangeQueue, [&](CRequest* r) { CreateSQL_ReadDataElementTimeRange(sql, r->Element); });

  vtree::CAVLTree groups;
  {
    CServerLock lock;
    // The tree changes hands by its root and count; no element is copied or freed under the lock.
    groups.root = DataReadGroups.root;
    groups.count = DataReadGroups.count;
    DataReadGroups.root = nullptr;
    DataReadGroups.count = 0;
  }
  vtree::CAVLTreeElem* g = nullptr;
  for (bool more = groups.GetFirst(g); more; more = groups.GetNext(g, g)) {
    auto* group = static_cast<CReadGroupElem*>(g);
    CreateSQL_ReadTableData(sql, start, window, group->Requests);
    // A group goes in as a list with a null request, the other kinds as a single request without a
    // list. InitDBRecordset makes its own references, so the groups can be disposed after the
    // loop.
    RunRead(rqHistoryData, nullptr, &group->Requests, Text(sql).c_str(), start, window);
  }
  groups.DisposeTree();

  each(AlarmListTimeRangeQueue,
       [&](CRequest* r) { CreateSQL_ReadDataElementAlarmTimeRange(sql, r->Element, false); });
  each(AlarmListQueue,
       [&](CRequest* r) { CreateSQL_ReadDataElementAlarmsList(sql, start, window, r); });
  each(AggregatedTimeRangeQueue,
       [&](CRequest* r) { CreateSQL_ReadDataElementAlarmTimeRange(sql, r->Element, true); });
  each(AggregatedAlarmQueue,
       [&](CRequest* r) { CreateSQL_ReadDataElementAggregateAlarms(sql, start, window, r); });
  utilkit::DStrAssign(sql, nullptr);
}

// Creates the recordset for one statement and hands it to the read connection. If it starts, the
// answer comes later through RecordsetNotify; if it cannot be opened, the requests are answered
// here with rsError.
void CTableTreeElem::RunRead(DWORD kind, CRequest* request, vlist::CList* requests,
                             const char* statement, const qk_def::CUTC& start, double window) {
  auto* r = utilkit::StorageNew<CDBRecordset>();
  r->InitDBRecordset(kind, request, requests, this, statement, start, window);
  bool started = false;
  {
    CServerLock lock;
    if (!PReadConnection->AddPRecordset(r)) {
      qk_expr::AssertionFailed("ok");
      // The connection has not taken this recordset, so it is freed here directly. Done has to
      // come first, since it releases what the recordset holds and StorageFree just returns the
      // memory.
      r->Done();
      rtbase::StorageFree(r);
      // The status changes under the same lock as the opening. The worker sets its results under
      // this lock too, so it cannot clear rsExecuting before it has been set here.
      return;
    } else if (PReadConnection->OpenRecordset(r->Handle)) {
      r->ForEachRequest([](CRequest* q) { q->Status = (q->Status & ~rsNew) | rsExecuting; });
      started = true;
    }
  }
  if (started) return;
  char text[256] = {};
  PReadConnection->GetLastError(sizeof text - 1, text);
  qk_main::AddLogError(1, DWORD(std::strlen(text)), text);
  // A read that could not be started answers its requests at once, so
  // that their hint clients do not stay pending.
  r->ForEachRequest([](CRequest* q) {
    CServerLock lock;
    q->Status = (q->Status & ~rsNew) | rsError;
  });
  // A second pass, made without the server lock and after the status of the whole group is final.
  // DeleteRequest comes last for a request, which must not be used afterwards.
  r->ForEachRequest([](CRequest* q) {
    NotifyRequestResult(q);
    if (q->PCache) q->PCache->DeleteRequest(q);
  });
  // Comes after both passes, because they walk the list of requests that the recordset holds.
  PReadConnection->DeleteRecordset(r->Handle);
}

// Ends a read: completes the status, tells the hint clients, deletes the requests and finally the
// recordset. For msgRecordsetOpened the status is left alone, because CDBRecordset::Open has
// already set success, no data or an error in it. Other messages are ignored and leave the
// recordset in place.
void CTableTreeElem::RecordsetNotify(qk::UINT msg, CDBRecordset* recordset) {
  if (recordset == nullptr) {
    qk_expr::AssertionFailed("PRecordset != 0");
    return;
  }
  if (msg != msgRecordsetOpened && msg != msgRecordsetFailed && msg != msgRecordsetTimedOut) return;
  // Asked once before the loop, so that the requests of a group get the same reason.
  const bool lost = PReadConnection != nullptr && ConnectionStatusHas(*PReadConnection, odbclink::stConnectionLost);
  recordset->ForEachRequest([&](CRequest* q) {
    {
      CServerLock lock;
      if (msg == msgRecordsetFailed) {
        q->Status &= ~rsExecuting;
        // The recordset may already have said why (table missing).
        if (!(q->Status & rsResults)) q->Status |= lost ? rsConnectionLost : rsError;
      } else if (msg == msgRecordsetTimedOut) {
        q->Status = (q->Status & ~rsExecuting) | rsTimeout;
      }
    }
    NotifyRequestResult(q);
    if (q->PCache) q->PCache->DeleteRequest(q);
  });
  // The recordset is gone after this call, so the caller must not use its pointer again.
  if (PReadConnection != nullptr) PReadConnection->DeleteRecordset(recordset->Handle);
}

// Reads the first and last stamp of the table directly, without a request or a cache, and waits
// for the result. The data reads depend on it: Open clips its windows to TableRange and stops
// widening at its ends. If the query fails, the previous range stays.
void CTableTreeElem::ReadTimeRange(bool alarmTable) {
  if (PReadConnection == nullptr) {
    qk_expr::AssertionFailed("PReadConnection != 0");
    return;
  }
  std::string table;
  if (!QuotedTableName(table)) return;
  // FillTemplate is called without values, just to quote the fixed names. The table name is
  // appended afterwards and so is not searched for words.
  const std::string sql = FillTemplate(alarmTable ? kAlarmTableRange : kHistoryTableRange, {}) + table;
  auto* r = utilkit::StorageNew<odbclink::CRecordset>();
  r->Init(odbclink::NewObjectHandle(), odbclink::ckRecordset, nullptr, nullptr,
          DWORD(std::strlen(kTableRangeRecordsetName)), kTableRangeRecordsetName, 1, sql.c_str(),
          PReadConnection, nullptr, 0);
  std::uint32_t count = 0;
  const std::int32_t rc = PReadConnection->Execute(DWORD(sql.size()), sql.c_str(), &r->Fields, true,
                                                   false, 1, r->PRowStatus, &r->RowsFetched,
                                                   r->HStmt, count);
  if (odbclink::Succeeded(rc) && r->MoveToFirst() == odbclink::rcSuccess) {
    // Returns false for a missing field, a NULL or an unreadable stamp and leaves out as it was.
    // An empty table answers with one row of NULLs, which therefore does not change the range.
    auto field = [&](std::uint32_t index, qk_def::CUTC& out) {
      odbclink::CField* f = nullptr;
      char text[kStampFieldHigh + 1] = {};
      bool isNull = true;
      if (!r->GetPFieldIndex(index, f) || !f->Value.GetString(0, kStampFieldHigh, text, isNull) ||
          isNull)
        return false;
      return ParseStamp(text, out);
    };
    // Taken after the query has run, so that the server is not held up by it. Open copies
    // TableRange under the same lock and cannot see a half-written range.
    CServerLock lock;
    field(1, TableRange.UTCmin);
    field(2, TableRange.UTCmax);
    if (alarmTable) {
      // Fields 3 and 4 are the latest finish and confirmation. With starts up to 10:00, finishes
      // up to 10:05 and no confirmation, UTCmax becomes 10:05 and field 4 is passed over as NULL.
      for (std::uint32_t i = 3; i <= 4; ++i) {
        qk_def::CUTC t;
        if (field(i, t) && t.Greater(TableRange.UTCmax)) TableRange.UTCmax = t;
      }
    }
  }
  r->Close();
  // Also reached after a failed query: Done follows Close and precedes the release of the memory.
  r->Done();
  rtbase::StorageFree(r);
}

} // namespace qk_db
