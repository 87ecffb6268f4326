// The configuration document: the sheet's data source (rows, cells,
// editors, adding and removing rows), table handles, and what the model
// asks of the document (channel blocks, scopes, messages).
#include "qk_pdt/document.h"

#include "qk/cp1250.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/sheet.h"
#include "qk_pdt/window.h"
#include "qk_pdt/writer.h"
#include "owned.h"
#include "rtbase/str.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vstock.h"

namespace qk_pdt {

namespace {

const char* AddText() { return "<přidat>"_cz; }
const char* BadGroupText() { return "Nelze vytvořit kanál, chybná definice skupiny v PDT"_cz; }

void Assign(DWORD high, char* text, const char* from) { rtbase::StrAssign(high, text, TextHigh(from), from); }

// Columns as the sheets library takes them after the mode: the column's
// flags (its node, menu and hiding options), then its minimal and user
// width, text and icon alignment, width in characters, icon width and
// height.
struct TColumnLook {
  DWORD flags, minWidth, userWidth, align, iconAlign, maxChars, iconWidth, iconHeight;
};
constexpr DWORD kNodeColumnFlags = 224;
constexpr DWORD kPlainColumnFlags = 160;
constexpr DWORD kFirstKeyColumnFlags = 160;
constexpr TColumnLook LookOf(DWORD flags) { return {flags, 40, 146, 2, 2, 0, 0, 100}; }

void Column(sheetlib::CSheetView* view, DWORD table, const char* title, const TColumnLook& look) {
  const vgr::TColor colour = view->PGContext ? view->PGContext->TextColor : 0;
  view->DescribeColumn(table, TextHigh(title), title, sheetlib::cmUser, look.flags, look.minWidth, look.userWidth,
                       look.align, look.iconAlign, look.maxChars, look.iconWidth, look.iconHeight,
                       vgr::DefaultFont(), colour);
}

// Unlinks an element from a list by identity; false when it is not there.
bool Unlink(vlist::CList& list, vlist::CListElem* element) {
  if (!list.Locate(element)) return false;
  list.Remove();
  return true;
}

// Section (and key) scopes entered for a read of their values.
class CScopes {
 public:
  CScopes(CDefNode* a, CDefNode* b) : a_(a), b_(b) {
    if (a_) a_->Lock();
    if (b_) b_->Lock();
  }
  ~CScopes() {
    if (b_) b_->Unlock();
    if (a_) a_->Unlock();
  }
  CScopes(const CScopes&) = delete;
  CScopes& operator=(const CScopes&) = delete;

 private:
  CDefNode* a_;
  CDefNode* b_;
};

// The first value row's text of a name pattern: what a section's name
// shows in a list.
void FirstRowText(CValuePattern* pattern, DWORD high, char* text) {
  text[0] = 0;
  if (pattern == nullptr) return;
  DWORD index = 1;
  bool disabled = false;
  pattern->GetCellText(index, high, text, disabled);
}

// A column of a name pattern's value row (1 value, 2 label, 3 bubble, 4
// description).
void PatternColumn(CValuePattern* pattern, DWORD row, DWORD column, DWORD high, char* text, bool& disabled) {
  text[0] = 0;
  if (pattern == nullptr) return;
  DWORD index = row;
  pattern->GetCellTextOfColumn(index, high, text, column, disabled);
}


}  // namespace

CParDocument::CParDocument() = default;

CParDocument::~CParDocument() { Done(); }

// --- Handles, rows and definitions --------------------------------------------------------------

bool CParDocument::FindTableOwner(DWORD table, CSectionDef*& section, CKeyDef*& key) {
  section = nullptr;
  key = nullptr;
  if (table == kRootTable || table == 0) return false;
  for (vlist::CListElem* e = sections.first; e; e = e->next) {
    auto* s = static_cast<CSectionDef*>(e);
    if (s->tableHandle == table) {
      section = s;
      return true;
    }
    for (vlist::CListElem* k = s->keys.first; k; k = k->next) {
      if (static_cast<CKeyDef*>(k)->tableHandle == table) {
        section = s;
        key = static_cast<CKeyDef*>(k);
        return true;
      }
    }
  }
  return false;
}

CSectionDef* CParDocument::SectionAt(DWORD index) {
  if (index >= sections.count) return nullptr;
  bool cursorValid = cursorIndex != kNoNumber && cursorElement != nullptr && cursorIndex <= index;
  if (cursorValid) {
    cursorValid = false;
    for (vlist::CListElem* e = sections.first; e; e = e->next)
      if (e == cursorElement) {
        cursorValid = true;
        break;
      }
  }
  if (!cursorValid) {
    cursorElement = static_cast<CSectionDef*>(sections.first);
    cursorIndex = 0;
  }
  while (cursorElement && cursorIndex < index) {
    cursorElement = static_cast<CSectionDef*>(cursorElement->next);
    cursorIndex++;
  }
  if (cursorElement == nullptr) cursorIndex = kNoNumber;
  return cursorElement;
}

bool CParDocument::HasInstance(CSectionDef* definition) {
  for (vlist::CListElem* e = sections.first; e; e = e->next)
    if (static_cast<CSectionDef*>(e)->definition == definition) return true;
  return false;
}

bool CParDocument::RootAddable(CSectionDef* definition) {
  return (definition->flags & nfMultiple) != 0 || !HasInstance(definition);
}

std::vector<CDefNode*> CParDocument::AddableDefinitions(DWORD table) {
  std::vector<CDefNode*> out;
  if (table == kRootTable) {
    EachNode<CSectionDef>(definitions, [&](CSectionDef* d) {
      if (RootAddable(d)) out.push_back(d);
    });
    return out;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key) || key != nullptr || section->definition == nullptr) return out;
  EachNode<CKeyDef>(section->definition->keys, [&](CKeyDef* k) {
    if ((k->flags & nfMultiple) != 0) out.push_back(k);
  });
  return out;
}

DWORD CParDocument::NameRowCount(CSectionDef* section) {
  return section->namePattern ? section->namePattern->GetValueCount() : 0;
}

CKeyDef* CParDocument::KeyAt(CSectionDef* section, DWORD index) {
  vlist::CListElem* e = section->keys.first;
  for (DWORD i = 0; e && i < index; i++) e = e->next;
  return static_cast<CKeyDef*>(e);
}

// --- The data source ----------------------------------------------------------------------------

DWORD CParDocument::ReadRowsCount(DWORD table) {
  if (table == kRootTable) return sections.count;
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return 0;
  if (key) return key->GetRowCount() - 1;
  return NameRowCount(section) + section->keys.count;
}

void CParDocument::ReadCellData(DWORD table, DWORD row, DWORD column, DWORD high, char* text, bool& isNode,
                                DWORD& subTable, bool& expandable, bool& disabled) {
  text[0] = 0;
  isNode = false;
  expandable = false;
  disabled = false;
  if (row == 0) return;
  const DWORD r = row - 1;
  if (table == kRootTable) {
    if (r == sections.count) {
      if (column == 1) Assign(high, text, AddText());
      return;
    }
    CSectionDef* s = SectionAt(r);
    if (s == nullptr || column != 1) return;
    if (s->namePattern) {
      CScopes scopes(s, nullptr);
      s->namePattern->AppendValueText(high, text);
    }
    if (s->tableHandle == 0) {
      s->tableHandle = NewTableHandle();
      isNode = true;
      subTable = s->tableHandle;
      expandable = s->definition ? s->definition->keysAddable != 0 : s->keysAddable != 0;
    }
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return;
  if (key) {
    CScopes scopes(section, key);
    bool valueDisabled = false;
    if (column == 1) key->GetCellTextOfColumn(row, high, text, vcLabel, valueDisabled);
    if (column == 2) key->GetCellText(row + 1, high, text, valueDisabled);
    if (column == 3) key->GetCellTextOfColumn(row, high, text, vcDescription, valueDisabled);
    disabled = key->IsDisabled() || (column == 2 && valueDisabled);
    return;
  }
  const DWORD names = NameRowCount(section);
  if (r < names) {
    CScopes scopes(section, nullptr);
    bool valueDisabled = false;
    if (column == 1) PatternColumn(section->namePattern, r + 1, vcLabel, high, text, valueDisabled);
    if (column == 2) {
      PatternColumn(section->namePattern, r + 1, vcValue, high, text, valueDisabled);
      disabled = valueDisabled;
    }
    if (column == 3) PatternColumn(section->namePattern, r + 1, vcDescription, high, text, valueDisabled);
    return;
  }
  CKeyDef* k = KeyAt(section, r - names);
  if (k == nullptr) {
    if (column == 1) Assign(high, text, AddText());
    return;
  }
  CScopes scopes(section, k);
  const DWORD rows = k->GetRowCount();
  if (section->tabular != 0 || rows < 3) {
    bool valueDisabled = false;
    if (column == 3) k->GetCellTextOfColumn(1, high, text, vcDescription, valueDisabled);
    valueDisabled = false;
    if (column <= rows) k->GetCellText(column, high, text, valueDisabled);
    disabled = k->IsDisabled() || valueDisabled;
    return;
  }
  if (column == 1) {
    bool ignored = false;
    k->GetCellText(1, high, text, ignored);
    if (k->tableHandle == 0) {
      k->tableHandle = NewTableHandle();
      isNode = true;
      subTable = k->tableHandle;
    }
  }
}

void CParDocument::DescribeColumns(DWORD table, sheetlib::CSheetView* view) {
  if (view == nullptr) return;
  if (table == kRootTable) {
    Column(view, table, "Sekce parametrů"_cz, LookOf(kNodeColumnFlags));
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  FindTableOwner(table, section, key);
  const DWORD n = section && key == nullptr ? section->GetKeyRowCount() : 0;
  if (key || section == nullptr || section->tabular == 0 || n == kNoNumber || n <= 2) {
    Column(view, table, "Parametr"_cz, LookOf(kNodeColumnFlags));
    Column(view, table, "Hodnota"_cz, LookOf(kPlainColumnFlags));
    Column(view, table, "Popis"_cz, LookOf(kPlainColumnFlags));
    return;
  }
  Column(view, table, "Parametr"_cz, LookOf(kFirstKeyColumnFlags));
  auto* first = static_cast<CKeyDef*>(section->keys.first);
  for (DWORD c = 2; c <= n; c++) {
    char title[kTextHigh + 1] = {};
    if (first) {
      CScopes scopes(section, first);
      bool disabled = false;
      first->GetCellTextOfColumn(c - 1, kTextHigh, title, vcLabel, disabled);
    }
    Column(view, table, title, LookOf(kPlainColumnFlags));
  }
}

bool CParDocument::IsCellEditable(DWORD table, DWORD row, DWORD column) {
  if (row == 0) return false;
  if (table == kRootTable) return row > sections.count && CanAppendRow(kRootTable);
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return false;
  if (key) return column == 2;
  const DWORD names = NameRowCount(section);
  if (row <= names) return column == 2;
  CKeyDef* k = KeyAt(section, row - 1 - names);
  if (k == nullptr) return column == 1 && section->definition && section->definition->keysAddable != 0;
  return column >= 2 && k->tableHandle == 0;
}

bool CParDocument::CanAppendRow(DWORD table) {
  if (table != kRootTable) return false;
  if (rootAppendable) return true;
  for (vlist::CListElem* e = definitions.first; e; e = e->next)
    if (!HasInstance(static_cast<CSectionDef*>(e))) return true;
  return false;
}

bool CParDocument::HasSingleAppendChoice(DWORD table) {
  if (table != kRootTable) {
    CSectionDef* section = nullptr;
    CKeyDef* key = nullptr;
    if (!FindTableOwner(table, section, key) || key) return false;
  }
  return AddableDefinitions(table).size() == 1;
}

void CParDocument::OpenAppendList(const std::vector<CDefNode*>& choices, bool sectionsList) {
  auto* record = new CCellEditContext;
  record->editorKind = ekAppendList;
  record->item = this;
  auto* list = new vcont::CComboBox;
  list->Init(vcore::TRect{}, 0, 0);
  record->comboBox = list;
  appendChoices_.clear();
  for (CDefNode* d : choices) {
    char text[kTextHigh + 1] = {};
    if (sectionsList) {
      // Sections without a name to show, and those whose instances come
      // from a variable, are not offered.
      auto* s = static_cast<CSectionDef*>(d);
      if (s->namePattern == nullptr || s->dependency != nullptr) continue;
      FirstRowText(s->namePattern, kTextHigh, text);
    } else {
      rtbase::StrAssign(kTextHigh, text, kTextHigh, static_cast<CKeyDef*>(d)->label);
    }
    list->AddString(text);
    appendChoices_.push_back(d);
  }
  list->ListUpdated();
  list->SetSelIndex(1);
  editRecord = record;
}

void CParDocument::CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (editRecord || row == 0) return;
  if (table == kRootTable) {
    if (row <= sections.count) return;
    OpenAppendList(AddableDefinitions(kRootTable), true);
    appendSection_ = nullptr;
    editor = editRecord->comboBox;
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return;
  CCellEditContext* record = nullptr;
  if (key) {
    if (column != 2) return;
    CScopes scopes(section, key);
    key->CreateCellEditor(row + 1, record, editor);
    if (record) record->SetNodes(section, key);
  } else {
    const DWORD names = NameRowCount(section);
    if (row <= names) {
      if (column != 2 || section->namePattern == nullptr) return;
      CScopes scopes(section, nullptr);
      DWORD index = row;
      section->namePattern->CreateCellEditor(index, record, editor);
      if (record) record->SetNodes(section, nullptr);
    } else if (CKeyDef* k = KeyAt(section, row - 1 - names); k == nullptr) {
      if (column != 1 || section->definition == nullptr || section->definition->keysAddable == 0) return;
      OpenAppendList(AddableDefinitions(table), false);
      appendSection_ = section;
      editor = editRecord->comboBox;
      return;
    } else {
      if (column < 2) return;
      CScopes scopes(section, k);
      k->CreateCellEditor(column, record, editor);
      if (record) record->SetNodes(section, k);
    }
  }
  if (record && editor == nullptr) {
    delete record;
    record = nullptr;
  }
  editRecord = record;
}

bool CParDocument::DoneCellEditor(DWORD table, bool accept) {
  if (editRecord == nullptr) return false;
  CCellEditContext* record = editRecord;
  editRecord = nullptr;
  bool added = false;
  if (record->editorKind == ekAppendList) {
    // The entry chosen adds the definition it shows; closing the list
    // without accepting adds nothing.
    const std::int32_t index = record->comboBox ? record->comboBox->GetSelIndex() : 0;
    std::vector<CDefNode*> choices;
    choices.swap(appendChoices_);
    DestroyCellEditor(record);
    if (accept && index >= 1 && static_cast<std::size_t>(index) <= choices.size()) {
      CDefNode* chosen = choices[static_cast<std::size_t>(index) - 1];
      if (table == kRootTable)
        AddSectionOf(static_cast<CSectionDef*>(chosen));
      else if (appendSection_)
        AddKeyOf(appendSection_, static_cast<CKeyDef*>(chosen));
      Modified();
      added = true;
    }
    appendSection_ = nullptr;
  } else {
    record->EnterScopes();
    if (auto* item = static_cast<CValueItem*>(record->item)) item->AcceptCellEditor(record, accept);
    if (record) record->LeaveScopes();
  }
  delete record;
  return added;
}

void CParDocument::GetCellBubble(DWORD table, DWORD row, DWORD column, DWORD high, char* text) {
  text[0] = 0;
  if (table == kRootTable || row == 0) return;
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return;
  bool disabled = false;
  if (key) {
    if (column != 2) return;
    CScopes scopes(section, key);
    key->GetCellTextOfColumn(row, high, text, vcBubble, disabled);
    return;
  }
  const DWORD names = NameRowCount(section);
  if (row <= names) {
    CScopes scopes(section, nullptr);
    PatternColumn(section->namePattern, row, vcBubble, high, text, disabled);
    return;
  }
  CKeyDef* k = KeyAt(section, row - 1 - names);
  if (k == nullptr || column < 2) return;
  CScopes scopes(section, k);
  k->GetCellTextOfColumn(column - 1, high, text, vcBubble, disabled);
}

void CParDocument::RowSelected(DWORD table, DWORD row) {
  if (window == nullptr || row == 0) return;
  if (table == kRootTable) {
    CSectionDef* s = row <= sections.count ? SectionAt(row - 1) : nullptr;
    const bool remove = s && s->definition && (s->definition->flags & nfRequired) == 0;
    window->UpdateEditCommands(false, remove, rootAppendable != 0);
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key)) return;
  if (key) {
    key->ShowChannels();
    window->UpdateEditCommands(false, false, false);
    return;
  }
  const bool add = section->definition && section->definition->keysAddable != 0;
  const DWORD names = NameRowCount(section);
  if (row <= names) {
    window->UpdateEditCommands(false, false, add);
    return;
  }
  CKeyDef* k = KeyAt(section, row - 1 - names);
  bool remove = false;
  if (k) {
    k->ShowChannels();
    remove = (k->flags & nfMultiple) != 0;
  }
  window->UpdateEditCommands(false, remove, add);
}

// --- Adding and removing rows -------------------------------------------------------------------

void CParDocument::AddSectionOf(CSectionDef* definition) {
  CSectionDef* instance = nullptr;
  definition->Clone(instance, true);
  instance->ApplyDefaults();
  if (!instance->AllocateChannels()) {
    DisposeOwned(instance);
    if (window) window->AddError(TextHigh(BadGroupText()), BadGroupText(), 0, "", kNoLine);
  } else {
    sections.Append(instance);
  }
  if (!CanAppendRow(kRootTable) && sheet) sheet->SetTableAppendable(kRootTable, false);
}

void CParDocument::AddKeyOf(CSectionDef* section, CKeyDef* definition) {
  CKeyDef* key = nullptr;
  definition->Clone(key, true, nullptr);
  key->section = section;
  {
    CScopes scopes(section, nullptr);
    key->ApplyDefaults();
    if (!key->AllocateChannels()) {
      DisposeOwned(key);
      if (window) window->AddError(TextHigh(BadGroupText()), BadGroupText(), 0, "", kNoLine);
      return;
    }
  }
  section->AppendKey(key);
}

void CParDocument::AddRow(DWORD table, DWORD choice) {
  const std::vector<CDefNode*> addable = AddableDefinitions(table);
  if (addable.empty()) return;
  const std::size_t index = choice == kNoNumber ? 0 : choice - 1;
  if (choice == 0 || index >= addable.size()) return;
  if (table == kRootTable) {
    AddSectionOf(static_cast<CSectionDef*>(addable[index]));
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (FindTableOwner(table, section, key) && key == nullptr) AddKeyOf(section, static_cast<CKeyDef*>(addable[index]));
}

void CParDocument::RemoveSection(CSectionDef* section) {
  Unlink(sections, section);
  DisposeOwned(section);
  cursorElement = nullptr;
  cursorIndex = kNoNumber;
}

void CParDocument::RemoveSelectedRow(sheetlib::CSheetView* view) {
  if (view == nullptr || window == nullptr) return;
  const DWORD table = view->GetSelTable();
  const DWORD row = view->GetSelRow();
  if (row == 0) return;
  if (table == kRootTable) {
    CSectionDef* s = row <= sections.count ? SectionAt(row - 1) : nullptr;
    if (s == nullptr || s->definition == nullptr || (s->definition->flags & nfRequired) != 0) return;
    SendCommand(cmTableRemoved, s->tableHandle);
    RemoveSection(s);
    if (CanAppendRow(kRootTable) && sheet) sheet->SetTableAppendable(kRootTable, true);
    return;
  }
  CSectionDef* section = nullptr;
  CKeyDef* key = nullptr;
  if (!FindTableOwner(table, section, key) || key) return;
  const DWORD names = NameRowCount(section);
  if (row <= names) return;
  CKeyDef* k = KeyAt(section, row - 1 - names);
  if (k == nullptr || (k->flags & nfMultiple) == 0) return;
  view->HideCellEditor(0);
  if (k->tableHandle == 0) {
    view->DeleteRow();
    Modified();
  } else {
    SendCommand(cmTableRemoved, k->tableHandle);
  }
  Unlink(section->keys, k);
  DisposeOwned(k);
}

void CParDocument::WriteSections(CTextViewWriter* writer) {
  EachNode<CSectionDef>(sections, [&](CSectionDef* s) { s->WritePar(writer); });
}

// --- Life ---------------------------------------------------------------------------------------

void CParDocument::AttachWindow(CConfigWindowBase* w, CParSheetView* s) {
  window = w;
  sheet = s;
  scope.SetOwner(this);
  channels.SetOwner(w);
}

void CParDocument::ResetRowCursor() {
  nextTableHandle = kFirstTableHandle;
  cursorElement = nullptr;
  cursorIndex = kNoNumber;
  DisposeNodes<CSectionDef>(sections);
}

void CParDocument::Clear() {
  rootAppendable = 0;
  DisposeNodes<CSectionDef>(definitions);
  ResetRowCursor();
  scope.Clear();
}

void CParDocument::Done() {
  if (editRecord) {
    DestroyCellEditor(editRecord);
    delete editRecord;
    editRecord = nullptr;
  }
  appendChoices_.clear();
  keywords.DisposeList();
  // Instances first: they release their blocks and scopes while their
  // definitions still stand.
  ResetRowCursor();
  DisposeNodes<CSectionDef>(definitions);
  scope.Clear();
  channels.Done();
}

void CParDocument::SendCommand(DWORD command, DWORD info) {
  if (window) window->PostCommand(command, info);
}

// --- What the model asks ------------------------------------------------------------------------

DWORD CParDocument::AllocateChannel(DWORD configured, DWORD count) {
  DWORD first = kNoNumber, last = kNoNumber;
  if (!channels.AppendBlock(kNoNumber, kNoNumber, first, last, configured != 0, count)) first = kNoNumber;
  Modified();
  return first;
}

bool CParDocument::ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& oldValue,
                                      const TParValue& newValue) {
  if (!channels.ChangeBlock(first, keyword, oldValue, newValue)) {
    ReportBadChannelNumber();
    return false;
  }
  if (window) window->ChannelsChanged();
  Modified();
  return true;
}

void CParDocument::LinkScope(CVarScope* linked) { scope.Link(linked); }

void CParDocument::UnlinkScope() { scope.UnlinkFirst(); }

bool CParDocument::ReserveBlock(DWORD first, DWORD last, DWORD type, DWORD direction) {
  const bool ok = channels.AddChannelDefinitionNoText(first, last, type, direction);
  if (window) window->ChannelsChanged();
  return ok;
}

void CParDocument::InsertFreeBlock(DWORD first, DWORD last, DWORD type, DWORD direction) {
  channels.InsertBlockIfFree(first, last, type, direction);
}

void CParDocument::ReportBadChannelNumber() {
  vstock::Init_();
  vdlg::DoMessageBox2(window ? window->BoxOwner() : nullptr, "Chybné číslo kanálu"_cz,
                      "Zadané číslo kanálu není platné."_cz, nullptr, nullptr, vdlg::mbOK, vstock::iconStop);
}

void CParDocument::ReleaseBlock(DWORD first) {
  channels.DeleteBlock(first);
  if (window) window->ChannelsChanged();
  Modified();
}

void CParDocument::AppendSingleChannel(DWORD type, DWORD direction, DWORD& first, DWORD& last, bool configured) {
  channels.AppendSingleChannel(type, direction, first, last, configured);
  Modified();
}

void CParDocument::SelectChannel(DWORD channel) { channels.SelectChannel(channel); }

void CParDocument::AddError(DWORD high, const char* text, DWORD detailHigh, const char* detail, DWORD line) {
  if (window) window->AddError(high, text, detailHigh, detail, line);
}

}  // namespace qk_pdt
