// Small helpers around OpenGL: display lists run with the floating-point
// faults masked, OpenGL's error texts, one-line debug traces of vertices,
// triangles and colours (through dbgcon), items of semicolon-separated
// lists, and the icon resources of a module.
//
// Texts are bounded: each comes with its highest index (capacity minus one)
// before it; a full array needs no terminator.
//
// Threads: the OpenGL calls need a current context on the calling thread;
// the rest may be called from any thread. Nothing keeps state.
#pragma once

#include <cstdint>

#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "qk/types.h"
#include "views/vgr.h"
#include "w32/handle.h"

namespace glview {

// OpenGL's error codes that have their own text (others: "Unknown error").
inline constexpr std::uint32_t kGLNoError = 0;
inline constexpr std::uint32_t kGLInvalidEnum = 0x0500;
inline constexpr std::uint32_t kGLInvalidValue = 0x0501;
inline constexpr std::uint32_t kGLInvalidOperation = 0x0502;
inline constexpr std::uint32_t kGLStackOverflow = 0x0503;
inline constexpr std::uint32_t kGLStackUnderflow = 0x0504;
inline constexpr std::uint32_t kGLOutOfMemory = 0x0505;
// The text of an OpenGL error code.
const char* GLErrorText(std::uint32_t code);

// glCallList / glCallLists with every floating-point fault masked; the
// caller's masks are restored and the status flags cleared afterwards.
void GLCallList(std::uint32_t list);
void GLCallLists(std::int32_t count, std::uint32_t type, const void* lists);
// Allocates and frees one byte (a heap check).
void ChkMem();
// Reads one pending OpenGL error and copies its text; false for none.
qk::BOOLEAN IsGLError(qk::DWORD high, char* text);
// Reads one pending OpenGL error; unless ignore, its text goes to the
// debug output as one line.
void CheckGLError(qk::BOOLEAN ignore);

// Trace lines: the name, then each number with 2 decimals after a blank.
void WrVertex(qk::DWORD high, const char* name, TVertex v);
void WrIndexedVertex(qk::DWORD high, const char* name, std::int32_t index, qk::DWORD high2, const char* name2,
                     TVertex v);
// name, " v1 ", x1, " ", y1, " ", z1, " v2 ", ... " v3 ", ... z3.
void WrTriangle(qk::DWORD high, const char* name, TVertex v1, TVertex v2, TVertex v3);
void WrColorRGB(qk::DWORD high, const char* name, TRGB c);
void WrColorRGBA(qk::DWORD high, const char* name, TRGBA c);

// Items of a ";"-separated list (not trimmed; n separators make n + 1 items).
qk::DWORD GetSSLNumItems(qk::DWORD high, const char* text);
// Copies item index (from 0) into dst, at most dstHigh + 1 characters,
// terminated when there is room; empty past the last item.
void GetSSLItem(qk::DWORD high, const char* text, qk::DWORD dstHigh, char* dst, qk::DWORD index);

// The data of a module's icon resource (type vgr::kIconResourceType), null
// when it has none; and an icon made from it (null when absent).
const void* GetAdrResIcon(w32::HINSTANCE module, qk::DWORD id);
vgr::TIcon GetInitializedResIcon(w32::HINSTANCE module, qk::DWORD id);

}  // namespace glview
