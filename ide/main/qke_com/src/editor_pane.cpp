// The editor pane base: registration with the window, the selection list,
// telling the open inspector of changed instruments, and the common
// activation and pop-up command of an object. The graphics editor's base
// sets its two flags before the base's Init.
#include "qke_com/editor_pane.h"

#include <cstdint>
#include <cstring>

#include "qk_comp/compiler.h"
#include "qk_comp/instrument_sections.h"
#include "qk_vinst/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/elements.h"
#include "qke_com/inplace_edit.h"
#include "qke_com/inspector_host.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qke_com {

void CEditorPane::Init(const vcore::TRect& rect, CcomIDE* environment) {
  view::CDBNodeView::Init(rect);
  Environment = environment;
  if (environment != nullptr) environment->RegisterPane(this);
}

void AppendSelected(qk_vinst::CInstrument* instrument, bool useDoubleList, vlist::CList* list,
                    vlist::CBList* doubleList) {
  if (useDoubleList) {
    if (doubleList == nullptr) return;
    auto* e = utilkit::StorageNew<CInstrBListElem>();
    e->Instrument = instrument;
    doubleList->Append(e);
  } else if (list != nullptr) {
    auto* e = utilkit::StorageNew<qk_comp::CInstrListElem>();
    e->Instrument = instrument;
    list->Append(e);
  }
}

bool CEditorPane::GetSelection(vlist::CList*& list) {
  list = new vlist::CList;
  return FillSelection(false, list, nullptr);
}

void CEditorPane::NotifyInspector(qk_vinst::CInstrument* instrument, DWORD kind) {
  if (Environment == nullptr) return;
  if (qk_vinst::CInspector* inspector = Environment->OpenInspector(); inspector != nullptr && inspector->IsEdited(instrument))
    inspector->Notify(instrument, kind);
}

void CEditorPane::InstrumentModified(qk_vinst::CInstrument* instrument) {
  NotifyInspector(instrument, ikModified);
  if (Environment != nullptr && Environment->InPlaceEdit != nullptr) Environment->InPlaceEdit->UpdateActiveRect();
}
void CEditorPane::InstrumentAdded(qk_vinst::CInstrument* instrument) { NotifyInspector(instrument, ikAdded); }
void CEditorPane::InstrumentRemoved(qk_vinst::CInstrument* instrument) { NotifyInspector(instrument, ikRemoved); }

void CEditorPane::ObjectCommand(bool firstFlag, bool secondFlag, bool invert, qk_vinst::CInstrument* instrument,
                                DWORD objectKind, DWORD item, DWORD subjectKind, const char* text,
                                vcore::TEvent* event) {
  if (Environment == nullptr) return;
  Environment->Select();
  const INT x = event != nullptr ? event->X() : 0;
  const INT y = event != nullptr ? event->Y : 0;
  DWORD command = 0;
  // The choice between the object's menu and command 227.
  auto choose = [&] {
    bool menu = false;
    if ((subjectKind == skMenuAboveVisualA || subjectKind == skMenuAboveVisualB) &&
        (Environment->EditorOptions & eoMenuAboveVisual))
      menu = true;
    if (subjectKind == skMenuAboveTrees && (Environment->EditorOptions & eoMenuAboveTrees)) menu = true;
    if (invert) menu = !menu;
    command = menu ? Environment->DoObjectMenu(x, y, instrument, objectKind, item) : kCmActivate;
  };
  if (objectKind == okSelection) {
    choose();
  } else if (instrument == nullptr) {
    firstFlag = false;
    command = secondFlag ? kCmActivate : Environment->DoObjectMenu(x, y, nullptr, objectKind, item);
  } else if (firstFlag) {
    command = kCmActivate;
  } else {
    choose();
  }
  if (command == kCmActivate || command == kCmInspector || command == kCmEditInPlace)
    ActivateInstrument(command, instrument, objectKind, subjectKind, text, firstFlag, event);
  else if (command != 0)
    Environment->PostCommand(command, DWORD(reinterpret_cast<std::uintptr_t>(instrument)));
}

void CEditorPane::ActivateInstrument(DWORD command, qk_vinst::CInstrument* instrument, DWORD objectKind,
                                     DWORD subjectKind, const char* text, bool forced, vcore::TEvent* event) {
  if (Environment == nullptr) return;
  if (objectKind == okSelection) {
    vlist::CList* list = nullptr;
    const bool selected = GetSelection(list);
    if (selected && Environment->InspectorHost != nullptr) Environment->InspectorHost->InspectList(list, true);
    vlist::CListElem* e = nullptr;
    while (list->GetFirst(e)) {
      list->Remove();
      rtbase::StorageFree(e);
    }
    delete list;
    if (selected) return;
  }
  if (instrument == nullptr) {
    Environment->PostCommand(kCmSubjectPage, subjectKind);
    return;
  }
  if (command != kCmInspector && objectKind != okPlainInstrument &&
      (forced || (Environment->EditorOptions & eoPreferInPlace)) && instrument->GetInPlaceEditInfo(nullptr)) {
    // In-place editing; when it does not start, the inspector opens
    // instead.
    if (Environment->InPlaceEdit != nullptr && Environment->InPlaceEdit->Activate(this, instrument, event)) return;
    ActivateInstrument(kCmInspector, instrument, objectKind, subjectKind, text, false, nullptr);
    return;
  }
  if (forced || Environment->InspectorHost == nullptr) return;
  if (objectKind == okText && text != nullptr) {
    char data[kInspectorTextHigh + 1] = {};
    std::strncpy(data, text, kInspectorTextHigh);
    Environment->InspectorHost->InspectInstrument(instrument, true, kInspectorTextData, DWORD(std::strlen(data)),
                                                  data);
  } else {
    Environment->InspectorHost->InspectInstrument(instrument, true);
  }
}

void CEditorPane::OwnerChanged(qk_vinst::CInstrument* instrument) {
  if (qk_vinst::CInspector* i = qk_vinst::InspectorEditing(instrument)) i->Notify(instrument, ikOwnerChanged);
}

void CEditorPane::TimingChanged(qk_vinst::CInstrument* instrument) {
  if (qk_vinst::CInspector* i = qk_vinst::InspectorEditing(instrument)) i->Notify(instrument, ikTimingChanged);
}

void CGraphicsPane::Init(const vcore::TRect& rect, CcomIDE* environment) {
  GraphicsFirst = true;
  GraphicsSecond = false;
  CEditorPane::Init(rect, environment);
}

}  // namespace qke_com
