// The message texts of the scene library.
#include "glview_/texts.h"

#include <atomic>

#include "qk/cp1250.h"

namespace glview_ {
namespace {

// Defines every listed message, with a build-time check that the stated capacity equals the CP1250
// length, so no text is cut, and counts Init_ calls in an atomic usable from any thread.
std::atomic<qk::DWORD> g_initCalls{0};

}  // namespace

#define GLVIEW_DEFINE_MESSAGE(name, capacity, text)          \
  static_assert(qk::Cp1250<text>::size() == (capacity)); \
  const TStr<capacity> name = MakeText<capacity>(text##_cz);
GLVIEW_MESSAGES(GLVIEW_DEFINE_MESSAGE)
#undef GLVIEW_DEFINE_MESSAGE

const TStr<9> txPNGBINARY = MakeText<9>("PNGBINARY");

void Init_() { g_initCalls.fetch_add(1); }
qk::DWORD InitCallCount() { return g_initCalls.load(); }

}  // namespace glview_
