// The control (vi_cont/control.h): its tables, construction and reset,
// the reading of its section, the value road with its events, the
// procedures, colours and blinking, enabling and disabling, and the
// palette elements. Faces, layout, painting and input are in
// control_face.cpp, the self-description in control_description.cpp.
#include "vi_cont/control.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_expr/signature.h"
#include "qk_keyw/keywords.h"
#include "qk_main/log.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "views/vscreen.h"

namespace vi_cont {

// --- Tables ----------------------------------------------------------------------------------

QK_RECORD(ModeString, "knob;turn;horizontal_slider;vertical_slider;count_box;edit_box;change_box");
// The position of a word in this list is the value stored in Content, so the order must stay that
// of ctMin and the constants after it. ReadWordValue searches the list and DescribeProperties
// hands it on for writing.
QK_RECORD(ContentString, "min;med;max");

// ReadColorBlock and the two colour calls turn a name into its position here, and ColorEntry turns
// that position into a field. Reordering one table without the other would set the wrong colour.
const char* const ColorNames[kColorCount] = {
    "border_ink", "border_paper", "top_shadow", "bottom_shadow",     "ink",      "paper",
    "mark",       "select",       "selected_text_ink", "selected_text_paper", "text_ink", "text_paper",
};

// A row's position is the procedure's id: GetIdOfName searches the rows and Invoke switches on the
// matching pr constants. A new row needs its constant and a case at the same position.
const TControlProcedure ControlProcedures[kProcedureCount] = {
    {"SetRange#RR", "RangeFrom RangeTo"},
    {"GetRange#&R&R", "RangeFrom RangeTo"},
    {"SetDecPlaces#C", "DecPlaces"},
    {"DisableInput#", ""},
    {"EnableInput#", ""},
};

// Indexed by event number, in step with EventIds and the parameter table below.
const char* const ControlEventSignatures[kEventCount] = {vi_basic_::procOnRealOutput,
                                                         vi_basic_::procOnRealOutputChanged};
const char* const ControlEventParameters[kEventCount] = {vi_basic_::procdOnRealOutput,
                                                         vi_basic_::procdOnRealOutputChanged};

// Gives write access to a colour by its number. An index of kColorCount or more is cut to the last
// entry instead of reading past the array, so callers that must reject a bad number check it
// first.
vgr::TColor& ColorEntry(TControlColors& colors, DWORD i) {
  vgr::TColor* entries[kColorCount] = {
      &colors.BorderInk,       &colors.BorderPaper,       &colors.TopShadow, &colors.BottomShadow,
      &colors.Ink,             &colors.Paper,             &colors.Mark,      &colors.Select,
      &colors.SelectedTextInk, &colors.SelectedTextPaper, &colors.TextInk,   &colors.TextPaper,
  };
  return *entries[std::min(i, kColorCount - 1)];
}

// Casting the const away does no harm here, because the other overload just picks an address and
// the colour is returned by value.
vgr::TColor ColorEntry(const TControlColors& colors, DWORD i) {
  return ColorEntry(const_cast<TControlColors&>(colors), i);
}

namespace {

// The mark's own colours.
constexpr vgr::TColor kNormalMark = 0x00FF00;
constexpr vgr::TColor kBlinkMark = 0x0000FF;
// The stock contexts' fallbacks before the framework made them.
constexpr vgr::TColor kFallbackInk = 0x000000;
constexpr vgr::TColor kFallbackText = 0x000000;

}  // namespace

// Builds a set from the stock frame and edit box contexts, or from the fallbacks while these are
// not ready. The result can therefore differ between an early call and a later one. The blink set
// swaps ink with paper for the border, the face and both text pairs, and keeps the shadows.
TControlColors DefaultColors(bool blink) {
  const bool ready = vcore::StockContextsReady();
  const vgr::TGContext* frame = ready ? qk_tool::GetPQKGContext(vi_basic::kFrameContext) : nullptr;
  const vgr::TGContext* edit = ready ? qk_tool::GetPQKGContext(vi_basic::kEditBoxContext) : nullptr;
  const vgr::TColor ink = frame ? frame->InkColor : kFallbackInk;
  const vgr::TColor paper = frame ? frame->PaperColor : vi_basic::kDefaultFaceColor;
  const vgr::TColor top = frame ? frame->TShadow : vi_basic::kDefaultLightFrameColor;
  const vgr::TColor bottom = frame ? frame->BShadow : vi_basic::kDefaultDarkFrameColor;
  const vgr::TColor text = edit ? edit->TextColor : kFallbackText;
  const vgr::TColor textPaper = edit ? edit->PaperColor : vi_basic::kDefaultEditBoxPaperColor;
  if (!blink) return {ink, paper, top, bottom, ink, paper, kNormalMark, ink, text, textPaper, text, textPaper};
  return {paper, ink, top, bottom, paper, ink, kBlinkMark, ink, textPaper, text, textPaper, text};
}

namespace {

// Highest index of a word buffer, not its size: the buffer in ReadColorBlock has 63 + 1 = 64
// bytes, the last one for the terminator.
constexpr DWORD kWordHigh = 63;
// Position taken when the section gives no rectangle of its own.
constexpr INT kStartX = 10;
constexpr INT kStartY = 10;
// The difference the first realisation at start counts as a change by.
constexpr double kStartDifference = 1e-8;

DWORD Len(const char* text) { return DWORD(std::strlen(text)); }

// Copies the message into err. StrAssign takes the highest index of the text, so a message of 20
// characters is passed as 19, and the test keeps an empty one from wrapping below zero.
void Fail(DWORD high, char* err, const char* text) { rtbase::StrAssign(high, err, Len(text) ? Len(text) - 1 : 0, text); }

}  // namespace

// --- Construction and reset -----------------------------------------------------------------------

CAnalogControl::CAnalogControl() {
  InstrumentOptions |= qk_vinst::ioWritesOutputs;
  Options |= view::ofSelectable;
  SystemEvents = 0xFFFF1;
  SystemMethods = 0x3FCF;
  Rect.w = kDefaultSize;
  Rect.h = kDefaultSize;
  CurrentColors = &NormalColors;
  // InitData frees what the pointers hold before it sets defaults, so all of them must already be
  // null or valid at this point.
  InitData();
}

CAnalogControl::~CAnalogControl() {
  InitData();
  if (Font && Font != vgr::DefaultFont()) vgr::ReleaseFont(Font);
  Font = nullptr;
}

// Brings the control back to its defaults, releasing first what it owns. It serves construction,
// the start of each reading, Done and the destructor, so it must stand being run several times in
// a row. The numeric defaults are repeated as literals in DescribeProperties and have to be
// changed there too.
void CAnalogControl::InitData() {
  // A pointer that is not null means a live expression to NeedsTiming, Action and ReadOwnEntry.
  for (qk_expr::TExprTreeRecord** e : {&IndexExpression, &BlinkExpression})
    if (*e) FreeExpression(*e);
  ChangeIcon = nullptr;
  FreeChildren();
  Receivers.DisposeList();
  AutoUpdate = 0;
  // The default font is shared and not owned by the control, so it is left out of the release here
  // and wherever Font is replaced.
  if (Font && Font != vgr::DefaultFont()) vgr::ReleaseFont(Font);
  Font = vgr::DefaultFont();
  FontInfo = vgr::TFontInfoEx{};
  vgr::GetFontInfoEx(Font, FontInfo);
  NormalColors = DefaultColors(false);
  BlinkColors = DefaultColors(true);
  CurrentColors = &NormalColors;
  BlinkRate = qk_vinst::kBlinkNormal;
  RangeFrom = 0.0;
  RangeTo = 100.0;
  RangeFromConst = RangeToConst = qk_vinst::kLiteralConst;
  // The texts are derived from the two limits and must follow their assignment.
  MakeRangeTexts();
  RealStep = 1.0;
  RealStepConst = qk_vinst::kLiteralConst;
  Value = RangeFrom;
  ValueConst = qk_vinst::kLiteralConst;
  PreviousValue = Value;
  Output = qk_expr::kEmptyReference;
  Mode = mdKnob;
  Content = ctMin;
  DecPlaces = 2;
  DecPlacesConst = qk_vinst::kLiteralConst;
  std::memset(ChangeIconFile, 0, sizeof ChangeIconFile);
  ChangeIconConst = qk_vinst::kLiteralConst;
  Disabled = InputDisabled = 0;
  Transparent = 0;
  FirstStep = LastStep = 0;
  // With no id bound, CallEvent returns at once and the value passes through unchanged.
  for (INT& id : EventIds) id = kNoEvent;
  ApplyColors();
}

// Ends the child views. The lambda takes each pointer by reference, so one body serves the
// different view types and can null the member itself. Null members are skipped, which makes a
// second call harmless.
void CAnalogControl::FreeChildren() {
  const auto destroy = [this](auto*& child) {
    if (!child) return;
    // The child leaves the control's list before it is ended and deleted, so the list does not
    // keep a dangling pointer.
    Forget(child);
    child->Done();
    delete child;
    child = nullptr;
  };
  destroy(Bar);
  destroy(NumericLine);
  destroy(EditLine);
  destroy(IconView);
  destroy(Overlay);
}

// The control's own expressions, children and font go first, while the base part is still in
// working order.
void CAnalogControl::Done() {
  InitData();
  CInstrument::Done();
}

qk_vinst::CInstrument* MakeControl() { return new CAnalogControl; }

// True for the two jobs Action does beyond the base class: following the output and evaluating the
// blink condition.
bool CAnalogControl::NeedsTiming() { return AutoUpdate != 0 || BlinkExpression != nullptr; }

// Answers a single question, kind 0 with index 0, with the name of the change icon's file. The
// byte at out is the start of a text buffer whose highest index is high. An empty name still
// returns true.
bool CAnalogControl::GetInstrumentInfo(DWORD kind, DWORD index, DWORD high, BYTE& out) {
  if (kind != 0 || index != 0) return false;
  rtbase::StrAssign(high, reinterpret_cast<char*>(&out), rtbase::StrLength(kIconFileHigh, ChangeIconFile),
                    ChangeIconFile);
  return true;
}

// --- Colours ------------------------------------------------------------------------------------

void CAnalogControl::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  // A name that is not in ColorNames gives a negative index and the call is ignored without an
  // error.
  const INT i = vi_indic::ColorIndex(ColorNames, kColorCount, nameHigh, colorName);
  if (i < 0) return;
  ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i)) = color;
  // The changed set may be the one on show, so the colours are passed on again before repainting.
  ApplyColors();
  InvalidateView();
}

DWORD CAnalogControl::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = vi_indic::ColorIndex(ColorNames, kColorCount, nameHigh, colorName);
  return i < 0 ? kUnknownColor : ColorEntry(blink ? BlinkColors : NormalColors, DWORD(i));
}

void CAnalogControl::Blink(bool on) {
  // Switches a pointer and copies nothing, so a colour set during blinking is seen at once if it
  // belongs to the set in use.
  CurrentColors = on ? &BlinkColors : &NormalColors;
  ApplyColors();
  CInstrument::Blink(on);
  InvalidateView();
}

// --- Reading -------------------------------------------------------------------------------------

bool CAnalogControl::ReadSelf(DWORD high, char* err) {
  // The base class reads its part first. InitData then clears what an earlier reading left, so an
  // entry missing from the section ends up at its default.
  if (!CInstrument::ReadSelf(high, err)) return false;
  InitData();
  view::TRect position{kStartX, kStartY, 0, 0};
  // The first callback reads the rectangle, the second gets the other words of the section. Either
  // one returning false stops the reading, with the message in err.
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadEquRectangle(high, err, position.x, position.y, position.w, position.h); },
      [&](const char* word) { return ReadOwnEntry(high, err, word); });
  if (!read) return false;
  // A communicated output is read before every activation that follows it.
  if (AutoUpdate && (qk_expr::GetDEKind(Output) & qk_expr::dkReadableOnDemand)) {
    // The low bits hold an attribute number just when rfAttribute is set; otherwise attribute 0 is
    // asked for.
    const DWORD flags = qk_expr::GetDEKind(Output);
    const DWORD attribute = (flags & qk_expr::rfAttribute) ? flags & qk_expr::kAttributeNumberMask : 0;
    if (qk_expr::CDataElement* element = qk_expr::GetDEElem(Output))
      AddToDataElementList(qk_vinst::deRead, element, attribute, IndexExpression);
  }
  // Built after the last entry, because mode, content, font and range may come in any order in the
  // section.
  BuildFace(position);
  return true;
}

// Reads one entry whose keyword w has already been taken. Each branch reads the rest of its entry
// up to and including the semicolon, and returns false with err filled on failure.
bool CAnalogControl::ReadOwnEntry(DWORD high, char* err, const char* w) {
  using namespace vi_basic_;
  const auto is = [w](const char* keyword) { return std::strcmp(w, keyword) == 0; };
  // The chain stops at the first failure, so the message of the part that failed is the one kept.
  const auto equ = [&](auto read) { return ReadEqu(high, err) && read() && ReadSemicolon(high, err); };
  const auto real = [&](double& v, DWORD& ref) { return equ([&] { return ReadReal(high, err, true, v, ref); }); };
  if (is(kwRANGE_FROM)) return real(RangeFrom, RangeFromConst);
  if (is(kwRANGE_TO)) return real(RangeTo, RangeToConst);
  // Stored without a range check, since range_to may still follow. With the default range an
  // init_value of 150 stays 150 until Initialize sends it through RealizeOutput, which cuts it to
  // 100.
  if (is(kwINIT_VALUE)) return real(Value, ValueConst);
  if (is(kwREAL_STEP)) return real(RealStep, RealStepConst);
  if (is(kwDEC_PLACES)) return equ([&] { return ReadCardinal(high, err, true, DecPlaces, DecPlacesConst); });
  if (is(kwCHANGE_ICON)) {
    vgr::TIconObj* icon = nullptr;
    if (!ReadEquIcon(high, err, kIconFileHigh, ChangeIconFile, icon, ChangeIconConst)) return false;
    ChangeIcon = icon;
    return true;
  }
  if (is(kwRECEIVERS)) {
    // A second receivers entry replaces the first list instead of adding to it.
    Receivers.DisposeList();
    return ReadEquReceivers(high, err, Receivers);
  }
  if (is(kwMODE)) return ReadWordValue(high, err, qk_err::High(ModeString), ModeString, kModeCount, Mode);
  if (is(kwCONTENT)) return ReadWordValue(high, err, qk_err::High(ContentString), ContentString, kContentCount, Content);
  if (is(kwFONT)) {
    void* font = nullptr;
    if (!ReadEquFont(high, err, FontInfo, font)) return false;
    // Reading can succeed without yielding a font; the current one then stays. Otherwise the old
    // font is released before its handle is overwritten.
    if (font) {
      if (Font && Font != vgr::DefaultFont()) vgr::ReleaseFont(Font);
      Font = static_cast<vgr::HFONT>(font);
    }
    return true;
  }
  // These two are bare words without a value, so just the semicolon is left to read.
  if (is(kwTRANSPARENT) || is(kwAUTO_UPDATE)) {
    (is(kwTRANSPARENT) ? Transparent : AutoUpdate) = 1;
    return ReadSemicolon(high, err);
  }
  if (is(qk_keyw::kwBLINK_RATE)) return ReadEquBlinkRate(high, err, BlinkRate);
  if (is(qk_keyw::kwCOLORS)) return ReadColorBlock(high, err, NormalColors, qk_keyw::kwEND_COLORS);
  if (is(qk_keyw::kwBLINK_COLORS)) return ReadColorBlock(high, err, BlinkColors, qk_keyw::kwEND_BLINK_COLORS);
  if (is(kwOUTPUT)) {
    // A repeated output entry replaces the earlier one, and the old index expression would leak if
    // it were not freed. A repeated blink entry is refused instead.
    if (IndexExpression) FreeExpression(IndexExpression);
    return ReadEquDataElement(high, err, Output, IndexExpression, qk_def::vtLongReal, qk_vinst::kAccessWrite);
  }
  if (is(kwBLINK)) {
    if (BlinkExpression) {
      Fail(high, err, qk_err_::_Expression_redefined);
      return false;
    }
    return ReadEquExpression(high, err, BlinkExpression, qk_def::vtBoolean);
  }
  Fail(high, err, qk_err_::_Unknown_identifier);
  return false;
}

// mode = word ; and content = word ; an unknown word ends the reading.
bool CAnalogControl::ReadWordValue(DWORD high, char* err, DWORD namesHigh, const char* names, DWORD count,
                                   DWORD& value) {
  if (!ReadEqu(high, err)) return false;
  vtape::TToken t;
  if (!ReadToken(high, err, t, false)) return false;
  if (t.Kind != vtape::tkIdentifier) {
    Fail(high, err, qk_err_::_Expected_identifier);
    return false;
  }
  const std::string word(t.Text, t.Length);
  const std::string list(names, rtbase::StrLength(namesHigh, names));
  DWORD index = 0;
  // Walks the semicolon list word by word. For "max" in "min;med;max" the spans are 0 to 3, 4 to 7
  // and 8 to 11, where the missing last semicolon is replaced by the list's size, and index
  // becomes 2. The count must equal the number of words, or from would run past the end and
  // compare would throw.
  for (std::size_t from = 0; index < count; ++index) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    if (list.compare(from, end - from, word) == 0) break;
    from = end + 1;
  }
  if (index == count) {
    Fail(high, err, qk_err_::_Unknown_keyword);
    return false;
  }
  // Set after a match, so an unknown word leaves the old value in place.
  value = index;
  return ReadSemicolon(high, err);
}

// colors [;] entries ... end_colors ;
bool CAnalogControl::ReadColorBlock(DWORD high, char* err, TControlColors& colors, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    // Looks at the token's kind first; ReadIdentifier below then takes the word itself.
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) {
      Fail(high, err, qk_err_::_Expected_identifier);
      return false;
    }
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    // The end word is tested before the colour names, and is the one way the loop ends with
    // success.
    if (std::strcmp(word, endWord) == 0) return ReadSemicolon(high, err);
    DWORD i = 0;
    while (i < kColorCount && std::strcmp(word, ColorNames[i]) != 0) ++i;
    if (i == kColorCount) {
      Fail(high, err, qk_err_::_Unknown_keyword);
      return false;
    }
    // Read into a local, so a failed entry leaves the colour as it was. A name given twice keeps
    // its last colour.
    DWORD color = ColorEntry(colors, i);
    if (!ReadEquColor(high, err, color)) return false;
    ColorEntry(colors, i) = color;
  }
}

// --- The value road -------------------------------------------------------------------------------

void CAnalogControl::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                        bool callProcedures) {
  const double v = qk_expr::ValueToLongReal(value);
  // Stored before the events run, so a handler that asks for the value during them sees the new
  // one, not yet cut to the range.
  Value = v;
  RealizeOutput(v, setOutput, callReceivers, callProcedures);
}

void CAnalogControl::InstrumentGetValue(qk_def::TValue* out) {
  if (out) qk_def::SetValueLongReal(out, Value);
}

// Takes the value from the output element instead of from a caller, cuts it to the range and sends
// it down the same road as InstrumentSetValue.
void CAnalogControl::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  // A section may give range_from above range_to, and std::clamp needs its lower limit first. A
  // range of 100 to 0 thus clamps between 0 and 100.
  const double v = std::clamp(FetchOutput(), std::min(RangeFrom, RangeTo), std::max(RangeFrom, RangeTo));
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, v);
  InstrumentSetValue(value, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&value);
}

double CAnalogControl::FetchOutput() {
  double v = RangeFrom;
  qk_def::TValue read{};
  GetDataElement(Output, IndexExpression, &read);
  qk_expr::EncodeValue(&read);
  // If the encoded value is no long real, range_from stands in for it.
  if (read.Type == qk_def::vtLongReal) v = read.LongReal;
  qk_def::DoneValue(&read);
  return v;
}

// Runs the handler bound to the event, if there is one. The handler may change its argument, and
// the changed number goes back through value. If the call fails, value stays as it was, the error
// is reported under the control's name and the caller carries on.
void CAnalogControl::CallEvent(DWORD event, double& value) {
  const INT id = EventIds[event];
  if (id == kNoEvent) return;
  qk_def::TValue argument{}, result{};
  qk_def::SetValueLongReal(&argument, value);
  char text[qk_vinst::kErrorTextHigh + 1] = "";
  if (Invoke(DWORD(id), &argument, result, sizeof text - 1, text))
    value = qk_expr::ValueToLongReal(argument);
  else
    qk_main::RuntimeError(PCompiler, rtbase::StrLength(sizeof Name.Text - 1, Name.Text), Name.Text,
                          rtbase::StrLength(sizeof text - 1, text), text);
  qk_def::DoneValue(&result);
  qk_def::DoneValue(&argument);
}

// The common end of every value change: events, range, output, receivers, face. The events come
// first because they may alter the value, and the range is applied after them so that a handler
// cannot push the value outside it.
void CAnalogControl::RealizeOutput(double value, bool writeOutput, bool callReceivers, bool callProcedures) {
  if (callProcedures) {
    CallEvent(evOnOutput, value);
    // Compares what the first event left, before clamping, with the last realised value.
    if (EventIds[evOnOutputChanged] != kNoEvent && value != PreviousValue) CallEvent(evOnOutputChanged, value);
  }
  // A value that is not a number stays as it is (the face draws it at
  // range_from).
  Value = std::clamp(value, std::min(RangeFrom, RangeTo), std::max(RangeFrom, RangeTo));
  if (writeOutput && Output != qk_expr::kEmptyReference) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, Value);
    SetDataElement(Output, IndexExpression, v);
    qk_def::DoneValue(&v);
  }
  // Receivers are activated after the output is written, so they find the new value there.
  if (callReceivers) MultipleInstrumentsException(Receivers, 0);
  UpdateFace();
  // Must come last: the test for the changed event above needs the value of the previous run.
  PreviousValue = Value;
}

bool CAnalogControl::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CInstrument::Initialize(state, errHigh, errBuf)) return false;
  // Makes the first run count as a change: a start value of 0 is compared with -0.00000001, so the
  // changed event fires although nothing has moved yet.
  PreviousValue = Value - kStartDifference;
  qk_def::TValue value{};
  qk_def::SetValueLongReal(&value, Value);
  InstrumentSetValue(value, true, true, true);
  qk_def::DoneValue(&value);
  return true;
}

void CAnalogControl::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // With all three flags false the value is taken over for display, without writing it back,
  // activating receivers or calling events on each activation.
  if (AutoUpdate) InstrumentUpdate(false, false, false);
  if (!BlinkExpression) return;
  qk_def::TValue v{};
  EvaluateExpression(BlinkExpression, qk_def::vtBoolean, v);
  // The result is judged before DoneValue ends it. If the expression gave no boolean, the blinking
  // stays in its present state.
  const bool boolean = v.Type == qk_def::vtBoolean;
  const bool on = boolean && v.Boolean != 0;
  qk_def::DoneValue(&v);
  if (!boolean) return;
  if (on)
    RegisterBlinking(BlinkRate);
  else
    ForgetBlinking();
}

// --- Procedures -------------------------------------------------------------------------------------

DWORD CAnalogControl::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                  char* declared) {
  // The base class is asked first, so a procedure it finds takes precedence over one of the
  // control's own with the same name.
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  if (id != qk_vinst::kNoMethod || !signature) return id;
  return FindOwnProcedure(
      kProcedureCount, [](DWORD i) { return ControlProcedures[i].Signature; }, nameHigh, signature, strict, sigHigh, declared);
}

// Ids from kProcedureMethodBase up belong to the base class; the ids below are rows of
// ControlProcedures and run here. An id beyond the table, or a null argument list for a procedure
// that needs one, returns false before a stack frame is pushed.
bool CAnalogControl::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                            char* errText) {
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  if (methodId >= kProcedureCount) return false;
  const bool takesArguments = methodId == prSetRange || methodId == prGetRange || methodId == prSetDecPlaces;
  if (takesArguments && !arguments) return false;
  // Paired with PopStackFrame after the switch, so a case must leave with break and not with
  // return.
  PushStackFrame(false);
  switch (methodId) {
    case prSetRange:
      SetRange(qk_expr::ValueToLongReal(arguments[0]), qk_expr::ValueToLongReal(arguments[1]));
      break;
    case prGetRange:
      // Both parameters are passed by reference, so the limits are assigned into the caller's
      // variables.
      qk_expr::AssignValueLongRealEx(&arguments[0], RangeFrom, this);
      qk_expr::AssignValueLongRealEx(&arguments[1], RangeTo, this);
      break;
    case prSetDecPlaces:
      DecPlaces = qk_expr::ValueToCard32(arguments[0]);
      UpdateFace();
      break;
    case prDisableInput:
      // Separate from Disabled: it sets a flag and leaves the child views and the overlay alone.
      InputDisabled = 1;
      break;
    case prEnableInput:
      InputDisabled = 0;
      break;
    default:
      break;
  }
  PopStackFrame();
  return true;
}

void CAnalogControl::SetRange(double from, double to) {
  // A reversed range is ignored silently; equal limits are accepted.
  if (from > to) return;
  RangeFrom = from;
  RangeTo = to;
  // Recomputes the step numbers from the new limits, so it has to run before the slider takes them
  // over.
  SetLastStep();
  if (Bar) {
    Bar->SetRange(FirstStep, LastStep);
    // The value is the same but its place between the new limits is not.
    Bar->SetValue(SliderPosition());
  }
  MakeRangeTexts();
  // A value left outside moves to the nearer limit as a full change with output, receivers and
  // events. With a value of 80, SetRange(0, 50) realises 50. A value still inside triggers none of
  // these.
  if (Value < RangeFrom || Value > RangeTo) RealizeOutput(Value < RangeFrom ? RangeFrom : RangeTo, true, true, true);
  InvalidateView();
}

void CAnalogControl::MakeRangeTexts() {
  // In the pairs the text arrays decay to pointers, so out writes into the members themselves and
  // not into copies.
  for (auto [value, out] : {std::pair{RangeFrom, RangeFromText}, std::pair{RangeTo, RangeToText}}) {
    bool ok = true;
    rtbase::LngRealToStr(kRangeTextDigits, false, value, kRangeTextHigh, out, ok);
  }
}

// --- Enabling ---------------------------------------------------------------------------------------

void CAnalogControl::InstrumentDisable() {
  // A second call would otherwise create another overlay and lose the pointer to the first.
  if (Disabled) return;
  for (view::CView* child : {static_cast<view::CView*>(Bar), static_cast<view::CView*>(NumericLine),
                             static_cast<view::CView*>(EditLine)})
    if (child) child->SetDisable(true);
  // In these three modes an overlay is laid over the whole face to show the state, in addition to
  // disabling the child views.
  if (Mode == mdKnob || Mode == mdTurn || Mode == mdChangeBox) {
    Overlay = new vi_basic::CDisabledView;
    Overlay->Init(view::TRect{0, 0, Rect.w, Rect.h});
    // It covers the face; the mouse still goes to the control.
    Overlay->SetDisable(true);
    RegisterFirst(Overlay);
    Overlay->Show();
  }
  Disabled = 1;
}

void CAnalogControl::InstrumentEnable() {
  if (!Disabled) return;
  for (view::CView* child : {static_cast<view::CView*>(Bar), static_cast<view::CView*>(NumericLine),
                             static_cast<view::CView*>(EditLine)})
    if (child) child->SetDisable(false);
  // Tests the pointer and not the mode, as the overlay exists for some modes only.
  if (Overlay) {
    Forget(Overlay);
    Overlay->Done();
    delete Overlay;
    Overlay = nullptr;
  }
  Disabled = 0;
  InvalidateView();
}

bool CAnalogControl::InstrumentIsEnabled() { return !Disabled; }

// --- Palette elements --------------------------------------------------------------------------------

namespace {

// Marks rows that leave Content alone; it lies outside the values of ContentString.
constexpr DWORD kUnchanged = 0xFFFFFFFF;
struct TElement {
  DWORD Mode;
  DWORD Content;  // kUnchanged: as the control has it
  INT ThumbW, ThumbH;
  INT DropW, DropH;
};
// The row number is the palette index. The thumbnail and the dropped control can differ in size:
// row 4 is shown as 100 by 45 and dropped as 150 by 45.
constexpr TElement kElements[kPaletteElements] = {
    {mdKnob, ctMin, 90, 90, 90, 90},
    {mdKnob, ctMax, 90, 90, 90, 90},
    {mdTurn, kUnchanged, 82, 84, 82, 84},
    {mdHorizontalSlider, ctMin, 100, 18, 100, 18},
    {mdHorizontalSlider, ctMax, 100, 45, 150, 45},
    {mdVerticalSlider, ctMin, 18, 100, 18, 100},
    {mdVerticalSlider, ctMax, 85, 100, 90, 150},
    {mdCountBox, kUnchanged, 80, 18, 80, 18},
    {mdEditBox, kUnchanged, 60, 18, 60, 18},
    {mdChangeBox, kUnchanged, 44, 44, 44, 44},
};

}  // namespace

// Turns an existing control into the variant of row i, keeping its position. Mode and content are
// set before BuildFace, which builds the face for them. An index past the table or a null control
// returns false and changes nothing.
bool ConfigurePaletteElement(DWORD i, CAnalogControl* control, bool thumbnail) {
  if (i >= kPaletteElements || !control) return false;
  const TElement& e = kElements[i];
  control->Mode = e.Mode;
  if (e.Content != kUnchanged) control->Content = e.Content;
  control->BuildFace(view::TRect{control->Rect.x, control->Rect.y, thumbnail ? e.ThumbW : e.DropW,
                                 thumbnail ? e.ThumbH : e.DropH});
  return true;
}

}  // namespace vi_cont
