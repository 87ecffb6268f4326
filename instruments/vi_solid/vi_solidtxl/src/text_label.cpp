// gl_text_label (vi_solidtxl/text_label.h): defaults, the section with its
// text list, the description, the two procedures and the layout of the
// lines.
#include "vi_solidtxl/text_label.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "glview/renderinfo.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_desc/procedures.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "vi_frame/frame.h"
#include "vi_frame/reading.h"
#include "vi_solid/library.h"
#include "vi_solid_/vocabulary.h"

namespace vi_solidtxl {

// The header declares this as a reference to an array of 11, ten characters and the closing zero,
// so a text of another length needs the header changed too.
QK_RECORD(PlaceholderText, "Text Label");

namespace {

constexpr DWORD kLabelSystemMethods = 0x2B85;
constexpr float kLabelSpace[3] = {60, 10, 10};
constexpr DWORD kLabelBlinkBackground = 0xFFFFFF;
// The description's parts of the text list and of one of its lines, and
// the attributes of the lines' items (the first, the further ones, the
// one item of an empty list).
constexpr DWORD kPartTextList = 20;
constexpr DWORD kPartTextLine = 21;
constexpr std::uint64_t kFirstLineItem = 6;
constexpr std::uint64_t kFurtherLineItem = 10;
constexpr std::uint64_t kEmptyListItem = 4;
constexpr std::uint64_t kDefinedList = 2;
constexpr std::uint64_t kColorsDefined = 0x80000002u, kColorsDefault = 0x80000000u;
// This bit lies above the low 32, so the shift must start from a 64-bit one.
constexpr std::uint64_t kBlinkColorsHigh = std::uint64_t{1} << 32;
// The glyphs take this share of a line's pitch.
constexpr float kGlyphShare = 0.82f;
constexpr DWORD kDescribedLineHigh = 511;

// The order must match prClearText and prAddText: names are looked up in this table, while Invoke
// compares the id with the enum.
const vi_3dcommon::TMethodEntry kLabelMethods[kLabelMethodCount] = {{"ClearText#", ""}, {"AddText#s", "Text"}};

int gInitRuns = 0;

} // namespace

qk_vinst::CInstrument* MakeGLTextLabel() {
  // If there is no memory for the object the result is null rather than an exception, so the
  // caller has to test it.
  return new (std::nothrow) CGLTextLabel;
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vi_solid::StartInstrumentModule();
}

CGLTextLabel::CGLTextLabel() {
  vi_3dcommon::SetClassDefaults(*this, kLabelSystemMethods,
                                glview::TVertex{kLabelSpace[0], kLabelSpace[1], kLabelSpace[2]},
                                kDefaultWidth, kDefaultHeight);
  // Set ahead of ResetDefaults, which hands Backgrounds with its default colours to
  // ResetBackgrounds.
  Backgrounds.DefaultBlink = kLabelBlinkBackground;
  ResetDefaults();
}

// Shared by the constructor, ReadSelf and Done. It frees the blink expression, empties both line
// lists and puts the lettering, backgrounds, blink rate and material back to their defaults.
void CGLTextLabel::ResetDefaults() {
  if (BlinkExpr != nullptr) FreeExpression(BlinkExpr);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    SourceLines.clear();
    ShownLines.clear();
    // ReadSelf relies on this: its text list adds lines without raising the flag itself, and
    // GLRender copies source lines only while the flag is set.
    TextChanged = true;
  }
  vi_solidstd::ResetLettering(Lettering);
  vi_3dcommon::ResetBackgrounds(*this, Backgrounds);
  BlinkRate = qk_vinst::kBlinkNormal;
  vi_solidstd::ResetSurfaceMaterial(Material);
}

void CGLTextLabel::Done() {
  // The instrument leaves the scene before its lines and material are given up, and the base class
  // finishes last.
  vi_3dcommon::LeaveScene(*this);
  ResetDefaults();
  Material.DisposeData(0);
  qk_3d::C3DInstrument::Done();
}

bool CGLTextLabel::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  return vi_solidstd::LetteringMinMaxSize(minimum, maximum);
}

bool CGLTextLabel::NeedsTiming() {
  // Action evaluates the blink expression, so a label with one needs timing even when the base
  // class does not ask for it.
  return qk_3d::C3DInstrument::NeedsTiming() || BlinkExpr != nullptr;
}

void CGLTextLabel::Action(DWORD reasons) {
  qk_vinst::CInstrument::Action(reasons);
  vi_3dcommon::EvaluateBlink(*this, BlinkExpr, BlinkRate);
}

void CGLTextLabel::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink,
                                      DWORD color) {
  vi_3dcommon::SetColor(*this, Backgrounds, nameHigh, colorName, blink, color);
}

DWORD CGLTextLabel::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  return vi_3dcommon::GetColor(*this, Backgrounds, nameHigh, colorName, blink);
}

void CGLTextLabel::Blink(bool on) {
  vi_3dcommon::Blink(*this, Backgrounds, on);
}

// --- The section ------------------------------------------------------------------------------

bool CGLTextLabel::ReadSelf(DWORD high, char* err) {
  if (!qk_vinst::CInstrument::ReadSelf(high, err)) return false;
  // Reset before the entries are read, so that lines from an earlier reading are not kept in front
  // of the new ones.
  ResetDefaults();
  // A section without a rectangle keeps these values: position 0, 0 and size 120 by 20.
  view::TRect rect{0, 0, kDefaultWidth, kDefaultHeight};
  // Reads the block up to END_TEXT_LIST and its semicolon. Only TEXT adds a line; any other word
  // is passed over. The first failed read ends the block with false, and lines already added stay
  // in SourceLines.
  const auto textList = [&] {
    if (!ReadBlockStart(high, err)) return false;
    for (;;) {
      char word[vi_frame::kWordHigh + 1] = "";
      if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
      if (std::strcmp(word, vi_solid_::kwEND_TEXT_LIST) == 0) return ReadSemicolon(high, err);
      if (std::strcmp(word, vi_solid_::kwTEXT) != 0) continue;
      TTextLine line;
      // kTextHigh is the greatest length, so the buffer has one more place for the closing zero.
      char text[vi_solidstd::kTextHigh + 1] = "";
      if (!(ReadEqu(high, err) &&
            ReadString(high, err, true, vi_solidstd::kTextHigh, text, line.Const) &&
            ReadSemicolon(high, err)))
        return false;
      line.Text = text;
      // The lock is taken for the append alone, not while the source is being parsed.
      vi_3dcommon::TInstrumentLock lock(*this);
      SourceLines.push_back(std::move(line));
    }
  };
  const bool read = ReadSectionEntries(
      high, err, [&] { return ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        // Words are tried in a fixed order: 3D system keywords, lettering entries, then the
        // label's own. A word that none of them takes is refused as a missing identifier.
        DWORD id = 0;
        if (Is3DSystemKeyword(DWORD(std::strlen(word)), word, id))
          return Read3DSystemKeyword(high, err, id);
        // known tells a word that is no lettering entry from an entry that failed to read. Only
        // when it is set does ok decide the outcome; otherwise the tests below go on.
        bool known = false;
        const bool ok = vi_solidstd::ReadLetteringEntry(*this, high, err, word, Lettering, known);
        if (known) return ok;
        if (std::strcmp(word, qk_3d_::kwBLINK_RATE) == 0)
          return ReadEquBlinkRate(high, err, BlinkRate);
        if (std::strcmp(word, qk_3d_::kwCOLORS) == 0)
          return vi_3dcommon::ReadColorBlock(*this, high, err, Backgrounds, false);
        if (std::strcmp(word, qk_3d_::kwBLINK_COLORS) == 0)
          return vi_3dcommon::ReadColorBlock(*this, high, err, Backgrounds, true);
        if (std::strcmp(word, qk_3d_::kwBLINK) == 0) {
          // A second blink entry is refused, since reading it would overwrite the pointer to the
          // first expression, which must still be freed.
          if (BlinkExpr != nullptr) return vi_frame::RefuseRedefined(high, err);
          return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
        }
        if (std::strcmp(word, vi_solid_::kwTEXT_LIST) == 0) return textList();
        return vi_frame::RefuseIdentifierExpected(high, err);
      });
  // The rectangle is applied only after both the entries and the final step succeed, so a refused
  // section does not move the instrument.
  if (!read || !FinalizeReadSelf(high, err)) return false;
  SetRect(rect);
  return true;
}

void CGLTextLabel::SetRect(const view::TRect& rect) {
  NewRect(rect);
}

void CGLTextLabel::ReadFinalized() {
  qk_3d::C3DInstrument::ReadFinalized();
  vi_3dcommon::TInstrumentLock lock(*this);
  // The placeholder goes into the shown lines only. SourceLines stays empty, so the description
  // still reports an empty list and the placeholder is never described as a line of the label.
  if (SourceLines.empty() && !(StateFlags & qk_vinst::sfReady))
    ShownLines.push_back({PlaceholderText, qk_vinst::kLiteralConst});
}

void CGLTextLabel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  using namespace vi_solid_;
  using vi_frame::TextHigh;
  if (e == nullptr) return;
  // The base class describes its share of the own part and the 3D parts. A part not handled
  // further down ends at the test for kPartOwn.
  if (part == vi_3dcommon::kPartOwn || part > qk_3d::kFirst3DPart)
    qk_3d::C3DInstrument::DescribeProperties(part, e);
  if (part == vi_3dcommon::kPartColors || part == vi_3dcommon::kPartBlinkColors) {
    const bool blink = part == vi_3dcommon::kPartBlinkColors;
    DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                            TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc,
                            blink ? Backgrounds.Blink : Backgrounds.Normal,
                            blink ? Backgrounds.DefaultBlink : Backgrounds.DefaultNormal);
    return;
  }
  if (part == kPartTextList) {
    if (SourceLines.empty()) {
      // An empty list still gets one rule, with its own attributes. The index is out of range on
      // purpose, so the line part describes an empty text.
      DescribedLine = DWORD(-1);
      Rule(qk_desc::stRepeatBlock, kPartTextLine, 0, "", TextHigh(kwITEMc), kwITEMc,
           kEmptyListItem, qk_desc::eaNone, 0, "", nullptr, e);
    }
    for (DWORD k = 0; k < SourceLines.size(); ++k) {
      // Rule is given the same part number for every line, so this index is what tells
      // kPartTextLine which one is meant. With three lines, k = 0 gets kFirstLineItem, k = 1 and 2
      // get kFurtherLineItem, and the index then goes back to DWORD(-1).
      DescribedLine = k;
      Rule(qk_desc::stRepeatBlock, kPartTextLine, 0, "", TextHigh(kwITEMc), kwITEMc,
           k == 0 ? kFirstLineItem : kFurtherLineItem, qk_desc::eaNone, 0, "", nullptr, e);
    }
    DescribedLine = DWORD(-1);
    return;
  }
  if (part == kPartTextLine) {
    // DWORD(-1) is the largest DWORD, 4294967295, so it fails this test and stands for no line.
    const bool has = DescribedLine < SourceLines.size();
    std::string text = has ? SourceLines[DescribedLine].Text : std::string();
    // Only the local copy is cut, to 511 bytes; the source line keeps its full text.
    if (text.size() > kDescribedLineHigh) text.resize(kDescribedLineHigh);
    DescribeKeywordEquString(e, TextHigh(kwTEXT), kwTEXT, TextHigh(kwTEXTc), kwTEXTc,
                             has && !text.empty(), DWORD(text.size()), text.c_str(),
                             has ? SourceLines[DescribedLine].Const : qk_vinst::kLiteralConst);
    return;
  }
  if (part != vi_3dcommon::kPartOwn) return;
  DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                               TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, BlinkExpr);
  DescribeBlinkRate(e, 0, "", BlinkRate);
  vi_solidstd::DescribeLettering(*this, e, Lettering);
  Rule(qk_desc::stBlock, kPartTextList, TextHigh(kwTEXT_LIST), kwTEXT_LIST, TextHigh(kwTEXT_LISTc),
       kwTEXT_LISTc, SourceLines.empty() ? 0 : kDefinedList, qk_desc::eaNone, 0, "", nullptr, e);
  Rule(qk_desc::stBlock, vi_3dcommon::kPartColors, TextHigh(qk_3d_::kwCOLORS), qk_3d_::kwCOLORS,
       TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
       Backgrounds.Normal != Backgrounds.DefaultNormal ? kColorsDefined : kColorsDefault,
       qk_desc::eaNone, 0, "", nullptr, e);
  // The high bit is always passed and kDefinedList joins it only when the blink background differs
  // from its default: 4294967296 for the default colour, 4294967298 for a changed one.
  Rule(qk_desc::stBlock, vi_3dcommon::kPartBlinkColors, TextHigh(qk_3d_::kwBLINK_COLORS),
       qk_3d_::kwBLINK_COLORS, TextHigh(qk_msg_::_Blink_color_settings),
       qk_msg_::_Blink_color_settings,
       kBlinkColorsHigh | (Backgrounds.Blink != Backgrounds.DefaultBlink ? kDefinedList : 0),
       qk_desc::eaNone, 0, "", nullptr, e);
}

// --- Procedures -------------------------------------------------------------------------------

void CGLTextLabel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  qk_3d::C3DInstrument::DescribeProcedures(flags, e);
  vi_3dcommon::DescribeMethods(e, flags, kLabelMethods, kLabelMethodCount);
}

DWORD CGLTextLabel::GetIdOfName(DWORD nameHigh, const char* signature, bool strict,
                                DWORD sigHigh, char* declared) {
  return vi_3dcommon::MethodIdOf(*this, kLabelMethods, kLabelMethodCount, nameHigh, signature,
                                 strict, sigHigh, declared);
}

bool CGLTextLabel::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result,
                          DWORD errHigh, char* errText) {
  bool answer = false;
  // The return value says whether the inherited methods took the id; answer then holds the outcome
  // of that call. Other ids go on to the label's own two.
  if (vi_3dcommon::InvokeInherited(*this, methodId, arguments, result, errHigh, errText, answer))
    return answer;
  // Both early returns come before PushStackFrame, so each push below meets its pop.
  if (methodId >= kLabelMethodCount) return false;
  PushStackFrame(false);
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    // ClearText# ignores its arguments. AddText#s without arguments adds no line, yet still marks
    // the text as changed and succeeds.
    if (methodId == prClearText) {
      SourceLines.clear();
    } else if (arguments != nullptr) {
      char text[vi_solidstd::kTextHigh + 1] = "";
      qk_def::GetValueString(arguments[0], vi_solidstd::kTextHigh, text);
      // A text passed at run time comes from no named constant, hence the literal mark.
      SourceLines.push_back({text, qk_vinst::kLiteralConst});
    }
    // Raised under the same lock as the change to the lines, so the render thread cannot see the
    // flag ahead of them.
    TextChanged = true;
  }
  PopStackFrame();
  // The next frame shows the change.
  InvalidateView();
  return true;
}

// --- The scene --------------------------------------------------------------------------------

glview::CMaterial* CGLTextLabel::FindMaterial(DWORD high, char* name) {
  return vi_3dcommon::FindNamed(high, name, {&Material});
}

qk_3dm::CMaterialInfo* CGLTextLabel::GetMaterialInfo() {
  return vi_3dcommon::MaterialInfoOf({&Material});
}

void CGLTextLabel::GLBuildRCResources(glview::CRenderInfo* info, glview::CGroup* group) {
  // The label prepares its material and glyphs for its own group node only; the base class gets
  // the call for every group.
  if (group == PGroupNode && PGroupNode != nullptr) {
    PGroupNode->SetPMaterial(&Material);
    // The texture manager is set before InitGLTexture, which may need it to obtain the image.
    Material.SetTextureManager(GetPTextureManager());
    if (Material.IsImage()) {
      Material.InitGLTexture(info->Options);
      PGroupNode->SetTexturingEnablesBit(0);
    }
    // The glyph lists are built with the material's image state at this moment.
    vi_solidstd::BuildGlyphLists(*this, Lettering, Material.IsImage() != 0);
  }
  qk_3d::C3DInstrument::GLBuildRCResources(info, group);
}

void CGLTextLabel::GLFreeRCResources(glview::CRenderInfo* info) {
  Material.DoneGLTexture(info->Options);
  vi_solidstd::FreeGlyphLists(*this, Lettering);
  qk_3d::C3DInstrument::GLFreeRCResources(info);
}

void CGLTextLabel::GLRender(glview::CRenderInfo* info, glview::CGroup* group) {
  const DWORD options = info->Options;
  if (group != PGroupNode) return;
  // The label draws in the solid pass or the transparent one, as its material asks. In other
  // passes it returns before looking at the text, so a change waits for a pass that draws.
  const bool inPass = ((options & glview::roSolid) && Material.RenderAsSolid()) ||
                      ((options & glview::roTransparent) && Material.RenderAsAlphaTransparent());
  if (!inPass) return;
  vi_solidstd::BeginLettering(options, Material, group);
  bool changed = false, empty = false;
  {
    vi_3dcommon::TInstrumentLock lock(*this);
    changed = TextChanged;
    empty = SourceLines.empty();
  }
  // With source lines present, they replace the shown ones. With none, a running application gets
  // an empty list, so ClearText# blanks the label, while an edited one keeps what it shows.
  if (changed) {
    // An edited label without lines keeps its placeholder.
    if (!empty || (StateFlags & qk_vinst::sfReady)) {
      std::vector<TTextLine> copy;
      {
        vi_3dcommon::TInstrumentLock lock(*this);
        copy = SourceLines;
      }
      // Drawing needs only the text; the constant's mark stays in SourceLines for the description.
      for (TTextLine& l : copy)
        l.Const = qk_vinst::kLiteralConst;
      ShownLines.swap(copy);
    }
    vi_3dcommon::TInstrumentLock lock(*this);
    TextChanged = false;
  }
  // Leaving here keeps the pitch below from dividing by zero lines. EndLettering must still be
  // called to match BeginLettering.
  if (ShownLines.empty()) {
    vi_solidstd::EndLettering();
    return;
  }
  // Both are divisors below, so they start at a least extent in case all lines are blank.
  float w = vi_solidstd::kLeastExtent, h = vi_solidstd::kLeastExtent;
  std::vector<float> widths;
  for (const TTextLine& l : ShownLines) {
    widths.push_back(vi_solidstd::TextWidth(Lettering, l.Text.c_str()));
    w = std::max(w, widths.back());
    h = std::max(h, vi_solidstd::TextHeight(Lettering, l.Text.c_str()));
  }
  // Space holds half extents: the text spans 2 * W across and runs from H down to -H.
  const float W = Space.x, H = Space.y, D = Space.z;
  // One horizontal scale serves all lines, so shorter ones keep their proportion. With W = 60 and
  // a widest line of 4, sx is 30 and a line of width 2 takes 60 of the 120.
  const float sx = 2 * W / w;
  // With H = 10 and two lines the pitch is 10 and the glyphs get 8.2 of it. The lines are placed
  // at 10 - 8.2 = 1.8 and 10 - 10 - 8.2 = -8.2, so their tops reach 10 and 0.
  const float pitch = 2 * H / float(ShownLines.size());
  const float sy = pitch / h;
  for (std::size_t i = 0; i < ShownLines.size(); ++i) {
    // Each line starts from the same matrix; without the push and pop, its shift and scale would
    // carry over to the next.
    glPushMatrix();
    // The shift is issued before the scale so that it stays in units of the space. LineStart gets
    // the scaled width, the one the line really takes.
    glTranslatef(vi_solidstd::LineStart(Lettering.Justify, W, sx * widths[i]),
                 H - pitch * float(i) - kGlyphShare * pitch, 0);
    // Depth follows the horizontal scale, not the line height: with sx = 30 and D = 10 the factor
    // is 0.75 times Thickness.
    glScalef(sx, kGlyphShare * sy, sx * float(Lettering.Thickness) / (4 * D));
    vi_solidstd::CallGlyphs(Lettering, ShownLines[i].Text.c_str());
    glPopMatrix();
  }
  vi_solidstd::EndLettering();
}

} // namespace vi_solidtxl
