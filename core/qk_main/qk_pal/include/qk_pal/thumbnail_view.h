// The thumbnail view of a palette page: it offers the variants (elements)
// of one instrument class, each drawn as a small picture with a caption,
// in a grid of cells. A page subclasses it to say how many variants there
// are, what they are called, how to draw one, which class to create and
// how to fill a dropped instrument in.
//
// Every element is drawn once, at its natural size, into an image of its
// own and copied (scaled to fit, or centred and cut) into its cell of the
// page, one display-compatible bitmap at most kMaxPageWidth pixels wide;
// painting only copies cells from the page. The page is prepared one
// element per idle-time event, so a page with many variants fills in
// while the GUI stays responsive. With the asynchronous scheme (bit 0 of
// GetRenderAsyncScheme) the slow part of each element (InitElemAsync)
// runs on a worker thread of the view: the GUI thread calls InitElem,
// hands the element over through the go event, and draws it when the
// worker's notice (message 0x801 to the notify handler, command 2020 to
// the view) comes back. Every pass has a number, carried by its notices;
// a notice of a pass that was stopped or started over is dropped.
//
// Keys move the selection, a press selects, a double click opens (2001),
// a right press runs the element's menu, and a move of more than
// kDragThreshold pixels after a left press drags the element: drag events
// (kind 0x800, info 0xffff, a TPaletteDragData) go to the root view, and
// a target accepts a query by clearing the event's kind.
//
// Ownership: a view belongs to the container that made it (its child
// view); the page, the cell map and the element records are the view's,
// freed by Done. Threads: the GUI thread, except InitElemAsync, which the
// worker calls; a subclass's InitElemAsync touches only what its InitElem
// prepared for that element. Errors: none; an index outside the elements
// is ignored, a zero size leaves a cell empty, no free cell leaves the
// element without a picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "qk/types.h"
#include "views/vcore.h"
#include "views/vgdi.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/handle.h"

namespace view {
class CPopUpMenu;
}
namespace qk_vinst {
class CInstrument;
}

namespace qk_pal {

using qk::DWORD;
using qk::INT;
using vcore::TRect;

class CAbstractPaletteNode;
class CThumbnailContainer;
class CThumbnailView;

// The size of a picture before the page sets its own.
inline constexpr INT kDefaultThumbnailSize = 64;
// GetElemClassHandle of an element that makes no instrument.
inline constexpr DWORD kNoClassHandle = 0xFFFFFFFF;
// GetSelIndex while nothing is selected; the cell of an element without one.
inline constexpr INT kNoSelection = -1;
inline constexpr INT kNoCell = -1;
// The cell layout: the gap between cells (and before the first), the room
// for the selection frame around a picture, the shaded border.
inline constexpr INT kSpacing = 6;
inline constexpr INT kFrameWidth = 3;
inline constexpr INT kBorderWidth = 1;
// The page is at most this wide; a wider thumbnail is taken as this wide.
inline constexpr INT kMaxPageWidth = 2048;
// Captions show only when thumbnail height + B exceeds this; the room of a
// caption is its line height and this gap.
inline constexpr INT kCaptionsMinCell = 33;
inline constexpr INT kCaptionGap = 3;
inline constexpr DWORD kCaptionHigh = 255;
// The end of a caption cut to its width (code page 1250).
inline constexpr char kEllipsis = '\x85';
// Text justification of captions (centred, one line at the top).
inline constexpr std::uint32_t kCaptionJustify = 20;
// Preparation state bits.
inline constexpr DWORD psPrepared = 1u << 0;
inline constexpr DWORD psPreparing = 1u << 1;
// Render scheme bits (GetRenderAsyncScheme).
inline constexpr DWORD rsAsynchronous = 1u << 0;
// Graphics contexts: the view's (caption font, background), the selection
// of a focused view and of an unfocused one.
inline constexpr std::uint32_t kViewContext = 15;
inline constexpr std::uint32_t kFocusedSelectionContext = 13;
inline constexpr std::uint32_t kSelectionContext = 10;
// Control events the view sends (kind 0x1000, the view in Data): the
// selection changed, an element was double-clicked; to the owner: scroll to
// the vertical offset in the event's Y; inside the view: the worker's
// notice that an element is ready (Y the pass, Data the notify handler).
inline constexpr std::uint32_t cmSelectionChanged = 2000;
inline constexpr std::uint32_t cmElementOpened = 2001;
inline constexpr std::uint32_t cmScrollTo = 3000;
inline constexpr std::uint32_t cmElementReady = 2020;
// The worker's message to the notify handler's window (wParam the pass,
// lParam the element).
inline constexpr qk::UINT kElementReadyMessage = 0x801;
// Keys (the framework's key codes).
inline constexpr std::uint32_t kKeyRight = 0x2700;
inline constexpr std::uint32_t kKeyLeft = 0x2500;
inline constexpr std::uint32_t kKeyDown = 0x2800;
inline constexpr std::uint32_t kKeyUp = 0x2600;
// Keyboard event kinds the view takes (added to its event mask).
inline constexpr std::uint32_t kKeyEventKinds = vcore::evKeyDown | vcore::evKeyRepeat;
// The event kind a drag loop takes as a move to the last position.
inline constexpr std::uint32_t kDragIdleKind = 0x8;
// A press must be followed by a move of more than this many pixels (in x or
// in y) to start a drag.
inline constexpr INT kDragThreshold = 3;
// Drag events: kind, the Info word, the phases, the source kind of a
// palette element.
inline constexpr std::uint32_t kDragEventKind = vcore::evDragDrop;
inline constexpr std::uint32_t kDragEventInfo = 0xFFFF;
inline constexpr DWORD dpQuery = 0;
inline constexpr DWORD dpLeave = 1;
inline constexpr DWORD dpDrop = 2;
inline constexpr DWORD kPaletteDragSource = 3;
// Stock cursors: normal, no drop here, drop allowed, busy.
inline constexpr std::uint32_t kCursorNormal = 0;
inline constexpr std::uint32_t kCursorNoDrop = 1;
inline constexpr std::uint32_t kCursorDropAllowed = 2;
inline constexpr std::uint32_t kCursorBusy = 10;

// The first word of every TPaletteDragData. Other drag sources send
// events of the same kind and Info with records of their own (the
// development environment's drag record begins with a tag of its own), so
// a target reads this word before it takes the data for this record.
inline constexpr DWORD kPaletteDragTag = 0x4C415051;  // "QPAL"

// The record a thumbnail view hands to drop targets with every drag event
// (in the event's Data). It never leaves the process, so the palette node
// is a pointer.
struct TPaletteDragData {
  DWORD Tag = kPaletteDragTag;
  DWORD MouseEventClass = 0;  // kind of the last mouse event of the drag
  DWORD Phase = dpQuery;      // dpQuery, dpLeave, dpDrop
  INT X = 0, Y = 0;           // the mouse in root (absolute) coordinates
  DWORD SourceKind = kPaletteDragSource;
  DWORD ClassHandle = kNoClassHandle;
  INT RequestedWidth = 0;     // 0: the class default
  INT RequestedDepth = 0;
  CAbstractPaletteNode* PaletteNode = nullptr;  // the drop phase only
};

// The palette's record an event carries: a drag event (kDragEventKind,
// kDragEventInfo) whose data begins with kPaletteDragTag; null for any
// other event.
TPaletteDragData* PaletteDragDataOf(const vcore::TEvent* event);

// The view's hand-over point from the worker: its window takes the
// worker's kElementReadyMessage and sends the view cmElementReady.
class CThumbnailNotifyHandler : public view::CEventHandler {
 public:
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override;
  CThumbnailView* Owner = nullptr;
};

class CThumbnailView : public view::CView {
 public:
  CThumbnailView();
  ~CThumbnailView() override;
  // Stops the pass and the worker, ends the notify handler, frees the page.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  void PaintViewSelect() override;

  // --- Operations, in their slot order --------------------------------------------------
  // The content's height for a rectangle's width (0 without elements).
  virtual INT GetMaxDepth(const TRect& rect);
  // rsAsynchronous selects the worker (base: 0).
  virtual void GetRenderAsyncScheme(DWORD& flags);
  // Acquires what RenderElem needs, on the GUI thread (base: nothing).
  virtual void InitElem(INT index);
  // The slow part of the preparation, on the worker (base: nothing).
  virtual void InitElemAsync(INT index);
  // Lets go of what InitElem acquired (base: nothing).
  virtual void DoneElem(INT index);
  // The element's natural size and whether it may be stretched to the
  // thumbnail (base: 0 x 0, stretch).
  virtual void GetElemSize(INT index, INT& width, INT& height, bool& stretch);
  // Draws the element at its natural size with its top-left corner at
  // 0, 0 through the framework's graphics (base: nothing).
  virtual void RenderElem(INT index);
  // A subclass removed an element: its cell is freed, the count taken again.
  virtual void DeleteElem(INT index);
  virtual DWORD GetElemCount();
  // The caption (base: empty).
  virtual void GetElemText(INT index, DWORD high, char* text);
  // The instrument class the element makes (base: kNoClassHandle).
  virtual DWORD GetElemClassHandle(INT index);
  // The size of a new instrument (base: 0, 0, the class default).
  virtual void GetElemRequestedWD(INT index, INT& width, INT& depth);
  // The element's context menu (base: none); the view ends it.
  virtual view::CPopUpMenu* GetElemPopUpMenu(INT index);
  // Starts over after the element set changed.
  virtual void ContentUpdated();
  // Starts dragging an element from a point (the view's coordinates).
  virtual void ControlDragDrop(INT index, INT x, INT y);
  // Whether a drag's release drops onto the panel under it (the dropping
  // query); a view that gives its drags only to other targets says no,
  // and the drag still runs and queries as it moves.
  virtual bool DropsOntoPanels() { return true; }
  // A new instrument was made from the element: the page fills it in
  // (base: nothing).
  virtual void DropCompleted(INT index, qk_vinst::CInstrument* instrument);
  virtual void GetThumbnailSize(INT& width, INT& height);
  // A new size (a width above kMaxPageWidth is taken as kMaxPageWidth, a
  // negative side as 0) stops the pass, rebuilds the page and starts over.
  virtual void SetThumbnailSize(INT width, INT height);
  // The cell pitch.
  virtual void GetThumbnailOuterSize(INT& width, INT& height);
  virtual INT GetSelIndex();
  // Selects an element (ignored without elements or beyond the count).
  virtual void SetSelIndex(INT index);
  // Draws one element into its cell.
  virtual void PrepareElem(INT index);
  // The worker and its events (ThreadCreate), their end (ThreadClose) and
  // the worker's loop (ThreadBody, exit code 0).
  virtual void ThreadCreate();
  virtual void ThreadClose();
  virtual DWORD ThreadBody();

  // --- Geometry and state ---------------------------------------------------------------
  INT GetVerticalOffs() const { return verticalOffs_; }
  void SetVerticalOffs(INT offset) { verticalOffs_ = offset; }
  // Ends a pass: the worker, the idle-time steps, the element held.
  void StopPrepare();
  // The frame rectangle of an element (false and empty outside them); the
  // same grown by its caption (GetRectOfElem2).
  bool GetRectOfElem(INT index, TRect& rect);
  bool GetRectOfElem2(INT index, TRect& rect);
  // The element under a point of the view, kNoSelection when none.
  INT GetElemAtPos(INT x, INT y);
  INT GetCellFree();
  void SetCellBusy(INT cell);
  void SetCellFree(INT cell);
  bool GetCellPos(INT cell, INT& x, INT& y);
  // Frees the page and builds it anew for the element count.
  void PrepareVirtualPage();
  bool GetTextState() { return false; }
  void SetTextState(bool) {}
  // Columns for the view's width.
  INT Columns() const;
  // A caption cut to a width with the ellipsis.
  static std::string FitCaption(vgr::HFONT font, const std::string& caption, INT width);

  // The container that made the view (set by its Init).
  CThumbnailContainer* Container = nullptr;
  bool ShowCaptions = true;
  bool DragEnabled = true;

  // What tests and benchmarks read.
  DWORD ElemCount() const { return elemCount_; }
  DWORD PrepareState() const { return state_; }
  bool CaptionsPresent() const { return captionsPresent_; }
  INT PageWidth() const { return pageWidth_; }
  INT PageHeight() const { return pageHeight_; }
  INT CellCount() const { return INT(cellMap_.size()); }
  INT CellOf(INT index) const;
  INT CaptionLineHeight() const { return captionLineHeight_; }
  // The page's picture (null without one).
  const vgr::TImage* PageImage() const;
  // The pass now running (or last run).
  DWORD Pass() const { return pass_; }
  // A drag has started (past the detection).
  bool Dragging() const { return drag_ == TDrag::Dragging; }

 protected:
  // B and T of the layout.
  INT Border() const { return 2 * kFrameWidth + 2 * kBorderWidth; }
  INT CaptionRoom() const { return captionsPresent_ ? captionLineHeight_ + kCaptionGap : 0; }

 private:
  struct TElemRecord {
    INT Cell = kNoCell;
    std::uint8_t Rerender = 0;
  };
  enum class TDrag { None, Detecting, Dragging };

  vgr::TGContext* Context();
  std::string Caption(INT index);
  INT CaptionHeight(INT index, INT width);
  void FreePage();
  void PrepareStep();
  void ElementReady(const vcore::TEvent* event);
  void InvalidateElem(INT index);
  void InvalidateElem2(INT index);
  bool Shown();
  void KeyPressed(vcore::TEvent* event);
  void MousePressed(vcore::TEvent* event);
  void DragInput(vcore::TEvent* event);
  void SendDragEvent(DWORD phase, INT x, INT y, bool& accepted);
  void EndDrag();
  void SendToOwner(std::uint32_t code, std::int32_t y);
  static DWORD WorkerStart(void* view);

  DWORD state_ = 0;
  INT thumbWidth_ = kDefaultThumbnailSize;
  INT thumbHeight_ = kDefaultThumbnailSize;
  INT pageWidth_ = 0;
  INT pageHeight_ = 0;
  INT verticalOffs_ = 0;
  INT captionLineHeight_ = 0;
  w32::HBITMAP page_ = nullptr;
  DWORD elemCount_ = 0;
  std::vector<std::uint8_t> cellMap_;
  std::vector<TElemRecord> records_;
  INT selected_ = kNoSelection;
  INT next_ = 0;
  INT underPreparation_ = kNoSelection;
  DWORD scheme_ = 0;
  CThumbnailNotifyHandler notify_;
  w32::HANDLE stopEvent_ = nullptr;
  w32::HANDLE goEvent_ = nullptr;
  w32::HANDLE thread_ = nullptr;
  bool captionsPresent_ = false;
  // The pass number (GUI thread) and what the worker is handed for the
  // element it prepares (written before the go event is signalled).
  DWORD pass_ = 0;
  std::atomic<INT> asyncIndex_{0};
  std::atomic<DWORD> asyncPass_{0};
  w32::HWND notifyWindow_ = nullptr;
  // The press and the drag under way.
  TDrag drag_ = TDrag::None;
  INT dragIndex_ = kNoSelection;
  INT pressX_ = 0, pressY_ = 0;
  INT lastX_ = 0, lastY_ = 0;  // the drag's last position (absolute)
  TPaletteDragData dragData_;
};

}  // namespace qk_pal
