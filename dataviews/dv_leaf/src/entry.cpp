// The library's DataView entry points (exported under C names for the
// DataView registry), its start-up and its info icon.
#include <cstring>

#include "dv_leaf/sheet.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_leaf_ {

namespace {
// The info icon of the registry's list.
constexpr std::uint32_t kInfoIconId = 1000;
vgr::TIcon infoIcon = nullptr;
bool started = false;
}  // namespace

void Init_() {
  if (started) return;
  started = true;
  vgr::Init_();
  infoIcon = nullptr;
}

void* Module() { return w32::ModuleOfAddress(reinterpret_cast<const void*>(&infoIcon)); }

vgr::TIcon InfoIcon() {
  if (infoIcon == nullptr) infoIcon = vgr::ResIconNum(Module(), kInfoIconId);
  return infoIcon;
}

}  // namespace dv_leaf_

namespace dv_leaf {

namespace {
// The sheet the registry makes.
constexpr vcore::TRect kInitialRect{0, 0, 640, 480};
constexpr DWORD kInitialOptions = 0;
bool initialised = false;
}  // namespace

vdata::CDataView* InitDataView() {
  auto* sheet = new CSheetDataView;
  sheet->Init(kInitialRect, kInitialOptions, DWORD(std::strlen(_SheetCaption)), _SheetCaption);
  return sheet;
}

void ScanDataId(vdata::TStr3_& id) { id = kSheetId; }

void ScanOpenId(DWORD high, char* id) {
  if (id == nullptr || high < vdata::kIdHigh) return;
  vdata::TStr3_ current;
  std::memcpy(current.data(), id, current.size());
  // NilId starts the list, the sheet's id ends it; any other id stays.
  const vdata::TStr3_* next = current == vdata::NilId ? &kSheetId : current == kSheetId ? &vdata::NilId : nullptr;
  if (next != nullptr) std::memcpy(id, next->data(), next->size());
}

void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

DWORD Version() { return vdata::kDataViewVersion; }

void GetDataViewInfo(DWORD high, char* name, vgr::TIcon& icon) {
  if (name != nullptr) {
    std::size_t n = std::strlen(_SheetCaption);
    if (n > high) n = high;
    std::memcpy(name, _SheetCaption, n);
    name[n] = '\0';
  }
  icon = dv_leaf_::InfoIcon();
}

void Init_() {
  if (initialised) return;
  initialised = true;
  view::Init_();
  vmsg_::Init_();
  vstock::Init_();
  vdata::Init_();
  vdata_::Init_();
  vdlg::Init_();
  dv_leaf_::Init_();
}

}  // namespace dv_leaf

QK_DATAVIEW_EXPORTS(dv_leaf)
