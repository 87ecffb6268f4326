// The model viewer library, vi_objmodel: its module handle, the class
// keyword, the class-flags word and the library's run-once initialiser.
// The class table, the library record and the palette dispatcher are in
// library.cpp; the exports are the frame's (vi_frame/frame.h). The model
// instrument is vi_mod/model.h, its palette vi_mod/palette.h.
//
// Threads: the thread that loads the library and the GUI thread. Errors:
// none.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"
#include "w32/module.h"

namespace vi_objmodel {

// The library's module handle, kept when it loads; its icons and the
// built-in empty model are loaded from it.
extern w32::HMODULE HThisDLLInstance;

extern const char (&kwGL_MODEL)[9];

// The class-flags word of gl_model.
inline constexpr qk::DWORD kFlagsModel = 0x1021010;

// Run once (vi_frame::FirstRun): the palette, instrument and core
// modules, the vocabulary, then the model module.
void Init_();

} // namespace vi_objmodel
