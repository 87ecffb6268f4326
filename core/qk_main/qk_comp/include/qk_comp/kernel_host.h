// The runtime kernel's host of a module built to run: the compiler's own
// answers (its engine, and its instruments, each handed to the kernel as
// an adapter that lets the kernel activate it) over the host that the
// module services give for the rest (settings, file path, the step's time
// variables, the project manager's state, the run event, busy box).
//
// Ownership: the compiler owns its kernel host, the host owns the
// adapters; neither owns the instruments nor the services' host, which
// must outlive the kernel. Threads: the GUI thread, as the kernel asks its
// host. Errors: none; an instrument without a runtime index gets no
// adapter.
#pragma once

#include <memory>
#include <vector>

#include "qk_core/host.h"

namespace qk_vinst {
class CKernelInstrumentLink;
}

namespace qk_comp {

class CCompiler;

class CKernelHost : public qk_core::CCoreHost {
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
  void SetStepCounter(DWORD counter) override { services_.SetStepCounter(counter); }
  void StartSystemTiming(qk_core::CCore* core, bool schedulerStarted) override {
    services_.StartSystemTiming(core, schedulerStarted);
  }
  void ShowBusyInfo(const char* title, const char* text) override { services_.ShowBusyInfo(title, text); }
  void UpdateBusyInfo() override { services_.UpdateBusyInfo(); }
  void CloseBusyInfo() override { services_.CloseBusyInfo(); }

 private:
  CCompiler& compiler_;
  qk_core::CCoreHost& services_;
  std::vector<std::unique_ptr<qk_vinst::CKernelInstrumentLink>> instruments_;
};

}  // namespace qk_comp
