// Outline lettering of the 3D text instruments (vi_solidstd/lettering.h).
#include "vi_solidstd/lettering.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "glview/glcalls.h"
#include "glview/glsettings.h"
#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "qk_vinst/description.h"
#include "qkgl/wgl.h"
#include "qkgl/wglfont.h"
#include "views/vgdi.h"
#include "vi_3dcommon/value.h"
#include "vi_frame/reading.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidstd {

// Reads the font, alignment and thickness of 3D text from a section and draws lines of it with one
// OpenGL display list per byte. ReadLetteringEntry changes a TLettering that ResetLettering has
// set to defaults; BuildGlyphLists later turns its font into lists and metrics, on which
// TextWidth, TextHeight and CallGlyphs work. A drawing caller puts CallGlyphs between
// BeginLettering and EndLettering and sets the matrix itself from the measures and LineStart.
QK_RECORD(JustifyWords, "left;right;center");

namespace {

// The glyph lists are keyed by the font's description (what the outlines
// are made from), not by its handle: fonts read by two sections with the
// same description share their lists, and a handle given back and made
// again for another font never finds the old font's glyphs.
DWORD LetteringFontId(const vgr::TFontInfoEx& info) {
  // The number is a place in a table that only grows, so it stays valid for the life of the
  // process: the first description gets 1, the second 2, and the first again 1. The mutex covers
  // search and insertion together, otherwise two threads could enter the same description twice.
  static std::mutex mu;
  static std::vector<vgr::TFontInfoEx> fonts;
  std::lock_guard<std::mutex> lock(mu);
  for (std::size_t k = 0; k < fonts.size(); ++k)
    if (std::memcmp(&fonts[k], &info, sizeof info) == 0) return DWORD(k + 1);
  fonts.push_back(info);
  return DWORD(fonts.size());
}

vgr::TFontInfoEx DescriptionOf(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  if (font != nullptr) vgr::GetFontInfoEx(font, info);
  return info;
}

} // namespace

void ResetLettering(TLettering& l) {
  // OwnFont guards the release, because the default font belongs to glview and is shared. In a new
  // TLettering the flag is false, so the first call releases nothing.
  if (l.OwnFont && l.Font != nullptr) vgr::ReleaseFont(l.Font);
  glview::CreateDefaultTTFont();
  l.Font = glview::DefaultTTFont;
  l.OwnFont = false;
  l.Info = DescriptionOf(l.Font);
  l.Justify = kJustifyRight;
  l.Thickness = 1;
  l.ThicknessConst = qk_vinst::kLiteralConst;
}

bool ReadLetteringEntry(qk_3d::C3DInstrument& i, DWORD high, char* err, const char* word,
                        TLettering& l, bool& known) {
  known = true;
  if (std::strcmp(word, vi_solid_::kwFONT) == 0) {
    vgr::TFontInfoEx info;
    void* read = nullptr;
    if (!i.ReadEquFont(high, err, info, read)) {
      if (read != nullptr) vgr::ReleaseFont(static_cast<vgr::HFONT>(read));
      return false;
    }
    // The handle read is given back on success too, since the lettering keeps a font made anew
    // from info.
    if (read != nullptr) vgr::ReleaseFont(static_cast<vgr::HFONT>(read));
    // The glyphs are made from the description at a fixed height and
    // quality, whatever the section asked.
    info.Height = kLetteringFontHeight;
    info.Quality = kLetteringFontQuality;
    // Without this release a second font entry in the section would leak the font of the first.
    if (l.OwnFont && l.Font != nullptr) vgr::ReleaseFont(l.Font);
    l.Font = vgr::GetFontEx(info);
    l.OwnFont = l.Font != nullptr;
    // Info, with the fixed height and quality in it, is the key of the glyph set, so sections
    // whose fonts differ just in those two share one set.
    l.Info = info;
    return true;
  }
  if (std::strcmp(word, vi_solid_::kwJUSTIFY) == 0)
    return vi_3dcommon::ReadEquChoice(i, high, err, {"left", "right", "center"}, l.Justify, false);
  if (std::strcmp(word, vi_solid_::kwTHICKNESS) == 0) {
    if (!(i.ReadEqu(high, err) && i.ReadReal(high, err, true, l.Thickness, l.ThicknessConst) &&
          i.ReadSemicolon(high, err)))
      return false;
    // The negated test catches NaN as well as negative numbers: -2 becomes 0, 0.5 stays.
    if (!(l.Thickness >= 0)) l.Thickness = 0;
    return true;
  }
  // True with known false means that nothing failed but the word is not a lettering word, so the
  // caller has to look at both.
  known = false;
  return true;
}

void DescribeLettering(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e,
                       const TLettering& l) {
  using namespace vi_solid_;
  using vi_frame::TextHigh;
  // The comparisons in this method repeat the defaults of ResetLettering; a default changed there
  // has to be changed here too.
  i.DescribeKeywordEquFont(e, TextHigh(kwFONT), kwFONT, TextHigh(kwFONTc), kwFONTc,
                           l.Font != glview::DefaultTTFont, l.Font, false, false);
  i.DescribeKeywordEquIdentifier(e, TextHigh(kwJUSTIFY), kwJUSTIFY, TextHigh(kwJUSTIFYc),
                                 kwJUSTIFYc, l.Justify != kJustifyRight, l.Justify,
                                 qk_err::High(JustifyWords), JustifyWords);
  i.DescribeKeywordEquReal(e, TextHigh(kwTHICKNESS), kwTHICKNESS, TextHigh(kwTHICKNESSc),
                           kwTHICKNESSc, l.Thickness != 1, l.Thickness, l.ThicknessConst);
}

void BuildGlyphLists(qk_3d::C3DInstrument& i, TLettering& l, bool textured) {
  // A lettering that already holds a set keeps it, so a repeated call takes no second reference.
  if (l.ListBase != 0 || qk_3d::PDisplayListManager == nullptr) return;
  bool created = false;
  DWORD count = 0;
  l.ListBase = qk_3d::PDisplayListManager->CreateSetOfFontDisplayLists(
      &i, LetteringFontId(l.Info), kGlyphCount, &created, &count, &l.Metrics);
  // When the manager hands out an existing set, created is false and the lists are not made again.
  if (!created || l.ListBase == 0) return;
  if (textured) glEnable(GL_TEXTURE_2D);
  const w32::HDC dc = w32::wglGetCurrentDC();
  // The outlines come from the font selected in the device context, so it is selected for the call
  // and the previous one put back after it.
  const vgr::HFONT previous = w32::SelectObject(dc, l.Font);
  // Every byte has its glyph, 0xFF too.
  w32::wglUseFontOutlinesA(dc, 0, kGlyphCount, l.ListBase, kGlyphDeviation, kGlyphExtrusion,
                           w32::WGL_FONT_POLYGONS,
                           reinterpret_cast<w32::GLYPHMETRICSFLOAT*>(l.Metrics));
  w32::SelectObject(dc, previous);
  if (textured) glDisable(GL_TEXTURE_2D);
}

void FreeGlyphLists(qk_3d::C3DInstrument& i, TLettering& l) {
  if (l.ListBase != 0 && qk_3d::PDisplayListManager != nullptr)
    qk_3d::PDisplayListManager->DeleteDisplayList(&i, &l.ListBase, true);
  // Both fields are cleared even without a manager, so CallGlyphs then draws nothing and
  // BuildGlyphLists can start anew.
  l.ListBase = 0;
  l.Metrics = nullptr;
}

float TextWidth(const TLettering& l, const char* text) {
  float w = 0;
  // The cast keeps bytes above 0x7F from becoming negative indices where char is signed: 0xE1 must
  // read entry 225, not -31.
  if (l.Metrics != nullptr)
    for (const char* c = text; *c != 0; ++c)
      w += l.Metrics[static_cast<unsigned char>(*c)].CellIncX;
  return std::max(w, kLeastExtent);
}

float TextHeight(const TLettering& l, const char* text) {
  float h = kLeastExtent;
  if (l.Metrics != nullptr)
    for (const char* c = text; *c != 0; ++c)
      h = std::max(h, l.Metrics[static_cast<unsigned char>(*c)].BlackBoxY);
  return h;
}

void CallGlyphs(const TLettering& l, const char* text) {
  if (l.ListBase == 0) return;
  // The list base is state of the context, so it is saved and restored around the call. With it
  // set, byte 65 calls list ListBase + 65.
  glPushAttrib(GL_LIST_BIT);
  glListBase(l.ListBase);
  glview::GLCallLists(std::int32_t(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

float LineStart(DWORD justify, float W, float width) {
  // The margin keeps a line half a percent of W off the edge. For W 60 and width 40 the start is
  // -59.7 on the left, 19.7 on the right and -20 centred.
  constexpr float kMargin = 0.995f;
  switch (justify) {
  case kJustifyLeft:
    return -kMargin * W;
  case kJustifyRight:
    return kMargin * W - width;
  default:
    return -width / 2;
  }
}

void ResetSurfaceMaterial(glview::CMaterial& m) {
  constexpr char kSurface[] = "surface";
  m.DisposeData(0);
  m.SetName(DWORD(sizeof kSurface - 1), kSurface);
  m.MaterialWord |= 1u << 6;
}

bool LetteringMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  constexpr qk::INT kLeast = 10, kMost = 0x7FFFFFFF;
  minimum = {kLeast, kLeast};
  maximum = {kMost, kMost};
  return true;
}

void BeginLettering(DWORD options, glview::CMaterial& m, glview::CGroup* group) {
  const bool coloured = !(options & glview::roGeometryOnly);
  if (coloured) {
    glview::GLSetStandardRenderingParameters(options);
    m.SetGLMaterial(options, 0, group->TexturingEnables);
    if (m.IsImage()) {
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
    }
  }
  glEnable(GL_CULL_FACE);
  // Mirroring reverses the winding of the polygons, so the faces turned to the viewer are then the
  // back faces by winding.
  glCullFace((options & glview::roMirroredScene) ? GL_FRONT : GL_BACK);
}

void EndLettering() {
  // Disabling what is already off does no harm, so this needs no knowledge of whether the material
  // had an image.
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_2D);
}

} // namespace vi_solidstd
