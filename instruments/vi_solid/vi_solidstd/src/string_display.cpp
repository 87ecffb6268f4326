// gl_string_display (vi_solidstd/string_display.h): the section, the
// inspector's entries, the events, the text update and the scene.
#include "vi_solidstd/string_display.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3dm/light.h"
#include "qk_expr/convert.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidstd {

// Shows a string value as extruded 3D text, from the section entries through activation to the
// drawing. Action evaluates the value expression and passes the result to SetOutput, which runs
// the events, writes the output element and leaves a changed text in PendingText. HandOver or
// UpdatePaintData brings that text into DisplayedText, which GLRender copies and draws with the
// glyph lists made in GLBuildRCResources. Both text buffers are shared between threads, so they
// are touched under TInstrumentLock.
QK_RECORD(PlaceholderText, "String Display");

namespace {

constexpr DWORD kStringSystemMethods = 0x2BA5;
constexpr float kStringSpace[3] = {60, 10, 10};
constexpr DWORD kDefaultBlinkBackground = 0xFFFFFF;

// The order must follow evOnStringOutput and evOnStringOutputChanged, because EventIds is bound
// from this array and then indexed with those constants. The parameter array below runs in
// parallel.
const char* const kStringEvents[kStringEventCount] = {vi_solid_::procOnStringOutput,
                                                      vi_solid_::procOnStringOutputChanged};
const char* const kStringEventParameters[kStringEventCount] = {
    vi_solid_::procdOnStringOutput, vi_solid_::procdOnStringOutputChanged};

int gInitRuns = 0;

} // namespace

qk_vinst::CInstrument* MakeGLStringDisplay() {
  // With nothrow a failed allocation gives null instead of an exception, so the caller has to test
  // the result.
  return new (std::nothrow) CGLStringDisplay;
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLStringDisplay::CGLStringDisplay() {
  vi_3dcommon::SetClassDefaults(*this, kStringSystemMethods,
                                glview::TVertex{kStringSpace[0], kStringSpace[1], kStringSpace[2]},
                                kDefaultWidth, kDefaultHeight);
  Section.Backgrounds.DefaultBlink = kDefaultBlinkBackground;
  // The members are freshly initialized here, so ResetDefaults finds no owned font to release.
  ResetDefaults();
}

void CGLStringDisplay::ResetDefaults() {
  vi_3dcommon::Reset(*this, Section);
  // This releases a font read by an earlier section, so the method serves as clean-up in Done as
  // well as the start of a new reading.
  ResetLettering(Lettering);
  for (INT& id : EventIds)
    id = vi_3dcommon::kNoEvent;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // Both buffers are emptied together; an old PendingText would come back at the next
    // UpdatePaintData.
    DisplayedText[0] = PendingText[0] = 0;
  }
  vi_solidstd::ResetSurfaceMaterial(Material);
}

void CGLStringDisplay::Done() {
  // The instrument leaves the scene before its font, texts and material are reset, and the base
  // class finishes last.
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  Material.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLStringDisplay::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  return vi_solidstd::LetteringMinMaxSize(minimum, maximum);
}

bool CGLStringDisplay::NeedsTiming() {
  // Either expression is evaluated in Action, so having one of them is enough to ask for timing.
  return qk_3d::C3DInstrument::NeedsTiming() || Section.ValueExpr != nullptr ||
         Section.BlinkExpr != nullptr;
}

// --- The section ------------------------------------------------------------------------------

bool CGLStringDisplay::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Resetting before the entries are read means a repeated reading does not inherit words that the
  // new section leaves out.
  ResetDefaults();
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  // The lambda offers section words to the lettering, which reports through known whether the word
  // was its own. The rectangle starts at 120 by 20 and is applied after a successful reading;
  // after a failure the events also stay at kNoEvent.
  if (!vi_3dcommon::ReadValueSection(*this, high, err, Section, qk_def::vtString, rect, false,
                                     [&](const char* word, bool& known) {
                                       return ReadLetteringEntry(*this, high, err, word, Lettering,
                                                                 known);
                                     }))
    return false;
  SetRectAndBindEvents(rect);
  return true;
}

void CGLStringDisplay::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  vi_3dcommon::TInstrumentLock lock(*this);
  // A text that has already been set is kept; the placeholder goes in just where DisplayedText is
  // empty and sfReady is not set.
  if (DisplayedText[0] == 0 && !(StateFlags & qk_vinst::sfReady))
    rtbase::StrAssign(kTextHigh, DisplayedText, qk_err::High(PlaceholderText), PlaceholderText);
}

void CGLStringDisplay::SetRectAndBindEvents(const view::TRect& rect) {
  NewRect(rect);
  vi_3dcommon::BindEvents(*this, kStringEvents, EventIds, kStringEventCount);
}

void CGLStringDisplay::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  // The base class describes its own part and the parts after kFirst3DPart, while
  // DescribeValueSection is called for whatever part was asked and gets the part number to decide
  // by.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  vi_3dcommon::DescribeValueSection(*this, e, part, Section, false,
                                    [&] { DescribeLettering(*this, e, Lettering); });
}

void CGLStringDisplay::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeEvents(e, flags, kStringEvents, kStringEventParameters, EventIds,
                              kStringEventCount);
}

// --- Values and colours -----------------------------------------------------------------------

void CGLStringDisplay::InstrumentSetValue(const qk_def::TValue& value, bool setOutput,
                                          bool callReceivers, bool callEvents) {
  // SetOutput takes a reference it could change and passes it on to event procedures, so it works
  // on a copy and the caller's value stays as it was.
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  // The fourth flag fires the events, as for every class of the library.
  SetOutput(copy, setOutput, callReceivers, callEvents);
  qk_def::DoneValue(&copy);
}

void CGLStringDisplay::InstrumentGetValue(qk_def::TValue* out) {
  if (out == nullptr) return;
  vi_3dcommon::TInstrumentLock lock(*this);
  // The answer is the text on display, not the pending one, so a text that has not been handed
  // over yet is not visible here.
  qk_def::SetValueString(out, DWORD(std::strlen(DisplayedText)), DisplayedText);
}

void CGLStringDisplay::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                          DWORD color) {
  vi_3dcommon::SetColor(*this, Section.Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLStringDisplay::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Section.Backgrounds, nameHigh, colorName, blink);
}

void CGLStringDisplay::Blink(bool on) {
  vi_3dcommon::Blink(*this, Section.Backgrounds, on);
}

void CGLStringDisplay::Action(DWORD reasons) {
  qk_vinst::CInstrument::Action(reasons);
  if (Section.ValueExpr != nullptr) {
    qk_def::TValue v{};
    EvaluateExpression(Section.ValueExpr, qk_def::vtString, v);
    // A result that is no string ends this activation, silently.
    const bool text = v.Type == qk_def::vtString;
    // The type is noted before DoneValue, after which v must not be relied on. Leaving early for a
    // result of another type also skips the blink expression below.
    if (text) SetOutput(v, true, true, true);
    qk_def::DoneValue(&v);
    if (!text) return;
  }
  vi_3dcommon::EvaluateBlink(*this, Section.BlinkExpr, Section.BlinkRate);
}

void CGLStringDisplay::SetOutput(qk_def::TValue& value, bool writeElement, bool, bool callEvents) {
  if (value.Type != qk_def::vtString) return;
  if (callEvents) {
    // The events run before the new text is stored, so a procedure that asks for the instrument's
    // value still gets the old one. Going from "A" to "AB" fires both events; a second "AB" fires
    // the first one alone.
    vi_3dcommon::CallEvent(*this, EventIds[evOnStringOutput], value);
    bool differs = false;
    {
      // The lock covers just the comparison and is gone before the next CallEvent, because event
      // procedures run without it.
      vi_3dcommon::TInstrumentLock lock(*this);
      differs = qk_expr::CompareValueString(value, DWORD(std::strlen(DisplayedText)),
                                            DisplayedText) != 0;
    }
    if (differs) vi_3dcommon::CallEvent(*this, EventIds[evOnStringOutputChanged], value);
  }
  // The element is written at each such call, even when the text has not changed, and it receives
  // the value itself rather than the copy cut to 255 characters below.
  if (writeElement) SetDataElement(Section.OutputElement, Section.IndexExpr, value);
  // The buffer starts zeroed because the whole array, not just the string, is copied from here on.
  char text[kTextHigh + 1] = "";
  qk_def::GetValueString(value, kTextHigh, text);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // An unchanged text stops here and causes neither a hand-over nor a redraw.
    if (std::strcmp(text, DisplayedText) == 0) return;
    std::memcpy(PendingText, text, sizeof text);
  }
  vi_3dcommon::HandOver(*this, !vi_3dcommon::DrawnInPasses(PGroupNode),
                        [&] { std::memcpy(DisplayedText, text, sizeof text); });
  InvalidateView();
}

void CGLStringDisplay::UpdatePaintData(bool invalidate, bool locked) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // The lock ends with this block, before the base class does its own part of the update.
    std::memcpy(DisplayedText, PendingText, sizeof PendingText);
  }
  qk_3d::C3DInstrument::UpdatePaintData(invalidate, locked);
}

// --- The scene --------------------------------------------------------------------------------

glview::CMaterial* CGLStringDisplay::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&Material});
}

qk_3dm::CMaterialInfo* CGLStringDisplay::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&Material});
}

void CGLStringDisplay::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The resources are made for the instrument's own node alone; the base class below still gets
  // every group.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&Material);
    Material.SetTextureManager(GetPTextureManager());
    if (Material.IsImage()) {
      Material.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
    // The lists come after the material, because whether it has an image decides if the glyphs are
    // made with texturing on.
    BuildGlyphLists(*this, Lettering, Material.IsImage() != 0);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLStringDisplay::GLFreeRCResources(glview::CRenderInfo* info) {
  Material.DoneGLTexture(info->Options);
  // Here no group is tested; FreeGlyphLists copes with a lettering that never got its lists.
  FreeGlyphLists(*this, Lettering);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLStringDisplay::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  // The material decides the pass. In a pass that does not suit it the method returns before any
  // GL state is changed.
  const bool inPass = ((options & glview::roSolid) && Material.RenderAsSolid()) ||
                      ((options & glview::roTransparent) && Material.RenderAsAlphaTransparent());
  if (!inPass) return;
  BeginLettering(options, Material, group);
  char text[kTextHigh + 1] = "";
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // Measuring and drawing use this copy, so the text cannot change between them and the lock is
    // not held during the GL calls.
    std::memcpy(text, DisplayedText, sizeof text);
  }
  const float w = TextWidth(Lettering, text), h = TextHeight(Lettering, text);
  // The line becomes 1.25 times Space.y high: with Space.y 10 and h 0.8, s is 15.625 and the
  // height 12.5. TextHeight never returns 0, so an empty text does not divide by zero.
  const float s = Space.y / h * 1.25f;
  glPushMatrix();
  // The translation is issued before the scaling and so acts in the units of Space, which is why
  // width and height are multiplied by s here. Half the height downwards centres the line on y 0.
  glTranslatef(LineStart(Lettering.Justify, Space.x, s * w), -(h / 2) * s, 0);
  // The glyphs are 10 units deep before scaling. With Space.z 10 and thickness 1 the z factor is s
  // / 40, which leaves a depth of s / 4; thickness 2 doubles it and 0 makes the text flat.
  glScalef(s, s, s / (4 * Space.z) * float(Lettering.Thickness));
  CallGlyphs(Lettering, text);
  glPopMatrix();
  EndLettering();
}

} // namespace vi_solidstd
