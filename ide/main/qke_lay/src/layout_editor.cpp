// The layout editor: its set-up and end, the work area made for each build
// and given back when the compiler ends it, the structures built, the
// settings applied (work-area size and paper, the grid view's place, the
// hosting container's scroll range), the editor operations of the window's
// notifications, the editor's own painting, rectangle and selection, and
// the repaint requests of other threads.
#include <algorithm>
#include <cstring>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_tool/instrument_views.h"
#include "qke_com/com_ide.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_dlg/align_dialog.h"
#include "qke_lay/layout_editor.h"
#include "qke_scro/containers.h"
#include "qke_zoom/selection_frame.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"

namespace qke_lay {

using qk_vinst::CInstrument;
using qke_com::CInstrBListElem;
using view::TRect;

namespace {

// Notifications carry an instrument as a plain integer, and this cast checks nothing. Whether the
// value names an instrument of this editor is for InWorkArea to find out.
CInstrument* Instr(std::uintptr_t v) { return reinterpret_cast<CInstrument*>(v); }

}  // namespace

CLayoutEditor::CLayoutEditor() { Options |= view::ofSelectable; }

// The three overlays are made once in Init and move from one work area to the next, so they end
// with the editor and not with a work area.
CLayoutEditor::~CLayoutEditor() {
  delete Frame;
  delete Mark;
  delete Grid;
}

// A second call does nothing, so the overlays and the first work area are made once. That first
// area belongs to no compiler yet: NewWorkArea hands it to the first build, and Done destroys it
// if no build took it. Without an environment there are no settings, and the area starts with size
// 0 by 0.
void CLayoutEditor::Init(const vcore::TRect& rect, qke_com::CcomIDE* environment) {
  if (initialised_) return;
  initialised_ = true;
  qke_com::CGraphicsPane::Init(rect, environment);
  Settings = environment != nullptr ? &environment->LayoutSettings : nullptr;
  Frame = new qke_zoom::CSelectionFrame;
  Mark = new CMarkFrame;
  Grid = new CGridView;
  for (view::CView* v : {static_cast<view::CView*>(Frame), static_cast<view::CView*>(Mark),
                         static_cast<view::CView*>(Grid)}) {
    v->Init(kProvisionalRect);
    // The editor routes input to the overlays itself.
    v->State |= view::sfDisabled;
    // An overlay must not become the selected view when it is registered in the work area, as the
    // selection belongs to the editor.
    v->Options &= ~view::ofSelectable;
  }
  Frame->IDE = environment;
  Frame->Editor = this;
  Frame->Grid = Grid;
  Frame->Settings = Settings;
  Mark->Editor = this;
  Grid->Editor = this;
  Grid->Settings = Settings;
  Frame->FrameState |= qke_zoom::fsHidden;
  WorkArea = new CBackgroundInstrument(this);
  WorkArea->Init(TRect{0, 0, Settings != nullptr ? Settings->ScreenWidth : 0,
                       Settings != nullptr ? Settings->ScreenDepth : 0});
  Frame->WorkArea = WorkArea;
  Grid->WorkArea = WorkArea;
  // The callback holds a bare pointer to this editor, so Done has to clear it before the editor
  // goes. It answers for this pane or for a null pane and returns false for another one, leaving
  // the record untouched.
  if (environment != nullptr && environment->InstrumentServices != nullptr)
    environment->InstrumentServices->QueryEditState = [this](view::CView* pane, qke_com::TEditState& s) {
      if (pane != nullptr && pane != this) return false;
      bool edit = false, container = false, second = false, root = false, several = false;
      CInstrument* only = nullptr;
      QueryEditState(edit, container, second, root, only, several);
      s.Edit = edit;
      s.Container = container;
      s.Root = root;
      // This field is a count, not a flag: three selected instruments give 3, a single one gives 1
      // and an empty selection gives 0.
      s.Several = several ? Frame->Count() : (edit ? 1 : 0);
      s.Instrument = only;
      return true;
    };
}

// The order matters: the callback and the timer go first, so neither reaches a half-ended editor.
// The work area is detached next, while the overlays registered in it still work, and the overlays
// and the base pane end last.
void CLayoutEditor::Done() {
  Places.Clear();
  if (Environment != nullptr && Environment->InstrumentServices != nullptr)
    Environment->InstrumentServices->QueryEditState = nullptr;
  view::ForgetTimer(this);
  if (WorkArea != nullptr) {
    // WorkAreaEnded sets the WorkArea member to null, so the pointer is kept here for the
    // ownership test that follows.
    CBackgroundInstrument* area = WorkArea;
    WorkAreaEnded(area);
    area->Editor = nullptr;
    // A work area no compiler took is the editor's.
    if (area->PCompiler == nullptr) qk_vinst::DestroyInstrument(area);
  }
  for (view::CView* v : {static_cast<view::CView*>(Frame), static_cast<view::CView*>(Mark),
                         static_cast<view::CView*>(Grid)})
    if (v != nullptr) v->Done();
  // The guide lines stay the settings record's: the window writes them
  // when it ends, after its pages.
  qke_com::CGraphicsPane::Done();
}

// Gives a build its work area. One without a compiler is taken over as it is, which is the case
// for the area made in Init. One that already has a compiler is only detached, not destroyed, and
// a new area takes its place in the editor and in the overlays.
CBackgroundInstrument* CLayoutEditor::NewWorkArea(qk_comp::CCompiler* compiler) {
  if (WorkArea != nullptr && WorkArea->PCompiler == nullptr) {
    WorkArea->PCompiler = compiler;
    return WorkArea;
  }
  // The one in use stays its compiler's until it ends it.
  if (WorkArea != nullptr) WorkAreaEnded(WorkArea);
  auto* area = new CBackgroundInstrument(this);
  area->Init(TRect{0, 0, Settings != nullptr ? Settings->ScreenWidth : 0, Settings != nullptr ? Settings->ScreenDepth : 0});
  area->PCompiler = compiler;
  WorkArea = area;
  Frame->WorkArea = area;
  Grid->WorkArea = area;
  return area;
}

// Cuts the ties between the editor and a work area that is ending or being replaced. For an area
// that is no longer the current one only its pointer back to the editor is cleared, so a late end
// of an old build does not disturb the overlays and the selection of the new one.
void CLayoutEditor::WorkAreaEnded(CBackgroundInstrument* area) {
  if (area == nullptr || area != WorkArea) {
    if (area != nullptr) area->Editor = nullptr;
    return;
  }
  ForgetPlaces();
  // The selection and the mark refer to instruments inside this area, so both are dropped before
  // the area is let go.
  Frame->Selection.DisposeList();
  Frame->FrameState |= qke_zoom::fsHidden;
  Mark->Marked = nullptr;
  Mark->Shown = 0;
  // The overlays belong to the editor. They must leave the area's children here, or the area would
  // still hold them when its compiler destroys it.
  for (view::CView* v : {static_cast<view::CView*>(Frame), static_cast<view::CView*>(Mark),
                         static_cast<view::CView*>(Grid)})
    if (v->Owner == area) area->Forget(v);
  area->FirstInstrumentView = nullptr;
  if (area->Owner == this) Forget(area);
  area->Editor = nullptr;
  WorkArea = nullptr;
  Frame->WorkArea = nullptr;
  Grid->WorkArea = nullptr;
}

// Puts a newly built work area on display. It is sized from the settings and registered, then the
// overlays are placed in it, and the selection starts empty with the frame hidden. The closing
// NewRect moves the area to the scroll position, since the rectangle set at the start puts it at
// 0, 0.
void CLayoutEditor::StructureBuilt() {
  ForgetPlaces();
  if (WorkArea == nullptr || Settings == nullptr) return;
  WorkArea->NewRect(TRect{0, 0, Settings->ScreenWidth, Settings->ScreenDepth});
  ApplySettings();
  if (WorkArea->Owner != this) RegisterFirst(WorkArea);
  // The mark goes in first and the frame after it, so the frame ends up ahead of the mark, and
  // both stand ahead of the instruments' views.
  WorkArea->RegisterFirst(Mark);
  WorkArea->RegisterFirst(Frame);
  PlaceGridView();
  // This call covers the overlays too, as they are already children of the work area. The loop
  // after it takes the marking off them again, so the two steps cannot change places.
  qke_com::MarkViewTree(WorkArea, true);
  for (view::CView* v : {static_cast<view::CView*>(Frame), static_cast<view::CView*>(Mark),
                         static_cast<view::CView*>(Grid)})
    qke_com::MarkViewTree(v, false);
  Frame->Empty();
  Frame->FrameState |= qke_zoom::fsHidden;
  if (Environment != nullptr) Environment->ShowStatusRects(nullptr, nullptr, false);
  NewRect(Rect);
}

// Puts the grid view behind or in front of the instruments' views, as lfGridUp says. It is taken
// out and registered anew each time, so a change of the setting takes effect and the grid is never
// registered twice.
void CLayoutEditor::PlaceGridView() {
  if (WorkArea == nullptr || Grid == nullptr) return;
  if (Grid->Owner == WorkArea) {
    if (WorkArea->FirstInstrumentView == Grid) {
      const auto& c = WorkArea->Children();
      const auto it = std::find(c.begin(), c.end(), Grid);
      // FirstInstrumentView may be the grid itself when the grid stands in front or there are no
      // instruments. It has to move on to the next child before the grid is forgotten, or it would
      // go on naming a view that is no longer there; with no next child it becomes null.
      WorkArea->FirstInstrumentView = (it != c.end() && it + 1 != c.end()) ? *(it + 1) : nullptr;
    }
    WorkArea->Forget(Grid);
  }
  Grid->Rect = TRect{0, 0, WorkArea->Rect.w, WorkArea->Rect.h};
  view::CView* first = WorkArea->FirstInstrumentView;
  if (!HasFlag(Settings, lfGridUp)) {
    WorkArea->Register(Grid);
    if (first == nullptr) WorkArea->FirstInstrumentView = Grid;
  } else if (first == nullptr || first == Frame) {
    WorkArea->Register(Grid);
  } else {
    // Placed directly before the first instrument view, the grid covers the instruments but stays
    // behind the frame and the mark.
    WorkArea->RegisterBefore(Grid, first);
  }
}

void CLayoutEditor::ApplySettings() {
  if (Settings == nullptr) return;
  if (WorkArea != nullptr) {
    WorkArea->NewRect(TRect{WorkArea->Rect.x, WorkArea->Rect.y, Settings->ScreenWidth, Settings->ScreenDepth});
    WorkArea->InvalidateView();
    vgr::TGContext& gc = WorkArea->OwnContext;
    if (Settings->Background == kPatternBackground) {
      gc.PaperMode = vgr::pmPattern;
      gc.PaperColor = gc.PaperFColor = kPatternBackground;
      gc.Pattern = vgr::GetStockPattern(vgr::spSolid);
      gc.WriteMode = vgr::wmCopy;
    } else {
      gc.PaperMode = vgr::pmSolid;
      gc.PaperColor = Settings->Background;
      gc.WriteMode = vgr::wmPaint;
    }
    // While StructureBuilt is still putting a new area together, neither condition need hold. The
    // grid is then left alone here, and StructureBuilt places it itself after the mark and the
    // frame.
    if (Grid->Owner == WorkArea || WorkArea->Owner == this) PlaceGridView();
  }
  NewRect(Rect);
  if (Environment != nullptr && Environment->InGraphicalMode() && WorkArea != nullptr && Frame->Count() != 0)
    Frame->Refresh(true, false);
  // The hosting container scrolls over the screen's size, not beyond it.
  if (auto* host = dynamic_cast<qke_scro::CScrollContainer*>(Owner))
    host->SetContentSize(Settings->ScreenWidth, Settings->ScreenDepth);
}

// Besides the editor's own rectangle this keeps the work area at the negative scroll offset. With
// the container scrolled by 100 across and 50 down, the area stands at -100, -50.
void CLayoutEditor::NewRect(const TRect& rect) {
  qke_com::CGraphicsPane::NewRect(rect);
  if (WorkArea == nullptr || Settings == nullptr) return;
  // The work area stands where the hosting container has scrolled to (at
  // the editor's origin without one), also after the editor was resized.
  const auto* host = dynamic_cast<const qke_scro::CScrollContainer*>(Owner);
  WorkArea->Rect.x = host != nullptr ? -host->OffsetX() : 0;
  WorkArea->Rect.y = host != nullptr ? -host->OffsetY() : 0;
  // Guide lines that are not enabled are parked one pixel outside the visible part. Positions
  // count from the work area: with its Rect.x at -100 a vertical line gets 99, which is -1 in the
  // editor's coordinates. They have to be parked again whenever the area moves.
  for (CGuideLine* line : Settings->Lines())
    if (!line->Enabled) line->Position = line->Horizontal ? -WorkArea->Rect.y - 1 : -WorkArea->Rect.x - 1;
}

// Paints only what the work area leaves free. Here w and h are its right and lower edges in the
// editor's coordinates: an area 640 wide standing at -100 ends at 540, so an editor 800 wide fills
// the strip from 540 to 800. Without a registered work area the whole editor is filled.
void CLayoutEditor::PaintView() {
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  const INT w = WorkArea != nullptr ? WorkArea->Rect.x + WorkArea->Rect.w : 0;
  const INT h = WorkArea != nullptr ? WorkArea->Rect.y + WorkArea->Rect.h : 0;
  if (WorkArea == nullptr || WorkArea->Owner != this) {
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    return;
  }
  if (w < Rect.w) vgr::Rectangle(w, 0, Rect.w - w, Rect.h);
  // The strip below stops at w, because the strip on the right already covers the full height and
  // the corner with it.
  if (h < Rect.h) vgr::Rectangle(0, h, std::min(w, Rect.w), Rect.h - h);
  const vgr::TColor ink = gc->InkColor;
  gc->InkColor = 0;
  if (w < Rect.w) vgr::Line(w, 0, w, std::min(h, Rect.h - 1));
  if (h < Rect.h) vgr::Line(0, h, std::min(w, Rect.w - 1), h);
  gc->InkColor = ink;
}

// Takes a rectangle in the work area's coordinates and invalidates the parts that lie beyond its
// right and lower edges, in the editor's coordinates. With an area 640 wide at -100 and r from 600
// to 680, the first call covers 40 pixels from 540 on.
void CLayoutEditor::InvalidateOutside(const TRect& r) {
  if (WorkArea == nullptr) return;
  const INT w = WorkArea->Rect.w, h = WorkArea->Rect.h;
  const INT ox = WorkArea->Rect.x, oy = WorkArea->Rect.y;
  if (r.x + r.w > w) InvalidateRect(TRect{ox + std::max(r.x, w), oy + r.y, r.x + r.w - std::max(r.x, w), r.h});
  if (r.y + r.h > h) InvalidateRect(TRect{ox + r.x, oy + std::max(r.y, h), r.w, r.y + r.h - std::max(r.y, h)});
}

// Losing the selection does not empty the list of selected instruments: the mark is erased and the
// frame repainted, and the frame comes back when the editor is selected again. With nothing in the
// list the frame and the mark are both erased.
void CLayoutEditor::SetSelect(bool on) {
  qke_com::CGraphicsPane::SetSelect(on);
  if (WorkArea != nullptr) WorkArea->State = on ? (WorkArea->State | view::sfSelected) : (WorkArea->State & ~view::sfSelected);
  // The edit commands are the visual editor's only in graphical mode (the
  // page's view is selected in text mode too).
  if (on && Environment != nullptr && Environment->InGraphicalMode()) UpdateEditCommands();
  if (Owner == nullptr || WorkArea == nullptr) return;
  if (on && Frame->Count() != 0) {
    Frame->FrameState &= ~qke_zoom::fsHidden;
    Frame->ShowFrame((Frame->FrameState & qke_zoom::fsResizable) != 0);
    // The owner of the first selected instrument is marked to show which panel holds the
    // selection; the work area itself gets no mark.
    if (CInstrument* first = Frame->FirstSelected(); first != nullptr && first->PVOwner != nullptr &&
                                                     first->PVOwner != WorkArea)
      Mark->Mark(first->PVOwner, false);
  } else if (Frame->Count() == 0) {
    Frame->Erase(false, false);
    Mark->Erase(false);
  } else {
    Mark->Erase(false);
    Frame->InvalidateView();
  }
  qke_dlg::EnableAlignCommand(Frame->Count() != 0);
}

// Moves the area from the editor's coordinates to those of the work area: with Rect.x at -100, x
// 10 becomes 110.
void CLayoutEditor::PaintNotify(const TRect& area) {
  if (WorkArea == nullptr) return;
  WorkArea->PaintNotify(TRect{area.x - WorkArea->Rect.x, area.y - WorkArea->Rect.y, area.w, area.h});
}

void CLayoutEditor::UpdateEditCommands() {
  if (Environment != nullptr && Environment->InstrumentServices != nullptr)
    Environment->InstrumentServices->UpdateEditCommands(this, 0);
}

// Searches the instrument tree from the work area down, with a list of open nodes instead of
// recursion. The pointer asked for is only compared, never followed, so a value that names nothing
// here, or no longer exists, simply gives false.
bool CLayoutEditor::InWorkArea(const CInstrument* instrument) {
  if (instrument == nullptr || WorkArea == nullptr) return false;
  std::vector<CInstrument*> open{WorkArea};
  while (!open.empty()) {
    CInstrument* node = open.back();
    open.pop_back();
    if (node == instrument) return true;
    qk::DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (node->IEnumerate(cursor, child)) open.push_back(child);
  }
  return false;
}

// --- Editor operations ---------------------------------------------------------------------

bool CLayoutEditor::OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
  (void)high, (void)text;
  CInstrument* i = Instr(first);
  const DWORD flags = DWORD(second);
  ForgetPlaces();
  if (!InWorkArea(i) || Environment == nullptr) return true;
  if ((flags & ifNew) && (flags & ifSelectA) && (flags & ifSelectB) && qke_com::HasVisualOwner(i)) {
    // Added to what the earlier instruments of the same paste or duplicate
    // selected (the command cleared the selection before), so every one
    // ends selected.
    qke_com::TNotifyPair mark{first, Frame->Count() != 0 ? (mfLayout | mfAdd) : mfLayout};
    Environment->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&mark));
    PassSelection(i, false);
  } else if ((flags & ifReregistered) && (flags & (ifOwnerByTree | ifOwnerByLayout))) {
    if (flags & ifOwnerByTree) Environment->Notify(kNotifyReveal, first);
    if (view::CView* v = qk_tool::GetViewFromInstr(i)) v->Show();
    // A new registration may have left the instrument without a visual owner, and the frame cannot
    // stand around such a one, so it leaves the selection.
    if (Frame->IsSelected(i) && !qke_com::HasVisualOwner(i)) Frame->Remove(i);
    Frame->Refresh(true, false);
  }
  return true;
}

bool CLayoutEditor::OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD high, char* text) {
  (void)high, (void)text;
  CInstrument* i = Instr(first);
  ForgetPlaces();
  if (!InWorkArea(i)) return true;
  // An instrument that is only being registered anew stays selected; otherwise it must leave the
  // selection before it goes, or the list would keep a pointer to it.
  if (!(DWORD(second) & ifReregistered) && Frame->IsSelected(i)) {
    Frame->Remove(i);
    Frame->Refresh(true, false);
  }
  return qk_tool::GetViewFromInstr(i) == nullptr;
}

// When the editor is neither selected nor the environment's visual editor, this returns without
// writing to the references, so the caller has to set them beforehand. The container flag holds
// for an empty selection as well as for a single selected panel, while the second flag needs the
// panel.
void CLayoutEditor::QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                                   CInstrument*& instrument, bool& several) {
  if (!IsSelected() && !(Environment != nullptr && Environment->VisualEditor == this)) return;
  const DWORD n = Frame->Count();
  CInstrument* only = Frame->OnlySelected();
  const bool panel = only != nullptr && (only->InstrumentOptions & qk_vinst::ioPanel);
  edit = n != 0;
  container = n == 0 || panel;
  secondContainer = panel;
  CInstrument* first = Frame->FirstSelected();
  inMainPanel = first != nullptr && first->PVOwner == WorkArea;
  instrument = only;
  several = n > 1;
}

void CLayoutEditor::ConvertPosition(INT& x, INT& y) {
  ConvertToRel(x, y);
  if (WorkArea != nullptr) {
    x -= WorkArea->Rect.x;
    y -= WorkArea->Rect.y;
  }
}

void CLayoutEditor::AddEditingView(view::CView* v) {
  if (v == nullptr || WorkArea == nullptr) return;
  qke_com::MarkViewTree(v, true);
  // Registered first, the view stands ahead of the frame and the mark that were put there when the
  // structure was built.
  WorkArea->RegisterFirst(v);
}

void CLayoutEditor::RemoveEditingView(view::CView* v) {
  // The owner is compared because the work area may have been replaced since the view was added; a
  // view that is not in the current one is left alone.
  if (v != nullptr && WorkArea != nullptr && v->Owner == WorkArea) WorkArea->Forget(v);
}

// The static cast relies on every element of the frame's selection being a CInstrBListElem. The
// instruments are passed on in the order of that list, and an empty selection adds nothing and
// still gives true.
bool CLayoutEditor::FillSelection(bool useDoubleList, vlist::CList* list, vlist::CBList* doubleList) {
  for (vlist::CBListElem* e = Frame->Selection.first; e != nullptr; e = e->next)
    qke_com::AppendSelected(static_cast<CInstrBListElem*>(e)->Instrument, useDoubleList, list, doubleList);
  return true;
}

void CLayoutEditor::SetContentsChanged(bool flag) {
  constexpr std::uint32_t kContentsChanged = 1u << 21;
  if (!flag || (Options & kContentsChanged)) Options |= kContentsChanged;
}

void CLayoutEditor::OnNotify3(std::uintptr_t first, std::uintptr_t second) {
  ForgetPlaces();
  CInstrument* old = Instr(first);
  CInstrument* fresh = Instr(second);
  // A replacement that is not in this work area counts as none, so the old instrument then leaves
  // the selection instead of being exchanged.
  if (!InWorkArea(fresh)) fresh = nullptr;
  if (fresh != nullptr) {
    // The marking counts the views that hold framework state 10.
    const DWORD marked = qke_com::MarkViewTree(qk_tool::GetViewFromInstr(fresh), true);
    SetContentsChanged(marked == 0);
  }
  if (qke_com::CInstrBListElem* e = Frame->ElementOf(old)) {
    // Exchanging the pointer inside the element keeps the instrument's place in the selection
    // order, which removing and adding it again could change.
    if (fresh != nullptr && qke_com::HasVisualOwner(fresh)) e->Instrument = fresh;
    else Frame->Remove(old);
  }
  Frame->Refresh(true, false);
}

void CLayoutEditor::OnNotify100(bool shown, std::uintptr_t data) {
  (void)shown;
  if (InWorkArea(Instr(data))) HidePanel(Instr(data));
}

// Hides a panel and takes away a selection that would be hidden with it. If the panel is among the
// owners of the first selected instrument, the whole selection is emptied; otherwise only the
// panel itself is removed from it.
void CLayoutEditor::HidePanel(CInstrument* panel) {
  if (panel == nullptr) return;
  if (view::CView* v = qk_tool::GetViewFromInstr(panel)) {
    v->SetDisable(true);
    v->Hide();
  }
  CInstrument* first = Frame->FirstSelected();
  bool inside = false;
  for (CInstrument* o = first != nullptr ? first->PVOwner : nullptr; o != nullptr; o = o->PVOwner)
    if (o == panel) inside = true;
  if (inside) Frame->Empty();
  else Frame->Remove(panel);
  Frame->Refresh(true, false);
}

bool CLayoutEditor::OnNotify102(std::uintptr_t data) { return InWorkArea(Instr(data)) && RevealInstrument(Instr(data)); }

// Shows each hidden panel on the way from the instrument up to the work area, the instrument
// included if it is a panel. The result tells whether anything had to be shown, so it is false
// when all of them were visible already.
bool CLayoutEditor::RevealInstrument(CInstrument* instrument) {
  bool any = false;
  for (CInstrument* o = instrument; o != nullptr && o != WorkArea; o = o->PVOwner) {
    if (!(o->InstrumentOptions & qk_vinst::ioPanel)) continue;
    view::CView* v = qk_tool::GetViewFromInstr(o);
    if (v != nullptr && (!v->IsVisible() || !o->IsVisible())) {
      v->SetDisable(false);
      v->Show();
      any = true;
    }
  }
  return any;
}

void CLayoutEditor::OnNotify103(std::uintptr_t first, std::uintptr_t second) {
  // An instrument of another place becomes null, and with mfLayout set that empties the selection
  // here.
  MarkInstrument(InWorkArea(Instr(first)) ? Instr(first) : nullptr, DWORD(second));
}

bool CLayoutEditor::OnNotify105(std::uintptr_t first, std::uintptr_t second) {
  return InWorkArea(Instr(first)) && ChangeZOrder(Instr(first), DWORD(second));
}

// The order belongs to the owner, so the owner does the move. An instrument without an owner, or a
// position not listed here, gives false and changes nothing.
bool CLayoutEditor::ChangeZOrder(CInstrument* instrument, DWORD position) {
  if (instrument == nullptr || instrument->PVOwner == nullptr) return false;
  CInstrument* owner = instrument->PVOwner;
  switch (position) {
    case kZOneUp: owner->IMoveUp(instrument); return true;
    case kZBottom: owner->IMoveToBottom(instrument); return true;
    case kZTop: owner->IMoveToTop(instrument); return true;
    case kZOneDown: owner->IMoveDown(instrument); return true;
    default: return false;
  }
}

void CLayoutEditor::OnNotify108(bool restoring, std::uintptr_t first, std::uintptr_t second) {
  constexpr DWORD kLockByIcon = 1u << 0, kLock = 1u << 1;
  CInstrument* i = InWorkArea(Instr(first)) ? Instr(first) : nullptr;
  // Of the two flag bits, the second alone drops the instrument from the selection: the value 2
  // removes it, while 3 keeps it because the icon bit is set too. Restoring never removes it.
  if (i != nullptr && !restoring && (DWORD(second) & kLock) && !(DWORD(second) & kLockByIcon) && Frame->IsSelected(i)) Frame->Remove(i);
  Frame->Refresh(true, false);
}

// Carries out a mark request: mfLayout changes the selection, and mfUncover, which counts only
// together with it, hides panels lying over the instrument. The focus and the command update come
// last and work without mfLayout too, so the commands reflect the new selection.
void CLayoutEditor::MarkInstrument(CInstrument* instrument, DWORD flags) {
  if (flags & mfLayout) {
    if (Environment != nullptr && Environment->IsInPlaceEditing()) {
      // While editing in place only the edited instrument stays selected.
      CInstrument* edited = nullptr;
      const bool known = Environment->InPlaceEdit != nullptr && Environment->InPlaceEdit->GetActiveInstrument(edited);
      Frame->Empty();
      if (known && edited == instrument && instrument != nullptr) Frame->Append(instrument);
    } else if (instrument == nullptr || qk_tool::GetViewFromInstr(instrument) == nullptr ||
               WorkArea == nullptr || (flags & mfClear)) {
      Frame->Empty();
    } else if (Frame->OnlySelected() != instrument) {
      // Reveal comes before the selecting, so that the frame is not put around an instrument
      // inside a hidden panel.
      if (Environment != nullptr) Environment->Notify(kNotifyReveal, reinterpret_cast<std::uintptr_t>(instrument));
      if (instrument->PVOwner != nullptr) {
        if (flags & mfAdd) {
          if (!Frame->IsSelected(instrument)) Frame->AddOrdered(instrument, true);
        } else {
          Frame->Empty();
          Frame->Append(instrument);
        }
      }
    }
    Frame->Refresh(true, false);
    if ((flags & mfUncover) && instrument != nullptr && Environment != nullptr) {
      TRect r;
      if (RectInWorkArea(WorkArea, instrument, r)) {
        // An instrument can be covered at each level, by siblings of its own or by siblings of a
        // panel that holds it, so the walk climbs owner by owner until it reaches the work area.
        for (CInstrument* child = instrument; child->PVOwner != nullptr && child != WorkArea; child = child->PVOwner) {
          CInstrument* owner = child->PVOwner;
          DWORD cursor = 0;
          CInstrument* sibling = nullptr;
          // The enumeration stops at the child itself, so only the siblings listed ahead of it are
          // tested as covering it.
          while (owner->IEnumerate(cursor, sibling) && sibling != child) {
            TRect s;
            // A panel hidden already covers nothing: hiding it again would
            // change nothing but the marks.
            const view::CView* shown = qk_tool::GetViewFromInstr(sibling);
            if ((sibling->InstrumentOptions & qk_vinst::ioPanel) && shown != nullptr && shown->IsVisible() &&
                RectInWorkArea(WorkArea, sibling, s) &&
                sibling->ITestRectangle(view::TRect{r.x - s.x + sibling->Rect.x, r.y - s.y + sibling->Rect.y, r.w, r.h}, true))
              Environment->Notify(kNotifyHide, reinterpret_cast<std::uintptr_t>(sibling));
          }
        }
      }
    }
  }
  if (flags & mfFocusLayout) Select();
  if (flags & mfLayoutCommands) UpdateEditCommands();
}

// Tells the other panes about a selection made here. The settings choose which tree marks go out,
// and with none chosen no notification is sent for them. The in-place mark is a separate one, sent
// only when fromOutside is set.
void CLayoutEditor::PassSelection(CInstrument* instrument, bool fromOutside) {
  if (Environment == nullptr || Settings == nullptr || instrument == nullptr) return;
  // The trees' marks from "visual pane selection", through the hub (the
  // layout editor itself ignores marks without mfLayout).
  DWORD flags = 0;
  if (Settings->PaneSelection & (1u << vpMarkVisibility)) flags |= mfVisibilityTree;
  if (Settings->PaneSelection & (1u << vpMarkTiming)) flags |= mfTimingTree;
  if (Settings->PaneSelection & (1u << vpExpand)) flags |= mfExpand;
  if (flags != 0) {
    qke_com::TNotifyPair mark{reinterpret_cast<std::uintptr_t>(instrument), flags};
    Environment->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&mark));
  }
  if (fromOutside) {
    qke_com::TNotifyPair mark{reinterpret_cast<std::uintptr_t>(instrument), mfInPlace};
    Environment->Notify(qke_com::ncSelect, reinterpret_cast<std::uintptr_t>(&mark));
  }
}

}  // namespace qke_lay
