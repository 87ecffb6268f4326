// Element names, masks, array bounds, the enumeration by mask and the mask
// list with its source block.
#include "vi_dlg/names.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "qk_err/messages.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_expr/section.h"
#include "qk_net/adpdata.h"
#include "qk_vinst/instrument.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "vi_dlg/readers.h"
#include "views/vtape.h"

namespace vi_dlg {

namespace {

constexpr DWORD kErrorTextHigh = 255;
// Longest coded message, applied before the caller's own limit.
constexpr std::size_t kCodedErrorMax = 1023;

// No engine, or a null or empty name, gives null without touching err, so a caller that shows err
// has to initialise it.
qk_expr::CDataElement* Identify(qk_expr::CExpressionEngine* engine, const char* name, DWORD errHigh, char* err) {
  if (engine == nullptr || name == nullptr || name[0] == 0) return nullptr;
  DWORD found = 0;
  return engine->IdentifyDataElement(errHigh, err, DWORD(std::strlen(name)), name, found);
}

// The buffer is zeroed and one character longer than the bounded length scan, so the copy ends
// properly even for a name of full length.
std::string NameOf(qk_expr::CIdTreeElem* e) {
  char buf[kSectionNameHigh + 2] = {};
  e->GetName(kSectionNameHigh, buf, true);
  return std::string(buf, ::strnlen(buf, kSectionNameHigh + 1));
}

}  // namespace

// The counterpart of SplitIndexedName: "p" and 3 give "p[3]".
void MakeIndexedName(const char* name, INT index, DWORD high, char* out) {
  const std::string s = std::string(name) + "[" + std::to_string(index) + "]";
  rtbase::StrAssign(high, out, DWORD(s.size()), s.c_str());
}

// Fills name in every case and returns true only for a well-formed index. "p[12]" is cut at 1,
// closes at 4 and gives "p" and 12. "p", "p[]" and "p[x]" give "p", index 0 and false. Text after
// the closing bracket is ignored.
bool SplitIndexedName(const char* text, DWORD nameHigh, char* name, INT& index) {
  const std::string_view t(text);
  const std::size_t cut = t.find_first_of("[]");
  const std::string_view n = t.substr(0, cut);
  rtbase::StrAssign(nameHigh, name, DWORD(n.size()), std::string(n).c_str());
  index = 0;
  if (cut == std::string_view::npos || t[cut] != '[') return false;
  const std::size_t close = t.find(']', cut);
  if (close == std::string_view::npos) return false;
  const std::string number(t.substr(cut + 1, close - cut - 1));
  if (number.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(number.c_str(), &end, 10);
  // strtol skips a leading blank, so that case is refused separately. The end test refuses
  // trailing characters, and the range test guards the narrowing below.
  if (end == nullptr || *end != 0 || number[0] == ' ' || v < INT32_MIN || v > INT32_MAX) return false;
  index = INT(v);
  return true;
}

// Removes the section part when it is empty or kNoName: ".e" becomes "e", while "s.e" and "e" stay
// as they are. Only the first dot counts.
void StripUnnamedSection(DWORD high, char* name) {
  const std::string_view n(name, rtbase::StrLength(high, name));
  const std::size_t dot = n.find('.');
  if (dot == std::string_view::npos) return;
  const std::string_view section = n.substr(0, dot);
  if (!section.empty() && section != kNoName) return;
  // A copy is needed because name is both source and target of the assignment.
  const std::string element(n.substr(dot + 1));
  rtbase::StrAssign(high, name, DWORD(element.size()), element.c_str());
}

// An unnamed section, whether null, empty or kNoName, adds no prefix, so the result is the bare
// element name.
void MakeElementName(const char* section, const char* element, DWORD high, char* out) {
  if (section == nullptr || section[0] == 0 || std::strcmp(section, kNoName) == 0) {
    rtbase::StrAssign(high, out, DWORD(std::strlen(element)), element);
    return;
  }
  const std::string s = std::string(section) + "." + element;
  rtbase::StrAssign(high, out, DWORD(s.size()), s.c_str());
}

bool IsMask(const char* name) { return name != nullptr && std::strpbrk(name, "*?") != nullptr; }

// A mask is accepted without asking the engine, even if it matches nothing. Otherwise err comes
// from the failed lookup.
bool IsElementOrMask(qk_expr::CExpressionEngine* engine, const char* name, DWORD errHigh, char* err) {
  return IsMask(name) || Identify(engine, name, errHigh, err) != nullptr;
}

// Returns true only for a known array. For a mask, an unknown name or a scalar both bounds are 0,
// so callers must go by the result and not by the bounds.
bool GetArrayBounds(qk_expr::CExpressionEngine* engine, const char* name, INT& low, INT& high) {
  low = high = 0;
  if (IsMask(name)) return false;
  char err[kErrorTextHigh + 1] = {};
  qk_expr::CDataElement* e = Identify(engine, name, kErrorTextHigh, err);
  if (e == nullptr || !e->IsArray()) return false;
  e->GetArrayRange(low, high);
  return true;
}

qk_expr::CDataElement* IdentifyElement(qk_expr::CExpressionEngine* engine, const char* name) {
  char err[kErrorTextHigh + 1] = {};
  return Identify(engine, name, kErrorTextHigh, err);
}

// Names without bounds accept any index. That includes unknown names, so this does not test
// whether the element exists.
bool IndexInBounds(qk_expr::CExpressionEngine* engine, const char* name, INT index) {
  INT low = 0, high = 0;
  return !GetArrayBounds(engine, name, low, high) || (low <= index && index <= high);
}

// --- Enumeration by mask ---------------------------------------------------------------

namespace {

// Starts with the section already fetched and steps on until one matches, which lets the first and
// the next search share it. At the end section is null and the result false.
bool NextMatching(qk_expr::TSectionParseData& cursor, const char* mask, qk_expr::CExpressionEngine* engine,
                  qk_expr::CIdSection*& section, bool found) {
  while (found && section != nullptr) {
    if (vchtool::MatchMask(NameOf(section).c_str(), mask)) return true;
    found = engine->GetNextSectionOfKind(cursor, section);
  }
  section = nullptr;
  return false;
}

// The same walk for the elements of one section. The element itself is the position, so no cursor
// is needed.
bool NextElement(const char* mask, qk_expr::CIdSection* section, qk_expr::CIdTreeElem*& element, bool found) {
  while (found && element != nullptr) {
    if (vchtool::MatchMask(NameOf(element).c_str(), mask)) return true;
    found = section->GetNext(element);
  }
  element = nullptr;
  return false;
}

}  // namespace

// Begins an enumeration. The cursor and the section found carry its state and go unchanged into
// FindNextSectionByMask.
bool FindSectionByMask(qk_expr::TSectionParseData& cursor, DWORD kind, DWORD anyMask, DWORD noneMask, DWORD allMask,
                       const char* mask, qk_expr::CExpressionEngine* engine, qk_expr::CIdSection*& section) {
  section = nullptr;
  if (engine == nullptr) return false;
  const bool found = engine->GetFirstSectionOfKind(cursor, qk_expr::ssGlobalTree, kind, anyMask, noneMask, allMask,
                                                  section);
  return NextMatching(cursor, mask, engine, section, found);
}

bool FindNextSectionByMask(qk_expr::TSectionParseData& cursor, const char* mask, qk_expr::CExpressionEngine* engine,
                           qk_expr::CIdSection*& section) {
  if (engine == nullptr) return false;
  // Steps past the current section first; otherwise the same match would be returned again.
  const bool found = engine->GetNextSectionOfKind(cursor, section);
  return NextMatching(cursor, mask, engine, section, found);
}

bool AnySectionMatches(DWORD kind, DWORD anyMask, DWORD noneMask, DWORD allMask, const char* mask,
                       qk_expr::CExpressionEngine* engine) {
  qk_expr::TSectionParseData cursor;
  qk_expr::CIdSection* section = nullptr;
  return FindSectionByMask(cursor, kind, anyMask, noneMask, allMask, mask, engine, section);
}

bool FindElementByMask(const char* mask, qk_expr::CIdSection* section, qk_expr::CExpressionEngine* engine,
                       qk_expr::CIdTreeElem*& element) {
  element = nullptr;
  if (engine == nullptr || section == nullptr) return false;
  // The argument GetFirst(element) is evaluated before the call, and element is passed by
  // reference, so NextElement already sees the first element.
  return NextElement(mask, section, element, section->GetFirst(element));
}

bool FindNextElementByMask(const char* mask, qk_expr::CIdSection* section, qk_expr::CExpressionEngine* engine,
                           qk_expr::CIdTreeElem*& element) {
  if (engine == nullptr || section == nullptr) return false;
  return NextElement(mask, section, element, section->GetNext(element));
}

// Splits the mask into section and element parts and calls f for each pair that matches. When f
// returns false the whole enumeration ends, not just the current section.
void ForEachMaskMatchImpl(qk_expr::CExpressionEngine* engine, const char* mask,
                          bool (*f)(void* context, const char* section, const char* element), void* context) {
  char sectionMask[kSectionNameHigh + 2] = {}, elementMask[kSectionNameHigh + 2] = {};
  vchtool::SplitQualifiedName(mask, kSectionNameHigh, sectionMask, kSectionNameHigh, elementMask);
  qk_expr::TSectionParseData cursor;
  qk_expr::CIdSection* section = nullptr;
  for (bool s = FindSectionByMask(cursor, kMaskSectionKind, kMaskSectionAny, 0, 0, sectionMask, engine, section); s;
       s = FindNextSectionByMask(cursor, sectionMask, engine, section)) {
    // Taken once per section. The names passed to f are valid only during the call, so f must copy
    // what it wants to keep.
    const std::string sectionName = NameOf(section);
    qk_expr::CIdTreeElem* element = nullptr;
    for (bool e = FindElementByMask(elementMask, section, engine, element); e;
         e = FindNextElementByMask(elementMask, section, engine, element))
      if (!f(context, sectionName.c_str(), NameOf(element).c_str())) return;
  }
}

void RegisterSectionAttributes(qk_expr::CExpressionEngine* engine, const char* section,
                               const qk_clnt::TAttributeSet& set) {
  // A mask reaches every matching section, a plain name only the first one found. Sections that
  // are not data element sections are skipped by the cast.
  const bool every = IsMask(section);
  qk_expr::TSectionParseData cursor;
  qk_expr::CIdSection* found = nullptr;
  for (bool s = FindSectionByMask(cursor, kMaskSectionKind, kMaskSectionAny, 0, 0, section, engine, found); s;
       s = FindNextSectionByMask(cursor, section, engine, found)) {
    if (auto* ds = dynamic_cast<qk_expr::CDataElementSection*>(found)) ds->RegisterInternallyUsedAttributes(set);
    if (!every) return;
  }
}

// --- The mask list ---------------------------------------------------------------------

void CMaskItem::CopyTo(CMaskItem& other) const {
  vchtool::SetText(other.SectionMask, SectionMask);
  other.SectionConstant = SectionConstant;
  vchtool::SetText(other.ElementMask, ElementMask);
  other.ElementConstant = ElementConstant;
}

namespace {
CMaskItem* MaskOf(vlist::CListElem* e) { return static_cast<CMaskItem*>(e); }
}  // namespace

void CMaskList::Clear() {
  vlist::CListElem* e = first;
  while (e != nullptr) {
    // The link is read before the element that holds it is deleted. Reset then empties the list
    // head, which would otherwise point at freed items.
    vlist::CListElem* next = e->next;
    delete MaskOf(e);
    e = next;
  }
  Reset();
}

bool CMaskList::MatchSection(const char* section) {
  // A list without items puts no limit on sections. MatchElement does the same, but Match returns
  // false for an empty list.
  if (first == nullptr) return true;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CMaskItem* m = MaskOf(e);
    if (m->SectionMask[0] == 0) return section == nullptr || section[0] == 0;
    if (vchtool::MatchMask(section, m->SectionMask)) return true;
  }
  return false;
}

bool CMaskList::MatchElement(const char* element) {
  if (first == nullptr) return true;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next)
    if (vchtool::MatchMask(element, MaskOf(e)->ElementMask)) return true;
  return false;
}

// Both masks of one item have to match. With the items (a*, x*) and (b*, y*), section a1 and
// element y1 pass MatchSection and MatchElement separately but fail here.
bool CMaskList::Match(const char* section, const char* element) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CMaskItem* m = MaskOf(e);
    if (vchtool::MatchMask(section, m->SectionMask) && vchtool::MatchMask(element, m->ElementMask)) return true;
  }
  return false;
}

bool CMaskList::MatchQualified(const char* name) {
  char section[kSectionNameHigh + 2] = {}, element[kSectionNameHigh + 2] = {};
  vchtool::SplitQualifiedName(name, kSectionNameHigh, section, kSectionNameHigh, element);
  return Match(section, element);
}

void CMaskList::Add(const char* section, const char* element) {
  // The list owns the item from Append on, and Clear deletes it.
  auto* m = new CMaskItem;
  vchtool::SetText(m->SectionMask, section);
  vchtool::SetText(m->ElementMask, element);
  Append(m);
}

// Builds texts of the form "E001: message - token". It returns false in every case, so it can
// stand as the result of a failed read.
bool CodedError(DWORD errHigh, char* err, const char* code, const char* message, const char* token) {
  std::string text = std::string(code) + message + " - " + token;
  if (text.size() > kCodedErrorMax) text.resize(kCodedErrorMax);
  rtbase::StrAssign(errHigh, err, DWORD(text.size()), text.c_str());
  return false;
}

bool ReadMaskElementBlock(qk_vinst::CInstrument* in, const char* endKeyword, CMaskList& list, DWORD errHigh,
                          char* err) {
  // The item belongs to this function until the block is complete. Each break leads to the delete
  // at the end, so a faulty block adds nothing to the list.
  auto* m = new CMaskItem;
  for (;;) {
    vtape::TToken t;
    if (!in->ReadToken(errHigh, err, t, false)) break;
    const std::string word(t.Text, t.Length);
    // Every clause begins with an identifier, and so does the end of the block, so anything else
    // is an error.
    if (t.Kind != vtape::tkIdentifier) {
      CodedError(errHigh, err, "E001: ", qk_err_::_Expected_identifier, word.c_str());
      break;
    }
    if (word == endKeyword) {
      // The semicolon is read before the append, so a block without it is not accepted.
      if (!in->ReadSemicolon(errHigh, err)) break;
      list.Append(m);
      return true;
    }
    bool ok = true;
    if (word == "section_mask")
      ok = ReadEquString(in, errHigh, err, true, sizeof m->SectionMask - 1, m->SectionMask, m->SectionConstant);
    else if (word == "element_mask")
      ok = ReadEquString(in, errHigh, err, true, sizeof m->ElementMask - 1, m->ElementMask, m->ElementConstant);
    // A clause that failed has already filled err. Unknown identifiers leave ok true and are
    // passed over.
    if (!ok) break;
  }
  delete m;
  return false;
}

}  // namespace vi_dlg
