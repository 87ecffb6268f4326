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
  EXPECT_EQ(p->DisableBorderClipping, 0);
  EXPECT_EQ(Poster("unclipped")->DisableBorderClipping, 1);
  const auto side = [&](int k, double x, double y) {
    const double* e = p->ClipPlanes[k];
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

} // namespace
