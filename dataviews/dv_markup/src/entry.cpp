// The HTML library's DataView entry points (exported under C names for the
// DataView registry), its run-once module start, the load and unload hooks
// of the library.
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "dv_markup/compiler.h"
#include "dv_markup/statusline.h"
#include "dv_markup/texts.h"
#include "dv_markup/viewer.h"
#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"
#include "w32/module.h"
#include "w32/resource.h"

namespace dv_markup {

namespace {
std::uint32_t initCount = 0;
std::uint32_t initRuns = 0;
// The DataView icon of the library's resources.
constexpr std::uint32_t kDataViewIcon = 1000;
// The library file whose module holds the resources.
constexpr char kLibraryFile[] = "dv_markup.dll";
// The open ids in their order; each gives the next.
constexpr const char* kOpenIds[] = {".HTM", ".HTML", ".JPG", ".JPEG", ".GIF", ".XBM"};

// The library's load and unload hooks: the icons live while it is loaded.
struct TLibraryHooks {
  TLibraryHooks() { dv_markup_::InitIcons(); }
  ~TLibraryHooks() { dv_markup_::DoneIcons(); }
};
TLibraryHooks libraryHooks;
}  // namespace

vdata::CDataView* InitDataView() {
  auto* viewer = new CHTMLViewer;
  if (!viewer->Init(kInitialRect)) {
    viewer->Done();
    delete viewer;
    return nullptr;
  }
  return viewer;
}

void ScanDataId(vdata::TStr3_& id) { id = HTMLId; }

void ScanOpenId(std::uint32_t high, char* id) {
  if (!id) return;
  const std::size_t capacity = static_cast<std::size_t>(high) + 1;
  const std::string previous(id, strnlen(id, capacity));
  // The id after the previous one (the first after the nil id); ids that
  // do not fit the caller's buffer are passed over.
  std::size_t next = 0;
  if (!previous.empty()) {
    next = std::size(kOpenIds);
    for (std::size_t i = 0; i < std::size(kOpenIds); ++i)
      if (previous == kOpenIds[i]) next = i + 1;
  }
  while (next < std::size(kOpenIds) && std::strlen(kOpenIds[next]) > capacity) ++next;
  std::memset(id, 0, capacity);
  if (next < std::size(kOpenIds)) std::memcpy(id, kOpenIds[next], std::strlen(kOpenIds[next]));
}

void ScanPrependId(vdata::TStr3_& id) { id = vdata::NilId; }

std::uint32_t Version() { return vdata::kDataViewVersion; }

void GetDataViewInfo(std::uint32_t high, char* name, vgr::TIcon& icon) {
  if (name) {
    std::size_t n = std::strlen(dv_markup_::sHTMLViewer);
    if (n > high) n = high;
    std::memcpy(name, dv_markup_::sHTMLViewer, n);
    name[n] = '\0';
  }
  w32::HMODULE self = w32::GetModuleHandleA(kLibraryFile);
  if (!self) self = w32::ModuleOfAddress(reinterpret_cast<const void*>(&initCount));
  icon = vgr::ResIconNum(self, kDataViewIcon);
}

void Init_() {
  if (initCount++ > 0) return;
  ++initRuns;
  vdata::Init_();
  vgr::Init_();
  vcore::Init_();
  view::Init_();
  vwin::Init_();
  vtool::Init_();
  dv_note::Init_();
  dv_markupb::Init_();
  dv_markupd::Init_();
  dv_mkupc::Init_();
  dbgcon::Init_();
  vdata_::Init_();
  vdate::Init_();
  vdlg::Init_();
  vstock::Init_();
  dv_pict::Init_();
  dv_markup_::Init_();
  dv_markupc::Init_();
}

std::uint32_t InitRuns() { return initRuns; }

}  // namespace dv_markup

QK_DATAVIEW_EXPORTS(dv_markup)
