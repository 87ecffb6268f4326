// The editor's shared record and operations: the edit context built for
// each event, and the pointer tracking, drag loop, pointer tool and object
// creation that the event dispatch calls.
//
// Threads: the GUI thread only. The operations that need several events
// (drags, typing, point by point creation) hold the mouse and take the
// view's queued input until they end, all inside one ReceiveEvent call.
// Errors: none; events of other kinds end or pass a loop as said.
#pragma once

#include <cstdint>

#include "dv_sketch/dv_sketch.h"
#include "views/vcore.h"

namespace dv_sketch {

// Drag modes of DragSelected.
enum : std::uint8_t { dmCreate = 1, dmResize = 2, dmMove = 3 };
// A drag begins past this many document units on either axis.
inline constexpr std::int32_t kDragThreshold = 3;
// Automatic scrolling goes in steps of this many logical units.
inline constexpr std::int32_t kScrollStep = 8;
// A rubber band selects only when wider and higher than this.
inline constexpr std::uint32_t kMinBand = 3;
// The vertical ruler starts this far above the drawing.
inline constexpr std::int32_t kVerticalRulerLead = 20;
// Mouse modifiers: Shift or Ctrl adds to the selection; Alt works from the
// centre (and keeps a move on one axis).
inline constexpr std::uint32_t kAddModifiers = vcore::kcShift | vcore::kcCtrl;
inline constexpr std::uint32_t kCentreModifier = vcore::kcAlt;
// Stock cursors of the pointer tool.
inline constexpr std::uint32_t kMoveCursor = 21;
inline constexpr std::uint32_t kBusyCursor = 10;
inline constexpr std::uint32_t kArrowCursor = 0;

struct TEditContext {
  CPicture* Document = nullptr;
  vcore::TEvent* Event = nullptr;
  std::uint32_t PointX = 0;
  std::uint32_t PointY = 0;
  vcore::TRect WorkRect{};
  vcore::TRect WorkRect2{};

  // The modifiers of the event, the right Shift counted as Shift.
  std::uint32_t Modifiers() const { return vcore::FoldShift(Event->Modifiers()); }
  bool Centred() const { return (Modifiers() & kCentreModifier) != 0; }
  std::int32_t OffX() const;
  std::int32_t OffY() const;
  std::uint32_t DimW() const { return static_cast<std::uint32_t>(Document->LogDim.x); }
  std::uint32_t DimH() const { return static_cast<std::uint32_t>(Document->LogDim.y); }
};

// Pointer tracking and the drag loop.
void GetDocPoint(TEditContext& c);
void SnapToGrid(TEditContext& c, std::uint32_t& x, std::uint32_t& y);
bool PointInsideView(TEditContext& c);
void DrawSelectionXor(TEditContext& c);
void UpdatePointerReadout(TEditContext& c);
void AutoScroll(TEditContext& c);
void WaitForDragStart(TEditContext& c, std::uint32_t x0, std::uint32_t y0);
void DragSelected(TEditContext& c, std::uint8_t mode, std::uint32_t x0, std::uint32_t y0);
// Paints the selection's handles in exclusive-or.
void PaintSelectionHandles(TEditContext& c);

// The pointer tool.
void HoverFeedback(TEditContext& c);
void PointerDown(TEditContext& c, bool centred);
void ToggleInSelection(TEditContext& c);
bool RubberBand(TEditContext& c, vcore::TRect& rect);

// Creating objects.
void CreateByTool(TEditContext& c, bool centred);
void FinishCreation(TEditContext& c, bool removeIfEmpty);
void TextToolDown(TEditContext& c);
void EditText(TEditContext& c, bool isNew);
void InsertObject(TEditContext& c, std::uint32_t command);
void EditObjectParameters(TEditContext& c);

// The two cursors of the editor's own, as handed to the framework.
const vgr::TMouseMasks& CrosshairMasks();
const vgr::TMouseMasks& PenMasks();

}  // namespace dv_sketch
