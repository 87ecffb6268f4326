// The information tree (qke_tree/tree_editor.h): what one chosen
// instrument reads, writes, activates and calls, and its procedures.
#include "qke_tree/tree_editor.h"

#include "qk_vinst/instrument.h"
#include "qke_com/com_ide.h"

namespace qke_tree {

using qk_vinst::CInstrument;

CInstrument* CTreeEditor::InformationInstrument() const {
  if (Information == nullptr || Information->Roots().empty()) return nullptr;
  return static_cast<CInstrumentTreeElem*>(Information->Roots()[0].get())->Item;
}

bool CTreeEditor::InformationShows(const CInstrument* instrument) const {
  return instrument != nullptr && InformationInstrument() == instrument;
}

void CTreeEditor::OnNotify110(CInstrument* instrument, qk::BYTE keep, qk::BYTE several) {
  (void)several;
  if (keep != 0 || InformationShows(instrument)) return;
  ShowInformation(instrument);
}

void CTreeEditor::RememberOpening(CInstrumentTreeElem* element) { (void)element; }

void CTreeEditor::ShowInformation(CInstrument* instrument) {
  if (Information == nullptr) return;
  Information->DeleteTree(false);
  (void)instrument;
  Information->TreeUpdated();
}

}  // namespace qke_tree
