// The layout editor's commands: cut, copy, paste, delete and duplicate
// through the environment's instrument services; registering instruments
// into the panel under them or into the work area; the stacking order;
// hiding panels; switching an instrument between its panel and a window of
// its own; selecting the owner, deselecting, locking and unlocking; help on
// the class; the page of a panel's DataView from the status line's count
// boxes; the panel the window prints; Undo and Redo of the places the
// selection frame and the align command gave. Also the editor operations of
// notifications 104 (ToggleWindow), 106 (InstrumentReregistered) and 107
// (RegisterToPanel).
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "qk_comp/compiler.h"
#include "qk_keyw/keywords.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/instrument_window.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/elements.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/instrument_services.h"
#include "qke_com/small_services.h"
#include "qke_com/status_line.h"
#include "qke_dlg/align_dialog.h"
#include "qke_dlg/delete_instrument.h"
#include "qke_lay/layout_editor.h"
#include "qke_zoom/selection_frame.h"
#include "rtbase/str.h"
#include "views/vdata.h"

namespace qke_lay {

using qk_vinst::CInstrument;
using namespace qke_com;
using view::TRect;

namespace {

CInstrument* AsInstrument(std::uintptr_t v) { return reinterpret_cast<CInstrument*>(v); }
std::uintptr_t Word(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool IsPanelClass(const CInstrument* i) { return (i->InstrumentOptions & qk_vinst::ioPanel) != 0; }

// The stacking position of each stacking command.
DWORD StackingCode(DWORD command) {
  switch (command) {
    case cmToTop: return kZTop;
    case cmToBottom: return kZBottom;
    case cmOneDown: return kZOneDown;
    default: return kZOneUp;
  }
}

// Shows the busy cursor while it lives.
class CBusyCursor {
 public:
  CBusyCursor() : kept_(vgr::GetStockMouse()) { vgr::SetStockMouse(vgr::smBusy); }
  ~CBusyCursor() { vgr::SetStockMouse(kept_); }

 private:
  std::uint32_t kept_;
};

}  // namespace

bool CLayoutEditor::Command(vcore::TEvent* event) {
  if (Environment == nullptr || WorkArea == nullptr) return false;
  const DWORD command = event->Code;
  switch (command) {
    case kCmProperties:
    case qke_com::cmPropertiesArrange: {
      // The properties of the selection (Alt+Enter, "Vlastnosti..."): the
      // one selected instrument, the selection, or with nothing selected
      // the work area's. No mouse event goes on: a command has none.
      StopEvent(event);
      const DWORD count = Frame->Count();
      ActivateInstrument(kCmProperties, count == 1 ? Frame->OnlySelected() : nullptr,
                         count == 0 ? akEmpty : count == 1 ? akSingle : akSeveral, count == 0 ? awEmpty : awObject,
                         nullptr, false, nullptr);
      return true;
    }
    case cmCut: StopEvent(event); Cut(); return true;
    case cmCopy: StopEvent(event); Copy(); return true;
    case cmPaste: StopEvent(event); Paste(); return true;
    case cmDelete: StopEvent(event); Delete(); return true;
    case cmDuplicate: StopEvent(event); Duplicate(); return true;
    case cmUndoLayout:
    case cmRedoLayout:
      StopEvent(event);
      UndoPlaces(command == cmRedoLayout);
      return true;
    case cmAlignApply: StopEvent(event); Align(); return true;
    case cmRegisterToPanel:
    case cmRegisterToBackground:
      StopEvent(event);
      Register(command == cmRegisterToBackground);
      return true;
    case cmToTop:
    case cmToBottom:
    case cmOneDown:
    case cmOneUp:
      StopEvent(event);
      if (CInstrument* only = Frame->OnlySelected()) {
        TNotifyPair move{Word(only), StackingCode(command)};
        Environment->Notify(ncQueryPair, Word(&move));
      }
      return true;
    case cmTogglePanel: StopEvent(event); HideSelectedPanels(); return true;
    case cmToggleWindow: StopEvent(event); SwitchWindows(); return true;
    case cmSelectOwner: StopEvent(event); SelectOwner(); return true;
    case cmDeselect: StopEvent(event); Deselect(); return true;
    case cmLock: StopEvent(event); LockSelection(); return true;
    case cmUnlock:
    case cmUnlockOwner:
    case cmUnlockBoth: {
      CInstrument* given = CommandInstrument(event);
      StopEvent(event);
      if (given != nullptr) UnlockInstrument(command, given);
      return true;
    }
    case qke_com::cmDataViewX:
    case qke_com::cmDataViewY:
      StopEvent(event);
      SetDataViewPage();
      return true;
    case cmHelpInstruments:
      // Without a selection the window's own help on the instruments.
      if (!HelpOnClass()) return false;
      StopEvent(event);
      return true;
    case qke_com::cmHelpContents:
      // F1 on a selected instrument: its class page; the menu's item and
      // F1 without a selection: the contents, the window's own.
      if (event->Info != qke_com::kHelpByKey || !HelpOnClass()) return false;
      StopEvent(event);
      return true;
    default:
      return false;
  }
}

CInstrument* CLayoutEditor::CommandInstrument(const vcore::TEvent* event) {
  // The instrument comes with the command: in its data, or (a command the
  // object menu posted) as the low 32 bits of its pointer in the
  // parameter, matched against the work area's instruments only, so a
  // foreign or stale value is never followed.
  if (event->Data != nullptr) return InWorkArea(static_cast<CInstrument*>(event->Data)) ? static_cast<CInstrument*>(event->Data) : nullptr;
  if (event->Info == 0 || WorkArea == nullptr) return nullptr;
  std::vector<CInstrument*> open{WorkArea};
  while (!open.empty()) {
    CInstrument* node = open.back();
    open.pop_back();
    if (node != WorkArea && DWORD(Word(node)) == event->Info) return node;
    DWORD cursor = 0;
    CInstrument* child = nullptr;
    while (node->IEnumerate(cursor, child)) open.push_back(child);
  }
  return nullptr;
}

std::vector<CInstrument*> CLayoutEditor::CollectSelection(bool endInPlace) {
  // While an instrument is edited in place the in-place view's selection
  // counts, else the frame's; both in selection order.
  std::vector<CInstrument*> out;
  if (Environment != nullptr && Environment->IsInPlaceEditing() && Environment->InPlaceEditPane != nullptr) {
    vlist::CBList list;
    Environment->InPlaceEditPane->FillSelection(true, nullptr, &list);
    for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next)
      if (CInstrument* i = static_cast<CInstrBListElem*>(e)->Instrument; InWorkArea(i) && i != WorkArea) out.push_back(i);
    list.DisposeList();
    if (endInPlace) Environment->EndInPlaceEdit(false);
    return out;
  }
  for (vlist::CBListElem* e = Frame->Selection.first; e != nullptr; e = e->next)
    out.push_back(static_cast<CInstrBListElem*>(e)->Instrument);
  return out;
}

CInstrument* CLayoutEditor::CurrentPanel(bool endInPlace) {
  const std::vector<CInstrument*> selection = CollectSelection(endInPlace);
  if (selection.empty()) return WorkArea;
  CInstrument* first = selection.front();
  if (selection.size() == 1 && IsPanelClass(first)) return first;
  for (CInstrument* owner = first->PVOwner; owner != nullptr; owner = owner->PVOwner)
    if (IsPanelClass(owner) && InWorkArea(owner)) return owner;
  return WorkArea;
}

void CLayoutEditor::SetDataViewPage() {
  CInstrument* only = Frame->OnlySelected();
  vdata::CDataView* page = qke_com::SingleDataViewOf(only);
  qke_com::CEditorStatusView* line = Environment->StatusLine;
  if (page == nullptr || line == nullptr || line->XBox == nullptr || line->YBox == nullptr) return;
  page->NewLogPos(vdata::TLogCoord{line->XBox->GetValue(), line->YBox->GetValue()});
  only->InvalidateView();
}

bool CLayoutEditor::EditAllowed(DWORD stateBit) {
  // The edit-command state of the selection as it is now; while editing in
  // place the frame is empty and the state the in-place view's last
  // request set stands.
  if (!Environment->IsInPlaceEditing()) UpdateEditCommands();
  return (Environment->State & stateBit) != 0;
}

void CLayoutEditor::Reselect(const std::vector<CInstrument*>& instruments, bool recompute) {
  Frame->Empty();
  for (CInstrument* i : instruments)
    if (InWorkArea(i) && i != WorkArea && !Frame->IsSelected(i)) Frame->Append(i);
  Frame->Refresh(recompute, false);
}

void CLayoutEditor::ClearThroughEnvironment() {
  TNotifyPair clear{0, mfLayout | mfClear};
  Environment->Notify(ncSelect, Word(&clear));
}

// --- Undo and redo of places ------------------------------------------------------------

void CLayoutEditor::RecordPlaces(TPlaceStep step) {
  if (step.empty()) return;
  Places.Record(std::move(step));
  UpdatePlaceCommands();
}

void CLayoutEditor::ForgetPlaces() {
  if (!Places.CanUndo() && !Places.CanRedo()) return;
  Places.Clear();
  UpdatePlaceCommands();
}

void CLayoutEditor::UndoPlaces(bool redo) {
  if (Environment != nullptr && Environment->IsInPlaceEditing()) Environment->EndInPlaceEdit(false);
  const TPlaceStep* step = redo ? Places.TakeRedo() : Places.TakeUndo();
  if (step == nullptr) return;
  std::vector<CInstrument*> placed;
  for (const TPlace& p : *step)
    if (InWorkArea(p.Instrument) && qke_zoom::PlaceInstrument(p.Instrument, redo ? p.After : p.Before))
      placed.push_back(p.Instrument);
  Mark->Erase(false);
  Reselect(placed, true);
  for (CInstrument* i : placed) InstrumentModified(i);
  if (!placed.empty()) Environment->SetSaved(edStructures, false);
  UpdatePlaceCommands();
  UpdateEditCommands();
}

void CLayoutEditor::UpdatePlaceCommands() {
  if (Environment == nullptr) return;
  if (Places.CanUndo()) Environment->Enable(edVisual, 0, cmUndoLayout);
  else Environment->Disable(edVisual, 0, cmUndoLayout);
  if (Places.CanRedo()) Environment->Enable(edVisual, 0, cmRedoLayout);
  else Environment->Disable(edVisual, 0, cmRedoLayout);
}

// --- The clipboard, deleting and duplicating ------------------------------------------------

void CLayoutEditor::Cut() {
  CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !EditAllowed(stInstrumentSelected)) return;
  const std::vector<CInstrument*> list = CollectSelection();
  CBusyCursor busy;
  Frame->Empty();
  Frame->Refresh(true, false);
  bool first = true;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // An instrument inside a panel cut before it went with the panel.
    if (!InWorkArea(*it)) continue;
    services->CollectForCut(*it, first);
    first = false;
    services->RemoveInstrument(*it, true);
  }
  services->CopyToClipboard(false, false);
  UpdateEditCommands();
}

void CLayoutEditor::Copy() {
  CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !EditAllowed(stInstrumentSelected)) return;
  const std::vector<CInstrument*> list = CollectSelection();
  bool first = true;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    services->CollectForCut(*it, first);
    first = false;
  }
  services->CopyToClipboard(false, false);
  UpdateEditCommands();
}

void CLayoutEditor::Paste() {
  CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !EditAllowed(stPastePossible)) return;
  CInstrument* target = nullptr;
  if (Frame->Count() == 0) target = WorkArea;
  else if (CInstrument* only = Frame->OnlySelected(); only != nullptr && IsPanelClass(only)) target = only;
  if (target == nullptr) return;
  ClearThroughEnvironment();
  services->PasteFromClipboard(false, true, nullptr, -1, target, false, true);
  UpdateEditCommands();
}

void CLayoutEditor::Delete() {
  CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !EditAllowed(stInstrumentSelected)) return;
  const std::vector<CInstrument*> list = CollectSelection();
  const bool several = list.size() > 1;
  Frame->Empty();
  std::vector<CInstrument*> kept;
  bool all = false, deleted = false;
  std::size_t k = 0;
  for (; k < list.size(); ++k) {
    CInstrument* i = list[k];
    // One inside a panel deleted before it went with the panel.
    if (!InWorkArea(i)) continue;
    Frame->Empty();
    Frame->Append(i);
    Frame->FrameState &= ~qke_zoom::fsHidden;
    Frame->Refresh(true, false);
    const DWORD answer =
        all ? DWORD(qke_dlg::daYes)
            : qke_dlg::AskDeleteInstrument(nullptr, kInstrumentNameHigh, i->Name.Text, several, several);
    if (answer == qke_dlg::daCancel) break;
    if (answer == qke_dlg::daNext) {
      kept.push_back(i);
      continue;
    }
    if (answer == qke_dlg::daYesForAll) all = true;
    const DWORD result = services->RemoveInstrument(i, all);
    if (result == riCancelled) break;
    if (result == riDone) deleted = true;
    else kept.push_back(i);
  }
  // The ones not asked about after a cancel stay selected too.
  for (; k < list.size(); ++k) kept.push_back(list[k]);
  if (Environment->IsInPlaceEditing()) kept.clear();
  Reselect(kept, deleted);
  UpdateEditCommands();
}

void CLayoutEditor::Duplicate() {
  CInstrumentServices* services = Environment->InstrumentServices;
  if (services == nullptr || !EditAllowed(stInstrumentSelected)) return;
  const std::vector<CInstrument*> list = CollectSelection();
  if (list.empty()) return;
  CInstrument* owner = list.back()->PVOwner != nullptr ? list.back()->PVOwner : WorkArea;
  const INT dx = Settings != nullptr ? Settings->DuplicateX : 0, dy = Settings != nullptr ? Settings->DuplicateY : 0;
  const bool offset = !(owner->InstrumentOptions & kNoDuplicateOffset) && (dx != 0 || dy != 0);
  // The copies are written from the source positions moved by the offset;
  // the originals get theirs back.
  std::vector<CInstrument*> reversed(list.rbegin(), list.rend());
  if (offset)
    for (CInstrument* i : reversed) {
      i->Position.x += dx;
      i->Position.y += dy;
    }
  ClearThroughEnvironment();
  services->DuplicateInstruments(reversed.data(), DWORD(reversed.size()));
  if (offset)
    for (CInstrument* i : reversed) {
      i->Position.x -= dx;
      i->Position.y -= dy;
    }
  UpdateEditCommands();
}

// --- Registering into another owner ----------------------------------------------------------

void CLayoutEditor::Register(bool intoBackground) {
  const std::vector<CInstrument*> list = CollectSelection(true);
  if (list.empty()) return;
  bool clear = false;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    CInstrument* i = *it;
    CInstrument* owner = i->PVOwner;
    CInstrument* target = WorkArea;
    if (!intoBackground) {
      // The panel under the instrument's top-left corner, its own view
      // hidden from the search.
      TRect r;
      if (!RectInWorkArea(WorkArea, i, r)) continue;
      target = PanelAt(r.x, r.y, qk_tool::GetViewFromInstr(i));
    }
    if (target == nullptr || target == owner) continue;
    char message[kRefusalHigh + 1] = {};
    if (target->IAbleToRegister(i, kRefusalHigh, message)) {
      TNotifyPair move{Word(i), Word(target)};
      Environment->Notify(kNotifyRegisterToPanel, Word(&move));
    } else {
      Refuse(message, nullptr, nullptr);
    }
    if ((owner != nullptr && (owner->InstrumentOptions & kClearAfterRegistering)) ||
        (target->InstrumentOptions & kClearAfterRegistering))
      clear = true;
  }
  if (clear) {
    Frame->Empty();
    Frame->Refresh(true, false);
  } else {
    Reselect(list, true);
  }
  UpdateEditCommands();
}

void CLayoutEditor::OnNotify107(std::uintptr_t first, std::uintptr_t second) {
  ForgetPlaces();
  if (InWorkArea(AsInstrument(first)) && InWorkArea(AsInstrument(second)) && AsInstrument(first) != WorkArea)
    RegisterToPanel(AsInstrument(first), AsInstrument(second));
}

void CLayoutEditor::RegisterToPanel(CInstrument* instrument, CInstrument* panel) {
  CInstrument* old = instrument->PVOwner;
  if (old != nullptr) old->IForget(instrument);
  InstrumentReregistered(instrument, old, panel);
  panel->IRegisterFirst(instrument);
  // The source names the new owner.
  const char* name = panel == WorkArea ? qk_keyw::kwBACKGROUND : panel->Name.Text;
  rtbase::StrAssign(sizeof instrument->OwnerName - 1, instrument->OwnerName, DWORD(std::strlen(name)), name);
  instrument->InstrumentRegistered();
  if (view::CView* v = qk_tool::GetViewFromInstr(instrument)) v->Show();
  // The trees may have told the inspector before the owner was taken.
  OwnerChanged(instrument);
}

bool CLayoutEditor::OnNotify106(std::uintptr_t first, std::uintptr_t second, std::uintptr_t third) {
  ForgetPlaces();
  if (!InWorkArea(AsInstrument(first))) return false;
  CInstrument* oldOwner = InWorkArea(AsInstrument(second)) ? AsInstrument(second) : nullptr;
  CInstrument* newOwner = InWorkArea(AsInstrument(third)) ? AsInstrument(third) : nullptr;
  return InstrumentReregistered(AsInstrument(first), oldOwner, newOwner);
}

bool CLayoutEditor::InstrumentReregistered(CInstrument* instrument, CInstrument* oldOwner, CInstrument* newOwner) {
  if (newOwner == nullptr || newOwner == oldOwner) return false;
  view::CView* v = qk_tool::GetViewFromInstr(instrument);
  if (v == nullptr) return false;
  TRect r = v->Rect;
  qk_tool::IConvertPositionFromVOwnerToVOwner(oldOwner, newOwner, r.x, r.y);
  if (!newOwner->ITestRectangle(r, true)) r = TRect{kReregisteredFallback, kReregisteredFallback, r.w, r.h};
  if (qke_zoom::SameRect(r, v->Rect)) return false;
  const bool shown = v->IsVisible() && v->Owner != nullptr;
  if (shown) v->Hide();
  v->NewRect(r);
  if (shown) v->Show();
  instrument->Position.x = instrument->GetPositionOriginX() + r.x - newOwner->GetChildOriginX();
  instrument->Position.y = instrument->GetPositionOriginY() + r.y - newOwner->GetChildOriginY();
  InstrumentModified(instrument);
  return true;
}

// --- Panels and windows --------------------------------------------------------------------

void CLayoutEditor::HideSelectedPanels() {
  const bool inPlace = Environment->IsInPlaceEditing();
  const std::vector<CInstrument*> list = CollectSelection(true);
  std::vector<CInstrument*> rest = list;
  bool hidden = false;
  for (CInstrument* i : list) {
    CInstrument* panel = IsPanelClass(i) ? i : i->PVOwner;
    if (panel == nullptr || panel == WorkArea) continue;
    Environment->Notify(ncElementChanged, Word(panel));
    rest.erase(std::remove(rest.begin(), rest.end(), i), rest.end());
    hidden = true;
  }
  if (inPlace || !hidden) return;
  if (rest.empty()) {
    Frame->Empty();
    Frame->Refresh(true, false);
  } else {
    Reselect(rest, true);
  }
  UpdateEditCommands();
}

void CLayoutEditor::SwitchWindows() {
  const std::vector<CInstrument*> list = CollectSelection();
  for (CInstrument* i : list)
    if (qk_tool::CheckMinWindowSize(true, i)) Environment->Notify(kNotifyToggleWindow, Word(i));
  Reselect(list, false);
}

void CLayoutEditor::OnNotify104(std::uintptr_t data) {
  if (InWorkArea(AsInstrument(data)) && AsInstrument(data) != WorkArea) ToggleWindow(AsInstrument(data));
}

void CLayoutEditor::ToggleWindow(CInstrument* i) {
  ForgetPlaces();
  CInstrument* owner = i->PVOwner;
  if (owner != nullptr && !(owner->InstrumentOptions & qk_vinst::ioAcceptsPanels)) return;
  qk_comp::CCompiler* compiler = Environment != nullptr ? Environment->Compiler : nullptr;
  if (compiler == nullptr) return;
  CInstrument* next = nullptr;
  INT index = -1;
  FindPositionInOwner(i, next, index);
  // Out of its place, keeping its timer entry and its owner's name.
  qk_vinst::CTimerInfo timer;
  timer.CopyFrom(i->TimerInfo);
  char ownerName[sizeof i->OwnerName];
  std::memcpy(ownerName, i->OwnerName, sizeof ownerName);
  qk_vinst::TErrorRecord error;
  CInstrument* updated = nullptr;
  compiler->UpdateInstrument(error, kUpdateRemove, i, nullptr, updated, kPlaceAtEnd);
  i->TimerInfo.Clear(compiler);
  i->TimerInfo.CopyFrom(timer);
  timer.Clear(compiler);
  std::memcpy(i->OwnerName, ownerName, sizeof ownerName);

  TRect windowRect;
  if (i->StateFlags & qk_vinst::sfInWindow) {
    // Back into the panel where the window's client area lay, at the
    // window's size: the window took the instrument's size as its own, its
    // frame and title bar inside it, as a window of the source does.
    auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(i->Owner);
    std::int32_t cx = 0, cy = 0;
    TRect place = i->Rect;
    bool wasHidden = false;
    if (window != nullptr) {
      window->GetClientOffset(cx, cy);
      place = TRect{window->Rect.x + cx, window->Rect.y + cy, window->Rect.w, window->Rect.h};
      // A hidden panel's window is disabled, as the instrument was when it
      // went into it (the removal has hidden the window).
      wasHidden = window->IsDisabled();
      window->Forget(i);
      window->Interior = nullptr;
      window->PInstrument = nullptr;
    }
    i->Resize = 0;
    i->StateFlags &= ~(qk_vinst::sfInWindow | qk_vinst::sfToolWindow);
    i->NewRect(place);
    if (wasHidden) i->SetDisable(true);
    if (window != nullptr) {
      if (window->Owner != nullptr) window->Owner->Forget(window);
      window->Done();
      delete window;
    }
  } else {
    if (qk_tool::CheckMinWindowSize(false, i)) {
      i->StateFlags |= qk_vinst::sfInWindow;
    } else {
      qk_tool::TSize minimum;
      qk_tool::GetMinClientSize(true, minimum);
      i->NewRect(TRect{i->Rect.x, i->Rect.y, std::max(i->Rect.w, minimum.Width), std::max(i->Rect.h, minimum.Height)});
      i->StateFlags |= qk_vinst::sfInWindow | qk_vinst::sfToolWindow;
    }
    const TRect place = i->Rect;
    auto* window = new qk_vinst::CInstrumentWindow;
    window->Init(i);
    // Taken out of its place the instrument was hidden; from now on its
    // window is shown and hidden for it, and it shows inside.
    if (!i->IsVisible()) i->Show();
    std::int32_t cx = 0, cy = 0;
    window->GetClientOffset(cx, cy);
    windowRect = TRect{place.x - cx, place.y - cy, window->Rect.w, window->Rect.h};
    window->NewRect(windowRect);
    SetContentsChanged(qke_com::MarkViewTree(window, true) == 0);
    if (i->IsDisabled()) {
      i->SetDisable(false);
      window->SetDisable(true);
    }
  }
  compiler->UpdateInstrument(error, kUpdateInsert, i, nullptr, updated, kPlaceAtEnd);
  // The compiler places the view it registers by the instrument's own
  // rectangle, which for a window instrument is its client's: the window
  // keeps the place worked out above.
  if (view::CView* v = qk_tool::GetViewFromInstr(i); v != nullptr && v != i && !vcore::IsEmpty(windowRect))
    v->NewRect(windowRect);
  // Back before the sibling it stood before.
  if (next != nullptr && i->PVOwner != nullptr && next->PVOwner == i->PVOwner) {
    CInstrument* o = i->PVOwner;
    o->IForget(i);
    o->IRegisterBefore(i, next);
  }
  if (Frame->IsSelected(i)) Frame->Refresh(false, false);
}

// --- Selection, locks and help -----------------------------------------------------------------

void CLayoutEditor::SelectOwner() {
  const std::vector<CInstrument*> list = CollectSelection(true);
  CInstrument* first = list.empty() ? nullptr : list.front();
  CInstrument* owner = first != nullptr ? first->PVOwner : nullptr;
  if (owner == nullptr || owner == WorkArea) return;
  MarkInstrument(owner, mfLayout);
  UpdateEditCommands();
}

void CLayoutEditor::Deselect() {
  if (Environment->IsInPlaceEditing()) {
    TNotifyPair clear{0, mfInPlace | mfClear};
    Environment->Notify(ncSelect, Word(&clear));
    return;
  }
  Frame->Empty();
  Frame->Refresh(true, false);
  UpdateEditCommands();
}

void CLayoutEditor::LockSelection() {
  for (CInstrument* i : CollectSelection()) {
    TNotifyPair lock{Word(i), kLockCommandFlags};
    Environment->Notify(kNotifyLock, Word(&lock));
  }
  if (Environment->IsInPlaceEditing()) {
    TNotifyPair clear{0, mfInPlace | mfClear};
    Environment->Notify(ncSelect, Word(&clear));
  } else {
    Frame->Empty();
    Frame->Refresh(true, false);
  }
  UpdateEditCommands();
}

void CLayoutEditor::UnlockInstrument(DWORD command, CInstrument* instrument) {
  auto unlock = [this](CInstrument* i) {
    if (i == nullptr || i == WorkArea) return;
    TNotifyPair lock{Word(i), kUnlockCommandFlags};
    Environment->Notify(kNotifyLock, Word(&lock));
  };
  if (command != cmUnlockOwner) unlock(instrument);
  if (command != cmUnlock) unlock(instrument->PVOwner);
}

bool CLayoutEditor::HelpOnClass() {
  const std::vector<CInstrument*> list = CollectSelection();
  if (list.empty()) return false;
  CInstrument* first = list.front();
  Environment->DoReferenceHelp(true, DWORD(first->ClassHandle), 0, 0, "", false);
  return true;
}

}  // namespace qke_lay
