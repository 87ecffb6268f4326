// The words of a project's start, run and stop: the compile automaton's
// states and step results, the stop modes and kinds, the bits of the
// project manager's state word these use, and the messages and timers of
// the manager's window. The automaton itself is a part of the project
// manager (qk_main/project_manager.h); the phase table is qk_main::phases
// (qk_main/project.h).
//
// Threads: constants only.
#pragma once

#include "qk/types.h"

namespace qk_main {

using qk::DWORD;

// The automaton's state (CMainProjectManager::SwitchToState).
enum TCompileProjectState : DWORD {
  cpsStart = 0,              // start of the start-up: phase 1
  cpsWaitForBrowser = 1,     // wait for the network browser (when the compile flags ask)
  cpsStartStop = 2,          // start of the stop: phase 8
  cpsFailed = 3,
  cpsCancelled = 4,          // the user closed the window with Stop
  cpsFinishedEarly = 5,      // no element, or a run-time error during the start-up
  cpsBeginPhase = 6,
  cpsRealize = 7,            // start the phase on the current element
  cpsAfterRealize = 8,
  cpsWaitBeforeConfirm = 9,
  cpsConfirmWait = 10,       // confirm; wait for a message when not all are done
  cpsConfirmPoll = 11,       // confirm; poll when not all are done
  cpsAfterConfirm = 12,
  cpsNextPhase = 13,
  cpsFinished = 14,
};

// What one step tells the step message's handler.
enum TCompileProjectAutomatonResult : DWORD {
  carContinue = 0,  // post the next step at once
  carWait = 1,      // no step until something posts one
  carFinished = 2,
  carFailed = 3,
};

// The first argument of StopProject.
enum TStopMode : DWORD {
  smNormal = 0,      // deferred to the top-level loop when asked inside a nested one
  smImmediate = 1,   // at once, even inside a nested loop
  smRaiseEvent = 2,  // afterwards the manager's handler gets the event kStoppedEventKind/Code
  smEndProgram = 3,  // afterwards the states 8 and 9 are reported and the program ends
};

// Stop kinds (notifications 10 and 11): from the error and partial flags.
enum TStopKind : DWORD {
  skPartial = 1,
  skFull = 2,
  skPartialAfterError = 3,
  skFullAfterError = 4,
};

// Bits of the manager's state word (CProjectManager::State) besides those
// of qk_main/project.h and qk_main/project_manager.h.
inline constexpr DWORD pmPartialStop = 1u << 0;
inline constexpr DWORD pmDelayedStopPosted = 1u << 1;
inline constexpr DWORD pmErrorWaits = 1u << 2;         // a run-time error waits for its box
inline constexpr DWORD pmTaskSwitchSuppressed = 1u << 3;
inline constexpr DWORD pmKeepAlive = 1u << 5;          // synchronised sections need the keep-alive timer
inline constexpr DWORD pmStopDeferred = 1u << 8;
inline constexpr DWORD pmStopPressed = 1u << 9;
inline constexpr DWORD pmWaitForBrowser = 1u << 11;
inline constexpr DWORD pmWindowModal = 1u << 12;
inline constexpr DWORD pmStopRunning = 1u << 15;
inline constexpr DWORD pmStepRequested = 1u << 16;     // a step was asked for while one ran
inline constexpr DWORD pmStepRunning = 1u << 17;
inline constexpr DWORD pmNamesResolved = 1u << 19;
inline constexpr DWORD pmScanFinished = 1u << 21;
// Bits 18 to 26: the network's state of a start-up.
inline constexpr DWORD pmNetworkBits = 0x07FC0000;

// Compile flags of CompileProject.
inline constexpr DWORD cfRunAfterCompile = 1u << 0;
inline constexpr DWORD cfWaitForBrowser = 1u << 3;

// Messages of the manager's window.
inline constexpr qk::UINT kMsgAutomatonStep = 1537;
inline constexpr qk::UINT kMsgAsynchronousError = 1538;   // wParam the code, lParam the element
inline constexpr qk::UINT kMsgFlushLog = 1555;
// Delayed stop: kMsgDelayedStop + kDelayedStopWithBox + kDelayedStopElement
// (lParam the element, else the source object); wParam the argument.
inline constexpr qk::UINT kMsgDelayedStop = 1568;
inline constexpr qk::UINT kMsgDelayedStopLast = 1571;
inline constexpr qk::UINT kDelayedStopWithBox = 1;
inline constexpr qk::UINT kDelayedStopElement = 2;
// The run-project window's message that ends its modal run.
inline constexpr qk::UINT kMsgRunWindowFinished = 1540;

// Flags of the administration notifications (request 31) of a run-time
// error and of a failed start.
inline constexpr DWORD kRuntimeErrorNotification = 0x400002;
inline constexpr DWORD kStartFailedNotification = 0x200002;

// The synchronisation keep-alive timer of the manager's window.
inline constexpr DWORD kKeepAliveTimerId = 53919;
inline constexpr DWORD kKeepAlivePeriodMs = 30000;
// While the connection to the administration service is gone, it is
// opened again at this period (kServiceRetryTimerId of the manager's window).
inline constexpr DWORD kServiceRetryTimerId = 53921;
inline constexpr DWORD kServiceRetryMs = 1000;
// The stop's wait for the servers' answers to its closes: a remote
// element whose server has not answered when it ends leaves the
// connection without the answer.
inline constexpr DWORD kStopCloseTimerId = 53920;
inline constexpr DWORD kStopCloseWaitMs = 500;
// The watch of the remote elements whose opening waits for a network
// server's answer: it ticks while one waits.
inline constexpr DWORD kOpeningWatchTimerId = 53922;
inline constexpr DWORD kOpeningWatchPeriodMs = 100;
// The manager's window tells its timers apart by these ids alone: a timer
// set under another's id replaces it and runs the other's work. A new
// timer of the window joins this list.
inline constexpr DWORD kManagerTimerIds[] = {kKeepAliveTimerId, kServiceRetryTimerId, kStopCloseTimerId,
                                             kOpeningWatchTimerId};
static_assert(
    [] {
      for (const DWORD a : kManagerTimerIds) {
        int same = 0;
        for (const DWORD b : kManagerTimerIds) same += a == b ? 1 : 0;
        if (same != 1) return false;
      }
      return true;
    }(),
    "two timers of the manager's window share an id");

// The event a stop in mode smRaiseEvent raises on the manager's handler.
inline constexpr DWORD kStoppedEventKind = 0x4000;
inline constexpr DWORD kStoppedEventCode = 1;

// The command the run-project window's modal run answers for Stop, and its
// answer when the automaton ended it.
inline constexpr DWORD kRunWindowStopped = 5;
inline constexpr DWORD kRunWindowFinished = 0;

}  // namespace qk_main
