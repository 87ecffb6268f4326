// The switch_label (vi_swlbl/switch_label.h): construction and reset, the
// reading of its section, the value operations, the press and release
// rules of the mouse and of Enter, the mono timer, the output road,
// painting pressed and released, and its description.
#include "vi_swlbl/switch_label.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_vinst/description.h"
#include "vi_basic_/icons.h"
#include "vi_basic_/strings.h"
#include "vi_indic/lines.h"
#include "vi_indic/paint.h"
#include "vi_sw/switch.h"
#include "views/vtape.h"
#include "views/view.h"

namespace vi_swlbl {

using vi_indic::kWordHigh;
using vi_indic::Refuse;
using vi_indic::TextHigh;

namespace {

constexpr char kOnOutput[] = "OnOutput#l";
constexpr char kOnOutputNames[] = "Output";
constexpr char kOnIndexOutput[] = "OnIndexOutput#Il";
constexpr char kOnIndexOutputNames[] = "Index Output";
constexpr char kItemIndexNames[] = "ItemIndex";
// Method signatures that DescribeProcedures lists when methods are asked for. They share one
// parameter name text, so a signature with other parameters would need a list of its own.
constexpr const char* kAnnounced[] = {"SetIndex#n", "SetLook#n", "GetIndex#&n"};
constexpr DWORD kItemPart = 19;
// The colour names of a block.
const char* const kColorNames[kSwitchLabelColors] = {"paper", "ink", "top_shadow", "bottom_shadow", "select"};

qk_vinst::TPoint IconSize(vgr::TIcon icon) {
  INT w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return {w, h};
}

// Only a plain Enter counts: with Shift, Ctrl or Alt held the code is not taken, so such
// combinations neither press nor release the switch.
bool IsEnter(const vcore::TEvent& event) {
  return vcore::KeyVirtual(event.Code) == vcore::VK_RETURN &&
         (event.Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt)) == 0;
}

}  // namespace

// --- Construction and reset ---------------------------------------------------------------------

CSwitchLabel::CSwitchLabel() {
  // The size is free by default. The FIXED_SIZE entry sets the option cleared here again.
  InstrumentOptions = (InstrumentOptions | qk_vinst::ioWritesOutputs) & ~qk_vinst::ioFixedSize;
  SystemEvents = kSwitchLabelSystemEvents;
  SystemMethods = kSwitchLabelSystemMethods;
  ItemIcon = vi_basic_::PiconSwLabel40;
  ResetSwitch();
  const qk_vinst::TPoint icon = IconSize(ItemIcon);
  // Room for the icon plus the frame on both sides: an icon 40 points wide gives 40 + 2 * 2 = 44.
  Rect.w = icon.x + 2 * kSwitchLabelFrame;
  Rect.h = icon.y + 2 * kSwitchLabelFrame;
  // GetMinMaxSize answers ContentSize as the minimum, so it must be set before a section has been
  // read too.
  ContentSize = {Rect.w, Rect.h};
}

CSwitchLabel::~CSwitchLabel() {
  vi_sw::DisposeChild(Overlay);
}

// Brings the object back to the defaults of an empty section. It runs on a new object, before each
// reading and in Done, so it must cope both with fields never filled and with ones that own
// something. A new field needs its default here as well, or a second reading would start with the
// old value.
void CSwitchLabel::ResetSwitch() {
  // The base is reset first, so that the switch's own choices below, such as Frame and
  // HideWithoutItem, are the ones that last.
  Reset();
  if (OutputExpr != nullptr) FreeExpression(OutputExpr);
  Receivers.DisposeList();
  HideWithoutItem = 1;
  HiddenForNoItem = 0;
  Value = 0;
  InitConst = -1;
  LastSent = 0;
  MonoTime = 0;
  MonoLevel = 0;
  MonoTimeConst = MonoLevelConst = -1;
  Logic = vi_sw::lgSetFlipFlop;
  vi_sw::DisposeChild(Overlay);
  Disabled = 0;
  Output = qk_expr::kEmptyReference;
  Pressed = 0;
  // Pressed and PaintOffset change together. ShowPressed returns early when Pressed already
  // matches, so an offset left over here would not be corrected by it.
  PaintOffset = {0, 0};
  SelectColor = kSelectColor;
  BlinkSelectColor = kBlinkSelectColor;
  OnOutputId = -1;
  Frame = kSwitchLabelFrame;
  OnIndexOutputId = -1;
  mouseTracking_ = keyTracking_ = false;
}

void CSwitchLabel::Done() {
  // The mono timer is registered on this object and must be gone before its fields are emptied, or
  // a late evTimer would apply a state to an ended switch.
  view::ForgetTimer(this);
  ResetSwitch();
  CMultiLabel::Done();
}

// --- Reading ------------------------------------------------------------------------------------

bool CSwitchLabel::ReadSelf(DWORD high, char* err) {
  // This calls CInstrument and not CMultiLabel, because the entries of the section, the items
  // included, are read by ReadEntry below.
  if (!CInstrument::ReadSelf(high, err)) return false;
  // ReadEntry stores straight into the fields, so the defaults must be in place before the first
  // entry; what the section leaves out keeps them.
  ResetSwitch();
  // One font variable serves the whole section: it starts as the default font and the same
  // variable is handed to the reading of each ITEM.
  vgr::HFONT font = vgr::DefaultFont();
  view::TRect rect{0, 0, 0, 0};
  ExplicitSize = 0;
  bool blinkSeen = false;
  const bool read = ReadSectionEntries(
      high, err,
      [&] { return ReadOwnPosition(high, err, rect); },
      [&](const char* word) { return ReadEntry(high, err, word, font, blinkSeen); });
  if (!read) return false;
  // Sizes can be computed only now, when the items and the position are known. After a failed
  // reading neither the sizes nor the event ids are set.
  CalcItemSizes(rect);
  OnIndexOutputId = vi_indic::EventId(*this, kOnIndexOutput);
  OnOutputId = vi_indic::EventId(*this, kOnOutput);
  return true;
}

// Reads a colour block into a five-entry copy and stores it only on success, so a refused block
// leaves the colours as they were. The copy starts with the present colours. The fifth colour
// lives in a field of its own, outside the array, hence the split before and after.
bool CSwitchLabel::ReadColors(DWORD high, char* err, DWORD* colors, DWORD& select, const char* endWord) {
  DWORD block[kSwitchLabelColors];
  // The order must match kColorNames: the label's colours first, then select at index
  // kSelectEntry.
  std::copy(colors, colors + vi_lbl::kLabelColors, block);
  block[kSelectEntry] = select;
  if (!vi_indic::ReadColorBlock(*this, high, err, kColorNames, kSwitchLabelColors, block, endWord)) return false;
  std::copy(block, block + vi_lbl::kLabelColors, colors);
  select = block[kSelectEntry];
  return true;
}

// Reads one entry, chosen by its keyword, and answers false with the message in err when it is
// refused. The caller keeps blinkSeen and the font between calls.
bool CSwitchLabel::ReadEntry(DWORD high, char* err, const char* word, vgr::HFONT& font, bool& blinkSeen) {
  // Through the string_view the comparisons below look at the characters, not at the addresses of
  // the keywords.
  const std::string_view w(word);
  if (w == vi_basic_::kwRECEIVERS) return ReadEquReceivers(high, err, Receivers);
  if (w == vi_basic_::kwINIT_VALUE) return vi_sw::ReadEquBoolean(*this, high, err, Value, InitConst);
  if (w == vi_basic_::kwMONO)
    return vi_sw::ReadMono(*this, high, err, MonoTime, MonoTimeConst, MonoLevel, MonoLevelConst);
  if (w == vi_basic_::kwMONO_TIME) return vi_sw::ReadMonoTime(*this, high, err, MonoTime, MonoTimeConst);
  if (w == vi_basic_::kwMONO_LEVEL) return vi_sw::ReadMonoLevel(*this, high, err, MonoLevel, MonoLevelConst);
  if (w == vi_basic_::kwOUTPUT)
    return ReadEquDataElement(high, err, Output, OutputExpr, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (w == vi_basic_::kwLOGIC)
    return vi_indic::ReadChoiceEntry(*this, high, err, vi_sw::LogicWords, vi_sw::kLogicCount, Logic);
  if (w == vi_basic_::kwTRANSPARENT) {
    // Both marks are needed: ShowPressed and the description look at Transparent, while the view
    // itself has its own option bit.
    Transparent = 1;
    Options |= vi_indic::kTransparentViewOption;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwFIXED_SIZE) {
    InstrumentOptions |= qk_vinst::ioFixedSize;
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwBLINK_RATE) return ReadEquBlinkRate(high, err, BlinkRate);
  if (w == vi_basic_::kwJUSTIFY)
    return vi_indic::ReadChoiceEntry(*this, high, err, vi_lbl::JustifyWords, vi_lbl::kJustifyWords, Justify);
  if (w == vi_basic_::kwCOLORS) return ReadColors(high, err, Colors, SelectColor, vi_basic_::kwEND_COLORS);
  if (w == vi_basic_::kwBLINK_COLORS)
    return ReadColors(high, err, BlinkColors, BlinkSelectColor, vi_basic_::kwEND_BLINK_COLORS);
  if (w == vi_basic_::kwDRIVER_EXCEPTION) return ReadEquDriverException(high, err);
  if (w == vi_basic_::kwITEM) return ReadItem(high, err, font);
  if (w == vi_basic_::kwBLINK) {
    // A second BLINK is refused before it is read, so the first expression in BlinkExpr is not
    // overwritten.
    if (blinkSeen)
      return Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
    blinkSeen = true;
    return ReadEquExpression(high, err, BlinkExpr, qk_def::vtBoolean);
  }
  return Refuse(high, err, qk_err::High(qk_err_::_Unknown_identifier), qk_err_::_Unknown_identifier);
}

bool CSwitchLabel::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  minimum = ContentSize;
  maximum = {vi_sw::kUnlimitedSize, vi_sw::kUnlimitedSize};
  return true;
}

// --- Values -------------------------------------------------------------------------------------

bool CSwitchLabel::Initialize(DWORD& state, DWORD errHigh, char* errBuf) {
  if (!CMultiLabel::Initialize(state, errHigh, errBuf)) return false;
  // The starting state counts as already sent, so a first press that yields the same value does
  // not call the receivers again, unless same data is to be sent.
  LastSent = Value;
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, Value);
  // Every flag is on: the start behaves like a full change of state. If the switch starts at the
  // mono level, its mono time begins here.
  RealizeOutput(v, true, true, true, true);
  return true;
}

void CSwitchLabel::RealizeOutput(const qk_def::TValue& value, bool writeElement, bool activateReceivers,
                                 bool callOnOutput, bool restartMono) {
  BYTE v = qk_expr::ValueToBoolean(value) ? 1 : 0;
  // The answer of OnOutput replaces the value, so the state, the output element and the mono test
  // below all work with what the procedure decided.
  if (callOnOutput) v = vi_sw::CallOnOutput(*this, OnOutputId, v);
  Value = v;
  if (writeElement) {
    qk_def::TValue out{};
    qk_def::SetValueBoolean(&out, v);
    SetDataElement(Output, OutputExpr, out);
  }
  if (restartMono) {
    // Only the mono level is temporary. With a mono time set and MonoLevel 1, a new state 1 starts
    // the timer, while a state 0 cancels one still running.
    if (MonoTime != 0 && Value == MonoLevel)
      view::RegisterTimer(this, MonoTime);
    else
      view::ForgetTimer(this);
  }
  // The receivers come last, when the state and the output element already hold the new value they
  // may ask for.
  if (activateReceivers) MultipleInstrumentsException(Receivers, 0);
}

void CSwitchLabel::FetchOutput(qk_def::TValue* value) {
  // FALSE is set beforehand, so that it stands if the element leaves the value untouched.
  qk_def::SetValueBoolean(value, 0);
  GetDataElement(Output, OutputExpr, value);
  if (value->Type != qk_def::vtBoolean) {
    // A value of another type is released before it is overwritten, as it may own storage.
    qk_def::DoneValue(value);
    qk_def::SetValueBoolean(value, 0);
  }
  Value = value->Boolean ? 1 : 0;
}

// Sets the state from outside. The receivers are called exactly as the flag asks, without the
// comparison with LastSent that Apply makes, and the mono timer is started or cancelled to fit the
// new state.
void CSwitchLabel::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers,
                                      bool callProcedures) {
  qk_def::TValue copy{};
  qk_def::CopyValue(&copy, value);
  RealizeOutput(copy, setOutput, callReceivers, callProcedures, true);
  qk_def::DoneValue(&copy);
}

void CSwitchLabel::InstrumentGetValue(qk_def::TValue* out) { qk_def::SetValueBoolean(out, Value); }

// Takes the state from the output element and passes it on like a value set from outside, so
// OnOutput, if asked for, may still change it.
void CSwitchLabel::InstrumentUpdate(bool setOutput, bool callReceivers, bool callProcedures) {
  qk_def::TValue v{};
  FetchOutput(&v);
  InstrumentSetValue(v, setOutput, callReceivers, callProcedures);
  qk_def::DoneValue(&v);
}

// --- Enabling and geometry ----------------------------------------------------------------------

void CSwitchLabel::InstrumentDisable() {
  // A second disabling would otherwise create another overlay and lose the pointer to the first.
  if (Disabled) return;
  Overlay = vi_sw::ShowDisabledOverlay(*this);
  Disabled = 1;
}

void CSwitchLabel::InstrumentEnable() {
  if (!Disabled) return;
  vi_sw::DisposeChild(Overlay);
  Disabled = 0;
  InvalidateView();
}

bool CSwitchLabel::InstrumentIsEnabled() { return !Disabled; }

void CSwitchLabel::NewRect(const view::TRect& rect) {
  CMultiLabel::NewRect(rect);
  // The overlay is placed relative to the switch, so it starts at 0, 0 and only has to follow the
  // size.
  if (Disabled && Overlay != nullptr) Overlay->NewRect(view::TRect{0, 0, Rect.w, Rect.h});
}

// --- Input --------------------------------------------------------------------------------------

bool CSwitchLabel::Inside(const vcore::TEvent& event) const {
  // The right and bottom edges are outside: with a width of 44, x runs from 0 to 43. While the
  // mouse is captured the position can also be negative.
  return event.X() >= 0 && event.Y >= 0 && event.X() < Rect.w && event.Y < Rect.h;
}

void CSwitchLabel::Apply(bool value, bool restartMono) {
  Value = value ? 1 : 0;
  // This must be worked out before LastSent is overwritten. If LastSent is 1 and the value is 1
  // again, the receivers are left out, yet OnOutput and the output element are still served.
  const bool changed = Value != LastSent || (StateFlags & qk_vinst::sfSendSameData) != 0;
  LastSent = Value;
  // Every push needs its pop below, so no return may come between them.
  PushStackFrame(false);
  qk_def::TValue v{};
  qk_def::SetValueBoolean(&v, Value);
  RealizeOutput(v, true, changed, true, restartMono);
  PopStackFrame();
}

void CSwitchLabel::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (vi_sw::RefuseWithoutAccess(*this, event)) return;
  if (Disabled) {
    vi_sw::SelectOwnerOnPress(*this, *event);
    return;
  }
  // The base sees the event first and may use it up; the test for kind 0 further down catches
  // that.
  CMultiLabel::ReceiveEvent(event);
  if (event->Kind == vcore::evTimer) {
    // The mono return happens once. It stands before the test for HiddenForNoItem, so a switch
    // that is hidden for want of an item still falls back in time.
    view::ForgetTimer(this);
    StopEvent(event);
    // The opposite of the mono level is applied: MonoLevel 1 gives 0. The timer has just been
    // dropped and is not to be started again.
    Apply(!MonoLevel, false);
    return;
  }
  if (HiddenForNoItem || event->Kind == 0) return;
  bool value = false;
  switch (event->Kind) {
    case vcore::evMouseDown:
      // A further left press during tracking is ignored, so the capture is begun once for each
      // release.
      if (event->Button() != vcore::mbLeft || PVOwner == nullptr || mouseTracking_) return;
      vgr::SetStockMouse(vgr::smHand);
      Select();
      ShowPressed(true);
      mouseTracking_ = true;
      BeginCaptureMouse();
      StopEvent(event);
      // PressValue answers true only for logics that act at the press. The mono timer is not
      // started here but at the release, so the mono time does not run out because the button is
      // held long.
      if (vi_sw::PressValue(Logic, value)) Apply(value, false);
      return;
    case vcore::evMouseMove:
      if (mouseTracking_) {
        // Dragging out shows the switch released and dragging back in shows it pressed again.
        // Other logics keep the pressed look wherever the pointer goes.
        if (Logic <= vi_sw::lgSetFlipFlop) ShowPressed(Inside(*event));
        StopEvent(event);
        return;
      }
      vgr::SetStockMouse(vgr::smHand);
      // An ordinary move is not stopped but turned into a hover broadcast, so that it can be
      // handled further on.
      event->Kind = vcore::evBroadcast;
      event->Code = vi_sw::cmHover;
      return;
    case vcore::evMouseUp:
      if (!mouseTracking_ || event->Button() != vcore::mbLeft) return;
      // Tracking and capture end before the value is applied, since Apply runs the application's
      // procedure.
      mouseTracking_ = false;
      EndCaptureMouse();
      StopEvent(event);
    {
      // The look of logics 0 to 2 follows the pointer (up to the release
      // itself): a release outside changes nothing. The on-press logics
      // stay pressed and always release.
      const bool shownPressed = Pressed && (Logic > vi_sw::lgSetFlipFlop || Inside(*event));
      // The look is reset only after shownPressed was taken, because this call clears Pressed.
      ShowPressed(false);
      // The present state is passed in since a flip-flop derives its new value from it.
      if (shownPressed && vi_sw::ReleaseValue(Logic, Value != 0, value)) Apply(value, true);
      return;
    }
    case vcore::evKeyDown:
      // While Enter is held, repeated key-down events find keyTracking_ set and do not press
      // again.
      if (!IsEnter(*event) || !IsSelected() || PVOwner == nullptr || keyTracking_) return;
      keyTracking_ = true;
      StopEvent(event);
      ShowPressed(true);
      if (vi_sw::PressValue(Logic, value)) Apply(value, false);
      return;
    case vcore::evKeyUp:
      if (!keyTracking_ || !IsEnter(*event)) return;
      keyTracking_ = false;
      StopEvent(event);
      ShowPressed(false);
      // A key has no position, so unlike the mouse its release is not tested for lying inside.
      if (vi_sw::ReleaseValue(Logic, Value != 0, value)) Apply(value, true);
      return;
    default:
      return;
  }
}

// --- Painting -----------------------------------------------------------------------------------

void CSwitchLabel::ShowPressed(bool on) {
  if ((Pressed != 0) == on) return;
  Pressed = on ? 1 : 0;
  PaintOffset = on ? qk_vinst::TPoint{1, 1} : qk_vinst::TPoint{0, 0};
  // The state and the offset are already kept, so a hidden switch shows the right look at its next
  // paint.
  if (!IsVisible()) return;
  vi_indic::OffXor(this);
  // The content moves by one point, and a transparent switch has no paper to cover the old
  // drawing. Hiding and showing it lets the background be painted anew.
  if (Transparent && !TransparencyDisabled()) {
    Hide();
    Show();
    return;
  }
  if (!InitGC()) return;
  PaintView();
  PaintViewSelect();
  DoneGC();
}

void CSwitchLabel::PaintView() {
  if (HiddenForNoItem) return;
  CMultiLabel::PaintView();
  // The raised (or, pressed, sunken) frame belongs to every paint.
  PaintFrame();
}

void CSwitchLabel::PaintFrame() {
  vi_indic::CPaintContext context;
  vgr::SetGCWriteMode(vgr::wmPaint);
  const DWORD* block = CurrentColors;
  const DWORD light = block[vi_lbl::lcBottomShadow], dark = block[vi_lbl::lcTopShadow];
  // Exchanging the two shadow colours is what turns the raised frame into a sunken one; the style
  // stays the same.
  vgr::SetGCTShadow(Pressed ? dark : light);
  vgr::SetGCBShadow(Pressed ? light : dark);
  vgr::BorderFrame(0, 0, Rect.w, Rect.h, kSwitchLabelFrame, kRaisedFrameStyle);
}

void CSwitchLabel::PaintViewSelect() {
  if (HiddenForNoItem) return;
  // The select line lies on the outer point of the two-point frame. Painting the frame again
  // therefore removes the line when the selection has gone.
  PaintFrame();
  if (!IsSelected()) return;
  vi_indic::CPaintContext context;
  // The block in use is recognised by its address, so CurrentColors must point at BlinkColors
  // itself, not at a copy.
  vgr::SetGCInkColor(CurrentColors == BlinkColors ? BlinkSelectColor : SelectColor);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
}

// --- Description --------------------------------------------------------------------------------

void CSwitchLabel::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  vi_indic::DescribeEvent(e, flags, OnOutputId, kOnOutput, kOnOutputNames);
  vi_indic::DescribeEvent(e, flags, OnIndexOutputId, kOnIndexOutput, kOnIndexOutputNames);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (const char* s : kAnnounced)
    e->Signature(true, qk_desc::pekMethod, TextHigh(s), s, TextHigh(kItemIndexNames), kItemIndexNames);
}

void CSwitchLabel::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  switch (part) {
    case vi_indic::kMainPart: {
      vi_sw::DescribeSwitchEntries(*this, e,
                                   {Output, OutputExpr, BlinkExpr, BlinkRate, Value, InitConst, Logic, &Receivers,
                                    MonoTime, MonoTimeConst, MonoLevel, MonoLevelConst});
      DescribeFlag(e, TextHigh(vi_basic_::kwTRANSPARENT), vi_basic_::kwTRANSPARENT,
                   TextHigh(vi_basic_::kwTRANSPARENTc), vi_basic_::kwTRANSPARENTc, Transparent != 0);
      DescribeFlag(e, TextHigh(vi_basic_::kwFIXED_SIZE), vi_basic_::kwFIXED_SIZE, TextHigh(vi_basic_::kwFIXED_SIZEc),
                   vi_basic_::kwFIXED_SIZEc, (InstrumentOptions & qk_vinst::ioFixedSize) != 0);
      DescribeKeywordEquIdentifier(e, TextHigh(vi_basic_::kwJUSTIFY), vi_basic_::kwJUSTIFY,
                                   TextHigh(vi_basic_::kwJUSTIFYc), vi_basic_::kwJUSTIFYc, Justify != vi_lbl::jsLeft,
                                   Justify, TextHigh(vi_lbl::kJustifyChoices), vi_lbl::kJustifyChoices);
      // Without items one empty ITEM block is still described, with describedItem_ null to mark
      // that there is none.
      if (Items.first == nullptr) {
        describedItem_ = nullptr;
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, vi_indic::kEmptyItemAttributes, qk_desc::eaNone, 0, "", nullptr, e);
      }
      for (vlist::CListElem* l = Items.first; l != nullptr; l = l->next) {
        // This must be set before the Rule call, so that the description of the block's content
        // knows which item is meant.
        describedItem_ = static_cast<vi_mlbl::CMultiLabelItem*>(l);
        Rule(qk_desc::stBlock, kItemPart, TextHigh(vi_basic_::kwITEM), vi_basic_::kwITEM, TextHigh(vi_basic_::kwITEMc),
             vi_basic_::kwITEMc, l == Items.first ? vi_indic::kFirstItemAttributes : vi_indic::kFurtherItemAttributes,
             qk_desc::eaNone, 0, "", nullptr, e);
      }
      // No item may stay noted after the loop, as the items can be freed by a later reset.
      describedItem_ = nullptr;
      // The blocks passed here hold only the label's colours, so whether a select colour differs
      // from its default is told separately.
      vi_lbl::DescribeLabelColorGroups(*this, e, Colors, BlinkColors, SelectColor != kSelectColor,
                                       BlinkSelectColor != kBlinkSelectColor);
      break;
    }
    case vi_indic::kColorsPart:
    case vi_indic::kBlinkColorsPart: {
      const bool blink = part == vi_indic::kBlinkColorsPart;
      vi_lbl::DescribeLabelColorBlock(*this, e, blink ? BlinkColors : Colors,
                                      blink ? vi_lbl::LabelBlinkColors : vi_lbl::LabelColors);
      // The label's helper does not know the select colour, so it is added here, with the default
      // that belongs to the block described.
      DescribeKeywordEquColor(e, TextHigh(vi_basic_::kwSELECT), vi_basic_::kwSELECT, TextHigh(vi_basic_::kwSELECTc),
                              vi_basic_::kwSELECTc, blink ? BlinkSelectColor : SelectColor,
                              blink ? kBlinkSelectColor : kSelectColor);
      break;
    }
    default:
      // The item, its text list and its lines are described as the
      // multi_label describes them.
      CMultiLabel::DescribeProperties(part, e);
      break;
  }
}

qk_vinst::CInstrument* MakeSwitchLabel() {
  Init_();
  return new CSwitchLabel;
}

void Init_() {
  static int runs = 0;
  // Only the first call does the work, so each MakeSwitchLabel may call this. The count is raised
  // before the other modules are prepared, and it has no lock, which relies on calls from one
  // thread.
  if (runs++ != 0) return;
  vi_mlbl::Init_();
  vi_sw::Init_();
}

}  // namespace vi_swlbl
