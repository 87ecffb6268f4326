// The library value item: the candidate search, the library named in the
// parameter text, its sheet cell and combo box, and the library's own
// definition brought in through the document.
#include "qk_pdt/dllitem.h"

#include <string>
#include <vector>

#include "qk_pdt/containers.h"
#include "qk_pdt/document.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/pdt_parser.h"
#include "rtbase/case.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "w32/module.h"

namespace qk_pdt {

vpdt::CAbstractPdtIdeCallBack* IdeCallBack = nullptr;

namespace {

// Sheet columns of the item's row.

// The libraries of a directory, and the extension a parameter file may
// leave out; a name written with the Windows extension (".dll") stands
// for the same name with this platform's.
constexpr char kLibraryPattern[] = "*.so";
constexpr char kWrittenExtension[] = ".DLL";
constexpr char kLibraryExtension[] = ".SO";
constexpr DWORD kAllEntries = 0x3FF7;
constexpr DWORD kLibraryPathHigh = 1023;

std::string Upper(std::string s) {
  for (char& c : s) c = rtbase::CharUpper(c);
  return s;
}

CTextEntry* NewEntry(const char* text) { return utilkit::StorageNew<CTextEntry>(kTextHigh, text); }

}  // namespace

bool CDllItem::Disabled() { return condition != nullptr && !condition->IsTrue(); }

void CDllItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  CValueItem::SetAttribute(keyword, valueKind, high, text, scope);
  if (valueKind != vkString) return;
  switch (keyword) {
    case kwLabel: rtbase::StrAssign(kTextHigh, label, high, text); break;
    case kwBubble: rtbase::StrAssign(kTextHigh, bubble, high, text); break;
    case kwProcedure: entries.Append(utilkit::StorageNew<CTextEntry>(high, text)); break;
    default: break;
  }
}

// The file exports every procedure of the definition; its exports are read
// from the file, so nothing of it runs.
bool CDllItem::Qualifies(const char* path) {
  std::vector<std::string> exports;
  w32::ReadLibraryExports(path, exports);
  for (vlist::CListElem* e = entries.first; e; e = e->next) {
    bool found = false;
    for (const std::string& name : exports) found = found || name == static_cast<CTextEntry*>(e)->text;
    if (!found) return false;
  }
  return true;
}

void CDllItem::Search(CDllItem* copy) {
  auto add = [&](const char* name) {
    CTextEntry* entry = NewEntry(name);
    copy->entries.Append(entry);
    if (copy->currentLibrary == nullptr) copy->currentLibrary = entry;
  };
  // Without the environment (an inspector opened as an editor of its own)
  // the program's own run directory is searched, and no drivers.
  char directory[kLibraryPathHigh + 1] = {};
  if (IdeCallBack) {
    IdeCallBack->GetDriversDirectory(kLibraryPathHigh, directory);
  } else {
    const std::string& run = vcore::RunPath();
    rtbase::StrAssign(kLibraryPathHigh, directory, static_cast<DWORD>(run.size()), run.c_str());
  }
  if (directory[0] != 0) {
    char pattern[kLibraryPathHigh + 1] = {};
    rtbase::RedJoinPath(kLibraryPathHigh, pattern, kLibraryPathHigh, directory, sizeof kLibraryPattern - 1, kLibraryPattern);
    rtbase::TFindRec found{};
    for (bool more = rtbase::FindFirst(kLibraryPathHigh, pattern, kAllEntries, found); more; more = rtbase::FindNext(found)) {
      char path[kLibraryPathHigh + 1] = {};
      rtbase::RedJoinPath(kLibraryPathHigh, path, kLibraryPathHigh, directory, kLibraryPathHigh, found.data.cFileName);
      if (Qualifies(path)) add(found.data.cFileName);
    }
    rtbase::FindClose(found);
  }
  if (IdeCallBack == nullptr) return;
  char name[kTextHigh + 1] = {}, path[kLibraryPathHigh + 1] = {};
  for (bool more = IdeCallBack->GetFirstDriver(kTextHigh, name, kLibraryPathHigh, path); more;
       more = IdeCallBack->GetNextDriver(kTextHigh, name, kLibraryPathHigh, path)) {
    if (!Qualifies(path)) continue;
    char folder[kLibraryPathHigh + 1] = {}, file[kTextHigh + 1] = {};
    rtbase::PathSplitName(kLibraryPathHigh, path, kLibraryPathHigh, folder, kTextHigh, file);
    add(file);
  }
}

void CDllItem::Clone(CValueItem*& copy) {
  if (copy != nullptr) return CValueItem::Clone(copy);
  auto* d = new CDllItem;
  d->document = document;
  rtbase::StrAssign(kTextHigh, d->label, kTextHigh, label);
  rtbase::StrAssign(kTextHigh, d->bubble, kTextHigh, bubble);
  d->searched = 1;
  if (searched) {
    for (vlist::CListElem* e = entries.first; e; e = e->next) {
      CTextEntry* entry = NewEntry(static_cast<CTextEntry*>(e)->text);
      d->entries.Append(entry);
      if (e == currentLibrary) d->currentLibrary = entry;
    }
  } else {
    Search(d);
  }
  copy = d;
  CValueItem::Clone(copy);
}

bool CDllItem::FindEntry(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable,
                         CTextEntry*& entry, DWORD& index) {
  complete = true;
  repeatable = false;
  index = 0;
  const std::string rest = text + position;
  for (vlist::CListElem* e = entries.first; e; e = e->next, index++) {
    const std::string name = Upper(static_cast<CTextEntry*>(e)->text);
    const std::string piece = Upper(rest.substr(0, name.size()));
    // The name in the text, or the text without the extension at its end,
    // or written with the Windows extension.
    DWORD taken = kNoNumber;
    if (piece == name) {
      taken = static_cast<DWORD>(name.size());
    } else if (piece + kLibraryExtension == name && piece.size() == rest.size()) {
      taken = static_cast<DWORD>(piece.size());
    } else {
      const std::size_t stem = name.size() - (sizeof kLibraryExtension - 1);
      const std::string written = name.substr(0, stem) + kWrittenExtension;
      if (name.size() >= sizeof kLibraryExtension - 1 && name.compare(stem, std::string::npos, kLibraryExtension) == 0 &&
          Upper(rest.substr(0, written.size())) == written)
        taken = static_cast<DWORD>(written.size());
    }
    if (taken != kNoNumber) {
      entry = static_cast<CTextEntry*>(e);
      next = position + taken;
      return true;
    }
  }
  return false;
}

bool CDllItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  CTextEntry* entry = nullptr;
  DWORD index = 0;
  return FindEntry(text, position, next, complete, repeatable, entry, index);
}

bool CDllItem::SetValueFromText(const char* text, DWORD from, DWORD to) {
  if (to < from) return false;
  DWORD next = 0, index = 0;
  bool complete = false, repeatable = false;
  CTextEntry* entry = currentLibrary;
  // from..to are inclusive, as for every item.
  const std::string piece(text + from, to - from + 1);
  const bool found = FindEntry(piece.c_str(), 0, next, complete, repeatable, entry, index);
  if (found) currentLibrary = entry;
  return found;
}

bool CDllItem::AppendValueText(DWORD high, char* text) {
  if (currentLibrary == nullptr) return false;
  rtbase::StrAppend(high, text, kTextHigh, currentLibrary->text);
  return true;
}

void CDllItem::GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
  if (index != 1) {
    index--;
    return;
  }
  CValueItem::GetCellText(index, high, text, column, disabled);
  disabled = Disabled();
  if (column == vcValue && currentLibrary) rtbase::StrAssign(high, text, kTextHigh, currentLibrary->text);
  if (column == vcLabel) rtbase::StrAssign(high, text, kTextHigh, label);
  if (column == vcBubble) rtbase::StrAssign(high, text, kTextHigh, bubble);
  index = 0;
}

void CDllItem::CopyValue(CValueItem*& source) {
  auto* other = dynamic_cast<CDllItem*>(source);
  if (other == nullptr) return;
  CValueItem::CopyValue(source);
  vlist::CListElem* mine = entries.first;
  for (vlist::CListElem* theirs = other->entries.first; theirs && mine; theirs = theirs->next, mine = mine->next) {
    if (theirs == other->currentLibrary) {
      currentLibrary = static_cast<CTextEntry*>(mine);
      return;
    }
  }
}

void CDllItem::CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
  if (index != 1) {
    index--;
    return;
  }
  if (Disabled()) {
    editor = nullptr;
    return;
  }
  if (context == nullptr) context = new CCellEditContext;
  context->editorKind = ekComboBox;
  auto* combo = new vcont::CComboBox;
  combo->Init(vcore::TRect{}, 0, 0);
  context->comboBox = combo;
  std::int32_t selected = -1, at = 0;
  for (vlist::CListElem* e = entries.first; e; e = e->next, at++) {
    combo->AddString(static_cast<CTextEntry*>(e)->text);
    if (e == currentLibrary) selected = at;
  }
  combo->ListUpdated();
  if (selected >= 0) combo->SetSel(selected);
  editor = combo;
  context->item = this;
  index = 0;
}

void CDllItem::AcceptCellEditor(CCellEditContext*& context, bool enabled) {
  if (context == nullptr || context->editorKind != ekComboBox || context->comboBox == nullptr) return;
  const std::int32_t n = context->comboBox->GetSel();
  if (enabled && n >= 0) {
    vlist::CListElem* e = entries.first;
    for (std::int32_t i = 0; e && i < n; i++) e = e->next;
    if (e && e != currentLibrary) {
      currentLibrary = static_cast<CTextEntry*>(e);
      Refresh();
    }
  }
  DestroyCellEditor(context);
  context->comboBox = nullptr;
}

void CDllItem::Refresh() {
  if (document == nullptr || currentLibrary == nullptr) return;
  if (Disabled()) {
    document->LoadLibraryPdt(&loadedSections, 0, "");
  } else {
    document->LoadLibraryPdt(&loadedSections, kTextHigh, currentLibrary->text);
  }
}

void CDllItem::ApplyDefault() {
  if (defaultApplied == 0) Refresh();
  CValueItem::ApplyDefault();
}

void CDllItem::VariableChanged(CVariable* variable, const TParValue&, bool&) {
  if (condition && condition->RefersTo(variable)) Refresh();
}

void CDllItem::Done() {
  entries.DisposeList();
  currentLibrary = nullptr;
  if (document) document->LoadLibraryPdt(&loadedSections, 0, "");
  loadedSections.DisposeList();
  CValueItem::Done();
}

}  // namespace qk_pdt
