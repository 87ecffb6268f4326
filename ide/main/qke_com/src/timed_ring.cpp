// The order numbers along a timer's ring (qke_com/timed_ring.h).
#include "qke_com/timed_ring.h"

#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument.h"

namespace qke_com {

namespace {

using qk_vinst::CInstrument;

// The first instrument of the timer's current ring (null: none).
CInstrument* FirstInRing(CInstrument* timer) {
  auto* sequencer = dynamic_cast<qk_vinst::CSequencer*>(timer);
  if (sequencer == nullptr || sequencer->PTLast == nullptr) return nullptr;
  return sequencer->PTLast->PTNext;
}

// Walks the ring from its first instrument until the first comes back (a
// ring broken by a null link ends there as well); f answers FALSE to stop.
template <typename F>
void WalkRing(CInstrument* timer, F&& f) {
  CInstrument* first = FirstInRing(timer);
  qk::INT count = 1;
  for (CInstrument* i = first; i != nullptr; i = i->PTNext, ++count) {
    if (!f(i, count)) return;
    if (i->PTNext == first) return;
  }
}

}  // namespace

qk::INT TimedPosition(CInstrument* instrument, qk::INT caseIndex, bool renumber) {
  if (instrument == nullptr || instrument->PTOwner == nullptr) return -1;
  CInstrument* timer = instrument->PTOwner;
  if (auto* selector = dynamic_cast<qk_vinst::CSelector*>(timer)) {
    if (caseIndex < 0 || !selector->SetCaseIndex(qk::DWORD(caseIndex))) return -1;
  }
  qk::INT found = -1;
  WalkRing(timer, [&](CInstrument* i, qk::INT count) {
    if (renumber) i->TimerInfo.Offset = count;
    if (i == instrument) found = count;
    return renumber || found < 0;
  });
  return found;
}

void NumberTimedRing(CInstrument* timer) {
  WalkRing(timer, [](CInstrument* i, qk::INT count) {
    i->TimerInfo.Offset = count;
    return true;
  });
}

void SetTimedCase(qk_vinst::CTimerInfo& info, CInstrument* timer, qk::INT caseIndex) {
  auto* selector = dynamic_cast<qk_vinst::CSelector*>(timer);
  char name[qk_vinst::kCaseNameHigh + 1] = {};
  if (selector == nullptr || caseIndex < 0 || !selector->GetIndexName(qk::DWORD(caseIndex), qk_vinst::kCaseNameHigh, name))
    return;
  info.SetSelectorCase(qk_vinst::kCaseNameHigh, name);
  info.PCase = selector->GetCurrentCase();
}

}  // namespace qke_com
