// The instrument search's criteria (namespace qke_dlg), kept by the
// environment's window from one search to the next until it closes: the
// three patterns, the kinds sought, the classes that may match and the
// instrument where the next search continues.
//
// Ownership: plain values; the last visited instrument is the compiler's
// and is only compared, never followed, until the administrator still
// holds it. Threads: the GUI thread.
#pragma once

#include <bitset>
#include <cstdint>

namespace qk_vinst {
class CInstrument;
}

namespace qke_dlg {

inline constexpr std::uint32_t kFindPatternHigh = 63;
inline constexpr std::size_t kClassSetSize = 65536;
// Members of the kinds sought.
enum : std::uint32_t { fkTimers = 0, fkPanels = 1, fkOthers = 2, fkInvisible = 3, fkUntimed = 4 };
inline constexpr std::uint32_t kAllFindKinds = 0x1F;

struct TFindSettings {
  char NamePattern[kFindPatternHigh + 1] = {};
  char OwnerPattern[kFindPatternHigh + 1] = {};
  char TimerPattern[kFindPatternHigh + 1] = {};
  std::uint32_t Kinds = kAllFindKinds;
  std::bitset<kClassSetSize> Classes;  // every class when a search has not stored any
  qk_vinst::CInstrument* LastVisited = nullptr;
  TFindSettings() { Classes.set(); }
};

}  // namespace qke_dlg
