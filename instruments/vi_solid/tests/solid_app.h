// The basic 3D instruments' application fixture: the test host of the
// basic instruments with vi_solid joined to its run directory runs a .qk
// fixture of tests/data to its end ('end' in the debug log), and gives
// the instruments by name, waits until every 3D view has drawn with the
// render thread idle, and cuts an instrument's part out of the panel's
// picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_3d/render.h"
#include "test_host.h"
#include "views/vtest.h"

namespace vi_solid_test {

namespace fs = std::filesystem;

// Long enough for frames on a loaded machine under the sanitizers.
constexpr int kFrameWaitMs = 30000;

class CSolidApp : public ::testing::Test {
protected:
  // Runs the fixture file of tests/data.
  void Start(const char* fixture) {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solid.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_solid");
    ASSERT_TRUE(
        vi_frame_test::RunUntilEnd(host_, vi_frame_test::PlaceFixture(fixture, dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    host_.Stop();
    EXPECT_FALSE(host_.StoppedAfterError());
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  qk_3d::C3DInstrument* Find(const std::string& name) {
    return static_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main_, name));
  }
  // Every 3D view has drawn, the render thread is idle with nothing
  // queued, and the swapped frames are painted.
  bool Settle(const std::vector<qk_3d::C3DInstrument*>& shown) {
    // Invalidated views paint first: that is what asks for their frames.
    view::ProcessPending();
    const bool idle = vi_basic_test::PumpUntil(
        [&] {
          for (qk_3d::C3DInstrument* i : shown)
            if (i->FrameTime.load() <= 0) return false;
          w32::EnterCriticalSection(&qk_3d::RenderCS);
          const bool empty = qk_3d::RenderList.first == nullptr;
          w32::LeaveCriticalSection(&qk_3d::RenderCS);
          if (!empty) return false;
          for (qk_3d::C3DInstrument* i : shown)
            if (w32::WaitForSingleObject(i->RenderIdleEvent, 0) != w32::WAIT_OBJECT_0) return false;
          return true;
        },
        kFrameWaitMs);
    view::ProcessPending();
    return idle;
  }

  // An instrument's part of the panel's picture.
  QImage Picture(qk_3d::C3DInstrument* i) {
    const QImage all = vtest::WindowImage(main_);
    std::int32_t x = 0, y = 0;
    if (i->PGLView == nullptr || !i->PGLView->PosInTop(x, y)) return QImage();
    return all.copy(x, y, i->PGLView->Rect.w, i->PGLView->Rect.h)
        .convertToFormat(QImage::Format_RGB32);
  }

  // The debug lines logged since the mark.
  std::vector<std::string> LinesSince(std::size_t mark) const {
    return std::vector<std::string>(host_.DebugLines.begin() + std::ptrdiff_t(mark),
                                    host_.DebugLines.end());
  }

  vi_basic_test::CTestHost host_;
  fs::path dir_;
  qk_vinst::CInstrument* main_ = nullptr;
};

} // namespace vi_solid_test
