// The value-object module's run-once initialiser.
#include "qk_3de/module.h"

#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_sdi/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_vinst/module.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"

namespace qk_3de {

namespace {
int gInitRuns = 0;
unsigned gInitChains = 0;
}  // namespace

void Init_() {
  // The counter rises before the chain starts, so a nested call arriving while the other modules
  // initialise returns at once instead of recursing.
  if (gInitRuns++ != 0) return;
  ++gInitChains;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  vcont::Init_();
  sheetlib::Init_();
  qk_comp::Init_();
  qk_sdi::Init_();
  qk_sdiv::Init_();
  qk_sdi_::Init_();
}

// Answers 0 before the first Init_ and 1 from then on, however often Init_ is called.
unsigned InitChainRuns() { return gInitChains; }

}  // namespace qk_3de
