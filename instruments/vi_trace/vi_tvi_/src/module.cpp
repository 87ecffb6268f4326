// The trend viewer's resource module (vi_tvi_/module.h).
#include "vi_tvi_/module.h"

#include "vi_frame/frame.h"

namespace vi_tvi_ {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_tvi_
