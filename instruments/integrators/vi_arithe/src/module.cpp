// The initialiser of vi_arithe (vi_arithe/module.h).
#include "vi_arithe/module.h"

#include "vi_frame/frame.h"

namespace vi_arithe {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_arithe
