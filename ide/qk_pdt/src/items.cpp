// The literal, number and string items: matching, reading, writing back,
// sheet texts, defaults and cell editors.
#include "qk_pdt/items.h"

#include <algorithm>
#include <cstdint>

#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/variables.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vcont.h"

namespace qk_pdt {

namespace {

// Sheet columns of a value row.

// The integer count box takes signed 32-bit bounds.
std::int32_t CountBoxBound(DWORD n) { return static_cast<std::int32_t>(std::min<DWORD>(n, INT32_MAX)); }

void CardText(DWORD n, DWORD high, char* text) {
  bool ok;
  rtbase::CardToStr(n, high, text, 10, ok);
}

// The cell texts of a row of one sheet value.
void ValueCellText(CValueItem* item, DWORD& index, DWORD high, char* text, DWORD column, bool& disabled,
                   bool enabled, const char* value, const char* label, const char* bubble) {
  if (index != 1) {
    index--;
    return;
  }
  item->CValueItem::GetCellText(index, high, text, column, disabled);
  disabled = !enabled;
  if (column == vcValue)
    rtbase::StrAssign(high, text, kTextHigh, item->undefined ? item->undefinedText : value);
  else if (column == vcLabel)
    rtbase::StrAssign(high, text, kTextHigh, label);
  else if (column == vcBubble)
    rtbase::StrAssign(high, text, kTextHigh, bubble);
  index = 0;
}

// The optional item's editor: an editable combo box whose only entry is
// the undefined text, showing the value or that entry.
vcont::CComboBox* OptionalCombo(CValueItem* item, const char* shown) {
  auto* combo = new vcont::CComboBox;
  combo->Init(vcore::TRect{}, 0x10001, 0);
  combo->AddString(item->undefinedText);
  if (item->undefined)
    combo->SetSel(0);
  else
    combo->SetText(shown);
  return combo;
}

// The combo box chose the undefined entry.
bool ComboUndefined(CValueItem* item, vcont::CComboBox* combo) {
  return combo->GetSel() == 0 && combo->GetText() == item->undefinedText;
}

CCellEditContext* ContextFor(CValueItem* item, CCellEditContext*& context) {
  if (context == nullptr) context = new CCellEditContext;
  context->item = item;
  return context;
}

CExpression* CopyExpression(CExpression* e) {
  if (e == nullptr) return nullptr;
  CExpression* copy = nullptr;
  e->Copy(copy);
  return copy;
}

CVarRefItem* CloneBinding(CVarRefItem* b) {
  if (b == nullptr) return nullptr;
  CValueItem* c = nullptr;
  b->Clone(c);
  return static_cast<CVarRefItem*>(c);
}

}  // namespace

// --- Literal -----------------------------------------------------------------------------------

CLiteralItem::CLiteralItem() {
  kind = ikLiteral;
  optional = 1;
}

void CLiteralItem::SetText(DWORD high, const char* text) { rtbase::StrAssign(kTextHigh, literal, high, text); }

bool CLiteralItem::AppendValueText(DWORD high, char* text) {
  rtbase::StrAppend(high, text, kTextHigh, literal);
  return true;
}

void CLiteralItem::GetFixedText(DWORD high, char* text, bool& flag) {
  rtbase::StrAppend(high, text, kTextHigh, literal);
  flag = false;
}

void CLiteralItem::Clone(CValueItem*& copy) {
  if (copy == nullptr) {
    auto* l = new CLiteralItem;
    l->SetText(kTextHigh, literal);
    copy = l;
  }
  CValueItem::Clone(copy);
}

bool CLiteralItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  repeatable = false;
  next = position;
  complete = TextStandsAt(text, position, literal, caseSensitive != 0);
  if (complete) next = position + rtbase::StrLength(kTextHigh, literal);
  return complete;
}

// --- Number ------------------------------------------------------------------------------------

CNumberItem::CNumberItem() { kind = ikNumber; }

void CNumberItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  CValueItem::SetAttribute(keyword, valueKind, high, text, scope);
  bool ok;
  if (keyword == kwLabel && valueKind == vkString)
    rtbase::StrAssign(kTextHigh, label, high, text);
  else if (keyword == kwRangeFrom && valueKind == vkNumber)
    rangeFrom = TextToCard(high, text, ok);
  else if (keyword == kwRangeTo && valueKind == vkNumber)
    rangeTo = TextToCard(high, text, ok);
  else if (keyword == kwBubble && valueKind == vkString)
    rtbase::StrAssign(kTextHigh, bubble, high, text);
  else if (keyword == kwOptional)
    optional = undefined = 1;
}

void CNumberItem::SetAttributeObject(DWORD keyword, DWORD kind, void* object) {
  if (keyword != kwDefault) return CValueItem::SetAttributeObject(keyword, kind, object);
  DisposeExpression(defaultExpr);
  defaultExpr = static_cast<CExpression*>(object);
}

bool CNumberItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  complete = false;
  repeatable = true;
  next = position + 1;
  return text[position] >= '0' && text[position] <= '9';
}

bool CNumberItem::SetValueFromText(const char* text, DWORD from, DWORD to) {
  if (from > to) return false;
  char piece[kTextHigh + 1];
  rtbase::StrExtract(kTextHigh, piece, kTextHigh, text, from, to - from + 1);
  if (piece[0] != 0) {
    rtbase::StrAppend(kTextHigh, digits, kTextHigh, piece);
    bool ok;
    DWORD n = TextToCard(kTextHigh, digits, ok);
    if (ok) {
      value = n;
      undefined = 0;
      valueSet = 1;
      PublishNumber(value);
    }
  }
  return true;
}

bool CNumberItem::SetValue(const TParValue& v) {
  if (v.type != ptNumber) return false;
  value = v.Number();
  return true;
}

void CNumberItem::GetValue(TParValue& v) { v = NumberValue(undefined ? kNoNumber : value); }

bool CNumberItem::AppendValueText(DWORD high, char* text) {
  if (undefined || !Enabled()) return false;
  char piece[16];
  CardText(value, sizeof piece - 1, piece);
  rtbase::StrAppend(high, text, sizeof piece - 1, piece);
  return true;
}

void CNumberItem::GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
  char shown[16];
  CardText(value, sizeof shown - 1, shown);
  ValueCellText(this, index, high, text, column, disabled, Enabled(), shown, label, bubble);
}

void CNumberItem::ApplyDefault() {
  CValueItem::ApplyDefault();
  if (defaultExpr && valueSet == 0 && !undefined && Enabled()) {
    TParValue r;
    defaultExpr->Evaluate(r);
    if (r.type == ptNumber) value = r.Number();
    valueSet = 1;
  }
  PublishNumber(value);
}

void CNumberItem::VariableChanged(CVariable* variable, const TParValue& v, bool& ok) {
  CValueItem::VariableChanged(variable, v, ok);
  if (valueSet == 0 && defaultExpr && !undefined && condition && condition->IsTrue()) {
    valueSet = 1;
    TParValue r;
    defaultExpr->Evaluate(r);
    if (r.type == ptNumber) {
      value = r.Number();
      PublishNumber(value);
    }
  }
}

void CNumberItem::CopyValue(CValueItem*& source) {
  if (source == nullptr || source->kind != ikNumber) return;
  CValueItem::CopyValue(source);
  value = static_cast<CNumberItem*>(source)->value;
  valueSet = 1;
  PublishNumber(value);
}

void CNumberItem::Clone(CValueItem*& copy) {
  if (value < rangeFrom) value = rangeFrom;
  if (value > rangeTo) value = rangeTo;
  if (copy == nullptr) {
    auto* n = new CNumberItem;
    rtbase::StrAssign(kTextHigh, n->label, kTextHigh, label);
    rtbase::StrAssign(kTextHigh, n->bubble, kTextHigh, bubble);
    n->defaultExpr = CopyExpression(defaultExpr);
    n->value = value;
    n->rangeFrom = rangeFrom;
    n->rangeTo = rangeTo;
    n->optional = optional;
    n->undefined = undefined;
    n->idBinding = CloneBinding(idBinding);
    copy = n;
  }
  CValueItem::Clone(copy);
}

void CNumberItem::CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
  if (index != 1) {
    index--;
    return;
  }
  index = 0;
  if (!Enabled()) {
    editor = nullptr;
    return;
  }
  ContextFor(this, context);
  if (!optional) {
    auto* box = new vcont::CIntegerCountBox;
    box->Init(vcore::TRect{}, CountBoxBound(value), CountBoxBound(rangeFrom), CountBoxBound(rangeTo), 1);
    context->editorKind = ekCountBox;
    context->countBox = box;
    editor = box;
  } else {
    char shown[16];
    CardText(value, sizeof shown - 1, shown);
    auto* combo = OptionalCombo(this, shown);
    context->editorKind = ekComboBox;
    context->comboBox = combo;
    editor = combo;
  }
}

void CNumberItem::AcceptCellEditor(CCellEditContext*& context, bool enabled) {
  if (context && ApplyChannelAttributes(context, enabled)) {
    DWORD newValue = value;
    bool newUndefined = undefined != 0;
    if (context->editorKind == ekCountBox && context->countBox) {
      newValue = static_cast<DWORD>(context->countBox->GetValue());
      newUndefined = false;
    } else if (context->editorKind == ekComboBox && context->comboBox) {
      if (ComboUndefined(this, context->comboBox)) {
        newUndefined = true;
      } else {
        newUndefined = false;
        std::string typed = context->comboBox->GetText();
        bool ok;
        DWORD n = TextToCard(static_cast<DWORD>(typed.size()), typed.c_str(), ok);
        if (ok && n >= rangeFrom && n <= rangeTo) newValue = n;
      }
    }
    bool accepted = true;
    if (idBinding) {
      TParValue v = newUndefined ? TypedValue(ptUndefined) : NumberValue(newValue);
      idBinding->StoreValue(v, accepted);
    }
    if (accepted) {
      value = newValue;
      undefined = newUndefined ? 1 : 0;
    }
  }
  DestroyCellEditor(context);
}

void CNumberItem::Done() {
  CValueItem::Done();
  DisposeExpression(defaultExpr);
}

// --- String ------------------------------------------------------------------------------------

CStringItem::CStringItem() { kind = ikString; }

void CStringItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  CValueItem::SetAttribute(keyword, valueKind, high, text, scope);
  if (keyword == kwLabel && valueKind == vkString)
    rtbase::StrAssign(kTextHigh, label, high, text);
  else if (keyword == kwBubble && valueKind == vkString)
    rtbase::StrAssign(kTextHigh, bubble, high, text);
  else if (keyword == kwOptional)
    optional = undefined = 1;
}

void CStringItem::SetAttributeObject(DWORD keyword, DWORD kind, void* object) {
  if (keyword != kwDefault) return CValueItem::SetAttributeObject(keyword, kind, object);
  DisposeExpression(defaultExpr);
  defaultExpr = static_cast<CExpression*>(object);
}

bool CStringItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  complete = false;
  repeatable = true;
  next = position + 1;
  return text[position] != 0;
}

bool CStringItem::SetValueFromText(const char* text, DWORD from, DWORD to) {
  if (from > to) return false;
  char piece[kTextHigh + 1];
  rtbase::StrExtract(kTextHigh, piece, kTextHigh, text, from, to - from + 1);
  if (piece[0] != 0) {
    if (valueSet == 0)
      rtbase::StrAssign(kTextHigh, value, kTextHigh, piece);
    else
      rtbase::StrAppend(kTextHigh, value, kTextHigh, piece);
    valueSet = 1;
    undefined = 0;
    PublishText(kTextHigh, value);
  }
  return true;
}

bool CStringItem::AppendValueText(DWORD high, char* text) {
  if (undefined || !Enabled()) return false;
  rtbase::StrAppend(high, text, kTextHigh, value);
  return true;
}

void CStringItem::GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
  ValueCellText(this, index, high, text, column, disabled, Enabled(), value, label, bubble);
}

void CStringItem::ApplyDefault() {
  CValueItem::ApplyDefault();
  if (defaultExpr && valueSet == 0 && !undefined) {
    TParValue r;
    defaultExpr->Evaluate(r);
    if (r.type == ptText) rtbase::StrAssign(kTextHigh, value, kTextHigh, r.Text());
  }
  PublishText(kTextHigh, value);
}

void CStringItem::VariableChanged(CVariable* variable, const TParValue& v, bool& ok) {
  CValueItem::VariableChanged(variable, v, ok);
  if (valueSet == 0 && defaultExpr && !undefined && condition && condition->IsTrue()) {
    valueSet = 1;
    TParValue r;
    defaultExpr->Evaluate(r);
    if (r.type == ptText) {
      rtbase::StrAssign(kTextHigh, value, kTextHigh, r.Text());
      PublishText(kTextHigh, value);
    }
  }
}

void CStringItem::CopyValue(CValueItem*& source) {
  if (source == nullptr || source->kind != ikString) return;
  CValueItem::CopyValue(source);
  auto* s = static_cast<CStringItem*>(source);
  rtbase::StrAssign(kTextHigh, value, kTextHigh, s->value);
  valueSet = s->valueSet;
  undefined = s->undefined;
  PublishText(kTextHigh, value);
}

void CStringItem::Clone(CValueItem*& copy) {
  if (copy == nullptr) {
    auto* s = new CStringItem;
    s->optional = optional;
    s->undefined = undefined;
    rtbase::StrAssign(kTextHigh, s->label, kTextHigh, label);
    rtbase::StrAssign(kTextHigh, s->bubble, kTextHigh, bubble);
    rtbase::StrAssign(kTextHigh, s->value, kTextHigh, value);
    s->defaultExpr = CopyExpression(defaultExpr);
    s->idBinding = CloneBinding(idBinding);
    copy = s;
  }
  CValueItem::Clone(copy);
}

void CStringItem::CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
  if (index != 1) {
    index--;
    return;
  }
  index = 0;
  if (!Enabled()) {
    editor = nullptr;
    return;
  }
  ContextFor(this, context);
  if (!optional) {
    auto* box = new vcont::CEditBox;
    box->Init(vcore::TRect{}, kTextHigh, value);
    context->editorKind = ekEditBox;
    context->editBox = box;
    editor = box;
  } else {
    auto* combo = OptionalCombo(this, value);
    context->editorKind = ekComboBox;
    context->comboBox = combo;
    editor = combo;
  }
}

void CStringItem::AcceptCellEditor(CCellEditContext*& context, bool enabled) {
  if (context && ApplyChannelAttributes(context, enabled)) {
    char newValue[kTextHigh + 1];
    rtbase::StrAssign(kTextHigh, newValue, kTextHigh, value);
    bool newUndefined = undefined != 0;
    if (context->editorKind == ekEditBox && context->editBox) {
      rtbase::StrAssign(kTextHigh, newValue, kTextHigh, context->editBox->Text().c_str());
    } else if (context->editorKind == ekComboBox && context->comboBox) {
      newUndefined = ComboUndefined(this, context->comboBox);
      if (!newUndefined) rtbase::StrAssign(kTextHigh, newValue, kTextHigh, context->comboBox->GetText().c_str());
    }
    bool accepted = true;
    if (idBinding) {
      TParValue v = newUndefined ? TypedValue(ptUndefined) : TextValue(kTextHigh, newValue);
      idBinding->StoreValue(v, accepted);
    }
    if (accepted) {
      rtbase::StrAssign(kTextHigh, value, kTextHigh, newValue);
      undefined = newUndefined ? 1 : 0;
    }
  }
  DestroyCellEditor(context);
}

void CStringItem::Done() {
  CValueItem::Done();
  DisposeExpression(defaultExpr);
}

}  // namespace qk_pdt
