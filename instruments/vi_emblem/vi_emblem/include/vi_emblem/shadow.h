// The shading generator of the symbols (exported): a colour ramp for
// line-by-line shading, body colour to top shadow, back to the body, then
// to the bottom shadow, in three segments of (count + 3) / 3 steps each,
// computed in signed 16.16 fixed point. Fourteen 32-bit words, all zero
// after construction; copying copies them all.
//
// Threads: any (a plain value). Errors: none; a count below 0 is taken as
// 0, so the segment length is at least 1.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace vi_emblem {

class CShadowGenerator {
 public:
  // Starts a ramp of count + 3 colours (colours 0x00BBGGRR).
  void Init(qk::INT count, qk::DWORD topShadow, qk::DWORD body, qk::DWORD bottomShadow);
  // The next colour; reversed runs the segments from the other ends.
  qk::DWORD GetColor(qk::BYTE reversed);

  qk::DWORD TopShadow = 0;
  qk::DWORD Body = 0;
  qk::DWORD BottomShadow = 0;
  qk::INT Count = 0;       // the step count plus 3 (kept)
  qk::INT Given = 0;       // colours given out so far
  qk::INT Step = 0;        // step within the current segment, from 1
  qk::INT StartR = 0, StartG = 0, StartB = 0;
  qk::INT StepR = 0, StepG = 0, StepB = 0;  // per step, 16.16
  qk::INT Segment = 0;
  qk::INT TwoSegments = 0;

 private:
  void StartSegment(qk::DWORD from, qk::DWORD to);
};

static_assert(sizeof(CShadowGenerator) == 14 * 4, "fourteen 32-bit words");

}  // namespace vi_emblem
