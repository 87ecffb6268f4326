// The particle effects library, vi_particles: its module handle, the order
// of its class table, the class-flags words and the library's run-once
// initialiser. The class table itself, the library record and the palette
// dispatcher are in library.cpp; the exports are the frame's
// (vi_frame/frame.h). The particle engine is vi_particles/engine.h, the
// frame the four effect classes share vi_particles/effect.h.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "w32/module.h"

namespace vi_particles {

// The library's module handle, kept when it loads; the particle textures
// ("BMPBINARY"), the palette pictures and the billboard's default picture
// ("JPEGBINARY") are loaded from it.
extern w32::HMODULE HThisDLLInstance;

// The class table's indexes (GetInstrumentName's enumeration order).
enum : qk::DWORD {
  ciGLSmoke,
  ciGLFire,
  ciGLSparkle,
  ciGLBlast,
  ciGLBillboard,
};
inline constexpr qk::DWORD kClassCount = 5;

// The class-flags words: the four animated effects and the billboard.
inline constexpr qk::DWORD kFlagsEffect = 0x21010;
inline constexpr qk::DWORD kFlagsBillboard = 0x20810;

// Run once (vi_frame::FirstRun): the palette, instrument, scene, particle
// and core modules, the vocabulary, then the five class modules and last
// the debug console.
void Init_();
// The start of a class module: the modules its class uses (the palette, the
// framework's, the instrument base, the description, the image DataView,
// the particle and scene libraries, the keyword and message tables, the
// procedures, the core, the tools, the 3D support, this library and its
// vocabulary, the debug output).
void StartClassModule();

} // namespace vi_particles
