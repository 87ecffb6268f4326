// The initialiser of vi_textkitsw (vi_textkitsw/module.h).
#include "vi_textkitsw/module.h"

#include "vi_frame/frame.h"

namespace vi_textkitsw {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_textkitsw
