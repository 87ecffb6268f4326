// The initialiser of vi_textkitc (vi_textkitc/module.h).
#include "vi_textkitc/module.h"

#include "vi_frame/frame.h"

namespace vi_textkitc {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_textkitc
