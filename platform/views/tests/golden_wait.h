// Comparing a picture with its golden once later work has brought it
// about (painting, idle-time steps, procedures of a run): the test's own
// pumping runs until the picture matches the golden as ExpectGolden
// compares it, and then it is compared. A picture that never matches is
// compared all the same when the pumping gives up, so the failure names
// its count of differing pixels. When the goldens are written anew
// (QK_UPDATE_GOLDEN=1) there is nothing to match: the picture is written
// once two pictures a pumping round apart are the same.
//
// pumpUntil is the test's wait: it pumps until the condition holds or its
// limit (at the tests' time scale) is up, and says whether it held. GUI
// thread only.
#pragma once

#include <QImage>

#include <functional>
#include <string>

#include "golden_files.h"
#include "views/vtest.h"

using TPumpUntil = std::function<bool(const std::function<bool()>&)>;

inline void ExpectGoldenOnceShown(const std::string& name, const TPumpUntil& pumpUntil,
                                  const std::function<QImage()>& picture, int maxChannelDiff = 0,
                                  double maxShare = 0.0) {
  QImage shown;
  if (UpdateGoldens()) {
    QImage before;
    pumpUntil([&] {
      shown = picture();
      const bool same = !before.isNull() && vtest::SameImage(shown, before);
      before = shown;
      return same;
    });
  } else {
    const QImage want = vtest::LoadPng(Golden(name));
    pumpUntil([&] {
      shown = picture();
      return want.isNull() || vtest::SameImage(shown, want, maxChannelDiff, maxShare);
    });
  }
  ExpectGolden(name, shown, maxChannelDiff, maxShare);
}
