// The value item base: its attributes, channel attribute answers, mapping
// lookup, publishing to the "id" variable and cloning.
#include "qk_pdt/valueitem.h"

#include "qk/cp1250.h"
#include "qk_pdt/expression.h"
#include "qk_pdt/document.h"
#include "qk_pdt/groups.h"
#include "qk_pdt/keys.h"
#include "qk_pdt/variables.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"

#include <string>

namespace qk_pdt {

// The text stands until a kwNedef attribute replaces it.
CValueItem::CValueItem() {
  const char* undefinedShown = qk::Cp1250<"<nedefinován>">::data();
  rtbase::StrAssign(kTextHigh, undefinedText, kTextHigh, undefinedShown);
}

void CValueItem::ApplyDefault() { defaultApplied = 1; }

// Answers one channel question from this item's value. When the result is false, number is left as
// the caller set it, which GetSiblingAttribute relies on for its kNoNumber default.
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
      // A count fixed in the definition wins over the value. With a fixed count of 8 and a value
      // of 100, kwChCount answers 8 while kwChNumber, if the item carries it, answers 100.
      number = channelCountKeyword == keyword ? channelCount : v.Number();
      return true;
    }
  }
  if (keyword == kwChType && (channelAttributes & caChType) != 0) {
    // With a source variable the mapping is looked up by that variable's value, otherwise by the
    // item's own.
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

// The result tells whether the value was accepted, while changed tells whether this item tried to
// store it. A fixed count is not written, so both are false for it.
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
    // Type and direction are stored as the text given, not as the mapped number.
    return SetValue(TextValue(high, text));
  }
  return false;
}

// Leaves the caller's value untouched, so a fresh TParValue keeps its initial type.
void CValueItem::GetValue(TParValue&) {}

DWORD CValueItem::GetValueCount() { return 0; }

bool CValueItem::AppendValueText(DWORD, char*) { return false; }

void CValueItem::GetCellText(DWORD&, DWORD high, char* text, DWORD column, bool&) {
  if (column == 4) rtbase::StrAssign(high, text, kTextHigh, comment);
}

void CValueItem::GetFixedText(DWORD, char*, bool&) {}

// A derived kind can pass in an object it has already made; the base creates one only for null.
// Mappings, condition and variable references are duplicated because Done disposes of them per
// item. The owner group and a half-read mapping are not carried over, so whoever takes the copy
// must attach it to a group.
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
  // A binding the copy already holds is kept, since overwriting it would lose the object.
  if (idBinding && copy->idBinding == nullptr) {
    CValueItem* c = nullptr;
    idBinding->Clone(c);
    copy->idBinding = static_cast<CVarRefItem*>(c);
  }
}

// Takes over only the undefined text and the two flags; mappings, condition and references stay
// those of this item.
void CValueItem::CopyValue(CValueItem*& source) {
  if (source == nullptr) return;
  rtbase::StrAssign(kTextHigh, undefinedText, kTextHigh, source->undefinedText);
  optional = source->optional;
  undefined = source->undefined;
}

void CValueItem::CreateCellEditor(DWORD&, CCellEditContext*&, view::CView*&) {}

void CValueItem::AcceptCellEditor(CCellEditContext*&, bool) {}

namespace {
}  // namespace

// Carries an edit over to the channel block the item belongs to. False means the item is disabled,
// a needed channel or mapping is absent, or the block refused the change. The attribute bits are
// tested in the order number, count, first, last, and the first match decides. An item without a
// group has no block to consult and is accepted.
bool CValueItem::ApplyChannelAttributes(CCellEditContext*& context, bool enabled) {
  if (!enabled) return false;
  if (ownerGroup == nullptr) return true;
  TParValue old;
  GetValue(old);
  // A number equal to kNoNumber counts as undefined, just like a value of another type.
  bool oldUndefined = old.type != ptNumber || old.Number() == kNoNumber;
  TParValue now;
  bool combo = context && context->editorKind == ekComboBox && context->comboBox;
  if (context && context->editorKind == ekCountBox && context->countBox) {
    now = NumberValue(static_cast<DWORD>(context->countBox->GetValue()));
  } else if (combo && context->comboBox->GetSel() < 0) {
    bool ok = false;
    std::string typed = context->comboBox->GetText();
    DWORD n = TextToCard(typed.empty() ? 0 : static_cast<DWORD>(typed.size() - 1), typed.c_str(), ok);
    now = NumberValue(ok ? n : kNoNumber);
  }
  bool typeAndDirection = false;
  if ((channelAttributes & caChNumber) != 0) {
    if (!oldUndefined) return ownerGroup->ChangeChannelBlock(kNoNumber, kwChNumber, old, now);
    // The first value of the number defines the block. Its type and
    // direction stay undefined until they are given.
    DWORD count = kNoNumber;
    GetSiblingAttribute(kwChCount, count);
    // Without a count there is no block to reserve (registering refuses
    // such a definition too); a wrapped last channel would be nonsense.
    if (ConfigDocument && count != kNoNumber && count != 0)
      ConfigDocument->ReserveBlock(now.Number(), now.Number() + count - 1, kNoNumber, kNoNumber);
    typeAndDirection = true;
  } else if ((channelAttributes & caChCount) != 0) {
    DWORD first = kNoNumber;
    GetSiblingAttribute(kwChNumber, first);
    if (oldUndefined) {
      GetSiblingAttribute(kwChFrom, first);
      if (ConfigDocument && first != kNoNumber && now.Number() != 0 && now.Number() != kNoNumber)
        ConfigDocument->ReserveBlock(first, first + now.Number() - 1, kNoNumber, kNoNumber);
      typeAndDirection = true;
    } else {
      // A new count is passed on as a new last channel. With first channel 10, going from count 4
      // to 6 moves the last from 13 to 15.
      return ownerGroup->ChangeChannelBlock(first, kwChTo, NumberValue(first + old.Number() - 1),
                                            NumberValue(first + now.Number() - 1));
    }
  } else if ((channelAttributes & caChFrom) != 0) {
    if (oldUndefined) {
      typeAndDirection = true;
    } else {
      // Read before the block changes, to be compared with the new first channel afterwards. If a
      // block 10 to 12 gets first channel 15, its last becomes 15 too.
      DWORD last = kNoNumber;
      GetSiblingAttribute(kwChTo, last);
      bool ok = ownerGroup->ChangeChannelBlock(kNoNumber, kwChFrom, old, now);
      // The block never ends before it starts: the last channel follows.
      bool changed = false;
      if (ok && now.Number() > last) SetSiblingAttribute(kwChTo, now.Number(), 0, "", changed);
      return ok;
    }
  } else if ((channelAttributes & caChTo) != 0) {
    DWORD first = kNoNumber;
    GetSiblingAttribute(kwChFrom, first);
    // An end can't be placed without a start, so the edit is refused.
    if (first == kNoNumber) return false;
    bool ok = ownerGroup->ChangeChannelBlock(first, kwChTo, old, now);
    bool changed = false;
    // The mirror case: if a block 10 to 12 gets last channel 8, its first channel becomes 8 as
    // well.
    if (ok && now.Number() < first) SetSiblingAttribute(kwChFrom, now.Number(), 0, "", changed);
    return ok;
  } else {
    typeAndDirection = true;
  }
  // Type and direction are taken from a combo box only; for other editors the work ends here.
  if (!typeAndDirection || !combo) return enabled;
  bool direction = (channelAttributes & caChDirection) != 0;
  bool type = (channelAttributes & caChType) != 0;
  if (!direction && !type) return enabled;
  // Only a listed choice counts; with no selection the key for the mapping is empty.
  std::string chosen = context->comboBox->GetSel() >= 0 ? context->comboBox->GetText() : std::string();
  TParValue chosenValue = TextValue(chosen.empty() ? 0 : static_cast<DWORD>(chosen.size() - 1), chosen.c_str());
  DWORD first = kNoNumber;
  // The block is identified by its first channel, which a definition gives either as kwChFrom or
  // as kwChNumber.
  GetSiblingAttribute(kwChFrom, first);
  if (first == kNoNumber) GetSiblingAttribute(kwChNumber, first);
  // Direction goes first, and a refusal returns before the type is touched.
  if (direction) {
    DWORD mapped = 0;
    if (!LookupMapping(directionMap, chosenValue, mapped) || first == kNoNumber) return false;
    if (!ownerGroup->ChangeChannelBlock(first, kwChDirection, old, NumberValue(mapped))) return false;
  }
  if (type) {
    DWORD mapped = 0;
    if (!LookupMapping(typeMap, chosenValue, mapped) || first == kNoNumber) return false;
    return ownerGroup->ChangeChannelBlock(first, kwChType, old, NumberValue(mapped));
  }
  return true;
}

// Takes one attribute value per call. Type and direction mappings arrive in pieces: a string opens
// an entry, and the following value closes it and appends it to the list. Between the two calls
// the entry waits in pendingMapping, and Done frees it if the second one doesn't come.
void CValueItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  if (keyword == kwWriteIfAll && ownerGroup) ownerGroup->allMode = 1;
  if (keyword == kwChType || keyword == kwChDirection) {
    bool type = keyword == kwChType;
    if (valueKind == vkIdentifier) {
      CVarRefItem*& source = type ? typeSource : directionSource;
      if (scope) {
        // The earlier reference is disposed of before it is replaced, as the item owns it.
        CValueItem* old = source;
        DisposeItem(old);
        source = scope->LookupRef(high, text, false);
      }
    } else if (valueKind == vkString && pendingMapping == nullptr) {
      pendingMapping = utilkit::StorageNew<COptionEntry>(high, text, 0);
    } else {
      // A value with no string before it gets an empty text. If it stays the only entry,
      // LookupMapping applies it to whatever value is given.
      if (pendingMapping == nullptr) pendingMapping = utilkit::StorageNew<COptionEntry>(0, "", 0);
      // The stored number is the value kind itself, not something parsed from the text.
      pendingMapping->number = valueKind;
      vlist::CList*& map = type ? typeMap : directionMap;
      if (map == nullptr) map = new vlist::CList;
      map->Append(pendingMapping);
      pendingMapping = nullptr;
    }
  }
  // A channel item also gets the permitted channel range, handed on as two ordinary range
  // attributes in text form. The nested calls end there because the range keywords don't meet this
  // condition.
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
      // The first identifier wins; a later kwId leaves the existing binding in place.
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
      // Only a plain decimal number fixes the count. With other kinds just the attribute bit is
      // set, and the item's own value serves as the count.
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

// The objects handed over are expressions; an item kind that keeps none
// ends it, so nothing the reader hands over is lost.
void CValueItem::SetAttributeObject(DWORD, DWORD, void* object) {
  auto* e = static_cast<CExpression*>(object);
  DisposeExpression(e);
}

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

void CValueItem::VariableChanged(CVariable* variable, const TParValue& value, bool&) {
  // A variable-fed channel type or direction follows the variable only
  // for an item of a registered channel block.
  if (!IsChannelItem() || ownerGroup == nullptr) return;
  DWORD first = kNoNumber;
  GetSiblingAttribute(kwChFrom, first);
  if (first == kNoNumber) GetSiblingAttribute(kwChNumber, first);
  if (first == kNoNumber) return;
  // A value without a mapping leaves the block unchanged. The old value is passed as 0 because the
  // item keeps no earlier mapped number.
  DWORD mapped = 0;
  if (typeSource && typeSource->FindVariable() == variable && LookupMapping(typeMap, value, mapped))
    ownerGroup->ChangeChannelBlock(first, kwChType, NumberValue(0), NumberValue(mapped));
  if (directionSource && directionSource->FindVariable() == variable && LookupMapping(directionMap, value, mapped))
    ownerGroup->ChangeChannelBlock(first, kwChDirection, NumberValue(0), NumberValue(mapped));
}

// Releases what the item owns and resets the pointers. DisposeItem and DisposeOptionList are
// called even when there is nothing to dispose of, so they must accept null.
void CValueItem::Done() {
  // An entry still pending is in neither list, so disposing of the lists would miss it.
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

// The value is taken as a copy, so turning it into ptUndefined doesn't reach the caller. A false
// condition or the undefined flag is thus published as an undefined value, not skipped, and the
// variable doesn't keep a stale one. Whether the variable accepted it is not reported.
void CValueItem::PublishValue(TParValue value) {
  if (idBinding == nullptr) return;
  if ((condition && !condition->IsTrue()) || undefined) value.type = ptUndefined;
  bool accepted = true;
  idBinding->StoreValue(value, accepted);
}

void CValueItem::PublishNumber(DWORD n) { PublishValue(NumberValue(n)); }

void CValueItem::PublishText(DWORD high, const char* text) { PublishValue(TextValue(high, text)); }

// Turns a value into its channel number by comparing texts: the number 5 matches an entry whose
// text is "5". The first match wins among duplicates, and number is unchanged when nothing
// matches.
bool CValueItem::LookupMapping(vlist::CList* list, const TParValue& value, DWORD& number) {
  if (list == nullptr || list->first == nullptr) return false;
  auto* first = static_cast<COptionEntry*>(list->first);
  // A single entry with an empty text fits whatever value is given. It is tested before the
  // conversion, so it also serves undefined and boolean values, which have no text form.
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

// The key's own channel flag decides before the section's. A key that has the flag but isn't
// registered gives false, even if its section is registered.
bool CValueItem::IsChannelItem() {
  if (ownerGroup == nullptr || ownerGroup->ownerPar == nullptr) return false;
  CKeyDef* key = ownerGroup->ownerPar->ownerKey;
  if (key == nullptr) return false;
  if ((key->flags & nfChannels) != 0) return key->channelsRegistered != 0;
  if (key->section && (key->section->flags & nfChannels) != 0) return key->section->channelsRegistered != 0;
  return false;
}

// Finds the node that holds the channel definition: the owner itself, or the section of an owner
// that is a key. Unlike IsChannelItem, it doesn't ask whether the channels are registered.
CDefNode* CValueItem::ChannelNode() {
  if (ownerGroup == nullptr) return nullptr;
  CDefNode* node = ownerGroup->OwnerNode();
  if (node == nullptr) return nullptr;
  if ((node->flags & nfChannels) != 0) return node;
  // The flag must be tested before the cast, since only a key node may be treated as CKeyDef.
  if ((node->flags & nfKey) != 0) {
    CSectionDef* section = static_cast<CKeyDef*>(node)->section;
    if (section && (section->flags & nfChannels) != 0) return section;
  }
  return nullptr;
}

// Presets kNoNumber, so callers can test for it whether the node is absent or has no answer.
void CValueItem::GetSiblingAttribute(DWORD keyword, DWORD& number) {
  number = kNoNumber;
  if (CDefNode* node = ChannelNode()) node->GetChannelAttribute(keyword, number);
}

// Without a channel node changed is left alone, so callers must initialise it.
void CValueItem::SetSiblingAttribute(DWORD keyword, DWORD number, DWORD high, const char* text, bool& changed) {
  if (CDefNode* node = ChannelNode()) node->SetChannelAttribute(keyword, number, high, text, changed);
}

// Tests whether want begins at position; text after it doesn't matter. In "ab,cd" position 3
// matches "CD" if case is ignored. A position beyond the terminator gives false.
bool TextStandsAt(const char* text, DWORD position, const char* want, bool caseSensitive) {
  if (text == nullptr) return false;
  DWORD len = rtbase::StrLength(kTextHigh, want);
  // Never read past the end of the text.
  for (DWORD i = 0; i < position; i++)
    if (text[i] == 0) return false;
  char piece[kTextHigh + 1];
  char wanted[kTextHigh + 1];
  rtbase::StrExtract(kTextHigh, piece, kTextHigh, text + position, 0, len);
  rtbase::StrAssign(kTextHigh, wanted, kTextHigh, want);
  // Case is folded in the two local copies, so the caller's texts stay as they are.
  if (!caseSensitive) {
    rtbase::StrUpper(kTextHigh, piece);
    rtbase::StrUpper(kTextHigh, wanted);
  }
  return rtbase::StrEqual(kTextHigh, piece, kTextHigh, wanted);
}

// Expects at most one of the three editors to be set, since only the first one found is destroyed.
// The context itself stays with the caller, and a second call finds nothing to do.
void DestroyCellEditor(CCellEditContext* context) {
  if (context == nullptr) return;
  view::CView* editor = context->countBox   ? static_cast<view::CView*>(context->countBox)
                            : context->editBox  ? static_cast<view::CView*>(context->editBox)
                            : context->comboBox ? static_cast<view::CView*>(context->comboBox)
                                                : nullptr;
  if (editor) {
    // The owner is told to repaint the area while the editor still has its owner and rectangle.
    if (editor->Owner) editor->Owner->InvalidateRect(editor->Rect);
    editor->Done();
    delete editor;
  }
  context->countBox = nullptr;
  context->editBox = nullptr;
  context->comboBox = nullptr;
}

}  // namespace qk_pdt
