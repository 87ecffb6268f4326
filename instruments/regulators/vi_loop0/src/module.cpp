// The initialiser of vi_loop0 (vi_loop0/module.h).
#include "vi_loop0/module.h"

#include "vi_frame/frame.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_loop_/icons.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_loop0 {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vcont::Init_();
  (void)vgr::Init_();
  vcore::Init_();
  (void)view::Init_();
  qk_vinst::Init_();
  vwin::Init_();
  vi_basic::Init_();
  // vi_meter keeps no initialiser of its own: it starts with vi_basic.
  qk_main::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  vi_loop_::Init_();
  vi_basic_::Init_();
}

}  // namespace vi_loop0
