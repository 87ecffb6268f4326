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

namespace vtool {
class CToolBox;
}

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
  // A double click at a point asked for the point menu, which opens once
  // the press has let the mouse go.
  bool PointMenuWanted = false;

  // The modifiers of the event, the right Shift counted as Shift.
  std::uint32_t Modifiers() const { return vcore::FoldShift(Event->Modifiers()); }
  bool Centred() const { return (Modifiers() & kCentreModifier) != 0; }
  std::int32_t OffX() const;
  std::int32_t OffY() const;
  std::uint32_t DimW() const { return static_cast<std::uint32_t>(Document->LogDim.x); }
  std::uint32_t DimH() const { return static_cast<std::uint32_t>(Document->LogDim.y); }
};

// Document units per unit of measure at zoom 1 (points 1, centimetres
// 39.3701, inches 100).
double UnitFactor(std::uint8_t unit);
// Waits for the next event of the view; events of other handlers that the
// wait hands over go to them. FALSE (and the event's kind 0) when the wait
// ends without one.
bool NextEvent(TEditContext& c);
// Holds the mouse and takes its input from the queue for the time of one
// command's or press's handling.
class CCapture {
 public:
  explicit CCapture(CPicture& d);
  ~CCapture();
  CCapture(const CCapture&) = delete;
  CCapture& operator=(const CCapture&) = delete;

 private:
  CPicture& d_;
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

// Paste is offered (in the view's pop-up menu, the friend menu and the tool
// box) exactly when the clipboard holds a drawing.
void OfferPaste(CPicture& d);
// The smallest rectangle holding both (an empty one counts as none).
vcore::TRect UnionRect(const vcore::TRect& a, const vcore::TRect& b);
// Sets a stock cursor and keeps its handle as the document's.
void SetStockCursor(CPicture& d, std::uint32_t number);
// The arrow with the pointer tool, the drawing pen with any other.
void SetToolCursor(CPicture& d);
// The document marked modified.
void ModifyDrawing(CPicture& d);

// The point menu of point lists and the pop-up tool boxes.
void PointMenu(TEditContext& c);
// A tool box for PopUpToolBox: run modally, it ends with the command of the
// tool chosen, or Cancel for a press outside it or Escape.
vtool::CToolBox* NewPopUpToolBox();
// Shows the box at a screen position (pulled back onto the screen), runs
// it, disposes it and dispatches its answer as a command of the document.
void PopUpToolBox(TEditContext& c, vtool::CToolBox* toolBox, std::int32_t x, std::int32_t y);
void PointCommand(TEditContext& c, std::uint32_t command);

// Zoom, units and the coordinate system.
void ZoomMenu(TEditContext& c);
void ZoomCommand(TEditContext& c, std::uint32_t command);
float AskScale(TEditContext& c);
void ChangeUnits(TEditContext& c);
void PickOrigin(TEditContext& c);
void FlipAxis(TEditContext& c, bool horizontal);
void CoordinateSetup(TEditContext& c);

// Attribute, page, grid and print commands.
void ChangeColours(TEditContext& c, bool colourOnly, bool fillOnly);
void BandColour(TEditContext& c);
void BandFill(TEditContext& c);
void ChangeFont(TEditContext& c);
void PageSetup(TEditContext& c);
void AskVertexCount(TEditContext& c);
void GridSetup(TEditContext& c);
bool PrintSetup(TEditContext& c);
// The about box: the library's name and icon, the copyright line.
void ShowAbout(TEditContext& c);

// Arranging.
void BringToFront(TEditContext& c);
void SendToBack(TEditContext& c);
void MoveOneUp(TEditContext& c);
void MoveOneDown(TEditContext& c);
void GroupSelection(TEditContext& c);
void GroupAll(TEditContext& c);
void SplitGroup(TEditContext& c);
void SetTextAlignH(TEditContext& c, std::uint32_t command);
void SetTextAlignV(TEditContext& c, std::uint32_t command);
void FlipSelection(TEditContext& c, std::uint32_t command);
void SelectNext(TEditContext& c);

// The friend views' commands: the rulers, the colour band, the palette.
void ShowRulers(CPicture& d);
void ShowColourBand(CPicture& d);
void ShowPalette(CPicture& d);

// The two cursors of the editor's own, as handed to the framework.
const vgr::TMouseMasks& CrosshairMasks();
const vgr::TMouseMasks& PenMasks();
// The magnifier of the zoom rectangle.
const vgr::TMouseMasks& MagnifierMasks();
void SetMagnifierCursor(CPicture& d);
void SetCrosshairCursor(CPicture& d);

}  // namespace dv_sketch
