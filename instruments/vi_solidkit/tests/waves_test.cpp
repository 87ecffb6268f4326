// The water and the flag in an application compiled by the real compiler
// and run by the basic instruments' test host, their timers stepped by
// the test from a known grid and a seeded random: the water after
// SetRipple and after a click on its view, the flag with its mask, the
// palette variants, and SetRipple and the steps while the render thread
// draws.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <vector>

#include "glwave/wave.h"
#include "qk_pal/thumbnail_container.h"
#include "rtbase/random.h"
#include "solid_app.h"
#include "vi_flag/flag.h"
#include "vi_water/water.h"
#include "views/view.h"

namespace {

using vi_flag::CGLFlag;
using vi_water::CGLWater;
using vi_water::CWaveSurface;

constexpr qk::DWORD kWaveSeed = 20261231;

class WavesApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solidkit.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_solidkit_waves");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("solidkit_waves.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
    // The timers are the test's; the grids start again from rest with the
    // random seeded, as they stood when the application started.
    for (const char* name : {"rippled", "clicked", "flag", "thumb107", "thumb108", "thumb109",
                             "thumb110"}) {
      CWaveSurface* s = Surface(name);
      ASSERT_NE(s, nullptr) << name;
      EXPECT_TRUE(s->TimerRegistered) << name;
      view::ForgetTimer(s);
      w32::EnterCriticalSection(&s->CS);
      s->Wave.InitGrid();
      s->Wave.phase = 0;
      s->Wave.rippleCounter = s->Wave.rippleInterval;
      w32::LeaveCriticalSection(&s->CS);
    }
    rtbase::RandomSeed(kWaveSeed);
  }
  CWaveSurface* Surface(const std::string& name) { return static_cast<CWaveSurface*>(Find(name)); }
  CGLWater* Water(const std::string& name) { return static_cast<CGLWater*>(Find(name)); }
  void Tick(CWaveSurface* s, int n) {
    vcore::TEvent tick{};
    tick.Kind = vi_solidkit::kTimerEvent;
    tick.Target = s;
    for (int k = 0; k < n; ++k) s->ReceiveEvent(&tick);
  }
  bool CallSetRipple(CGLWater* w, double x, double y, double value) {
    const char sig[] = "SetRipple#RRR";
    char declared[qk_vinst::kErrorTextHigh + 1] = "";
    const qk::DWORD id = w->GetIdOfName(sizeof sig - 2, sig, false, sizeof declared - 1, declared);
    EXPECT_EQ(id, vi_water::kSetRippleMethod);
    qk_def::TValue args[3]{};
    qk_def::SetValueLongReal(&args[0], x);
    qk_def::SetValueLongReal(&args[1], y);
    qk_def::SetValueLongReal(&args[2], value);
    qk_def::TValue result{};
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    return w->Invoke(id, args, result, sizeof err - 1, err);
  }
  // The velocity of grid node (c, r), read under the instrument's lock.
  float Velocity(CWaveSurface* s, int c, int r) {
    w32::EnterCriticalSection(&s->CS);
    const float v = s->Wave.velocities[s->Wave.Node(c, r)];
    w32::LeaveCriticalSection(&s->CS);
    return v;
  }
  // The nodes whose velocity is exactly value.
  std::vector<std::pair<int, int>> NodesAt(CWaveSurface* s, float value) {
    std::vector<std::pair<int, int>> nodes;
    w32::EnterCriticalSection(&s->CS);
    for (int r = 0; r <= s->Wave.rows; ++r)
      for (int c = 0; c <= s->Wave.columns; ++c)
        if (s->Wave.velocities[s->Wave.Node(c, r)] == value) nodes.emplace_back(c, r);
    w32::LeaveCriticalSection(&s->CS);
    return nodes;
  }
};

// SetRipple's value is clamped to -1 .. 1 and its position mapped onto the
// inner nodes: (0.5, 0.5) is node (25, 25), (0.2, 0.8) node (10, 39) of
// the 50 x 50 grid. Nothing moves until the next step; the picture after
// forty steps shows both rings.
TEST_F(WavesApp, SetRippleDropsAClampedRippleAtItsPlace) {
  CGLWater* w = Water("rippled");
  EXPECT_TRUE(CallSetRipple(w, 0.5, 0.5, 3));
  EXPECT_TRUE(CallSetRipple(w, 0.2, 0.8, -7));
  EXPECT_EQ(Velocity(w, 25, 25), 1.0f);
  EXPECT_EQ(Velocity(w, 10, 39), -1.0f);
  // Positions outside the grid are clamped to its inner border.
  EXPECT_TRUE(CallSetRipple(w, -4, 9, 0.25));
  EXPECT_EQ(Velocity(w, 1, 49), 0.25f);
  Tick(w, 40);
  EXPECT_NE(w->Wave.heights[w->Wave.Node(25, 25)], 0.0f);
  ExpectPictures("water_", {"rippled"});
}

// A press on the view picks the cell under the pointer through the pass
// of the run-time selection: the ripple of height 1 lands on its node.
// The view shows the box's x across its width, so the column follows from
// where the press was; the middle of the view is the grid's middle.
TEST_F(WavesApp, AClickDropsARippleWhereItHits) {
  CGLWater* w = Water("clicked");
  ASSERT_TRUE(Settle({w}));
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(w->PGLView != nullptr && w->PGLView->PosInTop(x, y));
  const int width = w->PGLView->Rect.w, height = w->PGLView->Rect.h;
  struct TClick {
    int X, Y;
  };
  for (const TClick k : {TClick{width / 2, height / 2}, TClick{width / 4, height / 2}}) {
    SCOPED_TRACE(k.X);
    vtest::MousePress(main_, x + k.X, y + k.Y);
    view::ProcessPending();
    vtest::MouseRelease(main_, x + k.X, y + k.Y);
    view::ProcessPending();
    const auto nodes = NodesAt(w, vi_water::kClickRipple);
    ASSERT_EQ(nodes.size(), 1u);
    const int column = int((k.X + 0.5) / width * w->Wave.columns);
    EXPECT_NEAR(nodes[0].first, column, 1);
    EXPECT_NEAR(nodes[0].second, w->Wave.rows / 2, 1.0);
    Tick(w, 1);
  }
  Tick(w, 39);
  ExpectPictures("water_", {"clicked"});
  // A press beside the water picks nothing of it.
  const std::size_t rippled = NodesAt(w, vi_water::kClickRipple).size();
  vtest::MousePress(main_, x + width / 2, y + 2);
  view::ProcessPending();
  vtest::MouseRelease(main_, x + width / 2, y + 2);
  view::ProcessPending();
  EXPECT_EQ(NodesAt(w, vi_water::kClickRipple).size(), rippled);
}

// The flag after 20 steps: the built-in picture cut by its mask, drawn in
// the transparent pass alone; the same after its scene's resources were
// freed and made again.
TEST_F(WavesApp, FlagWithItsMask) {
  auto* f = static_cast<CGLFlag*>(Surface("flag"));
  EXPECT_EQ(f->surfaceMaterial.RenderFlags & (glview::rfForcedClass | glview::rfTransparent),
            glview::rfForcedClass | glview::rfTransparent);
  EXPECT_FALSE(f->surfaceMaterial.RenderAsAlphaTransparent());
  Tick(f, 20);
  EXPECT_EQ(f->Wave.phase, 20);
  ExpectPictures("flag_", {"flag"});
  // Freeing the scene's resources gives the texture back and keeps the
  // picture: the next frame makes the texture again from it.
  f->InstrumentGLFreeRCResources();
  const auto textured = [&] {
    w32::EnterCriticalSection(&f->CS);
    const bool t = f->surfaceMaterial.TextureName != 0 || f->surfaceMaterial.SharedTexture != nullptr;
    w32::LeaveCriticalSection(&f->CS);
    return t;
  };
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !textured(); }, vi_solid_test::kFrameWaitMs));
  EXPECT_TRUE(f->surfaceMaterial.IsImage());
  f->InvalidateView();
  ASSERT_TRUE(vi_basic_test::PumpUntil(textured, vi_solid_test::kFrameWaitMs));
  ExpectPictures("flag_", {"flag"});
}

// The water's page: four thumbnails of 100 x 100, the modes drawn after 30
// steps; a dropped variant takes its mode and what goes with it. The
// flag's page (which the library does not offer) drops the same modes
// with its own viscosity.
TEST_F(WavesApp, PaletteThumbnails) {
  for (int id = 107; id <= 110; ++id) Tick(Surface("thumb" + std::to_string(id)), 30);
  ExpectThumbnails(107, 110);
  vi_solid_test::CPalettePage page("gl_water", 4, 100, 100);
  ASSERT_TRUE(page.Made());
  struct TDrop {
    int Index;
    std::uint32_t Mode;
    float Viscosity;
    qk::DWORD RippleStep;
  };
  for (const TDrop& k : {TDrop{0, glwave::kWavesAndRipples, 0.005f, 40},
                         TDrop{1, glwave::kRipplesOnly, 0.04f, 5},
                         TDrop{3, glwave::kQuiet, 0.04f, 40}}) {
    qk_vinst::CInstrument* dropped = page.Drop(k.Index);
    ASSERT_NE(dropped, nullptr) << k.Index;
    auto* w = static_cast<CGLWater*>(dropped);
    EXPECT_EQ(w->Wave.mode, k.Mode) << k.Index;
    EXPECT_FLOAT_EQ(w->Wave.damping, k.Viscosity) << k.Index;
    EXPECT_EQ(w->Wave.rippleInterval, k.RippleStep) << k.Index;
    qk_vinst::DestroyInstrument(dropped);
  }
  // The flag's page, through the library's export.
  using TMakePage = qk_pal::CAbstractPaletteNode* (*)(qk::INT, qk::INT, qk::INT, qk::INT);
  const std::string loaded = (host_.RunDir / "vi_solidkit.so").string();
  void* library = dlopen(loaded.c_str(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  auto make = reinterpret_cast<TMakePage>(dlsym(library, "_ZN7vi_flag17MakeGLFlagPaletteEiiii"));
  ASSERT_NE(make, nullptr);
  auto* flagPage = static_cast<qk_pal::CThumbnailContainer*>(make(0, 0, 300, 200));
  ASSERT_NE(flagPage, nullptr);
  ASSERT_NE(flagPage->View(), nullptr);
  EXPECT_EQ(flagPage->View()->GetElemCount(), 4u);
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  const char flagClass[] = "gl_flag";
  qk::DWORD flags = 0;
  auto* flag = static_cast<CGLFlag*>(manager->MakeInstrument(
      manager->GetClassHandle(sizeof flagClass - 2, flagClass), nullptr, flags));
  ASSERT_NE(flag, nullptr);
  flagPage->View()->DropCompleted(0, flag);
  EXPECT_EQ(flag->Wave.mode, glwave::kWavesAndRipples);
  EXPECT_FLOAT_EQ(flag->Wave.damping, 0.995f);
  qk_vinst::DestroyInstrument(flag);
  flagPage->DonePalette();
  dlclose(library);
}

// SetRipple and the timer's steps on this thread while the render thread
// copies and draws the grids (the race detector's build watches this
// run).
TEST_F(WavesApp, RipplesAndStepsWhileTheRenderThreadDraws) {
  CGLWater* w = Water("rippled");
  CWaveSurface* f = Surface("flag");
  for (int k = 0; k < 60; ++k) {
    EXPECT_TRUE(CallSetRipple(w, 0.01 * k, 0.5, 0.5));
    Tick(w, 1);
    Tick(f, 1);
    view::ProcessPending();
  }
  ASSERT_TRUE(Settle({w, f}));
  EXPECT_TRUE(w->Shown.HasGrid());
  EXPECT_EQ(w->Shown.columns, w->Wave.columns);
}

} // namespace
