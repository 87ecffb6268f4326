// The particle effects in an application compiled by the real compiler and
// run by the basic instruments' test host: the smoke's events for the
// values TRUE, TRUE, FALSE, the timers' fade-out counts and restarts with
// the test's own ticks, the fire and the smoke switched by a value and an
// activation, the source method of the classes, the passes that draw
// particles, the billboard's transparency, and the pictures of every look
// (the engines rebuilt with the generator seeded and stepped a fixed
// number of ticks) and of the palette variants against their goldens.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "rtbase/random.h"
#include "solid_app.h"
#include "vi_billb/billboard.h"
#include "vi_particles/effect.h"
#include "qk_vinst/methods.h"
#include "views/view.h"

namespace {

using vi_billb::CGLBillboard;
using vi_particles::CEffectInstrument;

class ParticlesApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_particles.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_particles");
    WritePictures();
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("particles_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
    // Every view drawn once and no timer of the effects left running: the
    // generator is the test's from here on.
    std::vector<qk_3d::C3DInstrument*> all;
    for (const char* name : kAllInstruments) {
      all.push_back(Find(name));
      ASSERT_NE(all.back(), nullptr) << name;
    }
    for (const char* name : kEffects) view::ForgetTimer(Find(name));
    ASSERT_TRUE(Settle(all));
  }

  static constexpr const char* kEffects[] = {
      "smoke1",   "smoke2",   "fire1",    "fire2",    "spark1",   "spark2",   "blast1",
      "blast2",   "thumb201", "thumb202", "thumb203", "thumb204", "thumb205", "thumb206",
      "thumb207", "thumb208", "sev"};
  static constexpr const char* kAllInstruments[] = {
      "smoke1",   "smoke2",   "fire1",    "fire2",    "spark1",   "spark2",   "blast1",
      "blast2",   "thumb201", "thumb202", "thumb203", "thumb204", "thumb205", "thumb206",
      "thumb207", "thumb208", "sev",      "bbnone",   "bbopaque", "bbalpha",  "bbmask"};

  // The billboards' picture, a board of four coloured quarters with a
  // white cross, and its mask, a bright disc on black.
  void WritePictures() {
    QImage board(64, 64, QImage::Format_RGB32);
    board.fill(Qt::black);
    QPainter p(&board);
    p.fillRect(0, 0, 32, 32, QColor(220, 40, 40));
    p.fillRect(32, 0, 32, 32, QColor(40, 200, 60));
    p.fillRect(0, 32, 32, 32, QColor(40, 80, 220));
    p.fillRect(32, 32, 32, 32, QColor(120, 120, 120));
    p.fillRect(28, 0, 8, 64, Qt::white);
    p.fillRect(0, 28, 64, 8, Qt::white);
    p.end();
    ASSERT_TRUE(board.save(QString::fromStdString((dir_ / "board.png").string())));
    QImage mask(64, 64, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter m(&mask);
    m.setBrush(Qt::white);
    m.setPen(Qt::NoPen);
    m.drawEllipse(8, 8, 48, 48);
    m.end();
    ASSERT_TRUE(mask.save(QString::fromStdString((dir_ / "mask.png").string())));
  }

  CEffectInstrument* Effect(const std::string& name) {
    auto* e = static_cast<CEffectInstrument*>(Find(name));
    EXPECT_NE(e, nullptr) << name;
    return e;
  }
  CGLBillboard* Billboard(const std::string& name) {
    return static_cast<CGLBillboard*>(Find(name));
  }

  bool EngineBuilt(CEffectInstrument* e) {
    w32::EnterCriticalSection(&e->CS);
    const bool built = !e->Engine.Empty();
    w32::LeaveCriticalSection(&e->CS);
    return built;
  }

  // The engine freed and built again by the render thread with the
  // generator seeded, while nothing else draws from it; the timer is the
  // test's from then on (ticks only through Tick).
  void Rebuild(CEffectInstrument* e, qk::DWORD seed) {
    ASSERT_TRUE(Settle({e}));
    view::ForgetTimer(e);
    e->InstrumentGLFreeRCResources();
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !EngineBuilt(e); }, vi_solid_test::kFrameWaitMs));
    rtbase::RandomSeed(seed);
    e->InvalidateView();
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return EngineBuilt(e); }, vi_solid_test::kFrameWaitMs));
    ASSERT_TRUE(Settle({e}));
  }

  // The value through InstrumentSetValue (no element, no events); a timer
  // it registers is taken over by the test.
  void SetOutput(CEffectInstrument* e, bool on) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on ? 1 : 0);
    e->InstrumentSetValue(v, false, false, false);
    view::ForgetTimer(e);
  }

  void Tick(CEffectInstrument* e, int n) {
    vcore::TEvent tick{};
    tick.Kind = vi_particles::kTimerEvent;
    tick.Target = e;
    for (int k = 0; k < n; ++k) e->ReceiveEvent(&tick);
  }
};

// OnOutput every time, OnOutputChanged on a change (the first against
// FALSE): TRUE, TRUE, FALSE give three and two; the smoke is fading out.
TEST_F(ParticlesApp, SmokeEventsFollowTheValues) {
  const std::vector<std::string> expected = {
      "sev true",           "sev OnOutput true", "sev OnOutputChanged true",
      "sev true again",     "sev OnOutput true", "sev false",
      "sev OnOutput false", "sev OnOutputChanged false", "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("sev", 0) == 0 || l == "end") lines.push_back(l);
  EXPECT_EQ(lines, expected);
  CEffectInstrument* sev = Effect("sev");
  ASSERT_NE(sev, nullptr);
  view::ForgetTimer(sev);
  EXPECT_TRUE(sev->animating);
  EXPECT_TRUE(sev->fadingOut);
  qk_def::TValue v{};
  sev->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtBoolean);
  EXPECT_EQ(v.Boolean, 0);
}

// The fade-out lasts the class's count of ticks: the timer stops at the
// tick after it (the blast counts from its first tick).
TEST_F(ParticlesApp, FadeOutsEndTheirTimersAfterTheClassesCounts) {
  struct TFadeCase {
    const char* Name;
    int Ticks;
    bool TurnedOff;
    qk::DWORD Period;
  };
  for (const TFadeCase& c : {TFadeCase{"smoke1", 26 * 8, true, 50}, TFadeCase{"spark1", 120 / 5 + 1, true, 40},
                             TFadeCase{"fire2", 22 * 12, true, 60}, TFadeCase{"blast1", 12, false, 10}}) {
    CEffectInstrument* e = Effect(c.Name);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(Settle({e}));
    ASSERT_TRUE(EngineBuilt(e)) << c.Name;
    EXPECT_EQ(e->TimerPeriod(), c.Period) << c.Name;
    SetOutput(e, true);
    ASSERT_TRUE(e->animating) << c.Name;
    if (c.TurnedOff) {
      Tick(e, 5);
      SetOutput(e, false);
    }
    Tick(e, c.Ticks);
    EXPECT_TRUE(e->animating) << c.Name;
    EXPECT_EQ(e->fadeTicks, qk::DWORD(c.Ticks)) << c.Name;
    Tick(e, 1);
    EXPECT_FALSE(e->animating) << c.Name;
    EXPECT_EQ(e->fadeTicks, 0u) << c.Name;
  }
}

// The effect's colour reaches the engine at once, in either set; the
// background reaches the scene; another name changes nothing and answers
// none; blinking shows the blink pair and then the normal one again.
TEST_F(ParticlesApp, ColoursReachTheEngineAndBlinkingSwapsThePairs) {
  CEffectInstrument* e = Effect("smoke2");
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(Settle({e}));
  ASSERT_TRUE(EngineBuilt(e));
  const auto source = [&] {
    w32::EnterCriticalSection(&e->CS);
    const glview::TRGBA c = e->Engine.sourceColor;
    w32::LeaveCriticalSection(&e->CS);
    return c;
  };
  const qk::DWORD red = vgr::MakeRGB(255, 0, 0), green = vgr::MakeRGB(0, 255, 0);
  e->InstrumentSetColor(4, "smoke", false, red);
  EXPECT_EQ(e->InstrumentGetColor(4, "smoke", false), red);
  EXPECT_FLOAT_EQ(source().r, 1.0f);
  EXPECT_FLOAT_EQ(source().g, 0.0f);
  e->InstrumentSetColor(4, "smoke", true, green);
  EXPECT_EQ(e->InstrumentGetColor(4, "smoke", true), green);
  EXPECT_FLOAT_EQ(source().g, 1.0f) << "a blink colour set shows at once too";
  e->InstrumentSetColor(9, "background", false, vgr::MakeRGB(0, 0, 255));
  EXPECT_FLOAT_EQ(e->BackgroundColor.b, 1.0f);
  e->InstrumentSetColor(4, "fire", false, red);
  EXPECT_EQ(e->InstrumentGetColor(4, "fire", false), 0xFFFFFFFFu);
  EXPECT_EQ(e->InstrumentGetColor(4, "smoke", false), red);
  e->Blink(true);
  EXPECT_FLOAT_EQ(source().g, 1.0f);
  EXPECT_FLOAT_EQ(source().r, 0.0f);
  EXPECT_FLOAT_EQ(e->BackgroundColor.r, 1.0f) << "the blink background, white";
  e->Blink(false);
  EXPECT_FLOAT_EQ(source().r, 1.0f);
  EXPECT_FLOAT_EQ(e->BackgroundColor.r, 0.0f);
  EXPECT_FLOAT_EQ(e->BackgroundColor.b, 1.0f);
}

// True, false, true within the fade-out: the smoke goes on from where it
// was, the count starts again, nothing is set up anew.
TEST_F(ParticlesApp, TrueDuringTheFadeOutContinuesWithoutARestart) {
  CEffectInstrument* e = Effect("smoke1");
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(Settle({e}));
  SetOutput(e, true);
  Tick(e, 20);
  SetOutput(e, false);
  Tick(e, 50);
  EXPECT_EQ(e->fadeTicks, 50u);
  const glpart::CParticle* buffer = e->Engine.particles1;
  const std::uint32_t cursor = e->Engine.cursor;
  const std::uint32_t counter = e->Engine.stepCounter;
  SetOutput(e, true);
  EXPECT_TRUE(e->animating);
  EXPECT_FALSE(e->fadingOut);
  EXPECT_EQ(e->fadeTicks, 0u);
  Tick(e, 1);
  EXPECT_EQ(e->Engine.particles1, buffer);
  EXPECT_EQ(e->Engine.stepCounter, counter == 8 ? 0u : counter + 1);
  EXPECT_EQ(e->Engine.cursor, counter == 8 ? (cursor <= 1 ? 25u : cursor - 1) : cursor);
}

// Without an output expression a value starts both; the next activation
// evaluates no output, so the smoke starts fading and the fire, which
// only its setter switches, burns on.
TEST_F(ParticlesApp, AFireStartedByAValueBurnsOnWhileTheSmokeFadesAtTheNextAction) {
  CEffectInstrument* fire = Effect("fire1");
  CEffectInstrument* smoke = Effect("smoke2");
  ASSERT_TRUE(fire != nullptr && smoke != nullptr);
  SetOutput(fire, true);
  SetOutput(smoke, true);
  fire->Action(0);
  smoke->Action(0);
  view::ForgetTimer(fire);
  view::ForgetTimer(smoke);
  EXPECT_TRUE(fire->animating);
  EXPECT_FALSE(fire->fadingOut);
  EXPECT_TRUE(smoke->animating);
  EXPECT_TRUE(smoke->fadingOut);
}

// "RenderSourceParticle#l" is the smoke's and the fire's; the sparkle and
// the blast have no such method. The flag changes the next tick's step.
TEST_F(ParticlesApp, OnlySmokeAndFireHaveTheSourceMethod) {
  const char sig[] = "RenderSourceParticle#l";
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  for (const char* name : {"smoke2", "fire2", "spark1", "blast1"}) {
    CEffectInstrument* e = Effect(name);
    ASSERT_NE(e, nullptr);
    const qk::DWORD id = e->GetIdOfName(sizeof sig - 2, sig, false, sizeof declared - 1, declared);
    const bool own = std::string(name).rfind("smoke", 0) == 0 || std::string(name).rfind("fire", 0) == 0;
    EXPECT_EQ(id, own ? vi_particles::kRenderSourceMethod : qk_vinst::kNoMethod) << name;
    if (!own) continue;
    qk_def::TValue arg{}, result{};
    qk_def::SetValueBoolean(&arg, 1);
    char err[qk_vinst::kErrorTextHigh + 1] = "x";
    EXPECT_TRUE(e->Invoke(id, &arg, result, sizeof err - 1, err)) << name;
    EXPECT_EQ(err[0], 0);
    EXPECT_EQ(e->renderSource, 1) << name;
  }
}

// Particles are drawn in the blended pass without depth writes only: not
// in the selection passes, nor where shadow casters are flattened.
TEST(ParticlePasses, OnlyTheBlendedPassesOutsideSelectionAndFlatShadowsDraw) {
  struct TPassCase {
    std::uint32_t Options;
    bool Drawn;
  };
  for (const TPassCase& c : {TPassCase{glview::roTransparent, true},
                             TPassCase{glview::roTransparent | glview::roSelectInstrument, true},
                             TPassCase{glview::roTransparent | glview::roMirroredScene, true},
                             TPassCase{glview::roSolid, false},
                             TPassCase{glview::roLines | glview::roAlphaTested, false},
                             TPassCase{glview::roTransparent | glview::roSelectRunTime, false},
                             TPassCase{glview::roTransparent | glview::roSelectGroup, false},
                             TPassCase{glview::roTransparent | glview::roFlatShadowPass, false}})
    EXPECT_EQ(CEffectInstrument::DrawsInPass(c.Options), c.Drawn) << std::hex << c.Options;
}

// The timers' steps on this thread while the render thread sets engines up
// again, pre-runs and draws them: the instrument's lock keeps the two apart
// (the race detector's build watches this run).
TEST_F(ParticlesApp, StepsOnTheGuiThreadWhileTheRenderThreadBuildsAndDraws) {
  std::vector<CEffectInstrument*> effects;
  for (const char* name : {"smoke1", "smoke2", "fire1", "fire2", "spark1", "spark2", "blast1", "blast2"}) {
    effects.push_back(Effect(name));
    ASSERT_NE(effects.back(), nullptr);
    SetOutput(effects.back(), true);
  }
  std::vector<qk_3d::C3DInstrument*> shown(effects.begin(), effects.end());
  for (int round = 0; round < 3; ++round) {
    // Freed while the render thread is idle, built again by the frames the
    // ticks ask for.
    ASSERT_TRUE(Settle(shown));
    for (CEffectInstrument* e : effects) e->InstrumentGLFreeRCResources();
    for (int k = 0; k < 30; ++k) {
      for (CEffectInstrument* e : effects) {
        Tick(e, 1);
        e->InvalidateView();
      }
      view::ProcessPending();
    }
  }
  ASSERT_TRUE(Settle(shown));
  for (CEffectInstrument* e : effects) EXPECT_TRUE(EngineBuilt(e)) << e->Name.Text;
}

// Each look rebuilt with a seed and stepped a fixed number of ticks.
TEST_F(ParticlesApp, EveryLookDrawsItsGolden) {
  struct TLookCase {
    const char* Name;
    int Ticks;
  };
  const TLookCase looks[] = {{"smoke1", 220}, {"smoke2", 30}, {"fire1", 30}, {"fire2", 30},
                             {"spark1", 12}, {"spark2", 12}, {"blast1", 5}, {"blast2", 5}};
  std::vector<std::string> names;
  for (const TLookCase& c : looks) {
    CEffectInstrument* e = Effect(c.Name);
    ASSERT_NE(e, nullptr);
    Rebuild(e, 4711);
    SetOutput(e, true);
    Tick(e, c.Ticks);
    names.push_back(c.Name);
  }
  ExpectPictures("look_", names);
}

// The billboards: the picture opaque, with an alpha made at gamma 0.5
// (nearest texels), and with the mask's alpha.
TEST_F(ParticlesApp, BillboardPicturesFollowGammaAndMask) {
  ExpectPictures("billboard_", {"bbopaque", "bbalpha", "bbmask"});
  EXPECT_EQ(Billboard("bbalpha")->paintMethod, vi_billb::pmNearestTexture);
  EXPECT_DOUBLE_EQ(Billboard("bbalpha")->Gamma, 0.5);
}

// At run time a billboard without a picture draws an untextured square.
TEST_F(ParticlesApp, ARunningBillboardWithoutAPictureHasNoTexture) {
  CGLBillboard* b = Billboard("bbnone");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->billboardMaterial.IsImage());
  ASSERT_TRUE(Settle({b}));
  w32::EnterCriticalSection(&b->CS);
  ASSERT_NE(b->Engine.particles2, nullptr);
  EXPECT_EQ(b->Engine.count, 1u);
  EXPECT_EQ(b->Engine.particles2[0].texture, 0u);
  w32::LeaveCriticalSection(&b->CS);
  EXPECT_TRUE(Billboard("bbopaque")->billboardMaterial.IsImage());
}

// SetTransparency is limited to 0 .. 1; a value set as the output is kept
// as given.
TEST_F(ParticlesApp, BillboardTransparencyFromTheMethodAndFromAValue) {
  CGLBillboard* b = Billboard("bbopaque");
  ASSERT_NE(b, nullptr);
  const char sig[] = "SetTransparency#R";
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  const qk::DWORD id = b->GetIdOfName(sizeof sig - 2, sig, false, sizeof declared - 1, declared);
  EXPECT_EQ(id, vi_billb::kSetTransparencyMethod);
  struct TCase {
    double Given, Stored;
  };
  for (const TCase& c : {TCase{1.5, 1.0}, TCase{-3, 0.0}, TCase{0.25, 0.25}}) {
    qk_def::TValue arg{}, result{};
    qk_def::SetValueLongReal(&arg, c.Given);
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    EXPECT_TRUE(b->Invoke(id, &arg, result, sizeof err - 1, err));
    qk_def::TValue v{};
    b->InstrumentGetValue(&v);
    EXPECT_DOUBLE_EQ(v.LongReal, c.Stored) << c.Given;
  }
  qk_def::TValue out{};
  qk_def::SetValueLongReal(&out, 1.5);
  b->InstrumentSetValue(out, false, false, false);
  qk_def::TValue v{};
  b->InstrumentGetValue(&v);
  EXPECT_DOUBLE_EQ(v.LongReal, 1.5);
}

// The four pages: two thumbnails each (the smoke's 50 x 150), the
// variants drawn at the thumbnails' size; a dropped instrument takes the
// look of its thumbnail.
TEST_F(ParticlesApp, PaletteThumbnails) {
  // Ticks that show each variant developed.
  const int ticks[] = {220, 40, 40, 30, 20, 20, 4, 4};
  for (int id = 201; id <= 208; ++id) {
    CEffectInstrument* e = Effect("thumb" + std::to_string(id));
    ASSERT_NE(e, nullptr);
    Rebuild(e, qk::DWORD(id));
    SetOutput(e, true);
    Tick(e, ticks[id - 201]);
  }
  ExpectThumbnails(201, 208);
  struct TPageCase {
    const char* Class;
    qk::INT Width, Height;
  };
  for (const TPageCase& c : {TPageCase{"gl_smoke", 50, 150}, TPageCase{"gl_fire", 100, 100},
                             TPageCase{"gl_sparkle", 100, 100}, TPageCase{"gl_blast", 100, 100}}) {
    vi_solid_test::CPalettePage page(c.Class, 2, c.Width, c.Height);
    ASSERT_TRUE(page.Made()) << c.Class;
    qk_vinst::CInstrument* dropped = page.Drop(1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(static_cast<CEffectInstrument*>(dropped)->State.Section.Look, vi_3dcommon::kLook2);
    qk_vinst::DestroyInstrument(dropped);
  }
}

} // namespace
