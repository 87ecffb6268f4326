// The PID regulator's numeric core: the laws against rows worked from
// their formulas, the variable law's poles and zero substitutions, the
// tuning's branches and its guarding, single steps of both filters, the
// identification of a known plant, and the parameter file.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "vi_loop/pid_model.h"

namespace vi_loop {
namespace {

// Histories of the law rows: w 50, 48, 48; y 40, 42, 44; u1 10, u2 8;
// T 0.5 s, r0 2, TI 4, TD 1, alpha 0.2.
TPidModel LawRows() {
  // Index 0 is the current sample and higher indices are older ones, so the control errors w - y
  // are 10, 6 and 4. u[0] stays unset because it is what a law computes.
  TPidModel m;
  const double w[] = {50, 48, 48}, y[] = {40, 42, 44};
  for (int i = 0; i < 3; ++i) {
    m.w[i] = w[i];
    m.y[i] = y[i];
  }
  m.u[1] = 10;
  m.u[2] = 8;
  m.T = 0.5;
  m.r0 = 2;
  m.TI = 4;
  m.TD = 1;
  m.Alpha = 0.2;
  return m;
}

// The first row works out as u1 + r0 * ((e0 - e1) + T / TI * e0 + TD / T * (e0 - 2 * e1 + e2)) =
// 10 + 2 * (4 + 0.125 * 10 + 2 * 2) = 28.5.
TEST(PidModel, EachLawGivesItsIncrementalOutput) {
  const struct {
    DWORD type;
    double u0;
  } rows[] = {
      {rtClassical, 28.5},
      {rtClassicalDelay, 16.5},
      {rtTakahashi, 25.214285714285715},
      {rtTakahashiDelay, 15.357142857142858},
  };
  for (const auto& r : rows) {
    // Each row takes a fresh model, since Law works on a mutable one and may write into it.
    TPidModel m = LawRows();
    EXPECT_NEAR(Law(m, r.type), r.u0, 1e-12) << r.type;
  }
  TPidModel m = LawRows();
  // The integral term divides T by TI, so 0.5 / 0 has to come through as a non-finite output and
  // not as a trap or a substituted value.
  m.TI = 0;
  EXPECT_FALSE(std::isfinite(Law(m, rtClassical))) << "TI 0 gives the IEEE result";
}

// p1 and p2 are the coefficients of z^2 + p1 z + p2. p2 is exp(-2 * ksi * omega * T), for damping
// 1 exp(-1) = 0.3679. p1 is -2 * exp(-ksi * omega * T) times 1 at damping 1, a cosine below it and
// a hyperbolic cosine above it, so the three rows cover the three forms.
TEST(PidModel, VariableLawPolesAndOutputForEachDamping) {
  const struct {
    double ksi, p1, p2, u0;
  } rows[] = {
      {2.0, -1.0293497429133245, 0.1353352832366127, 23.850487347571693},
      {1.0, -1.2130613194252668, 0.36787944117144233, 24.370664338231233},
      {0.5, -1.4138438496149344, 0.6065306597126334, 24.16754517775683},
  };
  for (const auto& r : rows) {
    double p1 = 0, p2 = 0;
    VariablePoles(r.ksi, 1.0, 0.5, p1, p2);
    EXPECT_NEAR(p1, r.p1, 1e-12) << r.ksi;
    EXPECT_NEAR(p2, r.p2, 1e-12) << r.ksi;
    TPidModel m = LawRows();
    m.Ksi = r.ksi;
    m.Omega = 1.0;
    m.a1 = -1.5;
    m.a2 = 0.56;
    m.b1 = 0.1;
    m.b2 = 0.08;
    EXPECT_NEAR(Law(m, rtVariable), r.u0, 1e-9) << r.ksi;
  }
}

TEST(PidModel, VariableLawReplacesZeroModelParametersByOne) {
  TPidModel m = LawRows();
  m.Ksi = 0.7;
  m.Omega = 1.0;
  m.a1 = -1.5;
  m.a2 = 0;
  m.b1 = 0;
  m.b2 = 0;
  // Law must run before the checks below: it writes the substituted ones into the model itself,
  // while the nonzero a1 stays as it was.
  const double u0 = Law(m, rtVariable);
  EXPECT_NEAR(u0, 29.795209678175198, 1e-9);
  EXPECT_EQ(m.a2, 1.0);
  EXPECT_EQ(m.b1, 1.0);
  EXPECT_EQ(m.b2, 1.0);
  EXPECT_EQ(m.a1, -1.5);
}

// With T 1 the oscillating row has the critical gain (1 - a2) / b2 = 0.44 / 0.08 = 5.5 and a
// critical period Tk of about 5.84. The gains follow as r0 = 0.6 * 5.5 * (1 - T / Tk), TI = (Tk -
// T) / 2 and TD = Tk^2 / (8 * (Tk - T)). In the real roots row the gain is (1 - a1 + a2) / (b1 -
// b2) = 1.25 and Tk is 2 * T, which gives r0 = 0.375.
TEST(PidModel, TuningThroughBothBranchesAndTheB2Fallback) {
  const struct {
    const char* what;
    double a1, a2, b1, b2, previousB2, r0, TI, TD, b2After;
  } rows[] = {
      {"real roots", 1, 0.5, 0.5, 0.1, 0.2, 0.375, 0.5, 0.5, 0.1},
      {"oscillating", -1.5, 0.56, 0.1, 0.08, 0.2, 2.734960708591443, 2.420150908243571, 0.8808625629366688, 0.08},
      {"b2 below 0", -1.5, 0.56, 0.1, -0.1, 0.08, 2.734960708591443, 2.420150908243571, 0.8808625629366688, 0.08},
      {"b2 equal to b1", -1.5, 0.56, 0.1, 0.1, 0.08, 2.734960708591443, 2.420150908243571, 0.8808625629366688,
       0.08},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TPidModel m;
    m.T = 1.0;
    m.a1 = r.a1;
    m.a2 = r.a2;
    m.b1 = r.b1;
    m.b2 = r.b2;
    // The first two rows carry a previous b2 of 0.2 that must not be used. The last two have a b2
    // the tuning rejects, take 0.08 instead and so end at the gains of the oscillating row.
    m.PreviousB2 = r.previousB2;
    EXPECT_TRUE(Tune(m));
    EXPECT_NEAR(m.r0, r.r0, 1e-12);
    EXPECT_NEAR(m.TI, r.TI, 1e-12);
    EXPECT_NEAR(m.TD, r.TD, 1e-12);
    // The replacement is written back into the model, so a later law calculation sees the b2 the
    // gains were tuned with.
    EXPECT_EQ(m.b2, r.b2After);
  }
}

// b2 and its fallback are both 0 here, so the substitution cannot rescue the critical gain's
// divisor.
TEST(PidModel, DivisionByZeroInTuningKeepsTheGainsAndTheFloatingPointState) {
  TPidModel m;
  m.a1 = -1.5;
  m.a2 = 0.56;
  m.b1 = 0.1;
  m.b2 = 0;
  m.PreviousB2 = 0;
  m.r0 = 3;
  m.TI = 4;
  m.TD = 5;
  std::feclearexcept(FE_ALL_EXCEPT);
  // One harmless flag is raised beforehand. The check after Tune then proves two things at once:
  // the division leaves no flag of its own behind, and flags the caller already had are not wiped.
  std::feraiseexcept(FE_INEXACT);
  EXPECT_FALSE(Tune(m));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_INEXACT) << "the state as before";
  std::feclearexcept(FE_ALL_EXCEPT);
  EXPECT_EQ(m.r0, 3);
  EXPECT_EQ(m.TI, 4);
  EXPECT_EQ(m.TD, 5);
  EXPECT_EQ(m.a1, -1.5);
  EXPECT_EQ(m.a2, 0.56);
  EXPECT_EQ(m.b1, 0.1);
}

TEST(PidModel, OneLdStepFromTheInitialFilter) {
  TPidModel m;
  const double y[] = {1.0, 0.5, 0.2}, u[] = {0, 1.0, 0.5};
  for (int i = 0; i < 3; ++i) {
    m.y[i] = y[i];
    m.u[i] = u[i];
  }
  // LdStep reports success, and the comparisons below mean nothing without it, hence the
  // assertion.
  ASSERT_TRUE(LdStep(m));
  const double L[] = {-0.020552597051786706, 0.2928841552828587, 0.603581075866327, 0.22520645211082815,
                      0.4087751794396851};
  const double D[] = {5563.000028583434, 962.8397689026671, 913.1625814913228,
                      244.73942566430875, 919.719605311231,  30.134423274671555};
  // L is used from index 1 to 5 and D from 1 to 6, so the expected arrays are shifted by one. D
  // holds values in the thousands and gets the wider tolerance.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(m.L[i + 1], L[i], 1e-9) << i + 1;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(m.D[i + 1], D[i], 1e-6) << i + 1;
  EXPECT_NEAR(m.Lambda, 0.12941098687823535, 1e-12);
  EXPECT_NEAR(m.Nu, 0.2588219737564707, 1e-12);
  // The plant parameters are plain copies of the estimates, with the sign turned for a1 and a2, so
  // exact equality is right here.
  EXPECT_EQ(m.a1, -m.L[2]);
  EXPECT_EQ(m.b1, m.L[3]);
  EXPECT_EQ(m.a2, -m.L[4]);
  EXPECT_EQ(m.b2, m.L[5]);
}

TEST(PidModel, OneDifferenceFilterStep) {
  TPidModel m;
  const double y[] = {1.0, 0.6, 0.3, 0.1, 0.05}, u[] = {0, 1.0, 0.5, -0.5, 0.2};
  for (int i = 0; i < 5; ++i) {
    m.y[i] = y[i];
    m.u[i] = u[i];
  }
  // This filter returns no status, unlike LdStep, and its result is checked through the four
  // parameters alone.
  DifferenceStep(m);
  EXPECT_NEAR(m.a1, -0.11510220626556257, 1e-12);
  EXPECT_NEAR(m.b1, 0.12436736348369912, 1e-12);
  EXPECT_NEAR(m.a2, -0.21016851004690487, 1e-12);
  EXPECT_NEAR(m.b2, 0.25198679715096417, 1e-12);
}

// y(k) = 1.5 y(k-1) - 0.56 y(k-2) + 0.1 u(k-1) + 0.08 u(k-2), driven by a
// pseudo-random +-1 input, identified at each step as the regulator does
// (u[0] is 0 while it identifies).
void Identify(TPidModel& m, bool refil, int steps) {
  // The fixed seed makes the input sequence, and so the estimates, the same on each run.
  std::uint32_t seed = 12345;
  for (int k = 0; k < steps; ++k) {
    // The plant output comes from the shifted histories, before the filter runs, so the filter
    // sees y(k) together with the inputs and outputs that caused it.
    m.y[0] = 1.5 * m.y[1] - 0.56 * m.y[2] + 0.1 * m.u[1] + 0.08 * m.u[2];
    m.u[0] = 0;
    if (refil)
      DifferenceStep(m);
    else
      ASSERT_TRUE(LdStep(m));
    // The unsigned product wraps, and the mask keeps 31 bits. The sign is taken from bit 16
    // because the lowest bits of such a generator repeat after short periods.
    seed = (seed * 1103515245u + 12345u) & 0x7FFFFFFFu;
    const double next = ((seed >> 16) & 1) != 0 ? 1.0 : -1.0;
    // The shift runs from the oldest entry down to index 1, so each value is moved on before its
    // place is overwritten.
    for (DWORD i = kHistoryLength - 1; i >= 1; --i) {
      m.y[i] = m.y[i - 1];
      m.u[i] = m.u[i - 1];
    }
    m.y[0] = m.u[0] = 0;
    // The new input goes to index 1 because the next round reads it as u(k-1).
    m.u[1] = next;
  }
}

TEST(PidModel, BothFiltersIdentifyAKnownPlant) {
  for (const bool refil : {false, true}) {
    SCOPED_TRACE(refil ? "difference filter" : "LD filter");
    TPidModel m;
    // The difference filter gets a hundred times the steps of the LD filter to reach the same 5 %
    // tolerance.
    Identify(m, refil, refil ? 20000 : 200);
    EXPECT_NEAR(m.a1, -1.5, 0.05 * 1.5);
    EXPECT_NEAR(m.a2, 0.56, 0.05 * 0.56);
    EXPECT_NEAR(m.b1, 0.1, 0.05 * 0.1);
    EXPECT_NEAR(m.b2, 0.08, 0.05 * 0.08);
  }
}

// The second argument is the range the error is measured against: 50 - 47 is 3 % of 100 and 50 -
// 44 is 6 %, and the starting threshold lies between them.
TEST(PidModel, IdentificationPhaseStartsWarmsUpAndEndsWhenSettled) {
  TPidModel m;
  m.w[1] = 50;
  m.y[1] = 47;
  EXPECT_FALSE(IdentificationPhase(m, 100)) << "an error of 3 % starts nothing";
  EXPECT_FALSE(m.Running);
  m.y[1] = 44;
  EXPECT_FALSE(IdentificationPhase(m, 100)) << "6 % starts the phase";
  EXPECT_TRUE(m.Running);
  EXPECT_EQ(m.Counter, 0u);
  EXPECT_FALSE(IdentificationPhase(m, 100));
  EXPECT_FALSE(IdentificationPhase(m, 100));
  // The phase loads its estimates from the model when the warm-up ends, so a1 -1.2 must appear as
  // 1.2 in both L[2] and ThetaOld[2].
  m.a1 = -1.2;
  EXPECT_TRUE(IdentificationPhase(m, 100)) << "counter 3 identifies";
  EXPECT_EQ(m.L[2], 1.2);
  EXPECT_EQ(m.ThetaOld[2], 1.2);
  // The counter is set past the phase length by hand, to reach the settling check without running
  // the steps.
  m.Counter = kPhaseSteps + 1;
  m.L[3] += 0.01;
  EXPECT_FALSE(IdentificationPhase(m, 100)) << "moved estimates restart the counter";
  EXPECT_TRUE(m.Running);
  EXPECT_EQ(m.Counter, 0u);
  m.Counter = kPhaseSteps + 1;
  // A change of 0.0005 counts as settled where 0.01 did not.
  m.L[3] = m.ThetaOld[3] + 0.0005;
  EXPECT_FALSE(IdentificationPhase(m, 100));
  EXPECT_FALSE(m.Running) << "settled estimates end the phase";
  EXPECT_EQ(m.L[3], m.b1);
}

TEST(PidModel, ParameterFileRoundTripAndRefusals) {
  TPidModel m;
  m.a1 = -1.5;
  m.b1 = 0.1;
  m.a2 = 0.56;
  m.b2 = 0.08;
  m.L[1] = 0.25;
  m.Lambda = 0.9;
  m.Rho = 0.75;
  BYTE file[kParameterFileSize] = {};
  WriteParameters(m, rtTakahashi, file);
  EXPECT_EQ(file[0], rtTakahashi);
  // Or-ing the three bytes after the type gives 0 just when each of them is 0.
  EXPECT_EQ(file[1] | file[2] | file[3], 0);
  TPidModel back;
  EXPECT_FALSE(ReadParameters(file, sizeof file, rtClassical, back)) << "another type";
  EXPECT_FALSE(ReadParameters(file, sizeof file - 1, rtTakahashi, back)) << "a short file";
  // -0.1 is a fresh model's a1, so neither refusal wrote into the target.
  EXPECT_EQ(back.a1, -0.1) << "nothing loaded";
  ASSERT_TRUE(ReadParameters(file, sizeof file, rtTakahashi, back));
  EXPECT_EQ(back.a1, -1.5);
  EXPECT_EQ(back.b1, 0.1);
  EXPECT_EQ(back.a2, 0.56);
  EXPECT_EQ(back.b2, 0.08);
  EXPECT_EQ(back.L[1], 0.25);
  EXPECT_EQ(back.Lambda, 0.9);
  EXPECT_EQ(back.Rho, 0.75);
  // The writer stores the NaN as it is. Refusing it is the reader's work, and it must do so before
  // it changes the model.
  TPidModel nan = m;
  nan.Rho = std::numeric_limits<double>::quiet_NaN();
  WriteParameters(nan, rtTakahashi, file);
  TPidModel untouched;
  EXPECT_FALSE(ReadParameters(file, sizeof file, rtTakahashi, untouched)) << "a number that is not finite";
  EXPECT_EQ(untouched.Rho, 1.0);
}

}  // namespace
}  // namespace vi_loop
