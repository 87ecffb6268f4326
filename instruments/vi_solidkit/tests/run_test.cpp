// The fluid poster in an application compiled by the real compiler and
// run by the basic instruments' test host, its timer stepped by the test:
// the pictures after a fixed number of steps with and without border
// clipping and of the palette variants against their goldens, and the
// palette page's drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solid_app.h"
#include "vi_flpos/fluid_poster.h"
#include "vi_metab/metaball.h"
#include "views/view.h"

namespace {

using vi_flpos::CGLFluidPoster;

class SolidkitApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solidkit.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_solidkit");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("solidkit_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
    // The timers are the test's: it steps the posters itself.
    for (const char* name : {"clipped", "unclipped", "thumb114", "thumb115", "thumb116",
                             "thumb117", "thumb118"}) {
      CGLFluidPoster* p = Poster(name);
      ASSERT_NE(p, nullptr) << name;
      EXPECT_TRUE(p->TimerRegistered) << name;
      view::ForgetTimer(p);
      // Steps the timer made while the application started are undone.
      w32::EnterCriticalSection(&p->CS);
      p->Phase[0] = p->Phase[1] = p->Phase[2] = 0;
      w32::LeaveCriticalSection(&p->CS);
    }
    for (const char* name : {"demo", "none", "one", "two", "thumb119"}) {
      vi_metab::CGLMetaBall* m = Ball(name);
      ASSERT_NE(m, nullptr) << name;
      EXPECT_TRUE(m->TimerRegistered) << name;
      view::ForgetTimer(m);
      w32::EnterCriticalSection(&m->CS);
      m->Phase[0] = m->Phase[1] = m->Phase[2] = 0;
      w32::LeaveCriticalSection(&m->CS);
    }
    for (const char* name : {"placed", "thumb120"}) EXPECT_FALSE(Ball(name)->TimerRegistered);
  }
  vi_metab::CGLMetaBall* Ball(const std::string& name) {
    return static_cast<vi_metab::CGLMetaBall*>(Find(name));
  }
  void TickBall(vi_metab::CGLMetaBall* m, int n) {
    vcore::TEvent tick{};
    tick.Kind = vi_solidkit::kTimerEvent;
    tick.Target = m;
    for (int k = 0; k < n; ++k) m->ReceiveEvent(&tick);
  }
  bool CallSetMetaBall(vi_metab::CGLMetaBall* m, qk::DWORD order, double r, double x, double y,
                       double z) {
    const char sig[] = "SetMetaBall#CRRRR";
    char declared[qk_vinst::kErrorTextHigh + 1] = "";
    const qk::DWORD id = m->GetIdOfName(sizeof sig - 2, sig, false, sizeof declared - 1, declared);
    EXPECT_EQ(id, vi_metab::kSetMetaBallMethod);
    qk_def::TValue args[5]{};
    args[0].Type = qk_def::vtCard32;
    args[0].Card32 = order;
    qk_def::SetValueLongReal(&args[1], r);
    qk_def::SetValueLongReal(&args[2], x);
    qk_def::SetValueLongReal(&args[3], y);
    qk_def::SetValueLongReal(&args[4], z);
    qk_def::TValue result{};
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    return m->Invoke(id, args, result, sizeof err - 1, err);
  }
  CGLFluidPoster* Poster(const std::string& name) {
    return static_cast<CGLFluidPoster*>(Find(name));
  }
  void Tick(CGLFluidPoster* p, int n) {
    vcore::TEvent tick{};
    tick.Kind = vi_solidkit::kTimerEvent;
    tick.Target = p;
    for (int k = 0; k < n; ++k) p->ReceiveEvent(&tick);
  }
};

// After 30 steps, the quads cut at the poster's edges. The edges' clip
// planes keep the poster's inside (the view shows no more than the
// poster's space, so the planes are checked by points inside and out).
TEST_F(SolidkitApp, PosterPictureAndItsClipPlanes) {
  for (const char* name : {"clipped", "unclipped"}) Tick(Poster(name), 30);
  float expected[3] = {0, 0, 0};
  for (int k = 0; k < 30; ++k) vi_flpos::StepPhases(expected);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Poster("clipped")->Phase[k], expected[k]) << k;
  ExpectPictures("poster_", {"clipped"});
  CGLFluidPoster* p = Poster("clipped");
  EXPECT_EQ(p->disableBorderClipping, 0);
  EXPECT_EQ(Poster("unclipped")->disableBorderClipping, 1);
  const auto side = [&](int k, double x, double y) {
    const double* e = p->clipPlanes[k];
    return e[0] * x + e[1] * y + e[3];
  };
  const double sx = p->Space.x, sy = p->Space.y;
  for (int k = 0; k < 4; ++k) EXPECT_GT(side(k, 0, 0), 0) << k;
  EXPECT_LT(side(0, 0, -1.5 * sy), 0);
  EXPECT_LT(side(1, 1.5 * sx, 0), 0);
  EXPECT_LT(side(2, 0, 1.5 * sy), 0);
  EXPECT_LT(side(3, -1.5 * sx, 0), 0);
}

// The page: five thumbnails of 100 x 100, the looks drawn at that size
// after 20 steps; a dropped poster takes the look of its thumbnail.
TEST_F(SolidkitApp, PaletteThumbnails) {
  for (int id = 114; id <= 118; ++id) Tick(Poster("thumb" + std::to_string(id)), 20);
  ExpectThumbnails(114, 118);
  vi_solid_test::CPalettePage page("gl_fluid_poster", 5, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(3);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(static_cast<CGLFluidPoster*>(dropped)->Look, 3u);
  qk_vinst::DestroyInstrument(dropped);
}

// The demo after 12 steps; the programmable body after two balls were
// placed (Order 65536 is ball 0, Order 3 of three balls none, which the
// call still answers TRUE); the demos of none, one and two balls draw what
// they have (ASan watches the balls that are not there).
TEST_F(SolidkitApp, MetaballPicturesInBothModes) {
  TickBall(Ball("demo"), 12);
  vi_metab::CGLMetaBall* placed = Ball("placed");
  EXPECT_TRUE(CallSetMetaBall(placed, 65536, 0.3, -0.35, 0, 0));
  EXPECT_TRUE(CallSetMetaBall(placed, 1, 0.25, 0.3, 0.1, 0));
  EXPECT_TRUE(CallSetMetaBall(placed, 3, 0.5, 0, 0, 0));
  EXPECT_FLOAT_EQ(placed->Balls[0].X, -0.35f);
  EXPECT_FLOAT_EQ(placed->Balls[1].Radius, 0.25f);
  EXPECT_FLOAT_EQ(placed->Balls[2].Radius, vi_metab::kDefaultRadius);
  EXPECT_EQ(placed->Phase[2], 0.0f);
  for (const char* name : {"none", "one", "two"}) TickBall(Ball(name), 3);
  ExpectPictures("metaball_", {"demo", "placed", "none", "one", "two"});
  EXPECT_GT(Ball("demo")->triangleCount, 100u);
  EXPECT_EQ(Ball("none")->triangleCount, 0u);
  EXPECT_GT(Ball("one")->triangleCount, 0u);
}

// SetMetaBall and the demo's steps on this thread while the render thread
// evaluates and draws the bodies: the balls go over under SelectCS, the
// phases under the instrument's lock (the race detector's build watches
// this run).
TEST_F(SolidkitApp, MetaballsChangeWhileTheRenderThreadDraws) {
  vi_metab::CGLMetaBall* placed = Ball("placed");
  vi_metab::CGLMetaBall* demo = Ball("demo");
  for (int k = 0; k < 60; ++k) {
    EXPECT_TRUE(CallSetMetaBall(placed, qk::DWORD(k % 3), 0.2 + 0.001 * k, 0.01 * k - 0.3, 0, 0));
    TickBall(demo, 1);
    placed->InvalidateView();
    view::ProcessPending();
  }
  ASSERT_TRUE(Settle({placed, demo}));
  EXPECT_GT(placed->triangleCount, 0u);
}

// The page of the two modes: the demo after 12 steps and four balls at the
// centre; a dropped variant 1 is programmable with four balls.
TEST_F(SolidkitApp, MetaballPaletteThumbnails) {
  TickBall(Ball("thumb119"), 12);
  vi_metab::CGLMetaBall* four = Ball("thumb120");
  CallSetMetaBall(four, 0, 0.3, -0.3, -0.3, 0);
  CallSetMetaBall(four, 1, 0.25, 0.35, -0.25, 0);
  CallSetMetaBall(four, 2, 0.22, 0, 0.35, 0.1);
  CallSetMetaBall(four, 3, 0.18, 0.05, 0, -0.3);
  ExpectThumbnails(119, 120);
  vi_solid_test::CPalettePage page("gl_metaball", 2, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(1);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(static_cast<vi_metab::CGLMetaBall*>(dropped)->Mode, vi_metab::kModeProgrammable);
  EXPECT_EQ(static_cast<vi_metab::CGLMetaBall*>(dropped)->numBalls, 4u);
  qk_vinst::DestroyInstrument(dropped);
}

} // namespace
