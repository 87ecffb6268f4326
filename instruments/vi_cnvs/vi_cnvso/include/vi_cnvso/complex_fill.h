// Complex fills of the drawing objects: a gradient or bitmap fill painted
// through a mask of the object's shape, so that what lies outside the
// shape keeps the background; and the inverting mode in which the editor
// draws handles.
//
// Ownership: the painter makes and deletes its own memory context and
// bitmaps; the attribute record and the mask painter stay the caller's.
// Threads: the GUI thread (it paints into the framework's current
// device). Errors: without a current device, or when a bitmap cannot be
// made, nothing is painted.
#pragma once

#include <functional>

#include "qk/types.h"
#include "vi_cnvso/attributes.h"
#include "views/vscreen.h"

namespace vi_cnvso {

using qk::DWORD;

// Mode bits of PaintComplexFill.
inline constexpr DWORD kFillThroughMask = 1u << 0;
inline constexpr DWORD kFillNoSystemFill = 1u << 1;  // given to the fill painter

// Paints the record's fill into bounds (the object's bounds). With
// kFillThroughMask only inside the object's shape: paintMask paints the
// shape in the current context (white paper, ink and text on black), in
// the object's own coordinates, into a mask of the paint bounds; the fill
// is painted into a bitmap of the same size and copied to the device at
// the paint bounds through the mask.
void PaintComplexFill(CObjectCommon* attributes, const vcore::TRect& paintBounds, const vcore::TRect& bounds,
                      DWORD mode, const std::function<void()>& paintMask);

// On: the current context draws by exclusive-or in white with the full
// pattern and a pen of width 0; off: it paints again.
void SetInvertMode(bool on);

}  // namespace vi_cnvso
