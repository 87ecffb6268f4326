// The numeric core of the PID regulator: its histories, working gains and
// identified second-order model, the five control laws in incremental
// form, the two identification filters (the LD filter and the difference
// filter), the tuning of the gains from the model, the identification
// phase, and the 60-byte parameter file of the model.
//
// The model is y(k) = -a1 y(k-1) - a2 y(k-2) + b1 u(k-1) + b2 u(k-2); the
// LD filter's estimates are L[1..5] (L[1] the coefficient of u(k),
// L[2] = -a1, L[3] = b1, L[4] = -a2, L[5] = b2). Arrays keep the
// 1-based numbering of the formulas: index 0 is unused.
//
// Ownership: plain values. Threads: the caller's (the GUI thread). Errors:
// the LD filter and the tuning run guarded: a floating-point fault
// (division by zero, overflow, invalid operation) or a result that is not
// finite abandons the rest of that computation, keeps what it had already
// stored and leaves the floating-point state as it was; they answer false
// then. The laws give the IEEE results of masked exceptions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"

namespace vi_loop {

using qk::BYTE;
using qk::DWORD;

// Regulator types: their positions in the type list of the section.
inline constexpr DWORD rtClassical = 0;
inline constexpr DWORD rtClassicalDelay = 1;
inline constexpr DWORD rtTakahashi = 2;
inline constexpr DWORD rtTakahashiDelay = 3;
inline constexpr DWORD rtVariable = 4;
inline constexpr DWORD kRegulatorTypeCount = 5;

// Samples of each history: index 0 the current step k, index i step k-i.
inline constexpr DWORD kHistoryLength = 6;
// Entries of the LD filter's factors (1-based: the filter uses L[1..15]
// and D[1..6]).
inline constexpr DWORD kLCount = 28;
inline constexpr DWORD kDCount = 8;
inline constexpr DWORD kThetaCount = 5;
inline constexpr DWORD kLdRows = 6;
inline constexpr DWORD kLdLast = 15;

// The identification phase: a phase ends after this many steps when the
// estimates have settled by this much, and identifies from the step after
// kPhaseWarmup; it starts when the error exceeds this part of the wish
// range.
inline constexpr DWORD kPhaseSteps = 20;
inline constexpr DWORD kPhaseWarmup = 2;
inline constexpr double kSettledChange = 0.001;
inline constexpr double kStartErrorPart = 0.05;
inline constexpr DWORD kInitialCounter = 3;

struct TPidModel {
  double w[kHistoryLength] = {};
  double y[kHistoryLength] = {};
  double u[kHistoryLength] = {};
  double T = 1.0;  // s
  double r0 = 1.0, TI = 1.0, TD = 1.0;
  double Ksi = 1.0, Omega = 1.0;
  double Alpha = 0.2;  // derivation delay of the takahashi laws
  double a1 = -0.1, a2 = -0.2, b1 = 0.1, b2 = 0.2;
  double PreviousB2 = 0.2;
  double L[kLCount + 1] = {};
  double ThetaOld[8 + 1] = {};
  double D[kDCount + 1] = {};
  double Nu = 1.0;
  double Rho = 1.0;
  double Epsilon = 1e-6;
  double LambdaMin = 0.001;
  double Lambda = 0.5;
  bool Running = false;
  DWORD Counter = kInitialCounter;

  TPidModel() { ResetModel(); }
  // The model, the filter and the phase as a new regulator has them.
  void ResetModel();
  // All three histories to 0.
  void ClearHistories();
  // L[2..5] := (-a1, b1, -a2, b2).
  void ModelToEstimates();
};

// u[0] of the law of the type from the histories, T and the gains. The
// variable law sets a2, b2, b1 that are exactly 0 to 1 (in this order).
double Law(TPidModel& m, DWORD type);
// The variable law's p1 and p2 for damping ksi, natural frequency omega
// and step T.
void VariablePoles(double ksi, double omega, double T, double& p1, double& p2);

// One step of the LD filter (data y[0], u[0], y[1], u[1], y[2], u[2]).
bool LdStep(TPidModel& m);
// One step of the difference filter, weighted by lambda.
void DifferenceStep(TPidModel& m);
// The gains r0, TI, TD from the model (after the identification of the
// step; PreviousB2 is b2 before it).
bool Tune(TPidModel& m);
// The identification phase of one adaptive step (before the
// identification): starts and ends the phase; answers whether the step
// identifies, having set L[2..5] and ThetaOld then. wishRange is
// |range_to - range_from| of the wish section.
bool IdentificationPhase(TPidModel& m, double wishRange);

// The parameter file: LE u32 type, theta 1..5, lambda, rho as LE reals.
inline constexpr std::size_t kParameterFileSize = 60;
// The file's bytes; L[2..5] are set from the model first.
void WriteParameters(TPidModel& m, DWORD type, BYTE (&out)[kParameterFileSize]);
// Loads L[1..5] (and a1, b1, a2, b2 from them), lambda and rho from a file
// of the type; false, loading nothing, for another type, a short file or a
// number that is not finite.
bool ReadParameters(const BYTE* data, std::size_t size, DWORD type, TPidModel& m);

}  // namespace vi_loop
