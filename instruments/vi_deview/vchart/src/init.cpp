// The chart library's run-once initialiser.
#include "vchart/init.h"

#include "qk_main/core.h"
#include "vchart/defaults.h"
#include "vchart_/sample.h"
#include "vchtool/chtool.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vdate.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace vchart {

void Init_() {
  static int calls = 0;
  // The counter rises before the work starts, so a call arriving during the first one returns as
  // well.
  if (calls++ > 0) return;
  vcore::Init_();
  (void)vgr::Init_();
  vcont::Init_();
  (void)view::Init_();
  vtool::Init_();
  vsplit::Init_();
  vwin::Init_();
  vchtool::Init_();
  vcolor::Init_();
  vdate::Init_();
  vstock::Init_();
  vdlg::Init_();
  vchart_::Init_();
  qk_main::Init_();
  // Comes after the other initialisers because it reads the standard contexts from vcore and the
  // default font from vgr.
  InitDefaults();
}

}  // namespace vchart
