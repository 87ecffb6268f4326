// The data switches (vi_mux/switch.h): the meter and the item list, the
// section, the switching steps, colours, layout and the description.
#include "vi_mux/switch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_expr/convert.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_vinst/description.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/neighbours.h"
#include "rtbase/str.h"
#include "vi_basic/shared.h"
#include "vi_basic_/strings.h"
#include "vi_mux_/icons.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vtape.h"

namespace vi_mux {

using namespace qk::literals;

namespace {

// Sizes named High are the last index of a buffer, not its length: a word buffer is declared with
// kWordHigh + 1 = 64 bytes and the readers are given 63.
constexpr DWORD kWordHigh = 63;
constexpr char kMeterClass[] = "meter";
// Added to the base class's options in the constructor. ReadMeterEntry takes ioSequencer away
// again when the section chooses a mode outside the flow graphs.
constexpr DWORD kOptions = qk_vinst::ioSequencer | qk_vinst::ioWritesOutputs;
constexpr DWORD kEvents = 0x7F8F1;
constexpr DWORD kMethods = 0x1E8D;
// The scroll bar's notifications of a new position.
constexpr DWORD kBarEventClass = 8192;
constexpr DWORD kBarMoved = 66, kBarMovedTo = 67;
constexpr vgr::TColor kLGray = 0xBFBFBF;
constexpr std::uint32_t kStockPaperPattern = 1;

// The order must match ciDataBackground (11) and ciNumberColor (12), because ColorName reaches
// this table by subtracting the meter's colour count. The two default tables below use the same
// order.
const char* const kListColorNames[2] = {"data_background", "number_color"};
constexpr vgr::TColor kDefaultList[2] = {0xBFBFBF, 0xFFFFFF};
constexpr vgr::TColor kDefaultBlinkList[2] = {0xFFFFFF, 0x0000FF};

constexpr char kwINPUT_ITEM[] = "input_item";
constexpr char kwEND_INPUT_ITEM[] = "end_input_item";
constexpr char kwOUTPUT_ITEM[] = "output_item";
constexpr char kwEND_OUTPUT_ITEM[] = "end_output_item";
constexpr char kwINPUT[] = "input";
constexpr char kwDEFAULT_INPUT[] = "default_input";
constexpr char kwSHOW_INPUTS[] = "show_inputs";
constexpr char kwSHOW_OUTPUTS[] = "show_outputs";
constexpr char kwSHOW_NUMBERS[] = "show_numbers";
constexpr char kwCONDITION[] = "condition";
// Accepted in an output_item as a second spelling of output. DescribeProperties knows just output,
// so a section written back uses that word.
constexpr char kwOUTPUT_TO[] = "output_to";

// Joins the meter's names and the list's two into one run of 13. With eleven meter colours, index
// 10 is the meter's last and index 12 gives kListColorNames[1], "number_color". The index is not
// checked, so i must be below kColorCount.
const char* ColorName(DWORD i) { return i < vi_meter::kMeterColorCount ? vi_meter::MeterColorNames[i] : kListColorNames[i - vi_meter::kMeterColorCount]; }

// Finds the place of a colour name in Colors and BlinkColors, or -1 when there is none. The name
// is measured within nameHigh + 1 characters and must match exactly, including the case of its
// letters.
INT ColorIndex(DWORD nameHigh, const char* name) {
  const std::string_view n(name, rtbase::StrLength(nameHigh + 1, name));
  for (DWORD i = 0; i < kColorCount; ++i)
    if (n == ColorName(i)) return INT(i);
  return -1;
}

// Last index of a text, as the core's calls expect it: "meter" gives 4. An empty text gives 0
// instead of wrapping below zero, so it can't be told from a text of one character.
DWORD High(const char* s) {
  const std::size_t n = std::strlen(s);
  return n != 0 ? DWORD(n - 1) : 0;
}

// Puts the message in the caller's buffer, bounded by high, and returns false so that a reader can
// refuse and leave in one statement.
bool Refuse(DWORD high, char* err, const char* text) {
  rtbase::StrAssign(high, err, High(text), text);
  return false;
}

// Expressions are given back through the instrument that read them, so the owner must still be
// usable here. The item must not be in the list any more, or must not have joined it yet, because
// its memory goes too.
void FreeItem(qk_vinst::CInstrument& owner, CSwitchItem* item) {
  for (qk_expr::TExprTreeRecord** e : {&item->Condition, &item->Expression, &item->OutputIndex})
    if (*e != nullptr) owner.FreeExpression(*e);
  delete item;
}

}  // namespace

// --- The item list -----------------------------------------------------------------------------

void CItemListView::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  // With no rows to draw, the whole area is still filled, so that nothing old stays on the screen.
  if (Switch == nullptr || Switch->Items.IsEmpty()) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  // y is the top of the current row and n its printed number, counted from 1. The third item is
  // drawn at y = 34 with the number 3.
  INT y = 0;
  DWORD n = 1;
  for (vlist::CListElem* e = Switch->Items.first; e != nullptr; e = e->next, ++n, y += kRowHeight) {
    auto* item = static_cast<CSwitchItem*>(e);
    // Clears the number cell before the text is drawn over it. Without numbers NumberWidth is 0
    // and the icon moves to the left edge.
    vgr::Rectangle(0, y, NumberWidth, kRowHeight);
    if (NumberWidth > 0) {
      char text[16];
      std::snprintf(text, sizeof text, "%u", n);
      vgr::OutTextXYWD(2, y, NumberWidth - kNumberMargin, kRowHeight - 1, sizeof text - 1, text);
    }
    vgr::PutIcon(NumberWidth, y, item->Active ? vi_mux_::Icons[vi_mux_::imgActive16] : vi_mux_::Icons[vi_mux_::imgInactive16]);
    const vgr::TColor ink = gc->InkColor;
    vgr::SetGCInkColor(gc->TextColor);
    vgr::Line(NumberWidth, y + kRowHeight - 1, Rect.w, y + kRowHeight - 1);
    vgr::SetGCInkColor(ink);
  }
  // Fills what the rows leave free. Three items end at y = 51, so in a view 80 high the last 29
  // lines are filled here.
  if (y < Rect.h) vgr::Rectangle(0, y, Rect.w, Rect.h - y);
}

// Builds the pane from the items present at this moment. The content height and the number column
// are computed once and kept, so the items must have been read before; Layout in the switch makes
// the pane after that.
void CItemListPane::Setup(CDataSwitch* owner, INT height, bool numbers) {
  ShowNumbers = numbers;
  ContentHeight = kRowHeight * INT(owner->ItemCount());
  Content = new CItemListView;
  Content->Switch = owner;
  // The list gets a graphics context of its own, which ApplyColors later fills with the list's
  // colours. Its font must be the one used for measuring below, or the numbers would not fit their
  // column.
  vgr::TGContext* own = Content->MakeOwnContext(kListGraphicsContext);
  if (own != nullptr) own->Font = vgr::MessageFont();
  NumberWidth = 0;
  if (numbers) {
    char text[16];
    // Measures one number more than is shown, which can only make the column wider: nine items are
    // measured as "10" and so get room for two digits.
    std::snprintf(text, sizeof text, "%u", owner->ItemCount() + 1);
    NumberWidth = vgr::GetTextW(vgr::MessageFont(), sizeof text - 1, text) + kNumberMargin;
  }
  Content->NumberWidth = NumberWidth;
  Register(Content);
  Bar = new view::CScrollBar;
  Bar->Init({0, 0, vcore::ScrollBarSize, height}, false);
  // Makes the pane the target of the bar's notifications; ReceiveEvent depends on this to scroll
  // the content.
  Bar->SetReceiver(this);
  Register(Bar);
  // Has to come last, as it places both the content and the bar.
  Layout(height);
}

// Sum of the icon column, the numbers and, if needed, the bar. At a height of 80, four items (68
// pixels) need no bar and the width without numbers is 16; five items (85) add the bar's width. A
// content exactly as high as the pane gets no bar.
INT CItemListPane::WidthFor(INT height) const {
  return kIconColumn + NumberWidth + (ContentHeight > height ? vcore::ScrollBarSize : 0);
}

// Places the content and the bar inside the pane for the given height. It sets the pane's own
// width and height but leaves its x and y, which NewRect has set.
void CItemListPane::Layout(INT height) {
  const INT width = WidthFor(height);
  const bool scrolls = ContentHeight > height;
  const INT contentWidth = width - (scrolls ? vcore::ScrollBarSize : 0);
  Rect.w = width;
  Rect.h = height;
  // Bar positions count from 1, so position 1 means no shift. At position 18 the content moves up
  // by 17 pixels, which is one row. When everything fits, the shift is 0 whatever the bar says.
  const INT shift = scrolls && Bar != nullptr ? Bar->Position() - 1 : 0;
  // The content is at least as high as the pane, so PaintView also fills the space below a short
  // list.
  if (Content != nullptr) Content->NewRect({0, -shift, contentWidth, std::max(ContentHeight, height)});
  if (Bar != nullptr) {
    Bar->SetParams(std::max(1, Bar->Position()), 1, std::max(1, ContentHeight), height, 1);
    Bar->NewRect({contentWidth, 0, vcore::ScrollBarSize, height});
    // A bar that is not needed stays in existence, disabled and hidden, so a later change of
    // height can bring it back without making it again.
    Bar->SetDisable(!scrolls);
    if (!scrolls) Bar->Hide(); else Bar->Show();
  }
}

// The width asked for is ignored: the pane takes the width its content needs at this height. A
// caller should therefore ask WidthFor first, as the switch's Layout does.
void CItemListPane::NewRect(const view::TRect& rect) {
  view::CNodeView::NewRect({rect.x, rect.y, WidthFor(rect.h), rect.h});
  Layout(rect.h);
}

void CItemListPane::ReceiveEvent(vcore::TEvent* event) {
  // On a move of the bar, Layout reads the new position from the bar itself, not from the event.
  // Setting Kind to 0 marks the event as used up, and it is not passed on to the base class.
  if (event != nullptr && event->Kind == kBarEventClass && (event->Code == kBarMoved || event->Code == kBarMovedTo)) {
    Layout(Rect.h);
    if (Content != nullptr) Content->InvalidateView();
    event->Kind = 0;
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

void CItemListPane::Done() {
  // The base class finishes while the content and the bar still exist; they are deleted after
  // that. The cleared pointers make a second call harmless for both, and the switch tests Content
  // before it uses it.
  view::CNodeView::Done();
  delete Content;
  Content = nullptr;
  delete Bar;
  Bar = nullptr;
}

// --- The switch --------------------------------------------------------------------------------

CDataSwitch::CDataSwitch(bool multiplexer) : Multiplexer(multiplexer ? 1 : 0) {
  // Options are added to those of the base class, while the two system masks replace its values.
  InstrumentOptions |= kOptions;
  SystemEvents = kEvents;
  SystemMethods = kMethods;
  Rect.w = kDefaultWidth;
  Rect.h = kDefaultHeight;
  // Gives Current a type and a value from the start, so a multiplexer that has not switched yet
  // has 0.0 to write.
  qk_def::SetValueLongReal(&Current, 0.0);
}

CDataSwitch::~CDataSwitch() {
  // Done may have run already. The list is then empty and the meter and pane pointers are null, so
  // those steps find nothing left; Current is released here and not in Done.
  FreeItems();
  FreeMeter();
  qk_def::DoneValue(&Current);
}

// Frees the items and also the four expressions that belong to the switch itself. The first
// element and the count are taken before Reset empties the list, and the following element is read
// before the current one is deleted.
void CDataSwitch::FreeItems() {
  vlist::CListElem* e = Items.first;
  const DWORD count = Items.count;
  Items.Reset();
  for (DWORD i = 0; i < count && e != nullptr; ++i) {
    vlist::CListElem* next = e->next;
    FreeItem(*this, static_cast<CSwitchItem*>(e));
    e = next;
  }
  for (qk_expr::TExprTreeRecord** e : {&Input, &DefaultInput, &OutputIndex, &BlinkExpression})
    if (*e != nullptr) FreeExpression(*e);
}

// Ends the pane before the meter and clears both pointers, so it can be called again from
// InitInstrument, Done and the destructor. The other methods take a null Meter as a switch without
// a meter.
void CDataSwitch::FreeMeter() {
  if (Pane != nullptr) {
    Pane->Done();
    delete Pane;
    Pane = nullptr;
  }
  if (Meter != nullptr) {
    qk_vinst::DestroyInstrument(Meter);
    Meter = nullptr;
  }
}

// Brings the switch back to its defaults before a section is read, with a newly made meter. The
// meter's own initial colours become the switch's first eleven, so the meter has to be initialised
// before they are copied.
void CDataSwitch::InitInstrument() {
  // The meter of an earlier reset goes first.
  FreeMeter();
  qk_vinst::IInstrumentManager* manager = qk_vinst::GetInstrumentManager();
  // A core without an instrument manager is treated like a core that does not know the class
  // "meter": Meter stays null.
  const INT handle = manager != nullptr ? manager->FindClass(High(kMeterClass), kMeterClass) : qk_vinst::kNoClass;
  if (handle != qk_vinst::kNoClass) {
    DWORD flags = 0;
    qk_vinst::CInstrument* made = manager->MakeInstrument(handle, PCompiler, flags);
    Meter = dynamic_cast<vi_meter::CMeter*>(made);
    // The class is found by its name, so the instrument made may be of another type. It is then
    // ended here, since no other pointer keeps it.
    if (Meter == nullptr && made != nullptr) qk_vinst::DestroyInstrument(made);
  }
  FreeItems();
  // The items are already gone at this point, but the defaults below are not set. The failure
  // shows when ReadSelf finds no meter and refuses the section.
  if (Meter == nullptr) return;
  Meter->InitInstrument();
  BlinkRate = qk_vinst::kBlinkNormal;
  for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i) {
    Colors[i] = vi_meter::ColorEntry(Meter->NormalColors, i);
    BlinkColors[i] = vi_meter::ColorEntry(Meter->BlinkColors, i);
  }
  Colors[ciDataBackground] = kDefaultList[0];
  Colors[ciNumberColor] = kDefaultList[1];
  BlinkColors[ciDataBackground] = kDefaultBlinkList[0];
  BlinkColors[ciNumberColor] = kDefaultBlinkList[1];
  // Copies of the starting colours. DescribeProperties compares the present colours with them to
  // see whether a colour block has changed.
  std::copy(Colors, Colors + kColorCount, defaults_);
  std::copy(BlinkColors, BlinkColors + kColorCount, blinkDefaults_);
  CurrentColors = Colors;
  ApplyColors();
  MeterRect = {5, 5, 100, 100};
  ShowItems = ShowNumbers = 0;
  ShowItemsConst = ShowNumbersConst = qk_vinst::kLiteralConst;
  qk_def::SetValueLongReal(&Current, 0.0);
  Output = qk_expr::kEmptyReference;
  // The meter lives as a part of the switch: its timer settings, name and owner name are emptied,
  // and its values come from Action through InstrumentSetValue.
  Meter->TimerInfo.Clear(PCompiler);
  Meter->Name.Text[0] = '\0';
  Meter->OwnerName[0] = '\0';
  Register(Meter);
}

void CDataSwitch::Done() {
  // Expressions are freed through methods of the base class, so the items and the meter go before
  // CInstrument::Done.
  FreeItems();
  FreeMeter();
  CInstrument::Done();
}

// Carries the switch's colours to the parts that draw. The list gets the set for the present blink
// phase, whereas the meter gets both sets, as it is told of the phase by its own Blink. Until this
// runs, a change in Colors or BlinkColors doesn't reach them.
void CDataSwitch::ApplyColors() {
  if (Pane != nullptr && Pane->Content != nullptr && Pane->Content->PGContext != nullptr) {
    vgr::TGContext* gc = Pane->Content->PGContext;
    gc->TextColor = CurrentColors[ciNumberColor];
    gc->PaperColor = CurrentColors[ciDataBackground];
    if (CurrentColors[ciDataBackground] == kLGray) gc->Pattern = vgr::GetStockPattern(kStockPaperPattern);
  }
  if (Meter == nullptr) return;
  for (DWORD i = 0; i < vi_meter::kMeterColorCount; ++i) {
    vi_meter::ColorEntry(Meter->NormalColors, i) = Colors[i];
    vi_meter::ColorEntry(Meter->BlinkColors, i) = BlinkColors[i];
  }
}

void CDataSwitch::ReceiveEvent(vcore::TEvent* event) {
  CInstrument::ReceiveEvent(event);
  if (Meter != nullptr) Meter->ReceiveEvent(event);
}

// Makes or ends the pane to suit ShowItems, then divides the area between pane and meter. The
// result for the meter is left in MeterRect; moving the meter is up to the caller, NewRect or
// ReadSelf.
void CDataSwitch::Layout() {
  if (Meter == nullptr) return;
  if (ShowItems && Pane == nullptr) {
    Pane = new CItemListPane;
    Pane->Setup(this, Rect.h, ShowNumbers != 0);
    Register(Pane);
    // The pane's graphics context exists only since Setup, so earlier calls could not colour it.
    ApplyColors();
  } else if (!ShowItems && Pane != nullptr) {
    Pane->Done();
    delete Pane;
    Pane = nullptr;
  }
  if (Pane != nullptr) {
    const INT pw = Pane->WidthFor(Rect.h);
    // A multiplexer has its inputs on the left of the meter, a demultiplexer its outputs on the
    // right. With a switch of 100 by 80 and a pane 16 wide, the multiplexer's meter gets {16, 0,
    // 84, 80}; the demultiplexer's gets {0, 0, 84, 80} and its pane starts at x = 84.
    if (Multiplexer) {
      Pane->NewRect({0, 0, pw, Rect.h});
      MeterRect = {pw, 0, Rect.w - pw, Rect.h};
    } else {
      MeterRect = {0, 0, Rect.w - pw, Rect.h};
      Pane->NewRect({Rect.w - pw, 0, pw, Rect.h});
    }
  } else {
    MeterRect = {0, 0, Rect.w, Rect.h};
  }
}

void CDataSwitch::NewRect(const view::TRect& rect) {
  // The base class goes first because Layout works from Rect, and Layout goes before the meter
  // because it computes MeterRect.
  CInstrument::NewRect(rect);
  Layout();
  if (Meter != nullptr) Meter->NewRect(MeterRect);
}

void CDataSwitch::InvalidateList() {
  if (Pane != nullptr && Pane->Content != nullptr) Pane->Content->InvalidateView();
}

// --- Values and running -----------------------------------------------------------------------

void CDataSwitch::InstrumentSetValue(const qk_def::TValue& value, bool setOutput, bool callReceivers, bool callEvents) {
  // A value of another type is dropped whole: neither the output nor the meter changes.
  if (value.Type != qk_def::vtLongReal) return;
  // Output is set by the multiplexer's output entry. A demultiplexer has it empty, and its items
  // write their outputs in Action.
  if (setOutput && Output != qk_expr::kEmptyReference) SetDataElement(Output, OutputIndex, value);
  // The meter is told not to set an output, since the writing is done above.
  if (Meter != nullptr) Meter->InstrumentSetValue(value, false, callReceivers, callEvents);
}

void CDataSwitch::InstrumentGetValue(qk_def::TValue* out) {
  // The value read back is the meter's, not Current. Without a meter the caller's value is left as
  // it was.
  if (Meter != nullptr) Meter->InstrumentGetValue(out);
}

// Evaluates a tree that must not be null. v is written just when the result is a real, so a
// caller's starting value survives a failure. The temporary value is released on both ways out.
bool CDataSwitch::EvaluateReal(qk_expr::TExprTreeRecord* tree, double& v) {
  qk_def::TValue x{};
  EvaluateExpression(tree, qk_def::vtLongReal, x);
  const bool ok = x.Type == qk_def::vtLongReal;
  if (ok) v = x.LongReal;
  qk_def::DoneValue(&x);
  return ok;
}

bool CDataSwitch::EvaluateBoolean(qk_expr::TExprTreeRecord* tree, bool& v) {
  qk_def::TValue x{};
  EvaluateExpression(tree, qk_def::vtBoolean, x);
  const bool ok = x.Type == qk_def::vtBoolean;
  // Unlike EvaluateReal, this writes v on failure too, as false. The result tells whether the
  // evaluation gave a boolean, v whether the condition holds.
  v = ok && x.Boolean != 0;
  qk_def::DoneValue(&x);
  return ok;
}

// Asks for timing when there is something to switch: at least one item and, for a demultiplexer,
// its input as well.
bool CDataSwitch::NeedsTiming() { return !Items.IsEmpty() && (Multiplexer || Input != nullptr); }

// One switching step. The multiplexer looks for the first item that holds and writes one output;
// the demultiplexer reads one input and writes to the items that hold. Both keep Active for the
// icons, and the list is repainted only when one of them has changed.
void CDataSwitch::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  bool changed = false;
  // Notes a change just for an item that was active until now, so a step with the same result
  // causes no repainting.
  const auto deactivate = [&](CSwitchItem* item) {
    changed = changed || item->Active != 0;
    item->Active = 0;
  };
  if (Multiplexer) {
    bool found = false;
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
      auto* item = static_cast<CSwitchItem*>(e);
      // An item without a condition can't be chosen; its Active stays 0 as it was made.
      if (item->Condition == nullptr) continue;
      bool holds = false;
      // The order of the tests matters: once an item is found, the conditions after it are not
      // evaluated, and those items are switched off. With the conditions false, true, true and the
      // expressions 10, 20, 30, the output gets 20. A condition that fails to evaluate counts as
      // not holding.
      if (found || !EvaluateBoolean(item->Condition, holds) || !holds) {
        deactivate(item);
        continue;
      }
      // Set before the expression is evaluated. If the expression then fails, nothing is written
      // in this step, and the default input doesn't step in for it.
      found = true;
      changed = changed || item->Active == 0;
      item->Active = 1;
      double v = 0.0;
      if (item->Expression != nullptr && EvaluateReal(item->Expression, v)) {
        qk_def::SetValueLongReal(&Current, v);
        InstrumentSetValue(Current, true, false, false);
      }
    }
    if (!found) {
      double v = 0.0;
      // Without a default input, or when it fails to evaluate, Current keeps the value of an
      // earlier step and is written again below; before the first switching that is 0.0.
      if (DefaultInput != nullptr && EvaluateReal(DefaultInput, v)) qk_def::SetValueLongReal(&Current, v);
      InstrumentSetValue(Current, true, false, false);
    }
    if (changed) InvalidateList();
  } else if (Input != nullptr) {
    double v = 0.0;
    // When the input fails, v stays 0.0, and the flag keeps that 0.0 from reaching the meter and
    // the outputs. The conditions are evaluated all the same, so the icons go on showing which
    // outputs are selected.
    const bool real = EvaluateReal(Input, v);
    qk_def::TValue value{};
    qk_def::SetValueLongReal(&value, v);
    if (real) InstrumentSetValue(value, false, false, false);
    for (vlist::CListElem* e = Items.first; e != nullptr; e = e->next) {
      auto* item = static_cast<CSwitchItem*>(e);
      if (item->Condition == nullptr) continue;
      bool holds = false;
      if (EvaluateBoolean(item->Condition, holds) && holds) {
        changed = changed || item->Active == 0;
        item->Active = 1;
        // Items are independent here: two conditions that hold write the same value to two
        // outputs.
        if (real && item->Output != qk_expr::kEmptyReference) SetDataElement(item->Output, item->OutputIndex, value);
      } else {
        // Switching an item off writes nothing, so its output element keeps what it last received
        // from here.
        deactivate(item);
      }
    }
    qk_def::DoneValue(&value);
    if (changed) InvalidateList();
  }
  // Handled for both kinds after the switching. A blink expression that fails to evaluate ends the
  // blinking, just as a false one does.
  if (BlinkExpression != nullptr) {
    bool on = false;
    if (EvaluateBoolean(BlinkExpression, on) && on)
      RegisterBlinking(BlinkRate);
    else
      ForgetBlinking();
  }
}

void CDataSwitch::Blink(bool on) {
  CInstrument::Blink(on);
  // The set must be chosen before ApplyColors, which reads CurrentColors for the list. The meter
  // is told of the phase separately.
  CurrentColors = on ? BlinkColors : Colors;
  if (Meter != nullptr) Meter->Blink(on);
  ApplyColors();
  InvalidateView();
}

void CDataSwitch::InstrumentSetColor(DWORD nameHigh, const char* colorName, bool blink, DWORD color) {
  const INT i = ColorIndex(nameHigh, colorName);
  // An unknown name changes no colour and gives no error; the colours are still applied and the
  // switch repainted. The blink flag picks the set, whichever phase is on the screen.
  if (i >= 0) (blink ? BlinkColors : Colors)[i] = color;
  ApplyColors();
  vgr::UpdateShadowAltColors(GetPGContext(GCKind));
  InvalidateView();
}

DWORD CDataSwitch::InstrumentGetColor(DWORD nameHigh, const char* colorName, bool blink) {
  const INT i = ColorIndex(nameHigh, colorName);
  // An unknown name gives 0, which can't be told from a stored colour of 0.
  return i < 0 ? 0 : (blink ? BlinkColors : Colors)[i];
}

bool CDataSwitch::GetMinMaxSize(qk_vinst::TPoint& minimum, qk_vinst::TPoint& maximum) {
  (void)minimum, (void)maximum;
  // False with both points untouched: the switch names no limits for its size.
  return false;
}

bool CDataSwitch::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, BYTE& out) {
  (void)kind, (void)index, (void)capacity, (void)out;
  return false;
}

// The meter's mode menu, built from the runtime message scanner's section
// of the basic instruments (the meter honours its disable_menu flag).
void* CDataSwitch::InitWinMenu() { return Meter != nullptr ? Meter->InitWinMenu() : nullptr; }

DWORD CDataSwitch::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh, char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base class's names win over the meter's. A name it doesn't know goes to the meter, which
  // makes the meter's methods callable on the switch itself.
  if (id != qk_vinst::kNoMethod || Meter == nullptr) return id;
  return Meter->GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
}

bool CDataSwitch::Invoke(DWORD methodId, qk_def::TValue* arguments, qk_def::TValue& result, DWORD errHigh,
                         char* errText) {
  // Must divide the ids as GetIdOfName hands them out: those from kProcedureMethodBase up belong
  // to the base class, lower ones go to the meter.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  return Meter != nullptr && Meter->Invoke(methodId, arguments, result, errHigh, errText);
}

// --- Reading ----------------------------------------------------------------------------------

bool CDataSwitch::ReadFlag(DWORD high, char* err, BYTE& flag, DWORD& ref) {
  return ReadFlagOrEquBoolean(high, err, true, flag, ref);
}

// Reads colour entries into set up to endWord. The colours are stored as they are read, so a name
// given twice keeps the later one, and those before an error stay changed in the set.
bool CDataSwitch::ReadColorSet(DWORD high, char* err, vgr::TColor* set, const char* endWord) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    // The kind is tested before ReadIdentifier takes the word, so a number or a sign in its place
    // gets this message.
    if (t.Kind != vtape::tkIdentifier) return Refuse(high, err, qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    if (std::strcmp(word, endWord) == 0) {
      if (!ReadSemicolon(high, err)) return false;
      // The set belongs to the switch; this hands the finished block on to the meter and the list.
      ApplyColors();
      return true;
    }
    const INT i = ColorIndex(High(word), word);
    if (i < 0) return Refuse(high, err, qk_err_::_Unknown_keyword);
    if (!ReadEquColor(high, err, set[i])) return false;
  }
}

// Reads one item block, with keywords that depend on the kind of switch. The item joins the list
// at its end word, so until then this method owns it.
bool CDataSwitch::ReadItem(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  auto* item = new CSwitchItem;
  const char* endWord = Multiplexer ? kwEND_INPUT_ITEM : kwEND_OUTPUT_ITEM;
  // Every refusal after the item is made has to go through here, or the item and its expressions
  // would be lost. A null text means that the reader which failed has already filled the buffer.
  const auto fail = [&](const char* text) {
    FreeItem(*this, item);
    return text != nullptr ? Refuse(high, err, text) : false;
  };
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return fail(nullptr);
    if (t.Kind != vtape::tkIdentifier) return fail(qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return fail(nullptr);
    const std::string_view w(word);
    bool ok = true;
    if (w == endWord) {
      if (!ReadSemicolon(high, err)) return fail(nullptr);
      // The required parts can be tested only at the end, as the entries may come in different
      // orders. A multiplexer's item needs an expression and a demultiplexer's an output; a
      // condition may be left out.
      if (Multiplexer && item->Expression == nullptr) return fail(qk_err_::_Expression_undefined);
      if (!Multiplexer && item->Output == qk_expr::kEmptyReference) return fail(qk_err_::_Unknown_data_element);
      // Appending keeps the order of the section, and for a multiplexer that order is the
      // priority: Action takes the first item that holds.
      Items.Append(item);
      return true;
    }
    if (w == kwCONDITION) {
      // A second condition is refused before it is read, so the pointer to the first tree is not
      // overwritten.
      if (item->Condition != nullptr) return fail(qk_err_::_Expression_redefined);
      ok = ReadEquExpression(high, err, item->Condition, qk_def::vtBoolean);
    } else if (Multiplexer && w == vi_basic_::kwEXPRESSION) {
      if (item->Expression != nullptr) return fail(qk_err_::_Expression_redefined);
      ok = ReadEquExpression(high, err, item->Expression, qk_def::vtLongReal);
    } else if (!Multiplexer && (w == qk_keyw::kwOUTPUT || w == kwOUTPUT_TO)) {
      ok = ReadEquDataElement(high, err, item->Output, item->OutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    } else {
      return fail(qk_err_::_Unknown_identifier);
    }
    if (!ok) return fail(nullptr);
  }
}

// Reads the entries that set up the embedded meter. An unknown word returns true with known false
// and nothing more read, so the caller must look at known before it trusts the result.
bool CDataSwitch::ReadMeterEntry(DWORD high, char* err, const char* word, bool& known) {
  vi_meter::CMeter* m = Meter;
  const std::string_view w(word);
  // Set at the start, so that an error inside a recognised entry is reported as that error and not
  // as an unknown word.
  known = true;
  // Frame of a simple entry: the equals sign, the value, the semicolon. The chain stops at the
  // first part that fails, and that part's message remains in err.
  const auto equ = [&](auto read) { return ReadEqu(high, err) && read() && ReadSemicolon(high, err); };
  if (w == vi_basic_::kwRANGE_FROM) return equ([&] { return ReadReal(high, err, true, m->RangeFrom, m->RangeFromConst); });
  if (w == vi_basic_::kwRANGE_TO) return equ([&] { return ReadReal(high, err, true, m->RangeTo, m->RangeToConst); });
  if (w == vi_basic_::kwLOW_LIMIT) return equ([&] { return ReadReal(high, err, true, m->LowLimit, m->LowLimitConst); });
  if (w == vi_basic_::kwHIGH_LIMIT) return equ([&] { return ReadReal(high, err, true, m->HighLimit, m->HighLimitConst); });
  if (w == vi_basic_::kwREAL_STEP) return equ([&] { return ReadReal(high, err, true, m->RealStep, m->RealStepConst); });
  if (w == vi_basic_::kwHISTORY) return equ([&] { return ReadCardinal(high, err, true, m->History, m->HistoryConst); });
  if (w == vi_basic_::kwDEC_PLACES)
    return equ([&] { return ReadCardinal(high, err, true, m->DecPlaces, m->DecPlacesConst); });
  if (w == vi_basic_::kwH_GRID || w == vi_basic_::kwV_GRID) {
    const bool h = w == vi_basic_::kwH_GRID;
    // Read unsigned, then limited to 0x7FFFFFFF because the painter holds a signed count:
    // 3000000000 becomes 2147483647 and not a negative number.
    DWORD lines = 0;
    if (!equ([&] { return ReadCardinal(high, err, true, lines, h ? m->HGridConst : m->VGridConst); })) return false;
    (h ? m->Painter.HGridLines : m->Painter.VGridLines) = INT(std::min<DWORD>(lines, 0x7FFFFFFF));
    return true;
  }
  if (w == vi_basic_::kwMODE || w == vi_basic_::kwCONTENT) {
    const bool mode = w == vi_basic_::kwMODE;
    // Both words take a name from a list, and the index of the name is what the meter stores. A
    // name not found leaves i equal to count and is refused.
    if (!ReadEqu(high, err)) return false;
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind != vtape::tkIdentifier) return Refuse(high, err, qk_err_::_Expected_identifier);
    char value[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, value)) return false;
    // Both words take a name from a list, and the index of the name is what the meter stores. A
    // name not found leaves i equal to count and is refused.
    const DWORD count = mode ? vi_meter::kMeterModeCount : vi_meter::kContentCount;
    DWORD i = 0;
    while (i < count && std::strcmp(value, mode ? vi_meter::ModeStringArray[i] : vi_meter::ContentStringArray[i]) != 0) ++i;
    if (i == count) return Refuse(high, err, qk_err_::_Unknown_keyword);
    if (mode) {
      m->Mode = i;
      // Only the modes from mdFlowGraph to mdLineFlowGraph leave the ioSequencer option in place.
      if (i < vi_meter::mdFlowGraph || i > vi_meter::mdLineFlowGraph) InstrumentOptions &= ~qk_vinst::ioSequencer;
    } else {
      m->Content = i;
    }
    return ReadSemicolon(high, err);
  }
  if (w == vi_basic_::kwDISABLE_MENU) {
    DWORD ref = qk_vinst::kLiteralConst;
    return ReadFlagOrEquBoolean(high, err, false, m->DisableMenu, ref);
  }
  if (w == vi_basic_::kwFONT) {
    void* font = nullptr;
    const bool ok = ReadEquFont(high, err, m->FontInfo, font);
    // A font that was made is taken over even if the entry fails afterwards, so that its handle
    // isn't lost. The one it replaces is released, except the shared small font, which is not the
    // meter's own.
    if (font != nullptr) {
      if (m->Font != nullptr && m->Font != vgr::SmallFont()) vgr::ReleaseFont(m->Font);
      m->Font = static_cast<vgr::HFONT>(font);
    }
    return ok;
  }
  if (w == vi_basic_::kwMASK) {
    // Read into a local buffer, so an entry that fails leaves the meter's mask and its constant as
    // they were.
    char text[vi_meter::kMaskHigh + 1] = "";
    DWORD ref = qk_vinst::kLiteralConst;
    if (!equ([&] { return ReadString(high, err, true, vi_meter::kMaskHigh - 1, text, ref); })) return false;
    std::memcpy(m->Mask, text, sizeof m->Mask);
    m->Mask[vi_meter::kMaskHigh] = '\0';
    m->MaskConst = ref;
    return true;
  }
  // The colour blocks fill the switch's arrays, not the meter's, because these also hold the two
  // colours of the list. ReadColorSet passes them on.
  if (w == qk_keyw::kwCOLORS) return ReadColorSet(high, err, Colors, qk_keyw::kwEND_COLORS);
  if (w == qk_keyw::kwBLINK_COLORS) return ReadColorSet(high, err, BlinkColors, qk_keyw::kwEND_BLINK_COLORS);
  known = false;
  return true;
}

// Reads the switch's section up to its protected end, then sets sizes and builds the meter. The
// words are tried in order: position, the system keywords, the switch's own, the meter's.
bool CDataSwitch::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  if (Meter == nullptr) {
    char text[qk_vinst::kErrorTextHigh + 1] = "";
    std::snprintf(text, sizeof text, "%s %s", qk_err_::_Unknown_instrument, kMeterClass);
    return Refuse(high, err, text);
  }
  // The position is collected here and applied after the loop, when the items and flags that
  // decide the layout are known.
  view::TRect place = Rect;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) {
      // The section ends by the reader running into its protected end, which is the regular way
      // out of the loop. A failed read without that mark is an error.
      if (PCompiler == nullptr || !PCompiler->ProtectedEndReached) return false;
      break;
    }
    if (t.Kind != vtape::tkIdentifier) return Refuse(high, err, qk_err_::_Expected_identifier);
    char word[kWordHigh + 1] = "";
    if (!ReadIdentifier(high, err, kWordHigh, word)) return false;
    const std::string_view w(word);
    if (w == qk_keyw::kwPOSITION) {
      INT x = 0, y = 0, width = 0, height = 0;
      if (!ReadEquRectangle(high, err, x, y, width, height)) return false;
      // A width or height of zero or less keeps the present one: with Rect at 100 by 80, the
      // values 10, 20, 0, 0 give {10, 20, 100, 80}.
      place = {x, y, width > 0 ? width : Rect.w, height > 0 ? height : Rect.h};
      continue;
    }
    DWORD id = 0;
    bool ok = true;
    if (IsSystemKeyword(kWordHigh, word, id)) {
      ok = ReadSystemKeyword(high, err, id);
    } else if (w == vi_basic_::kwBLINK) {
      ok = ReadEquExpression(high, err, BlinkExpression, qk_def::vtBoolean);
    } else if (w == vi_basic_::kwBLINK_RATE) {
      ok = ReadEquBlinkRate(high, err, BlinkRate);
    } else if ((Multiplexer && w == kwINPUT_ITEM) || (!Multiplexer && w == kwOUTPUT_ITEM)) {
      // The words depend on the kind. An input_item in a demultiplexer matches no branch here,
      // falls through to ReadMeterEntry and is refused there as unknown.
      ok = ReadItem(high, err);
    } else if (!Multiplexer && w == kwINPUT) {
      if (Input != nullptr) return Refuse(high, err, qk_err_::_Expression_redefined);
      ok = ReadEquExpression(high, err, Input, qk_def::vtLongReal);
    } else if (Multiplexer && w == qk_keyw::kwOUTPUT) {
      ok = ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtLongReal, qk_vinst::kAccessWrite);
    } else if (Multiplexer && w == kwDEFAULT_INPUT) {
      if (DefaultInput != nullptr) return Refuse(high, err, qk_err_::_Expression_redefined);
      ok = ReadEquExpression(high, err, DefaultInput, qk_def::vtLongReal);
    } else if ((Multiplexer && w == kwSHOW_INPUTS) || (!Multiplexer && w == kwSHOW_OUTPUTS)) {
      ok = ReadFlag(high, err, ShowItems, ShowItemsConst);
    } else if (w == kwSHOW_NUMBERS) {
      ok = ReadFlag(high, err, ShowNumbers, ShowNumbersConst);
    } else {
      bool known = false;
      ok = ReadMeterEntry(high, err, word, known);
      // Must come before the test of ok, which is true for an unknown word.
      if (!known) return Refuse(high, err, qk_err_::_Expected_identifier);
    }
    if (!ok) return false;
  }
  // The base class's NewRect is called, not the switch's own, which would already move the meter.
  // Layout then finds the final item count and flags, and the meter is built last, with its
  // settings read and its rectangle known.
  CInstrument::NewRect(place);
  Layout();
  Meter->BuildSelf(MeterRect);
  return true;
}

// --- Description ------------------------------------------------------------------------------

void CDataSwitch::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  if (e == nullptr) return;
  CInstrument::DescribeProcedures(flags, e);
  // The four methods listed below are the meter's. They are described here because GetIdOfName and
  // Invoke pass them on to it.
  if (!(flags & qk_vinst::dpMethods)) return;
  // A signature has one letter after the # for each parameter, and the names stand in the same
  // order with a space between them: SetRange#RR goes with RangeFrom and RangeTo.
  static const struct {
    const char* Signature;
    const char* Parameters;
  } kMethods[] = {{"SetLowLimit#R", "LowLimit"},
                  {"SetHighLimit#R", "HighLimit"},
                  {"SetMode#C", "Mode"},
                  {"SetRange#RR", "RangeFrom RangeTo"}};
  for (const auto& m : kMethods)
    e->Signature(true, qk_desc::pekMethod, High(m.Signature), m.Signature, High(m.Parameters), m.Parameters);
}

// Describes one part of the section at a time. The main part lists the entries and names the
// nested blocks by part number; the other cases describe the inside of such a block. Without a
// meter there is nothing to describe, as many values are its own.
void CDataSwitch::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr || Meter == nullptr) return;
  // The numbers given to Rule for the blocks are the same ones the switch statement tests, so both
  // must change together.
  constexpr DWORD kMainPart = 16, kColorsPart = 17, kBlinkColorsPart = 18, kInputItemPart = 19, kOutputItemPart = 20;
  constexpr std::uint64_t kElementAttributes = 0x171FE0;
  // In the order of ColorName: the meter's eleven, then the list's background and numbers. A
  // colour added to one must be added to the other at the same place.
  static const char* const kColorHints[kColorCount] = {
      "Barva inkoustu okraje"_cz, "Barva papíru okraje"_cz,    "Barva horního stínu"_cz,   "Barva dolního stínu"_cz,
      "Barva inkoustu"_cz,        "Barva papíru"_cz,           "Barva normální hodnoty"_cz, "Hodnota dolního limitu"_cz,
      "Hodnota horního limitu"_cz, "Barva svislé mřížky"_cz,   "Barva vodorovné mřížky"_cz,
      "Barva pozadí zobrazení vstupů/výstupů"_cz, "Barva čísel vstupů/výstupů"_cz};
  vi_meter::CMeter* m = Meter;
  switch (part) {
    case kMainPart: {
      DescribeKeywordEquExpression(e, High(vi_basic_::kwBLINK), vi_basic_::kwBLINK, High(vi_basic_::kwBLINKc),
                                   vi_basic_::kwBLINKc, BlinkExpression);
      DescribeBlinkRate(e, High(vi_basic_::kwBLINK_RATEc), vi_basic_::kwBLINK_RATEc, BlinkRate);
      const char* itemWord = Multiplexer ? kwINPUT_ITEM : kwOUTPUT_ITEM;
      const char* itemHint = Multiplexer ? "Vstupní sekce"_cz : "Výstupní sekce"_cz;
      const DWORD itemPart = Multiplexer ? kInputItemPart : kOutputItemPart;
      // A switch without items still describes one block, with describedItem_ null, so that an
      // empty item is there to fill in.
      if (Items.IsEmpty()) {
        describedItem_ = nullptr;
        Rule(qk_desc::stBlock, itemPart, High(itemWord), itemWord, High(itemHint), itemHint, 4, qk_desc::eaNone, 0,
             "", nullptr, e);
      }
      for (vlist::CListElem* i = Items.first; i != nullptr; i = i->next) {
        // The item cases further down learn from this field which item is meant, as the part
        // number is the same for them all. It must therefore be set before Rule.
        describedItem_ = static_cast<CSwitchItem*>(i);
        Rule(qk_desc::stBlock, itemPart, High(itemWord), itemWord, High(itemHint), itemHint,
             i == Items.first ? 6 : 10, qk_desc::eaNone, 0, "", nullptr, e);
      }
      if (Multiplexer) {
        static const char* const kHintDefault = "Vstup, který se použije neplatí-li žádná ze vstupních podmínek"_cz;
        DescribeKeywordEquExpression(e, High(kwDEFAULT_INPUT), kwDEFAULT_INPUT, High(kHintDefault), kHintDefault,
                                     DefaultInput);
        DescribeKeywordEquDataElement(e, High(qk_keyw::kwOUTPUT), qk_keyw::kwOUTPUT,
                                      High("Výstupní proměnná nebo kanál"_cz), "Výstupní proměnná nebo kanál"_cz,
                                      Output, OutputIndex, kElementAttributes);
        DescribeKeywordEquBoolean(e, High(kwSHOW_INPUTS), kwSHOW_INPUTS, High("Zobrazení stavu vstupů"_cz),
                                  "Zobrazení stavu vstupů"_cz, ShowItems != 0, ShowItems != 0, ShowItemsConst);
      } else {
        // The show flag shares ShowItems with the multiplexer and differs just in its word, so
        // reading and layout need one field for both.
        DescribeKeywordEquExpression(e, High(kwINPUT), kwINPUT, High("Vstupní výraz"_cz), "Vstupní výraz"_cz, Input);
        DescribeKeywordEquBoolean(e, High(kwSHOW_OUTPUTS), kwSHOW_OUTPUTS, High("Zobrazení stavu výstupů"_cz),
                                  "Zobrazení stavu výstupů"_cz, ShowItems != 0, ShowItems != 0, ShowItemsConst);
      }
      DescribeKeywordEquBoolean(e, High(kwSHOW_NUMBERS), kwSHOW_NUMBERS,
                                High("Zobrazení číslování vstupů/výstupů"_cz), "Zobrazení číslování vstupů/výstupů"_cz,
                                ShowNumbers != 0, ShowNumbers != 0, ShowNumbersConst);
      DescribeKeywordEquIdentifier(e, High(vi_basic_::kwMODE), vi_basic_::kwMODE, High(vi_basic_::kwMODEc),
                                   vi_basic_::kwMODEc, m->Mode != 0, m->Mode, qk_err::High(vi_meter::ModeString),
                                   vi_meter::ModeString);
      DescribeKeywordEquIdentifier(e, High(vi_basic_::kwCONTENT), vi_basic_::kwCONTENT, High(vi_basic_::kwCONTENTc),
                                   vi_basic_::kwCONTENTc, m->Content != 0, m->Content,
                                   qk_err::High(vi_meter::ContentString), vi_meter::ContentString);
      // The comparison before each value tells whether it differs from the default. These defaults
      // are plain numbers here, 0 to 100 for the range and 25 and 75 for the limits, so a change
      // of the meter's defaults has to be repeated in them.
      DescribeKeywordEquReal(e, High(vi_basic_::kwRANGE_FROM), vi_basic_::kwRANGE_FROM, High(vi_basic_::kwRANGE_FROMc),
                             vi_basic_::kwRANGE_FROMc, m->RangeFrom != 0, m->RangeFrom, m->RangeFromConst);
      DescribeKeywordEquReal(e, High(vi_basic_::kwRANGE_TO), vi_basic_::kwRANGE_TO, High(vi_basic_::kwRANGE_TOc),
                             vi_basic_::kwRANGE_TOc, m->RangeTo != 100, m->RangeTo, m->RangeToConst);
      DescribeKeywordEquReal(e, High(vi_basic_::kwLOW_LIMIT), vi_basic_::kwLOW_LIMIT, High(vi_basic_::kwLOW_LIMITc),
                             vi_basic_::kwLOW_LIMITc, m->LowLimit != 25, m->LowLimit, m->LowLimitConst);
      DescribeKeywordEquReal(e, High(vi_basic_::kwHIGH_LIMIT), vi_basic_::kwHIGH_LIMIT, High(vi_basic_::kwHIGH_LIMITc),
                             vi_basic_::kwHIGH_LIMITc, m->HighLimit != 75, m->HighLimit, m->HighLimitConst);
      DescribeKeywordEquCardinal(e, High(vi_basic_::kwHISTORY), vi_basic_::kwHISTORY, High(vi_basic_::kwHISTORYc),
                                 vi_basic_::kwHISTORYc, m->History != 2, m->History, m->HistoryConst);
      DescribeKeywordEquCardinal(e, High(vi_basic_::kwDEC_PLACES), vi_basic_::kwDEC_PLACES,
                                 High(vi_basic_::kwDEC_PLACESc), vi_basic_::kwDEC_PLACESc, m->DecPlaces != 2,
                                 m->DecPlaces, m->DecPlacesConst);
      DescribeKeywordEquReal(e, High(vi_basic_::kwREAL_STEP), vi_basic_::kwREAL_STEP, High(vi_basic_::kwREAL_STEPc),
                             vi_basic_::kwREAL_STEPc, m->RealStep != 1, m->RealStep, m->RealStepConst);
      // The painter holds the line count as a signed number. The cast back is exact, because
      // ReadMeterEntry has limited it to 0x7FFFFFFF.
      DescribeKeywordEquCardinal(e, High(vi_basic_::kwH_GRID), vi_basic_::kwH_GRID, High(vi_basic_::kwH_GRIDc),
                                 vi_basic_::kwH_GRIDc, m->Painter.HGridLines != 0, DWORD(m->Painter.HGridLines),
                                 m->HGridConst);
      DescribeKeywordEquCardinal(e, High(vi_basic_::kwV_GRID), vi_basic_::kwV_GRID, High(vi_basic_::kwV_GRIDc),
                                 vi_basic_::kwV_GRIDc, m->Painter.VGridLines != 0, DWORD(m->Painter.VGridLines),
                                 m->VGridConst);
      DescribeKeywordEquFont(e, High(vi_basic_::kwFONT), vi_basic_::kwFONT, High(vi_basic_::kwFONTc), vi_basic_::kwFONTc,
                             m->Font != vgr::SmallFont(), m->Font, false, false);
      DescribeKeywordEquString(e, High(vi_basic_::kwMASK), vi_basic_::kwMASK, High(vi_basic_::kwMASKc),
                               vi_basic_::kwMASKc, m->Mask[0] != 0, vi_meter::kMaskHigh, m->Mask, m->MaskConst);
      DescribeFlag(e, High(vi_basic_::kwDISABLE_MENU), vi_basic_::kwDISABLE_MENU, High(vi_basic_::kwDISABLE_MENUc),
                   vi_basic_::kwDISABLE_MENUc, m->DisableMenu != 0);
      // One differing colour out of the 13 is enough to mark the block as changed, which adds the
      // value 2 to its flags below.
      const bool changed = !std::equal(Colors, Colors + kColorCount, defaults_);
      const bool blinkChanged = !std::equal(BlinkColors, BlinkColors + kColorCount, blinkDefaults_);
      Rule(qk_desc::stBlock, kColorsPart, High(qk_keyw::kwCOLORS), qk_keyw::kwCOLORS, High(qk_msg_::_Color_settings),
           qk_msg_::_Color_settings, changed ? 0x80000002ull : 0x80000000ull, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stBlock, kBlinkColorsPart, High(qk_keyw::kwBLINK_COLORS), qk_keyw::kwBLINK_COLORS,
           High(qk_msg_::_Blink_color_settings), qk_msg_::_Blink_color_settings,
           (1ull << 32) | (blinkChanged ? 2ull : 0ull), qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    case kColorsPart:
    case kBlinkColorsPart: {
      const bool blink = part == kBlinkColorsPart;
      const vgr::TColor* set = blink ? BlinkColors : Colors;
      const vgr::TColor* def = blink ? blinkDefaults_ : defaults_;
      for (DWORD i = 0; i < kColorCount; ++i) {
        DWORD d = def[i];
        // For the border paper and the two shadows, indexes 1 to 3, the default is the present
        // system colour in place of the copy taken at the reset. This holds for both sets.
        if (i == 1) d = vi_basic::GetWinFaceColor();
        if (i == 2) d = vi_basic::GetWinDarkFrameColor();
        if (i == 3) d = vi_basic::GetWinLightFrameColor();
        DescribeKeywordEquColor(e, High(ColorName(i)), ColorName(i), High(kColorHints[i]), kColorHints[i], set[i], d);
      }
      return;
    }
    case kInputItemPart:
    case kOutputItemPart: {
      // Null for a switch without items; the entries are then described with empty expressions and
      // an empty reference.
      CSwitchItem* item = describedItem_;
      DescribeKeywordEquExpression(e, High(kwCONDITION), kwCONDITION, High("Podmínka"_cz), "Podmínka"_cz,
                                   item != nullptr ? item->Condition : nullptr);
      if (part == kInputItemPart)
        DescribeKeywordEquExpression(e, High(vi_basic_::kwEXPRESSION), vi_basic_::kwEXPRESSION,
                                     High(vi_basic_::kwEXPRESSIONc), vi_basic_::kwEXPRESSIONc,
                                     item != nullptr ? item->Expression : nullptr);
      else
        DescribeKeywordEquDataElement(e, High(qk_keyw::kwOUTPUT), qk_keyw::kwOUTPUT,
                                      High("Výstupní proměnná nebo kanál"_cz), "Výstupní proměnná nebo kanál"_cz,
                                      item != nullptr ? item->Output : qk_expr::kEmptyReference,
                                      item != nullptr ? item->OutputIndex : nullptr, kElementAttributes);
      return;
    }
    default:
      return;
  }
}

// The maker entered in the class table. The new switch has no meter yet: that comes with
// InitInstrument, which has to run before ReadSelf can succeed.
qk_vinst::CInstrument* MakeMultiplexer() { return new CMultiplexer; }
qk_vinst::CInstrument* MakeDemultiplexer() { return new CDemultiplexer; }

}  // namespace vi_mux
