// The basic 3D instruments library, vi_solid: its module handle, the class
// keywords, the order of its class table and the library's run-once
// initialiser. The class table itself, the library record and the palette
// dispatcher of the seventh export are in library.cpp; the exports are the
// frame's (vi_frame/frame.h).
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"
#include "w32/module.h"

namespace vi_solid {

// The library's module handle, kept when it loads; its resources (icons,
// "JPEGBinary" pictures) are loaded from it.
extern w32::HMODULE HThisDLLInstance;

// The class keywords, in the order of the class table.
extern const char (&kwGL_POINTER)[11];
extern const char (&kwGL_SEGMENT_DISPLAY)[19];
extern const char (&kwGL_TEXT_DISPLAY)[16];
extern const char (&kwGL_LED)[7];
extern const char (&kwGL_KNOB)[8];
extern const char (&kwGL_BUTTON)[10];
extern const char (&kwGL_GRAPH)[9];
extern const char (&kwGL_CHART)[9];
extern const char (&kwGL_STRING_DISPLAY)[18];
extern const char (&kwGL_TEXT_LABEL)[14];
extern const char (&kwGL_POSTER)[10];

// The class table's indexes (GetInstrumentName's enumeration order).
enum : qk::DWORD {
  ciGLPointer,
  ciGLSegmentDisplay,
  ciGLTextDisplay,
  ciGLLED,
  ciGLKnob,
  ciGLButton,
  ciGLGraph,
  ciGLChart,
  ciGLStringDisplay,
  ciGLTextLabel,
  ciGLPoster,
};
inline constexpr qk::DWORD kClassCount = 11;

// The class-flags words of the contract (bit 17 in each).
inline constexpr qk::DWORD kFlagsValueDisplay = 0x20101;
inline constexpr qk::DWORD kFlagsLED = 0x20201;
inline constexpr qk::DWORD kFlagsStringDisplay = 0x20401;
inline constexpr qk::DWORD kFlagsKnob = 0x20102;
inline constexpr qk::DWORD kFlagsButton = 0x20202;
inline constexpr qk::DWORD kFlagsSceneObject = 0x20810;
inline constexpr qk::DWORD kFlagsLibraryBit = 0x20000;

// Run once (vi_frame::FirstRun): the palette, instrument and core modules,
// the vocabulary, then the instrument modules in their order.
void Init_();

// The start of an instrument module of the library: the modules the
// pointer's start lists (the palette, the framework's, the description, the
// 3D views and pictures, the core's, the 3D support, this library and its
// vocabulary, the debug output), which every instrument module but the
// poster shares.
void StartInstrumentModule();

} // namespace vi_solid
