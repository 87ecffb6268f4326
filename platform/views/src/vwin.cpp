// Windows: frame and title bar, client area, minimise, maximise and restore,
// flashing, the close and stay-on-top commands, modal runs, and window
// titles.
#include "views/vwin.h"
#include "views/vwin_module.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app_internal.h"
#include "gr_internal.h"
#include "qk/cp1250.h"
#include "qt_text.h"
#include "view_internal.h"
#include "views/vcont.h"
#include "views/vmenu.h"
#include "views/vtab.h"

namespace vwin {

namespace {

// Offers an Alt key to the button groups, labels, buttons and check boxes
// below a node, depth first in registration order, until one takes it.
bool TakeGroupHotKey(view::CNodeView* node, std::uint32_t keyCode) {
  for (view::CView* c : node->Children()) {
    if (!c->IsVisible() || c->IsDisabled()) continue;
    if (auto* group = dynamic_cast<vcont::CButtonGroup*>(c); group && group->TakeHotKey(keyCode)) return true;
    if (auto* label = dynamic_cast<vcont::CStaticText*>(c); label && label->TakeHotKey(keyCode)) return true;
    if (auto* button = dynamic_cast<vcont::CButton*>(c); button && button->TakeHotKey(keyCode)) return true;
    if (auto* box = dynamic_cast<vcont::CCheckBox*>(c); box && box->TakeHotKey(keyCode)) return true;
    if (auto* inner = dynamic_cast<view::CNodeView*>(c); inner && TakeGroupHotKey(inner, keyCode)) return true;
  }
  return false;
}

constexpr std::uint32_t kWindowClassId = 3;
constexpr std::int32_t kToolTitle = vcore::SmallTitleHeight;  // the thin title bar
constexpr std::int32_t kThinFrame = 1;    // a window without the frame bit
constexpr std::int32_t kBoxMargin = 2;    // a box inside the title bar
// A corner of a sizeable frame takes this much of the borders that meet
// there; a window keeps this much of its title bar beside the boxes.
constexpr std::int32_t kCornerGrip = 16;
constexpr std::int32_t kTitleRoom = 32;
// The interior a window with a menu bar keeps at its least size.
constexpr std::int32_t kLeastInteriorHeight = 24;
constexpr std::int32_t kNoMaxSide = 1 << 20;  // a window that gives no maximum size
constexpr std::int32_t kTitleTextX = 4;
constexpr std::int32_t kIconMargin = 1;  // above and below the title bar's icon
constexpr std::int32_t kStatusBarHeight = 20;  // a status bar that comes without a height
// Flashing: the title swaps its active look every period, for a bounded
// number of swaps (an even number, so it ends in its own look), and stops
// early once the window is selected. The timer id is the window's own.
constexpr std::uint32_t kFlashPeriodMs = 500;
constexpr int kFlashSwaps = 8;
constexpr std::uint32_t kFlashTimerId = 0x464C;

std::int32_t FrameWidth(std::uint32_t style) {
  if (style & wsFrame) return (style & wsSizeable) && !(style & wsDialog) ? vcore::ZoomFrameWidth : vcore::NoZoomFrameWidth;
  return kThinFrame;
}

// A framed dialog or tool window has a title bar even without the title
// bit: the thin one of a tool window, so that a person can tell the box by
// its title and move it. Only a window without any title bar (a pop-up, a
// bare frame) stays frameless.
bool HasTitle(std::uint32_t style) {
  return (style & wsTitle) || ((style & wsFrame) && (style & (wsDialog | wsToolWindow)));
}

std::int32_t TitleHeight(std::uint32_t style) {
  if (!HasTitle(style)) return 0;
  return (style & wsToolWindow) || !(style & wsTitle) ? kToolTitle : vcore::HeightOfTitle;
}

bool SizeableStyle(std::uint32_t style) {
  return (style & wsFrame) && (style & (wsSizeable | wsZoomBox)) && !(style & wsDialog);
}

// The boxes of the title bar, right to left: the close box, the maximise
// box, the minimise box, those the style has.
std::vector<std::uint32_t> TitleBoxes(std::uint32_t style) {
  std::vector<std::uint32_t> boxes;
  if (!HasTitle(style)) return boxes;
  if (style & wsSysMenu) boxes.push_back(fzCloseBox);
  if (SizeableStyle(style)) boxes.push_back(fzMaximizeBox);
  if (style & wsMinBox) boxes.push_back(fzMinimizeBox);
  return boxes;
}

// The square of the index-th box from the right, in frame coordinates.
vcore::TRect TitleBox(std::uint32_t style, std::int32_t width, std::size_t index) {
  const std::int32_t f = FrameWidth(style), t = TitleHeight(style);
  const std::int32_t b = t - 2 * kBoxMargin;
  return vcore::TRect{width - f - t + kBoxMargin - static_cast<std::int32_t>(index) * (b + kBoxMargin), f + kBoxMargin,
                      b, b};
}

// The close box's command to the window, which closes it unless a derived
// window stops the command (a question it asks, a close it refuses).
void AskToClose(CWindow* window) {
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = vcore::cmClose;
  window->ReceiveEvent(&ev);
}

}  // namespace

CWindow::CWindow() {
  Options |= view::ofSelectable;
  ClientX = FrameWidth(style_);
  ClientY = FrameWidth(style_) + TitleHeight(style_);
}

CWindow::~CWindow() {
  StopFlash();
  view::EndModalRun(this, vcore::cmCancel);
}

void CWindow::Init(const TRect& rect, std::uint32_t style, const char* title, view::CView* menuBar,
                   view::CView* toolBox, view::CView* vToolBox, view::CView* statusBar) {
  style_ = style;
  ClientX = FrameWidth(style);
  ClientY = FrameWidth(style) + TitleHeight(style);
  title_ = title ? title : "";
  // A title bar the style implies (no title bit) is added above the
  // rectangle: its caller laid the client area out without one.
  TRect framed = rect;
  if (!(style & wsTitle)) framed.h += TitleHeight(style);
  normal_ = framed;
  MenuBar = menuBar;
  ToolBox = toolBox;
  VToolBox = vToolBox;
  StatusBar = statusBar;
  CView::Init(framed);
  if (style & wsHidden) State &= ~view::sfVisible;
  // The style's stay-on-top holds for a window without a title bar (a
  // pop-up, which must stay over the window that opened it); a window with
  // a title bar takes its place among the others, so that it hides no box
  // opened after it. Command 40 makes any window stay on top.
  if ((style & wsStayOnTop) && !HasTitle(style)) Options |= view::ofStayOnTop;
  for (view::CView* bar : {menuBar, toolBox, vToolBox, statusBar})
    if (bar) Register(bar);
  if (menuBar) menuBar->Options &= ~view::ofSelectable;  // the focus keys pass it by
  if (statusBar) statusBar->GCKind = view::gckStatus;
  PlaceBars();
  // A rectangle below the least size (a size saved from a crippled
  // window) opens at the least size.
  std::int32_t leastW = 0, leastH = 0;
  LeastSize(leastW, leastH);
  if (Rect.w < leastW || Rect.h < leastH) {
    CNodeView::NewRect(TRect{Rect.x, Rect.y, std::max(Rect.w, leastW), std::max(Rect.h, leastH)});
    PlaceBars();
    normal_ = Rect;
  }
  CreateInterior();
}

bool CWindow::InFront() const { return (style_ & wsStayOnTop) && HasTitle(style_); }

void CWindow::Done() {
  StopFlash();
  view::EndModalRun(this, vcore::cmCancel);
  CNodeView::Done();
}

void CWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if (event->Kind & vcore::evAnyCommand) {
    if (event->Code == vcore::cmClose) {
      StopEvent(event);
      Close();
      return;
    }
    if (event->Code == vcore::cmStayOnTop) {
      StopEvent(event);
      Options ^= view::ofStayOnTop;
      if (GetTop() == this) view::SyncTop(this);
      return;
    }
  }
  if (event->Kind == vcore::evTimerId && event->Code == kFlashTimerId && flashing_) {
    StopEvent(event);
    if (IsSelected() || flashSwaps_ >= kFlashSwaps) {
      StopFlash();
    } else {
      lit_ = !lit_;
      ++flashSwaps_;
    }
    PaintWindow(TRect{0, 0, 0, 0});
    return;
  }
  // A key no view stopped may be a menu item's accelerator: the item's
  // command is routed into the window as if the item had been chosen.
  if (event->Kind == vcore::evKeyDown) {
    if (const auto* menu = dynamic_cast<const view::CAbstractMenu*>(MenuBar)) {
      if (const std::uint32_t command = menu->CommandOfKey(event->Code)) {
        StopEvent(event);
        vcore::TEvent ev;
        ev.Kind = vcore::evCommand;
        ev.Code = command;
        ev.Target = this;
        LaunchEvent(&ev);
        return;
      }
    }
    // Else Alt with a title's underlined letter, or F10, opens the menu.
    if (auto* bar = dynamic_cast<view::CMenuBar*>(MenuBar); bar && bar->IsVisible() && !bar->IsDisabled() &&
                                                            bar->TitleOfKey(event->Code) >= 0) {
      StopEvent(event);
      bar->TakeKey(event->Code);
      return;
    }
    // Else it may be the hot key of a button group or a label: the focus
    // moves into the first group or the field of the first label (in
    // registration order, depth first) that takes it.
    if (TakeGroupHotKey(this, event->Code)) {
      StopEvent(event);
      return;
    }
    // A window in a modal run is a dialog box: Return presses its default
    // button and Escape cancels it, as in a dialog's body. A pop-up (a
    // menu, a picker) answers its keys itself.
    if ((State & view::sfModal) && dynamic_cast<CPopUpWindow*>(this) == nullptr &&
        view::TakeDialogKey(this, event, this))
      return;
    // Alt+F4 is the close box, as the desktop's close is (a window manager
    // that binds the key closes the window before the key arrives).
    if ((event->Code & (vcore::kcShift | vcore::kcCtrl | vcore::kcAlt | vcore::kcExtend)) == vcore::kcAlt &&
        vcore::KeyVirtual(event->Code) == vcore::VK_F4) {
      StopEvent(event);
      AskToClose(this);
      return;
    }
  }
  // A release on a box of the title bar: the close box asks the window to
  // close, as Alt+F4 does (an owner with unsaved work gets its say); the
  // others maximise or restore it and minimise it.
  if (event->Kind == vcore::evMouseUp && (event->Button() & vcore::mbLeft) && TitleHeight(style_) > 0) {
    std::int32_t cx = 0, cy = 0;
    GetClientOffset(cx, cy);
    const std::uint32_t zone = FrameZoneAt(event->X() + cx, event->Y + cy);
    if (zone == fzCloseBox || zone == fzMaximizeBox || zone == fzMinimizeBox) {
      StopEvent(event);
      if (zone == fzCloseBox) AskToClose(this);
      else if (zone == fzMaximizeBox) ToggleMaximized();
      else Minimize();
      return;
    }
  }
  CNodeView::ReceiveEvent(event);
}

std::uint32_t CWindow::Exec() { return CView::Exec(); }

// --- CPopUpWindow ----------------------------------------------------------------------------

namespace {
CPopUpWindow* g_popUpHolder = nullptr;  // GUI thread
}

// A window run modally from inside the pop-up (a dialog it opens) takes
// its own input until it ends.
CPopUpWindow* CPopUpWindow::Holder() {
  if (!view::Alive(g_popUpHolder) || view::InnermostModalRun() != g_popUpHolder) return nullptr;
  return g_popUpHolder;
}

std::uint32_t CPopUpWindow::Exec() {
  CPopUpWindow* outer = g_popUpHolder;
  g_popUpHolder = this;
  const std::uint32_t result = CWindow::Exec();
  g_popUpHolder = outer;
  return result;
}

void CPopUpWindow::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  if ((event->Kind & vcore::evMouse) && Holder() == this) {
    std::int32_t w = 0, h = 0;
    GetClientSize(w, h);
    const std::int32_t x = event->X(), y = event->Y;
    if (x < 0 || y < 0 || x >= w || y >= h) {
      const bool left = event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft);
      StopEvent(event);
      if (left) PressedOutside();
      return;
    }
  }
  CWindow::ReceiveEvent(event);
}

void CPopUpWindow::PressedOutside() { EndModal(vcore::cmCancel); }

void CWindow::PaintView() {
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  vgr::Rectangle(0, 0, w, h);
}

void CWindow::PaintWindow(const TRect& area) {
  CNodeView::PaintWindow(area);
  // The frame and the title bar, drawn in frame coordinates.
  view::TopWindow* top = view::TopOf(this);
  QRect frame, clip;
  if (!top || !IsShown() || !view::FrameInTop(this, frame, clip)) return;
  const std::int32_t f = FrameWidth(style_), t = TitleHeight(style_);
  if (f == 0 && t == 0) return;
  vgr::InitDeviceGCRect(&top->image, frame.x(), frame.y(), clip.x(), clip.y(), clip.width(), clip.height());
  vgr::TGContext* saved = vgr::GetPGraphicsContext();
  vgr::TGContext gc = *vcore::GCArray(view::gckDefault);
  gc.PaperColor = vcore::WindowsColor[vcore::wcBtnFace];
  gc.TShadow = vcore::WindowsColor[vcore::wcBtnHighlight];
  gc.BShadow = vcore::WindowsColor[vcore::wc3DDkShadow];
  gc.TShadowAlt = vcore::WindowsColor[vcore::wc3DLight];
  gc.BShadowAlt = vcore::WindowsColor[vcore::wcBtnShadow];
  vgr::SetGContext(&gc);
  if (f > 0) vgr::BorderFrame(0, 0, Rect.w, Rect.h, f, 0);
  if (t > 0) {
    const bool active = IsSelected() != lit_;
    const vgr::TColor from = vcore::WindowsColor[active ? vcore::wcActiveCaption : vcore::wcInactiveCaption];
    const vgr::TColor to = vcore::WindowsColor[active ? 27 : 28];
    vgr::GradientRectangle(f, f, Rect.w - 2 * f, t, from, to, false);
    gc.TextColor = vcore::WindowsColor[active ? vcore::wcCaptionText : vcore::wcInactiveCaptionText];
    gc.Font = vgr::CaptionFont();
    gc.TextJustify = vgr::tjBaseline;
    std::int32_t textX = f + kTitleTextX;
    if (smallIcon_) {
      // The icon keeps to the bar (a thin one takes it smaller).
      std::int32_t iw = 0;
      vgr::PutIconWithin(textX, f + kIconMargin, t - 2 * kIconMargin, smallIcon_, iw);
      textX += iw + kTitleTextX;
    }
    vgr::OutTextXY(textX, f + t / 2, 0xFFFF, title_.c_str());
    const std::vector<std::uint32_t> boxes = TitleBoxes(style_);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const vcore::TRect box = TitleBox(style_, Rect.w, i);
      const std::int32_t bx = box.x, by = box.y, b = box.w;
      vgr::BorderFrame(bx, by, b, b, 1, vgr::bfFill);
      gc.InkColor = vcore::WindowsColor[vcore::wcBtnText];
      if (boxes[i] == fzCloseBox) {
        vgr::Line(bx + 3, by + 3, bx + b - 4, by + b - 4);
        vgr::Line(bx + b - 4, by + 3, bx + 3, by + b - 4);
      } else if (boxes[i] == fzMinimizeBox) {
        vgr::Line(bx + 3, by + b - 5, bx + b - 5, by + b - 5);
        vgr::Line(bx + 3, by + b - 4, bx + b - 5, by + b - 4);
      } else if (winState_ == wstMaximized) {
        // Restore: two overlapping frames.
        const std::int32_t s = b - 8;
        vgr::Frame(bx + 5, by + 3, s, s, 1);
        vgr::Frame(bx + 3, by + 5, s, s, 1);
      } else {
        vgr::Frame(bx + 3, by + 3, b - 6, b - 6, 1);
        vgr::Line(bx + 3, by + 4, bx + b - 4, by + 4);
      }
    }
  }
  vgr::SetGContext(saved);
  vgr::DoneDeviceGC();
  if (top->widget) top->widget->update(clip);
}

void CWindow::PaintSelect() { PaintWindow(TRect{0, 0, 0, 0}); }

bool CWindow::Sizeable() const { return SizeableStyle(style_); }

std::uint32_t CWindow::FrameZoneAt(std::int32_t x, std::int32_t y) {
  const std::int32_t f = FrameWidth(style_), t = TitleHeight(style_);
  if (x < 0 || y < 0 || x >= Rect.w || y >= Rect.h) return fzNone;
  if (winState_ == wstMinimized) return fzNone;
  const std::vector<std::uint32_t> boxes = TitleBoxes(style_);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (vcore::Contains(TitleBox(style_, Rect.w, i), x, y)) return boxes[i];
  if (winState_ != wstNormal) return fzNone;
  if (Sizeable()) {
    std::uint32_t edges = 0;
    const bool left = x < f, right = x >= Rect.w - f, top = y < f, bottom = y >= Rect.h - f;
    if (left || right) {
      edges |= left ? fzLeft : fzRight;
      if (y < kCornerGrip) edges |= fzTop;
      else if (y >= Rect.h - kCornerGrip) edges |= fzBottom;
    } else if (top || bottom) {
      edges |= top ? fzTop : fzBottom;
      if (x < kCornerGrip) edges |= fzLeft;
      else if (x >= Rect.w - kCornerGrip) edges |= fzRight;
    }
    if (edges) return edges;
  }
  if (t > 0 && y >= f && y < f + t && x >= f && x < Rect.w - f) return fzCaption;
  return fzNone;
}

TRect CWindow::DraggedRect(std::uint32_t zone, const TRect& from, std::int32_t dx, std::int32_t dy) {
  if (zone == fzCaption) return TRect{from.x + dx, from.y + dy, from.w, from.h};
  std::int32_t leastW = 0, leastH = 0;
  LeastSize(leastW, leastH);
  const std::int32_t mostW = maxW_ > 0 ? std::max(maxW_, leastW) : kNoMaxSide;
  const std::int32_t mostH = maxH_ > 0 ? std::max(maxH_, leastH) : kNoMaxSide;
  std::int32_t left = from.x, top = from.y, right = from.x + from.w, bottom = from.y + from.h;
  if (zone & fzLeft) left = std::clamp(left + dx, right - mostW, right - leastW);
  if (zone & fzRight) right = std::clamp(right + dx, left + leastW, left + mostW);
  if (zone & fzTop) top = std::clamp(top + dy, bottom - mostH, bottom - leastH);
  if (zone & fzBottom) bottom = std::clamp(bottom + dy, top + leastH, top + mostH);
  return TRect{left, top, right - left, bottom - top};
}

void CWindow::LeastSize(std::int32_t& w, std::int32_t& h) {
  const std::int32_t f = FrameWidth(style_), t = TitleHeight(style_);
  const auto boxes = static_cast<std::int32_t>(TitleBoxes(style_).size());
  w = 2 * f + (t > 0 ? boxes * t + kTitleRoom : 0);
  h = 2 * f + t;
  // The bars the window lays along its edges keep their own size.
  const auto shown = [this](const view::CView* bar) { return bar && bar->Owner == this && bar->IsVisible(); };
  for (const view::CView* bar : {MenuBar, ToolBox, StatusBar})
    if (shown(bar)) h += bar->Rect.h;
  if (shown(VToolBox)) w = std::max(w, 2 * f + VToolBox->Rect.w);
  // The menu bar's titles show whole, and a window with bars keeps a strip
  // of its interior below them: of the page, where tabs take the interior.
  if (const auto* menu = dynamic_cast<const view::CMenuBar*>(MenuBar); menu != nullptr && shown(menu)) {
    w = std::max(w, 2 * f + menu->ItemsWidth());
    std::int32_t strip = kLeastInteriorHeight;
    for (const view::CView* c : Children())
      if (const auto* tabs = dynamic_cast<const vtab::CTab*>(c); tabs != nullptr && shown(tabs))
        strip = std::max(strip, tabs->TabsHeight() + kLeastInteriorHeight);
    h += std::max(strip, leastInteriorH_);
  } else {
    h += leastInteriorH_;
  }
  if (t == 0 && h == 2 * f) h += 1;
  w = std::max(w, minW_);
  h = std::max(h, minH_);
}

void CWindow::ToggleMaximized() {
  if (winState_ == wstMaximized) Restore();
  else if (Sizeable()) Maximize();
  PaintWindow(TRect{0, 0, 0, 0});
}

void CWindow::GetFrameOffsets(std::int32_t& x, std::int32_t& y) {
  x = FrameWidth(style_);
  y = FrameWidth(style_);
}

void CWindow::GetClientSize(std::int32_t& w, std::int32_t& h) {
  const std::int32_t f = FrameWidth(style_);
  w = std::max(0, Rect.w - 2 * f);
  h = std::max(0, Rect.h - 2 * f - TitleHeight(style_));
}

void CWindow::GetFrameRect(TRect& rect) { rect = Rect; }

void CWindow::NewRect(const TRect& rect) {
  TRect r = rect;
  std::int32_t leastW = 0, leastH = 0;
  LeastSize(leastW, leastH);
  r.w = std::max(r.w, leastW);
  r.h = std::max(r.h, leastH);
  if (maxW_ > 0) r.w = std::min(r.w, std::max(maxW_, leastW));
  if (maxH_ > 0) r.h = std::min(r.h, std::max(maxH_, leastH));
  CNodeView::NewRect(r);
  PlaceBars();
  if (winState_ == wstNormal) normal_ = Rect;
}

void CWindow::PlaceBars() {
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  std::int32_t top = 0, bottom = h;
  if (MenuBar && MenuBar->Owner == this) {
    MenuBar->NewRect(TRect{0, 0, w, view::CMenuBar::BarHeight()});
    top += MenuBar->Rect.h;
  }
  if (ToolBox && ToolBox->Owner == this) {
    // A tool box sets its own height from its rows.
    ToolBox->NewRect(TRect{0, top, w, ToolBox->Rect.h});
    top += ToolBox->Rect.h;
  }
  if (StatusBar && StatusBar->Owner == this) {
    const std::int32_t sh = StatusBar->Rect.h > 0 ? StatusBar->Rect.h : kStatusBarHeight;
    StatusBar->NewRect(TRect{0, h - sh, w, sh});
    bottom -= sh;
  }
  if (VToolBox && VToolBox->Owner == this) VToolBox->NewRect(TRect{0, top, VToolBox->Rect.w, std::max(0, bottom - top)});
}

TRect CWindow::InteriorRect() {
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  TRect r{0, 0, w, h};
  if (MenuBar && MenuBar->Owner == this && MenuBar->IsVisible()) r.y += MenuBar->Rect.h;
  if (ToolBox && ToolBox->Owner == this && ToolBox->IsVisible()) r.y += ToolBox->Rect.h;
  if (VToolBox && VToolBox->Owner == this && VToolBox->IsVisible()) r.x += VToolBox->Rect.w;
  if (StatusBar && StatusBar->Owner == this && StatusBar->IsVisible()) r.h -= StatusBar->Rect.h;
  r.h = std::max(0, r.h - r.y);
  r.w = std::max(0, r.w - r.x);
  return r;
}

std::uint32_t CWindow::ClassId() { return kWindowClassId; }

void CWindow::CreateInterior() {}
void CWindow::StateChanged(std::uint32_t) {}
void CWindow::Load() {}
void CWindow::Unload() {}

void CWindow::SetWinTitle(const char* title) {
  title_ = title ? title : "";
  // Without a display the desktop's title is not set: the X library's
  // call would fail on the broken connection's freed buffer.
  if (view::TopWindow* t = view::TopOf(this); t && t->widget && GetTop() == this && !view::WithoutDisplay()) {
    t->widget->setWindowTitle(view::QtText(title_.c_str()));
  }
  PaintWindow(TRect{0, 0, 0, 0});
}

void CWindow::SetWinIcon(vgr::TIcon small, vgr::TIcon large) {
  smallIcon_ = small;
  largeIcon_ = large;
  PaintWindow(TRect{0, 0, 0, 0});
}

void CWindow::Minimize() {
  if (winState_ == wstMinimized) return;
  if (winState_ == wstNormal) normal_ = Rect;
  winState_ = wstMinimized;
  CView::SetVisible(false);
  StateChanged(scMinimized);
}

void CWindow::Maximize() {
  if (winState_ == wstMaximized) return;
  const bool fromMin = winState_ == wstMinimized;
  if (winState_ == wstNormal) normal_ = Rect;
  winState_ = wstMaximized;
  // The work area, laid out as any new size is (the bars, and what a
  // derived window lays out itself).
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  NewRect(TRect{x, y, w, h});
  if (fromMin) CView::SetVisible(true);
  StateChanged(scMaximized);
}

void CWindow::Restore() {
  if (winState_ == wstNormal) return;
  const std::uint32_t was = winState_;
  winState_ = wstNormal;
  if (was == wstMinimized) {
    CView::SetVisible(true);
    StateChanged(scRestoredFromMin);
  } else {
    NewRect(normal_);
    StateChanged(scRestoredFromMax);
  }
}

void CWindow::Flash(bool on) {
  StopFlash();
  if (on && !IsSelected()) {
    flashing_ = view::RegisterTimerId(this, kFlashPeriodMs, kFlashTimerId);
    // The first swap is at once, as a single flash of the title.
    lit_ = true;
    flashSwaps_ = 1;
  }
  PaintWindow(TRect{0, 0, 0, 0});
}

void CWindow::StopFlash() {
  if (flashing_) view::ForgetTimerId(this, kFlashTimerId);
  flashing_ = false;
  lit_ = false;
  flashSwaps_ = 0;
}

void CWindow::Close() {
  view::EndModalRun(this, vcore::cmCancel);
  // A window in a modal run only ends the run; another one ends.
  if (State & view::sfModal) return;
  Done();
}

void CWindow::SetMinMaxSize(std::int32_t minW, std::int32_t minH, std::int32_t maxW, std::int32_t maxH) {
  minW_ = std::max(0, minW);
  minH_ = std::max(0, minH);
  maxW_ = std::max(0, maxW);
  maxH_ = std::max(0, maxH);
}

void CWindow::EndModal(std::uint32_t command) { view::EndModalRun(this, command); }

void CWindow::SetDesktopOwner(view::CView* owner) {
  if (owner == this || owner == desktopOwner_) return;
  desktopOwner_ = owner;
  view::TakeDesktopOwner(this);
}

view::CView* CWindow::DesktopOwner() const { return view::Alive(desktopOwner_) ? desktopOwner_ : nullptr; }

vcore::TRect WithinWorkArea(const vcore::TRect& rect) {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  vcore::TRect r = rect;
  r.w = std::min(r.w, w);
  r.h = std::min(r.h, h);
  r.x = std::max(x, std::min(r.x, x + w - r.w));
  r.y = std::max(y, std::min(r.y, y + h - r.h));
  return r;
}

std::string CreateTitleString(const char* name, const char* file, bool modified, std::uint32_t high) {
  std::string s = name ? name : "";
  if (file && *file) s += std::string(" - ") + file;
  if (modified) s += " *";
  if (s.size() > high) s.resize(high);
  return s;
}

void CreateTitleString2(std::uint32_t flags, std::uint32_t, const char* name, const char* file, std::uint32_t high,
                        char* title) {
  if (!title) return;
  std::string s;
  if (!file || !*file) s = name ? name : "";
  else if (flags & tfNameFirst) s = CreateTitleString(name, file, false, 0xFFFFFFFF);
  else s = CreateTitleString(file, name, false, 0xFFFFFFFF);
  if (flags & tfModified) s += " *";
  if (s.size() > high) s.resize(high);
  std::memcpy(title, s.data(), s.size());
  title[s.size()] = '\0';
}

namespace {
const view::CView* g_foreground = nullptr;
}

void SetForegroundWindow(view::CView* window) {
  if (!view::Alive(window)) return;
  g_foreground = window;
  if (view::TopWindow* t = view::TopOf(window); t != nullptr && t->widget != nullptr && !view::WithoutDisplay()) {
    view::RaiseTop(window->GetTop());
    t->widget->activateWindow();
  }
}

view::CView* ForegroundWindow() {
  return view::Alive(g_foreground) ? const_cast<view::CView*>(g_foreground) : nullptr;
}

void MessageBeep() {
  if (view::IsHeadless()) {
    std::fprintf(stderr, "QK beep\n");
    return;
  }
  QApplication::beep();
}

// The module's initialiser: its counter only.
void Init_() {
  static int runs = 0;
  ++runs;
}

}  // namespace vwin
