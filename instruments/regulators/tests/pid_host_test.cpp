// The PID regulator in a running application of the test host, with the
// library joined to its run directory: plants computed by the
// application (its OnOutput procedures) under the regulator driven step
// by step on a millisecond count that the test holds and advances by
// 100 ms; the step's edge cases on the regulator's own state; its
// procedures called from the application and their run-time errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "regulator_host.h"
#include "qk_log/output_hook.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "vi_loop/pid_regulator.h"
#include "w32/codepage.h"

namespace pid_host_tests {
namespace {

using vi_basic_test::CTestHost;
using vi_loop::CPidRegulator;
using vi_loop0::scOutput;
using vi_loop0::scValue;
using vi_loop0::scWish;

constexpr qk::DWORD kActivation = 1;
// The step every settling test uses; the regulator's model sees it in seconds, as T = 0.1.
constexpr qk::ULONGLONG kStepMs = 100;

// The run-time errors the log receives, beside the host's debug lines.
std::vector<std::string>& ErrorLines() {
  // The list lives as long as the program and is shared by all hosts, so a test that reads it has
  // to clear it first.
  static std::vector<std::string> lines;
  return lines;
}
// The hook that was in place before CollectErrors. It is set only while CollectErrors is
// installed, and is null otherwise.
qk_log::TOutputHook gHostHook = nullptr;
// Keeps the error lines and passes every line on to the earlier hook, so the host goes on
// receiving its own. The text arrives in code page 1250 and is converted, because the expected
// Czech texts in this source are compared as UTF-8.
void CollectErrors(char list, const char* text) {
  if (list == qk_log::kHookError) ErrorLines().push_back(w32::Cp1250ToUtf8(text));
  if (gHostHook != nullptr) gHostHook(list, text);
}
// Looks for the text anywhere in a line, so a line that carries more than the message itself still
// matches.
bool ErrorSeen(const std::string& text) {
  for (const std::string& l : ErrorLines())
    if (l.find(text) != std::string::npos) return true;
  return false;
}

struct THost : vi_loop_test::CRegulatorHost {
  CPidRegulator* Pid(const std::string& name) { return vi_loop_test::AsPid(Host.TopInstrument(name)); }
};

// The regulator's activations on the held count, each 100 ms after the
// one before.
void Steps(w32_test::CHeldTicks& ticks, const std::vector<CPidRegulator*>& pids, int count) {
  // The count moves once per round, before the regulators run, and all of them then act on the
  // same count. Advancing inside the inner loop would give two regulators 200 ms between their own
  // steps.
  for (int k = 0; k < count; ++k) {
    ticks.Advance(kStepMs);
    for (CPidRegulator* p : pids) p->Action(kActivation);
  }
}

// Reads what the regulator displays in a section, which is not the same as the state in its Model.
double Shown(CPidRegulator* p, qk::DWORD section) { return p->Meters[section]->Value; }

// A first-order lag (first) and a second-order plant (second) under
// classical PID regulators; each plant's set point steps from 50 to 70 at
// its regulator's 300th output.
constexpr char kClassical[] = R"(var
  sp1 : real {init_value = 50};
  sp2 : real {init_value = 50};
  n1 : real {init_value = 0};
  n2 : real {init_value = 0};
  y : real {init_value = 0};
  z0 : real {init_value = 0};
  z1 : real {init_value = 0};
  uz : real {init_value = 0};
  zn : real {init_value = 0};
  out : real {init_value = -1};
end_var;
instrument
  pid_regulator first;
    owner = background;
    position = 0, 0, 255, 80;
    wish_value = sp1;
    expression = y;
    output = out;
    parameters;
      param_1 = 0.5; param_2 = 0.5; param_3 = 0;
    end_parameters;
    procedure OnOutput(U : real);
    begin
      y = y + (U - y) * 0.2;
      n1 = n1 + 1;
      if n1 = 300 then sp1 = 70 end
    end_procedure;
  end_pid_regulator;
  pid_regulator second;
    owner = background;
    position = 0, 90, 255, 80;
    wish_value = sp2;
    expression = z0;
    parameters;
      param_1 = 0.5; param_2 = 0.5; param_3 = 0;
    end_parameters;
    procedure OnOutput(U : real);
    begin
      zn = 1.5 * z0 - 0.56 * z1 + 0.1 * U + 0.08 * uz;
      z1 = z0; z0 = zn; uz = U;
      n2 = n2 + 1;
      if n2 = 300 then sp2 = 70 end
    end_procedure;
  end_pid_regulator;
end_instrument;
)";

// At rest the first plant gives y = U, so U has to settle at 50 and then 70. The second has the
// gain (0.1 + 0.08) / (1 - 1.5 + 0.56) = 3, so its U settles near 16.7 and then 23.3. Both
// regulators use the same parameters.
TEST(PidHost, ClassicalRegulatorsSettleOnBothLagsAndFollowASetPointStep) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, "pid_classical", kClassical)) << h.Host.Error;
  CPidRegulator* first = h.Pid("first");
  CPidRegulator* second = h.Pid("second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ticks.Hold();
  // The clock is held first and the last step is then set to the held count. Otherwise the first
  // step would be measured from some moment during the start and its T would not be 0.1.
  first->LastTick = qk::DWORD(ticks.Ticks());
  second->LastTick = qk::DWORD(ticks.Ticks());
  // One step short of the 300th output, whose OnOutput moves the set point, so the wish must still
  // show 50.
  Steps(ticks, {first, second}, 299);
  for (CPidRegulator* p : {first, second}) {
    EXPECT_NEAR(Shown(p, scWish), 50.0, 1e-9) << p->Name.Text;
    EXPECT_NEAR(Shown(p, scValue), 50.0, 0.5) << p->Name.Text;
    EXPECT_DOUBLE_EQ(p->Model.T, 0.1);
  }
  // The first of these steps is the 300th and changes the set points; the other 300 are left for
  // settling at 70.
  Steps(ticks, {first, second}, 301);
  for (CPidRegulator* p : {first, second}) {
    EXPECT_NEAR(Shown(p, scWish), 70.0, 1e-9) << p->Name.Text;
    EXPECT_NEAR(Shown(p, scValue), 70.0, 0.5) << p->Name.Text;
  }
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

constexpr char kAdaptive[] = R"(var
  z0 : real {init_value = 0};
  z1 : real {init_value = 0};
  uz : real {init_value = 0};
  zn : real {init_value = 0};
  n : real {init_value = 0};
  a1 : real {init_value = 0};
  b1 : real {init_value = 0};
  a2 : real {init_value = 0};
  b2 : real {init_value = 0};
end_var;
instrument
  pid_regulator adaptive;
    owner = background;
    position = 0, 0, 255, 80;
    wish_value = 50;
    expression = z0;
    parameters;
      regulator_type = variable;
      adaptive = true;
      param_1 = 1; param_2 = 3;
    end_parameters;
    procedure OnOutput(U : real);
    begin
      zn = 1.5 * z0 - 0.56 * z1 + 0.1 * U + 0.08 * uz;
      z1 = z0; z0 = zn; uz = U;
      n = n + 1;
      if n = 300 then
        adaptive.Debug(a1, b1, a2, b2);
        core.DebugOutput('a1 ', a1); core.DebugOutput('b1 ', b1);
        core.DebugOutput('a2 ', a2); core.DebugOutput('b2 ', b2)
      end
    end_procedure;
  end_pid_regulator;
end_instrument;
)";

// The number of a debug line "name  value".
double LineValue(const std::string& line) {
  // Cuts at the first blank and turns a decimal comma into a point, at which std::stod would
  // otherwise stop. For example "a1  1,5" leaves " 1,5"; the second blank is skipped by std::stod
  // and the result is 1.5.
  std::string v = line.substr(line.find(' ') + 1);
  for (char& c : v)
    if (c == ',') c = '.';
  return std::stod(v);
}

// The plant is zn = 1.5 z0 - 0.56 z1 + 0.1 U + 0.08 uz, the same as the second one above. The
// regulator is told none of these numbers and has to estimate them from its own inputs and outputs
// while it regulates.
TEST(PidHost, AdaptiveVariableLawIdentifiesTheSecondOrderPlantAndSettles) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, "pid_adaptive", kAdaptive)) << h.Host.Error;
  CPidRegulator* p = h.Pid("adaptive");
  ASSERT_NE(p, nullptr);
  ticks.Hold();
  p->LastTick = qk::DWORD(ticks.Ticks());
  // Exactly as many steps as the application waits for: its 300th OnOutput calls Debug and writes
  // the four estimates.
  Steps(ticks, {p}, 300);
  EXPECT_NEAR(Shown(p, scValue), 50.0, 0.5);
  ASSERT_GE(h.Host.DebugLines.size(), 4u);
  // In the order the application prints them, a1, b1, a2, b2: the factors of the last value, the
  // last output, the value before and the output before. The tolerance is 5 % of each, so 1.5 may
  // be off by 0.075 but 0.08 only by 0.004; the absolute value keeps it positive for -0.56.
  const double expected[4] = {1.5, 0.1, -0.56, 0.08};
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(LineValue(h.Host.DebugLines[i]), expected[i], 0.05 * std::fabs(expected[i])) << h.Host.DebugLines[i];
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// The step's edge cases on one regulator whose wish and controlled values
// are equal (the laws then give u[1]).
constexpr char kEdges[] = R"(var
  out : real {init_value = -1};
  calls : real {init_value = 0};
  run : boolean {init_value = true};
  plant : real {init_value = 40};
end_var;
instrument
  pid_regulator p;
    owner = background;
    position = 0, 0, 255, 80;
    wish_value = 40;
    expression = plant;
    condition = run;
    output = out;
    parameters; param_1 = 1; param_2 = 1000000; param_3 = 0; end_parameters;
    procedure OnOutput(U : real);
    begin
      calls = calls + 1;
      core.DebugOutput('u ', U)
    end_procedure;
  end_pid_regulator;
end_instrument;
)";

// The parts run in order on one regulator and share its state, so each plants the values it needs
// and puts back the switches it changed. With wish and value both 40, whatever is written to u[1]
// comes out as the law's next value, which lets the test choose the output.
TEST(PidHost, StepEdgeCases) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, "pid_edges", kEdges)) << h.Host.Error;
  CPidRegulator* p = h.Pid("p");
  ASSERT_NE(p, nullptr);
  ticks.Hold();
  p->LastTick = qk::DWORD(ticks.Ticks());
  // OnOutput writes one debug line per step, so an unchanged number of lines means that no step
  // was made.
  const std::size_t linesBefore = h.Host.DebugLines.size();

  // T = 0: the displays are updated, nothing is written.
  p->Model.u[1] = 30;
  // The held count still equals LastTick, so no time has passed. The value section is refreshed to
  // 40 all the same.
  p->Action(kActivation);
  EXPECT_EQ(h.Host.DebugLines.size(), linesBefore) << "no step in the same millisecond";
  EXPECT_EQ(p->Model.u[1], 30);
  EXPECT_EQ(Shown(p, scValue), 40);

  Steps(ticks, {p}, 1);
  EXPECT_DOUBLE_EQ(p->Model.T, 0.1);
  EXPECT_EQ(p->LastOutput, 30) << "e = 0: the output holds";

  // Inverse, range 0..100: a law value of 30 writes 70.
  p->Inverse = 1;
  p->Model.u[1] = 30;
  // The law's 30 is mirrored in the range 0..100 to 100 - 30 = 70 for the output and the display.
  // The history gets 30 back; if 70 stayed there, the next step would start from the mirrored
  // value.
  Steps(ticks, {p}, 1);
  EXPECT_EQ(p->LastOutput, 70);
  EXPECT_EQ(Shown(p, scOutput), 70);
  EXPECT_EQ(p->Model.u[1], 30) << "trimmed and mirrored back";
  p->Inverse = 0;

  // Trimming on keeps the clamped output, off the law's value (wind-up).
  for (const bool trimming : {true, false}) {
    p->OutputTrimming = trimming ? 1 : 0;
    p->Model.u[1] = 150;
    // 150 lies above the range, so 100 is written in both rounds. Only the value kept for the next
    // step differs: 100 with trimming, 150 without.
    Steps(ticks, {p}, 1);
    EXPECT_EQ(p->LastOutput, 100);
    EXPECT_EQ(p->Model.u[1], trimming ? 100 : 150) << trimming;
  }
  p->OutputTrimming = 1;

  // A rising edge of the condition clears the histories and restarts the
  // step clock.
  p->Active = 0;
  // The condition is true in the application, so clearing Active makes the next activation a
  // rising edge. The sevens are planted one slot before those checked below: a 7 that survived and
  // was shifted by a step would turn up in w[2] or u[3].
  p->Model.w[1] = p->Model.y[1] = p->Model.u[2] = 7;
  ticks.Advance(kStepMs);
  // The count is read between the advance and the activation, so it is the exact value LastTick
  // must take.
  const qk::DWORD now = qk::DWORD(ticks.Ticks());
  p->Action(kActivation);
  EXPECT_EQ(p->Active, 1);
  EXPECT_EQ(p->Model.w[2], 0);
  EXPECT_EQ(p->Model.u[3], 0);
  EXPECT_EQ(p->LastTick, now);

  // SetOutputRange(0, 200) moves the clamp with the output meter's range.
  qk_def::TValue range[2] = {};
  qk_def::SetValueLongReal(&range[0], 0);
  qk_def::SetValueLongReal(&range[1], 200);
  qk_def::TValue result{};
  char err[256] = "";
  // The two arguments are passed as an array, low end first. The 150 that was cut to 100 above
  // must now pass unchanged, as the upper end is 200.
  ASSERT_TRUE(p->Invoke(vi_loop::prSetOutputRange, range, result, sizeof err - 1, err));
  EXPECT_EQ(p->Meters[scOutput]->RangeTo, 200);
  p->Model.u[1] = 150;
  Steps(ticks, {p}, 1);
  EXPECT_EQ(p->LastOutput, 150);

  // A plant value that is not a number holds the output.
  const double held = p->LastOutput;
  // The NaN is put straight into the output history. The last output, 150, must stay in force and
  // on display, and u[1] must be finite again, since a NaN left there would spread through every
  // later step.
  p->Model.u[1] = std::nan("");
  Steps(ticks, {p}, 1);
  EXPECT_EQ(p->LastOutput, held);
  EXPECT_EQ(Shown(p, scOutput), held);
  EXPECT_TRUE(std::isfinite(p->Model.u[1]));
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// The procedures from application code: type codes and their read-back,
// the identification kinds.
TEST(PidHost, ProceduresSetAndReadBack) {
  // The sequencer fires repeatedly, so count limits the calls to its first activation. Type 2
  // reads back as 2, but type 3 reads back as 1. GetParameters gets x for all three answers, and
  // the 4 that remains is the third parameter.
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, "pid_procedures", R"(var
  x : real {init_value = -1};
  count : real {init_value = 0};
end_var;
timer
  sequencer once;
    timer = 0.05;
    procedure OnActivate();
    begin
      count = count + 1;
      if count = 1 then
        p.SetRegulatorType(2); p.GetRegulatorType(x); core.DebugOutput('typ ', x);
        p.SetRegulatorType(3); p.GetRegulatorType(x); core.DebugOutput('typ ', x);
        p.SetIdentification(2); p.GetIdentification(x); core.DebugOutput('ident ', x);
        p.SetParameters(2, 3, 4); p.GetParameters(x, x, x); core.DebugOutput('td ', x)
      end
    end_procedure;
  end_sequencer;
end_timer;
instrument
  pid_regulator p;
    owner = background;
    position = 0, 0, 255, 80;
    wish_value = 1; expression = 1;
  end_pid_regulator;
end_instrument;
)")) << h.Host.Error;
  ASSERT_TRUE(h.Host.WaitForDebugLines(4)) << h.Host.DebugLines.size();
  EXPECT_EQ(h.Host.DebugLines[0], "typ  2");
  EXPECT_EQ(h.Host.DebugLines[1], "typ  1");
  EXPECT_EQ(h.Host.DebugLines[2], "ident  2");
  EXPECT_EQ(h.Host.DebugLines[3], "td  4");
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// A run-time error stops the application, so each row starts a host of its own. The regulator in
// the text is not adaptive, which is why RunIdentification is refused.
TEST(PidHost, ProcedureErrorsStopTheApplicationWithTheirTexts) {
  const struct {
    const char* Call;
    const char* Text;
  } rows[] = {
      {"p.SetRegulatorType(6)", "Neznámý typ regulátoru"},
      {"p.SetIdentification(3)", "Neznámý typ identifikace"},
      {"p.RunIdentification()", "Nelze zapnout identifikaci u neadaptivního regulátoru"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Call);
    THost h;
    ASSERT_TRUE(h.Start()) << h.Host.Error;
    ErrorLines().clear();
    // Installed only after the host has started, so that the hook handed back, to which
    // CollectErrors forwards, is the one in place while the host runs.
    gHostHook = qk_log::SetOutputHook(CollectErrors);
    const std::string text = std::string(R"(timer
  sequencer once;
    timer = 0.05;
    procedure OnActivate();
    begin
      )") + r.Call + R"(
    end_procedure;
  end_sequencer;
end_timer;
instrument
  pid_regulator p;
    owner = background;
    position = 0, 0, 255, 80;
    wish_value = 1; expression = 1;
  end_pid_regulator;
end_instrument;
)";
    ASSERT_TRUE(vi_basic_test::RunText(h.Host, "pid_error", text)) << h.Host.Error;
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return h.Host.StoppedAfterError(); }, 20000));
    EXPECT_TRUE(ErrorSeen(r.Text)) << (ErrorLines().empty() ? "" : ErrorLines().back());
    h.Host.Stop();
    // Put back after the stop, so errors logged while stopping are still collected. If
    // CollectErrors stayed installed, the next row could receive it as the earlier hook, and it
    // would then call itself without end.
    qk_log::SetOutputHook(gHostHook);
    gHostHook = nullptr;
  }
}

}  // namespace
}  // namespace pid_host_tests
