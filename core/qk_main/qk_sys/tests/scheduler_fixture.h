// Test doubles of the scheduler's tests and benchmark: the kernel's times
// and activations as a test sets and reads them, and the scheduler on a
// scripted tick count.
#pragma once

#include <vector>

#include "qk/types.h"
#include "qk_sys/scheduler.h"

namespace qk_sys_fixture {

using qk::DWORD;
using qk::LONGLONG;

// The kernel's times and the scheduler's activations as a test sets and
// reads them.
class CScriptedKernelTiming : public qk_sys::IKernelTiming {
 public:
  struct TArm {
    DWORD Index, Delay, Reasons;
  };
  LONGLONG T0 = 0, A = 0, Step = 0, First = 0, Second = 0;
  std::vector<TArm> Arms;
  int Wakes = 0;
  LONGLONG StartTick() override { return T0; }
  LONGLONG StartDayClock() override { return A; }
  LONGLONG StepTime() override { return Step; }
  LONGLONG FirstCorrection() override { return First; }
  LONGLONG SecondCorrection() override { return Second; }
  void ActivateAfter(DWORD index, DWORD delay, DWORD reasons) override { Arms.push_back({index, delay, reasons}); }
  void WakeUp() override { ++Wakes; }
};

// The scheduler on a scripted tick count.
template <class Base = qk_sys::CScheduler>
class CClockScheduler : public Base {
 public:
  LONGLONG Now = 0;
  LONGLONG TickNow() override { return Now; }
};

}  // namespace qk_sys_fixture
