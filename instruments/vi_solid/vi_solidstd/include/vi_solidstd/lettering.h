// Outline lettering of the 3D text instruments (the string display, the
// number display in an outline font, the static label): the font, the
// alignment and the depth of the lettering with their section entries and
// description, the 256 glyph lists of a font shared per rendering context
// through the display-list manager, and the measuring and drawing of a
// line of CP1250 text, each byte the number of its glyph's list.
//
// Ownership: the lettering owns the font it read from the section (given
// back by ResetLettering); the glyph lists and their metrics belong to the
// display-list manager, the lettering holds one reference. Threads: the
// entries on the GUI thread; the lists, measuring and drawing on the
// render thread with the rendering context current. Errors: the entries
// answer false with the core's message; a font that gives no outlines
// leaves its lists empty (nothing is drawn, nothing reported).
#pragma once

#include "glview/material.h"
#include "qk/types.h"
#include "qk_3d/instrument.h"
#include "qk_3d/managers.h"
#include "views/vgr.h"

namespace vi_solidstd {

using qk::DWORD;

enum : DWORD { kJustifyLeft, kJustifyRight, kJustifyCenter };
extern const char (&JustifyWords)[18]; // "left;right;center"
// The glyph lists of a font: one for each CP1250 byte.
inline constexpr DWORD kGlyphCount = 256;
// The longest text drawn (a string value is cut there).
inline constexpr DWORD kTextHigh = 255;
// What the section's font becomes (the height and quality of the
// description the glyphs are made from).
inline constexpr std::int32_t kLetteringFontHeight = 10;
inline constexpr std::uint8_t kLetteringFontQuality = 3;
// The outlines: exact curves, glyphs 10 em deep (the depth is scaled).
inline constexpr float kGlyphDeviation = 0;
inline constexpr float kGlyphExtrusion = 10;
// No line is narrower or lower than this (model units of the glyphs).
inline constexpr float kLeastExtent = 0.0001f;

struct TLettering {
  vgr::HFONT Font = nullptr;  // the section's, or glview's default font
  bool OwnFont = false;       // Font was read from the section
  vgr::TFontInfoEx Info{};
  DWORD Justify = kJustifyRight;
  double Thickness = 1;
  DWORD ThicknessConst = qk_vinst::kLiteralConst;
  // Render thread: the first glyph list and the metrics of the set.
  DWORD ListBase = 0;
  qk_3d::TGMF* Metrics = nullptr;
};

// The font back to glview's default (a font read is released), right
// alignment, thickness 1.
void ResetLettering(TLettering& l);
// "font", "justify" and "thickness" (known false for any other word): a
// justify word other than left, right, center is "Neznámé klíčové slovo",
// a non-identifier "Očekáván identifikátor"; a negative thickness reads
// as 0.
bool ReadLetteringEntry(qk_3d::C3DInstrument& i, DWORD high, char* err, const char* word,
                        TLettering& l, bool& known);
// The three entries' description, in that order.
void DescribeLettering(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e,
                       const TLettering& l);

// --- Render thread ------------------------------------------------------------------------------
// The set of the font's glyph lists for the instrument's context, built
// when new (with texturing on when textured: the glyphs carry texture
// coordinates then).
void BuildGlyphLists(qk_3d::C3DInstrument& i, TLettering& l, bool textured);
// Gives the set back.
void FreeGlyphLists(qk_3d::C3DInstrument& i, TLettering& l);
// The sum of the glyphs' advances of a text, and the greatest height of
// their black boxes (at least kLeastExtent both; 0 without lists).
float TextWidth(const TLettering& l, const char* text);
float TextHeight(const TLettering& l, const char* text);
// Calls the glyph lists of the text at the current matrix.
void CallGlyphs(const TLettering& l, const char* text);
// The x of a line's start for the alignment: W the half width, width the
// line's scaled width.
float LineStart(DWORD justify, float W, float width);
// The lettering's material "surface" back to the library's defaults
// (its data disposed, option bit 6 set).
void ResetSurfaceMaterial(glview::CMaterial& m);
// The view sizes a lettering instrument accepts.
bool LetteringMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum);
// The state of a lettering pass: the standard parameters, the material
// (unless the pass is colourless) with object-linear texture coordinates
// when it has an image, culling of back faces (front faces in the
// mirrored scene). EndLettering switches texturing off again.
void BeginLettering(DWORD options, glview::CMaterial& m, glview::CGroup* group);
void EndLettering();

} // namespace vi_solidstd
