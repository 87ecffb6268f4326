// The instrument inspector as the environment's tests open it: for one
// instrument, through the inspector host, on its properties page (also by
// the instrument's name, at the height of the whole tree); the instrument
// of a name in the visual editor's work area; the inspector's changes
// applied (F12) and the inspector closed; and the application saved from
// the source page.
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
#include "views/vtest.h"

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

// The instrument of the name in the visual editor's work area, the page
// left as it is.
inline qk_vinst::CInstrument* WorkAreaInstrument(CIDEHost& host, const std::string& name) {
  auto* editor = dynamic_cast<qke_lay::CLayoutEditor*>(host.IDE->VisualEditor);
  return editor != nullptr && editor->WorkArea != nullptr ? FindBelow(editor->WorkArea, name) : nullptr;
}

// The visual editor's page shown, the instrument of the name in its work
// area.
inline qk_vinst::CInstrument* VisualInstrument(CIDEHost& host, const std::string& name) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgVisual - 1), false);
  host.Settle();
  return WorkAreaInstrument(host, name);
}

// The inspector of the instrument of the name in the visual editor's work
// area (the page left as it is), made tall enough for the whole tree.
inline qk_sdi::CInstrumentInspector* InspectNamed(CIDEHost& host, const std::string& name) {
  qk_vinst::CInstrument* instrument = WorkAreaInstrument(host, name);
  qk_sdi::CInstrumentInspector* i = instrument != nullptr ? InspectInstrument(host, instrument) : nullptr;
  if (i != nullptr) {
    i->NewRect(vcore::TRect{i->Rect.x, 10, 520, 700});
    host.Settle();
  }
  return i;
}

inline void ApplyInspector(CIDEHost& host, qk_sdi::CInstrumentInspector* i) {
  vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vcore::VK_F12, 0, 0)};
  i->ReceiveEvent(&e);
  host.Settle();
}

inline void CloseInspector(CIDEHost& host, qk_sdi::CInstrumentInspector* i) {
  view::CEventHandler::Send(i, vcore::evCommand, vcore::cmClose);
  host.Settle();
}

// Saved with Ctrl+S from the source page; the file's text.
inline std::string SaveFromSourcePage(CIDEHost& host, const fs::path& file) {
  host.IDE->Tabs.ActivateTab(std::int32_t(qke_com::pgText - 1), false);
  host.Settle();
  vtest::KeyPress(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  vtest::KeyRelease(host.IDE, 'S', 'S' - 'A' + 1, vcore::kcCtrl);
  host.Settle();
  return ReadFile(file);
}

}  // namespace ide_test
