// The kernel link of the data elements, served by a core.
#include "qk_core/kernel_link.h"

#include "qk_core/core.h"

namespace qk_core {

// Builds the map from an element's identity to its record number, so the records must be filled
// before this call; without them the map stays empty and lookups fail. If two records share an
// identity, emplace keeps the first.
void CCoreKernelLink::Attach(CCore* core) {
  core_ = core;
  index_.clear();
  if (!core || !core->Records) return;
  for (DWORD i = 0; i < core->InstrumentCount; ++i)
    if (CKernelInstrument* inst = core->Records[i].Instrument) index_.emplace(inst->ElementIdentity(), i);
}

void CCoreKernelLink::Detach() {
  core_ = nullptr;
  index_.clear();
}

// On failure index is left unchanged, and the callers then do nothing.
bool CCoreKernelLink::IndexOf(void* instrument, DWORD& index) const {
  if (!core_ || !instrument) return false;
  const auto it = index_.find(instrument);
  if (it == index_.end()) return false;
  index = it->second;
  return true;
}

// Enter and Leave must be paired with the same core attached: a Detach between them would make
// Leave skip the unlock and leave ActivationLock held.
void CCoreKernelLink::Enter() {
  if (core_) w32::EnterCriticalSection(&core_->ActivationLock);
}

void CCoreKernelLink::Leave() {
  if (core_) w32::LeaveCriticalSection(&core_->ActivationLock);
}

void CCoreKernelLink::WakeUp() {
  if (core_) core_->WakeUp(false, false, false);
}

void CCoreKernelLink::ActivateInstrument(void* instrument, DWORD reason) {
  DWORD index = 0;
  if (IndexOf(instrument, index)) core_->ActivateInstrument(index, reason, true);
}

void CCoreKernelLink::ActivateInstrumentAfter(void* instrument, DWORD delay, DWORD reason) {
  DWORD index = 0;
  if (IndexOf(instrument, index)) core_->ActivateInstrumentAfter(index, delay, reason, false);
}

void CCoreKernelLink::SignalClientsPending() {
  if (ClientsPending) ClientsPending();
}

bool CCoreKernelLink::StepUnderWay() { return core_ && core_->StepUnderWay(); }

qk_expr::CKernelLink* CCoreKernelLink::KernelOf(void* instrument) {
  DWORD index = 0;
  return IndexOf(instrument, index) ? this : nullptr;
}

}  // namespace qk_core
