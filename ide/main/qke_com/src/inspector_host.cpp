// The inspector host: opening, re-using and closing the compiler's
// instrument inspector with the state of the last one, the marks of the
// inspected instruments, and the inspector's events.
#include "qke_com/inspector_host.h"

#include <cstdint>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_vinst/error_record.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/neighbours.h"
#include "qke_com/com_ide.h"
#include "qke_com/editor_pane.h"
#include "qke_com/help_services.h"
#include "qke_com/instrument_services.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vwin.h"

namespace qke_com {

namespace {

using qk_vinst::CInstrument;
using qk_vinst::CInspector;

void FreeElements(vlist::CList& list) {
  vlist::CListElem* e = nullptr;
  while (list.GetFirst(e)) {
    list.Remove();
    rtbase::StorageFree(e);
  }
}

CInstrument* InstrumentOf(vlist::CListElem* e) { return static_cast<qk_comp::CInstrListElem*>(e)->Instrument; }

void Append(vlist::CList& list, CInstrument* instrument) {
  auto* e = utilkit::StorageNew<qk_comp::CInstrListElem>();
  e->Instrument = instrument;
  list.Append(e);
}

// Takes the marks off and empties the list.
void Unmark(vlist::CList& marks) {
  for (vlist::CListElem* e = marks.first; e != nullptr; e = e->next)
    if (CInstrument* i = InstrumentOf(e)) EditorFlags(i) &= ~kInspectedMark;
  FreeElements(marks);
}

void MarkInto(vlist::CList& marks, CInstrument* instrument) {
  EditorFlags(instrument) |= kInspectedMark;
  Append(marks, instrument);
}

// A selected container and everything below it; a selected instrument
// that holds none is left alone.
void MarkSubtree(vlist::CList& marks, CInstrument* instrument) {
  MarkInto(marks, instrument);
  DWORD cursor = 0;
  CInstrument* child = nullptr;
  while (instrument->IEnumerate(cursor, child))
    if (child != nullptr) MarkSubtree(marks, child);
}

void MarkContainer(vlist::CList& marks, CInstrument* instrument) {
  if (instrument != nullptr && (instrument->InstrumentOptions & qk_vinst::ioPanel)) MarkSubtree(marks, instrument);
}

// A selected timing instrument and everything it times: a group's members,
// another timer's ring.
void MarkTimedSubtree(vlist::CList& marks, CInstrument* instrument) {
  MarkInto(marks, instrument);
  if (auto* group = dynamic_cast<qk_vinst::IInstrumentGroup*>(instrument)) {
    CInstrument* member = nullptr;
    for (DWORD index = 0; group->GetMember(index, member); ++index)
      if (member != nullptr) MarkTimedSubtree(marks, member);
  } else if (auto* timer = dynamic_cast<qk_vinst::ITimerOwner*>(instrument)) {
    DWORD cursor = 0;
    CInstrument* timed = nullptr;
    while (timer->ITimedEnumerate(cursor, timed))
      if (timed != nullptr) MarkTimedSubtree(marks, timed);
  }
}

void MarkTiming(vlist::CList& marks, CInstrument* instrument) {
  // The system's group class carries its members as a timer its ring.
  if (instrument != nullptr && (instrument->InstrumentOptions & (qk_vinst::ioTimer | qk_vinst::ioGroup)))
    MarkTimedSubtree(marks, instrument);
}

// The panes in the order of the remembered flags.
view::CView* Pane(CInspector* inspector, DWORD index) {
  switch (index) {
    case 0: return inspector->ToolBox;
    case 1: return inspector->VToolBox;
    case 2: return inspector->MenuBar;
    default: return inspector->StatusBar;
  }
}

bool Empty(const vcom::CRect& r) { return r.width <= 0 || r.height <= 0; }

vcom::CRect FromView(const vcore::TRect& r) {
  vcom::CRect out;
  out.Init(r.x, r.y, r.w, r.h);
  return out;
}

}  // namespace

DWORD& EditorFlags(CInstrument* instrument) { return instrument->Reserved; }

DWORD InspectorWindowState(const CInspector* inspector) {
  DWORD state = 0;
  if (inspector->WinState() == vwin::wstMaximized) state |= iwMaximized;
  if (inspector->WinState() == vwin::wstMinimized) state |= iwMinimized;
  if (inspector->Options & view::ofStayOnTop) state |= iwStayOnTop;
  return state;
}

CInspectorHost::~CInspectorHost() {
  FreeElements(Pending);
  FreeElements(VisualMarks);
  FreeElements(TimingMarks);
}

namespace {

// An inspector asked for (Alt+Enter, a double click) takes the keys and
// comes in front on the desktop as well, as a click on it does, so that it
// shows what it was asked for and Alt+F4 closes it.
void Bring(CInspector* inspector) {
  inspector->Select();
  vwin::SetForegroundWindow(inspector);
}

}  // namespace

CInspector* CInspectorHost::Open() const { return Environment != nullptr ? Environment->OpenInspector() : nullptr; }

void CInspectorHost::InspectList(vlist::CList* list, bool select, DWORD dataKind, DWORD dataLength, void* data) {
  if (!OpenInspector(list, false, select) || dataKind == 0) return;
  if (CInspector* inspector = Open()) inspector->SetDataToEdit(dataKind, dataLength, data);
}

void CInspectorHost::InspectInstrument(CInstrument* instrument, bool select, DWORD dataKind, DWORD dataLength,
                                       void* data) {
  vlist::CList list;
  Append(list, instrument);
  InspectList(&list, select, dataKind, dataLength, data);
  FreeElements(list);
}

void CInspectorHost::InspectNewInstrument(DWORD classIndex) {
  if (Environment == nullptr || Environment->InstrumentServices == nullptr) return;
  CInstrument* instrument = Environment->InstrumentServices->CreateInstrument(classIndex, true, true);
  if (instrument == nullptr) return;
  vlist::CList list;
  Append(list, instrument);
  OpenInspector(&list, true, true);
  FreeElements(list);
}

bool CInspectorHost::OpenInspector(vlist::CList* list, bool isNew, bool select) {
  // (1) The open inspector must agree to give up what it shows; the same
  // instruments in the same order keep it.
  if (CInspector* inspector = Open()) {
    if (!inspector->IsVisible()) {
      inspector->State &= ~view::sfDisabled;
      // Shown again where it was, unless that place left the screen.
      if (!(InspectorWindowState(inspector) & (iwMaximized | iwMinimized)))
        inspector->NewRect(vwin::WithinWorkArea(inspector->Rect));
      inspector->Show();
    }
    if (!CloseInspector(true)) return false;
    bool same = list != nullptr && list->count != 0 && inspector->PEdited != nullptr &&
                inspector->PEdited->count == list->count;
    for (vlist::CListElem *a = same ? list->first : nullptr, *b = same ? inspector->PEdited->first : nullptr;
         a != nullptr && b != nullptr; a = a->next, b = b->next)
      if (InstrumentOf(a) != static_cast<qk_vinst::CEditedElem*>(b)->Instrument) same = false;
    if (same) {
      if (InspectorWindowState(inspector) & iwMinimized) inspector->Restore();
      if (select) Bring(inspector);
      return true;
    }
  }
  // (2) The marks follow the inspected instruments.
  if (!isNew) {
    MarkVisualTree(list);
    MarkTimedTree(list);
  }
  // (3) A new inspector.
  if (!CreateInspector(isNew, select, list, this)) return false;
  DefaultMode = isNew ? 1 : 0;
  return true;
}

bool CInspectorHost::CreateInspector(bool isNew, bool select, vlist::CList* list, view::CEventHandler* receiver) {
  if (Environment == nullptr || Environment->Compiler == nullptr) return false;
  // (1) The starting state.
  vcom::CRect rect;
  bool maximized = Maximized != 0, windowFlag = WindowFlag != 0;
  if (CInspector* inspector = Open()) {
    const DWORD state = InspectorWindowState(inspector);
    rect = FromView((state & (iwMaximized | iwMinimized)) ? inspector->NormalRect() : inspector->Rect);
    maximized = (state & iwMaximized) != 0;
    windowFlag = (state & iwStayOnTop) != 0;
  }
  // (2) The open one must agree.
  if (!CloseInspector(true)) return false;
  // (3) A copy of the list for the inspector, which owns it.
  auto* copy = new vlist::CList;
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next) {
    auto* edited = utilkit::StorageNew<qk_vinst::CEditedElem>();
    edited->Instrument = InstrumentOf(e);
    copy->Append(edited);
  }
  Environment->Compiler->ActivateInspector(copy, receiver, isNew, Mode);
  CInspector* inspector = Open();
  if (inspector == nullptr) {
    // Without an inspector nobody took the copy.
    if (Environment->Compiler->PInstrumentInspector == nullptr) {
      FreeElements(*copy);
      delete copy;
    }
    return false;
  }
  // (4) The rectangle: the last one's, or the inspector's size centred on
  // the background view.
  if (Empty(rect)) rect = SavedRect;
  if (Empty(rect)) {
    const vcore::TRect own = inspector->Rect;
    const vcore::TRect back = view::PBackground != nullptr ? view::PBackground->Rect : vcore::TRect{};
    rect.Init(back.x + (back.w - own.w) / 2, back.y + (back.h - own.h) / 2, own.w, own.h);
  }
  // (5) The program's icon.
  if (icon_ == nullptr) icon_ = vgr::InitResIconNum(nullptr, kInspectorIconId);
  if (icon_ != nullptr) inspector->SetWinIcon(icon_, icon_);
  // (6), (7) The panes and the stay-on-top flag as the last inspector had
  // them.
  for (DWORD i = 0; i < kInspectorPanes; ++i)
    if (view::CView* pane = Pane(inspector, i); pane != nullptr && pane->IsVisible() != (PaneVisible[i] != 0))
      view::CEventHandler::Send(inspector, vcore::evBroadcast, kPaneCommands[i]);
  if (windowFlag && !(InspectorWindowState(inspector) & iwStayOnTop))
    view::CEventHandler::Send(inspector, vcore::evBroadcast, kCmInspectorStayOnTop);
  // The inspector belongs to the environment's window on the desktop: a
  // window manager keeps it above that window, whatever is clicked there.
  inspector->SetDesktopOwner(Environment);
  // (8) Every inspector lives in the background view.
  if (inspector->Owner == nullptr && view::PBackground != nullptr) {
    inspector->Hide();
    view::PBackground->RegisterFirst(inspector);
  }
  // (9) Placed and shown.
  if (InspectorWindowState(inspector) & iwMinimized) inspector->Restore();
  // A place that left the screen (a smaller screen now, a window dragged
  // off it) is brought back within it.
  inspector->NewRect(vwin::WithinWorkArea(vcore::TRect{rect.x, rect.y, rect.width, rect.height}));
  if (maximized && !(InspectorWindowState(inspector) & iwMaximized)) inspector->Maximize();
  if (!inspector->IsVisible()) inspector->Show();
  if (select) Bring(inspector);
  return true;
}

bool CInspectorHost::CloseInspector(bool keep) {
  CInspector* inspector = Open();
  if (inspector == nullptr) return true;
  if (!inspector->CheckClose(keep)) return false;
  RememberInspectorState();
  if (!keep) inspector->Close();
  return true;
}

bool CInspectorHost::CloseInspectorForStop() {
  CInspector* inspector = Open();
  if (inspector == nullptr) return true;
  const bool applied = inspector->AcceptForStop();
  RememberInspectorState();
  if (inspector->IsVisible()) inspector->Close();
  return applied;
}

void CInspectorHost::RememberInspectorState() {
  CInspector* inspector = Open();
  if (inspector == nullptr) return;
  const DWORD state = InspectorWindowState(inspector);
  Maximized = 0;
  if (state & (iwMaximized | iwMinimized)) {
    SavedRect = FromView(inspector->NormalRect());
    Maximized = (state & iwMaximized) ? 1 : 0;
  } else {
    SavedRect = FromView(inspector->Rect);
  }
  for (DWORD i = 0; i < kInspectorPanes; ++i)
    if (view::CView* pane = Pane(inspector, i)) PaneVisible[i] = pane->IsVisible() ? 1 : 0;
  WindowFlag = (state & iwStayOnTop) ? 1 : 0;
  Mode = inspector->Value;
  Remembered = true;
}

void CInspectorHost::MarkVisualTree(vlist::CList* list) {
  Unmark(VisualMarks);
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next)
    MarkContainer(VisualMarks, InstrumentOf(e));
}

void CInspectorHost::MarkTimedTree(vlist::CList* list) {
  Unmark(TimingMarks);
  for (vlist::CListElem* e = list != nullptr ? list->first : nullptr; e != nullptr; e = e->next)
    MarkTiming(TimingMarks, InstrumentOf(e));
}

void CInspectorHost::RemarkFromInspector(bool timed) {
  CInspector* inspector = Open();
  if (inspector == nullptr) return;
  vlist::CList list;
  for (vlist::CListElem* e = inspector->PEdited != nullptr ? inspector->PEdited->first : nullptr; e != nullptr;
       e = e->next)
    Append(list, static_cast<qk_vinst::CEditedElem*>(e)->Instrument);
  if (timed) MarkTimedTree(&list);
  else MarkVisualTree(&list);
  FreeElements(list);
}

void CInspectorHost::ReplaceInstrument(CInstrument* old, CInstrument* replacement) {
  for (vlist::CList* marks : {&VisualMarks, &TimingMarks})
    for (vlist::CListElem* e = marks->first; e != nullptr; e = e->next)
      if (InstrumentOf(e) == old) {
        static_cast<qk_comp::CInstrListElem*>(e)->Instrument = replacement;
        break;
      }
}

void CInspectorHost::RemoveInstrument(CInstrument* instrument) {
  for (vlist::CList* marks : {&VisualMarks, &TimingMarks}) {
    vlist::CListElem* e = nullptr;
    for (bool more = marks->GetFirst(e); more; more = marks->GetNext(e))
      if (InstrumentOf(e) == instrument) {
        marks->Remove();
        rtbase::StorageFree(e);
        break;
      }
  }
}

void CInspectorHost::RemoveSubtree(CInstrument* instrument) {
  if (instrument == nullptr) return;
  RemoveInstrument(instrument);
  DWORD cursor = 0;
  CInstrument* child = nullptr;
  while (instrument->IEnumerate(cursor, child)) RemoveSubtree(child);
}

void CInspectorHost::ForgetInstrument(CInstrument* instrument) {
  if (instrument == nullptr) return;
  RemoveSubtree(instrument);
  if (CInspector* inspector = Open(); inspector != nullptr && inspector->IsVisible() && inspector->IsEdited(instrument)) {
    RememberInspectorState();
    inspector->Close();
  }
}

void CInspectorHost::ClearMarks() {
  FreeElements(VisualMarks);
  FreeElements(TimingMarks);
}

void CInspectorHost::Done() {
  FreeElements(VisualMarks);
  FreeElements(TimingMarks);
  FreeElements(Pending);
  view::ForgetException(this);
  if (icon_ != nullptr) vgr::DoneIcon(icon_);
  view::CView::Done();
}

void CInspectorHost::UpdateDefaultInstrument(CInstrument* instrument) {
  if (Environment == nullptr || Environment->Compiler == nullptr || instrument == nullptr) return;
  qk_vinst::TErrorRecord error;
  CInstrument* updated = nullptr;
  Environment->Compiler->UpdateInstrument(error, kRemoveDefaultInstrument, instrument, nullptr, updated, 0);
}

void CInspectorHost::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  const std::uint32_t kind = event->Kind, code = event->Code;
  view::CView::ReceiveEvent(event);
  // (1) The idle-time event drops the default instruments of closed
  // inspectors.
  if (kind == vcore::evException && code == 0) {
    if (Pending.first != nullptr) {
      FreeElements(Pending);
      view::ForgetException(this);
    }
    return;
  }
  if (!(kind & vcore::evAnyCommand)) return;
  switch (code) {
    case qk_sdi::cmInstrumentReplaced: {
      // (2) Changes applied: the class's default, or the instrument
      // replaced in the structures.
      const auto* pair = static_cast<const qk_sdi::TInstrumentReplaced*>(event->Data);
      if (pair != nullptr && pair->Old != nullptr && pair->New != nullptr && Environment != nullptr) {
        if (DefaultMode) {
          if (Environment->InstrumentServices != nullptr)
            Environment->InstrumentServices->SaveDefaultInstrument(pair->New);
          UpdateDefaultInstrument(pair->New);
        } else {
          TNotifyPair notice{reinterpret_cast<std::uintptr_t>(pair->Old), reinterpret_cast<std::uintptr_t>(pair->New)};
          Environment->Notify(ncRenamed, reinterpret_cast<std::uintptr_t>(&notice));
        }
      }
      break;
    }
    case qk_vinst::cmInspectorClosed:
      // (3) Closed: the default instrument leaves the module and waits for
      // the idle time.
      if (DefaultMode) {
        if (CInspector* inspector = Open(); inspector != nullptr && inspector->PEdited != nullptr &&
                                            inspector->PEdited->first != nullptr) {
          CInstrument* first = static_cast<qk_vinst::CEditedElem*>(inspector->PEdited->first)->Instrument;
          if (first != nullptr) {
            UpdateDefaultInstrument(first);
            Append(Pending, first);
            view::RegisterException(this);
          }
        }
      }
      if (Environment != nullptr) Environment->LogIDEAction(laPlain, nullptr, "uzavřen inspektor."_cz, false, true);
      RememberInspectorState();
      break;
    case qk_sdi::cmReferenceOfClass:
    case qk_sdi::cmNativeProceduresOfClass:
      // (4) Help for the class of the event.
      if (Environment != nullptr && Environment->Help != nullptr)
        Environment->Help->ShowReferenceHelp(true, DWORD(event->Y), nullptr, code == qk_sdi::cmNativeProceduresOfClass);
      break;
    default:
      return;
  }
  // (5) The inspector's events end here.
  StopEvent(event);
}

}  // namespace qke_com
