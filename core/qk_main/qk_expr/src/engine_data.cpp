// What the engine gives data elements and their sections: the factory of
// sections, the element factory's base, and the evaluator's and the
// rebuilder's bases until the expression trees land.
#include "qk_expr/engine.h"
#include "qk_expr/section.h"
#include "utilkit/storage_new.h"

namespace qk_expr {

namespace {

constexpr DWORD kEngineSectionDefaults = 1u << 1;  // new sections refuse marking and activate on change
constexpr DWORD kSectionKindChannel = 1u << 10;
constexpr DWORD kSectionKindConst = 1u << 8;
constexpr DWORD kSectionKindScheduleMask = 0x100800;
constexpr DWORD kSectionKindExpression = 0x800;
constexpr DWORD kSectionKindRemote = 1u << 23;

}  // namespace

bool CExpressionEngine::CreateSection(DWORD rtFlags, DWORD, DWORD kind, CIdSection*& section) {
  auto* s = utilkit::StorageNew<CDataElementSection>();
  s->Kind = kind;
  if ((kind & kSectionKindChannel) || (kind & kSectionKindScheduleMask) == kSectionKindExpression)
    s->Kind |= dkReadableOnDemand;
  s->RTFlags |= rtFlags;
  if (!(kind & kSectionKindConst) && (Flags & kEngineSectionDefaults)) s->RTFlags |= rtfMarkRefused | rtfActivateOnChange;
  if (kind & kSectionKindRemote) s->RTFlags |= rtfCommunicated;
  s->RTFlags |= (Flags & efBuildsRunData) ? rtfRun : rtfEdit;
  section = s;
  return true;
}

bool CExpressionEngine::CreateElement(DWORD, DWORD, DWORD, bool, CDataElement*& element) {
  element = nullptr;
  return false;
}

void CExpressionEngine::EvaluateExpression(TExprTreeRecord*, DWORD, qk_def::TValue& value, void*, void*) {
  qk_def::DoneValue(&value);
  value = qk_def::TValue{};
  value.Type = qk_def::vtNotAValue;
}

void CExpressionEngine::RebuildExpressionInternal(TExprTreeRecord*, bool append, DWORD, char* text) {
  if (!append && text) text[0] = '\0';
}

}  // namespace qk_expr
