// The Runge-Kutta solver: its fourth order on a known equation, the step
// that is not positive, and the derivative's stage points.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vi_arithe/runge_kutta.h"

namespace vi_arithe {
namespace {

class CDecay : public CRungeKuttaSolver {
 public:
  std::vector<double> Xs;
  double Derivative(DWORD, double x, double y) override {
    Xs.push_back(x);
    return -y;
  }
};

TEST(RungeKutta, FourthOrderStepsFollowTheExactSolution) {
  CDecay s;
  ASSERT_TRUE(s.Initialize(kRungeKutta4, 0.01, 0.0, 1.0));
  s.Steps(100);
  EXPECT_NEAR(s.State.X, 1.0, 1e-12);
  EXPECT_NEAR(s.State.Y, std::exp(-1.0), 1e-9);
  EXPECT_EQ(s.Xs.size(), 400u) << "four evaluations a step";
  EXPECT_DOUBLE_EQ(s.Xs[0], 0.0);
  EXPECT_DOUBLE_EQ(s.Xs[1], 0.005);
  EXPECT_DOUBLE_EQ(s.Xs[2], 0.005);
  EXPECT_DOUBLE_EQ(s.Xs[3], 0.01);
}

TEST(RungeKutta, AStepThatIsNotPositiveIntegratesNothing) {
  for (const double h : {0.0, -0.5, std::nan("")}) {
    CDecay s;
    EXPECT_FALSE(s.Initialize(kRungeKutta4, h, 2.0, 3.0)) << h;
    s.Steps(10);
    EXPECT_EQ(s.State.X, 2.0);
    EXPECT_EQ(s.State.Y, 3.0);
    EXPECT_TRUE(s.Xs.empty());
  }
}

}  // namespace
}  // namespace vi_arithe
