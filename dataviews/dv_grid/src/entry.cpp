// The library's DataView entry points (exported under C names for the
// DataView registry), its start and end calls for the icons and its
// run-once module initialiser.
#include <cstring>

#include "dv_grid/datatable.h"
#include "dv_grid/dlg2_pickers.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/gr_dta.h"
#include "dv_grid/icons.h"
#include "dv_grid/sw_comp.h"
#include "dv_grid/sw_expr.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vhelp.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace dv_grid {

namespace {

// The table a new document gets.
constexpr std::int32_t kNewRows = kMaxRows;
constexpr std::int32_t kNewCols = kMaxCols;
constexpr vdata::TRect kNewRect{10, 10, 600, 280};

constexpr vdata::TStr3_ kOldTableId = gr_const::Id(".TBL");
constexpr vdata::TStr3_ kSheetId = gr_const::Id(".WK1");
constexpr vdata::TStr3_ kGraphId = gr_const::Id(".GRA");

// Counts the calls of Init_, of which the first alone does any work.
std::uint32_t initCount = 0;

// Compares raw bytes, as many as other holds, so id needs no terminator but must have that many
// readable bytes.
bool SameId(const char* id, const vdata::TStr3_& other) { return std::memcmp(id, other.data(), other.size()) == 0; }

}  // namespace

// The view is handed out as a raw pointer, so the caller has to dispose of it.
vdata::CDataView* InitDataView() {
  auto* view = new CTableView;
  view->Init(kNewRows, kNewCols, kNewRect);
  return view;
}

void ScanDataId(vdata::TStr3_& id) { id = gr_const::cTableDLLId; }

// Steps id to the next identifier to try: NilId gives cTableId, that gives .TBL, that gives .WK1.
// After .WK1, or for an id outside the chain, next is still NilId, which ends the round. A null id
// or a high below kIdHigh leaves the buffer untouched.
void ScanOpenId(std::uint32_t high, char* id) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  const vdata::TStr3_* next = &vdata::NilId;
  if (SameId(id, vdata::NilId)) next = &gr_const::cTableId;
  else if (SameId(id, gr_const::cTableId)) next = &kOldTableId;
  else if (SameId(id, kOldTableId)) next = &kSheetId;
  std::memcpy(id, next->data(), next->size());
}

// One identifier only: NilId becomes .GRA, and the next call turns it back into NilId.
void ScanPrependId(vdata::TStr3_& id) { id = id == vdata::NilId ? kGraphId : vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

// high is the highest index of name, so the buffer holds high + 1 characters. With high 4 and a
// title of ten characters, four are copied and the zero goes to name[4]. A null name skips the
// text but still fills the icon.
void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name != nullptr) {
    std::size_t n = std::strlen(dv_grid_::_WinTitle);
    if (n > high) n = high;
    std::memcpy(name, dv_grid_::_WinTitle, n);
    name[n] = '\0';
  }
  // The DataView's own icon, resource 1088.
  dv_grid_::InitIcons();
  icon = dv_grid_::nicSheetwright;
}

void _INIT_DLL() { dv_grid_::InitIcons(); }

void _DONE_DLL() { dv_grid_::DoneIcons(); }

void Init_() {
  if (initCount++ != 0) return;
  vgr::Init_();
  vdata::Init_();
  vcore::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  vhelp::Init_();
  gr_const::Init_();
  gr_dta::Init_();
  vdate::Init_();
  dv_grid_::Init_();
  // Runs sw_expr::Init_ as well, so the call for that module further down finds its work already
  // begun and returns at once.
  sw_dta::Init_();
  sw_dlg::Init_();
  sw_dlg2::Init_();
  sw_expr::Init_();
  sw_comp::Init_();
  vdlg::Init_();
  vstock::Init_();
  vdata_::Init_();
}

}  // namespace dv_grid

QK_DATAVIEW_EXPORTS(dv_grid)

// The library's own start and end calls, under the names the framework
// looks up.
extern "C" __attribute__((visibility("default"))) void _INIT_DLL() { dv_grid::_INIT_DLL(); }
extern "C" __attribute__((visibility("default"))) void _DONE_DLL() { dv_grid::_DONE_DLL(); }
