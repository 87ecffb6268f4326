// Alarm sections: the exported event table, the section's event
// procedures and their method ids, the native procedures Confirm and
// ConfirmAllEvents, the archive condition of an alarm_and_archive section
// and the alarm table descriptor (see qk_data/alarm.h).
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_data/alarm.h"
#include "qk_desc/procedures.h"
#include "qk_expr/convert.h"
#include "qk_expr/engine.h"
#include "qk_expr/signature.h"
#include "rtbase/str.h"

namespace qk_data {

using qk_def::TValue;
using namespace qk_expr;

// Row order is part of the contract. The event rows come first, six each for numerical, logical
// and string elements, and the two native procedures follow. A row's index is added to
// kAlarmFirstEventId to form its id and also indexes EventMethodIds, so inserting or moving a row
// shifts the ids and the handlers found by SectionMethodId.
const TAlarmQCL AlarmQCLs[kAlarmQCLCount] = {
    {"OnNumericalLimitEvent", "#&RIllR", "DataElement LimitType SetOff Finish SetOffUTC"},
    {"OnNumericalConfirmation", "#&RIR", "DataElement LimitType SetOffUTC"},
    {"OnNumericalLoWarning", "#&RllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnNumericalLoAlarm", "#&RllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnNumericalHiWarning", "#&RllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnNumericalHiAlarm", "#&RllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnLogicalLimitEvent", "#&lIllR", "DataElement LimitType SetOff Finish SetOffUTC"},
    {"OnLogicalConfirmation", "#&lIR", "DataElement LimitType SetOffUTC"},
    {"OnLogicalLoWarning", "#&lllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnLogicalLoAlarm", "#&lllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnLogicalHiWarning", "#&lllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnLogicalHiAlarm", "#&lllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnStringLimitEvent", "#&sIllR", "DataElement LimitType SetOff Finish SetOffUTC"},
    {"OnStringConfirmation", "#&sIR", "DataElement LimitType SetOffUTC"},
    {"OnStringLoWarning", "#&sllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnStringLoAlarm", "#&sllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnStringHiWarning", "#&sllR", "DataElement SetOff Finish SetOffUTC"},
    {"OnStringHiAlarm", "#&sllR", "DataElement SetOff Finish SetOffUTC"},
    {"Confirm", "#&*IR", "DataElement LimitType SetOffUTC"},
    {"ConfirmAllEvents", "#&*", "DataElement"},
};

namespace {

const char* const kAsWrongParameters = "Špatné parametry systémové procedury: "_cz;
// Upper bound for measuring a procedure name in IdentifyEventProcedure. The longest name in the
// table has 23 characters, so the cap cannot cost a match.
constexpr DWORD kAsNameMax = 63;
// Describe flags: events (bit 1) together with bit 4; native procedures
// (bit 3).
constexpr DWORD kAsDescribeEvents = 1u << 1;
// DescribeProcedures lists the events only when this bit and kAsDescribeEvents are both set;
// either one alone lists none.
constexpr DWORD kAsDescribeEventsToo = 1u << 4;
constexpr DWORD kAsDescribeNative = 1u << 3;

// The name and the row's signature as one text ("Confirm#&*IR").
std::string AsQualifiedName(DWORD row) { return std::string(AlarmQCLs[row].Name) + AlarmQCLs[row].Signature; }

// The data element a by-reference argument names (null for anything else).
CDataElement* AsElementOfArgument(const TValue& v) {
  // The type must be checked before the cast, because BufBlock is read as a TParameter only for
  // by-reference values.
  if (!IsByReference(v.Type) || v.BufBlock == nullptr) return nullptr;
  return static_cast<const TParameter*>(v.BufBlock)->DataElement;
}

// A value of another type counts as false, so an archive condition that does not yield a boolean
// switches archiving off.
bool AsIsTrue(const TValue& v) { return v.Type == qk_def::vtBoolean && v.Boolean; }

}  // namespace

// Marks AlarmTable as an alarm table before anything is read: the descriptor's ReadFinished needs
// the flag to choose the "al" prefix and to supply a default name even when the section is not
// archived. The event ids start as kNoEventMethod, which DescribeProcedures takes to mean that the
// source has no such procedure.
CAlarmDatabaseSection::CAlarmDatabaseSection() {
  AlarmTable.POwner = this;
  AlarmTable.DescriptorFlags |= dfAlarmTable;
  for (DWORD& id : EventMethodIds) id = kNoEventMethod;
}

// The alarm table's expression trees are freed through the engine, so this runs before the base
// class tears down its own part, the archive descriptor included.
void CAlarmDatabaseSection::Done() {
  AlarmTable.Done(PExpressionEngine);
  CArchiverDatabaseSection::Done();
}

void CAlarmDatabaseSection::CompleteDescriptors() {
  // The alarm table is completed first because the archive descriptor may borrow its connection
  // below, including one that came from the system data source.
  AlarmTable.ReadFinished(PExpressionEngine, this, false);
  if (!(Kind & dkArchived)) return;
  // The connection is borrowed as a set of three, and only when the archive has neither a DSN text
  // nor a given DSN.
  if (Descriptor.DSN == nullptr && !Descriptor.GivenDSN) {
    utilkit::DStrAssign(Descriptor.DSN, AlarmTable.DSN);
    utilkit::DStrAssign(Descriptor.UserName, AlarmTable.UserName);
    utilkit::DStrAssign(Descriptor.Password, AlarmTable.Password);
    // Marking all three as given keeps the following ReadFinished from replacing them with the
    // system data source's values.
    Descriptor.GivenDSN = Descriptor.GivenUserName = Descriptor.GivenPassword = true;
  }
  // The last argument selects the archive_table_name wording for warnings and errors, so the user
  // can tell which of the section's two tables is meant.
  Descriptor.ReadFinished(PExpressionEngine, this, true);
}

DWORD CAlarmDatabaseSection::ReadFinished() {
  // Both descriptors are completed here (the archive section's own
  // completion would take the archive table for a plain one).
  if (CommonContainer == nullptr) CompleteDescriptors();
  // Goes past CArchiverDatabaseSection on purpose: its ReadFinished would complete Descriptor a
  // second time, and with the wording for a plain archive.
  return CScheduledSection::ReadFinished();
}

// Flattens group and row into an index of EventMethodIds. With six events per group, group 2 and
// row 3 give 15, OnStringLoAlarm. An index past the event rows yields kNoEventMethod.
DWORD CAlarmDatabaseSection::SectionMethodId(DWORD group, DWORD row) const {
  const DWORD i = group * kAlarmEventsPerGroup + row;
  return i < kAlarmSectionEventCount ? EventMethodIds[i] : kNoEventMethod;
}

bool CAlarmDatabaseSection::IdentifyEventProcedure(DWORD nameHigh, const char* name, DWORD sigHigh,
                                                   const char* signature, DWORD& eventIndex, bool& flag1,
                                                   bool& flag2, DWORD& word) {
  // The base class has first claim on a name; the alarm table is searched only for names it does
  // not recognise.
  if (CArchiverDatabaseSection::IdentifyEventProcedure(nameHigh, name, sigHigh, signature, eventIndex, flag1, flag2,
                                                       word))
    return true;
  const DWORD length = rtbase::StrLength(nameHigh < kAsNameMax ? nameHigh : kAsNameMax, name);
  for (DWORD row = 0; row < kAlarmSectionEventCount; ++row) {
    const char* rowName = AlarmQCLs[row].Name;
    // Comparing lengths first rules out prefixes, such as "OnNumericalLo" against
    // "OnNumericalLoAlarm", and keeps memcmp inside both texts.
    if (std::strlen(rowName) != length || std::memcmp(rowName, name, length) != 0) continue;
    // The declared parameters from the signature's "#" on, against the row.
    const DWORD sigLength = rtbase::StrLength(sigHigh, signature);
    const char* hash = static_cast<const char*>(std::memchr(signature, kSigSeparator, sigLength));
    const char* rowSig = AlarmQCLs[row].Signature;
    // A signature without the separator counts as a mismatch, and the null test must come first
    // because the length is computed from hash.
    const bool fits = hash != nullptr && Match2(DWORD(std::strlen(rowSig)), rowSig,
                                                DWORD(sigLength - (hash - signature)), hash, true);
    // Wrong parameters only raise a warning. The procedure is still identified as this event and
    // the method still returns true.
    if (!fits && PExpressionEngine) {
      std::string warning = kAsWrongParameters;
      warning.append(rowName);
      PExpressionEngine->AddCompileWarning(-1, 0, "", DWORD(warning.size()), warning.c_str());
    }
    eventIndex = kAlarmFirstEventId + row;
    flag1 = false;
    flag2 = true;
    word = 0;
    // Notes that the source contains the procedure before its method id is known;
    // AssignEventMethodId later overwrites the mark with the real id.
    EventMethodIds[row] = kEventDeclared;
    return true;
  }
  return false;
}

void CAlarmDatabaseSection::AssignEventMethodId(DWORD eventIndex, DWORD methodId) {
  // The lower bound has to be tested first, since the unsigned subtraction would wrap for smaller
  // indexes.
  if (eventIndex >= kAlarmFirstEventId && eventIndex - kAlarmFirstEventId < kAlarmQCLCount)
    EventMethodIds[eventIndex - kAlarmFirstEventId] = methodId;
  else
    CArchiverDatabaseSection::AssignEventMethodId(eventIndex, methodId);
}

DWORD CAlarmDatabaseSection::GetIdOfNativeName(DWORD nameHigh, const char* name, bool strict, DWORD sigHigh,
                                               char* signature) {
  // The id returned here comes back to Invoke, which compares it with kConfirmId and
  // kConfirmAllId, so those constants and the two row numbers must stay in step.
  for (DWORD row : {kConfirmRow, kConfirmAllRow}) {
    const std::string text = AsQualifiedName(row);
    if (!Match2(DWORD(text.size()), text.c_str(), nameHigh, name, false)) continue;
    if (signature) rtbase::StrAssign(sigHigh, signature, DWORD(text.size()), text.c_str());
    return kAlarmFirstEventId + row;
  }
  return CArchiverDatabaseSection::GetIdOfNativeName(nameHigh, name, strict, sigHigh, signature);
}

bool CAlarmDatabaseSection::Invoke(DWORD methodId, TValue* arguments, TValue& result) {
  // Ids above the limit belong to the base class. Below it only the two confirm ids act, and
  // result is left untouched because neither procedure returns a value.
  if (methodId > kNativeIdLimit) return CArchiverDatabaseSection::Invoke(methodId, arguments, result);
  if (methodId == kConfirmId || methodId == kConfirmAllId) Confirm(arguments, methodId == kConfirmAllId);
  return true;
}

void CAlarmDatabaseSection::Confirm(TValue* arguments, bool all) {
  if (arguments == nullptr || PExpressionEngine == nullptr) return;
  CDataElement* element = AsElementOfArgument(arguments[0]);
  if (element == nullptr || !(element->Kind & dkAlarmed)) return;
  TAlarmConfirmationRequest request;
  if (all) {
    // ConfirmAllEvents has a single parameter, so arguments[1] and arguments[2] must not be read
    // on this branch.
    request.Alarm = aeConfirmAll;
  } else {
    // LimitType runs from -2 (low alarm) to 2 (high alarm); any other
    // names no limit and is ignored like an element that is not alarmed.
    const INT limitType = ValueToInt32(arguments[1]);
    if (limitType < -2 || limitType > 2) return;
    // Shifts the script's range to the enumeration: -2 becomes 0 and 2 becomes 4. The range test
    // above is what makes the cast valid.
    request.Alarm = TAlarmEvent(limitType + 2);
    // The date alone, sequence 0: the alarm table finds the alarm's row by
    // element, limit and date, whatever the sequence of its stamp.
    request.SetConfirmationUTC(qk_def::CUTC{ValueToLongReal(arguments[2]), 0});
  }
  PExpressionEngine->StartDENotifying(denkAlarm, false, nullptr);
  // The request lives on this stack frame, so a receiver must not keep its address after the
  // notification ends.
  PExpressionEngine->DENotify(denkAlarm, element, &request);
  PExpressionEngine->DENotified(denkAlarm);
}

void CAlarmDatabaseSection::DescribeProcedures(DWORD kinds, qk_desc::CProcedureEnumerator* enumerator) {
  CArchiverDatabaseSection::DescribeProcedures(kinds, enumerator);
  if (enumerator == nullptr) return;
  if ((kinds & kAsDescribeEvents) && (kinds & kAsDescribeEventsToo)) {
    for (DWORD row = 0; row < kAlarmSectionEventCount; ++row) {
      // Events already present in the source are skipped, so only those that can still be added
      // are offered.
      if (EventMethodIds[row] != kNoEventMethod) continue;
      const std::string text = AsQualifiedName(row);
      enumerator->Signature(false, qk_desc::pekEvent, DWORD(text.size()), text.c_str(),
                            DWORD(std::strlen(AlarmQCLs[row].ParameterNames)), AlarmQCLs[row].ParameterNames);
    }
  }
  if (kinds & kAsDescribeNative) {
    for (DWORD row : {kConfirmRow, kConfirmAllRow}) {
      const std::string text = AsQualifiedName(row);
      enumerator->Signature(true, qk_desc::pekMethod, DWORD(text.size()), text.c_str(),
                            DWORD(std::strlen(AlarmQCLs[row].ParameterNames)), AlarmQCLs[row].ParameterNames);
    }
  }
}

void CAlarmDatabaseSection::EvaluateInternal(DWORD flags) {
  CArchiverDatabaseSection::EvaluateInternal(flags);
  auto* container = dynamic_cast<CAlarmedExpression*>(Container());
  if (container == nullptr) return;
  // Fallback when there is no archive condition or no engine: archiving then follows the
  // container's ordinary condition, which is why the base evaluation runs first.
  bool archive = (container->ExpressionFlags & xfCondition) != 0;
  if (container->PArchiveCondition != nullptr && PExpressionEngine != nullptr) {
    TValue v{};
    PExpressionEngine->EvaluateExpression(container->PArchiveCondition, qk_def::vtBoolean, v, nullptr, nullptr);
    // The result is read before DoneValue releases the value.
    archive = AsIsTrue(v);
    qk_def::DoneValue(&v);
  }
  // The flag is written on both outcomes, so a result from an earlier evaluation never lingers.
  if (archive)
    container->ExpressionFlags |= xfArchiveCondition;
  else
    container->ExpressionFlags &= ~xfArchiveCondition;
}

}  // namespace qk_data
