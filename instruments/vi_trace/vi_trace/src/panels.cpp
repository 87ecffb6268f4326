// The trend's panels (vi_trace/panels.h) and the trend's side of them
// (vi_trace/trend.h): the lamps, the select buttons, the value views, the
// value panel's build, the tools panel, the graph parameters dialog, the
// visibility and selection of the series and the trend's event handling.
#include "vi_trace/panels.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_ardt/ardt.h"
#include "qk_err/record.h"
#include "qk_main/session.h"
#include "qk_odbc/descriptor.h"
#include "qk_serv/run_messages.h"
#include "rtbase/str.h"
#include "vi_frame/reading.h"
#include "vi_trace/trend.h"
#include "vi_trace_/icons.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vscroll.h"

using namespace qk::literals;

namespace vi_trace {

namespace {

using vi_frame::TextHigh;

// The tools panel's buttons.
constexpr INT kButtonW = 20, kButtonH = 19, kButtonY = 2;
constexpr INT kSeparatorH = 2;
// The cursor time's text area (x from the left, width less from the right).
constexpr INT kTimeX = 80, kTimeRightLess = 160;
constexpr INT kTimeShift = 10;
// The value panel's margins.
constexpr INT kMargin = 5;
constexpr INT kLampGap = 7;
constexpr INT kLampGapH = 2;
// Added to the text height to get the side of the square lamp.
constexpr INT kLampExtra = 4;
constexpr std::uint32_t kHandCursor = vgr::smHand;
constexpr std::uint32_t kEnterKey = 13;

// The dialog: section and keys of the runtime message file, the size and
// the window options.
QK_RECORD(_TrendSection, "trend");
QK_RECORD(_CommonSection, "common");
constexpr std::uint32_t kDialogOptions = 2819;
constexpr INT kDialogW = 280, kDialogH = 175;
// The highest signed value: the length is unsigned, but its number box works with INT.
constexpr INT kMaxLength = 2147483647;
constexpr INT kMaxGrid = 999;

// A key in the runtime message file and the text passed along as its default.
struct TText {
  const char* Key;
  const char* Default;
};
const TText tTitle{"_DBTrendGraph", "Graf trendu"};
const TText tGraph{"_DBGraphParameters", "Parametry grafu"};
const TText tLength{"_DBLength", "Délka"_cz};
const TText tUnits{"_DBTimeUnits", "Jednotky"};
const TText tGrid{"_DBNumberOfGridLines", "Počet čar mřížky"_cz};
const TText tHorizontal{"_DBHorizontal", "Vodorovně"_cz};
const TText tVertical{"_DBVertical", "Svisle"};
// The order is that of the unit codes, since the dialog turns a list position straight into a
// code. Samples must stay first, being the one entry offered without a timer.
const TText tUnitNames[] = {{"_DBSamples", "Vzorky"},
                            {"_DBSeconds", "Sekundy"},
                            {"_DBMinutes", "Minuty"},
                            {"_DBHours", "Hodiny"},
                            {"_DBDays", "Dny"}};

std::string Message(const char* section, const TText& text) {
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  // The scanner is shared and remembers its section, so the section is set before each key is
  // read.
  texts.Scanner.SetSection(TextHigh(section), section);
  return texts.GetKeyPMsg(TextHigh(text.Key), text.Key, TextHigh(text.Default), text.Default);
}

// A rectangle given at 96 dots per inch, scaled to the display.
constexpr INT kDesignDpi = 96;
// Multiplies in 64 bits before dividing, which keeps precision and avoids overflow. At 144 dots
// per inch a width of 280 becomes 280 * 144 / 96 = 420.
INT Scale(INT v) { return INT(std::int64_t(v) * vgr::GetResolution() / kDesignDpi); }
vcore::TRect Scaled(INT x, INT y, INT w, INT h) { return vcore::TRect{Scale(x), Scale(y), Scale(w), Scale(h)}; }

void Destroy(view::CView*& v) {
  if (v == nullptr) return;
  // The owner has to drop the view before it is deleted, or it would keep a pointer to freed
  // memory. The caller's pointer ends as null, so a second call does nothing.
  if (v->Owner != nullptr) v->Owner->Forget(v);
  v->Done();
  delete v;
  v = nullptr;
}

template <class T>
void DestroyAs(T*& v) {
  // A T*& cannot bind to CView*&, so a base pointer goes through Destroy and the caller's own
  // pointer is cleared separately.
  view::CView* p = v;
  Destroy(p);
  v = nullptr;
}

}  // namespace

// --- Controls --------------------------------------------------------------------------------

void CSerieLamp::Init(const vcore::TRect& rect, DWORD color, bool on, vgr::TGContext* up, vgr::TGContext* down) {
  CView::Init(rect);
  Color = color;
  // On is the lamp's real state and shown_ the look being painted. They differ only while the
  // mouse button is held.
  On = shown_ = on ? 1 : 0;
  Released = up;
  Pressed = down;
}

void CSerieLamp::Toggle() {
  // The state changes before the notification, because the trend reads On while handling it.
  On = shown_ = On ? 0 : 1;
  InvalidateView();
  vcont::SendNotification(Target(), this, Command);
}

void CSerieLamp::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  const bool inside = event->X() >= 0 && event->X() < Rect.w && event->Y >= 0 && event->Y < Rect.h;
  switch (event->Kind) {
    case vcore::evKeyDown:
      // The Enter key works like a click, but only while the lamp is selected.
      if (IsSelected() && vcore::KeyChar(event->Code) == kEnterKey) {
        Toggle();
        StopEvent(event);
      }
      return;
    case vcore::evMouseDown:
      if (!(event->Button() & vcore::mbLeft)) return;
      // Pressing changes just the look; On waits for the release. The mouse is captured so that a
      // release outside the lamp still arrives here and ends the tracking.
      tracking_ = true;
      BeginCaptureMouse();
      shown_ = 1;
      InvalidateView();
      StopEvent(event);
      return;
    case vcore::evMouseMove:
      vgr::SetStockMouse(kHandCursor);
      if (tracking_) {
        // While dragging, the lamp looks pressed inside its rectangle and shows its real state
        // outside. A lamp that is off thus switches between 1 and 0 as the pointer crosses the
        // edge, repainting only on a change.
        const BYTE look = inside ? 1 : On;
        if (look != shown_) {
          shown_ = look;
          InvalidateView();
        }
      }
      return;
    case vcore::evMouseUp:
      if (!tracking_) return;
      tracking_ = false;
      EndCaptureMouse();
      // Releasing inside completes the click. Releasing outside cancels it and brings back the
      // look of the unchanged state.
      if (inside) {
        Toggle();
      } else {
        shown_ = On;
        InvalidateView();
      }
      StopEvent(event);
      return;
    default: return;
  }
}

void CSerieLamp::PaintView() {
  // The context follows the visible look and not On, so the lamp also appears pressed during a
  // click. Without a context the current colours stay.
  vgr::TGContext* gc = shown_ ? Pressed : Released;
  if (gc != nullptr) {
    vgr::SetGCPaperColor(gc->PaperColor);
    vgr::SetGCTShadow(gc->TShadow);
    vgr::SetGCBShadow(gc->BShadow);
  }
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  vgr::BorderFrame(1, 1, Rect.w - 2, Rect.h - 2, 1, shown_ ? DWORD(vgr::bfSunken) : 0);
  // A fifth of the shorter side: a lamp 20 pixels square gets a radius of 4. A shown serie has a
  // filled circle, a hidden one just the outline.
  const INT r = std::min(Rect.w / 5, Rect.h / 5);
  vgr::SetGCInkColor(Color);
  vgr::SetGCPaperColor(Color);
  if (shown_) vgr::CircleFill(Rect.w / 2, Rect.h / 2, r, true);
  else vgr::Circle(Rect.w / 2, Rect.h / 2, r);
}

void CSerieLamp::PaintViewSelect() {
  vgr::TGContext* gc = shown_ ? Pressed : Released;
  // An unselected lamp draws the frame in its paper colour, which wipes out a selection frame
  // drawn before.
  vgr::SetGCInkColor(IsSelected() && gc != nullptr ? gc->InkColor : gc != nullptr ? gc->PaperColor : 0);
  vgr::Frame(0, 0, Rect.w, Rect.h, 1);
}

vgr::TGContext* CValueView::GetPGContext(std::uint32_t kind) {
  // The trend's value context comes first; the static text's own choice serves when none was
  // assigned.
  return Context != nullptr ? Context : CStaticText::GetPGContext(kind);
}

vgr::TGContext* CSerieButton::GetPGContext(std::uint32_t kind) {
  // Only the two radio looks are replaced, each only if its context was assigned; any other kind
  // goes to the base class.
  if (kind == vcont::gckRadio && Released != nullptr) return Released;
  if (kind == vcont::gckRadioPressed && Pressed != nullptr) return Pressed;
  return CRadioButton::GetPGContext(kind);
}

void CPanelButton::Fire() {
  // The command goes to the owner, which for these buttons is the tools panel. Its ReceiveEvent
  // passes it on to the trend.
  if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evCommand, Command);
}

void CPanelCheckBox::Fire() {
  // The mark flips before the command is sent, so the box already shows the new state when the
  // trend acts on it.
  SetChecked(!Checked());
  if (Owner != nullptr) view::CEventHandler::Send(Owner, vcore::evCommand, Command);
}

// --- The tools panel ----------------------------------------------------------------------------

CToolsPanel::~CToolsPanel() {
  // The buttons and lines are members of the panel and not separate allocations, so they are taken
  // off the child list before the base class is destroyed. The loop walks a copy because Forget
  // changes the list.
  for (view::CView* v : std::vector<view::CView*>(Children())) Forget(v);
}

void CToolsPanel::Init(const vcore::TRect& rect, CTrend* trend, vgr::TGContext* up, vgr::TGContext* down) {
  CNodeView::Init(rect);
  Trend = trend;
  using namespace vi_trace_;
  const auto button = [&](CPanelButton& b, DWORD command, DWORD icon) {
    // Every button starts at x = 0 with its final size; Place at the end of Init spreads them out.
    b.Init(vcore::TRect{0, kButtonY, kButtonW, kButtonH}, ToolIcon(icon), ToolGrayIcon(icon), command, nullptr);
    b.Context24 = up;
    b.Context25 = down;
    Register(&b);
  };
  const auto box = [&](CPanelCheckBox& b, DWORD command, DWORD icon) {
    b.Init(vcore::TRect{0, kButtonY, kButtonW, kButtonH}, ToolIcon(icon), ToolGrayIcon(icon), command, nullptr);
    b.Context24 = up;
    b.Context25 = down;
    Register(&b);
  };
  button(FileBox, cmFileBox, idFileBox);
  button(Parameters, cmParameters, idParameters);
  box(LockBox, cmLock, idLock);
  box(GridBox, cmGrid, idGrid);
  button(PageLeft, cmPageLeft, idPageLeft);
  button(Left, cmLeft, idLeft);
  button(Right, cmRight, idRight);
  button(PageRight, cmPageRight, idPageRight);
  TopLine.Init(vcore::TRect{0, 0, rect.w, kSeparatorH});
  BottomLine.Init(vcore::TRect{0, rect.h - kSeparatorH, rect.w, kSeparatorH});
  // Both lines start hidden. BuildValuePanel shows the top one with an x ruler and the bottom one
  // with a horizontal panel.
  TopLine.Hide();
  BottomLine.Hide();
  Register(&TopLine);
  Register(&BottomLine);
  ButtonState = kAllDisabled;
  // Until a cursor time arrives, the text is the lowercase format itself. PaintView does not draw
  // it while ButtonState is kAllDisabled.
  const std::string time = std::string(qk_odbc::TimeFormat) + " " + qk_odbc::DateFormat;
  rtbase::StrAssign(sizeof CursorTime - 1, CursorTime, DWORD(time.size()), time.c_str());
  for (char* c = CursorTime; *c != 0; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
  SetCursorButtons(kAllDisabled);
  Place();
}

void CToolsPanel::Place() {
  // Four buttons are counted from the left edge and four from the right, so the cursor buttons
  // follow a change of width. With w = 300 they stand at 220, 240, 260 and 280.
  const INT w = Rect.w;
  const auto at = [&](view::CView& v, INT x) { v.NewRect(vcore::TRect{x, kButtonY, kButtonW, kButtonH}); };
  at(FileBox, 0);
  at(Parameters, kButtonW);
  at(LockBox, 2 * kButtonW);
  at(GridBox, 3 * kButtonW);
  at(PageLeft, w - 4 * kButtonW);
  at(Left, w - 3 * kButtonW);
  at(Right, w - 2 * kButtonW);
  at(PageRight, w - kButtonW);
  TopLine.NewRect(vcore::TRect{0, 0, w, kSeparatorH});
  BottomLine.NewRect(vcore::TRect{0, Rect.h - kSeparatorH, w, kSeparatorH});
}

void CToolsPanel::NewRect(const vcore::TRect& rect) {
  CNodeView::NewRect(rect);
  Place();
}

void CToolsPanel::SetCursorButtons(DWORD bits) {
  // A set bit means disabled. The value is kept as well, because the key handling and the painting
  // of the cursor time both test it.
  ButtonState = bits;
  PageLeft.SetDisable((bits & bsPageLeft) != 0);
  Left.SetDisable((bits & bsLeft) != 0);
  Right.SetDisable((bits & bsRight) != 0);
  PageRight.SetDisable((bits & bsPageRight) != 0);
}

void StampTexts(const TTimeStamp& stamp, std::string& time, std::string& date) {
  char t[qk_odbc::kFormatHigh + 1], d[qk_odbc::kFormatHigh + 1];
  rtbase::StrAssign(qk_odbc::kFormatHigh, t, qk_odbc::kFormatHigh, qk_odbc::TimeFormat);
  rtbase::StrAssign(qk_odbc::kFormatHigh, d, qk_odbc::kFormatHigh, qk_odbc::DateFormat);
  // Here the format is made lowercase before the conversion, which then replaces it with the text
  // in the same buffer.
  for (char* c = t; *c != 0; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
  for (char* c = d; *c != 0; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));
  qk_ardt::TimeToTimeString(qk_odbc::kFormatHigh, t, qk_ardt::TTime(stamp.Time));
  qk_ardt::DateToDateString(qk_odbc::kFormatHigh, d, qk_ardt::TDate(stamp.Date));
  time = t;
  date = d;
}

void CToolsPanel::SetCursorTime(DWORD date, DWORD time) {
  // A zero date stands for no sample and leaves the text empty, so PaintView draws only the
  // background.
  CursorTime[0] = 0;
  if (date != 0) {
    std::string t, d;
    StampTexts(TTimeStamp{date, time}, t, d);
    const std::string text = t + " " + d;
    rtbase::StrAssign(sizeof CursorTime - 1, CursorTime, DWORD(text.size()), text.c_str());
  }
  // Only the strip between the button groups is repainted. It leaves 80 pixels on either side, the
  // width of four buttons: in a panel 400 wide it runs from 80 to 320.
  InvalidateRect(vcore::TRect{kTimeX, 0, Rect.w - kTimeRightLess, Rect.h});
}

void CToolsPanel::PaintView() {
  vgr::SetGCSolidPaper(true);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  // The background is already cleared at this point, so an earlier time disappears even when no
  // new one is drawn.
  if (ButtonState == kAllDisabled || CursorTime[0] == 0) return;
  vgr::HFONT font = vgr::DefaultFont();
  vgr::SetGCFont(font);
  vgr::SetGCTextJustify(vgr::tjCenter | vgr::tjBottom);
  const INT d = vgr::GetTextD(font);
  vgr::OutTextXY(Rect.w / 2 + kTimeShift, Rect.h / 2 + d / 2, sizeof CursorTime - 1, CursorTime);
}

CPanelButton* CToolsPanel::ButtonOfKey(std::uint32_t key, DWORD& command, DWORD& bit) {
  // Page Up moves to the right and Page Down to the left. For any other key the result is null and
  // command and bit keep their values.
  switch (vcore::KeyVirtual(key)) {
    case vcore::VK_PRIOR: command = cmPageRight, bit = bsPageRight; return &PageRight;
    case vcore::VK_NEXT: command = cmPageLeft, bit = bsPageLeft; return &PageLeft;
    case vcore::VK_LEFT: command = cmLeft, bit = bsLeft; return &Left;
    case vcore::VK_RIGHT: command = cmRight, bit = bsRight; return &Right;
    default: return nullptr;
  }
}

void CToolsPanel::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // A click anywhere on the panel also selects the trend, unless the trend is disabled.
  if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft) && Trend != nullptr &&
      !Trend->IsDisabled())
    Trend->Select();
  if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat | vcore::evKeyUp)) {
    DWORD command = 0, bit = 0;
    if (CPanelButton* b = ButtonOfKey(event->Code, command, bit)) {
      // Letting the key go, or pressing one whose button is disabled, ends the pressed look of the
      // button held so far.
      if (event->Kind == vcore::evKeyUp || (ButtonState & bit) != 0) {
        if (held_ != nullptr) held_->Release();
        held_ = nullptr;
      } else {
        held_ = b;
        b->Press();
        // The command goes directly to the trend; Press only gives the button its pressed look.
        if (Trend != nullptr) view::CEventHandler::Send(Trend, vcore::evCommand, command);
        // The command may have brought the cursor to an end and so disabled this very button
        // through SetCursorButtons. It is then released at once instead of waiting for the key.
        // held_ is tested again because the handling may have cleared it.
        if (held_ != nullptr && (ButtonState & bit) != 0) {
          held_->Release();
          held_ = nullptr;
        }
      }
      // A cursor key is used up even if its button is disabled, so it does not go on to the child
      // views.
      StopEvent(event);
      return;
    }
  }
  // The range test depends on the tool commands having consecutive codes from cmFileBox to
  // cmPageRight. A new command has to be placed between them to be passed on.
  if ((event->Kind & vcore::evAnyCommand) && event->Code >= cmFileBox && event->Code <= cmPageRight) {
    if (event->Code == cmLock) {
      // The state flips before the trend hears of the lock. Any state other than all disabled,
      // even with a single button off, turns into all disabled; all disabled turns into all
      // enabled.
      ButtonState = ButtonState == kAllDisabled ? 0 : DWORD(kAllDisabled);
      InvalidateView();
    }
    // The code is copied first because the event is stopped before the command is sent on.
    const DWORD command = event->Code;
    StopEvent(event);
    if (Trend != nullptr) view::CEventHandler::Send(Trend, vcore::evCommand, command);
    return;
  }
  CNodeView::ReceiveEvent(event);
}

// --- The graph parameters dialog --------------------------------------------------------------

void CGraphParamsDialog::Init(DWORD* length, DWORD* units, INT* hGrid, INT* vGrid, bool timeUnits) {
  // The dialog keeps the caller's pointers, so the variables must live until Exec returns. They
  // are read here for the first values and written only after OK.
  Length = length, Units = units, HGrid = hGrid, VGrid = vGrid;
  const std::string title = Message(_TrendSection, tTitle);
  CWindow::Init(Scaled(0, 0, kDialogW, kDialogH), kDialogOptions, title.c_str());
  const auto text = [&](vcont::CStaticText& t, INT x, INT y, const TText& m) {
    t.Init(Scaled(x, y, 0, 0), Message(_TrendSection, m).c_str());
    Register(&t);
  };
  GraphFrame.Init(Scaled(10, 10, 170, 75), 0, Message(_TrendSection, tGraph).c_str());
  Register(&GraphFrame);
  GridFrame.Init(Scaled(10, 90, 170, 75), 0, Message(_TrendSection, tGrid).c_str());
  Register(&GridFrame);
  text(LengthText, 20, 33, tLength);
  // A length above the signed limit is cut to kMaxLength before the conversion, which could
  // otherwise make it negative.
  LengthBox.Init(Scaled(90, 30, 80, 0), INT(std::min<DWORD>(*length, kMaxLength)), 1, kMaxLength);
  Register(&LengthBox);
  text(UnitsText, 20, 58, tUnits);
  UnitsBox.Init(Scaled(90, 55, 80, 0));
  // Time units make sense only with a timer. Without one the list offers samples alone.
  for (DWORD i = 0; i < (timeUnits ? 5u : 1u); ++i) UnitsBox.AddString(Message(_TrendSection, tUnitNames[i]).c_str());
  // List positions count from 1 and unit codes from 0, so code 2, minutes, selects entry 3. Exec
  // subtracts the 1 again.
  UnitsBox.SetSelIndex(INT(*units) + 1);
  Register(&UnitsBox);
  text(HorizontalText, 20, 113, tHorizontal);
  HGridBox.Init(Scaled(90, 110, 80, 0), std::clamp(*hGrid, 0, kMaxGrid), 0, kMaxGrid);
  Register(&HGridBox);
  text(VerticalText, 20, 138, tVertical);
  VGridBox.Init(Scaled(90, 135, 80, 0), std::clamp(*vGrid, 0, kMaxGrid), 0, kMaxGrid);
  Register(&VGridBox);
  qk_serv::CRuntimeMessageScanner& texts = qk_main::RunMsgScanner;
  // The button texts come from the common section. The switch is made here because every Message
  // call above has set the trend section.
  texts.Scanner.SetSection(TextHigh(_CommonSection), _CommonSection);
  const std::string ok = texts.GetKeyPMsg(TextHigh("_OK"), "_OK", TextHigh(vmsg::_OK), vmsg::_OK);
  const DWORD okHot = texts.GetKeyHotPos(TextHigh("_OKP"), "_OKP", 0);
  const std::string cancel =
      texts.GetKeyPMsg(TextHigh("_Cancel"), "_Cancel", TextHigh(vmsg::_Cancel), vmsg::_Cancel);
  const DWORD cancelHot = texts.GetKeyHotPos(TextHigh("_CancelP"), "_CancelP", 0);
  OK.Init(Scaled(190, 10, 80, 0), ok.c_str(), vcore::cmOK, true);
  OK.SetHotPos(INT(okHot));
  Register(&OK);
  Cancel.Init(Scaled(190, 45, 80, 0), cancel.c_str(), vcore::cmCancel);
  Cancel.SetHotPos(INT(cancelHot));
  Register(&Cancel);
}

void CGraphParamsDialog::ReceiveEvent(vcore::TEvent* event) {
  // Closing the window has to count as Cancel, since Exec goes on until it gets either OK or
  // Cancel.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) && event->Code == vcore::cmClose)
    event->Code = vcore::cmCancel;
  CWindow::ReceiveEvent(event);
}

std::uint32_t CGraphParamsDialog::Exec() {
  std::uint32_t answer = 0;
  // Any other answer runs the window again. A terminating application ends the loop too, and the
  // values then stay as they were.
  do answer = CWindow::Exec();
  while (answer != vcore::cmOK && answer != vcore::cmCancel && !view::Terminating());
  if (answer == vcore::cmOK) {
    *Length = DWORD(LengthBox.GetValue());
    *Units = DWORD(std::max(UnitsBox.GetSelIndex() - 1, 0));
    *HGrid = HGridBox.GetValue();
    *VGrid = VGridBox.GetValue();
  }
  return answer;
}

// --- The trend's panels ----------------------------------------------------------------------

void CTrend::InitInstrument() {
  // The panel objects are made once here, while BuildTrend can run repeatedly and only refills
  // them. They must exist before the build, because BuildValuePanel stops early without a scroller
  // or content view.
  ToolsPanel = new CToolsPanel;
  ToolsPanel->Init(vcore::TRect{0, Rect.h - kToolsHeight, Rect.w, kToolsHeight}, this, &ButtonUpContext,
                   &ButtonDownContext);
  ToolsPanel->PGContext = &MainContext;
  Register(ToolsPanel);
  PanelScroller = new view::CScroller;
  PanelScroller->PGContext = &MainContext;
  PanelScroller->TrackMode = true;
  PanelScroller->Init(vcore::TRect{}, 0, 0, 8, 8);
  Register(PanelScroller);
  PanelView = new view::CDBNodeView;
  PanelView->PGContext = &MainContext;
  PanelView->Init(vcore::TRect{});
  // The content view belongs to the scroller and is not registered with the trend, so the lamps,
  // buttons and values move together when scrolled.
  PanelScroller->SetContent(PanelView);
  char err[80] = "";
  (void)BuildTrend(Rect, sizeof err - 1, err);
}

void CTrend::BuildValuePanel() {
  vlist::CListElem* e;
  // Controls of an earlier build go first. The pointers are null afterwards, which later code
  // takes as "this item has no controls".
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    DestroyAs(item->Lamp);
    DestroyAs(item->SelectButton);
    DestroyAs(item->ValueView);
  }
  // Set before the early returns, so that a trend without a panel takes up no room in CalcLayout.
  PanelSize = 0;
  const bool vertical = Has(cnVPanel), horizontal = Has(cnHPanel);
  if (ToolsPanel != nullptr) {
    ToolsPanel->TopLine.SetVisible(Has(cnXRuler));
    ToolsPanel->BottomLine.SetVisible(horizontal);
    ToolsPanel->GridBox.SetChecked(Graph.ShowGrid != 0);
    ToolsPanel->SetVisible(Has(cnTools));
  }
  if (PanelScroller == nullptr || PanelView == nullptr) return;
  if (!vertical && !horizontal) {
    PanelScroller->Hide();
    return;
  }
  PanelScroller->Show();
  vgr::HFONT font = MainContext.Font;
  const INT d = vgr::GetTextD(font), s = d + kLampExtra, f = Frame;
  // The controls are placed in two passes. The first creates them at their natural sizes and
  // collects the largest ones, the second gives all items a common width.
  INT x = kMargin, y = kMargin, widestButton = 0, widestView = 0, column = 0, bottom = 0;
  CTrendItem* firstSelected = nullptr;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    // A disabled item gets no controls, so its three pointers stay null and later loops have to
    // test for that.
    if ((item->Status >> isDisabled) & 1u) continue;
    item->Lamp = new CSerieLamp;
    item->Lamp->Init(vcore::TRect{0, 0, s, s}, item->Color, !((item->Status >> isInvisible) & 1u), &ButtonUpContext,
                     &ButtonDownContext);
    // The trend receives the lamp's notification directly, although the lamp lies inside the
    // content view.
    item->Lamp->Receiver = this;
    PanelView->Register(item->Lamp);
    item->SelectButton = new CSerieButton;
    item->SelectButton->Released = &ButtonUpContext;
    item->SelectButton->Pressed = &ButtonDownContext;
    item->SelectButton->Init(vcore::TRect{}, item->Label, false);
    item->SelectButton->Receiver = this;
    PanelView->Register(item->SelectButton);
    // A text of nines stands for the widest value expected. Length 6 with 2 decimals puts the
    // point at index 6 - 2 - 1 = 3, giving "999.99". The point is left out when no digit would
    // remain before it.
    std::string sample(item->Length, '9');
    if (item->DecPlaces > 0 && item->DecPlaces + 1 < item->Length) sample[item->Length - item->DecPlaces - 1] = '.';
    sample += std::string(" ") + item->Units;
    const INT vw = vgr::GetTextW(font, sample.empty() ? 0 : DWORD(sample.size() - 1), sample.c_str());
    auto* view = new CValueView;
    view->Context = &ValueContext;
    // Outside the running application the view shows the sample, so the space can be judged; a
    // running one starts blank until values come.
    view->Init(vcore::TRect{0, 0, vw, d}, Running() ? "" : sample.c_str());
    item->ValueView = view;
    PanelView->Register(view);
    const INT bw = item->SelectButton->Rect.w, bh = item->SelectButton->Rect.h;
    // In a vertical panel each item takes two rows, lamp and button above and value below. The
    // lamp is centred on the button: with bh = 24 and s = 20 it sits 2 pixels lower.
    if (vertical) {
      item->SelectButton->NewRect(vcore::TRect{s + kLampGap, y, bw, bh});
      item->Lamp->NewRect(vcore::TRect{kMargin, y + (bh - s) / 2, s, s});
      y += bh + 1;
      view->NewRect(vcore::TRect{kMargin, y, vw, d});
      y += d + kMargin;
      column = std::max({column, s + kLampGap + bw, kMargin + vw});
    } else {
      item->Lamp->NewRect(vcore::TRect{x, kMargin, s, s});
      item->SelectButton->NewRect(vcore::TRect{x + s + kLampGapH, kMargin, bw, bh});
      view->NewRect(vcore::TRect{x, bh + 6, vw, d});
      // This x is provisional. It keeps the controls apart for now; the second pass sets the final
      // columns from the common widths.
      x += bw + kMargin;
      widestButton = std::max(widestButton, bw);
      widestView = std::max(widestView, vw);
      bottom = std::max(bottom, bh + 6 + d);
    }
    if (firstSelected == nullptr && ((item->Status >> isSelect) & 1u)) firstSelected = item;
  }
  // Without a selected item the first item takes the selection; a
  // disabled first item leaves the trend without one.
  CTrendItem* first = Items.GetFirst(e) ? static_cast<CTrendItem*>(e) : nullptr;
  if (firstSelected == nullptr && first != nullptr && !((first->Status >> isDisabled) & 1u)) {
    firstSelected = first;
    first->Status |= 1u << isSelect;
  }
  // Only the first selected item gets its button checked. If several carry the flag,
  // SyncSerieSelection later clears it for the others that have a button.
  if (firstSelected != nullptr && firstSelected->SelectButton != nullptr) firstSelected->SelectButton->SetChecked(true);
  const INT bar = vcore::ScrollBarSize;
  INT contentW = 0, contentH = 0;
  if (vertical) {
    for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
      auto* item = static_cast<CTrendItem*>(e);
      if (item->SelectButton == nullptr) continue;
      view::TRect br = item->SelectButton->Rect;
      // All buttons end at the right edge of the widest content. With column = 120, s = 20 and the
      // gap of 7 each becomes 93 wide.
      br.w = column - (s + kLampGap);
      item->SelectButton->NewRect(br);
      view::TRect vr = item->ValueView->Rect;
      vr.w = column - kMargin;
      item->ValueView->NewRect(vr);
    }
    contentW = column + kMargin;
    contentH = y;
    // The width of the scroll bar is always included here; CalcLayout takes it off again if the
    // bar turns out hidden.
    const INT width = contentW + bar + kMargin;
    PanelSize = width + 2 * f;
    PanelScroller->NewRect(vcore::TRect{Rect.w - width - f, f, width, Rect.h - 2 * f});
  } else {
    x = kMargin;
    // Lamp, gap and button together must be at least as wide as the value below. With a widest
    // value of 100, s = 20 and a gap of 2 the button gets at least 78.
    const INT buttonW = std::max(widestButton, widestView - s - kLampGapH);
    for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
      auto* item = static_cast<CTrendItem*>(e);
      if (item->SelectButton == nullptr) continue;
      item->Lamp->NewRect(vcore::TRect{x, item->Lamp->Rect.y, s, s});
      item->SelectButton->NewRect(vcore::TRect{x + s + kLampGapH, kMargin, buttonW, item->SelectButton->Rect.h});
      item->ValueView->NewRect(vcore::TRect{x, item->ValueView->Rect.y, widestView, d});
      x += std::max(widestView, s + kLampGapH + buttonW) + kMargin;
    }
    contentW = x;
    contentH = bottom;
    INT height = contentH + bar + kMargin + f;
    // Without its horizontal bar the panel loses the bar's height.
    if (const view::CScrollBar* b = PanelBar(); b != nullptr && !b->IsVisible()) height -= bar;
    PanelSize = height + 2 * f;
    PanelScroller->NewRect(vcore::TRect{f, Rect.h - height - f, Rect.w - 2 * f, height});
  }
  // The starting point for CalcLayout, which compares the bar with it. Should the new extent below
  // show or hide the bar, the next layout corrects PanelSize.
  PanelBarShown = PanelBar() != nullptr && PanelBar()->IsVisible();
  PanelView->NewRect(vcore::TRect{0, 0, contentW, contentH});
  PanelScroller->SetExtent(contentW, contentH);
}

view::CScrollBar* CTrend::PanelBar() const {
  if (PanelScroller == nullptr) return nullptr;
  // The bar that matters is the one that uses up the panel's thickness: the vertical one in a
  // vertical panel, the horizontal one in a horizontal panel.
  if (Has(cnVPanel)) return PanelScroller->VBar;
  return Has(cnHPanel) ? PanelScroller->HBar : nullptr;
}

void CTrend::SetShowGrid(bool on) {
  Graph.ShowGrid = on ? 1 : 0;
  Graph.InvalidateView();
}

void CTrend::SyncSerieVisibility(bool repaint) {
  DWORD index = 0;
  vlist::CListElem* e;
  const bool panel = HasPanel();
  // The index advances for every item, disabled ones included, so a serie's number is always the
  // item's place in the list.
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e), ++index) {
    auto* item = static_cast<CTrendItem*>(e);
    if (panel && item->Lamp != nullptr) {
      // With a panel the lamps decide and the status bit follows them. Without one, or for an item
      // that has no lamp, the stored bit is used as it is.
      if (item->Lamp->On) item->Status &= ~(1u << isInvisible);
      else item->Status |= 1u << isInvisible;
    }
    if ((item->Status >> isInvisible) & 1u) Graph.HideSerie(index);
    else Graph.ShowSerie(index);
  }
  if (repaint) Graph.InvalidateView();
}

void CTrend::SyncSerieSelection() {
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more; more = Items.GetNext(e)) {
    auto* item = static_cast<CTrendItem*>(e);
    // A disabled item has no button and is never the selected one.
    if ((item->Status >> isDisabled) & 1u) item->Status &= ~(1u << isSelect);
    // Without a button the stored selection stays, so a trend with no value panel keeps its
    // selected item for the left ruler.
    if (item->SelectButton == nullptr) continue;
    if (item->SelectButton->Checked()) item->Status |= 1u << isSelect;
    else item->Status &= ~(1u << isSelect);
  }
  // The left ruler shows the scale and units of the selected item, so it is repainted. Its corners
  // go with it because the end labels can reach into them.
  if (Has(cnLeftRuler)) {
    InvalidateRect(Areas[arLeftRuler]);
    InvalidateRect(Areas[arLeftTop]);
    InvalidateRect(Areas[arLeftBottom]);
  }
}

// --- Events ----------------------------------------------------------------------------------

void CTrend::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // The children and the base class get the event first. A kind of 0 afterwards means that it has
  // been used up.
  CInstrument::ReceiveEvent(event);
  if (event->Kind == 0) return;
  if (Locked && CursorOnClick && event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    const view::TRect& g = Areas[arGraphFrame];
    const INT x = event->X(), y = event->Y;
    if (x >= g.x && x < g.x + g.w && y >= g.y && y < g.y + g.h) {
      // The cursor position is counted from the left edge of the graph's frame, not from that of
      // the instrument.
      MoveCursorToX(x - g.x);
      StopEvent(event);
      return;
    }
  }
  if (!(event->Kind & (vcore::evAnyCommand | 0x4000))) return;
  switch (event->Code) {
    case cmFileBox:
      StopEvent(event);
      if (Engine != nullptr) Engine->ShowFileBox();
      return;
    case cmLock: StopEvent(event); SetLock(!Locked); return;
    case cmGrid: StopEvent(event); SetShowGrid(!Graph.ShowGrid); return;
    case cmParameters: StopEvent(event); RunParametersDialog(); return;
    case cmLeft: StopEvent(event); MoveCursorLeft(false); return;
    case cmRight: StopEvent(event); MoveCursorRight(false); return;
    case cmPageLeft: StopEvent(event); MoveCursorLeft(true); return;
    case cmPageRight: StopEvent(event); MoveCursorRight(true); return;
    case cmSelectChanged:
      if (event->Kind & vcore::evCommand) {
        StopEvent(event);
        SyncSerieSelection();
      }
      return;
    case cmLampChanged:
      if (event->Kind & vcore::evCommand) {
        StopEvent(event);
        SyncSerieVisibility(true);
        // ShowValues takes sample numbers from 1 while CursorPos counts from 0, so position 0 asks
        // for sample 1. Without a cursor the newest sample, number Samples, is shown.
        if (HasPanel()) {
          if (CursorShown) ShowValues(DWORD(CursorPos) + 1, true);
          else ShowValues(Samples, false);
        }
      }
      return;
    default: return;
  }
}

void CTrend::RunParametersDialog() {
  // The dialog works on copies, so Cancel leaves the trend untouched and the new values can be
  // compared with the old ones.
  DWORD length = GraphLength, units = GraphLengthUnits;
  INT h = HGrid, v = VGrid;
  auto* dialog = new CGraphParamsDialog;
  dialog->Init(&length, &units, &h, &v, HasTimer());
  auto* root = dynamic_cast<view::CNodeView*>(GetRoot());
  // Without a root view there is nothing to run the dialog in, and that counts as Cancel.
  const std::uint32_t answer = root != nullptr ? root->RunModal(dialog, view::rmCenterScreen) : vcore::cmCancel;
  dialog->Done();
  delete dialog;
  if (answer != vcore::cmOK) return;
  const bool lengthChanged = length != GraphLength || units != GraphLengthUnits;
  // OK without any change causes neither a layout nor a repaint.
  if (!lengthChanged && h == HGrid && v == VGrid) return;
  HGrid = h;
  VGrid = v;
  Graph.VGrid = v;
  // The layout derives Graph.HGrid from the new HGrid and the available height. The vertical count
  // has no such limit and is passed to the graph directly above.
  CalcLayout();
  // A new length goes through SetGraphLength. If only the grid changed, the x ruler is still
  // painted anew with cnTimeStamp, because the number of vertical lines decides where the stamps
  // stand.
  if (lengthChanged) {
    SetGraphLength(length, units);
  } else if (Has(cnTimeStamp)) {
    RefreshXRuler();
  }
  Graph.InvalidateView();
}

}  // namespace vi_trace
