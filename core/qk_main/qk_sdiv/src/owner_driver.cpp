// The owner and driver boxes (qk_sdiv/choice_boxes.h).
#include <string>

#include "box_text.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_data/channel.h"
#include "qk_expr/idtree.h"
#include "qk_keyw/keywords.h"
#include "qk_msg_/texts.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_vinst/instrument.h"

namespace qk_sdiv {

namespace {

// The name of an identifier.
std::string IdText(qk_expr::CIdTreeElem* elem) {
  const char* chars = nullptr;
  qk::DWORD length = 0;
  elem->GetIdAddress(chars, length);
  return chars ? std::string(chars, length) : std::string();
}

// The trimmed text of a box; empty for "<none>".
std::string ChosenName(const vcont::CComboBox& box) {
  const std::string t = Trimmed(box.GetText());
  return t == qk_msg_::_NONE ? std::string() : t;
}

// The entry (from 1) of a text; 0 when none.
std::int32_t EntryOf(const vcont::CComboBox& box, const std::string& text) {
  for (std::int32_t i = 1; i <= box.Count(); ++i)
    if (box.GetString(i) == text) return i;
  return 0;
}

// The first entry of a box, "<none>".
constexpr std::int32_t kNoneEntry = 1;

}  // namespace

// --- COwnerBox ----------------------------------------------------------------------------------

void COwnerBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, std::uint32_t nameHigh, const char* name) {
  vcont::CComboBox::Init(rect, kOwnerBoxStyle, kChoiceRows);
  UpdateOwners(compiler);
  SetOwner(nameHigh, name);
}

void COwnerBox::UpdateOwners(qk_comp::CCompiler* compiler) {
  const std::string shown = GetText();
  DeleteList();
  if (compiler != nullptr) {
    AddString(qk_msg_::_NONE);
    AddString(qk_keyw::kwBACKGROUND);
    vtree::CAVLTreeElem* e = nullptr;
    for (bool more = compiler->PanelTree.GetFirst(e); more && e; more = compiler->PanelTree.GetNext(e, e)) {
      const auto* entry = static_cast<qk_comp::CInstrumentIdTreeElem*>(e);
      const qk_vinst::CInstrument* owner = entry->Instrument;
      if (owner == nullptr || (owner->StateFlags & kExcludedFromChoice)) continue;
      AddString(BoundedText(kChoiceNameHigh, owner->Name.Text).c_str());
    }
  }
  ListUpdated();
  SetTextString(shown.c_str());
  DisplayUpdate();
}

void COwnerBox::SetOwner(std::uint32_t nameHigh, const char* name) {
  std::string t = Trimmed(BoundedText(nameHigh, name));
  if (t.empty()) t = qk_msg_::_NONE;
  const std::int32_t entry = EntryOf(*this, t);
  SetSelIndex(entry != 0 ? entry : kNoneEntry);
  SetTextString(t.c_str());
  DisplayUpdate();
}

void COwnerBox::GetOwner(std::uint32_t nameHigh, char* name) { CopyOut(ChosenName(*this), nameHigh, name); }

// --- CDriverBox ---------------------------------------------------------------------------------

std::vector<qk_expr::CIdTreeElem*> DriverElements(qk_comp::CCompiler* compiler) {
  std::vector<qk_expr::CIdTreeElem*> drivers;
  if (compiler == nullptr) return drivers;
  qk_expr::CStackFrame* frame = compiler->TopFrame();
  if (frame == nullptr) return drivers;
  qk_expr::CIdSection& root = frame->Identifiers.RootSection;
  // The driver entries are sections of the module's identifiers (or
  // members of one), in the order the driver block declared them.
  for (qk::DWORD i = 0; i < root.NumberOfElements(); ++i) {
    auto* section = dynamic_cast<qk_expr::CIdSection*>(root.Slot(i));
    if (section == nullptr) continue;
    if (auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(section)) {
      drivers.push_back(entry);
      continue;
    }
    for (qk::DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (auto* entry = dynamic_cast<qk_data::CDriversTreeElem*>(section->Slot(k))) drivers.push_back(entry);
  }
  return drivers;
}

void CDriverBox::Init(const TRect& rect, qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem* driver) {
  vcont::CComboBox::Init(rect, kDriverBoxStyle, kChoiceRows);
  UpdateDrivers(compiler);
  SetDriver(compiler, driver);
}

void CDriverBox::UpdateDrivers(qk_comp::CCompiler* compiler) {
  DeleteList();
  AddString(qk_msg_::_NONE);
  for (qk_expr::CIdTreeElem* d : DriverElements(compiler)) AddString(IdText(d).c_str());
  ListUpdated();
}

void CDriverBox::SetDriver(qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem* driver) {
  std::int32_t entry = kNoneEntry;
  if (driver != nullptr && compiler != nullptr) {
    const std::vector<qk_expr::CIdTreeElem*> drivers = DriverElements(compiler);
    for (std::size_t i = 0; i < drivers.size(); ++i)
      if (drivers[i] == driver) entry = std::int32_t(i) + 1 + kNoneEntry;
  }
  SetSelIndex(entry);
  DisplayUpdate();
}

void CDriverBox::GetDriver(qk_comp::CCompiler* compiler, qk_expr::CIdTreeElem*& driver) {
  driver = nullptr;
  const std::string name = ChosenName(*this);
  if (name.empty()) return;
  for (qk_expr::CIdTreeElem* d : DriverElements(compiler))
    if (IdText(d) == name) {
      driver = d;
      return;
    }
}

void CDriverBox::SetDriverName(std::uint32_t nameHigh, const char* name) {
  const std::string t = BoundedText(nameHigh, name);
  const std::int32_t entry = EntryOf(*this, Trimmed(t));
  if (entry != 0) SetSelIndex(entry);
  else SetTextString(t.c_str());
  DisplayUpdate();
}

void CDriverBox::GetDriverName(std::uint32_t nameHigh, char* name) { CopyOut(ChosenName(*this), nameHigh, name); }

}  // namespace qk_sdiv
