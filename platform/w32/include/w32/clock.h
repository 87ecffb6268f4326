// Millisecond ticks and the high-resolution counter (both monotonic).
#pragma once

#include "qk/types.h"

namespace w32 {

union LARGE_INTEGER {
  struct {
    qk::DWORD LowPart;
    qk::LONG HighPart;
  } u;
  qk::LONGLONG QuadPart;
};

// Milliseconds since the system started, wrapping after about 49.7 days.
// With a tick source installed, its count (GetTickCount its low 32 bits).
qk::DWORD GetTickCount();
qk::ULONGLONG GetTickCount64();

// A replacement of the millisecond tick count. Tests install one so that
// what measures time in milliseconds runs on counts they set, the wrap of
// the 32-bit count included. The high-resolution counter is not replaced.
// Installed and removed while no other thread reads the count; the
// installer keeps it alive while it is installed, and Ticks may be called
// on any thread meanwhile.
class ITickSource {
 public:
  virtual ~ITickSource() = default;
  // Milliseconds now.
  virtual qk::ULONGLONG Ticks() = 0;
};
// Installs a tick source (null: the machine's own again); the previous one
// is returned.
ITickSource* SetTickSource(ITickSource* source);
// Counter in ticks of QueryPerformanceFrequency (nanoseconds here).
qk::BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
qk::BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

}  // namespace w32
