// The channel map's questions answered from its entries.
#include "qk_drv/driver.h"

#include "qk/cp1250.h"
#include "rtbase/str.h"

namespace qk_drv {

namespace {

bool Fail(DWORD high, char* msg, const char* text) {
  if (msg) rtbase::StrAssign(high, msg, rtbase::StrLength(0xFFFF, text), text);
  return false;
}

const char* BadChannel() { return "Nesprávné číslo kanálu"_cz; }

}  // namespace

bool CChannelMap::LoadFromFile(DWORD high, char* msg, DWORD, const char*) {
  entries_.clear();
  return Fail(high, msg, BadChannel());
}

bool CChannelMap::Check(DWORD high, char* msg, DWORD first, DWORD count, DWORD type, DWORD direction) {
  if (type == kBufferChannelType) return true;
  if (entries_.empty()) return Fail(high, msg, BadChannel());
  for (qk::ULONGLONG c = first; c < qk::ULONGLONG(first) + count; ++c) {
    const auto it = entries_.find(DWORD(c));
    if (c > 0xFFFFFFFFull || it == entries_.end()) return Fail(high, msg, BadChannel());
    if (it->second.Direction != direction && it->second.Direction != cdEither)
      return Fail(high, msg, "Nesprávný směr kanálu"_cz);
    if (it->second.Type != type) return Fail(high, msg, "Nesprávný typ kanálu"_cz);
  }
  return true;
}

bool CChannelMap::Get(DWORD high, char* msg, DWORD channel, DWORD& type, DWORD& direction) {
  const auto it = entries_.find(channel);
  if (it == entries_.end()) return Fail(high, msg, BadChannel());
  type = it->second.Type;
  direction = it->second.Direction == cdEither ? cdBidirectional : it->second.Direction;
  return true;
}

}  // namespace qk_drv
