// Reading into the configuration document: the PDT (the driver's own and a
// library's), and the PAR matched against the definitions in passes, with
// what no definition knows kept as made-up definitions so that it is
// written back unchanged.
#include <string>
#include <utility>

#include "qk/cp1250.h"
#include "qk_pdt/containers.h"
#include "qk_pdt/defnode.h"
#include "qk_pdt/dllitem.h"
#include "qk_pdt/document.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/ide_callback.h"
#include "qk_pdt/items.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/match.h"
#include "qk_pdt/par_scanner.h"
#include "qk_pdt/pdt_parser.h"
#include "qk_pdt/sources.h"
#include "qk_pdt/window.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "owned.h"

namespace qk_pdt {

namespace {

// Highest index, not a size: buffers are declared with one element more, here 260 characters, so
// that the final zero fits. The same convention runs through the calls below, which take the high
// bound before the buffer.
constexpr DWORD kPdtPathHigh = 259;
// The largest PDT read: definitions are small texts.
constexpr DWORD kMaxPdtSize = 16u << 20;

// Frees the group that MatchDefinition hands to its caller. Callers run it after failed matches
// too, when the pointer is null.
void DisposeGroup(CItemGroup*& group) { DisposeOwned(group); }

// A name pattern of one literal: the name as read.
CValuePattern* LiteralPattern(const char* name, CDefNode* owner) {
  // The new pattern passes to the caller, which stores it as the namePattern of the node given
  // here as owner.
  auto* pattern = new CValuePattern;
  pattern->group.SetOwner(nullptr, owner);
  auto* literal = new CLiteralItem;
  literal->SetText(kTextHigh, name);
  pattern->group.AppendItem(literal);
  return pattern;
}

// Exchanges the four list fields, so the elements change lists without being copied or
// reallocated.
void SwapLists(vlist::CList& a, vlist::CList& b) {
  std::swap(a.first, b.first);
  std::swap(a.last, b.last);
  std::swap(a.current, b.current);
  std::swap(a.count, b.count);
}

// Keeps what is needed to come back to a section after the scanner has moved on: the handle
// reactivates it, the line goes into warnings.
CParSectionEntry* NewEntry(const char* name, DWORD handle, DWORD line) {
  auto* e = utilkit::StorageNew<CParSectionEntry>();
  rtbase::StrAssign(kTextHigh, e->name, kTextHigh, name);
  e->handle = handle;
  e->line = line;
  return e;
}

}  // namespace

// --- Matching texts against definitions -------------------------------------------------------

void MatchDefinition(vlist::CList* candidates, CValuePattern* pattern, const char* text, void*& definition,
                     CItemGroup*& match, CDefNode* sectionNode, CDefNode* keyNode) {
  // Both results are cleared before anything is tried, so null means no match. An old group still
  // held in match would be lost here, which is why callers dispose it before calling again.
  definition = nullptr;
  match = nullptr;
  const DWORD length = rtbase::StrLength(kTextHigh, text);
  CMatchStateList states;
  // Sets up one attempt at matching the whole text from a pattern's first item. An attempt that
  // cannot start is deleted at once; the others join states and compete for the win. The tag tells
  // afterwards which candidate won.
  auto start = [&](CValueItem* first, void* tag, CDefNode* a, CDefNode* b) {
    if (first == nullptr) return;
    auto* s = new CMatchState;
    if (s->Start(nullptr, &states, text, 0, length, first, tag, a, b))
      states.Append(s);
    else
      delete s;
  };
  if (candidates) {
    for (vlist::CListElem* e = candidates->first; e; e = e->next) {
      auto* node = static_cast<CDefNode*>(e);
      // A definition made up for an unknown section or key holds the text
      // as read; matching it again would cut the text into values.
      if (node->namePattern == nullptr || (node->flags & nfUnrecognised) != 0) continue;
      auto* first = static_cast<CValueItem*>(node->namePattern->group.items.first);
      // A section candidate is its own section context and has no key. A key candidate is matched
      // within the section the caller passed, with itself as the key.
      if ((node->flags & nfSection) != 0)
        start(first, node, node, nullptr);
      else
        start(first, node, sectionNode, node);
    }
  } else if (pattern) {
    // With a single pattern the tag is the pattern itself, so definition then points to a
    // CValuePattern and not to a node. MatchPars uses this form and looks only at match.
    start(static_cast<CValueItem*>(pattern->group.items.first), pattern, sectionNode, keyNode);
  }
  CMatchState* winner = states.FindWinner();
  if (winner == nullptr) return;
  definition = winner->tag;
  // The group is taken out of the winner before the winner is deleted; from here on the caller
  // owns it.
  match = winner->TakeResult();
  delete winner;
}

// --- The PDT ------------------------------------------------------------------------------------

bool CParDocument::LoadPdt(DWORD high, const char* path, DWORD errorHigh, char* error, DWORD& line,
                           DWORD& position) {
  // The driver's own sections go straight into definitions, without the nfLibrary flag that
  // LoadLibraryPdt sets on a library's sections.
  return ReadPdtFile(high, path, &definitions, errorHigh, error, line, position);
}

bool CParDocument::ReadPdtFile(DWORD high, const char* path, vlist::CList* list, DWORD errorHigh, char* error,
                               DWORD& line, DWORD& position) {
  rtbase::HFILE file = rtbase::FileOpenRead(high, path, rtbase::FILE_SHARE_READ_);
  std::string text;
  bool read = file != rtbase::INVALID_FILE;
  if (read) {
    const DWORD size = rtbase::FileSize(file);
    read = size != rtbase::kFileSizeFailed && size <= kMaxPdtSize;
    // An empty file skips the read, because size - 1 would wrap round to 4294967295 as a high
    // index. It still counts as read and reaches the parser as an empty text.
    if (read && size > 0) {
      text.resize(size);
      read = rtbase::FileRead(file, size - 1, text.data(), size) == size;
    }
    rtbase::FileClose(file);
  }
  if (!read) {
    const char* message = "Nelze otevřít PDT soubor."_cz;
    rtbase::StrAssign(errorHigh, error, TextHigh(message), message);
    // Line and position are zero when the file could not be read; otherwise they are left to the
    // parser.
    line = 0;
    position = 0;
    return false;
  }
  return ReadPdtText(text, list, errorHigh, error, line, position);
}

bool CParDocument::ReadPdtText(std::string_view text, vlist::CList* list, DWORD errorHigh, char* error, DWORD& line,
                               DWORD& position) {
  CPdtParser parser;
  parser.callBack = IdeCallBack;
  parser.Init(this, text, &scope, list);
  // The flag starts from the document's present state and is stored back after parsing, so it
  // carries over from one PDT to the next.
  bool multiple = false, none = noChannels != 0;
  const bool ok = parser.Parse(&channels, &keywords, errorHigh, error, line, position, multiple, none);
  noChannels = none ? 1 : 0;
  parser.Done();
  // One repeatable section that depends on nothing is enough to set the flag. It is not cleared
  // here, so a later PDT without such a section leaves it set.
  if (rootAppendable == 0) {
    for (vlist::CListElem* e = list->first; e; e = e->next) {
      auto* d = static_cast<CSectionDef*>(e);
      if ((d->flags & nfMultiple) != 0 && d->dependency == nullptr) rootAppendable = 1;
    }
  }
  return ok;
}

// Replaces one library's definitions by another's. The old ones are removed first, so an empty
// library name, or a new PDT that fails to read, leaves the document without them. The loaded list
// records which definitions came from the library, which is what lets the next call find them.
void CParDocument::LoadLibraryPdt(CLoadedSectionList* loaded, DWORD high, const char* library) {
  if (loaded == nullptr) return;
  // The old library's definitions go, with their instances and rows.
  for (vlist::CListElem* e = loaded->first; e; e = e->next) {
    CSectionDef* definition = static_cast<CLoadedSection*>(e)->section;
    for (vlist::CListElem* s = sections.first; s;) {
      auto* instance = static_cast<CSectionDef*>(s);
      // The step to the next element comes before the removal, because the instance is disposed
      // further down and its link could not be read any more.
      s = s->next;
      if (instance->definition != definition) continue;
      sections.Locate(instance);
      sections.Remove();
      if (window && sheet) SendCommand(cmTableRemoved, instance->tableHandle);
      DisposeOwned(instance);
    }
    // The remembered cursor may point to an instance just disposed, so it is forgotten.
    cursorElement = nullptr;
    cursorIndex = kNoNumber;
    // A definition no longer in the list is being disposed with the whole
    // list, which ends it itself.
    if (definitions.Locate(definition)) {
      definitions.Remove();
      DisposeOwned(definition);
    }
  }
  loaded->DisposeList();
  if (library == nullptr || library[0] == 0) return;

  char path[kPdtPathHigh + 1] = {};
  rtbase::StrAssign(kPdtPathHigh, path, high, library);
  rtbase::PathSetExt(kPdtPathHigh, path, 2, "pdt");
  char resolved[kPdtPathHigh + 1] = {};
  if (IdeCallBack)
    IdeCallBack->GetDriverConfiguratorFile(kPdtPathHigh, path, kPdtPathHigh, resolved);
  else
    rtbase::StrAssign(kPdtPathHigh, resolved, kPdtPathHigh, path);

  vlist::CList fresh;
  char error[kTextHigh + 1] = {};
  DWORD line = 0, position = 0;
  if (!ReadPdtFile(kPdtPathHigh, resolved, &fresh, kTextHigh, error, line, position)) {
    // What was parsed before the error is still in the list and belongs to this function, so it is
    // disposed element by element. The loop moves only the first pointer; Reset then clears the
    // list itself.
    while (auto* d = static_cast<CSectionDef*>(fresh.first)) {
      fresh.first = d->next;
      DisposeOwned(d);
    }
    fresh.Reset();
    const char* prefix = "Chyba při čtení definice PARu:"_cz;
    const char* lineWord = "řádek:"_cz;
    const char* positionWord = "pozice:"_cz;
    std::string message = prefix;
    message += error;
    message += std::string(" ") + lineWord + std::to_string(line);
    message += std::string(" ") + positionWord + std::to_string(position);
    vstock::Init_();
    vdlg::DoMessageBox2(window ? window->BoxOwner() : nullptr, "PDT", resolved, message.c_str(), nullptr,
                        vdlg::mbOK, vstock::iconStop);
    return;
  }
  SendCommand(cmDefinitionsReloaded);
  // Moves each section from the temporary list to definitions. The link is cut before Append,
  // since an element sits in one list at a time, and the loaded entry only refers to the section
  // that definitions now holds.
  while (auto* d = static_cast<CSectionDef*>(fresh.first)) {
    fresh.first = d->next;
    if (fresh.first == nullptr) fresh.last = nullptr;
    d->next = nullptr;
    d->flags |= nfLibrary;
    definitions.Append(d);
    auto* entry = utilkit::StorageNew<CLoadedSection>();
    entry->section = d;
    loaded->Append(entry);
    // A required section gets its instance now, without waiting for a PAR. If a PAR later names it
    // and it is not repeatable, MatchSections fills this instance and adds no second one.
    if ((d->flags & nfRequired) != 0) {
      CSectionDef* instance = NewInstance(d);
      instance->ApplyDefaults();
      instance->AllocateChannels();
    }
  }
  fresh.Reset();
  Modified();
}

// --- The PAR ------------------------------------------------------------------------------------

CSectionDef* CParDocument::NewInstance(CSectionDef* definition) {
  // Clones the definition and appends the copy to sections. Defaults and channels are not touched
  // here; callers that want them ask for them afterwards, so that values from the PAR can go in
  // between.
  CSectionDef* instance = nullptr;
  definition->Clone(instance, true);
  sections.Append(instance);
  return instance;
}

void CParDocument::ReadParFromText(dv_note::CTextView* view) {
  CMemoryParScanner scanner;
  scanner.Init(view, 0);
  ResetRowCursor();
  ReadPar(&scanner);
  scanner.Done();
}

void CParDocument::ReadPar(par_scanner::CParScanner* scanner) {
  // The sections are listed before any is matched, because reading keys makes another section the
  // active one. Example with A, B and C: pass one places A and leaves B and C, pass two places B,
  // whose instance appeared meanwhile, pass three places nothing, and C is kept as unknown.
  vlist::CList pending, left;
  char name[kTextHigh + 1] = {};
  for (bool ok = scanner->GetFirstSection(kTextHigh, name); ok; ok = scanner->GetNextSection(kTextHigh, name))
    pending.Append(NewEntry(name, scanner->GetActSectionHandle(), scanner->GetSectionLine()));
  // Each pass places at least one section or ends the passes.
  while (true) {
    bool progress = false;
    MatchSections(scanner, pending, left, progress);
    pending.DisposeList();
    if (!progress || left.IsEmpty()) break;
    // pending was emptied just above, so after the swap it holds the leftovers and left is empty
    // for the next pass.
    SwapLists(pending, left);
  }
  for (vlist::CListElem* e = left.first; e; e = e->next) {
    auto* p = static_cast<CParSectionEntry*>(e);
    RetainUnknownSection(scanner, p);
  }
  pending.DisposeList();
  left.DisposeList();
  // Comes last, since a required section counts as missing only when no pass has given it an
  // instance.
  AddMissingSections();
}

void CParDocument::RetainUnknownSection(par_scanner::CParScanner* scanner, const CParSectionEntry* section) {
  // Builds a definition from the section's own text, then one instance of it. The nfUnrecognised
  // flag makes MatchDefinition pass over it, so it does not catch later names.
  auto* definition = new CSectionDef;
  definition->flags |= nfUnrecognised;
  definition->SetDocument(this);
  definition->namePattern = LiteralPattern(section->name, definition);
  definitions.Append(definition);
  // The key calls read the active section, and the passes have left some other one active.
  scanner->SetActSectionHandle(section->handle);
  char name[kTextHigh + 1] = {};
  for (bool ok = scanner->GetFirstKey(kTextHigh, name); ok; ok = scanner->GetNextKey(kTextHigh, name)) {
    char text[kTextHigh + 1] = {};
    const bool hasValue = scanner->GetKeyPars(kTextHigh, text);
    AddUnknownKey(name, hasValue ? text : nullptr, definition);
  }
  // The instance is cloned only after the keys are in, so that it is made from the complete
  // definition.
  NewInstance(definition);
  const char* title = "Nerozpoznaná sekce: "_cz;
  if (window) window->AddWarning(TextHigh(title), title, TextHigh(section->name), section->name, section->line);
}

void CParDocument::AddUnknownKey(const char* name, const char* text, CSectionDef* section) {
  // The section may be a made-up definition, as in RetainUnknownSection, or an instance whose
  // definition lacks this key, as in MatchKeys. The value is kept whole in one string item and is
  // not cut into parameters.
  auto* key = new CKeyDef;
  key->flags |= nfUnrecognised;
  key->SetDocument(this);
  rtbase::StrAssign(kTextHigh, key->label, kTextHigh, name);
  key->namePattern = LiteralPattern(name, key);
  section->AppendKey(key);
  // A key line without "=" keeps no parameter and is written as its name.
  if (text == nullptr) return;
  auto* par = new CParDef;
  par->pattern = new CValuePattern;
  auto* value = new CStringItem;
  const DWORD length = rtbase::StrLength(kTextHigh, text);
  // The last argument is the index of the last character: a text of 5 characters gives 0 to 4. An
  // empty text is skipped because length - 1 would wrap round; the key still gets its parameter,
  // with the item left unset.
  if (length > 0) value->SetValueFromText(text, 0, length - 1);
  par->pattern->group.AppendItem(value);
  const char* comment = "Nerozpoznaný parametr"_cz;
  par->pattern->group.SetAttribute(kwComment, vkString, TextHigh(comment), comment, nullptr);
  key->AppendPar(par);
  par->pattern->group.SetOwner(par, nullptr);
}

void CParDocument::MatchSections(par_scanner::CParScanner* scanner, vlist::CList& pending, vlist::CList& left,
                                 bool& progress) {
  progress = false;
  // While this is set, VariableChanged does not pass changes on to the existing instances, but it
  // still creates instances of dependent sections. Those new instances are what a later pass can
  // match.
  reading = 1;
  for (vlist::CListElem* e = pending.first; e; e = e->next) {
    auto* p = static_cast<CParSectionEntry*>(e);
    scanner->SetActSectionHandle(p->handle);
    void* found = nullptr;
    CItemGroup* match = nullptr;
    MatchDefinition(&definitions, nullptr, p->name, found, match, nullptr, nullptr);
    auto* definition = static_cast<CSectionDef*>(found);
    CSectionDef* instance = nullptr;
    // A section with a dependency is not created just because its name appears in the PAR. The
    // name is matched against the existing instances instead, and without one the section waits
    // for the next pass.
    if (definition == nullptr || definition->dependency != nullptr) {
      DisposeGroup(match);
      MatchDefinition(&sections, nullptr, p->name, found, match, nullptr, nullptr);
      instance = static_cast<CSectionDef*>(found);
      definition = instance ? instance->definition : nullptr;
    }
    if (definition == nullptr) {
      DisposeGroup(match);
      // A fresh entry is made because the caller disposes the whole pending list after the pass.
      left.Append(NewEntry(p->name, p->handle, p->line));
      continue;
    }
    progress = true;
    if (instance == nullptr) {
      // Finds the instance that LoadLibraryPdt may already have made for a required library
      // section, so that a section allowed once does not appear twice.
      if ((definition->flags & nfMultiple) == 0 && (definition->flags & nfLibrary) != 0) {
        for (vlist::CListElem* s = sections.first; s && instance == nullptr; s = s->next)
          if (static_cast<CSectionDef*>(s)->definition == definition) instance = static_cast<CSectionDef*>(s);
      }
      if (instance == nullptr) instance = NewInstance(definition);
    }
    // The definition's name may hold variable parts; the values matched from the PAR's name are
    // copied into the instance's own name pattern.
    if (match && instance->namePattern) {
      instance->Lock();
      instance->namePattern->group.CopyValuesFrom(match);
      instance->Unlock();
    }
    DisposeGroup(match);
    // Values from the PAR go in first, then channels are registered, then defaults and allocation
    // follow. LoadLibraryPdt and AddMissingSections have no PAR values and run just the last two
    // steps.
    MatchKeys(scanner, instance);
    instance->RegisterChannels();
    instance->ApplyDefaults();
    instance->AllocateChannels();
  }
  reading = 0;
}

void CParDocument::MatchKeys(par_scanner::CParScanner* scanner, CSectionDef* section) {
  // Names are matched against the definition's keys, but values are written to the instance's
  // keys, which are found again through their definition pointer.
  CSectionDef* definition = section->definition;
  char name[kTextHigh + 1] = {};
  for (bool ok = scanner->GetFirstKey(kTextHigh, name); ok; ok = scanner->GetNextKey(kTextHigh, name)) {
    void* found = nullptr;
    CItemGroup* match = nullptr;
    if (definition) MatchDefinition(&definition->keys, nullptr, name, found, match, section, nullptr);
    auto* keyDefinition = static_cast<CKeyDef*>(found);
    CKeyDef* key = nullptr;
    // A key allowed once is looked up in the instance and filled in place, so a repeated line in
    // the PAR writes to the same key again.
    if (keyDefinition && (keyDefinition->flags & nfMultiple) == 0) {
      for (vlist::CListElem* k = section->keys.first; k && key == nullptr; k = k->next)
        if (static_cast<CKeyDef*>(k)->definition == keyDefinition) key = static_cast<CKeyDef*>(k);
      if (key && match && key->namePattern) {
        section->Lock();
        key->Lock();
        key->namePattern->group.CopyValuesFrom(match);
        key->Unlock();
        section->Unlock();
      }
    } else if (keyDefinition) {
      // A repeatable key gets a new clone for each line, made with the values matched from its
      // name. Three matching lines append three keys.
      keyDefinition->Clone(key, true, match);
      section->AppendKey(key);
    }
    DisposeGroup(match);
    // Reached when no definition fits the name, and also when one fits but the instance has no key
    // made from it. Either way the line is kept as read.
    if (key == nullptr) {
      char text[kTextHigh + 1] = {};
      const bool hasValue = scanner->GetKeyPars(kTextHigh, text);
      AddUnknownKey(name, hasValue ? text : nullptr, section);
      const char* title = "Nerozpoznaný parametr:"_cz;
      if (window) window->AddWarning(TextHigh(title), title, TextHigh(name), name, scanner->GetKeyLine());
      continue;
    }
    // The parameters are read before the channels are registered, so registration sees the values
    // from the PAR.
    MatchPars(scanner, section, key);
    if ((key->flags & nfChannels) != 0) key->RegisterChannels();
  }
}

// Walks the PAR's values and the key's entries side by side. A value moves on when it is taken or
// rejected, an entry when it is disabled or has been tried. Values left at the end may go to the
// last entry.
void CParDocument::MatchPars(par_scanner::CParScanner* scanner, CSectionDef* section, CKeyDef* key) {
  char value[kTextHigh + 1] = {};
  DWORD separator = 0;
  bool have = scanner->GetFirstPar(kTextHigh, value);
  bool first = true;
  auto next = [&] {
    have = scanner->GetNextPar(kTextHigh, value, separator);
    first = false;
  };
  section->Lock();
  key->Lock();
  auto* entry = static_cast<CParDef*>(key->pars.first);
  while (have && entry) {
    // A disabled entry is passed over without using up the value, which is then tried on the next
    // entry.
    if (!entry->AnyEnabled()) {
      entry = static_cast<CParDef*>(entry->next);
      continue;
    }
    if (entry->pattern == nullptr) {
      // An entry without a value pattern takes no value.
      next();
      continue;
    }
    void* tag = nullptr;
    CItemGroup* match = nullptr;
    MatchDefinition(nullptr, entry->pattern, value, tag, match, section, key);
    if (match == nullptr) {
      // An optional entry that does not fit is skipped and the value kept: with an optional entry
      // before a required one, a value that fits only the second reaches it. A required entry
      // reports the error and the value is dropped, so the next entry starts with the next value.
      if (!entry->AllOptional()) {
        // The detail is put together from the PAR's texts, never
        // formatted from them.
        char detail[kTextHigh + 1] = {};
        char keyName[kTextHigh + 1] = {};
        if (key->namePattern) key->namePattern->AppendValueText(kTextHigh, keyName);
        rtbase::StrAppend(kTextHigh, detail, kTextHigh, keyName);
        rtbase::StrAppend(kTextHigh, detail, kTextHigh, " hodnota:");
        rtbase::StrAppend(kTextHigh, detail, kTextHigh, value);
        const char* title = "Chybná definice parametru:"_cz;
        if (window)
          window->AddErrorAt(TextHigh(title), title, TextHigh(detail), detail, scanner->GetKeyLine(),
                             scanner->GetActPos());
        next();
      }
    } else {
      entry->pattern->group.CopyValuesFrom(match);
      // The first value has no separator before it, so the entry keeps the one it has. Later
      // entries take over the separator found in the PAR.
      if (!first && separator != 0) {
        char text[kSeparatorHigh + 1] = {};
        par_scanner::TokenKindToString(separator, kSeparatorHigh, text);
        entry->SetSeparator(kSeparatorHigh, text);
      }
      next();
    }
    DisposeGroup(match);
    entry = static_cast<CParDef*>(entry->next);
  }
  auto* last = static_cast<CParDef*>(key->pars.last);
  // Only a last item that reads everything can take surplus values; otherwise they are not stored.
  if (have && last && last->pattern && last->pattern->group.LastItemReadsAll()) {
    // The writer puts the entry's separator before the value, so the
    // separator before the first value poured into an item that holds
    // nothing yet is not part of the value.
    char held[kTextHigh + 1] = {};
    CValueItem* item = last->pattern->group.LastItem();
    // For surplus values a and b split by a comma, an empty item receives a and then the comma
    // with b. An item that already holds text gets the comma before a as well.
    bool holds = item->AppendValueText(kTextHigh, held) && held[0] != 0;
    while (have) {
      char token[kSeparatorHigh + 1] = {};
      if (!first && holds) par_scanner::TokenKindToString(separator, kSeparatorHigh, token);
      last->pattern->group.AppendTokenToLast(kSeparatorHigh, token, kTextHigh, value);
      holds = true;
      next();
    }
  }
  key->Unlock();
  section->Unlock();
}

void CParDocument::AddMissingSections() {
  // Works in two steps: first each missing required section gets its instance, then defaults and
  // channels are filled in. The second step thus runs with all the added sections in place.
  std::vector<CSectionDef*> added;
  for (vlist::CListElem* e = definitions.first; e; e = e->next) {
    auto* d = static_cast<CSectionDef*>(e);
    if ((d->flags & nfRequired) == 0 || HasInstance(d)) continue;
    CSectionDef* instance = NewInstance(d);
    added.push_back(instance);
    char name[kTextHigh + 1] = {};
    if (instance->namePattern) {
      DWORD index = 1;
      bool disabled = false;
      instance->Lock();
      instance->namePattern->GetCellText(index, kTextHigh, name, disabled);
      instance->Unlock();
    }
    const char* title = "Chybí povinná sekce: "_cz;
    // The section does not occur in the PAR, so the warning carries kNoLine.
    if (window) window->AddWarning(TextHigh(title), title, TextHigh(name), name, kNoLine);
  }
  for (CSectionDef* instance : added) {
    instance->ApplyDefaults();
    instance->AllocateChannels();
  }
}

// Passes a changed variable on to the instances and creates a section that depends on it. Returns
// the new instance, or null when none was made. During MatchSections the first part is skipped and
// accepted keeps the caller's value.
CDefNode* CParDocument::VariableChanged(CVariable* variable, const TParValue& value, bool& accepted) {
  if (reading == 0) {
    accepted = true;
    for (vlist::CListElem* e = sections.first; e; e = e->next)
      static_cast<CSectionDef*>(e)->VariableChanged(variable, value);
  }
  if (variable) {
    for (vlist::CListElem* e = definitions.first; e; e = e->next) {
      auto* d = static_cast<CSectionDef*>(e);
      // The first definition that depends on the variable gets the instance and ends the search.
      // CaptureVariable then ties that instance to the variable that brought it about.
      if (!d->DependsOn(variable)) continue;
      CSectionDef* instance = NewInstance(d);
      instance->CaptureVariable(variable);
      return instance;
    }
  }
  Modified();
  return nullptr;
}

}  // namespace qk_pdt
