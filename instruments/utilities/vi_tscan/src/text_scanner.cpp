// The text scanner (vi_tscan/text_scanner.h): the section naming, its
// section's reading, load, save and activation, the procedures and the
// inspector's description.
#include "vi_tscan/text_scanner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_expr/convert.h"
#include "qk_expr/element.h"
#include "qk_expr/signature.h"
#include "qk_desc/enumerators.h"
#include "qk_desc/procedures.h"
#include "qk_vinst/description.h"
#include "qk_vinst/methods.h"
#include "rtbase/convert.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "vi_frame/reading.h"
#include "vi_tscan/module.h"
#include "dv_note/textview.h"
#include "views/vdata.h"
#include "views/vscreen.h"

namespace vi_tscan {

// The header declares the two messages as arrays of 25 and 23 characters: one byte for each CP1250
// letter plus the terminator, here 24 + 1. A changed text needs its size changed there as well.
QK_RECORD(_Section_name_exists, "Jméno sekce již existuje");
QK_RECORD(_Channel_type_not_allowed, "Nepřípustný typ kanálu");

// The position in this table is the procedure's number: Invoke indexes by the same numbers as the
// enum, so a row may not be moved or inserted without changing the enum. The first 16 rows are
// shown by DescribeProcedures; the 11 after them can still be found by name and invoked, but are
// not listed.
const TScannerProcedure ScannerProcedures[kScannerProcedures] = {
    {"Open#s#l", "Path"},
    {"Save#s#l", "Path"},
    {"Clear#", ""},
    {"CreateSection#s", "Section"},
    {"SetSection#s#l", "Section"},
    {"ClearSection#s", "Section"},
    {"DeleteSection#s", "Section"},
    {"GetKeyBool#s&l#l", "Key Value"},
    {"GetKeyInt#s&n#l", "Key Value"},
    {"GetKeyReal#s&R#l", "Key Value"},
    {"GetKeyStr#s&s#l", "Key String"},
    {"SetKeyBool#sl#l", "Key Value"},
    {"SetKeyInt#sn#l", "Key Value"},
    {"SetKeyReal#sR#l", "Key Value"},
    {"SetKeyStr#ss#l", "Key String"},
    {"ShowFile#", ""},
    {"Open#sl", "Path &ok"},
    {"Save#sl", "Path &ok"},
    {"SetSection#sl", "Section &ok"},
    {"GetKeyBool#sll", "Key &Value &ok"},
    {"GetKeyInt#snl", "Key &Value &ok"},
    {"GetKeyReal#sRl", "Key &Value &ok"},
    {"GetKeyStr#ssl", "Key &String &ok"},
    {"SetKeyBool#sll", "Key Value &ok"},
    {"SetKeyInt#snl", "Key Value &ok"},
    {"SetKeyReal#sRl", "Key Value &ok"},
    {"SetKeyStr#ssl", "Key String &ok"},
};

namespace {

using namespace qk::literals;
using qk_def::TValue;
using vi_frame::TextHigh;

// The procedure a compatibility form runs, and the argument its answer goes to.
struct TCompatForm {
  // The described procedure whose code runs in place of the compatibility form.
  DWORD As;
  // Zero-based index into the arguments: 1 where the form takes one input before its answer, 2
  // where it takes a key and a value.
  DWORD ResultArgument;
};
// Indexed by the procedure number less kDescribedProcedures, so the rows follow the enum from
// prOpenCompat on. Number 19, prGetKeyBoolCompat, takes row 19 - 16 = 3: it runs prGetKeyBool and
// puts the answer into arguments[2].
constexpr TCompatForm kCompatForms[kScannerProcedures - kDescribedProcedures] = {
    {prOpen, 1},       {prSave, 1},       {prSetSection, 1}, {prGetKeyBool, 2},
    {prGetKeyInt, 2},  {prGetKeyReal, 2}, {prGetKeyStr, 2},  {prSetKeyBool, 2},
    {prSetKeyInt, 2},  {prSetKeyReal, 2}, {prSetKeyStr, 2},
};

// Keywords of the section.
constexpr char kwFileName[] = "file_name";
constexpr char kwOpen[] = "open";
constexpr char kwSave[] = "save";
constexpr char kwClear[] = "clear";
constexpr char kwOutput[] = "output";
constexpr char kwReceivers[] = "receivers";
constexpr char kwSection[] = "section";
constexpr char kwEndSection[] = "end_section";
constexpr char kwName[] = "name";
constexpr char kwRange[] = "range";
constexpr char kwItems[] = "items";
constexpr char kwEndItems[] = "end_items";
constexpr char kwItem[] = "item";
constexpr char kwEndItem[] = "end_item";
constexpr char kwKey[] = "key";
constexpr char kwElement[] = "element";
// The extension a file name without one gets.
constexpr char kIniExtension[] = "ini";

// Inspector hints.
const char* const kHintFileName = "Jméno souboru"_cz;
const char* const kHintOpen = "Načtení dat ze souboru"_cz;
const char* const kHintSave = "Zápis dat do souboru"_cz;
const char* const kHintClear = "Smazání obsahu souboru"_cz;
const char* const kHintOutput = "Datový element, který bude nastaven při vzniku události"_cz;
const char* const kHintReceivers = "Seznam objektů, reagujicích na událost"_cz;
const char* const kHintSection = "Definice sekce"_cz;
const char* const kHintName = "Název sekce"_cz;
const char* const kHintRange = "Počet indexovaných sekcí pro pole (indexy odpovídají indexům pole)"_cz;
const char* const kHintFirst = "První index pole"_cz;
const char* const kHintLast = "Poslední index pole"_cz;
const char* const kHintItems = "Definice položek v sekci"_cz;
const char* const kHintKey = "Identifikační klíč"_cz;
const char* const kHintElement = "Datový element"_cz;
constexpr std::uint64_t kOutputAttributes = 0x170010;
constexpr std::uint64_t kKeyAttributes = 0x173FF1;
// Bit 1 is common to the two values used for sections that exist; kOnlyBlock, used when the list
// is empty, lacks it. Bits 2 and 3 tell the first entry from the further ones, as they do for the
// keys below.
constexpr std::uint64_t kFirstBlock = (1u << 1) | (1u << 2);
constexpr std::uint64_t kFurtherBlock = (1u << 1) | (1u << 3);
constexpr std::uint64_t kOnlyBlock = 1u << 2;
constexpr std::uint64_t kFirstKeyBit = 1u << 2;
constexpr std::uint64_t kFurtherKeyBit = 1u << 3;
// The type id buffer of the text view's Open.
constexpr DWORD kTypeIdHigh = 79;
// The buffer GetInstrumentInfo answers the file name in (kind 0, index 0).
constexpr DWORD kInfoFiles = 0;

// Measures the text, so that this module's own messages can be passed without a length. The result
// is handed straight back by the readers as their own failure.
bool Refuse(DWORD high, char* err, const char* text) {
  return vi_frame::Refuse(high, err, rtbase::StrLength(0xFFFF, text), text);
}

// The argument called high, here and throughout, is the last index of a buffer and not its size: a
// buffer of kFileNameHigh + 1 = 260 characters is passed with 259.
DWORD Length(DWORD high, const char* text) { return rtbase::StrLength(high, text); }

}  // namespace

// --- Section definitions ----------------------------------------------------------------

INT CTextScannerInstrument::ElementIndex(const CKeyDef& key, INT sectionIndex) {
  // A fixed index wins over the section's index. With range = 3, 5 the second file section (k = 1)
  // has index 4: an array bound without an index uses element 4, one bound as [7] uses element 7
  // for all three sections, and an element that is no array gets -1. Load and Save both come
  // through here, so a value returns to the place it was taken from.
  if (key.Index != kNoIndex) return key.Index;
  if (qk_expr::GetDEKind(key.Reference) & qk_expr::rfArray) return sectionIndex;
  return -1;
}

// --- Construction and reset ---------------------------------------------------------------

CTextScannerInstrument::CTextScannerInstrument() {
  // The options are added to those the base constructor set, not put in their place. Reset can run
  // here because the member initialisers have already made the pointers null.
  InstrumentOptions |= kScannerInstrumentOptions;
  SystemEvents = 0;
  SystemMethods = 0;
  Reset();
}

// Releases the lists only. The expressions, the file window and the content are released by Reset,
// which Done runs before the object is deleted.
CTextScannerInstrument::~CTextScannerInstrument() {
  FreeSections();
  Receivers.DisposeList();
}

void CTextScannerInstrument::FreeSections() {
  // Each definition owns its list of keys, so the keys are disposed of while the definitions still
  // exist; after Sections.DisposeList there would be no way to reach them. describedSection_
  // points into the same list and may not outlive it.
  for (vlist::CListElem* e = Sections.first; e != nullptr; e = e->next)
    static_cast<CSectionDef*>(e)->Keys.DisposeList();
  Sections.DisposeList();
  describedSection_ = nullptr;
}

void CTextScannerInstrument::EmptyContent() {
  // Clearing loaded_ matters as much as emptying the content: it makes the next Save with a
  // section definition take the file from disk first, instead of writing the empty content over
  // it.
  Content.Done();
  loaded_ = false;
}

// Brings the object back to the state before reading. It serves the constructor, every ReadSelf
// and Done, so it has to work both on a fresh object and on one that is fully set up. A new field
// that is read from the section or owns something must be cleared here too.
void CTextScannerInstrument::Reset() {
  EndFileWindow();
  FileName[0] = '\0';
  FileNameConst = qk_vinst::kLiteralConst;
  FullPath[0] = '\0';
  if (OpenExpr != nullptr) FreeExpression(OpenExpr);
  if (SaveExpr != nullptr) FreeExpression(SaveExpr);
  if (ClearExpr != nullptr) FreeExpression(ClearExpr);
  if (OutputIndex != nullptr) FreeExpression(OutputIndex);
  Output = qk_expr::kEmptyReference;
  Receivers.DisposeList();
  FreeSections();
  EmptyContent();
}

void CTextScannerInstrument::Done() {
  // The reset comes before the base's Done, while the base part that FreeExpression belongs to is
  // still in working order.
  Reset();
  CInstrument::Done();
}

// --- Reading the section ------------------------------------------------------------------

bool CTextScannerInstrument::ReadSelf(DWORD high, char* err) {
  if (!CInstrument::ReadSelf(high, err)) return false;
  // Whatever an earlier reading left is dropped before the first word. Without this, ReadCondition
  // would refuse the conditions as defined twice and the sections would be added to the old ones.
  // A reading that fails halfway keeps what it has read so far until the next Reset.
  Reset();
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    switch (vi_frame::ReadNextWord(*this, high, err, word)) {
      case vi_frame::TNextWord::End:
        return true;
      case vi_frame::TNextWord::Failed:
        return false;
      case vi_frame::TNextWord::Word:
        break;
    }
    DWORD id = 0;
    // The words common to all instruments are tried first, so an entry of this class with the same
    // name as a system keyword would never reach ReadEntry.
    if (IsSystemKeyword(vi_frame::kWordHigh, word, id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    if (!ReadEntry(high, err, word)) return false;
  }
}

bool CTextScannerInstrument::ReadCondition(DWORD high, char* err, qk_expr::TExprTreeRecord*& condition) {
  // A condition may be given once only. The pointer itself is the mark that it was read, so a
  // second "open" in the same section is refused instead of replacing the first expression and
  // losing it.
  if (condition != nullptr)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expression_redefined), qk_err_::_Expression_redefined);
  return ReadEquExpression(high, err, condition, qk_def::vtBoolean);
}

bool CTextScannerInstrument::ReadEntry(DWORD high, char* err, const char* word) {
  // Two forms of the name are kept. FileName stays as written, for the inspector and
  // GetInstrumentInfo; FullPath is what Action loads and saves. With file_name "data" the first
  // stays "data", while the second is made from "data.ini". If the name cannot be resolved,
  // FullPath is the name with its extension.
  if (std::strcmp(word, kwFileName) == 0) {
    if (!ReadEquFile(high, err, kFileNameHigh, FileName, FileNameConst)) return false;
    // The full path: ".ini" added to a name without an extension, then the
    // place of a new file.
    char name[kFileNameHigh + 1] = "";
    rtbase::StrAssign(kFileNameHigh, name, kFileNameHigh, FileName);
    rtbase::PathAddExt(kFileNameHigh, name, sizeof kIniExtension - 1, kIniExtension);
    if (PRed == nullptr || !PRed->Resolve(Length(kFileNameHigh, name), name, kFileNameHigh, FullPath))
      rtbase::StrAssign(kFileNameHigh, FullPath, kFileNameHigh, name);
    return true;
  }
  if (std::strcmp(word, kwOpen) == 0) return ReadCondition(high, err, OpenExpr);
  if (std::strcmp(word, kwSave) == 0) return ReadCondition(high, err, SaveExpr);
  if (std::strcmp(word, kwClear) == 0) return ReadCondition(high, err, ClearExpr);
  if (std::strcmp(word, kwOutput) == 0)
    return ReadEquDataElement(high, err, Output, OutputIndex, qk_def::vtBoolean, qk_vinst::kAccessWrite);
  if (std::strcmp(word, kwReceivers) == 0) return ReadEquReceivers(high, err, Receivers);
  if (std::strcmp(word, kwSection) == 0) return ReadSection(high, err);
  return vi_frame::RefuseUnknownIdentifier(high, err);
}

// Reads a block up to end_section. Name, range, items and item may come in any order and items and
// item may be repeated, since each of them just adds to the definition.
bool CTextScannerInstrument::ReadSection(DWORD high, char* err) {
  if (!ReadBlockStart(high, err)) return false;
  // The definition belongs to the list as soon as it is begun.
  auto* section = utilkit::StorageNew<CSectionDef>();
  Sections.Append(section);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (std::strcmp(word, kwEndSection) == 0) return ReadSemicolon(high, err);
    DWORD id = 0;
    if (IsSystemKeyword(vi_frame::kWordHigh, word, id)) {
      if (!ReadSystemKeyword(high, err, id)) return false;
      continue;
    }
    if (!ReadSectionEntry(high, err, *section, word)) return false;
  }
}

bool CTextScannerInstrument::ReadSectionEntry(DWORD high, char* err, CSectionDef& section, const char* word) {
  if (std::strcmp(word, kwName) == 0) {
    char name[kSectionNameHigh + 1] = "";
    DWORD ref = qk_vinst::kLiteralConst;
    if (!ReadEqu(high, err) || !ReadString(high, err, false, kSectionNameHigh - 1, name, ref) ||
        !ReadSemicolon(high, err))
      return false;
    // Names must differ between definitions even when their ranges do not overlap: "Pump" with 1,
    // 2 and "Pump" with 5, 6 are refused. The definition being read is left out of the comparison,
    // as it is already in the list. The name is taken over only after the check, so a refused one
    // is not stored.
    for (vlist::CListElem* e = Sections.first; e != nullptr; e = e->next)
      if (e != &section && std::strcmp(static_cast<CSectionDef*>(e)->Name, name) == 0)
        return Refuse(high, err, _Section_name_exists);
    rtbase::StrAssign(kSectionNameHigh, section.Name, kSectionNameHigh, name);
    return true;
  }
  if (std::strcmp(word, kwRange) == 0) {
    DWORD ref = qk_vinst::kLiteralConst;
    // Equal ends mean a single section without an index in its name, and this is also the default,
    // 0 and 0. Reversed ends are accepted: range = 5, 3 gives |3 - 5| + 1 = 3 sections with the
    // indexes 5, 6 and 7. For range = 4, 4 the section carries the plain name, yet an array bound
    // without an index still uses element 4.
    return ReadEqu(high, err) && ReadInteger(high, err, false, section.First, ref) && ReadComma(high, err) &&
           ReadInteger(high, err, false, section.Last, ref) && ReadSemicolon(high, err);
  }
  if (std::strcmp(word, kwItems) == 0) return ReadItems(high, err, section);
  if (std::strcmp(word, kwItem) == 0) return ReadItem(high, err, section);
  return vi_frame::RefuseUnknownIdentifier(high, err);
}

// The short form of the keys: lines of 'key' = element; up to end_items. The token is only looked
// at first, because an identifier can be nothing but the end of the block, while anything else is
// left for ReadString to accept as a key or refuse.
bool CTextScannerInstrument::ReadItems(DWORD high, char* err, CSectionDef& section) {
  if (!ReadBlockStart(high, err)) return false;
  for (;;) {
    vtape::TToken t;
    if (!ReadToken(high, err, t, true)) return false;
    if (t.Kind == vtape::tkIdentifier) {
      char word[vi_frame::kWordHigh + 1] = "";
      if (!ReadIdentifier(high, err, vi_frame::kWordHigh, word)) return false;
      if (std::strcmp(word, kwEndItems) == 0) return ReadSemicolon(high, err);
      return vi_frame::RefuseUnknownIdentifier(high, err);
    }
    auto* key = utilkit::StorageNew<CKeyDef>();
    // The key joins the section before it is filled, so a failed reading leaves it in the list,
    // where FreeSections releases it.
    section.Keys.Append(key);
    if (!ReadString(high, err, true, kKeyHigh - 1, key->Key, key->KeyConst) || !ReadEqu(high, err) ||
        !ReadElement(high, err, *key))
      return false;
  }
}

// The long form, one block for one key. The key is made once at the start and the entries fill it
// in, so "key" and "element" may come in either order.
bool CTextScannerInstrument::ReadItem(DWORD high, char* err, CSectionDef& section) {
  if (!ReadBlockStart(high, err)) return false;
  auto* key = utilkit::StorageNew<CKeyDef>();
  section.Keys.Append(key);
  for (;;) {
    char word[vi_frame::kWordHigh + 1] = "";
    if (!vi_frame::ReadBlockWord(*this, high, err, word)) return false;
    if (std::strcmp(word, kwEndItem) == 0) return ReadSemicolon(high, err);
    if (std::strcmp(word, kwKey) == 0) {
      if (!ReadEqu(high, err) || !ReadString(high, err, false, kKeyHigh - 1, key->Key, key->KeyConst) ||
          !ReadSemicolon(high, err))
        return false;
      continue;
    }
    if (std::strcmp(word, kwElement) == 0) {
      if (!ReadEqu(high, err) || !ReadElement(high, err, *key)) return false;
      continue;
    }
    return vi_frame::RefuseUnknownIdentifier(high, err);
  }
}

// Reads the element's name, an index in brackets if the element is an array, and the closing
// semicolon. The semicolon is taken here on every successful path, so ReadItems and ReadItem must
// not read another one.
bool CTextScannerInstrument::ReadElement(DWORD high, char* err, CKeyDef& key) {
  vtape::TToken t;
  if (!ReadToken(high, err, t, true)) return false;
  if (t.Kind != vtape::tkIdentifier) return vi_frame::RefuseIdentifierExpected(high, err);
  if (!ReadIdentifier(high, err, kElementNameHigh, key.ElementName)) return false;
  if (!ReadDataElementName(high, err, kElementNameHigh, key.ElementName, qk_vinst::kAccessWrite, key.Reference,
                           key.Type))
    return false;
  // Load and Save deal with booleans, strings and numbers; a buffer has no form as a line of text
  // and is refused while the section is read.
  if (key.Type == qk_def::vtBuffer) return Refuse(high, err, _Channel_type_not_allowed);
  if (!(qk_expr::GetDEKind(key.Reference) & qk_expr::rfArray)) return ReadSemicolon(high, err);
  if (qk_expr::CDataElement* element = qk_expr::GetDEElem(key.Reference); element != nullptr)
    element->GetArrayRange(key.RangeLow, key.RangeHigh);
  // This token is really taken, unlike the one at the top: a semicolon here already ends the
  // statement, and reading another would fail. An array without brackets is complete and keeps
  // kNoIndex, which later selects the section's index.
  if (!ReadToken(high, err, t, false)) return false;
  if (t.Kind == vtape::tkSemicolon) return true;
  if (t.Kind != vtape::tkLBracket)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expected_LSquareBracket),
                             qk_err_::_Expected_LSquareBracket);
  if (!ReadInteger(high, err, false, key.Index, key.IndexConst)) return false;
  // The check needs a known range; if the element gave none, RangeLow is still kNoIndex and any
  // index passes. For an array from 0 to 9, [9] is accepted and [10] refused.
  if (key.RangeLow != kNoIndex && (key.Index < key.RangeLow || key.Index > key.RangeHigh))
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Invalid_indexes), qk_err_::_Invalid_indexes);
  if (!ReadToken(high, err, t, false)) return false;
  if (t.Kind != vtape::tkRBracket)
    return vi_frame::Refuse(high, err, qk_err::High(qk_err_::_Expected_RSquareBracket),
                             qk_err_::_Expected_RSquareBracket);
  return ReadSemicolon(high, err);
}

// --- Load and save ---------------------------------------------------------------------------

bool CTextScannerInstrument::Load(const char* path) {
  // The old content goes first, so after a failed Init the scanner holds nothing, loaded_ is false
  // and no element has been touched. Success means that the file was read, not that its sections
  // or keys were found.
  EmptyContent();
  if (!Content.Init(Length(kFileNameHigh, path), path)) return false;
  loaded_ = true;
  for (vlist::CListElem* s = Sections.first; s != nullptr; s = s->next) {
    const auto* section = static_cast<CSectionDef*>(s);
    for (DWORD k = 0; k < section->SectionCount(); ++k) {
      char name[kSectionNameHigh + 1] = "";
      section->SectionName(k, name);
      // A section the file lacks is passed over with all its keys; the elements bound to it keep
      // their values and the remaining sections are still loaded.
      if (!Content.SetSection(kSectionNameHigh, name)) continue;
      for (vlist::CListElem* e = section->Keys.first; e != nullptr; e = e->next) {
        const auto* key = static_cast<CKeyDef*>(e);
        if (key->Type == qk_def::vtEmpty) continue;
        // The value starts empty and is filled only when the key could be read, so its type
        // afterwards tells whether there is anything to write. All numeric types are read as a
        // real first and then converted to the element's own type.
        TValue value{};
        if (key->Type == qk_def::vtBoolean) {
          bool flag = false;
          if (Content.GetKeyBool(kKeyHigh, key->Key, flag)) qk_def::SetValueBoolean(&value, flag);
        } else if (key->Type == qk_def::vtString) {
          char text[kValueHigh + 1] = "";
          if (Content.GetKeyStr(kKeyHigh, key->Key, kValueHigh, text)) qk_def::SetValueString(&value, kValueHigh, text);
        } else {
          double real = 0;
          if (Content.GetKeyReal(kKeyHigh, key->Key, real)) {
            qk_def::SetValueLongReal(&value, real);
            (void)qk_expr::ConvertNumericValue(key->Type, &value);
          }
        }
        // A key the section lacks, or whose text is no value of the type,
        // leaves its element as it was: an element refuses an empty value
        // with a run-time error that would stop the application.
        if (value.Type != qk_def::vtEmpty)
          SetDataElementIndex(key->Reference, ElementIndex(*key, section->SectionIndex(k)), value);
        // Runs for every key, with or without a value, since a string value may own storage.
        qk_def::DoneValue(&value);
      }
    }
  }
  return true;
}

namespace {

// A section or key line the procedures made.
struct TMadeLine {
  bool Section;
  std::string Name, Value;
};

// Copies the lines into strings of their own. The content's lines cannot be used for this, because
// Save fills the same content again from the file before they are replayed.
std::vector<TMadeLine> MadeLines(const vscan::CTextScanner& content) {
  std::vector<TMadeLine> made;
  for (vlist::CListElem* e = content.lines.first; e != nullptr; e = e->next) {
    const auto* line = static_cast<const vscan::CTextScanner::Line*>(e);
    made.push_back({line->isSection != 0, line->name, line->value});
  }
  return made;
}

// Writes the lines again over the content: sections are selected or
// appended, keys set in the section before them.
void Replay(vscan::CTextScanner& content, const std::vector<TMadeLine>& made) {
  // Keys are set in whichever section is current, so a key line counts only after a section line
  // that succeeded. If a section cannot be made, its keys are dropped and do not end up in the
  // section before it.
  bool inSection = false;
  for (const TMadeLine& l : made) {
    if (l.Section)
      inSection = content.CreateSection(DWORD(l.Name.size()), l.Name.c_str());
    else if (inSection)
      (void)content.SetKeyStr(DWORD(l.Name.size()), l.Name.c_str(), DWORD(l.Value.size()), l.Value.c_str());
  }
}

}  // namespace

// Puts the elements into the content and writes the whole content to path. Sections and keys of
// the file that are not bound to anything survive, because the file is taken in before the first
// change. Without section definitions the loop does not run and the content is written as it
// stands.
bool CTextScannerInstrument::Save(const char* path) {
  bool first = true;
  for (vlist::CListElem* s = Sections.first; s != nullptr; s = s->next) {
    const auto* section = static_cast<CSectionDef*>(s);
    for (DWORD k = 0; k < section->SectionCount(); ++k) {
      char name[kSectionNameHigh + 1] = "";
      section->SectionName(k, name);
      if (first && !loaded_) {
        // Nothing loaded yet: the file (or a fresh content) is taken first,
        // and what the procedures made before goes over it.
        const std::vector<TMadeLine> made = MadeLines(Content);
        // The file is opened if it can be; otherwise a new content is created with this first
        // section. The order decides which value wins: the file's, then those set by the
        // procedures, then those of the bound elements.
        if (!Content.Init(Length(kFileNameHigh, path), path))
          (void)Content.Create(kSectionNameHigh, name, kFileNameHigh, path);
        Replay(Content, made);
      }
      (void)Content.CreateSection(kSectionNameHigh, name);
      // From now on the content stands for the file: a later Save works on it directly and does
      // not read the disk again. This also keeps the other sections of this run from taking the
      // file anew and losing what was just set.
      loaded_ = true;
      first = false;
      for (vlist::CListElem* e = section->Keys.first; e != nullptr; e = e->next) {
        const auto* key = static_cast<CKeyDef*>(e);
        TValue value{};
        GetDataElementIndex(key->Reference, ElementIndex(*key, section->SectionIndex(k)), &value);
        char text[kValueHigh + 1] = "";
        if (value.Type == qk_def::vtBoolean) {
          (void)Content.SetKeyBool(kKeyHigh, key->Key, value.Boolean != 0);
        } else {
          // Strings are written as they are and every number goes through a real with 15
          // significant digits, so 0.1 does not show the binary remainder that 17 digits would.
          // Ten digits hold any 32-bit integer, so those lose nothing. An empty value, or a number
          // that cannot be formatted, is written as a key with empty text.
          if (value.Type == qk_def::vtString) {
            qk_expr::ValueToString(value, kValueHigh, text);
          } else if (value.Type != qk_def::vtEmpty) {
            bool ok = false;
            rtbase::LngRealToStr(kElementDigits, false, qk_expr::ValueToLongReal(value), kValueHigh, text, ok);
            if (!ok) text[0] = '\0';
          }
          (void)Content.SetKeyStr(kKeyHigh, key->Key, kValueHigh, text);
        }
        qk_def::DoneValue(&value);
      }
    }
  }
  // The content may have come from another file, so its name is set to the target before writing.
  // After Open of a.ini and Save to b.ini, b.ini gets all sections of a.ini with the current
  // elements, and ShowFile then shows b.ini.
  rtbase::StrAssign(sizeof Content.fileName - 1, Content.fileName, kFileNameHigh, path);
  return Content.Save();
}

// --- Activation ------------------------------------------------------------------------------

void CTextScannerInstrument::Action(DWORD reasons) {
  CInstrument::Action(reasons);
  // The value of a condition: false ends the activation when it is no boolean.
  auto holds = [this](qk_expr::TExprTreeRecord* condition, bool& value) {
    value = false;
    // A condition that is not given counts as valid but false: its step is skipped and the
    // activation goes on. This differs from a condition whose result is no boolean, which ends the
    // activation.
    if (condition == nullptr) return true;
    TValue v{};
    EvaluateExpression(condition, qk_def::vtBoolean, v);
    const bool ok = v.Type == qk_def::vtBoolean;
    value = ok && v.Boolean != 0;
    qk_def::DoneValue(&v);
    return ok;
  };
  // The steps run as clear, open, save, and each condition is evaluated just before its own step.
  // The save condition therefore already sees the elements that the load has written.
  bool clear = false, open = false, save = false;
  if (!holds(ClearExpr, clear)) return;
  if (clear) EmptyContent();
  bool ran = false, result = false;
  if (!holds(OpenExpr, open)) return;
  if (open) {
    result = Load(FullPath);
    ran = true;
  }
  if (!holds(SaveExpr, save)) return;
  if (save) {
    // When both steps run in one activation, the save's answer replaces the load's, and the output
    // element gets that one.
    result = Save(FullPath);
    ran = true;
  }
  // The output is written only after a load or a save; clearing alone does not count as a run. The
  // receivers are called last, so they find the output element already set.
  if (!ran || Output == qk_expr::kEmptyReference) return;
  TValue v{};
  qk_def::SetValueBoolean(&v, result);
  SetDataElement(Output, OutputIndex, v);
  qk_def::DoneValue(&v);
  MultipleInstrumentsException(Receivers, 0);
}

// --- Procedures --------------------------------------------------------------------------------

DWORD CTextScannerInstrument::GetIdOfName(DWORD nameHigh, const char* signature, bool strict, DWORD sigHigh,
                                          char* declared) {
  const DWORD id = CInstrument::GetIdOfName(nameHigh, signature, strict, sigHigh, declared);
  // The base's methods come first, and the table is searched only for a name the base does not
  // know. A null signature ends here with the base's answer, before the search would use it.
  if (id != qk_vinst::kNoMethod || signature == nullptr) return id;
  return vi_frame::FindProcedure(ScannerProcedures, kScannerProcedures, nameHigh, signature, sigHigh, declared);
}

void CTextScannerInstrument::DescribeProcedures(DWORD flags, qk_desc::CProcedureEnumerator* e) {
  CInstrument::DescribeProcedures(flags, e);
  if (e == nullptr || !(flags & qk_vinst::dpMethods)) return;
  for (DWORD i = 0; i < kDescribedProcedures; ++i) {
    const TScannerProcedure& p = ScannerProcedures[i];
    e->Signature(true, qk_desc::pekMethod, TextHigh(p.Signature), p.Signature, TextHigh(p.Names), p.Names);
  }
}

bool CTextScannerInstrument::Invoke(DWORD methodId, TValue* arguments, TValue& result, DWORD errHigh,
                                    char* errText) {
  // Numbers from kProcedureMethodBase up belong to the base; the low 16 bits of the others are the
  // row in ScannerProcedures. Without arguments only prClear and prShowFile may run, because
  // RunProcedure reads arguments[0] for all the rest.
  if (methodId >= qk_vinst::kProcedureMethodBase)
    return CInstrument::Invoke(methodId, arguments, result, errHigh, errText);
  const DWORD id = methodId & 0xFFFF;
  if (id >= kScannerProcedures) return false;
  if (id != prClear && id != prShowFile && arguments == nullptr) return false;
  RunProcedure(id, arguments, result);
  return true;
}

void CTextScannerInstrument::RunProcedure(DWORD id, TValue* arguments, TValue& result) {
  // A compatibility form is turned into its described procedure here, and only the place of the
  // answer differs. Number 24, prSetKeyIntCompat, uses row 24 - 16 = 8, so it runs prSetKeyInt and
  // answers through arguments[2]. The switch below needs no cases of its own for these forms.
  DWORD procedure = id;
  TValue* answerTo = &result;
  if (id >= kDescribedProcedures) {
    const TCompatForm& form = kCompatForms[id - kDescribedProcedures];
    procedure = form.As;
    answerTo = &arguments[form.ResultArgument];
  }
  char text[kArgumentHigh + 1] = "";
  if (procedure != prClear && procedure != prShowFile) qk_expr::ValueToStringEx(arguments[0], kArgumentHigh, text, this);
  bool answer = false;
  // Stays true for the procedures that report success. The others set it to false, and then result
  // is left as the caller passed it.
  bool answers = true;
  switch (procedure) {
    case prOpen:
    case prSave: {
      char path[kFileNameHigh + 1] = "";
      // The path is resolved like file_name, but no extension is added: "data" stays "data" here,
      // while in the section it would become "data.ini".
      if (PRed == nullptr || !PRed->Resolve(Length(kFileNameHigh, text), text, kFileNameHigh, path))
        rtbase::StrAssign(kFileNameHigh, path, kArgumentHigh, text);
      answer = procedure == prOpen ? Load(path) : Save(path);
      break;
    }
    case prClear:
      EmptyContent();
      answers = false;
      break;
    case prCreateSection:
      (void)Content.CreateSection(kArgumentHigh, text);
      answers = false;
      break;
    case prSetSection:
      answer = Content.SetSection(kArgumentHigh, text);
      break;
    case prClearSection:
      (void)Content.ClearSection(kArgumentHigh, text);
      answers = false;
      break;
    case prDeleteSection:
      (void)Content.DeleteSection(kArgumentHigh, text);
      answers = false;
      break;
    case prGetKeyBool: {
      bool flag = false;
      answer = Content.GetKeyBool(kArgumentHigh, text, flag);
      // The value argument is written even if the key could not be read: FALSE here, and 0, 0.0 or
      // an empty string in the cases below. The caller tells a missing key from a real zero by the
      // answer. Loading behaves differently and leaves the elements alone.
      qk_expr::AssignValueBooleanEx(&arguments[1], answer && flag, this);
      break;
    }
    case prGetKeyInt: {
      DWORD value = 0;
      answer = Content.GetKeyCard(kArgumentHigh, text, value);
      // The file holds the number unsigned, and the conversion keeps its 32 bits: 4294967295 is
      // handed over as -1. Setting makes the reverse step, so negative numbers survive the round
      // trip.
      qk_expr::AssignValueInt32Ex(&arguments[1], answer ? std::int32_t(value) : 0, this);
      break;
    }
    case prGetKeyReal: {
      double value = 0;
      answer = Content.GetKeyReal(kArgumentHigh, text, value);
      qk_expr::AssignValueLongRealEx(&arguments[1], answer ? value : 0.0, this);
      break;
    }
    case prGetKeyStr: {
      char value[kValueHigh + 1] = "";
      answer = Content.GetKeyStr(kArgumentHigh, text, kValueHigh, value);
      qk_expr::AssignValueStringEx(&arguments[1], kValueHigh, answer ? value : "", this);
      break;
    }
    case prSetKeyBool:
      answer = Content.SetKeyBool(kArgumentHigh, text, qk_expr::ValueToBooleanEx(arguments[1], this) != 0);
      break;
    case prSetKeyInt:
      answer = Content.SetKeyCard(kArgumentHigh, text, DWORD(qk_expr::ValueToInt32Ex(arguments[1], this)));
      break;
    case prSetKeyReal:
      answer = Content.SetKeyReal(kArgumentHigh, text, qk_expr::ValueToLongRealEx(arguments[1], this));
      break;
    case prSetKeyStr: {
      char value[kValueHigh + 1] = "";
      qk_expr::ValueToStringEx(arguments[1], kValueHigh, value, this);
      answer = Content.SetKeyStr(kArgumentHigh, text, kValueHigh, value);
      break;
    }
    case prShowFile:
      ShowFile();
      answers = false;
      break;
    default:
      answers = false;
      break;
  }
  if (!answers) return;
  // A described procedure answers in result; a compatibility form answers through the argument
  // chosen above, and its result stays unwritten.
  if (answerTo == &result)
    qk_def::SetValueBoolean(&result, answer);
  else
    qk_expr::AssignValueBooleanEx(answerTo, answer, this);
}

bool CTextScannerInstrument::GetInstrumentInfo(DWORD kind, DWORD index, DWORD capacity, qk::BYTE& out) {
  if (kind != kInfoFiles || index != 0 || capacity == 0) return false;
  char* buffer = reinterpret_cast<char*>(&out);
  // One place of the capacity is kept for the terminator, and capacity 0 was refused above, so the
  // subtraction cannot wrap. With capacity 5 the name "data.ini" is cut to "data"; with capacity 1
  // only the terminator is written.
  const DWORD length = std::min(Length(kFileNameHigh, FileName), capacity - 1);
  std::memcpy(buffer, FileName, length);
  buffer[length] = '\0';
  return true;
}

// --- Description ------------------------------------------------------------------------------

void CTextScannerInstrument::DescribeProperties(DWORD part, qk_desc::CPropertiesEnumerator* e) {
  if (e == nullptr) return;
  if (part == qk_vinst::kFirstClassPart) {
    DescribeKeywordEquFile(e, TextHigh(kwFileName), kwFileName, TextHigh(kHintFileName), kHintFileName,
                           kFileNameHigh, FileName, 0, "", FileNameConst);
    DescribeKeywordEquExpression(e, TextHigh(kwOpen), kwOpen, TextHigh(kHintOpen), kHintOpen, OpenExpr);
    DescribeKeywordEquExpression(e, TextHigh(kwSave), kwSave, TextHigh(kHintSave), kHintSave, SaveExpr);
    DescribeKeywordEquExpression(e, TextHigh(kwClear), kwClear, TextHigh(kHintClear), kHintClear, ClearExpr);
    DescribeKeywordEquDataElement(e, TextHigh(kwOutput), kwOutput, TextHigh(kHintOutput), kHintOutput, Output,
                                  OutputIndex, kOutputAttributes);
    DescribeKeywordEquReceivers(e, TextHigh(kwReceivers), kwReceivers, TextHigh(kHintReceivers), kHintReceivers,
                                &Receivers);
    // An empty list is still described as one block, with no definition behind it. The parts below
    // therefore have to accept a null section and show empty defaults.
    if (Sections.first == nullptr) {
      describedSection_ = nullptr;
      Rule(qk_desc::stBlock, kSectionPart, TextHigh(kwSection), kwSection, TextHigh(kHintSection), kHintSection,
           kOnlyBlock, qk_desc::eaNone, 0, "", nullptr, e);
    }
    for (vlist::CListElem* s = Sections.first; s != nullptr; s = s->next) {
      // The section and items parts receive only a part number, so this field tells them which
      // definition is meant. It has to be set before Rule and is cleared after the loop, so that
      // no later call describes the last section by mistake.
      describedSection_ = static_cast<CSectionDef*>(s);
      Rule(qk_desc::stBlock, kSectionPart, TextHigh(kwSection), kwSection, TextHigh(kHintSection), kHintSection,
           s == Sections.first ? kFirstBlock : kFurtherBlock, qk_desc::eaNone, 0, "", nullptr, e);
    }
    describedSection_ = nullptr;
    return;
  }
  const CSectionDef* section = describedSection_;
  if (part == kSectionPart) {
    const char* name = section != nullptr ? section->Name : "";
    DescribeKeywordEquString(e, TextHigh(kwName), kwName, TextHigh(kHintName), kHintName, name[0] != '\0',
                             kSectionNameHigh, name, section != nullptr ? section->NameConst : qk_vinst::kLiteralConst);
    const INT first = section != nullptr ? section->First : 0;
    const INT last = section != nullptr ? section->Last : 0;
    char firstText[16] = "", lastText[16] = "";
    std::snprintf(firstText, sizeof firstText, "%d", first);
    std::snprintf(lastText, sizeof lastText, "%d", last);
    // The range is marked as defined once either end differs from 0. An explicit range = 0, 0
    // equals the default and is shown as not defined.
    Rule(qk_desc::stKeyword, part, TextHigh(kwRange), kwRange, TextHigh(kHintRange), kHintRange,
         first != 0 || last != 0 ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0, "",
         nullptr, e);
    Rule(qk_desc::stNumber, part, TextHigh(firstText), firstText, TextHigh(kHintFirst), kHintFirst, 0,
         qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stSeparator, part, 0, ",", TextHigh(kHintLast), kHintLast, 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stNumber, part, TextHigh(lastText), lastText, 0, "", qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0,
         "", nullptr, e);
    Rule(qk_desc::stBlock, kItemsPart, TextHigh(kwItems), kwItems, TextHigh(kHintItems), kHintItems,
         section != nullptr && section->Keys.first != nullptr ? qk_vinst::rfDefined : 0, qk_desc::eaNone, 0, "",
         nullptr, e);
    return;
  }
  if (part == kItemsPart) {
    const vlist::CListElem* first = section != nullptr ? section->Keys.first : nullptr;
    std::uint64_t defined = 0;
    // With no keys yet, one blank statement is described, an empty key, the equal sign and an
    // empty element, so that the part is never without content.
    if (first == nullptr) {
      Rule(qk_desc::stString, part, TextHigh("''"), "''", TextHigh(kHintKey), kHintKey,
           (kKeyAttributes & ~qk_vinst::rfEndOfStatement) | kFirstKeyBit, qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0,
           "", nullptr, e);
      Rule(qk_desc::stDataElement, part, 0, "", TextHigh(kHintElement), kHintElement, qk_vinst::rfEndOfStatement,
           qk_desc::eaNone, 0, "", nullptr, e);
      return;
    }
    for (const vlist::CListElem* k = first; k != nullptr; k = k->next) {
      const auto* key = static_cast<const CKeyDef*>(k);
      char keyText[kKeyHigh * 2 + 8] = "";
      // A key given by a named constant is shown under the constant's name, not its text; a
      // literal key is put back into the quotes it is written with. keyText has room for 2 * 63 +
      // 8 = 134 characters, more than the longest literal with its quotes.
      if (key->KeyConst != qk_vinst::kLiteralConst) {
        GetConstName(key->KeyConst, sizeof keyText - 1, keyText);
      } else {
        std::snprintf(keyText, sizeof keyText, "'%s'", key->Key);
      }
      char element[kElementNameHigh * 2 + 2] = "";
      qk_expr::LongHandleToStringIExpr(key->Reference, nullptr, sizeof element - 1, element);
      // Only a fixed index is shown: an element "Level" with Index 3 becomes "Level[3]". An array
      // that follows the section's index is shown without brackets, which is also how it is
      // written in the section.
      if (key->Index != kNoIndex) {
        char index[16] = "";
        std::snprintf(index, sizeof index, "[%d]", key->Index);
        rtbase::StrAppend(sizeof element - 1, element, sizeof index - 1, index);
      }
      if (key->Key[0] != '\0' || key->KeyConst != qk_vinst::kLiteralConst || element[0] != '\0')
        defined = qk_vinst::rfDefined;
      // The statement is the key, "=" and the element: it ends with the
      // element, not with the key.
      Rule(qk_desc::stString, part, TextHigh(keyText), keyText, TextHigh(kHintKey), kHintKey,
           (kKeyAttributes & ~qk_vinst::rfEndOfStatement) | defined | (k == first ? kFirstKeyBit : kFurtherKeyBit),
           qk_desc::eaNone, 0, "", nullptr, e);
      Rule(qk_desc::stEqual, part, TextHigh(vi_frame::kEqualSign), vi_frame::kEqualSign, 0, "", 0, qk_desc::eaNone, 0,
           "", nullptr, e);
      Rule(qk_desc::stDataElement, part, TextHigh(element), element, TextHigh(kHintElement), kHintElement,
           qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "", nullptr, e);
    }
  }
}

// --- ShowFile ----------------------------------------------------------------------------------

void CTextScannerInstrument::EndFileWindow() {
  // May be called at any time, also when no window was ever opened. The pointer is cleared at the
  // end, so ShowFile, Reset and Done can each call it without regard to the others.
  if (FileWindow == nullptr) return;
  // A window the operator closed has ended and left the background.
  if (FileWindow->Owner != nullptr) FileWindow->Done();
  delete FileWindow;
  FileWindow = nullptr;
}

void CTextScannerInstrument::ShowFile() {
  (void)Content.Save();
  // The content is written out above first, because the view reads the file from disk and would
  // otherwise show an older state. The previous window ends before the new one is made, so there
  // is at most one per scanner.
  EndFileWindow();
  auto* text = new dv_note::CTextView;
  text->Init({kShowFileX, kShowFileY, kShowFileWidth, kShowFileHeight});
  char typeId[kTypeIdHigh + 1] = "";
  const bool opened = text->Open(rtbase::StrLength(sizeof Content.fileName - 1, Content.fileName), Content.fileName,
                                 kTypeIdHigh, typeId);
  // Centred in the middle half of the screen.
  const INT x = (vcore::ScreenWidth - vcore::ScreenWidth / 2) / 2;
  // Half the depth is left over and divided evenly above and below: a screen 1080 high gives (1080
  // - 540) / 2 = 270. The window thus starts a quarter of the way in, in both directions.
  const INT y = (vcore::ScreenDepth - vcore::ScreenDepth / 2) / 2;
  if (opened && vdata::DataViewBase != nullptr) FileWindow = vdata::DataViewBase->RunDataAppDV(text, x, y);
  // The view belongs to the window only once a window exists. If the file did not open, or no
  // window came back, the view is still owned here and has to be ended and deleted.
  if (FileWindow == nullptr) {
    text->Done();
    delete text;
  }
}

qk_vinst::CInstrument* MakeTextScanner() {
  // The modules the class builds on must be initialised before the constructor runs. Init_ does
  // its work only the first time, so calling it for every scanner costs nothing. The new object
  // passes to the caller.
  Init_();
  return new CTextScannerInstrument;
}

}  // namespace vi_tscan
