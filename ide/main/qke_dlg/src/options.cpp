// The dialogs' module initialiser and their design units.
#include "qke_dlg/options.h"

#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_cref/cross_reference.h"
#include "qke_dlg_/module.h"
#include "qke_lay/settings.h"
#include "utilkit/rect.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/view.h"

namespace qke_dlg {

namespace {
int initCalls = 0;
}  // namespace

void Init_() {
  if (initCalls++ > 0) return;
  // The framework's modules first, then the core, the dialogs' second
  // module, the icons, the layout settings, the window and the texts; the
  // modules of areas still to come join in their places.
  vcont::Init_();
  vgr::Init_();
  view::Init_();
  vtool::Init_();
  vstock::Init_();
  vtab::Init_();
  vmsg_::Init_();
  qk_main::Init_();
  qke_dlg_::Init_();
  qke_bmp::Init_();
  qke_lay::Init_();
  qke_com::Init_();
  qke_msg_::Init_();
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
