// An instrument as the runtime core activates it: the adapter that the
// compiler running the application hands to the core for each of its
// instruments. It forwards the activation halves, the state word, the
// timing (start, time change) and blinking calls and Invoke to the
// instrument, tells the module's scheduler apart, and names the
// instrument itself as the identity its data elements use.
//
// Ownership: the adapter does not own its instrument; whoever builds the
// core's instrument list keeps the adapters alive while the core runs.
// Threads: the GUI thread, as the core calls its instruments.
// Errors: Invoke answers false with the message (see CInstrument::Invoke).
#pragma once

#include "qk_core/host.h"
#include "qk_vinst/instrument.h"

namespace qk_vinst {

class CKernelInstrumentLink : public qk_core::CKernelInstrument {
 public:
  explicit CKernelInstrumentLink(CInstrument* instrument) : instrument_(instrument) {}

  const char* KernelName() override { return instrument_->Name.Text; }
  utilkit::TSharedBits& KernelStateFlags() override { return instrument_->StateFlags; }
  DWORD RuntimeIndex() override { return DWORD(instrument_->RuntimeIndex); }
  DWORD TimerFlags() override { return instrument_->TimerInfo.Flags; }
  // An own time step (an instrument of a data-driven module without a
  // timer becomes one with an infinite step).
  void SetTimerStep(DWORD step, DWORD step2) override { instrument_->TimerInfo.SetTimerStep(step, step2, nullptr); }
  void PrepareActivate(DWORD reasons) override { instrument_->PrepareActivate(reasons); }
  void Activate(DWORD reasons) override { instrument_->Activate(reasons); }
  // The OnDriverException procedure (event 3).
  DWORD DriverExceptionMethod() override;
  // A null result: the caller wants none.
  bool Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue* result, DWORD errHigh,
              char* errText) override;
  DWORD TimerStep() override { return instrument_->TimerInfo.Step; }
  DWORD TimerStep2() override { return instrument_->TimerInfo.Step2; }
  void StartTiming(qk_core::CCore* core) override { instrument_->StartTiming(core); }
  void ChangeTime(qk_core::CCore* core) override { instrument_->ChangeTime(core); }
  void Blink(bool on) override { instrument_->Blink(on); }
  bool IsScheduler() override { return (instrument_->StateFlags & sfScheduler) != 0; }
  bool IsTopLevelTimer() override { return (instrument_->InstrumentOptions & ioTimer) && !instrument_->PTOwner; }
  void* ElementIdentity() override { return instrument_; }

  CInstrument* Instrument() const { return instrument_; }

 private:
  CInstrument* instrument_;
};

}  // namespace qk_vinst
