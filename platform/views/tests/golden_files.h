// Where the golden pictures of the drawing tests live, and whether a run
// writes them anew (QK_UPDATE_GOLDEN=1) instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "views/vtest.h"

inline std::string Golden(const std::string& name) {
  return std::string(QK_TEST_DATA_DIR) + "/golden/" + name + ".png";
}

inline bool UpdateGoldens() {
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  return u && std::string(u) == "1";
}

// Compares a picture with its golden (or writes the golden anew); texts
// differ slightly between font builds, so pictures with text pass a share
// of differing pixels.
// The same for a golden kept elsewhere than the test data (a picture the
// product itself ships, kept equal to what it paints), by its full path.
inline void ExpectGoldenAt(const std::string& path, const QImage& img, int maxChannelDiff = 0,
                           double maxShare = 0.0) {
  if (UpdateGoldens()) {
    ASSERT_TRUE(vtest::SavePng(img, path));
    return;
  }
  const QImage want = vtest::LoadPng(path);
  ASSERT_FALSE(want.isNull()) << "missing golden " << path;
  std::int64_t differ = 0;
  EXPECT_TRUE(vtest::SameImage(img, want, maxChannelDiff, maxShare, &differ)) << path << ": " << differ << " pixels";
}

inline void ExpectGolden(const std::string& name, const QImage& img, int maxChannelDiff = 0, double maxShare = 0.0) {
  ExpectGoldenAt(Golden(name), img, maxChannelDiff, maxShare);
}
