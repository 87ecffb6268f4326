// Alarm value-information records and their flat forms: clearing, copying,
// releasing by the ownership rule of the records, and the conversions
// between the two forms (see qk_data/alarm_info.h).
#include "qk_data/alarm_info.h"

#include <initializer_list>

namespace qk_data {

using qk_def::TValue;

namespace {

void AiFreeText(vdstr::TDStringA*& s) { utilkit::DStrAssign(s, nullptr); }

// A copy of the text into an empty variable (null stays null).
void AiCopyText(vdstr::TDStringA*& target, const vdstr::TDStringA* source) {
  // The old pointer is overwritten without being released, so the caller must pass a variable that
  // owns nothing.
  target = nullptr;
  if (source) utilkit::DStrDuplicate(target, source);
}

// Releases the value when owned, and empties it.
void AiDropValue(TValue& v, bool owned) {
  // A borrowed value is only forgotten: releasing it here would free data that another record
  // still uses.
  if (owned) qk_def::DoneValue(&v);
  v = TValue{};
}

void AiDropText(vdstr::TDStringA*& s, bool owned) {
  if (owned) AiFreeText(s);
  s = nullptr;
}

void AiDropStage(TAlarmStage& stage, bool owned) {
  AiDropValue(stage.Value, owned);
  AiDropText(stage.Operator, owned);
}

// Unlike AiCopyText, this assigns over the target's present value and text, so the target must be
// empty or own them. CAlarmValueInfo::CopyFrom drops borrowed stages first for that reason.
void AiCopyStage(TAlarmStage& target, const TAlarmStage& source) {
  target.JulianDate = source.JulianDate;
  target.UTCBias = source.UTCBias;
  target.DSTBias = source.DSTBias;
  qk_def::CopyValue(&target.Value, source.Value);
  utilkit::DStrAssign(target.Operator, source.Operator);
}

// The flat stage is overwritten without a release, so the callers empty it first. With copy false,
// it shares the value and operator text of the stage and must not outlive them.
void AiStageToTransport(const TAlarmStage& stage, TTransportAlarmStage& flat, bool copy) {
  flat.JulianDate = stage.JulianDate;
  qk_expr::CTransportValueInfo::SetBiases(stage.UTCBias, stage.DSTBias, flat.Biases);
  if (copy) {
    flat.Value = TValue{};
    qk_def::CopyValue(&flat.Value, stage.Value);
    AiCopyText(flat.Operator, stage.Operator);
  } else {
    flat.Value = stage.Value;
    flat.Operator = stage.Operator;
  }
}

void AiTransportToStage(const TTransportAlarmStage& flat, TAlarmStage& stage, bool copy) {
  stage.JulianDate = flat.JulianDate;
  qk_expr::CTransportValueInfo::GetBiases(flat.Biases, stage.UTCBias, stage.DSTBias);
  if (copy) {
    // Emptied without a release; ToValueInfo has already run Done on the record, so nothing is
    // lost.
    stage.Value = TValue{};
    qk_def::CopyValue(&stage.Value, flat.Value);
    AiCopyText(stage.Operator, flat.Operator);
  } else {
    stage.Value = flat.Value;
    stage.Operator = flat.Operator;
  }
}

void AiDropTransportStage(TTransportAlarmStage& stage, bool owned) {
  AiDropValue(stage.Value, owned);
  AiDropText(stage.Operator, owned);
  stage.JulianDate = 0.0;
  stage.Biases = qk_expr::TBiasPair{};
}

}  // namespace

// --- CSingleEventAlarmValueInfo ------------------------------------------------------------

void CSingleEventAlarmValueInfo::ClearTimes() {
  SetOffUTC.Clear();
  CHistoricalValueInfo::ClearTimes();
}

void CSingleEventAlarmValueInfo::CopyFrom(const qk_expr::CHistoricalValueInfo& source) {
  if (&source == this) return;
  // Borrowed data must go before the assignments below, which would otherwise work on another
  // record's value and texts. From here on the record owns what it holds.
  if (SharesData) {
    AiDropValue(Value, false);
    AiDropText(Message, false);
    AiDropText(Operator, false);
    SharesData = false;
  }
  CHistoricalValueInfo::CopyFrom(source);
  // A source of another type supplies just the base part. Value, texts and flags then stay as they
  // were, except that borrowed ones are already empty.
  const auto* s = dynamic_cast<const CSingleEventAlarmValueInfo*>(&source);
  if (s == nullptr) return;
  qk_def::CopyValue(&Value, s->Value);
  AlarmFlags = s->AlarmFlags;
  SetOffUTC = s->SetOffUTC;
  Priority = s->Priority;
  utilkit::DStrAssign(Message, s->Message);
  utilkit::DStrAssign(Operator, s->Operator);
  UserId = s->UserId;
}

void CSingleEventAlarmValueInfo::Done() {
  ClearTimes();
  // Read before SharesData is reset, because the flag decides whether the three drops release or
  // just forget.
  const bool owned = !SharesData;
  AiDropValue(Value, owned);
  AiDropText(Message, owned);
  AiDropText(Operator, owned);
  SharesData = false;
}

// --- CAlarmValueInfo -----------------------------------------------------------------------

void CAlarmValueInfo::ClearTimes() {
  // Resets the times and biases of both stages, leaving their values and operators alone.
  for (TAlarmStage* stage : {&Finish, &Confirmation}) {
    stage->JulianDate = 0.0;
    stage->UTCBias = 0;
    stage->DSTBias = 0;
  }
  CSingleEventAlarmValueInfo::ClearTimes();
}

void CAlarmValueInfo::CopyFrom(const qk_expr::CHistoricalValueInfo& source) {
  if (&source == this) return;
  // Must precede the base CopyFrom, which clears SharesData; after that, borrowed stage data would
  // pass for owned.
  if (SharesData) {
    AiDropStage(Finish, false);
    AiDropStage(Confirmation, false);
  }
  CSingleEventAlarmValueInfo::CopyFrom(source);
  const auto* s = dynamic_cast<const CAlarmValueInfo*>(&source);
  if (s == nullptr) return;
  AiCopyStage(Finish, s->Finish);
  AiCopyStage(Confirmation, s->Confirmation);
}

void CAlarmValueInfo::Done() {
  // The stages go first because the base Done resets SharesData. Example: with SharesData true,
  // both stages are emptied without a release, and then the flag becomes false.
  AiDropStage(Finish, !SharesData);
  AiDropStage(Confirmation, !SharesData);
  CSingleEventAlarmValueInfo::Done();
}

// --- Flat forms ----------------------------------------------------------------------------

void CTransportSingleEventAlarmValueInfo::Done() {
  AiDropText(Message, OwnsTexts);
  AiDropText(Operator, OwnsTexts);
  OwnsTexts = false;
  AlarmFlags = 0;
  SetOffUTC.Clear();
  Priority = 0;
  UserId = 0;
  CTransportValueInfo::Done();
}

void CTransportSingleEventAlarmValueInfo::FromValueInfo(const CSingleEventAlarmValueInfo& info, bool copy,
                                                        bool withoutFlags) {
  Done();
  CTransportValueInfo::FromValueInfo(info, info.Value, copy, withoutFlags);
  AlarmFlags = info.AlarmFlags;
  SetOffUTC = info.SetOffUTC;
  Priority = info.Priority;
  UserId = info.UserId;
  if (copy) {
    AiCopyText(Message, info.Message);
    AiCopyText(Operator, info.Operator);
  } else {
    Message = info.Message;
    Operator = info.Operator;
  }
  // Set last, since the Done above resets it. Copies are owned and released by the next Done,
  // while shared pointers are merely dropped.
  OwnsTexts = copy;
}

void CTransportSingleEventAlarmValueInfo::ToValueInfo(CSingleEventAlarmValueInfo& info, bool copy) const {
  info.Done();
  CTransportValueInfo::ToValueInfo(info, info.Value, copy);
  info.AlarmFlags = AlarmFlags;
  info.SetOffUTC = SetOffUTC;
  info.Priority = Priority;
  info.UserId = UserId;
  if (copy) {
    AiCopyText(info.Message, Message);
    AiCopyText(info.Operator, Operator);
  } else {
    info.Message = Message;
    info.Operator = Operator;
  }
  // The inverse of copy: with copy false, SharesData becomes true and a later info.Done() leaves
  // the texts to this flat record, which must live longer.
  info.SharesData = !copy;
}

void CTransportAlarmValueInfo::Done() {
  // OwnsTexts also covers the stages' values and operators, so they are dropped before the base
  // Done clears it.
  AiDropTransportStage(Finish, OwnsTexts);
  AiDropTransportStage(Confirmation, OwnsTexts);
  CTransportSingleEventAlarmValueInfo::Done();
}

void CTransportAlarmValueInfo::FromValueInfo(const CAlarmValueInfo& info, bool copy, bool withoutFlags) {
  // Releases the old stages while OwnsTexts still describes them; the base call then sets the flag
  // for the new contents, stages included.
  Done();
  CTransportSingleEventAlarmValueInfo::FromValueInfo(info, copy, withoutFlags);
  AiStageToTransport(info.Finish, Finish, copy);
  AiStageToTransport(info.Confirmation, Confirmation, copy);
}

void CTransportAlarmValueInfo::ToValueInfo(CAlarmValueInfo& info, bool copy) const {
  // It also sets SharesData, which holds for the stages too, so they must be converted with the
  // same copy argument.
  CTransportSingleEventAlarmValueInfo::ToValueInfo(info, copy);  // empties info first
  AiTransportToStage(Finish, info.Finish, copy);
  AiTransportToStage(Confirmation, info.Confirmation, copy);
}

}  // namespace qk_data
