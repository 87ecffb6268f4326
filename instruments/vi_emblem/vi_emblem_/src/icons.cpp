// The images and framework icons of vi_emblem (vi_emblem_/icons.h).
#include "vi_emblem_/icons.h"

#include "vi_frame/frame.h"

namespace vi_emblem_ {

vgr::TIcon Images[kImageCount] = {};
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;
const vi_frame::TSingleIcons kRecords{kImageRecords, kImageRecordsSize, kImageCount};

}  // namespace

void Init_() {
  // Later calls stop here, so they cannot clear the pointers AttachIcons has set.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(Images, kImageCount);
}

void AttachIcons() {
  vi_frame::AnnounceImages(kRecords, Images);
  // RemakeIcons builds from Images, so the pointers must be set first.
  vi_frame::RemakeIcons(Icons, Images, kIconCount);
}

void DetachIcons() {
  // The framework icons go first, while the images they were made from are still announced.
  vi_frame::ReleaseIcons(Icons, kIconCount);
  vi_frame::ClearIcons(Images, kImageCount);
  vi_frame::ForgetImages(kRecords);
}

}  // namespace vi_emblem_
