// The thread that built an object's OpenGL resources (a mesh's arrays and
// buffers, a material's textures, a shader's program). GL names belong to
// the context that was current on that thread, so freeing them on another
// thread is a programming error: the free is refused where it happens,
// reported on standard error, and the names are left alone (a leak, never
// a delete in a context that does not own them).
//
// Threads: Record and FreeAllowed run on the threads that build and free;
// one object is built and freed under its owner's render lock.
#pragma once

#include <atomic>

#include "qk/types.h"

namespace glview {

class CBuildingThread {
 public:
  CBuildingThread() = default;
  // A copy has built nothing yet.
  CBuildingThread(const CBuildingThread&) {}
  CBuildingThread& operator=(const CBuildingThread&) { return *this; }

  // The calling thread built the resources.
  void Record();
  // Nothing built (the resources were freed).
  void Clear();
  // True on the building thread or when nothing was recorded; otherwise
  // the refused free of what is reported and false.
  bool FreeAllowed(const char* what) const;
  qk::DWORD Id() const { return id_.load(); }

 private:
  std::atomic<qk::DWORD> id_{0};
};

}  // namespace glview
