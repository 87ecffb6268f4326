// Lettering in display lists under Win32's names: wglUseFontOutlinesA
// makes one display list a glyph from the outlines of the font, flattened
// and, as polygons, filled through GLU's tessellator, optionally extruded;
// wglUseFontBitmapsA makes one a glyph drawn as a bitmap at the raster
// position, which it then moves by the glyph's advance.
//
// Pictures must not depend on what a machine has installed: every face
// name resolves to Liberation Sans (Debian's fonts-liberation2), opened by
// its file path. The font selected into the device context (vgdi's
// SelectObject) picks the face: bold from weight 600, italic when slanted;
// without one the regular face is used. Outlines are in em units (the em
// is 1), so the font's height does not matter; bitmaps have the font's
// height (a negative height is the em in pixels, a positive one the cell),
// at most kMaxBitmapPixels, and kGLBitmapFontPixels without a font.
//
// Glyph numbers are the code page 1250 bytes first .. first + count - 1,
// each mapped to its character.
//
// Threads: the calling thread's current context receives the lists.
// Errors: FALSE (ERROR_INVALID_PARAMETER) for a count that runs past byte
// 255, an unknown format, or without a current context; FALSE with
// ERROR_FILE_NOT_FOUND when the font file cannot be opened.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgdi.h"

namespace w32 {

inline constexpr int WGL_FONT_LINES = 0;
inline constexpr int WGL_FONT_POLYGONS = 1;

struct POINTFLOAT {
  float x, y;
};
// The 24-byte metrics of one glyph, in em units.
struct GLYPHMETRICSFLOAT {
  float gmfBlackBoxX;
  float gmfBlackBoxY;
  POINTFLOAT gmfptGlyphOrigin;  // upper left corner of the black box
  float gmfCellIncX;
  float gmfCellIncY;
};
static_assert(sizeof(GLYPHMETRICSFLOAT) == 24);

// The file every face name resolves to, regular or in a style.
const char* GLFontFile(bool bold = false, bool italic = false);
// The pixel height (em) of the bitmap glyphs of a context's default font,
// and the largest bitmap glyphs made.
inline constexpr int kGLBitmapFontPixels = 16;
inline constexpr int kMaxBitmapPixels = 500;

// Lists listBase + i draw glyph first + i as a one-bit bitmap (glBitmap)
// with its origin at the raster position, and move that by its advance.
qk::BOOL wglUseFontBitmapsA(HDC dc, qk::DWORD first, qk::DWORD count, qk::DWORD listBase);

// Lists listBase + i draw glyph first + i at the origin (front face at
// z = 0 facing +z, extruded to z = −extrusion) and then move the origin by
// the glyph's advance. deviation is the largest distance of a flattened
// curve from the true one (0: a tenth of a percent of the em).
qk::BOOL wglUseFontOutlinesA(HDC dc, qk::DWORD first, qk::DWORD count, qk::DWORD listBase, float deviation,
                             float extrusion, int format, GLYPHMETRICSFLOAT* metrics);

}  // namespace w32
