// The building thread of GL resources and the check where they are freed.
#include "glview/glthread.h"

#include <cstdio>

#include "w32/thread.h"

namespace glview {

void CBuildingThread::Record() { id_.store(w32::GetCurrentThreadId()); }

void CBuildingThread::Clear() { id_.store(0); }

bool CBuildingThread::FreeAllowed(const char* what) const {
  const qk::DWORD built = id_.load();
  const qk::DWORD here = w32::GetCurrentThreadId();
  if (built == 0 || built == here) return true;
  std::fprintf(stderr, "glview: %s built on thread %u freed on thread %u: refused\n", what,
               static_cast<unsigned>(built), static_cast<unsigned>(here));
  return false;
}

}  // namespace glview
