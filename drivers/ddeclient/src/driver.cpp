// The DDE client driver's core: the driver object's life (Init, Done), the
// connection's states, the pump that schedules the DDE requests on the
// client thread (advise registration, execute, reads and pokes from the
// cursor with the block plan, retries and reconnection) and the handling of
// their completions. The driver's DDE client forwards its names, the pump,
// the completions and the advised data to the driver.
#include <cstring>
#include <string>

#include "ddeclient/driver.h"
#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/view.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/process.h"
#include "w32/thread.h"

namespace ddeclient {

namespace {

const char* OutsideApplicationText() {
  return "Ovladač nelze spustit mimo aplikaci. Ke konfiguraci ovladače použijte konfigurační program."_cz;
}
const char* CannotInitText() { return "Nelze inicializovat službu DDE client ovladače."_cz; }
const char* AdviseChannelText() { return "Nelze registrovat změnu stavu (chyba serveru) - kanál "_cz; }
const char* AdviseBlockText() { return "Nelze registrovat změnu stavu (chyba serveru) - blok "_cz; }

constexpr const char* kStateNames[kStateCount] = {
    "Not ready", "Connecting", "Advise in progress", "Ready", "Unadvise in progress", "Disconnecting",
    "Disconnected", "Idle before reconnecting", "Idle before reconnecting", "Disabled"};

// How long the client thread waits before it offers a refused exception
// again (the kernel refuses while the application is not running).
constexpr DWORD kExceptionRetryMs = 1;

bool Settled(DWORD state) { return state == dsNotReady || state == dsDisconnected || state == dsDisabled; }

}  // namespace

const char* StateName(DWORD state) { return state < kStateCount ? kStateNames[state] : ""; }

const char* DriverInfo() { return "Ovladač DDE Client"_cz; }

bool VersionAccepted(DWORD coreMinor, DWORD coreRelease, DWORD interfaceMajor, DWORD interfaceMinor) {
  return coreMinor == kCoreMinor && coreRelease >= kCoreReleaseMin && interfaceMajor == kInterfaceMajor &&
         interfaceMinor >= kInterfaceMinorMin;
}

// --- The driver's client -------------------------------------------------------------------

namespace {

BOOL CopyName(const std::string& text, DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, DWORD(text.size()), text.c_str());
  return 1;
}

}  // namespace

BOOL CDriverDDEClient::GetDDEServiceName(DWORD high, char* buffer) {
  return Driver != nullptr ? CopyName(Driver->Settings.Name, high, buffer) : 0;
}
BOOL CDriverDDEClient::GetDDEClientName(DWORD high, char* buffer) {
  return Driver != nullptr ? CopyName(std::string(Driver->DriverName) + kClientSuffix, high, buffer) : 0;
}
BOOL CDriverDDEClient::GetDDEInitiateTopic(DWORD high, char* buffer) {
  return Driver != nullptr ? CopyName(Driver->Settings.Topic, high, buffer) : 0;
}
void CDriverDDEClient::ClientError(DWORD) {}
void CDriverDDEClient::ClientAction() {
  if (Driver != nullptr) Driver->Pump();
}
void CDriverDDEClient::RequestCompleted(DWORD identifier, DWORD, const char*, const void* data, DWORD length,
                                        WORD format, DWORD code, DWORD timeMs) {
  if (Driver != nullptr) Driver->Completed(identifier, data, length, format, code, timeMs);
}
BOOL CDriverDDEClient::DataAdvised(DWORD nameHigh, const char* name, const void* data, DWORD length, WORD format,
                                   DWORD timeMs) {
  return Driver != nullptr ? Driver->DataAdvised(nameHigh, name, data, length, format, timeMs) : 0;
}
BOOL CDriverDDEClient::InitClient(CDDEDriver* driver, DWORD capacity) {
  Driver = driver;
  return ddelink::CDDEClient::InitClient(capacity);
}

// --- Life -------------------------------------------------------------------------------------

CDDEDriver::CDDEDriver() {
  TextBuffer = new char[kTextBufferSize];
  TextBufferSize = kTextBufferSize;
  rtbase::StrAssign(kNameHigh, StatusText, DWORD(std::strlen(StateName(dsNotReady))), StateName(dsNotReady));
}

CDDEDriver::~CDDEDriver() {
  FreeModel();
  delete[] TextBuffer;
}

BOOL CDDEDriver::Init(DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD accessLevel,
                      BOOL inApplication, const char* name, DWORD context, qk_drv::TDriverCallback callback,
                      qk_comp::CCompiler* application) {
  const auto fail = [&](const char* text) {
    if (message != nullptr) rtbase::StrAssign(messageHigh, message, DWORD(std::strlen(text)), text);
    return BOOL(0);
  };
  // 1. Outside an application: the configuration program, if it is there.
  if (!inApplication) {
    const std::string setup = vcore::RunPath() + "/" + kSetupProgram;
    w32::PROCESS_INFORMATION info{};
    if (w32::CreateProcessArgv({setup}, nullptr, nullptr, nullptr, &info)) {
      w32::CloseHandle(info.hProcess);
      w32::CloseHandle(info.hThread);
    }
    return fail(OutsideApplicationText());
  }
  // 2. The kernel's side.
  Context = context;
  Callback = callback;
  AccessLevel = accessLevel;
  Application = application;
  DriverName[0] = 0;
  if (name != nullptr) rtbase::StrAssign(kNameHigh, DriverName, DWORD(std::strlen(name)), name);
  // 3. The window and the client.
  if (!Closing) BuildWindow();
  if (Client == nullptr) Client = new CDriverDDEClient;
  ApplicationDir.clear();
  if (Application != nullptr) {
    char source[kPathHigh + 1] = {}, dir[kPathHigh + 1] = {}, file[kPathHigh + 1] = {};
    Application->GetFilePath(kPathHigh, source);
    rtbase::PathSplitName(kPathHigh, source, kPathHigh, dir, kPathHigh, file);
    ApplicationDir = dir;
  }
  // 4. The parameter file, through the application's redirection.
  ParameterFile[0] = 0;
  if (file != nullptr) rtbase::StrAssign(kPathHigh, ParameterFile, fileHigh, file);
  if (Application != nullptr) {
    char full[kPathHigh + 1] = {};
    if (Application->Redirection.GetFullPath(kPathHigh, ParameterFile, kPathHigh, full))
      rtbase::StrAssign(kPathHigh, ParameterFile, kPathHigh, full);
  }
  // 5. The parameters.
  if (!ReadParameters(messageHigh, message)) return 0;
  // 6. The separator's length; the queue bar counts the request slots.
  Settings.DataSepLength = DataSepLength(Settings.DataSep);
  if (QueueBar != nullptr) QueueBar->SetMax(Settings.RequestLimit);
  // 7. Channels without an item.
  for (DWORD i = 0; i < ChannelCount; ++i) {
    const TChannel& c = Channels[i];
    if (!c.IsBlockRecord() && !c.HasItem() && !(c.Definition & dfItemKeyword))
      LogText(std::string(NoItemText()) + std::to_string(c.Number));
  }
  // 8. The client.
  Client->SetDefaultConnectAttempts(Settings.ConnectAttempts);
  Client->SetDefaultConnectTimeout(Settings.ConnectTimeout);
  Client->SetDefaultOprTimeout(Settings.OperationTimeout);
  if (!Client->InitClient(this, Settings.RequestLimit)) return fail(CannotInitText());
  // 9. Ready to run.
  Flags |= dflInitialised;
  if (Settings.RunService) Client->Flags &= ~ddelink::cfNoServiceStart;
  else Client->Flags |= ddelink::cfNoServiceStart;
  // 10.
  Connect();
  return 1;
}

void CDDEDriver::Done() {
  if (closed_) return;
  closed_ = true;
  // The monitor first: it reads the records freed below.
  ReleaseMonitor(!(Flags & dflMonitorRelease));
  if (Instance != 0) Instances().Release(Instance);
  Instance = 0;
  Closing = 1;
  if (!Settled(State)) Disconnect();
  // The client thread brings the state to a settled one; it gets the
  // connect time-out and a margin, and is closed anyway after that.
  const DWORD started = vcore::GetTimeMS();
  const DWORD bound = Settings.ConnectTimeout + kDoneMarginMs;
  while (Client != nullptr && !Settled(State) && ddelink::CDDEClient::Elapsed(started, vcore::GetTimeMS()) < bound) {
    Disconnect();
    w32::MSG msg{};
    while (view::PeekMessageA(&msg, nullptr, kDriverMessage, kDriverMessage, w32::PM_REMOVE)) {
    }
    w32::Sleep(kDonePollMs);
  }
  if (Client != nullptr) {
    Client->Done();
    delete Client;
    Client = nullptr;
  }
  State = dsNotReady;
  Flags = 0;
  FreeModel();
  DeleteControls();
  vwin::CWindow::Done();
  delete this;
}

// --- Connection ------------------------------------------------------------------------------

void CDDEDriver::SetState(DWORD state) { State = state; }

BOOL CDDEDriver::Connect() {
  if (Client == nullptr) return 0;
  const DWORD state = State;
  if (state != dsNotReady && state != dsDisconnected) return 0;
  SetState(dsConnecting);
  Client->ReleaseRequests(0, 1, 0);
  if (Client->GetRequestsFree() == 0) {
    SetState(dsDisconnected);
    return 0;
  }
  ++Registered;
  if (!Client->RegisterRequest(ddelink::rkConnect, idConnection, 0, "", nullptr, 0, Settings.ConnectTimeout, 0,
                               kAckRequested)) {
    SetState(dsDisconnected);
    ++Errors;
    return 0;
  }
  return 1;
}

BOOL CDDEDriver::Disconnect() {
  if (Client == nullptr) return 0;
  DWORD expected = dsReady;
  if (!State.compare_exchange_strong(expected, dsDisconnecting)) return 0;
  DisconnectRequested = 1;
  Client->WakeUpClient();
  return 1;
}

// --- The pump ---------------------------------------------------------------------------------

void CDDEDriver::Notify() {
  if (Callback == nullptr) return;
  if (InputUnfinished && InputChanged) {
    InputUnfinished = 0;
    InputChanged = 0;
    Callback(Context, qk_drv::cbInputFinalized, nullptr);
  }
  if (OutputUnfinished && OutputChanged) {
    OutputUnfinished = 0;
    OutputChanged = 0;
    Callback(Context, qk_drv::cbOutputFinalized, nullptr);
  }
  if (ExceptionPending.exchange(0)) {
    if (Callback(Context, qk_drv::cbDriverException, nullptr) != qk_drv::kCallbackDone) {
      ExceptionPending = 1;
      if (!Closing && Client != nullptr) {
        w32::Sleep(kExceptionRetryMs);
        Client->WakeUpClient();
      }
    }
  }
}

void CDDEDriver::Pump() {
  if (Client == nullptr) return;
  Notify();
  // One step a state; again after every step that changes it (bounded, so
  // that states that hand over to each other cannot loop).
  for (DWORD step = 0; step < kStateCount; ++step) {
    const DWORD state = State;
    switch (state) {
      case dsAdvising:
        if (RegisterAdvises()) break;
        ReportFailedAdvises();
        break;
      case dsReady:
        if (DisconnectRequested) {
          SetState(dsUnadvising);
          break;
        }
        [[fallthrough]];
      case dsDisconnected:
      case dsIdle:
      case dsDisabled: {
        Schedule();
        const DWORD now = State;
        if (now != dsIdle && ReconnectEnabled && Failures >= Settings.ReconnectAttempts) {
          if (now == dsReady) {
            ManualDisconnect = 0;
            Disconnect();
          } else if (now == dsDisconnected && !ManualDisconnect && !Closing) {
            SetState(dsIdle);
            if (Client->RegisterRequest(ddelink::rkWait, idConnection, 0, "", nullptr, 0, Settings.ReconnectTimeout, 0,
                                        0)) {
              Failures = 0;
            } else {
              SetState(dsDisconnected);
              Client->WakeUpClient();
            }
          }
        }
        break;
      }
      case dsUnadvising:
        SetState(dsDisconnecting);
        break;
      case dsDisconnecting:
        if (DisconnectRequested) {
          ++Registered;
          if (Client->RegisterRequest(ddelink::rkDisconnect, idConnection, 0, "", nullptr, 0, Settings.ConnectTimeout,
                                      0, kAckRequested))
            DisconnectRequested = 0;
          else
            ++Errors;
        }
        break;
      case dsIdleOver:
        SetState(dsDisconnected);
        if (!Closing) {
          Client->ReleaseRequests(0, 0, 0);
          Connect();
        }
        break;
      default:
        break;
    }
    if (State == state) break;
  }
  Notify();
}

bool CDDEDriver::RegisterAdvises() {
  bool pending = false;
  if (Client->GetRequestsFree() == 0 && OutstandingAdvises != 0) return true;
  const DWORD n = ChannelCount;
  const DWORD start = Cursor < n ? Cursor : 0;
  for (DWORD k = 0; k < n; ++k) {
    const DWORD index = (start + k) % n;
    TChannel& c = Channels[index];
    if (!(c.Definition & dfAdvise)) continue;
    if (c.Status & (stAdviseEstablished | stAdviseFailed | stAdviseInProgress)) continue;
    if (Client->GetRequestsFree() == 0) {
      pending = true;
      break;
    }
    const BYTE kind = (c.Definition & dfAdviseData) ? ddelink::rkAdviseData : ddelink::rkAdvise;
    ++OutstandingAdvises;
    const std::string item = c.IsBlockRecord() ? std::string(c.HasItem() ? c.Item : "") : ChannelItemName(c.Number);
    ++Registered;
    if (!c.IsBlockRecord()) c.ReadRequested = 1;
    if (Client->RegisterRequest(kind, c.Number | idAdvise, DWORD(item.size()), item.c_str(), nullptr, 0, c.Timeout,
                                kCfText, kAckRequested)) {
      c.Status |= stAdviseInProgress;
      Cursor = index + 1;
    } else {
      ++Errors;
      --OutstandingAdvises;
      if (++c.ReadRetries >= Settings.OperationAttempts) {
        c.Status = (c.Status | stAdviseFailed) & ~stAdviseInProgress;
        c.ReadRetries = 0;
      } else {
        pending = true;
      }
    }
  }
  return OutstandingAdvises != 0 || pending;
}

void CDDEDriver::ReportFailedAdvises() {
  bool any = false;
  for (DWORD i = 0; i < ChannelCount; ++i) {
    const TChannel& c = Channels[i];
    if (!(c.Definition & dfAdvise) || !(c.Status & stAdviseFailed)) continue;
    any = true;
    if (c.IsBlockRecord()) {
      const CBlockElem* b = FindBlock(c.Number);
      LogText(std::string(AdviseBlockText()) + (b != nullptr ? BlockFullName(b) : std::string()));
    } else {
      LogText(std::string(AdviseChannelText()) + std::to_string(c.Number));
    }
  }
  SetState(dsReady);
  Failures = 0;
  if (any) Disconnect();
  else InputPending = 1;
}

void CDDEDriver::ReadFailedFinally(TChannel& c, bool timedOut) {
  DWORD set = stReadFailed | (timedOut ? stReadTimedOut : 0);
  c.Status = (c.Status | set) & ~stReadInProgress;
  c.ReadDone = c.ReadRequested.exchange(0);
  c.ReadWanted = 0;
  c.ReadRetries = 0;
  InputChanged = 1;
}

void CDDEDriver::WriteFailedFinally(TChannel& c, bool timedOut) {
  DWORD set = stWriteFailed | (timedOut ? stWriteTimedOut : 0);
  c.Status = (c.Status | set) & ~stWriteInProgress;
  c.WriteDone = c.WriteDue.exchange(0);
  c.WriteWanted = 0;
  c.WriteRetries = 0;
  OutputChanged = 1;
}

namespace {

bool DueForReading(const TChannel& c) {
  if (!(c.ReadRequested || c.ReadWanted) || !c.IsInput() || (c.Status & stReadInProgress)) return false;
  return c.IsBlockRecord() || !c.InBlock() || (c.Status & stMayReadSingly);
}
bool DueForWriting(const TChannel& c) {
  if (!(c.WriteRequested || c.WriteDue || c.WriteWanted) || !c.IsOutput() || (c.Status & stWriteInProgress))
    return false;
  return c.IsBlockRecord() || !c.InBlock() || (c.Status & stMayWriteSingly);
}

}  // namespace

bool CDDEDriver::ScheduleRead(DWORD index, bool& refused) {
  TChannel& c = Channels[index];
  ++c.Reads;
  ++Registered;
  const std::string item = c.IsBlockRecord() ? std::string(c.HasItem() ? c.Item : "") : ChannelItemName(c.Number);
  CBlockElem* block = c.IsBlockRecord() ? FindBlock(c.Number) : nullptr;
  const DWORD now = vcore::GetTimeMS();
  if (Client->RegisterRequest(ddelink::rkRequest, c.Number | idRead, DWORD(item.size()), item.c_str(), nullptr, 0,
                              c.Timeout, kCfText, kAckRequested)) {
    c.Status |= stReadInProgress;
    c.ReadStart = now;
    if (block != nullptr)
      for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) {
        ch->Status |= stReadInProgress;
        ch->ReadStart = now;
        ++ch->Reads;
      }
    return true;
  }
  ++Errors;
  ++Failures;
  refused = true;
  if (++c.ReadRetries >= Settings.OperationAttempts) {
    ReadFailedFinally(c, false);
    if (block != nullptr)
      for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) ReadFailedFinally(*ch, false);
  }
  return false;
}

bool CDDEDriver::ScheduleWrite(DWORD index, bool& refused) {
  TChannel& c = Channels[index];
  ++c.Writes;
  CBlockElem* block = c.IsBlockRecord() ? FindBlock(c.Number) : nullptr;
  const auto takeOver = [](TChannel& ch) {
    const BYTE requested = ch.WriteRequested.exchange(0);
    if (requested) ch.WriteDue = 1;
  };
  DWORD length = TextBufferSize;
  bool made = false;
  std::string item;
  if (block != nullptr) {
    for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) takeOver(*ch);
    takeOver(c);
    made = BlockChannelsToText(*block, TextBuffer, length);
    item = c.HasItem() ? c.Item : "";
  } else {
    takeOver(c);
    made = ValueToText(c, TextBuffer, length);
    item = ChannelItemName(c.Number);
  }
  const DWORD now = vcore::GetTimeMS();
  if (made) {
    ++Registered;
    if (Client->RegisterRequest(ddelink::rkPoke, c.Number | idWrite, DWORD(item.size()), item.c_str(), TextBuffer,
                                length, c.Timeout, kCfText, kAckRequested)) {
      c.Status |= stWriteInProgress;
      c.WriteStart = now;
      if (block != nullptr)
        for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) {
          ch->Status |= stWriteInProgress;
          ch->WriteStart = now;
          ++ch->Writes;
        }
      return true;
    }
  }
  ++Errors;
  ++Failures;
  refused = true;
  if (++c.WriteRetries >= Settings.OperationAttempts) {
    WriteFailedFinally(c, false);
    if (block != nullptr)
      for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch)
        WriteFailedFinally(*ch, false);
  }
  return false;
}

void CDDEDriver::Schedule() {
  if (Client->GetRequestsFree() == 0) return;
  // The execute command.
  if (ExecuteRequested && !ExecuteRegistered) {
    const DWORD length = rtbase::StrLength(kCommandHigh, ExecuteCommand);
    if (length != 0) {
      ++Registered;
      if (Client->RegisterRequest(ddelink::rkExecute, idExecute, sizeof kExecuteItem - 1, kExecuteItem, ExecuteCommand,
                                  length + 1, ExecuteTimeout, kCfText, kAckRequested)) {
        ExecuteRegistered = 1;
      } else {
        ExecuteRequested = 0;
        ExecuteRegistered = 0;
        ++Errors;
        ++Failures;
      }
    } else {
      ExecuteRequested = 0;
      ExecuteRegistered = 0;
    }
  }
  const DWORD n = ChannelCount;
  if (n == 0) return;
  if (Cursor >= n) Cursor = 0;
  const DWORD start = Cursor;
  // The block plan is made when a pass begins (at whatever channel the
  // cursor stands): a pass that resumes after an earlier stop keeps the
  // plan it was made with.
  if (!BlockPlanMade) {
    MakeBlockPlan();
    BlockPlanMade = 1;
  }
  bool refused = false, stopped = false;
  for (DWORD k = 0; k < n && !stopped; ++k) {
    const DWORD index = (start + k) % n;
    TChannel& c = Channels[index];
    const bool read = DueForReading(c), write = DueForWriting(c);
    if (!read && !write) continue;
    Cursor = index;
    if (read) {
      if (Client->GetRequestsFree() == 0) break;
      ScheduleRead(index, refused);
    }
    if (write) {
      if (Client->GetRequestsFree() == 0) break;
      ScheduleWrite(index, refused);
    }
    Cursor = index + 1;
    stopped = Client->GetRequestsFree() == 0;
  }
  if (!stopped) BlockPlanMade = 0;
  if (refused && Client->GetRequestsFree() >= Settings.RequestLimit) Client->WakeUpClient();
}

// --- Completions ---------------------------------------------------------------------------------

void CDDEDriver::ReadCompleted(DWORD number, const void* data, DWORD length, WORD format, DWORD code, DWORD timeMs) {
  TChannel* c = FindChannel(number);
  if (c == nullptr) return;
  CBlockElem* block = c->IsBlockRecord() ? FindBlock(number) : nullptr;
  if (code == ddelink::ccDone && format != kCfText) code = ddelink::ccOtherFormat;
  bool success = false;
  if (code == ddelink::ccDone && data != nullptr) {
    const char* text = static_cast<const char*>(data);
    success = block != nullptr ? BlockTextToChannels(text, length, *block, smRead) : TextToValue(text, length, *c);
  }
  const auto succeeded = [&](TChannel& ch, DWORD when) {
    ch.Status &= ~(stReadFailed | stReadTimedOut | stReadInProgress);
    ch.ReadDone = ch.ReadRequested.exchange(0);
    ch.ReadWanted = 0;
    ch.ReadRetries = 0;
    ch.LastRead = when;
  };
  if (success) {
    ++DoneCount;
    Failures = 0;
    ++c->ReadsDone;
    const DWORD when = Settings.MessageTimestamp ? timeMs : vcore::GetTimeMS();
    c->ReadTime += ddelink::CDDEClient::Elapsed(c->ReadStart, when);
    succeeded(*c, when);
    if (block != nullptr)
      for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) succeeded(*ch, when);
    InputChanged = 1;
  } else {
    ++Errors;
    ++Failures;
    if (++c->ReadRetries >= Settings.OperationAttempts) {
      const bool timedOut = code == ddelink::ccTimeout;
      ReadFailedFinally(*c, timedOut);
      if (block != nullptr)
        for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch)
          ReadFailedFinally(*ch, timedOut);
    }
  }
  c->Status &= ~stReadInProgress;
  if (block != nullptr)
    for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch)
      ch->Status &= ~stReadInProgress;
}

void CDDEDriver::WriteCompleted(DWORD number, DWORD code) {
  TChannel* c = FindChannel(number);
  if (c == nullptr) return;
  CBlockElem* block = c->IsBlockRecord() ? FindBlock(number) : nullptr;
  const DWORD now = vcore::GetTimeMS();
  const auto succeeded = [&](TChannel& ch) {
    ch.Status &= ~(stWriteFailed | stWriteTimedOut | stWriteInProgress);
    ch.WriteDone = ch.WriteDue.exchange(0);
    ch.WriteWanted = 0;
    ch.WriteRetries = 0;
    ch.LastWrite = now;
  };
  if (code == ddelink::ccDone) {
    ++DoneCount;
    Failures = 0;
    ++c->WritesDone;
    c->WriteTime += ddelink::CDDEClient::Elapsed(c->WriteStart, now);
    succeeded(*c);
    if (block != nullptr)
      for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch) {
        ++ch->WritesDone;
        succeeded(*ch);
      }
    OutputChanged = 1;
  } else {
    ++Errors;
    ++Failures;
    if (++c->WriteRetries >= Settings.OperationAttempts) {
      const bool timedOut = code == ddelink::ccTimeout;
      WriteFailedFinally(*c, timedOut);
      if (block != nullptr)
        for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch)
          WriteFailedFinally(*ch, timedOut);
    }
  }
  c->Status &= ~stWriteInProgress;
  if (block != nullptr)
    for (TChannel* ch = RangeBegin(*block); ch != nullptr && ch != RangeEnd(*block); ++ch)
      ch->Status &= ~stWriteInProgress;
}

void CDDEDriver::Completed(DWORD identifier, const void* data, DWORD length, WORD format, DWORD code, DWORD timeMs) {
  if (code == ddelink::ccEnded) {
    SetState(dsDisconnected);
    DisconnectRequested = 0;
  }
  const DWORD state = State;
  const DWORD number = identifier & ~kRequestKindBits;
  if (state == dsConnecting && identifier == idConnection) {
    if (code == ddelink::ccDone) {
      OutstandingAdvises = 0;
      Cursor = 0;
      for (DWORD i = 0; i < ChannelCount; ++i) {
        TChannel& c = Channels[i];
        c.ReadRetries = c.WriteRetries = 0;
        c.Status &= ~stClearedOnConnect;
        if ((c.Definition & dfNoRead) && c.HasItem()) {
          c.ReadWanted = 1;
          InputPending = 1;
        }
      }
      SetState(dsAdvising);
      if (Client != nullptr) Client->WakeUpClient();
      ++DoneCount;
      Failures = 0;
    } else {
      Cursor = 0;
      SetState(dsDisconnected);
      ++Errors;
    }
    return;
  }
  if (state == dsAdvising && (identifier & idAdvise)) {
    if (OutstandingAdvises != 0) --OutstandingAdvises;
    TChannel* c = FindChannel(number);
    if (c == nullptr) return;
    if (code == ddelink::ccDone) {
      c->ReadRetries = 0;
      c->Status = (c->Status | stAdviseEstablished) & ~stAdviseInProgress;
      ++DoneCount;
    } else {
      ++Errors;
      c->Status &= ~(stAdviseEstablished | stAdviseInProgress);
      if (++c->ReadRetries >= Settings.OperationAttempts) {
        c->ReadRetries = 0;
        c->Status |= stAdviseFailed;
      }
    }
    return;
  }
  if (state == dsReady || state == dsDisconnecting || state == dsDisconnected) {
    if (state == dsDisconnecting && identifier == idConnection) {
      SetState(dsDisconnected);
      ++DoneCount;
      return;
    }
    if (identifier & idRead) {
      ReadCompleted(number, data, length, format, code, timeMs);
    } else if (identifier & idWrite) {
      WriteCompleted(number, code);
    } else if (identifier & idExecute) {
      if (code == ddelink::ccDone) {
        ++DoneCount;
        Failures = 0;
      } else {
        ++Errors;
        ++Failures;
      }
      ExecuteRequested = 0;
      ExecuteRegistered = 0;
    }
    return;
  }
  if (state == dsIdle) {
    if (code == ddelink::ccTimeout) {
      SetState(dsIdleOver);
      if (Client != nullptr) Client->WakeUpClient();
    } else {
      SetState(dsDisconnected);
    }
  }
}

}  // namespace ddeclient
