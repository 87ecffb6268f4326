// The drawing editor view: the canvas of the draw instrument's drawing tab.
// It is a drawing view that holds the edited objects and adds the editing
// state: the current tool and fill mode, grid, guidelines and snapping, the
// zoom, the selection (null, one object, possibly nested in a group, or the
// multi-selection container of kind 17) and the modal loops of the rubber
// band, the object drags and the zoom frame.
//
// The controls of the tab are reached through links the tab sets: the tool
// palette and the tool bar are tool boxes (the palette holds the fill-mode
// buttons 6001 to 6003), the menu a framework menu, the zoom combo and the
// attribute panel through the small interfaces CZoomControl and
// CAttributeControl below, which the tab's own classes implement. Every
// link may be null.
//
// Ownership: the view owns its objects, its guidelines and the container;
// the links, the scroller and the instrument are not owned. Threads: the
// GUI thread; the modal loops take their events from the framework while
// the view holds the mouse and return when the drag ends. Errors: a
// settings text or a registry value out of range leaves the setting as it
// was; writing the registry fails silently.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qk/types.h"
#include "utilkit/list.h"
#include "vi_cnvsi/editor_math.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "views/vgr.h"

namespace view {
class CScroller;
class CAbstractMenu;
}  // namespace view
namespace vtool {
class CToolBox;
}
namespace vi_cnvs {
class CDrawHost;
}
namespace vi_cnvso {
class CDrawObject;
class CDrawSelection;
class CObjectCommon;
}  // namespace vi_cnvso

namespace vi_cnvsi {

using qk::BYTE;
using vi_cnvso::CDrawObject;

class CEditorStatusLine;

// Commands the editor sends, enables or takes.
inline constexpr DWORD kCmdZoomChanged = 70;   // the zoom combo's notification
inline constexpr DWORD kCmdToolChanged = 6000; // the tool palette's buttons changed
inline constexpr DWORD kCmdModeOutline = 6001; // "Průhledný objekt"
inline constexpr DWORD kCmdModeBorderFill = 6002;
inline constexpr DWORD kCmdModeFill = 6003;
inline constexpr DWORD kCmdPenWidth = 6015;   // Info: the width
inline constexpr DWORD kCmdColor = 6016;      // Info (low 16 bits): the colour kind
inline constexpr DWORD kCmdFillKind = 6017;   // Info: the paper type
// The colour strip's colours (Info), which the editor hands to the panel.
inline constexpr DWORD kCmdStripPen = 6006;
inline constexpr DWORD kCmdStripFill = 6007;
inline constexpr DWORD kCmdNewDrawing = 6201;
inline constexpr DWORD kCmdImportMetafile = 6205;  // "Import metafile..."
inline constexpr DWORD kCmdGroup = 6206;
inline constexpr DWORD kCmdUngroup = 6207;
inline constexpr DWORD kCmdBringToFront = 6208;
inline constexpr DWORD kCmdSendToBack = 6209;
inline constexpr DWORD kCmdBringForward = 6210;
inline constexpr DWORD kCmdSendBackward = 6211;
inline constexpr DWORD kCmdDuplicate = 6212;
inline constexpr DWORD kCmdDelete = 6213;
inline constexpr DWORD kCmdMirrorH = 6214;
inline constexpr DWORD kCmdMirrorV = 6215;
inline constexpr DWORD kCmdRotateLeft = 6216;
inline constexpr DWORD kCmdSelectAll = 6217;
inline constexpr DWORD kCmdShowGrid = 6219;
inline constexpr DWORD kCmdSnapGrid = 6220;
inline constexpr DWORD kCmdShowGuides = 6221;
inline constexpr DWORD kCmdSnapGuides = 6222;
inline constexpr DWORD kCmdSettings = 6223;
inline constexpr DWORD kCmdKeepSettings = 6224;
inline constexpr DWORD kCmdZoomMode = 6225;
inline constexpr DWORD kCmdProperties = 6226;
inline constexpr DWORD kCmdSelectionState = 6250;
inline constexpr DWORD kCmdViewChecks = 6251;
inline constexpr DWORD kCmdOpenFile = 6202;
inline constexpr DWORD kCmdSaveFile = 6203;
inline constexpr DWORD kCmdSaveFileAs = 6204;
inline constexpr DWORD kCmdInsertIntoLibrary = 6218;
inline constexpr DWORD kCmdRepaint = 8200;  // data: the rectangle to repaint, or null

// The tool palette's buttons the tool change looks at (one a tool).
inline constexpr INT kPaletteToolButtons = 13;
// The offset of a duplicate, in drawing units right and down.
inline constexpr INT kDuplicateOffset = 10;
// The operations of Transform (those of the objects' Transform).
inline constexpr DWORD kMirrorY = 0;
inline constexpr DWORD kMirrorX = 1;
inline constexpr DWORD kTurnLeft = 2;

// How the settings dialog is placed when it runs.
inline constexpr DWORD kSettingsModalMode = 2;

// Cursor states of SetCursorState.
enum : DWORD {
  csIdle = 0,
  csMove = 1,
  csCross = 2,
  csVerticalGuide = 3,
  csHorizontalGuide = 4,
  csMagnifier = 5,
  csPipette = 6,
};
// The resource ids of the editor's own cursors (16 x 16 pictures).
inline constexpr DWORD kCursorCross = 680;
inline constexpr DWORD kCursorMagnifier = 681;
inline constexpr DWORD kCursorPipette = 682;
// Stock cursors of the states 1, 3 and 4.
inline constexpr DWORD kStockMove = 21;
inline constexpr DWORD kStockVertical = 22;
inline constexpr DWORD kStockHorizontal = 23;

// Drag modes of DragObject.
enum : INT { dmCreate = 0, dmHandle = 1, dmMove = 2 };

// Pixels a press must move before a drag or a band counts as moved.
inline constexpr INT kMoveThreshold = 3;
// The auto-scroll step when the scroller gives none.
inline constexpr INT kAutoScrollStep = 16;

// The registry values of the editor: section "Inspector" of the key "Draw"
// under the user's settings path.
inline constexpr char kRegistryKey[] = "\\Draw";
inline constexpr char kRegistrySection[] = "Inspector";
inline constexpr char kRegGridColor[] = "GridColor";
inline constexpr char kRegGuidesColor[] = "GuidelinesColor";
inline constexpr char kRegKeepSettings[] = "SaveIndividualSettings";

inline constexpr vgr::TColor kDefaultGridColor = 0x7F7F;
inline constexpr vgr::TColor kDefaultGuideColor = 0xFF0000;
inline constexpr INT kDefaultDrawingSize = 200;

// The zoom combo box of the tab's tool bar, as the editor drives it.
class CZoomControl {
 public:
  virtual ~CZoomControl() = default;
  // Shows the text (a percentage and "%") and repaints.
  virtual void SetZoomText(const char* text) = 0;
  // The text typed or chosen, at most high characters.
  virtual void GetZoomText(DWORD high, char* text) = 0;
  // The combo stops sending its notifications to the view.
  virtual void ForgetReceiver() = 0;
};

// The attribute panel under the palette, as the editor drives it.
class CAttributeControl {
 public:
  virtual ~CAttributeControl() = default;
  virtual void SetInstrument(vi_cnvs::CDrawHost* instrument) = 0;
  virtual void ForgetView() = 0;
  // The panel's current attribute record (may be null).
  virtual vi_cnvso::CObjectCommon* CurrentAttributes() = 0;
  // Shows the current record again.
  virtual void Refresh() = 0;
  // Whether the panel's input field has the focus (keys are then its own).
  virtual bool InputHasFocus() { return false; }
};

// A guideline: a position in drawing units, vertical (an x) or horizontal
// (a y), and whether it is being dragged (it is then not painted).
class CGuideline : public vlist::CListElem {
 public:
  INT Position = 0;
  BYTE Vertical = 0;
  BYTE Dragging = 0;
};

class CObjectEditNotifier;
// The object parameter window that a right press and command 6226 open on
// an object: it runs modally with the notifier (which tells the editor of
// each change), the drawing's objects and the object. Set by the module
// that holds the window; null: none opens.
// The title of the editor's error boxes.
inline constexpr char kErrorBoxTitle[] = "Chyba";

using TObjectDialogRunner = void (*)(CObjectEditNotifier& notifier, vlist::CBList& objects, CDrawObject* object);
extern TObjectDialogRunner ObjectDialogRunner;

class CDrawingEditor : public vi_cnvso::CDrawingView {
 public:
  char FileName[260] = "";
  INT Tool = kToolSelect;
  DWORD FillMode = 1;
  DWORD ViewOptions = kDefaultOptions;  // kOpt... bits (editor_math.h)
  TGrid Grid;
  vgr::TColor GridColor = kDefaultGridColor;
  vgr::TColor GuideColor = kDefaultGuideColor;
  view::CScroller* Scroller = nullptr;
  vtool::CToolBox* Palette = nullptr;
  vtool::CToolBox* ToolBar = nullptr;
  view::CAbstractMenu* Menu = nullptr;
  CEditorStatusLine* StatusLine = nullptr;
  CZoomControl* ZoomCombo = nullptr;
  CAttributeControl* AttributePanel = nullptr;
  vi_cnvs::CDrawHost* Instrument = nullptr;
  CDrawObject* Selection = nullptr;
  INT LastScrollX = 0;
  INT LastScrollY = 0;
  DWORD CursorState = csIdle;
  DWORD CursorHandle = 0;
  vlist::CList Guidelines;  // of CGuideline, owned
  BYTE Modified = 0;
  BYTE HandlesShown = 1;
  BYTE ZoomMode = 0;

  CDrawingEditor();

  // The view's rectangle, then the registry values (grid and guideline
  // colours, keep settings per instrument).
  void Init(const vcore::TRect& rect);
  void Done() override;
  void Clear() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PaintView() override;
  // A dropped drawing: clones owned by the instrument, then the view
  // repainted; selection and modified flag untouched.
  void InsertFrom(vi_cnvso::CDrawingView* source, INT x, INT y, BYTE asGroup) override;

  void SetInstrument(vi_cnvs::CDrawHost* instrument);
  void DetachControls();
  // The merged menu bar and tool box end: the selection's and the view's
  // commands are no longer enabled and checked there (the zoom combo,
  // which the pane keeps, stays).
  void ForgetBars();
  void InvalidateOutermost(CDrawObject* object);
  void SetCursorState(DWORD state);

  // --- Registry and the settings text ---
  void ReadRegistry();
  void WriteRegistry();
  void StoreKeepSettings();
  // The per-instrument settings text (empty unless kept per instrument).
  void WriteSettingsText(DWORD high, char* text);
  // Applies a text: guidelines, grid, options, zoom (through SetZoom) and
  // scroll position; then command 6251.
  void ReadSettingsText(DWORD high, const char* text);
  TViewSettings Settings();
  std::vector<TGuide> Guides();
  void AddGuideline(INT position, bool vertical);
  void ClearGuidelines();
  void UpdateViewChecks();
  // Command 6223: the settings dialog on the view's owner; OK takes its
  // six values and repaints.
  void RunSettingsDialog();

  // --- Selection and hit testing ---
  bool HitTest(INT x, INT y, bool deep, CDrawObject*& object);
  bool IsTopmostAt(INT x, INT y, bool deep, CDrawObject*& object, CDrawObject* target);
  bool HitObject(CDrawObject* object, INT x, INT y);
  // Whether the selection is what a press at the point takes first: for
  // the container, the topmost top-level object there is a member; for
  // one object, it is met first walking down (into groups).
  bool SelectionTopmostAt(INT x, INT y);
  bool HitHandle(CDrawObject* object, INT x, INT y);
  void SetSelection(CDrawObject* object);
  void ClearSelection() { SetSelection(nullptr); }
  void ClickSelect(CDrawObject* object, bool add);
  void ToggleMember(CDrawObject* object);
  bool SelectByFrame(INT x, INT y, bool add, bool deep, bool skipClickTest, bool& selectedByClick);
  void SelectionChanged();
  void EnableModeButtons(INT kind);
  void ShowModeButtons(DWORD mode);
  void EnableCommand(DWORD command, bool enabled);
  void InvalidateObject(CDrawObject* object);
  void InvalidateArea(const vcore::TRect& rect);
  // A press of the left button with the selection tool.
  void SelectionPress(INT x, INT y, DWORD modifiers);
  bool IsContainer(const CDrawObject* object) const;
  vi_cnvso::CDrawSelection* Container() const;

  // --- Drags ---
  bool TryDragSelection(bool skipHandles, INT x, INT y, bool handlesOnly);
  void CreateObject(INT x, INT y);
  void DragObject(INT mode, INT x, INT y);
  // Point tracking: with convert the point is in desktop coordinates;
  // inside tells whether it was in the visible area before clamping.
  void TrackPoint(INT& x, INT& y, bool& inside, bool convert, bool autoScroll);
  void SnapToGuidelines(INT& x, INT& y, bool& xFree, bool& yFree);
  void SnapToGrid(INT& x, INT& y, bool& xFree, bool& yFree);
  // The area of the view that the scroller shows (view coordinates); the
  // whole view without a scroller.
  vcore::TRect VisibleArea();
  // Moves the system pointer to a point of the view (an arrow key in a
  // drag moves the point, and the pointer follows it).
  void FollowPointer(INT x, INT y);

  // --- Zoom ---
  void SetZoom(float zoom);
  void ZoomFrame(INT x, INT y);
  void ZoomByWheel(const vcore::TEvent& event);
  void LeaveZoomMode();

  // --- Commands on the selection and the view options ---
  // Each beeps and does nothing without a fitting selection, unless said.
  // Group: the multi-selection's top-level members become one new group
  // on top of the drawing, which is selected.
  void Group();
  // Ungroup: a selected top-level group's members go on top of the
  // drawing in their order; nothing is selected afterwards.
  void Ungroup();
  // Stacking order of the top-level objects of the selection.
  void BringToFront();
  void SendToBack();
  void BringForward();
  void SendBackward();
  // A copy of the selection moved by (dx, dy) drawing units becomes the
  // selection.
  void Duplicate(INT dx, INT dy);
  // Removes and ends the selected top-level objects (no beep).
  void DeleteSelection();
  void SelectAll();
  // Mirrors or turns the selection about the centre of its bounds.
  void Transform(DWORD operation);
  // The tool from the palette's pressed button, and the fill mode it asks.
  void ChangeTool();
  // Fill mode 1, 2 or 3 for the view and the selection.
  void ChangeFillMode(DWORD mode);
  // Toggles the grid or guidelines bit; switched on, they are painted
  // over the present picture at once.
  void ToggleOverlay(DWORD bit);
  // The attribute panel's changes: the selection (every member of a
  // multi-selection) that has the attribute takes the panel's value.
  void ApplyPenWidth(DWORD width);
  void ApplyColor(DWORD kind);
  void ApplyFillKind(DWORD type);
  // Command 6201: an empty drawing without a file name.
  void NewDrawing();

  // Command 6205: the metafile import wizard, modal on the root view; the
  // group it imports goes into the drawing through InsertImported.
  void ImportMetafile();
  // Moves the objects of a list (at zoom 1) on top of the drawing, their
  // bounds united with the origin centred in it; nothing is selected
  // afterwards and the drawing is modified. An empty list changes nothing.
  void InsertImported(vlist::CBList* objects);

  // The view's status message and position (nothing without status line).
  void SetStatusMessage(const char* text);
  // Paints now what is invalid.
  void RepaintNow();
  bool AttributePanelHasFocus() { return AttributePanel && AttributePanel->InputHasFocus(); }

  // --- Guidelines, pointer feedback, the picker (guidelines.cpp) ---
  // The pointer over a guideline (less than 3 pixels away) or over the
  // 3-pixel left or top strip of the visible area; with drag the guideline
  // is dragged, or a new one laid from the strip. False while guidelines
  // are hidden.
  bool TrackGuideline(bool drag, INT x, INT y);
  // The modal drag from the press at (x, y); true when the guideline was
  // dropped outside the visible area and must go. moved: the pointer went
  // more than 3 pixels from the press.
  bool DragGuideline(CGuideline* guideline, INT x, INT y, bool& moved);
  // The guideline's line at a screen position, by exclusive-or.
  void XorGuideline(const CGuideline& guideline, INT screen);
  // Draws in dotted white ink by exclusive-or, thinnest pen, the context
  // restored after (between InitGC and DoneGC).
  void DottedXor(const std::function<void()>& draw);
  // A handle of the selection under the pointer: the cross cursor.
  bool HoverHandle(INT x, INT y);
  // A mouse move outside the modal loops: the cursor and the status
  // position; true when the move is the editor's.
  bool PointerFeedback(INT x, INT y);
  // The picker tool: Shift gives the panel's attributes to the object
  // under the point, a plain press reads the object's into the panel; Ctrl
  // reaches into groups.
  void ApplyAttributes(DWORD modifiers, INT x, INT y);
  void PickAttributes(DWORD modifiers, INT x, INT y);

  // --- Editing at a point (point_edit.cpp) ---
  // A right press: on a handle of the selection the coordinate editor for
  // that point; otherwise the object under the point is selected and its
  // parameter window opened. properties (command 6226): the selection's
  // parameter window.
  void EditAtPoint(bool properties, INT x, INT y);

  // --- Drawing files and library transfer (drawing_files.cpp) ---
  // The drawing from the file named in FileName; false (and "Nelze načíst
  // data" with an owner) when it is no drawing file, then the drawing
  // stays as it was.
  bool OpenFile();
  // The drawing into FileName through a temporary file renamed over it;
  // false (and "Nelze uložit data" with an owner) when it cannot be
  // written, the old file then kept.
  bool SaveFile();
  // The selection's copies (whole drawing: wholeDrawing) stored into a
  // library through the add-to-library window.
  void InsertIntoLibrary(bool wholeDrawing);
  // Commands 6202, 6203, 6204 and 6218.
  void OpenCommand();
  void SaveCommand(bool ask);
  void LibraryCommand();

 private:
  // The screen origin of the groups enclosing an object (0, 0 at top level).
  void GroupOffset(const CDrawObject* object, INT& dx, INT& dy) const;
  CDrawObject* Outermost(CDrawObject* object) const;
  void ObjectArea(CDrawObject* object, vcore::TRect& r);
  void SetDragFlags(CDrawObject* object, bool on, DWORD bits);
  void PaintGrid(const vcore::TRect& frame);
  void PaintGuidelines();
  void PaintSelectionHandles();
  void DrawBand(INT x0, INT y0, INT x1, INT y1);
  void DropContainer(CDrawObject* old);
  // The band and zoom frame loop; false when the band never moved.
  bool TrackFrame(INT x, INT y, const char* caption, vcore::TRect& band, DWORD& releaseModifiers);
  // The XOR drawings of a drag.
  struct TDragOutline {
    bool Shown = false;
    bool SegmentShown = false;
    bool HandleShown = false;
    bool Exact = false;
    vcore::TRect Bounds;
    vi_cnvso::TDrawPoint LastVertex;
  };
  void XorOutline(CDrawObject* object, TDragOutline& o, bool show);
  void XorSegment(CDrawObject* object, TDragOutline& o, bool show);
  void XorHandle(CDrawObject* object, TDragOutline& o, bool show);
  void DragStatus(CDrawObject* object, INT mode, INT dx, INT dy);
  std::int32_t LastPointerX = 0;
  std::int32_t LastPointerY = 0;
};

}  // namespace vi_cnvsi
