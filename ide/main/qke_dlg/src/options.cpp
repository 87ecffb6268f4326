// The dialogs' module initialiser and their design units.
#include "qke_dlg/options.h"

#include "dv_pict/imageview.h"
#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_di/module.h"
#include "qk_logo/logo.h"
#include "qk_main/core.h"
#include "qk_sdi/module.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "qke_com/com_ide.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_com/wizard_frame.h"
#include "qke_cref/cross_reference.h"
#include "qke_dlg_/module.h"
#include "qke_lay/settings.h"
#include "qke_pal/module.h"
#include "utilkit/rect.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/vwin_module.h"
#include "views/view.h"

namespace qke_dlg {

namespace {
int initCalls = 0;
}  // namespace

void Init_() {
  if (initCalls++ > 0) return;
  // The framework's first modules, the compiler, the framework's windows
  // and dialogs, the instruments and their services, the further framework
  // modules and pictures, the core, and the environment's own modules.
  vcont::Init_();
  vgr::Init_();
  vcore::Init_();
  view::Init_();
  qk_comp::Init_();
  vdata::Init_();
  vwin::Init_();
  vtool::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_serv::Init_();
  qke_view::Init_();
  vcolor::Init_();
  vstock::Init_();
  vtab::Init_();
  qk_bmp::Init_();
  qk_logo::Init_();
  dv_pict::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_sdi::Init_();
  qke_dlg_::Init_();
  qke_bmp::Init_();
  qk_di::Init_();
  qke_lay::Init_();
  qke_com::Init_();
  qke_msg_::Init_();
  qke_pal::Init_();
  qke_cref::Init_();
}

int InitCount() { return initCalls; }

vcore::TRect DesignRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  vcom::CRect r;
  r.Init(x, y, w, h);
  r.ScaleToDisplay();
  return vcore::TRect{r.x, r.y, r.width, r.height};
}

}  // namespace qke_dlg
