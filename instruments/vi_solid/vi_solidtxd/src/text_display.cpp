// gl_text_display (vi_solidtxd/text_display.h): defaults, the section and
// description, the value's text and the lettering in its zone's material.
#include "vi_solidtxd/text_display.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3dm/light.h"
#include "qk_err/messages.h"
#include "qk_tool/sourcetext.h"
#include "qk_vinst/description.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidtxd {

namespace {

// Shows a number as extruded 3D text whose material depends on where the value lies between two
// limits. StoreShown receives a value, formats it with FormatValue and keeps the text pending
// until HandOver or UpdatePaintData makes it the displayed one. GLRender then takes the text and
// the material chosen by ZoneMaterial and draws with the shared lettering functions. The value and
// both texts are guarded by TInstrumentLock, and the glyph lists have to be built before the text
// can appear.
constexpr float kTextSpace[3] = {60, 10, 10};
constexpr DWORD kTextBlinkBackground = 0xFFFFFF;

int gInitRuns = 0;

bool ValidMask(const char* mask) {
  // One of the two characters is enough: "##.#" passes, "0.00" is refused, and so is an empty
  // string.
  return std::strpbrk(mask, "#@") != nullptr;
}

} // namespace

void FormatValue(double value, DWORD places, const char* mask,
                 char (&text)[vi_solidstd::kTextHigh + 1]) {
  // A mask takes precedence, and places has no effect then. An empty mask means that none was
  // given.
  if (mask[0] != 0) {
    qk_tool::RealToMaskString(vi_solidstd::kTextHigh, text, DWORD(std::strlen(mask)), mask, value);
    return;
  }
  bool ok = false;
  // The limit is applied while places is still unsigned, so a huge number becomes 17 and cannot
  // turn negative in the conversion to INT. 2 stays 2, 20 becomes 17.
  rtbase::FixLngRealToStr(INT(places > 17 ? 17 : places), value, vi_solidstd::kTextHigh, text, ok);
}

qk_vinst::CInstrument* MakeGLTextDisplay() {
  // A failed allocation gives null here, not an exception.
  return new (std::nothrow) CGLTextDisplay;
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLTextDisplay::CGLTextDisplay() : CRangedDisplay(vi_solidptr::SetDecPlacesNumber) {
  vi_3dcommon::SetClassDefaults(*this, vi_solidptr::kRangedSystemMethods,
                                glview::TVertex{kTextSpace[0], kTextSpace[1], kTextSpace[2]},
                                kDefaultWidth, kDefaultHeight);
  Section.Backgrounds.DefaultBlink = kTextBlinkBackground;
  ResetDefaults();
}

void CGLTextDisplay::ResetDefaults() {
  ResetRange();
  vi_solidstd::ResetLettering(Lettering);
  // The mask has to be emptied before the text for 0 is formatted below, or the zero would go
  // through the mask of the previous section.
  Mask[0] = 0;
  MaskConst = qk_vinst::kLiteralConst;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    FormatValue(0, DecPlaces, Mask, DisplayedText);
    // Both buffers get the same text, so an UpdatePaintData before the first value changes nothing
    // on display.
    std::memcpy(PendingText, DisplayedText, sizeof DisplayedText);
  }
  const std::initializer_list<int> bits = {6};
  vi_3dcommon::SetMaterialDefaults(ValueMaterial, "value", {0, 0.2f, 0, 1},
                                   {0.15f, 0.9f, 0.15f, 1}, {0.8f, 0.9f, 0.9f, 1}, 65, bits);
  // The limits' materials keep the shininess they have.
  vi_3dcommon::SetMaterialDefaults(LowMaterial, "low_limit", {0, 0.1f, 0.2f, 1},
                                   {0.15f, 0.15f, 0.9f, 1}, {0.8f, 0.8f, 0.9f, 1},
                                   LowMaterial.Shininess, bits);
  vi_3dcommon::SetMaterialDefaults(HighMaterial, "high_limit", {0.2f, 0, 0, 1},
                                   {0.9f, 0.15f, 0.15f, 1}, {0.9f, 0.8f, 0.8f, 1},
                                   HighMaterial.Shininess, bits);
}

void CGLTextDisplay::Done() {
  // Leaving the scene comes first, so that the font and the three materials are not reset while
  // the instrument is still part of it.
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  for (glview::CMaterial* m : {&ValueMaterial, &LowMaterial, &HighMaterial})
    m->DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

// --- The section ------------------------------------------------------------------------------

bool CGLTextDisplay::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // The reset makes words missing from the new section fall back to their defaults instead of
  // keeping what an earlier reading left.
  ResetDefaults();
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  const bool read = ReadRangedSection(high, err, rect, false, [&](const char* word, bool& known) {
    // The mask is handled here and other words offered to the lambda go on to the lettering, which
    // sets known itself.
    if (std::strcmp(word, vi_solid_::kwMASK) == 0) {
      known = true;
      if (!(ReadEqu(high, err) && ReadString(high, err, true, kMaskHigh, Mask, MaskConst) &&
            ReadSemicolon(high, err)))
        return false;
      // The check comes after the semicolon has been read. Mask has been filled by then, but a
      // refusal ends the reading and the next ReadSelf empties it.
      if (!ValidMask(Mask))
        return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Incorrect_mask_format),
                                qk_err_::_Incorrect_mask_format);
      return true;
    }
    return vi_solidstd::ReadLetteringEntry(*this, high, err, word, Lettering, known);
  });
  if (!read) return false;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The text is formatted once the whole section has been read, because the mask and the decimal
    // places can stand anywhere in it. Formatting inside the entry would miss the words that
    // follow.
    FormatValue(DisplayedValue, DecPlaces, Mask, DisplayedText);
    std::memcpy(PendingText, DisplayedText, sizeof DisplayedText);
  }
  // Position and events are set after a successful reading; a failed one returns above with the
  // rectangle unapplied.
  SetRectAndBindEvents(rect);
  return true;
}

void CGLTextDisplay::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, false, [&] {
    using namespace vi_solid_;
    using vi_frame::TextHigh;
    // The range entries are described first, then the lettering, then the mask.
    DescribeRangeEntries(e);
    vi_solidstd::DescribeLettering(*this, e, Lettering);
    // ReadSelf refuses an empty mask, so a first character of 0 reliably means that the section
    // had none.
    DescribeKeywordEquString(e, TextHigh(kwMASK), kwMASK, TextHigh(kwMASKc), kwMASKc,
                             Mask[0] != 0, kMaskHigh, Mask, MaskConst);
  });
}

// --- The value --------------------------------------------------------------------------------

void CGLTextDisplay::StoreShown(double v) {
  char text[vi_solidstd::kTextHigh + 1] = "";
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The value and its pending text are written under one lock and so always belong together. The
    // zone is not stored; ZoneMaterial works it out from DisplayedValue at drawing time.
    DisplayedValue = v;
    FormatValue(v, DecPlaces, Mask, text);
    std::memcpy(PendingText, text, sizeof text);
  }
  // HandOver is called after the lock has been released and gets a function that copies the local
  // text, not PendingText, which another call could have changed meanwhile.
  vi_3dcommon::HandOver(*this, !vi_3dcommon::DrawnInPasses(PGroupNode),
                        [&] { std::memcpy(DisplayedText, text, sizeof text); });
}

void CGLTextDisplay::UpdatePaintData(bool invalidate, bool locked) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The whole buffer is copied, including what follows the terminating zero.
    std::memcpy(DisplayedText, PendingText, sizeof PendingText);
  }
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

// --- The scene --------------------------------------------------------------------------------

glview::CMaterial* CGLTextDisplay::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&ValueMaterial, &LowMaterial, &HighMaterial});
}

qk_3dm::CMaterialInfo* CGLTextDisplay::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&ValueMaterial, &LowMaterial, &HighMaterial});
}

glview::CMaterial* CGLTextDisplay::ZoneMaterial() {
  // With limits 20 and 80, the value 20 is low, 50 lies between and 80 is high. The low limit is
  // tested first and wins if the limits overlap, and the negated comparison also sends NaN to the
  // low material.
  if (!(DisplayedValue > LowLimit)) return &LowMaterial;
  if (DisplayedValue >= HighLimit) return &HighMaterial;
  return &ValueMaterial;
}

void CGLTextDisplay::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&ValueMaterial);
    // One glyph set serves all three zones, and the value can change zone without the lists being
    // rebuilt. An image in a single material is therefore enough to make the glyphs with texturing
    // on.
    bool textured = false;
    for (glview::CMaterial* m : {&ValueMaterial, &LowMaterial, &HighMaterial}) {
      // The texture manager is set before InitGLTexture, which runs just for materials with an
      // image.
      m->SetTextureManager(GetPTextureManager());
      if (m->IsImage()) {
        m->InitGLTexture(info->Options);
        PGroupNode->SetTexturingEnablesBit(0);
        textured = true;
      }
    }
    vi_solidstd::BuildGlyphLists(*this, Lettering, textured);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLTextDisplay::GLFreeRCResources(glview::CRenderInfo* info) {
  // All three materials are released whatever zone the value is in, since each of them may have
  // got a texture.
  for (glview::CMaterial* m : {&ValueMaterial, &LowMaterial, &HighMaterial})
    m->DoneGLTexture(info->Options);
  vi_solidstd::FreeGlyphLists(*this, Lettering);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLTextDisplay::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  glview::CMaterial* m = nullptr;
  char text[vi_solidstd::kTextHigh + 1] = "";
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // Zone and text are taken under one lock. The pointer leads to a member of this instrument, so
    // it stays valid after the lock is released.
    m = ZoneMaterial();
    std::memcpy(text, DisplayedText, sizeof text);
  }
  // The pass depends on the zone's material, so the display can move to another pass when the
  // value crosses a limit, for example from the solid one to the transparent one if just
  // "high_limit" is transparent.
  const bool inPass = ((options & glview::roSolid) && m->RenderAsSolid()) ||
                      ((options & glview::roAlphaTested) && m->RenderAsAlphaTransparent()) ||
                      ((options & glview::roTransparent) && m->RenderAsTransparent());
  if (!inPass) return;
  vi_solidstd::BeginLettering(options, *m, group);
  const float w = vi_solidstd::TextWidth(Lettering, text);
  const float h = vi_solidstd::TextHeight(Lettering, text);
  const float s = 1.25f * Space.y / h;
  glPushMatrix();
  // The width is passed already scaled, because LineStart compares it with Space.x, the half width
  // of the display. Moving down by half the scaled height centres the line vertically.
  glTranslatef(vi_solidstd::LineStart(Lettering.Justify, Space.x, s * w), -s * h / 2, 0);
  // Thickness acts on z alone, so it changes the depth of the glyphs but not their size on the
  // face.
  glScalef(s, s, s * float(Lettering.Thickness) / (4 * Space.z));
  vi_solidstd::CallGlyphs(Lettering, text);
  glPopMatrix();
  vi_solidstd::EndLettering();
}

} // namespace vi_solidtxd
