// gl_poster (vi_solidpos/poster.h): construction and reset, the section,
// the inspector's entries and the methods, the colours and blinking, and
// the scene: the board's list, the mirror and shadow plane, the passes
// and the shadow source. X, Y are the half extents of the space (80 each
// by default), S the instrument's slice count.
#include "vi_solidpos/poster.h"

#include <GL/gl.h>

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "dv_pict/imageview.h"
#include "glview/glsettings.h"
#include "qk_3d_/icons.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"
#include "glshader/builtin.h"
#include "glshader/shader.h"
#include "glview/effects.h"
#include "glview/glcalls.h"
#include "glview/glcolor.h"
#include "glview/glmath.h"
#include "glview/glspecial.h"
#include "glview/glstate.h"
#include "glview/group.h"
#include "glview/primitives.h"
#include "glview/renderinfo.h"
#include "glview/shadowsources.h"
#include "qk_3d/managers.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_desc/procedures.h"
#include "qk_err/record.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_3dcommon/board.h"
#include "vi_3dcommon/palette.h"
#include "vi_3dcommon/value.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidpos {

namespace {

// The order must follow kAdditive (0) and kSubtractive (1), because DescribeProperties passes
// ReflectionsType as the index into these words. ReadSelf keeps its own list of the same two
// words, so a new type has to be added in both places.
QK_RECORD(kReflectionsTypeWords, "additive;subtractive");

constexpr DWORD kPosterSystemMethods = 0x3F85;
constexpr glview::TVertex kPosterSpace{80, 80, 5};
constexpr INT kPosterViewSize = 160;
constexpr INT kPosterMinSize = 10;
constexpr INT kPosterMaxSize = 0x7FFFFFFF;
// The material "surface": flag 6 and the library's two-dimensional
// defaults.
constexpr float kSurfaceShininess = 2.4f;
constexpr float kAmbient2D[4] = {0.25f, 0.25f, 0.25f, 1};
constexpr float kDiffuse2D[4] = {1, 1, 1, 1};
constexpr float kSpecular2D[4] = {1, 1, 1, 1};
// The description's flag words of the two colour blocks.
constexpr std::uint64_t kColoursDefined = 0x80000002u, kColoursDefault = 0x80000000u;
// Bit 32 is set for the blink block whether or not its colours were changed; only the low part
// varies. Changed colours give 0x100000002, default ones 0x100000000.
constexpr std::uint64_t kBlinkColoursHigh = std::uint64_t{1} << 32;
constexpr std::uint64_t kBlinkColoursDefined = 2;
// The error buffer of the built-in picture's loading.
constexpr DWORD kPictureErrorHigh = 255;
// The shadow source's kinds: the disc's part and the occluder of a plane.
constexpr std::uint32_t kDiscPart = 2;
constexpr std::uint32_t kPlaneOccluder = 2;
// The vectors a shader of the board gets for its vertices.
constexpr glview::TVertex kShaderTangent{0.707f, 0.707f, 0};
// Tangent and binormal are perpendicular (-0.5 + 0.5 = 0) and of nearly unit length, and their
// cross product points along +z, the normal of the board's front. Changing one of them alone would
// skew the bump shader's frame.
constexpr glview::TVertex kShaderBinormal{-0.707f, 0.707f, 0};

// The row number is the method id: row 0 is prReflections, row 4 prPlanarShadows. Rows and enum
// must be reordered together, otherwise a call by name would reach the wrong case in Invoke.
const vi_3dcommon::TMethodEntry kPosterMethods[kPosterMethodCount] = {
    {"Reflections#l", "Set"},
    {"SetAditiveReflectionsType#", ""},
    {"SetSubtractiveReflectionsType#", ""},
    {"TransparentMirror#l", "Set"},
    {"PlanarShadows#l", "Set"}};

int gInitRuns = 0;

// The palette page: look_1 and look_2, pictures 126 and 127.
const DWORD kPosterPictures[] = {126, 127};
// The page index is used directly as the look, 0 for look_1 and 1 for look_2. The cast is
// unchecked, so the palette table may hand over nothing but a CGLPoster.
void SetPosterLook(qk_vinst::CInstrument* instrument, DWORD index) {
  static_cast<CGLPoster*>(instrument)->Look = index;
}
const vi_3dcommon::TPaletteTable kPosterPalette = {
    vi_solid::kwGL_POSTER,   2,         kPosterPictures, 100, 100, &vi_solid::HThisDLLInstance,
    vi_solid_::txJPEGBinary, SetPosterLook};

bool IsWord(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

bool NamedColour(DWORD nameHigh, const char* name, const char* keyword) {
  return rtbase::StrCompare(nameHigh, name, vi_frame::TextHigh(keyword), keyword) == 0;
}

// A null argument list or a value that is not boolean counts as false, so such a call switches the
// option off instead of failing.
bool BooleanArgument(const qk_def::TValue* arguments) {
  return arguments != nullptr && arguments[0].Type == qk_def::vtBoolean && arguments[0].Boolean != 0;
}

} // namespace

// Answers null when the memory for the instrument cannot be had, so the caller has to test the
// result.
qk_vinst::CInstrument* MakeGLPoster() {
  return new (std::nothrow) CGLPoster;
}

qk_pal::CAbstractPaletteNode* MakeGLPosterPalette(INT x, INT y, INT width, INT height) {
  return vi_3dcommon::MakePalettePage(kPosterPalette, x, y, width, height);
}

// FirstRun guards the body through gInitRuns: only the run it accepts goes on to initialise the
// modules used here, and other calls return at once.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  vwin::Init_();
  qk_desc::Init_();
  qk_pal::Init_();
  glview::Init_();
  dv_pict::Init_();
  glshader::Init_();
  qk_keyw::Init_();
  qk_msg_::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_3d::Init_();
  qk_3dm::Init_();
  qk_3d_::Init_();
  vi_solid::Init_();
  vi_solid_::Init_();
  dbgcon::Init_();
}

// ResetPoster frees a non-null BlinkExpr, so it relies on the member initialiser having set that
// pointer to null before this body runs.
CGLPoster::CGLPoster() {
  vi_3dcommon::SetClassDefaults(*this, kPosterSystemMethods, kPosterSpace, kPosterViewSize,
                                kPosterViewSize);
  CurrentColours = &Normal;
  ResetPoster();
}

// Shared by the constructor, Done and ReadSelf to bring the section's values back to their
// defaults. SurfaceList is only forgotten here, not deleted; releasing the GL list is the task of
// GLFreeRCResources, which has to come before a reset.
void CGLPoster::ResetPoster() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  BlinkExpr = nullptr;
  {
    // GLRender copies the mirror's colour, its type and its transparency under this same lock, so
    // the render thread cannot see them half reset.
    vi_3dcommon::TInstrumentLock lock(*this);
    Normal = {kDefaultBackground, kDefaultMirrorBackground};
    Alternative = {kDefaultBlinkBackground, kDefaultBlinkMirrorBackground};
    vi_3dcommon::ShowColor(*this, Normal.Background);
    ReflectionsType = kAdditive;
    TransparentMirror = false;
    for (float& c : MirrorRGB)
      c = kInitialMirrorGrey;
  }
  BlinkRate = qk_vinst::kBlinkNormal;
  Look = vi_3dcommon::kLook1;
  // The diffuse default has alpha 1; ReadFinalized lowers it to 0.8 when the section makes an
  // opaque board a mirror.
  vi_3dcommon::SetMaterialDefaults(SurfaceMaterial, "surface", kAmbient2D, kDiffuse2D, kSpecular2D,
                                   kSurfaceShininess, {6});
  UseMirrorBackgroundColor = false;
  YTexRepeat = XTexRepeat = 1.0;
  YTexRepeatConst = XTexRepeatConst = qk_vinst::kLiteralConst;
  SurfaceList = 0;
  OwnList = false;
  ShadowBuilt = false;
}

// Leaving the scene comes first because the render thread uses the list and the material that the
// next steps give up. The base class is closed last, after the poster's own data.
void CGLPoster::Done() {
  vi_3dcommon::LeaveScene(*this);
  ResetPoster();
  SurfaceMaterial.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLPoster::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = {kPosterMinSize, kPosterMinSize};
  maximum = {kPosterMaxSize, kPosterMaxSize};
  return true;
}

// A blink expression has to be evaluated again and again through Action, so its presence alone is
// enough to ask for timing.
bool CGLPoster::NeedsTiming() {
  return qk_3d::C3DInstrument::NeedsTiming() || BlinkExpr != nullptr;
}

void CGLPoster::Action(DWORD) {
  vi_3dcommon::Action(*this, BlinkExpr, BlinkRate);
}

// The options live in the root group, not in the instrument. Without a root group the request is
// dropped silently, and RootOption goes on answering false.
void CGLPoster::SetOption(std::uint32_t bit, bool on) {
  if (PGroupNode == nullptr) return;
  if (on)
    PGroupNode->SetOptionsBit(bit);
  else
    PGroupNode->ClearOptionsBit(bit);
}

// The caller holds the lock.
void CGLPoster::ShowMirrorColour(DWORD color) {
  glview::ColorToRGB(color, &MirrorRGB[0], &MirrorRGB[1], &MirrorRGB[2]);
}

// --- Colours and blinking ----------------------------------------------------------------

void CGLPoster::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                   DWORD color) {
  // The blink argument picks the pair that is stored into. A name that is neither background nor
  // mirror background changes no colour, though the view is still invalidated.
  TColourPair& pair = blink ? Alternative : Normal;
  if (NamedColour(nameHigh, colorName, qk_3d_::kwBACKGROUND)) {
    vi_3dcommon::TInstrumentLock lock(*this);
    pair.Background = color;
    vi_3dcommon::ShowColor(*this, color);
  } else if (NamedColour(nameHigh, colorName, vi_solid_::kwMIRROR_BACKGROUND)) {
    vi_3dcommon::TInstrumentLock lock(*this);
    pair.MirrorBackground = color;
    ShowMirrorColour(color);
  }
  InvalidateView();
}

DWORD CGLPoster::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const TColourPair& pair = blink ? Alternative : Normal;
  // The lock covers the read of either colour; an unknown name is answered with kNoColor, which
  // callers must tell apart from a real colour.
  vi_3dcommon::TInstrumentLock lock(*this);
  if (NamedColour(nameHigh, colorName, qk_3d_::kwBACKGROUND)) return pair.Background;
  if (NamedColour(nameHigh, colorName, vi_solid_::kwMIRROR_BACKGROUND)) return pair.MirrorBackground;
  return vi_3dcommon::kNoColor;
}

// Switches both colours in one locked step, so the scene never mixes the two pairs. With the
// defaults, on shows 0xFFFFFF and 0x00007F, off shows 0x000000 and 0x7F7F7F. The lock ends with
// the inner block, before the base call and the redraw request.
void CGLPoster::Blink(bool on) {
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    CurrentColours = on ? &Alternative : &Normal;
    vi_3dcommon::ShowColor(*this, CurrentColours->Background);
    ShowMirrorColour(CurrentColours->MirrorBackground);
  }
  qk_vinst::CInstrument::Blink(on);
  InvalidateView();
}

// --- The section ---------------------------------------------------------------------------

bool CGLPoster::ReadColours(DWORD high, char* err, TColourPair& pair, bool blink) {
  // Reads entries in any order until the block's end word; a repeated entry overwrites the earlier
  // one. On an error the entries already read stay in the pair, and false ends the reading of the
  // section.
  if (!ReadBlockStart(high, err)) return false;
  const char* endWord = blink ? qk_3d_::kwEND_BLINK_COLORS : qk_3d_::kwEND_COLORS;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (IsWord(word, endWord)) return ReadSemicolon(high, err);
    const bool background = IsWord(word, qk_3d_::kwBACKGROUND);
    // Another entry is passed over: the "=" after it is no identifier.
    if (!background && !IsWord(word, vi_solid_::kwMIRROR_BACKGROUND))
      return vi_frame::RefuseIdentifierExpected(high, err);
    // The present colour is the starting value, and the pair is written only after a successful
    // read, so a bad entry leaves its colour as it was.
    DWORD color = background ? pair.Background : pair.MirrorBackground;
    if (!ReadEquColor(high, err, color)) return false;
    // Taken after the text has been parsed, so the render thread waits only for the short store
    // and not for the reading.
    vi_3dcommon::TInstrumentLock lock(*this);
    if (background) {
      pair.Background = color;
      // Only the normal pair is shown while it is read. The blink pair is just stored, and appears
      // when Blink(true) selects it.
      if (!blink) vi_3dcommon::ShowColor(*this, color);
    } else {
      pair.MirrorBackground = color;
      if (!blink) ShowMirrorColour(color);
    }
  }
}

// The reset stands between the base's reading and the entries, so entries absent from the section
// have their defaults and a second reading does not inherit the first one's blink expression. The
// rectangle is applied only when everything has been read and finalized.
bool CGLPoster::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  ResetPoster();
  view::TRect rect{10, 10, kPosterViewSize, kPosterViewSize};
  // A repeat of 0 is replaced by 1, since it would stretch a single texel over the board; 3 stays
  // 3. The constant is kept beside the number for the inspector, which gets both.
  const auto readRepeat = [&](double& repeat, DWORD& constant) {
    if (!ReadEqu(high, err) || !ReadReal(high, err, true, repeat, constant)) return false;
    if (repeat == 0) repeat = 1.0;
    return ReadSemicolon(high, err);
  };
  // These entries carry no value: the word itself switches the root group's option on, and only
  // the semicolon follows.
  const auto flag = [&](std::uint32_t bit) {
    SetOption(bit, true);
    return ReadSemicolon(high, err);
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        // The words common to 3D instruments are tried first, so a poster entry with the same
        // spelling would never be reached.
        if (Is3DSystemKeyword(vi_frame::TextHigh(word), word, id))
          return Read3DSystemKeyword(high, err, id);
        if (IsWord(word, qk_3d_::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
        if (IsWord(word, qk_3d_::kwLOOK)) return vi_3dcommon::ReadEquLook(*this, high, err, Look);
        if (IsWord(word, vi_solid_::kwY_TEX_REPEAT)) return readRepeat(YTexRepeat, YTexRepeatConst);
        if (IsWord(word, vi_solid_::kwX_TEX_REPEAT)) return readRepeat(XTexRepeat, XTexRepeatConst);
        if (IsWord(word, vi_solid_::kwREFLECTIONS)) return flag(goReflections);
        // The position of the word becomes ReflectionsType, 0 for additive and 1 for subtractive,
        // which is why this list must keep the order of the constants.
        if (IsWord(word, vi_solid_::kwREFLECTIONS_TYPE))
          return vi_3dcommon::ReadEquChoice(*this, high, err, {"additive", "subtractive"},
                                            ReflectionsType, true);
        if (IsWord(word, vi_solid_::kwTRANSPARENT_MIRROR)) {
          TransparentMirror = true;
          return ReadSemicolon(high, err);
        }
        if (IsWord(word, vi_solid_::kwUSE_MIRROR_BACKGROUND_COLOR)) {
          UseMirrorBackgroundColor = true;
          return ReadSemicolon(high, err);
        }
        if (IsWord(word, vi_solid_::kwPLANAR_SHADOWS)) return flag(goPlanarShadows);
        if (IsWord(word, qk_3d_::kwBLINK)) {
          // A second blink entry is refused because reading it into BlinkExpr would overwrite the
          // only pointer to the first tree, which could then no longer be freed.
          if (BlinkExpr != nullptr) return vi_frame::RefuseRedefined(high, err);
          return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
        }
        if (IsWord(word, qk_3d_::kwCOLORS)) return ReadColours(high, err, Normal, false);
        if (IsWord(word, qk_3d_::kwBLINK_COLORS)) return ReadColours(high, err, Alternative, true);
        return vi_frame::RefuseUnknownIdentifier(high, err);
      });
  if (!read || !FinalizeReadSelf(high, err)) return false;
  SetRect(rect);
  return true;
}

// Virtual, so a derived instrument can adjust the rectangle that ReadSelf hands over at its end.
void CGLPoster::SetRect(const view::TRect& rect) {
  NewRect(rect);
}

void CGLPoster::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  // A board without an image of its own shows the built-in picture, in a
  // running application as while it is edited.
  if (!SurfaceMaterial.IsImage()) {
    // The message is received here and then dropped, so a failed load does not stop the instrument
    // from being finished.
    char text[kPictureErrorHigh + 1] = "";
    // A picture that does not load leaves the board untextured.
    SurfaceMaterial.LoadImageFromResource(kPictureErrorHigh, text, SurfaceMaterial.ImageFormat,
                                          SurfaceMaterial.TransparencyGamma,
                                          vi_solid::HThisDLLInstance,
                                          qk_err::High(vi_solid_::txJPEGBinary),
                                          vi_solid_::txJPEGBinary, kBoardPictureId);
  }
  // With alpha 1 the subtractive blend in GLRender would cover the reflection completely; 0.8 lets
  // a fifth of it through. A material that is already transparent keeps its own alpha. The option
  // bit is ready by now because ReadSelf set it.
  if (RootOption(goReflections) && !SurfaceMaterial.IsTransparent())
    SurfaceMaterial.Diffuse[3] = kMirrorAlpha;
}

// --- The inspector and the methods ------------------------------------------------------------

void CGLPoster::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  using vi_frame::TextHigh;
  if (e == nullptr) return;
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    // One piece of code serves both colour blocks; the flag chooses the pair and the defaults it
    // is compared with, and these must belong together.
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    const TColourPair& pair = blink ? Alternative : Normal;
    DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                            TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc,
                            pair.Background, blink ? kDefaultBlinkBackground : kDefaultBackground);
    DescribeKeywordEquColor(e, TextHigh(vi_solid_::kwMIRROR_BACKGROUND),
                            vi_solid_::kwMIRROR_BACKGROUND,
                            TextHigh(vi_solid_::kwMIRROR_BACKGROUNDc),
                            vi_solid_::kwMIRROR_BACKGROUNDc, pair.MirrorBackground,
                            blink ? kDefaultBlinkMirrorBackground : kDefaultMirrorBackground);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, BlinkExpr);
  DescribeBlinkRate(e, 0, "", BlinkRate);
  // For this entry and the other valued ones below, the condition passed before the value is true
  // only when it differs from the default: a repeat of 1.0 gives false, 2.0 gives true. A changed
  // default must therefore be changed here as well as in ResetPoster.
  DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                               TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc,
                               Look != vi_3dcommon::kLook1, Look,
                               qk_err::High(vi_3dcommon::LookWords), vi_3dcommon::LookWords);
  DescribeKeywordEquReal(e, TextHigh(vi_solid_::kwY_TEX_REPEAT), vi_solid_::kwY_TEX_REPEAT,
                         TextHigh(vi_solid_::kwY_TEX_REPEATc), vi_solid_::kwY_TEX_REPEATc,
                         YTexRepeat != 1.0, YTexRepeat, YTexRepeatConst);
  DescribeKeywordEquReal(e, TextHigh(vi_solid_::kwX_TEX_REPEAT), vi_solid_::kwX_TEX_REPEAT,
                         TextHigh(vi_solid_::kwX_TEX_REPEATc), vi_solid_::kwX_TEX_REPEATc,
                         XTexRepeat != 1.0, XTexRepeat, XTexRepeatConst);
  DescribeFlag(e, TextHigh(vi_solid_::kwREFLECTIONS), vi_solid_::kwREFLECTIONS,
               TextHigh(vi_solid_::kwREFLECTIONSc), vi_solid_::kwREFLECTIONSc,
               RootOption(goReflections));
  DescribeKeywordEquIdentifier(e, TextHigh(vi_solid_::kwREFLECTIONS_TYPE),
                               vi_solid_::kwREFLECTIONS_TYPE,
                               TextHigh(vi_solid_::kwREFLECTIONS_TYPEc),
                               vi_solid_::kwREFLECTIONS_TYPEc, ReflectionsType != kAdditive,
                               ReflectionsType, qk_err::High(kReflectionsTypeWords),
                               kReflectionsTypeWords);
  DescribeFlag(e, TextHigh(vi_solid_::kwTRANSPARENT_MIRROR), vi_solid_::kwTRANSPARENT_MIRROR,
               TextHigh(vi_solid_::kwTRANSPARENT_MIRRORc), vi_solid_::kwTRANSPARENT_MIRRORc,
               TransparentMirror);
  DescribeFlag(e, TextHigh(vi_solid_::kwUSE_MIRROR_BACKGROUND_COLOR),
               vi_solid_::kwUSE_MIRROR_BACKGROUND_COLOR,
               TextHigh(vi_solid_::kwUSE_MIRROR_BACKGROUND_COLORc),
               vi_solid_::kwUSE_MIRROR_BACKGROUND_COLORc, UseMirrorBackgroundColor);
  DescribeFlag(e, TextHigh(vi_solid_::kwPLANAR_SHADOWS), vi_solid_::kwPLANAR_SHADOWS,
               TextHigh(vi_solid_::kwPLANAR_SHADOWSc), vi_solid_::kwPLANAR_SHADOWSc,
               RootOption(goPlanarShadows));
  const bool normalChanged = Normal.Background != kDefaultBackground ||
                             Normal.MirrorBackground != kDefaultMirrorBackground;
  const bool blinkChanged = Alternative.Background != kDefaultBlinkBackground ||
                            Alternative.MirrorBackground != kDefaultBlinkMirrorBackground;
  // The blocks are only announced here with their part numbers; their entries are described when
  // this method is called with kPartColors or kPartBlinkColors.
  Rule(qk_desc::stBlock, vi_3dcommon::kPartColors, TextHigh(qk_3d_::kwCOLORS), qk_3d_::kwCOLORS,
       TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
       normalChanged ? kColoursDefined : kColoursDefault, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stBlock, vi_3dcommon::kPartBlinkColors, TextHigh(qk_3d_::kwBLINK_COLORS),
       qk_3d_::kwBLINK_COLORS, TextHigh(qk_msg_::_Blink_color_settings),
       qk_msg_::_Blink_color_settings,
       kBlinkColoursHigh | (blinkChanged ? kBlinkColoursDefined : 0), qk_desc::eaNone, 0, "",
       nullptr, e);
}

void CGLPoster::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeMethods(e, flags, kPosterMethods, kPosterMethodCount);
}

DWORD CGLPoster::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                             char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kPosterMethods, kPosterMethodCount, nameHigh, signature,
                                 strict, sigHigh, declared);
}

// Inherited methods get the first chance, because the range test after them refuses every id above
// 4. The poster's own methods leave the result untouched and answer true.
bool CGLPoster::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                       DWORD errHigh, char* errText) {
  bool answer = false;
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  if (methodId >= kPosterMethodCount) return false;
  // The frame is popped after the switch, so no case may return early; each must leave through
  // break.
  PushStackFrame(false);
  {
    // The scene reads the option bits and the mirror's state on the render thread under this lock.
    // It is released before the redraw is requested.
    vi_3dcommon::TInstrumentLock lock(*this);
    switch (methodId) {
      case prReflections: SetOption(goReflections, BooleanArgument(arguments)); break;
      case prSetAdditive: ReflectionsType = kAdditive; break;
      case prSetSubtractive: ReflectionsType = kSubtractive; break;
      case prTransparentMirror: TransparentMirror = BooleanArgument(arguments); break;
      case prPlanarShadows: SetOption(goPlanarShadows, BooleanArgument(arguments)); break;
      default: break;
    }
  }
  PopStackFrame();
  InvalidateView();
  return true;
}

glview::CMaterial* CGLPoster::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&SurfaceMaterial});
}

qk_3dm::CMaterialInfo* CGLPoster::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&SurfaceMaterial});
}

// --- The scene ------------------------------------------------------------------------------------

void CGLPoster::GLSolveEffect(glview::CGroup* group, glview::CEffectInfo* effectInfo) {
  // The plane is computed from the current modelview matrix, so the caller must have the group's
  // matrix loaded and a GL context current.
  if (group == nullptr || effectInfo == nullptr) return;
  const float X = Space.x, Y = Space.y;
  glview::TMatrix m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, reinterpret_cast<GLfloat*>(&m));
  glview::TVertex origin{}, left{}, right{};
  glview::VertexTransform(m, glview::TVertex{0, 0, 0}, &origin);
  // Centre, lower left and lower right run counterclockwise seen from the front. For half extents
  // of 80 the cross product of (-80, -80) and (80, -80) has z = 12800, which is along +z, the
  // board's front. Swapping two points would turn the plane round, and a zero extent would put all
  // three on one line.
  glview::VertexTransform(m, glview::TVertex{-X, -Y, 0}, &left);
  glview::VertexTransform(m, glview::TVertex{X, -Y, 0}, &right);
  glview::T4GLfloat plane{};
  glview::ComputePlaneEquation(&plane, origin, left, right, 1);
  // The bits are copied under the lock and the registration is done after it. They are tested
  // independently, so a board with both options is registered twice with the same origin and
  // plane.
  bool mirror = false, shadows = false;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    mirror = ((group->OptionsBits >> goReflections) & 1u) != 0;
    shadows = ((group->OptionsBits >> goPlanarShadows) & 1u) != 0;
  }
  if (mirror) effectInfo->RegisterMirror(origin, plane, group);
  if (shadows) effectInfo->RegisterPlanarShadow(origin, plane, group);
}

void CGLPoster::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // Material, texture and list belong to the root group alone; the base's part at the end runs for
  // whatever group is passed.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&SurfaceMaterial);
    // The texture manager is set before InitGLTexture. The enable bit set for texture unit 0
    // reaches the material later, when GLRender passes it the group's TexturingEnables.
    SurfaceMaterial.SetTextureManager(GetPTextureManager());
    if (SurfaceMaterial.IsImage()) {
      SurfaceMaterial.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
    // A list that exists is kept, so repeated calls do not compile it again.
    if (SurfaceList == 0) {
      DWORD key = 0;
      bool created = false;
      OwnList = !ListKey(key);
      if (OwnList) {
        // glGenLists answers 0 on failure. Nothing is compiled then, GLRender draws nothing, and
        // the next build tries again.
        SurfaceList = glGenLists(1);
        created = SurfaceList != 0;
      } else {
        SurfaceList = qk_3d::PDisplayListManager->CreateDisplayList(this, key, &created);
      }
      // A shared list that another board has already filled comes back with created false and must
      // not be recorded again.
      if (created && SurfaceList != 0) {
        const float X = Space.x, Y = Space.y;
        const bool textured = SurfaceMaterial.IsTexture() != 0;
        glNewList(SurfaceList, GL_COMPILE);
        // Recorded into the list, so each call sets the winding itself. The back-face culling in
        // GLRender depends on it to know the board's front.
        glFrontFace(GL_CCW);
        if (Look == vi_3dcommon::kLook1) {
          glNormal3f(0, 0, 1);
          if (textured)
            glview::GLTexturedRectangle(X, -X, Y, -Y, 0, float(XTexRepeat), float(YTexRepeat));
          else
            glview::GLRectangle(X, -X, Y, -Y, 0);
        } else if (textured) {
          // The disc takes X as its radius and the x repeat for its texture; Y and the y repeat
          // have no effect on it, which is why the look_2 key leaves the y repeat out.
          glview::GLTexturedCircle(X, 0, 0, Slices, float(XTexRepeat));
        } else {
          glview::GLCircle(X, 0, 0, Slices);
        }
        glEndList();
      }
    }
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLPoster::GLFreeRCResources(glview::CRenderInfo* info) {
  SurfaceMaterial.DoneGLTexture(info->Options);
  // An own list is deleted directly, a shared one through the manager, since other boards may
  // still draw it. OwnList decides between the two and so may be cleared only afterwards.
  if (SurfaceList != 0) {
    if (OwnList) {
      if (glIsList(SurfaceList)) glDeleteLists(SurfaceList, 1);
      SurfaceList = 0;
    } else {
      qk_3d::PDisplayListManager->DeleteDisplayList(this, &SurfaceList, false);
    }
  }
  OwnList = false;
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

// Without a shader the list is drawn by the fixed pipeline. With one, the group's data is set
// before binding, and the shader is unbound afterwards so that it does not affect what is drawn
// next.
void CGLPoster::DrawList(glview::CRenderInfo* info, glview::CGroup* group) {
  auto* shader = static_cast<glshader::CShader*>(group->Shader);
  if (shader == nullptr) {
    glview::GLCallList(SurfaceList);
    return;
  }
  group->SetShaderData();
  shader->GLBindShader(info);
  // The cast is valid only for this shader id, and only this shader is given the tangent and
  // binormal, which the list itself does not supply.
  if (shader->GetShaderId() == glview::kBumpShaderId)
    static_cast<glshader::CBumpmapShader*>(shader)->SetVertexInputData(kShaderTangent,
                                                                       kShaderBinormal);
  glview::GLCallList(SurfaceList);
  shader->GLUnbindShader();
}

void CGLPoster::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  // A list of 0 means the resources are not built or could not be had; the board is then skipped
  // in every pass.
  if (group != PGroupNode || SurfaceList == 0) return;
  const DWORD o = info->Options;
  // Picking needs only the shape, so neither the lock nor the material is involved.
  if (o & glview::roSelectionPasses) {
    glview::GLCallList(SurfaceList);
    return;
  }
  // The state is copied once, so a method called on the GUI thread during drawing cannot change it
  // halfway, and the lock is not held across the GL calls.
  bool mirror = false, shadows = false, transparentMirror = false, subtractive = false;
  float rgb[3] = {0, 0, 0};
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    mirror = RootOption(goReflections);
    shadows = RootOption(goPlanarShadows);
    transparentMirror = TransparentMirror;
    subtractive = ReflectionsType == kSubtractive;
    std::memcpy(rgb, MirrorRGB, sizeof rgb);
  }
  const bool solid = (o & glview::roSolid) != 0;
  bool drawn = false;
  // Chooses the passes that draw the board. A mirror with shadows takes every solid pass, and
  // TransparentMirror does not matter there. A plain mirror joins the solid pass only over
  // finished images, or waits for the transparent pass when TransparentMirror is set. A pure
  // shadow receiver is drawn solid whatever its material; only a plain board lets the material
  // decide.
  if (mirror && shadows)
    drawn = (o & glview::roMirrorSurfaces) || solid;
  else if (mirror)
    drawn = (o & glview::roMirrorSurfaces) ||
            (solid && (o & glview::roMirrorOverImages) && !transparentMirror) ||
            ((o & glview::roTransparent) && transparentMirror);
  else if (shadows)
    drawn = solid;
  else
    drawn = (solid && SurfaceMaterial.RenderAsSolid()) ||
            ((o & glview::roAlphaTested) && SurfaceMaterial.RenderAsAlphaTransparent()) ||
            ((o & glview::roTransparent) && SurfaceMaterial.RenderAsTransparent());
  if (!drawn) return;
  // Passes of geometry only (shadow volumes) take no colour.
  if (o & glview::roGeometryOnly) {
    glview::GLCallList(SurfaceList);
    return;
  }
  // Paints the mirror's area in its flat background colour. The colour goes to glColor for unlit
  // drawing and to the ambient term for lit drawing; black diffuse and specular terms keep the
  // lights from shading it.
  if ((o & glview::roMirrorIntoStencil) && UseMirrorBackgroundColor) {
    glview::GLSetStandardRenderingParameters(o);
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Without depth writes the board does not hide the reflected scene, which lies behind its
    // plane. Writing is switched on again below, because later drawing needs it.
    glDepthMask(GL_FALSE);
    glColor3fv(rgb);
    const GLfloat ambient[4] = {rgb[0], rgb[1], rgb[2], 1};
    const GLfloat black[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
    glview::GLCallList(SurfaceList);
    glDepthMask(GL_TRUE);
    return;
  }
  glview::GLSetStandardRenderingParameters(o);
  // Applied on top of the standard parameters just set; the mirror's blending and culling follow
  // after it so that they have the last word.
  SurfaceMaterial.SetGLMaterial(o, 0, group->TexturingEnables);
  if (!mirror) {
    DrawList(info, group);
    return;
  }
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Take alpha 0.8, a board colour of 0.5 and a reflection of 0.3. Additive gives 0.5 * 0.8 + 0.3
  // = 0.7, so the reflection keeps its full strength; subtractive gives 0.4 + 0.3 * 0.2 = 0.46,
  // dimming it as the board gets more opaque.
  glBlendFunc(GL_SRC_ALPHA, subtractive ? GL_ONE_MINUS_SRC_ALPHA : GL_ONE);
  DrawList(info, group);
  // The pass for mirror surfaces needs just the blended front; the other passes also draw the
  // back.
  if (o & glview::roMirrorSurfaces) return;
  // The underside, opaque.
  glPushMatrix();
  glDisable(GL_BLEND);
  // Half a turn about x makes the normal (0, 0, 1) point to (0, 0, -1). The same list then passes
  // the culling only when seen from behind, where there is no reflection to blend with.
  glRotatef(180, 1, 0, 0);
  DrawList(info, group);
  glPopMatrix();
}

void CGLPoster::GLBuildSilhouetteData(glview::CRenderInfo*, glview::CShadowVolume* volume,
                                      glview::CShadowVolume** volumes, glview::CGroup* group) {
  // For another group the caller's volumes pointer is left unchanged.
  if (group != PGroupNode) return;
  glview::CShadowVolume& v = ShadowVolume;
  const float X = Space.x, Y = Space.y;
  const std::int32_t S = Slices;
  // The source is built once, from the look, extents and slice count of that moment. Later calls
  // reuse it until ResetPoster clears the flag, so a change to any of these needs a rebuild.
  if (!ShadowBuilt) {
    // Sizes are asked for first, then allocated, then filled. The look and the disc's part must be
    // the same in the counting and the filling call, or the arrays would not fit the data.
    std::int32_t vertices = 0, triangles = 0, edges = 0;
    if (Look == vi_3dcommon::kLook1)
      glview::RectangleShadowVolumeInfo(&vertices, &triangles, &edges);
    else
      glview::CircleShadowVolumeInfo(S, kDiscPart, &vertices, &triangles, &edges);
    v.AllocateVertices(vertices, 1);
    v.AllocateTriangles(triangles);
    v.AllocateEdges(edges);
    if (Look == vi_3dcommon::kLook1)
      glview::RectangleToShadowVolumeSource(X, -X, Y, -Y, 0, &v, 0, 0, 0);
    else
      glview::CircleToShadowVolumeSource(X, 0, 0, S, &v, kDiscPart, 0, 0, 0);
    v.SetOccluderKind(kPlaneOccluder);
    ShadowBuilt = true;
  }
  // Done on every call, since board and light may have moved: the vertices are brought to the
  // actual matrix and the light is set before the edges are searched. The caller receives a
  // pointer to the instrument's own volume and must not free it.
  v.UpdateVerticesFromSourceByActualMatrix();
  v.SetLightPos(volume->LightPos);
  v.FindValidEdges();
  *volumes = &v;
}

} // namespace vi_solidpos
