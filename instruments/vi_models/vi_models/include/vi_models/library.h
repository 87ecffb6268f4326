// The 3D model instruments library, vi_models: its module handle, the class
// keywords, the order of its class table and the library's run-once
// initialiser. The class table itself, the library record and the palette
// dispatcher of the seventh export are in library.cpp; the exports are the
// frame's (vi_frame/frame.h). The pipe-fitting geometry that the piping
// classes share is in vi_models/fittings.h.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"
#include "w32/module.h"

namespace vi_models {

// The library's module handle, kept when it loads; its resources (icons,
// "OBJBINARY" models, "JPEGBINARY" pictures) are loaded from it.
extern w32::HMODULE HThisDLLInstance;

// The class keywords, in the order of the class table.
extern const char (&kwGL_VENTILATOR)[14];
extern const char (&kwGL_MIXER)[9];
extern const char (&kwGL_PUMP)[8];
extern const char (&kwGL_GAUGE)[9];
extern const char (&kwGL_SHAPE)[9];
extern const char (&kwGL_TANK)[8];
extern const char (&kwGL_BEND)[8];
extern const char (&kwGL_FLANGE)[10];
extern const char (&kwGL_PIPE)[8];
extern const char (&kwGL_VERTICAL_PIPE)[17];
extern const char (&kwGL_ELBOW)[9];
extern const char (&kwGL_VALVE)[9];
extern const char (&kwGL_TREE)[8];

// The class table's indexes (GetInstrumentName's enumeration order).
enum : qk::DWORD {
  ciGLVentilator,
  ciGLMixer,
  ciGLPump,
  ciGLGauge,
  ciGLShape,
  ciGLTank,
  ciGLBend,
  ciGLFlange,
  ciGLPipe,
  ciGLVerticalPipe,
  ciGLElbow,
  ciGLValve,
  ciGLTree,
};
inline constexpr qk::DWORD kClassCount = 13;

// The kinds of the library models (one class told apart by its kind).
enum : qk::DWORD {
  lmVentilator = 1,
  lmMixer = 2,
  lmPump = 3,
  lmGauge = 4,
  lmTree = 5,
};

// The class-flags words of the contract (bit 17 in each): the classes whose
// boolean value runs an animation or a flow, the value gauges (gauge and
// tank), and the static scene objects.
inline constexpr qk::DWORD kFlagsAnimated = 0x21010;
inline constexpr qk::DWORD kFlagsGauge = 0x20101;
inline constexpr qk::DWORD kFlagsStatic = 0x20810;

// Run once (vi_frame::FirstRun): the scene library, the palette,
// instrument and core modules, the vocabulary, then the instrument modules
// in their order and last the debug console.
void Init_();

// The orders in which the class modules start the modules they use: the
// tank's and the shape's (with the window module, the core before the
// procedures, the vocabulary before the library) and the bend's, the
// pipe's and the elbow's.
enum class EModuleOrder { Vessel, Tube };
// A class module's start: the instrument base, the framework's, the
// description, the palette, the 3D views and pictures, the core's, the 3D
// support, this library and its vocabulary, the debug output.
void StartClassModule(EModuleOrder order);

} // namespace vi_models
