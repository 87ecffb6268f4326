// The images and framework icons of vi_loop (vi_loop_/icons.h).
#include "vi_loop_/icons.h"

#include "vi_frame/frame.h"

namespace vi_loop_ {

// Hands the image records to the frame and keeps the framework icons in step with them: the images
// are announced before icons are made from their pointers, and the icons are released before the
// images are forgotten.
vgr::TIcon Images[kImageCount] = {};
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;
const vi_frame::TSingleIcons kRecords{kImageRecords, kImageRecordsSize, kImageCount};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(Icons, kIconCount);
  vi_frame::AnnounceImages(kRecords, Images);
}

void AttachIcons() {
  vi_frame::AnnounceImages(kRecords, Images);
  vi_frame::RemakeIcons(Icons, Images, kIconCount);
}

void DetachIcons() {
  vi_frame::ReleaseIcons(Icons, kIconCount);
  vi_frame::ForgetImages(kRecords);
}

}  // namespace vi_loop_
