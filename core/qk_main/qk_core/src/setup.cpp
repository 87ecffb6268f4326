// Set-up, registration and shutdown of the core: Init, Initialize with the
// activation records, tracker registration and list resolution, dropping
// the initial outputs, and Done.
#include <cstring>

#include "qk/cp1250.h"
#include "qk_core/core.h"
#include "qk_core/status_window.h"
#include "qk_core/time_base.h"
#include "qk_ipc/registry.h"
#include "rtbase/str.h"
#include "rtbase/timing.h"
#include "views/vgr.h"
#include "views/view.h"

namespace qk_core {

namespace {

constexpr char kRegistrySection[] = "Core";
constexpr char kDebugInfo[] = "Debug Info";
constexpr char kDecimalErrorCodes[] = "Decimal Error Codes";

// Two different values stand for "no limit", so settings are tested here and not against one
// constant.
bool IsNoLimit(DWORD ms) { return ms == kNoLimit || ms == kNoLimitToo; }

// Clearing the handle makes a second call harmless.
void CloseEvent(w32::HANDLE& h) {
  if (h) w32::CloseHandle(h);
  h = nullptr;
}

}  // namespace

CCore::CCore() = default;

CCore::~CCore() { Done(); }

// Puts each run-time field in its starting state; the settings are read later, in Initialize. The
// locks come first, before the window exists, since handling its messages can need them. ready_ is
// set last and is what allows Done to do its work.
void CCore::Init(CCoreHost* compiler) {
  Compiler = compiler;
  StepVars = compiler ? compiler->StepTimeVariables() : TStepTimeVariables{};
  Flags.store(kCoreInitialFlags);
  Options = kCoreInitialOptions;
  State = clsIdle;
  w32::InitializeCriticalSection(&FlagsLock);
  w32::InitializeCriticalSection(&IOLock);
  w32::InitializeCriticalSection(&ActivationLock);
  CreatePeerWindow();
  // The process's time base is started with its first core; the core's
  // window learns of system time changes from it.
  if (!TimeBase())
    if (CTimeDriftAdjuster* t = CreateTimeDriftAdjuster()) SetTimeBase(t);
  TimingThread = nullptr;
  // All six are manual-reset events that start unsignalled: a set event stays set until
  // ResetEvent, which is why StartWait resets the event before a wait.
  for (w32::HANDLE* h : {&StopEvent, &WaitIOEvent, &InputDoneEvent, &OutputDoneEvent, &StepFinishedEvent, &WakeEvent})
    *h = w32::CreateEventW(nullptr, 1, 0, nullptr);
  WaitEvent.store(nullptr);
  RunStartTime = RunStartDayTime = BaseTime = BaseDayTime = DayOffset = kNever;
  StepTime = NextStepTime = AfterBase = OnTimeMoment = Lateness = EarliestDue = kNever;
  BaseCorrection = CurrentCorrection = RCorrection = ACorrection = 0;
  CorrectionVersion = 0xFFFFFFFF;
  PaintTimeLimit = 0xFFFFFFFF;
  InstrumentTimeLimit = 0xFFFFFFFF;
  WaitTimeoutMS = 0;
  InstrumentStepTime = 0;
  SequenceNumber.store(0);
  StepStamp.store(0);
  InputStart = OutputStart = 0;
  IdleWorkTime = TrackerTime = InstrumentTime = WaitTime = MessageLatency = 0;
  WindowsEventTime = BetweenStepsTime = StepLengthSum = StepReserveSum = 0;
  RecentStepLength = RecentStepReserve = 0;
  RecentStepCount = 0;
  InstrumentCount = TimedCount = TrackerCount = 0;
  InputListHead = InputListTail = OutputListHead = OutputListTail = nullptr;
  TimingErrorBox = nullptr;
  StatusWindow = nullptr;
  TimedHead = TimedTail = SpecialA = SpecialB = ReferenceRecord = -1;
  QueueHead = QueueTail = PassEnd = BlinkHead = BlinkTail = -1;
  BlinkInterval = 0xFFFFFFFF;
  BlinkTimerId = -1;
  BlinkPhase = 0;
  ready_ = true;
}

// Reads settings and registry values, then sizes and fills the records. On false errText holds the
// reason and the records have not been touched. Needs Init before it and the instruments already
// known to the host.
bool CCore::Initialize(DWORD errHigh, char* errText) {
  const TCoreSettings settings = Compiler ? Compiler->CoreSettings() : TCoreSettings{};
  PaintTimeLimit = settings.PaintTimeLimit;
  if (IsNoLimit(settings.InstrumentTimeLimit)) {
    InstrumentTimeLimit = kNever;
  } else if (rtbase::HasPerfCounter()) {
    // The limit is kept in counter ticks to be comparable with measured times: 200 ms at
    // 10,000,000 ticks per second are 2,000,000. The cast to 64 bits comes before the
    // multiplication, which would overflow a DWORD.
    InstrumentTimeLimit = static_cast<LONGLONG>(settings.InstrumentTimeLimit) * rtbase::CounterFrequency() / 1000;
  } else {
    InstrumentTimeLimit = settings.InstrumentTimeLimit;
  }

  // The stored value counts only if it contains tfEnabled; otherwise tracing stays off whatever
  // other bits are set.
  DWORD debug = 0;
  TraceFlags = 0;
  if (qk_ipc::GetCURdkRegistryData(sizeof kRegistrySection - 1, kRegistrySection, sizeof kDebugInfo - 1, kDebugInfo,
                                   qk_ipc::rdkCardinal4, &debug) &&
      (debug & tfEnabled))
    TraceFlags = debug;
  qk::BYTE decimal = 0;
  if (qk_ipc::GetCURdkRegistryData(sizeof kRegistrySection - 1, kRegistrySection, sizeof kDecimalErrorCodes - 1,
                                   kDecimalErrorCodes, qk_ipc::rdkBoolean, &decimal) &&
      decimal)
    Options |= ooDecimalCodes;
  else
    Options &= ~ooDecimalCodes;

  auto setOption = [this](DWORD bit, bool on) { Options = on ? (Options | bit) : (Options & ~bit); };
  setOption(ooDataDriven, settings.DataDriven);
  setOption(ooSoftRealTime, !settings.HardRealTime);
  setOption(ooSkipInitOutputs, settings.SkipInitOutputs);
  setOption(ooTimeErrorLimit, !IsNoLimit(settings.TimeErrorLimit));

  if (TrackerCount > kMaxTrackers) {
    rtbase::StrAssign(errHigh, errText, 0xFFFFFFFF, "Překročen maximální počet ovladačů"_cz);
    return false;
  }
  const DWORD instruments = Compiler ? Compiler->InstrumentCount() : 0;
  if (instruments > kMaxInstruments) {
    rtbase::StrAssign(errHigh, errText, 0xFFFFFFFF, "Překročen maximální počet přístrojů"_cz);
    return false;
  }
  InstrumentCount = instruments;
  ReserveRecords(InstrumentCount);
  TimedCount = FillActivationRecords();
  return true;
}

// Clears the queue and the timed list and fills one record per instrument. Records are placed by
// RuntimeIndex, not by the host's order. Returns the number of timed instruments.
DWORD CCore::FillActivationRecords() {
  QueueHead = QueueTail = PassEnd = TimedHead = TimedTail = -1;
  DWORD timed = 0;
  const DWORD count = Compiler ? Compiler->InstrumentCount() : 0;
  for (DWORD ord = 0; ord < count; ++ord) {
    CKernelInstrument* inst = Compiler->Instrument(ord);
    if (!inst) continue;
    const DWORD index = inst->RuntimeIndex();
    if (index >= InstrumentCount) continue;  // no record for it
    const auto i = static_cast<std::int32_t>(index);
    TActivationRecord& r = Records[index];
    r = TActivationRecord{};
    r.Instrument = inst;
    const DWORD sf = inst->KernelStateFlags();
    // If several instruments carry the same bit, the last one in the host's order is kept, and one
    // with both bits counts as startup.
    if (sf & isfStartup) {
      SpecialA = i;
      Flags.fetch_or(cfHasStartup);
    } else if (sf & isfTerminate) {
      SpecialB = i;
      Flags.fetch_or(cfHasTerminate);
    }
    // Must come before the timer test below: in data-driven mode an instrument without a timer
    // entry loses its time step here.
    if ((Options & ooDataDriven) && !(inst->TimerFlags() & tifTimerEntry)) inst->SetTimerStep(kNoLimit, kNoLimitToo);
    // Both bits are needed to be timed. The list is chained by record number in the host's order:
    // timed instruments with indexes 3, 0 and 5 give the head 3, the links 3 to 0 to 5, and the
    // tail 5.
    if ((inst->TimerFlags() & (tifTimerEntry | tifTimeStep)) == (tifTimerEntry | tifTimeStep)) {
      ++timed;
      r.Flags |= arRepeating | arTimed;
      r.TimedNext = -1;
      if (TimedHead == -1) TimedHead = i;
      else Records[TimedTail].TimedNext = i;
      TimedTail = i;
    }
  }
  return timed;
}

// --- Registration -----------------------------------------------------------------------------------

void CCore::RegisterTimeStepTracker(CTimeStepTracker* tracker) {
  // Room is made before the pointer is stored. The core does not own its trackers: Done frees the
  // array, not the objects.
  ReserveTrackers(TrackerCount + 1);
  Trackers[TrackerCount++] = tracker;
  tracker->Core.store(this);
}

void CCore::RegisterDataCommunicator(CDataCommunicator* communicator) {
  RegisterTimeStepTracker(communicator);
  // While cfResolveLater is set, resolving waits for ResolveAllLists.
  if (!(Flags.load() & cfResolveLater) && (communicator->Status.load() & (csInputIndexed | csOutputIndexed)))
    communicator->ResolveLists();
}

void CCore::ForgetTimeStepTracker(CTimeStepTracker* tracker) {
  for (DWORD i = 0; i < TrackerCount; ++i) {
    if (Trackers[i] != tracker) continue;
    // Closes the gap and keeps the order: with five trackers and i = 1, three pointers move down.
    std::memmove(Trackers + i, Trackers + i + 1, (TrackerCount - i - 1) * sizeof *Trackers);
    --TrackerCount;
    // A communicator that leaves must not stay in the lists of the step.
    if (tracker->Options & coCommunicator) UnlinkCommunicator(static_cast<CDataCommunicator*>(tracker));
    tracker->Core.store(nullptr);
    return;
  }
}

void CCore::ResolveAllLists() {
  // Cleared first, so a communicator registered from now on resolves its lists itself.
  Flags.fetch_and(~cfResolveLater);
  for (DWORD i = 0; i < TrackerCount; ++i)
    if (Trackers[i]->Options & coCommunicator) static_cast<CDataCommunicator*>(Trackers[i])->ResolveLists();
}

// Throws away the outputs marked before the start, so that the first step does not write them.
// Both levels are emptied, the values of each communicator and the core's own list, and the bits
// are cleared with the links so that later marking links them anew.
void CCore::DropInitialOutputs() {
  if (!(Options & ooSkipInitOutputs)) return;
  for (CDataCommunicator* c = OutputListHead; c;) {
    CDataCommunicator* next = c->NextOutput;
    if (c->DataLock) w32::EnterCriticalSection(c->DataLock);
    const bool indexed = c->Status.load() & csOutputIndexed;
    for (CCommunicatedValue* v = c->FirstOutput(); v;) {
      // Fetched before the link of v is overwritten below. Indexed lists end with kNoIndex, the
      // others with 0, so the right end mark depends on the communicator.
      CCommunicatedValue* n = c->NextOutputOf(v);
      v->VStatus &= ~(vsOutputMarked | vsOutputRequested | vsInOutputList);
      v->NextOutput = indexed ? kNoIndex : 0;
      v = n;
    }
    c->OutputHead = c->OutputTail = indexed ? kNoIndex : 0;
    c->Status.fetch_and(~(csOutputMarked | csOutputRequested | csOutputListFull | csInCoreOutputList));
    c->NextOutput = c->PrevOutput = nullptr;
    if (c->DataLock) w32::LeaveCriticalSection(c->DataLock);
    c = next;
  }
  OutputListHead = OutputListTail = nullptr;
  Flags.fetch_and(~cfOutputPending);
}

// --- Shutdown -----------------------------------------------------------------------------------------

void CCore::OpenStatusWindow() {
  // Opens the window at most once, and only if the settings ask for it.
  if (!Compiler || !Compiler->CoreSettings().ShowTimingInfo || StatusWindow) return;
  StatusWindow = new CKernelStatusWindow;
  StatusWindow->Init(Compiler->FilePath(), Compiler->CoreSettings().HardRealTime, this);
  if (view::PBackground) view::PBackground->RegisterFirst(StatusWindow);
  // The program's own icon, small and large alike (null: the default).
  const vgr::TIcon icon = vgr::ResIconNum(nullptr, kApplicationIconId);
  StatusWindow->SetWinIcon(icon, icon);
  StatusWindow->Show();
}

void CCore::RefreshStatusWindow() {
  if (!StatusWindow) return;
  const LONGLONG now = static_cast<LONGLONG>(rtbase::TickCount64());
  const bool dataDriven = (Options.load() & ooDataDriven) != 0;
  // In data-driven mode, or while the core waits idle, the step time does not keep up with the
  // clock, so the current tick count is shown instead.
  const LONGLONG appTime = dataDriven || (Flags.load() & cfIdleWait) ? now : StepTime;
  const LONGLONG achieved = dataDriven || NextStepTime == kNever ? now : AfterBase;
  StatusWindow->Refresh(RunStartTime, appTime, achieved);
}

void CCore::Done() {
  // Makes a second call do nothing, so the destructor can follow an explicit Done.
  if (!ready_) return;
  ready_ = false;
  view::ForgetTimer(this);
  // The thread has to be gone before the events, records and locks it may use are released. The
  // flag is set before the event, so that the woken thread finds the request to stop.
  if (TimingThread && StopEvent) {
    Flags.fetch_or(cfStopThread);
    w32::SetEvent(StopEvent);
    w32::WaitForSingleObject(TimingThread, w32::INFINITE);
    CloseEvent(TimingThread);
  }
  CloseEvent(StopEvent);
  CloseEvent(WaitIOEvent);
  CloseEvent(InputDoneEvent);
  CloseEvent(OutputDoneEvent);
  CloseEvent(StepFinishedEvent);
  CloseEvent(WakeEvent);
  WaitEvent.store(nullptr);
  if (TimingErrorBox) TimingErrorBox->Done();
  delete TimingErrorBox;
  TimingErrorBox = nullptr;
  if (StatusWindow) StatusWindow->Done();
  delete StatusWindow;
  StatusWindow = nullptr;
  // Trackers may outlive the core and must not keep a pointer to it. Each registered one is
  // written to here, so a tracker has to be forgotten before it is freed.
  for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->Core.store(nullptr);
  delete[] Trackers;
  Trackers = nullptr;
  TrackerCount = TrackerCapacity = 0;
  delete[] Records;
  Records = nullptr;
  RecordCapacity = InstrumentCount = 0;
  DeletePeerWindow();
  // The locks go after the thread and the window, because message handling enters them.
  w32::DeleteCriticalSection(&FlagsLock);
  w32::DeleteCriticalSection(&IOLock);
  w32::DeleteCriticalSection(&ActivationLock);
  view::CEventHandler::Done();
}

}  // namespace qk_core
