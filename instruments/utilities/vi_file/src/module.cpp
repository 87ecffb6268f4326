// The initialiser of vi_file (vi_file/module.h).
#include "vi_file/module.h"

#include "vi_frame/frame.h"

namespace vi_file {

namespace {
int gInitRuns = 0;
}  // namespace

void Init_() { (void)vi_frame::FirstRun(gInitRuns); }

}  // namespace vi_file
