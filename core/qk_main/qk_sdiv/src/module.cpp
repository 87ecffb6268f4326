// The property editors' module start (qk_sdiv/module.h).
#include "qk_sdiv/module.h"

#include <cstring>

#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_proc/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qk_sdiv {

char IconDirectory[kIconDirectoryHigh + 1] = {};
std::uint32_t IconPalette[kIconPaletteNumbers] = {};

namespace {
int gInitCalls = 0;
}  // namespace

void InitModule() {
  std::memset(IconDirectory, 0, sizeof IconDirectory);
  for (std::uint32_t i = 0; i < kIconPaletteNumbers; ++i) IconPalette[i] = kIconPaletteDefaults[i];
}

void DoneModule() {}

// The modules that exist in this build, in the order of the editors' start
// (the colour dialogs and the expression catalogue have no module start of
// their own).
void Init_() {
  if (gInitCalls++ != 0) return;
  qk_comp::Init_();
  vcore::Init_();
  vgr::Init_();
  vdata::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  qk_desc::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  qk_proc::Init_();
  qk_serv::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_sdi_::Init_();
  qk_bmp::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  vdata_::Init_();
  vstock::Init_();
}

}  // namespace qk_sdiv
