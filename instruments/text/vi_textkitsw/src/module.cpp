// The initialiser of vi_textkitsw (vi_textkitsw/module.h).
#include "vi_textkitsw/module.h"

#include "qk_comp/module.h"
#include "qk_cont/controls.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_textkit/frame.h"
#include "vi_textkit_/icons.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_textkitsw {

namespace {
// Brings up the modules the string switch is built on: MakeStringSwitch calls Init_ before each
// instrument it makes, and this count, handed to FirstRun, makes later calls return at once.
int gInitRuns = 0;
}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vwin::Init_();
  vcont::Init_();
  qk_desc::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_cont::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  // The text kit follows the instrument and view modules, as its entry class is built on them.
  vi_textkit::Init_();
  vi_textkit_::Init_();
}

}  // namespace vi_textkitsw
