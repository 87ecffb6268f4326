// In-place editing: the manager of the instruments' helpers, its pane of
// the editors' notifications, and the window's side of it (the helpers'
// requests, the question whether an editor is active, and the input that
// ends one).
#include "qke_com/inplace_edit.h"

#include <cstdint>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "rtbase/storage.h"
#include "rtbase/trace.h"
#include "utilkit/storage_new.h"
#include "views/vscreen.h"
#include "views/vview.h"

namespace qke_com {

namespace {

using qk_vinst::CInPlaceEditHelper;
using qk_vinst::CInstrument;

// Keeps the instruments' helpers in the manager's list and tracks one active editor among them.
// Activate finds an instrument's helper, puts its view into the container and registers the input
// hook; hooked input then reaches InPlaceEditInput, which forwards it to the view or ends the
// editor through Deactivate. The pane turns notices about instruments into registrations and
// Broadcast calls, so the helpers follow the changes. The shared Busy counter guards re-entry:
// while it is above zero, Deactivate posts a command instead of tearing the editor down under a
// running call.
CInstrument* Instr(std::uintptr_t v) { return reinterpret_cast<CInstrument*>(v); }

// Counts one operation in progress while it lives.
struct TBusy {
  // Holds a reference to the counter, so the count drops again on every way out of the scope,
  // early returns included.
  explicit TBusy(DWORD& counter) : Counter(counter) { ++Counter; }
  ~TBusy() { --Counter; }
  DWORD& Counter;
};

// The number of instruments a helper enumerates as selected (up to two).
DWORD SelectedCount(CInPlaceEditHelper* helper, CInstrument** first = nullptr) {
  // Stops at two because the callers only tell none, one and several apart. When nothing is
  // selected, the caller's first pointer is left untouched.
  DWORD cursor = 0, n = 0;
  CInstrument* i = nullptr;
  while (n < 2 && helper->EnumerateSelectedInstruments(cursor, i)) {
    if (n == 0 && first != nullptr) *first = i;
    ++n;
  }
  return n;
}

}  // namespace

// --- The manager ------------------------------------------------------------------------------

CInPlaceEditManager::~CInPlaceEditManager() {
  // Helpers are ended while the manager's fields are still valid. The hook is a member, so it must
  // be forgotten before its storage goes, even if no editor was active.
  ReleaseAll();
  view::ForgetEventHook(&hook_);
}

// The window's result is dropped here; consumed input is marked by StopEvent on the event itself.
void CInPlaceInputHook::ReceiveEvent(vcore::TEvent* event) {
  if (MainWindow != nullptr) MainWindow->InPlaceEditInput(event);
}

bool CInPlaceEditManager::RegisterHelper(CInstrument* instrument) {
  // Asked with null, purely as a yes or no question, so that no helper is created for an
  // instrument that has no in-place editing.
  if (instrument == nullptr || !instrument->GetInPlaceEditInfo(nullptr)) return false;
  void* made = nullptr;
  if (!instrument->CreateInPlaceEditHelper(made) || made == nullptr) return false;
  auto* helper = static_cast<CInPlaceEditHelper*>(made);
  if (!AddHelper(instrument, helper)) {
    helper->Done();
    delete helper;
  }
  return false;
}

bool CInPlaceEditManager::AddHelper(CInstrument* instrument, CInPlaceEditHelper* helper) {
  for (vlist::CListElem* e = Helpers.first; e != nullptr; e = e->next)
    if (static_cast<CInPlaceEditRecord*>(e)->Helper == helper) {
      // A helper is held by one record only: a programming error, traced
      // as the development-time assertion, and the helper is refused.
      rtbase::TraceStr(DWORD(std::strlen(kHelperHeldTwice)), kHelperHeldTwice);
      return false;
    }
  auto* record = utilkit::StorageNew<CInPlaceEditRecord>();
  // From here the record holds the helper, and EndRecord is what ends both. The instrument is only
  // referred to.
  record->Instrument = instrument;
  record->Helper = helper;
  Helpers.Append(record);
  helper->BindIDE(MainWindow);
  return true;
}

void CInPlaceEditManager::EndRecord(CInPlaceEditRecord* record) {
  // Expects a record already taken out of the list. The helper is copied out first because the
  // record is freed before the helper is unbound, ended and deleted.
  CInPlaceEditHelper* helper = record->Helper;
  rtbase::StorageFree(record);
  if (helper == nullptr) return;
  helper->BindIDE(nullptr);
  helper->Done();
  delete helper;
}

void CInPlaceEditManager::RemoveHelper(CInPlaceEditHelper* helper) {
  vlist::CListElem* e = nullptr;
  for (bool more = Helpers.GetFirst(e); more; more = Helpers.GetNext(e)) {
    auto* record = static_cast<CInPlaceEditRecord*>(e);
    if (record->Helper != helper) continue;
    // Unlinked before the editor ends, so a Broadcast set off by that ending no longer reaches
    // this helper.
    Helpers.Remove();
    if (ActiveHelper == helper) {
      // Ended now, whatever is in progress: the helper goes.
      const DWORD busy = Busy;
      // With Busy at zero Deactivate acts at once instead of posting a command that would arrive
      // after the helper is deleted. The old value is put back because the scopes that raised it
      // will still lower it: a count of 2 becomes 0, then 2 again.
      Busy = 0;
      Deactivate(true);
      Busy = busy;
    }
    EndRecord(record);
    return;
  }
}

bool CInPlaceEditManager::FindHelper(CInstrument* instrument, CInPlaceEditHelper*& helper) const {
  helper = nullptr;
  for (vlist::CListElem* e = Helpers.first; e != nullptr; e = e->next)
    if (static_cast<CInPlaceEditRecord*>(e)->Instrument == instrument) {
      helper = static_cast<CInPlaceEditRecord*>(e)->Helper;
      return true;
    }
  return false;
}

void CInPlaceEditManager::RefreshEditorRect() {
  if (EditingView == nullptr || Container == nullptr) return;
  // The view's origin absolute (through the container, which holds it),
  // then relative to the main window.
  INT x = EditingView->Rect.x, y = EditingView->Rect.y;
  // The view's rectangle is relative to its owner, so the owner does the conversion; the container
  // stands in when there is none. The result must be in main window coordinates, since
  // InPlaceEditInput tests the pointer against it in those.
  if (view::CNodeView* owner = EditingView->Owner) owner->ConvertToAbs(x, y);
  else Container->ConvertToAbs(x, y);
  if (MainWindow != nullptr) MainWindow->ConvertToRel(x, y);
  EditorRect.Init(x, y, EditingView->Rect.w, EditingView->Rect.h);
}

bool CInPlaceEditManager::Activate(CEditorPane* container, CInstrument* instrument, vcore::TEvent* event) {
  // (1) Already edited.
  if (instrument != nullptr && instrument == ActiveInstrument) return true;
  // (2) The other editor ends without accepting.
  if (ActiveHelper != nullptr) Deactivate(false);
  CInPlaceEditHelper* helper = nullptr;
  if (container == nullptr || !FindHelper(instrument, helper) || helper == nullptr) return false;
  // (3) The instrument's origin in the container's coordinates.
  INT x = 0, y = 0;
  // The instrument's position goes through absolute coordinates first; UpdateActiveRect repeats
  // the same two conversions when the instrument moves.
  qk_tool::IConvertToAbs(instrument, false, x, y);
  container->ConvertPosition(x, y);
  // (4) The helper's editing view.
  view::CView* view = nullptr;
  if (!helper->Activate(qk_vinst::TPoint{x, y}, view) || view == nullptr) return false;
  // (5) Placed over the instrument and given the triggering event.
  TBusy busy(Busy);
  // The fields are set before the view is shown and selected, so that calls made back during those
  // steps already see this editor as the active one. Busy is raised by now, so a request to end it
  // is posted until Activate has finished.
  ActiveInstrument = instrument;
  ActiveHelper = helper;
  EditingView = view;
  Container = container;
  container->AddEditingView(view);
  view->Show();
  view->Select();
  // Needs the view in its container, because the conversion goes through the view's owner.
  RefreshEditorRect();
  hook_.MainWindow = MainWindow;
  view::RegisterEventHook(&hook_, kInPlaceHookedInput);
  if (event != nullptr && event->Kind != 0) {
    // Works on a copy, so the caller's event keeps its own coordinates. The position is taken from
    // the container's coordinates to absolute ones and then to the view's; x travels in Code and y
    // in Y.
    vcore::TEvent e = *event;
    if (e.Kind & kPositionEvents) {
      INT ex = e.X(), ey = e.Y;
      container->ConvertToAbs(ex, ey);
      view->ConvertToRel(ex, ey);
      e.Code = std::uint32_t(ex);
      e.Y = ey;
    }
    e.Target = view;
    view->ReceiveEvent(&e);
  }
  return true;
}

void CInPlaceEditManager::Deactivate(bool accept) {
  // (1) Later, when nothing is in progress.
  if (Busy > 0) {
    // The choice travels with the command as 1 for accept and 0 for cancel. The editor stays
    // active until that command is handled.
    if (MainWindow != nullptr) MainWindow->PostCommand(kCmInPlaceDeactivate, accept ? 1 : 0);
    return;
  }
  // (2), (3)
  if (ActiveHelper == nullptr) return;
  // The helper and view are kept in locals because the fields are cleared before the helper is
  // called. A nested Deactivate then finds no active helper and returns, so the ending runs once.
  CInPlaceEditHelper* helper = ActiveHelper;
  view::CView* view = EditingView;
  view::ForgetEventHook(&hook_);
  ActiveHelper = nullptr;
  ActiveInstrument = nullptr;
  // The view is hidden and taken out of the container before the helper's Deactivate receives it,
  // so the container no longer refers to a view the helper is finishing with.
  if (view != nullptr) view->Hide();
  if (Container != nullptr) Container->RemoveEditingView(view);
  helper->DeselectAllInstruments();
  helper->Deactivate(accept, view);
  EditingView = nullptr;
  Container = nullptr;
  // An empty rectangle contains no point, so no pointer position counts as inside an editor that
  // has ended.
  EditorRect.SetEmpty();
}

bool CInPlaceEditManager::GetActiveInstrument(CInstrument*& instrument) const {
  instrument = ActiveInstrument;
  return instrument != nullptr;
}

bool CInPlaceEditManager::IsHelperView(view::CView* view) const {
  if (view == nullptr) return false;
  // Asks every registered helper, not just the active one, so a window belonging to an inactive
  // helper also counts.
  for (vlist::CListElem* e = Helpers.first; e != nullptr; e = e->next) {
    CInPlaceEditHelper* helper = static_cast<CInPlaceEditRecord*>(e)->Helper;
    DWORD cursor = 0;
    view::CView* friendView = nullptr;
    while (helper != nullptr && helper->EnumerateTopLevelFriends(cursor, friendView))
      if (friendView == view) return true;
  }
  return false;
}

void CInPlaceEditManager::UpdateActiveRect() {
  if (ActiveHelper == nullptr || EditingView == nullptr || ActiveInstrument == nullptr) return;
  TBusy busy(Busy);
  INT x = 0, y = 0;
  qk_tool::IConvertToAbs(ActiveInstrument, false, x, y);
  if (Container != nullptr) Container->ConvertPosition(x, y);
  // Position and size both come from the instrument, so the editor follows a resize as well as a
  // move. RefreshEditorRect must come after it, or the pointer test would use the old place.
  EditingView->NewRect(vcore::TRect{x, y, ActiveInstrument->Rect.w, ActiveInstrument->Rect.h});
  EditingView->InvalidateView();
  RefreshEditorRect();
}

void CInPlaceEditManager::Broadcast(DWORD kind, std::uintptr_t a, std::uintptr_t b) {
  // Helpers may ask to end the editor while they are being told; raised Busy turns that into a
  // posted command.
  TBusy busy(Busy);
  for (vlist::CListElem* e = Helpers.first; e != nullptr; e = e->next) {
    CInPlaceEditHelper* h = static_cast<CInPlaceEditRecord*>(e)->Helper;
    if (h == nullptr) continue;
    // The meaning of a and b depends on the kind. For bkSelect a is the instrument and a nonzero b
    // first clears the selection; for bkDeselect a nonzero a clears everything, otherwise b is the
    // instrument. For bkUpdated they are the old and the new instrument.
    switch (kind) {
      case bkSelect:
        if (b != 0) h->DeselectAllInstruments();
        h->SelectInstrument(Instr(a));
        break;
      case bkDeselect:
        if (a != 0) h->DeselectAllInstruments();
        else h->DeselectInstrument(Instr(b));
        break;
      case bkLock:
        // Deselected before the lock changes, so a locked instrument does not stay in the helper's
        // selection.
        h->DeselectInstrument(Instr(a));
        h->SetLock(Instr(a), b != 0);
        break;
      case bkEditDone: h->NotifyInPlaceEditDone(); break;
      case bkAdd: h->AddInstrument(Instr(a), b != 0); break;
      // The flag is inverted: b says the instrument is kept, while the helper is passed true when
      // it is not.
      case bkRemove: h->RemoveInstrument(Instr(a), b == 0); break;
      case bkUpdated: h->InstrumentUpdated(Instr(a), Instr(b)); break;
      default: break;
    }
  }
}

void CInPlaceEditManager::ReleaseAll() {
  if (ActiveHelper != nullptr) {
    const DWORD busy = Busy;
    // As in RemoveHelper, a posted command would come too late, since the helpers are deleted just
    // below.
    Busy = 0;
    Deactivate(true);
    Busy = busy;
  }
  vlist::CListElem* e = nullptr;
  // Starts from the first element each time, because the current one has just been removed and
  // freed.
  while (Helpers.GetFirst(e)) {
    Helpers.Remove();
    EndRecord(static_cast<CInPlaceEditRecord*>(e));
  }
}

void CInPlaceEditManager::ForwardEvent(vcore::TEvent* event) {
  if (ActiveHelper == nullptr || EditingView == nullptr || event == nullptr) return;
  TBusy busy(Busy);
  vcore::TEvent e = *event;
  if (e.Kind & kPositionEvents) {
    // Incoming positions are relative to the main window. With the window at (100, 50) and the
    // view at (120, 80) absolute, an event at (30, 40) becomes (130, 90) and then (10, 10) for the
    // view.
    INT x = e.X(), y = e.Y;
    if (MainWindow != nullptr) MainWindow->ConvertToAbs(x, y);
    EditingView->ConvertToRel(x, y);
    e.Code = std::uint32_t(x);
    e.Y = y;
  }
  e.Target = EditingView;
  EditingView->ReceiveEvent(&e);
  // A zero Kind in the copy means the view consumed it, so the original is stopped too; otherwise
  // the caller's event stays live.
  if (e.Kind == 0) view::CEventHandler::StopEvent(event);
}

// --- The pane ---------------------------------------------------------------------------------

void CInPlaceEditPane::Init(const vcore::TRect& rect, CcomIDE* environment) {
  CEditorPane::Init(rect, environment);
  // Read once here, so the environment's manager must exist before the pane is initialised. The
  // notice handlers do nothing when it is null.
  Manager = environment != nullptr ? environment->InPlaceEdit : nullptr;
}

void CInPlaceEditPane::OnNotify6() {
  if (Manager != nullptr) Manager->ReleaseAll();
}

bool CInPlaceEditPane::OnNotify4(std::uintptr_t first, std::uintptr_t second, DWORD, char*) {
  if (Manager == nullptr) return true;
  const DWORD flags = DWORD(second);
  if (flags & kAddedHelperOnly) {
    Manager->RegisterHelper(Instr(first));
    return true;
  }
  // Registered before the broadcast, so that the new helper also hears of its own instrument. With
  // kAddedHelperOnly the other helpers are not told.
  if (flags & kAddedInform) Manager->RegisterHelper(Instr(first));
  Manager->Broadcast(bkAdd, first, flags & kAddedInform);
  return true;
}

bool CInPlaceEditPane::OnNotify5(std::uintptr_t first, std::uintptr_t second, DWORD, char*) {
  if (Manager == nullptr) return true;
  // Told first, while the removed instrument's own helper is still in the list; that helper is
  // ended afterwards.
  Manager->Broadcast(bkRemove, first, (DWORD(second) & kRemovedKept) != 0);
  CInPlaceEditHelper* helper = nullptr;
  if (Manager->FindHelper(Instr(first), helper)) Manager->RemoveHelper(helper);
  return true;
}

void CInPlaceEditPane::QueryEditState(bool& edit, bool& container, bool& secondContainer, bool& inMainPanel,
                                      CInstrument*& instrument, bool& several) {
  // Answers only while a helper is being served and an instrument is being queried. Otherwise just
  // the instrument is set to null and the other results keep the caller's values.
  if (Served == nullptr || Queried == nullptr) {
    instrument = nullptr;
    return;
  }
  instrument = Queried;
  edit = true;
  container = secondContainer = (Queried->InstrumentOptions & qk_vinst::ioPanel) != 0;
  const qk_comp::CCompiler* compiler = Environment != nullptr ? Environment->Compiler : nullptr;
  inMainPanel = Queried->PVOwner != nullptr && compiler != nullptr && Queried->PVOwner == compiler->PBackground;
  several = SelectedCount(Served) >= 2;
}

bool CInPlaceEditPane::FillSelection(bool useDoubleList, vlist::CList* list, vlist::CBList* doubleList) {
  // The helper making a request goes before the active one. False means that there is no helper at
  // all, while an empty selection still returns true.
  CInPlaceEditHelper* helper = Served != nullptr ? Served : (Manager != nullptr ? Manager->ActiveHelper : nullptr);
  if (helper == nullptr) return false;
  DWORD cursor = 0;
  CInstrument* i = nullptr;
  while (helper->EnumerateSelectedInstruments(cursor, i)) AppendSelected(i, useDoubleList, list, doubleList);
  return true;
}

void CInPlaceEditPane::OnNotify3(std::uintptr_t first, std::uintptr_t second) {
  if (Manager == nullptr) return;
  CInPlaceEditHelper* helper = nullptr;
  // The new instrument gets a helper only if the old one had one. This precedes the broadcast, so
  // the new helper hears of the replacement and the ended one does not.
  if (Manager->FindHelper(Instr(first), helper)) {
    Manager->RemoveHelper(helper);
    Manager->RegisterHelper(Instr(second));
  }
  Manager->Broadcast(bkUpdated, first, second);
}

void CInPlaceEditPane::OnNotify103(std::uintptr_t first, std::uintptr_t second) {
  const DWORD flags = DWORD(second);
  if (Manager != nullptr && (flags & kSelectToHelpers)) {
    if (flags & kSelectDeselect) {
      // Without kSelectOne a deselect notice clears everything and a select notice replaces the
      // selection; with it, just the given instrument is taken out or added.
      if (flags & kSelectOne) Manager->Broadcast(bkDeselect, 0, first);
      else Manager->Broadcast(bkDeselect, 1, 0);
    } else {
      Manager->Broadcast(bkSelect, first, (flags & kSelectOne) ? 0 : 1);
    }
  }
  if ((flags & kSelectQueryEdit) && Environment != nullptr && Environment->InstrumentServices != nullptr) {
    // Set only for the length of the update, since QueryEditState reads it to answer about this
    // instrument.
    Queried = Instr(first);
    Environment->InstrumentServices->UpdateEditCommands(this, 0);
    Queried = nullptr;
  }
}

void CInPlaceEditPane::OnNotify108(bool second, std::uintptr_t first, std::uintptr_t secondWord) {
  // Bits outside kLockMask do not matter; a notice with second set is ignored.
  if (Manager == nullptr || second || (DWORD(secondWord) & kLockMask) != kLockOn) return;
  Manager->Broadcast(bkLock, first, 1);
}

void CInPlaceEditPane::SetServedHelper(CInPlaceEditHelper* helper) {
  if (Manager == nullptr) return;
  if (helper != nullptr) {
    // Raises Busy by hand because the serving spans two calls: a call with a helper must be
    // followed by one with null, or Deactivate would go on posting commands without ending the
    // editor.
    ++Manager->Busy;
    Served = helper;
  } else {
    // The check keeps the unsigned counter from wrapping round below zero.
    if (Manager->Busy > 0) --Manager->Busy;
    Served = nullptr;
  }
}

// --- The window's side -----------------------------------------------------------------------

void CcomIDE::EndInPlaceEdit(bool cancel) {
  // The sense turns round here: cancel true becomes accept false.
  if (InPlaceEdit != nullptr) InPlaceEdit->Deactivate(!cancel);
}

void CcomIDE::ForwardInPlaceEvent(vcore::TEvent* event) {
  if (IsInPlaceEditing()) InPlaceEdit->ForwardEvent(event);
}

void CcomIDE::OtherWindowActivated(view::CView* activated) {
  if (!GraphicalMode() || !IsInPlaceEditing() || activated == nullptr || activated == this) return;
  // The palette and the helpers' own windows are used during editing, so activating them leaves
  // the editor open. Any other window ends it with its changes accepted.
  if (activated == PaletteWindow || InPlaceEdit->IsHelperView(activated)) return;
  EndInPlaceEdit(false);
}

bool CcomIDE::InPlaceEditInput(vcore::TEvent* event) {
  if (!IsInPlaceEditing() || event == nullptr || event->Kind == 0) return false;
  if (event->Kind & vcore::evKeyboard) {
    // Escape cancels; every other key is the editor's.
    if (event->Kind == vcore::evKeyDown && vcore::KeyVirtual(event->Code) == vcore::VK_ESCAPE) EndInPlaceEdit(true);
    else ForwardInPlaceEvent(event);
    // Stopped whether or not the editor used the key, so that typing does not also trigger the
    // window's commands.
    StopEvent(event);
    return true;
  }
  if (!(event->Kind & vcore::evMouse)) return false;
  // Where the pointer is, relative to the window.
  INT x = 0, y = 0;
  // Read from the mouse rather than the event, so the test does not depend on which view the
  // event's coordinates refer to.
  vcore::GetMouseXY(x, y);
  ConvertToRel(x, y);
  const vcom::CRect& r = InPlaceEdit->EditorRect;
  // The right and bottom edges are outside: with x 100 and width 50, positions 100 to 149 hit and
  // 150 misses.
  if (x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height) {
    // The copy carries window coordinates, which is what ForwardEvent expects to convert.
    vcore::TEvent e = *event;
    e.Code = std::uint32_t(x);
    e.Y = y;
    ForwardInPlaceEvent(&e);
    StopEvent(event);
    return true;
  }
  auto inBar = [&](view::CView* bar) {
    if (bar == nullptr || !bar->IsVisible()) return false;
    INT bx = 0, by = 0;
    vcore::GetMouseXY(bx, by);
    bar->ConvertToRel(bx, by);
    return bx >= 0 && by >= 0 && bx < bar->Rect.w && by < bar->Rect.h;
  };
  // A press elsewhere ends the editor (accepted) and goes on.
  if (event->Kind == vcore::evMouseDown && !inBar(MenuBar) && !inBar(ToolBox)) EndInPlaceEdit(false);
  return false;
}

DWORD CcomIDE::InPlaceEditHelperProcessRequest(qk_vinst::CInPlaceEditHelper* helper, DWORD request,
                                               const qk_vinst::TPoint& point, qk_vinst::CInstrument* instrument) {
  // Marks the helper as served for the whole request, which also raises Busy when the pane has a
  // manager.
  if (InPlaceEditPane != nullptr) InPlaceEditPane->SetServedHelper(helper);
  // The three groups exclude one another, with selection first: a request with both irSelect and
  // irEnd only selects. irModified and irEnd can be combined.
  if (request & (irSelect | irSelectReset | irSelectNone)) {
    TNotifyPair pair{(request & irSelectNone) ? 0 : reinterpret_cast<std::uintptr_t>(instrument),
                     (request & irSelectNone) ? kHelperNoSelection : kHelperSelection};
    if (request & (irSelectReset | irSelectNone)) pair.Second |= kSelectDeselect;
    Notify(ncSelect, reinterpret_cast<std::uintptr_t>(&pair));
  } else if (request & (irObjectCommand | irObjectMenu)) {
    CEditorPane* pane = InPlaceEdit != nullptr ? InPlaceEdit->Container : nullptr;
    if (pane != nullptr && helper != nullptr) {
      INT x = point.x, y = point.y;
      // A point of (0, 0) counts as no position given and is replaced by a fixed offset converted
      // by the container.
      if (x == 0 && y == 0) {
        x = y = kObjectCommandOffset;
        pane->ConvertPosition(x, y);
      }
      vcore::TEvent at;
      at.Kind = vcore::evMouseUp;
      at.Code = std::uint32_t(x);
      at.Y = y;
      CInstrument* first = nullptr;
      const DWORD n = SelectedCount(helper, &first);
      // The instrument itself is passed on only when exactly one is selected; for several the kind
      // okSelection stands for them.
      const DWORD kind = n == 0 ? okNoInstrument : n == 1 ? okPlainInstrument + 1 : okSelection;
      pane->ObjectCommand(false, false, (request & irObjectMenu) != 0, n == 1 ? first : nullptr, kind, 0,
                          skObject, nullptr, &at);
    }
  } else {
    if (request & irModified) SetSaved(3, false);
    // While the helper is served this only posts the command, so the helper is not deactivated
    // inside its own request.
    if (request & irEnd) EndInPlaceEdit(false);
  }
  if (InPlaceEditPane != nullptr) InPlaceEditPane->SetServedHelper(nullptr);
  return 0;
}

}  // namespace qke_com
