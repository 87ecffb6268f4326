// The layout editor's selection frame (namespace qke_zoom): the list of
// selected instruments, the rectangle with handles drawn around them, the
// hit test of the handles, the selection's position in the status line,
// and moving and resizing the selection with the mouse or the arrow keys
// (a tracking loop inside ReceiveEvent that snaps the frame's edges to the
// guide lines and to the grid, keeps it by its owners and, at the release,
// moves or scales every selected instrument, handing the places before
// and after to the editor's history for Undo).
//
// The frame is a view registered first (on top) in the layout editor's
// work area, so its coordinates are work-area coordinates; the editor
// routes input to it (the frame itself is disabled for the window's own
// routing). The snapping and scaling rules are free functions below, the
// ones the frame uses.
//
// Ownership: the frame owns its list's elements, never the instruments;
// the editor, the work area, the grid view and the settings are the
// editor's. Threads: the GUI thread only. Errors: none; an instrument
// without a view in the work area is left out of the rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "qk/types.h"
#include "qke_com/elements.h"
#include "utilkit/list.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_vinst {
class CInstrument;
}
namespace qke_com {
class CcomIDE;
}
namespace qke_lay {
class CLayoutEditor;
class CBackgroundInstrument;
class CGridView;
struct TLayoutSettings;
}  // namespace qke_lay

namespace qke_zoom {

using qk::DWORD;
using qk::INT;

// Handle kinds, which are also the stock cursors shown over them.
enum THandle : INT {
  hNone = 0,
  hTopLeft = 13,
  hTop = 14,
  hTopRight = 15,
  hRight = 16,
  hBottomRight = 17,
  hBottom = 18,
  hBottomLeft = 19,
  hLeft = 20,
  hMove = 21,
};

// State word bits.
enum : DWORD {
  fsHidden = 1u << 0,
  fsResizable = 1u << 1,
  fsHandlesAllowedAtHide = 1u << 2,
  fsHandlesAtHide = 1u << 3,
  fsHandlesShown = 1u << 4,
  fsXor = 1u << 5,
  fsXorPhase = 1u << 6,
  fsRepaintPending = 1u << 7,
  fsSavedValid = 1u << 8,
};
inline constexpr DWORD kInitialFrameState = fsHidden | fsResizable | fsHandlesAllowedAtHide | fsHandlesShown;

// The frame's colours and stock patterns (selected work area or not), and
// the ink and write mode of its own context.
inline constexpr vgr::TColor kFrameInkSelected = 255;
inline constexpr vgr::TColor kFrameInkUnselected = 127;
inline constexpr std::uint32_t kFramePatternSelected = vgr::spSolid;
inline constexpr std::uint32_t kFramePatternUnselected = vgr::spDotted;
inline constexpr std::uint32_t kFrameStockContext = view::gckStatus;
inline constexpr vgr::TColor kTrackingInk = 0xFFFFFF;
// A pointer must leave a square of this many pixels before a press moves
// anything (and before a rubber band or a guide line follows it).
inline constexpr INT kDragThreshold = 3;
// The smallest side of a tracked frame and of a scaled instrument.
inline constexpr INT kMinimumSide = 2;
// Arrow keys: Ctrl multiplies the step.
inline constexpr INT kCtrlStepFactor = 5;

// Per-axis snapping states of a tracking step.
enum : INT { asFree = 0, asFine = 1, asGuide = 2 };

struct TMargins {
  INT Left = 0;
  INT Top = 0;
  INT Right = 0;
  INT Bottom = 0;
};

// Rectangles: equal; the smallest holding both (an empty one adds
// nothing); whether a point lies inside.
bool SameRect(const view::TRect& a, const view::TRect& b);
view::TRect UnionRect(const view::TRect& a, const view::TRect& b);
bool InRect(const view::TRect& r, INT x, INT y);

// --- The rules (the frame uses these) ---------------------------------------------------
// The frame around a union of instruments: with "zoom corner outside" the
// union grown by (corner / 2) * 2 on both axes, centred.
view::TRect GrowForCorners(const view::TRect& selection, const qke_lay::TLayoutSettings& settings);
// The square of a handle in a frame of width w and height h (frame
// coordinates); hMove is the centre square.
view::TRect HandleSquare(THandle handle, INT w, INT h, INT corner);
// The handle at a point of a frame of w x h, hNone for none: the move box
// first (with "use move box"), the corners before the middles when
// resizable, else the inner rectangle moves it unless the move box does.
THandle HitTestFrame(INT x, INT y, INT w, INT h, bool resizable, const qke_lay::TLayoutSettings& settings);
// The areas (owner coordinates) that showing the frame f repaints: the
// eight handle squares when handles, the move box with "use move box",
// and the four sides along the frame line (inset by corner / 2 with
// outside corners), as thick as the line; never the inside.
std::vector<view::TRect> ShownAreas(const view::TRect& f, bool handles, const qke_lay::TLayoutSettings& settings);
// The inner and outer margins of the frame around the selection.
void CornerMargins(const qke_lay::TLayoutSettings& settings, INT& m1, INT& m2);
// Snaps the edges of the rectangle that the handle moves to the first
// enabled guide line within the sensitivity (list order decides); sets an
// axis's state to asGuide when it snapped from asFree.
void SnapToGuides(view::TRect& r, THandle handle, const qke_lay::TLayoutSettings& settings, INT& xState,
                  INT& yState);
// Snaps the edges the handle moves to the grid on the axes still free;
// insets: the interior's distances from the inner rectangle; origin: where
// the owner's coordinates start (the grid lies in the coordinates the
// instruments' positions are given in, so that a move keeps them on it);
// alt also snaps the opposite edge.
void SnapToGrid(view::TRect& r, THandle handle, const qke_lay::TLayoutSettings& settings, const TMargins& insets,
                INT originX, INT originY, bool alt, INT xState, INT yState);
// At least kMinimumSide on both axes, growing away from the edge that the
// handle moves.
void KeepMinimumSize(view::TRect& r, THandle handle);
// The working rectangle after a pointer move of (dx, dy) with the handle.
void MoveEdges(view::TRect& r, THandle handle, INT dx, INT dy);
// The scale of a resized frame (start and new extent): b is subtracted
// from both with outside corners; 1 for a start of b (or 0).
double ScaleFactor(INT startExtent, INT newExtent, const qke_lay::TLayoutSettings& settings);
// A coordinate scaled about the frame's inner origin: rounded to the
// nearest, a half away from zero for a scale of at least 1, else toward
// it (so halving 10 gives 5, and 9 gives 4).
INT ScaleCoordinate(double scale, INT offset);
// The handles a step moves: top, bottom, left and right edges.
bool MovesTop(THandle h);
bool MovesBottom(THandle h);
bool MovesLeft(THandle h);
bool MovesRight(THandle h);

// Gives an instrument's view (its window, for an instrument shown in a
// window of its own) a rectangle in the owner view's coordinates,
// repainting the old and the new place in the owner; a window
// instrument's source position follows its window. FALSE (nothing
// changed) when it has no view in an owner.
bool PlaceInstrument(qk_vinst::CInstrument* instrument, const view::TRect& rect);

class CSelectionFrame : public view::CView {
 public:
  CSelectionFrame();
  ~CSelectionFrame() override;

  // Hides the frame, takes it out of its owner and empties the list.
  void Done() override;
  // Moving and resizing (selection_frame_tracking.cpp).
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintWindow(const view::TRect& area) override;
  void PaintView() override;

  // --- The selection list (each change tells the status line and the
  // align window) ------------------------------------------------------------------------
  void Append(qk_vinst::CInstrument* instrument);
  // Before the list's current element (at the end when there is none).
  void InsertBeforeCurrent(qk_vinst::CInstrument* instrument);
  void RemoveCurrent();
  void Empty();
  // A copy of a list of CInstrBListElem.
  void CopyFrom(const vlist::CBList& other);
  // Keeping the order of the new instrument's owner's children when
  // ordered and the list is not empty; else at the end.
  void AddOrdered(qk_vinst::CInstrument* instrument, bool ordered);
  // Takes the instrument out of the list (nothing when it is not in it).
  void Remove(qk_vinst::CInstrument* instrument);
  bool IsSelected(qk_vinst::CInstrument* instrument) const;
  qke_com::CInstrBListElem* ElementOf(qk_vinst::CInstrument* instrument) const;
  qk_vinst::CInstrument* FirstSelected() const;
  qk_vinst::CInstrument* OnlySelected() const;  // null unless exactly one
  DWORD Count() const { return Selection.count; }

  // Recomputes or keeps the rectangle, hides and shows, outlines the single
  // instrument's owner and shows the position in the status line.
  void Refresh(bool recompute, bool handlesFromBit2);
  // The handle at a point in frame coordinates and the point's offset
  // from the frame's origin; hNone when hidden or no handle.
  THandle HitTest(INT x, INT y, INT& dx, INT& dy) const;
  // The inner rectangle of the frame (of frame when given, a tracked
  // one) in the first selected instrument's owner's coordinates, in which
  // its children's positions are given (the status line shows it); FALSE
  // when nothing is selected or the frame is empty.
  bool SelectionRectInOwner(view::TRect& rect, const view::TRect* frame = nullptr);
  // The union of the selected instruments in work-area coordinates (the
  // frame's rectangle for it, grown for outside corners), the interior and
  // the move limits; FALSE when empty.
  bool ComputeSelectionRect(view::TRect& rect);
  // Erasing and showing (invalidating the bands where the frame lies).
  void Erase(bool showHandles, bool save);
  void ShowFrame(bool handles);
  bool Hidden() const { return (FrameState & fsHidden) != 0; }
  bool Tracking() const { return (FrameState & (fsXor | fsXorPhase)) != 0; }

  // A work-area rectangle of an instrument's view (its client area with
  // interior); FALSE when it has no view in the work area.
  bool InstrumentRect(qk_vinst::CInstrument* instrument, bool interior, view::TRect& rect);

  vlist::CBList Selection;  // of qke_com::CInstrBListElem, owned
  qke_com::CcomIDE* IDE = nullptr;
  qke_lay::CLayoutEditor* Editor = nullptr;
  qke_lay::CBackgroundInstrument* WorkArea = nullptr;
  qke_lay::CGridView* Grid = nullptr;
  qke_lay::TLayoutSettings* Settings = nullptr;
  view::TRect Interior;
  TMargins Limits;
  view::TRect Saved;
  DWORD FrameState = kInitialFrameState;
  vgr::TGContext OwnContext;
  // Set when a tracking run took the release of the press it began with:
  // the button is no longer down, so that press is not tracked again.
  bool ReleaseTaken = false;

 private:
  friend struct TTracking;
  void Changed();
  void ShowPosition(bool immediate, const view::TRect* tracked);
  void PaintFrame(const view::TRect& r);
  void InvalidateBand(const view::TRect& band);
  void InvalidateInOwner(const view::TRect& r);
  // Tracking (selection_frame_tracking.cpp). TRUE when the pointer lies
  // more than kDragThreshold left of or above a press: the press is an old
  // one, left alone.
  bool PointerLeftPress(const vcore::TEvent& press);
  bool Track(vcore::TEvent* event, THandle handle, INT startX, INT startY, bool keyboard);
  void Apply(const view::TRect& start, const view::TRect& now, THandle handle);
  void ToXor();
  void PaintXor();
};

// Run-once initialiser of the module; a later call does nothing.
void Init_();

}  // namespace qke_zoom
