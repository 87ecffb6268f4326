// The start-up of the 3D support library: what its load and unload do (a
// static object of the library: floating-point masks of the loading
// thread, the module handle, the two icons, the render-thread globals and
// the three managers, the module defaults), and the run-once initialisers
// of the qk_3d and qk_3dm modules in the order each needs the modules it
// uses.
#include <cfenv>

#include "dbgcon/dbgcon.h"
#include "glmodel/model.h"
#include "glshader/shader.h"
#include "glstream/stream.h"
#include "glview/glsettings.h"
#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/icons.h"
#include "qk_3de/module.h"
#include "qk_3dm/light.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_sdi/module.h"
#include "qk_sdiv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "rtbase/fpu.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin_module.h"
#include "w32/resource.h"

namespace qk_3d {

CDisplayListManager* PDisplayListManager = nullptr;
CNamesManager* PNamesManager = nullptr;
CMouseUpManager* PMouseUpManager = nullptr;

namespace {

int gInitRuns = 0;
unsigned gInitChains = 0;

// The library's load and unload.
class CLibraryEntry {
 public:
  CLibraryEntry() {
    // Every floating-point exception stays masked: an underflow trap would
    // stop a frame (and Linux has no traps to unmask anyway).
    rtbase::DisableFloatExceptions();
    std::feclearexcept(FE_ALL_EXCEPT);
    HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Init));
    qk_3d_::InitIcons();
    RenderThread = nullptr;
    RenderEventsArray = {nullptr, nullptr, nullptr};
    RenderThreadId = 0;
    PInstrumentToFreeResources = nullptr;
    P3DRootInstrumentToFreeResources = nullptr;
    FreeResourcesCompleteEvent = nullptr;
    Counter3DInstruments = 0;
    PDisplayListManager = new CDisplayListManager;
    PNamesManager = new CNamesManager;
    PMouseUpManager = new CMouseUpManager;
    Init();
  }
  ~CLibraryEntry() {
    qk_3d_::DoneIcons();
    PDisplayListManager->Done();
    delete PDisplayListManager;
    PDisplayListManager = nullptr;
    PNamesManager->Done();
    delete PNamesManager;
    PNamesManager = nullptr;
    PMouseUpManager->Done();
    delete PMouseUpManager;
    PMouseUpManager = nullptr;
  }
  CLibraryEntry(const CLibraryEntry&) = delete;
  CLibraryEntry& operator=(const CLibraryEntry&) = delete;
};

const CLibraryEntry gLibraryEntry;

}  // namespace

void Init_() {
  if (gInitRuns++ != 0) return;
  ++gInitChains;
  (void)view::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  glview::Init_();
  vtool::Init_();
  vcont::Init_();
  vwin::Init_();
  glshader::Init_();
  vdlg::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_comp::Init_();
  qk_sdi::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  sheetlib::Init_();
  qk_3de::Init_();
  qk_3dm::Init_();
  vstock::Init_();
  glviewext::Init_();
  glmodel::Init_();
  glview_::Init_();
  qk_keyw::Init_();
  qk_3d_::Init_();
  dbgcon::Init_();
}

unsigned InitChainRuns() { return gInitChains; }

}  // namespace qk_3d

namespace qk_3dm {

namespace {
int gInitRuns = 0;
unsigned gInitChains = 0;
}  // namespace

void Init_() {
  if (gInitRuns++ != 0) return;
  ++gInitChains;
  (void)view::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  vcont::Init_();
  sheetlib::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  vwin::Init_();
  vtool::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_sdi::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  glview::Init_();
  vstock::Init_();
  glviewext::Init_();
  glstream::Init_();
  glmodel::Init_();
  glview_::Init_();
  qk_keyw::Init_();
  qk_3d::Init_();
  qk_3d_::Init_();
  dbgcon::Init_();
}

unsigned InitChainRuns() { return gInitChains; }

}  // namespace qk_3dm
