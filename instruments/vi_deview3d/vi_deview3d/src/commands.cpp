// Commands, keys, the popup menu and the settings dialogs of the 3D data
// viewer: the dispatch of the command events and the printing switch.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::ReceiveEvent(vcore::TEvent* event) { qk_3d::C3DInstrument::ReceiveEvent(event); }

void CViewer::SetPrinting(bool on) { qk_3d::C3DInstrument::SetPrinting(on); }

}  // namespace vi_deview3d
