// Archived expressions, archive sections and their database descriptor:
// the database attributes, the history list, completing the descriptor
// after reading, archiving once per time stamp and the round-trip counters
// (see qk_data/archive.h).
#include "qk_data/archive.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/factory.h"
#include "qk_expr/source_buffer.h"
#include "rtbase/julian.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;
using qk::LONGLONG;

namespace {

// Process-wide source of default connections, swapped by SetSystemDataSource and read in the
// descriptor's ReadFinished. The pointer is atomic, but the object behind it is not owned here and
// must outlive its use.
std::atomic<CSystemDataSource*> gSystemDataSource{nullptr};

const char* const kExpectedHistoryUnit = "Očekáváno y m d h"_cz;
const char* const kNoTableNameWarning =
    "Attribut table_name není definován, místo něj se použije v databázi jméno sekce."_cz;
const char* const kNoArchiveTableNameWarning =
    "Atribut archive_table_name není definován, místo něj se použije v databázi jméno sekce."_cz;
// The two prefixes keep the default names of one section's tables apart: a section named boiler
// gets arboiler for its archive and alboiler for its alarms.
constexpr char kArchiveTablePrefix[] = "ar";
constexpr char kAlarmTablePrefix[] = "al";
// A letter's position is at once the unit number in ReadHistoryList, the bit in its seen mask and
// the slot in HistoryParts, so the order must match the hu constants.
constexpr char kHistoryUnitLetters[kHistoryUnitCount + 1] = "ymdh";
constexpr double kDaysPerYear = 365.25;
constexpr double kDaysPerMonth = 30.6001;
constexpr DWORD kNameHigh = 255;

// The tree is freed through the engine and the caller's pointer is cleared, which makes a repeated
// call harmless.
void DbFreeTree(CExpressionEngine* engine, TExprTreeRecord*& tree) {
  if (tree && engine) engine->FreeExpression(tree);
  tree = nullptr;
}

void DbFreeString(vdstr::TDStringA*& s) { utilkit::DStrAssign(s, nullptr); }

std::string DbAsString(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

// The old content is released before the value is blanked; the other order would lose the string
// it held.
void DbSetText(TValue& v, const std::string& text) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueString(&v, DWORD(text.size()), text.c_str());
}

void DbSetReal(TValue& v, double x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueLongReal(&v, x);
}

// Both operands become double before the division, so round trips shorter than a second are not
// cut to zero.
double DbSeconds(LONGLONG ticks) { return double(ticks) / double(CounterFrequency()); }
// With no measurements yet the average is 0.0 rather than a division by zero.
double DbAverage(LONGLONG sum, LONGLONG count) { return count ? DbSeconds(sum) / double(count) : 0.0; }

// round = add 0.5 and truncate.
INT DbRoundHalfUp(double x) { return INT(std::trunc(x + 0.5)); }

// The given attributes form a bit set of 32-bit words: attribute 70 is bit 6 of word 2. The
// element must have edit data when this is called.
void DbMarkGiven(CDataElement* e, DWORD attribute) {
  e->EditData()->GivenAttributes[attribute / 32] |= 1u << (attribute % 32);
}

// A string tree evaluated by the engine; false when it fails.
bool DbEvaluateString(CExpressionEngine* engine, TExprTreeRecord* tree, vdstr::TDStringA*& result) {
  TValue v{};
  engine->EvaluateExpression(tree, qk_def::vtString, v, nullptr, nullptr);
  // Failure shows as a result that is not a string. The target then keeps its previous text, and
  // the temporary value is released either way.
  const bool ok = v.Type == qk_def::vtString;
  if (ok) utilkit::DStrAssign(result, v.String);
  qk_def::DoneValue(&v);
  return ok;
}

// One constant string attribute into its string and tree; the message of
// the reader, then the attribute's own text.
bool DbReadStringAttribute(qk_comp::CCompiler* c, DWORD high, char* msg, vdstr::TDStringA*& target,
                         TExprTreeRecord*& tree, const char* expected) {
  // Reading goes into temporaries, so a failed read leaves the attribute's earlier string and tree
  // as they were.
  vdstr::TDStringA* s = nullptr;
  TExprTreeRecord* t = nullptr;
  char reason[kMessageHigh + 1] = "";
  if (!c->ReadConstantExpressionToDString(kMessageHigh, reason, t, s)) {
    DbFreeString(s);
    DbFreeTree(c, t);
    std::string m = reason;
    if (!m.empty()) m += ' ';
    m += expected;
    rtbase::StrAssign(high, msg, DWORD(m.size()), m.c_str());
    return false;
  }
  // On success the old string and tree are freed and the new ones change owner, so giving an
  // attribute twice keeps the later one without a leak.
  DbFreeString(target);
  target = s;
  DbFreeTree(c, tree);
  tree = t;
  return true;
}

}  // namespace

// Hands back the previous source, so the caller can restore it or dispose of it.
CSystemDataSource* SetSystemDataSource(CSystemDataSource* source) { return gSystemDataSource.exchange(source); }

// --- CDatabaseDescriptor ---------------------------------------------------------------------

void CDatabaseDescriptor::Done(CExpressionEngine* engine) {
  // Both loops go through the addresses of the members, so the pointers end up null and a second
  // Done finds nothing to free.
  for (vdstr::TDStringA** s : {&DSN, &TableName, &UserName, &Password, &Extra}) DbFreeString(*s);
  for (TExprTreeRecord** t : {&DSNTree, &TableNameTree, &UserNameTree, &PasswordTree, &ExtraTree, &DatabaseTimeoutTree})
    DbFreeTree(engine, *t);
}

void CDatabaseDescriptor::Evaluate(CExpressionEngine* engine) {
  // Runs before each archived value, so it returns at once when the name is settled. Otherwise the
  // expression is evaluated again, and a failed evaluation keeps the last name.
  if ((DescriptorFlags & dfTableNameFinal) || TableNameTree == nullptr || engine == nullptr) return;
  DbEvaluateString(engine, TableNameTree, TableName);
}

// Completes the descriptor in a fixed order: connection, default table name, then the table name
// expression. The default must be in place before the last step, because a descriptor without an
// expression is declared final with whatever name it has then.
void CDatabaseDescriptor::ReadFinished(CExpressionEngine* engine, CDataElementSection* section, bool archiveOfAlarm) {
  auto* c = static_cast<qk_comp::CCompiler*>(engine);
  if (!GivenDSN || !GivenUserName || !GivenPassword) {
    vdstr::TDStringA* dsn = nullptr;
    vdstr::TDStringA* user = nullptr;
    vdstr::TDStringA* password = nullptr;
    // The source delivers all three values, but only those the application did not give are
    // swapped in.
    if (CSystemDataSource* source = gSystemDataSource.load()) source->Get(engine, dsn, user, password);
    if (!GivenDSN) std::swap(DSN, dsn);
    if (!GivenUserName) std::swap(UserName, user);
    if (!GivenPassword) std::swap(Password, password);
    // After the swaps these hold either the descriptor's old values or fetched values that were
    // not wanted; both have to be released.
    for (vdstr::TDStringA** s : {&dsn, &user, &password}) DbFreeString(*s);
  }
  const bool archived = section && (section->Kind & dkArchived);
  // A default name is made only for a table that will be used, alarm or archive, and not for a
  // remote stub or when the engine forbids default names.
  if (!GivenTableName && engine && !(engine->Flags & efNoDefaultTableNames) && section &&
      !(section->StateFlags & sfRemoteStub) && ((DescriptorFlags & dfAlarmTable) || archived)) {
    const char* chars = nullptr;
    DWORD length = 0;
    section->GetIdAddress(chars, length);
    if (chars && length > 0) {
      const char* warning = archiveOfAlarm ? kNoArchiveTableNameWarning : kNoTableNameWarning;
      if (c) c->AddCompileWarning(INT(SourcePosition), 0, "", rtbase::StrLength(0xFFFF, warning), warning);
      // The name must be prefixed before it is stored, because an alarm_and_archive section would
      // otherwise use one name for both of its tables.
      std::string name = (DescriptorFlags & dfAlarmTable) ? kAlarmTablePrefix : kArchiveTablePrefix;
      name.append(chars, length);
      utilkit::DStrAssignChars(TableName, name.data(), DWORD(name.size()));
    } else if (c) {
      // Without a table name and without a section name there is nothing to build a default from,
      // so this is an error and not a warning.
      const char* error = archiveOfAlarm ? qk_err_::_Archive_table_name_or_section_name_must_be_defined
                                         : qk_err_::_Table_name_or_section_name_must_be_defined;
      c->AddCompileError(INT(SourcePosition), 0, "", rtbase::StrLength(0xFFFF, error), error);
    }
  }
  if (TableNameTree == nullptr) {
    // There is no expression to evaluate, so Evaluate can skip this descriptor from now on.
    DescriptorFlags |= dfTableNameFinal;
  } else if (engine && engine->IsConstantExpression(TableNameTree)) {
    // A constant expression is evaluated once here and then treated as final.
    DbEvaluateString(engine, TableNameTree, TableName);
    DescriptorFlags |= dfTableNameFinal;
  } else if (c) {
    const char* error = qk_err_::_Table_name_expression_must_be_constant;
    c->AddCompileError(INT(SourcePosition), 0, "", rtbase::StrLength(0xFFFF, error), error);
  }
}

// Rebuilds the text from HistoryParts and not from History, because a total in days no longer
// shows the units that were written. Parts of 1.5 years and 10 days give "1.5y, 10d"; an undefined
// history gives an empty text.
void CDatabaseDescriptor::HistoryText(DWORD high, char* text) const {
  std::string s;
  if (History != kHistoryUndefined) {
    for (DWORD u = 0; u < kHistoryUnitCount; ++u) {
      if (HistoryParts[u] == 0) continue;
      char buf[48];
      std::snprintf(buf, sizeof buf, "%.15g%c", HistoryParts[u], kHistoryUnitLetters[u]);
      if (!s.empty()) s += ", ";
      s += buf;
    }
  }
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

// Reads number and unit pairs separated by commas. For "1.5y, 10d" the half year becomes 0.5 *
// 365.25 / 30.6001 = 5.97, rounded to 6 months, so YMDToDays receives 1 year, 6 months, 10 days
// and no day fraction.
bool ReadHistoryList(qk_comp::CCompiler* c, DWORD high, char* msg, CDatabaseDescriptor& d) {
  INT years = 0, months = 0, days = 0;
  double x = 0.0;
  double parts[kHistoryUnitCount] = {0, 0, 0, 0};
  DWORD seen = 0;
  for (;;) {
    TExprTreeRecord* tree = nullptr;
    double n = 0.0;
    const bool read = c->ReadConstantExpressionToLongReal(high, msg, tree, n);
    // Only the number is needed, so the tree is freed at once, before the result of the read is
    // examined.
    DbFreeTree(c, tree);
    if (!read) return false;
    vtape::TToken t;
    if (!c->ReadToken(high, msg, t, false)) return false;
    const std::string_view w = t.Kind == vtape::tkIdentifier ? std::string_view(t.Text) : std::string_view();
    const std::string_view letters(kHistoryUnitLetters, kHistoryUnitCount);
    // The unit must be an identifier of exactly one letter; a longer word fails here even if it
    // begins with a valid unit.
    const size_t unit = w.size() == 1 ? letters.find(w[0]) : std::string_view::npos;
    if (unit == std::string_view::npos) {
      SetMessage(high, msg, kExpectedHistoryUnit);
      return false;
    }
    if (seen & (1u << unit)) {
      SetMessage(high, msg, qk_err_::_History_value_redefined);
      return false;
    }
    seen |= 1u << unit;
    // A negative number is reported as a compile error but does not stop the reading, so the rest
    // of the list is still checked. Its part stays 0.
    if (n < 0) {
      const char* e = qk_err_::_History_value_must_be_positive;
      c->AddCompileError(-1, 0, "", rtbase::StrLength(0xFFFF, e), e);
    } else {
      parts[unit] = n;
      const double whole = std::trunc(n);
      const double fraction = n - whole;
      switch (unit) {
        case huYears:
          years += INT(whole);
          // The fraction of a year is carried into whole months; what rounding leaves over is not
          // passed on to the days.
          months += DbRoundHalfUp(fraction * kDaysPerYear / kDaysPerMonth);
          break;
        case huMonths:
          months += INT(whole);
          // Half a month is 15.30 days and adds 15.
          days += DbRoundHalfUp(fraction * kDaysPerMonth);
          break;
        case huDays:
          days += INT(whole);
          x += fraction;
          break;
        // Hours go straight into the day fraction, which may exceed one: 36h adds 1.5.
        default: x += n / 24.0; break;
      }
    }
    // The next token is only looked at here. It is consumed below if it is a comma; anything else
    // stays for the caller.
    if (!c->ReadToken(high, msg, t, true)) return false;
    if (t.Kind != vtape::tkComma) break;
    c->ReadToken(high, msg, t, false);
  }
  // The descriptor is written only after the whole list has been read, so a syntax error leaves
  // its previous history intact.
  for (DWORD u = 0; u < kHistoryUnitCount; ++u) d.HistoryParts[u] = parts[u];
  d.History = rtbase::YMDToDays(years, months, days, x);
  return true;
}

// --- CArchiverDatabaseSection --------------------------------------------------------------

void CArchiverDatabaseSection::Done() {
  Descriptor.Done(PExpressionEngine);
  CScheduledSection::Done();
}

DWORD CArchiverDatabaseSection::ReadFinished() {
  // With a common container the descriptor is left to CArchivedExpression::ReadFinished, which
  // completes it from the container; doing it here too would repeat the warnings.
  if (CommonContainer == nullptr) Descriptor.ReadFinished(PExpressionEngine, this, false);
  return CScheduledSection::ReadFinished();
}

// --- CArchivedExpression ---------------------------------------------------------------------

void CArchivedEditData::Done(CExpressionEngine* engine) {
  DbFreeTree(engine, FieldNameExpression);
  CScheduledEditData::Done(engine);
}

CArchivedExpression::CArchivedExpression() { Kind = kArchivedExpressionKind; }

CArchivedEditData* CArchivedExpression::ArchivedEditData() {
  // Edit data exists only for elements in edit mode, so callers must expect null and have another
  // place for a tree.
  return (RTFlags & rtfEdit) ? dynamic_cast<CArchivedEditData*>(PEditData) : nullptr;
}

DWORD CArchivedExpression::CreateEditData() {
  // Allocated before the base call so that the element carries the archived type, the one
  // ArchivedEditData casts to.
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CArchivedEditData>();
  return CScheduledExpression::CreateEditData();
}

void CArchivedExpression::Done() {
  DbFreeString(FieldName);
  CScheduledExpression::Done();
}

// Null when the element sits outside an archive section. Callers test for it, since the field name
// and the element's own timings work without one.
CArchiverDatabaseSection* CArchivedExpression::OwnerSection() {
  return dynamic_cast<CArchiverDatabaseSection*>(DataSection());
}

CDatabaseDescriptor* CArchivedExpression::AttributeDescriptor() {
  CArchiverDatabaseSection* s = OwnerSection();
  return s ? &s->Descriptor : nullptr;
}

void CArchivedExpression::InitElement(CDataElementSection* section) {
  CScheduledExpression::InitElement(section);
  auto* container = section ? dynamic_cast<CArchivedExpression*>(section->CommonContainer) : nullptr;
  // Elements inherit the field name of their section's container. The container itself is left
  // out, as it would be assigning its own string to itself.
  if (container && container != this) utilkit::DStrAssign(FieldName, container->FieldName);
}

// The types announced here have to agree with what GetAttributeErrorString stores for the same
// attribute.
bool CArchivedExpression::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  switch (attribute) {
    case aaDescriptorFlags: type = qk_def::vtCard32; return true;
    case aaHistory:
    case aaDatabaseTimeout:
    case aaLastRtt:
    case aaAvgRtt:
    case aaLastSectionRtt:
    case aaAvgSectionRtt: type = qk_def::vtLongReal; return true;
    case aaTableName:
    case aaStorageMethod:
    case aaDsn:
    case aaUserName:
    case aaPassword:
    case aaFieldName: type = qk_def::vtString; return true;
    default: return CScheduledExpression::IsValidAttribute(high, msg, attribute, type);
  }
}

DWORD CArchivedExpression::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index,
                                                   DWORD attribute) {
  // The top bit is masked only for the choice below; the base class still receives the attribute
  // as it was passed.
  const DWORD a = attribute & ~kAttributeTopBit;
  CDatabaseDescriptor* d = AttributeDescriptor();
  CArchiverDatabaseSection* s = OwnerSection();
  // These attributes need no descriptor, so they are answered first. Without an archive section
  // the section timings read as 0.0.
  switch (a) {
    case aaFieldName: DbSetText(value, DbAsString(FieldName)); return kAttrDone;
    case aaLastRtt: DbSetReal(value, DbSeconds(LastRtt)); return kAttrDone;
    case aaAvgRtt: DbSetReal(value, DbAverage(RttSum, RttCount)); return kAttrDone;
    case aaLastSectionRtt: DbSetReal(value, s ? DbSeconds(s->SectionLastRtt) : 0.0); return kAttrDone;
    case aaAvgSectionRtt: DbSetReal(value, s ? DbAverage(s->SectionRttSum, s->SectionRttCount) : 0.0); return kAttrDone;
    default: break;
  }
  if (d != nullptr) {
    switch (a) {
      case aaTableName: DbSetText(value, DbAsString(d->TableName)); return kAttrDone;
      case aaDescriptorFlags:
        qk_def::DoneValue(&value);
        value = TValue{};
        qk_def::SetValueCard32(&value, d->DescriptorFlags);
        return kAttrDone;
      case aaStorageMethod:
        // With neither storage bit set the method reads as an empty text, while
        // DescribeAttributeData writes "table" in that case.
        DbSetText(value, (d->DescriptorFlags & dfStorageTable)     ? "table"
                       : (d->DescriptorFlags & dfStorageJournal) ? "journal"
                                                                 : "");
        return kAttrDone;
      case aaHistory: DbSetReal(value, d->History); return kAttrDone;
      case aaDsn: DbSetText(value, DbAsString(d->DSN)); return kAttrDone;
      case aaUserName: DbSetText(value, DbAsString(d->UserName)); return kAttrDone;
      case aaPassword: DbSetText(value, std::string()); return kAttrDone;  // never read back
      default: break;
    }
  }
  return CScheduledExpression::GetAttributeErrorString(high, msg, value, index, attribute);
}

DWORD CArchivedExpression::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index,
                                                   DWORD attribute) {
  CDatabaseDescriptor* d = AttributeDescriptor();
  // Database attributes can be set at run time only through the common container of a remote stub
  // section. The test also guarantees a descriptor, so d and target are not null once it has
  // passed.
  const bool writable =
      d && (StateFlags & sfRemoteStub) && DataSection() && DataSection()->CommonContainer == this;
  vdstr::TDStringA** target = nullptr;
  switch (attribute) {
    case aaTableName: target = d ? &d->TableName : nullptr; break;
    case aaDsn: target = d ? &d->DSN : nullptr; break;
    case aaUserName: target = d ? &d->UserName : nullptr; break;
    case aaPassword: target = d ? &d->Password : nullptr; break;
    case aaDescriptorFlags:
    case aaHistory: break;
    default: return CScheduledExpression::SetAttributeErrorString(high, msg, value, index, attribute);
  }
  if (!writable) {
    SetMessage(high, msg, qk_err_::_Attribute_disallowed_for_remote_section_elements);
    return kAttrFailed;
  }
  if (attribute == aaDescriptorFlags) {
    d->DescriptorFlags = ValueToCard32(value);
  } else if (attribute == aaHistory) {
    d->History = ValueToLongReal(value);
  } else {
    // Text attributes take strings only, whereas the flags and the history above are converted
    // from the given value.
    if (value.Type != qk_def::vtString) {
      SetMessage(high, msg, qk_err_::_Type_mismatch);
      return kAttrFailed;
    }
    utilkit::DStrAssign(*target, value.String);
  }
  return kAttrDone;
}

// There is one start mark per element, so a second start before the stop replaces the first.
void CArchivedExpression::StartRTTCounting(DWORD) { RttStart = CounterNow(); }

void CArchivedExpression::StopRTTCounting(DWORD) {
  LONGLONG d = CounterNow() - RttStart;
  // A counter that appears to run backwards counts as zero, which keeps the sums from shrinking.
  if (d < 0) d = 0;
  LastRtt = d;
  RttSum += d;
  RttCount += 1;
  if (CArchiverDatabaseSection* s = OwnerSection()) {
    // The section collects the round trips of all its elements, so its last value is that of
    // whichever element finished most recently.
    s->SectionLastRtt = d;
    s->SectionRttSum += d;
    s->SectionRttCount += 1;
  }
}

void CArchivedExpression::DoArchiveInternal(DWORD flags, const qk_def::CUTC& time) {
  // Only the most recent stamp is remembered: a repeat straight after it is dropped, but an older
  // stamp that returns after a different one is archived again.
  if (time.Equal(LastArchivedTime)) return;
  // Stored before the value is written, so a nested call with the same stamp does not archive
  // twice.
  LastArchivedTime = time;
  CArchiverDatabaseSection* s = OwnerSection();
  // The table name has to be up to date before the descriptor is handed on. Outside an archive
  // section ArchiveValue receives a null descriptor.
  if (s) s->Descriptor.Evaluate(PExpressionEngine);
  ArchiveValue(flags, s ? &s->Descriptor : nullptr, time);
}

bool CArchivedExpression::ReadScalarHead(DWORD high, char* msg, DWORD flags) {
  constexpr DWORD kHeadNothing = 1u << 7;
  constexpr DWORD kHeadGiven = 1u << 6;
  constexpr DWORD kHeadType = 1u << 8;
  constexpr DWORD kHeadExpression = 1u << 9;
  // An absent head is not an error; the element simply has no type or expression in that place.
  if ((flags & kHeadNothing) || !(flags & kHeadGiven)) return true;
  if (PExpressionEngine == nullptr) return false;
  // The section reader has read the head's ":" or "=".
  if (flags & kHeadType) return ReadAttributeData(high, msg, vaType, 0, false) == kAttrDone;
  if (flags & kHeadExpression) return ReadAttributeData(high, msg, xaExpression, 0, false) == kAttrDone;
  return true;
}

DWORD CArchivedExpression::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  qk_comp::CCompiler* c = PExpressionEngine;
  CDatabaseDescriptor* d = AttributeDescriptor();
  // This is a range test on attribute numbers, so a new attribute numbered between these two is
  // treated as a database attribute. The descriptor flags lie apart because they cannot be written
  // in source text.
  const bool database = attribute >= aaTableName && attribute <= aaPassword && attribute != aaDescriptorFlags;
  if (attribute == aaFieldName) {
    if (c == nullptr) return kAttrFailed;
    CArchivedEditData* ed = ArchivedEditData();
    // Takes the tree when the element has no edit data; it is freed after the read, and the
    // evaluated FieldName remains. With edit data it stays null.
    TExprTreeRecord* scratch = nullptr;
    if (!DbReadStringAttribute(c, high, msg, FieldName, ed ? ed->FieldNameExpression : scratch,
                             qk_err_::_Expected_field_name)) {
      return kAttrFailed;
    }
    DbFreeTree(c, scratch);
    DbMarkGiven(this, attribute);
    return kAttrDone;
  }
  if (!database) return CScheduledExpression::ReadAttributeData(high, msg, attribute, index, flag);
  if (c == nullptr || d == nullptr) return kAttrFailed;
  bool ok = false;
  switch (attribute) {
    case aaTableName: {
      // The position is taken before the expression is read, so that warnings and errors raised
      // later in ReadFinished point to the attribute.
      if (qk_expr::CSourceTextBuffer* src = c->TopSource()) d->SourcePosition = src->GetTapePosition().Offset;
      ok = DbReadStringAttribute(c, high, msg, d->TableName, d->TableNameTree, qk_err_::_Expected_table_name_expression);
      // Combined with "or" so that a failed second reading does not cancel a name already given.
      // The DSN, user name and password below follow the same rule.
      d->GivenTableName |= ok;
      break;
    }
    case aaStorageMethod: {
      vtape::TToken t;
      if (!c->ReadToken(high, msg, t, false)) return kAttrFailed;
      const std::string_view w = t.Kind == vtape::tkIdentifier ? std::string_view(t.Text) : std::string_view();
      if (w == "table" || w == "journal") {
        // Clearing both bits first keeps table and journal mutually exclusive when the attribute
        // is given twice.
        d->DescriptorFlags =
            (d->DescriptorFlags & ~(dfStorageTable | dfStorageJournal)) | (w == "table" ? dfStorageTable : dfStorageJournal);
        ok = true;
      } else {
        SetMessage(high, msg, qk_err_::_Expected_storage_method);
      }
      break;
    }
    case aaHistory: ok = ReadHistoryList(c, high, msg, *d); break;
    case aaDsn:
      ok = DbReadStringAttribute(c, high, msg, d->DSN, d->DSNTree, qk_err_::_Expected_DSN);
      d->GivenDSN |= ok;
      break;
    case aaUserName:
      ok = DbReadStringAttribute(c, high, msg, d->UserName, d->UserNameTree, qk_err_::_Expected_DB_user_name);
      d->GivenUserName |= ok;
      break;
    case aaPassword:
      ok = DbReadStringAttribute(c, high, msg, d->Password, d->PasswordTree, qk_err_::_Expected_DB_password);
      d->GivenPassword |= ok;
      break;
    default: break;
  }
  if (!ok) return kAttrFailed;
  // The mark is set only after a successful read. GetAttributeEditInfo depends on it to tell
  // whether the table is already named.
  DbMarkGiven(this, attribute);
  return kAttrDone;
}

DWORD CArchivedExpression::ReadFinished(CDataElementSection* section, bool container) {
  if (container) {
    // The descriptor belongs to the section but is completed once, from its container; ordinary
    // elements skip this step.
    if (CArchiverDatabaseSection* s = OwnerSection()) s->Descriptor.ReadFinished(PExpressionEngine, s, false);
  }
  return CScheduledExpression::ReadFinished(section, container);
}

// --- Describing ------------------------------------------------------------------------------

void CArchivedExpression::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  auto describe = [&](DWORD attribute, DWORD mark = 0) { DescribeAttribute(attribute, flags | mark, enumerator); };
  const bool sectionLevel = (flags & dseSectionLevel) != 0;
  if (sectionLevel) {
    // The connection, table, storage and history belong to the section's descriptor, so they are
    // listed at section level and not repeated for each element.
    for (DWORD a : {DWORD(vaInitValue), DWORD(aaDsn), DWORD(aaTableName), DWORD(aaUserName), DWORD(aaPassword),
                    DWORD(aaStorageMethod), DWORD(aaHistory)})
      describe(a);
  } else if (!(RTFlags & rtfCommonContainer)) {
    // Source text has the expression or the type in its head.
    if (!(flags & dseToString)) {
      // In an inspector the edit information is merged into the flags, so the attribute is shown
      // with its own restrictions.
      describe(xaExpression, GetAttributeEditInfo(xaExpression, 0));
      describe(vaType, GetAttributeEditInfo(vaType, 0));
    }
    describe(vaInitValue);
  }
  // An element may time itself apart from its section: its timer and its
  // validity are listed at every level; the field name is the element's
  // own, never a section's.
  describe(xaTimer, dseSectionLevel);
  describe(xaCondition);
  describe(vaTimeout);
  describe(vaValidityTime, dseSectionLevel);
  describe(xaAction);
  DescribeAttribute(aaFieldName, flags & ~dseSectionLevel, enumerator);
}

DWORD CArchivedExpression::DescribeAttributeData(DWORD attribute, DWORD flags,
                                                 qk_desc::CElementEnumerator* enumerator, bool& isDefault,
                                                 DWORD high, char* text) {
  // Returning 0 means that nothing was appended and the attribute has no text to show.
  if (RTFlags & rtfNoAssignment) return 0;
  CDatabaseDescriptor* d = AttributeDescriptor();
  auto append = [&](const char* word) {
    rtbase::StrAppend(high, text, rtbase::StrLength(high, word), word);
    return DWORD(1);
  };
  auto tree = [&](TExprTreeRecord* t) { return DescribeExpression(high, text, 0, t) ? DWORD(1) : DWORD(0); };
  switch (attribute) {
    case aaTableName:
      // The expression is described, not the evaluated name, so a default name made from the
      // section's name is not written out as if the user had given it.
      return d ? tree(d->TableNameTree) : 0;
    case aaStorageMethod:
      if (d == nullptr) return 0;
      return append((d->DescriptorFlags & dfStorageJournal) ? "journal" : "table");
    case aaHistory: {
      // An undefined history yields no text at all, which keeps it distinct from a given one.
      if (d == nullptr || d->History == kHistoryUndefined) return 0;
      char history[kExpressionTextHigh + 1] = "";
      d->HistoryText(kExpressionTextHigh, history);
      return append(history);
    }
    case aaDsn:
      return d ? tree(d->DSNTree) : 0;
    case aaUserName:
      return d ? tree(d->UserNameTree) : 0;
    case aaPassword:
      // The password goes only into the source the application is
      // compiled from again, never to an inspector.
      return d && DescribesSource(flags) ? tree(d->PasswordTree) : 0;
    case aaFieldName: {
      CArchivedEditData* ed = ArchivedEditData();
      return ed ? tree(ed->FieldNameExpression) : 0;
    }
    default:
      return CScheduledExpression::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

DWORD CArchivedExpression::GetAttributeEditInfo(DWORD attribute, DWORD flags) {
  // One of the section's name and table_name names the table.
  if ((flags & dseSectionLevel) && (attribute == DWORD(aaSectionName) || attribute == aaTableName)) {
    const DWORD other = attribute == aaTableName ? DWORD(aaSectionName) : DWORD(aaTableName);
    // When the other attribute is given, this one may be left out and carries no mark. When it is
    // not given, this one is marked eiNotInPlace, so with neither present both are marked.
    return IsAttributeGiven(other) ? 0 : eiNotInPlace;
  }
  return CScheduledExpression::GetAttributeEditInfo(attribute, flags);
}

vgr::TIcon CArchivedExpression::GetIconOfKind() { return ClassIcon(this, qk_bmp::piDEArchSection, kArch, false); }

vgr::TIcon CArchivedExpression::GetIcon() { return ClassIcon(this, qk_bmp::piDEArchSection, kArch, true); }

// --- Creators --------------------------------------------------------------------------------

namespace {
CDataElement* NewArchivedExpression() { return utilkit::StorageNew<CArchivedExpression>(); }
CIdSection* NewArchiverSection() { return utilkit::StorageNew<CArchiverDatabaseSection>(); }
}  // namespace

// Ties the two kinds to their creator functions, so it has to run before an element or section of
// these kinds is created through the factory.
void RegisterArchiveCreators() {
  SetElementCreator(dcArchivedExpression, &NewArchivedExpression);
  SetSectionCreator(scArchiverDatabaseSection, &NewArchiverSection);
}

}  // namespace qk_data
