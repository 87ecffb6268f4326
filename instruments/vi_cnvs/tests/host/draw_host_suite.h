// The suites of the draw library's host tests: one test host for the
// suite, started with the libraries of the draw test folder joined to its
// run directory (the probe library, the draw plug-in); and a draw
// instrument's picture painted on a page of its size.
//
// Threads: the GUI thread (the test's). Errors: the suite's set-up fails
// with the host's message.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "frame_host.h"
#include "test_host.h"
#include "vi_cnvs/draw.h"
#include "views/vgr.h"

namespace vi_cnvs_test {

class CDrawHostSuite : public ::testing::Test {
 protected:
  static vi_basic_test::CTestHost*& Host() {
    static vi_basic_test::CTestHost* host = nullptr;
    return host;
  }
  static void StartHost(const std::vector<std::string>& libraries) {
    Host() = new vi_basic_test::CTestHost;
    ASSERT_TRUE(Host()->Start()) << Host()->Error;
    std::string error;
    ASSERT_TRUE(vi_frame_test::AddLibraries(*Host(), libraries, error)) << error;
  }
  static void TearDownTestSuite() {
    delete Host();
    Host() = nullptr;
  }
};

// The instrument painted on a white page of its size, as its window paints it.
inline QImage PaintInstrument(vi_cnvs::CDraw* d) {
  QImage page(d->Rect.w, d->Rect.h, QImage::Format_RGB32);
  page.fill(Qt::white);
  vgr::InitDeviceGCRect(&page, 0, 0, 0, 0, d->Rect.w, d->Rect.h);
  d->PaintView();
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  return page;
}

}  // namespace vi_cnvs_test
