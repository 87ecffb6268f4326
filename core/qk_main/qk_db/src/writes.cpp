// The writes of a table: the history row collected in an archive step and
// its INSERT (one row of the step, or in the journal layout one row a
// value), and the alarm statements (start, finish, confirmations) that
// wait in the alarm write queue for the database's next write pass; the
// spelling of time stamps, biases, values and codes inside them.
#include "columns.h"
#include "server_lock.h"
#include "text_util.h"
#include "qk_db/table.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "odbclink/sqltext.h"
#include "qk_data/alarm.h"
#include "qk_db/connection.h"
#include "qk_db/expressions.h"
#include "qk_db/server.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_main/session.h"
#include "qk_net/value.h"
#include "qk_expr/tree.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_db {

using namespace detail;

namespace {

// SQL_IDENTIFIER_CASE of a data source that folds bare names to lower case.
constexpr std::uint16_t kIdentifierCaseLower = 2;

// The prefixes of the alarm value columns.
constexpr const char* kStartPrefix = "S_";
constexpr const char* kFinishPrefix = "F_";
constexpr const char* kConfirmPrefix = "C_";

// The least and the greatest sequence word of a stamp: the stamps of one
// date lie between the texts of these two.
constexpr DWORD kFirstSequence = 0;
constexpr DWORD kLastSequence = 0xFFFFFFFFu;

// An element's current value as the tables write it: the text (without
// affixes), the type slot of its affixes, and whether it is NULL (a real
// value that is not finite, whose text no data source takes).
struct TValueText {
  std::string Text;
  int Slot = odbclink::tiText;
  bool Null = false;
  DWORD Category = vcOther;
};

// The longest text a text column of the slot keeps.
std::size_t TextLimit(const odbclink::TTypeInfo& slot, std::size_t wanted) {
  if (slot.ColumnSize > 0 && std::size_t(slot.ColumnSize) < wanted) return std::size_t(slot.ColumnSize);
  return wanted;
}

TValueText ValueOf(qk_expr::CDataElement* element) {
  TValueText out;
  qk_def::TValue v{};
  char msg[kOperatorHigh + 1] = {};
  if (!element->GetValueErrorString(kOperatorHigh, msg, v, 0)) {
    qk_def::DoneValue(&v);
    out.Null = true;
    return out;
  }
  const DWORD type = v.Type;
  if (type == qk_def::vtBoolean) {
    out.Text = v.Boolean ? "1" : "0";
    out.Slot = odbclink::tiBoolean;
    out.Category = vcBoolean;
  } else {
    if (type == qk_def::vtReal || type == qk_def::vtLongReal) {
      const double x = type == qk_def::vtReal ? double(v.Real) : v.LongReal;
      out.Null = !std::isfinite(x);
    }
    vdstr::TDStringA* s = nullptr;
    if (!out.Null) qk_expr::ValueToDString(v, s);
    out.Text = Text(s);
    utilkit::DStrAssign(s, nullptr);
    if (type >= qk_def::vtCard8 && type <= qk_def::vtLongReal) {
      out.Slot = odbclink::tiFloat;
      out.Category = vcNumeric;
    } else if (qk_def::IsStringType(type)) {
      out.Slot = odbclink::tiText;
      out.Category = vcString;
    }
  }
  qk_def::DoneValue(&v);
  return out;
}

// The value column part of a value's category ("" for category 0, which
// has none); a string is cut to what its column keeps.
std::string ValueColumnOf(TValueText& v, const odbclink::TTypeInfo& text) {
  switch (v.Category) {
  case vcBoolean:
    return "VALUE_B";
  case vcNumeric:
    return "VALUE_N";
  case vcString:
    v.Text.resize(std::min(v.Text.size(), TextLimit(text, kTextColumnSize)));
    return "VALUE_S";
  default:
    return {};
  }
}

// The type slot of an element's history column.
int ColumnSlot(DWORD valueType) {
  switch (valueType) {
  case qk_def::vtBoolean:
    return odbclink::tiBoolean;
  case qk_def::vtCard8:
    return odbclink::tiTinyInt;
  case qk_def::vtCard16:
  case qk_def::vtInt8:
  case qk_def::vtInt16:
    return odbclink::tiSmallInt;
  case qk_def::vtCard32:
  case qk_def::vtInt32:
    return odbclink::tiInteger;
  case qk_def::vtReal:
  case qk_def::vtLongReal:
    return odbclink::tiFloat;
  default:
    return odbclink::tiText;
  }
}

} // namespace

std::string StampText(const qk_def::CUTC& time) {
  return time.ToString2().s;
}

namespace {

// The stamp's text carries the date as a decimal of 8 places; below this
// bound that is the date times 10^8 rounded half to even, printed whole.
constexpr double kStampPlacesScale = 1e8;
constexpr std::uint64_t kStampPlacesDivisor = 100000000u;
constexpr double kDirectRoundingBound = 1e10;

} // namespace

qk_def::CUTC RoundedStamp(const qk_def::CUTC& time) {
  const double date = time.JulianDate;
  if (std::isfinite(date) && !std::signbit(date) && date < kDirectRoundingBound) {
    // What printing the date and reading its text back gives, without the
    // text: the whole part and the 8 decimals, each exact as a double, and
    // the decimals divided by 10^8 as the reading does.
    const std::uint64_t scaled = std::uint64_t(std::nearbyint(date * kStampPlacesScale));
    qk_def::CUTC t;
    t.JulianDate = double(scaled / kStampPlacesDivisor) +
                   double(scaled % kStampPlacesDivisor) / kStampPlacesScale;
    t.Sequence = time.Sequence;
    return t;
  }
  const std::string text = StampText(time);
  qk_def::CUTC t;
  t.FromString(DWORD(text.size()), text.c_str());
  return t;
}

void CWriteRequest::Release() {
  Element = nullptr;
  Kind = 0;
  utilkit::DStrAssign(Statement, nullptr);
  utilkit::DStrAssign(StampQuery, nullptr);
}

std::string CTableTreeElem::FixedName(const char* name) const {
  if (PArchiveConnection->IdentifierCase != kIdentifierCaseLower) return name;
  std::string q;
  QuotedName(name, q);
  return q;
}

std::string CTableTreeElem::StampLiteral(const qk_def::CUTC& time) const {
  return odbclink::QuoteLiteral(PArchiveConnection->TypeInfo[odbclink::tiText], StampText(time));
}

std::string CTableTreeElem::BiasLiteral(qk::INT bias) const {
  return odbclink::QuoteLiteral(PArchiveConnection->TypeInfo[odbclink::tiInteger],
                                std::to_string(bias));
}

void CTableTreeElem::FreeWriteRequests() {
  for (vlist::CList* q : {&AlarmWriteQueue, &HistoryWriteQueue}) {
    for (vlist::CListElem* e = q->first; e != nullptr; e = e->next)
      static_cast<CWriteRequest*>(e)->Release();
    q->DisposeList();
  }
}

// ---- History rows ---------------------------------------------------------------------------

void CTableTreeElem::ArchiveData(qk_expr::CDataElement* element, const qk_def::CUTC& time) {
  (void)element;
  ArchiveUTC = time;
  Flags |= tfRowPending;
}

bool CTableTreeElem::JournalLayout() const {
  return PDescriptor != nullptr && !(PDescriptor->DescriptorFlags & qk_data::dfStorageTable);
}

namespace {

// Takes the element's waiting mark: whether it has a value for this row.
bool TakeWaitingValue(qk_expr::CDataElement* element) {
  CServerLock lock;
  DWORD* status = DBStatusOf(element);
  const bool waiting = status != nullptr && (*status & dbsValueWaiting);
  if (waiting) *status &= ~dbsValueWaiting;
  return waiting;
}

} // namespace

void CTableTreeElem::CreateSQL_InsertJournalData(vdstr::TDStringA*& statement) {
  CDBConnection& c = *PArchiveConnection;
  qk::INT utcBias = 0, dstBias = 0;
  StepBiases(utcBias, dstBias);
  const std::string stamp = StampLiteral(ArchiveUTC) + ", " + BiasLiteral(utcBias) + ", " + BiasLiteral(dstBias);
  const odbclink::TTypeInfo& text = c.TypeInfo[odbclink::tiText];
  std::string rows;
  qk_expr::CIdSection* section = PDescriptor->POwner;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
    auto* d = static_cast<qk_expr::CDataElement*>(e);
    if (!TakeWaitingValue(d)) continue;
    TValueText v = ValueOf(d);
    const std::string column = ValueColumnOf(v, text);
    std::string values[3] = {"NULL", "NULL", "NULL"};  // VALUE_N, VALUE_B, VALUE_S
    if (!v.Null && !column.empty())
      values[v.Category == vcNumeric ? 0 : v.Category == vcBoolean ? 1 : 2] =
          odbclink::QuoteLiteral(c.TypeInfo[v.Slot], v.Text);
    rows += std::string(rows.empty() ? "" : ", ") + "(" + stamp + ", " + ElementIdLiteral(d) + ", " +
            odbclink::QuoteLiteral(c.TypeInfo[odbclink::tiTinyInt], std::to_string(v.Category)) + ", " +
            values[0] + ", " + values[1] + ", " + values[2] + ")";
  }
  if (rows.empty()) {
    Assign(statement, "");
    return;
  }
  std::string table, columns;
  QuotedTableName(table);
  for (const char* name : kJournalColumnNames) columns += std::string(columns.empty() ? "" : ", ") + FixedName(name);
  Assign(statement, "INSERT INTO " + table + " (" + columns + ") VALUES " + rows);
}

void CTableTreeElem::CreateSQL_InsertHistoryData(vdstr::TDStringA*& statement) {
  if (JournalLayout()) {
    CreateSQL_InsertJournalData(statement);
    return;
  }
  CDBConnection& c = *PArchiveConnection;
  std::string columns = " (" + FixedName("UTC") + ", " + FixedName("UTC_BIAS") + ", " +
                        FixedName("DST_BIAS");
  qk::INT utcBias = 0, dstBias = 0;
  StepBiases(utcBias, dstBias);
  std::string values = StampLiteral(ArchiveUTC) + ", " + BiasLiteral(utcBias) + ", " + BiasLiteral(dstBias);
  qk_expr::CIdSection* section = PDescriptor->POwner;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
    auto* d = static_cast<qk_expr::CDataElement*>(e);
    if (!TakeWaitingValue(d)) continue;
    char column[kElementColumnHigh + 2] = {};
    ElementColumnName(e, kElementColumnHigh, column);
    std::string q;
    QuotedName(column, q);
    columns += ", " + q;
    values += ", ";
    if (!CDBConnection::HasColumnType(d->Type)) {
      qk_expr::AssertionFailed("FALSE");
      continue;
    }
    TValueText v = ValueOf(d);
    if (v.Null) {
      values += "NULL";
      continue;
    }
    const int slot = ColumnSlot(d->Type);
    if (slot == odbclink::tiText) v.Text.resize(std::min(v.Text.size(), TextLimit(c.TypeInfo[slot], kTextColumnSize)));
    values += odbclink::QuoteLiteral(c.TypeInfo[slot], v.Text);
  }
  std::string table;
  QuotedTableName(table);
  Assign(statement, "INSERT INTO " + table + columns + ") VALUES (" + values + ")");
}

// ---- Alarm statements -----------------------------------------------------------------------

void CTableTreeElem::AppendAlarmRequest(qk_expr::CDataElement* element, DWORD kind,
                                        const std::string& sql, CWriteRequest*& request) {
  request = utilkit::StorageNew<CWriteRequest>();
  request->Element = element;
  request->Kind = kind;
  Assign(request->Statement, sql);
  AlarmWriteQueue.Append(request);
}

namespace {

// The operator text of an event or a confirmation. The notifier names the
// logged-in user in place of a missing operator for the receivers that
// show one; the table keeps what the application raised or confirmed
// itself without an operator.
std::string OperatorText(const char* userName) {
  if (userName == nullptr || userName == qk_main::LoginName) return std::string();
  return userName;
}

}  // namespace

void CTableTreeElem::ArchiveAlarm(qk_expr::CDataElement* element, DWORD kind, void* data) {
  if (kind != qk_expr::denkAlarmEvents && kind != qk_expr::denkAlarm) {
    qk_expr::AssertionFailed("FALSE");
    return;
  }
  auto* alarmed = dynamic_cast<qk_data::CAlarmedExpression*>(element);
  auto* db = dynamic_cast<CDBAlarmedExpression*>(element);
  {
    CServerLock lock;
    if (DWORD* status = DBStatusOf(element)) *status &= ~dbsNoAlarmData;
  }
  if (data == nullptr) return;

  CDBConnection& c = *PArchiveConnection;
  const odbclink::TTypeInfo& text = c.TypeInfo[odbclink::tiText];
  const odbclink::TTypeInfo& integer = c.TypeInfo[odbclink::tiInteger];
  const odbclink::TTypeInfo& tiny = c.TypeInfo[odbclink::tiTinyInt];
  const std::size_t textLimit = TextLimit(text, kTextColumnSize);
  auto textLiteral = [&](std::string s, std::size_t limit) {
    if (s.size() > limit) s.resize(limit);
    return odbclink::QuoteLiteral(text, s);
  };
  auto code = [](const odbclink::TTypeInfo& slot, DWORD n) {
    return odbclink::QuoteLiteral(slot, std::to_string(n));
  };

  // The value, once for the whole call.
  TValueText v = ValueOf(element);
  const std::string valueColumn = ValueColumnOf(v, text);
  const std::string valueLiteral =
      v.Null ? std::string("NULL") : odbclink::QuoteLiteral(c.TypeInfo[v.Slot], v.Text);
  // A value without a column (category 0) leaves the value column out.
  auto valueSet = [&](const char* prefix) {
    if (valueColumn.empty()) return std::string();
    return FixedName((std::string(prefix) + valueColumn).c_str()) + " = " + valueLiteral + ", ";
  };

  std::string table;
  QuotedTableName(table);
  qk::INT stepUTCBias = 0, stepDSTBias = 0;
  StepBiases(stepUTCBias, stepDSTBias);
  const std::string utcBias = BiasLiteral(stepUTCBias);
  const std::string dstBias = BiasLiteral(stepDSTBias);
  std::string elementId = element->GetLongName2(false).Text;
  CWriteRequest* request = nullptr;

  // A written alarm moves the element's last alarm time and the known end of
  // its alarm caches: a new alarm both caches, a finish or a confirmation
  // only the alarm list.
  auto raise = [&](const qk_def::CUTC& t, DWORD caches) {
    if (db == nullptr) return;
    db->UpdateLastAlarmUTC(t);
    db->UpdateMaxTimeRange(t, caches);
  };

  if (kind == qk_expr::denkAlarmEvents) {
    const auto& notify = *static_cast<const qk_expr::TAlarmEventNotify*>(data);
    const DWORD count = std::min<DWORD>(notify.Count, qk_expr::kAlarmEventNotifyMax);
    for (DWORD i = 0; i < count; ++i) {
      const qk_expr::TAlarmEventRecord& r = notify.Events[i];
      const std::string op = OperatorText(r.UserName);
      if (r.Event == qk_expr::aeSetOff) {
        raise(r.SetOffTime, cmAlarmList | cmAggregatedAlarms);
        std::string message;
        if (alarmed) {
          const bool warning =
              (r.Limit == qk_expr::aeLowWarning || r.Limit == qk_expr::aeHighWarning) &&
              !utilkit::DStrIsEmpty(alarmed->WarningMessage);
          const qk_data::CAlarmedExpression& heads = alarmed->HeadsHolder();
          message = warning ? Text(heads.WarningHead) + Text(alarmed->WarningMessage)
                            : Text(heads.Head) + Text(alarmed->Message);
        }
        std::string columns = FixedName("S_UTC") + ", " + FixedName("S_UTC_BIAS") + ", " +
                              FixedName("S_DST_BIAS") + ", ";
        std::string values = StampLiteral(r.SetOffTime) + ", " + utcBias + ", " + dstBias + ", ";
        if (!valueColumn.empty()) {
          columns += FixedName((kStartPrefix + valueColumn).c_str()) + ", ";
          values += valueLiteral + ", ";
        }
        columns += FixedName("S_OPERATOR") + ", " + FixedName("ELEM_ID") + ", " +
                   FixedName("USER_ID") + ", " + FixedName("EVENT") + ", " +
                   FixedName("PRIORITY") + ", " + FixedName("MESSAGE") + ", " +
                   FixedName("FINISHED") + ", " + FixedName("CONFIRMED") + ", " +
                   FixedName("VALUE_TYPE");
        values += textLiteral(op, textLimit) + ", " + textLiteral(elementId, TextLimit(text, kElementIdHigh)) +
                  ", " + code(integer, alarmed ? alarmed->Id : 0) + ", " + code(tiny, r.Limit) +
                  ", " + code(integer, alarmed ? alarmed->Priority : 0) + ", " +
                  textLiteral(message, textLimit) + ", " + code(tiny, kAlarmActive) + ", " +
                  code(tiny, kNotConfirmed) + ", " + code(tiny, v.Category);
        AppendAlarmRequest(element, wkAlarmStart,
                           "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")",
                           request);
      } else if (r.Event == qk_expr::aeFinish) {
        raise(r.EventTime, cmAlarmList);
        AppendAlarmRequest(
            element, wkAlarmFinish,
            "UPDATE " + table + " SET " + FixedName("FINISHED") + " = " +
                code(tiny, kAlarmFinished) + ", " + FixedName("F_UTC") + " = " +
                StampLiteral(r.EventTime) + ", " + FixedName("F_UTC_BIAS") + " = " + utcBias +
                ", " + FixedName("F_DST_BIAS") + " = " + dstBias + ", " + valueSet(kFinishPrefix) +
                FixedName("F_OPERATOR") + " = " + textLiteral(op, textLimit) + " WHERE (" +
                FixedName("S_UTC") + " = " + StampLiteral(r.SetOffTime) + ")",
            request);
      }
    }
    return;
  }

  const auto& confirmation = *static_cast<const qk_expr::TAlarmConfirmationRequest*>(data);
  const bool all = confirmation.Alarm == qk_expr::aeConfirmAll;
  const std::string op = OperatorText(confirmation.UserName);
  raise(confirmation.TimeStamp, cmAlarmList);
  std::string sql = "UPDATE " + table + " SET " + FixedName("CONFIRMED") + " = " +
                    code(tiny, all ? kConfirmedAll : kConfirmedOne) + ", " + FixedName("C_UTC") +
                    " = " + StampLiteral(confirmation.TimeStamp) + ", " +
                    FixedName("C_UTC_BIAS") + " = " + utcBias + ", " + FixedName("C_DST_BIAS") +
                    " = " + dstBias + ", " + (all ? std::string() : valueSet(kConfirmPrefix)) +
                    FixedName("C_OPERATOR") + " = " + textLiteral(op, textLimit);
  const std::string ofElement =
      " WHERE (" + FixedName("ELEM_ID") + " = " + textLiteral(elementId, TextLimit(text, kElementIdHigh)) + ")";
  const std::string unconfirmed = " AND (" + FixedName("CONFIRMED") + " = " + code(tiny, kNotConfirmed) + ")";
  std::string ofAlarm;
  if (!all) {
    // One alarm is named by its element, its limit and the date of its
    // set-off, whatever the sequence of its stamp: an application knows
    // the date alone, and the alarms of one step differ in the sequence
    // only. Of the stamps of that date the row is the one of that limit.
    const qk_def::CUTC setOff = confirmation.ConfirmationUTC();
    ofAlarm = ofElement + " AND (" + FixedName("EVENT") + " = " + code(tiny, confirmation.Alarm) + ") AND (" +
              FixedName("S_UTC") + " BETWEEN " + StampLiteral(qk_def::CUTC{setOff.JulianDate, kFirstSequence}) +
              " AND " + StampLiteral(qk_def::CUTC{setOff.JulianDate, kLastSequence}) + ")";
  }
  sql += (all ? ofElement : ofAlarm) + unconfirmed;
  AppendAlarmRequest(element, all ? wkConfirmAll : wkConfirmOne, sql, request);
  // The row confirmed, read back for the sequence of its stamp: the
  // listeners of the stored confirmation know the alarm by the whole stamp.
  if (!all)
    Assign(request->StampQuery, "SELECT " + FixedName("S_UTC") + " FROM " + table + ofAlarm + " AND (" +
                                    FixedName("C_UTC") + " = " + StampLiteral(confirmation.TimeStamp) +
                                    ") ORDER BY " + FixedName("S_UTC"));
  request->Time = confirmation.TimeStamp;
  const char* name = confirmation.UserName ? confirmation.UserName : qk_main::LoginName;
  rtbase::StrAssign(kOperatorHigh, request->Operator, DWORD(std::strlen(name)), name);
  request->Confirmation = confirmation;
  request->Confirmation.UserName = request->Operator;
}

} // namespace qk_db
