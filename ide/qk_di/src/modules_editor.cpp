// The imported modules' editors: the values of a module in the language's
// words, the list sheet (new modules, deleting, cell editors), the module
// sheet, their editors with the head, menu and tool box, and the makers of
// kinds 4 and 5.
#include "qk_di/modules_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_comp/module.h"
#include "qk_data/channel.h"
#include "qk_di/editor_makers.h"
#include "qk_di/editor_texts.h"
#include "qk_di/icons.h"
#include "qk_di/inspector.h"
#include "qk_di/kinds.h"
#include "qk_di/module.h"
#include "qk_di/server_list.h"
#include "qk_di/settings.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_di/values.h"
#include "qk_err/record.h"
#include "qk_expr/element.h"
#include "qk_keyw/keywords.h"
#include "qk_expr/server_lists.h"
#include "qk_expr/source_buffer.h"
#include "qk_sdi_/sdi_.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "w32/registry.h"

namespace qk_diimp {

using namespace qk::literals;

namespace {

// Edits imported modules in two sheets over a shared base: a list with a row per module and a
// column per field, and a single module with a row per field. ModuleFieldText turns a field into
// text, MakeCellEditor offers it for editing and TakeValue writes it back into the compiler's
// tree. The modules are looked up in that tree at every call, so nothing is cached by row. Changes
// mark the page unsaved, and additions, removals and new names are reported to the event handler.
// SetCompiler has to come before anything is shown.
constexpr DWORD kEditorGroup = qk_dicom::kDataPageSaved;
constexpr DWORD kSheetFontContext = 27;
// The last index of a buffer, not its size: the message arrays are declared with 512 characters.
constexpr DWORD kMessageHigh = 511;
constexpr DWORD kLineHigh = 8191;
constexpr DWORD kAttributeIndent = 2;
// The spaces belong to the mark, so an equals sign without them does not count as the end of the
// keyword.
constexpr char kValueCut[] = " = ";
constexpr char kJoinServers[] = "; ";
// The list sheet's column settings.
constexpr DWORD kColumnOptions = 16;
constexpr DWORD kWidthByContent = 3;
constexpr DWORD kRowLabelWidthMode = 1;
constexpr DWORD kRowLabelOptions = 20;
constexpr DWORD kValueColumnOptions = 64;
// The tool box's gap.
constexpr DWORD kGapValue = 8;
constexpr std::uint32_t kCommandKinds = 0x3000;

// Ordered by field number, with field f at f - 1. The list uses these as column titles and the
// module sheet as row labels.
const char* const kFieldLabels[kModuleFieldCount] = {"Jméno"_cz, "scope", "required", "server"};
// These words are offered in the combo boxes, compared in TakeValue and measured for the column
// widths. They have to match what the attribute texts yield, or WordBox would not find the current
// value and would select its first entry.
constexpr char kImportedLocally[] = "imported_locally";
constexpr char kImportedRemotely[] = "imported_remotely";
constexpr char kDefault[] = "default";
constexpr char kNotRequired[] = "not_required";
constexpr char kOnStartup[] = "on_startup";
constexpr char kContinuously[] = "continuously";

const char* ModuleTitle() { return "Dovážené moduly"_cz; }
const char* ModuleDescription() {
  return "Seznam dovážených modulů do aplikace a nastavení parametrů pro komunikaci s moduly."_cz;
}
const char* ParameterTitle() { return "Parametr"; }
const char* ValueTitle() { return "Hodnota"; }
const char* ModuleMenuTitle() { return "Modul"; }

DWORD Length(const char* s) { return DWORD(std::strlen(s)); }

// Blank or empty text gives an empty string. For " a b " the first kept index is 1 and the last 3,
// so three characters, "a b", remain.
std::string Trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// An attribute text with everything up to its first " = " removed.
std::string AfterKeyword(const char* text) {
  // Only the first mark is cut: "server = a = b" becomes "a = b". A text without the mark is just
  // trimmed.
  std::string t = text;
  const std::size_t cut = t.find(kValueCut);
  if (cut != std::string::npos) t.erase(0, cut + std::strlen(kValueCut));
  return Trim(t);
}

// Accepts a null target, so callers need not test it.
void Assign(DWORD high, char* text, const std::string& value) {
  if (text != nullptr) rtbase::StrAssign(high, text, DWORD(value.size()), value.c_str());
}

// Ends and frees a view and clears the caller's pointer, so a second call does nothing.
void EndView(view::CView*& v) {
  if (v == nullptr) return;
  v->Done();
  delete v;
  v = nullptr;
}

// Empties the module's server list but keeps the list object itself for the entries read next. A
// module without a list is left alone.
void DisposeServers(qk_data::CImportedModule* module) {
  if (module->Servers == nullptr) return;
  while (vlist::CListElem* e = module->Servers->first) {
    // The head is moved on before the element is freed, because its next pointer cannot be read
    // afterwards.
    module->Servers->first = e->next;
    if (auto* server = dynamic_cast<qk_expr::CServerListElem*>(e)) server->Done();
    qk_expr::StorageDelete(e);
  }
  // The loop has advanced only the first pointer; Reset brings the rest of the list into line with
  // being empty.
  module->Servers->Reset();
}

// Reads one server entry through the compiler's link buffer into the
// module's list; false when the core cannot read it.
bool ReadServer(qk_comp::CCompiler* compiler, qk_data::CImportedModule* module, std::string entry) {
  if (Trim(entry).empty()) return false;
  // The entry is closed with a semicolon for the compiler: "x" is read as "x;", and a text that
  // already ends in one stays as it is.
  if (entry.back() != ';') entry += ';';
  // Stands in when the compiler has no link buffer of its own. It lives on the stack, so compiling
  // has to be stopped before the function returns, which happens on both outcomes.
  qk_comp::CLinkBuffer own;
  qk_comp::CLinkBuffer* buffer = &own;
  qk_expr::CSourceTextBuffer* shared = nullptr;
  if (compiler->GetSourceBuffer(qk_expr::kLinkBufferId, shared))
    if (auto* link = dynamic_cast<qk_comp::CLinkBuffer*>(shared)) buffer = link;
  buffer->Init(entry.c_str(), DWORD(entry.size()));
  // The compiler's current instrument is remembered here and put back after the text is read, so a
  // compilation context set by someone else survives.
  qk_vinst::CInstrument* compiled = compiler->PCompiledInstrument;
  compiler->StartCompileText(buffer, false, compiled);
  char message[kMessageHigh + 1] = "";
  qk_expr::CServerListElem* server = nullptr;
  const bool ok = module->ReadServerAttribute(kMessageHigh, message, false, false, false, module, server);
  compiler->StopCompileText();
  compiler->PCompiledInstrument = compiled;
  if (!ok || server == nullptr) return false;
  // The list is created with the first server that could be read. Appending hands the element to
  // the module, and DisposeServers frees it later.
  if (module->Servers == nullptr) module->Servers = utilkit::StorageNew<vlist::CList>();
  module->Servers->Append(server);
  return true;
}

// A combo box of words with the entry equal to the text selected (the
// first when none is).
vcont::CComboBox* WordBox(qk_dicom::CInspectorSettings* settings, const std::vector<const char*>& words,
                          const std::string& current) {
  auto* box = new vcont::CComboBox;
  box->Init(vcore::TRect{}, settings != nullptr ? settings->comboStyle : 0x10001);
  for (const char* w : words) box->AddString(w);
  if (settings != nullptr) box->SetEditable(!settings->dropDownList);
  // The box counts from 1. With the four words of the required field and "continuously" as the
  // current text, the selection is 4; a text that matches nothing leaves it at 1.
  std::int32_t pick = 1;
  for (std::int32_t i = 1; i <= box->Count(); ++i)
    if (box->GetString(i) == current) pick = i;
  box->SetSelIndex(pick);
  return box;
}

}  // namespace

// --- Values -------------------------------------------------------------------------------------

bool IsRemoteModule(qk_data::CImportedModule* module) {
  // Both bits are needed. A module imported locally has the imported bit alone and gives false, as
  // does a null module.
  constexpr DWORD remote = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
  return module != nullptr && (module->Scope & remote) == remote;
}

// Gives the full text of a field in the language's words. TakeValue compares against it and the
// cell editors start from it, so it must not be shortened or masked; what the sheets display comes
// from ModuleCellText.
std::string ModuleFieldText(qk_data::CImportedModule* module, DWORD field) {
  if (module == nullptr) return {};
  // Filled with zeros, so a conversion that writes nothing reads as empty text.
  std::vector<char> line(kLineHigh + 1, '\0');
  switch (field) {
    case mfName: return qk_dicom::IdentifierName(module);
    case mfScope:
      qk_expr::CIdTreeElem::ScopeAttributeToString(module->Scope, kAttributeIndent, false, kLineHigh, line.data());
      return AfterKeyword(line.data());
    case mfRequired:
      // The required setting lives in the same Scope word as the scope itself, which is why
      // TakeValue clears just the bits of the field it changes.
      qk_expr::CIdTreeElem::RequiredAttributeToString(module->Scope, kAttributeIndent, false, kLineHigh,
                                                      line.data());
      return AfterKeyword(line.data());
    case mfServers: {
      std::string out;
      if (module->Servers == nullptr) return out;
      for (vlist::CListElem* e = module->Servers->first; e != nullptr; e = e->next) {
        auto* server = dynamic_cast<qk_expr::CServerListElem*>(e);
        if (server == nullptr) continue;
        // Emptied for every server, or an entry that writes nothing would repeat the text of the
        // one before.
        line[0] = '\0';
        qk_expr::CIdTreeElem::ServerAttributeToString(server, kAttributeIndent, false, false, false, kLineHigh,
                                                      line.data());
        // The separator is added only once there is text before it, so two servers give "a; b"
        // without a leading or trailing mark.
        out += (out.empty() ? "" : kJoinServers) + AfterKeyword(line.data());
      }
      return out;
    }
    default: return {};
  }
}

// For display only. If an editor started from this text, the mask would be written back in place
// of the real password.
std::string ModuleCellText(qk_data::CImportedModule* module, DWORD field) {
  const std::string text = ModuleFieldText(module, field);
  return field == mfServers ? MaskServerPasswords(text) : text;
}

// --- CModuleSheetBase ---------------------------------------------------------------------------

void CModuleSheetBase::Init(const vcore::TRect& rect, qk_dicom::CAbstractDataEditor* owner) {
  // The handler, settings and environment are copied from the owner, so the owner's base Init has
  // to run before this one.
  editor = owner;
  diIDE = owner->diIDE;
  eventHandler = owner->eventHandler;
  settings = owner->settings;
  dv_leaf::CSheetDataView::Init(rect, kModulesSheetOptions, 0, "");
  UseFont();
}

void CModuleSheetBase::Done() {
  // With the compiler gone the list answers with no rows and TakeValue reports no change, should a
  // late call still arrive.
  compiler = nullptr;
  dv_leaf::CSheetDataView::Done();
}

void CModuleSheetBase::UseFont() {
  SetFont(vcore::IGCArray[kSheetFontContext].Font,
          settings != nullptr ? settings->colorDefault : dv_leaf::kDefaultColour, true);
}

bool CModuleSheetBase::DS_GetTableInfo(DWORD index, DWORD maskHigh, const char* mask, DWORD& handle,
                                       DWORD& parentId, char* name, vgr::TIcon& icon, vgr::TIcon& secondIcon,
                                       vgr::HFONT& font, DWORD& textColour, DWORD& reserved, DWORD& tableFlags,
                                       DWORD& rowMode, std::int32_t& rowDepth) {
  // The base supplies defaults, then the handle and the options are replaced. tableOptions is set
  // in the constructors of the two derived sheets and is all that differs here.
  dv_leaf::CSheetDataView::DS_GetTableInfo(index, maskHigh, mask, handle, parentId, name, icon, secondIcon, font,
                                           textColour, reserved, tableFlags, rowMode, rowDepth);
  if (index != kModulesTable) return false;
  handle = kModulesTable;
  tableFlags = tableOptions;
  return true;
}

void CModuleSheetBase::SetSaved(bool saved) {
  // Only the change to unsaved reaches the environment; the return to saved stays within the
  // sheet.
  if (!saved && diIDE != nullptr) diIDE->SetSaved(kEditorGroup, false);
  dv_leaf::CSheetDataView::SetSaved(saved);
}


// Calls the handler directly with the module's address as an integer. The call is finished before
// the sheet goes on, which DS_DeleteRowNumber depends on.
void CModuleSheetBase::Tell(std::uint32_t code, const void* p1) {
  if (eventHandler == nullptr) return;
  vcore::TEvent e;
  e.Kind = qk_dicom::kNotificationKind;
  e.Code = code;
  qk_dicom::SetNotificationParameters(e, reinterpret_cast<std::uintptr_t>(p1), 0);
  eventHandler->ReceiveEvent(&e);
}

// Loads or stores the column layout under the given name in the current user's registry. The list
// and the module sheet use different names, so neither overwrites the other.
void CModuleSheetBase::Layout(const char* name, bool write) {
  const qk_dicom::TStr259_ path = qk_dicom::GetRegistryPath(Length(name), name);
  const DWORD high = Length(path.Text);
  if (write)
    RegistryWriteSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER, false);
  else
    RegistryReadSettings(0, "", high, path.Text, w32::HKEY_CURRENT_USER);
}

// Makes the editor that suits the field; the caller owns it and hands it back to TakeValue.
// listOrder chooses the order of the scope words, and withEmpty, used for a module just appended,
// puts an empty entry first and selects it.
view::CView* CModuleSheetBase::MakeCellEditor(qk_data::CImportedModule* module, DWORD field, bool listOrder,
                                              bool withEmpty) {
  const std::string current = ModuleFieldText(module, field);
  switch (field) {
    case mfName: {
      // The name refused last opens again once.
      const bool again = module == refusedModule_;
      // Cleared whenever a name editor opens, also for another module, so a refused text cannot
      // turn up again later on a module that has been left in the meantime.
      refusedModule_ = nullptr;
      auto* box = new vcont::CEditBox;
      box->Init(vcore::TRect{}, kValueChars, again ? refused_.c_str() : current.c_str());
      return box;
    }
    case mfScope: {
      std::vector<const char*> words;
      if (withEmpty) words.push_back("");
      if (listOrder) {
        words.push_back(kImportedLocally);
        words.push_back(kImportedRemotely);
      } else {
        words.push_back(kImportedRemotely);
        words.push_back(kImportedLocally);
      }
      // An empty current text matches the empty entry, so the combo box shows no word as if it had
      // been chosen already.
      return WordBox(settings, words, withEmpty ? std::string() : current);
    }
    case mfRequired: {
      std::vector<const char*> words;
      if (withEmpty) words.push_back("");
      for (const char* w : {kDefault, kNotRequired, kOnStartup, kContinuously}) words.push_back(w);
      return WordBox(settings, words, withEmpty ? std::string() : current);
    }
    case mfServers: {
      auto* box = new CServerListBox;
      // The box is told whether the module is remote as its Scope stands now; a scope changed
      // later takes effect when the editor is opened again.
      box->Init(vcore::TRect{}, IsRemoteModule(module));
      box->SetValueText(DWORD(current.size()), current.c_str());
      return box;
    }
    default: return nullptr;
  }
}

// Takes the text out of the editor, always ends the editor, and stores the text in the module. The
// result tells the caller whether nothing changed, a value was stored or a name was refused;
// marking the page unsaved is left to the caller.
CModuleSheetBase::TTaken CModuleSheetBase::TakeValue(qk_data::CImportedModule* module, DWORD field,
                                                     view::CView*& cellEditor, bool discard) {
  if (discard || module == nullptr || compiler == nullptr) {
    EndView(cellEditor);
    return tkUnchanged;
  }
  std::string text;
  if (auto* servers = dynamic_cast<CServerListBox*>(cellEditor))
    text = servers->ValueText();
  else if (auto* combo = dynamic_cast<vcont::CComboBox*>(cellEditor))
    text = combo->GetSelIndex() > 0 ? combo->GetString(combo->GetSelIndex()) : combo->GetText();
  else if (auto* edit = dynamic_cast<vcont::CEditBox*>(cellEditor))
    text = edit->Text();
  text = Trim(text);
  // The text has been copied by now, so the editor can go before a message box may open over the
  // sheet.
  EndView(cellEditor);
  // Leaving a cell without a change stops here. For the servers this also avoids disposing of the
  // list and reading it again.
  if (text == ModuleFieldText(module, field)) return tkUnchanged;
  switch (field) {
    case mfName: {
      // The system section of imports has to be selected before the conflict check, which looks at
      // names in the compiler.
      compiler->SetSystemSection(kImportSystemSection);
      char message[kMessageHigh + 1] = "";
      // The identifier calls want the last index of the name: 3 for a name of four characters. An
      // empty name has none, so 0 stands in and the test below refuses it.
      const DWORD high = text.empty() ? 0 : DWORD(text.size() - 1);
      if (text.empty() || compiler->CheckIdConflict(kMessageHigh, message, high, text.c_str())) {
        vdlg::DoMessageBox(this, vmsg_::_Error, text.c_str(), message, nullptr, vdlg::mbOK, vdlg::miStop);
        // The text and its module are kept together, so that MakeCellEditor offers the refused
        // text again to that module and to no other.
        refused_ = text;
        refusedModule_ = module;
        return tkRefused;
      }
      const std::string old = qk_dicom::IdentifierName(module);
      // The name is changed through the tree, which finds elements by it, rather than in the
      // module alone. The notification follows, when the new name can already be read.
      compiler->GlobalTree.ChangeId(old.empty() ? 0 : DWORD(old.size() - 1), old.c_str(), high, text.c_str());
      Tell(qk_di::ntIdentifierChanged, module);
      break;
    }
    case mfScope:
      // The old scope bits are dropped first, so going from remote to local leaves no remote bit
      // behind. The rest of the word, such as the required bits, stays.
      module->Scope &= ~qk_attr::kScopeBits;
      if (text == kImportedRemotely)
        module->Scope |= qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
      else if (text == kImportedLocally)
        module->Scope |= qk_attr::sfScopeImported;
      break;
    case mfRequired:
      // Cleared before one is set, so on startup and continuously cannot both remain.
      module->Scope &= ~qk_attr::kRequiredBits;
      if (text == kOnStartup)
        module->Scope |= qk_attr::sfRequiredOnStartup;
      else if (text == kContinuously)
        module->Scope |= qk_attr::sfRequiredContinuously;
      break;
    case mfServers:
      // The list is replaced as a whole, not merged: the old servers go and the entries of the
      // text are read in their order.
      DisposeServers(module);
      for (const std::string& part : SplitOutsideLiterals(text, ';')) {
        const std::string entry = Trim(part);
        if (entry.empty() || !ReadServer(compiler, module, entry)) break;
      }
      break;
    default: break;
  }
  return tkChanged;
}

// --- CModulesSheet ------------------------------------------------------------------------------

CModulesSheet::CModulesSheet() { tableOptions = kModulesTableOptions; }

// Does nothing until the owner has a compiler. Clear comes before the new compiler is stored, and
// SetData after it, because the rows are read from the tree of the stored one.
void CModulesSheet::SetCompiler() {
  if (editor == nullptr || editor->compiler == nullptr) return;
  Clear();
  compiler = editor->compiler;
  UseFont();
  SetData();
}

// The table has to be shown before a cell in it can be selected. The selection starts in the scope
// column of row 1, and the saved layout is applied last.
void CModulesSheet::Activate() {
  ShowTable(kModulesTable);
  SelCellNumber(1, mfScope);
  Layout("sheets\\modules", false);
}

void CModulesSheet::Deactivate() {
  // Closing first lets a pending value be taken while the compiler and the module are still at
  // hand.
  CloseCellEditor(false);
  Layout("sheets\\modules", true);
}

// Translates a row number into a module by counting modules in tree order. With a module A in the
// root followed by a section holding B and C, rows 1 to 3 are A, B and C, and row 4 is null. Row
// numbers shift when modules are added or removed, so a row must not be kept across such a change.
qk_data::CImportedModule* CModulesSheet::ModuleAt(DWORD row) {
  if (compiler == nullptr || row == 0) return nullptr;
  // The modules stand in the tree's root or in its system section.
  qk_expr::CIdTree& tree = compiler->GlobalTree;
  DWORD n = 0;
  auto counted = [&](qk_expr::CIdTreeElem* e) {
    auto* m = dynamic_cast<qk_data::CImportedModule*>(e);
    // The counter moves only for modules, since the test for null stands before the increment;
    // other elements take no row.
    return m != nullptr && ++n == row ? m : nullptr;
  };
  for (DWORD i = 0; i < tree.RootSection.NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* slot = tree.RootSection.Slot(i);
    // A module in the root is counted here and never searched as a section.
    if (dynamic_cast<qk_data::CImportedModule*>(slot) != nullptr) {
      if (qk_data::CImportedModule* m = counted(slot)) return m;
      continue;
    }
    auto* section = dynamic_cast<qk_expr::CIdSection*>(slot);
    if (section == nullptr) continue;
    // A section of data elements holds no modules.
    DWORD dek = qk_dicom::dekNone;
    qk_dicom::GetDEKOfKind(section->Kind, dek);
    // Both conditions are needed to skip: the kind word has to name an element kind and the
    // section has to be one of data elements.
    if (dek != qk_dicom::dekNone && section->AsDataElementSection() != nullptr) continue;
    for (DWORD k = 0; k < section->NumberOfElements(); ++k)
      if (qk_data::CImportedModule* m = counted(section->Slot(k))) return m;
  }
  return nullptr;
}

bool CModulesSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                     DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                     DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars,
                                     vcom::TPoint& iconSize, vgr::HFONT& font, DWORD& colour) {
  // Column numbers equal field numbers, so a column is passed on as the field in reading and
  // editing alike.
  if (index < 1 || index > kModuleFieldCount) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  const char* label = kFieldLabels[index - 1];
  if (title != nullptr) rtbase::StrAssign(high, title, Length(label), label);
  // Finds the widest text of a column, its title included. For the scope column that is
  // "imported_remotely" with 17 characters, for the required column "continuously" with 12.
  auto longest = [&](std::initializer_list<const char*> words) {
    DWORD n = Length(label);
    for (const char* w : words) n = std::max(n, Length(w));
    return n;
  };
  switch (index) {
    case mfName:
      contentFlags = kColumnOptions;
      maxChars = kNameChars;
      break;
    case mfScope:
      widthMode = kWidthByContent;
      contentFlags = kColumnOptions;
      maxChars = longest({kImportedLocally, kImportedRemotely});
      break;
    case mfRequired:
      widthMode = kWidthByContent;
      contentFlags = kColumnOptions;
      maxChars = longest({kOnStartup, kDefault, kContinuously});
      break;
    default: break;
  }
  return true;
}

// One row more than there are modules: three modules give 4 rows, and the last is the row for
// adding one. Without a compiler nothing could be added, so there is no such row either.
DWORD CModulesSheet::DS_ReadRowsCount(DWORD) {
  if (compiler == nullptr) return 0;
  DWORD n = 0;
  while (ModuleAt(n + 1) != nullptr) ++n;
  return n + 1;
}

bool CModulesSheet::DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  qk_data::CImportedModule* m = ModuleAt(row);
  if (m == nullptr) {
    // The row for adding shows its prompt in every column and answers false, which sets it apart
    // from a row with a module.
    Assign(high, text, qk_di_::_AddRow);
    return false;
  }
  Assign(high, text, ModuleCellText(m, column));
  return true;
}

// Adds a module under a fresh name. The name is checked first, then the module is filled in and
// put into the tree, and the flags and notifications follow only when both steps succeeded.
bool CModulesSheet::DS_AppendRow(DWORD) {
  if (compiler == nullptr) return false;
  char id[kNameChars] = "";
  qk_dicom::GetNewIdentifierOfTIK(compiler, qk_dicom::tikModule, kNameChars - 1, id);
  const DWORD high = Length(id) > 0 ? Length(id) - 1 : 0;
  char message[kMessageHigh + 1] = "";
  compiler->SetSystemSection(kImportSystemSection);
  bool ok = !compiler->CheckNewIdConflict(kMessageHigh, message, high, id, nullptr);
  qk_data::CImportedModule* m = nullptr;
  if (ok) {
    m = utilkit::StorageNew<qk_data::CImportedModule>();
    // The compiler, the name and the scope are set before the module enters the tree, so no one
    // finds it there half filled.
    m->PExpressionEngine = compiler;
    m->SetId(high, id);
    m->Scope |= qk_attr::sfScopeImported;
    ok = compiler->GlobalTree.AddElement(high, id, m);
    if (!ok) {
      // The tree did not take the module, so it still belongs here and is ended and freed by hand.
      m->Done();
      void* block = m;
      rtbase::StorageFree(block);
      m = nullptr;
    }
  }
  if (!ok) {
    vdlg::DoMessageBox(this, vmsg_::_Error, id, "", message, vdlg::mbOK, vdlg::miStop);
    return false;
  }
  // Flag1 of the import block says that there are modules; DS_DeleteRowNumber clears it again when
  // the last one is gone.
  compiler->Blocks[qk_comp::bkImport].Flag1 = 1;
  compiler->Blocks[qk_comp::bkImport].Flag2 = 1;
  SetSaved(false);
  Tell(qk_di::ntModuleAdded, m);
  return true;
}

bool CModulesSheet::DS_DeleteRowNumber(DWORD, DWORD row) {
  if (compiler == nullptr) return false;
  // The modules are collected before the first is deleted. Deleting while counting would move the
  // following ones up, so row 3 would already mean another module. The given row goes together
  // with the selected ones, each once.
  std::vector<qk_data::CImportedModule*> gone;
  for (DWORD r = 1;; ++r) {
    qk_data::CImportedModule* m = ModuleAt(r);
    if (m == nullptr) break;
    if (r == row || IsRowSelected(r)) gone.push_back(m);
  }
  for (qk_data::CImportedModule* m : gone) {
    // Reported before the deletion, while the pointer still leads to a module that the receiver
    // can look up.
    Tell(qk_di::ntItemRemoved, m);
    compiler->GlobalTree.DeleteHandle(m->Handle);
  }
  if (!gone.empty()) SetSaved(false);
  if (ModuleAt(1) == nullptr) compiler->Blocks[qk_comp::bkImport].Flag1 = 0;
  return true;
}

bool CModulesSheet::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& cellEditor) {
  cellEditor = nullptr;
  // Reset at every opening, so the empty entry appears just for the cell whose opening created the
  // module.
  appended_ = false;
  qk_data::CImportedModule* m = ModuleAt(row);
  if (m == nullptr) {
    // The row of a new module makes the module first.
    if (!DS_AppendRow(table)) return false;
    // The added module has turned the former prompt row into a module row with a new prompt below
    // it, so the table is read again before the row is looked up.
    UpdateTable(kModulesTable);
    m = ModuleAt(row);
    if (m == nullptr) return false;
    appended_ = true;
  }
  cellEditor = MakeCellEditor(m, column, true, appended_);
  return cellEditor != nullptr;
}

void CModulesSheet::DS_DoneCellEditor(DWORD, DWORD row, DWORD column, view::CView*& cellEditor, bool discard) {
  if (cellEditor == nullptr) return;
  // The module is looked up again by its row, as no pointer is kept while the editor is open.
  const TTaken taken = TakeValue(ModuleAt(row), column, cellEditor, discard);
  // The list is marked unsaved after any taken text, a refused name too.
  if (taken != tkUnchanged) SetSaved(false);
  // A refused name keeps its cell in error: the editor opens again there
  // with the refused text (MakeCellEditor).
  if (taken == tkRefused) KeepCellInError();
  UpdateTable(kModulesTable);
}

// --- CModuleSheet -------------------------------------------------------------------------------

CModuleSheet::CModuleSheet() { tableOptions = kModuleTableOptions; }

void CModuleSheet::SetCompiler() {
  if (editor == nullptr || editor->compiler == nullptr) return;
  Clear();
  compiler = editor->compiler;
  // The module shown so far belonged to the previous compiler's tree. Until SetModule names
  // another one, the value column is empty and cannot be edited.
  module = nullptr;
  UseFont();
  SetData();
  ShowTable(kModulesTable);
  SelRowNumber(1);
  Layout("sheets\\module", false);
}

void CModuleSheet::Deactivate() {
  CloseCellEditor(false);
  Layout("sheets\\module", true);
  // Dropped after the cell editor is closed, because closing may still write into the module.
  module = nullptr;
}

void CModuleSheet::SetModule(qk_data::CImportedModule* shown) {
  // The pointer is only borrowed, as the module belongs to the compiler's tree. Null is allowed
  // and empties the value column.
  module = shown;
  UpdateTable(kModulesTable);
}


bool CModuleSheet::DS_GetColumnInfo(DWORD index, DWORD table, DWORD high, char* title, DWORD& widthMode,
                                    DWORD& contentFlags, std::int32_t& width, std::int32_t& userWidth,
                                    DWORD& textJustify, DWORD& iconJustify, DWORD& maxChars, vcom::TPoint& iconSize,
                                    vgr::HFONT& font, DWORD& colour) {
  if (index < 1 || index > 2) return false;
  dv_leaf::CSheetDataView::DS_GetColumnInfo(index, table, high, title, widthMode, contentFlags, width, userWidth,
                                            textJustify, iconJustify, maxChars, iconSize, font, colour);
  const char* label = index == 1 ? ParameterTitle() : ValueTitle();
  if (title != nullptr) rtbase::StrAssign(high, title, Length(label), label);
  // The first column acts as a row label with the parameter's name and never opens an editor; the
  // second holds the values.
  if (index == 1) {
    widthMode = kRowLabelWidthMode;
    contentFlags = kRowLabelOptions;
    maxChars = kNameChars;
  } else {
    contentFlags = kValueColumnOptions;
    maxChars = kValueChars;
  }
  return true;
}

// The rows are the fields, so their number is fixed and the labels stay visible even without a
// module.
DWORD CModuleSheet::DS_ReadRowsCount(DWORD) { return kModuleFieldCount; }

bool CModuleSheet::DS_ReadDataString(DWORD, DWORD row, DWORD column, DWORD high, char* text, DWORD& textColour) {
  textColour = dv_leaf::kDefaultColour;
  if (row < 1 || row > kModuleFieldCount) return false;
  if (column == 1)
    Assign(high, text, kFieldLabels[row - 1]);
  else
    Assign(high, text, module != nullptr ? ModuleCellText(module, row) : std::string());
  return true;
}

bool CModuleSheet::DS_CreateCellEditor(DWORD, DWORD row, DWORD column, view::CView*& cellEditor) {
  cellEditor = nullptr;
  // Editing needs a module and a cell of the value column; in the other cases the editor pointer
  // stays null.
  if (module == nullptr || column != 2 || row < 1 || row > kModuleFieldCount) return false;
  cellEditor = MakeCellEditor(module, row, false, false);
  return cellEditor != nullptr;
}

void CModuleSheet::DS_DoneCellEditor(DWORD, DWORD row, DWORD, view::CView*& cellEditor, bool discard) {
  if (cellEditor == nullptr) return;
  // A refused name leaves the module sheet as it was.
  const TTaken taken = TakeValue(module, row, cellEditor, discard);
  if (taken == tkChanged) SetSaved(false);
  // A refused name keeps its cell in error: the editor opens again there
  // with the refused text (MakeCellEditor).
  if (taken == tkRefused) KeepCellInError();
  UpdateTable(kModulesTable);
}

// --- Tool box query -------------------------------------------------------------------------------

bool CModulesToolBoxQuery::GetView(DWORD group, DWORD id, DWORD key, DWORD index, qke_di::TAnswer& answer) {
  // Group, id and context must all fit, otherwise the question concerns another editor's tool box.
  // Indexes 0 to 2 are answered and the rest end the list.
  if (group != kEditorGroup || id != kEditorGroup || key != kModulesContext) return false;
  switch (index) {
    case 0:
      answer = {qke_di::akGap, kGapValue, nullptr, nullptr, nullptr};
      return true;
    case 1:
      answer = {qke_di::akButton, cmAppendModule, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine,
                qk_di_::_MenuAppend};
      return true;
    case 2:
      answer = {qke_di::akButton, cmDeleteModule, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine,
                qk_di_::_MenuDelete};
      return true;
    default: return false;
  }
}

// --- Editors --------------------------------------------------------------------------------------

namespace {

void InitHead(qk_dicom::CCommentView& head, const vcore::TRect& rect) {
  head.Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, Length(ModuleTitle()), ModuleTitle(),
            Length(ModuleDescription()), ModuleDescription(), qk_di_::PiconModule40);
}

// The area left under the header. A window lower than the header yields height 0 rather than a
// negative one.
vcore::TRect Below(const vcore::TRect& rect) {
  return {0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
}

}  // namespace

// An editor made without an environment has handed its menu bar to nobody, so it frees the bar
// itself. With an environment the bar is left to that side.
CModulesEditor::~CModulesEditor() {
  if (menu != nullptr && diIDE == nullptr) {
    menu->Done();
    delete menu;
  }
}

// The base comes first because the sheet copies the environment, handler and settings from this
// editor. The menu is completed before RegisterEditor passes it on together with the tool box
// query.
void CModulesEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                          qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  InitHead(head_, rect);
  Register(&head_);
  sheet.Init(Below(rect), this);
  container_.Init(Below(rect), &sheet);
  container_.Resize = view::rsFill;
  Register(&container_);
  menu = new view::CMenuBar;
  auto* items = new view::CPopUpMenu;
  items->AddItem(qk_di_::_MenuAppend, nullptr, 0, qk_sdi_::PiconAppendLine, qk_sdi_::GiconAppendLine, cmAppendModule);
  items->AddItem(qk_di_::_MenuDelete, nullptr, 0, qk_sdi_::PiconDeleteLine, qk_sdi_::GiconDeleteLine, cmDeleteModule);
  items->InitItems();
  menu->AddMenu(ModuleMenuTitle(), 0, nullptr, nullptr, items);
  menu->InitItems();
  editorContext = kModulesContext;
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, kModulesContext, menu, &toolBoxQuery, nullptr);
}

void CModulesEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  head_.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container_.NewRect(Below(rect));
}

// Carries out the two commands of the menu and the tool box on the sheet itself. The event is
// stopped once handled, so the call at the end does not act on it a second time.
void CModulesEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event != nullptr && (event->Kind & kCommandKinds) != 0) {
    if (event->Code == cmAppendModule) {
      sheet.AppendRow();
      StopEvent(event);
    } else if (event->Code == cmDeleteModule) {
      sheet.DeleteRow();
      StopEvent(event);
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

void CModulesEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  // Must follow the base call: the sheet fetches the compiler from this editor, not from an
  // argument.
  sheet.SetCompiler();
}

bool CModulesEditor::DataModified() { return !sheet.DataSaved(); }
void CModulesEditor::SetModified(bool modified) { sheet.SetSaved(!modified); }

void CModulesEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  sheet.Activate();
}

// The sheet is closed down before the base, so a value still in a cell editor is taken first. True
// is returned in every case.
bool CModulesEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  sheet.Deactivate();
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

void CModuleEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                         qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  InitHead(head_, rect);
  Register(&head_);
  sheet.Init(Below(rect), this);
  container_.Init(Below(rect), &sheet);
  container_.Resize = view::rsFill;
  Register(&container_);
  editorContext = kModuleContext;
  // The editor of a single module registers without a menu and a tool box; modules are added and
  // deleted in the list.
  if (ide != nullptr) ide->RegisterEditor(kEditorGroup, kModuleContext, nullptr, nullptr, nullptr);
}

void CModuleEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  head_.NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  container_.NewRect(Below(rect));
}

void CModuleEditor::InitData(qk_comp::CCompiler* newCompiler) {
  CAbstractDataEditor::InitData(newCompiler);
  sheet.SetCompiler();
}

bool CModuleEditor::DataModified() { return !sheet.DataSaved(); }
void CModuleEditor::SetModified(bool modified) { sheet.SetSaved(!modified); }

bool CModuleEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  sheet.Deactivate();
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  return true;
}

void CModuleEditor::SetModule(qk_data::CImportedModule* shown) { sheet.SetModule(shown); }

// --- Makers ---------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeModulesEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                 view::CEventHandler* handler,
                                                 qk_dicom::CInspectorSettings* settings, DWORD, bool) {
  auto* e = new CModulesEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

qk_dicom::CAbstractDataEditor* MakeModuleEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                                DWORD, bool) {
  auto* e = new CModuleEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

// The plain cast is valid because this function is registered in one pair with MakeModuleEditor,
// so it has to stay paired with that maker.
void ShowModuleEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  if (show.item != nullptr) static_cast<CModuleEditor*>(editor)->SetModule(show.item->module);
}

struct TRegistration {
  TRegistration() { RegisterModulesEditors(); }
} const g_registration;

}  // namespace

void RegisterModulesEditors() {
  // The list has no function for showing an item: it displays the whole compiler, which it gets
  // through InitData.
  qk_di::RegisterDataEditor(qk_dicom::tikModules, {&MakeModulesEditor, nullptr});
  qk_di::RegisterDataEditor(qk_dicom::tikModule, {&MakeModuleEditor, &ShowModuleEditor});
}

void Init_() {
  static bool done = false;
  if (done) return;
  // Set before the calls below, so an initialiser that comes back here returns at once instead of
  // going round in circles.
  done = true;
  qk_comp::Init_();
  qk_keyw::Init_();
  dv_leaf::Init_();
  qk_dicom::Init_();
  qk_di::Init_();
  RegisterModulesEditors();
}

}  // namespace qk_diimp
