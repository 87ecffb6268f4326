// Frames of identifiers, the name conflict checks and the searches through
// the frames.
#include <string>

#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_err/messages.h"
#include "qk_keyw/keywords.h"
#include "qk_proc/keywords.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/str.h"

namespace qk_expr {

namespace {

constexpr DWORD kSectionsOnly = 1;
constexpr DWORD kVariableSections = skFilterByKind;
constexpr DWORD kVariableKind = 0x200;
constexpr DWORD kSystemKind = 0x2000000;
constexpr DWORD kArrayKind = 0x10000;

std::string Name(DWORD high, const char* name) { return std::string(name, rtbase::StrLength(high, name)); }

// A section whose elements are written with its name.
bool Qualified(const CIdSection* s) {
  const char* chars = nullptr;
  DWORD len = 0;
  if (s == nullptr) return false;
  const_cast<CIdSection*>(s)->GetIdAddress(chars, len);
  return len != 0;
}

void SayLong(DWORD high, char* buf, const std::string& text, CIdTreeElem* elem) {
  const std::string s = text + elem->GetLongId2().Text;
  SayText(high, buf, s.c_str(), DWORD(s.size()));
}

template <std::size_t N>
std::string Str(const char (&record)[N]) {
  return std::string(record, N - 1);
}

// The words of the expression language, the procedure words and "this".
bool ReservedWord(DWORD errHigh, char* errBuf, const std::string& name) {
  if (FindWord(name.data(), DWORD(name.size())) != nullptr) {
    SayRecord(errHigh, errBuf, qk_expr_::_Identifier_function_conflict);
    return true;
  }
  char word[qk_tool::kNamePartHigh + 1] = {};
  name.copy(word, qk_tool::kNamePartHigh);
  if (qk_proc::IdToProcToken(qk_tool::kNamePartHigh, word) != qk_proc::ptOther) {
    SayRecord(errHigh, errBuf, qk_expr_::_Identifier_procedure_conflict);
    return true;
  }
  if (name == qk_keyw::kwME) {
    SayRecord(errHigh, errBuf, qk_expr_::_Identifier_function_conflict);
    return true;
  }
  return false;
}

// The data element an identifier stands for; null for others.
CIdTreeElem* Target(CIdTreeElem* e) {
  const DWORD kind = e->GetIdKind();
  if ((kind & ikAlias) != 0) return e->GetSelf2();
  if ((kind & ikDataElement) != 0) return e;
  return nullptr;
}

}  // namespace

void CStackFrame::Init(TIdTreeKind kind, CExpressionEngine* engine) {
  // Only a compiler names itself as the engine of its trees.
  Identifiers.SetEngine(kind, dynamic_cast<qk_comp::CCompiler*>(engine));
}

void CExpressionEngine::PushStackFrame(CStackFrame* frame, bool activate) {
  if (frame == nullptr || frame->Pushed) {
    AssertionFailed("frame pushed twice");
    return;
  }
  frame->Pushed = true;
  if (Stack.first != nullptr) {
    Stack.current = Stack.first;
    Stack.Insert(frame);
  } else {
    Stack.Append(frame);
  }
  if (activate) ActivateFrame(frame);
}

void CExpressionEngine::ActivateFrame(CStackFrame* frame) {
  CDataElement* el = nullptr;
  for (bool more = frame->Identifiers.NewElements.GetFirst(el, false); more && el != nullptr;
       more = frame->Identifiers.NewElements.GetNext(el, el, false)) {
    INT low = 0;
    INT high = 0;
    const bool array = (el->Kind & dkArray) != 0;
    if (array) el->GetArrayRange(low, high);
    for (INT i = 0; i <= (array ? high - low : 0); ++i) {
      qk_def::TValue* area = nullptr;
      bool flag = false;
      if (el->GetPValue(i, area, flag) && area != nullptr) AssignValue(area, el->InitValue);
    }
  }
}

void CExpressionEngine::PopStackFrame() {
  if (Stack.count <= 1) return;
  auto* top = static_cast<CStackFrame*>(Stack.first);
  Stack.current = Stack.first;
  Stack.Remove();
  top->Pushed = false;
}

bool CExpressionEngine::CheckNewIdConflictSectionStackFrame(DWORD errHigh, char* errBuf, CStackFrame* frame,
                                                            CIdSection* section, DWORD nameHigh,
                                                            const char* name, CIdTreeElem* newElement) {
  const std::string n = Name(nameHigh, name);
  if (ReservedWord(errHigh, errBuf, n)) return true;
  if (section == nullptr) section = frame->Identifiers.CurrentSection;
  if (section == nullptr) AssertionFailed("PSection != 0");
  if (newElement != nullptr) newElement->Kind &= ~kKindQualifiedName;
  if (frame != &GlobalFrame) {
    if (frame->Identifiers.IdExists(nameHigh, name)) {
      SayRecord(errHigh, errBuf, qk_expr_::_Identifier_const_var_conflict);
      return true;
    }
    return false;
  }
  CIdTreeElem* found = nullptr;
  if (!GlobalTree.SearchId(nameHigh, name, found) || found == nullptr) return false;
  CIdTreeElem* e = Target(found);
  if (e == nullptr) {
    SayRecord(errHigh, errBuf, qk_expr_::_Identifier_conflict_with_not_dataelement);
    return true;
  }
  const bool newQualified = Qualified(section);
  if (!Qualified(e->Section)) {
    if (!newQualified) SayRecord(errHigh, errBuf, qk_err_::_Identifier_redefined);
    else SayLong(errHigh, errBuf, Str(qk_expr_::_Qualified_identifier_conflicts_with_unqualified), e);
    return true;
  }
  if (!newQualified) {
    SayLong(errHigh, errBuf, Str(qk_expr_::_Unqualified_identifier_conflicts_with_qualified), e);
    return true;
  }
  if (std::string(section->GetId2().Text) == e->Section->GetId2().Text && std::string(e->GetId2().Text) == n) {
    SayRecord(errHigh, errBuf, qk_err_::_Element_name_redefined);
    return true;
  }
  CIdTreeElem* here = nullptr;
  if (GlobalTree.SearchIdSection(nameHigh, name, section, here) && here != nullptr) {
    SayRecord(errHigh, errBuf, qk_err_::_Element_name_redefined);
    return true;
  }
  if (newElement == nullptr) {
    AssertionFailed("PNewIdElement != 0");
    return false;
  }
  newElement->Kind |= kKindQualifiedName;
  e->Kind |= kKindQualifiedName;
  return false;
}

bool CExpressionEngine::CheckNewIdConflictSection(DWORD errHigh, char* errBuf, CIdSection* section, DWORD nameHigh,
                                                  const char* name, CIdTreeElem* newElement) {
  return CheckNewIdConflictSectionStackFrame(errHigh, errBuf, TopFrame(), section, nameHigh, name, newElement);
}

bool CExpressionEngine::CheckIdConflictSection(DWORD errHigh, char* errBuf, CIdSection* section, DWORD nameHigh,
                                               const char* name) {
  const std::string n = Name(nameHigh, name);
  if (ReservedWord(errHigh, errBuf, n)) return true;
  CStackFrame* top = TopFrame();
  if (top != &GlobalFrame) {
    if (top->Identifiers.IdExists(nameHigh, name)) {
      SayRecord(errHigh, errBuf, qk_expr_::_Identifier_const_var_conflict);
      return true;
    }
    return false;
  }
  CIdTreeElem* found = nullptr;
  if (!GlobalTree.SearchIdSection(nameHigh, name, section, found) || found == nullptr) return false;
  CIdTreeElem* e = Target(found);
  if (e == nullptr) {
    SayRecord(errHigh, errBuf, qk_expr_::_Identifier_conflict_with_not_dataelement);
    return true;
  }
  if (!Qualified(section)) {
    if (Qualified(e->Section)) SayLong(errHigh, errBuf, Str(qk_expr_::_Unqualified_identifier_conflicts_with_qualified), e);
    else SayRecord(errHigh, errBuf, qk_err_::_Identifier_redefined);
  } else {
    if (!Qualified(e->Section)) SayLong(errHigh, errBuf, Str(qk_expr_::_Qualified_identifier_conflicts_with_unqualified), e);
    else SayRecord(errHigh, errBuf, qk_err_::_Element_name_redefined);
  }
  return true;
}

namespace {

// Splits a possibly qualified name; false when it cannot be split.
bool SplitName(DWORD high, const char* name, qk_tool::TNamePart& p1, qk_tool::TNamePart& p2) {
  qk_tool::TNamePart p3;
  return qk_tool::SplitByDotAndCopy(high, name, p1, p2, p3) == 0;
}

}  // namespace

bool CExpressionEngine::CheckNewIdConflict(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name,
                                           CIdTreeElem* newElement) {
  qk_tool::TNamePart p1, p2;
  if (!SplitName(nameHigh, name, p1, p2)) return false;
  if (p2[0] == 0) return CheckNewIdConflictSection(errHigh, errBuf, nullptr, qk_tool::kNamePartHigh, p1, newElement);
  CIdSection* section = nullptr;
  if (!SearchSectionOfKind(ssGlobalTree, kSectionsOnly, 0, 0, 0, qk_tool::kNamePartHigh, p1, section) ||
      section == nullptr)
    return false;
  return CheckNewIdConflictSection(errHigh, errBuf, section, qk_tool::kNamePartHigh, p2, newElement);
}

bool CExpressionEngine::CheckIdConflict(DWORD errHigh, char* errBuf, DWORD nameHigh, const char* name) {
  qk_tool::TNamePart p1, p2;
  if (!SplitName(nameHigh, name, p1, p2)) return false;
  if (p2[0] == 0) return CheckIdConflictSection(errHigh, errBuf, nullptr, qk_tool::kNamePartHigh, p1);
  CIdSection* section = nullptr;
  if (!SearchSectionOfKind(ssGlobalTree, kSectionsOnly, 0, 0, 0, qk_tool::kNamePartHigh, p1, section) ||
      section == nullptr)
    return false;
  return CheckIdConflictSection(errHigh, errBuf, section, qk_tool::kNamePartHigh, p2);
}

bool CExpressionEngine::SearchId(DWORD nameHigh, const char* name, CIdTreeElem*& elem) {
  for (vlist::CListElem* f = Stack.first; f != nullptr; f = f->next)
    if (static_cast<CStackFrame*>(f)->Identifiers.SearchId(nameHigh, name, elem) && elem != nullptr) return true;
  elem = nullptr;
  return false;
}

bool CExpressionEngine::SearchIdOfKind(TSearchScope scope, DWORD kindMask, DWORD anyMask, DWORD noneMask,
                                       DWORD allMask, DWORD nameHigh, const char* name, CIdTreeElem*& elem) {
  if (scope == ssGlobalTree)
    return GlobalTree.SearchIdOfKind(kindMask, anyMask, noneMask, allMask, nameHigh, name, elem);
  for (vlist::CListElem* f = Stack.first; f != nullptr; f = f->next)
    if (static_cast<CStackFrame*>(f)->Identifiers.SearchIdOfKind(kindMask, anyMask, noneMask, allMask, nameHigh, name,
                                                                  elem))
      return true;
  return false;
}

bool CExpressionEngine::SearchSectionOfKind(TSearchScope scope, DWORD kindMask, DWORD anyMask, DWORD noneMask,
                                            DWORD allMask, DWORD nameHigh, const char* name, CIdSection*& section) {
  if (scope == ssGlobalTree)
    return GlobalTree.SearchSectionOfKind(kindMask, anyMask, noneMask, allMask, nameHigh, name, section);
  for (vlist::CListElem* f = Stack.first; f != nullptr; f = f->next)
    if (static_cast<CStackFrame*>(f)->Identifiers.SearchSectionOfKind(kindMask, anyMask, noneMask, allMask, nameHigh,
                                                                       name, section))
      return true;
  return false;
}

CIdTree& CExpressionEngine::TreeOfSearch(TSearchScope scope) {
  // A search of the global tree reads no frame: the timing thread lists
  // the global sections at its start while procedures push and pop frames.
  if (scope == ssGlobalTree) return GlobalTree;
  CStackFrame* top = TopFrame();
  return top != nullptr ? top->Identifiers : GlobalTree;
}

bool CExpressionEngine::GetFirstSectionOfKind(TSectionParseData& pd, TSearchScope scope, DWORD kindMask,
                                              DWORD anyMask, DWORD noneMask, DWORD allMask, CIdSection*& section) {
  return TreeOfSearch(scope).GetFirstSectionOfKind(pd, kindMask, anyMask, noneMask, allMask, section);
}

bool CExpressionEngine::GetNextSectionOfKind(TSectionParseData& pd, CIdSection*& section) {
  return pd.Tree != nullptr && pd.Tree->GetNextSectionOfKind(pd, section);
}

bool CExpressionEngine::GetFirstElementOfKind(TDEParseData& pd, TSearchScope scope, DWORD sectionMask,
                                              DWORD anyMask, DWORD noneMask, DWORD allMask, CIdTreeElem*& elem) {
  return TreeOfSearch(scope).GetFirstElementOfKind(pd, sectionMask, anyMask, noneMask, allMask, elem);
}

bool CExpressionEngine::GetNextElementOfKind(TDEParseData& pd, CIdTreeElem*& elem) {
  return pd.Tree != nullptr && pd.Tree->GetNextElementOfKind(pd, elem);
}

namespace {

bool Fits(CIdTreeElem* e, DWORD maskHigh, const char* mask) {
  const TStr63_ n = e->GetId2();
  return qk_tool::MatchCS(sizeof n.Text - 1, n.Text, maskHigh, mask);
}

}  // namespace

bool CExpressionEngine::GetFirstMaskVariable(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem) {
  if (!GetFirstElementOfKind(pd, ssGlobalTree, kVariableSections, kVariableKind, kSystemKind, 0, elem)) return false;
  return Fits(elem, maskHigh, mask) || GetNextMaskElement(pd, maskHigh, mask, elem);
}

bool CExpressionEngine::GetFirstMaskArray(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem) {
  if (!GetFirstElementOfKind(pd, ssGlobalTree, kVariableSections, kVariableKind, kSystemKind, kArrayKind, elem))
    return false;
  return Fits(elem, maskHigh, mask) || GetNextMaskElement(pd, maskHigh, mask, elem);
}

bool CExpressionEngine::GetNextMaskElement(TDEParseData& pd, DWORD maskHigh, const char* mask, CIdTreeElem*& elem) {
  while (GetNextElementOfKind(pd, elem))
    if (Fits(elem, maskHigh, mask)) return true;
  return false;
}

}  // namespace qk_expr
