// The straight pipes: the flow's entries through the real compiler with
// the manager holding vi_models (frame counts, time steps, repeats, the
// look's fault), the vertical pipe's size and space, the frame keys (the
// frames of a pipe and of a vertical pipe never share a key, a key that
// would wrap gives lists of the instrument's own), and the flow timer
// following the value.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"
#include "test_host.h"
#include "qk_expr/convert.h"
#include "views/vcore.h"
#include "vi_elbow/elbow.h"
#include "vi_pipe/pipe.h"

namespace {

// Every generated source declares b here, so a body such as "b = b;" or "expression = b;" has a
// boolean variable to refer to.
constexpr char kPipeData[] =
    "var b : boolean {init_value = false}; i : integer {init_value = 0}; end_var;\n";

// Wraps one instrument named p, the name the tests fetch it by, in a complete source. The class
// name is used twice, since the closing word is "end_" plus the class: "gl_pipe" closes with
// "end_gl_pipe". The body must bring its own semicolons, and an empty body is allowed.
std::string PipeSource(const std::string& cls, const std::string& body) {
  return std::string(kPipeData) + "instrument\n  " + cls + " p; " + body + " end_" + cls +
         ";\nend_instrument;\n";
}

TEST(PipeFlow, FrameKeysOfBothAxesNeverMeet) {
  // The key has the repeat's thousandths in its low 26 bits (1.0 gives 1000) and a number made
  // from frame, thickness and axis in the 6 bits above.
  EXPECT_EQ(vi_pipe::FrameKey(0, vi_pipe::thThick, false, 1.0), (5u << 26) + 1000u);
  EXPECT_EQ(vi_pipe::FrameKey(0, vi_pipe::thThick, true, 1.0), (9u << 26) + 1000u);
  EXPECT_EQ(vi_pipe::StaticKey(vi_pipe::thThick, false), 2u);
  EXPECT_EQ(vi_pipe::StaticKey(vi_pipe::thThick, true), 6u);
  // Frame 44 of a pipe would wrap onto frame 0 of a vertical pipe.
  EXPECT_FALSE(vi_pipe::FrameKey(44, vi_pipe::thThick, false, 1.0).has_value());
  // A negative or huge repeat would spill into the frame bits.
  EXPECT_FALSE(vi_pipe::FrameKey(0, vi_pipe::thThick, false, -0.5).has_value());
  // 70000.0 is 70,000,000 thousandths, more than the 67,108,864 values that 26 bits can hold.
  EXPECT_FALSE(vi_pipe::FrameKey(0, vi_pipe::thThick, false, 70000.0).has_value());
  std::set<qk::DWORD> keys;
  // Keys that were given are counted apart from the set, because frames without a key are skipped
  // and two equal keys would leave the set smaller than the count.
  std::size_t fitting = 0;
  // The pipes are always thick (no entry changes it).
  for (qk::DWORD thickness : {vi_pipe::thThick})
    for (bool vertical : {false, true})
      for (qk::DWORD frame = 0; frame < vi_pipe::kMaxAnimations; ++frame)
        if (auto key = vi_pipe::FrameKey(frame, thickness, vertical, 2.5)) {
          ++fitting;
          EXPECT_TRUE(keys.insert(*key).second) << frame << " " << thickness << " " << vertical;
        }
  EXPECT_EQ(keys.size(), fitting);
  // The elbow's keys (the horizontal formula) in its three thicknesses
  // never meet either, and a medium elbow's frames are (3i + 4) << 26 plus
  // the repeat's thousandths.
  keys.clear();
  for (qk::DWORD thickness : {vi_pipe::thThin, vi_pipe::thMedium, vi_pipe::thThick})
    for (qk::DWORD frame = 0; frame < vi_pipe::kMaxAnimations; ++frame)
      if (auto key = vi_pipe::FrameKey(frame, thickness, false, 1.0)) {
        EXPECT_TRUE(keys.insert(*key).second) << frame << " " << thickness;
      }
  // Frame 2 gives 3 * 2 + 4 = 10 in the upper bits.
  EXPECT_EQ(vi_pipe::FrameKey(2, vi_pipe::thMedium, false, 1.0), (10u << 26) + 1000u);
  vi_pipe::TFrameLists lists;
  // With no lists built the answer is 0 for whatever frame is asked, so the lookup must not index
  // the empty vector.
  EXPECT_EQ(vi_pipe::FrameList(lists, 3), 0u);
  lists.Ids = {7};
  EXPECT_EQ(vi_pipe::FrameList(lists, 9), 7u) << "a frame past the built lists";
}

// An instrument body with the flow values expected after compiling it; TimeStep is in
// milliseconds, while the source's time_step is in seconds.
struct TFlowCase {
  const char* Body;
  qk::DWORD Frames, TimeStep;
  double Repeat;
};

TEST(PipeSections, FlowEntriesAreReadAsTheyStand) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  // The frame count is held within 1 to 50. The time step loses its sign and is rounded to whole
  // milliseconds: 0.0004 s is 0.4 and gives 0, 0.0016 s is 1.6 and gives 2. A repeat of 0 leaves
  // the default 1.0, but a negative one is kept.
  const TFlowCase cases[] = {
      {"", 10, 80, 1.0},
      {"animations = 0;", 1, 80, 1.0},
      {"animations = 80;", 50, 80, 1.0},
      {"time_step = -0.25;", 10, 250, 1.0},
      {"time_step = 0.0004;", 10, 0, 1.0},
      {"time_step = 0.0016;", 10, 2, 1.0},
      {"y_tex_repeat = 0;", 10, 80, 1.0},
      {"y_tex_repeat = -2.5;", 10, 80, -2.5},
      {"look = static; b = b; animations = 4; time_step = 0.5; y_tex_repeat = 3;", 4, 500, 3.0},
  };
  for (const TFlowCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(PipeSource("gl_pipe", k.Body))) << k.Body << ": " << c.FirstMessage();
    ASSERT_TRUE(c.Errors.empty()) << k.Body << ": " << c.FirstMessage();
    auto* p = static_cast<vi_pipe::CGLPipe*>(c.Instrument("p"));
    ASSERT_NE(p, nullptr) << k.Body;
    EXPECT_EQ(p->Flow.AnimationCount, k.Frames) << k.Body;
    // Reading leaves the flow on its last frame, so the first timer step wraps to frame 0.
    EXPECT_EQ(p->Flow.FrameIndex, k.Frames - 1) << k.Body;
    EXPECT_EQ(p->Flow.TimeStep, k.TimeStep) << k.Body;
    EXPECT_DOUBLE_EQ(p->Flow.YTexRepeat, k.Repeat) << k.Body;
  }
  host.Stop();
}

TEST(PipeSections, FaultyEntriesEndReadingWithTheirMessages) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  // A null message means that some error is expected but its text is not compared.
  const std::pair<const char*, const char*> cases[] = {
      {"look = moving;", "Neznámé klíčové slovo moving"},
      {"look = 1;", "Očekáván identifikátor"},
      {"expression = b; expression = b;", "Výraz redefinován"},
      {"blink = b; blink = b;", "Výraz redefinován"},
      {"animations = -1;", nullptr},
      {"7;", "Očekáván identifikátor"},
  };
  for (const auto& [body, message] : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(PipeSource("gl_vertical_pipe", body));
    if (message == nullptr)
      EXPECT_FALSE(c.Errors.empty()) << body;
    else
      EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], message) << body;
  }
  host.Stop();
}

TEST(PipeInstrument, TheVerticalPipeStandsAlongYAndTheTimerFollowsTheValue) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(PipeSource("gl_vertical_pipe", "b = b;"))) << c.FirstMessage();
    auto* v = static_cast<vi_pipe::CGLPipe*>(c.Instrument("p"));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->Vertical);
    // Space holds half sizes, hence the doubling; the long side, 60, is along y.
    EXPECT_FLOAT_EQ(v->Space.x * 2, 20.0f);
    EXPECT_FLOAT_EQ(v->Space.y * 2, 60.0f);
    EXPECT_FLOAT_EQ(v->Space.z * 2, 20.0f);
  }
  for (const char* look : {"animated", "static"}) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(PipeSource("gl_pipe", std::string("look = ") + look + ";")))
        << c.FirstMessage();
    auto* p = static_cast<vi_pipe::CGLPipe*>(c.Instrument("p"));
    ASSERT_NE(p, nullptr);
    const bool animated = std::string(look) == "animated";
    qk_def::TValue value{};
    // The repeated TRUE checks that an equal value leaves the timer as it was, and the last TRUE
    // that it starts again after a FALSE.
    for (bool b : {true, true, false, true}) {
      qk_def::SetValueBoolean(&value, b ? 1 : 0);
      p->InstrumentSetValue(value, false, false, false);
      EXPECT_EQ(p->Flow.TimerOn, animated && b) << look << " " << b;
      qk_def::TValue out{};
      p->InstrumentGetValue(&out);
      // The value must read back in both looks; the static look holds back the timer, not the
      // value.
      EXPECT_EQ(qk_expr::ValueToBoolean(out) != 0, b) << look;
    }
    // Timer ticks step the frame and wrap after the last.
    const qk::DWORD frames = p->Flow.AnimationCount;
    // The event is handed over directly, so no real time passes and the static pipe, whose timer
    // is off, steps as well. With the default 10 frames the index goes from 9 to 0 and then to 1.
    vcore::TEvent tick{};
    tick.Kind = vcore::evTimer;
    p->ReceiveEvent(&tick);
    EXPECT_EQ(p->Flow.FrameIndex, 0u) << look;
    p->ReceiveEvent(&tick);
    EXPECT_EQ(p->Flow.FrameIndex, frames > 1 ? 1u : 0u) << look;
    p->SetOutput(value, false, false, false);
  }
  host.Stop();
}

// The elbow: medium without "thickness", its sizes (thick: tube radius 9.5
// as drawn, bend radius 13.33 before scaling), the thickness's fault, and
// no flow timer in the static look whatever the value.
TEST(ElbowSections, ThicknessSizesAndTheStaticLook) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  const std::pair<const char*, qk::DWORD> cases[] = {
      {"", vi_pipe::thMedium}, {"thickness = thin;", vi_pipe::thThin},
      {"thickness = thick; look = static;", vi_pipe::thThick}};
  for (const auto& [body, thickness] : cases) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(PipeSource("gl_elbow", std::string("b = b; ") + body)))
        << body << ": " << c.FirstMessage();
    auto* e = static_cast<vi_elbow::CGLElbow*>(c.Instrument("p"));
    ASSERT_NE(e, nullptr) << body;
    EXPECT_EQ(e->Thickness, thickness) << body;
    // The outer size and the space are the same for all three bodies; thickness changes the tube
    // inside them.
    EXPECT_EQ(e->Rect.w, vi_elbow::kElbowSize) << body;
    EXPECT_FLOAT_EQ(e->Space.x * 2, 40.0f) << body;
    EXPECT_FLOAT_EQ(e->Space.z * 2, 20.0f) << body;
    const bool animated = e->Flow.Look == vi_pipe::lkAnimated;
    qk_def::TValue value{};
    for (bool b : {true, true, false, true}) {
      qk_def::SetValueBoolean(&value, b ? 1 : 0);
      e->InstrumentSetValue(value, false, false, false);
      EXPECT_EQ(e->Flow.TimerOn, animated && b) << body;
    }
    // The loop above ends on TRUE, which leaves an animated elbow's timer running; FALSE stops it
    // before the compiler goes out of scope.
    qk_def::SetValueBoolean(&value, 0);
    e->InstrumentSetValue(value, false, false, false);
  }
  // The argument is the elbow's half sizes, matching the 40 and 20 checked above. For the same
  // space the medium product, 4.75, is half the thick one, 9.5.
  const vi_elbow::TElbowSizes thick = vi_elbow::ElbowSizesOf({20.0f, 20.0f, 10.0f}, vi_pipe::thThick);
  EXPECT_NEAR(thick.M, 13.333f, 1e-3f);
  EXPECT_NEAR(thick.T * thick.W, 9.5f, 1e-4f);
  EXPECT_NEAR(vi_elbow::ElbowSizesOf({20.0f, 20.0f, 10.0f}, vi_pipe::thMedium).T *
                  vi_elbow::ElbowSizesOf({20.0f, 20.0f, 10.0f}, vi_pipe::thMedium).W,
              4.75f, 1e-4f);
  for (const char* body : {"thickness = wide;", "thickness = huge;"}) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(PipeSource("gl_elbow", body));
    ASSERT_FALSE(c.Errors.empty()) << body;
    // Cuts the faulty word out of the body: two characters past '=' skips the sign and the space,
    // and the end is the semicolon, so "thickness = wide;" gives "wide".
    const std::string word = std::string(std::strchr(body, '=') + 2, std::strchr(body, ';'));
    EXPECT_EQ(c.Errors[0], "Neznámé klíčové slovo " + word) << body;
  }
  host.Stop();
}

} // namespace
