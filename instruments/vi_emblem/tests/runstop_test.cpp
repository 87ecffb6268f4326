// The run/stop symbols (engine, knee, pipe, valve) in a running application
// of the test host (runstop.qk, its symbols showing the boolean element
// run): both panels after 0, 1, 2 and 5 activations against their goldens
// and the blink colours; OnOutput on every activation, the element form
// writing its element, the value methods; a failing OnOutput stopping the
// application; the faults of a section; the engine's size, step and angle
// rules and its procedures; the pipe's flow, each shifted step equal to a
// full repaint; the knee's geometry; and the palette pages.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "emblem_host.h"
#include "golden_files.h"
#include "painted_window.h"
#include "qk/cp1250.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "vi_eng/engine.h"
#include "vi_knee/knee.h"
#include "vi_pipe/pipe.h"
#include "vi_valve/valve.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using namespace qk::literals;
using vi_basic_test::TPaintedScene;
using vi_emblem::CRunStop;
using vi_emblem_test::Pixel;
using vi_emblem_test::SetOutput;
using vi_emblem_test::TEmblemHost;
using vi_emblem_test::TPage;
using vi_emblem_test::TSymbolScene;

// The picture's colour of a symbol colour (0x00BBGGRR).
std::uint32_t Rgb(qk::DWORD c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
// Compared directly with Pixel, without Rgb: white reads the same in either byte order. In the
// knee test it marks the places where the symbol drew nothing.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Builds 107 names: 5 single symbols, 3 styles by 6 modes of pipes (18) and 6 by 14 knees (84),
// such as "p_up_flat" and "k5_13". The fixture has to hold a symbol under each name, because the
// golden test asserts that each one is found.
std::vector<std::string> DrivenSymbols() {
  std::vector<std::string> names = {"eng_left", "eng_right", "valve_h", "valve_v", "short_pipe"};
  for (const char* style : {"shaded", "line_shaded", "flat"})
    for (const char* mode : {"right", "left", "horizontal", "up", "down", "vertical"})
      names.push_back(std::string("p_") + mode + "_" + style);
  for (int s = 0; s < 6; ++s)
    for (int f = 0; f < 14; ++f) names.push_back("k" + std::to_string(s) + "_" + std::to_string(f));
  return names;
}

// The fixture running, with run set through the valve that writes it back.
struct TRunStopApp {
  // Owns the running host. Knees and the pointers Symbol returns lead to objects that live in it,
  // so they must not be used once this member is destroyed.
  TEmblemHost H;
  qk_vinst::CInstrument* Knees = nullptr;
  // Opens "plant" as H.Main and finds "knees" beside it. The mirror is looked up here as well, so
  // SetRun and Element can go on without null checks of their own.
  bool Start() {
    if (!H.Start(true, "runstop.qk", "plant")) return false;
    Knees = H.Host.TopInstrument("knees");
    return Knees != nullptr && Mirror() != nullptr;
  }
  // Searches the plant panel first and the knees second, so a name present on both gives the one
  // on the plant. The cast is unchecked: T has to be the symbol's real class, or a base of it such
  // as CRunStop. An unknown name gives null.
  template <class T = CRunStop>
  T* Symbol(const std::string& name) {
    qk_vinst::CInstrument* i = vi_basic_test::FindInstrument(H.Main, name.c_str());
    if (i == nullptr) i = vi_basic_test::FindInstrument(Knees, name.c_str());
    return static_cast<T*>(i);
  }
  CRunStop* Mirror() { return Symbol("mirror"); }
  // Writes the element behind the mirror valve and not the valve's own state. The other symbols
  // take the new value at their next Action, which lets a test choose when each of them is
  // activated.
  void SetRun(bool on) {
    CRunStop* m = Mirror();
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, on);
    m->SetDataElement(m->outputElement, m->outputIndex, v);
    qk_def::DoneValue(&v);
  }
  // Reads the data element the symbol writes to, which can differ from the state the symbol shows.
  // A value of another type counts as false, so a true answer proves both the type and the value.
  bool Element(CRunStop* s) {
    qk_def::TValue v{};
    s->GetDataElement(s->outputElement, s->outputIndex, &v);
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean;
    qk_def::DoneValue(&v);
    return on;
  }
};

// One pass of the loop is one activation of all the driven symbols, and the pictures are taken
// ahead of it. The field checks after the loop therefore see six activations, one more than the
// last golden shows.
TEST(RunStop, BothPanelsAfterZeroOneTwoAndFiveActivationsEqualTheirGoldens) {
  TRunStopApp app;
  ASSERT_TRUE(app.Start()) << app.H.Error;
  std::vector<CRunStop*> driven;
  for (const std::string& name : DrivenSymbols()) {
    CRunStop* s = app.Symbol(name);
    ASSERT_NE(s, nullptr) << name;
    // Still stopped: this has to hold before run is set, or the picture of step 0 would not be the
    // one of zero activations.
    EXPECT_EQ(s->outputState, 0) << name;
    driven.push_back(s);
  }
  // Setting the element activates nothing by itself, so the picture of step 0 still shows stopped
  // symbols although run is already true.
  app.SetRun(true);
  for (int step = 0; step <= 5; ++step) {
    // The picture comes before this pass's Action, so step n shows n activations. Steps 3 and 4
    // are run through without a golden.
    if (step <= 2 || step == 5) {
      SCOPED_TRACE(step);
      ExpectGolden("runstop_plant_" + std::to_string(step), vtest::WindowImage(app.H.Main));
      ExpectGolden("runstop_knees_" + std::to_string(step), vtest::WindowImage(app.Knees));
    }
    for (CRunStop* s : driven) s->Action(1);
  }
  // Every true value turned the engines; the pipes moved from the second on.
  EXPECT_EQ(app.Symbol<vi_eng::CEngine>("eng_left")->rotorAngle, 360 - 6 * 10);
  auto* right = app.Symbol<vi_eng::CEngine>("eng_right");
  // The sign of the source's step is dropped; the direction comes from the mode alone. Six
  // activations of 30 degrees give the 180 checked next.
  EXPECT_EQ(right->step, 30);  // "step = -30"
  EXPECT_EQ(right->rotorAngle, 180);
  // The first true value starts the pipe at phase 0 and the five after it each move it by one,
  // modulo 3: the phase ends at 2.
  EXPECT_EQ(app.Symbol<vi_pipe::CPipe>("p_right_shaded")->flowPhase, 5u % 3);
  // An undirected pipe has no flow to show, so its phase stays 0 however often it is activated.
  EXPECT_EQ(app.Symbol<vi_pipe::CPipe>("p_horizontal_flat")->flowPhase, 0u);
  EXPECT_EQ(app.Symbol<vi_pipe::CPipe>("p_left_shaded")->flowStep, 7);

  // Blinking: the running valve takes the blink set, 0x00FFFF inside and
  // an outline of 0x00007F.
  auto* valve = app.Symbol("valve_h");
  valve->Blink(true);
  const QImage blinking = vtest::WindowImage(app.H.Main);
  const int x = valve->Rect.x, y = valve->Rect.y;
  // Symbol colours are 0x00BBGGRR and picture colours 0xRRGGBB: 0x00FFFF becomes 0xFFFF00, yellow,
  // and the outline 0x00007F becomes 0x7F0000, a dark red.
  EXPECT_EQ(Pixel(blinking, x + 3, y + 12), Rgb(0x00FFFF));
  EXPECT_EQ(Pixel(blinking, x, y + 12), Rgb(0x00007F));
  valve->Blink(false);
  // With blinking off the valve returns to its run colour, green, which shows that its output
  // stayed true meanwhile.
  EXPECT_EQ(Pixel(vtest::WindowImage(app.H.Main), x + 3, y + 12), Rgb(0x00FF00));
}

TEST(RunStop, OnOutputComesWithEveryOutputAndTheElementFormWritesItsElement) {
  TRunStopApp app;
  ASSERT_TRUE(app.Start()) << app.H.Error;
  auto* logged = app.Symbol("logged");
  ASSERT_NE(logged, nullptr);
  EXPECT_TRUE(logged->NeedsTiming());
  EXPECT_FALSE(app.Symbol("idle")->NeedsTiming());
  EXPECT_TRUE(app.Symbol("idle_blink")->NeedsTiming());
  app.SetRun(true);
  // Drops what was logged up to here, so that the final comparison counts just the calls this test
  // causes.
  app.H.Host.DebugLines.clear();
  // The value stays true: OnOutput still comes on each activation.
  logged->Action(1);
  logged->Action(1);
  EXPECT_TRUE(app.Element(logged));
  EXPECT_EQ(logged->outputState, 1);
  // SetOutput false, CallProcedures true: shown and called, not written.
  SetOutput(logged, false, false, true);
  EXPECT_EQ(logged->outputState, 0);
  EXPECT_TRUE(app.Element(logged));
  qk_def::TValue got{};
  // The value read back is the shown state, false, while the element still holds true.
  logged->InstrumentGetValue(&got);
  EXPECT_EQ(got.Type, qk_def::vtBoolean);
  EXPECT_FALSE(got.Boolean);
  qk_def::DoneValue(&got);
  // Without procedures nothing is called; a number is no output at all.
  SetOutput(logged, true, true, false);
  qk_def::TValue number{};
  qk_def::SetValueLongReal(&number, 1.0);
  // All three flags are true, so the type of the value is the sole reason for it to be ignored.
  // The state keeps the 1 of the call before, and a fourth line in the log would betray a call.
  logged->InstrumentSetValue(number, true, true, true);
  qk_def::DoneValue(&number);
  EXPECT_EQ(logged->outputState, 1);
  // Two lines come from the Actions and one from SetOutput with procedures. The wait comes before
  // the comparison because the lines need not be there yet when the calls return.
  ASSERT_TRUE(app.H.Host.WaitForDebugLines(3));
  const std::vector<std::string> want = {"OnOutput  true", "OnOutput  true", "OnOutput  false"};
  EXPECT_EQ(app.H.Host.DebugLines, want);
}

TEST(RunStop, AFailingOnOutputStopsTheApplicationWithItsRuntimeError) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  // Start(false) loads the library but makes no folder and runs no fixture. This test therefore
  // places its own fixture and removes the folder itself, since the host's destructor knows
  // nothing of it.
  const fs::path dir = vi_basic_test::NewTempFolder("emblem_fail");
  // Run is used instead of the host's run until "end", as this application is expected to stop
  // with an error.
  ASSERT_TRUE(h.Host.Run(vi_frame_test::PlaceFixture("runstop_fail.qk", dir))) << h.Host.Error;
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return h.Host.StoppedAfterError(); }, 20000));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST(RunStop, FaultyEntriesEndReadingWithTheirMessages) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  // An empty Message means that the body compiles. "expression = b" and the element form "b = b"
  // fill the same slot, so any second one of either kind is a redefinition, whichever comes first.
  // Bodies may use the variables s, r and b that FirstMessage declares.
  struct TCase {
    const char* Class;
    const char* Body;
    const char* Message;
  } cases[] = {
      {"valve", "", ""},
      {"valve", "expression = b; expression = b;", "Výraz redefinován"},
      {"valve", "b = b; expression = b;", "Výraz redefinován"},
      {"valve", "expression = b; b = b;", "Výraz redefinován"},
      {"valve", "r = r;", "nesprávný typ"},
      {"valve", "expression = b; nothing = b;", "Neznámý identifikátor"},
      {"valve", "expression = r;", "kolize typů, očekáván boolean"},
      {"engine", "step = -30; mode = rotate_right; colors; run = red; end_colors;", ""},
      {"engine", "colors; stop = red; end_colors;", "Neznámé klíčové slovo"},
      {"engine", "step = 1.5;", "Nesprávné číslo"},
      {"pipe", "mode = pipe_down; content = line_shaded; flow_step = 0; no_run_shadows;", ""},
      {"pipe", "mode = pipe_diagonal;", "Neznámé klíčové slovo"},
      {"knee", "mode = knee_left_right_up_down_round; content = flat_flanges; b = b;", ""},
      {"knee", "content = shaded_convex;", "Neznámé klíčové slovo"},
      {"knee", "step = 10;", "Neznámý identifikátor (step)"},
  };
  for (const TCase& k : cases)
    EXPECT_EQ(vi_emblem_test::FirstMessage(k.Class, k.Body), k.Message) << k.Class << ": " << k.Body;
  auto* engine = h.Make<CRunStop>("engine");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->InstrumentGetColor(4, "stop", false), vi_emblem::kNoColor);
  // Compared as the symbol holds it, without Rgb: 0x0000FF is red in the 0x00BBGGRR order.
  EXPECT_EQ(engine->InstrumentGetColor(2, "run", true), 0x0000FFu);
  qk_vinst::DestroyInstrument(engine);
}

TEST(RunStop, TheEngineIsAnOddSquareAndTurnsByItsStepWithinOneTurn) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  TSymbolScene<vi_eng::CEngine> s(h, "engine", 25, 25);
  ASSERT_NE(s.Symbol, nullptr);
  // The side is the larger of the two given, raised to the next odd number: 10 x 4 gives 11, 44 x
  // 50 gives 51, and 45 stays. An odd side has a middle pixel to turn about.
  struct TSize {
    qk::INT W, H, Side;
  } sizes[] = {{10, 4, 11}, {2, 2, 3}, {45, 45, 45}, {44, 50, 51}};
  for (const TSize& k : sizes) {
    s.Symbol->NewRect({5, 6, k.W, k.H});
    EXPECT_EQ(s.Symbol->Rect.w, k.Side) << k.W << " x " << k.H;
    EXPECT_EQ(s.Symbol->Rect.h, k.Side) << k.W << " x " << k.H;
    EXPECT_EQ(s.Symbol->Rect.x, 5);
  }
  // The step counts modulo 360, so 400 turns by 40. A result below 0 gains 360 (0 - 10 gives 350)
  // and one above 360 loses it (355 + 10 gives 5), but exactly 360 is kept: from 350 the angles
  // are 360 and then 10.
  struct TTurn {
    qk::DWORD Mode;
    qk::INT Step, From;
    std::vector<qk::INT> Then;
  } turns[] = {
      {vi_eng::mdRotateLeft, 10, 0, {350, 340}},  {vi_eng::mdRotateRight, 10, 355, {5}},
      {vi_eng::mdRotateRight, 10, 350, {360, 10}}, {vi_eng::mdRotateRight, 400, 0, {40, 80}},
      {vi_eng::mdRotateLeft, 400, 0, {320}},      {vi_eng::mdRotateRight, 0, 90, {90}},
  };
  for (const TTurn& t : turns) {
    s.Symbol->mode = t.Mode;
    s.Symbol->step = t.Step;
    s.Symbol->rotorAngle = t.From;
    for (qk::INT want : t.Then) {
      // Each true output is one turn, even if the output was true before. Neither the element nor
      // OnOutput takes part, as both flags are false.
      SetOutput(s.Symbol, true, false, false);
      EXPECT_EQ(s.Symbol->rotorAngle, want) << "mode " << t.Mode << " step " << t.Step << " from " << t.From;
    }
  }
  // A false output neither turns nor paints.
  s.Symbol->NewRect({0, 0, 45, 45});
  s.Symbol->rotorAngle = 0;
  // The turns above end with step 0, which would hide a turn made by mistake.
  s.Symbol->step = 10;
  (void)s.Scene.Repainted();
  const QImage before = s.Scene.Picture();
  SetOutput(s.Symbol, false, false, false);
  EXPECT_EQ(s.Symbol->rotorAngle, 0);
  EXPECT_TRUE(vtest::SameImage(before, s.Scene.Picture(), 0, 0.0, nullptr));
  // A true one paints at once at the angle before the step: at 0 the run
  // colour holds the lower left and upper right quarters.
  SetOutput(s.Symbol, true, false, false);
  // Picture is taken without Repainted, so it holds what the symbol drew by itself during
  // SetOutput. A repaint would already show the new angle.
  const QImage turned = s.Scene.Picture();
  // The middle of the 45 x 45 square is at 22, so (10, 32) lies in the lower left quarter and (32,
  // 10) in the upper right.
  EXPECT_EQ(Pixel(turned, 10, 32), Rgb(0x7F0000));
  EXPECT_EQ(Pixel(turned, 32, 10), Rgb(0x7F0000));
  EXPECT_EQ(Pixel(turned, 10, 10), Rgb(0xFFFFFF));
  EXPECT_EQ(s.Symbol->rotorAngle, 10);
  // SetMode#n clamps its argument; Reverse# flips the direction.
  for (auto [argument, mode] : {std::pair{7.0, vi_eng::mdRotateRight}, {-3.0, vi_eng::mdRotateLeft}}) {
    s.Call("SetMode#n", argument);
    EXPECT_EQ(s.Symbol->mode, mode) << argument;
  }
  s.Call("Reverse#", 0);
  // Relies on the loop before it ending with -3, which left the mode at rotate left.
  EXPECT_EQ(s.Symbol->mode, vi_eng::mdRotateRight);
  EXPECT_EQ(s.Procedure("SetRunColor#nnn"), qk_vinst::kNoMethod);
}

TEST(RunStop, EachFlowingStepOfAPipeEqualsAFullRepaint) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  for (qk::DWORD content : {vi_pipe::cnShaded, vi_pipe::cnLineShaded, vi_pipe::cnFlat})
    for (qk::DWORD mode : {vi_pipe::mdRight, vi_pipe::mdLeft, vi_pipe::mdUp, vi_pipe::mdDown}) {
      SCOPED_TRACE("content " + std::to_string(content) + " mode " + std::to_string(mode));
      // Lays the 150 pixels along the flow, so a vertical pipe is 20 wide and 150 high.
      const bool horizontal = vi_pipe::Horizontal(mode);
      TSymbolScene<vi_pipe::CPipe> s(h, "pipe", horizontal ? 150 : 20, horizontal ? 20 : 150);
      ASSERT_NE(s.Symbol, nullptr);
      s.Symbol->mode = mode;
      s.Symbol->content = content;
      // 150 is not a multiple of 7, so the pattern is cut at the end of the pipe and the shift has
      // to fill in a partial dash there.
      s.Symbol->flowStep = 7;
      (void)s.Scene.Repainted();
      for (int step = 0; step < 5; ++step) {
        SetOutput(s.Symbol, true, false, false);
        // Has to be taken before Repainted in the comparison, which draws over the same window.
        const QImage shifted = s.Scene.Picture();
        std::int64_t differ = 0;
        EXPECT_TRUE(vtest::SameImage(shifted, s.Scene.Repainted(), 0, 0.0, &differ)) << step << ": " << differ;
      }
      // Five outputs make four moves, as the first one starts the pipe at phase 0: 4 modulo 3 is
      // 1.
      EXPECT_EQ(s.Symbol->flowPhase, 4u % 3);
    }
}

TEST(RunStop, APipeShorterThanItsFlowStepAndTheDirectionProcedures) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  TSymbolScene<vi_pipe::CPipe> s(h, "pipe", 8, 20);
  ASSERT_NE(s.Symbol, nullptr);
  s.Symbol->content = vi_pipe::cnFlat;
  s.Symbol->flowStep = 12;
  // Phase 0 shows a dash over the whole pipe, phases 1 and 2 a stop band.
  const std::uint32_t run = Rgb(0xFFFF00), stop = Rgb(0x7F7F00);
  // Indexed by the number of moves, not by the phase: the phases are 0, 1, 2 and again 0, so the
  // dash comes back at the fourth picture.
  const std::uint32_t want[] = {run, stop, stop, run};
  // Starts the pipe at phase 0 ahead of the loop, which checks the picture first and moves on
  // afterwards.
  SetOutput(s.Symbol, true, false, false);
  for (int step = 0; step < 4; ++step) {
    const QImage picture = s.Scene.Picture();
    EXPECT_EQ(Pixel(picture, 1, 10), want[step]) << "phase " << s.Symbol->flowPhase;
    EXPECT_EQ(Pixel(picture, 6, 10), want[step]) << "phase " << s.Symbol->flowPhase;
    SetOutput(s.Symbol, true, false, false);
  }
  // A running undirected flat pipe is one band between its edge lines.
  TSymbolScene<vi_pipe::CPipe> band(h, "pipe", 150, 20);
  band.Symbol->mode = vi_pipe::mdHorizontal;
  band.Symbol->content = vi_pipe::cnFlat;
  SetOutput(band.Symbol, true, false, false);
  const QImage flat = band.Scene.Picture();
  // Both ends and a column between them: were there dashes or end lines, one of these columns
  // could differ.
  for (int x : {0, 40, 149}) {
    EXPECT_EQ(Pixel(flat, x, 0), 0u);
    EXPECT_EQ(Pixel(flat, x, 19), 0u);
    for (int y = 1; y < 19; ++y) EXPECT_EQ(Pixel(flat, x, y), run) << x << ", " << y;
  }
  // Each procedure turns the flow along the pipe's own axis and never changes the axis; the
  // undirected modes stay as they are.
  struct TTurn {
    qk::DWORD From;
    const char* Procedure;
    qk::DWORD To;
  } turns[] = {{vi_pipe::mdLeft, "SetRightOrUp#", vi_pipe::mdRight},   {vi_pipe::mdDown, "SetRightOrUp#", vi_pipe::mdUp},
               {vi_pipe::mdHorizontal, "SetRightOrUp#", vi_pipe::mdHorizontal},
               {vi_pipe::mdRight, "SetLeftOrDown#", vi_pipe::mdLeft}, {vi_pipe::mdUp, "SetLeftOrDown#", vi_pipe::mdDown},
               {vi_pipe::mdVertical, "SetLeftOrDown#", vi_pipe::mdVertical}};
  for (const TTurn& t : turns) {
    band.Symbol->mode = t.From;
    band.Call(t.Procedure, 0);
    EXPECT_EQ(band.Symbol->mode, t.To) << t.Procedure << " from " << t.From;
  }
  // Pins the procedure numbers that the signatures lead to.
  EXPECT_EQ(band.Procedure("SetRightOrUp#"), 7u);
  EXPECT_EQ(band.Procedure("SetStopBottomShadowColor#nnn"), 6u);
}

TEST(RunStop, TheKneesPrimitivesLieWhereTheirGeometrySaysAndEqualTheirGoldens) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  // Distinct shadows, so that every primitive shows in its own colour.
  const qk::DWORD top = 0x0000FF, bottom = 0xFF0000, base = 0x00FF00;
  // Prepares a knee and returns its full repaint. It sets the stop colours because these symbols
  // have had no output yet; with a true output the three colours would not show.
  const auto scene = [&](TSymbolScene<vi_knee::CKnee>& s, qk::DWORD mode, qk::DWORD content) {
    s.Symbol->mode = mode;
    s.Symbol->content = content;
    for (auto [name, c] : {std::pair{"stop_top_shadow", top}, {"stop_bottom_shadow", bottom}, {"stop", base}})
      s.Symbol->InstrumentSetColor(qk::DWORD(std::strlen(name) - 1), name, false, c);
    return s.Scene.Repainted();
  };
  {
    // 60 x 60 "knee_left_up", "shaded": 16 radii from 22 to 37 about (0, 0),
    // the first ellipse of each one pixel to the left.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 60, 60, 70, 70);
    const QImage p = scene(s, vi_knee::mdLeftUp, vi_knee::cnShaded);
    // Row 0 and column 0 differ at the inner edge. The extra ellipse one pixel to the left colours
    // x = 21 in row 0, while in column 0 the ring starts at y = 22. The outer edge is 37 in both.
    EXPECT_EQ(Pixel(p, 20, 0), kWhite);
    EXPECT_NE(Pixel(p, 21, 0), kWhite);
    EXPECT_NE(Pixel(p, 37, 0), kWhite);
    EXPECT_EQ(Pixel(p, 38, 0), kWhite);
    EXPECT_EQ(Pixel(p, 0, 21), kWhite);
    EXPECT_NE(Pixel(p, 0, 22), kWhite);
    EXPECT_EQ(Pixel(p, 0, 38), kWhite);
    ExpectGolden("knee_left_up_shaded_60", p);
  }
  {
    // "line_shaded": the ring 22 ... 37 outlined in ink, top-shadow arcs at
    // 26, 24 and 29, the bottom-shadow arc at 35.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 60, 60, 70, 70);
    const QImage p = scene(s, vi_knee::mdLeftUp, vi_knee::cnLineShaded);
    for (int r : {22, 37}) EXPECT_EQ(Pixel(p, r, 0), 0u) << r;
    for (int r : {24, 26, 29}) EXPECT_EQ(Pixel(p, r, 0), Rgb(top)) << r;
    EXPECT_EQ(Pixel(p, 35, 0), Rgb(bottom));
    // Radii between the arcs keep the base colour, which proves that the arcs are thin lines and
    // not bands.
    for (int r : {23, 25, 30, 34}) EXPECT_EQ(Pixel(p, r, 0), Rgb(base)) << r;
    EXPECT_EQ(Pixel(p, 38, 0), kWhite);
    ExpectGolden("knee_left_up_line_shaded_60", p);
  }
  {
    // A knee below 48 x 48 draws one top-shadow arc: X16(7) of 40 is 17.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 40, 40, 50, 50);
    const QImage p = scene(s, vi_knee::mdLeftUp, vi_knee::cnLineShaded);
    // Seven sixteenths of 40 are 17.5, cut to 17; six sixteenths are 15, where the inked inner
    // edge lies.
    EXPECT_EQ(Pixel(p, 17, 0), Rgb(top));
    EXPECT_EQ(Pixel(p, 15, 0), 0u);
    for (int r : {16, 20}) EXPECT_EQ(Pixel(p, r, 0), Rgb(base)) << r;
  }
  {
    // 50 x 50 "knee_left_up_right", "shaded": the run band from y = 18, 12
    // high; the top arm of 13 lines from x = 18 to 30.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 50, 50, 60, 60);
    const QImage p = scene(s, vi_knee::mdLeftUpRight, vi_knee::cnShaded);
    EXPECT_EQ(Pixel(p, 17, 5), kWhite);
    // Row 5 cuts the top arm and column 5 the left one. The arm has 13 lines, 18 to 30, but the
    // band 12 rows, 18 to 29, so the first white pixel is 31 across and 30 down.
    for (int x = 18; x <= 30; ++x) EXPECT_NE(Pixel(p, x, 5), kWhite) << x;
    EXPECT_EQ(Pixel(p, 31, 5), kWhite);
    EXPECT_EQ(Pixel(p, 5, 17), kWhite);
    EXPECT_NE(Pixel(p, 5, 18), kWhite);
    EXPECT_NE(Pixel(p, 5, 29), kWhite);
    EXPECT_EQ(Pixel(p, 5, 30), kWhite);
    ExpectGolden("knee_left_up_right_shaded_50", p);
  }
  {
    // The round cross "flat": no straight edge, no flange at the ends.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 60, 60, 70, 70);
    const QImage p = scene(s, vi_knee::mdCrossRound, vi_knee::cnFlat);
    // The middles of the top and left sides: ink here would be an edge line or a flange.
    EXPECT_NE(Pixel(p, 30, 0), 0u);
    EXPECT_NE(Pixel(p, 0, 30), 0u);
    EXPECT_EQ(Pixel(p, 30, 30), Rgb(base));
    ExpectGolden("knee_cross_round_flat_60", p);
  }
  {
    // Running, a knee takes the run colours.
    TSymbolScene<vi_knee::CKnee> s(h, "knee", 60, 60, 70, 70);
    s.Symbol->content = vi_knee::cnFlat;
    SetOutput(s.Symbol, true, false, false);
    // Picture without a repaint: SetOutput itself has to redraw the knee in the other colours, on
    // the way to running and back.
    EXPECT_EQ(Pixel(s.Scene.Picture(), 5, 28), Rgb(0xFFFF00));
    SetOutput(s.Symbol, false, false, false);
    EXPECT_EQ(Pixel(s.Scene.Picture(), 5, 28), Rgb(0x7F7F00));
  }
}

TEST(RunStop, ThePalettePagesShowTheirElementsAndADropSetsTheVariant) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  // Count is the size of the whole page and Index the element examined. The 84 knees are 6 styles
  // of 14 forms each.
  struct TCase {
    const char* Class;
    qk::DWORD Count;
    qk::INT Index, W, H;
    const char* Text;
  } cases[] = {{"engine", 2, 1, 45, 45, "Motor rotující doprava"},
               {"valve", 2, 0, 45, 45, "Ventil vodorovně"},
               {"knee", 84, 17, 60, 60, ""},
               {"pipe", 14, 0, 75, 15, ""},
               {"pipe", 14, 2, 15, 75, ""}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Class) + " " + std::to_string(k.Index));
    TPage page(k.Class);
    ASSERT_NE(page.Page, nullptr);
    qk_pal::CThumbnailView* view = page.Page->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetElemCount(), k.Count);
    // InitElem comes before the element is measured, named and drawn, and DoneElem with the same
    // index ends it after the last drawing.
    view->InitElem(k.Index);
    qk::INT w = 0, hh = 0;
    bool stretch = true;
    view->GetElemSize(k.Index, w, hh, stretch);
    EXPECT_EQ(w, k.W);
    EXPECT_EQ(hh, k.H);
    char text[256] = "";
    view->GetElemText(k.Index, 255, text);
    // The element's text is in code page 1250 and the expected one in UTF-8, so it is converted
    // before the comparison.
    EXPECT_EQ(w32::Cp1250ToUtf8(text), k.Text);
    // The window is 10 pixels larger each way, and the golden takes just the element's own
    // rectangle out of it.
    TPaintedScene scene(k.W + 10, k.H + 10);
    scene.Window.OnPaint = [&] { view->RenderElem(k.Index); };
    ExpectGolden(std::string("palette_") + k.Class + "_" + std::to_string(k.Index),
                 scene.Repainted().copy(0, 0, k.W, k.H));
    view->DoneElem(k.Index);
  }
  // Pipe element 2: a shaded upward pipe of 15 x 200 where it was put.
  TPage pipes("pipe");
  auto* pipe = h.Make<vi_pipe::CPipe>("pipe");
  ASSERT_NE(pipe, nullptr);
  // A place and size unlike the element's, so that the checks can tell what the drop keeps (x =
  // 30) from what it replaces (150 x 20 becomes 15 x 200).
  pipe->NewRect({30, 40, 150, 20});
  pipes.Page->View()->DropCompleted(2, pipe);
  EXPECT_EQ(pipe->mode, vi_pipe::mdUp);
  EXPECT_EQ(pipe->content, vi_pipe::cnShaded);
  EXPECT_EQ(pipe->Rect.x, 30);
  EXPECT_EQ(pipe->Rect.w, 15);
  // The dropped pipe is longer than its palette picture, which is 15 x 75.
  EXPECT_EQ(pipe->Rect.h, 200);
  EXPECT_EQ(pipe->outputState, 0);
  // Make leaves the instrument to its caller, so the test ends it; the page ends itself.
  qk_vinst::DestroyInstrument(pipe);
  // Knee element 17: form 3 in style 1.
  TPage knees("knee");
  auto* knee = h.Make<vi_knee::CKnee>("knee");
  // Elements run through the 14 forms of a style before the next style begins: 17 is 1 * 14 + 3.
  knees.Page->View()->DropCompleted(17, knee);
  EXPECT_EQ(knee->mode, vi_knee::mdRightDown);
  EXPECT_EQ(knee->content, vi_knee::cnShaded);
  EXPECT_EQ(knee->Rect.w, 60);
  qk_vinst::DestroyInstrument(knee);
}

}  // namespace
