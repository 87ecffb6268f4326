// The initialiser of vi_tscan (vi_tscan/module.h).
#include "vi_tscan/module.h"

#include "dv_note/textview.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_system_/icons.h"
#include "views/vdata.h"
#include "views/vini.h"

namespace vi_tscan {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  vdata::Init_();
  dv_note::Init_();
  qk_desc::Init_();
  vi_system_::Init_();
  // qk_core_ keeps no initialiser of its own: it starts with the core library.
  qk_keyw::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
}

}  // namespace vi_tscan
