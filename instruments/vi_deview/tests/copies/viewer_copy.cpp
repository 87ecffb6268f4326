// A stand-in viewer plug-in for the test of the library's copies: it links
// the chart library as a viewer does and answers the time-axis content its
// own table of defaults gives (after setting it, when set is not 0).
#include "vchart/defaults.h"
#include "vchart/timeaxis.h"

extern "C" __attribute__((visibility("default"))) unsigned ViewerTimeContent(unsigned set) {
  if (set != 0) vchart::Defaults.TimeContent = set;
  const vchart::CTimeAxis axis;
  return axis.Content;
}
