// The initialiser of vi_textkitd (vi_textkitd/module.h).
#include "vi_textkitd/module.h"

#include "vi_frame/frame.h"

namespace vi_textkitd {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_textkitd
