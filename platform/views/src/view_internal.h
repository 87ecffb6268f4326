// Shared between the sources of views and windows: the top-level window
// machinery (a Qt widget showing the image the views paint into), input
// routing and the liveness registry of views.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/vview.h"

namespace view {

// A view is alive from its constructor to its destructor; routing and
// modal loops check before touching a view again.
bool Alive(const CView* v);
// The view whose modal run is the innermost one still running; null when
// none runs.
CView* InnermostModalRun();
// The top windows of the modal runs still running, the outermost first,
// and last the window RunModal shows before its run begins.
std::vector<CView*> ModalRunWindows();
// The window a modal run belongs to (the desktop window that was active
// when RunModal began it); null for a run of no window's.
CView* ModalRunOwner(const CView* run);
// The window of the innermost modal run when that run blocks the input of
// the top window: top is the window an active run belongs to, or the
// window of a run that another run is inside of. Null when top takes its
// input (a pop-up's run holds the mouse by itself and blocks nothing).
CView* ModalBlocker(const CView* top);

// The object name Qt gives the window of its tool tips.
inline constexpr char kToolTipWindow[] = "qtooltip_label";

// The screen window of a top-level view (a child of the background).
struct TopWindow;

// The native window a top window shows in: 0 while it is withdrawn (or
// not yet shown). Written on the GUI thread as the native window is made
// and given back; a window's device contexts read it from any thread when
// they put a frame on the display.
using TNativeWindow = std::shared_ptr<std::atomic<std::uintptr_t>>;

class TopWidget : public QWidget {
 public:
  explicit TopWidget(CView* view);
  CView* View() const { return view_; }
  void Detach() { view_ = nullptr; }
  // Hides the window and gives its native window back: the next show
  // makes a new one. A window manager that has not yet handled the
  // earlier map and unmap of a native window can take a new map of the
  // same one for a stale request and leave it unmapped for good (the
  // ICCCM lets a client map a withdrawn window again only once the
  // manager has handled the withdrawal, which nothing here waits for); a
  // new native window has no such history. A window that had the
  // keyboard hands it to the framework's active window.
  void Withdraw();
  const TNativeWindow& Native() const { return native_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void changeEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void HeldTick();
  // A press of the left button on the title bar or a border of a window:
  // from then until the release the pointer moves or sizes the window
  // (true), and its input does not reach the views.
  bool StartFrameDrag(QMouseEvent* e);
  CView* view_;
  // The frame drag: the parts of the frame it moves (vwin::fz...; 0 when
  // none runs), where the pointer was pressed on the screen and the
  // window's rectangle then.
  std::uint32_t frameZone_ = 0;
  QPointF frameFrom_;
  vcore::TRect frameRect_{};
  // While a button is held, kind 64 repeats at the last position.
  QTimer held_;
  QPointF heldPos_;
  std::uint8_t heldButtons_ = 0;
  TNativeWindow native_ = std::make_shared<std::atomic<std::uintptr_t>>(0);
};

struct TopWindow {
  TopWidget* widget = nullptr;
  QImage image;
  std::vector<QRect> dirty;  // image coordinates
  bool flushPosted = false;
  bool iconifyPosted = false;  // SyncTop: an iconify waits for the end of the framework's turn
  std::uint8_t layeredAlpha = 255;  // vlayered.h
  std::uint32_t layeredKey = 0;
};

// The top-level window of a view's top (null when the view is in none).
TopWindow* TopOf(CView* view);
// Makes or drops the screen window of a top-level view.
void AttachTop(CView* view);
void DetachTop(CView* view);
// Moves, sizes and shows the screen window as the view's rectangle and
// state say; a window hidden is withdrawn (TopWidget::Withdraw).
void SyncTop(CView* view);
// A top window that begins a modal run (a dialog, a message box) takes
// the keyboard of the desktop, also without a window manager, where
// nobody else gives it the focus.
void ActivateTop(CView* view);
// Raises a top window; the windows that stay on top are raised after it,
// so that they stay in front also where no window manager keeps them
// there (KeepOnTopInFront alone does that after a window was shown).
void RaiseTop(CView* view);
void KeepOnTopInFront(const CView* view);
// The window a top window belongs to on the desktop (null for none): its
// desktop owner (vwin::CWindow::SetDesktopOwner), else, for the window of
// a modal run, the window the run blocks.
CView* DesktopOwnerOf(const CView* view);
// A shown top window takes its desktop owner as its transient owner now
// (a window not shown takes it as it is shown).
void TakeDesktopOwner(CView* view);
// Whether a top window that stays on top shows (not iconified): a box or
// dialog shown now stays on top itself, or a window manager would keep it
// behind that window.
bool StayOnTopShown();
// Paints every invalidated area of a top-level view now.
void FlushTop(CView* view);
// Tells the hook of vshown.h (SetTopFlushedHook) that a top window on a
// real display painted.
void TopPainted();
// Paints now the pending areas of the top view that meet `area` (image
// coordinates); the others stay pending.
void FlushTopWithin(CView* view, const QRect& area);
// Routes an input event of a top-level view; the position (mouse kinds) is
// in the top view's frame coordinates.
void RouteInput(CView* top, vcore::TEvent& ev);

// The buttons of the real mouse held down, as the windows' presses and
// releases told (GUI thread).
void NoteRealButtons(std::uint8_t buttons);

// CEventHandler::WaitForEvent. A view that holds the mouse and waits in a
// loop of its own always has its input queued for it (the loop could not
// see a release delivered past it); when the real buttons that were down
// as it took the mouse are all up and no event is left, the wait hands it
// a release of those buttons at the mouse's place, so that a loop waiting
// for the release cannot outlive the button.
bool WaitForEventOf(CEventHandler* waiter, vcore::TEvent& event, std::uint32_t timeoutMs);
// The keys of a dialog that reached one of its views unstopped: Return
// sends the command of the first enabled default button among the view's
// own views (to the button's receiver when it has one, else to target),
// Escape sends Cancel (5) to target, both as a button does (kind 0x2000).
// True when the key was one of them and was taken (the event stopped).
bool TakeDialogKey(CNodeView* dialog, vcore::TEvent* event, CEventHandler* target);
// The focus mark of a view: a dotted frame of the stock pattern 9 along
// the edges of r (the view's coordinates), in the context's ink; off
// paints the frame in the paper instead.
void FocusMark(const TRect& r, bool on);

// Tab (backward: Shift+Tab) in a dialog: the focus moves to the next
// (previous) view below root that takes it, round the end, in the order
// of FocusStops. False when no view below root takes the focus.
bool MoveFocus(CNodeView* root, bool backward);
// The views below root that Tab stops at: depth first in registration
// order, each visible and enabled view that takes the focus (a node whose
// own views take it stands for none itself), a radio button only when
// it is checked or no radio button beside it is (the arrow keys move
// among them).
std::vector<CView*> FocusStops(CNodeView* root);

// Access keys: the character of a text at pos (0 the first) is the
// underlined one. IsAccessKeyOf: a key code with Alt (and without Ctrl)
// whose letter or digit is that character, in either case (Alt keys carry
// no character: the virtual key of a letter or a digit is its upper-case
// ASCII code). AccessKeyLine underlines the character of a text painted
// at (x, y) in a cell of height lineHeight, in colour, on the cell's last
// line, in the current context's font; nothing for a position outside
// the text.
bool IsAccessKeyOf(const std::string& text, std::int32_t pos, std::uint32_t keyCode);
void AccessKeyLine(std::int32_t x, std::int32_t y, std::int32_t lineHeight, const std::string& text, std::int32_t pos,
                   vgr::TColor color);

// Gives an event to a view and, while unstopped, to its owners (mouse
// positions converted on the way).
void DeliverUp(CView* target, vcore::TEvent& ev);
// The frame rectangle of a view in its top's image, and the part of the
// image it may paint (its frame clipped by every owner's client area).
bool FrameInTop(CView* view, QRect& frame, QRect& clip);

}  // namespace view

namespace view {
// Ends the modal run of a view with a command; nothing when it runs none.
void EndModalRun(CView* v, std::uint32_t command);
}  // namespace view

namespace view {
// Paints a view and its children onto the running print job's page; (x, y)
// is where the view's rectangle starts, in display units.
void PrintViewTree(CView* v, std::int32_t x, std::int32_t y);
}  // namespace view
