// Display lists with masked faults, OpenGL's error texts, trace lines of
// vertices and colours, ";"-separated lists and icon resources.
#include "glview/glcalls.h"

// Wraps OpenGL calls and debug output in small helpers that keep no state between calls. Character
// arrays travel with their highest index, not their size, so a buffer of 256 characters is passed
// as 255. The error functions share GLErrorText, and the trace functions build a line from a name
// and WrNumber pieces and then end it. The list functions read items by position without changing
// the text. The macro has to stand before the OpenGL include to have an effect there.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cfenv>
#include <initializer_list>

#include "dbgcon/dbgcon.h"
#include "rtbase/convert.h"
#include "rtbase/fpu.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/resource.h"
#include "w32/resource.h"

namespace glview {
namespace {

// The text of a number of a trace line: 32 characters.
constexpr qk::DWORD kNumberHigh = 31;
// The composed error message of CheckGLError: 255 characters.
constexpr qk::DWORD kMessageHigh = 255;

// One number of a trace line after its separator.
void WrNumber(const char* separator, float value) {
  char text[kNumberHigh + 1] = {};
  bool ok = true;
  rtbase::FixLngRealToStr(2, value, kNumberHigh, text, ok);
  // The separator's length is passed as its highest index, which is the position of its
  // terminating zero.
  dbgcon::Wr2Str(static_cast<qk::DWORD>(std::char_traits<char>::length(separator)), separator, kNumberHigh, text);
}

void WrNumbers(std::initializer_list<float> values) {
  for (float v : values) WrNumber(" ", v);
}

void WrCorner(const char* label, const TVertex& v) {
  WrNumber(label, v.x);
  WrNumbers({v.y, v.z});
}

}  // namespace

// Returns a string literal for any code, so the result is never null and must not be freed.
const char* GLErrorText(std::uint32_t code) {
  switch (code) {
    case kGLNoError: return "No error has been recorded";
    case kGLInvalidEnum: return "An unacceptable value is specified for an enumerated argument";
    case kGLInvalidValue: return "A numeric argument is out of range";
    case kGLInvalidOperation: return "The specified operation is not allowed in the current state";
    case kGLStackOverflow: return "This function would cause a stack overflow";
    case kGLStackUnderflow: return "This function would cause a stack underflow";
    case kGLOutOfMemory: return "There is not enough memory left to execute the function";
    default: return "Unknown error";
  }
}

void GLCallList(std::uint32_t list) {
  // Floating-point faults are masked while the driver runs the list, since an operation in there
  // could otherwise trap in this program. The previous setting is put back afterwards.
  const std::uint32_t previous = rtbase::DisableFloatExceptions();
  glCallList(list);
  rtbase::RestoreFloatExceptions(previous);
  // Flags raised during the list stay set until cleared; code that tests them later would take
  // them for its own.
  std::feclearexcept(FE_ALL_EXCEPT);
}

void GLCallLists(std::int32_t count, std::uint32_t type, const void* lists) {
  const std::uint32_t previous = rtbase::DisableFloatExceptions();
  glCallLists(count, type, lists);
  rtbase::RestoreFloatExceptions(previous);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// Allocates and frees one byte. It reports nothing itself, so trouble can show just inside the
// storage calls.
void ChkMem() {
  void* p = nullptr;
  rtbase::StorageAllocate(p, 1);
  rtbase::StorageFree(p);
}

qk::BOOLEAN IsGLError(qk::DWORD high, char* text) {
  // Reading the error also resets it, so a second call does not report the same one again. The
  // text is filled in the error-free case too.
  const GLenum code = glGetError();
  const char* message = GLErrorText(code);
  rtbase::StrAssign(high, text, static_cast<qk::DWORD>(std::char_traits<char>::length(message)), message);
  return code != GL_NO_ERROR ? 1 : 0;
}

void CheckGLError(qk::BOOLEAN ignore) {
  // Read before ignore is looked at, so a call with ignore set discards a pending error instead of
  // leaving it for the next check.
  const GLenum code = glGetError();
  if (ignore || code == GL_NO_ERROR) return;
  char message[kMessageHigh + 1] = {};
  const char* text = GLErrorText(code);
  rtbase::StrAssign(kMessageHigh, message, static_cast<qk::DWORD>(std::char_traits<char>::length(text)), text);
  dbgcon::WrStr(kMessageHigh, message);
  dbgcon::WrLn();
}

void WrVertex(qk::DWORD high, const char* name, TVertex v) {
  dbgcon::WrStr(high, name);
  WrNumbers({v.x, v.y, v.z});
  dbgcon::WrLn();
}

void WrIndexedVertex(qk::DWORD high, const char* name, std::int32_t index, qk::DWORD high2, const char* name2,
                     TVertex v) {
  dbgcon::WrStr(high, name);
  char number[kNumberHigh + 1] = {};
  bool ok = true;
  rtbase::IntToStr(index, kNumberHigh, number, 10, ok);
  // The 0 is the highest index of the one-character separator. Name "v", index 3 and second name
  // "pos" start the line as "v 3 pos".
  dbgcon::Wr2Str(0, " ", kNumberHigh, number);
  dbgcon::Wr2Str(0, " ", high2, name2);
  WrNumbers({v.x, v.y, v.z});
  dbgcon::WrLn();
}

void WrTriangle(qk::DWORD high, const char* name, TVertex v1, TVertex v2, TVertex v3) {
  dbgcon::WrStr(high, name);
  WrCorner(" v1 ", v1);
  WrCorner(" v2 ", v2);
  WrCorner(" v3 ", v3);
  dbgcon::WrLn();
}

void WrColorRGB(qk::DWORD high, const char* name, TRGB c) {
  dbgcon::WrStr(high, name);
  WrNumbers({c.r, c.g, c.b});
  dbgcon::WrLn();
}

void WrColorRGBA(qk::DWORD high, const char* name, TRGBA c) {
  dbgcon::WrStr(high, name);
  WrNumbers({c.r, c.g, c.b, c.a});
  dbgcon::WrLn();
}

qk::DWORD GetSSLNumItems(qk::DWORD high, const char* text) {
  const qk::DWORD len = rtbase::StrLength(high, text);
  // Counts separators plus one, so an empty text has one item and "a;;b" has three, the middle one
  // empty.
  qk::DWORD n = 1;
  for (qk::DWORD i = 0; i < len; ++i)
    if (text[i] == ';') ++n;
  return n;
}

void GetSSLItem(qk::DWORD high, const char* text, qk::DWORD dstHigh, char* dst, qk::DWORD index) {
  // Set first, so an index past the last item yields an empty string on the early returns below.
  dst[0] = '\0';
  const qk::DWORD len = rtbase::StrLength(high, text);
  qk::DWORD i = 0;
  // Steps over index separators. For item 2 of "a;bb;c" it passes those at 1 and 4 and leaves i at
  // 5, on the "c".
  for (qk::DWORD n = 0; n < index;) {
    if (i >= len) return;
    if (text[i] == ';') ++n;
    if (++i >= len) return;
  }
  qk::DWORD k = 0;
  // Copies at most dstHigh + 1 characters. An item that fills dst completely gets no terminating
  // zero, so the reader must respect dstHigh.
  for (; i < len && text[i] != ';' && k <= dstHigh; ++i) dst[k++] = text[i];
  if (k <= dstHigh) dst[k] = '\0';
}

const void* GetAdrResIcon(w32::HINSTANCE module, qk::DWORD id) {
  qk::DWORD size = 0;
  // The id is cut to 16 bits, the width of a numeric resource name. The size is required by the
  // call and dropped.
  return utilkit::LoadResourceData(module, w32::MAKEINTRESOURCEA(static_cast<qk::WORD>(id)),
                                   w32::MAKEINTRESOURCEA(static_cast<qk::WORD>(vgr::kIconResourceType)), size);
}

vgr::TIcon GetInitializedResIcon(w32::HINSTANCE module, qk::DWORD id) {
  // Looks the resource up first, so a missing icon gives null and InitIcon is not called for it.
  if (GetAdrResIcon(module, id) == nullptr) return nullptr;
  return vgr::InitIcon(vgr::ResIconNum(module, id));
}

}  // namespace glview
