// Top-level windows on the screen: each child of the background view has a
// Qt widget that shows the image its views paint into and turns Qt's input
// into framework events, which are routed through the view tree.
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolTip>
#include <QWindow>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>
#include <memory>

#include "qk/cp1250.h"
#include "qt_text.h"
#include "app_internal.h"
#include "view_internal.h"
#include "views/vcont.h"
#include "views/vkeys.h"
#include "views/vshown.h"
#include "views/vwin.h"

namespace view {

namespace {

constexpr std::uint32_t kWheelDeltaOffset = 0;
// A held button repeats kind 64 first after this delay, then at this period.
constexpr int kHeldDelayMs = 400;
constexpr int kHeldPeriodMs = 50;

std::map<const CView*, std::unique_ptr<TopWindow>>& Tops() {
  static auto* m = new std::map<const CView*, std::unique_ptr<TopWindow>>;  // GUI thread
  return *m;
}

std::uint8_t Buttons(Qt::MouseButtons b) {
  std::uint8_t r = 0;
  if (b & Qt::LeftButton) r |= vcore::mbLeft;
  if (b & Qt::RightButton) r |= vcore::mbRight;
  if (b & Qt::MiddleButton) r |= vcore::mbMiddle;
  return r;
}

void MouseEvent(CView* top, std::uint32_t kind, const QPointF& pos, std::uint8_t buttons, bool doubleClick,
                Qt::KeyboardModifiers modifiers) {
  if (!top || !Alive(top)) return;
  vcore::TEvent ev;
  ev.Kind = kind;
  ev.Code = static_cast<std::uint32_t>(static_cast<std::int32_t>(pos.x()));
  ev.Y = static_cast<std::int32_t>(pos.y());
  ev.Info = buttons | (doubleClick ? static_cast<std::uint32_t>(buttons) << 8 : 0) |
            vcore::ModifiersFromQt(static_cast<std::uint32_t>(modifiers.toInt()));
  vcore::NoteMouseXY(top->Rect.x + static_cast<std::int32_t>(pos.x()), top->Rect.y + static_cast<std::int32_t>(pos.y()));
  RouteInput(top, ev);
}

CView* BlockedBy(CView* top, bool pressed);

void KeyEvent(CView* top, QKeyEvent* e, bool press) {
  if (!top || !Alive(top)) return;
  // A key that comes to a window a modal run blocks (its focus left there
  // where no window manager moves it) goes to the run's window.
  if (CView* run = BlockedBy(top, press)) top = run;
  const std::u16string text = e->text().toStdU16String();
  if (e->key() == Qt::Key_Shift) vcore::NoteShiftKey(e->nativeScanCode(), press);
  const std::uint32_t code =
      vcore::KeyCodeFromQt(e->key(), static_cast<std::uint32_t>(e->modifiers().toInt()), text.c_str());
  vcore::SetLastScanCode(e->nativeScanCode());
  if (code == 0) return;
  vcore::TEvent ev;
  ev.Kind = !press ? vcore::evKeyUp : (e->isAutoRepeat() ? vcore::evKeyRepeat : vcore::evKeyDown);
  ev.Code = code;
  RouteInput(top, ev);
}

// The control under a point of a top window's image, disabled controls
// included, and the part of the image it shows in; null where the view in
// front at that point is no control and holds none there, or the control
// has no help text.
vcont::CControl* HelpControlAt(CView* view, const QPoint& at, QRect& place) {
  auto* node = dynamic_cast<CNodeView*>(view);
  if (node == nullptr) return nullptr;
  for (CView* child : node->FrontToBack()) {
    QRect frame, clip;
    if (!child->IsVisible() || !FrameInTop(child, frame, clip) || !clip.contains(at)) continue;
    if (auto* control = dynamic_cast<vcont::CControl*>(child)) {
      if (control->HelpText().empty()) return nullptr;
      place = clip;
      return control;
    }
    return HelpControlAt(child, at, place);
  }
  return nullptr;
}

// Top windows shown so far (GUI thread): a hand-over of the keyboard
// queued before a window was shown gives way to that window.
unsigned gTopsShown = 0;

// The top window that has the framework's keyboard (the selected one,
// else the first shown), or null.
CView* ActiveTopWindow() {
  CView* active = PBackground != nullptr ? PBackground->ActiveWindow() : nullptr;
  return active != nullptr && Alive(active) ? active : nullptr;
}

// How deep the windows that belong to a window are followed.
constexpr int kOwnerDepth = 8;

// The desktop gave a top window the focus (a click on it, the window
// manager): the framework's selection follows, so that its keys and
// commands reach it and its title is drawn active. A modal run of another
// window and a pop-up that holds the mouse keep the selection, and a
// window whose own modal run has ended takes none (the desktop's
// activation of it may come after its owner took the selection back).
void SelectActivated(CView* top) {
  if (!top || !Alive(top) || !(top->Options & ofSelectable) || !top->IsVisible()) return;
  if (top->IsSelected() && PBackground && PBackground->Current == top) return;
  CView* run = InnermostModalRun();
  if (run && Alive(run) && run->GetTop() != top) return;
  if ((top->State & sfModal) && (!run || !Alive(run) || run->GetTop() != top)) return;
  if (vwin::CPopUpWindow::Holder() != nullptr) return;
  if (auto* w = dynamic_cast<vwin::CWindow*>(top); w && w->WinState() == vwin::wstMinimized) return;
  top->Select();
}

// A top window went (closed, hidden, minimised): as the desktop gives the
// focus to the next window, once the loop has handled the going the window
// of the innermost modal run, else the first visible window in front,
// takes the selection when no visible window holds it.
void SelectNextTop() {
  QTimer::singleShot(0, [] {
    if (!PBackground) return;
    if (CView* cur = PBackground->Current; cur && Alive(cur) && cur->IsVisible()) return;
    if (CView* run = InnermostModalRun(); run && Alive(run) && run->GetTop() && run->GetTop()->IsVisible()) {
      SelectActivated(run->GetTop());
      return;
    }
    for (CView* c : PBackground->Children()) {
      if (!c->IsVisible() || !(c->Options & ofSelectable) || !dynamic_cast<vwin::CWindow*>(c)) continue;
      SelectActivated(c);
      return;
    }
  });
}

// Raises a top window above the others. Without a display there is no
// stacking to change: the offscreen platform only warns on standard error
// ("This plugin does not support raise()") and does nothing.
void RaiseWidget(QWidget* widget) {
  if (!IsHeadless() && !WithoutDisplay()) widget->raise();
}

// A window that a modal run blocks (ModalBlocker) takes no input of its
// own, with or without a window manager: a press on it brings the run's
// window to the front with the keyboard, as the desktop's modal boxes do.
// The window of the run, or null when top takes its input.
CView* BlockedBy(CView* top, bool pressed) {
  CView* run = ModalBlocker(top);
  if (run != nullptr && pressed) {
    RaiseTop(run);
    ActivateTop(run);
  }
  return run;
}

// The window a window belongs to (its desktop owner, or the window its
// modal run blocks) is its transient owner on the desktop, so that a
// window manager keeps it above that window and gives a box the focus as
// it opens. Given to the window once it is mapped.
void SetTransientOwner(CView* view, QWidget* widget) {
  if (IsHeadless() || WithoutDisplay() || !widget->isVisible()) return;
  CView* owner = DesktopOwnerOf(view);
  TopWindow* o = owner != nullptr ? TopOf(owner) : nullptr;
  QWidget* ownerWidget = o != nullptr && o->widget != widget ? o->widget : nullptr;
  SetTransientFor(widget->winId(), ownerWidget != nullptr && ownerWidget->isVisible() ? ownerWidget->winId() : 0);
}

}  // namespace

TopWidget::TopWidget(CView* view) : QWidget(nullptr), view_(view) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  held_.setSingleShot(false);
  QObject::connect(&held_, &QTimer::timeout, this, [this] { HeldTick(); });
}

void TopWidget::Withdraw() {
  // The window that had the keyboard hands it to the active window once
  // the framework has chosen that (after the call that withdraws this
  // one), unless the desktop gave it to a window meanwhile or a window was
  // shown since (that window takes it): without a window manager nobody
  // else would, and the keys typed next would reach no window.
  const bool hadKeyboard = isActiveWindow();
  hide();
  destroy(true, true);
  native_->store(0);
  if (hadKeyboard)
    QMetaObject::invokeMethod(QCoreApplication::instance(), [shown = gTopsShown] {
      if (QApplication::activeWindow() != nullptr || gTopsShown != shown) return;
      if (CView* active = ActiveTopWindow()) ActivateTop(active);
    }, Qt::QueuedConnection);
}

void TopWidget::HeldTick() {
  if (!view_ || !Alive(view_) || heldButtons_ == 0) {
    held_.stop();
    return;
  }
  held_.setInterval(kHeldPeriodMs);
  MouseEvent(view_, vcore::evMouseAuto, heldPos_, heldButtons_, false, QGuiApplication::keyboardModifiers());
}

void TopWidget::paintEvent(QPaintEvent*) {
  if (!view_) return;
  TopWindow* t = TopOf(view_);
  if (!t) return;
  QPainter p(this);
  p.drawImage(0, 0, t->image);
}

bool TopWidget::StartFrameDrag(QMouseEvent* e) {
  auto* window = dynamic_cast<vwin::CWindow*>(view_);
  if (!window || !Alive(window) || e->button() != Qt::LeftButton) return false;
  if (vwin::CPopUpWindow::Holder() != nullptr && vwin::CPopUpWindow::Holder() != window) return false;
  const std::uint32_t zone =
      window->FrameZoneAt(static_cast<std::int32_t>(e->position().x()), static_cast<std::int32_t>(e->position().y()));
  if (zone != vwin::fzCaption && !(zone & vwin::kFrameEdges)) return false;
  frameZone_ = zone;
  frameFrom_ = e->globalPosition();
  frameRect_ = window->Rect;
  return true;
}

void TopWidget::mousePressEvent(QMouseEvent* e) {
  if (frameZone_ == 0 && BlockedBy(view_, true) != nullptr) return;
  // A press on a window that the framework holds minimised shows that it
  // is on the screen all the same (nothing iconifies it without a window
  // manager): it is restored first, so that it takes the selection and
  // its frame and boxes work again.
  if (auto* window = dynamic_cast<vwin::CWindow*>(view_);
      window && Alive(window) && window->WinState() == vwin::wstMinimized)
    window->Restore();
  // A press on a window gives it the selection, as the desktop's focus,
  // and the windows that keep in front of it come back in front (a window
  // manager raised it as it took the press).
  SelectActivated(view_);
  if (view_ != nullptr && Alive(view_)) KeepOnTopInFront(view_);
  if (frameZone_ == 0 && StartFrameDrag(e)) return;
  if (frameZone_ != 0) return;
  heldPos_ = e->position();
  heldButtons_ = Buttons(e->buttons() | e->button());
  NoteRealButtons(heldButtons_);
  held_.start(kHeldDelayMs);
  MouseEvent(view_, vcore::evMouseDown, e->position(), Buttons(e->button()), false, e->modifiers());
}
void TopWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (frameZone_ != 0) {
    if (e->button() == Qt::LeftButton) frameZone_ = 0;
    return;
  }
  heldButtons_ = Buttons(e->buttons());
  NoteRealButtons(heldButtons_);
  if (heldButtons_ == 0) held_.stop();
  if (BlockedBy(view_, false) != nullptr) return;
  MouseEvent(view_, vcore::evMouseUp, e->position(), Buttons(e->button()), false, e->modifiers());
}
void TopWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  if (BlockedBy(view_, true) != nullptr) return;
  // The second press of a double click: the windows that keep in front of
  // this one come back in front, as after its first.
  if (view_ != nullptr && Alive(view_)) KeepOnTopInFront(view_);
  // A double click on the title bar maximises or restores the window.
  if (auto* window = dynamic_cast<vwin::CWindow*>(view_); window && Alive(window) && e->button() == Qt::LeftButton) {
    frameZone_ = 0;
    const std::int32_t x = static_cast<std::int32_t>(e->position().x()), y = static_cast<std::int32_t>(e->position().y());
    const std::uint32_t zone = window->FrameZoneAt(x, y);
    if (zone == vwin::fzCaption || (zone == vwin::fzNone && window->WinState() == vwin::wstMaximized && y >= 0 &&
                                    y < window->ClientY && x >= window->ClientX)) {
      window->ToggleMaximized();
      return;
    }
    if (zone & vwin::kFrameEdges) return;
  }
  MouseEvent(view_, vcore::evMouseDown, e->position(), Buttons(e->button()), true, e->modifiers());
}
void TopWidget::mouseMoveEvent(QMouseEvent* e) {
  if (frameZone_ != 0) {
    auto* window = dynamic_cast<vwin::CWindow*>(view_);
    if (!window || !Alive(window) || !(e->buttons() & Qt::LeftButton)) {
      frameZone_ = 0;
      return;
    }
    const QPointF d = e->globalPosition() - frameFrom_;
    const vcore::TRect r =
        window->DraggedRect(frameZone_, frameRect_, static_cast<std::int32_t>(d.x()), static_cast<std::int32_t>(d.y()));
    if (r.x != window->Rect.x || r.y != window->Rect.y || r.w != window->Rect.w || r.h != window->Rect.h) window->NewRect(r);
    return;
  }
  heldPos_ = e->position();
  if (BlockedBy(view_, false) != nullptr) return;
  MouseEvent(view_, vcore::evMouseMove, e->position(), Buttons(e->buttons()), false, e->modifiers());
}
void TopWidget::wheelEvent(QWheelEvent* e) {
  if (!view_ || !Alive(view_) || BlockedBy(view_, false) != nullptr) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evMouseWheel;
  ev.Code = static_cast<std::uint32_t>(static_cast<std::int32_t>(e->position().x()));
  ev.Y = static_cast<std::int32_t>(e->position().y());
  ev.Info = static_cast<std::uint32_t>(e->angleDelta().y() + static_cast<int>(kWheelDeltaOffset));
  RouteInput(view_, ev);
}
void TopWidget::keyPressEvent(QKeyEvent* e) { KeyEvent(view_, e, true); }
void TopWidget::keyReleaseEvent(QKeyEvent* e) { KeyEvent(view_, e, false); }

// A size given from outside (the desktop's frame, a window manager)
// reaches the view as the framework's resize, after which it lays itself
// out again; the size the framework set itself comes back unchanged.
void TopWidget::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!view_ || !Alive(view_) || isMinimized()) return;
  const QSize size = e->size();
  if (size.width() <= 1 || size.height() <= 1) return;
  if (size.width() == view_->Rect.w && size.height() == view_->Rect.h) return;
  view_->NewRect(vcore::TRect{view_->Rect.x, view_->Rect.y, size.width(), size.height()});
}

// A place given from outside (a window manager, the desktop moving the
// window) becomes the view's own, so that its screen rectangle stays the
// window's: the positions of mouse events and of the views' own moves are
// taken from it. The place the framework set itself comes back unchanged.
// A minimised window that stays on the screen (nothing iconifies it
// without a window manager) is moved so too: its next sync keeps the place.
void TopWidget::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (!view_ || !Alive(view_) || !isVisible()) return;
  const QPoint at = geometry().topLeft();
  if (at.x() == view_->Rect.x && at.y() == view_->Rect.y) return;
  view_->NewRect(vcore::TRect{at.x(), at.y(), view_->Rect.w, view_->Rect.h});
}

// The desktop restored an iconified window: the framework's restore, and
// the window takes its owner again (it was iconified without it).
void TopWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !view_ || !Alive(view_)) return;
  auto* window = dynamic_cast<vwin::CWindow*>(view_);
  if (isMinimized()) return;
  if (window && window->WinState() == vwin::wstMinimized) window->Restore();
  SetTransientOwner(view_, this);
}

void TopWidget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the framework decides: command 33 to the window
  if (!view_ || !Alive(view_)) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evBroadcast;
  ev.Code = vcore::cmClose;
  view_->ReceiveEvent(&ev);
}

void TopWidget::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData() && e->mimeData()->hasText()) e->acceptProposedAction();
}

// Text dragged over a window: kind 0x800 with sub-kind 0xFFFF while it
// moves, 4 when dropped (the text, CP1250, in the event's pointer field for
// the time of the call).
void TopWidget::dragMoveEvent(QDragMoveEvent* e) {
  if (!view_ || !Alive(view_) || !e->mimeData() || !e->mimeData()->hasText() || BlockedBy(view_, false) != nullptr)
    return;
  e->acceptProposedAction();
  vcore::TEvent ev;
  ev.Kind = vcore::evDragDrop;
  ev.Code = static_cast<std::uint32_t>(static_cast<std::int32_t>(e->position().x()));
  ev.Y = static_cast<std::int32_t>(e->position().y());
  ev.Info = vcore::ddDragging;
  RouteInput(view_, ev);
}

void TopWidget::dropEvent(QDropEvent* e) {
  if (!view_ || !Alive(view_) || !e->mimeData() || !e->mimeData()->hasText() || BlockedBy(view_, false) != nullptr)
    return;
  e->acceptProposedAction();
  std::string text = Cp1250Text(e->mimeData()->text());
  vcore::TEvent ev;
  ev.Kind = vcore::evDragDrop;
  ev.Code = static_cast<std::uint32_t>(static_cast<std::int32_t>(e->position().x()));
  ev.Y = static_cast<std::int32_t>(e->position().y());
  ev.Info = vcore::ddTextDropped;
  ev.Data = text.data();
  RouteInput(view_, ev);
}

bool TopWidget::event(QEvent* e) {
  if (e->type() == QEvent::WinIdChange) native_->store(static_cast<std::uintptr_t>(internalWinId()));
  // The pointer rests: the help text of the control under it (a tool
  // button, a label, a box), shown until the pointer leaves the control.
  // The tip's window is named by its text, so that the desktop (and a
  // reader of the screen) can tell it.
  if (e->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(e);
    QRect place;
    vcont::CControl* control = view_ && Alive(view_) ? HelpControlAt(view_, help->pos(), place) : nullptr;
    if (control == nullptr) {
      QToolTip::hideText();
      e->ignore();
      return true;
    }
    const QString text = QtText(control->HelpText().c_str());
    QToolTip::showText(help->globalPos(), text, this, place);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(kToolTipWindow)) w->setWindowTitle(text);
    return true;
  }
  // The desktop's focus, however it came (the window manager, a click, the
  // focus given back when another window went), and the keys it sends
  // here: the window takes the selection. Without a window manager a
  // window of the program shown later takes no focus from X, so the keys
  // may come to a window that the framework does not hold selected.
  if (e->type() == QEvent::WindowActivate || e->type() == QEvent::FocusIn) SelectActivated(view_);
  // Tab keys reach the views, not Qt's focus chain.
  if (e->type() == QEvent::KeyPress) {
    SelectActivated(view_);
    keyPressEvent(static_cast<QKeyEvent*>(e));
    return true;
  }
  return QWidget::event(e);
}

TopWindow* TopOf(CView* view) {
  if (!view) return nullptr;
  CView* top = view->GetTop();
  if (!top) return nullptr;
  auto it = Tops().find(top);
  return it == Tops().end() ? nullptr : it->second.get();
}

void AttachTop(CView* view) {
  auto& t = Tops()[view];
  if (!t) t = std::make_unique<TopWindow>();
  if (!t->widget) {
    t->widget = new TopWidget(view);
    // The desktop names the window by its title from the start (a title
    // given before the window reached the desktop included).
    if (auto* w = dynamic_cast<vwin::CWindow*>(view); w != nullptr && !w->WinTitle().empty())
      t->widget->setWindowTitle(QtText(w->WinTitle().c_str()));
  }
  SyncTop(view);
}

void DetachTop(CView* view) {
  auto it = Tops().find(view);
  if (it == Tops().end()) return;
  std::unique_ptr<TopWindow> t = std::move(it->second);
  Tops().erase(it);
  if (t->widget) {
    t->widget->Detach();
    t->widget->Withdraw();
    t->widget->deleteLater();
  }
  SelectNextTop();
}

namespace {

// The posted iconify of SyncTop, where the view is still minimised.
void IconifyTop(CView* view) {
  if (!Alive(view)) return;
  TopWindow* t = TopOf(view);
  if (t == nullptr || !t->iconifyPosted) return;
  t->iconifyPosted = false;
  const auto* window = dynamic_cast<const vwin::CWindow*>(view);
  if (window == nullptr || window->WinState() != vwin::wstMinimized || !t->widget || WithoutDisplay()) return;
  if (t->widget->isMinimized() && t->widget->isVisible()) return;
  // Iconified alone: a window manager iconifies a transient window's
  // owners with it (and the main window, not minimised here, would be
  // shown again at its next sync, bringing this one back). The window
  // takes its owner again when it is restored.
  SetTransientFor(t->widget->winId(), 0);
  t->widget->showMinimized();
  SelectNextTop();
}

}  // namespace

void SyncTop(CView* view) {
  auto it = Tops().find(view);
  if (it == Tops().end()) return;
  TopWindow* t = it->second.get();
  const QSize size(std::max(1, view->Rect.w), std::max(1, view->Rect.h));
  if (t->image.size() != size) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    t->image = img;
    t->dirty.clear();
    t->dirty.push_back(t->image.rect());
    if (!t->flushPosted) {
      t->flushPosted = true;
      QMetaObject::invokeMethod(t->widget, [view] {
        if (Alive(view)) FlushTop(view);
      }, Qt::QueuedConnection);
    }
  }
  // Once the display is gone no window reaches the desktop any more: a
  // window made or shown then (the stop's own windows) would be handed to
  // the broken connection, which ends the program.
  if (t->widget && !WithoutDisplay()) {
    // A window flag is changed on a withdrawn window (Qt would hide a
    // shown one for the change behind the framework's back); the lines
    // below show it again.
    const bool onTop = (view->Options & ofStayOnTop) != 0;
    if (t->widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop) {
      if (t->widget->isVisible()) t->widget->Withdraw();
      t->widget->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    }
    t->widget->setGeometry(view->Rect.x, view->Rect.y, size.width(), size.height());
    // A minimised window is iconified on the desktop (it stays in the
    // task bar and can be restored from there), not hidden. A window
    // manager iconifies in its own time, and a restore that comes before
    // it has would find the window still mapped and change nothing: the
    // window would stay iconified. So the iconify waits for the end of the
    // framework's turn and is left out when the window was restored in it
    // (the kernel minimises a driver's window and shows it again at once).
    const auto* window = dynamic_cast<const vwin::CWindow*>(view);
    const bool minimized = window && window->WinState() == vwin::wstMinimized;
    bool shown = false;
    if (minimized) {
      if ((!t->widget->isMinimized() || !t->widget->isVisible()) && !t->iconifyPosted) {
        t->iconifyPosted = true;
        QMetaObject::invokeMethod(t->widget, [view] { IconifyTop(view); }, Qt::QueuedConnection);
      }
    } else {
      if (view->IsVisible() && (!t->widget->isVisible() || t->widget->isMinimized())) {
        t->widget->showNormal();
        SetTransientOwner(view, t->widget);
        ++gTopsShown;
        shown = true;
      }
      if (!view->IsVisible() && t->widget->isVisible()) {
        t->widget->Withdraw();
        SelectNextTop();
      }
    }
    if (view->Owner && !view->Owner->Children().empty() && view->Owner->Children().front() == view) RaiseTop(view);
    else if (shown) KeepOnTopInFront(view);
  }
}

CView* DesktopOwnerOf(const CView* view) {
  const auto* window = dynamic_cast<const vwin::CWindow*>(view);
  CView* owner = window != nullptr ? window->DesktopOwner() : nullptr;
  if (owner != nullptr) return owner->GetTop();
  return ModalRunOwner(view);
}

void TakeDesktopOwner(CView* view) {
  auto it = Tops().find(view);
  if (it != Tops().end() && it->second->widget) SetTransientOwner(view, it->second->widget);
}

void KeepOnTopInFront(const CView* view) {
  // The windows of the modal runs come above every other, the innermost
  // last: those inside the view's run when it is one, else all of them,
  // after the windows that stay on top (when the view does not).
  const std::vector<CView*> runs = ModalRunWindows();
  const auto own = std::find(runs.begin(), runs.end(), view);
  auto raise = [](const CView* v) {
    auto it = Tops().find(v);
    // A minimised window that shows all the same (nothing iconifies it
    // without a window manager) is raised too.
    if (it != Tops().end() && it->second->widget && it->second->widget->isVisible()) RaiseWidget(it->second->widget);
  };
  // Before those, the windows that keep in front of the program's others
  // (when the view is none of them).
  auto inFront = [](const CView* v) {
    const auto* w = dynamic_cast<const vwin::CWindow*>(v);
    return w != nullptr && w->InFront() && (v->Options & ofStayOnTop) == 0;
  };
  // A window raised takes the windows that belong to it above it, and
  // theirs above them (a window's owners are few: the depth is bounded
  // against a ring of owners).
  const auto raiseOwned = [&](const CView* owner) {
    const auto walk = [&](const auto& self, const CView* o, int depth) -> void {
      if (depth > kOwnerDepth) return;
      for (const auto& [other, top] : Tops())
        if (other != o && DesktopOwnerOf(other) == o && std::find(runs.begin(), runs.end(), other) == runs.end()) {
          raise(other);
          self(self, other, depth + 1);
        }
    };
    walk(walk, owner, 0);
  };
  if ((view->Options & ofStayOnTop) == 0 && own == runs.end()) {
    auto others = [&](bool front) {
      for (const auto& [other, top] : Tops())
        if (other != view && (front ? inFront(other) : (other->Options & ofStayOnTop) != 0) &&
            std::find(runs.begin(), runs.end(), other) == runs.end()) {
          raise(other);
          raiseOwned(other);
        }
    };
    if (!inFront(view)) others(true);
    others(false);
  }
  if (own == runs.end()) raiseOwned(view);
  for (auto it = own == runs.end() ? runs.begin() : own + 1; it != runs.end(); ++it) raise(*it);
  // A box or a pop-up of the toolkit's own (a file box, a menu) that is
  // open now stays in front of all of them.
  for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activePopupWidget()})
    if (w != nullptr && w->isVisible()) RaiseWidget(w);
}

bool StayOnTopShown() {
  for (const auto& [view, top] : Tops())
    if ((view->Options & ofStayOnTop) && top->widget && top->widget->isVisible() && !top->widget->isMinimized())
      return true;
  return false;
}

void RaiseTop(CView* view) {
  auto it = Tops().find(view);
  if (it == Tops().end() || !it->second->widget) return;
  RaiseWidget(it->second->widget);
  KeepOnTopInFront(view);
}

void ActivateTop(CView* view) {
  auto it = Tops().find(view);
  if (it == Tops().end()) return;
  QWidget* w = it->second->widget;
  if (w && w->isVisible() && !w->isMinimized() && !WithoutDisplay()) w->activateWindow();
}

namespace {
std::atomic<TTopFlushedHook> gTopFlushed{nullptr};
}  // namespace

void SetTopFlushedHook(TTopFlushedHook hook) { gTopFlushed.store(hook); }

void TopPainted() {
  if (TTopFlushedHook hook = gTopFlushed.load()) hook();
}

void FlushTopWithin(CView* view, const QRect& area) {
  auto it = Tops().find(view);
  if (it == Tops().end()) return;
  TopWindow* t = it->second.get();
  QRect meeting;
  std::vector<QRect> apart;
  for (const QRect& r : t->dirty) {
    if (r.intersects(area)) meeting = meeting.united(r);
    else apart.push_back(r);
  }
  if (meeting.isEmpty()) return;
  t->dirty.swap(apart);
  std::int32_t cx = 0, cy = 0;
  view->GetClientOffset(cx, cy);
  view->PaintWindow(TRect{meeting.x() - cx, meeting.y() - cy, meeting.width(), meeting.height()});
  if (!t->widget) return;
  t->widget->update(meeting);
  TopPainted();
}

void FlushTop(CView* view) {
  auto it = Tops().find(view);
  if (it == Tops().end()) return;
  TopWindow* t = it->second.get();
  t->flushPosted = false;
  bool painted = false;
  for (int pass = 0; pass < 4 && !t->dirty.empty(); ++pass) {
    std::vector<QRect> dirty;
    dirty.swap(t->dirty);
    QRect all;
    for (const QRect& r : dirty) all = all.united(r);
    // The area in the top view's own coordinates (its client area's origin).
    std::int32_t cx = 0, cy = 0;
    view->GetClientOffset(cx, cy);
    view->PaintWindow(TRect{all.x() - cx, all.y() - cy, all.width(), all.height()});
    if (t->widget) t->widget->update(all);
    painted = true;
  }
  if (painted && t->widget) TopPainted();
}

bool FrameInTop(CView* view, QRect& frame, QRect& clip) {
  if (!view || !view->Owner) return false;
  TopWindow* t = TopOf(view);
  if (!t) return false;
  if (dynamic_cast<CBackground*>(view->Owner)) {
    frame = QRect(0, 0, view->Rect.w, view->Rect.h);
    clip = frame.intersected(t->image.rect());
    return true;
  }
  QRect ownerFrame, ownerClip;
  if (!FrameInTop(view->Owner, ownerFrame, ownerClip)) return false;
  std::int32_t ox = 0, oy = 0;
  if (!view->Owner->PosInTop(ox, oy)) return false;
  frame = QRect(ox + view->Rect.x, oy + view->Rect.y, view->Rect.w, view->Rect.h);
  // The owner's client area: its frame less the client offset's frame.
  QRect ownerClient = ownerFrame;
  if (auto* w = dynamic_cast<vwin::CWindow*>(view->Owner)) {
    std::int32_t cw = 0, ch = 0;
    w->GetClientSize(cw, ch);
    ownerClient = QRect(ox, oy, cw, ch);
  }
  clip = frame.intersected(ownerClip).intersected(ownerClient);
  return true;
}

namespace {

// The owners of the target see its mouse and key input first, outermost
// first; false when one of them stopped it.
bool PreviewByOwners(CView* target, vcore::TEvent& ev) {
  if (!(ev.Kind & (vcore::evMouse | vcore::evKeyboard))) return true;
  std::vector<CView*> owners;
  for (CNodeView* o = target->Owner; o != nullptr && !dynamic_cast<CBackground*>(o); o = o->Owner)
    owners.push_back(o);
  for (auto it = owners.rbegin(); it != owners.rend(); ++it) {
    if (!Alive(*it)) return false;
    (*it)->PreviewInput(&ev);
    if (ev.Kind == 0) return false;
  }
  return true;
}

}  // namespace

void DeliverUp(CView* target, vcore::TEvent& ev) {
  if (target == nullptr || !Alive(target) || !PreviewByOwners(target, ev)) return;
  CView* v = target;
  while (v && Alive(v) && ev.Kind != 0) {
    CNodeView* owner = v->Owner;
    const TRect rect = v->Rect;
    std::int32_t cx = 0, cy = 0;
    v->GetClientOffset(cx, cy);
    ev.Target = v;
    v->ReceiveEvent(&ev);
    if (ev.Kind == 0 || !owner || !Alive(owner)) return;
    if (auto* background = dynamic_cast<CBackground*>(owner)) {
      // A key that no view of the top window stopped goes on to the
      // background, the owner of every top window (Target stays the top
      // window it came from).
      if (ev.Kind & vcore::evKeyboard) background->ReceiveEvent(&ev);
      return;
    }
    if (ev.Kind & vcore::evPositional) {
      ev.Code = static_cast<std::uint32_t>(ev.X() + rect.x + cx);
      ev.Y += rect.y + cy;
    }
    v = owner;
  }
}

void RouteInput(CView* top, vcore::TEvent& ev) {
  if (!top || !Alive(top)) return;
  std::string dropped;  // a drop's text, alive while the event is routed
  const bool drag = TakeDragInput(ev, dropped);
  if (ev.Kind & vcore::evPositional) {
    // A drag goes by position, past a view that holds the mouse.
    CView* cap = drag ? nullptr : MouseCapture();
    std::int32_t cx = 0, cy = 0;
    top->GetClientOffset(cx, cy);
    ev.Code = static_cast<std::uint32_t>(ev.X() - cx);
    ev.Y -= cy;
    // A running pop-up holds the mouse: input over the other windows goes
    // to it, in its client coordinates.
    vwin::CPopUpWindow* popUp = drag ? nullptr : vwin::CPopUpWindow::Holder();
    if (popUp != nullptr && popUp != top) {
      std::int32_t px = 0, py = 0;
      popUp->GetClientOffset(px, py);
      ev.Code = static_cast<std::uint32_t>(ev.X() + top->Rect.x + cx - popUp->Rect.x - px);
      ev.Y += top->Rect.y + cy - popUp->Rect.y - py;
      ev.Target = popUp;
      popUp->ReceiveEvent(&ev);
      return;
    }
    if (cap && Alive(cap) && cap->GetTop() == top) {
      std::int32_t px = 0, py = 0, tx = 0, ty = 0;
      cap->PosInTop(px, py);
      top->PosInTop(tx, ty);
      ev.Code = static_cast<std::uint32_t>(ev.X() + tx - px);
      ev.Y += ty - py;
      if (CapturedInputQueued()) {
        cap->MakeEvent(ev);
        return;
      }
      CallEventHooks(&ev);
      DeliverUp(cap, ev);
      return;
    }
    top->LaunchEvent(&ev);
    return;
  }
  if (CView* cap = MouseCapture(); cap && CapturedInputQueued() && (ev.Kind & vcore::evKeyboard) && Alive(cap) &&
                                   cap->GetTop() == top) {
    cap->MakeEvent(ev);
    return;
  }
  top->LaunchEvent(&ev);
}

bool RouteUserInput(vcore::TEvent& ev) {
  if (PBackground == nullptr) return false;
  if (ev.Kind & vcore::evPositional) {
    const std::int32_t x = ev.X(), y = ev.Y;
    CView* top = PBackground->ChildAt(x, y);
    if (top == nullptr) return false;
    vcore::NoteMouseXY(x, y);
    ev.Code = static_cast<std::uint32_t>(x - top->Rect.x);
    ev.Y = y - top->Rect.y;
    RouteInput(top, ev);
    return true;
  }
  if (ev.Kind & vcore::evKeyboard) {
    CView* top = PBackground->ActiveWindow();
    if (top == nullptr) return false;
    RouteInput(top, ev);
    return true;
  }
  return false;
}

}  // namespace view
