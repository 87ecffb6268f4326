// History reading and browse paging of the 3D data viewer: the reading
// state machine over the history merger, a bounded number of values per
// command, the answers of pending database reads and the database error
// window.
#include "vi_deview3d/viewer.h"

namespace vi_deview3d {

void CViewer::ReadPage(qk_data::CMergerValueInfo&) {}

void CViewer::GetNextValue(qk_data::CMergerValueInfo&) {}

void CViewer::GetPrevValue(qk_data::CMergerValueInfo&) {}

void CViewer::ReadPageInit(qk_def::CUTC, DWORD, DWORD, DWORD) {}

void CViewer::StartDENotifying(DWORD kind, bool flag, void* data) {
  qk_3d::C3DInstrument::StartDENotifying(kind, flag, data);
}

void CViewer::FinishBrowse() {}

void CViewer::BrowseOn() {}

void CViewer::BrowseOff() {}

void CViewer::BrowseToggle() {}

void CViewer::ShowDBError() {}

}  // namespace vi_deview3d
