// Waiting on handles and messages, millisecond and high-resolution clocks.
#pragma once

#include <mutex>

#include "qk/types.h"
#include "w32/handle.h"

namespace rtbase {

using qk::BOOL;
using qk::DWORD;
using qk::LONGLONG;
using qk::ULONGLONG;

// 0: platform unknown, 1: the 9x family, 2: the NT family (this platform).
extern DWORD WindowsPlatform;

// Waits for one of count handles or for window messages, as the platform's
// MsgWaitForMultipleObjectsEx (flags: 1 wait for all handles, 4 return when
// input is already available); the result count means message input.
DWORD MsgWait(DWORD count, const w32::HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
              DWORD flags);

// TRUE when the calling thread's queue holds no new input and no message.
BOOL QueueEmpty();

// Milliseconds since the system started (wraps after about 49.7 days).
DWORD TickCount();
// The same as a 64-bit count that does not wrap, provided it is read at
// least once every 49.7 days. Safe on any thread.
ULONGLONG TickCount64();

// The high-resolution counter: whether it exists, its ticks per second and
// its value (TickCount64 when there is none).
BOOL HasPerfCounter();
LONGLONG CounterFrequency();
LONGLONG ReadCounter();
// Counter ticks since stamp; stamp receives the current counter.
LONGLONG CounterElapsed(LONGLONG& stamp);
// Stamps for timing many short intervals (each evaluation of an expression,
// say): cheaper to read than the counter where the processor has a
// time-stamp counter that runs at a constant rate, whose ticks are then
// turned into counter ticks at a rate measured against the counter (again
// every second or so); the counter itself elsewhere. Safe on any thread;
// an interval is measured between two stamps of one thread.
LONGLONG ReadIntervalStamp();
// The counter ticks from start to end, two interval stamps; 0 when end does
// not follow start.
LONGLONG IntervalTicks(LONGLONG start, LONGLONG end);
// ticks * 1000 / frequency, truncated.
LONGLONG CounterToMs(LONGLONG ticks);
double CounterToMsReal(LONGLONG ticks);
// ticks / frequency.
double CounterToSeconds(LONGLONG ticks);

// Internal parts of the clocks, open to the library's start-up and tests.
namespace timing_detail {

// Extends a wrapping 32-bit millisecond count to 64 bits: every value fed
// in advances the count by its distance (modulo 2^32) from the last one.
class TTickExtender {
 public:
  ULONGLONG Extend(DWORD tick);
  // Reads the tick with readTick while holding the lock, so that threads
  // feed their ticks in the order they were read.
  ULONGLONG ExtendNow(DWORD (*readTick)());

 private:
  ULONGLONG ExtendLocked(DWORD tick);

  std::mutex lock_;
  DWORD low_ = 0;
  DWORD high_ = 0;
  DWORD last_ = 0;
};

// ticks * 1000 / frequency without intermediate overflow.
LONGLONG TicksToMs(LONGLONG ticks, LONGLONG frequency);

// Run once when the library loads: detects the platform and reads the
// counter frequency.
void InitClocks();

}  // namespace timing_detail

}  // namespace rtbase
