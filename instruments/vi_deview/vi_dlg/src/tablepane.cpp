// The table pane: the sheet with its friend views, the scroll bar, the
// browse button strip and the filler above it.
#include "vi_dlg/tablepane.h"

#include <algorithm>

#include "vchart/commands.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace vi_dlg {

// Lays out a data sheet with a scroll bar, a column of browse buttons and a filler, and ties them
// together by events. The strip turns mouse presses into the broadcasts listed here, sent to its
// target; the scroll bar reports to the pane, which moves the sheet. Init creates the parts and
// must run before the pane is used, NewRect places them again around the sheet, and Done takes
// them down and lets the sheet go without deleting it. Strip and filler select the pane when they
// are clicked.
const DWORD kTableButtonCommands[kTableButtons] = {cmBrowseFirst,     cmBrowsePagePrev, cmBrowseStepPrev,
                                                   cmBrowseStepNext, cmBrowsePageNext, cmBrowseLast};
const DWORD kTableButtonIcons[kTableButtons] = {1042, 1041, 1043, 1040, 1044, 1039};

namespace {

constexpr INT kPaneInset = 2;
// The strip is six scroll bar sizes high and is divided by the same number, which makes a button
// as high as the scroll bar is thick.
constexpr INT kStripButtonRows = 6;

bool LeftButtonOf(const vcore::TEvent* e) { return (e->Button() & vcore::mbLeft) != 0; }

void SelectPane(CTablePane* pane) {
  if (pane != nullptr && !pane->IsSelected()) pane->Select();
}

// Taking the pointer by reference lets it be cleared, so a second call does nothing.
template <class T>
void EndPart(T*& part) {
  if (part == nullptr) return;
  part->Done();
  delete part;
  part = nullptr;
}

}  // namespace

// --- The button strip ---------------------------------------------------------------------------------

CTableButtonStrip::CTableButtonStrip() {
  GCKind = kStripContext;
  for (INT i = 0; i < kTableButtons; ++i) Buttons[i].Command = kTableButtonCommands[i];
}

void CTableButtonStrip::Init(const view::TRect& rect, view::CEventHandler* target) {
  view::CView::Init(rect);
  // The buttons get their rectangles from NewRect, so it is called here after the base has been
  // set up.
  NewRect(rect);
  Target = target;
}

// Button rectangles are relative to the strip. With a frame of 2 and a strip of 20 by 120 they are
// 16 wide and 20 high, starting at y 2, 22, 42 and so on.
void CTableButtonStrip::NewRect(const view::TRect& rect) {
  view::CView::NewRect(rect);
  const INT f = vcore::HeightOfFrame;
  view::TRect r{f, f, Rect.w - 2 * f, Rect.h / kStripButtonRows};
  for (INT i = 0; i < kTableButtons; ++i) {
    Buttons[i].Rect = r;
    r.y += r.h;
  }
}

void CTableButtonStrip::PaintView() {
  vgr::ShadedFrameFill(0, 0, Rect.w, Rect.h, vcore::HeightOfFrame);
  for (INT i = 0; i < kTableButtons; ++i)
    vchart::PaintIconButton(*this, Buttons[i], Icons != nullptr ? Icons[i] : nullptr,
                            GrayIcons != nullptr ? GrayIcons[i] : nullptr);
}

void CTableButtonStrip::SetPressed(INT i, bool on) {
  vchart::SetIconButtonPressed(*this, Buttons[i], on, Icons != nullptr ? Icons[i] : nullptr,
                               GrayIcons != nullptr ? GrayIcons[i] : nullptr);
}

void CTableButtonStrip::SendButton(INT i) {
  vchart::SendChartCommand(Target, vcore::evBroadcast, Buttons[i].Command, this);
}

// Disabled buttons are not found, so a press on one counts as a press beside the buttons.
INT CTableButtonStrip::ButtonAt(INT x, INT y) const {
  for (INT i = 0; i < kTableButtons; ++i)
    if (Buttons[i].Enabled && vcore::Contains(Buttons[i].Rect, x, y)) return i;
  return -1;
}

// held_ is the index of the button pressed down, or negative for none, and it links the events: a
// press sets it and captures the mouse, moves and repeats refer to it, and the release clears it.
// Events not handled here go to the base view.
void CTableButtonStrip::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || Owner == nullptr) return;
  const INT x = event->X(), y = event->Y;
  switch (event->Kind) {
    case vcore::evMouseDown: {
      if (!LeftButtonOf(event) || held_ >= 0) break;
      // The pane is selected even if the click then hits no enabled button.
      SelectPane(Pane);
      const INT i = ButtonAt(x, y);
      if (i < 0) break;
      StopEvent(event);
      held_ = i;
      BeginCaptureMouse();
      SetPressed(i, true);
      return;
    }
    case vcore::evMouseAuto:
      if (held_ < 0) break;
      StopEvent(event);
      // While the button is held, repeats send its command again, but not while the pointer is off
      // the button.
      if (Buttons[held_].Pressed) SendButton(held_);
      return;
    case vcore::evMouseMove:
      if (held_ >= 0) {
        StopEvent(event);
        // Leaving the button lets it up and coming back presses it again; held_ stays the same
        // throughout.
        SetPressed(held_, vcore::Contains(Buttons[held_].Rect, x, y));
        return;
      }
      if (CursorFlag) {
        vgr::SetStockMouse(kStripCursor);
        StopEvent(event);
        return;
      }
      break;
    case vcore::evMouseUp: {
      if (held_ < 0 || !LeftButtonOf(event)) break;
      StopEvent(event);
      const INT i = held_;
      // held_ is cleared before the capture ends and the command is sent, so whatever these calls
      // trigger finds no button held.
      held_ = -1;
      EndCaptureMouse();
      // Releasing outside the button sends nothing, which lets the user back out of a press.
      if (Buttons[i].Pressed) {
        SendButton(i);
        SetPressed(i, false);
      }
      return;
    }
    default:
      break;
  }
  view::CView::ReceiveEvent(event);
}

// --- The filler ----------------------------------------------------------------------------------------

void CTableFiller::PaintView() {
  vgr::BoxFill(0, 0, Rect.w, Rect.h, false);
}

// Only the pointer's events are the filler's own: broadcasts, settings
// notifications and commands pass on to the views after it.
void CTableFiller::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || (event->Kind & vcore::evMouse) == 0) return;
  SelectPane(Pane);
  StopEvent(event);
}

// --- The pane ------------------------------------------------------------------------------------------

CTablePane::~CTablePane() = default;

void CTablePane::Init(const view::TRect& rect, vdata::CDataView* sheet, view::CEventHandler* target,
                      bool withScrollBar, bool withButtons) {
  view::TRect r = rect;
  // A null sheet is neither embedded nor scrollable, so the early return below also guards the
  // uses of sheet that follow it.
  const bool embedded = sheet != nullptr && (sheet->Options & kEmbeddedDocumentOption) != 0;
  const bool scrollable = sheet != nullptr && (sheet->DVFlags & kScrollableSheet) != 0;
  if (embedded) {
    // An embedded pane is widened to a least size, larger if scrollable, so that the decorations
    // find room.
    const INT least = (scrollable ? kScrollableLeast : kPlainLeast) * vcore::ScrollBarSize;
    r.w = std::max(r.w, least);
    r.h = std::max(r.h, least);
  }
  view::CNodeView::Init(r);
  Resize = view::rsFill;
  Sheet = sheet;
  // A sheet that is not embedded is only remembered: it gets no registration, friend views or
  // decorations.
  if (!embedded) return;

  SheetContainerFlag = (sheet->DVFlags & kContainerFlag) != 0;
  sheet->ContainerRegister(this);
  view::TRect inner{kPaneInset, kPaneInset, Rect.w - 2 * kPaneInset, Rect.h - 2 * kPaneInset};
  sheet->DoneFriendViews();
  if (!NoFriendViews) {
    for (INT i = 0; i < kMaxFriendViews; ++i) {
      view::CView* friendView = sheet->InitFriendView(inner);
      if (friendView == nullptr) break;
      Register(friendView);
    }
  }
  const INT s = vcore::ScrollBarSize;
  const bool decorated = scrollable && !NoDecorations;
  if (decorated) {
    // Room for the decorations is taken off before the sheet gets its rectangle. A 200 by 150 pane
    // with scroll bars of 16 has an inner area of 196 by 146, which leaves the sheet 180 by 130 if
    // both parts are wanted.
    if (withButtons) inner.w -= s;
    if (withScrollBar) inner.h -= s;
  }
  sheet->Resize = view::rsFill;
  sheet->NewRect(inner);
  if (decorated && withScrollBar) {
    ScrollBar = new view::CScrollBar;
    ScrollBar->Init({inner.x, inner.y + inner.h, inner.w, s}, true);
    // This makes the scroll events arrive in the pane's ReceiveEvent, which knows the bar by its
    // address.
    ScrollBar->SetReceiver(this);
    Register(ScrollBar);
    UpdateScrollBar();
  }
  if (decorated && withButtons) {
    Buttons = new CTableButtonStrip;
    Buttons->Pane = this;
    Buttons->Icons = ButtonIcons;
    Buttons->GrayIcons = GrayButtonIcons;
    // The strip's lower edge lines up with that of the scroll bar. In the example above it starts
    // at y 2 + 130 + 16 - 96 = 52 and the filler covers the 52 above it.
    Buttons->Init({inner.x + inner.w, inner.y + inner.h + s - kStripButtonRows * s, s, kStripButtonRows * s},
                  target);
    Filler = new CTableFiller;
    Filler->Pane = this;
    Filler->GCKind = kFillerContext;
    Filler->Init({Buttons->Rect.x, 0, s, std::max(0, Buttons->Rect.y)});
    Register(Filler);
    Register(Buttons);
  }
  Register(sheet);
  Current = sheet;
}

void CTablePane::Done() {
  EndPart(ScrollBar);
  EndPart(Buttons);
  EndPart(Filler);
  if (Sheet != nullptr) {
    Sheet->ContainerRegister(nullptr);
    Sheet->DoneFriendViews();
    // The sheet is detached from the container before the base Done runs, and the pane does not
    // delete it.
    Forget(Sheet);
    Sheet = nullptr;
  }
  vdata::CDataContainer::Done();
}

void CTablePane::NewRect(const view::TRect& rect) {
  vdata::CDataContainer::NewRect(rect);
  // The base call comes first because PlaceParts reads the sheet's new rectangle.
  PlaceParts();
}

// Uses the same formulas as Init, so a change to the layout has to be made in both.
void CTablePane::PlaceParts() {
  if (Sheet == nullptr) return;
  const view::TRect& sheet = Sheet->Rect;
  const INT s = vcore::ScrollBarSize;
  if (ScrollBar != nullptr) ScrollBar->NewRect({sheet.x, sheet.y + sheet.h, sheet.w, s});
  if (Buttons != nullptr) {
    Buttons->NewRect({sheet.x + sheet.w, sheet.y + sheet.h + s - kStripButtonRows * s, s, kStripButtonRows * s});
    if (Filler != nullptr) Filler->NewRect({Buttons->Rect.x, 0, s, std::max(0, Buttons->Rect.y)});
  }
  UpdateScrollBar();
}

void CTablePane::UpdateScrollBar() {
  if (ScrollBar == nullptr || Sheet == nullptr) return;
  // A LogDim.x of 10 with a LogSize.x of 4 gives the range 0 to 9 and a page of 4. The lower
  // bounds keep the range and page valid for an empty sheet.
  const INT extent = std::max(0, Sheet->LogDim.x - 1);
  ScrollBar->SetParams(Sheet->LogPos.x, 0, extent, std::max(1, Sheet->LogSize.x), 1);
}

void CTablePane::DataViewChanged() { UpdateScrollBar(); }

void CTablePane::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && ScrollBar != nullptr && Sheet != nullptr && (event->Kind & vcore::evAnyCommand) != 0 &&
      event->Code == view::ncScrolled && event->Data == ScrollBar) {
    // Info carries the new horizontal position; the vertical one is passed back unchanged.
    Sheet->NewLogPos({static_cast<INT>(event->Info), Sheet->LogPos.y});
    StopEvent(event);
    return;
  }
  vdata::CDataContainer::ReceiveEvent(event);
}

void CTablePane::SetButtonIcons(const vgr::TIcon* normal, const vgr::TIcon* gray) {
  // The icons are kept in the pane too, so they can be set before Init creates the strip.
  ButtonIcons = normal;
  GrayButtonIcons = gray;
  if (Buttons == nullptr) return;
  Buttons->Icons = normal;
  Buttons->GrayIcons = gray;
  Buttons->InvalidateView();
}

void CTablePane::SetButtonsState(bool enabled) {
  if (Buttons == nullptr) return;
  for (vchart::TIconButton& b : Buttons->Buttons) b.Enabled = enabled;
  Buttons->CursorFlag = enabled;
  RepaintButtons();
}

// Does not repaint, so several buttons can be changed before one call of RepaintButtons.
void CTablePane::SetButtonState(INT index, bool enabled) {
  if (Buttons == nullptr || index < 0 || index >= kTableButtons) return;
  Buttons->Buttons[index].Enabled = enabled;
}

void CTablePane::RepaintButtons() {
  if (Buttons != nullptr) Buttons->InvalidateView();
}

}  // namespace vi_dlg
