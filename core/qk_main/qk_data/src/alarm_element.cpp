// Alarmed expressions as declared: their members and lifecycle, the
// attributes 84 to 131 with who may write them, reading them from source
// and finishing the reading, describing them, the archive timer and the
// alarm chain, and the archive action (see qk_data/alarm.h). The run-time
// evaluation and the history reads are in alarm_evaluate.cpp.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_data/icons.h"
#include "qk_data/reading.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/factory.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "utilkit/helpers.h"
#include "utilkit/storage_new.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;
using qk::LONGLONG;

namespace {

// Null means no replacement source, and AlarmTickCount then uses the runtime's own tick count. It
// is atomic so that one thread can swap the source while another reads it.
std::atomic<TAlarmTickSource> gAlTickSource{nullptr};
std::atomic<CAlarmPublisher*> gAlPublisher{nullptr};

const char* const kAlNoPeriodsWarning =
    "není definována ani perioda vyhodnocování ani perioda archivování, element nebude vyhodnocován"_cz;
const char* const kAlLowOrderWarning = "mez varování je menší než mez výstrahy, takové uspořádání není přirozené"_cz;
const char* const kAlHighOrderWarning = "mez varování je větší než mez výstrahy, takové uspořádání není přirozené"_cz;

// Messages of a limit of the wrong type: numeric element, other elements.
const char* const kAlLimitTypeNumeric[kAlarmLimitCount] = {
    qk_err_::_LoWarning_must_be_logical_or_numeric, qk_err_::_HiWarning_must_be_logical_or_numeric,
    qk_err_::_LoAlarm_must_be_logical_or_numeric, qk_err_::_HiAlarm_must_be_logical_or_numeric};
// Both message tables are indexed by limit number in the order LoWarning, HiWarning, LoAlarm,
// HiAlarm. This is the number AlLimitOfAttribute derives, so the order here has to follow the
// attribute numbering.
const char* const kAlLimitTypeBoolean[kAlarmLimitCount] = {
    qk_err_::_LoWarning_must_be_logical, qk_err_::_HiWarning_must_be_logical, qk_err_::_LoAlarm_must_be_logical,
    qk_err_::_HiAlarm_must_be_logical};

// Attribute numbers the describer and the readers use.
constexpr DWORD kAlAtType = 25, kAlAtInitValue = 27, kAlAtTimeout = 59, kAlAtExpression = 66, kAlAtTimer = 67,
                kAlAtCondition = 68, kAlAtTableName = 71, kAlAtStorageMethod = 73, kAlAtHistory = 74, kAlAtDsn = 75,
                kAlAtUserName = 76, kAlAtPassword = 77, kAlAtFieldName = 79, kAlAtAction = 142, kAlAtValidityTime = 143;

// Works on the caller's own pointer and leaves it null, so a second call on the same slot does
// nothing. Trees are released through the expression engine, which therefore must still be there
// when an element gives up its trees.
DWORD AlFreeTree(CExpressionEngine* engine, TExprTreeRecord*& tree) {
  if (tree && engine) engine->FreeExpression(tree);
  tree = nullptr;
  return 0;
}

void AlFreeText(vdstr::TDStringA*& s) { utilkit::DStrAssign(s, nullptr); }

// Absent text comes back as an empty string. That lets the laText and laWarningText attributes
// join head and message without testing either for null.
std::string AlText(const vdstr::TDStringA* s) {
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(s, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

// Like the three setters after it, this releases the old content and resets the value before
// storing the new one. The value passed in must therefore already be initialised, since DoneValue
// looks at what it holds.
void AlSetText(TValue& v, const std::string& text) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueString(&v, DWORD(text.size()), text.c_str());
}

void AlSetReal(TValue& v, double x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueLongReal(&v, x);
}

void AlSetCard(TValue& v, DWORD x) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueCard32(&v, x);
}

void AlSetBoolean(TValue& v, bool b) {
  qk_def::DoneValue(&v);
  v = TValue{};
  qk_def::SetValueBoolean(&v, b);
}

// The %.15g format drops trailing zeros, so 1.5 s prints as "1.5" and 2 s as "2" with no decimal
// point. The longest result of this format fits well within the 48 characters.
std::string AlSeconds(DWORD ms) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.15g", TimeToSeconds(ms));
  return buf;
}

// The given set is an array of 32-bit words: attribute 84 is word 2, bit 20. The element must have
// edit data, because the pointer is used without a test.
void AlMarkGiven(CDataElement* e, DWORD attribute) {
  e->EditData()->GivenAttributes[attribute / 32] |= 1u << (attribute % 32);
}

void AlWarn(CDataElement* e, const char* text) {
  if (e->PExpressionEngine)
    e->PExpressionEngine->AddCompileWarning(-1, 0, "", rtbase::StrLength(0xFFFF, text), text);
}

// Meaningful only once ReadLimit or ReadFinished has set the kind bits of the limit. Before that
// it answers false for a limit whose kind is not yet known.
bool AlIsBooleanLimit(const CAlarmedExpression* e, DWORD limit) {
  return (e->AlarmFlags & AlarmBooleanKind(limit)) != 0;
}

// A limit, the attribute in its group of three (value, real, boolean).
bool AlLimitOfAttribute(DWORD attribute, DWORD& limit, DWORD& part) {
  // The range test comes first because the subtraction below is unsigned and would wrap for
  // smaller numbers. For laLoWarning + 7 the limit is 7 / 3 = 2 (LoAlarm) and the part 7 % 3 = 1
  // (the real value). On false, limit and part keep what the caller put in them.
  if (attribute < laLoWarning || attribute > laHiAlarm + 2) return false;
  limit = (attribute - laLoWarning) / 3;
  part = (attribute - laLoWarning) % 3;
  return true;
}

}  // namespace

// Returns the source that was set before, so a caller can put it back afterwards. Passing null
// returns to the runtime's tick count.
TAlarmTickSource SetAlarmTickSource(TAlarmTickSource source) { return gAlTickSource.exchange(source); }

DWORD AlarmTickCount() {
  // The pointer is loaded once into a local, so the source tested for null is the same one that is
  // called even if another thread swaps it in between.
  const TAlarmTickSource source = gAlTickSource.load();
  return source ? source() : rtbase::TickCount();
}

// Hands back the previous publisher. Only the pointer is stored and nothing here deletes it, so
// the publisher must outlive its registration.
CAlarmPublisher* SetAlarmPublisher(CAlarmPublisher* publisher) { return gAlPublisher.exchange(publisher); }
CAlarmPublisher* AlarmPublisher() { return gAlPublisher.load(); }

// --- Edit data -------------------------------------------------------------------------------

void CAlarmedEditData::Done(CExpressionEngine* engine) {
  // The list holds addresses of the members, not copies of them, so each slot is really nulled.
  // The trees added by the alarm go first, then the base class releases its own.
  for (TExprTreeRecord** t : {&ArchivePeriodExpression, &ArchiveOffsetExpression, &IdExpression, &PriorityExpression,
                              &HeadExpression, &WarningHeadExpression})
    AlFreeTree(engine, *t);
  for (TExprTreeRecord*& t : DurationExpressions) AlFreeTree(engine, t);
  CArchivedEditData::Done(engine);
}

// --- Lifecycle -------------------------------------------------------------------------------

CAlarmedExpression::CAlarmedExpression() { Kind = kAlarmedExpressionKind; }

CAlarmedEditData* CAlarmedExpression::AlarmedEditData() {
  // Null outside edit mode, or when the edit data are of another type. The readers and describers
  // below test for this and then do without the source trees, keeping only the computed values.
  return (RTFlags & rtfEdit) ? dynamic_cast<CAlarmedEditData*>(PEditData) : nullptr;
}

CAlarmDatabaseSection* CAlarmedExpression::AlarmSection() {
  // Prefers the section remembered by InitElement and falls back to a cast of the current data
  // section. The result can be null, and AttributeDescriptor and ReadFinished allow for that.
  return alarmSection_ ? alarmSection_ : dynamic_cast<CAlarmDatabaseSection*>(DataSection());
}

DWORD CAlarmedExpression::CreateEditData() {
  // The alarm's larger edit data are allocated before the base class runs, so it finds PEditData
  // already filled with the type that AlarmedEditData casts to.
  if (PEditData == nullptr) PEditData = utilkit::StorageNew<CAlarmedEditData>();
  return CArchivedExpression::CreateEditData();
}

void CAlarmedExpression::Done() {
  // The alarm's trees, texts and limit values are released before the base class's Done, while the
  // element still has its engine to free the trees with.
  CExpressionEngine* engine = PExpressionEngine;
  AlFreeTree(engine, PArchiveCondition);
  AlFreeTree(engine, PMessage);
  AlFreeTree(engine, PWarningMessage);
  for (TExprTreeRecord*& t : PLimits) AlFreeTree(engine, t);
  for (vdstr::TDStringA** s : {&Head, &WarningHead, &Message, &WarningMessage, &ConfirmedBy}) AlFreeText(*s);
  for (TValue& v : Limits) {
    qk_def::DoneValue(&v);
    v = TValue{};
  }
  CArchivedExpression::Done();
}

DWORD CAlarmedExpression::CreateRunData() {
  const DWORD r = CArchivedExpression::CreateRunData();
  if (r != 0) return r;
  // An archive period shorter than the section's present minimum lowers that minimum, because the
  // archive timer is a second timer beside the evaluation timer. A longer one leaves it alone.
  if (auto* s = dynamic_cast<CScheduledSection*>(DataSection()))
    s->MinimumPeriod = utilkit::MinCard(s->MinimumPeriod, ArchivePeriod);
  return 0;
}

void CAlarmedExpression::RemapMethods(CIdSection* section) {
  CArchivedExpression::RemapMethods(section);
  // Event ids are looked up by consecutive codes starting at kRemapAlarmEventCode, so the order of
  // AlarmEventIds has to match the order of those codes.
  for (DWORD i = 0; i < kElementAlarmEventCount; ++i) AlarmEventIds[i] = GetIdOfAlarmEventName(kRemapAlarmEventCode + i);
  if (PExpressionEngine == nullptr) return;
  TExprTreeRecord* trees[] = {PArchiveCondition, PMessage, PWarningMessage, PLimits[0], PLimits[1], PLimits[2],
                              PLimits[3]};
  // A tree that fails to initialise adds an error and the loop goes on, so one pass reports every
  // failing expression of the element. Message and offset are reset for each tree to keep an
  // earlier failure from leaking into the next report.
  for (TExprTreeRecord* tree : trees) {
    if (tree == nullptr) continue;
    char msg[kMessageHigh + 1] = "";
    DWORD offset = 0;
    if (PExpressionEngine->InitializeExpression(kMessageHigh, msg, offset, tree, nullptr) == qk_def::vtNotAValue)
      AddError2(INT(offset), rtbase::StrLength(kMessageHigh, msg), msg);
  }
}

void CAlarmedExpression::InitElement(CDataElementSection* section) {
  // The archived bit comes from the section, not from the element's own declaration. It decides
  // later which attributes are valid, which icon is shown and whether the archive action can run.
  if (section) Kind |= section->Kind & dkArchived;
  alarmSection_ = dynamic_cast<CAlarmDatabaseSection*>(section);
  CArchivedExpression::InitElement(section);
  auto* container = section ? dynamic_cast<CAlarmedExpression*>(section->CommonContainer) : nullptr;
  // The common container also passes through here and must not copy from itself. With no container
  // the element keeps its own initial values.
  if (container == nullptr || container == this) return;
  // Values of the common container become the element's defaults, and attributes read afterwards
  // replace them. Heads are not copied, because HeadsHolder finds them in the container.
  ArchivePeriod = container->ArchivePeriod;
  ArchiveOffset = container->ArchiveOffset;
  TimingChanged();
  Id = container->Id;
  Priority = container->Priority;
  utilkit::DStrAssign(Message, container->Message);
  utilkit::DStrAssign(WarningMessage, container->WarningMessage);
  // Only the values of the limits are inherited, not their expression trees. A limit with a value
  // but a null PLimits entry is therefore an inherited one, and ReadFinished works out its kind.
  for (DWORD g = 0; g < kAlarmLimitCount; ++g) qk_def::CopyValue(&Limits[g], container->Limits[g]);
  for (DWORD d = 0; d < kDurationCount; ++d) Durations[d].Duration = container->Durations[d].Duration;
}

// --- Attributes ------------------------------------------------------------------------------

bool CAlarmedExpression::IsValidAttribute(DWORD high, char* msg, DWORD attribute, DWORD& type) {
  if (CArchivedExpression::IsValidAttribute(high, msg, attribute, type)) return true;
  bool valid = attribute >= laFirstAlarmAttribute && attribute <= laLastAlarmAttribute;
  // The archive attributes exist only on an archived element. The archive database timeout is
  // refused by the next test even there.
  if (attribute >= laArchiveTimer && attribute <= laArchivePassword) valid = (Kind & dkArchived) != 0;
  if (attribute == laArchiveDatabaseTimeout) valid = false;
  DWORD limit = 0, part = 0;
  if (valid && AlLimitOfAttribute(attribute, limit, part)) {
    const DWORD t = Limits[limit].Type;
    // The limit's value has whatever type was stored for it, so it is valid only once a type is
    // known. Its real and boolean views have fixed types and stay valid without that.
    if (part == 0) valid = t != 0 && t != qk_def::vtUnknown;
    type = part == 0 ? t : part == 1 ? qk_def::vtLongReal : qk_def::vtBoolean;
  } else if (valid) {
    switch (attribute) {
      case laArchiveTimer:
      case laArchiveCondition:
      case laArchiveTableName:
      case laArchiveDsn:
      case laArchiveUserName:
      case laArchivePassword:
      case laMessage:
      case laWarningMessage:
      case laHead:
      case laWarningHead:
      case laText:
      case laWarningText:
      case laConfirmedBy: type = qk_def::vtString; break;
      case laArchiveDescriptorFlags:
      case laId:
      case laPriority:
      case laAlarmStatus: type = qk_def::vtCard32; break;
      case laAlarmPending:
      case laWarningPending: type = qk_def::vtBoolean; break;
      // What remains are periods, offsets, durations and times, all handed out as real numbers.
      default: type = qk_def::vtLongReal; break;
    }
  }
  if (!valid) SetMessage(high, msg, qk_err_::_is_not_defined_for_specified_dataelement);
  return valid;
}

CDatabaseDescriptor* CAlarmedExpression::AttributeDescriptor() {
  // Selects which of the section's two descriptors a database attribute refers to. Normally that
  // is the alarm table; while useArchiveDescriptor_ is set it is the archive. The get, set and
  // read methods raise the flag around a call to the base class, so the same database attribute
  // numbers serve both tables.
  CAlarmDatabaseSection* s = AlarmSection();
  if (s == nullptr) return CArchivedExpression::AttributeDescriptor();
  return useArchiveDescriptor_ ? &s->Descriptor : &s->AlarmTable;
}

// The database attribute 71-77 that an archive_... attribute 88-93 is.
DWORD CAlarmedExpression::ArchiveDescriptorAttribute(DWORD attribute) const {
  // Zero means the attribute is not one of the archive group, which lets callers use the result
  // directly as a condition.
  switch (attribute) {
    case laArchiveTableName: return kAlAtTableName;
    case laArchiveDescriptorFlags: return aaDescriptorFlags;
    case laArchiveHistory: return kAlAtHistory;
    case laArchiveDsn: return kAlAtDsn;
    case laArchiveUserName: return kAlAtUserName;
    case laArchivePassword: return kAlAtPassword;
    default: return 0;
  }
}

void CAlarmedExpression::ArchiveTimerText(DWORD high, char* text) const {
  // With a period of 60 s and an offset of 5 s the text is "60, 5". An undefined offset leaves out
  // the comma as well, matching the form that ReadAttributeData accepts for the timer.
  std::string s = ArchivePeriod == kTimeInfinite ? std::string("infinite") : AlSeconds(ArchivePeriod);
  if (ArchiveOffset != kTimeUndefined) s += ", " + AlSeconds(ArchiveOffset);
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

const CAlarmedExpression& CAlarmedExpression::HeadsHolder() {
  // Heads are kept once, in the common container, and shared by the elements of the section. An
  // element without such a container uses its own.
  CDataElementSection* section = DataSection();
  auto* container = section ? dynamic_cast<CAlarmedExpression*>(section->CommonContainer) : nullptr;
  return container ? *container : *this;
}

DWORD CAlarmedExpression::GetAttributeErrorString(DWORD high, char* msg, TValue& value, INT index, DWORD attribute) {
  if (const DWORD mapped = ArchiveDescriptorAttribute(attribute & ~kAttributeTopBit)) {
    // The flag must be lowered again before returning. If it stayed up, later access to the
    // ordinary database attributes of this element would go to the archive descriptor instead of
    // the alarm table.
    useArchiveDescriptor_ = true;
    const DWORD r = CArchivedExpression::GetAttributeErrorString(high, msg, value, index, mapped);
    useArchiveDescriptor_ = false;
    return r;
  }
  const CAlarmedExpression* heads = &HeadsHolder();
  DWORD limit = 0, part = 0;
  if (AlLimitOfAttribute(attribute, limit, part)) {
    // Part 0 gives the limit in its own type and part 1 converts it to a real. Part 2 is not the
    // limit's value at all: it tells whether the alarm of that limit has risen or is active.
    if (part == 0) {
      qk_def::DoneValue(&value);
      value = TValue{};
      qk_def::CopyValue(&value, Limits[limit]);
    } else if (part == 1) {
      AlSetReal(value, ValueToLongReal(Limits[limit]));
    } else {
      AlSetBoolean(value, (AlarmFlags & (AlarmRisen(limit) | AlarmActive(limit))) != 0);
    }
    return kAttrDone;
  }
  if (attribute >= laFirstSetOffDuration && attribute < laFirstSetOffDuration + kDurationCount) {
    AlSetReal(value, TimeToSeconds(Durations[attribute - laFirstSetOffDuration].Duration));
    return kAttrDone;
  }
  if (attribute >= laLastLoWarning && attribute < DWORD(laLastLoWarning) + kAlarmLimitCount) {
    AlSetReal(value, LastSetOff[attribute - laLastLoWarning].JulianDate);
    return kAttrDone;
  }
  switch (attribute) {
    case laArchiveTimer: {
      char text[64] = "";
      ArchiveTimerText(sizeof text - 1, text);
      AlSetText(value, text);
      return kAttrDone;
    }
    case laArchiveCondition: {
      // The buffer is static per thread, which keeps a long expression text off the stack. It is
      // emptied first because it still holds the text of the previous call, and without a
      // condition the answer is an empty string.
      static thread_local char text[kExpressionTextHigh + 1];
      text[0] = '\0';
      if (PArchiveCondition && PExpressionEngine)
        PExpressionEngine->RebuildExpression(PArchiveCondition, kExpressionTextHigh, text);
      AlSetText(value, text);
      return kAttrDone;
    }
    case laArchivePeriod: AlSetReal(value, TimeToSeconds(ArchivePeriod)); return kAttrDone;
    case laArchiveOffset: AlSetReal(value, TimeToSeconds(ArchiveOffset)); return kAttrDone;
    case laId: AlSetCard(value, Id); return kAttrDone;
    case laPriority: AlSetCard(value, Priority); return kAttrDone;
    case laMessage: AlSetText(value, AlText(Message)); return kAttrDone;
    case laWarningMessage: AlSetText(value, AlText(WarningMessage)); return kAttrDone;
    case laHead: AlSetText(value, AlText(heads->Head)); return kAttrDone;
    case laWarningHead: AlSetText(value, AlText(heads->WarningHead)); return kAttrDone;
    // The full text is the shared head followed by the element's own message: head "Boiler: " and
    // message "too hot" give "Boiler: too hot".
    case laText: AlSetText(value, AlText(heads->Head) + AlText(Message)); return kAttrDone;
    case laWarningText: AlSetText(value, AlText(heads->WarningHead) + AlText(WarningMessage)); return kAttrDone;
    case laLastConfirmation: AlSetReal(value, LastConfirmation); return kAttrDone;
    case laConfirmedBy: AlSetText(value, AlText(ConfirmedBy)); return kAttrDone;
    // AlarmFlags also carries the kind bits of the limits, so the mask keeps those internal bits
    // out of the reported status.
    case laAlarmStatus: AlSetCard(value, AlarmFlags & kAlarmStatusMask); return kAttrDone;
    case laAlarmPending: AlSetBoolean(value, (AlarmFlags & kAlarmPendingMask) != 0); return kAttrDone;
    case laWarningPending: AlSetBoolean(value, (AlarmFlags & kWarningPendingMask) != 0); return kAttrDone;
    default: return CArchivedExpression::GetAttributeErrorString(high, msg, value, index, attribute);
  }
}

DWORD CAlarmedExpression::SetAttributeErrorString(DWORD high, char* msg, const TValue& value, INT index,
                                                  DWORD attribute) {
  if (const DWORD mapped = ArchiveDescriptorAttribute(attribute)) {
    useArchiveDescriptor_ = true;
    const DWORD r = CArchivedExpression::SetAttributeErrorString(high, msg, value, index, mapped);
    useArchiveDescriptor_ = false;
    return r;
  }
  CDataElementSection* section = DataSection();
  const bool container = section && section->CommonContainer == this;
  // Times and numbers only on an element of an imported section that is
  // not also exported, and not on the common container.
  const bool remoteElement = (StateFlags & sfImportedOnly) && !container;
  const bool duration = attribute >= laFirstSetOffDuration && attribute < laFirstSetOffDuration + kDurationCount;
  // Each attribute has its own rule of who may write it. Periods, id, priority and durations need
  // a remote element, messages can be set on any element, and heads only on the common container.
  // A refused write returns kAttrNotMine and changes nothing.
  switch (attribute) {
    case laArchivePeriod:
    case laArchiveOffset:
    case laId:
    case laPriority:
      if (!remoteElement) return kAttrNotMine;
      if (attribute == laArchivePeriod) ArchivePeriod = ValueToTimeMS(value);
      if (attribute == laArchiveOffset) ArchiveOffset = ValueToTimeMS(value);
      if (attribute == laId) Id = ValueToCard32(value);
      if (attribute == laPriority) Priority = ValueToCard32(value);
      // A new period or offset makes the timing derived from the old one stale, so TimingChanged
      // has to follow either of them. Id and priority do not touch it.
      if (attribute == laArchivePeriod || attribute == laArchiveOffset) TimingChanged();
      return kAttrDone;
    case laMessage: ValueToDString(value, Message); return kAttrDone;
    case laWarningMessage: ValueToDString(value, WarningMessage); return kAttrDone;
    case laHead:
    case laWarningHead:
      // Heads are read from the common container whenever there is one, so a head written to a
      // single element would never show.
      if (!container) return kAttrNotMine;
      ValueToDString(value, attribute == laHead ? Head : WarningHead);
      return kAttrDone;
    default: break;
  }
  if (duration) {
    if (!remoteElement) return kAttrNotMine;
    Durations[attribute - laFirstSetOffDuration].Duration = ValueToTimeMS(value);
    return kAttrDone;
  }
  return CArchivedExpression::SetAttributeErrorString(high, msg, value, index, attribute);
}

// --- Reading ---------------------------------------------------------------------------------

DWORD CAlarmedExpression::ReadLimit(DWORD high, char* msg, DWORD limit) {
  qk_comp::CCompiler* c = PExpressionEngine;
  // Read with an unknown type so that both boolean and numeric expressions are accepted. The type
  // found then decides the kind of the limit, and anything else is refused with a message that
  // depends on the element's type.
  TExprTreeRecord* tree = c->ReadExpression(high, msg, qk_def::vtUnknown);
  if (tree == nullptr) return kAttrFailed;
  const DWORD t = c->GetExpressionType(tree);
  const bool numericElement = qk_def::IsNumericType(Type);
  AlarmFlags &= ~AlarmKinds(limit);
  if (t == qk_def::vtBoolean) {
    AlarmFlags |= AlarmBooleanKind(limit);
  } else if (qk_def::IsNumericType(t)) {
    AlarmFlags |= AlarmNumericKind(limit);
  } else {
    c->FreeExpression(tree);
    SetMessage(high, msg, numericElement ? kAlLimitTypeNumeric[limit] : kAlLimitTypeBoolean[limit]);
    return kAttrFailed;
  }
  // The old tree is freed only after the new one has passed the type check, so a refused
  // expression leaves the previous tree in its place.
  AlFreeTree(c, PLimits[limit]);
  PLimits[limit] = tree;
  qk_def::DoneValue(&Limits[limit]);
  Limits[limit] = TValue{};
  // A constant limit is evaluated here once and for all. Otherwise only the type is recorded,
  // which is enough for IsValidAttribute to report the limit's type before a value has been
  // computed.
  if (c->IsConstantExpression(tree)) {
    ConstantFlags |= ConstantLimit(limit);
    // A boolean limit keeps its boolean; a numeric one takes the element's
    // type when that is numeric.
    const DWORD wanted = t == qk_def::vtBoolean ? qk_def::vtBoolean : numericElement ? Type : qk_def::vtLongReal;
    c->EvaluateExpression(tree, wanted, Limits[limit], nullptr, nullptr);
  } else {
    ConstantFlags &= ~ConstantLimit(limit);
    Limits[limit].Type = t;
  }
  return kAttrDone;
}

DWORD CAlarmedExpression::ReadAttributeData(DWORD high, char* msg, DWORD attribute, INT index, bool flag) {
  if (const DWORD mapped = ArchiveDescriptorAttribute(attribute)) {
    // Read into the archive descriptor; the given set names the attribute
    // itself, not the alarm table's.
    CDEEditData* edit = EditData();
    // The database attributes 71 to 77 and the archive attributes 88 to 93 share word 2 of the
    // given set, which covers 64 to 95. The saved word must therefore be restored before
    // AlMarkGiven sets the archive attribute's bit; in the reverse order the restore would wipe
    // that mark out.
    const std::uint32_t before = edit->GivenAttributes[mapped / 32];
    useArchiveDescriptor_ = true;
    const DWORD r = CArchivedExpression::ReadAttributeData(high, msg, mapped, index, flag);
    useArchiveDescriptor_ = false;
    edit->GivenAttributes[mapped / 32] = before;
    if (r == kAttrDone) AlMarkGiven(this, attribute);
    return r;
  }
  qk_comp::CCompiler* c = PExpressionEngine;
  CAlarmedEditData* ed = AlarmedEditData();
  DWORD limit = 0, part = 0;
  // Only the limit's value can be written in source. Its real and boolean views are read-only
  // results, so they go on to the base class like any attribute not listed here.
  const bool isLimit = AlLimitOfAttribute(attribute, limit, part) && part == 0;
  const bool duration = attribute >= laFirstSetOffDuration && attribute < laFirstSetOffDuration + kDurationCount;
  const bool mine = isLimit || duration ||
                    (attribute >= laArchiveTimer && attribute <= laArchiveCondition) ||
                    (attribute >= laId && attribute <= laWarningHead);
  if (!mine) return CArchivedExpression::ReadAttributeData(high, msg, attribute, index, flag);
  if (c == nullptr) return kAttrFailed;
  if (isLimit) {
    if (ReadLimit(high, msg, limit) != kAttrDone) return kAttrFailed;
    AlMarkGiven(this, attribute);
    return kAttrDone;
  }
  if (duration) {
    DWORD ms = 0;
    TExprTreeRecord* tree = nullptr;
    if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
    const DWORD d = attribute - laFirstSetOffDuration;
    // The element works with the milliseconds. The tree is kept only in edit mode, where
    // DescribeAttributeData needs it to give the duration back as it was written.
    KeepTree(c, ed ? &ed->DurationExpressions[d] : nullptr, tree);
    Durations[d].Duration = ms;
    AlMarkGiven(this, attribute);
    return kAttrDone;
  }
  switch (attribute) {
    case laArchiveTimer: {
      DWORD ms = 0;
      TExprTreeRecord* tree = nullptr;
      if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
      KeepTree(c, ed ? &ed->ArchivePeriodExpression : nullptr, tree);
      ArchivePeriod = ms;
      // The offset is cleared before looking for a comma. A timer written without an offset would
      // otherwise keep the one inherited from the common container.
      ArchiveOffset = kTimeUndefined;
      vtape::TToken t;
      // This call only looks ahead, leaving the token for the next reader. Only when it is a comma
      // is it read again and consumed, and a second time value must then follow.
      if (!c->ReadToken(high, msg, t, true)) return kAttrFailed;
      if (t.Kind == vtape::tkComma) {
        c->ReadToken(high, msg, t, false);
        if (!ReadTimeValue(c, high, msg, ms, tree)) return kAttrFailed;
        KeepTree(c, ed ? &ed->ArchiveOffsetExpression : nullptr, tree);
        ArchiveOffset = ms;
      }
      TimingChanged();
      break;
    }
    case laArchiveCondition:
      // The old condition is freed before the new one is read, so a failed read leaves the element
      // with no condition. The messages below do it the other way round and keep the old tree on
      // failure.
      AlFreeTree(c, PArchiveCondition);
      PArchiveCondition = c->ReadExpression(high, msg, qk_def::vtBoolean);
      if (PArchiveCondition == nullptr) return kAttrFailed;
      break;
    case laId:
    case laPriority: {
      TExprTreeRecord* tree = nullptr;
      TValue v{};
      const bool read = c->ReadConstantExpressionToValue(high, msg, tree, v);
      // Reading can succeed with a text or boolean constant, so the type is tested separately. The
      // number is taken out before DoneValue, which runs on success and failure alike.
      const bool ok = read && qk_def::IsNumericType(v.Type);
      if (ok) (attribute == laId ? Id : Priority) = ValueToCard32(v);
      qk_def::DoneValue(&v);
      if (!ok) {
        AlFreeTree(c, tree);
        SetMessage(high, msg, attribute == laId ? qk_err_::_Expected_alarm_id : qk_err_::_Expected_alarm_priority);
        return kAttrFailed;
      }
      KeepTree(c, ed ? (attribute == laId ? &ed->IdExpression : &ed->PriorityExpression) : nullptr, tree);
      break;
    }
    case laMessage:
    case laWarningMessage: {
      // A reference to the member, so the assignment below replaces PMessage or PWarningMessage
      // itself. ReadFinished turns a constant message into its final text.
      TExprTreeRecord*& target = attribute == laMessage ? PMessage : PWarningMessage;
      TExprTreeRecord* tree = c->ReadExpression(high, msg, qk_def::vtString);
      if (tree == nullptr) return kAttrFailed;
      AlFreeTree(c, target);
      target = tree;
      break;
    }
    case laHead:
    case laWarningHead: {
      TExprTreeRecord* tree = nullptr;
      vdstr::TDStringA* s = nullptr;
      if (!c->ReadConstantExpressionToDString(high, msg, tree, s)) {
        // A failed read may already have produced a text or a tree, so both are released before
        // the error is reported.
        AlFreeText(s);
        AlFreeTree(c, tree);
        SetMessage(high, msg, qk_err_::_Expected_message_head);
        return kAttrFailed;
      }
      vdstr::TDStringA*& target = attribute == laHead ? Head : WarningHead;
      AlFreeText(target);
      // Ownership of the text passes to the element, which frees it in Done or when another head
      // is read.
      target = s;
      KeepTree(c, ed ? (attribute == laHead ? &ed->HeadExpression : &ed->WarningHeadExpression) : nullptr, tree);
      break;
    }
    default: return kAttrFailed;
  }
  // Reached only by the cases that succeeded, so an attribute whose reading failed is never marked
  // as given here.
  AlMarkGiven(this, attribute);
  return kAttrDone;
}

DWORD CAlarmedExpression::ReadFinished(CDataElementSection* section, bool container) {
  CExpressionEngine* engine = PExpressionEngine;
  CAlarmDatabaseSection* s = AlarmSection();
  // The common container completes the descriptors on behalf of the whole section, so this does
  // not run again for each element.
  if (container && s) s->CompleteDescriptors();
  // The evaluation timer stands in for a missing archive timer only while
  // the application's data are compiled.
  const bool dataCompiled = engine != nullptr && (engine->Flags & qk_comp::kModeDataDone) != 0;
  if (!container && (Kind & dkArchived) && ArchivePeriod == kTimeUndefined && !(RTFlags & rtfRestricted) &&
      !dataCompiled) {
    // An archived element with neither timer gets only a warning and its reading goes on. With an
    // evaluation timer, archiving takes over both its period and its offset.
    if (Period == kPeriodUndefined) {
      AlWarn(this, kAlNoPeriodsWarning);
    } else {
      ArchivePeriod = DWORD(Period);
      ArchiveOffset = DWORD(Offset);
      TimingChanged();
    }
  }
  const bool numericElement = qk_def::IsNumericType(Type);
  for (DWORD g = 0; g < kAlarmLimitCount; ++g) {
    // A limit with its own expression was settled by ReadLimit. What is left are inherited values:
    // a boolean one fits any element, a numeric one only a numeric element, and a numeric value on
    // another element is dropped so that the limit counts as not set.
    if (PLimits[g] != nullptr) continue;
    TValue& v = Limits[g];
    if (v.Type == qk_def::vtBoolean) {
      AlarmFlags = (AlarmFlags & ~AlarmKinds(g)) | AlarmBooleanKind(g);
      ConstantFlags |= ConstantLimit(g);
    } else if (qk_def::IsNumericType(v.Type) && numericElement) {
      AlarmFlags = (AlarmFlags & ~AlarmKinds(g)) | AlarmNumericKind(g);
      ConstantFlags |= ConstantLimit(g);
    } else if (qk_def::IsNumericType(v.Type)) {
      qk_def::DoneValue(&v);
      v = TValue{};
    }
  }
  // Pairs the tree, the text and the constant bit of one message so that a single loop handles
  // both. The references mean that the loop writes to the element's members, although the slots
  // themselves are copied.
  struct TMessageSlot {
    TExprTreeRecord*& Tree;
    vdstr::TDStringA*& Text;
    DWORD Bit;
  };
  for (TMessageSlot m : {TMessageSlot{PMessage, Message, cfMessage},
                         TMessageSlot{PWarningMessage, WarningMessage, cfWarningMessage}}) {
    // No tree means the text is either inherited or absent and cannot change, so it counts as
    // constant. A constant expression is evaluated now; for any other the bit is cleared, since
    // its text is not fixed at this point.
    if (m.Tree == nullptr) {
      ConstantFlags |= m.Bit;
    } else if (engine && engine->IsConstantExpression(m.Tree)) {
      EvaluateMessage(m.Tree, m.Text);
      ConstantFlags |= m.Bit;
    } else {
      ConstantFlags &= ~m.Bit;
    }
  }
  // The order is checked only between two numeric limits that both have expressions on this
  // element. Inherited limits do not take part, and boolean ones have no order.
  auto ordered = [&](DWORD a, DWORD b) {
    return PLimits[a] && PLimits[b] && !AlIsBooleanLimit(this, a) && !AlIsBooleanLimit(this, b);
  };
  // A low alarm is expected at or below the low warning: with a warning at 10 and an alarm at 20
  // the element is flagged. Equal limits pass. This is a warning only and does not stop the
  // reading.
  if (ordered(alLoWarning, alLoAlarm) &&
      ValueToLongReal(Limits[alLoAlarm]) > ValueToLongReal(Limits[alLoWarning])) {
    ConstantFlags |= cfLowUnnatural;
    AlWarn(this, kAlLowOrderWarning);
  }
  // Mirrors the low side: a warning at 90 with an alarm at 80 is flagged. Being a negated
  // comparison, it also flags a limit that is not a number, which the low test lets through.
  if (ordered(alHiWarning, alHiAlarm) &&
      !(ValueToLongReal(Limits[alHiAlarm]) >= ValueToLongReal(Limits[alHiWarning]))) {
    ConstantFlags |= cfHighUnnatural;
    AlWarn(this, kAlHighOrderWarning);
  }
  // The archive descriptor was completed above: the archived element's own
  // completion is left out.
  return CScheduledExpression::ReadFinished(section, container);
}

// --- Describing --------------------------------------------------------------------------------

vgr::TIcon CAlarmedExpression::GetIconOfKind() {
  if (Kind & qk_expr::dkArchived) return ClassIcon(this, qk_bmp::piDEArchAlarmSection, kArchAlarm, false);
  return ClassIcon(this, qk_bmp::piDEAlarmSection, kAlarm, false);
}

vgr::TIcon CAlarmedExpression::GetIcon() {
  if (Kind & qk_expr::dkArchived) return ClassIcon(this, qk_bmp::piDEArchAlarmSection, kArchAlarm, true);
  return ClassIcon(this, qk_bmp::piDEAlarmSection, kAlarm, true);
}

void CAlarmedExpression::DescribeSpecificAttributes(DWORD flags, qk_desc::CElementEnumerator* enumerator) {
  CDataElementSection* section = DataSection();
  const bool container = section && section->CommonContainer == this;
  const bool archived = (Kind & dkArchived) != 0;
  // The order of the calls is the order in which the attributes are described. The common
  // container describes the database and the heads, while an element describes its expression,
  // type and initial value; the rest is largely shared.
  if (container) {
    for (DWORD a : {kAlAtInitValue, kAlAtDsn, kAlAtTableName, kAlAtUserName, kAlAtPassword, kAlAtStorageMethod, kAlAtHistory})
      DescribeAttribute(a, flags, enumerator);
    if (archived) {
      for (DWORD a : {DWORD(laArchiveDsn), DWORD(laArchiveTableName), DWORD(laArchiveUserName),
                      DWORD(laArchivePassword), DWORD(laArchiveHistory)})
        DescribeAttribute(a, flags, enumerator);
    }
    DescribeAttribute(laHead, flags, enumerator);
    DescribeAttribute(laWarningHead, flags, enumerator);
  } else {
    // Source text has the expression or the type in the element's head,
    // and the reader takes either only once.
    if (!(flags & dseToString)) {
      const bool expression = IsAttributeGiven(kAlAtExpression);
      const bool type = IsAttributeGiven(kAlAtType);
      // Expression and type are alternatives, and each is told about the other. With only the type
      // given, the expression gets kDescribeOtherGiven and the type no extra flag; with neither
      // given, both get kDescribeNeitherGiven.
      const DWORD neither = (!expression && !type) ? kDescribeNeitherGiven : 0;
      DescribeAttribute(kAlAtExpression, flags | (type ? kDescribeOtherGiven : 0) | neither, enumerator);
      DescribeAttribute(kAlAtType, flags | (expression ? kDescribeOtherGiven : 0) | neither, enumerator);
    }
    DescribeAttribute(kAlAtInitValue, flags, enumerator);
  }
  DescribeAttribute(kAlAtTimer, flags, enumerator);
  if (archived && container) DescribeAttribute(laArchiveTimer, flags, enumerator);
  DescribeAttribute(kAlAtCondition, flags, enumerator);
  DescribeAttribute(laArchiveCondition, flags, enumerator);
  DescribeAttribute(kAlAtTimeout, flags, enumerator);
  if (container) DescribeAttribute(kAlAtValidityTime, flags, enumerator);
  DescribeAttribute(kAlAtAction, flags, enumerator);
  if (!container) DescribeAttribute(kAlAtFieldName, flags, enumerator);
  for (DWORD a : {DWORD(laMessage), DWORD(laWarningMessage), DWORD(laPriority), DWORD(laLoWarning),
                  DWORD(laHiWarning), DWORD(laLoAlarm), DWORD(laHiAlarm)})
    DescribeAttribute(a, flags, enumerator);
  // The durations have consecutive attribute numbers, so their count alone drives the loop.
  for (DWORD d = 0; d < kDurationCount; ++d) DescribeAttribute(laFirstSetOffDuration + d, flags, enumerator);
  DescribeAttribute(laId, flags, enumerator);
}

DWORD CAlarmedExpression::DescribeAttributeData(DWORD attribute, DWORD flags, qk_desc::CElementEnumerator* enumerator,
                                                bool& isDefault, DWORD high, char* text) {
  if (RTFlags & rtfRun) return 0;  // nothing in run mode
  CAlarmedEditData* ed = AlarmedEditData();
  DWORD limit = 0, part = 0;
  // Limits are described from their trees, not from their values. An inherited limit has no tree
  // and so passes null here.
  if (AlLimitOfAttribute(attribute, limit, part) && part == 0) return DescribeExpression(high, text, 0, PLimits[limit]);
  if (attribute >= laFirstSetOffDuration && attribute < laFirstSetOffDuration + kDurationCount) {
    const DWORD d = attribute - laFirstSetOffDuration;
    return DescribeTimeMS(high, text, 0, Durations[d].Duration, ed ? ed->DurationExpressions[d] : nullptr);
  }
  switch (attribute) {
    case laArchiveTimer: {
      // The period decides whether there is anything to describe. Zero ends the work before the
      // offset is looked at, so a lone offset is never written.
      if (!DescribeTimeMS(high, text, 0, ArchivePeriod, ed ? ed->ArchivePeriodExpression : nullptr)) return 0;
      if (ArchiveOffset != kTimeUndefined) {
        rtbase::StrAppend(high, text, 2, ", ");
        DescribeTimeMS(high, text, 0, ArchiveOffset, ed ? ed->ArchiveOffsetExpression : nullptr);
      }
      return 1;
    }
    case laArchiveCondition: return DescribeExpression(high, text, 0, PArchiveCondition);
    case laMessage: return DescribeExpression(high, text, 0, PMessage);
    case laWarningMessage: return DescribeExpression(high, text, 0, PWarningMessage);
    // Id, priority and heads exist on the element only as finished values. Their source form is in
    // the edit data, and without edit data a null tree is passed.
    case laId: return DescribeExpression(high, text, 0, ed ? ed->IdExpression : nullptr);
    case laPriority: return DescribeExpression(high, text, 0, ed ? ed->PriorityExpression : nullptr);
    case laHead: return DescribeExpression(high, text, 0, ed ? ed->HeadExpression : nullptr);
    case laWarningHead: return DescribeExpression(high, text, 0, ed ? ed->WarningHeadExpression : nullptr);
    default: return CArchivedExpression::DescribeAttributeData(attribute, flags, enumerator, isDefault, high, text);
  }
}

// --- The archive timer and the alarm chain ----------------------------------------------------

bool CAlarmedExpression::GetPeriod2(DWORD& period, DWORD& offset) {
  // The period is filled in even when the answer is false, but the offset is left untouched, so
  // the caller may use the offset only after true.
  period = ArchivePeriod;
  if (ArchivePeriod == kTimeUndefined) return false;
  offset = ArchiveOffset;
  return true;
}

void CAlarmedExpression::SetNextTime2(TTime64 time) { NextTime2 = time; }

bool CAlarmedExpression::IsNextTimeLE2(TTime64 now, TTime64 shift, TTime64& nearest) {
  // Neither an undefined archive period nor any value above it ever comes due, and such a timer
  // does not influence the nearest time either.
  if (ArchivePeriod >= kTimeUndefined) return false;
  // The addition saturates so that a large shift cannot wrap around. A negative sum is compared as
  // 0: a next time of 1000 with a shift of -1500 gives -500 and is due at once.
  const LONGLONG due = AddSaturated(LONGLONG(NextTime2), LONGLONG(shift));
  if (now >= TTime64(due > 0 ? due : 0)) return true;
  // A timer that is not yet due lowers the nearest time to its own, so that after asking all
  // elements the caller knows when the earliest of them is due.
  LowerNearest(nearest, due);
  return false;
}

void CAlarmedExpression::IncrementNextTime2(TTime64 now, TTime64 shift, TTime64& nearest, bool step) {
  // NextTime2 is stored without the shift, which is added only for the nearest time, just as in
  // IsNextTimeLE2. Storing the shifted time would apply the shift again on every round.
  NextTime2 = TTime64(NextGridTime(LONGLONG(NextTime2), LONGLONG(now), LONGLONG(ArchivePeriod), step));
  LowerNearest(nearest, AddSaturated(LONGLONG(NextTime2), LONGLONG(shift)));
}

bool CAlarmedExpression::IsChained(DWORD chain) {
  if (chain != kAlarmChain) return CArchivedExpression::IsChained(chain);
  // The link has three states: kNotChainedElement for an element outside the chain, null for the
  // last one in it, and otherwise the next element. A null link therefore still means chained.
  return AlarmChainNext != kNotChainedElement;
}

void CAlarmedExpression::SetChainNext(DWORD chain, CDataElement* next) {
  if (chain != kAlarmChain) return CArchivedExpression::SetChainNext(chain, next);
  // Passing null makes the element the end of the chain. To take it out of the chain,
  // kNotChainedElement has to be stored instead.
  AlarmChainNext = next;
}

bool CAlarmedExpression::GetChainNext(DWORD chain, CDataElement*& next) {
  if (chain != kAlarmChain) return CArchivedExpression::GetChainNext(chain, next);
  // False covers both the end of the chain and an element outside it. In the second case next
  // holds the marker, so it must not be followed unless the result is true.
  next = AlarmChainNext;
  return next != nullptr && next != kNotChainedElement;
}

bool CAlarmedExpression::ActionAllowed(CScheduledSection* section, DWORD flags, DWORD action) {
  if (action != kActionSecond) return CArchivedExpression::ActionAllowed(section, flags, action);
  // The second action is archiving. It needs an archived element that has the action enabled, and
  // either a due archive timer or an explicit request to archive now.
  if (!(Kind & dkArchived) || !(ExpressionFlags & xfSecondAction) || !(flags & (xfDue2 | xfArchiveNow))) return false;
  // Without its own condition an element follows the common container, whose xfArchiveCondition
  // flag holds the outcome of the container's condition. The container therefore has to be asked
  // before its elements for the flag to be current. With no container, archiving is allowed.
  if (PArchiveCondition == nullptr) {
    CScheduledExpression* container = section ? section->Container() : nullptr;
    return container == nullptr || (container->ExpressionFlags & xfArchiveCondition) != 0;
  }
  bool archive = false;
  if (PExpressionEngine) {
    TValue v{};
    PExpressionEngine->EvaluateExpression(PArchiveCondition, qk_def::vtBoolean, v, nullptr, nullptr);
    // Only a boolean true allows archiving; a result of any other type counts as no, as does a
    // missing engine.
    archive = v.Type == qk_def::vtBoolean && v.Boolean;
    qk_def::DoneValue(&v);
  }
  // The outcome is remembered in the flag as well as returned, because elements without a
  // condition of their own read it from their container.
  if (archive)
    ExpressionFlags |= xfArchiveCondition;
  else
    ExpressionFlags &= ~xfArchiveCondition;
  return archive;
}

// --- Creators --------------------------------------------------------------------------------

namespace {
CDataElement* NewAlarmedExpression() { return utilkit::StorageNew<CAlarmedExpression>(); }
CIdSection* NewAlarmSection() { return utilkit::StorageNew<CAlarmDatabaseSection>(); }
}  // namespace

void RegisterAlarmCreators() {
  // Ties the class codes to the creators above, so that code knowing only a code can create an
  // alarmed expression or its section. It has to run before the first such creation.
  SetElementCreator(dcAlarmedExpression, &NewAlarmedExpression);
  SetSectionCreator(scAlarmDatabaseSection, &NewAlarmSection);
}

}  // namespace qk_data
