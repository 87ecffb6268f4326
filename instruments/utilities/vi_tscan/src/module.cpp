// The initialiser of vi_tscan (vi_tscan/module.h).
#include "vi_tscan/module.h"

#include "vi_frame/frame.h"

namespace vi_tscan {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_tscan
