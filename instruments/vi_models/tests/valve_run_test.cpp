// The valve in an application compiled by the real compiler and run by the
// basic instruments' test host: its events, the handle's phase machine
// stepped by hand (the test is the clock: nothing runs the event loop
// between the steps) through a whole opening, a close from the middle
// and a full close, the lever's quarter turn, the actuator that only
// recolours, the time step and the mend for a valve without steps, the
// materials each look offers, the pictures closed and open against their
// goldens and the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "solid_app.h"
#include "vi_valve/valve.h"
#include "views/vcore.h"

namespace {

using vi_valve::CGLValve;

class ValvesApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_valves");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("valves_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLValve* Valve(const std::string& name) { return static_cast<CGLValve*>(Find(name)); }
  // A new state, as the application's SetValue gives it (element and events).
  static void Set(CGLValve* v, bool open) {
    qk_def::TValue value{};
    qk_def::SetValueBoolean(&value, open ? 1 : 0);
    v->SetOutput(value, true, false, true);
  }
  // Timer ticks until the animation stands (at most limit); their count.
  static int StepUntilIdle(CGLValve* v, int limit = 1000) {
    int steps = 0;
    vcore::TEvent tick{};
    tick.Kind = vcore::evTimer;
    while (v->AnimPhase != vi_valve::phIdle && steps < limit) {
      v->ReceiveEvent(&tick);
      ++steps;
    }
    return steps;
  }
  static void Steps(CGLValve* v, int n) {
    vcore::TEvent tick{};
    tick.Kind = vcore::evTimer;
    for (int k = 0; k < n; ++k) v->ReceiveEvent(&tick);
  }
};

// OnOutput every time, OnOutputChanged on a change: TRUE, TRUE, FALSE give
// three and two; a valve of element = expression writes its state. A
// fresh valve is closed and idle.
TEST_F(ValvesApp, EventsFollowTheValues) {
  const std::vector<std::string> expected = {
      "vev true",       "vev OnOutput true",   "vev OnOutputChanged true",
      "vev true again", "vev OnOutput true",   "vev false",
      "vev OnOutput false", "vev OnOutputChanged false", "out true", "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("vev", 0) == 0 || l.rfind("out", 0) == 0 || l == "end") lines.push_back(l);
  EXPECT_EQ(lines, expected);

  CGLValve* fresh = Valve("vfresh");
  ASSERT_NE(fresh, nullptr);
  qk_def::TValue v{};
  fresh->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtBoolean);
  EXPECT_EQ(v.Boolean, 0);
  EXPECT_EQ(fresh->AnimPhase, vi_valve::phIdle);
  EXPECT_FALSE(fresh->TimerOn);

  // A real value changes nothing; the same boolean again fires OnOutput
  // only and starts no animation.
  CGLValve* ev = Valve("vev");
  const std::size_t mark = host_.DebugLines.size();
  qk_def::TValue real{};
  qk_def::SetValueLongReal(&real, 1.0);
  ev->SetOutput(real, true, false, true);
  EXPECT_TRUE(LinesSince(mark).empty());
  Set(ev, false);
  EXPECT_EQ(LinesSince(mark), std::vector<std::string>{"vev OnOutput false"});
  Set(fresh, false);
  EXPECT_EQ(fresh->AnimPhase, vi_valve::phIdle);
  EXPECT_FALSE(fresh->TimerOn);
}

// The defaults (N 25, 11 degrees a step, 40 ms): 75 steps through the
// phases 1, 2, 3, the wheel 550 degrees further (190 after wrapping) and
// 4.4 higher, then idle with the timer gone; a full close runs 4, 5, 6
// and ends at exactly 0.
TEST_F(ValvesApp, OpeningAndClosingRunThePhases) {
  CGLValve* v = Valve("vwheel");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->HandleGroup, nullptr);
  EXPECT_EQ(v->TimeStep, 40u);
  Set(v, true);
  EXPECT_TRUE(v->TimerOn);
  std::vector<int> phases;
  vcore::TEvent tick{};
  tick.Kind = vcore::evTimer;
  for (int k = 0; k < 75; ++k) {
    phases.push_back(v->AnimPhase);
    v->ReceiveEvent(&tick);
  }
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 1), 25);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 2), 25);
  EXPECT_EQ(std::count(phases.begin(), phases.end(), 3), 25);
  EXPECT_EQ(v->AnimPhase, vi_valve::phIdle);
  EXPECT_FALSE(v->TimerOn);
  EXPECT_EQ(v->AnimStep, 75);
  EXPECT_NEAR(v->HandleAngle, 190.0f, 1e-3f);
  EXPECT_NEAR(v->HandleLift, 4.4f, 1e-4f);
  EXPECT_NEAR(v->HandleGroup->RotationAngle, 190.0f, 1e-3f);
  EXPECT_NEAR(v->HandleGroup->Translation.y, 4.4f, 1e-4f);
  // A tick while idle changes nothing.
  v->ReceiveEvent(&tick);
  EXPECT_EQ(v->AnimStep, 75);
  ExpectPictures("valve_", {"vwheel"});

  Set(v, false);
  EXPECT_EQ(v->AnimPhase, vi_valve::phCloseStart);
  EXPECT_TRUE(v->TimerOn);
  std::vector<int> closing;
  while (v->AnimPhase != vi_valve::phIdle && closing.size() < 200) {
    closing.push_back(v->AnimPhase);
    v->ReceiveEvent(&tick);
  }
  EXPECT_EQ(closing.size(), 75u);
  EXPECT_EQ(closing.front(), vi_valve::phCloseStart);
  EXPECT_TRUE(std::is_sorted(closing.begin(), closing.end()));
  EXPECT_EQ(closing.back(), vi_valve::phCloseEnd);
  EXPECT_FALSE(v->TimerOn);
  EXPECT_EQ(v->AnimStep, 0);
  EXPECT_EQ(v->HandleAngle, 0.0f);
  EXPECT_EQ(v->HandleLift, 0.0f);
  EXPECT_EQ(v->HandleGroup->RotationAngle, 0.0f);
}

// Closing at step 30 (full speed) turns into phase 5 and counts down from
// 30; opening again from there goes to phase 2. The valve ends closed at 0.
TEST_F(ValvesApp, AChangeOfStateTurnsTheAnimationRound) {
  CGLValve* v = Valve("vwheel");
  Set(v, true);
  Steps(v, 30);
  EXPECT_EQ(v->AnimPhase, vi_valve::phOpenFull);
  const float at30 = v->HandleAngle;
  Set(v, false);
  EXPECT_EQ(v->AnimPhase, vi_valve::phCloseFull);
  EXPECT_TRUE(v->TimerOn);
  Steps(v, 1);
  EXPECT_EQ(v->AnimStep, 29);
  EXPECT_NEAR(v->HandleAngle, at30 - 11.0f, 1e-3f);
  Set(v, true);
  EXPECT_EQ(v->AnimPhase, vi_valve::phOpenFull);
  Set(v, false);
  EXPECT_EQ(StepUntilIdle(v), 29);
  EXPECT_EQ(v->AnimStep, 0);
  EXPECT_EQ(v->HandleAngle, 0.0f);
  EXPECT_EQ(v->HandleLift, 0.0f);
  EXPECT_FALSE(v->TimerOn);
}

// The lever turns a quarter turn in the negative sense about its pivot,
// 6.2 behind the model's centre, and does not rise.
TEST_F(ValvesApp, TheLeverMakesAQuarterTurn) {
  CGLValve* v = Valve("vlever");
  ASSERT_NE(v->HandleGroup, nullptr);
  EXPECT_STREQ(v->HandleGroup->Name.data(), "Handle0");
  // The grip hangs under the lever and turns with it.
  glview::CGroup* grip = v->Model.FindGroup(6, "Handle1");
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->Parent, v->HandleGroup);
  Set(v, true);
  EXPECT_EQ(StepUntilIdle(v), 75);
  EXPECT_NEAR(v->HandleAngle, 270.0f, 1e-3f);
  EXPECT_EQ(v->HandleLift, 0.0f);
  EXPECT_NEAR(v->HandleGroup->RotationCenter.z, 6.2f, 1e-5f);
  ExpectPictures("valve_", {"vlever"});
}

// The actuator only recolours: no timer, no phase; the body and the
// flanges take "on", the engine its own colour from the section.
TEST_F(ValvesApp, TheActuatorOnlyRecolours) {
  CGLValve* v = Valve("vmotor");
  EXPECT_EQ(v->HandleGroup, nullptr);
  Set(v, true);
  EXPECT_EQ(v->AnimPhase, vi_valve::phIdle);
  EXPECT_FALSE(v->TimerOn);
  EXPECT_EQ(v->StateMaterial, &v->OnMaterial);
  glview::CMaterial* engine = v->FindMaterial(9, const_cast<char*>("mat_engine"));
  ASSERT_NE(engine, nullptr);
  EXPECT_FLOAT_EQ(engine->Diffuse[0], 0.9f);
  ExpectPictures("valve_", {"vmotor"});
}

// "time_step" = -0.0123 gives 12 ms, 0.0004 gives 0; "animations" = 0
// moves the handle straight to its end, without a timer; "angle_step" = 0
// runs its 75 steps without moving the wheel.
TEST_F(ValvesApp, SectionNumbersAndTheValveWithoutSteps) {
  EXPECT_EQ(Valve("vneg")->TimeStep, 12u);
  EXPECT_EQ(Valve("vtiny")->TimeStep, 0u);

  CGLValve* jump = Valve("vjump");
  EXPECT_EQ(jump->Animations, 0u);
  Set(jump, true);
  EXPECT_FALSE(jump->TimerOn);
  EXPECT_EQ(jump->AnimPhase, vi_valve::phIdle);
  EXPECT_NEAR(jump->HandleAngle, 270.0f, 1e-4f);
  EXPECT_NEAR(jump->HandleGroup->RotationAngle, 270.0f, 1e-4f);
  Steps(jump, 1);
  EXPECT_NEAR(jump->HandleAngle, 270.0f, 1e-4f);
  Set(jump, false);
  EXPECT_FALSE(jump->TimerOn);
  EXPECT_EQ(jump->HandleAngle, 0.0f);

  CGLValve* still = Valve("vstill");
  Set(still, true);
  EXPECT_EQ(StepUntilIdle(still), 75);
  EXPECT_EQ(still->HandleAngle, 0.0f);
  EXPECT_EQ(still->HandleLift, 0.0f);
  EXPECT_FALSE(still->TimerOn);
}

// Each look offers its own materials: the wheel and the lever the four of
// the instrument (the lever asks its model for "mat_handle2", which the
// built-in model does not have), the actuator "off", "on", "screws" and
// the model's "mat_engine".
TEST_F(ValvesApp, MaterialsGoByLook) {
  struct TLookCase {
    const char* Name;
    std::vector<std::string> Listed;
  };
  const TLookCase cases[] = {
      {"thumb280", {"off", "on", "screws", "handle"}},
      {"thumb281", {"off", "on", "screws", "handle"}},
      {"thumb282", {"off", "on", "screws", "mat_engine"}},
  };
  for (const TLookCase& c : cases) {
    CGLValve* v = Valve(c.Name);
    ASSERT_NE(v, nullptr) << c.Name;
    qk_3dm::CMaterialInfo* info = v->GetMaterialInfo();
    ASSERT_NE(info, nullptr);
    std::vector<std::string> listed;
    glview::CMaterial* m = nullptr;
    for (bool more = info->GetFirstMaterial(m); more; more = info->GetNextMaterial(m))
      listed.emplace_back(m->Name);
    info->DisposeData();
    delete info;
    EXPECT_EQ(listed, c.Listed) << c.Name;
    for (const std::string& name : c.Listed) {
      std::vector<char> text(name.begin(), name.end());
      text.push_back(0);
      EXPECT_NE(v->FindMaterial(qk::DWORD(name.size()), text.data()), nullptr) << c.Name << name;
    }
  }
  char handle[] = "handle", grip[] = "mat_handle1", missing[] = "mat_handle2";
  EXPECT_EQ(Valve("thumb282")->FindMaterial(6, handle), nullptr);
  EXPECT_EQ(Valve("thumb281")->FindMaterial(11, grip), nullptr);
  EXPECT_EQ(Valve("thumb281")->FindMaterial(11, missing), nullptr);
}

// The page: three thumbnails, the looks closed at the thumbnail's size
// (tools/render_thumbnails.sh ships them as pictures 280 to 282); a drop
// from thumbnail i gives look i.
TEST_F(ValvesApp, PaletteThumbnails) {
  ExpectThumbnails(280, 282);
  vi_solid_test::CPalettePage page("gl_valve", 3, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(2);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(static_cast<CGLValve*>(dropped)->State.Section.Look, 2u);
  qk_vinst::DestroyInstrument(dropped);
}

} // namespace
