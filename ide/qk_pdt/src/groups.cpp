// Item groups, value patterns, parameter entries and conditions.
#include "qk_pdt/groups.h"

#include "qk_pdt/defnode.h"
#include "qk_pdt/document.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"

namespace qk_pdt {

namespace {
template <class F>
void EachItem(vlist::CList& items, F f) {
  for (vlist::CListElem* e = items.first; e; e = e->next) f(static_cast<CValueItem*>(e));
}
}  // namespace

// --- Item group --------------------------------------------------------------------------------

void CItemGroup::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  if (keyword == kwWriteIfAll) allMode = 1;
  if (CValueItem* last = LastItem()) last->SetAttribute(keyword, valueKind, high, text, scope);
}

bool CItemGroup::GetChannelAttribute(DWORD keyword, DWORD& number, DWORD high, char* text, bool flag) {
  for (vlist::CListElem* e = items.first; e; e = e->next)
    if (static_cast<CValueItem*>(e)->GetChannelAttribute(keyword, number, high, text, flag)) return true;
  return false;
}

bool CItemGroup::SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  for (vlist::CListElem* e = items.first; e; e = e->next)
    if (static_cast<CValueItem*>(e)->SetChannelAttribute(keyword, number, high, text, changed)) return true;
  return false;
}

void CItemGroup::CaptureVariable(CVariable* variable) {
  EachItem(items, [&](CValueItem* i) { i->CaptureVariable(variable); });
}

void CItemGroup::UpdateCapturedValue(const TParValue& value, CVariable* variable) {
  EachItem(items, [&](CValueItem* i) { i->UpdateCapturedValue(value, variable); });
}

void CItemGroup::SetOwner(CParDef* par, CDefNode* node) {
  ownerPar = par;
  ownerNode = node;
}

CDefNode* CItemGroup::OwnerNode() {
  if (ownerPar && ownerPar->ownerKey) return ownerPar->ownerKey;
  return ownerNode;
}

bool CItemGroup::AppendValueText(DWORD high, char* text) {
  bool result = allMode != 0;
  EachItem(items, [&](CValueItem* i) {
    bool wrote = i->AppendValueText(high, text);
    result = allMode ? (result && wrote) : (result || wrote);
  });
  return result;
}

void CItemGroup::ApplyDefaults() {
  EachItem(items, [](CValueItem* i) { i->ApplyDefault(); });
}

bool CItemGroup::AllOptional() {
  for (vlist::CListElem* e = items.first; e; e = e->next)
    if (!static_cast<CValueItem*>(e)->optional) return false;
  return true;
}

void CItemGroup::CloneItemsTo(CItemGroup* target) {
  if (target == nullptr) return;
  target->allMode = allMode;
  EachItem(items, [&](CValueItem* i) {
    CValueItem* copy = nullptr;
    i->Clone(copy);
    target->AppendItem(copy);
  });
}

void CItemGroup::CopyValuesFrom(CItemGroup* source) {
  if (source == nullptr) return;
  vlist::CListElem* s = source->items.first;
  for (vlist::CListElem* e = items.first; e && s; e = e->next, s = s->next) {
    CValueItem* from = static_cast<CValueItem*>(s);
    static_cast<CValueItem*>(e)->CopyValue(from);
  }
}

void CItemGroup::AppendItem(CValueItem* item) {
  if (item == nullptr) return;
  item->ownerGroup = this;
  items.Append(item);
}

void CItemGroup::GetCellText(DWORD& index, DWORD high, char* text, bool& disabled) {
  for (vlist::CListElem* e = items.first; e && index != 0; e = e->next) {
    auto* i = static_cast<CValueItem*>(e);
    if (noValues == 0) {
      i->GetCellText(index, high, text, 1, disabled);
    } else {
      bool flag;
      i->GetFixedText(high, text, flag);
    }
  }
}

void CItemGroup::GetCellTextOfColumn(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
  for (vlist::CListElem* e = items.first; e && index != 0; e = e->next)
    static_cast<CValueItem*>(e)->GetCellText(index, high, text, column, disabled);
}

DWORD CItemGroup::GetValueCount() {
  if (valueCount == kNoNumber) {
    DWORD sum = 0;
    EachItem(items, [&](CValueItem* i) { sum += i->GetValueCount(); });
    valueCount = sum;
    noValues = sum == 0 ? 1 : 0;
  }
  return valueCount;
}

void CItemGroup::CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
  for (vlist::CListElem* e = items.first; e && index != 0; e = e->next)
    static_cast<CValueItem*>(e)->CreateCellEditor(index, context, editor);
}

void CItemGroup::VariableChanged(CVariable* variable, const TParValue& value) {
  EachItem(items, [&](CValueItem* i) {
    bool ok = true;
    i->VariableChanged(variable, value, ok);
  });
}

void CItemGroup::Done() {
  vlist::CListElem* e = items.first;
  items.Reset();
  while (e) {
    vlist::CListElem* next = e->next;
    CValueItem* item = static_cast<CValueItem*>(e);
    DisposeItem(item);
    e = next;
  }
}

bool CItemGroup::AnyEnabled() {
  for (vlist::CListElem* e = items.first; e; e = e->next) {
    auto* i = static_cast<CValueItem*>(e);
    if (i->condition == nullptr || i->condition->IsTrue()) return true;
  }
  return false;
}

bool CItemGroup::LastItemReadsAll() {
  CValueItem* last = LastItem();
  return last && (last->channelAttributes & caReadAll) != 0;
}

void CItemGroup::AppendTokenToLast(DWORD high, const char* tokenText, DWORD textHigh, const char* text) {
  CValueItem* last = LastItem();
  if (last == nullptr) return;
  DWORD n = rtbase::StrLength(high, tokenText);
  if (n > 0) last->SetValueFromText(tokenText, 0, n - 1);
  n = rtbase::StrLength(textHigh, text);
  if (n > 0) last->SetValueFromText(text, 0, n - 1);
}

bool CItemGroup::ChangeChannelBlock(DWORD first, DWORD keyword, const TParValue& oldValue,
                                    const TParValue& newValue) {
  if (ConfigDocument == nullptr) return false;
  return ConfigDocument->ChangeChannelBlock(first, keyword, oldValue, newValue);
}

// --- Value pattern -----------------------------------------------------------------------------

void CValuePattern::CaptureVariable(CVariable* v) {
  if (variable) variable->CaptureVariable(v);
  group.CaptureVariable(v);
}

void CValuePattern::UpdateCapturedValue(const TParValue& value, CVariable* v) {
  if (variable) variable->UpdateCapturedValue(value, v);
  group.UpdateCapturedValue(value, v);
}

void CValuePattern::GetCellText(DWORD& index, DWORD high, char* text, bool& disabled) {
  text[0] = 0;
  group.GetCellText(index, high, text, disabled);
}

DWORD CValuePattern::GetValueCount() {
  if (valueCount == kNoNumber) valueCount = group.GetValueCount();
  return valueCount;
}

void CValuePattern::Clone(CValuePattern*& copy) { CloneWithGroup(copy, nullptr); }

void CValuePattern::CloneWithGroup(CValuePattern*& copy, CItemGroup* source) {
  copy = new CValuePattern;
  (source ? source : &group)->CloneItemsTo(&copy->group);
  if (variable) {
    CValueItem* v = nullptr;
    variable->Clone(v);
    copy->variable = static_cast<CVarRefItem*>(v);
  }
}

void CValuePattern::Done() {
  CValueItem* v = variable;
  DisposeItem(v);
  variable = nullptr;
  group.Done();
}

// --- Parameter entry ---------------------------------------------------------------------------

void CParDef::SetSeparator(DWORD high, const char* text) { rtbase::StrAssign(kSeparatorHigh, separator, high, text); }

void CParDef::ApplyDefaults() {
  if (pattern == nullptr) return;
  pattern->group.SetOwner(this, nullptr);
  pattern->ApplyDefaults();
}

bool CParDef::AppendValueText(DWORD high, char* text) {
  if (pattern == nullptr) return false;
  text[0] = 0;
  return pattern->AppendValueText(high, text);
}

void CParDef::Clone(CParDef*& copy) {
  copy = new CParDef;
  if (pattern) {
    pattern->Clone(copy->pattern);
    copy->pattern->group.SetOwner(copy, nullptr);
  }
}

DWORD CParDef::GetValueCount() {
  if (valueCount == kNoNumber) valueCount = pattern ? pattern->GetValueCount() : 0;
  return valueCount;
}

bool CParDef::AllOptional() { return pattern && pattern->AllOptional(); }

bool CParDef::AnyEnabled() { return pattern && pattern->AnyEnabled(); }

void CParDef::VariableChanged(CVariable* v, const TParValue& value) {
  if (pattern) pattern->VariableChanged(v, value);
}

void CParDef::Done() {
  if (pattern == nullptr) return;
  pattern->Done();
  delete pattern;
  pattern = nullptr;
}

// --- Condition ---------------------------------------------------------------------------------

bool CCondition::IsTrue() { return ExpressionHolds(expression); }

bool CCondition::RefersTo(CVariable* variable) { return expression && expression->RefersTo(variable); }

void CCondition::Clone(CCondition*& copy) {
  copy = new CCondition;
  if (expression) expression->Copy(copy->expression);
}

void CCondition::Done() {
  if (expression == nullptr) return;
  expression->Dispose();
  delete expression;
  expression = nullptr;
}

}  // namespace qk_pdt
