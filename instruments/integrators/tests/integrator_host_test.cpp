// The integrators in a running application of the test host, with
// vi_arith joined to its run directory, activated by the test on a
// millisecond count it holds and advances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "qk_err/record.h"
#include "frame_host.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "vi_arith/integrators.h"

namespace {

using vi_arith::CIntegrator;
using vi_arith::CIntegratorBase;
using vi_arith::CTimeIntegrator;

constexpr qk::DWORD kActivation = 1;

// Each of the four integrators has its own variable pair, so a test can drive one without
// disturbing another. e and yg start at 1 because their equations are proportional to the output
// and would stay at 0 from a zero start. The steps 0.5 and 0.25 are exact in binary, which lets
// the tests compare X without a tolerance.
constexpr char kApplication[] = R"(var
  t : real {init_value = 0};
  y : real {init_value = 0};
  te : real {init_value = 0};
  e : real {init_value = 1};
  x : real {init_value = 0};
  yi : real {init_value = 0};
  g : real {init_value = 0};
  yg : real {init_value = 1};
end_var;
instrument
  panel main; owner = background; position = 0, 0, 20, 20; end_panel;
  time_integrator ones;
    differential_equation = 1;
    time_variable_name = t;
    output = y;
  end_time_integrator;
  time_integrator decay;
    differential_equation = -e;
    time_variable_name = te;
    output = e;
  end_time_integrator;
  integrator squares;
    differential_equation = 2 * x;
    dX_variable_name = x;
    integration_step = 0.5;
    output = yi;
  end_integrator;
  integrator growth;
    differential_equation = yg;
    dX_variable_name = g;
    integration_step = 0.25;
    output = yg;
  end_integrator;
end_instrument;
)";

struct THost {
  vi_basic_test::CTestHost Host;
  // The library has to join before the application text is compiled, since the text names its
  // classes. A failure to add it is copied into Host.Error, the one place the tests print from.
  bool Start() {
    if (!Host.Start()) return false;
    std::string error;
    if (!vi_frame_test::AddLibraries(Host, {"vi_arith.so"}, error)) {
      Host.Error = error;
      return false;
    }
    return vi_basic_test::RunText(Host, "integrators", kApplication);
  }
  // Answers null unless the instrument exists and its class handle equals the one the manager
  // gives for className. That comparison is what justifies the static_cast, so T and className
  // must name the same class.
  template <class T>
  T* Find(const char* name, const char* className) {
    // The integrators are no views: the module's administrator knows them.
    qk_vinst::CInstrument* main = Host.TopInstrument("main");
    qk_vinst::CInstrument* i = main != nullptr && main->PCompiler != nullptr
                                   ? main->PCompiler->Administrator.GetInstrumentByName(
                                         qk::DWORD(std::strlen(name)), name)
                                   : nullptr;
    const qk::DWORD handle = qk_main::PInstrumentManager->GetClassHandle(qk::DWORD(std::strlen(className)), className);
    return i != nullptr && qk::DWORD(i->ClassHandle) == handle ? static_cast<T*>(i) : nullptr;
  }
};

// Reads an application variable through the integrator's own reference to it. The number is taken
// out before DoneValue releases the value.
double Element(CIntegratorBase* i, const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index) {
  qk_def::TValue v{};
  i->GetDataElement(element, index, &v);
  const double x = qk_expr::ValueToLongReal(v);
  qk_def::DoneValue(&v);
  return x;
}

void SetElement(CIntegratorBase* i, const qk_expr::TDELongHandle& element, qk_expr::TExprTreeRecord* index, double x) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, x);
  i->SetDataElement(element, index, v);
  qk_def::DoneValue(&v);
}

// The ASSERT leaves only this helper: after a failed reset the calling test is marked failed but
// runs on.
void Reset(CIntegratorBase* i) {
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(i->Invoke(vi_arith::prReset, nullptr, result, sizeof err - 1, err));
}

TEST(TimeIntegrator, ConstantAndDecayingEquationsOverOneSecondAndTheStepBound) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  auto* ones = h.Find<CTimeIntegrator>("ones", "time_integrator");
  auto* decay = h.Find<CTimeIntegrator>("decay", "time_integrator");
  ASSERT_NE(ones, nullptr);
  ASSERT_NE(decay, nullptr);
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ticks.Hold();
  // Moves to the next multiple of 10 ms, for example 1234 by 6 and 1230 by a full 10. The 5 ms
  // advance further down then stays inside one 10 ms interval.
  ticks.Advance(10 - ticks.Ticks() % 10);
  Reset(ones);
  Reset(decay);
  for (int k = 1; k <= 100; ++k) {
    ticks.Advance(10);
    ones->Action(kActivation);
    decay->Action(kActivation);
    if (k % 25 == 0) {
      // The equation reads the output written by the previous activation,
      // so each 10 ms step is y * (1 - 0.01), not the exponential.
      EXPECT_NEAR(decay->Solver.State.Y, std::pow(0.99, k), 1e-12) << k;
    }
  }
  EXPECT_NEAR(Element(ones, ones->Output, ones->OutputIndex), 1.0, 1e-12);
  EXPECT_NEAR(Element(ones, ones->Variable, ones->VariableIndex), 1.0, 1e-12);
  EXPECT_NEAR(Element(decay, decay->Output, decay->OutputIndex), std::pow(0.99, 100), 1e-12);

  // Two activations within the same 10 ms: the second does nothing.
  ticks.Advance(10);
  ones->Action(kActivation);
  const double x = ones->Solver.State.X;
  ticks.Advance(5);
  ones->Action(kActivation);
  EXPECT_EQ(ones->Solver.State.X, x);
  qk_def::TValue time{};
  // Pre-filled with -1 so that the 5 expected below can only have come from the call.
  qk_def::SetValueLongReal(&time, -1);
  qk_def::TValue result{};
  char err[64] = "";
  ASSERT_TRUE(ones->Invoke(vi_arith::prGetIntegrationTime, &time, result, sizeof err - 1, err));
  EXPECT_EQ(qk_expr::ValueToLongReal(time), 5.0) << "milliseconds since the last step";

  // A ten-minute pause is made up over several activations, each within
  // the bound of 10 s.
  ticks.Advance(5);
  ones->Action(kActivation);
  const double before = ones->Solver.State.X;
  ticks.Advance(10 * 60 * 1000);
  int activations = 0;
  double last = before;
  // 600 s at no more than 10 s each takes 60 activations. The margin of 1e-6 absorbs rounding in
  // the summed X, and the limit of 100 ends the loop if X stops advancing.
  while (ones->Solver.State.X < before + 600.0 - 1e-6 && activations < 100) {
    ones->Action(kActivation);
    EXPECT_LE(ones->Solver.State.X - last, 10.0 + 1e-9);
    last = ones->Solver.State.X;
    ++activations;
  }
  EXPECT_EQ(activations, 60);
  EXPECT_NEAR(Element(ones, ones->Output, ones->OutputIndex), ones->Solver.State.X, 1e-6);
  ones->Action(kActivation);
  EXPECT_EQ(ones->Solver.State.X, last) << "caught up";
  // The held count belongs to the installed tick source and not to this host, so the hold is ended
  // here.
  ticks.Release();
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

TEST(Integrator, OneStepAheadSameDxBelowXAndReset) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  auto* s = h.Find<CIntegrator>("squares", "integrator");
  ASSERT_NE(s, nullptr);
  const auto dx = [&](double v) { SetElement(s, s->Variable, s->VariableIndex, v); };
  const auto out = [&] { return Element(s, s->Output, s->OutputIndex); };
  dx(0);
  Reset(s);
  s->Action(kActivation);
  EXPECT_DOUBLE_EQ(s->Solver.State.X, 0.5) << "one step ahead of dX";
  // The integral of 2x from 0 to 0.5 is 0.25. Taking the derivative only at the start of the step,
  // where x is 0, would give 0.
  EXPECT_NEAR(out(), 0.25, 1e-12);
  dx(0);
  s->Action(kActivation);
  EXPECT_DOUBLE_EQ(s->Solver.State.X, 0.5) << "the same dX makes no step";
  EXPECT_NEAR(out(), 0.25, 1e-12);
  // Each dX equals the X already reached, so one more step is due: 0.5 leads to X = 1 and output
  // 1, and 1.5 to X = 2 and output 4.
  for (const double next : {0.5, 1.0, 1.5}) {
    dx(next);
    s->Action(kActivation);
    EXPECT_DOUBLE_EQ(s->Solver.State.X, next + 0.5);
    EXPECT_NEAR(out(), (next + 0.5) * (next + 0.5), 1e-12);
  }
  dx(-3);
  s->Action(kActivation);
  EXPECT_EQ(out(), 0.0) << "dX below x writes 0";
  EXPECT_DOUBLE_EQ(s->Solver.State.X, 2.0) << "and keeps the state";
  // The output is 0 and X is 2 at this point. Writing 5 and 1 first shows that a reset loads the
  // state from the two variables instead of clearing it.
  SetElement(s, s->Output, s->OutputIndex, 5.0);
  dx(1.0);
  Reset(s);
  EXPECT_EQ(s->Solver.State.Y, 5.0);
  EXPECT_EQ(s->Solver.State.X, 1.0);
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// y' = y where the equation reads the integrator's own output: within an
// activation the derivative stays at the value the previous activation
// wrote, so the integral grows by y * step per step.
TEST(Integrator, EquationReadingItsOutputSeesThePreviousActivation) {
  THost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  auto* s = h.Find<CIntegrator>("growth", "integrator");
  ASSERT_NE(s, nullptr);
  const auto dx = [&](double v) { SetElement(s, s->Variable, s->VariableIndex, v); };
  const auto out = [&] { return Element(s, s->Output, s->OutputIndex); };
  dx(0);
  Reset(s);
  // One step, one step, then three steps (dX advanced by three steps).
  const struct {
    double Dx;
    double Y;
  } cases[] = {{0.0, 1.25}, {0.25, 1.5625}, {1.0, 2.734375}};
  for (const auto& c : cases) {
    dx(c.Dx);
    s->Action(kActivation);
    EXPECT_DOUBLE_EQ(out(), c.Y) << "dX " << c.Dx;
  }
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

// Sections are only compiled here, not run; the host supplies the manager that knows the
// integrator class. An unknown attribute name is refused, while a stray number and an integration
// step of 0 both compile.
TEST(Integrator, SectionMessages) {
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  std::string error;
  ASSERT_TRUE(vi_frame_test::AddLibraries(host, {"vi_arith.so"}, error)) << error;
  vi_basic_test::CSectionCompiler bad;
  EXPECT_FALSE(bad.Compile("var x : real; end_var;\ninstrument\n  integrator i; speed = 1; end_integrator;\nend_instrument;\n"));
  EXPECT_EQ(bad.FirstMessage(), "Očekáván identifikátor");
  vi_basic_test::CSectionCompiler good;
  EXPECT_TRUE(good.Compile("var x : real; y : real; end_var;\ninstrument\n  integrator i; 12; dX_variable_name = x;"
                           " differential_equation = x; integration_step = 0; output = y; end_integrator;\n"
                           "end_instrument;\n"))
      << good.FirstMessage();
}

}  // namespace
