// The layout editor (namespace qke_lay): the visual editor of the
// environment, in which the application's instruments appear as they will
// run and the engineer selects, places, moves and sizes them.
//
// CLayoutEditor is an editor pane (qke_com::CGraphicsPane) of the window's
// visual page; it holds the work area, CBackgroundInstrument, an
// instrument named "background" of screen width x depth whose children are
// the application's top-level instruments and three overlays: the
// selection frame (qke_zoom::CSelectionFrame) on top, the mark frame
// (CMarkFrame, a dotted outline of one instrument) below it, and the grid
// view (CGridView, the grid points or lines and the guide lines) either
// above the instruments ("show grid up") or below them. The window's
// notifications reach the editor through the pane base's operations (each
// named after its code; see editor_pane.h): 3 InstrumentReplaced, 4
// InstrumentInserted, 5 InstrumentRemoved, 8 StructureBuilt, 12 ApplySettings, 100 and 101 HidePanel, 102
// RevealInstrument, 103 MarkInstrument, 104 ToggleWindow, 105
// ChangeZOrder, 106 InstrumentReregistered, 107 RegisterToPanel, 108 and
// 109 SetLock. Input: the editor sees the mouse input of its views first
// (PreviewInput) and routes it (layout_mouse.cpp); drag messages of the
// environment's drag record place instruments (layout_drop.cpp); the
// environment's edit and arrange commands act on the selection
// (commands.cpp), command 3055 aligns it (align.cpp); Undo and Redo walk
// the places the frame gave (place_history.h).
//
// The work area is made by the editor for each build of the visual
// structures (NewWorkArea, which the window hands to the compiler as its
// root); the compiler owns it and ends it with its structures, and the
// work area then gives the overlays back to the editor. The editor owns
// the overlays, their contexts and the repaint lock; the settings are the
// window's.
//
// Threads: everything runs on the GUI thread except PaintNotify (area),
// which any thread may call: it only unites the area into the work area's
// pending rectangle under the editor's lock and queues one framework
// event, on which the GUI thread repaints the overlays outside the lock.
// Errors: a notification naming an instrument outside the work area is
// ignored (or answered as for an instrument without a view); refusals of a
// drop are shown in the system's message box and
// leave the application unchanged.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "qk/types.h"
#include "qk_vinst/instrument.h"
#include "qke_com/drag_record.h"
#include "qke_com/editor_pane.h"
#include "qke_lay/place_history.h"
#include "qke_lay/settings.h"
#include "views/vgr.h"
#include "views/vview.h"

namespace qk_comp {
class CCompiler;
}
namespace qke_zoom {
class CSelectionFrame;
}

namespace qke_lay {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

class CLayoutEditor;

// The work area's name and owner keyword.
inline constexpr char kBackgroundName[] = "background";
// The paper that is painted with the stock pattern instead of solid.
inline constexpr vgr::TColor kPatternBackground = 0xBFBFBF;
// The provisional rectangle of the overlays until the structures exist.
inline constexpr view::TRect kProvisionalRect{20, 20, 10, 10};
// The mark frame's ink, and the guide lines' and rubber band's ink style.
inline constexpr vgr::TColor kMarkInk = 255;
// The framework event the work area repaints its overlays on.
inline constexpr std::uint32_t kRepaintEventKind = vcore::evBroadcast;
inline constexpr std::uint32_t kRepaintEventCode = 0x7E01;
// A guide line is grabbed within this many pixels.
inline constexpr INT kGuideGrab = 3;
// The drop timer: its period and states.
inline constexpr DWORD kDropTimerMs = 250;
enum : INT { dtIdle = 1, dtRunning = 2, dtExpired = 3 };
// Lock bits of an instrument view's state word that keep it from being
// selected in the layout editor, and the cursor shown over it.
inline constexpr DWORD kLockBits = (1u << 10) | (1u << 11);
inline constexpr std::uint32_t kLockedCursor = vgr::smRefused;
// Cursors over a vertical and a horizontal guide line.
inline constexpr std::uint32_t kVerticalGuideCursor = vgr::smColumnWidth;
inline constexpr std::uint32_t kHorizontalGuideCursor = vgr::smRowHeight;
// Insertion flags of notifications 4 and 5 (a 32-bit set).
enum : DWORD {
  ifNew = 1u << 0,
  ifSelectA = 1u << 3,
  ifBuilding = 1u << 5,
  ifSelectB = 1u << 6,
  ifByUser = 1u << 7,
  ifReregistered = 1u << 9,
  ifTimingChanged = 1u << 10,
  ifOwnerByTree = 1u << 11,
  ifOwnerByLayout = 1u << 12,
  ifDeleted = 1u << 16,
};
// A new instrument dropped from the palette or a creator: new, made by the
// user, and placed in its owner through the layout editor, so the hub's
// new-instrument rule selects it in the editors (0x70080) when "select new
// instrument" is on.
inline constexpr DWORD kDropNewFlags = ifNew | ifByUser | ifOwnerByLayout;  // 0x1081
inline constexpr DWORD kDropMovedFlags = ifReregistered | ifOwnerByLayout;  // 0x1200
// Mark flags of MarkInstrument (notification 103).
enum : DWORD {
  mfAdd = 1u << 0,
  mfClear = 1u << 1,
  mfFocusVisibility = 1u << 2,
  mfTreeCommandsA = 1u << 3,
  mfFocusTiming = 1u << 4,
  mfTreeCommandsB = 1u << 5,
  mfFocusLayout = 1u << 6,
  mfLayoutCommands = 1u << 7,
  mfVisibilityTree = 1u << 16,
  mfTimingTree = 1u << 17,
  mfLayout = 1u << 18,
  mfInPlace = 1u << 19,
  mfUncover = 1u << 20,
  mfShowPane = 1u << 21,
  mfExpand = 1u << 22,
};
// Activation records: where and kinds, and the flags of kind 11 and 12.
enum : DWORD { awEmpty = 6, awObject = 7, awTree = 9 };
enum : DWORD { akNone = 0, akEmpty = 7, akSingle = 11, akLocked = 12, akSeveral = 13 };
enum : DWORD {
  afPanel = 1u << 1,
  afOwnerHasOwner = 1u << 3,
  afLockedA = 1u << 5,
  afLockedB = 1u << 6,
  afWindowable = 0x40000000u,
  afOwnerAcceptsPanels = 0x80000000u,
};
// The properties command and the notifications the editor sends.
inline constexpr DWORD kCmProperties = 227;
inline constexpr DWORD kNotifyReveal = 102;
inline constexpr DWORD kNotifyHide = 100;
inline constexpr DWORD kNotifyReregistered = 106;
inline constexpr DWORD kNotifyToggleWindow = 104;
inline constexpr DWORD kNotifyZOrder = 105;
inline constexpr DWORD kNotifyRegisterToPanel = 107;
inline constexpr DWORD kNotifyLock = 108;
// Lock flags of notification 108: through the lock icon, lock, inherited,
// mark the element; the lock command's and the unlock commands' flags.
enum : DWORD { lkIcon = 1u << 0, lkLock = 1u << 1, lkInherited = 1u << 2, lkMark = 1u << 3 };
inline constexpr DWORD kLockCommandFlags = lkIcon | lkLock;
inline constexpr DWORD kUnlockCommandFlags = lkIcon;
// Class flags (InstrumentOptions) the commands test: after a
// registration into or out of an owner of flag 24 the selection is
// cleared; the duplicates of an owner of flag 26 keep the positions.
inline constexpr DWORD kClearAfterRegistering = 1u << 24;
inline constexpr DWORD kNoDuplicateOffset = 1u << 26;
// Where an instrument lands in an owner it does not overlap.
inline constexpr INT kReregisteredFallback = 10;
// The compiler's updates: put in place, taken out.
inline constexpr DWORD kUpdateInsert = 0x10000;
inline constexpr DWORD kUpdateRemove = 0x20000;
inline constexpr DWORD kPlaceAtEnd = 0xFFFFFFFF;
// Z-order positions of ChangeZOrder.
inline constexpr DWORD kZOneUp = 0x7FFFFFFE;
inline constexpr DWORD kZBottom = 0x7FFFFFFF;
inline constexpr DWORD kZTop = 0x80000000;
inline constexpr DWORD kZOneDown = 0x80000001;
// The longest message of a refusal.
inline constexpr DWORD kRefusalHigh = 127;
inline constexpr DWORD kCreatorMessageHigh = 511;

// The grid and the guide lines (the view lies over the whole work area).
class CGridView : public view::CView {
 public:
  CGridView();
  void PaintView() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  // The guide line within kGuideGrab of a work-area point, or null.
  CGuideLine* LineAt(INT x, INT y) const;
  // Takes a press on a guide line: the drag, or the properties on a double
  // click; FALSE when the point is on no line.
  bool TakeEvent(vcore::TEvent& event);
  // Paints the grid and the lines within a rectangle of the view.
  void PaintArea(const view::TRect& clip);

  CLayoutEditor* Editor = nullptr;
  class CBackgroundInstrument* WorkArea = nullptr;
  TLayoutSettings* Settings = nullptr;
  vgr::TGContext OwnContext;

 private:
  void DragLine(CGuideLine* line, INT startX, INT startY);
};

// The dotted outline of one instrument (the target of a drop, the owner
// of a single selected instrument).
class CMarkFrame : public view::CView {
 public:
  CMarkFrame();
  void PaintView() override;
  // Outlines the instrument (nothing when it is the one marked already);
  // unless forced, a hidden frame stays hidden while the work area is not
  // selected.
  void Mark(qk_vinst::CInstrument* instrument, bool force);
  // Forgets the instrument; deferred only marks the erase as pending.
  void Erase(bool deferred);

  CLayoutEditor* Editor = nullptr;
  qk_vinst::CInstrument* Marked = nullptr;
  BYTE PendingErase = 0;
  BYTE Shown = 0;

 private:
  void InvalidateSides();
};

// The work area.
class CBackgroundInstrument : public qk_vinst::CInstrument {
 public:
  explicit CBackgroundInstrument(CLayoutEditor* editor);
  // Gives the overlays back to the editor and forgets it.
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void PaintView() override;
  void IRegister(qk_vinst::CInstrument* subordinate) override;
  void IRegisterFirst(qk_vinst::CInstrument* subordinate) override;
  void IRegisterBefore(qk_vinst::CInstrument* subordinate, qk_vinst::CInstrument* before) override;
  void IForget(qk_vinst::CInstrument* subordinate) override;
  bool IFindInstrumentAtPosition(const qk_vinst::TPoint& point, qk_vinst::CInstrument*& instrument) override;
  // Unites a painted area (work-area coordinates) into the pending
  // rectangle and queues the repaint event once (any thread).
  using view::CView::PaintNotify;
  void PaintNotify(const view::TRect& area);
  // The repaint of the overlays over the pending rectangle (GUI thread).
  void RepaintOverlays();
  // A view registered at the end, first, or before another, keeping the
  // grid view and the instruments in their order.
  void RegisterView(view::CView* v);

  CLayoutEditor* Editor = nullptr;
  view::CView* FirstInstrumentView = nullptr;
  view::TRect Pending;
  BYTE RepaintRequested = 0;
  vgr::TGContext OwnContext;

 private:
  void PlaceFirst(view::CView* v);
  void PlaceBefore(view::CView* v, view::CView* before);
};

class CLayoutEditor : public qke_com::CGraphicsPane {
 public:
  CLayoutEditor();
  ~CLayoutEditor() override;

  // --- Framework operations ------------------------------------------------------------
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void PreviewInput(vcore::TEvent* event) override;
  void SetSelect(bool on) override;
  void NewRect(const view::TRect& rect) override;
  void PaintView() override;
  // A painted area of the editor (its coordinates) from any thread.
  using view::CView::PaintNotify;
  void PaintNotify(const view::TRect& area);

  // --- Editor operations -------------------------------------------------------------
  // Once: the base, the settings, the lock, the overlays (hidden frame).
  void Init(const vcore::TRect& rect, qke_com::CcomIDE* environment) override;
  void OnNotify8() override { StructureBuilt(); }
  bool OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  bool OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) override;
  void QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                      qk_vinst::CInstrument*& instrument, bool& several) override;
  void ConvertPosition(INT& x, INT& y) override;
  void AddEditingView(view::CView* v) override;
  void RemoveEditingView(view::CView* v) override;
  bool FillSelection(bool useDoubleList, vlist::CList* list, vlist::CBList* doubleList) override;
  void OnNotify3(std::uintptr_t first, std::uintptr_t second) override;
  void OnNotify12() override { ApplySettings(); }
  void OnNotify100(bool shown, std::uintptr_t data) override;
  bool OnNotify102(std::uintptr_t data) override;
  void OnNotify103(std::uintptr_t first, std::uintptr_t second) override;
  bool OnNotify105(std::uintptr_t first, std::uintptr_t second) override;
  void OnNotify108(bool restoring, std::uintptr_t first, std::uintptr_t second) override;
  void OnNotify104(std::uintptr_t data) override;
  bool OnNotify106(std::uintptr_t first, std::uintptr_t second, std::uintptr_t third) override;
  void OnNotify107(std::uintptr_t first, std::uintptr_t second) override;
  // The instrument services marked views inside a panel: the contents
  // changed (value 0 sets the flag).
  void MarksChanged(DWORD value) override { SetContentsChanged(value != 0); }
  // The layout editor's side of an activation record (kinds 7, 11 to 13).
  void ObjectCommand(bool firstFlag, bool secondFlag, bool invert, qk_vinst::CInstrument* instrument,
                     DWORD objectKind, DWORD item, DWORD subjectKind, const char* text,
                     vcore::TEvent* event) override;

  void StructureBuilt();
  void ApplySettings();
  void MarkInstrument(qk_vinst::CInstrument* instrument, DWORD flags);
  bool RevealInstrument(qk_vinst::CInstrument* instrument);
  void HidePanel(qk_vinst::CInstrument* panel);
  bool ChangeZOrder(qk_vinst::CInstrument* instrument, DWORD position);
  // The instrument between its panel and a window of its own (the
  // window's client area stays where the instrument was).
  void ToggleWindow(qk_vinst::CInstrument* instrument);
  // The view's rectangle from the old owner's coordinates into the new
  // owner's ((10, 10) with its size where the new owner does not overlap
  // it) and the source position after it; TRUE when the view moved.
  bool InstrumentReregistered(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument* oldOwner,
                              qk_vinst::CInstrument* newOwner);
  // The instrument out of its owner and first into the panel.
  void RegisterToPanel(qk_vinst::CInstrument* instrument, qk_vinst::CInstrument* panel);

  // --- Commands (commands.cpp) and aligning (align.cpp) ----------------------------------------
  // An edit or arrange command of the environment's menus, tool bar and
  // keys: TRUE (and the event stopped) when the editor handled it.
  bool Command(vcore::TEvent* event);
  // Command 3055: the selection sized, aligned and spread by the
  // environment's align settings.
  void Align();
  // The selection in selection order: the in-place view's while an
  // instrument is edited in place (that editing ended after it with
  // endInPlace), else the frame's.
  std::vector<qk_vinst::CInstrument*> CollectSelection(bool endInPlace = false);
  void SetContentsChanged(bool flag);
  // The panel the editor works in, which the window prints: the one
  // selected panel, else the panel holding the first selected instrument,
  // the work area without a selection (CollectSelection's endInPlace).
  qk_vinst::CInstrument* CurrentPanel(bool endInPlace);
  // A new work area for a build of the visual structures (the compiler
  // that takes it as its root owns it); the one in use is left to its
  // compiler.
  CBackgroundInstrument* NewWorkArea(qk_comp::CCompiler* compiler);
  // The work area ends: the overlays come back, the selection empties.
  void WorkAreaEnded(CBackgroundInstrument* area);
  // Places the grid view by "show grid up".
  void PlaceGridView();
  // Invalidates the parts of a work-area rectangle that lie right of and
  // below the work area, in the editor.
  void InvalidateOutside(const view::TRect& rect);
  // Passes a click selection on to the trees (and, fromOutside, to the
  // in-place view).
  void PassSelection(qk_vinst::CInstrument* instrument, bool fromOutside);
  void UpdateEditCommands();
  // A step of the selection frame for Undo (nothing for an empty one).
  void RecordPlaces(TPlaceStep step);
  // The history ends: an instrument may have been made, replaced, moved
  // to another owner or ended.
  void ForgetPlaces();
  // Whether an instrument a notification names lies in the work area
  // (found by comparing pointers, so a stale or foreign value is never
  // read); the notifications act only on those.
  bool InWorkArea(const qk_vinst::CInstrument* instrument);

  // --- Input (layout_mouse.cpp) and drops (layout_drop.cpp) -------------------------
  // Routes an input event given in the editor's coordinates.
  void HandleInput(vcore::TEvent* event);
  void HandleDrag(vcore::TEvent* event);
  void DropTimerStep();
  // The target of a drop at a work-area point and the point in the
  // target's coordinates.
  qk_vinst::CInstrument* DropTarget(bool intoPanel, INT& x, INT& y, view::CView* dragged);
  // The panel under a work-area point (the instrument there when it is a
  // panel, else its owner; the work area under no instrument), the view
  // given hidden from the search.
  qk_vinst::CInstrument* PanelAt(INT x, INT y, view::CView* hidden);

  qke_zoom::CSelectionFrame* Frame = nullptr;
  CMarkFrame* Mark = nullptr;
  CGridView* Grid = nullptr;
  CBackgroundInstrument* WorkArea = nullptr;
  TLayoutSettings* Settings = nullptr;
  INT DropTimer = dtIdle;
  std::mutex Lock;  // the work area's pending rectangle and its flag
  // Counted repaints of the overlays (what the tests see of PaintNotify).
  DWORD OverlayRepaints = 0;
  view::TRect LastRepaint;
  CPlaceHistory Places;

 private:
  bool initialised_ = false;
  void SelectAt(qk_vinst::CInstrument* instrument, bool shift, bool onGuide);
  void RubberBand(INT x, INT y, qk_vinst::CInstrument* under, bool shift, bool ctrl);
  bool SearchBand(qk_vinst::CInstrument* node, const view::TRect& band, bool firstPass, bool ctrl,
                  qk_vinst::CInstrument* root, bool& selected, bool& closed);
  void Press(vcore::TEvent* event);
  void RightRelease(vcore::TEvent* event);
  qk_vinst::CInstrument* InstrumentAt(INT x, INT y);
  // Whether a mouse event of the editor lies over the shown selection frame.
  bool OverFrame(const vcore::TEvent* event) const;
  bool OfferToOverlays(vcore::TEvent* event);
  void Refuse(const char* first, const char* second, const char* third);
  // The command's parts (commands.cpp).
  bool EditAllowed(DWORD stateBit);
  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void Duplicate();
  using view::CNodeView::Register;
  void Register(bool intoBackground);
  void HideSelectedPanels();
  void SwitchWindows();
  void SelectOwner();
  void Deselect() override;
  // Undo (the step's places before it) or Redo (after it) of the newest
  // step, the instruments then selected; Undo and Redo enabled as the
  // history allows.
  void UndoPlaces(bool redo);
  void UpdatePlaceCommands();
  void LockSelection();
  void UnlockInstrument(DWORD command, qk_vinst::CInstrument* instrument);
  // Commands 3082 and 3083: the status line's count boxes give the page
  // of the DataView the one selected panel shows.
  void SetDataViewPage();
  bool HelpOnClass();
  qk_vinst::CInstrument* CommandInstrument(const vcore::TEvent* event);
  // Selects the instruments (those still in the work area) and refreshes
  // the frame.
  void Reselect(const std::vector<qk_vinst::CInstrument*>& instruments, bool recompute);
  void ClearThroughEnvironment();
};

// The instrument's rectangle in work-area coordinates; FALSE without a
// view inside the work area.
bool RectInWorkArea(CBackgroundInstrument* area, qk_vinst::CInstrument* instrument, view::TRect& rect);

}  // namespace qke_lay
