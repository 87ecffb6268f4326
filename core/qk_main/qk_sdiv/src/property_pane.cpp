// The property pane, the pop-up box that runs it, and the module's small
// support views (qk_sdiv/property_pane.h).
#include "qk_sdiv/property_pane.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qk_sdi_/sdi_.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/view.h"

namespace qk_sdiv {

namespace {

// The gap under the title and the buttons, and under each added view.
constexpr std::int32_t kGap = 2;
// The title's top below the frame, and the room the title leaves for the
// buttons.
constexpr std::int32_t kTitleTop = 2;
constexpr std::int32_t kTitleRoom = 40;
// The grip's lines: highlight lines from 13 pixels off the corner, shadow
// pairs from 12 and 11, every 4 pixels.
constexpr std::int32_t kGripSteps = 4;
constexpr std::int32_t kGripStep = 4;
constexpr std::int32_t kGripHighlightStart = 13;
constexpr std::int32_t kGripShadowStart = 12;
constexpr std::int32_t kGripShadowPairs = 3;
// The status bar's text room beyond the font.
constexpr std::int32_t kStatusTextRoom = 4;

// Null gives an empty string, and the length is bounded by high, so the text may fill its buffer
// without a terminator.
std::string Cut(std::uint32_t high, const char* text) {
  return text ? std::string(text, rtbase::StrLength(high, text)) : std::string();
}

std::int32_t IconWidth(vgr::TIcon icon) {
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(icon, w, h);
  return w;
}

}  // namespace

// --- CPropertyButton ------------------------------------------------------------------------------

void CPropertyButton::NewRect(const TRect& rect) {
  // The base class goes first because the centring below reads the new Rect.h. A 16 pixel icon in
  // a button 24 high gets IconY 4.
  vtool::CToolButton::NewRect(rect);
  std::int32_t w = 0, h = 0;
  vgr::GetIconSize(Icon, w, h);
  IconY = (Rect.h - h) / 2;
}

// --- CPropertyPane --------------------------------------------------------------------------------

CPropertyPane::~CPropertyPane() {
  // The list holds only what the pane made itself: the title, the two buttons and the labels.
  // Views handed to AddView are not in it and are not deleted here.
  for (view::CView* v : own_) {
    Forget(v);
    delete v;
  }
}

void CPropertyPane::Init(const TRect& rect, std::uint32_t titleHigh, const char* title, bool withScrollBars) {
  CView::Init(rect);
  FrameWidth = vcore::HeightOfFrame;
  Margin = FrameWidth + 5;
  // Only the size is set here; NewRect finds the position. An empty Grip is what turns off both
  // the drawing of the grip and the resizing by mouse.
  if (withScrollBars) Grip = TRect{0, 0, vcore::ScrollBarSize, vcore::ScrollBarSize};
  std::int32_t bottom = Margin;
  std::int32_t titleWidth = 0;
  const std::string text = Cut(titleHigh, title);
  if (!text.empty()) {
    Title = new vcont::CStaticText;
    const vgr::HFONT font = vgr::CaptionFont();
    titleWidth = vgr::GetTextW2(font, std::uint32_t(text.size()), text.data());
    // The full text width is kept apart from the title's Rect, which may be cut short, so that
    // NewRect can widen the title again when the pane grows.
    titleWidth_ = titleWidth;
    const std::int32_t room = std::max(0, rect.w - Margin - kTitleRoom);
    Title->Init(TRect{Margin, FrameWidth + kTitleTop, std::min(titleWidth, room), vgr::GetTextD(font)}, text.c_str());
    // A context of its own lets the title use the caption font without changing the default
    // context that other views share.
    Title->MakeOwnContext(view::gckDefault)->Font = font;
    own_.push_back(Title);
    Register(Title);
    bottom = std::max(bottom, Title->Rect.y + Title->Rect.h);
  }
  // The OK and Cancel icon buttons at the top right.
  auto button = [&](vgr::TIcon icon, vgr::TIcon grey, std::uint32_t command, const char* help, std::int32_t fromRight) {
    auto* b = new CPropertyButton;
    // The buttons are square and at least as large as a scroll bar. With a 16 pixel icon, a
    // ScrollBarSize of 17, a Margin of 6 and a pane 200 wide, the side is 21, Cancel (1 from the
    // right) starts at 173 and OK (2 from the right) at 152.
    const std::int32_t side = std::max(IconWidth(icon), vcore::ScrollBarSize) + 4;
    b->Init(TRect{rect.w - fromRight * side - Margin, Margin, side, side}, icon, grey, command, help);
    b->NewRect(b->Rect);
    own_.push_back(b);
    Register(b);
    return b;
  };
  OK = button(qk_sdi_::PiconPopUpOK, qk_sdi_::GiconPopUpOK, cmPopUpOK, vmsg_::_OK, 2);
  Cancel = button(qk_sdi_::PiconPopUpCancel, qk_sdi_::GiconPopUpCancel, cmPopUpCancel, vmsg_::_Cancel, 1);
  bottom = std::max(bottom, OK->Rect.y + OK->Rect.h);
  // The width that shows the whole title beside both buttons. SetMinSize does not go below it.
  CaptionWidth = titleWidth + OK->Rect.w + Cancel->Rect.w + 2 * Margin;
  MinWidth = std::max(MinWidth, CaptionWidth);
  NextFreeY = bottom + kGap;
  // Run once more with the same rect, now that the title, the buttons and the grip exist and can
  // be put in place.
  NewRect(Rect);
}

void CPropertyPane::AddView(std::uint32_t labelHigh, const char* label, std::uint32_t labelOption, view::CView* view) {
  (void)labelOption;  // the framework's selectable text takes no option here
  if (view == nullptr) return;
  std::int32_t candidate = Rect.w - Margin - Grip.w;
  const std::string text = Cut(labelHigh, label);
  if (!text.empty()) {
    auto* l = new vcont::CSelectableText;
    const std::int32_t w = vgr::GetTextW2(vgr::DefaultFont(), std::uint32_t(text.size()), text.data());
    l->Init(TRect{Margin, NextFreeY, w, vgr::GetTextD(vgr::DefaultFont())}, text.c_str(), view);
    own_.push_back(l);
    Register(l);
    NextFreeY = l->Rect.y + l->Rect.h + kGap;
    // From here the label's width is the candidate, so the view becomes at least as wide as its
    // label.
    candidate = w;
  }
  // The view keeps its own height; its resize bits are cleared while it is
  // moved and the pane grows around it, and come back with the right edge
  // following the pane (growing for the view itself would widen it by as
  // much again).
  const std::uint32_t resize = view->Resize;
  view->Resize = 0;
  // The view fills the free width and the pane grows if the view or its label needs more. With a
  // pane 200 wide, Margin 6 and Grip.w 17, 177 is free; a view 250 wide keeps 250 and the pane
  // becomes 6 + 250 + 17 + 6 = 279 wide.
  const std::int32_t width = std::max({Rect.w - Margin - Grip.w, view->Rect.w, candidate});
  view->NewRect(TRect{Margin, NextFreeY, width, view->Rect.h});
  // Registered but not put in own_, so deleting the view is not the pane's task.
  Register(view);
  TRect r = Rect;
  r.w = std::max(r.w, view->Rect.x + view->Rect.w + Grip.w + Margin);
  // The height is set, not merely raised: it follows the view added last. With NextFreeY 30 and a
  // view 20 high, the pane becomes 56 high and the next view starts at 52.
  r.h = view->Rect.y + view->Rect.h + Margin;
  NextFreeY = view->Rect.y + view->Rect.h + kGap;
  NewRect(r);
  view->Resize = resize | view::rsRight;
}

void CPropertyPane::SetMinSize(std::int32_t x, std::int32_t y) {
  // A smaller wish is raised to the caption's width, so the title and buttons keep their room.
  MinWidth = std::max(CaptionWidth, x);
  MinHeight = y;
}

void CPropertyPane::SetMaxSize(std::int32_t x, std::int32_t y) {
  MaxWidth = x;
  MaxHeight = y;
}

// Runs the pane as a modal view. The captured mouse brings in presses outside the pane, which
// close it, and the event hook shows it keys before its views get them. ReceiveEvent does both
// only while running_ is set.
std::uint32_t CPropertyPane::Exec() {
  BeginCaptureMouse();
  view::RegisterEventHook(this, vcore::evKeyDown);
  running_ = true;
  std::uint32_t result = cmPopUpCancel;
  for (;;) {
    result = CView::Exec();
    // The base class may return for some other command. Such a result does not close the pane, and
    // the loop runs again.
    if (result == cmPopUpOK || result == cmPopUpCancel || !running_) break;
  }
  running_ = false;
  zooming_ = false;
  view::ForgetEventHook(this);
  EndCaptureMouse();
  // ZoomTo frees the range when the button is released, but the run can end in the middle of a
  // drag, so it is freed here as well.
  vcore::FreeMouseRange();
  return result == cmPopUpOK ? cmPopUpOK : cmPopUpCancel;
}

// Does not end the run directly: the command event comes back through ReceiveEvent, which then
// calls EndModalRun.
void CPropertyPane::End(std::uint32_t command) { MakeEvent(vcore::evCommand, command); }

void CPropertyPane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0) return;
  if (running_ && view::HookedEvent()) {
    // Keys, before the views of the pane see them.
    if (event->Kind == vcore::evKeyDown && (event->Code & (vcore::kcCtrl | vcore::kcAlt)) == 0) {
      // Only keys without Ctrl or Alt get this far. The Ctrl+Enter that opens the dialog of a path
      // box inside the pane is therefore not taken for OK.
      const std::uint32_t vk = vcore::KeyVirtual(event->Code);
      if (vk == vcore::VK_ESCAPE || vk == vcore::VK_RETURN) {
        StopEvent(event);
        End(vk == vcore::VK_ESCAPE ? cmPopUpCancel : cmPopUpOK);
      }
    }
    return;
  }
  if (event->Kind & vcore::evAnyCommand) {
    // Outside a modal run these two codes have no special meaning and go to the base class like
    // other commands.
    if (running_ && (event->Code == cmPopUpOK || event->Code == cmPopUpCancel)) {
      StopEvent(event);
      const std::uint32_t code = event->Code;
      if (event->Kind == vcore::evBroadcast) End(code);
      else view::EndModalRun(this, code);
      return;
    }
    CDBNodeView::ReceiveEvent(event);
    return;
  }
  // Applies only while the pane itself holds the mouse. If one of its views has captured it, for a
  // text selection for instance, the event falls through to the base class at the end.
  if (running_ && (event->Kind & vcore::evMouse) && view::MouseCapture() == this) {
    const std::int32_t x = event->X(), y = event->Y;
    // Coordinates are relative to the pane, so a captured event outside it has a negative value or
    // one at or beyond the pane's size.
    const bool inside = x >= 0 && y >= 0 && x < Rect.w && y < Rect.h;
    const bool onGrip = !vcore::IsEmpty(Grip) && vcore::Contains(Grip, x, y);
    // During a drag the pane uses up each mouse event. The position is made absolute because Zoom
    // recorded the starting point that way.
    if (zooming_) {
      if (event->Kind == vcore::evMouseMove || event->Kind == vcore::evMouseUp) {
        std::int32_t ax = x, ay = y;
        ConvertToAbs(ax, ay);
        ZoomTo(ax, ay, event->Kind == vcore::evMouseUp);
      }
      StopEvent(event);
      return;
    }
    if (event->Kind == vcore::evMouseMove && onGrip) {
      vgr::SetStockMouse(kGripCursor);
      StopEvent(event);
      return;
    }
    if (event->Kind == vcore::evMouseDown) {
      // The grip is tested before anything else, so a press there starts a resize and does not
      // reach the views.
      if ((event->Button() & vcore::mbLeft) && onGrip) {
        StopEvent(event);
        Zoom(x, y);
        return;
      }
      if (!inside) {
        StopEvent(event);
        // A left press outside confirms like OK and a right press cancels. Another button is used
        // up without effect.
        if (event->Button() & vcore::mbLeft) End(cmPopUpOK);
        else if (event->Button() & vcore::mbRight) End(cmPopUpCancel);
        return;
      }
      // Inside, the pane's views take the press; the pane holds the mouse
      // again unless one of them took it.
      EndCaptureMouse();
      vcore::TEvent copy = *event;
      copy.Target = this;
      StopEvent(event);
      LaunchEvent(&copy);
      // The press may have given the capture to a view, such as an edit field; taking it back then
      // would break that view's drag.
      if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
      return;
    }
    if (!inside) {
      StopEvent(event);
      return;
    }
    // Moves and releases inside follow the same pattern as presses: let go of the mouse, launch a
    // copy, and take the mouse back if nobody else holds it.
    EndCaptureMouse();
    vcore::TEvent copy = *event;
    StopEvent(event);
    LaunchEvent(&copy);
    if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
    return;
  }
  CDBNodeView::ReceiveEvent(event);
  // Once a view that held the mouse has let it go, this gives the capture back to the pane,
  // without which presses outside would no longer close it.
  if (running_ && view::MouseCapture() == nullptr) BeginCaptureMouse();
}

TRect CPropertyPane::VisibleArea() {
  // Starts from the whole screen and cuts it by each owner in turn, in screen coordinates. The
  // topmost view, which has no owner, is not used for cutting. An owner at 100, 50 of size 800 by
  // 600 on a larger screen leaves exactly that area.
  TRect area{0, 0, vcore::ScreenWidth, vcore::ScreenDepth};
  for (view::CView* v = Owner; v != nullptr && v->Owner != nullptr; v = v->Owner) {
    std::int32_t x = 0, y = 0;
    v->ConvertToAbs(x, y);
    area = vcore::Intersect(area, TRect{x, y, v->Rect.w, v->Rect.h});
  }
  return area;
}

void CPropertyPane::Zoom(std::int32_t x, std::int32_t y) {
  // The outline is drawn in the owner and the owner is repainted, so resizing needs one.
  if (!(State & view::sfVisible) || Owner == nullptr) return;
  ConvertToAbs(x, y);
  zoomX_ = x;
  zoomY_ = y;
  // ZoomTo works out each size from this rect and the starting point, not from the size before, so
  // moves that are dropped leave no error behind.
  zoomStart_ = Rect;
  const TRect area = VisibleArea();
  vcore::SetMouseRange(area.x, area.y, area.w, area.h);
  // When the system shows window contents while dragging, the pane is resized at each move;
  // otherwise only an outline moves and the pane changes at the release.
  outline_ = !vcore::GetDragFullWindows();
  shownOutline_ = Rect;
  if (outline_) Owner->AddXorRect(shownOutline_, vcore::WindowsColor[vcore::wcWindowText]);
  zooming_ = true;
}

void CPropertyPane::ZoomTo(std::int32_t x, std::int32_t y, bool last) {
  // A move while the framework is busy is dropped; the release never is.
  if (!last && vcore::EventQueueLength() >= kBusyQueueLength) return;
  TRect r = zoomStart_;
  // Taking the smaller of the two limits as the lower bound keeps std::clamp valid when the
  // minimum is above the maximum; the maximum then wins. A start width of 200 dragged 50 to the
  // right gives 250, or 240 if MaxWidth is 240.
  r.w = std::clamp(zoomStart_.w + (x - zoomX_), std::min(MinWidth, MaxWidth), MaxWidth);
  r.h = std::clamp(zoomStart_.h + (y - zoomY_), std::min(MinHeight, MaxHeight), MaxHeight);
  if (outline_) {
    if (r.w != shownOutline_.w || r.h != shownOutline_.h || last) {
      // The rect removed must be exactly the one that was added, which is why shownOutline_ is
      // kept and changed only after this call.
      Owner->RemoveXorRect(shownOutline_);
      shownOutline_ = r;
      if (!last) Owner->AddXorRect(shownOutline_, vcore::WindowsColor[vcore::wcWindowText]);
    }
    if (last && (r.w != Rect.w || r.h != Rect.h)) {
      NewRect(r);
      // The owner is repainted, not just the pane, because a pane that shrinks uncovers part of
      // it.
      Owner->InvalidateView();
    }
  } else if (r.w != Rect.w || r.h != Rect.h) {
    NewRect(r);
    Owner->InvalidateView();
  }
  if (last) {
    zooming_ = false;
    vcore::FreeMouseRange();
  }
}

void CPropertyPane::NewRect(const TRect& rect) {
  CDBNodeView::NewRect(rect);
  // The buttons stay at the top right, the title as wide as the pane
  // leaves it beside them.
  if (OK != nullptr && Cancel != nullptr) {
    // Cancel moves first, as OK is placed against its new left edge.
    Cancel->NewRect(TRect{Rect.w - Cancel->Rect.w - Margin, Cancel->Rect.y, Cancel->Rect.w, Cancel->Rect.h});
    OK->NewRect(TRect{Cancel->Rect.x - OK->Rect.w, OK->Rect.y, OK->Rect.w, OK->Rect.h});
  }
  if (Title != nullptr)
    Title->NewRect(TRect{Title->Rect.x, Title->Rect.y, std::min(titleWidth_, std::max(0, Rect.w - Margin - kTitleRoom)),
                         Title->Rect.h});
  // The grip is not a view but a rect inside the pane, so it has to be moved by hand at each
  // change of size.
  if (!vcore::IsEmpty(Grip)) {
    Grip.x = Rect.w - Grip.w - Margin;
    Grip.y = Rect.h - Grip.h - Margin;
  }
}

void CPropertyPane::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (FrameWidth != 0) vgr::BorderFrame(0, 0, Rect.w, Rect.h, FrameWidth, 0);
  if (vcore::IsEmpty(Grip)) return;
  // The grip: lines in the highlight colour and pairs in the shadow colour
  // running diagonally into the corner, and a point in the corner.
  const std::int32_t cx = Grip.x + Grip.w - 1, cy = Grip.y + Grip.h - 1;
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcBtnHighlight]);
  // The distances from the corner are 13, 9, 5 and 1.
  for (std::int32_t i = 0; i < kGripSteps; ++i) {
    const std::int32_t d = kGripHighlightStart - i * kGripStep;
    vgr::Line(cx - d, cy, cx, cy - d);
  }
  vgr::SetGCInkColor(vcore::WindowsColor[vcore::wcBtnShadow]);
  // The pairs lie at 12 and 11, 8 and 7, 4 and 3, in the gaps between the highlight lines.
  for (std::int32_t i = 0; i < kGripShadowPairs; ++i) {
    const std::int32_t d = kGripShadowStart - i * kGripStep;
    vgr::Line(cx - d, cy, cx, cy - d);
    vgr::Line(cx - d + 1, cy, cx, cy - d + 1);
  }
  vgr::Plot(cx, cy);
}

// --- CPropertyPopUpBox ----------------------------------------------------------------------------

CPropertyPopUpBox::~CPropertyPopUpBox() {
  // After Done the pointer is already null and the delete does nothing.
  delete Pane;
  Pane = nullptr;
}

void CPropertyPopUpBox::Init(const TRect& rect, std::uint32_t titleHigh, const char* title, bool withScrollBars) {
  // Only the title and the scroll bar choice are kept here, ahead of the base class Init. The pane
  // is made from them in CreateComboBox.
  rtbase::StrAssign(kTitleHigh, PaneTitle, rtbase::StrLength(titleHigh, title), title ? title : "");
  ScrollBars = withScrollBars;
  vcont::CComboBox::Init(rect, 0, 1);
}

void CPropertyPopUpBox::Done() {
  if (Pane != nullptr) {
    Pane->Done();
    delete Pane;
    Pane = nullptr;
  }
  vcont::CComboBox::Done();
}

void CPropertyPopUpBox::CreateComboBox() {
  if (Pane == nullptr) {
    Pane = new CPropertyPane;
    // Placed directly below the box. The height of 5 is just a start, since AddView sets the
    // height from each view it adds.
    Pane->Init(TRect{Rect.x, Rect.y + Rect.h, Rect.w, 5}, kTitleHigh, PaneTitle, ScrollBars);
  }
  CreatePopUpViews();
}

void CPropertyPopUpBox::AddView(std::uint32_t labelHigh, const char* label, std::uint32_t labelOption,
                                view::CView* view) {
  // Works only after CreateComboBox has made the pane. Before that the view is not taken up and
  // stays with the caller.
  if (Pane != nullptr) Pane->AddView(labelHigh, label, labelOption, view);
}

void CPropertyPopUpBox::SetPropertyString(const vdstr::TDStringA* value) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  utilkit::DStrGet(value, chars, length);
  SetTextString(std::string(chars ? chars : "", length).c_str());
  DisplayUpdate();
}

// Runs the pane below the box. The box's text goes into value and from there to SetPropertyString;
// after OK, GetPropertyString fills value again and the box shows the result and reports it. After
// Cancel nothing is read back or reported.
void CPropertyPopUpBox::DoListBox() {
  if (Pane == nullptr || Owner == nullptr) return;
  vdstr::TDStringA* value = nullptr;
  const std::string text = GetTextString();
  utilkit::DStrAssignChars(value, text.data(), qk::DWORD(text.size()));
  SetPropertyString(value);
  // Directly under the box, at least as wide as the box and the minimums.
  // It runs from the box's desktop window: a box in a small view (a cell
  // of a sheet) would cut the pane to its own size.
  auto* host = dynamic_cast<view::CNodeView*>(GetTop());
  // The top view may not be a node view, or may be the box itself; the owner then runs the pane.
  if (host == nullptr || host == this) host = Owner;
  std::int32_t boxX = 0, boxY = 0, hostX = 0, hostY = 0;
  ConvertToAbs(boxX, boxY);
  host->ConvertToAbs(hostX, hostY);
  // The pane's rect is relative to the host. A box at 300, 200 and 20 high in a host at 100, 50
  // puts the pane at 200, 170.
  Pane->NewRect(TRect{boxX - hostX, boxY - hostY + Rect.h,
                      std::max({Rect.w, Pane->MinWidth, MinPopUpWidth, Pane->Rect.w}), Pane->Rect.h});
  const std::uint32_t result = host->RunModal(Pane, view::rmAsIs);
  if (result == cmPopUpOK) {
    GetPropertyString(value);
    const char* chars = nullptr;
    qk::DWORD length = 0;
    utilkit::DStrGet(value, chars, length);
    SetTextString(std::string(chars ? chars : "", length).c_str());
    DisplayUpdate();
    vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, ncValueChanged);
  }
  // Reached after OK and Cancel alike. The early return at the top comes before anything is
  // allocated.
  void* block = value;
  rtbase::StorageFree(block);
  Select();
}

// --- The small views --------------------------------------------------------------------------------

void CButtonGroup::PaintView() {
  if (Options & kFillBackground) vgr::Rectangle(0, 0, Rect.w, Rect.h);
}

void CDelComboBox::SetTextString(const char* text) {
  // Choosing the delete entry empties the field instead of showing the entry's own text. Null is
  // passed on as it is.
  const bool del = text != nullptr && std::strcmp(text, qk_sdi_::_CB_DELETE) == 0;
  vcont::CComboBox::SetTextString(del ? "" : text);
}

CAbstractStatusBar::CAbstractStatusBar() {
  // Copied so that the small font set next applies to this bar alone and not to the shared status
  // context.
  context_ = *vcore::GCArray(view::gckStatus);
  context_.Font = vgr::SmallFont();
}

vgr::TGContext* CAbstractStatusBar::GetPGContext(std::uint32_t) { return &context_; }

// A negative FrameWidth stands for the system's frame height; zero is a real width and gives no
// frame.
std::int32_t CAbstractStatusBar::Frame() const { return FrameWidth < 0 ? vcore::HeightOfFrame : FrameWidth; }

void CAbstractStatusBar::Init(const TRect& rect) {
  TRect r = rect;
  // The height follows from the font, and the one in the caller's rect is not used.
  r.h = TopLineHeight * Frame() + vgr::GetTextD(context_.Font) + kStatusTextRoom;
  CView::Init(r);
  NewRect(r);
}

void CAbstractStatusBar::NewRect(const TRect& rect) {
  CView::NewRect(rect);
  const std::int32_t f = Frame();
  // With a frame of 2, a TopLineHeight of 1, a bar of 100 by 21 and text 13 high, Inner is 2, 3,
  // 96, 16 and the text starts at 4, 5.
  Inner = TRect{f, TopLineHeight + f, Rect.w - 2 * f, Rect.h - TopLineHeight - 2 * f};
  TextY = TopLineHeight + (Rect.h - TopLineHeight - 1 - vgr::GetTextD(context_.Font)) / 2 + 1;
  TextX = 2 * f;
}

void CAbstractStatusBar::PaintView() {
  vgr::Rectangle(0, 0, Rect.w, TopLineHeight);
  vgr::ShadedFrameFill(0, TopLineHeight, Rect.w, Rect.h - TopLineHeight, 1);
}

void CAbstractStatusBar::ReceiveEvent(vcore::TEvent* event) {
  // Any live event that reaches the bar first selects its owner if that is not yet selected.
  if (event != nullptr && event->Kind != 0 && Owner != nullptr && !Owner->IsSelected()) Owner->Select();
  CView::ReceiveEvent(event);
}

void CTabListBoxFrame::Init(const TRect& rect, std::uint32_t value) {
  CView::Init(rect);
  Value = value;
  GCKind = view::gckHeader;
}

void CTabListBoxFrame::PaintView() { vgr::BorderFrame(0, 0, Rect.w, Rect.h, 1, vgr::bfFill); }

}  // namespace qk_sdiv
