// The value item base: its attributes, channel attribute answers, mapping
// lookup, publishing to the "id" variable and cloning.
#include "qk_pdt/valueitem.h"

#include "qk/cp1250.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/variables.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"

namespace qk_pdt {

CValueItem::CValueItem() {
  const char* undefinedShown = qk::Cp1250<"<nedefinován>">::data();
  rtbase::StrAssign(kTextHigh, undefinedText, kTextHigh, undefinedShown);
}

void CValueItem::ApplyDefault() { defaultApplied = 1; }

bool CValueItem::GetChannelAttribute(DWORD keyword, DWORD& number, DWORD, char*, bool) {
  TParValue v;
  GetValue(v);
  if (v.type == ptNumber) {
    DWORD bit = keyword == kwChFrom ? caChFrom
                : keyword == kwChTo ? caChTo
                : keyword == kwChNumber ? caChNumber
                : keyword == kwChCount ? caChCount
                                        : 0;
    if (bit != 0 && (channelAttributes & bit) != 0) {
      number = channelCountKeyword == keyword ? channelCount : v.Number();
      return true;
    }
  }
  if (keyword == kwChType && (channelAttributes & caChType) != 0) {
    if (typeSource) typeSource->GetValue(v);
    return LookupMapping(typeMap, v, number);
  }
  if (keyword == kwChDirection && (channelAttributes & caChDirection) != 0) {
    if (directionSource) directionSource->GetValue(v);
    return LookupMapping(directionMap, v, number);
  }
  return false;
}

bool CValueItem::SetValue(const TParValue&) { return false; }

bool CValueItem::SetChannelAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  changed = false;
  DWORD bit = keyword == kwChFrom ? caChFrom
              : keyword == kwChTo ? caChTo
              : keyword == kwChNumber ? caChNumber
              : keyword == kwChCount ? caChCount
                                      : 0;
  if (bit != 0 && (channelAttributes & bit) != 0) {
    changed = channelCountKeyword != keyword;
    if (changed) return SetValue(NumberValue(number));
    return false;
  }
  if ((keyword == kwChType && (channelAttributes & caChType) != 0) ||
      (keyword == kwChDirection && (channelAttributes & caChDirection) != 0)) {
    changed = true;
    return SetValue(TextValue(high, text));
  }
  return false;
}

void CValueItem::GetValue(TParValue&) {}

DWORD CValueItem::GetValueCount() { return 0; }

bool CValueItem::AppendValueText(DWORD, char*) { return false; }

void CValueItem::GetCellText(DWORD&, DWORD high, char* text, DWORD column, bool&) {
  if (column == 4) rtbase::StrAssign(high, text, kTextHigh, comment);
}

void CValueItem::GetFixedText(DWORD, char*, bool&) {}

void CValueItem::Clone(CValueItem*& copy) {
  if (copy == nullptr) copy = new CValueItem;
  rtbase::StrAssign(kTextHigh, copy->undefinedText, kTextHigh, undefinedText);
  copy->typeMap = CopyOptionList(typeMap);
  copy->directionMap = CopyOptionList(directionMap);
  copy->channelCountKeyword = channelCountKeyword;
  copy->channelCount = channelCount;
  if (condition) condition->Clone(copy->condition);
  rtbase::StrAssign(kTextHigh, copy->comment, kTextHigh, comment);
  copy->optional = optional;
  copy->undefined = undefined;
  copy->channelAttributes = channelAttributes;
  copy->caseSensitive = caseSensitive;
  if (typeSource) {
    CValueItem* c = nullptr;
    typeSource->Clone(c);
    copy->typeSource = static_cast<CVarRefItem*>(c);
  }
  if (directionSource) {
    CValueItem* c = nullptr;
    directionSource->Clone(c);
    copy->directionSource = static_cast<CVarRefItem*>(c);
  }
  if (idBinding && copy->idBinding == nullptr) {
    CValueItem* c = nullptr;
    idBinding->Clone(c);
    copy->idBinding = static_cast<CVarRefItem*>(c);
  }
}

void CValueItem::CopyValue(CValueItem*& source) {
  if (source == nullptr) return;
  rtbase::StrAssign(kTextHigh, undefinedText, kTextHigh, source->undefinedText);
  optional = source->optional;
  undefined = source->undefined;
}

void CValueItem::CreateCellEditor(DWORD&, CCellEditContext*&, view::CView*&) {}

void CValueItem::AcceptCellEditor(CCellEditContext*&, bool) {}

bool CValueItem::ApplyChannelAttributes(CCellEditContext*&, bool enabled) {
  if (!enabled) return false;
  // Without channel attributes an edit never changes a channel block.
  return true;
}

void CValueItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  if (keyword == kwWriteIfAll && ownerGroup) ownerGroup->allMode = 1;
  if (keyword == kwChType || keyword == kwChDirection) {
    bool type = keyword == kwChType;
    if (valueKind == vkIdentifier) {
      CVarRefItem*& source = type ? typeSource : directionSource;
      if (scope) {
        CValueItem* old = source;
        DisposeItem(old);
        source = scope->LookupRef(high, text, false);
      }
    } else if (valueKind == vkString && pendingMapping == nullptr) {
      pendingMapping = utilkit::StorageNew<COptionEntry>(high, text, 0);
    } else {
      if (pendingMapping == nullptr) pendingMapping = utilkit::StorageNew<COptionEntry>(0, "", 0);
      pendingMapping->number = valueKind;
      vlist::CList*& map = type ? typeMap : directionMap;
      if (map == nullptr) map = new vlist::CList;
      map->Append(pendingMapping);
      pendingMapping = nullptr;
    }
  }
  if (keyword == kwChFrom || keyword == kwChTo || keyword == kwChNumber) {
    char from[16], to[16];
    bool ok;
    rtbase::CardToStr(kChannelRangeFrom, sizeof from - 1, from, 10, ok);
    rtbase::CardToStr(kChannelRangeTo, sizeof to - 1, to, 10, ok);
    SetAttribute(kwRangeFrom, vkNumber, sizeof from - 1, from, scope);
    SetAttribute(kwRangeTo, vkNumber, sizeof to - 1, to, scope);
  }
  switch (keyword) {
    case kwId:
      if (valueKind == vkIdentifier && idBinding == nullptr && scope) idBinding = scope->Resolve(high, text, false);
      break;
    case kwComment:
      if (valueKind == vkString) rtbase::StrAssign(kTextHigh, comment, high, text);
      break;
    case kwNedef:
      rtbase::StrAssign(kTextHigh, undefinedText, high, text);
      break;
    case kwChType: channelAttributes |= caChType; break;
    case kwChFrom: channelAttributes |= caChFrom; break;
    case kwChTo: channelAttributes |= caChTo; break;
    case kwChNumber: channelAttributes |= caChNumber; break;
    case kwChDirection: channelAttributes |= caChDirection; break;
    case kwReadAll: channelAttributes |= caReadAll; break;
    case kwChCount: {
      bool ok = false;
      DWORD n = valueKind == vkNumber ? TextToCard(high, text, ok) : 0;
      if (ok) {
        channelCount = n;
        channelCountKeyword = kwChCount;
      }
      channelAttributes |= caChCount;
      break;
    }
    case kwNoCaseSensitive: caseSensitive = 0; break;
    default: break;
  }
}

void CValueItem::SetAttributeObject(DWORD, DWORD, void*) {}

void CValueItem::CaptureVariable(CVariable* variable) {
  if (idBinding) idBinding->CaptureVariable(variable);
}

void CValueItem::UpdateCapturedValue(const TParValue& value, CVariable* variable) {
  if (idBinding) idBinding->UpdateCapturedValue(value, variable);
}

bool CValueItem::MatchStep(const char*, DWORD, DWORD&, bool& complete, bool&) {
  complete = false;
  return false;
}

bool CValueItem::SetValueFromText(const char*, DWORD, DWORD) { return false; }

void CValueItem::VariableChanged(CVariable*, const TParValue&, bool&) {
  // A variable-fed channel type or direction follows the variable only
  // for an item of a registered channel block.
  if (!IsChannelItem()) return;
}

void CValueItem::Done() {
  if (pendingMapping) {
    rtbase::StorageFree(pendingMapping);
    pendingMapping = nullptr;
  }
  DisposeOptionList(typeMap);
  DisposeOptionList(directionMap);
  CValueItem* binding = idBinding;
  DisposeItem(binding);
  idBinding = nullptr;
  if (condition) {
    condition->Done();
    delete condition;
    condition = nullptr;
  }
  CValueItem* source = typeSource;
  DisposeItem(source);
  typeSource = nullptr;
  source = directionSource;
  DisposeItem(source);
  directionSource = nullptr;
}

bool CValueItem::Enabled() { return condition == nullptr || condition->IsTrue(); }

void CValueItem::PublishValue(TParValue value) {
  if (idBinding == nullptr) return;
  if ((condition && !condition->IsTrue()) || undefined) value.type = ptUndefined;
  bool accepted = true;
  idBinding->StoreValue(value, accepted);
}

void CValueItem::PublishNumber(DWORD n) { PublishValue(NumberValue(n)); }

void CValueItem::PublishText(DWORD high, const char* text) { PublishValue(TextValue(high, text)); }

bool CValueItem::LookupMapping(vlist::CList* list, const TParValue& value, DWORD& number) {
  if (list == nullptr || list->first == nullptr) return false;
  auto* first = static_cast<COptionEntry*>(list->first);
  if (list->count == 1 && first->text[0] == 0) {
    number = first->number;
    return true;
  }
  char key[kTextHigh + 1];
  if (!ValueToText(value, kTextHigh, key)) return false;
  for (vlist::CListElem* e = list->first; e; e = e->next) {
    auto* o = static_cast<COptionEntry*>(e);
    if (rtbase::StrEqual(kTextHigh, o->text, kTextHigh, key)) {
      number = o->number;
      return true;
    }
  }
  return false;
}

bool CValueItem::IsChannelItem() { return false; }

void DestroyCellEditor(CCellEditContext* context) {
  if (context == nullptr) return;
  view::CView* editor = context->countBox   ? static_cast<view::CView*>(context->countBox)
                            : context->editBox  ? static_cast<view::CView*>(context->editBox)
                            : context->comboBox ? static_cast<view::CView*>(context->comboBox)
                                                : nullptr;
  if (editor) {
    if (editor->Owner) editor->Owner->InvalidateRect(editor->Rect);
    editor->Done();
    delete editor;
  }
  context->countBox = nullptr;
  context->editBox = nullptr;
  context->comboBox = nullptr;
}

}  // namespace qk_pdt
