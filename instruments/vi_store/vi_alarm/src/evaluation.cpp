// The alarm instrument at run time (vi_alarm/alarm.h): the start-up
// bindings and the restore, the marking of array indexes, one evaluation
// pass with its delays, the confirmation and deletion of records, the
// synchronisation of partners, the purge and the backup file's save and
// load.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/compiler.h"
#include "qk_serv/users.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "vi_alarm/alarm.h"
#include "vi_alarm/list_box.h"
#include "vi_alarm/windows.h"
#include "vi_store/strip.h"
#include "vi_frame/reading.h"
#include "vi_store/frame.h"
#include "views/vcore.h"

using namespace qk::literals;

namespace vi_alarm {

namespace {

using qk_def::TValue;
using vi_frame::TextHigh;

QK_RECORD(_JournalExpected, "Očekáván přístroj journal");
QK_RECORD(_AlarmExpected, "Očekáván přístroj alarm");
QK_RECORD(_CannotAddRecord, "Nelze přidat záznam - chyba při alokaci paměti");
QK_RECORD(_CannotRemoveRecord, "Nelze smazat záznam - chyba při alokaci paměti");
QK_RECORD(kwNotify, "Notify");
QK_RECORD(kwSynchronize, "Synchronize");

// The log line of a record that could not be added or removed.
constexpr std::size_t kRecordFailureHigh = 79;

constexpr std::int64_t kMillisecondsPerDay = 86400000;
// The rise, finish and confirmation actions a restored record repeats:
// beep, set_channel, reset_channel and display (or synchronize).
constexpr DWORD kRestoredActions = 0x78;
// The types of the journal's Notify and of the partners' Synchronize.
constexpr DWORD kNotifyTypes[] = {qk_def::vtString,   qk_def::vtLongReal, qk_def::vtLongReal,
                                  qk_def::vtLongReal, qk_def::vtLongReal, qk_def::vtBoolean};
constexpr DWORD kSynchronizeTypes[] = {qk_def::vtString, qk_def::vtLongReal, qk_def::vtLongReal};
// Reading a whole element.
constexpr INT kWholeElement = -1;
// A backup file larger than this is no backup of ours.
constexpr DWORD kMaxBackupFile = 64u << 20;

bool Evaluate(CAlarm* alarm, DWORD source, qk_expr::TExprTreeRecord* tree, DWORD type,
              const qk_expr::TDELongHandle& element, INT index, TValue& value) {
  if (source == srExpressions) {
    if (tree == nullptr) return false;
    alarm->EvaluateExpression(tree, type, value);
    return true;
  }
  if (element == qk_expr::kEmptyReference) return false;
  alarm->GetDataElementIndex(element, source == srArray ? index : kWholeElement, &value);
  return true;
}

}  // namespace

std::string Text(const char* s, DWORD high) { return std::string(s, ::strnlen(s, std::size_t(high) + 1)); }

// --- One definition's values -------------------------------------------------------------

bool CAlarmItem::EvaluateCondition(CAlarm* alarm, TValue& value) {
  return Evaluate(alarm, source, condition, qk_def::vtBoolean, conditionElement, arrayIndex, value) &&
         value.Type == qk_def::vtBoolean;
}

bool CAlarmItem::EvaluateFinishCondition(CAlarm* alarm, TValue& value) {
  return Evaluate(alarm, source, finishCondition, qk_def::vtBoolean, finishConditionElement, arrayIndex, value) &&
         value.Type == qk_def::vtBoolean;
}

bool CAlarmItem::EvaluateValue(CAlarm* alarm, TValue& value) {
  TValue v{};
  if (!Evaluate(alarm, source, valueExpression, valueType, valueElement, arrayIndex, v)) return false;
  const bool ok = v.Type == valueType;
  qk_def::DoneValue(&value);
  value = v;
  return ok;
}

// --- Start-up -----------------------------------------------------------------------------

bool CAlarm::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  if (dataEngine != nullptr && !(dataEngine->DatabaseConnect() && dataEngine->CreateStructure())) {
    dataEngine->GetLastError(errHigh, errBuf);
    return false;
  }
  const auto refuse = [&](const char* what, const std::string& partner) {
    const std::string m = std::string(vi_store::kwALARM) + " " + Name.Text + " : " + what + " - " + partner;
    rtbase::StrAssign(errHigh, errBuf, TextHigh(m.c_str()), m.c_str());
    return false;
  };
  const auto receiverName = [&](INT handle) {
    char name[kSignatureHigh + 1] = "";
    if (PCompiler != nullptr) PCompiler->Administrator.GetReceiverName(handle, kSignatureHigh, name);
    return std::string(name);
  };
  if (journal.handle != -1) {
    char err[kSignatureHigh + 1] = "";
    DWORD kind = qk_def::vtEmpty, id = 0;
    if (!RemapMethod(kSignatureHigh, err, DWORD(journal.handle), TextHigh(kwNotify), kwNotify, kNotifyTypes,
                     DWORD(std::size(kNotifyTypes)), kind, true, id, kSignatureHigh, journalNotifySignature))
      return refuse(_JournalExpected, receiverName(journal.handle));
    journalNotifyId = id;
  }
  for (vlist::CListElem* e = syncReceivers.first; e != nullptr; e = e->next) {
    const INT handle = static_cast<qk_vinst::CReceiverListElem*>(e)->Receiver;
    char err[kSignatureHigh + 1] = "", signature[kSignatureHigh + 1] = "";
    DWORD kind = qk_def::vtEmpty, id = 0;
    if (!RemapMethod(kSignatureHigh, err, DWORD(handle), TextHigh(kwSynchronize), kwSynchronize, kSynchronizeTypes,
                     DWORD(std::size(kSynchronizeTypes)), kind, true, id, kSignatureHigh, signature))
      return refuse(_AlarmExpected, receiverName(handle));
  }
  if (CompiledForRun()) {
    LoadAlarmBackup();
    for (DWORD i = 0; i < recordCount; ++i) {
      CAlarmItem* d = records[i].definition;
      const auto reduced = [&](DWORD& set, DWORD event) {
        const DWORD saved = set;
        set &= kRestoredActions;
        OutputAlarmEvent(&records[i], event);
        set = saved;
      };
      if (records[i].state & rsActive) {
        reduced(d->actions.riseAction, evRise);
        if (records[i].state & rsConfirmed) reduced(d->actions.confirmAction, evConfirmation);
      } else if (records[i].state & rsFinished) {
        reduced(d->actions.finishAction, evFinish);
      }
    }
    WriteOutput();
  }
  return true;
}

void CAlarm::Prepare(DWORD reasons) {
  CInstrument::Prepare(reasons);
  for (vlist::CListElem* e = arrayItems.first; e != nullptr; e = e->next) {
    auto* r = static_cast<CAlarmArrayItem*>(e);
    for (const qk_expr::TDELongHandle* ref : {&r->conditionRef, &r->finishConditionRef, &r->valueRef})
      if (*ref != qk_expr::kEmptyReference) MarkRangeIndex(*ref, r->indexFrom, r->indexTo);
  }
}

// --- One pass -----------------------------------------------------------------------------

void CAlarm::WriteOutput() {
  TValue v{};
  qk_def::SetValueLongReal(&v, double(activeCount));
  SetDataElement(output, outputExpr, v);
  qk_def::DoneValue(&v);
}

void CAlarm::OperatorName(char (&name)[kOperatorHigh + 1]) { vi_store::OperatorName(kOperatorHigh, name); }

void CAlarm::FillStamp(TAlarmStamp& stamp, CAlarmItem* item, std::int32_t date, DWORD time) {
  stamp.date = date;
  stamp.time = time;
  item->EvaluateValue(this, stamp.value);
  OperatorName(stamp.operatorName);
}

bool CAlarm::PassTime(DWORD& time, std::int32_t& date) {
  if (fileDescriptor.TimeItem.Expression != nullptr) {
    TValue v{};
    EvaluateExpression(fileDescriptor.TimeItem.Expression, qk_def::vtLongReal, v);
    const bool ok = v.Type == qk_def::vtLongReal;
    time = ok ? DWORD(std::trunc(v.LongReal)) : 0;
    qk_def::DoneValue(&v);
    if (!ok) return false;
  } else {
    time = vcore::GetTimeMS();
  }
  if (fileDescriptor.DateItem.Expression != nullptr) {
    TValue v{};
    EvaluateExpression(fileDescriptor.DateItem.Expression, qk_def::vtLongReal, v);
    const bool ok = v.Type == qk_def::vtLongReal;
    const auto d = ok ? std::int64_t(std::trunc(v.LongReal)) : 0;
    qk_def::DoneValue(&v);
    if (!ok) return false;
    date = qk_ardt::DMYtoDate(std::int32_t(d % 100), std::int32_t(d / 100 % 100), std::int32_t(d / 10000));
  } else {
    date = qk_ardt::Today();
  }
  return true;
}

bool CAlarm::DelayElapsed(std::int32_t startDate, DWORD start, std::int32_t date, DWORD now, double seconds) {
  // As a date and a time, so that a delay across midnight ends after its
  // length.
  const std::int64_t elapsed = (std::int64_t(date) - startDate) * kMillisecondsPerDay + std::int64_t(now) - start;
  return elapsed >= std::int64_t(std::trunc(seconds * 1000.0));
}

bool CAlarm::EvaluateDelay(qk_expr::TExprTreeRecord* expr, double& seconds) {
  TValue v{};
  EvaluateExpression(expr, qk_def::vtLongReal, v);
  const bool ok = v.Type == qk_def::vtLongReal;
  seconds = ok ? v.LongReal : 0;
  qk_def::DoneValue(&v);
  return ok;
}

void CAlarm::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  if (condition != nullptr) {
    TValue c{};
    EvaluateExpression(condition, qk_def::vtBoolean, c);
    const bool go = c.Type == qk_def::vtBoolean && c.Boolean != 0;
    qk_def::DoneValue(&c);
    if (!go) return;
  }
  if (recordCount > kRecordLimit) DeleteAlarms(activeCount > kRecordLimit, true, true, true);
  const DWORD before = activeCount;
  bool changed = false;
  DWORD now = 0;
  std::int32_t today = 0;
  if (!PassTime(now, today)) return;
  // A running delay: started now when it was not, elapsed or still running.
  const auto delay = [&](CAlarmItem* d, qk_expr::TExprTreeRecord* length, bool& stop) {
    if (!(d->state & dsDelay)) {
      d->delayStart = now;
      d->delayDate = today;
    }
    double seconds = 0;
    if (!EvaluateDelay(length, seconds)) {
      stop = true;
      return;
    }
    d->state |= dsDelay;
    if (DelayElapsed(d->delayDate, d->delayStart, today, now, seconds)) d->state &= ~dsDelay;
  };
  std::vector<DWORD> open;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* d = static_cast<CAlarmItem*>(e);
    TValue c{};
    const bool evaluated = d->EvaluateCondition(this, c);
    const bool on = c.Boolean != 0;
    qk_def::DoneValue(&c);
    if (!evaluated) continue;
    bool stop = false;
    if (on) {
      if (d->state & dsActive) {
        d->state &= ~dsDelay;
        continue;
      }
      if (d->actions.riseTime != nullptr) delay(d, d->actions.riseTime, stop);
      if (stop) return;
      if (d->state & dsDelay) continue;
      TAlarmRecord* r = AddRecord();
      if (r == nullptr) {
        // No record, no rise: the alarm rises at a later pass.
        RecordFailure(qk_vinst::lkMessage, _CannotAddRecord);
        continue;
      }
      changed = true;
      ++activeCount;
      d->state |= dsActive;
      FillStamp(r->rise, d, today, now);
      r->state = rsActive | rsNew;
      r->definition = d;
      ++d->openRecords;
      d->openIndex = recordCount - 1;
      CopyToLastRecord(*r);
      MessageText(true, r, kMessageHigh, lastMessage);
      const DWORD added = recordCount - 1;
      OutputAlarmEvent(r, evRise);
      // The event procedure may have removed records.
      if (added < recordCount && records[added].definition == d) lastRecord->listPosition = records[added].listPosition;
      continue;
    }
    if (!(d->state & dsActive)) {
      d->state &= ~dsDelay;
      continue;
    }
    TValue f{};
    const bool hasFinish = d->EvaluateFinishCondition(this, f);
    const bool finishing = !hasFinish || f.Boolean != 0;
    qk_def::DoneValue(&f);
    if (!finishing) continue;
    if (d->actions.finishTime != nullptr) delay(d, d->actions.finishTime, stop);
    if (stop) return;
    if (d->state & dsDelay) continue;
    changed = true;
    d->state = (d->state & ~dsActive) | dsFinished;
    OpenRecordsOf(d, open);
    for (DWORD i : open) {
      TAlarmRecord& r = records[i];
      r.state = (r.state & ~rsActive) | rsFinished;
      FillStamp(r.finish, d, today, now);
      OutputAlarmEvent(&r, evFinish);
    }
    d->openRecords = 0;
    if (activeCount > 0) --activeCount;
  }
  if (changed) {
    InvalidateRect(view::TRect{3 * buttonWidth, 0, Rect.w - 3 * buttonWidth, toolBarHeight});
    if (purgeRequested) {
      PurgeRecords();
    } else if (managerWindow != nullptr) {
      managerWindow->RefreshLists();
      managerWindow->ShowLastAlarm();
    }
  }
  if (listRefreshPending) RebuildAlarmList();
  if (activeCount != before) {
    WriteOutput();
    MultipleInstrumentsException(receivers, 0);
  }
}

void CAlarm::CountOpenRecords() {
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) static_cast<CAlarmItem*>(e)->openRecords = 0;
  for (DWORD i = 0; i < recordCount; ++i) {
    CAlarmItem* d = records[i].definition;
    if (d == nullptr || (records[i].state & rsFinished)) continue;
    ++d->openRecords;
    d->openIndex = i;
  }
}

void CAlarm::OpenRecordsOf(CAlarmItem* d, std::vector<DWORD>& indexes) {
  indexes.clear();
  if (d->openRecords == 0) return;
  const auto open = [&](DWORD i) { return records[i].definition == d && !(records[i].state & rsFinished); };
  // The one open record where it was added; otherwise from the newest
  // back, until all of them are found.
  if (d->openRecords == 1 && d->openIndex < recordCount && open(d->openIndex)) {
    indexes.push_back(d->openIndex);
    return;
  }
  for (DWORD i = recordCount; i > 0 && indexes.size() < d->openRecords; --i)
    if (open(i - 1)) indexes.push_back(i - 1);
  std::reverse(indexes.begin(), indexes.end());
}

// --- Confirmation and deletion -------------------------------------------------------------

void CAlarm::StampConfirmation(TAlarmRecord& record, DWORD time, std::int32_t date) {
  record.state |= rsConfirmed;
  if (record.definition != nullptr) {
    record.definition->state |= dsConfirmed;
    FillStamp(record.confirm, record.definition, date, time);
  }
}

TAlarmRecord* CAlarm::FindRecordAtPosition(DWORD line) {
  for (DWORD i = 0; i < recordCount; ++i)
    if (records[i].listPosition == line) return &records[i];
  return nullptr;
}

void CAlarm::ConfirmAlarms(DWORD mode, DWORD textHigh, const char* text, DWORD time, std::int32_t date) {
  if (mode != cmSynchronize || time == kNoTime) time = vcore::GetTimeMS();
  if (mode != cmSynchronize || date == kNoDate) date = qk_ardt::Today();
  listRefreshPending = 0;
  const std::string wanted = text != nullptr ? Text(text, textHigh) : "";
  const auto shown = [&](const TAlarmRecord& r) {
    return !(r.state & rsConfirmed) &&
           (((r.state & rsActive) && (listFilter & lfActive)) || ((r.state & rsFinished) && (listFilter & lfInactive)));
  };
  const auto confirm = [&](TAlarmRecord& r) {
    StampConfirmation(r, time, date);
    OutputAlarmEvent(&r, evConfirmation);
  };
  if (mode == cmSelected) {
    TAlarmRecord* r = SelectedListRecord();
    if (r != nullptr && !(r->state & rsConfirmed)) confirm(*r);
  }
  // The output routine runs application procedures, which may delete
  // records: the walk goes by index and reads the count again each time,
  // holding no record across the call.
  for (DWORD i = 0; mode != cmSelected && i < recordCount; ++i) {
    TAlarmRecord& r = records[i];
    const CAlarmItem* d = r.definition;
    switch (mode) {
      case cmAll:
        if (shown(r)) confirm(r);
        break;
      case cmGroup:
        if (!wanted.empty() && d != nullptr && wanted == d->group && shown(r)) confirm(r);
        break;
      default:
        if (!wanted.empty() && d != nullptr && wanted == d->alarmId && !(r.state & rsConfirmed)) confirm(r);
        break;
    }
  }
  if (purgeRequested) PurgeRecords();
  else if (listRefreshPending) RebuildAlarmList();
}

void CAlarm::DeleteAlarms(bool active, bool activeConfirmed, bool inactive, bool inactiveConfirmed) {
  const DWORD before = activeCount;
  if (active && activeConfirmed && inactive && inactiveConfirmed) {
    DisposeRecords();
    activeCount = 0;
  } else {
    DWORD activeGone = 0;
    const bool removed = RemoveRecords([&](const TAlarmRecord& r) {
      const bool confirmed = (r.state & rsConfirmed) != 0;
      const bool on = (r.state & rsActive) != 0, finished = (r.state & rsFinished) != 0;
      const bool match = (active && on && !confirmed) || (activeConfirmed && on && confirmed) ||
                         (inactive && finished && !confirmed) || (inactiveConfirmed && finished && confirmed);
      if (match && on) ++activeGone;
      return match;
    });
    if (removed) activeCount -= std::min(activeCount, activeGone);
    else RecordFailure(qk_vinst::lkError, _CannotRemoveRecord);
  }
  CountOpenRecords();
  if (activeCount != before) {
    WriteOutput();
    MultipleInstrumentsException(receivers, 0);
    if (content & ctToolBar) InvalidateView();
  }
  RebuildAlarmList();
  if (managerWindow != nullptr) managerWindow->ResetLists();
}

// --- Purge and the backup file ---------------------------------------------------------------

bool CAlarm::IsRecordDisposable(const TAlarmRecord& record) {
  if (record.state & rsActive) return false;
  if (record.definition == nullptr || record.definition->priority == 0) return true;
  return (record.state & rsConfirmed) != 0;
}

void CAlarm::RecordFailure(DWORD kind, const char* what) {
  std::string m = std::string(vi_store::kwALARM) + " " + Name.Text + " (" + what + ")";
  if (m.size() > kRecordFailureHigh) m.resize(kRecordFailureHigh);
  AddLogMessage(kind, false, TextHigh(m.c_str()), m.c_str());
}

void CAlarm::PurgeRecords() {
  if (!purgeRequested) return;
  if (!RemoveRecords(IsRecordDisposable)) RecordFailure(qk_vinst::lkError, _CannotRemoveRecord);
  CountOpenRecords();
  purgeRequested = 0;
  RebuildAlarmList();
  if (managerWindow != nullptr) managerWindow->ResetLists();
}

void CAlarm::BackupFileName(DWORD high, char* name) {
  const qk_odbc::CFileDescriptor& f = fileDescriptor;
  std::string prefix = Text(f.FileName, qk_odbc::kPathHigh);
  if (f.FileType == qk_odbc::ftPermanent) {
    std::replace(prefix.begin(), prefix.end(), '?', '_');
    std::replace(prefix.begin(), prefix.end(), '@', '#');
  } else if (f.NameType == qk_odbc::ntOldCode) {
    prefix = prefix.substr(0, 1);
  } else if (f.NameType == qk_odbc::ntNewCode) {
    prefix = prefix.substr(0, 3);
  }
  if (prefix.empty()) prefix = Text(Name.Text, sizeof Name.Text - 1).substr(0, 8);
  rtbase::StrAssign(high, name, TextHigh(prefix.c_str()), prefix.c_str());
  if (PRed != nullptr) PRed->AddExt(high, name, TextHigh(kBackupExtension), kBackupExtension);
  else rtbase::PathAddExt(high, name, TextHigh(kBackupExtension), kBackupExtension);
}

std::vector<TAlarmDefinitionPrint> CAlarm::DefinitionPrints() {
  std::vector<TAlarmDefinitionPrint> prints;
  const auto rebuilt = [&](qk_expr::TExprTreeRecord* tree) {
    char text[qk_vinst::kRemTextHigh * 4 + 1] = "";
    if (tree != nullptr) RebuildExpression(tree, sizeof text - 1, text);
    return std::string(text);
  };
  const auto element = [&](const qk_expr::TDELongHandle& ref) {
    char text[kElementNameHigh + 1] = "";
    GetDataElementName(ref, kElementNameHigh, text);
    return std::string(text);
  };
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) {
    auto* d = static_cast<CAlarmItem*>(e);
    TAlarmDefinitionPrint p;
    p.Text = Text(d->text, kTextHigh);
    p.Priority = std::int32_t(d->priority);
    p.Condition = rebuilt(d->condition);
    p.Value = rebuilt(d->valueExpression);
    p.RiseAction = d->actions.riseAction;
    p.RiseOutput = element(d->riseOutput);
    p.FinishAction = d->actions.finishAction;
    p.FinishOutput = element(d->finishOutput);
    p.ConfirmAction = d->actions.confirmAction;
    p.ConfirmOutput = element(d->confirmOutput);
    p.State = d->state;
    prints.push_back(std::move(p));
  }
  return prints;
}

void CAlarm::SaveAlarmBackup() {
  if (!CompiledForRun() || disableBackup) return;
  purgeRequested = 1;
  PurgeRecords();
  if (recordCount == 0) return;
  char name[qk_odbc::kPathHigh + 1] = "";
  BackupFileName(qk_odbc::kPathHigh, name);
  const DWORD n = TextHigh(name);
  const rtbase::HFILE file = PRed != nullptr ? PRed->Create(n, name, kShareRead) : rtbase::RedCreate(n, name, kShareRead);
  if (file == rtbase::INVALID_FILE) return;
  std::vector<DWORD> numbers;
  for (DWORD i = 0; i < recordCount; ++i) {
    DWORD k = 1, found = 0;
    for (vlist::CListElem* e = items.first; e != nullptr && found == 0; e = e->next, ++k)
      if (e == records[i].definition) found = k;
    numbers.push_back(found);
  }
  const std::string bytes = WriteAlarmBackup(DefinitionPrints(), activeCount, *this, numbers);
  rtbase::FileWrite(file, DWORD(bytes.size() - 1), bytes.data(), DWORD(bytes.size()));
  rtbase::FileClose(file);
}

void CAlarm::LoadAlarmBackup() {
  if (!CompiledForRun()) return;
  char name[qk_odbc::kPathHigh + 1] = "";
  BackupFileName(qk_odbc::kPathHigh, name);
  const DWORD n = TextHigh(name);
  const auto remove = [&] {
    if (PRed != nullptr) PRed->DeleteLocated(n, name);
    else rtbase::RedDelete(n, name);
  };
  if (disableBackup || items.IsEmpty()) {
    remove();
    return;
  }
  const rtbase::HFILE file =
      PRed != nullptr ? PRed->OpenReadLocated(n, name, kShareRead) : rtbase::RedOpenRead(n, name, kShareRead);
  if (file == rtbase::INVALID_FILE) return;
  const DWORD size = rtbase::FileSize(file);
  std::string bytes;
  if (size != rtbase::kFileSizeFailed && size <= kMaxBackupFile) {
    bytes.resize(size);
    if (size > 0 && rtbase::FileRead(file, size - 1, bytes.data(), size) != size) bytes.clear();
  }
  rtbase::FileClose(file);
  std::vector<TAlarmDefinitionPrint> prints = DefinitionPrints();
  TStampFormats formats{Text(fileDescriptor.DateItem.Format, qk_odbc::kFormatHigh),
                        Text(fileDescriptor.TimeItem.Format, qk_odbc::kFormatHigh)};
  std::vector<DWORD> states, numbers;
  DWORD active = 0;
  CAlarmBackupReader reader(bytes);
  const bool ok = reader.Read(prints, formats, states, active, *this, numbers);
  std::vector<CAlarmItem*> definitions;
  for (vlist::CListElem* e = items.first; e != nullptr; e = e->next) definitions.push_back(static_cast<CAlarmItem*>(e));
  for (std::size_t i = 0; i < states.size() && i < definitions.size(); ++i) definitions[i]->state = states[i];
  if (ok) {
    for (DWORD i = 0; i < recordCount && i < numbers.size(); ++i) records[i].definition = definitions[numbers[i] - 1];
    activeCount = active;
  } else {
    DisposeRecords();
    activeCount = 0;
  }
  remove();
  CountOpenRecords();
  RebuildAlarmList();
}

}  // namespace vi_alarm
