/*
 * Provides the millisecond tick counts and the performance counter from the monotonic clock, so
 * setting the wall clock does not move them. A tick source set here replaces only the tick counts.
 */
#include "w32/clock.h"

#include <time.h>

#include <atomic>

namespace w32 {

namespace {
qk::ULONGLONG MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<qk::ULONGLONG>(ts.tv_sec) * 1000000000ull + static_cast<qk::ULONGLONG>(ts.tv_nsec);
}

std::atomic<ITickSource*> gTickSource{nullptr};
}  // namespace

ITickSource* SetTickSource(ITickSource* source) { return gTickSource.exchange(source); }

qk::ULONGLONG GetTickCount64() {
  ITickSource* source = gTickSource.load();
  return source != nullptr ? source->Ticks() : MonotonicNs() / 1000000ull;
}

// Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
qk::DWORD GetTickCount() { return static_cast<qk::DWORD>(GetTickCount64()); }

qk::BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
  if (!counter) return 0;
  counter->QuadPart = static_cast<qk::LONGLONG>(MonotonicNs());
  return 1;
}

qk::BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return 0;
  frequency->QuadPart = 1000000000;
  return 1;
}

}  // namespace w32
