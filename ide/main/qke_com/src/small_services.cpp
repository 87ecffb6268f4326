// The instrument predicates of the editors, the position of an instrument
// among its owner's subordinates, darkening a colour and replacing text.
#include "qke_com/small_services.h"

#include <cstring>
#include <string>

#include "qk_vinst/instrument.h"
#include "qk_vinst/timer_info.h"

namespace qke_com {

using qk::DWORD;
using qk::INT;
using qk_vinst::CInstrument;

bool HasVisualOwner(const CInstrument* instrument) {
  return instrument != nullptr && !(instrument->InstrumentOptions & qk_vinst::ioInvisible) &&
         instrument->PVOwner != nullptr;
}

bool HasOwnerName(const CInstrument* instrument) { return instrument != nullptr && instrument->OwnerName[0] != '\0'; }

bool IsInstrumentTimed(const CInstrument* instrument) {
  return instrument != nullptr && (instrument->TimerInfo.Flags & qk_vinst::tfPresent) != 0;
}

bool HasOwnTimeStep(const CInstrument* instrument) {
  return instrument != nullptr && (instrument->TimerInfo.Flags & qk_vinst::tfKindMask) == qk_vinst::tfKindMask;
}

bool PassesOwnerFlagTest(const CInstrument* instrument) {
  if (instrument == nullptr) return false;
  if (instrument->PVOwner == nullptr || !(instrument->InstrumentOptions & kOwnerTestFlag)) return true;
  return !(instrument->PVOwner->InstrumentOptions & kOwnerExemptFlag);
}

void FindPositionInOwner(CInstrument* instrument, CInstrument*& next, INT& index) {
  next = nullptr;
  index = -1;
  if (instrument == nullptr || instrument->PVOwner == nullptr) return;
  CInstrument* owner = instrument->PVOwner;
  DWORD cursor = 0;
  CInstrument* child = nullptr;
  bool found = false;
  while (owner->IEnumerate(cursor, child)) {
    ++index;
    if (child == instrument) {
      found = true;
      break;
    }
  }
  if (!found) {
    index = -1;
    return;
  }
  // The cursor stands behind the instrument: the next one follows it.
  if (owner->IEnumerate(cursor, child) && child != nullptr) next = child;
  else index = -1;
}

vgr::TColor DarkenColor(vgr::TColor color) {
  const auto darken = [](unsigned c) { return static_cast<std::uint8_t>(c > 1 ? c * 3 / 4 : c * 5 / 4); };
  return vgr::MakeRGB(darken(vgr::GetRed(color)), darken(vgr::GetGreen(color)), darken(vgr::GetBlue(color)));
}

void ReplaceAll(std::size_t capacity, char* text, std::size_t findLength, const char* find,
                std::size_t replacementLength, const char* replacement) {
  if (text == nullptr || capacity == 0 || find == nullptr || findLength == 0) return;
  if (replacement == nullptr) replacementLength = 0;
  const std::string searched(find, findLength);
  std::size_t from = 0;
  for (;;) {
    const std::size_t length = strnlen(text, capacity);
    if (length >= capacity) return;  // not a terminated text of that capacity
    char* hit = from <= length ? std::strstr(text + from, searched.c_str()) : nullptr;
    if (hit == nullptr) return;
    const std::size_t at = static_cast<std::size_t>(hit - text);
    // Delete the found text, then insert the replacement, keeping what fits.
    std::memmove(text + at, text + at + findLength, length - at - findLength + 1);
    const std::size_t rest = length - findLength;
    const std::size_t room = capacity - 1 - rest;
    const std::size_t put = replacementLength < room ? replacementLength : room;
    std::memmove(text + at + put, text + at, rest - at + 1);
    std::memcpy(text + at, replacement, put);
    from = at + put;
  }
}

}  // namespace qke_com
