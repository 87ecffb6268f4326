// The palette module's initialiser: the framework's modules, the core,
// the environment's shared modules and the palette's second module, once.
#include "qke_pal/module.h"

#include "qk_main/core.h"
#include "qke_com/com_ide.h"
#include "qke_com/icons.h"
#include "qke_com/texts.h"
#include "qke_pal_/module.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vsort.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/view.h"

namespace qke_pal {

namespace {
int initCalls = 0;
}  // namespace

void Init_() {
  if (initCalls++ > 0) return;
  vgr::Init_();
  view::Init_();
  vcont::Init_();
  vtool::Init_();
  vdlg::Init_();
  vtab::Init_();
  vstock::Init_();
  qke_com::Init_();
  qk_main::Init_();
  qke_msg_::Init_();
  vsort::Init_();
  qke_bmp::Init_();
  qke_pal_::Init_();
}

int InitCount() { return initCalls; }

}  // namespace qke_pal
