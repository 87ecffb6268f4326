// The images and framework icons of vi_queue (vi_queue_/icons.h).
#include "vi_queue_/icons.h"

#include "vi_frame/frame.h"

namespace vi_queue_ {

vgr::TIcon Images[kImageCount] = {};
// RemakeIcons makes entry i from Images[i], so kIconCount must not exceed kImageCount.
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;
const vi_frame::TSingleIcons kRecords{kImageRecords, kImageRecordsSize, kImageCount};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
}

// The images come first, as the framework icons are made from the pointers this call stores.
void AttachIcons() {
  vi_frame::AnnounceImages(kRecords, Images);
  vi_frame::RemakeIcons(Icons, Images, kIconCount);
}

// Undoes AttachIcons in reverse order; the pointers in Images keep their old values.
void DetachIcons() {
  vi_frame::ReleaseIcons(Icons, kIconCount);
  vi_frame::ForgetImages(kRecords);
}

}  // namespace vi_queue_
