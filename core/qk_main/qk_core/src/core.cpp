// The core's message handler and the state machine of a time step, the
// communicator lists, the strict real-time check and the trace lines.
#include "qk_core/core.h"

#include <cstdio>
#include <string>

#include "dbgcon/dbgcon.h"
#include "qk/cp1250.h"
#include "qk_main/log.h"
#include "rtbase/timing.h"
#include "views/vcore.h"
#include "w32/thread.h"

namespace qk_core {

namespace {

// The lateness must shrink by this many ms to start a new period of lateness.
constexpr LONGLONG kLatenessShrink = 15;

// Builds the digits from the lowest bit up, putting each in front of the ones before it: 6 gives
// "0", then "10", then "110". There are no leading zeros, and zero needs its own answer because
// the loop would leave the string empty.
std::string ReasonsInBase2(DWORD v) {
  if (!v) return "0";
  std::string s;
  for (; v; v >>= 1) s.insert(s.begin(), (v & 1) ? '1' : '0');
  return s;
}

}  // namespace

// --- Trace lines -----------------------------------------------------------------------

void CCore::CoreTrace(const char* text) {
  dbgcon::WriteStr(text);
  dbgcon::WriteLn();
}

void CCore::CoreTraceNamed(const char* text, const char* name) {
  dbgcon::WriteStr(text);
  dbgcon::WriteStr(": ");
  dbgcon::WriteStr(name);
  dbgcon::WriteLn();
}

// The reasons are written twice, in hexadecimal and in base 2, so that single bits can be read
// off: text "T", name "N", label "AM" and reasons 10 give "T: N, AM: A (1010)". A DWORD has at
// most eight hexadecimal digits, so hex is large enough.
void CCore::CoreTraceActivation(const char* text, const char* name, const char* label, DWORD reasons) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", reasons);
  dbgcon::WriteStr(text);
  dbgcon::WriteStr(": ");
  dbgcon::WriteStr(name);
  dbgcon::WriteStr(", ");
  dbgcon::WriteStr(label);
  dbgcon::WriteStr(": ");
  dbgcon::WriteStr(hex);
  dbgcon::WriteStr(" (");
  dbgcon::WriteStr(ReasonsInBase2(reasons).c_str());
  dbgcon::WriteStr(")");
  dbgcon::WriteLn();
}

void CCore::CoreTraceTimes(const char* text, LONGLONG a, const char* label, LONGLONG b) {
  dbgcon::WriteStr(text);
  dbgcon::WriteStr(": ");
  dbgcon::WriteInt(a);
  dbgcon::WriteStr(", ");
  dbgcon::WriteStr(label);
  dbgcon::WriteStr(": ");
  dbgcon::WriteInt(b);
  dbgcon::WriteLn();
}

void CCore::ReportRuntimeError(const char* name, const char* text) {
  qk_main::RuntimeError(Compiler ? Compiler->Engine() : nullptr, 0xFFFFFFFF, name, 0xFFFFFFFF, text);
}

// --- Framework entries ------------------------------------------------------------------

qk::BOOL CCore::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The flags are read once so that both tests see the same state. A stopped core answers each
  // message with 0 and passes none on; a running one offers it to KernelDispatchMessage first, and
  // what that declines goes to the base class.
  const DWORD f = Flags.load();
  if (f & cfStopped) {
    result = 0;
    return 1;
  }
  if ((f & cfRunning) && KernelDispatchMessage(msg, wParam, lParam)) {
    result = 0;
    return 1;
  }
  return view::CEventHandler::ReceiveMsg(msg, wParam, lParam, result);
}

// Compares addresses only and does not read through tracker, so it may be given a pointer to an
// object that has already been freed.
bool CCore::IsRegistered(const void* tracker) {
  for (DWORD i = 0; i < TrackerCount; ++i)
    if (Trackers[i] == tracker) return true;
  return false;
}

// True means the message is the kernel's and is dealt with, even when it had no effect, as with
// one for a communicator no longer registered. False sends it on to the base class.
bool CCore::KernelDispatchMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMECHANGE: {
      // cfIdleWait is read before TimeChanged runs, so the time is booked by the state the core
      // was in when the message came.
      const bool idle = Flags.load() & cfIdleWait;
      LONGLONG stamp = rtbase::ReadCounter();
      TimeChanged();
      if (idle) IdleWorkTime += Elapsed(stamp);
      return true;
    }
    case WM_TIMER:
      BlinkTick();
      return true;
    case WM_FIRSTTIMEISON:
    case WM_TIMEISON:
    case WM_TERMINATETIMEISON:
      // The time from the last setting of StepStamp to the handling of the message counts as
      // message latency.
      MessageLatency += Elapsed(StepStamp);
      if (Tracing(tfStates)) {
        if (msg == WM_FIRSTTIMEISON) CoreTrace("CORE C WM_FIRSTTIMEISON");
        else if (msg == WM_TIMEISON)
          CoreTraceTimes("CORE C WM_TIMEISON, ATime", static_cast<DWORD>(rtbase::TickCount64()), "DTime",
                         vcore::GetTimeMS());
        else CoreTrace("CORE C WM_TERMINATETIMEISON");
      }
      // Three messages lead to two states: only the first step gets clsFirstTimeStep, which makes
      // BeginStep leave out the real-time check, and the terminating step runs like an ordinary
      // one. RunStateLoop returns when the step is finished or has to wait for I/O.
      State = msg == WM_FIRSTTIMEISON ? clsFirstTimeStep : clsTimeStep;
      ActivatedIndex = -1;
      RunStateLoop();
      return true;
    case WM_INPUTFINALIZED:
    case WM_OUTPUTFINALIZED:
    case WM_INPUTOOBDATA: {
      // A communicator forgotten while its message was queued (a remote
      // section that left) may be freed already: only registered
      // communicators are touched.
      auto* c = reinterpret_cast<CDataCommunicator*>(lParam);
      // The order of the tests matters: Options is read only once the address is known to be that
      // of a registered tracker, and the cast above holds only if that tracker is a communicator.
      if (!IsRegistered(c) || !(c->Options & coCommunicator)) return true;
      if (msg == WM_INPUTFINALIZED) {
        OnInputFinalized(c);
      } else if (msg == WM_OUTPUTFINALIZED) {
        OnOutputFinalized(c);
      } else {
        w32::EnterCriticalSection(&IOLock);
        c->ProcessOOBData();
        c->Status.fetch_and(~csOOBPosted);
        w32::LeaveCriticalSection(&IOLock);
      }
      return true;
    }
    case WM_IOTIMEOUT:
      OnIOTimeout();
      return true;
    case WM_WAKEUP:
      ChangeFlags(0, cfWakeUpPosted);
      WakeUp(true, wParam != 0, lParam != 0);
      return true;
    case WM_ISALIVERESULT:
      if (Compiler) Compiler->IsAliveResult(lParam);
      return true;
    default:
      return false;
  }
}

void CCore::ReceiveEvent(vcore::TEvent* event) {
  if (event->Kind == kTimerEvent) {
    RefreshStatusWindow();
    view::CEventHandler::StopEvent(event);
    return;
  }
  // Only the closing event of the box now open counts, so Data must be its address. Clearing
  // Lateness makes the next late step start a new period, so a new box needs the whole time limit
  // to run out again.
  if (event->Kind == kCommandEvent && event->Code == kTimingBoxClosed && TimingErrorBox &&
      event->Data == TimingErrorBox) {
    TimingErrorBox->Done();
    delete TimingErrorBox;
    TimingErrorBox = nullptr;
    Lateness = kNever;
    view::CEventHandler::StopEvent(event);
    return;
  }
  view::CEventHandler::ReceiveEvent(event);
}

// --- Completion and time-out messages ------------------------------------------------------

void CCore::OnInputFinalized(CDataCommunicator* c) {
  // Read before any processing, because CommunicatorInputDone and InputTimedOut clear cfWaitInput.
  // A completion that comes when the step is not waiting, for example after a time-out, is still
  // processed, but during is false then and the state machine is not moved on.
  const bool during = State == clsInputRequest && (Flags.load() & cfWaitInput);
  bool done = false;
  for (;;) {
    DWORD minT = 0, maxT = 0;
    done = c->ProcessInputFinalized(during, true, minT, maxT) && during;
    if (done && Tracing(tfIO)) CoreTrace("CORE C WM_INPUTFINALIZED during clsInputRequest");
    w32::EnterCriticalSection(&IOLock);
    const DWORD st = c->Status.load();
    // csInputPosted stays set while the loop works and is cleared under IOLock together with the
    // test of csInputAgain. A completion noted during the processing is therefore either seen here
    // or comes after the bit is gone.
    if (done || !(st & csInputAgain)) {
      c->Status.fetch_and(~csInputPosted);
      w32::LeaveCriticalSection(&IOLock);
      break;
    }
    // More was finished meanwhile and the communicator still has values in its list: take the note
    // back and process once more. With an empty list there is nothing to repeat, and both bits are
    // cleared below.
    if (st & csInputListFull) {
      c->Status.fetch_and(~csInputAgain);
      w32::LeaveCriticalSection(&IOLock);
      continue;
    }
    c->Status.fetch_and(~(csInputPosted | csInputAgain));
    w32::LeaveCriticalSection(&IOLock);
    break;
  }
  // The state machine goes on only after IOLock has been left, since RunStateLoop calls the
  // trackers and may run instruments.
  if (done) {
    State = clsDataMeasured;
    RunStateLoop();
  }
}

// The counterpart of OnInputFinalized with the output bits and states; the rules given there hold
// here too, and the step goes on with clsDataWritten.
void CCore::OnOutputFinalized(CDataCommunicator* c) {
  const bool during = State == clsOutputRequest && (Flags.load() & cfWaitOutput);
  bool done = false;
  for (;;) {
    DWORD minT = 0, maxT = 0;
    done = c->ProcessOutputFinalized(during, true, minT, maxT) && during;
    if (done && Tracing(tfIO)) CoreTrace("CORE C WM_OUTPUTFINALIZED during clsOutputRequest");
    w32::EnterCriticalSection(&IOLock);
    const DWORD st = c->Status.load();
    if (done || !(st & csOutputAgain)) {
      c->Status.fetch_and(~csOutputPosted);
      w32::LeaveCriticalSection(&IOLock);
      break;
    }
    if (st & csOutputListFull) {
      c->Status.fetch_and(~csOutputAgain);
      w32::LeaveCriticalSection(&IOLock);
      continue;
    }
    c->Status.fetch_and(~(csOutputPosted | csOutputAgain));
    w32::LeaveCriticalSection(&IOLock);
    break;
  }
  if (done) {
    State = clsDataWritten;
    RunStateLoop();
  }
}

void CCore::OnIOTimeout() {
  MessageLatency += Elapsed(StepStamp);
  if (State == clsInputRequest) {
    if (Tracing(tfIO)) CoreTrace("CORE C WM_IOTIMEOUT during clsInputRequest");
    // Must be read before InputTimedOut, which clears cfWaitInput. The step goes on only if it
    // really was waiting; in other states than the two request states the message adds to the
    // latency and does nothing else.
    const bool waiting = Flags.load() & cfWaitInput;
    InputTimedOut();
    if (waiting) {
      State = clsDataMeasured;
      RunStateLoop();
    }
  } else if (State == clsOutputRequest) {
    if (Tracing(tfIO)) CoreTrace("CORE C WM_IOTIMEOUT during clsOutputRequest");
    const bool waiting = Flags.load() & cfWaitOutput;
    OutputTimedOut();
    if (waiting) {
      State = clsDataWritten;
      RunStateLoop();
    }
  }
}

// Ends the wait and notes the time-out before the communicators are told. The note is what
// clsDataMeasured later hands to the trackers. The next pointer is fetched first because a
// communicator may leave the list during its call.
void CCore::InputTimedOut() {
  Flags.fetch_and(~cfWaitInput);
  Flags.fetch_or(cfInputTimedOut);
  for (CDataCommunicator* c = InputListHead; c;) {
    CDataCommunicator* next = c->NextInput;
    c->InputTimedOut();
    c = next;
  }
}

void CCore::OutputTimedOut() {
  Flags.fetch_and(~cfWaitOutput);
  Flags.fetch_or(cfOutputTimedOut);
  for (CDataCommunicator* c = OutputListHead; c;) {
    CDataCommunicator* next = c->NextOutput;
    c->OutputTimedOut();
    c = next;
  }
}

// Asks each listed communicator without waiting. For those still outstanding it gathers the
// smallest minimum and the largest maximum: 50/200 and 100/500 give 50 and 500. With an empty list
// it returns true and leaves both arguments as they were, so callers set them beforehand.
bool CCore::AllInputFinalized(DWORD& minTimeout, DWORD& maxTimeout) {
  if (!InputListHead) return true;
  minTimeout = 0xFFFFFFFF;
  maxTimeout = 0;
  bool all = true;
  for (CDataCommunicator* c = InputListHead; c;) {
    CDataCommunicator* next = c->NextInput;
    DWORD mn = 0, mx = 0;
    if (!c->ProcessInputFinalized(false, false, mn, mx)) {
      all = false;
      if (mn < minTimeout) minTimeout = mn;
      if (mx > maxTimeout) maxTimeout = mx;
    } else {
      // Nothing of it is outstanding. Its data source may have finished
      // before notifying: the notice then finds the list empty and posts
      // nothing, so the communicator is done here, not left requested.
      CommunicatorInputDone(c, false);
    }
    c = next;
  }
  if (!all && Tracing(tfIO)) CoreTrace("CORE C input NOT finalized");
  return all;
}

bool CCore::AllOutputFinalized(DWORD& minTimeout, DWORD& maxTimeout) {
  if (!OutputListHead) return true;
  minTimeout = 0xFFFFFFFF;
  maxTimeout = 0;
  bool all = true;
  for (CDataCommunicator* c = OutputListHead; c;) {
    CDataCommunicator* next = c->NextOutput;
    DWORD mn = 0, mx = 0;
    if (!c->ProcessOutputFinalized(false, false, mn, mx)) {
      all = false;
      if (mn < minTimeout) minTimeout = mn;
      if (mx > maxTimeout) maxTimeout = mx;
    } else {
      // Nothing of it is outstanding. Its data source may have finished
      // before notifying: the notice then finds the list empty and posts
      // nothing, so the communicator is done here, not left requested.
      CommunicatorOutputDone(c, false);
    }
    c = next;
  }
  if (!all && Tracing(tfIO)) CoreTrace("CORE C output NOT finalized");
  return all;
}

// Hands the wait over and returns at once. The time-out, the event and the time stamp are stored
// before WaitIOEvent is set, so a thread released by it finds them ready. Sleep(0) offers it the
// processor. The step goes on later, through a completion or time-out message.
void CCore::StartWait(w32::HANDLE event, DWORD timeoutMS) {
  WaitTimeoutMS = timeoutMS;
  WaitEvent.store(event);
  StepStamp.store(rtbase::ReadCounter());
  w32::ResetEvent(event);
  w32::SetEvent(WaitIOEvent);
  w32::Sleep(0);
}

// --- Communicator lists -----------------------------------------------------------------------

void CCore::LinkInputCommunicator(CDataCommunicator* c) {
  if (!(Flags.load() & cfInputPending)) Flags.fetch_or(cfInputPending);
  const DWORD both = csInputMarked | csInputListFull;
  // A quick way out without the lock for the frequent case of a communicator that is already
  // marked and has a full list. The pending flag is set before this, so it is raised even when
  // nothing has to be linked.
  if ((c->Status.load() & both) == both) return;
  w32::EnterCriticalSection(&IOLock);
  // The old value tells whether the communicator was already linked. Testing and setting in one
  // step under IOLock keeps it from being appended twice, which would break the chain. New ones go
  // to the tail, so requests are issued in the order of linking.
  const DWORD before = c->Status.fetch_or(both | csInCoreInputList);
  if (!(before & csInCoreInputList)) {
    c->NextInput = nullptr;
    c->PrevInput = InputListTail;
    if (InputListTail) InputListTail->NextInput = c;
    else InputListHead = c;
    InputListTail = c;
  }
  w32::LeaveCriticalSection(&IOLock);
}

void CCore::LinkOutputCommunicator(CDataCommunicator* c) {
  if (!(Flags.load() & cfOutputPending)) Flags.fetch_or(cfOutputPending);
  const DWORD both = csOutputMarked | csOutputListFull;
  if ((c->Status.load() & both) == both) return;
  w32::EnterCriticalSection(&IOLock);
  const DWORD before = c->Status.fetch_or(both | csInCoreOutputList);
  if (!(before & csInCoreOutputList)) {
    c->NextOutput = nullptr;
    c->PrevOutput = OutputListTail;
    if (OutputListTail) OutputListTail->NextOutput = c;
    else OutputListHead = c;
    OutputListTail = c;
  }
  w32::LeaveCriticalSection(&IOLock);
}

namespace {

// Call it only under IOLock and for a communicator that is linked. One outside the list has two
// null links, and unlinking it would set both head and tail to null and lose the whole list. The
// callers therefore test csInCoreInputList first and clear that bit themselves.
void UnlinkInput(CCore& core, CDataCommunicator* c) {
  if (c->PrevInput) c->PrevInput->NextInput = c->NextInput;
  else core.InputListHead = c->NextInput;
  if (c->NextInput) c->NextInput->PrevInput = c->PrevInput;
  else core.InputListTail = c->PrevInput;
  c->NextInput = c->PrevInput = nullptr;
}

void UnlinkOutput(CCore& core, CDataCommunicator* c) {
  if (c->PrevOutput) c->PrevOutput->NextOutput = c->NextOutput;
  else core.OutputListHead = c->NextOutput;
  if (c->NextOutput) c->NextOutput->PrevOutput = c->PrevOutput;
  else core.OutputListTail = c->PrevOutput;
  c->NextOutput = c->PrevOutput = nullptr;
}

}  // namespace

// Takes the communicator out of the outstanding ones and, with checkAll, ends the input phase if
// it was the last. AllInputFinalized passes false because it goes through the list itself and its
// caller decides how the step continues; no event is set then.
bool CCore::CommunicatorInputDone(CDataCommunicator* c, bool checkAll) {
  w32::EnterCriticalSection(&IOLock);
  if (c->Status.load() & csInCoreInputList) {
    // Marked again means that new values wait for the next input cycle, so the communicator stays
    // linked and only loses its requested bit. Otherwise it leaves the list.
    if (c->Status.load() & csInputMarked) {
      c->Status.fetch_and(~csInputRequested);
    } else {
      c->Status.fetch_and(~(csInCoreInputList | csInputRequested));
      UnlinkInput(*this, c);
    }
  }
  if (!checkAll) {
    w32::LeaveCriticalSection(&IOLock);
    return true;
  }
  // One communicator still requested is enough to keep the phase open. The scan is made under
  // IOLock, so the list cannot be relinked by the other methods that take it.
  for (CDataCommunicator* o = InputListHead; o; o = o->NextInput) {
    if (o->Status.load() & csInputRequested) {
      w32::LeaveCriticalSection(&IOLock);
      return false;
    }
  }
  if (Tracing(tfIO)) CoreTrace("CORE C input finalized");
  Flags.fetch_and(~(cfInputPending | cfWaitInput | cfInputTimedOut));
  // The stamp is taken before the event is set, so that the latency is measured from the moment
  // the input was complete. The time slice is given up only after IOLock is left, so a woken
  // thread does not run straight into it.
  StepStamp.store(rtbase::ReadCounter());
  w32::SetEvent(InputDoneEvent);
  w32::LeaveCriticalSection(&IOLock);
  w32::Sleep(0);
  return true;
}

// Does for output what CommunicatorInputDone does for input, with OutputDoneEvent as the signal.
bool CCore::CommunicatorOutputDone(CDataCommunicator* c, bool checkAll) {
  w32::EnterCriticalSection(&IOLock);
  if (c->Status.load() & csInCoreOutputList) {
    if (c->Status.load() & csOutputMarked) {
      c->Status.fetch_and(~csOutputRequested);
    } else {
      c->Status.fetch_and(~(csInCoreOutputList | csOutputRequested));
      UnlinkOutput(*this, c);
    }
  }
  if (!checkAll) {
    w32::LeaveCriticalSection(&IOLock);
    return true;
  }
  for (CDataCommunicator* o = OutputListHead; o; o = o->NextOutput) {
    if (o->Status.load() & csOutputRequested) {
      w32::LeaveCriticalSection(&IOLock);
      return false;
    }
  }
  if (Tracing(tfIO)) CoreTrace("CORE C output finalized");
  Flags.fetch_and(~(cfOutputPending | cfWaitOutput | cfOutputTimedOut));
  StepStamp.store(rtbase::ReadCounter());
  w32::SetEvent(OutputDoneEvent);
  w32::LeaveCriticalSection(&IOLock);
  w32::Sleep(0);
  return true;
}

// Takes a communicator out of both lists whatever its state. Each bit is tested before unlinking,
// so it may be called for one that is in neither list.
void CCore::UnlinkCommunicator(CDataCommunicator* c) {
  w32::EnterCriticalSection(&IOLock);
  if (c->Status.load() & csInCoreInputList) UnlinkInput(*this, c);
  if (c->Status.load() & csInCoreOutputList) UnlinkOutput(*this, c);
  c->Status.fetch_and(~(csInCoreInputList | csInCoreOutputList));
  w32::LeaveCriticalSection(&IOLock);
}

// --- The state loop -----------------------------------------------------------------------------

void CCore::RunStateLoop() {
  // Runs from state to state until the step has to wait or is over. A pass goes through
  // clsPrepareActivate, clsDataPrepared, input if pending, clsDataMeasured and back to
  // clsActivate, which then activates the prepared records one by one. Output asked for by them is
  // written when the pass is over or when one of them is suspended.
  for (;;) {
    switch (State) {
      case clsFirstTimeStep:
        BeginStep(true);
        break;
      case clsTimeStep:
        BeginStep(false);
        break;
      case clsOutputRequest:
        if (OutputCycle()) return;
        break;
      case clsDataWritten: {
        // The trackers learn whether the output ended by time-out. The state is chosen after their
        // calls, so input that a tracker asks for in DataWritten is still taken into account.
        const bool timedOut = Flags.load() & cfOutputTimedOut;
        for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->DataWritten(timedOut);
        State = (Flags.load() & cfInputPending) ? clsDataPrepared : clsActivate;
        break;
      }
      case clsActivate: {
        w32::EnterCriticalSection(&ActivationLock);  // other threads queue activations
        // The pass is over when the queue is empty or PassEnd has been cleared. Records queued
        // behind the end of the pass stay in the queue and are not activated in this one.
        const bool passOver = QueueHead == -1 || PassEnd == -1;
        const bool prepared = !passOver && (Records[QueueHead].Flags & arPrepared);
        w32::LeaveCriticalSection(&ActivationLock);
        if (passOver) State = (Flags.load() & cfOutputPending) ? clsOutputRequest : clsTimeStepFinished;
        else if (!prepared) State = clsPrepareActivate;
        else ActivateHead();
        break;
      }
      case clsPrepareActivate:
        PreparePass();
        break;
      case clsDataPrepared:
        for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->DataPrepared();
        // Without pending input the request state is skipped, but clsDataMeasured is still
        // entered, so the trackers get DataMeasured in each round.
        State = (Flags.load() & cfInputPending) ? clsInputRequest : clsDataMeasured;
        break;
      case clsInputRequest:
        if (InputCycle()) return;
        break;
      case clsDataMeasured: {
        const bool timedOut = Flags.load() & cfInputTimedOut;
        for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->DataMeasured(timedOut);
        State = clsActivate;
        break;
      }
      case clsTimeStepFinished:
        FinishStep();
        return;
      default:  // clsIdle
        return;
    }
  }
}

void CCore::BeginStep(bool first) {
  // The first step has no earlier one to be measured against, so the check begins with the second.
  if (!first) StrictRealTimeCheck(StepTime);
  UpdateStepDateTime();
  for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->TimeStepBegin();
  const DWORD f = Flags.load();
  // With ooSkipInitOutputs the first step does not begin with output even if cfOutputPending is
  // set. DropInitialOutputs is what clears that flag; if it stayed set, clsActivate would still go
  // to clsOutputRequest once the pass is over.
  if ((f & cfOutputPending) && !(first && (Options & ooSkipInitOutputs))) State = clsOutputRequest;
  else if (f & cfInputPending) State = clsInputRequest;
  else State = clsActivate;
}

// Returns true if the step now waits and RunStateLoop must return, false if State already names
// the next state. Requests are issued for all marked communicators before any is completed, so
// their transfers can overlap instead of following one another.
bool CCore::OutputCycle() {
  if (Tracing(tfStates)) CoreTrace("CORE C clsOutputRequest");
  OutputStart = rtbase::ReadCounter();
  LONGLONG t = OutputStart;
  for (CDataCommunicator* c = OutputListHead; c;) {
    CDataCommunicator* next = c->NextOutput;
    if (c->Status.load() & csOutputMarked) {
      const bool started = c->OutputRequestStart();
      c->IssueOutputRequests(started);
      c->iIncrementStatistics(t);
    }
    c = next;
  }
  for (CDataCommunicator* c = OutputListHead; c;) {
    CDataCommunicator* next = c->NextOutput;
    if (c->Status.load() & csOutputMarked) {
      c->OutputRequestCompleted();
      c->iIncrementStatistics(t);
      // The change from marked to requested is made under the communicator's own lock, if it has
      // one, so that code holding that lock does not see the moment between the two.
      if (c->DataLock) w32::EnterCriticalSection(c->DataLock);
      c->Status.fetch_and(~csOutputMarked);
      c->Status.fetch_or(csOutputRequested);
      if (c->DataLock) w32::LeaveCriticalSection(c->DataLock);
    }
    c = next;
  }
  // Cleared before the result is judged: the marks were taken over above, and a communicator
  // linked later sets the flag again for the next cycle.
  Flags.fetch_and(~cfOutputPending);
  DWORD minT = 0, maxT = 0;
  if (AllOutputFinalized(minT, maxT)) {
    if (Tracing(tfIO)) CoreTrace("CORE C clsOutputRequest: FIN");
    State = clsDataWritten;
    return false;
  }
  // The longest time any outstanding communicator allows decides the wait. cfWaitOutput is set
  // before StartWait, because the handlers of the completion and time-out messages move the step
  // on only if they find it.
  if (maxT > 0) {
    if (Tracing(tfIO)) CoreTrace("CORE C clsOutputRequest: WAIT");
    Flags.fetch_or(cfWaitOutput);
    Flags.fetch_and(~cfOutputTimedOut);
    StartWait(OutputDoneEvent, maxT);
    return true;
  }
  // Something is outstanding but no time is allowed for it, so it counts as timed out at once,
  // without a wait or a message.
  if (Tracing(tfIO)) CoreTrace("CORE C clsOutputRequest: WAIT 0/TIMEOUT");
  OutputTimedOut();
  State = clsDataWritten;
  return false;
}

// The same course as OutputCycle, for the input list: issue all, complete all, then go on, wait or
// time out. The next state is clsDataMeasured.
bool CCore::InputCycle() {
  if (Tracing(tfStates)) CoreTrace("CORE C clsInputRequest");
  InputStart = rtbase::ReadCounter();
  LONGLONG t = InputStart;
  for (CDataCommunicator* c = InputListHead; c;) {
    CDataCommunicator* next = c->NextInput;
    if (c->Status.load() & csInputMarked) {
      const bool started = c->InputRequestStart();
      c->IssueInputRequests(started);
      c->iIncrementStatistics(t);
    }
    c = next;
  }
  for (CDataCommunicator* c = InputListHead; c;) {
    CDataCommunicator* next = c->NextInput;
    if (c->Status.load() & csInputMarked) {
      c->InputRequestCompleted();
      c->iIncrementStatistics(t);
      if (c->DataLock) w32::EnterCriticalSection(c->DataLock);
      c->Status.fetch_and(~csInputMarked);
      c->Status.fetch_or(csInputRequested);
      if (c->DataLock) w32::LeaveCriticalSection(c->DataLock);
    }
    c = next;
  }
  Flags.fetch_and(~cfInputPending);
  DWORD minT = 0, maxT = 0;
  if (AllInputFinalized(minT, maxT)) {
    if (Tracing(tfIO)) CoreTrace("CORE C clsInputRequest: FIN");
    State = clsDataMeasured;
    return false;
  }
  if (maxT > 0) {
    if (Tracing(tfIO)) CoreTrace("CORE C clsInputRequest: WAIT");
    Flags.fetch_or(cfWaitInput);
    Flags.fetch_and(~cfInputTimedOut);
    StartWait(InputDoneEvent, maxT);
    return true;
  }
  if (Tracing(tfIO)) CoreTrace("CORE C clsInputRequest: WAIT 0/TIMEOUT");
  InputTimedOut();
  State = clsDataMeasured;
  return false;
}

// Prepares the queued records from the head up to PassEnd. Records whose instrument reports
// isfPrepared stay queued for ActivateHead; the others leave the queue here. ActivationLock is
// released around PrepareActivate, so other threads can queue activations meanwhile.
void CCore::PreparePass() {
  w32::EnterCriticalSection(&ActivationLock);
  std::int32_t i = QueueHead;
  w32::LeaveCriticalSection(&ActivationLock);
  if (i != -1) {
    LONGLONG t = rtbase::ReadCounter();
    for (;;) {
      TActivationRecord& r = Records[i];
      // Other threads queue activations and change the record's reasons
      // and queue bits under ActivationLock: its flags change under it here too.
      w32::EnterCriticalSection(&ActivationLock);
      // A prepared record ends the walk: it was dealt with in an earlier call and still waits for
      // its activation.
      if (r.Flags & arPrepared) {
        w32::LeaveCriticalSection(&ActivationLock);
        break;
      }
      // Both are read before the instrument is called, because UnqueueActivation below may take
      // this record out of the queue and its links can no longer be relied on.
      const std::int32_t next = r.QueueNext;
      const bool lastOfPass = i == PassEnd;
      // The reasons gathered so far move into the flags that are handed over. Those that arrive
      // from now on collect in PendingReasons and are not lost: they queue the record again when
      // this round is over.
      r.Flags |= r.PendingReasons & arReasonMask;
      r.PendingReasons = 0;
      const DWORD flags = r.Flags;
      w32::LeaveCriticalSection(&ActivationLock);
      InstrumentStepTime = 0;
      CKernelInstrument* inst = r.Instrument;
      const DWORD reasons = (flags & arHandedReasons) | (Flags.load() & cfLate);
      if (inst) {
        if (Tracing(tfInstruments))
          CoreTraceActivation("CORE C PrepareActivate", inst->KernelName(), "AM", reasons);
        inst->PrepareActivate(reasons);
      }
      const LONGLONG d = Elapsed(t);
      if (!(flags & arOverTimeLimit)) InstrumentStepTime += d;
      InstrumentTime += d;
      r.ActionTime += d;
      const bool lagging = flags & arLagging;
      w32::EnterCriticalSection(&ActivationLock);
      // A record without an instrument, or one whose instrument declines, is not prepared and
      // leaves the queue. The time of a lagging record is added to LagTime either way, but
      // LagCount grows only when it is prepared.
      if (inst && (inst->KernelStateFlags() & isfPrepared)) {
        r.Flags |= arPrepared;
        r.PreparedCount += 1;
        if (lagging) {
          r.LagCount += 1;
          r.LagTime += d;
        }
      } else {
        r.Flags &= arKeepAfterPrepare;
        if (lagging) r.LagTime += d;
        UnqueueActivation(static_cast<DWORD>(i));
        // Reasons that came in while the instrument was being prepared would otherwise be
        // forgotten with the old ones, so the record is queued anew.
        if (r.PendingReasons & arReasonMask) QueueActivation(static_cast<DWORD>(i));
      }
      w32::LeaveCriticalSection(&ActivationLock);
      if (lastOfPass || next == -1) break;
      i = next;
    }
  }
  State = clsDataPrepared;
}

// Activates the prepared record at the head of the queue. It remains the head while its instrument
// is suspended, and is taken out only when the instrument no longer reports isfPrepared. The
// caller has made sure that the queue is not empty.
void CCore::ActivateHead() {
  w32::EnterCriticalSection(&ActivationLock);
  const std::int32_t i = QueueHead;
  w32::LeaveCriticalSection(&ActivationLock);
  TActivationRecord& r = Records[i];
  CKernelInstrument* inst = r.Instrument;
  ActivatedIndex = i;
  w32::EnterCriticalSection(&ActivationLock);
  r.Flags |= arStarted;
  const DWORD flags = r.Flags;
  w32::LeaveCriticalSection(&ActivationLock);
  LONGLONG t0 = rtbase::ReadCounter();
  const DWORD step = static_cast<DWORD>(SequenceNumber.load());
  // A suspended instrument is activated several times within one step with the same reasons.
  // LastExceptionStep keeps its exception method from being called more than once per step.
  if (inst && (flags & arReasonDriverException) && inst->DriverExceptionMethod() != kNoMethod &&
      r.LastExceptionStep != step) {
    r.LastExceptionStep = step;
    qk_def::TValue arguments{};
    char err[kErrorTextHigh + 1] = {};
    if (!inst->Invoke(inst->DriverExceptionMethod(), &arguments, nullptr, kErrorTextHigh, err))
      ReportRuntimeError(inst->KernelName(), err);
  }
  const DWORD reasons = (flags & arHandedReasons) | (Flags.load() & cfLate);
  if (inst) {
    if (Tracing(tfInstruments)) CoreTraceNamed("CORE C Activate", inst->KernelName());
    inst->Activate(reasons);
  }
  // Elapsed works on the copy s, so t0 still holds the start of the activation for
  // AccountInstrumentTime.
  LONGLONG s = t0;
  const LONGLONG d = Elapsed(s);
  if (!(flags & arOverTimeLimit)) InstrumentStepTime += d;
  AccountInstrumentTime(static_cast<DWORD>(i), 1, t0);

  if (inst && (inst->KernelStateFlags() & isfPrepared)) {
    // A procedure of the action is suspended: activate it again after the
    // I/O it asked for.
    const DWORD f = Flags.load();
    // The record stays prepared at the head, so clsActivate comes back to this method once the I/O
    // is done, or at once if none is pending.
    if (f & cfOutputPending) State = clsOutputRequest;
    else if (f & cfInputPending) State = clsDataPrepared;
    else State = clsActivate;
    // While the project is being stopped, an instrument that keeps suspending itself could hold
    // the thread in this loop. If messages are waiting, the step is ended so that they can be
    // handled.
    if (Compiler && (Compiler->ProjectManagerState() & pmsStopping) && !rtbase::QueueEmpty()) {
      if (Tracing(tfInstruments)) CoreTraceNamed("CORE C ForcedExit", inst->KernelName());
      State = clsTimeStepFinished;
    }
    return;
  }
  if (inst && Tracing(tfInstruments)) CoreTraceNamed("CORE C Finished", inst->KernelName());
  w32::EnterCriticalSection(&ActivationLock);
  r.Flags &= arKeepAfterActivate;
  // The last record of the pass is done: clearing PassEnd makes clsActivate treat the pass as
  // over, even if more records have been queued behind it.
  if (i == PassEnd) PassEnd = -1;
  QueueHead = r.QueueNext;
  if (QueueHead != -1) Records[QueueHead].QueuePrev = -1;
  else QueueTail = -1;
  r.QueueNext = r.QueuePrev = -1;
  // The record must be out of the queue and its links reset before this, since QueueActivation
  // links it in again.
  if (r.PendingReasons & arReasonMask) {
    if (inst && Tracing(tfInstruments)) CoreTraceNamed("CORE C Requeued", inst->KernelName());
    QueueActivation(static_cast<DWORD>(i));
  }
  const bool overLimit = !(r.Flags & arOverTimeLimit) && InstrumentStepTime > InstrumentTimeLimit;
  if (inst && overLimit) r.Flags |= arOverTimeLimit;
  w32::LeaveCriticalSection(&ActivationLock);
  State = clsActivate;

  // Reported after ActivationLock is left. The arOverTimeLimit bit set above keeps the same
  // instrument from being reported again while it stays set. The instrument is told to stop and
  // the log gets a line in both modes; a runtime error follows only without ooSoftRealTime.
  if (inst && overLimit) {
    inst->KernelStateFlags() |= isfStop;
    std::string line = "Přístroj překročil vymezený časový limit: "_cz;
    line += inst->KernelName();
    qk_main::AddLogError(0, 0xFFFFFFFF, line.c_str());
    if (!(Options & ooSoftRealTime))
      ReportRuntimeError(inst->KernelName(), "Přístroj překročil vymezený časový limit."_cz);
  }
}

// State is idle and the stamp is taken before StepFinishedEvent is set, so a thread woken by it
// finds the step complete.
void CCore::FinishStep() {
  if (Tracing(tfStates)) CoreTrace("CORE C clsTimeStepFinished");
  for (DWORD i = 0; i < TrackerCount; ++i) Trackers[i]->TimeStepEnd();
  StepStamp.store(rtbase::ReadCounter());
  State = clsIdle;
  w32::SetEvent(StepFinishedEvent);
  w32::Sleep(0);
}

// --- Strict real-time check -----------------------------------------------------------------------

void CCore::StrictRealTimeCheck(LONGLONG t) {
  // Judges one reference record for the whole application. Without a time limit or a valid record
  // there is nothing to measure and the lateness data stay untouched.
  if (!(Options & ooTimeErrorLimit) || ReferenceRecord < 0 || static_cast<DWORD>(ReferenceRecord) >= InstrumentCount)
    return;
  const TActivationRecord& r = Records[ReferenceRecord];
  bool late = false;
  LONGLONG lateness = 0;
  const LONGLONG rDue = AddTimes(r.RNext, RCorrection);
  const LONGLONG aDue = AddTimes(r.ANext, ACorrection);
  // Late means strictly after the corrected due time: with 1000 due, 1000 is on time and 1012 is
  // 12 late. The second due time counts only for a delayed record, and only if the first did not
  // already make it late.
  if (rDue != kNever && t > rDue) {
    late = true;
    lateness = t - rDue;
  } else if ((r.Flags & arDelayed) && aDue != kNever && t > aDue) {
    late = true;
    lateness = t - aDue;
  }
  if (!late) {
    OnTimeMoment = t;
    Lateness = kNever;
    return;
  }
  // Catching up is not an error: after a lateness of 40, one of 25 or less starts a new period at
  // t, while 26 continues the old one. OnTimeMoment then marks the start of the period, not a step
  // that was on time.
  if (Lateness == kNever || lateness + kLatenessShrink <= Lateness) {
    OnTimeMoment = t;
    Lateness = lateness;
    return;
  }
  const DWORD limit = Compiler ? Compiler->CoreSettings().TimeErrorLimit : kNoLimit;
  // With a limit of 500 and a period begun at 1000, a late step at 1500 is still tolerated and one
  // at 1501 is an error. Lateness follows the latest value, so the next shrink is measured from
  // there.
  if (OnTimeMoment == kNever || t - OnTimeMoment <= static_cast<LONGLONG>(limit)) {
    Lateness = lateness;
    return;
  }
  // Keeps the error from being repeated at each late step: with OnTimeMoment at kNever the test
  // above just records the lateness, until a step is on time or the lateness shrinks enough to
  // start a new period.
  OnTimeMoment = kNever;
  Lateness = 0;
  if (!(Options & ooSoftRealTime)) {
    ReportRuntimeError(kCoreSourceName,
                       "Chyba časování -- aplikace není schopna pracovat v režimu pevného reálného času"_cz);
    return;
  }
  // At most one box is open at a time, but each new error adds a line to the log.
  if (!TimingErrorBox) TimingErrorBox = OpenTimingErrorBox();
  qk_main::AddLogError(0, 0xFFFFFFFF, "Chyba časování!"_cz);
}

// The core owns the box: it deletes it when the closing event arrives in ReceiveEvent, or in Done
// if it is still open.
CTimingErrorBox* CCore::OpenTimingErrorBox() {
  std::string title = "Quorvik Lab - ";
  if (Compiler && Compiler->FilePath()) title += Compiler->FilePath();
  auto* box = new CTimingErrorBox;
  box->Init(title.c_str(), "Chyba časování!"_cz, "Aplikace je příliš náročná na čas."_cz,
            "Prodlužte nejkratší časové kroky."_cz, true, this);
  box->Show();
  return box;
}

}  // namespace qk_core
