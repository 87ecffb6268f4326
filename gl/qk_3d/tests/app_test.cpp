// The 3D instrument base end to end: applications with the test plug-in's
// cube, compiled by the real compiler and run by the basic instruments'
// test host on llvmpipe. The render thread draws the panel's picture (a
// golden), a burst of invalidations costs one frame, a press on the cube
// picks its group through the selection pass and the release reaches it
// outside, printing into a framework context gives the frame, and
// instruments come and go while frames run, also in mode "lock" with
// printing and command 607 inside a time step; procedures call the
// methods, their read-backs and the animation timer.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "frame_host.h"
#include "golden_files.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "test_host.h"
#include "testcube.h"
#include "testpanel.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using qk3d_test::CTestCube;

// Long enough for frames on a loaded machine under the sanitizers.
constexpr int kFrameWaitMs = 30000;
constexpr char kCubeClass[] = "testcube";

// The host with the test plug-in joined to its run directory, running a
// fixture, and its cube found by name.
class Cube3DApp : public ::testing::Test {
 protected:
  bool Start(const std::string& fixture) {
    if (!host_.Start()) return Fail(host_.Error);
    fs::create_symlink(QK_TEST_PLUGIN, host_.RunDir / fs::path(QK_TEST_PLUGIN).filename());
    std::string error;
    if (!vi_frame_test::AddLibraries(host_, {}, error)) return Fail(error);
    // The application runs from a folder of its own, where its log files go.
    dir_ = vi_basic_test::NewTempFolder("qk3d");
    for (const fs::path& file : files_) fs::copy_file(file, dir_ / file.filename());
    if (!host_.Run(vi_frame_test::PlaceFixture(fixture, dir_))) return Fail(host_.Error);
    panel_ = host_.TopInstrument("main");
    if (panel_ == nullptr) return Fail("no panel main");
    cube_ = FindCube(panel_);
    if (cube_ == nullptr) return Fail("no cube");
    return WaitForFrames(cube_, 1);
  }
  void TearDown() override {
    host_.Stop();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  bool Fail(const std::string& why) {
    error_ = why;
    return false;
  }

  // The first instrument of a class below a panel, depth first.
  static qk_vinst::CInstrument* FindOfClass(qk_vinst::CInstrument* panel, const char* className) {
    qk_serv::CInstrumentManager* m = qk_main::PInstrumentManager;
    const qk::DWORD handle = m->GetClassHandle(qk::DWORD(std::strlen(className) - 1), className);
    qk::DWORD cursor = 0;
    qk_vinst::CInstrument* sub = nullptr;
    while (panel->IEnumerate(cursor, sub)) {
      ++cursor;
      if (sub == nullptr) continue;
      if (qk::DWORD(sub->ClassHandle) == handle) return sub;
      if (qk_vinst::CInstrument* below = FindOfClass(sub, className)) return below;
    }
    return nullptr;
  }
  static CTestCube* FindCube(qk_vinst::CInstrument* panel) {
    return static_cast<CTestCube*>(FindOfClass(panel, kCubeClass));
  }

  bool WaitForFrames(CTestCube* cube, int frames) {
    if (!vi_basic_test::PumpUntil([&] { return cube->Frames.load() >= frames; }, kFrameWaitMs))
      return Fail("no frame: view " + std::to_string(cube->PGLView != nullptr) + " window " +
                  std::to_string(cube->PGLView != nullptr && cube->PGLView->GetHWnd() != nullptr) + " context " +
                  std::to_string(cube->PGLView != nullptr && cube->PGLView->HRC != nullptr) + " dc " +
                  std::to_string(cube->ViewDC != nullptr) + " requests " + std::to_string(qk_3d::RenderList.count));
    return Settle(cube);
  }
  // The render thread idle, nothing queued, and the swapped frame painted.
  bool Settle(CTestCube* cube) {
    return vi_basic_test::PumpUntil(qk_3d::CShownFrames({cube}), kFrameWaitMs) ||
           Fail("the render thread stays busy");
  }

  // The cube's part of the panel's picture.
  QImage CubePicture() {
    const QImage all = vtest::WindowImage(panel_);
    std::int32_t x = 0, y = 0;
    if (!cube_->PGLView->PosInTop(x, y)) return QImage();
    return all.copy(x, y, cube_->PGLView->Rect.w, cube_->PGLView->Rect.h).convertToFormat(QImage::Format_RGB32);
  }
  // The cube's centre (or another point of it) in the panel's coordinates.
  void PointInTop(std::int32_t dx, std::int32_t dy, std::int32_t& x, std::int32_t& y) {
    cube_->PGLView->PosInTop(x, y);
    x += dx;
    y += dy;
  }

  vi_basic_test::CTestHost host_;
  // Files the application's folder gets beside the fixture.
  std::vector<fs::path> files_;
  fs::path dir_;
  std::string error_;
  qk_vinst::CInstrument* panel_ = nullptr;
  CTestCube* cube_ = nullptr;
};

TEST_F(Cube3DApp, RenderThreadDrawsThePanelsPicture) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  EXPECT_NE(qk_3d::RenderThread, nullptr);
  EXPECT_NE(qk_3d::RenderThreadId, 0u);
  EXPECT_NE(qk_3d::RenderThreadId, w32::GetCurrentThreadId());
  EXPECT_EQ(qk_3d::Counter3DInstruments, 1u);
  EXPECT_EQ(cube_->Slices, 16);
  EXPECT_EQ(cube_->DetailSlices, 8);
  EXPECT_FLOAT_EQ(cube_->ViewAngle, 45.0f);
  EXPECT_GT(cube_->FrameTime.load(), 0.0);
  qkgl_test::ExpectGolden3D("cube_panel", CubePicture());
}

// The section's lights and materials take effect in the frame: two
// lights of its own and the class's two materials recoloured by name.
TEST_F(Cube3DApp, TheSectionsLightsAndMaterialsShadeTheFrame) {
  ASSERT_TRUE(Start("cube_lit.qk")) << error_;
  EXPECT_EQ(cube_->Light.GetNumEnabledLights(), 2);
  EXPECT_FLOAT_EQ(cube_->CubeMaterial.Diffuse[1], 0.25f);
  qkgl_test::ExpectGolden3D("cube_lit", CubePicture());
}

TEST_F(Cube3DApp, SettingsOfTheApplicationReachTheInstrument) {
  ASSERT_TRUE(Start("cube_settings.qk")) << error_;
  // Two slices and no detail slices are raised to four each: the ball is
  // visibly coarser than in cube_panel.
  EXPECT_EQ(qk_3d::p3d_Slices, 4);
  EXPECT_EQ(qk_3d::p3d_DetailSlices, 4);
  EXPECT_EQ(cube_->Slices, 4);
  EXPECT_FLOAT_EQ(cube_->ViewAngle, 30.0f);
  EXPECT_FLOAT_EQ(cube_->PGLView->ViewAngle, 30.0f);
  qkgl_test::ExpectGolden3D("cube_panel_four_slices", CubePicture());
}

// The effect frames of a perspective panel: the floor mirrors the cube
// through the stencil buffer, or takes its planar shadow.
TEST_F(Cube3DApp, MirrorFrame) {
  ASSERT_TRUE(Start("cube_mirror.qk")) << error_;
  ASSERT_TRUE(cube_->IsPerspectivePanel());
  EXPECT_EQ(cube_->PGLView->StencilBits, 8);
  qkgl_test::ExpectGolden3D("cube_mirror", CubePicture());
}

TEST_F(Cube3DApp, PlanarShadowFrame) {
  ASSERT_TRUE(Start("cube_planar_shadow.qk")) << error_;
  ASSERT_TRUE(cube_->IsPerspectivePanel());
  qkgl_test::ExpectGolden3D("cube_planar_shadow", CubePicture());
}

TEST_F(Cube3DApp, StencilShadowFrame) {
  ASSERT_TRUE(Start("cube_stencil_shadow.qk")) << error_;
  ASSERT_TRUE(cube_->IsPerspectivePanel());
  qkgl_test::ExpectGolden3D("cube_stencil_shadow", CubePicture());
}

TEST_F(Cube3DApp, FiftyInvalidationsInOneSliceCostOneFrame) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  const int before = cube_->Frames.load();
  // The render thread waits for SelectCS while the burst is queued, so the
  // fifty paints fold into the one pending request.
  qk_3d::EnterSelectCS();
  for (int i = 0; i < 50; ++i) {
    cube_->InvalidateView();
    view::ProcessPending();
  }
  w32::EnterCriticalSection(&qk_3d::RenderCS);
  const qk::DWORD queued = qk_3d::RenderList.count;
  w32::LeaveCriticalSection(&qk_3d::RenderCS);
  qk_3d::LeaveSelectCS();
  EXPECT_EQ(queued, 1u);
  ASSERT_TRUE(WaitForFrames(cube_, before + 1)) << error_;
  EXPECT_EQ(cube_->Frames.load(), before + 1);
}

// The pending request of an instrument: a second call ORs its flags into
// it, a closing instrument queues none, and one whose resources are to be
// rebuilt gets its viewport applied even when only a frame was asked for.
TEST_F(Cube3DApp, PendingRequestsFoldTheirFlagsAndClosingInstrumentsQueueNone) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  const int before = cube_->Frames.load();
  auto pending = [&](int* n) {
    qk_3d::CRenderListElem* found = nullptr;
    *n = 0;
    w32::EnterCriticalSection(&qk_3d::RenderCS);
    for (vlist::CListElem* e = qk_3d::RenderList.first; e != nullptr; e = e->next)
      if (static_cast<qk_3d::CRenderListElem*>(e)->Instrument == cube_) {
        found = static_cast<qk_3d::CRenderListElem*>(e);
        ++*n;
      }
    w32::LeaveCriticalSection(&qk_3d::RenderCS);
    return found;
  };
  // While one is held the render thread, idle now, waits for SelectCS and
  // serves nothing.
  struct THeldRenderThread {
    THeldRenderThread() { qk_3d::EnterSelectCS(); }
    ~THeldRenderThread() { qk_3d::LeaveSelectCS(); }
  };
  int n = 0;
  {
    THeldRenderThread held;
    cube_->Set3DState(qk_3d::s3Closing);
    qk_3d::RegisterRenderRequest(cube_, true, true);
    cube_->Clear3DState(qk_3d::s3Closing);
    EXPECT_EQ(pending(&n), nullptr);
    qk_3d::RegisterRenderRequest(cube_, true, false);
    qk_3d::RegisterRenderRequest(cube_, false, true);
    qk_3d::RegisterRenderRequest(cube_, false, false);
    qk_3d::CRenderListElem* e = pending(&n);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(e->Render, 1);
    EXPECT_EQ(e->Viewport, 1);
  }
  ASSERT_TRUE(WaitForFrames(cube_, before + 1)) << error_;
  // Served: the list is empty; a fresh request of a scene to be rebuilt.
  {
    THeldRenderThread held;
    EXPECT_EQ(pending(&n), nullptr);
    cube_->Set3DState(qk_3d::s3RebuildResources);
    qk_3d::RegisterRenderRequest(cube_, true, false);
    qk_3d::CRenderListElem* e = pending(&n);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Render, 1);
    EXPECT_EQ(e->Viewport, 1);
  }
  ASSERT_TRUE(WaitForFrames(cube_, before + 2)) << error_;
  EXPECT_FALSE(cube_->Has3DState(qk_3d::s3RebuildResources));
}

// Once the frames count as shown, the window's picture holds the frame of
// the last change: asked right after an invalidation, before the paint
// that queues its frame has run, they are not yet shown.
TEST_F(Cube3DApp, FramesCountAsShownOnlyOnceTheLastChangeIsInThePicture) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  const struct {
    glview::TRGB clear;
    QRgb corner;
  } rounds[] = {{{1, 0, 0}, qRgb(255, 0, 0)}, {{0, 0, 1}, qRgb(0, 0, 255)}, {{0, 1, 0}, qRgb(0, 255, 0)}};
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& round : rounds) {
      SCOPED_TRACE(std::to_string(pass) + ": " + std::to_string(round.corner));
      w32::EnterCriticalSection(&cube_->CS);
      cube_->BackgroundColor = round.clear;
      w32::LeaveCriticalSection(&cube_->CS);
      cube_->InvalidateView();
      ASSERT_TRUE(Settle(cube_)) << error_;
      const QImage picture = CubePicture();
      ASSERT_FALSE(picture.isNull());
      EXPECT_EQ(picture.pixel(1, 1), round.corner | 0xFF000000u);
    }
}

TEST_F(Cube3DApp, PressOnTheCubePicksItsGroupAndTheReleaseComesOutside) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  const std::int32_t w = cube_->PGLView->Rect.w, h = cube_->PGLView->Rect.h;
  std::int32_t x = 0, y = 0;
  // The background: no hit.
  PointInTop(4, 4, x, y);
  vtest::MousePress(panel_, x, y);
  vtest::MouseRelease(panel_, x, y);
  EXPECT_TRUE(cube_->Picks.empty());
  // The cube's centre: its group, nearest depths first.
  PointInTop(w / 2, h / 2, x, y);
  vtest::MousePress(panel_, x, y);
  ASSERT_EQ(cube_->Picks.size(), 1u);
  EXPECT_EQ(cube_->Picks[0].Kind, qk_3d::evMousePress);
  EXPECT_EQ(cube_->Picks[0].Name, cube_->Cube->PickName());
  EXPECT_EQ(glview::GroupOfPickName(cube_->Picks[0].Name), cube_->Cube);
  EXPECT_LE(cube_->Picks[0].A, cube_->Picks[0].B);
  EXPECT_FALSE(qk_3d::PMouseUpManager->Empty());
  // Released over the background: the waiting cube gets the release.
  PointInTop(2, 2, x, y);
  vtest::MouseRelease(panel_, x, y);
  ASSERT_EQ(cube_->Picks.size(), 2u);
  EXPECT_EQ(cube_->Picks[1].Kind, qk_3d::kSyntheticReleaseKind);
  EXPECT_EQ(cube_->Picks[1].Name, cube_->Picks[0].Name);
  EXPECT_TRUE(qk_3d::PMouseUpManager->Empty());
  // Dragging with the button down picks again only past one pixel from
  // the press.
  PointInTop(w / 2, h / 2, x, y);
  vtest::MousePress(panel_, x, y);
  ASSERT_EQ(cube_->Picks.size(), 3u);
  vtest::MouseMove(panel_, x + 1, y + 1, vcore::mbLeft);
  EXPECT_EQ(cube_->Picks.size(), 3u);
  vtest::MouseMove(panel_, x + 2, y, vcore::mbLeft);
  ASSERT_EQ(cube_->Picks.size(), 4u);
  EXPECT_NE(cube_->Picks[3].Kind, qk_3d::evMousePress);
  vtest::MouseRelease(panel_, x + 2, y);
  ASSERT_EQ(cube_->Picks.size(), 5u);
  EXPECT_EQ(cube_->Picks[4].Kind, qk_3d::kSyntheticReleaseKind);
}

TEST_F(Cube3DApp, CoveredOrHiddenInstrumentsQueueNoFrame) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  auto queued = [] {
    w32::EnterCriticalSection(&qk_3d::RenderCS);
    const qk::DWORD n = qk_3d::RenderList.count;
    w32::LeaveCriticalSection(&qk_3d::RenderCS);
    return n;
  };
  // Frames wait while the test holds SelectCS, so what is queued stays.
  qk_3d::EnterSelectCS();
  cube_->Set3DState(qk_3d::s3DisableLaunchRepaint);
  cube_->InvalidateView();
  view::ProcessPending();
  EXPECT_EQ(queued(), 0u);
  cube_->Clear3DState(qk_3d::s3DisableLaunchRepaint);
  cube_->Hide();
  view::ProcessPending();
  EXPECT_EQ(queued(), 0u);
  cube_->Show();
  view::ProcessPending();
  EXPECT_EQ(queued(), 1u);
  qk_3d::LeaveSelectCS();
  ASSERT_TRUE(Settle(cube_)) << error_;
}

constexpr vgr::TColor kGrey = 0x808080;

// Renders the cube's view through the framework's Render, as printing does:
// the view is painted into its window's picture and that part is copied.
// The picture is greyed first, so what stays grey was not drawn.
QImage RenderedIntoFramework(CTestCube* cube) {
  if (cube->InitGC()) {
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(kGrey);
    vgr::Rectangle(0, 0, cube->Rect.w, cube->Rect.h);
    cube->DoneGC();
  }
  QImage image(cube->Rect.w, cube->Rect.h, QImage::Format_RGB32);
  image.fill(Qt::black);
  cube->Render(&image, 0, 0);
  return image;
}

TEST_F(Cube3DApp, PrintMethodThreeGivesTheFrameAndFiveNothing) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  ASSERT_EQ(qk_3d::p3d_PrintMethod, qk_3d::pmBitmapRemoveContext);
  const QImage printed = RenderedIntoFramework(cube_);
  ASSERT_FALSE(printed.isNull());
  qkgl_test::ExpectGolden3D("cube_panel", printed);
  EXPECT_FALSE(cube_->Has3DState(qk_3d::s3Printing));
  EXPECT_FALSE(cube_->Has3DState(qk_3d::s3Rendering));
  // The screen draws again after the bitmap context is gone.
  const int frames = cube_->Frames.load();
  cube_->InvalidateView();
  ASSERT_TRUE(WaitForFrames(cube_, frames + 1)) << error_;
  qkgl_test::ExpectGolden3D("cube_panel", CubePicture());

  qk_3d::p3d_PrintMethod = 5;
  const QImage nothing = RenderedIntoFramework(cube_);
  qk_3d::p3d_PrintMethod = qk_3d::pmBitmapRemoveContext;
  ASSERT_FALSE(nothing.isNull());
  for (int yy = 0; yy < nothing.height(); ++yy)
    for (int xx = 0; xx < nothing.width(); ++xx) ASSERT_EQ(nothing.pixel(xx, yy) & 0xFFFFFF, kGrey);
}

TEST_F(Cube3DApp, TwentyInstrumentsComeAndGoWhileFramesRun) {
  ASSERT_TRUE(Start("cube.qk")) << error_;
  qk_serv::CInstrumentManager* m = qk_main::PInstrumentManager;
  const qk::DWORD handle = m->GetClassHandle(qk::DWORD(std::strlen(kCubeClass) - 1), kCubeClass);
  for (int i = 0; i < 20; ++i) {
    qk::DWORD flags = 0;
    auto* extra = static_cast<CTestCube*>(m->MakeInstrument(handle, cube_->PCompiler, flags));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(qk_3d::Counter3DInstruments, 2u);
    panel_->IRegister(extra);
    extra->NewRect(view::TRect{4 + i, 4, 60, 40});
    extra->CreatePeerWindow();
    ASSERT_NE(extra->PGLView, nullptr);
    // Frames of both, then the new one closes while the old one draws.
    for (int k = 0; k < 3; ++k) {
      extra->InvalidateView();
      cube_->InvalidateView();
      view::ProcessPending();
    }
    if (i % 2 == 0) {
      ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return extra->Frames.load() > 0; }, kFrameWaitMs));
    }
    qk_vinst::DestroyInstrument(extra);
    EXPECT_EQ(qk_3d::Counter3DInstruments, 1u);
  }
  const int frames = cube_->Frames.load();
  cube_->InvalidateView();
  ASSERT_TRUE(WaitForFrames(cube_, frames + 1)) << error_;
  qkgl_test::ExpectGolden3D("cube_panel", CubePicture());
}

TEST_F(Cube3DApp, LockModeTimeStepHoldsFramesWhilePrintingAndReplacing) {
  ASSERT_TRUE(Start("cube_lock.qk")) << error_;
  ASSERT_TRUE(cube_->Has3DState(qk_3d::s3SyncLock));
  ASSERT_NE(cube_->PTimeStepTracker, nullptr);
  for (int round = 0; round < 3; ++round) {
    // A time step of the kernel: frames wait for its end.
    cube_->PTimeStepTracker->TimeStepBegin();
    const int frames = cube_->Frames.load();
    cube_->InvalidateView();
    view::ProcessPending();
    // Printing inside the time step draws on this thread.
    const QImage printed = RenderedIntoFramework(cube_);
    EXPECT_FALSE(printed.isNull());
    // The compiler replaces the instrument: its resources are freed on
    // this thread, which holds SelectCS, without waiting for the render
    // thread.
    vcore::TEvent replacing;
    replacing.Kind = qk_3d::evCommand;
    replacing.Code = qk_3d::cmReplacing;
    cube_->ReceiveEvent(&replacing);
    EXPECT_FALSE(cube_->PGroupNode->RCBuilt);
    EXPECT_EQ(cube_->Frames.load(), frames + 1);  // only the printed one
    cube_->PTimeStepTracker->TimeStepEnd();
    ASSERT_TRUE(WaitForFrames(cube_, frames + 2)) << error_;
    // The next step draws the group again.
    w32::EnterCriticalSection(&cube_->CS);
    cube_->PGroupNode->BitsTree(qk::FALSE_, glview::bkState, qk_3d::gsNotDrawn);
    w32::LeaveCriticalSection(&cube_->CS);
  }
}

// The groups' components as the render thread reads them.
struct TBoxState {
  float X, Angle, ScaleX, ScaleY;
  bool Hidden4, HiddenCube;
};

// Under SelectCS as well: the render thread changes option bits there.
TBoxState BoxState(CTestCube* cube) {
  qk_3d::EnterSelectCS();
  w32::EnterCriticalSection(&cube->CS);
  const TBoxState s{cube->Boxes[0]->Translation.x, cube->Boxes[1]->RotationAngle, cube->Boxes[2]->Scale.x,
                    cube->Boxes[2]->Scale.y, ((cube->Boxes[3]->OptionsBits >> glview::goHidden) & 1u) != 0,
                    ((cube->Cube->OptionsBits >> glview::goHidden) & 1u) != 0};
  w32::LeaveCriticalSection(&cube->CS);
  qk_3d::LeaveSelectCS();
  return s;
}

TEST_F(Cube3DApp, ChannelValuesMoveTurnScaleAndHideFourGroups) {
  // The generator's seconds of the day follow the framework's clock.
  vtest::CFixedClock clock;
  clock.At(2026, 3, 2, 10, 0, 0);
  host_.RunDirFiles.push_back(fs::path(QK_RUN_DIR) / "simdrv.so");
  const fs::path data = fs::path(QK_TEST_DATA_DIR) / "moving";
  files_ = {data / "moving.dmf", data / "moving.par"};
  ASSERT_TRUE(Start("moving_groups.qk")) << error_;
  ASSERT_EQ(cube_->Boxes.size(), 4u);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return BoxState(cube_).X == -30 && BoxState(cube_).HiddenCube; }, kFrameWaitMs));
  TBoxState s = BoxState(cube_);
  EXPECT_EQ(s.Angle, 0);
  EXPECT_EQ(s.ScaleX, 1);
  EXPECT_FALSE(s.Hidden4);
  cube_->InvalidateView();
  ASSERT_TRUE(WaitForFrames(cube_, cube_->Frames.load() + 1)) << error_;
  qkgl_test::ExpectGolden3D("moving_groups_at_0", CubePicture());
  // The procedure's log of the groups at this second.
  const auto logged = [&](const std::vector<std::string>& lines) {
    return vi_basic_test::PumpUntil(
        [&] {
          for (const std::string& line : lines)
            if (std::find(host_.DebugLines.begin(), host_.DebugLines.end(), line) == host_.DebugLines.end())
              return false;
          return true;
        },
        kFrameWaitMs);
  };
  const auto handle = [&](const char* name) {
    return std::string(name) + " handle " +
           std::to_string(cube_->GroupMapper.GetHandleOfName(255, name, cube_->PGroupNode));
  };
  EXPECT_TRUE(logged({handle("box1"), "box1 translate x -30", handle("box2"), "box2 rotate angle 0",
                      "box3 scale source 0", "box4 visible true", handle("cube"), "cube visible false"}))
      << ::testing::PrintToString(host_.DebugLines);

  clock.At(2026, 3, 2, 10, 0, 30);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return BoxState(cube_).X == 0; }, kFrameWaitMs));
  s = BoxState(cube_);
  EXPECT_EQ(s.Angle, 45);
  EXPECT_EQ(s.ScaleX, 2);
  EXPECT_EQ(s.ScaleY, 2);
  EXPECT_TRUE(s.Hidden4);
  EXPECT_TRUE(s.HiddenCube);
  ASSERT_TRUE(WaitForFrames(cube_, cube_->Frames.load() + 1)) << error_;
  qkgl_test::ExpectGolden3D("moving_groups_at_30", CubePicture());
  EXPECT_TRUE(logged({"box1 translate x 0", "box2 rotate angle 45", "box3 scale source 30", handle("box4"),
                      "box4 visible false"}))
      << ::testing::PrintToString(host_.DebugLines);
}

// A sequencer's procedure calls the methods by name and by handle; the
// groups take what they were given and the frame shows it.
TEST_F(Cube3DApp, ProcedureMethodsMoveTurnStretchHideAndSetTheMatrixByNameAndHandle) {
  ASSERT_TRUE(Start("cube_methods.qk")) << error_;
  ASSERT_TRUE(host_.WaitForDebugLines(4)) << host_.DebugLines.size();
  ASSERT_EQ(cube_->Boxes.size(), 4u);
  const qk::DWORD box2 = cube_->GroupMapper.GetHandleOfName(255, "box2", cube_->PGroupNode);
  EXPECT_EQ(host_.DebugLines[0], "handle  " + std::to_string(box2));
  EXPECT_EQ(host_.DebugLines[1], "missing  0");
  EXPECT_EQ(host_.DebugLines[2], "space  300");
  EXPECT_EQ(host_.DebugLines[3], "done");
  w32::EnterCriticalSection(&cube_->CS);
  glview::CGroup* const* box = cube_->Boxes.data();
  EXPECT_EQ(box[0]->QCLTranslation.x, -20);
  EXPECT_EQ(box[0]->QCLTranslation.y, 20);
  EXPECT_FALSE(box[0]->TexturingEnables & 1u);
  EXPECT_EQ(box[1]->QCLRotationAngle, 60);
  EXPECT_EQ(box[1]->QCLRotationAxis.z, 1);
  EXPECT_EQ(box[2]->QCLScale.x, 3);
  EXPECT_TRUE((box[2]->OptionsBits >> glview::goFlatLines) & 1u);
  // The matrix indexed 0 .. 15 is applied; the one indexed 1 .. 16 is not.
  EXPECT_EQ(box[3]->Matrix[12], 25);
  EXPECT_EQ(box[3]->Matrix[0], 1);
  EXPECT_FALSE((box[3]->DEOBits >> glview::deoMatrixOff) & 1u);
  EXPECT_TRUE((cube_->Cube->OptionsBits >> glview::goHidden) & 1u);
  EXPECT_EQ(cube_->Light.Lights[1].DiffuseNumber, 3u);
  w32::LeaveCriticalSection(&cube_->CS);
  cube_->InvalidateView();
  ASSERT_TRUE(WaitForFrames(cube_, cube_->Frames.load() + 1)) << error_;
  qkgl_test::ExpectGolden3D("cube_methods", CubePicture());
}

// The read-backs and setters that leave the picture alone, by a
// sequencer: a turn of 90 degrees about z added to one of 90 about x, the
// scene's bounding box (its space), centre and location, a
// light's absolute position in the scene's units, a light past the last
// ignored, box4 moved under box1, and the animation timer of a negative
// period ticking OnAnimationTimer until it is cleared.
TEST_F(Cube3DApp, ReadBacksLightsRegisterGroupAndTheAnimationTimer) {
  constexpr std::size_t kReadLines = 18;
  ASSERT_TRUE(Start("cube_readbacks.qk")) << error_;
  ASSERT_TRUE(host_.WaitForDebugLines(kReadLines)) << ::testing::PrintToString(host_.DebugLines);
  // The lines "name  value" by name.
  std::map<std::string, std::string> said;
  for (std::size_t i = 0; i < kReadLines; ++i) {
    const std::string& line = host_.DebugLines[i];
    const std::size_t blank = line.find(' ');
    said[line.substr(0, blank)] = line.substr(line.find_first_not_of(' ', blank));
  }
  const auto number = [&](const char* name) {
    EXPECT_TRUE(said.count(name)) << name;
    return said.count(name) ? std::stod(said[name]) : -1e9;
  };
  // A quarter turn about x, then one about z: 120 degrees about
  // (1, -1, 1) / sqrt(3).
  const double third = 1 / std::sqrt(3.0);
  EXPECT_NEAR(number("angle"), 120, 1e-3);
  EXPECT_NEAR(number("ax"), third, 1e-4);
  EXPECT_NEAR(number("ay"), -third, 1e-4);
  EXPECT_NEAR(number("az"), third, 1e-4);
  w32::EnterCriticalSection(&cube_->CS);
  glview::CGroup* box1 = cube_->Boxes[0];
  const glview::TVertex at = cube_->PGroupNode->LocationPosition;
  const glview::TAABBoxCoord bb = cube_->PGroupNode->BoundingBox.AABB;
  const glview::TLightEntry light = cube_->Light.Lights[1];
  const glview::TVertex space = cube_->Space;
  const bool under = cube_->Boxes[3]->Parent == box1;
  w32::LeaveCriticalSection(&cube_->CS);
  // The scene's box is its space about the origin (with the box's small
  // margin), each limit in its place.
  EXPECT_NEAR(bb.MaxX, space.x, space.x / 100);
  EXPECT_NEAR(bb.MinZ, -space.z, space.z / 100);
  const std::pair<const char*, float> values[] = {
      {"right", bb.MaxX}, {"left", bb.MinX}, {"up", bb.MaxY}, {"down", bb.MinY}, {"front", bb.MaxZ},
      {"back", bb.MinZ},  {"cx", 0},         {"cy", 0},       {"cz", 0},         {"lx", at.x},
      {"ly", at.y},       {"lz", at.z},
  };
  for (const auto& [name, value] : values) EXPECT_NEAR(number(name), value, 1e-3) << name;
  EXPECT_NEAR(light.Position[0], 30 / space.x, 1e-6);
  EXPECT_NEAR(light.Position[1], 60 / space.y, 1e-6);
  EXPECT_NEAR(light.Position[2], 90 / space.z, 1e-6);
  EXPECT_EQ(light.Position[3], 1);
  EXPECT_EQ(light.Ambient[0], 0.25f);
  EXPECT_EQ(light.Ambient[2], 0.75f);
  EXPECT_TRUE(under) << "box4 not under box1";
  // Off before it is set, on after; three ticks, then cleared and off.
  EXPECT_EQ(host_.DebugLines[kReadLines - 2], "timer  false");
  EXPECT_EQ(host_.DebugLines[kReadLines - 1], "timer  true");
  ASSERT_TRUE(host_.WaitForDebugLines(kReadLines + 4)) << ::testing::PrintToString(host_.DebugLines);
  EXPECT_EQ(host_.DebugLines[kReadLines], "tick  1");
  EXPECT_EQ(host_.DebugLines[kReadLines + 2], "tick  3");
  EXPECT_EQ(host_.DebugLines[kReadLines + 3], "cleared  false");
  // No tick after it: the timer's period is a quarter of a second.
  EXPECT_FALSE(vi_basic_test::PumpUntil([&] { return host_.DebugLines.size() > kReadLines + 4; }, 1000))
      << ::testing::PrintToString(host_.DebugLines);
}

// A 3D container with two cubes: a click on a cube's box runs the
// container's "On3DMouseClick" with the cube's name and the cube's with
// the box's; a click on the background or a press and release apart run
// none; the box behind the camera is culled by the render thread until
// the panel's culling is off.
TEST_F(Cube3DApp, ContainerClickRunsBothClickEventsAndThePanelCullsWhatItsCameraCannotSee) {
  ASSERT_TRUE(Start("container.qk")) << error_;
  auto* stage = static_cast<qk3d_test::CTestPanel*>(FindOfClass(panel_, "testpanel"));
  ASSERT_NE(stage, nullptr);
  EXPECT_TRUE(stage->HasClassOption(qk_3d::io3DPerspectivePanel));
  EXPECT_TRUE(stage->HasClassOption(qk_vinst::ioPanel));
  EXPECT_EQ(stage->PanelCamera, &stage->Camera);
  EXPECT_EQ(stage->CullingMode, qk_3d::cmViewFrustum);
  qk3d_test::CPanelBox* left = stage->Box("left");
  qk3d_test::CPanelBox* right = stage->Box("right");
  qk3d_test::CPanelBox* far = stage->Box("far");
  ASSERT_TRUE(left != nullptr && right != nullptr && far != nullptr);
  EXPECT_EQ(left->Owner, static_cast<void*>(cube_));
  EXPECT_EQ(far->Owner, static_cast<void*>(stage));
  // The boxes placed by the group items, then drawn.
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] {
        w32::EnterCriticalSection(&stage->CS);
        const bool placed = left->Translation.x == -30 && far->Translation.z == 400;
        w32::LeaveCriticalSection(&stage->CS);
        return placed;
      },
      kFrameWaitMs));
  stage->InvalidateView();
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return left->Drawn.load() > 0 && right->Drawn.load() > 0; },
                                       kFrameWaitMs));
  ASSERT_TRUE(Settle(cube_));
  // Behind the camera: culled in every frame but the one that built the
  // scene's resources (which culls nothing).
  const int farBefore = far->Drawn.load(), leftBefore = left->Drawn.load();
  stage->InvalidateView();
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return left->Drawn.load() > leftBefore; }, kFrameWaitMs));
  ASSERT_TRUE(Settle(cube_));
  EXPECT_EQ(far->Drawn.load(), farBefore);
  EXPECT_LE(farBefore, 1);

  // The stage's picture: the boxes are the yellow pixels (the cubes in
  // the corners are orange); a click at the middle of the left ones, once
  // the window shows the stage's frame.
  std::int32_t sx = 0, sy = 0;
  ASSERT_TRUE(stage->PGLView->PosInTop(sx, sy));
  const std::int32_t w = stage->PGLView->Rect.w, h = stage->PGLView->Rect.h;
  std::int64_t sumX = 0, sumY = 0, count = 0;
  const auto leftBoxesShown = [&] {
    const QImage all = vtest::WindowImage(panel_);
    sumX = sumY = count = 0;
    // Below the cubes' views (30 pixels high).
    for (std::int32_t y = 40; y < h; ++y)
      for (std::int32_t x = 0; x < w / 2; ++x) {
        const QRgb p = all.pixel(sx + x, sy + y);
        if (qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 100) sumX += x, sumY += y, ++count;
      }
    return count > 20;
  };
  ASSERT_TRUE(vi_basic_test::PumpUntil(leftBoxesShown, kFrameWaitMs)) << "no box in the left half: " << count;
  const std::int32_t bx = sx + std::int32_t(sumX / count), by = sy + std::int32_t(sumY / count);
  vtest::MousePress(panel_, bx, by);
  vtest::MouseRelease(panel_, bx, by);
  ASSERT_TRUE(host_.WaitForDebugLines(2)) << ::testing::PrintToString(host_.DebugLines);
  EXPECT_EQ(host_.DebugLines, (std::vector<std::string>{"stage clicked left", "left clicked left"}));
  // A press and a release one pixel apart: no pick.
  vtest::MousePress(panel_, bx, by);
  vtest::MouseRelease(panel_, bx + 1, by);
  // A press of both buttons on the box: only the left button alone picks.
  vtest::MousePress(panel_, bx, by, vcore::mbLeft | vcore::mbRight);
  vtest::MouseRelease(panel_, bx, by, vcore::mbLeft | vcore::mbRight);
  // The background between the boxes: no hit, no event.
  vtest::MousePress(panel_, sx + w / 2, sy + h - 10);
  vtest::MouseRelease(panel_, sx + w / 2, sy + h - 10);
  view::ProcessPending();
  EXPECT_EQ(host_.DebugLines.size(), 2u) << ::testing::PrintToString(host_.DebugLines);

  // Culling off: the box behind the camera is drawn too.
  qk_3d::EnterSelectCS();
  stage->CullingMode = qk_3d::cmNone;
  qk_3d::LeaveSelectCS();
  stage->InvalidateView();
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return far->Drawn.load() > 0; }, kFrameWaitMs));
}

}  // namespace
