// The surface effects library, vi_solidkit: its module handle, the class
// keywords, the order of its class table, the class-flags word and the
// library's run-once initialiser. The class table itself, the library
// record and the palette dispatcher are in library.cpp; the exports are
// the frame's (vi_frame/frame.h). The frame the four surface classes share
// is vi_solidkit/surface.h.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"
#include "w32/module.h"

namespace vi_solidkit {

// The library's module handle, kept when it loads; its icons and its
// "JPEGBINARY" pictures are loaded from it.
extern w32::HMODULE HThisDLLInstance;

// The class keywords, in the order of the class table.
extern const char (&kwGL_FLUID_POSTER)[16];
extern const char (&kwGL_METABALL)[12];
extern const char (&kwGL_WATER)[9];
extern const char (&kwGL_FLAG)[8];

// The class table's indexes (GetInstrumentName's enumeration order).
enum : qk::DWORD {
  ciGLFluidPoster,
  ciGLMetaBall,
  ciGLWater,
  ciGLFlag,
};
inline constexpr qk::DWORD kClassCount = 4;

// The class-flags word of the four surfaces.
inline constexpr qk::DWORD kFlagsSurface = 0x20810;

// Run once (vi_frame::FirstRun): the palette, instrument and core
// modules, the vocabulary, then the class modules.
void Init_();
// What every class module starts first: the instrument base, the
// framework, the palette, the scene library, the image DataView, the 3D
// support and the debug output.
void StartClassModules();

} // namespace vi_solidkit
