// The fixed-step Runge-Kutta solver (vi_arithe/runge_kutta.h).
#include "vi_arithe/runge_kutta.h"

#include <cmath>

namespace vi_arithe {

// Advances an integral by fixed steps: Initialize stores the step and the start, and Steps, if
// Usable allows, runs Step and then moves State.X by H. Step leaves X alone, since its four stages
// are all measured from it.
bool CRungeKuttaSolver::Initialize(DWORD method, double h, double x0, double y0) {
  Method = method;
  State.X = x0;
  State.Y = y0;
  H = h;
  return Usable();
}

bool CRungeKuttaSolver::Usable() const { return std::isfinite(H) && H > 0.0 && Method == kRungeKutta4; }

double CRungeKuttaSolver::Derivative(DWORD tag, double x, double y) {
  (void)tag, (void)x, (void)y;
  return 0.0;
}

void CRungeKuttaSolver::Step() {
  const DWORD tag = State.Tag;
  const double x = State.X, y = State.Y, h = H;
  const double k1 = h * Derivative(tag, x, y);
  const double k2 = h * Derivative(tag, x + h / 2.0, y + k1 / 2.0);
  const double k3 = h * Derivative(tag, x + h / 2.0, y + k2 / 2.0);
  const double k4 = h * Derivative(tag, x + h, y + k3);
  // For y' = -y from y = 1 with h = 0.1, the sum is -0.570975 and Y becomes 0.9048375.
  State.Y = y + (k1 + 2.0 * k2 + 2.0 * k3 + k4) / 6.0;
}

void CRungeKuttaSolver::Steps(DWORD n) {
  if (!Usable()) return;
  for (DWORD i = 0; i < n; ++i) {
    Step();
    State.X += H;
  }
}

}  // namespace vi_arithe
