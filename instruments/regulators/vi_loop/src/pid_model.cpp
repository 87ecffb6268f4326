// The PID regulator's numeric core (vi_loop/pid_model.h): the laws, the
// two identification filters, the tuning, the identification phase and
// the parameter file.
#include "vi_loop/pid_model.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vi_loop {

namespace {

// The initial values of the filter and the model.
constexpr double kInitialL = 0.1;
constexpr double kInitialL45 = 0.2;
constexpr double kInitialTheta = 0.1;
constexpr double kInitialD = 1000.0;
constexpr double kInitialA1 = -0.1, kInitialA2 = -0.2, kInitialB1 = 0.1, kInitialB2 = 0.2;
// The difference filter's weight is kept in (0, 1]; not above 0 it is this.
constexpr double kLeastWeight = 0.001;
// The tuning's cosine stays inside (-1, 1).
constexpr double kCosineBound = 0.999999;
// The tuning's factors.
constexpr double kGainPart = 0.6;
constexpr double kIntegralPart = 1.2;
constexpr double kDerivativePart = 0.075;

// Underflow and inexact results are left out, so ordinary rounding does not reject a value.
constexpr int kFaults = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// A guarded computation: the floating-point state is saved with the
// exceptions cleared, and put back as it was when the guard ends. Ok
// tells whether a value may be stored: it is finite and nothing faulted
// on the way to it.
class CFpGuard {
 public:
  // The environment is saved before the flags are cleared, so faults raised by earlier code
  // neither fail Ok nor get lost.
  CFpGuard() {
    std::fegetenv(&saved_);
    std::feclearexcept(FE_ALL_EXCEPT);
  }
  ~CFpGuard() { std::fesetenv(&saved_); }
  CFpGuard(const CFpGuard&) = delete;
  CFpGuard& operator=(const CFpGuard&) = delete;
  // The flags stay raised until the guard ends, so after one fault each later Ok under the same
  // guard fails too, even for a finite value.
  bool Ok(double v) const { return std::isfinite(v) && std::fetestexcept(kFaults) == 0; }

 private:
  std::fenv_t saved_;
};

// Shifting fixes the file's byte order as lowest first on any machine: 0x01020304 is stored as 04
// 03 02 01.
void PutU32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
DWORD GetU32(const BYTE* p) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD(p[i]) << (8 * i);
  return v;
}
void PutReal(BYTE* p, double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) p[i] = BYTE(bits >> (8 * i));
}
double GetReal(const BYTE* p) {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= std::uint64_t(p[i]) << (8 * i);
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Offsets of the parameter file.
constexpr std::size_t kFileType = 0;
// Reals take eight bytes each: five estimates fill offsets 4 to 43, which is why the next field
// starts at 44.
constexpr std::size_t kFileTheta = 4;
constexpr std::size_t kFileLambda = 44;
constexpr std::size_t kFileRho = 52;

}  // namespace

// L and the model must start in agreement: L[2] and L[3] are 0.1 against a1 = -0.1 and b1 = 0.1,
// and L[4] and L[5] are 0.2 against a2 = -0.2 and b2 = 0.2. The histories are not touched here.
void TPidModel::ResetModel() {
  for (DWORD i = 1; i <= kLCount; ++i) L[i] = kInitialL;
  L[4] = kInitialL45;
  L[5] = kInitialL45;
  for (double& t : ThetaOld) t = kInitialTheta;
  for (double& d : D) d = kInitialD;
  a1 = kInitialA1;
  a2 = kInitialA2;
  b1 = kInitialB1;
  b2 = kInitialB2;
  PreviousB2 = b2;
  Nu = 1.0;
  Rho = 1.0;
  Epsilon = 1e-6;
  LambdaMin = 0.001;
  Lambda = 0.5;
  Running = false;
  Counter = kInitialCounter;
  T = 1.0;
}

void TPidModel::ClearHistories() {
  for (DWORD i = 0; i < kHistoryLength; ++i) w[i] = y[i] = u[i] = 0.0;
}

// The reverse of what LdStep does at its end. L[1] weighs u[0], for which the model has no
// coefficient, so it is left as it is.
void TPidModel::ModelToEstimates() {
  L[2] = -a1;
  L[3] = b1;
  L[4] = -a2;
  L[5] = b2;
}

// Yields the coefficients of z^2 + p1 z + p2, not the poles themselves. The branch keeps the
// square root's argument from going negative; at ksi = 1 both forms would agree. With ksi, omega
// and T all 1, p1 is about -0.736 and p2 about 0.135.
void VariablePoles(double ksi, double omega, double T, double& p1, double& p2) {
  const double decay = std::exp(-ksi * omega * T);
  if (ksi > 1.0)
    p1 = -2.0 * decay * std::cosh(omega * T * std::sqrt(ksi * ksi - 1.0));
  else
    p1 = -2.0 * decay * std::cos(omega * T * std::sqrt(1.0 - ksi * ksi));
  p2 = std::exp(-2.0 * ksi * omega * T);
}

// Each law builds on the previous outputs in u[1] and u[2], so the caller must shift the histories
// between steps. The classical and Takahashi laws divide by T, which must be above 0. For
// rtClassical with r0 = 2, TI = 10, TD = 0, T = 1 and an error going from 0 to 1, the output rises
// by 2 * (1 + 0.1) = 2.2.
double Law(TPidModel& m, DWORD type) {
  const double* w = m.w;
  const double* y = m.y;
  const double e0 = w[0] - y[0], e1 = w[1] - y[1], e2 = w[2] - y[2];
  const double u1 = m.u[1], u2 = m.u[2], T = m.T;
  switch (type) {
    case rtClassical:
      return u1 + m.r0 * ((e0 - e1) + e0 * T / m.TI + (e0 - 2.0 * e1 + e2) * m.TD / T);
    case rtClassicalDelay:
      // The wish enters through the integral term alone, so a jump in it causes no proportional or
      // derivative kick.
      return u1 + m.r0 * ((w[0] - y[0]) * T / m.TI + (y[1] - y[0]) + (2.0 * y[1] - y[0] - y[2]) * m.TD / T);
    case rtTakahashi: {
      // With c = 0 the expression below reduces to the rtClassical law.
      const double c = m.Alpha * m.TD;
      return u1 + c / (c + T) * (u1 - u2) +
             m.r0 / (c + T) * (T * (e0 - e1) * (c + m.TI) / m.TI + T * T * e0 / m.TI + (e0 - 2.0 * e1 + e2) * (m.TD + c));
    }
    case rtTakahashiDelay: {
      const double c = m.Alpha * m.TD;
      return u1 + c / (c + T) * (u1 - u2) +
             m.r0 / (c + T) *
                 (T * (y[1] - y[0]) * (c + m.TI) / m.TI + T * T * (w[0] - y[0]) / m.TI +
                  (2.0 * y[1] - y[0] - y[2]) * (m.TD + c));
    }
    default: {
      double p1 = 0, p2 = 0;
      VariablePoles(m.Ksi, m.Omega, T, p1, p2);
      const double a1 = m.a1;
      const double delta = a1 * m.b2 - m.a2 * m.b1;
      const double n = m.a2 * ((m.b1 + m.b2) * delta + m.b2 * (p2 * m.b1 - p1 * m.b2 - m.b2));
      double mm = (m.b1 * delta - m.b2 * m.b2) * (m.b1 + m.b2);
      // These four values are divisors below, so a zero is replaced by 1. The replacements of a2,
      // b2 and b1 are written into the model itself, which is why m is not const.
      if (mm == 0.0) mm = 1.0;
      if (m.a2 == 0.0) m.a2 = 1.0;
      if (m.b2 == 0.0) m.b2 = 1.0;
      if (m.b1 == 0.0) m.b1 = 1.0;
      const double a2 = m.a2, b1 = m.b1, b2 = m.b2;
      const double q2 = n / mm;
      const double g = q2 * b2 / a2;
      const double q1 = a2 / b2 - (b1 / b2 - a1 / a2 + 1.0) * q2;
      const double q0 = (p1 + 1.0 - a1 - g) / b1;
      // The weights of u1 and u2 add up to 1, and w[0] gets the sum of the weights of y, so with w
      // equal to y and both steady the output holds its value.
      return -(q0 * y[0] + q1 * y[1] + q2 * y[2]) - (g - 1.0) * u1 + g * u2 + (q0 + q1 + q2) * w[0];
    }
  }
}

// One recursive least-squares step on factors: D holds the diagonal and L the weights above it,
// packed row by row. The first row predicts y[0] from u[0], y[1], u[1], y[2] and u[2]. The model's
// four coefficients are taken over only at the very end, so a refused step leaves them as they
// were.
bool LdStep(TPidModel& m) {
  CFpGuard guard;
  const double d[kLdRows + 1] = {0.0, m.y[0], m.u[0], m.y[1], m.u[1], m.y[2], m.u[2]};
  double e[kLdRows + 1] = {}, f[kLdRows + 1] = {}, G[kLdRows + 1] = {};
  const double nu = m.Nu + 1.0;
  if (!guard.Ok(nu)) return false;
  m.Nu = nu;
  e[6] = d[6];
  f[6] = m.D[6] * d[6];
  double g = f[6] * d[6];
  const double g6 = g;
  DWORD k = kLdLast;
  // Rows are walked from the last to the first while k counts down through the packed weights.
  // G[j] gathers the sum over rows j to 6, so G[2] covers the regressor without the new output and
  // G[1] includes it.
  for (DWORD j = kLdRows - 1; j >= 1; --j) {
    double sum = 0.0;
    for (DWORD i = kLdRows; i > j; --i) sum += m.L[k--] * d[i];
    e[j] = d[j] - sum;
    f[j] = m.D[j] * e[j];
    g += e[j] * f[j];
    G[j] = g;
  }
  const double zeta = G[2];
  const double sigma = 1.0 + zeta;
  const double h = std::log(1.0 + zeta) - zeta / sigma + (zeta / sigma) * m.Nu * (e[1] * f[1]) / (1.0 + G[1]);
  // The forgetting factor follows the data: with zeta = 0, h is 0 and lambda is 2 / 2 = 1, so
  // nothing is forgotten when the regressor brings nothing new.
  double lambda = 2.0 / (2.0 + h + h / m.Rho);
  if (!guard.Ok(lambda)) return false;
  if (lambda < m.LambdaMin) lambda = m.LambdaMin;
  m.Lambda = lambda;
  // The full update divides by zeta; at or below Epsilon the weights stay put and only D[1] is
  // corrected.
  if (zeta > m.Epsilon) {
    double t = lambda - (1.0 - lambda) / zeta;
    k = kLdLast;
    double q = t * g6 + 1.0;
    const double d6 = m.D[6] / q;
    if (!guard.Ok(d6)) return false;
    m.D[6] = d6;
    for (DWORD j = kLdRows - 1; j >= 1; --j) {
      // Row 1 belongs to the output, so it leaves the chain of the regressor rows and is corrected
      // by the prediction error over sigma.
      if (j == 1) {
        t = 1.0;
        q = sigma;
      }
      const double r = q * m.D[j];
      const double s = t * e[j] / q;
      q = t * G[j] + 1.0;
      const double dj = r / q;
      if (!guard.Ok(dj)) return false;
      m.D[j] = dj;
      const double v = f[j];
      for (DWORD i = kLdRows; i > j; --i) {
        const double old = m.L[k];
        const double next = old + s * f[i];
        if (!guard.Ok(next)) return false;
        m.L[k] = next;
        // f must be reduced with the weight from before the update, hence old. Row 1 comes last,
        // so f is not needed after it.
        if (j > 1) f[i] -= old * v;
        --k;
      }
    }
  } else {
    const double d1 = m.D[1] * sigma / (1.0 + G[1]);
    if (!guard.Ok(d1)) return false;
    m.D[1] = d1;
  }
  const double d1 = m.D[1] / lambda;
  if (!guard.Ok(d1)) return false;
  m.D[1] = d1;
  // The effective count of samples: with lambda steady at 0.5 it stays at (1 + 1) * 0.5 = 1.
  m.Nu *= lambda;
  m.a1 = -m.L[2];
  m.a2 = -m.L[4];
  m.b1 = m.L[3];
  m.b2 = m.L[5];
  return true;
}

// Works on differences of successive samples, so a constant offset in y or u cancels out. It reads
// back to y[4] and u[4], and changes the four model coefficients without touching L or D.
void DifferenceStep(TPidModel& m) {
  double c = m.Lambda;
  if (c > 1.0) c = 1.0;
  // Written as a negation so that a Lambda that is not a number also ends up with the least
  // weight.
  if (!(c > 0.0)) c = kLeastWeight;
  const double* y = m.y;
  const double* u = m.u;
  const double r0[4] = {y[1] - y[2], u[1] - u[2], y[2] - y[3], u[2] - u[3]};
  const double r1[4] = {c * (y[2] - y[3]), c * (u[2] - u[3]), c * (y[3] - y[4]), c * (u[3] - u[4])};
  double theta[4] = {-m.a1, m.b1, -m.a2, m.b2};
  double p[4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) p[i] += (r0[i] * r0[j] + r1[i] * r1[j]) * r0[j];
  // Starting from c * c keeps the divisor above 0 when no sample has changed: 0.25 for c = 0.5.
  double delta = c * c;
  double sum = 0.0, predicted = 0.0;
  for (int i = 0; i < 4; ++i) {
    sum += r0[i] * p[i];
    predicted += r0[i] * theta[i];
  }
  if (sum != 0.0) delta += sum;
  const double eps = (y[0] - y[1] - predicted) / delta;
  for (int i = 0; i < 4; ++i) theta[i] += eps * p[i];
  m.a1 = -theta[0];
  m.b1 = theta[1];
  m.a2 = -theta[2];
  m.b2 = theta[3];
}

// Finds the gain kc at which the closed loop around the model oscillates steadily, and the period
// tc of that oscillation, then derives r0, TI and TD from them.
bool Tune(TPidModel& m) {
  CFpGuard guard;
  // b2 and b2 - b1 are divisors below, so an unusable b2 gives way to the one the regulator kept
  // from before identification.
  if (m.b2 <= 0.0 || m.b2 == m.b1) m.b2 = m.PreviousB2;
  const double a1 = m.a1, a2 = m.a2, b1 = m.b1, b2 = m.b2, T = m.T;
  const double k = (1.0 - a2) / b2;
  const double f = k * b1 + a1;
  double kc = 0.0, tc = 0.0;
  // Real roots mean the limit is a pole at -1, which alternates every sample, so the period is 2 *
  // T. Otherwise the period comes from the angle of the complex pair: f = 0 gives acos(0) = pi / 2
  // and tc = 4 * T.
  if (f * f - 4.0 * (k * b2 + a2) > 0.0) {
    kc = (a1 - a2 - 1.0) / (b2 - b1);
    tc = 2.0 * T;
  } else {
    kc = k;
    double c = -f / 2.0;
    // Without the bound, a cosine of 1 would give an angle of 0 and an endless period.
    if (c > kCosineBound) c = kCosineBound;
    if (c < -kCosineBound) c = -kCosineBound;
    tc = 2.0 * std::numbers::pi * T / std::acos(c);
  }
  if (!guard.Ok(kc) || !guard.Ok(tc)) return false;
  // For tc = 2 * T this gives r0 = 0.3 * kc, and then TI and TD both come out as 0.5 * T.
  const double r0 = kGainPart * kc * (1.0 - T / tc);
  if (!guard.Ok(r0)) return false;
  m.r0 = r0;
  const double ti = tc * r0 / (kIntegralPart * kc);
  if (!guard.Ok(ti)) return false;
  m.TI = ti;
  const double td = kDerivativePart * kc * tc / r0;
  if (!guard.Ok(td)) return false;
  m.TD = td;
  return true;
}

// Returns true when the caller should run an identification step now. A phase starts when the
// error of the last finished step exceeds a part of the wish range, and yields true only once the
// warm-up has passed.
bool IdentificationPhase(TPidModel& m, double wishRange) {
  if (m.Running) {
    if (m.Counter > kPhaseSteps) {
      bool moved = false;
      // ThetaOld holds L from before the last identifying step, so this measures how far LdStep
      // still moves the estimates. If they move, the phase starts over, warm-up included.
      for (DWORD i = 1; i <= kThetaCount && !moved; ++i) moved = std::fabs(m.L[i] - m.ThetaOld[i]) > kSettledChange;
      if (moved) {
        m.Counter = 0;
      } else {
        m.Running = false;
        m.ModelToEstimates();
      }
    } else {
      ++m.Counter;
    }
  } else if (kStartErrorPart * wishRange < std::fabs(m.y[1] - m.w[1])) {
    m.Running = true;
    m.Counter = 0;
  }
  if (!m.Running || m.Counter <= kPhaseWarmup) return false;
  // L is brought in line with the model first, since Tune and Law may have replaced coefficients
  // in the meantime.
  m.ModelToEstimates();
  for (DWORD i = 1; i <= kThetaCount; ++i) m.ThetaOld[i] = m.L[i];
  return true;
}

// The model is not const because L is refreshed from it before being written.
void WriteParameters(TPidModel& m, DWORD type, BYTE (&out)[kParameterFileSize]) {
  m.ModelToEstimates();
  PutU32(out + kFileType, type);
  for (DWORD i = 0; i < kThetaCount; ++i) PutReal(out + kFileTheta + 8 * i, m.L[i + 1]);
  PutReal(out + kFileLambda, m.Lambda);
  PutReal(out + kFileRho, m.Rho);
}

// Everything is read into locals and checked before the first store, so a refused file leaves the
// model unchanged. A file saved under another regulator type is refused; bytes past the expected
// size are ignored.
bool ReadParameters(const BYTE* data, std::size_t size, DWORD type, TPidModel& m) {
  if (data == nullptr || size < kParameterFileSize || GetU32(data + kFileType) != type) return false;
  double theta[kThetaCount];
  for (DWORD i = 0; i < kThetaCount; ++i) theta[i] = GetReal(data + kFileTheta + 8 * i);
  const double lambda = GetReal(data + kFileLambda), rho = GetReal(data + kFileRho);
  for (double v : theta)
    if (!std::isfinite(v)) return false;
  if (!std::isfinite(lambda) || !std::isfinite(rho)) return false;
  for (DWORD i = 0; i < kThetaCount; ++i) m.L[i + 1] = theta[i];
  // The model must follow L at once, or the next ModelToEstimates would overwrite the loaded
  // values with the old ones.
  m.a1 = -m.L[2];
  m.b1 = m.L[3];
  m.a2 = -m.L[4];
  m.b2 = m.L[5];
  m.Lambda = lambda;
  m.Rho = rho;
  return true;
}

}  // namespace vi_loop
