// Views: rectangles of a window that paint themselves and take input.
//
// view::CView is a leaf, view::CNodeView owns child views, vwin::CWindow
// (vwin.h) is a node view with a window on the screen, and view::CBackground
// is the root that owns every top-level window. Their virtual operations are
// the plug-in contract of every instrument, DataView and viewer: they keep
// this order.
//
// Ownership: a node view does not own the memory of its children; Forget
// (or a child's Done) takes a child out, and the creator deletes it. Done
// forgets the view from its owner, ends its children's registration and
// releases its window, timers and queued events.
//
// Threads: views live on the GUI thread; nothing here may be called from
// another thread (post a message to GetWndHandle instead).
//
// Geometry: a view's Rect is relative to its owner's client area (for a
// window, the area inside its frame; for other views, the view itself).
// Children keep a z-order: the first child is in front.
//
// Painting is immediate: between InitGC (FALSE when the view cannot paint
// now: not shown, or outside its window) and DoneGC the view draws at once
// into its window's image through vgr, in its own coordinates, clipped to
// its visible part. InvalidateRect marks an area that is painted later
// (Paint: PaintView, then PaintViewSelect when selected, then the children
// over it). A window-less view (SetWindowLess) has no window of its own and
// paints into its nearest windowed ancestor's.
//
// Input (vcore::TEvent) is routed by the window: a mouse event goes to the
// topmost visible, enabled view under the point, in its coordinates, or to
// the view that captured the mouse; keys and 0x1000 commands go to the
// selected view of the active window; 0x2000 events go to each child until
// one stops it; what a view leaves unstopped goes on to its owner (in the
// owner's coordinates). Event hooks see routed input first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "views/vcore.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"

namespace vgr {
struct TPrintParam;
}

namespace view {

using vcore::TRect;

class CNodeView;
class CBackground;

// State word bits.
enum : std::uint32_t {
  sfSelected = 1u << 0,
  sfVisible = 1u << 1,
  sfDisabled = 1u << 2,
  sfPrinting = 1u << 4,
  sfModal = 1u << 5,          // runs a modal loop
  sfNoBubble = 1u << 7,       // no bubble help starts
  sfPaintOnNewRect = 1u << 8, // NewRect repaints the old and the new area
  sfWindowLess = 1u << 17,    // no window of its own: paints into an ancestor's
  sfWindowLessGC = 1u << 18,  // window-less, but its InitGC opens the ancestor's image itself
};
// Option word bits.
enum : std::uint32_t {
  ofSelectable = 1u << 0,     // Select and the focus keys may select it
  ofFirstClick = 1u << 2,     // the press that selects the view is its input too (the stand-in always
                              // hands that press on; the bit states it for the views that rely on it)
  ofOwnerInPlace = 1u << 7,   // a window shown and hidden in an instrument's place
  ofStayOnTop = 1u << 9,      // a window that stays in front of the others
  ofInstrument = 1u << 11,    // the view is an instrument
  ofShiftPaintNow = 1u << 21, // ShiftRect paints the uncovered part at once instead of later
  ofBehindSiblings = 1u << 24,// lies behind the siblings it surrounds in whatever order they were registered
                              // (a group's frame around fields): painted before them, found under a point after
  ofStopPaintClimb = 1u << 29,// a window-less view at which the search for a painting ancestor stops
};
// Resize bits (an instrument's gravity): how CalcRect follows the owner's
// size. Left and top edges stay by default; bit 2 (3) makes the right
// (bottom) edge follow the owner's right (bottom) edge, so 12 fills a client
// area; bit 4 (5) keeps the view's centre at the same share of the width
// (height). Bits 0 and 1 state the default.
enum : std::uint32_t {
  rsLeft = 1u << 0,
  rsTop = 1u << 1,
  rsRight = 1u << 2,
  rsBottom = 1u << 3,
  rsCenterX = 1u << 4,
  rsCenterY = 1u << 5,
  rsFill = rsRight | rsBottom,
};
// InvalidateRectEx flags.
enum : std::uint32_t {
  ivChildren = 0x1,   // children over the area are painted too (the default of InvalidateRect)
  ivNow = 0x2,        // painted at once instead of later
};
// RunModal placement modes: 0 as the view lies, 2 centred on the screen, 3
// centred over the owner's window (the active window; the screen without
// one); other values as 0.
enum : std::uint32_t { rmAsIs = 0, rmCenterScreen = 2, rmCenterOwner = 3 };
// Stock context kinds.
enum : std::uint32_t { gckDefault = 0, gckText = 12, gckStatus = 15, gckHeader = 18 };

class CView : public CEventHandler {
 public:
  CView();
  ~CView() override;

  // Sets the rectangle and state (visible, selectable); no window yet: a
  // view gets its window place when it is registered.
  void Init(const TRect& rect);

  // --- The event handler's operations (slots 0 to 4) ---------------------------------
  qk::BOOL ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  qk::BOOL CreatePeerWindow() override;
  void DeletePeerWindow() override;
  // Forgets the view from its owner, ends capture and selection, and the
  // handler's cleanup; safe while an event for it is being routed.
  void Done() override;
  // The base handles 0x2000 events of a node view (each child until one
  // stops it); everything else is left unstopped.
  void ReceiveEvent(vcore::TEvent* event) override;
  // Mouse or key input on its way to a view this one holds (its child or
  // further down): the owners see it first, outermost first, before the
  // target does; one that stops it (kind 0) keeps it from the target and
  // from every owner after. The event's position is still the target's.
  // An owner that must refuse input to its parts (an instrument the user
  // may not operate) does it here. The base does nothing.
  virtual void PreviewInput(vcore::TEvent* event);

  // --- Windows ----------------------------------------------------------------------------
  virtual std::uint32_t GetPeerWindowStyle();
  virtual void SetWindowLess(bool on);
  // A w32 window that takes posted messages for this view (its peer window,
  // made on demand; a window-less view gives its windowed ancestor's).
  virtual w32::HWND GetWndHandle();
  // Paints an area (the view's coordinates) of the view and its children.
  virtual void PaintWindow(const TRect& area);
  virtual void PaintNotify();
  virtual void UpdatePeerToModal();
  virtual void SetPeerToModal(bool modal);
  // Routes an event into the tree below this view (as the window routes input).
  virtual void LaunchEvent(vcore::TEvent* event);
  // Routes an event from the root (the background view).
  virtual void RootEvent(vcore::TEvent* event);
  virtual CView* GetRoot();
  // The top-level window holding the view (null when it is in none).
  virtual CView* GetTop();
  virtual void BeginCaptureMouse();
  virtual void EndCaptureMouse();
  // Selects the previous (next) selectable sibling, round the owner.
  virtual void PrevView();
  virtual void NextView();
  // A modal run of the view (RunModal calls it): the closing command.
  virtual std::uint32_t Exec();
  virtual void Select();
  virtual void Deselect();
  virtual void SetSelect(bool on);
  virtual void Show();
  virtual void Hide();
  virtual void SetVisible(bool on);
  virtual void SetDisable(bool on);
  virtual void SetPrinting(bool on);
  virtual void SetPaintOnNewRect(bool on);
  // The visible part of the view (its coordinates); FALSE when none.
  virtual qk::BOOL GetExposedRect(TRect& rect);
  // The rectangle the view takes in its owner (frame included).
  virtual void GetFrameRect(TRect& rect);
  virtual void NewRect(const TRect& rect);
  // Follows the owner's size change by the resize bits (NewRect).
  virtual void CalcRect(std::int32_t oldOwnerW, std::int32_t oldOwnerH, std::int32_t newOwnerW,
                        std::int32_t newOwnerH);
  virtual void MoveView(std::int32_t x, std::int32_t y);
  // Moves one corner (top-left, top-right, bottom-right, bottom-left) by dx, dy.
  virtual void ZoomViewTL(std::int32_t dx, std::int32_t dy);
  virtual void ZoomViewTR(std::int32_t dx, std::int32_t dy);
  virtual void ZoomViewBR(std::int32_t dx, std::int32_t dy);
  virtual void ZoomViewBL(std::int32_t dx, std::int32_t dy);
  // Moves the shown pixels of the whole view (of a rectangle) by dx, dy; the
  // uncovered part is invalidated.
  virtual void ShiftView(std::int32_t dx, std::int32_t dy);
  virtual void ShiftRect(const TRect& rect, std::int32_t dx, std::int32_t dy);
  // Between the view's coordinates and the screen's.
  virtual void ConvertToAbs(std::int32_t& x, std::int32_t& y);
  virtual void ConvertToRel(std::int32_t& x, std::int32_t& y);
  virtual qk::BOOL InitGC();
  virtual qk::BOOL InitGCRect(const TRect& rect);
  virtual void DoneGC();
  virtual void InvalidateRect(const TRect& rect);
  virtual void InvalidateRectEx(const TRect& rect, std::uint32_t flags);
  virtual void InvalidateView();
  // Paints the view whole now: PaintView, the focus mark, the children.
  virtual void Paint();
  virtual void PaintView();
  // Draws (or, when not selected, removes) the focus mark now.
  virtual void PaintSelect();
  // Draws the focus mark when selected, else paints it away; the base draws
  // a dotted frame of the stock pattern 9 along the edges.
  virtual void PaintViewSelect();
  // Printing (the printing layer builds them; the base prints nothing).
  virtual qk::BOOL Print(vgr::TPrintParam* param);
  virtual qk::BOOL DoPrint(vgr::TPrintParam* param);
  virtual qk::BOOL InitDefaultPrintParam(vgr::TPrintParam* param);
  virtual void DonePrintParam(vgr::TPrintParam* param);
  // Paints the view and its children into an image with the view's
  // top-left corner at (x, y).
  virtual void Render(vgr::TImage* image, std::int32_t x, std::int32_t y);
  // The view's own context when it has one, else the stock context of kind.
  virtual vgr::TGContext* GetPGContext(std::uint32_t kind);
  virtual std::uint32_t ClassId();

  // --- Fields and helpers ----------------------------------------------------------------------
  TRect Rect;                       // relative to the owner's client area
  std::uint32_t State = sfVisible;
  std::uint32_t Options = ofSelectable;
  std::uint32_t Resize = 0;         // rs... bits
  std::uint32_t GCKind = gckDefault;
  vgr::TGContext* PGContext = nullptr;  // the view's own context (owned when gcOwned)
  CNodeView* Owner = nullptr;

  bool IsVisible() const { return (State & sfVisible) != 0; }
  bool IsDisabled() const { return (State & sfDisabled) != 0; }
  bool IsSelected() const { return (State & sfSelected) != 0; }
  bool IsWindowLess() const { return (State & sfWindowLess) != 0; }
  // Visible itself and in every owner up to its window.
  bool IsShown();
  // Gives the view a context of its own (a copy of the stock one of kind).
  vgr::TGContext* MakeOwnContext(std::uint32_t kind);
  // The nearest ancestor (or itself) that is not window-less.
  CView* WindowedView();
  // The top-left corner of the client area inside the view's rectangle
  // (ClientX, ClientY: 0, 0 except for windows, which set them from their
  // frame and title bar).
  void GetClientOffset(std::int32_t& x, std::int32_t& y) const {
    x = ClientX;
    y = ClientY;
  }
  std::int32_t ClientX = 0;
  std::int32_t ClientY = 0;
  // Where the view's (0, 0) lies in its top window's image; FALSE when the
  // view is in no top window.
  bool PosInTop(std::int32_t& x, std::int32_t& y);
  // A counter that changes when the view ends (routing checks it).
  std::uint64_t Serial() const { return serial_; }

 private:
  friend class CNodeView;
  std::uint64_t serial_;
  // What each open InitGC holds of its context, innermost last: DoneGC
  // makes the previous context current again, so a paint nested in another
  // (a flush while the view paints) leaves the outer paint's context in
  // force, and gives a stock context back the settings it had.
  std::vector<vgr::TContextHold> savedGcs_;
};

class CNodeView : public CView {
 public:
  CNodeView();
  ~CNodeView() override;

  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintWindow(const TRect& area) override;
  void Paint() override;
  void NewRect(const TRect& rect) override;
  // A window's body (a node at the corner of a top window's client area)
  // that passes the focus on to one of its views shows no focus frame of
  // its own; any other node as a view does.
  void PaintViewSelect() override;

  // --- Node operations (slots 60 to 67) ------------------------------------------------------
  // Registers a child: at the end (at the back), first (in front) or
  // before another child; a child registered elsewhere is forgotten there.
  virtual void Register(CView* view);
  virtual void RegisterFirst(CView* view);
  virtual void RegisterBefore(CView* view, CView* before);
  // Takes a registered child out (its area is repainted); nothing for a
  // view that is not a child.
  virtual void Forget(CView* view);
  // Registers the view first (when not a child yet; a window not yet a child goes to the background: a desktop
  // window of its own, its rmAsIs place kept on the screen), places it by the mode, selects it, runs its Exec in a
  // nested loop; the view is forgotten again afterwards when RunModal registered it. While it runs it stays
  // in front of the windows that stay on top (a window manager keeps those above every other window).
  // Gives the closing command (4 OK, 5 Cancel, 6 Yes, 7 No), or 5 when the view ended.
  virtual std::uint32_t RunModal(CView* view, std::uint32_t mode);
  virtual void MoveToFirst(CView* view);
  virtual void MoveToLast(CView* view);
  // Takes away the exclusive-or tracking rectangles (RegisterXorRect) that
  // cross an area (this view's coordinates), by drawing them once more.
  virtual void OffXorRect(const TRect& area);

  // --- Helpers ---------------------------------------------------------------------------------
  const std::vector<CView*>& Children() const { return children_; }
  CView* Current = nullptr;  // the selected child
  // The topmost visible, enabled child under a point (this view's client
  // coordinates), or null.
  CView* ChildAt(std::int32_t x, std::int32_t y);
  // The children front-most first: in registration order, but a view that
  // lies behind its siblings (ofBehindSiblings) after the last sibling it
  // surrounds (one that reaches into it without holding all of it).
  std::vector<CView*> FrontToBack() const;
  // An exclusive-or rectangle outline now on the screen in this view (drawn
  // with the ink colour given); OffXorRect removes those crossing an area.
  void AddXorRect(const TRect& rect, vgr::TColor ink);
  void RemoveXorRect(const TRect& rect);
  const std::vector<std::pair<TRect, vgr::TColor>>& XorRects() const { return xorRects_; }

 private:
  void Insert(CView* view, std::size_t at);
  std::vector<CView*> children_;
  std::vector<std::pair<TRect, vgr::TColor>> xorRects_;
};

// The root: a node view as large as the screen that owns every top-level
// window (its first child is the active window). A host makes one and hands
// it to the core; the first one made becomes PBackground.
// The owner of every top window. A key event that no view of a top window
// stopped reaches the background's ReceiveEvent last, with Target the top
// window it came from.
class CBackground : public CNodeView {
 public:
  CBackground();
  ~CBackground() override;
  void Done() override;
  CView* GetRoot() override { return this; }
  CView* GetTop() override { return nullptr; }
  void ConvertToAbs(std::int32_t&, std::int32_t&) override {}
  void ConvertToRel(std::int32_t&, std::int32_t&) override {}
  qk::BOOL InitGC() override { return 0; }
  void InvalidateRect(const TRect&) override {}
  // The window that takes keys and 0x1000 commands: the selected child when
  // visible, else the first visible one.
  CView* ActiveWindow();
};

extern CBackground* PBackground;

// Routes an input event as if the user gave it (GUI thread). A mouse event
// (or a drag message, kind evDragDrop) carries a screen position: it goes
// to the first visible top-level window
// of PBackground under that position and there, as real input does, to the
// view under it or to the view that holds the mouse; the mouse position
// follows. A key event goes to the active window and its selected view.
// FALSE (and nothing happens) when no window takes the event or its kind is
// neither mouse nor key.
bool RouteUserInput(vcore::TEvent& event);

// Ends the modal run of a view (its Exec) with a command, whatever the
// command is; nothing when the view runs none. A view whose run ends on
// commands other than the closing ones (a pop-up pane's 604) calls it.
void EndModalRun(CView* view, std::uint32_t command);

// Event hooks: a handler registered with a mask of event kinds sees every
// routed input event of those kinds before its target (HookedEvent is TRUE
// while it does); the event then goes on to its target unless stopped.
void RegisterEventHook(CEventHandler* handler, std::uint32_t mask);
void ForgetEventHook(CEventHandler* handler);
bool HookedEvent();
// Gives a routed event to the hooks (the window's router calls it).
void CallEventHooks(vcore::TEvent* event);

// Watches invalidation (tests count what a view asks to repaint): the hook
// sees every InvalidateRectEx with the view and its rectangle (the view's
// coordinates) before it is marked; null removes it. GUI thread.
using InvalidateHook = void (*)(CView* view, const TRect& rect);
void SetInvalidateHook(InvalidateHook hook);

// The view that holds the mouse (null when none).
CView* MouseCapture();
// Input for a view that holds the mouse while it waits in a loop of its own
// (a tracking loop inside its ReceiveEvent, which must not be entered
// again): while on, the mouse input routed to the holder and the key input
// of the holder's top window are queued as framework events for the holder
// (mouse positions in its coordinates) instead of being delivered, so that
// WaitForEvent hands them over in order. EndCaptureMouse of the holder
// turns it off. GUI thread.
void QueueCapturedInput(bool on);
bool CapturedInputQueued();
// A key that such a loop took from WaitForEvent and has no use for is
// given back: once the holder's EndCaptureMouse has ended the capture, it
// goes to the active window as the user's key does (RouteUserInput), the
// keys given back in their order and after them the keys still queued for
// the holder (those that came after the release the loop ended on), so
// that what is typed while a button is held, or before a slow program has
// seen the release, is not lost. Events of other kinds are not kept. GUI
// thread.
void GiveBackKey(const vcore::TEvent& event);

// Dragging a text from a view. StartDrag (usually on a left press) begins
// a drag of a CP1250 text (copied); FALSE when the source is in no
// top-level window, the text is null or a drag is already in progress.
// While it lasts, every mouse move over a window reaches the view under the
// mouse, whatever holds the mouse, as kind 0x800 with sub-kind 0xFFFF
// (ddDragging) instead of a move; the release of the left button ends it
// and, instead of the release, drops the text there (sub-kind 4,
// ddTextDropped, the text in the event's pointer field for the time of the
// call), as a text dragged in from outside is dropped. CancelDrag ends it
// without a drop. GUI thread only.
bool StartDrag(CView* source, const char* text);
bool Dragging();
void CancelDrag();
// Turns a routed mouse event into the drag's event while a drag is in
// progress (the window's router calls it); TRUE when it did. A drop's text
// is kept in text for the time of the call.
bool TakeDragInput(vcore::TEvent& ev, std::string& text);

}  // namespace view

namespace vbubble {

// A small window showing a text over a rectangle of the screen. Register it
// first in the root view (PBackground) and Show it; Done takes it away.
class CBubble : public view::CView {
 public:
  // rect: the screen rectangle it describes; the bubble lies just below it.
  void Init(const vcore::TRect& rect, const char* text);
  void PaintView() override;
  const char* Text() const { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace vbubble
