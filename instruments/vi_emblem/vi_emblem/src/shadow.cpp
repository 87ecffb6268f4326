// The shading generator of the symbols (vi_emblem/shadow.h).
#include "vi_emblem/shadow.h"

namespace vi_emblem {

namespace {

// Yields the colours of a shaded edge one call at a time, running between body and shadow colours
// in three equal segments. Init sets the colours and the segment length, then GetColor starts a
// segment at each boundary and moves one step per call, so the colours depend on the order of
// calls.
qk::INT Red(qk::DWORD c) { return qk::INT(c & 0xFF); }
qk::INT Green(qk::DWORD c) { return qk::INT((c >> 8) & 0xFF); }
qk::INT Blue(qk::DWORD c) { return qk::INT((c >> 16) & 0xFF); }

// Fixed point: one whole step is 65536.
constexpr std::int64_t kOne = 65536;
constexpr qk::INT kSegments = 3;

}  // namespace

void CShadowGenerator::Init(qk::INT count, qk::DWORD topShadow, qk::DWORD body, qk::DWORD bottomShadow) {
  if (count < 0) count = 0;
  TopShadow = topShadow;
  Body = body;
  BottomShadow = bottomShadow;
  // The extra three keep Segment at 1 or more even for a count of 0. A count of 10 gives 13 / 3 =
  // 4, and three segments of 4 cover it.
  Count = count + kSegments;
  Given = 0;
  Step = 1;
  Segment = Count / kSegments;
  TwoSegments = 2 * Segment;
}

void CShadowGenerator::StartSegment(qk::DWORD from, qk::DWORD to) {
  StartR = Red(from);
  StartG = Green(from);
  StartB = Blue(from);
  // From 0 to 255 in 4 steps this is 4177920, or 63.75 in fixed point; step 2 then gives 127 and
  // step 4 gives 255.
  StepR = qk::INT((Red(to) - StartR) * kOne / Segment);
  StepG = qk::INT((Green(to) - StartG) * kOne / Segment);
  StepB = qk::INT((Blue(to) - StartB) * kOne / Segment);
}

qk::DWORD CShadowGenerator::GetColor(qk::BYTE reversed) {
  if (Segment <= 0) return Body;  // never initialised
  if (Given == 0)
    reversed ? StartSegment(BottomShadow, Body) : StartSegment(Body, TopShadow);
  else if (Given == Segment)
    reversed ? StartSegment(Body, TopShadow) : StartSegment(TopShadow, Body);
  else if (Given == TwoSegments)
    reversed ? StartSegment(TopShadow, Body) : StartSegment(Body, BottomShadow);
  const qk::INT r = StartR + qk::INT((std::int64_t(Step) * StepR) >> 16);
  const qk::INT g = StartG + qk::INT((std::int64_t(Step) * StepG) >> 16);
  const qk::INT b = StartB + qk::INT((std::int64_t(Step) * StepB) >> 16);
  ++Given;
  // Step runs from 1 to Segment, so a segment begins one step past its start colour and finishes
  // at its end.
  if (++Step > Segment) Step = 1;
  return qk::DWORD(r + g * 256 + b * 65536);
}

}  // namespace vi_emblem
