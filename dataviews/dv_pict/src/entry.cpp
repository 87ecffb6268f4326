// The image library's DataView entry points (exported under C names for
// the DataView registry) and its start-up counter.
#include <cstring>

#include "dv_pict/codecs.h"
#include "dv_pict/dither.h"
#include "dv_pict/imageview.h"
#include "dv_pict/view_icons.h"
#include "dv_pict/registry.h"
#include "dv_pict/texts.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"

namespace dv_pict {

namespace {
std::uint32_t initCount = 0;
// The description of an open-list step, which ScanOpenId does not keep.
constexpr std::uint32_t kScanDescHigh = 255;
}  // namespace

vdata::CDataView* InitDataView() {
  auto* view = new CImageView;
  view->Init();
  return view;
}

void ScanDataId(vdata::TStr3_& id) { id = vdata::MakeId(dv_pict_::cImageId); }

void ScanOpenId(std::uint32_t high, char* id) {
  if (!id) return;
  char desc[kScanDescHigh + 1] = {};
  std::uint32_t lo = 0, hi = 0;
  img_dlg::GetOpenId(high, id, kScanDescHigh, desc, lo, hi);
  // ".JPG;.JPEG" gives ".JPG", ".FLI;.FLC;.CEL" gives ".FLI".
  if (char* cut = std::strchr(id, ';')) *cut = '\0';
}

void ScanPrependId(vdata::TStr3_& id) { id = id == vdata::NilId ? vdata::MakeId(".HTM") : vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name) {
    std::size_t n = std::strlen(dv_pict_::_Picture);
    if (n > high) n = high;
    std::memcpy(name, dv_pict_::_Picture, n);
    name[n] = '\0';
  }
  icon = dv_pict_::nicImager;
}

void Init_() {
  if (initCount++ > 0) return;
  view::Init_();
  vmsg_::Init_();
  vgr::Init_();
  vtool::Init_();
  vcont::Init_();
  vdata_::Init_();
  img_dlg::Init_();
  vstock::Init_();
  vdata::Init_();
  vdlg::Init_();
  img_dth::Init_();
  img_cbmp::Init_();
}

}  // namespace dv_pict

QK_DATAVIEW_EXPORTS(dv_pict)
