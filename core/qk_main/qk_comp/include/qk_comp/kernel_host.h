// The runtime kernel's host of a module built to run: the compiler's own
// answers (its engine, its instruments, each handed to the kernel as an
// adapter that lets the kernel activate it, and the start of the system
// instrument's and the scheduler's timing) over the host that the module
// services give for the rest (settings, file path, the step's time
// variables, the project manager's state, the run event, busy box); and
// the compiler's time-step tracker, which brackets every time step of the
// kernel with the scheduler's step begin and end. It is also the kernel
// side of the administrator's exception delivery: the activations that
// instruments ask for their receivers go into the kernel's queue.
//
// Ownership: the compiler owns its kernel host, the host owns the
// adapters and the tracker; neither owns the instruments nor the
// services' host, which must outlive the kernel. Threads: the GUI thread,
// as the kernel asks its host and calls its trackers. Errors: none; an
// instrument without a runtime index gets no adapter.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "qk_comp/administrator.h"
#include "qk_core/communicator.h"
#include "qk_core/host.h"

namespace qk_vinst {
class CKernelInstrumentLink;
}

namespace qk_comp {

class CCompiler;

// At the start of each time step it gives the engine the step's sequence
// number (the kernel's step counter), so that elements evaluated once a
// step are evaluated again in the next; then it forwards the start and
// the end of the step to the compiler's scheduler (when it has one).
class CTimeStepTracker : public qk_core::CTimeStepTracker {
 public:
  CTimeStepTracker(CCompiler& compiler, const std::atomic<DWORD>& stepCounter)
      : compiler_(compiler), stepCounter_(stepCounter) {}
  void TimeStepBegin() override;
  void TimeStepEnd() override;

 private:
  CCompiler& compiler_;
  const std::atomic<DWORD>& stepCounter_;
};

class CKernelHost : public qk_core::CCoreHost, public IActivationKernel {
 public:
  CKernelHost(CCompiler& compiler, qk_core::CCoreHost& services);
  ~CKernelHost() override;
  CKernelHost(const CKernelHost&) = delete;
  CKernelHost& operator=(const CKernelHost&) = delete;

  // Makes an adapter for every instrument of the compiler's administrator
  // (its order), replacing those made before; the kernel takes them when
  // it is initialised.
  void TakeInstruments();

  qk_expr::CExpressionEngine* Engine() override;
  const qk_core::TCoreSettings& CoreSettings() override { return services_.CoreSettings(); }
  const char* FilePath() override { return services_.FilePath(); }
  DWORD InstrumentCount() override;
  qk_core::CKernelInstrument* Instrument(DWORD ordinal) override;
  qk_core::TStepTimeVariables StepTimeVariables() override { return services_.StepTimeVariables(); }
  DWORD ProjectManagerState() override { return services_.ProjectManagerState(); }
  void IsAliveResult(qk::LPARAM section) override { services_.IsAliveResult(section); }
  w32::HANDLE RunEvent() override { return services_.RunEvent(); }
  void SetStepUnderWay(bool on) override { services_.SetStepUnderWay(on); }
  // Called on the kernel's timing thread; the tracker hands the counter to
  // the engine on the GUI thread.
  void SetStepCounter(DWORD counter) override {
    stepCounter_.store(counter);
    services_.SetStepCounter(counter);
  }
  // The system instrument's timing, and the scheduler's unless the kernel
  // started it as a timed instrument.
  void StartSystemTiming(qk_core::CCore* core, bool schedulerStarted) override;
  void ShowBusyInfo(const char* title, const char* text) override { services_.ShowBusyInfo(title, text); }
  void UpdateBusyInfo() override { services_.UpdateBusyInfo(); }
  void CloseBusyInfo() override { services_.CloseBusyInfo(); }

  // The tracker the compiler registers with its kernel.
  CTimeStepTracker* Tracker() { return &tracker_; }

  // Exception delivery into the compiler's kernel (nothing without one).
  void EnterActivationLock() override;
  void LeaveActivationLock() override;
  void WakeUp() override;
  void ActivateInstrument(INT runtimeIndex, DWORD reasons, bool locked) override;
  void ActivateInstrumentAfter(INT runtimeIndex, DWORD delayMs, DWORD reasons, bool locked) override;

 private:
  CCompiler& compiler_;
  qk_core::CCoreHost& services_;
  std::vector<std::unique_ptr<qk_vinst::CKernelInstrumentLink>> instruments_;
  std::atomic<DWORD> stepCounter_{0};
  CTimeStepTracker tracker_;
};

}  // namespace qk_comp
