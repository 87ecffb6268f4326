// Property paths and colours of the 3D data viewer: the dotted paths of
// the chart's parts and the colours the application reads and sets by name.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  qk_3d::C3DInstrument::InstrumentSetColor(nameHigh, colorName, blink, color);
}

DWORD CViewer::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return qk_3d::C3DInstrument::InstrumentGetColor(nameHigh, colorName, blink);
}

}  // namespace vi_deview3d
