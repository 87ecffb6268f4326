// The integrators' solver: a fixed-step fourth-order Runge-Kutta method
// over a state of an independent variable x and an integral y, whose
// derivative each instrument gives by overriding Derivative.
//
// Ownership: plain values; Owner is the instrument that embeds the solver
// (not owned). Threads: the caller's (the GUI thread). Errors: a step that
// is not a positive finite number is refused at initialisation, and such a
// solver integrates nothing.
#pragma once

#include "qk/types.h"

namespace vi_arithe {

using qk::DWORD;

// The methods (only the fourth-order Runge-Kutta one exists).
inline constexpr DWORD kRungeKutta4 = 2;

struct TSolverState {
  DWORD Tag = 0;  // carried along and handed to Derivative
  double X = 0.0;
  double Y = 0.0;
};

class CRungeKuttaSolver {
 public:
  CRungeKuttaSolver() = default;
  virtual ~CRungeKuttaSolver() = default;
  CRungeKuttaSolver(const CRungeKuttaSolver&) = delete;
  CRungeKuttaSolver& operator=(const CRungeKuttaSolver&) = delete;

  DWORD Method = kRungeKutta4;
  double H = 0.0;
  TSolverState State;
  void* Owner = nullptr;

  // The method, the step and the state from x0 and y0; false (and a
  // solver that integrates nothing) for a step that is not positive.
  bool Initialize(DWORD method, double h, double x0, double y0);
  bool Usable() const;
  // n steps, x advancing by h after each.
  void Steps(DWORD n);

  // dy/dx at (x, y); the base answers 0.
  virtual double Derivative(DWORD tag, double x, double y);

 private:
  void Step();
};

}  // namespace vi_arithe
