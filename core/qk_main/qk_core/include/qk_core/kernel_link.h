// The core as the data elements see it: the kernel link that activates the
// instruments of changed elements, and the lookup of the kernel that runs
// an instrument.
//
// Ownership: the link does not own its core; Attach after the core's
// Initialize (the activation records exist then) and Detach before the
// core's Done. The engine holds the link in its runtime links.
// Threads: Enter, Leave, ActivateInstrument and WakeUp may be called on
// any thread (they take the core's ActivationLock); Attach, Detach and
// KernelOf on the GUI thread.
// Errors: an instrument the core does not run is not activated.
#pragma once

#include <functional>
#include <unordered_map>

#include "qk_expr/runtime_links.h"

namespace qk_core {

class CCore;

class CCoreKernelLink : public qk_expr::CKernelLink, public qk_expr::CInstrumentKernels {
 public:
  // Learns the instruments of the core's activation records by the
  // identity the data elements use.
  void Attach(CCore* core);
  void Detach();

  // CKernelLink.
  void Enter() override;
  void Leave() override;
  void WakeUp() override;
  void ActivateInstrument(void* instrument, qk::DWORD reason) override;
  void ActivateInstrumentAfter(void* instrument, qk::DWORD delay, qk::DWORD reason) override;
  void SignalClientsPending() override;
  // A time-step message is out or a wake-up is pending.
  bool StepUnderWay() override;

  // CInstrumentKernels: this link for an instrument of its core.
  qk_expr::CKernelLink* KernelOf(void* instrument) override;

  // The remote-data server's signal that changes are pending (none: no
  // server runs).
  std::function<void()> ClientsPending;

 private:
  bool IndexOf(void* instrument, qk::DWORD& index) const;

  CCore* core_ = nullptr;
  std::unordered_map<void*, qk::DWORD> index_;
};

}  // namespace qk_core
