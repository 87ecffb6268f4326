// The instrument inspector as the environment's tests open it: for one
// instrument, through the inspector host, on its properties page; and the
// instrument of a name in the visual editor's work area.
//
// Threads: the GUI thread. Errors: null when the inspector does not open
// or no instrument has the name.
#pragma once

#include <string>

#include "ide_host.h"
#include "qk_comp/instrument_sections.h"
#include "qk_sdi/inspector.h"
#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"
#include "qke_com/inspector_host.h"
#include "qke_lay/layout_editor.h"
#include "utilkit/storage_new.h"

namespace ide_test {

inline qk_sdi::CInstrumentInspector* InspectInstrument(CIDEHost& host, qk_vinst::CInstrument* instrument) {
  vlist::CList list;
  auto* e = utilkit::StorageNew<qk_comp::CInstrListElem>();
  e->Instrument = instrument;
  list.Append(e);
  const bool ok = host.IDE->InspectorHost->OpenInspector(&list, false, true);
  list.DisposeList();
  host.Settle();
  auto* i = dynamic_cast<qk_sdi::CInstrumentInspector*>(host.IDE->OpenInspector());
  if (!ok || i == nullptr || !i->ShowEditor(qk_sdi::ekProperties)) return nullptr;
  host.Settle();
  return i;
}

// The visual editor's page shown, the instrument of the name in its work
// area.
inline qk_vinst::CInstrument* VisualInstrument(CIDEHost& host, const std::string& name) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(host.IDE->VisualEditor);
  return editor != nullptr && editor->WorkArea != nullptr ? FindBelow(editor->WorkArea, name) : nullptr;
}

}  // namespace ide_test
