// The initialiser of vi_file (vi_file/module.h).
#include "vi_file/module.h"

#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_frame/frame.h"
#include "vi_system_/icons.h"

namespace vi_file {

namespace {
// Initialises the modules the file instrument builds on, in a fixed order; this counter lets
// FirstRun stop later calls of Init_ before they repeat it.
int gInitRuns = 0;
}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  qk_desc::Init_();
  vi_system_::Init_();
  qk_keyw::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
}

}  // namespace vi_file
