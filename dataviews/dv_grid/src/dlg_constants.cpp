// The constants and macros editor (dv_grid/dlg_constants.h): the list of
// "NAME = value" lines, the checks of a name and a macro, and the lines
// handed to the owner on OK.
#include "dv_grid/dlg_constants.h"

#include <algorithm>
#include <cstring>

#include "dv_grid/areas.h"
#include "dv_grid/dlg_functions.h"
#include "dv_grid/expr_engine.h"
#include "dv_grid/layers.h"
#include "dv_grid/texts.h"
#include "qk/cp1250.h"
#include "rtbase/case.h"
#include "views/vdlg.h"
#include "views/vmsg.h"

using namespace qk::literals;

namespace dv_grid_ {
const char* const _ConstEditor = "Editor konstant";
const char* const _MacroEditor = "Editor maker";
const char* const _AtomName = "Jméno"_cz;
const char* const _AtomValue = "Hodnota";
const char* const _ConstList = "Seznam konstant";
const char* const _MacroList = "Seznam maker";
const char* const _AtomModify = "Opravit";
const char* const _AtomAdd = "Přidat"_cz;
const char* const _AtomInsert = "Vložit"_cz;
const char* const _AtomDelete = "Smazat";
const char* const _AtomClose = "Uzavřít"_cz;
const char* const _BadConstName = "V názvu konstanty použity nepovolené znaky!"_cz;
const char* const _BadMacroName = "V názvu makra použity nepovolené znaky!"_cz;
const char* const _ConstNameDiffers = "Nesouhlasí jméno konstanty!"_cz;
const char* const _MacroNameDiffers = "Nesouhlasí jméno makra!"_cz;
const char* const _ConstExists = "Jméno konstanty již existuje!"_cz;
const char* const _MacroExists = "Jméno makra již existuje!"_cz;
const char* const _RecursiveMacro = "Rekurzivní makro!"_cz;
const char* const _BadMacro = "Chybně zadané makro!"_cz;
const char* const _NoConstName = "Není zadáno jméno konstanty!"_cz;
const char* const _NoMacroName = "Není zadáno jméno makra!"_cz;
const char* const _DeleteConsts = "chcete smazat označené konstanty?"_cz;
const char* const _DeleteMacros = "chcete smazat označená makra?"_cz;
}  // namespace dv_grid_

namespace sw_dlg2 {

namespace {

constexpr std::int32_t kAtomsW = 500, kAtomsH = 243;
constexpr std::int32_t kAtomsFieldX = 60, kAtomsFieldW = 325, kAtomsEditH = 22;
constexpr std::int32_t kAtomsButtonX = 395, kAtomsButtonW = 92;
constexpr std::uint32_t kAtomsLineHigh = 511;

std::string AtomTrimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::string AtomUpper(std::string s) {
  std::vector<char> b(s.begin(), s.end());
  b.push_back(0);
  rtbase::StrUpper(std::uint32_t(b.size() - 1), b.data());
  return b.data();
}

// A line's name: the text before its first blank or "=".
std::string AtomLineName(const std::string& line) { return line.substr(0, line.find_first_of(" =")); }

std::string AtomLineValue(const std::string& line) {
  const std::size_t eq = line.find('=');
  return eq == std::string::npos ? std::string() : AtomTrimmed(line.substr(eq + 1));
}

}  // namespace

std::string QuoteAtomString(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

bool UnquoteAtomString(const std::string& text, std::string& out) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\'' && i + 2 < text.size() && text[i + 1] == '\'') ++i;
  }
  return true;
}

void CAtomsEditor::Init(const vcom::CRect& rect, view::CEventHandler* owner, vtree::CAVLTree* tree,
                        sw_expr::CTableExprEngine* engine, std::uint32_t mode, std::int32_t layer, std::int32_t col1,
                        std::int32_t row1, std::int32_t col2, std::int32_t row2) {
  owner_ = owner;
  engine_ = engine;
  mode_ = mode;
  layer_ = layer, col1_ = col1, row1_ = row1;
  InitBox(rect, kAtomsW, kAtomsH, Constants() ? dv_grid_::_ConstEditor : dv_grid_::_MacroEditor);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  auto* body = Make<view::CDBNodeView>();
  body->Init(vcore::TRect{0, 0, w, h});
  Register(body);
  auto label = [&](const char* text, std::int32_t x, std::int32_t y, std::int32_t lw) {
    auto* l = Make<vcont::CStaticText>();
    l->Init(sw_dlg::Scaled(x, y, lw, 18), text);
    body->Register(l);
  };
  label(dv_grid_::_AtomName, 5, 18, 50);
  label(dv_grid_::_AtomValue, 5, 52, 55);
  label(Constants() ? dv_grid_::_ConstList : dv_grid_::_MacroList, 10, 73, 200);
  std::string start;
  if (!Constants()) {
    char a[13], b[13];
    // The names count rows from 1.
    sw_dlg::GetItemName2(row1 + 1, col1, true, true, a);
    start = a;
    if (col1 != col2 || row1 != row2) {
      sw_dlg::GetItemName2(row2 + 1, col2, true, true, b);
      start += std::string(":") + b;
    }
  }
  Name = Make<vcont::CEditBox>();
  Name->Init(sw_dlg::Scaled(kAtomsFieldX, 15, kAtomsFieldW, kAtomsEditH), kAtomNameField, "");
  Value = Make<vcont::CEditBox>();
  Value->Init(sw_dlg::Scaled(kAtomsFieldX, 49, kAtomsFieldW, kAtomsEditH), kAtomValueField, start.c_str());
  List = Make<vcont::CListBox>();
  List->Init(sw_dlg::Scaled(10, 91, 375, 137));
  List->SetMultipleSelection(true);
  List->Receiver = this;
  for (view::CView* v : std::initializer_list<view::CView*>{Name, Value, List}) body->Register(v);
  // One line per entry of the tree, in its order; a value that cannot be
  // written is left out.
  vtree::CAVLTreeElem* x = nullptr;
  for (bool ok = tree != nullptr && tree->GetFirst(x); ok && x != nullptr; ok = tree->GetNext(x, x)) {
    const auto& c = *static_cast<sw_expr::CConstTreeElem*>(x);
    char name[sw_expr::kAtomNameMax + 1] = {};
    if (engine_ != nullptr) engine_->ownFrame.atoms.GetAtomNameA(c.atom, sw_expr::kAtomNameMax, name);
    char text[kAtomsLineHigh + 1] = {}, err[81] = {};
    if (!SetTypeValue(80, err, kAtomsLineHigh, text, c.value)) continue;
    std::string value = text;
    if (Constants() && c.value.type == sw_expr::vtString) value = QuoteAtomString(value);
    if (!Constants() && engine_ != nullptr) {
      std::snprintf(text, sizeof text, "%s", value.c_str());
      engine_->ConvertMacroToAbs(layer, row1, col1, kAtomsLineHigh, text);
      value = text;
    }
    List->AddString((std::string(name) + " = " + value).c_str());
  }
  auto button = [&](const char* text, std::uint32_t command, std::int32_t y, bool isDefault = false) {
    auto* b = Make<vcont::CButton>();
    b->Init(sw_dlg::Scaled(kAtomsButtonX, y, kAtomsButtonW, 0), text, command, isDefault);
    b->Receiver = this;
    body->Register(b);
    return b;
  };
  OK = button(vmsg_::_OK, vcore::cmOK, 5, true);
  Cancel = button(dv_grid_::_AtomClose, vcore::cmCancel, 35);
  Modify = button(dv_grid_::_AtomModify, cmAtomModify, 90);
  Add = button(dv_grid_::_AtomAdd, cmAtomAdd, 120);
  Insert = button(dv_grid_::_AtomInsert, cmAtomInsert, 150);
  Delete = button(dv_grid_::_AtomDelete, cmAtomDelete, 180);
  List->SetSelIndex(1);
  shown_ = 0;
  if (Constants()) SetDialogData();
  SetListButtons();
  Name->Select();
}

std::vector<std::string> AtomLines(const vcont::CListBox& list) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= list.Count(); ++i) out.push_back(list.GetString(i));
  return out;
}

std::vector<std::string> CAtomsEditor::Lines() const { return AtomLines(*List); }

void CAtomsEditor::SetDialogData() {
  const std::int32_t sel = List->GetSelIndex();
  if (sel < 1) return;
  const std::string line = List->GetString(sel);
  Name->SetText(AtomLineName(line).c_str());
  Value->SetText(AtomLineValue(line).c_str());
  shown_ = sel;
}

void CAtomsEditor::SetListButtons() {
  const bool any = List->Count() > 0;
  for (vcont::CButton* b : {Modify, Insert, Delete}) {
    b->SetDisable(!any);
    b->InvalidateView();
  }
}

void CAtomsEditor::Refuse(const char* line1, const char* line2) {
  vdlg::DoMessageBox(this, dv_grid_::_Warning, line1, line2, nullptr, vdlg::mbOK, vdlg::miExclamation);
}

bool CAtomsEditor::NameOK(bool modifying) {
  // The whole field is checked, as much as it holds.
  const std::string name = AtomUpper(AtomTrimmed(Name->Text().substr(0, kAtomNameField)));
  if (!sw_dlg::ValidateName(kAtomNameField, name.c_str())) {
    Refuse(Constants() ? dv_grid_::_BadConstName : dv_grid_::_BadMacroName, nullptr);
    return false;
  }
  const char* exists = Constants() ? dv_grid_::_ConstExists : dv_grid_::_MacroExists;
  if (modifying) {
    const std::int32_t sel = List->GetSelIndex();
    if (sel < 1 || AtomUpper(AtomLineName(List->GetString(sel))) != name) {
      Refuse(name.c_str(), Constants() ? dv_grid_::_ConstNameDiffers : dv_grid_::_MacroNameDiffers);
      return false;
    }
  } else {
    for (std::int32_t i = 1; i <= List->Count(); ++i)
      if (AtomUpper(AtomLineName(List->GetString(i))) == name) {
        Refuse(name.c_str(), exists);
        Name->Select();
        return false;
      }
    if (!name.empty() && engine_ != nullptr &&
        engine_->CheckIdConflict(std::uint32_t(name.size() - 1), name.c_str())) {
      Refuse(name.c_str(), exists);
      return false;
    }
  }
  if (!Constants() && engine_ != nullptr && !name.empty()) {
    // The macro's whole stored text is what the formulas get.
    const std::string value = "=" + AtomTrimmed(Value->Text());
    if (engine_->RecurenceMacro(std::uint32_t(name.size() - 1), name.c_str(), std::uint32_t(value.size() - 1),
                                value.c_str())) {
      Refuse(value.c_str(), dv_grid_::_RecursiveMacro);
      return false;
    }
    std::uint32_t code = 0;
    if (!engine_->TestMacro(layer_, row1_, col1_, List, std::uint32_t(value.size() - 1), value.c_str(), code)) {
      Refuse(value.c_str(), dv_grid_::_BadMacro);
      return false;
    }
  }
  return true;
}

bool CAtomsEditor::CreateString(std::string& line) {
  const std::string name = AtomTrimmed(Name->Text());
  if (name.empty()) {
    Refuse(Constants() ? dv_grid_::_NoConstName : dv_grid_::_NoMacroName, nullptr);
    return false;
  }
  line = name + " = " + AtomTrimmed(Value->Text());
  return true;
}

void CAtomsEditor::DeleteLines() {
  if (vdlg::DoMessageBox(this, dv_grid_::_Warning, vmsg_::_AreYouSure,
                         Constants() ? dv_grid_::_DeleteConsts : dv_grid_::_DeleteMacros, nullptr, vdlg::mbYesNo,
                         vdlg::miQuestion) != vdlg::cmYes)
    return;
  std::vector<std::int32_t> marked = List->SelectedItems();  // from 0
  const std::int32_t sel = List->GetSelIndex();
  if (sel >= 1 && std::find(marked.begin(), marked.end(), sel - 1) == marked.end()) marked.push_back(sel - 1);
  std::sort(marked.rbegin(), marked.rend());
  for (std::int32_t i : marked) List->DeleteIndex(i + 1);
  std::int32_t at = std::max(sel, 1);
  if (at > List->Count()) at = List->Count();
  List->SetSelIndex(at);
  List->DisplayUpdate();
  SetDialogData();
  SetListButtons();
}

void CAtomsEditor::Apply() {
  if (owner_ == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = cmAtomsApply;
  e.Data = List;
  owner_->ReceiveEvent(&e);
}

void CAtomsEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || (event->Kind & vcore::evAnyCommand) == 0) {
    sw_dlg::CDialogBox::ReceiveEvent(event);
    return;
  }
  std::string line;
  switch (event->Code) {
    case vcont::ncSelectionMoved:
      if (event->Data != List) break;
      StopEvent(event);
      if (List->GetSelIndex() != shown_) SetDialogData();
      return;
    case cmAtomModify:
      StopEvent(event);
      if (List->GetSelIndex() < 1 || !NameOK(true) || !CreateString(line)) return;
      List->SetSelString(kAtomsLineHigh, line.c_str());
      List->DisplayUpdate();
      Name->Select();
      return;
    case cmAtomAdd:
    case cmAtomInsert: {
      StopEvent(event);
      if (!NameOK(false) || !CreateString(line)) return;
      std::int32_t at = List->GetSelIndex();
      if (event->Code == cmAtomAdd || at < 1) at = List->InsertString(List->Count() + 1, line.c_str());
      else List->InsertString(at, line.c_str());
      List->SetSelIndex(at);
      shown_ = at;
      List->DisplayUpdate();
      SetListButtons();
      Name->Select();
      return;
    }
    case cmAtomDelete:
      StopEvent(event);
      DeleteLines();
      return;
    case vcore::cmOK:
      Apply();
      break;
    default: break;
  }
  sw_dlg::CDialogBox::ReceiveEvent(event);
}

std::uint32_t DoAtomsEditor(view::CNodeView* host, view::CEventHandler* owner, vtree::CAVLTree* tree,
                            sw_expr::CTableExprEngine* engine, std::uint32_t mode, std::int32_t layer,
                            std::int32_t col1, std::int32_t row1, std::int32_t col2, std::int32_t row2) {
  return sw_dlg::RunBox<CAtomsEditor>(host, owner, tree, engine, mode, layer, col1, row1, col2, row2);
}

}  // namespace sw_dlg2
