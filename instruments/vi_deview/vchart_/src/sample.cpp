// The sample record.
#include "vchart_/sample.h"

namespace vchart_ {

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
