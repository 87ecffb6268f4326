// The order numbers of timed instruments (namespace qke_com): an
// instrument timed by a timer stands at a place in the timer's ring (for a
// selector, in the ring of one case), counted from 1 in ring order; the
// number is the instrument's timer offset, the value after the comma of
// its timer entry ("clock, 3"), by which the ring sorts registrations.
//
// TimedPosition walks the current ring of the instrument's timer (for a
// selector after selecting the case given) and answers the instrument's
// count, -1 when the ring does not hold it; with renumber every
// instrument of the ring first takes its count as its offset.
// NumberTimedRing gives the instruments of a timer's current ring the
// offsets 1, 2, 3 ...
// SetTimedCase puts a timer entry that names a selector into the case of
// the index (its name and the selector's current case element); another
// timer, a negative index or one the selector lacks leave it unchanged.
//
// Ownership: nothing is kept; the instruments are the core's. Threads: the
// GUI thread. Errors: a null instrument, a timer that is none or keeps no
// ring, and an instrument not in the ring answer -1 (NumberTimedRing then
// does nothing).
#pragma once

#include "qk/types.h"

namespace qk_vinst {
class CInstrument;
class CTimerInfo;
}

namespace qke_com {

qk::INT TimedPosition(qk_vinst::CInstrument* instrument, qk::INT caseIndex, bool renumber);
void NumberTimedRing(qk_vinst::CInstrument* timer);
void SetTimedCase(qk_vinst::CTimerInfo& info, qk_vinst::CInstrument* timer, qk::INT caseIndex);

}  // namespace qke_com
