// The tool module's run-once initialiser.
#include "qk_tool/module.h"

#include "dv_note/textview.h"
#include "qk_data/module.h"
#include "qk_err/status.h"
#include "qk_ipc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vstock.h"

namespace qk_tool {

namespace {
// Initialises the modules this one builds on, once per process, and then puts the minimum window
// sizes at their defaults.
bool gToolModuleInitialised = false;
}  // namespace

void Init_() {
  if (gToolModuleInitialised) return;
  // Set before the calls, so a nested call to Init_ returns at once instead of recursing.
  gToolModuleInitialised = true;
  vcont::Init_();
  vdlg::Init_();
  vstock::Init_();
  dv_note::Init_();
  qk_ipc_::Init_();
  qk_err::Init_();
  qk_data::Init_();
  qk_keyw::Init_();
  ResetMinWindowSizes();
}

}  // namespace qk_tool
