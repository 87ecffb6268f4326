// The images and framework icons of vi_mux (vi_mux_/icons.h).
#include "vi_mux_/icons.h"

#include "vi_frame/frame.h"

namespace vi_mux_ {

// Attaching announces the image records together with Images, then makes Icons from Images;
// detaching undoes both steps.
vgr::TIcon Images[kImageCount] = {};
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;
const vi_frame::TSingleIcons kRecords{kImageRecords, kImageRecordsSize, kImageCount};

}  // namespace

void Init_() {
  // Repeated calls stop here, so the framework's start-up is not requested again.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
}

void MakeIcons() { vi_frame::RemakeIcons(Icons, Images, kIconCount); }

void ReleaseIcons() { vi_frame::ReleaseIcons(Icons, kIconCount); }

void AttachIcons() {
  vi_frame::AnnounceImages(kRecords, Images);
  MakeIcons();
}

void DetachIcons() {
  // Icons were made from Images, so they go before the records are forgotten.
  vi_frame::ReleaseIcons(Icons, kIconCount);
  vi_frame::ForgetImages(kRecords);
}

}  // namespace vi_mux_
