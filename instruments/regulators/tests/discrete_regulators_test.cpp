// The boolean and step regulators: their decisions as tables over checked
// sections (constant wish and controlled values), the pulse spacing, the
// fixed output scale, and in a running application the event procedure
// that changes the output and the elements written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regulator_host.h"
#include "section_compiler.h"
#include "qk_expr/convert.h"
#include "qk_net/value.h"
#include "vi_loop/discrete_regulators.h"

namespace discrete_regulator_tests {
namespace {

using vi_basic_test::CSectionCompiler;
using vi_loop::CBooleanRegulator;
using vi_loop::CStepRegulator;
using vi_loop0::scOutput;
using THost = vi_loop_test::CRegulatorHost;

// Action takes a bit mask, and bit 0 is the ordinary activation that makes a regulator decide. The
// step test below passes bit 4 alone to show that other bits cause no step.
constexpr qk::DWORD kActivation = 1;

// Wraps a body in one instrument block whose instrument is named r, the name the tests look up
// afterwards. The class name is used twice, since the closing keyword is built from it:
// step_regulator ends with end_step_regulator. The body must bring its own semicolons.
std::string Section(const char* cls, const std::string& body) {
  return std::string("instrument\n  ") + cls + " r;\n    owner = background;\n" + body + "\n  end_" + cls +
         ";\nend_instrument;\n";
}

// With wish 50 and both divergences 2 the band runs from 48 to 52. A value of 53 lies above it and
// gives 0, 47 lies below and gives 1 whatever the state was before. Inside the band, 51 keeps the
// earlier side: 0 if it was above, 1 if not. Inverse flips the result, also the 0 that a false
// condition gives.
TEST(BooleanRegulator, HysteresisBandConditionAndInverse) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const struct {
    const char* Body;
    bool AboveBefore;
    double Output;
  } rows[] = {
      {"wish_value = 50; expression = 53; divergence_plus = 2; divergence_minus = 2;", false, 0},
      {"wish_value = 50; expression = 47; divergence_plus = 2; divergence_minus = 2;", true, 1},
      {"wish_value = 50; expression = 51; divergence_plus = 2; divergence_minus = 2;", true, 0},
      {"wish_value = 50; expression = 51; divergence_plus = 2; divergence_minus = 2;", false, 1},
      {"wish_value = 50; expression = 53; divergence_plus = 2; inverse;", false, 1},
      {"wish_value = 50; expression = 40; condition = false;", false, 0},
      {"wish_value = 50; expression = 40; condition = false; inverse = true;", false, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(Section("boolean_regulator", r.Body))) << c.FirstMessage();
    auto* b = vi_loop_test::As<CBooleanRegulator>(c.Instrument("r"), "boolean_regulator");
    ASSERT_NE(b, nullptr);
    // The side of the band is state carried from one activation to the next. Each row makes only
    // one activation on a fresh instrument, so the earlier side has to be planted by hand; without
    // it the two rows with 51 could not differ.
    b->Above = r.AboveBefore ? 1 : 0;
    b->Action(kActivation);
    EXPECT_EQ(b->LastOutput, r.Output);
    // The decision is kept twice, as the regulator's last output and as the value its output meter
    // shows, and the two must agree.
    EXPECT_EQ(b->Meters[scOutput]->Value, r.Output);
  }
}

// A pulse is followed by inactive_hit quiet steps, so the period is inactive_hit + 1: with 2 the
// outputs are -1, 0, 0, -1, and with 0 every step pulses. Left out, it is 5, hence -1, five zeros,
// -1. The sign is -1 when the value is above the wish and 1 when it is below, and inverse swaps
// them. 51 stays under the upper edge 52 and gives no pulse.
TEST(StepRegulator, PulsesAreSpacedByInactiveHit) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const struct {
    const char* Body;
    std::vector<double> Outputs;
  } rows[] = {
      {"wish_value = 50; expression = 60;", {-1, 0, 0, 0, 0, 0, -1, 0}},
      {"wish_value = 50; expression = 40;", {1, 0, 0, 0, 0, 0, 1, 0}},
      {"wish_value = 50; expression = 40; inverse;", {-1, 0, 0, 0, 0, 0, -1, 0}},
      {"wish_value = 50; expression = 60; inactive_hit = 0;", {-1, -1, -1, -1}},
      {"wish_value = 50; expression = 60; inactive_hit = 2;", {-1, 0, 0, -1, 0, 0, -1}},
      {"wish_value = 50; expression = 51; divergence_plus = 2;", {0, 0, 0}},
      {"wish_value = 50; expression = 60; condition = false;", {0, 0, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(Section("step_regulator", r.Body))) << c.FirstMessage();
    auto* s = vi_loop_test::As<CStepRegulator>(c.Instrument("r"), "step_regulator");
    ASSERT_NE(s, nullptr);
    std::vector<double> got;
    // All activations of a row go to the same instrument, because the spacing lives in its counter
    // between calls. The row's length sets how many are made.
    for (std::size_t k = 0; k < r.Outputs.size(); ++k) {
      s->Action(kActivation);
      got.push_back(s->LastOutput);
    }
    // The whole sequence is compared at once, so that a failure prints where the pulses fell and
    // not just one wrong step.
    EXPECT_EQ(got, r.Outputs);
  }
  // A false condition sets the counter to 1: the first step after it is
  // quiet.
  CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Section("step_regulator", "wish_value = 50; expression = 60;"))) << c.FirstMessage();
  auto* s = vi_loop_test::As<CStepRegulator>(c.Instrument("r"), "step_regulator");
  ASSERT_NE(s, nullptr);
  // Bit 4 is set and bit 0 is not. With 60 against a wish of 50 an ordinary activation would
  // pulse, so a counter still at 0 shows that the call was left before the decision.
  s->Action(1u << 4);
  EXPECT_EQ(s->Counter, 0) << "an activation for blinking only does nothing";
}

// The section tries to set the range to 10..90 and the limits to 20..80. It must still compile,
// but the meter keeps the scale of the class: 0..1 for the two-state output and -1..1 for the step
// output, for range and limits alike.
TEST(DiscreteRegulators, TheOutputSectionKeepsItsFixedScale) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const struct {
    const char* Class;
    double From, To;
  } rows[] = {{"boolean_regulator", 0, 1}, {"step_regulator", -1, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Class);
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(Section(
        r.Class, "wish_value = 50; expression = 40;\n"
                 "output_section; range_from = 10; range_to = 90; low_limit = 20; high_limit = 80; end_output_section;")))
        << c.FirstMessage();
    // Both classes are reached through their common base, which holds the meters. The cast is not
    // checked at run time; it relies on the rows naming regulator classes only.
    auto* reg = static_cast<vi_loop0::CRegulator*>(c.Instrument("r"));
    ASSERT_NE(reg, nullptr);
    vi_meter::CMeter* out = reg->Meters[scOutput];
    EXPECT_EQ(out->RangeFrom, r.From);
    EXPECT_EQ(out->RangeTo, r.To);
    EXPECT_EQ(out->LowLimit, r.From);
    EXPECT_EQ(out->HighLimit, r.To);
  }
}

// Each body must be refused, with the given text as the first message. inactive_hit belongs to the
// step regulator alone, so the boolean one treats it as an unknown identifier, just as the step
// regulator does with output, having output_plus and output_minus in its place.
TEST(DiscreteRegulators, MessagesOfTheSection) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const struct {
    const char* Class;
    const char* Body;
    const char* Message;
  } rows[] = {
      {"boolean_regulator", "inactive_hit = 3;", "Neznámý identifikátor"},
      {"boolean_regulator", "wish_value = 1; wish_value = 2;", "Výraz redefinován"},
      {"step_regulator", "output = x;", "Neznámý identifikátor"},
      {"step_regulator", "3 = 4;", "Očekáván identifikátor"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Body);
    CSectionCompiler c;
    EXPECT_FALSE(c.Compile(Section(r.Class, r.Body)));
    EXPECT_EQ(c.FirstMessage(), r.Message);
  }
}

// The procedures by id: the low word selects, the step regulator's own
// two are refused by the boolean one, the count is truncated toward zero.
TEST(DiscreteRegulators, ProceduresSetAndGetTheBandAndTheCount) {
  // Ids with 0x00010000 to 0x00030000 added must act like the bare ones. 3.7 is stored as 3 and
  // -2.5 as -2, where rounding down would give -3. A negative divergence is taken as it is. The
  // last row calls the id equal to the procedure count, one past the end: it is refused, and the
  // count still reads its default 5.
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  const struct {
    const char* Class;
    qk::DWORD Set, Get;
    double Argument, Read;
    bool Known;
  } rows[] = {
      {"boolean_regulator", vi_loop::prSetDivergenceMinus, vi_loop::prGetDivergenceMinus, 1.5, 1.5, true},
      {"boolean_regulator", 0x00010000 | vi_loop::prSetDivergencePlus, 0x00020000 | vi_loop::prGetDivergencePlus, 2.5,
       2.5, true},
      {"boolean_regulator", vi_loop::prSetInactiveHit, vi_loop::prGetInactiveHit, 3, 0, false},
      {"step_regulator", vi_loop::prSetDivergencePlus, vi_loop::prGetDivergencePlus, -4, -4, true},
      {"step_regulator", vi_loop::prSetInactiveHit, vi_loop::prGetInactiveHit, 3.7, 3, true},
      {"step_regulator", 0x00030000 | vi_loop::prSetInactiveHit, vi_loop::prGetInactiveHit, -2.5, -2, true},
      {"step_regulator", vi_loop::kStepProcedureCount, vi_loop::prGetInactiveHit, 1, 5, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.Class) + " " + std::to_string(r.Set));
    CSectionCompiler c;
    ASSERT_TRUE(c.Compile(Section(r.Class, "wish_value = 50; expression = 40;"))) << c.FirstMessage();
    qk_vinst::CInstrument* reg = c.Instrument("r");
    ASSERT_NE(reg, nullptr);
    qk_def::TValue argument{}, result{};
    qk_def::SetValueLongReal(&argument, r.Argument);
    char text[64] = "";
    // The error buffer is passed with 63, the index of its last byte, not with its size of 64.
    EXPECT_EQ(reg->Invoke(r.Set, &argument, result, sizeof text - 1, text), r.Known);
    qk_def::DoneValue(&argument);
    qk_def::TValue read{};
    // A Get procedure hands its answer back through its argument, not through result, so the
    // argument is made a real number before the call.
    qk_def::SetValueLongReal(&read, 0);
    const bool got = reg->Invoke(r.Get, &read, result, sizeof text - 1, text);
    // The step regulator answers each Get id in the table, the boolean one only ids below
    // prSetInactiveHit. The mask drops the high word first; otherwise 0x00020000 plus a known id
    // would count as too large.
    EXPECT_EQ(got, std::string(r.Class) == "step_regulator" || (r.Get & 0xFFFF) < vi_loop::prSetInactiveHit);
    // After a refused Get there is no answer to compare, so the Read column of the boolean
    // inactive_hit row is not used.
    if (got) {
      EXPECT_EQ(qk_expr::ValueToLongReal(read), r.Read);
    }
    qk_def::DoneValue(&read);
    qk_def::DoneValue(&result);
  }
}

// Runs the application in the runtime host until it has written as many
// debug lines as expected, and compares them.
void ExpectDebugLines(const char* name, const char* text, const std::vector<std::string>& want) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, name, text)) << h.Host.Error;
  // This must hold before the loop below may index the lines. Only the first want.size() lines are
  // compared; an application that goes on running may write more.
  ASSERT_TRUE(h.Host.WaitForDebugLines(want.size())) << h.Host.DebugLines.size();
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(h.Host.DebugLines[i], want[i]) << i;
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// The event procedure decides: both arguments true make the output 0;
// output_plus is written before output_minus.
TEST(StepRegulator, OnOutputSettingBothArgumentsMakesTheOutputZero) {
  // 60 against a wish of 50 asks for a minus pulse, so the first call sees MinusActive true. It
  // then sets both arguments, which makes the output 0 and both elements false. They start as
  // true, so the false printed by the second call proves that they were written.
  ExpectDebugLines("step_events", R"(var
  plus : boolean {init_value = true};
  minus : boolean {init_value = true};
  n : real {init_value = 0};
end_var;
instrument
  step_regulator r;
    owner = background;
    position = 0, 0, 255, 80;
    timer = 0.05;
    wish_value = 50; expression = 60;
    output_plus = plus; output_minus = minus;
    procedure OnOutput(PlusActive : boolean; MinusActive : boolean);
    begin
      n = n + 1;
      if n = 1 then
        core.DebugOutput('minus ', PlusActive);
        PlusActive = true; MinusActive = true
      end;
      if n = 2 then
        core.DebugOutput('written plus ', plus);
        core.DebugOutput('written minus ', minus)
      end
    end_procedure;
  end_step_regulator;
end_instrument;
)",
                   {"minus  true", "written plus  false", "written minus  false"});
}

// The boolean regulator's events: OnOutput on every step, OnOutputChange
// only when the output changes; the output element follows.
TEST(BooleanRegulator, OnOutputChangeOnlyWhenTheOutputChanges) {
  // 40 is below the wish of 50, so the first step turns the output from 0 to 1 and raises the
  // change event once. At the third OnOutput the change count must still be 1. The element starts
  // as false, so reading true there shows that it was written.
  ExpectDebugLines("boolean_events", R"(var
  out : boolean {init_value = false};
  steps : real {init_value = 0};
  changes : real {init_value = 0};
end_var;
instrument
  boolean_regulator r;
    owner = background;
    position = 0, 0, 255, 80;
    timer = 0.05;
    wish_value = 50; expression = 40;
    output = out;
    procedure OnOutput(Active : boolean);
    begin
      steps = steps + 1;
      if steps = 3 then
        core.DebugOutput('once ', changes = 1);
        core.DebugOutput('written ', out)
      end
    end_procedure;
    procedure OnOutputChange(Active : boolean);
    begin
      changes = changes + 1;
      core.DebugOutput('change ', Active)
    end_procedure;
  end_boolean_regulator;
end_instrument;
)",
                   {"change  true", "once  true", "written  true"});
}

}  // namespace
}  // namespace discrete_regulator_tests
