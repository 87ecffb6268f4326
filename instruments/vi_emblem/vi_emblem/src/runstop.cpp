// What the run/stop symbols share (vi_emblem/runstop.h).
#include "vi_emblem/runstop.h"

#include <cstring>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_err/messages.h"
#include "qk_main/log.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"
#include "views/vview.h"

namespace vi_emblem {

using namespace qk::literals;
using vi_frame::TextHigh;

// Carries the on/off state of the run/stop symbols from its source to the output element and the
// screen. Action evaluates the output expression and hands the result to SetValue, which lets the
// OnOutput procedure change it, writes the data element, stores outputState and calls React. The
// reading methods fill the expression, element and mode that this path uses, and EndSection looks
// up the event id. Procedure ids are shared with CSymbol: the colour procedures come first and the
// class's own procedures follow.
const char kOutputEventSignature[] = "OnOutput#l";
const char kOutputEventParameters[] = "Output";

namespace {


const char* const kFittingNames[kFittingColors] = {"border_ink",        "run",          "stop",
                                                   "run_top_shadow",    "run_bottom_shadow",
                                                   "stop_top_shadow",   "stop_bottom_shadow"};
const char* const kFittingHints[kFittingColors] = {
    "Inkoust pozadí"_cz,          "Aktivní barva"_cz,           "Neaktivní barva"_cz,
    "Aktivní barva horního stínu"_cz, "Aktivní barva dolního stínu"_cz, "Neaktivní barva horního stínu"_cz,
    "Neaktivní barva dolního stínu"_cz};
// In the order of kFittingNames, so run is 0xFFFF00 and stop is 0x7F7F00. Red is the low byte, as
// in the shading generator, which makes the blinking run colour 0x0000FF a full red.
const DWORD kFittingDefaults[kFittingColors] = {0x000000, 0xFFFF00, 0x7F7F00, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000};
const DWORD kFittingBlinkDefaults[kFittingColors] = {0x000000, 0x0000FF, 0x00007F, 0xFFFFFF,
                                                     0x000000, 0xFFFFFF, 0x000000};
// Each signature is tied to its colour by index, which is what CSymbol::Invoke uses to pick the
// entry to change.
const TColorProcedure kFittingProcedures[kFittingColors] = {
    {"SetBorderColor#nnn", rcBorderInk},           {"SetRunColor#nnn", rcRun},
    {"SetStopColor#nnn", rcStop},                  {"SetRunTopShadowColor#nnn", rcRunTopShadow},
    {"SetRunBottomShadowColor#nnn", rcRunBottomShadow}, {"SetStopTopShadowColor#nnn", rcStopTopShadow},
    {"SetStopBottomShadowColor#nnn", rcStopBottomShadow}};

}  // namespace

// Every fitting colour has a setter, so the same constant serves as the colour count and as the
// procedure count at the end.
const TSymbolClass kFittingClass{kFittingColors,        kFittingNames,      kFittingHints, kFittingDefaults,
                                 kFittingBlinkDefaults, kFittingProcedures, kFittingColors};

CRunStop::CRunStop(const TRunStopClass& runStopClass) : CSymbol(runStopClass.Colors), runStop_(runStopClass) {
  // The CSymbol constructor has already set this option, so a class without it has to take it away
  // again here.
  if (!runStopClass.ViewOption) Options &= ~kSymbolViewOption;
  InstrumentOptions |= qk_vinst::ioNoTabSelect | qk_vinst::ioWritesOutputs;
  if (runStopClass.KeepsTimer) InstrumentOptions |= qk_vinst::ioSequencer;
  SystemMethods = kRunStopMethods;
  Rect.w = runStopClass.Width;
  Rect.h = runStopClass.Height;
  // Painting goes through this pointer, so it needs a set to point at before the first Blink call
  // switches it.
  activeColors = colors;
  // ResetDefaults frees any expression that is not null, so both output pointers must be null by
  // now.
  CRunStop::ResetDefaults();
}

void CRunStop::ResetDefaults() {
  CSymbol::ResetDefaults();
  // Goes through the addresses of the members so that each is nulled after it is freed; a second
  // reset then finds nothing to free.
  for (qk_expr::TExprTreeRecord** e : {&output, &outputIndex})
    if (*e != nullptr) FreeExpression(*e), *e = nullptr;
  outputElement = qk_expr::kEmptyReference;
  outputState = paintedState = 0;
  mode = 0;
  // Until EndSection looks the event up, SetValue skips the procedure call.
  onOutputId = kNoOutputEvent;
}

// --- The output ------------------------------------------------------------------------------------

void CRunStop::Action(DWORD reasons) {
  // Calls the CInstrument version and not CSymbol::Action, which would apply the blink condition
  // before the output has been brought up to date.
  CInstrument::Action(reasons);
  if (output != nullptr) {
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, false);
    EvaluateExpression(output, qk_def::vtBoolean, v);
    const bool evaluated = v.Type == qk_def::vtBoolean;
    // A result of another type leaves the output as it was, and the return below then skips the
    // blink condition for this pass too.
    if (evaluated) SetValue(v, true, true, true);
    qk_def::DoneValue(&v);
    if (!evaluated) return;
  }
  ApplyBlink();
}

// The order matters: the event procedure runs first and may change the value, and what it leaves
// is written to the element and then kept as the state. Values that are not boolean are dropped
// before any of this.
void CRunStop::SetValue(const qk_def::TValue& given, bool setOutput, bool, bool callProcedures) {
  if (given.Type != qk_def::vtBoolean) return;
  qk_def::TValue v{};
  // A working copy, because Invoke gets its address as the argument and the caller's value is
  // const.
  qk_def::SetValueBoolean(&v, given.Boolean);
  if (callProcedures && onOutputId != kNoOutputEvent) {
    qk_def::TValue result{};
    char text[kEventErrorHigh + 1] = "";
    // A failed procedure is reported but does not stop the update; the value goes on to the
    // element and the state.
    if (!Invoke(onOutputId, &v, result, kEventErrorHigh, text))
      qk_main::RuntimeError(PCompiler, sizeof Name.Text - 1, Name.Text, rtbase::StrLength(kEventErrorHigh, text), text);
    qk_def::DoneValue(&result);
  }
  // The procedure may have changed its argument; a value that is no
  // longer boolean counts as false.
  const bool on = v.Type == qk_def::vtBoolean && v.Boolean;
  if (setOutput) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, on);
    SetDataElement(outputElement, outputIndex, out);
    qk_def::DoneValue(&out);
  }
  qk_def::DoneValue(&v);
  // The element is written even for an instrument without an owner, but the state and the reaction
  // to it need one.
  if (Owner == nullptr) return;
  outputState = on ? 1 : 0;
  React();
}

void CRunStop::InstrumentSetValue(const qk_def::TValue& v, bool setOutput, bool callReceivers, bool callProcedures) {
  qk_def::TValue copy;
  qk_def::InitValue(&copy);
  qk_def::CopyValue(&copy, v);
  SetValue(copy, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&copy);
}

// Gives the state stored by the last SetValue; the expression is not evaluated again.
void CRunStop::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueBoolean(out, outputState != 0); }

void CRunStop::PaintNow() {
  if (Owner != nullptr) Owner->OffXorRect(Rect);
  // DoneGC is paired with a successful InitGC only; if that fails, nothing is painted.
  if (InitGC()) {
    PaintView();
    DoneGC();
  }
}

// Prepares the graphics context for a symbol's painting. When transparency is disabled the paper
// colour is left at the background colour, so the painting code has to set its own paper colour
// afterwards.
void CRunStop::PaintStart(DWORD ink) {
  vgr::SetGCWriteMode(vgr::wmPaint);
  vgr::SetGCPaperPattern(vgr::GetStockPattern(kSolidPattern));
  vgr::SetGCInkColor(ink);
  if (TransparencyDisabled()) {
    vgr::SetGCPaperColor(kRunStopBackground);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }
}

// --- Reading -------------------------------------------------------------------------------------

CSymbol::TEntry CRunStop::ReadOwnEntry(DWORD high, char* err, const char* word) {
  // Tested before the class entries, so a class cannot claim its mode keyword for something else.
  if (std::strcmp(word, runStop_.Modes.Keyword) == 0)
    return ReadModeWord(high, err, runStop_.Modes, mode) ? TEntry::Read : TEntry::Failed;
  if (const TEntry own = ReadClassEntry(high, err, word); own != TEntry::NotMine) return own;
  if (std::strcmp(word, kwEXPRESSION) == 0) {
    // The data element form fills the same output pointer, so a section can hold one of the two
    // forms, once.
    if (output != nullptr) return vi_frame::RefuseRedefined(high, err), TEntry::Failed;
    return ReadEquExpression(high, err, output, qk_def::vtBoolean) ? TEntry::Read : TEntry::Failed;
  }
  return TEntry::NotMine;
}

CSymbol::TEntry CRunStop::ReadElementEntry(DWORD high, char* err, const char* word) {
  const DWORD wordHigh = TextHigh(word);
  if (output != nullptr) {
    // With an output in place, another data element name counts as a redefinition. Other words are
    // passed back, and ReadSelf refuses them as unknown.
    if (CheckDataElementName2(wordHigh, word)) return vi_frame::RefuseRedefined(high, err), TEntry::Failed;
    return TEntry::NotMine;
  }
  DWORD type = qk_vinst::kAnyType;
  if (!ReadDataElementEquExpression(high, err, wordHigh, word, outputElement, output, outputIndex, type))
    return TEntry::Failed;
  // A type that is still open is accepted as long as the instrument is not ready; after that only
  // boolean will do.
  const bool anyWhileReading = type == qk_vinst::kAnyType && !(StateFlags & qk_vinst::sfReady);
  if (type != qk_def::vtBoolean && !anyWhileReading)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Type_mismatch), qk_err_::_Type_mismatch),
           TEntry::Failed;
  return TEntry::Read;
}

void CRunStop::EndSection(const view::TRect& rect) {
  NewRect(rect);
  char declared[kEventErrorHigh + 1] = "";
  // Looked up once at the end of the section, so that SetValue can call the procedure by id
  // without searching for its name.
  onOutputId = GetIdOfName(TextHigh(kOutputEventSignature), kOutputEventSignature, true, kEventErrorHigh, declared);
}

// --- Describing and procedures -------------------------------------------------------------------

void CRunStop::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (part == kOwnPart) {
    DescribeKeywordDataElementEquExpression(e, TextHigh(kwEXPRESSION), kwEXPRESSION, TextHigh(htEXPRESSION),
                                            htEXPRESSION, outputElement, outputIndex, kOutputAttributes, output);
    DescribeBlink(e);
    DescribeModeWord(e, runStop_.Modes, mode);
    DescribeClassEntries(e);
  }
  DescribeColors(part, e);
}

void CRunStop::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  // Skips CSymbol::DescribeProcedures, which would list the colour procedures at once; here the
  // event comes before them.
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr) return;
  const bool defined = onOutputId != kNoOutputEvent;
  // An event without a procedure is listed only if the caller asks for unimplemented events as
  // well.
  if ((flags & qk_vinst::dpEvents) && ((flags & qk_vinst::dpUnimplementedEvents) || defined))
    e->Signature(defined, qk_desc::pekEvent, TextHigh(kOutputEventSignature), kOutputEventSignature,
                 TextHigh(kOutputEventParameters), kOutputEventParameters);
  if (!(flags & qk_vinst::dpMethods)) return;
  DescribeColorProcedures(e);
  for (DWORD i = 0; i < runStop_.ProcedureCount; ++i) {
    const TOwnProcedure& p = runStop_.Procedures[i];
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Parameters), p.Parameters);
  }
}

DWORD CRunStop::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CSymbol::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod) return id;
  // The class's own procedures are numbered after the colour procedures. With seven colour
  // procedures, own procedure 2 gets id 9, and Invoke subtracts the seven again.
  const DWORD own =
      vi_frame::FindProcedure(runStop_.Procedures, runStop_.ProcedureCount, nameHigh, signature, sigHigh, declared);
  // The not-found value must pass unshifted, or the sum would no longer compare equal to
  // kNoMethod.
  return own == qk_vinst::kNoMethod ? own : own + runStop_.Colors.ProcedureCount;
}

bool CRunStop::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh, char* err) {
  const DWORD colours = runStop_.Colors.ProcedureCount;
  // Colour ids and base ids belong to CSymbol; what lies between them is the class's own range.
  if (methodId >= kBaseMethods || methodId < colours)
    return CSymbol::Invoke(methodId, arguments, result, errHigh, err);
  if (err != nullptr) rtbase::StrAssign(errHigh, err, 0, "");
  const DWORD own = methodId - colours;
  // Checked before the stack frame is pushed, so an unknown id leaves no frame behind.
  if (own >= runStop_.ProcedureCount) return false;
  PushStackFrame(false);
  CallOwnProcedure(own, arguments);
  PopStackFrame();
  return true;
}

}  // namespace vi_emblem
