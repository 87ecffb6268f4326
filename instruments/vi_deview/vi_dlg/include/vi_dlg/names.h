// The names the viewers show data elements by: indexed names of array
// elements ("temp[3]"), qualified names with the unnamed section
// "--NONAME--", masks with "*" and "?", the bounds of array indexes
// through the expression engine, the enumeration of sections and elements
// whose names match a mask, and the mask list of a viewer's chart with its
// source block mask_element.
//
// Mask list tests: MatchSection and MatchElement admit everything for an
// empty list; Match admits nothing then. An entry with an empty section
// mask ends MatchSection at once (true only for an empty section name).
//
// Ownership: the mask list owns its entries (Clear and the destructor free
// them). Threads: GUI thread. Errors: the name functions answer false or
// leave the index at 0; texts are cut at the target's capacity; the block
// reader fails with "E001: " and the message, or a value reader's text.
#pragma once

#include "qk/types.h"
#include "utilkit/list.h"

namespace qk_expr {
class CDataElement;
class CExpressionEngine;
class CIdSection;
class CIdTreeElem;
struct TSectionParseData;
}  // namespace qk_expr

namespace qk_vinst {
class CInstrument;
}
namespace qk_clnt {
struct TAttributeSet;
}

namespace vi_dlg {

using qk::DWORD;
using qk::INT;

// The written name of the unnamed section.
inline constexpr char kNoName[] = "--NONAME--";
// The section enumeration of the viewers' mask searches.
inline constexpr DWORD kMaskSectionKind = 32;
inline constexpr DWORD kMaskSectionAny = 0xE00;
// Section and element names, and a group entry's name.
inline constexpr DWORD kSectionNameHigh = 63;
inline constexpr DWORD kEntryNameHigh = 128;

void MakeIndexedName(const char* name, INT index, DWORD high, char* out);
// The name before the first "[" or "]"; TRUE only when "[" comes before
// "]" with a signed decimal number between them (the index, else 0).
bool SplitIndexedName(const char* text, DWORD nameHigh, char* name, INT& index);
// A qualified name whose section part is empty or "--NONAME--" becomes
// its element part.
void StripUnnamedSection(DWORD high, char* name);
void MakeElementName(const char* section, const char* element, DWORD high, char* out);
bool IsMask(const char* name);
bool IsElementOrMask(qk_expr::CExpressionEngine* engine, const char* name, DWORD errHigh, char* err);
bool GetArrayBounds(qk_expr::CExpressionEngine* engine, const char* name, INT& low, INT& high);
// The element of a qualified name; null without an engine or for an
// unknown name (the engine's message is dropped).
qk_expr::CDataElement* IdentifyElement(qk_expr::CExpressionEngine* engine, const char* name);
bool IndexInBounds(qk_expr::CExpressionEngine* engine, const char* name, INT index);

// Enumeration of the application's sections (the engine's global tree,
// whatever frame is pushed; kind mask and masks of the engine) and of a
// section's elements whose names match a mask; one element enumeration of
// a section at a time.
bool FindSectionByMask(qk_expr::TSectionParseData& cursor, DWORD kind, DWORD anyMask, DWORD noneMask, DWORD allMask,
                       const char* mask, qk_expr::CExpressionEngine* engine, qk_expr::CIdSection*& section);
bool FindNextSectionByMask(qk_expr::TSectionParseData& cursor, const char* mask, qk_expr::CExpressionEngine* engine,
                           qk_expr::CIdSection*& section);
bool AnySectionMatches(DWORD kind, DWORD anyMask, DWORD noneMask, DWORD allMask, const char* mask,
                       qk_expr::CExpressionEngine* engine);
bool FindElementByMask(const char* mask, qk_expr::CIdSection* section, qk_expr::CExpressionEngine* engine,
                       qk_expr::CIdTreeElem*& element);
bool FindNextElementByMask(const char* mask, qk_expr::CIdSection* section, qk_expr::CExpressionEngine* engine,
                           qk_expr::CIdTreeElem*& element);
// Every element matching a qualified mask (section mask, a dot, element
// mask; no dot: an element mask in every section), in engine order, as
// its section and element names; stops when f answers false.
void ForEachMaskMatchImpl(qk_expr::CExpressionEngine* engine, const char* mask,
                          bool (*f)(void* context, const char* section, const char* element), void* context);
template <class F>
void ForEachMaskMatch(qk_expr::CExpressionEngine* engine, const char* mask, F f) {
  ForEachMaskMatchImpl(
      engine, mask,
      [](void* c, const char* s, const char* e) { return (*static_cast<F*>(c))(s, e); }, &f);
}

// Hands the set of internally used attributes to the data-element
// sections a section name or mask names: a mask registers every section
// whose identifier matches it, a plain name the first section it matches
// as a mask (an empty name: the first section of the enumeration).
void RegisterSectionAttributes(qk_expr::CExpressionEngine* engine, const char* section,
                               const qk_clnt::TAttributeSet& set);

class CMaskItem : public vlist::CListElem {
 public:
  char SectionMask[64] = {};
  DWORD SectionConstant = 0xFFFFFFFFu;
  char ElementMask[64] = {};
  DWORD ElementConstant = 0xFFFFFFFFu;

  virtual ~CMaskItem() = default;
  void CopyTo(CMaskItem& other) const;
};

class CMaskList : public vlist::CList {
 public:
  ~CMaskList() override { Clear(); }
  void Clear();
  bool MatchSection(const char* section);
  bool MatchElement(const char* element);
  bool Match(const char* section, const char* element);
  bool MatchQualified(const char* name);
  void Add(const char* section, const char* element);
};

// One mask_element block up to its end keyword, appended to the list.
bool ReadMaskElementBlock(qk_vinst::CInstrument* in, const char* endKeyword, CMaskList& list, DWORD errHigh,
                          char* err);

// "Exxx: " + message + " - " + token, at most 1023 characters, cut at the
// buffer's capacity; FALSE.
bool CodedError(DWORD errHigh, char* err, const char* code, const char* message, const char* token);

}  // namespace vi_dlg
