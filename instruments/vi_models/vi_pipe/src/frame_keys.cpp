// The pure arithmetic of the pipes' flow (vi_pipe/pipe.h): the time step
// in milliseconds, the frame count, the frame keys and the list a frame
// draws.
#include <cmath>

#include "vi_pipe/pipe.h"

namespace vi_pipe {

namespace {
// The frame key: the frame's code in the top six bits, the repeat in
// thousandths below.
constexpr unsigned kFrameShift = 26;
constexpr DWORD kFrameCodes = 1u << (32 - kFrameShift);
constexpr double kRepeatLimit = double(1u << kFrameShift);
} // namespace

DWORD TimeStepMs(double seconds) {
  const double ms = std::floor(std::fabs(seconds) * 1000.0 + 0.5);
  return ms >= 4294967295.0 ? 0xFFFFFFFFu : DWORD(ms);
}

DWORD AnimationCountOf(DWORD entry) {
  if (entry == 0) return 1;
  return entry > kMaxAnimations ? kMaxAnimations : entry;
}

std::optional<DWORD> FrameKey(DWORD frame, DWORD thickness, bool vertical, double repeat) {
  const DWORD code = 3 * frame + 3 + thickness + (vertical ? 4u : 0u);
  const double thousandths = std::trunc(double(float(repeat)) * 1000.0);
  if (code >= kFrameCodes || !(thousandths >= 0.0) || thousandths >= kRepeatLimit)
    return std::nullopt;
  return (code << kFrameShift) + DWORD(thousandths);
}

DWORD FrameList(const TFrameLists& lists, DWORD frame) {
  if (lists.Ids.empty()) return 0;
  return lists.Ids[frame < lists.Ids.size() ? frame : 0];
}

} // namespace vi_pipe
