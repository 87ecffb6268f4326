// The images and framework icons of vi_textkit (vi_textkit_/icons.h).
#include "vi_textkit_/icons.h"

#include "vi_frame/frame.h"

namespace vi_textkit_ {

// Holds the library's images and framework icons as shared pointers, which Init_ clears once,
// AttachIcons fills and DetachIcons gives up again.
vgr::TIcon Images[kImageCount] = {};
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;
const vi_frame::TSingleIcons kRecords{kImageRecords, kImageRecordsSize, kImageCount};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(Images, kImageCount);
  vi_frame::ClearIcons(Icons, kIconCount);
}

void AttachIcons() {
  vi_frame::AnnounceImages(kRecords, Images);
  // Copies the pointers as they are now, so the images must have been announced first.
  const vgr::TIcon sources[kIconCount] = {Images[imgDisplay40], Images[imgControl40], Images[imgSwitch40]};
  vi_frame::RemakeIcons(Icons, sources, kIconCount);
}

void DetachIcons() {
  // The icons go before the images they were made from.
  vi_frame::ReleaseIcons(Icons, kIconCount);
  vi_frame::ForgetImages(kRecords);
}

}  // namespace vi_textkit_
