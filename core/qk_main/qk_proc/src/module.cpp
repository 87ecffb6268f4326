// The procedure module's run-once initialiser.
#include "qk_proc/module.h"

#include <atomic>

#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "views/vgr.h"
#include "views/vini.h"

namespace qk_proc {

namespace {
// Runs the initialisers of the modules used here a single time, in a fixed order, and counts the
// calls made.
std::atomic<qk::DWORD> gProcInitCalls{0};
}  // namespace

// In the core's order.
void Init_() {
  // fetch_add returns the earlier value, so the first call sees 0 and goes on.
  if (gProcInitCalls.fetch_add(1) != 0) return;
  vcore::Init_();
  vgr::Init_();
  qk_vinst::Init_();
  qk_keyw::Init_();
  qk_comp::Init_();
  qk_attr::Init_();
  qk_main::Init_();
  qk_tool::Init_();
}

// Includes the calls that returned early.
qk::DWORD InitCallCount() { return gProcInitCalls.load(); }

}  // namespace qk_proc
