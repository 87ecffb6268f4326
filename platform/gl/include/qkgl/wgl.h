// OpenGL rendering contexts under Win32's names, over Mesa through EGL.
//
// Pixel formats are the EGL configurations of the display that have 8 bits
// of red, green and blue and draw into pixel buffers, numbered from 1 in
// EGL's order. EGL has no accumulation buffer: every format has 0
// accumulation bits. The context is of the compatibility profile
// (immediate mode, display lists and the selection buffer work); the
// display is surfaceless (no window system is needed).
//
// Memory contexts: a memory context takes one format (SetPixelFormat); a
// rendering context made on it (wglCreateContext) draws into a pixel
// buffer of the size of the bitmap selected into it, and its pixels are
// copied into the bitmap (rows top first, as the bitmap holds them) and
// into the bits of a DIB section (rows bottom first) when the context
// stops being current on it, when SwapBuffers is called, and when a blit
// or GetDIBits reads that bitmap on the thread where the context is
// current.
//
// Window contexts (vgdi's GetDC of a view's window): the format belongs
// to the window, so every context taken of it has the format set on one;
// a rendering context draws into a pixel buffer of the view's size, and
// only SwapBuffers shows the frame: it becomes the view's part of the
// window's picture (painted at once on the GUI thread, when its loop next
// runs from another, under what lies in front of the view),
// and on a real display it is also put at once into a native child window
// over the view, from whichever thread swaps; that window shows only the
// parts of the view that nothing covers and takes no input.
//
// Handles: a rendering context is a value of w32's handle table, never a
// pointer; a closed or made-up value is refused with ERROR_INVALID_HANDLE.
//
// Threads: every call is thread-safe. A context is current on at most one
// thread; making it current on another thread fails with ERROR_BUSY. The
// calls that need a current context (wglGetProcAddress, SwapBuffers of the
// context's own device) use the calling thread's.
//
// Errors: a failed call gives FALSE or null and sets GetLastError.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgdi.h"
#include "w32/handle.h"

namespace w32 {

struct HGLRC__;
using HGLRC = HGLRC__*;

inline constexpr qk::DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// Pixel format flags beside vgdi's.
inline constexpr qk::DWORD PFD_DOUBLEBUFFER = 0x1;
inline constexpr qk::DWORD PFD_SUPPORT_OPENGL = 0x20;
// Layer type of the main plane.
inline constexpr std::uint8_t PFD_MAIN_PLANE = 0;

// vgdi's DescribePixelFormat describes the display's one GDI format; the
// OpenGL formats are described here.
// The number of pixel formats of the display (0 when Mesa cannot open it).
int GLPixelFormatCount();
// Fills the descriptor of format (1 .. GLPixelFormatCount()); FALSE with
// ERROR_INVALID_PARAMETER for another number.
qk::BOOL GLPixelFormatDescriptor(int format, PIXELFORMATDESCRIPTOR* descriptor);

// The format closest to the request: 8-bit colour, alpha when asked, and at
// least the asked depth and stencil bits with the least to spare; when no
// format has that many, the one with the most. 0 for a bad context or a
// null descriptor.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Gives the context its format, once: a second call with another format
// fails (ERROR_INVALID_PARAMETER), as a window keeps its first format.
qk::BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// The format set on the context, 0 when none is.
int GetPixelFormat(HDC dc);

// A rendering context for the format of dc; null when dc has none
// (ERROR_INVALID_PIXEL_FORMAT) or is neither a memory context nor a window
// context (ERROR_INVALID_HANDLE).
HGLRC wglCreateContext(HDC dc);
// Deletes a context; FALSE for a bad handle or one current on another thread
// (ERROR_BUSY). A context current on the calling thread is released first.
qk::BOOL wglDeleteContext(HGLRC rc);
// Makes rc current on the calling thread drawing into dc, or releases the
// thread's context when rc is null. FALSE with ERROR_BUSY when rc is
// current on another thread, ERROR_INVALID_HANDLE for a bad handle.
qk::BOOL wglMakeCurrent(HDC dc, HGLRC rc);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Lets second share the display lists, textures and buffers of first: second
// is made again in first's share group. FALSE (ERROR_BUSY) once second has
// built any object or while it is current on another thread.
qk::BOOL wglShareLists(HGLRC first, HGLRC second);
// The entry point of the calling thread's current context; null without a
// current context, for a name Mesa does not know, and for an extension
// entry point (a name ending in a vendor suffix such as ARB, EXT or NV)
// when the context advertises no extension of that vendor.
void* wglGetProcAddress(const char* name);
// Ends the frame of the calling thread's context drawing on dc (or on
// another context of dc's window): the picture goes into dc's bitmap, or
// is shown in the window.
qk::BOOL SwapBuffers(HDC dc);

// A device bitmap whose pixels the caller also reaches through *bits: rows
// bottom first, padded to 4 bytes, 24 or 32 bits (BI_RGB). The bits are
// owned by the bitmap and live until it is deleted (vgdi's DeleteObject). A context drawing on
// a memory context that holds it fills both; what the owner writes into the
// bits reaches the bitmap before a blit or GetDIBits reads it. Null with
// ERROR_INVALID_PARAMETER for another header.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, qk::UINT usage, void** bits, HANDLE section,
                         qk::DWORD offset);

}  // namespace w32
