// Small questions about instruments that every editor of the environment
// answers the same way (visual owner, owner name, timing, the position
// among the owner's subordinates) and two services of plain values: the
// darker variant of a colour and replacing every occurrence of a text.
//
// Ownership: the instruments stay the core's; nothing is kept. Threads:
// the GUI thread (the instruments are the window's). Errors: none; a null
// instrument answers FALSE (or -1) where it may be given.
#pragma once

#include <cstddef>

#include "qk/types.h"
#include "views/vgr.h"

namespace qk_vinst {
class CInstrument;
}

namespace qke_com {

// Class flags of the owner test (PassesOwnerFlagTest).
inline constexpr qk::DWORD kOwnerTestFlag = 1u << 24;
inline constexpr qk::DWORD kOwnerExemptFlag = 1u << 26;

// TRUE when the instrument exists, is visual and has a visual owner.
bool HasVisualOwner(const qk_vinst::CInstrument* instrument);
// TRUE when its owner name is not empty.
bool HasOwnerName(const qk_vinst::CInstrument* instrument);
// Its timer entry says it is timed; timed with a time step of its own.
bool IsInstrumentTimed(const qk_vinst::CInstrument* instrument);
bool HasOwnTimeStep(const qk_vinst::CInstrument* instrument);
// FALSE for null; TRUE without a visual owner or without kOwnerTestFlag;
// otherwise TRUE when the owner's class lacks kOwnerExemptFlag.
bool PassesOwnerFlagTest(const qk_vinst::CInstrument* instrument);
// The 0-based place of the instrument among its visual owner's
// subordinates and the one that follows it. Both stay -1 (null) without an
// owner, and for the last subordinate (no follower) or one the owner does
// not enumerate.
void FindPositionInOwner(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument*& next, qk::INT& index);

// Each of red, green and blue above 1 becomes three quarters of itself,
// 0 and 1 stay.
vgr::TColor DarkenColor(vgr::TColor color);
// Replaces every occurrence of find (length findLength) in the terminated
// text of capacity bytes (terminator included) by the replacement; the
// search goes on behind each inserted text, so it ends for every input.
// A replacement that does not fit is cut at the capacity.
void ReplaceAll(std::size_t capacity, char* text, std::size_t findLength, const char* find,
                std::size_t replacementLength, const char* replacement);

}  // namespace qke_com
