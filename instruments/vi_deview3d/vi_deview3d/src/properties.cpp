// Properties of the 3D data viewer: the inspector's rows (the procedures
// and events are procedures.cpp's).
#include "qk_desc/procedures.h"
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* enumerator) {
  qk_3d::C3DInstrument::DescribeProperties(part, enumerator);
}

}  // namespace vi_deview3d
