// The sample record and the record module's initialiser.
#include "vchart_/sample.h"

namespace vchart_ {

namespace {
std::uint32_t initCalls = 0;
}

void Init_() { ++initCalls; }
std::uint32_t InitCalls() { return initCalls; }

void TSample::Clear() {
  X = Y = LowY = HighY = kNoPixel;
  Start.JulianDate = kNoDate;
  Start.Sequence = 0;
  End.JulianDate = kNoDate;
  End.Sequence = 0;
  Value = Minimum = Maximum = Sum = 0;
  Count = 0;
}

}  // namespace vchart_
