// The window's notification hub and its small window services: Notify
// runs the window's part before the panes, calls the code's operation on
// every registered pane in registration order (each once; the OR-combined
// codes call every pane even after one answered TRUE), then the window's
// part after the panes; the new-instrument handling of code 4; the page
// change check of the tabs; the access-rights wizard's request.
//
// The panes are walked through their links, not the list's cursor, so a
// pane may call Notify again from inside its operation.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_di/inspector.h"
#include "qk_main/ide.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_com/instrument_services.h"
#include "qke_com/file_services.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qke_com {

namespace {

const TNotifyPair& Pair(std::uintptr_t data) {
  static const TNotifyPair none;
  return data != 0 ? *reinterpret_cast<const TNotifyPair*>(data) : none;
}

}  // namespace

void CcomIDE::RegisterPane(CEditorPane* pane) {
  if (pane == nullptr) return;
  for (vlist::CListElem* e = Panes.first; e != nullptr; e = e->next)
    if (static_cast<CPaneListElem*>(e)->Pane == pane) return;
  auto* entry = utilkit::StorageNew<CPaneListElem>();
  entry->Pane = pane;
  Panes.Append(entry);
}

qk_vinst::CInspector* CcomIDE::OpenInspector() const {
  if (Compiler == nullptr || Compiler->PInstrumentInspector == nullptr) return nullptr;
  return dynamic_cast<qk_vinst::CInspector*>(Compiler->PInstrumentInspector);
}

void CcomIDE::Notify(DWORD code, std::uintptr_t data) {
  // Every pane once, in registration order; f answers whether the pane
  // took the code (the OR-combined codes).
  auto each = [this](auto&& f) {
    bool any = false;
    for (vlist::CListElem* e = Panes.first; e != nullptr; e = e->next) {
      CEditorPane* pane = static_cast<CPaneListElem*>(e)->Pane;
      if (pane != nullptr && f(pane)) any = true;
    }
    return any;
  };
  // Only the codes of a pair pass one.
  const bool pairCode = code == ncRenamed || code == ncInstrumentAdded || code == ncInstrumentChanged ||
                        code == ncSelect || code == ncQueryPair || code == ncElementRenamed ||
                        code == ncElementMarked || code == ncElementMarkedB;
  const TNotifyPair& pair = Pair(pairCode ? data : 0);
  switch (code) {
    case ncSaved:
      each([&](CEditorPane* p) { return p->OnNotify1(data), false; });
      return;
    case ncOpened:
      State &= ~stRedirectionAnswered;
      each([&](CEditorPane* p) { return p->OnNotify2(data), false; });
      return;
    case ncRenamed: {
      // The inspector replaced an instrument (old, new): the status line
      // that names it, the instrument services' cut list and the inspector
      // host's marks follow it.
      auto* old = reinterpret_cast<qk_vinst::CInstrument*>(pair.First);
      auto* replacement = reinterpret_cast<qk_vinst::CInstrument*>(pair.Second);
      if (InstrumentServices != nullptr && InstrumentServices->StatusInstrument == old && old != nullptr) {
        InstrumentServices->StatusInstrument = replacement;
        SetStatusName(replacement);
      }
      SetSaved(edStructures, false);
      if (InstrumentServices != nullptr && old != nullptr) InstrumentServices->ReplaceInCutList(old, replacement);
      if (InspectorHost != nullptr) InspectorHost->ReplaceInstrument(old, replacement);
      if (RunState & rsStructuresChanged) return;
      each([&](CEditorPane* p) { return p->OnNotify3(pair.First, pair.Second), false; });
      return;
    }
    case ncInstrumentAdded: {
      char text[kNotifyTextHigh + 1] = {};
      each([&](CEditorPane* p) { return p->OnNotify4(pair.First, pair.Second, kNotifyTextHigh, text), false; });
      NewInstrument(reinterpret_cast<qk_vinst::CInstrument*>(pair.First), DWORD(pair.Second));
      return;
    }
    case ncInstrumentChanged: {
      char text[kNotifyTextHigh + 1] = {};
      each([&](CEditorPane* p) { return p->OnNotify5(pair.First, pair.Second, kNotifyTextHigh, text), false; });
      SetSaved(edStructures, false);
      if ((pair.Second & kChangedInform) && OpenInspector() != nullptr)
        OpenInspector()->Notify(reinterpret_cast<qk_vinst::CInstrument*>(pair.First), ikModified);
      return;
    }
    case ncInvalidate:
      RunState |= rsStructuresChanged;
      // The copy list names instruments of the structures that go (and
      // owns cut ones that refer to them): it goes first.
      if (InstrumentServices != nullptr) InstrumentServices->ClearCutList();
      // The selection is reset with its area; the inspector host's
      // lists are emptied.
      if (InspectorHost != nullptr) InspectorHost->ClearMarks();
      each([&](CEditorPane* p) { return p->OnNotify6(), false; });
      if (!qk_di::InvalidateData(nullptr, DataInspector) && data != 0) *reinterpret_cast<qk::BYTE*>(data) = 0;
      return;
    case ncBuildStarts:
      each([&](CEditorPane* p) { return p->OnNotify7(), false; });
      RunState &= ~rsStructuresChanged;
      return;
    case ncBuildEnds:
      each([&](CEditorPane* p) { return p->OnNotify8(), false; });
      return;
    case ncBeforeGenerate:
      each([&](CEditorPane* p) { return p->OnNotify9(), false; });
      return;
    case ncReadSettings:
      each([&](CEditorPane* p) { return p->OnNotify10(data), false; });
      return;
    case ncWriteSettings:
      each([&](CEditorPane* p) { return p->OnNotify11(data), false; });
      return;
    case ncSettingsChanged:
      ApplyTextSettings();
      each([&](CEditorPane* p) { return p->OnNotify12(), false; });
      return;
    case ncElementChanged:
    case ncElementShown:
      each([&](CEditorPane* p) { return p->OnNotify100(code == ncElementShown, data), false; });
      if (code == ncElementChanged) SetSaved(edStructures, false);
      return;
    case ncQueryElement:
      if (each([&](CEditorPane* p) { return p->OnNotify102(data); })) SetSaved(edStructures, false);
      return;
    case ncSelect:
      each([&](CEditorPane* p) { return p->OnNotify103(pair.First, pair.Second), false; });
      return;
    case ncInstrumentRemoved:
      each([&](CEditorPane* p) { return p->OnNotify104(data), false; });
      SetSaved(edStructures, false);
      if (OpenInspector() != nullptr) OpenInspector()->Notify(reinterpret_cast<qk_vinst::CInstrument*>(data), 5);
      return;
    case ncQueryPair:
      if (each([&](CEditorPane* p) { return p->OnNotify105(pair.First, pair.Second); }))
        SetSaved(edStructures, false);
      return;
    case ncQueryTriple: {
      static const TNotifyTriple none;
      const TNotifyTriple& t = data != 0 ? *reinterpret_cast<const TNotifyTriple*>(data) : none;
      if (each([&](CEditorPane* p) { return p->OnNotify106(t.First, t.Second, t.Third); }))
        SetSaved(edStructures, false);
      return;
    }
    case ncElementRenamed:
      each([&](CEditorPane* p) { return p->OnNotify107(pair.First, pair.Second), false; });
      SetSaved(edStructures, false);
      // The trees and the inspector host follow the element's name with
      // their areas.
      return;
    case ncElementMarked:
    case ncElementMarkedB:
      each([&](CEditorPane* p) { return p->OnNotify108(code == ncElementMarkedB, pair.First, pair.Second), false; });
      if (code == ncElementMarked) SetSaved(edStructures, false);
      return;
    case ncOpenInspector: {
      static const TNotifyInspectorRecord none;
      const TNotifyInspectorRecord& r = data != 0 ? *reinterpret_cast<const TNotifyInspectorRecord*>(data) : none;
      each([&](CEditorPane* p) { return p->OnNotify110(r.Instrument, r.First, r.Second), false; });
      FollowSelection(r);
      return;
    }
    default:
      return;
  }
}

void CcomIDE::NewInstrument(qk_vinst::CInstrument* instrument, DWORD flags) {
  if ((flags & kNewInstrumentMask) == kNewInstrumentPattern && instrument != nullptr) {
    if (EditorOptions & eoOpenWithNew) {
      if (InspectorHost != nullptr) InspectorHost->InspectInstrument(instrument, true);
    } else if (EditorOptions & eoSelectNew) {
      TNotifyPair select{reinterpret_cast<std::uintptr_t>(instrument), 0};
      if (flags & kAddedSelectC) select.Second = kSelectNewC;
      else if (flags & (kAddedSelectA | kAddedSelectB)) select.Second = kSelectNewAB;
      Notify(ncSelect, reinterpret_cast<std::uintptr_t>(&select));
      // An open inspector that follows left clicks follows it too.
      if (OpenInspector() != nullptr && (EditorOptions & eoInspectorLeftClick) && InspectorHost != nullptr)
        InspectorHost->InspectInstrument(instrument, false);
    }
  }
  // Making it current in the trees (kAddedMakeCurrent) comes with them.
  if (!(flags & kAddedKeepSaved)) SetSaved(edStructures, false);
  if ((flags & kAddedInform) && OpenInspector() != nullptr) OpenInspector()->Notify(nullptr, kInspectorClassAdded);
}

void CcomIDE::FollowSelection(const TNotifyInspectorRecord& record) {
  // Only a plain selection change, while the open inspector follows left
  // clicks: the one instrument, or the pane's whole selection.
  if (record.First != 0 || OpenInspector() == nullptr || !(EditorOptions & eoInspectorLeftClick) ||
      InspectorHost == nullptr || FollowingSelection)
    return;
  FollowingSelection = true;
  if (record.Instrument != nullptr) {
    InspectorHost->InspectInstrument(record.Instrument, false);
  } else if (record.Second != 0 && record.Pane != nullptr) {
    vlist::CList* list = nullptr;
    if (record.Pane->GetSelection(list) && list->count != 0) InspectorHost->InspectList(list, false);
    list->DisposeList();
    delete list;
  }
  FollowingSelection = false;
}

bool CcomIDE::CheckEditorChange(DWORD page, DWORD value) {
  ForcedPageChange = true;
  PageChangeValue = value;
  const bool ok = Tabs.CanChange ? Tabs.CanChange(Tabs.GetSelected(), INT(page) - 1) : true;
  ForcedPageChange = false;
  return ok;
}

void CcomIDE::DoLoginUserEditor() { PostCommand(cmRightsWizard, 0); }

void CcomIDE::ApplyTextSettings() {
  for (vlist::CListElem* e = TextViews.first; e != nullptr; e = e->next)
    if (view::CView* v = static_cast<qk_comp::CViewListElem*>(e)->View)
      view::CEventHandler::Send(v, qk_main::kTextSettingsEventKind, qk_main::kTextSettingsEventCode);
}

// --- The instrument class table, through the instrument services -------------------------

namespace {
const TInstrumentClassEntry* ClassEntry(CInstrumentServices* services, DWORD index) {
  return services != nullptr ? services->Entry(index) : nullptr;
}
}  // namespace

void CcomIDE::GetClassName(DWORD index, DWORD high, char* text) {
  if (text == nullptr) return;
  const TInstrumentClassEntry* entry = ClassEntry(InstrumentServices, index);
  const char* name = entry != nullptr ? entry->Name : "";
  const std::size_t n = std::min<std::size_t>({std::strlen(name), kClassNameHigh, high});
  std::memcpy(text, name, n);
  text[n] = '\0';
}

const char* CcomIDE::GetClassNameAddress(DWORD index) {
  const TInstrumentClassEntry* entry = ClassEntry(InstrumentServices, index);
  return entry != nullptr ? entry->Name : nullptr;
}

vgr::TIcon CcomIDE::GetClassSmallIcon(DWORD index) {
  const TInstrumentClassEntry* entry = ClassEntry(InstrumentServices, index);
  return entry != nullptr ? entry->SmallIcon : nullptr;
}

vgr::TIcon CcomIDE::GetClassLargeIcon(DWORD index) {
  const TInstrumentClassEntry* entry = ClassEntry(InstrumentServices, index);
  return entry != nullptr ? entry->Icon : nullptr;
}

vgr::TIcon CcomIDE::GetClassGroupIcon(DWORD index) {
  const TInstrumentClassEntry* entry = ClassEntry(InstrumentServices, index);
  return entry != nullptr ? entry->GroupIcon : nullptr;
}

void CcomIDE::RebuildClassTable() {
  if (InstrumentServices != nullptr) InstrumentServices->BuildClassTable();
}

void CcomIDE::ReleaseClassTable() {
  if (InstrumentServices != nullptr) InstrumentServices->FreeClassTable();
}

}  // namespace qke_com
