// Redundancy and alarms of local sections: switching a synchronised
// section between active and passive, what the active copy logs of its
// passive copy, alarm events forwarded to the clients that take alarms,
// and the alarm confirmations clients send.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_core/core.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/section.h"
#include "qk_ipc/sync.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk_main/project_manager.h"
#include "qk_main/remote_section.h"
#include "qk_main/work_queues.h"
#include "qk_net/adpdata.h"
#include "qk_sys/scheduler.h"
#include "rtbase/timing.h"
#include "views/vdate.h"
#include "w32/message.h"

namespace qk_main {

namespace {

// An active section outlasts a silence of its service this many times as
// long as the service forgives the section's own.
constexpr DWORD kServiceSilenceFactor = 2;

// Whether the data section is a synchronised one.
bool IsSynchronised(const qk_expr::CDataElementSection* s) { return s != nullptr && (s->Scope & afSynchronizedSection); }

// The lines of the active copy's log when its passive copy stops taking
// the values and when it takes them again; the section's name and the
// passive copy's computer follow.
const char* const kPassiveCopyLost = "Pasivní kopie synchronizované sekce přestala přebírat data: "_cz;
const char* const kPassiveCopyBack = "Pasivní kopie synchronizované sekce opět přebírá data: "_cz;
const char* const kPassiveCopyClient = ", klient "_cz;
// The line of a copy that turns passive from active with writes it
// confirmed while no passive copy took its values: the section, the count
// and the time of the first of them follow.
const char* const kAloneWrites = "Synchronizovaná sekce přešla do pasivního režimu se zápisy potvrzenými jen touto kopií: "_cz;
const char* const kAloneWritesCount = ", počet zápisů: "_cz;
const char* const kAloneWritesSince = ", od "_cz;
// The longest name of the passive copy's computer in those lines
// (characters).
constexpr DWORD kClientNameHigh = 127;
// The longest date or time text, and the year std::tm counts from.
constexpr DWORD kTimeTextHigh = 63;
constexpr int kTmYearBase = 1900;

// Whether the stub is the passive copy of a pair: a server-driven client
// of a synchronised section.
bool IsPassiveCopy(const CClientDataStub* stub) {
  return stub != nullptr && (stub->state.load() & coServerDriven) != 0;
}

// Logs the line of the passive copy, the section (module and name) and
// the copy named by its computer (a passive copy logs in as nobody: its
// user name would tell nothing).
void LogPassiveCopy(const char* text, CLocalSection& section, CClientDataStub* stub) {
  std::string line = text;
  char name[kRuntimeNameHigh + 1] = {};
  section.GetLongId(kRuntimeNameHigh, name);
  line += name;
  char client[kClientNameHigh + 1] = {};
  stub->GetDisplayPeer(kClientNameHigh, client);
  line += kPassiveCopyClient;
  line += client;
  if (line.size() > kLogTextHigh) line.resize(kLogTextHigh);
  AddLogMessage(1, static_cast<DWORD>(line.size()), line.c_str());
}

// The framework's date and time texts of a time_t, in local time.
std::string LocalTimeText(std::int64_t when) {
  const std::time_t t = static_cast<std::time_t>(when);
  std::tm local{};
  localtime_r(&t, &local);
  char date[kTimeTextHigh + 1] = {}, time[kTimeTextHigh + 1] = {};
  vdate::DMYtoDateString(local.tm_mday, local.tm_mon + 1, local.tm_year + kTmYearBase, kTimeTextHigh, date);
  vdate::HMStoTimeString(local.tm_hour, local.tm_min, local.tm_sec, kTimeTextHigh, time);
  return std::string(date) + " " + time;
}

// Logs the writes the section confirmed alone, once it gives the active
// role up.
void LogAloneWrites(CLocalSection& section, DWORD count, std::int64_t since) {
  std::string line = kAloneWrites;
  char name[kRuntimeNameHigh + 1] = {};
  section.GetLongId(kRuntimeNameHigh, name);
  line += name;
  line += kAloneWritesCount + std::to_string(count) + kAloneWritesSince + LocalTimeText(since);
  if (line.size() > kLogTextHigh) line.resize(kLogTextHigh);
  AddLogMessage(1, static_cast<DWORD>(line.size()), line.c_str());
}

// Runs the section's state-change procedure with the previous and the new
// state, when the application has one.
void ReportStateChange(qk_expr::CDataElementSection* s, const char* previous, const char* now) {
  if (s == nullptr) return;
  const DWORD id = s->EventMethodIds[qk_expr::seSynchronizeStateChange];
  if (id == qk_expr::kNoHandle) return;
  qk_def::TValue args[2] = {};
  qk_def::SetValueString(&args[0], static_cast<DWORD>(std::strlen(previous)), previous);
  qk_def::SetValueString(&args[1], static_cast<DWORD>(std::strlen(now)), now);
  // The section's argument values take the two strings over.
  for (int i = 0; i < 2; ++i) {
    qk_def::DoneValue(&s->Arguments[i]);
    s->Arguments[i] = args[i];
  }
  qk_def::TValue result{};
  s->Invoke(id, nullptr, result);
  qk_def::DoneValue(&result);
}

}  // namespace

// --- Run and stop of synchronised sections -------------------------------------------------------
DWORD CLocalSection::Run() {
  if (IsSynchronised(PSection) && Manager != nullptr)
    Manager->NotifyEvent(seSyncRun, 0, reinterpret_cast<std::uintptr_t>(PSection), 0);
  return 0;
}

DWORD CLocalSection::Stop(bool afterError) {
  if (IsSynchronised(PSection) && Manager != nullptr)
    Manager->NotifyEvent(seSyncStop, 0, reinterpret_cast<std::uintptr_t>(PSection), 0);
  return CLocalElement::Stop(afterError);
}

// --- Switches ---------------------------------------------------------------------------------------
void CLocalSection::SyncSetActive() {
  const auto section = reinterpret_cast<std::uintptr_t>(PSection);
  if (SyncFlags & syncActive) {
    if (Manager != nullptr) Manager->NotifyEvent(seSyncActive, 0, section, 0);
    return;
  }
  const bool wasPassive = (SyncFlags & syncPassive) != 0;
  SyncFlags = (SyncFlags & ~(syncPassive | syncPassiveMark)) | syncActive;
  Passive = false;
  // Active for as long as the service hears the section: a standstill
  // beyond what it forgives ends the role before the next step. And for as
  // long as the service asks: one silent twice that long may be hanging
  // beside a peer that took over.
  const DWORD forgiven = qk_srv::KeepAliveFailureMs(qk_srv::ReadSyncSettings([](const std::string&) {}));
  Stall.Start(forgiven);
  ServiceAsked.store(rtbase::TickCount());
  ServiceSilenceLimitMs.store(forgiven == qk_srv::kSwitchedOff ? qk_srv::kSwitchedOff
                                                               : kServiceSilenceFactor * forgiven);
  // The data no longer comes from the peer: its connection is closed, and
  // the pending reads and writes of the elements end with it.
  if (Remote != nullptr) Remote->clClose();
  // The elements' values are their own again.
  auto* remote = dynamic_cast<CRemoteSection*>(Remote);
  if (PSection != nullptr) {
    PSection->SwitchDataFlow(false, true, false);
    for (DWORD i = 0, n = PSection->NumberOfElements(); i < n; ++i)
      if (qk_expr::CDataElement* e = ElementAt(i)) {
        e->SwitchDataFlow(false, true, false);
        if (remote != nullptr) remote->TakeBackValueSource(e);
      }
  }
  // The elements' timing starts again from now on the module's kernel,
  // once the kernel runs: until then its start, on the kernel's timing
  // thread, times every element of the section (a copy made active as the
  // run starts would otherwise time them beside that thread).
  qk_sys::CScheduler* scheduler = PCompiler != nullptr ? PCompiler->PScheduler : nullptr;
  qk_core::CCore* core = PCompiler != nullptr ? PCompiler->PCore : nullptr;
  const bool running = core != nullptr && (core->Flags.load() & qk_core::cfRunning) != 0;
  if (scheduler != nullptr && running && PSection != nullptr) {
    scheduler->CoreTiming.Core = core;
    scheduler->InitializeElementsTiming(&scheduler->CoreTiming, PSection, false, true);
  }
  PassiveCopyMissing.store(false);
  AloneWrites.store(0);
  AloneSince.store(0);
  ActiveRole.store(true);
  if (Manager != nullptr) Manager->NotifyEvent(seSyncActive, 0, section, 0);
  ReportStateChange(PSection, wasPassive ? kSyncStatePassive : kSyncStateStarting, kSyncStateActive);
}

void CLocalSection::SyncSetPassive(DWORD reason) {
  const auto section = reinterpret_cast<std::uintptr_t>(PSection);
  if (SyncFlags & syncPassive) {
    if (Manager != nullptr) Manager->NotifyEvent(seSyncPassive, 0, section, 0);
    return;
  }
  const bool wasActive = (SyncFlags & syncActive) != 0;
  // No write is applied from here on, before the watch that tells a stall
  // ends.
  ActiveRole.store(false);
  SyncFlags &= ~syncActive;
  Stall.Stop();
  // What it confirmed alone: the copy it takes the values from now, if one
  // served meanwhile, overwrites it.
  if (const DWORD alone = AloneWrites.exchange(0); wasActive && alone != 0)
    LogAloneWrites(*this, alone, AloneSince.load());
  AloneSince.store(0);
  CloseAllClients(qk_err::ecCloseDuringSetPassive);
  // The module's clients are the copy's too: their calls go to the active
  // copy (the module refuses them from here on, as the section does).
  CloseModuleClients();
  SyncFlags |= syncPassive | syncPassiveMark;
  Passive = true;
  PassiveReason = reason;
  // The data come from the active peer, and what the application writes
  // goes to it: the section's remote section carries the elements' values.
  auto* remote = dynamic_cast<CRemoteSection*>(Remote);
  if (PSection != nullptr) {
    PSection->SwitchDataFlow(true, false, true);
    for (DWORD i = 0, n = PSection->NumberOfElements(); i < n; ++i)
      if (qk_expr::CDataElement* e = ElementAt(i)) {
        e->SwitchDataFlow(true, false, true);
        if (remote != nullptr) remote->GiveValueSource(e);
      }
  }
  if (Remote != nullptr) Remote->ProceedWithOpening(kPassiveOpeningState, 0, 0, 0);
  if (Manager != nullptr) Manager->NotifyEvent(seSyncPassive, 0, section, 0);
  ReportStateChange(PSection, wasActive ? kSyncStateActive : kSyncStateStarting, kSyncStatePassive);
}

void CLocalSection::CloseModuleClients() {
  auto* module = dynamic_cast<CLocalModule*>(OwnerModule);
  if (ModulePair == nullptr || module == nullptr || ActiveRole.load()) return;
  CWorkQueues* queues = Manager != nullptr ? Manager->GetWorkQueues() : nullptr;
  if (queues == nullptr || queues->OnGuiThread()) {
    module->CloseAllClients(qk_err::ecCloseDuringSetPassive);
    return;
  }
  // The kernel's thread turned the section passive (a stall): a call may
  // be running on the GUI thread for one of these clients.
  if (const w32::HWND window = Manager->ElementWindow())
    w32::PostMessageW(window, kMsgCloseStandbyModuleClients, 0, reinterpret_cast<qk::LPARAM>(PSection));
}

void CLocalSection::SyncForsake(DWORD code) {
  if (Manager != nullptr) Manager->NotifyEvent(seSyncForsake, code, reinterpret_cast<std::uintptr_t>(PSection), 0);
}

void CLocalSection::ServiceAskedAlive() { ServiceAsked.store(rtbase::TickCount()); }

DWORD CLocalSection::WriteRefusal() const {
  if (!IsSynchronised(PSection)) return 0;
  if (!ActiveRole.load()) return qk_err::ecUnableToConnectPassiveSynchronizedSection;
  const DWORD limit = ServiceSilenceLimitMs.load();
  const bool serviceSilent = limit != qk_srv::kSwitchedOff && rtbase::TickCount() - ServiceAsked.load() > limit;
  return Stall.Stalled() || serviceSilent ? qk_err::ecPassiveSetDueToKeepAliveFailure : 0;
}

void CLocalSection::PassiveCopyLost(CClientDataStub* stub) {
  if (!IsSynchronised(PSection) || !ActiveRole.load() || !IsPassiveCopy(stub)) return;
  if (stub != PassiveCopyStub.load()) return;
  if (PassiveCopyMissing.exchange(true)) return;
  LogPassiveCopy(kPassiveCopyLost, *this, stub);
}

void CLocalSection::PassiveCopyConnected(CClientDataStub* stub) {
  if (!IsSynchronised(PSection) || !IsPassiveCopy(stub)) return;
  PassiveCopyStub.store(stub);
  PassiveCopyBack(stub);
}

void CLocalSection::PassiveCopyBack(CClientDataStub* stub) {
  if (!IsSynchronised(PSection) || !IsPassiveCopy(stub) || stub != PassiveCopyStub.load()) return;
  // The passive copy takes every value now: none is this copy's alone.
  AloneWrites.store(0);
  AloneSince.store(0);
  if (!PassiveCopyMissing.exchange(false)) return;
  if (ActiveRole.load()) LogPassiveCopy(kPassiveCopyBack, *this, stub);
}

void CLocalSection::WritesConfirmed(DWORD count) {
  if (count == 0 || !IsSynchronised(PSection) || !ActiveRole.load()) return;
  if (!PassiveCopyMissing.load())
    for (DWORD i = 0; i < Clients.count; ++i) {
      auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
      if (IsPassiveCopy(c) && (c->state.load() & qk_clnt::asConnected) != 0) return;
    }
  std::int64_t none = 0;
  AloneSince.compare_exchange_strong(none, static_cast<std::int64_t>(std::time(nullptr)));
  AloneWrites.fetch_add(count);
}

void CLocalSection::CheckActivityAfterStall() {
  if ((SyncFlags & syncActive) == 0 || WriteRefusal() == 0) return;
  // Passive at once, so that no step runs as active beside the peer; the
  // service, told the role is given up, then decides who serves.
  SyncSetPassive(qk_err::ecPassiveSetDueToKeepAliveFailure);
  SyncForsake(qk_err::ecPassiveSetDueToKeepAliveFailure);
}

// --- Alarm confirmations of clients ---------------------------------------------------------------
namespace {

DWORD QueueAlarmRecord(CLocalSection* self, CClientDataStub* stub, CAlarmNotification* n) {
  CWorkQueues* q = self->Manager != nullptr ? self->Manager->GetWorkQueues() : nullptr;
  if (q == nullptr || !self->LookupClient(stub)) {
    delete n;
    return qk_err::ecUnknownClient;
  }
  n->Compiler = self->GetCompiler();
  n->Stub = stub;
  n->Kind = kAlarmConfirmNotification;
  q->RegisterAlarmNotification(n);
  return 0;
}

}  // namespace

DWORD CLocalSection::clAlarmStartConfirmation(CClientDataStub* stub, DWORD) {
  auto* n = new CAlarmNotification();
  n->Start = true;
  return QueueAlarmRecord(this, stub, n);
}

DWORD CLocalSection::clAlarmConfirm(CClientDataStub* stub, DWORD, qk_clnt::CUTCStream* stamps) {
  if (stamps == nullptr || (stamps->Kind() & qk_clnt::skUTC) != qk_clnt::skUTC ||
      stamps->Length() < qk_clnt::kStreamHeader)
    return qk_err::ecGenericCompileError;
  auto* n = new CAlarmNotification();
  n->Section = PSection;
  n->Data.assign(stamps->Bytes(), stamps->Bytes() + stamps->Length());
  return QueueAlarmRecord(this, stub, n);
}

DWORD CLocalSection::clAlarmConfirmed(CClientDataStub* stub, DWORD) {
  auto* n = new CAlarmNotification();
  n->End = true;
  return QueueAlarmRecord(this, stub, n);
}

// --- Alarm events to clients --------------------------------------------------------------------------
void CLocalSection::cbAlarmStartNotification() {
  CGuard guard(this, true);
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
    if (c != nullptr && (c->state.load() & coAlarms) && c->Alarms != nullptr) c->Alarms->StartStoring(0);
  }
}

void CLocalSection::cbAlarmNotified() {
  CGuard guard(this, true);
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
    if (c != nullptr && (c->state.load() & coAlarms) && c->Alarms != nullptr) c->Alarms->Stop(0);
  }
}

DWORD CLocalSection::cbAlarmNotify(qk_expr::CDataElement* element, const qk_expr::TAlarmEventNotify* notify) {
  if (element == nullptr || notify == nullptr || notify->Count == 0) return 0;
  DWORD index = 0;
  if (PSection == nullptr || !PSection->GetIndexOfElement(element, index)) return 0;
  const DWORD count = notify->Count < qk_expr::kAlarmEventNotifyMax ? notify->Count : qk_expr::kAlarmEventNotifyMax;
  CGuard guard(this, true);
  std::vector<CClientDataStub*> alarmClients;
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
    if (c != nullptr && (c->state.load() & coAlarms)) alarmClients.push_back(c);
  }
  // 1. An event that forces the element's new state out marks it.
  for (CClientDataStub* c : alarmClients)
    for (DWORD e = 0; e < count; ++e)
      if (notify->Events[e].Event == kForcingAlarmEvent) {
        c->SecondElements.Incl(index);
        c->state.fetch_or(csForcedUpdate);
      }
  // 2. Those with a forced update get it now.
  for (CClientDataStub* c : alarmClients)
    if (c->state.load() & csForcedUpdate) UpdateClients(false, c, 0, kUpdateOfElements);
  // 3. The events, to the clients that connected the element.
  for (CClientDataStub* c : alarmClients) {
    DWORD clientIndex = 0;
    if (c->Alarms == nullptr || !c->ElementToClientIndex(index, clientIndex)) continue;
    for (DWORD e = 0; e < count; ++e) {
      const qk_expr::TAlarmEventRecord& r = notify->Events[e];
      std::uint8_t packed = 0;
      qk_expr::PackAlarmEventNotify(r.Event, r.Limit, &packed);
      const DWORD code = c->Alarms->AddNotification(packed, r.EventTime, clientIndex, r.SetOffTime.Sequence, r.Limit);
      if (code != 0) return code;
    }
  }
  return 0;
}

void CLocalSection::PrepareForcedUpdateOfAlarmedExpression(qk_expr::CDataElement* element) {
  DWORD index = 0;
  if (element == nullptr || PSection == nullptr || !PSection->GetIndexOfElement(element, index)) return;
  CGuard guard(this, true);
  for (DWORD i = 0; i < Clients.count; ++i) {
    auto* c = dynamic_cast<CClientDataStub*>(reinterpret_cast<CLogInADPHandler*>(Clients.items[i]));
    if (c == nullptr || (c->state.load() & coAlarms) == 0 || !c->ClientElements.In(index)) continue;
    c->SecondElements.Incl(index);
    c->state.fetch_or(csForcedUpdate);
  }
}

}  // namespace qk_main
