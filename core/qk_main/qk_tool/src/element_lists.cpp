// Names of data elements for the list and combo boxes of property editors.
#include "qk_tool/element_lists.h"

#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_expr/engine.h"
#include "qk_expr/idtree.h"
#include "qk_tool/sourcetext.h"
#include "views/vcont.h"

namespace qk_tool {

namespace {

constexpr DWORD kQualifiedNameHigh = 128;

struct TFilter {
  DWORD Types;
  DWORD Any;
  DWORD None;
  DWORD All;
  DWORD PatternHigh;
  const char* Pattern;
};

void AddFromTree(vcont::CListBox* listBox, qk_expr::CIdTree& tree, const TFilter& f) {
  vtree::CAVLTreeElem* node = nullptr;
  for (bool more = tree.GetFirst(node); more; more = tree.GetNext(node, node)) {
    auto* e = static_cast<qk_expr::CIdTreeElem*>(node);
    if (e == nullptr || (e->GetIdKind() & qk_expr::kIdKindDataElement) != qk_expr::kIdKindDataElement) continue;
    auto* element = static_cast<qk_expr::CDataElement*>(e);
    const DWORD kind = element->Kind;
    if (!(kind & f.Any) || (kind & f.None) || (kind & f.All) != f.All) continue;
    if (element->Type >= 32 || !(f.Types & (1u << element->Type))) continue;
    char name[kQualifiedNameHigh + 1] = {};
    element->GetLongName(kQualifiedNameHigh, name, false);
    if (!MatchCS(kQualifiedNameHigh, name, f.PatternHigh, f.Pattern)) continue;
    listBox->AddString(name, element->GetIcon());
  }
}

void Fill(vcont::CListBox* listBox, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame,
          const TFilter& f) {
  if (listBox == nullptr) return;
  if (module != nullptr) AddFromTree(listBox, module->GlobalTree, f);
  if (stackFrame != nullptr) AddFromTree(listBox, stackFrame->Identifiers, f);
}

vcont::CListBox* ListOf(vcont::CComboBox* comboBox) { return comboBox ? comboBox->List : nullptr; }

TFilter ConstFilter(DWORD typeSet, DWORD patternHigh, const char* pattern, bool includeFlagged) {
  return {typeSet, kElementConstant, includeFlagged ? 0 : kElementFlagged, 0, patternHigh, pattern};
}

TFilter VarFilter(DWORD typeSet, DWORD flags, DWORD patternHigh, const char* pattern, bool only16,
                  bool includeFlagged) {
  DWORD none = includeFlagged ? 0 : kElementFlagged;
  if (!only16 && !(flags & kFlag16BitAllowed)) none |= kElement16Bit;
  return {typeSet, kElementVariable, none, only16 ? kElement16Bit : 0, patternHigh, pattern};
}

TFilter ChannelFilter(DWORD typeSet, DWORD flags, DWORD patternHigh, const char* pattern, bool only16) {
  DWORD any = 0;
  if (flags & kFlagInputs) any |= kElementInputChannel;
  if (flags & kFlagOutputs) any |= kElementOutputChannel;
  const DWORD none = (flags & kFlag16BitAllowed) ? 0 : kElement16Bit;
  // A channel of a direction asked for: variables and constants carry the
  // direction bits as well, and are not listed.
  const DWORD all = kElementChannel | (only16 ? kElement16Bit : 0);
  return {typeSet, any, none, all, patternHigh, pattern};
}

}  // namespace

void AddDataElementsToListBox(vcont::CListBox* listBox, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame,
                              DWORD patternHigh, const char* pattern, DWORD typeSet, DWORD any, DWORD none,
                              DWORD all) {
  Fill(listBox, module, stackFrame, {typeSet, any, none, all, patternHigh, pattern});
}

void AddConstToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD patternHigh, const char* pattern,
                       bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame) {
  Fill(listBox, module, stackFrame, ConstFilter(typeSet, patternHigh, pattern, includeFlagged));
}

void AddVarToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD flags, DWORD patternHigh, const char* pattern,
                     bool only16, bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame) {
  Fill(listBox, module, stackFrame, VarFilter(typeSet, flags, patternHigh, pattern, only16, includeFlagged));
}

void AddChannelToListBox(vcont::CListBox* listBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                         const char* pattern, bool only16, qk_comp::CCompiler* module) {
  Fill(listBox, module, nullptr, ChannelFilter(typeSet, flags, patternHigh, pattern, only16));
}

void AddDataElementsToComboBox(vcont::CComboBox* comboBox, qk_comp::CCompiler* module,
                               qk_expr::CStackFrame* stackFrame, DWORD patternHigh, const char* pattern,
                               DWORD typeSet, DWORD any, DWORD none, DWORD all) {
  AddDataElementsToListBox(ListOf(comboBox), module, stackFrame, patternHigh, pattern, typeSet, any, none, all);
}

void AddConstToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD patternHigh, const char* pattern,
                        bool includeFlagged, qk_comp::CCompiler* module, qk_expr::CStackFrame* stackFrame) {
  AddConstToListBox(ListOf(comboBox), typeSet, patternHigh, pattern, includeFlagged, module, stackFrame);
}

void AddVarToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                      const char* pattern, bool only16, bool includeFlagged, qk_comp::CCompiler* module,
                      qk_expr::CStackFrame* stackFrame) {
  AddVarToListBox(ListOf(comboBox), typeSet, flags, patternHigh, pattern, only16, includeFlagged, module,
                  stackFrame);
}

void AddChannelToComboBox(vcont::CComboBox* comboBox, DWORD typeSet, DWORD flags, DWORD patternHigh,
                          const char* pattern, bool only16, qk_comp::CCompiler* module) {
  AddChannelToListBox(ListOf(comboBox), typeSet, flags, patternHigh, pattern, only16, module);
}

}  // namespace qk_tool
