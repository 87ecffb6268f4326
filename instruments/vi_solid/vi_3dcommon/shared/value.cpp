// The value logic the 3D instruments share (vi_3dcommon/value.h).
#include "vi_3dcommon/value.h"

#include <GL/gl.h>

#include <cstring>

#include "glview/glcolor.h"
#include "glview/material.h"
#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "qk_3d/render.h"
#include "qk_3d_/keywords.h"
#include "qk_3dm/light.h"
#include "qk_comp/compiler.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_main/log.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"

namespace vi_3dcommon {

// Carries a 3D instrument's section from its text through evaluation to the drawing. Reset clears
// a section, ReadValueSection fills it with expressions, an output element and two background
// colours, and Evaluate and EvaluateBlink later turn the expressions into a value and a blinking
// registration. BindEvents stores the ids that CallEvent and DescribeEvents take, so it has to run
// before them. The background colours are written under TInstrumentLock, because the render thread
// draws from the same instrument. The functions at the end prepare passes and materials for that
// thread and copy materials for the editor.
QK_RECORD(LookWords, "look_1;look_2");

namespace {

// The group status bit that says the group is drawn in passes: while it
// is set, new data wait for the render thread's hand-over.
constexpr DWORD kDrawnInPassesBit = 7;
// The state of the normal block's rule when its colour differs from the
// default (written and shown open), and of the blink block's.
constexpr std::uint64_t kChangedColorsState = 0x80000000u | qk_vinst::rfDefined;
constexpr std::uint64_t kChangedBlinkColorsState = qk_vinst::rfDefined;
// The data-element flag that makes an element followed during activation.
constexpr DWORD kFollowedElement = 1u << 29;

bool Is(const char* word, const char* keyword) {
  return std::strcmp(word, keyword) == 0;
}

// Counts the characters without the terminator: "look_1" gives 6, while its highest index is 5.
DWORD Len(const char* text) {
  return DWORD(std::strlen(text));
}

// The message with a blank and the word after it; false.
bool RefuseWith(DWORD high, char* err, const char* message, const char* word) {
  // The number passed with a text here is its highest index, so the single blank below goes with
  // 0. The message must not be empty, or Len(message) - 1 would wrap.
  rtbase::StrAssign(high, err, Len(message) - 1, message);
  rtbase::StrAppend(high, err, 0, " ");
  // The comma operator makes the answer false whatever StrAppend returns. Len(word) stays 0 for an
  // empty word, where Len(word) - 1 would wrap to 0xFFFFFFFF.
  return rtbase::StrAppend(high, err, Len(word), word), false;
}

// expression = e ; and blink = e ; a second one is refused.
bool ReadExpressionEntry(qk_3d::C3DInstrument& i, DWORD high, char* err,
                         qk_expr::TExprTreeRecord*& tree, DWORD type) {
  // The tree pointer doubles as the mark that the entry was read. It has to be null before a
  // section is read, otherwise the first entry is refused as a second one.
  if (tree != nullptr) return vi_frame::RefuseRedefined(high, err);
  return i.ReadEquExpression(high, err, tree, type);
}

// element = expression ; the output element, its index and the value.
bool ReadOutputEntry(qk_3d::C3DInstrument& i, DWORD high, char* err, TValueSection& s,
                     DWORD valueType, const char* word) {
  // A section has one value expression, whether it came from "expression" or from an element
  // entry. Once there is one, the word only decides the message: the name of a data element is a
  // redefinition, any other word an unknown identifier.
  if (s.ValueExpr != nullptr)
    return i.CheckDataElementName2(Len(word), word) ? vi_frame::RefuseRedefined(high, err)
                                                    : vi_frame::RefuseUnknownIdentifier(high, err);
  DWORD type = qk_vinst::kAnyType;
  if (!i.ReadDataElementEquExpression(high, err, Len(word), word, s.OutputElement, s.ValueExpr,
                                      s.IndexExpr, type))
    return false;
  // An element whose type is not known yet passes while the application
  // is being edited.
  const bool anyWhileReading = type == qk_vinst::kAnyType && !(i.StateFlags & qk_vinst::sfReady);
  // Once sfReady is set the exemption is gone, and kAnyType has to pass TypesCompatible like any
  // other type.
  if (!qk_def::TypesCompatible(type, valueType) && !anyWhileReading)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch),
                            qk_err_::_Type_mismatch);
  return true;
}

} // namespace

// Reads entries until the end word of its own kind, so "end_blink_colors" inside a "colors" block
// is refused as an unknown keyword. An empty block is accepted and leaves the pair as it was; a
// repeated background entry overwrites the earlier one.
bool ReadColorBlock(qk_3d::C3DInstrument& i, DWORD high, char* err, TBackgrounds& b, bool blink) {
  if (!i.ReadBlockStart(high, err)) return false;
  const char* endWord = blink ? qk_3d_::kwEND_BLINK_COLORS : qk_3d_::kwEND_COLORS;
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(i, high, err, word)) return false;
    if (Is(word, endWord)) return i.ReadSemicolon(high, err);
    if (!Is(word, qk_3d_::kwBACKGROUND)) return vi_frame::RefuseUnknownKeyword(high, err);
    // The colour is read into a local that starts from the stored one, and the pair is written
    // only after the read succeeded, so a faulty entry does not change it.
    DWORD color = blink ? b.Blink : b.Normal;
    if (!i.ReadEquColor(high, err, color)) return false;
    // The lock is taken for each entry after its text has been read, so the render thread never
    // waits for the parsing.
    TInstrumentLock lock(i);
    (blink ? b.Blink : b.Normal) = color;
    // Current() is shown rather than the colour just read, so a view in its blink phase keeps the
    // alternative. A new alternative is only stored here and appears with the next Blink.
    if (!blink) ShowColor(i, b.Current());
  }
}

// known is set first and withdrawn at the end. A known word with a faulty entry therefore answers
// false with known true, and a foreign word answers true with known false; the caller has to look
// at known before it takes the answer for a successful read.
bool ReadControlEntry(qk_3d::C3DInstrument& i, DWORD high, char* err, const char* word,
                      TControlFields f, DWORD outputType, bool& known) {
  known = true;
  if (Is(word, qk_3d_::kwRECEIVERS)) return i.ReadEquReceivers(high, err, f.Receivers);
  if (Is(word, qk_3d_::kwAUTO_UPDATE)) {
    // The word alone turns the flag on, without a value after it. Nothing here turns it off again.
    f.AutoUpdate = true;
    return i.ReadSemicolon(high, err);
  }
  if (Is(word, qk_3d_::kwBLINK_RATE)) return i.ReadEquBlinkRate(high, err, f.BlinkRate);
  if (Is(word, qk_3d_::kwCOLORS)) return ReadColorBlock(i, high, err, f.Backgrounds, false);
  if (Is(word, qk_3d_::kwBLINK_COLORS)) return ReadColorBlock(i, high, err, f.Backgrounds, true);
  if (Is(word, qk_3d_::kwOUTPUT))
    return i.ReadEquDataElement(high, err, f.OutputRef, f.OutputIndexExpr, outputType,
                                qk_vinst::kAccessWrite);
  if (Is(word, qk_3d_::kwBLINK))
    return ReadExpressionEntry(i, high, err, f.BlinkExpr, qk_def::vtBoolean);
  known = false;
  return true;
}

// Adds the output only when auto_update was read, an output was given and its kind word has the
// followed flag. The same word holds the attribute number, which kAttributeNumberMask cuts out for
// the list. A reference with no element behind it adds nothing.
void FollowOutput(qk_3d::C3DInstrument& instrument, const TControlFields& f) {
  const DWORD flags = qk_expr::GetDEKind(f.OutputRef);
  if (!f.AutoUpdate || f.OutputRef == qk_expr::kEmptyReference || !(flags & kFollowedElement))
    return;
  if (qk_expr::CDataElement* e = qk_expr::GetDEElem(f.OutputRef); e != nullptr)
    instrument.AddToDataElementList(qk_vinst::deRead, e, flags & qk_expr::kAttributeNumberMask,
                                    f.OutputIndexExpr);
}

// Sets a cubic space and a square view. Of Rect only the width and height change, the position
// stays.
void SetClassDefaults(qk_3d::C3DInstrument& instrument, DWORD systemMethods, float extent,
                      INT viewSize) {
  instrument.InstrumentOptions |= kClassOption10;
  instrument.Set3DState(qk_3d::s3AllowsMaterials);
  // Inside a 3D container the instrument draws in the container's scene.
  instrument.JoinsContainerScene = true;
  instrument.SystemEvents = kSystemEvents;
  instrument.SystemMethods = systemMethods;
  instrument.DefaultSpace = instrument.Space = glview::TVertex{extent, extent, extent};
  instrument.Rect.w = instrument.Rect.h = viewSize;
}

// Runs the square version first and then replaces what differs, so the order matters. With the
// space {2, 1, 0.5} and a view of 200 by 100, the first call leaves {2, 2, 2} and 200 by 200; the
// lines after it put in the real space and the height 100.
void SetClassDefaults(qk_3d::C3DInstrument& instrument, DWORD systemMethods,
                      const glview::TVertex& space, INT viewWidth, INT viewHeight) {
  SetClassDefaults(instrument, systemMethods, space.x, viewWidth);
  instrument.DefaultSpace = instrument.Space = space;
  instrument.Light.SetSpace(space);
  instrument.Rect.h = viewHeight;
}

// Belongs before a class frees its section or materials, as in LogicalDone, because the render
// thread may use them until PrepareForDone has returned.
void LeaveScene(qk_3d::C3DInstrument& instrument) {
  instrument.PrepareForDone();
  instrument.Set3DState(qk_3d::s3DisableLaunchRepaint);
}

// RenderIdleEvent is the sign that CS exists. The choice is kept in cs_, so the destructor leaves
// exactly what was entered even if the event changes in between. A critical section lets the
// thread that holds it enter again, so nested locks on one thread do not block.
TInstrumentLock::TInstrumentLock(qk_3d::C3DInstrument& instrument)
    : cs_(instrument.RenderIdleEvent != nullptr ? &instrument.CS : nullptr) {
  if (cs_ != nullptr) w32::EnterCriticalSection(cs_);
}

TInstrumentLock::~TInstrumentLock() {
  if (cs_ != nullptr) w32::LeaveCriticalSection(cs_);
}

// The three floats are written one after the other; a reader without the lock could see a mixture
// of two colours.
void ShowColor(qk_3d::C3DInstrument& instrument, DWORD color) {
  glview::ColorToRGB(color, &instrument.BackgroundColor.r, &instrument.BackgroundColor.g,
                     &instrument.BackgroundColor.b);
}

// The defaults in b have to be set before this call, since they become the current colours. It may
// run in a constructor, where the lock takes nothing.
void ResetBackgrounds(qk_3d::C3DInstrument& instrument, TBackgrounds& b) {
  TInstrumentLock lock(instrument);
  b.Normal = b.DefaultNormal;
  b.Blink = b.DefaultBlink;
  b.BlinkShown = false;
  ShowColor(instrument, b.Normal);
}

void SetColor(qk_3d::C3DInstrument& instrument, TBackgrounds& b, DWORD nameHigh, const char* name,
              bool alternative, DWORD color) {
  if (rtbase::StrCompare(nameHigh, name, qk_err::High(qk_3d_::kwBACKGROUND),
                         qk_3d_::kwBACKGROUND) == 0) {
    TInstrumentLock lock(instrument);
    (alternative ? b.Blink : b.Normal) = color;
    // Shows the colour given, not Current(), so a new alternative is visible even in the normal
    // phase. BlinkShown stays as it is, and the next Blink shows its phase's colour again.
    ShowColor(instrument, color);
  }
  instrument.InvalidateView();
}

DWORD GetColor(qk_3d::C3DInstrument& instrument, TBackgrounds& b, DWORD nameHigh, const char* name,
               bool alternative) {
  if (rtbase::StrCompare(nameHigh, name, qk_err::High(qk_3d_::kwBACKGROUND),
                         qk_3d_::kwBACKGROUND) != 0)
    return kNoColor;
  TInstrumentLock lock(instrument);
  return alternative ? b.Blink : b.Normal;
}

void Blink(qk_3d::C3DInstrument& instrument, TBackgrounds& b, bool on) {
  {
    TInstrumentLock lock(instrument);
    // The phase has to be stored before ShowColor, because Current() picks the colour by it:
    // b.Blink when on is true, b.Normal otherwise. The block ends the lock before the base's Blink
    // and the repaint request run.
    b.BlinkShown = on;
    ShowColor(instrument, b.Current());
  }
  instrument.qk_vinst::CInstrument::Blink(on);
  instrument.InvalidateView();
}

// Null expressions are skipped, so a section that was never read can be reset as well. The default
// colours in s.Backgrounds survive and become the current ones.
void Reset(qk_3d::C3DInstrument& instrument, TValueSection& s) {
  for (qk_expr::TExprTreeRecord** e : {&s.ValueExpr, &s.IndexExpr, &s.BlinkExpr})
    if (*e != nullptr) instrument.FreeExpression(*e);
  s.OutputElement = qk_expr::kEmptyReference;
  s.Look = kLook1;
  s.BlinkRate = qk_vinst::kBlinkNormal;
  ResetBackgrounds(instrument, s.Backgrounds);
}

// The index is the word's place in the list: with {"look_1", "look_2"} the word look_2 is found at
// k = 1, which is kLook2, so the list has to follow the order of the caller's constants. index is
// written only on a match, but before the semicolon is read; a missing semicolon fails with the
// new index already stored.
bool ReadEquChoice(qk_3d::C3DInstrument& instrument, DWORD high, char* err,
                   std::initializer_list<const char*> words, DWORD& index, bool wordInMessage) {
  if (!instrument.ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!instrument.ReadToken(high, err, t, true)) return false;
  // The kind is tested before ReadIdentifier so that a number or a sign gets the message about a
  // missing identifier.
  if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
  char word[vi_frame::kWordHigh + 1] = "";
  if (!instrument.ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
  DWORD k = 0;
  for (const char* w : words) {
    if (Is(word, w)) {
      index = k;
      return instrument.ReadSemicolon(high, err);
    }
    ++k;
  }
  return wordInMessage ? RefuseWith(high, err, qk_err_::_Unknown_keyword, word)
                       : vi_frame::RefuseUnknownKeyword(high, err);
}

bool ReadEquLook(qk_3d::C3DInstrument& instrument, DWORD high, char* err, DWORD& look) {
  return ReadEquChoice(instrument, high, err, {"look_1", "look_2"}, look, true);
}

// ReadSectionEntries drives two callbacks, one for the position and one for the word of an entry.
// The order of the tests in the second is their precedence, and a word that none of them takes is
// read as the name of an output element. FinalizeReadSelf runs only after all entries were read
// without failure.
bool ReadValueSection(qk_3d::C3DInstrument& i, DWORD high, char* err, TValueSection& s,
                      DWORD valueType, view::TRect& rect, bool hasLook, const TOwnEntry& own) {
  const bool read = i.ReadSectionEntries(
      high, err, [&] { return i.ReadEquRectangle(high, err, rect.x, rect.y, rect.w, rect.h); },
      [&](const char* word) {
        DWORD id = 0;
        if (i.Is3DSystemKeyword(Len(word), word, id)) return i.Read3DSystemKeyword(high, err, id);
        bool known = false;
        // The class is asked before the common entries, so it can take over a word such as
        // "blink_rate". Its answer counts only when known is set.
        const bool ok = own(word, known);
        if (known) return ok;
        // Without hasLook the word "look" falls through to ReadOutputEntry and is treated as an
        // element name.
        if (hasLook && Is(word, qk_3d_::kwLOOK)) return ReadEquLook(i, high, err, s.Look);
        if (Is(word, qk_3d_::kwBLINK_RATE)) return i.ReadEquBlinkRate(high, err, s.BlinkRate);
        if (Is(word, qk_3d_::kwCOLORS)) return ReadColorBlock(i, high, err, s.Backgrounds, false);
        if (Is(word, qk_3d_::kwBLINK_COLORS))
          return ReadColorBlock(i, high, err, s.Backgrounds, true);
        if (Is(word, qk_3d_::kwEXPRESSION))
          return ReadExpressionEntry(i, high, err, s.ValueExpr, valueType);
        if (Is(word, qk_3d_::kwBLINK))
          return ReadExpressionEntry(i, high, err, s.BlinkExpr, qk_def::vtBoolean);
        return ReadOutputEntry(i, high, err, s, valueType, word);
      });
  return read && i.FinalizeReadSelf(high, err);
}

// The two colour parts describe one background entry each and return, kPartOwn describes the page,
// and any other part adds nothing. DescribeColorGroups gives its two groups the same part numbers
// that are tested here, which ties a group to its contents.
void DescribeValueSection(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e, DWORD part,
                          const TValueSection& s, bool hasLook, const std::function<void()>& own,
                          TOwnColorsChanged owned) {
  using vi_frame::TextHigh;
  if (part == kPartColors || part == kPartBlinkColors) {
    const bool blink = part == kPartBlinkColors;
    i.DescribeKeywordEquColor(e, TextHigh(qk_3d_::kwBACKGROUND), qk_3d_::kwBACKGROUND,
                              TextHigh(qk_3d_::kwBACKGROUNDc), qk_3d_::kwBACKGROUNDc,
                              blink ? s.Backgrounds.Blink : s.Backgrounds.Normal,
                              blink ? s.Backgrounds.DefaultBlink : s.Backgrounds.DefaultNormal);
    return;
  }
  if (part != kPartOwn) return;
  i.DescribeKeywordDataElementEquExpression(
      e, TextHigh(qk_3d_::kwEXPRESSION), qk_3d_::kwEXPRESSION, TextHigh(qk_3d_::kwEXPRESSIONc),
      qk_3d_::kwEXPRESSIONc, s.OutputElement, s.IndexExpr, kOutputAttributes, s.ValueExpr);
  i.DescribeKeywordEquExpression(e, TextHigh(qk_3d_::kwBLINK), qk_3d_::kwBLINK,
                                 TextHigh(qk_3d_::kwBLINKc), qk_3d_::kwBLINKc, s.BlinkExpr);
  i.DescribeBlinkRate(e, 0, "", s.BlinkRate);
  if (hasLook)
    i.DescribeKeywordEquIdentifier(e, TextHigh(qk_3d_::kwLOOK), qk_3d_::kwLOOK,
                                   TextHigh(qk_3d_::kwLOOKc), qk_3d_::kwLOOKc, s.Look != kLook1,
                                   s.Look, qk_err::High(LookWords), LookWords);
  // own may be empty; calling an empty std::function would throw.
  if (own) own();
  DescribeColorGroups(i, e, s.Backgrounds, owned);
}

void DescribeColorGroups(qk_3d::C3DInstrument& i, qk_desc::CPropertiesEnumerator* e,
                         const TBackgrounds& b, TOwnColorsChanged owned) {
  using vi_frame::TextHigh;
  // Either source is enough: a group whose background still has its default counts as changed when
  // the class's own colour in it differs. An unchanged group is still listed, with the state 0.
  const bool normalChanged = b.Normal != b.DefaultNormal || owned.Normal;
  const bool blinkChanged = b.Blink != b.DefaultBlink || owned.Blink;
  i.Rule(qk_desc::stBlock, kPartColors, TextHigh(qk_3d_::kwCOLORS), qk_3d_::kwCOLORS,
         TextHigh(qk_msg_::_Color_settings), qk_msg_::_Color_settings,
         normalChanged ? kChangedColorsState : 0, qk_desc::eaNone, 0, "", nullptr, e);
  i.Rule(qk_desc::stBlock, kPartBlinkColors, TextHigh(qk_3d_::kwBLINK_COLORS),
         qk_3d_::kwBLINK_COLORS, TextHigh(qk_msg_::_Blink_color_settings),
         qk_msg_::_Blink_color_settings, blinkChanged ? kChangedBlinkColorsState : 0,
         qk_desc::eaNone, 0, "", nullptr, e);
}

// The type is compared exactly, so a result that could merely be converted counts as a failure
// too.
bool Evaluate(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* tree, DWORD type,
              qk_def::TValue& value) {
  instrument.EvaluateExpression(tree, type, value);
  if (value.Type == type) return true;
  qk_main::RuntimeError(instrument.PCompiler,
                        rtbase::StrLength(sizeof instrument.Name.Text - 1, instrument.Name.Text),
                        instrument.Name.Text, qk_err::High(qk_err_::_Evaluate), qk_err_::_Evaluate);
  return false;
}

// Without a blink expression the registration stays as it is. Unlike Evaluate, a result of another
// type raises no run-time error here, but it is still disposed at the end.
void EvaluateBlink(qk_3d::C3DInstrument& instrument, qk_expr::TExprTreeRecord* tree, DWORD rate) {
  if (tree == nullptr) return;
  qk_def::TValue v{};
  instrument.EvaluateExpression(tree, qk_def::vtBoolean, v);
  if (v.Type == qk_def::vtBoolean) {
    if (v.Boolean != 0)
      instrument.RegisterBlinking(rate);
    else
      instrument.ForgetBlinking();
  }
  qk_def::DoneValue(&v);
}

// The early return matters because kNoEvent is -1 and would reach Invoke as the id 0xFFFFFFFF. The
// argument goes in by address, which is how a procedure's change comes back to the caller, while
// the procedure's result is disposed unused.
void CallEvent(qk_3d::C3DInstrument& instrument, INT id, qk_def::TValue& argument) {
  if (id == kNoEvent) return;
  qk_def::TValue result{};
  char text[qk_vinst::kErrorTextHigh + 1] = "";
  if (!instrument.Invoke(DWORD(id), &argument, result, sizeof text - 1, text))
    qk_main::RuntimeError(instrument.PCompiler,
                          rtbase::StrLength(sizeof instrument.Name.Text - 1, instrument.Name.Text),
                          instrument.Name.Text, rtbase::StrLength(sizeof text - 1, text), text);
  qk_def::DoneValue(&result);
}

// Writes every one of the count ids, found or not, so none from an earlier binding remains.
// kNoMethod becomes kNoEvent, the value CallEvent and DescribeEvents test for.
void BindEvents(qk_3d::C3DInstrument& instrument, const char* const* signatures, INT* ids,
                DWORD count) {
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  for (DWORD k = 0; k < count; ++k) {
    const DWORD id = instrument.GetIdOfName(Len(signatures[k]), signatures[k], true,
                                            sizeof declared - 1, declared);
    ids[k] = id == qk_vinst::kNoMethod ? kNoEvent : INT(id);
  }
}

// The three arrays run in parallel: entry k is a signature, its parameter names and the id
// BindEvents found for it. An event without a procedure is listed only with dpUnimplementedEvents,
// and then as not defined.
void DescribeEvents(qk_desc::CProcedureEnumerator* e, DWORD flags, const char* const* signatures,
                    const char* const* parameters, const INT* ids, DWORD count) {
  if (e == nullptr || !(flags & qk_vinst::dpEvents)) return;
  for (DWORD k = 0; k < count; ++k) {
    const bool defined = ids[k] != kNoEvent;
    if (!defined && !(flags & qk_vinst::dpUnimplementedEvents)) continue;
    e->Signature(defined, qk_desc::pekEvent, vi_frame::TextHigh(signatures[k]), signatures[k],
                 vi_frame::TextHigh(parameters[k]), parameters[k]);
  }
}

// Each method is listed as defined, since it belongs to the class and needs no procedure in the
// application.
void DescribeMethods(qk_desc::CProcedureEnumerator* e, DWORD flags, const TMethodEntry* methods,
                     DWORD count) {
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (DWORD k = 0; k < count; ++k)
    e->Signature(true, qk_desc::pekMethod, vi_frame::TextHigh(methods[k].Signature),
                 methods[k].Signature, vi_frame::TextHigh(methods[k].Parameters),
                 methods[k].Parameters);
}

// An id found by the base wins over a class method of the same signature. A null signature ends
// with the base's answer before FindProcedure is reached. strict goes to the base's search only.
DWORD MethodIdOf(qk_3d::C3DInstrument& instrument, const TMethodEntry* methods, DWORD count,
                 DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                 char* declared) {
  const DWORD id =
      instrument.qk_3d::C3DInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(methods, count, nameHigh, signature, sigHigh, declared);
}

bool InvokeInherited(qk_3d::C3DInstrument& instrument, DWORD methodId, qk_def::TValue* arguments,
                     qk_def::TValue& result, DWORD errHigh, char* errText, bool& answer) {
  if (errText != nullptr) errText[0] = 0;
  // An id has to lie below both limits to be the class's own. In that case answer is not written,
  // and the caller has to carry out the method itself.
  if (methodId < qk_vinst::kProcedureMethodBase && methodId < qk_3d::kFirst3DMethod) return false;
  // The qualified call goes straight to the base's Invoke and cannot come back into an override of
  // the class.
  answer = instrument.qk_3d::C3DInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  return true;
}

// atOnce is tested first and so overrides the mode. In the last branch store is not called: the
// data stay pending with the class until its paint data are brought up to date. In the other two
// store runs with a lock held, so it should only copy data and call no event procedure.
void HandOver(qk_3d::C3DInstrument& instrument, bool atOnce, const std::function<void()>& store) {
  if (atOnce || instrument.Has3DState(qk_3d::s3SyncLock)) {
    TInstrumentLock lock(instrument);
    store();
  } else if (instrument.Has3DState(qk_3d::s3SyncLockOnCollision)) {
    qk_3d::EnterSelectCS();
    store();
    qk_3d::LeaveSelectCS();
  } else {
    TInstrumentLock lock(instrument);
    instrument.InvalidatePaintData();
  }
}

// Bit 7 is the mask 0x80, so StateBits 0x80 answers true and 0x7F false. Without a group the
// answer is false.
bool DrawnInPasses(const glview::CGroup* group) {
  return group != nullptr && ((group->StateBits >> kDrawnInPassesBit) & 1u) != 0;
}

bool BeginScaledPass(DWORD options, float scale) {
  const bool coloured = !(options & glview::roGeometryOnly);
  if (coloured) glview::GLSetStandardRenderingParameters(options);
  // Mirroring reverses the winding of the triangles, so the outer faces count as back faces and
  // the front ones have to be culled instead.
  glCullFace((options & glview::roMirroredScene) ? GL_FRONT : GL_BACK);
  glEnable(GL_CULL_FACE);
  // The caller's glPopMatrix takes back the scale, but not the culling set above, which the matrix
  // stack does not hold.
  glPushMatrix();
  glScalef(scale, scale, scale);
  return coloured;
}

void PrepareOpaqueMaterials(qk_3d::C3DInstrument& instrument, glview::CRenderInfo* info,
                            std::initializer_list<glview::CMaterial*> materials) {
  glview::CGroup* root = instrument.PGroupNode;
  // An empty list has to stop here, because the next line reads its first element.
  if (root == nullptr || materials.size() == 0) return;
  root->SetPMaterial(*materials.begin());
  for (glview::CMaterial* m : materials) {
    m->SetTextureManager(instrument.GetPTextureManager());
    if (m->IsImage()) {
      m->InitGLTexture(info->Options);
      root->SetTexturingEnablesBit(0);
    }
    // This overwrites the materials themselves, so an alpha set in them earlier is lost.
    m->Diffuse[3] = m->Ambient[3] = m->Specular[3] = m->Emissive[3] = 1;
  }
}

// No pointer to the new list is kept here; it passes to the caller.
qk_3dm::CMaterialInfo* MaterialInfoOf(std::initializer_list<glview::CMaterial*> materials) {
  auto* info = new qk_3dm::CMaterialInfo;
  // The render thread prepares the materials for its context holding
  // SelectCS: the copies are taken between its frames. Without the thread
  // (and its locks) there is nobody to share with.
  const bool rendering = qk_3d::RenderThread != nullptr;
  if (rendering) qk_3d::EnterSelectCS();
  for (glview::CMaterial* m : materials)
    info->AddMaterial(m);
  if (rendering) qk_3d::LeaveSelectCS();
  return info;
}

// A material without a name is skipped, since Len cannot take a null pointer. Of several with the
// same name the first in the list is returned.
glview::CMaterial* FindNamed(DWORD high, const char* name,
                             std::initializer_list<glview::CMaterial*> materials) {
  for (glview::CMaterial* m : materials)
    if (m->Name != nullptr && rtbase::StrCompare(high, name, Len(m->Name), m->Name) == 0) return m;
  return nullptr;
}

void SetMaterialDefaults(glview::CMaterial& m, const char* name, const float (&ambient)[4],
                         const float (&diffuse)[4], const float (&specular)[4], float shininess,
                         std::initializer_list<int> bits) {
  // The old data go first, so that the defaults written below are what remains.
  m.DisposeData(0);
  m.SetName(Len(name), name);
  const auto rgba = [](const float(&c)[4]) { return glview::T4GLfloat{{c[0], c[1], c[2], c[3]}}; };
  m.SetMaterialComponent(glview::kComponentAmbient, rgba(ambient));
  m.SetMaterialComponent(glview::kComponentDiffuse, rgba(diffuse));
  m.SetMaterialComponent(glview::kComponentSpecular, rgba(specular));
  m.Shininess = shininess;
  // The entries are bit numbers from 0 to 31, not masks: {0, 3} adds 1 and 8. Other bits already
  // in the word stay set.
  for (int bit : bits)
    m.MaterialWord |= 1u << bit;
}

} // namespace vi_3dcommon
