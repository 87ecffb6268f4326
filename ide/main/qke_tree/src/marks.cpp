// The tree editor's marks (qke_tree/marks.h): the list in its two forms,
// the marks file beside the application, and the editor's settings
// section.
#include "qke_tree/marks.h"

#include <cstring>

#include "qk_tool/ide_settings.h"
#include "qk_vinst/instrument.h"
#include "qke_tree/tree_editor.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "utilkit/textscan.h"

namespace qke_tree {

namespace {

// The scanner calls take a text's length ahead of its pointer; the terminating zero is not
// counted.
DWORD N(const char* s) { return DWORD(std::strlen(s)); }

// Copies a name cut to its capacity; blanks and tabs the cut leaves at
// the end go too, so that the name is written back as it reads.
void CopyName(char (&to)[kMarkNameHigh + 1], const char* from) {
  // A null name counts as length 0 and gives an empty text. At most kMarkNameHigh characters are
  // taken, which leaves room for the zero in the array.
  std::size_t n = from != nullptr ? ::strnlen(from, kMarkNameHigh) : 0;
  while (n > 0 && (from[n - 1] == ' ' || from[n - 1] == '\t')) --n;
  if (n != 0) std::memcpy(to, from, n);
  to[n] = 0;
}

// The name of the instrument an element stands for, or null.
const char* InstrumentName(const CInstrumentTreeElem* element) {
  if (element == nullptr || element->Item == nullptr) return nullptr;
  return element->Item->Name.Text;
}

}  // namespace

// Puts the marks extension in place of the application's own. A dot counts only after the last
// separator: "/opt/v1.2/app" has its dot at 7 and its slash at 9, so nothing is cut and the
// extension is appended to the whole path.
std::string MarksFilePath(const std::string& applicationPath) {
  const std::size_t slash = applicationPath.find_last_of("/\\");
  const std::size_t dot = applicationPath.find_last_of('.');
  std::string base = applicationPath;
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  return base + "." + kMarksExtension;
}

CMarksList::~CMarksList() { Clear(); }

void CMarksList::Clear() { List.DisposeList(); }

// Neither this nor AddElement looks at Form or changes it, so the caller adds the kind of mark
// that fits the list's present form.
void CMarksList::AddName(std::int32_t kind, const char* name) {
  auto* m = utilkit::StorageNew<CMarkedInstrument>();
  m->Kind = kind;
  CopyName(m->Name, name);
  List.Append(m);
}

void CMarksList::AddElement(std::int32_t kind, CInstrumentTreeElem* element) {
  auto* m = utilkit::StorageNew<CMarkedInstrument>();
  m->Kind = kind;
  m->Element = element;
  List.Append(m);
}

// Replaces the whole list. It is left empty and in name form when the section is absent or the
// count is missing or zero.
void CMarksList::Read(vscan::CTextScanner& file) {
  Clear();
  Form = fmName;
  if (!file.SetSection(N(kMarkedSection), kMarkedSection)) return;
  DWORD count = 0;
  if (!file.GetKeyCard(N(kCountKey), kCountKey, count) || count == 0) return;
  // The count only tells whether there is anything to read. The loop itself runs until a number
  // has neither a hidden nor a locked key, so a gap in the numbering ends the list.
  for (DWORD n = 0;; ++n) {
    char value[kMarkValueHigh + 2] = {};
    const std::string hidden = kHiddenPrefix + std::to_string(n);
    const std::string locked = kLockedPrefix + std::to_string(n);
    std::int32_t kind = mkNone;
    if (file.GetKeyStr(DWORD(hidden.size()), hidden.c_str(), kMarkValueHigh, value)) kind = mkHidden;
    else if (file.GetKeyStr(DWORD(locked.size()), locked.c_str(), kMarkValueHigh, value)) kind = mkLocked;
    else break;
    value[kMarkValueHigh + 1] = 0;
    AddName(kind, value);
  }
}

bool CMarksList::Write(vscan::CTextScanner& file) {
  if (!file.SetSection(N(kMarkedSection), kMarkedSection) && !file.CreateSection(N(kMarkedSection), kMarkedSection))
    return false;
  file.ClearSection(N(kMarkedSection), kMarkedSection);
  file.SetSection(N(kMarkedSection), kMarkedSection);
  // Marks are written by name: a list still in element form is put into
  // it first, so that no mark is lost behind its count.
  IntoNameForm();
  // The conversion above removes no marks, so this count matches the keys written below.
  file.SetKeyCard(N(kCountKey), kCountKey, Count());
  DWORD n = 0;
  ForEach([&](const CMarkedInstrument& m) {
    // Both kinds share one running number, as Read expects: hidden, locked, hidden get the
    // suffixes 0, 1 and 2. Any kind other than mkHidden is written as locked.
    const std::string key = (m.Kind == mkHidden ? kHiddenPrefix : kLockedPrefix) + std::to_string(n++);
    file.SetKeyStr(DWORD(key.size()), key.c_str(), N(m.Name), m.Name);
  });
  return true;
}

void CMarksList::ReadFile(const std::string& applicationPath) {
  Clear();
  Form = fmName;
  const std::string path = MarksFilePath(applicationPath);
  vscan::CTextScanner file;
  // When Init fails, the list stays empty, as cleared above.
  if (file.Init(DWORD(path.size()), path.c_str())) Read(file);
}

bool CMarksList::WriteFile(const std::string& applicationPath) {
  const std::string path = MarksFilePath(applicationPath);
  vscan::CTextScanner file;
  file.Create(N(kHiddenPanelsSection), kHiddenPanelsSection, DWORD(path.size()), path.c_str());
  return Write(file) && file.Save();
}

void CMarksList::IntoNameForm() {
  if (Form == fmElement) {
    ForEach([](CMarkedInstrument& m) {
      // A mark whose element stands for no instrument keeps the name it already holds.
      if (const char* name = InstrumentName(m.Element)) CopyName(m.Name, name);
    });
  }
  Form = fmName;
}

// Looks up each name once; a list already in element form is left alone and the lookup is not
// called. Marks with no element found are deleted, so going back to name form does not restore
// them, and an empty lookup empties a list in name form.
void CMarksList::IntoElementForm(const TElementLookup& lookup) {
  if (Form == fmElement) return;
  ForEach([&](CMarkedInstrument& m) { m.Element = lookup ? lookup(m.Name) : nullptr; });
  RemoveIf([](const CMarkedInstrument& m) { return m.Element == nullptr; });
  Form = fmElement;
}

void CMarksList::DropHidden(CInstrumentTreeElem* element, const TElementLookup& lookup) {
  IntoElementForm(lookup);
  RemoveIf([element](const CMarkedInstrument& m) { return m.Kind == mkHidden && m.Element == element; });
}

// Unlike DropHidden, which compares element pointers, this compares texts, so it drops the locked
// marks of every element with the same text. The list changes to element form even when the
// element is null.
void CMarksList::DropLocked(CInstrumentTreeElem* element, const TElementLookup& lookup) {
  IntoElementForm(lookup);
  if (element == nullptr) return;
  RemoveIf([element](const CMarkedInstrument& m) {
    return m.Kind == mkLocked && m.Element != nullptr && m.Element->Text == element->Text;
  });
}

// Walks by the list's own current position, so the predicate must not move it or change the list.
void CMarksList::RemoveIf(const std::function<bool(const CMarkedInstrument&)>& drop) {
  vlist::CListElem* e = nullptr;
  bool more = List.GetFirst(e);
  while (more) {
    if (drop(*static_cast<CMarkedInstrument*>(e))) {
      List.Remove();  // the following mark becomes current
      void* storage = e;  // marks hold nothing to end
      // The mark is freed only after Remove has unlinked it, and e is then set anew from the
      // current position before it is used again.
      rtbase::StorageFree(storage);
      more = List.GetCurrent(e);
    } else {
      more = List.GetNext(e);
    }
  }
}

void ReadTreeSettings(qk_tool::CIDERegistryScanner* scanner, TTreeSettings& settings) {
  // Without a scanner or the section, the settings keep the values the caller put in them.
  if (scanner == nullptr || !scanner->SetSection(N(kTreeEditorSection), kTreeEditorSection)) return;
  scanner->IGetKeyBSet(N(kVisualSelectionKey), kVisualSelectionKey, settings.VisualTreeSelection);
  scanner->IGetKeyBSet(N(kTimingSelectionKey), kTimingSelectionKey, settings.TimingTreeSelection);
  scanner->IGetKeyBSet(N(kOpeningKey), kOpeningKey, settings.Opening);
}

void WriteTreeSettings(qk_tool::CIDERegistryScanner* scanner, const TTreeSettings& settings) {
  if (scanner == nullptr || !scanner->ISetSection(N(kTreeEditorSection), kTreeEditorSection)) return;
  scanner->ISetKeyBSet(N(kVisualSelectionKey), kVisualSelectionKey, settings.VisualTreeSelection);
  scanner->ISetKeyBSet(N(kTimingSelectionKey), kTimingSelectionKey, settings.TimingTreeSelection);
  scanner->ISetKeyBSet(N(kOpeningKey), kOpeningKey, settings.Opening);
}

}  // namespace qke_tree
