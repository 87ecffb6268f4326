// PDT variables, scopes with their link stack, and variable references.
#include "qk_pdt/variables.h"

#include "qk_pdt/defnode.h"
#include "qk_pdt/document.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_pdt {

// --- Variables ---------------------------------------------------------------------------------

qk::INT CVariable::Compare(vtree::CAVLTreeElem* other) {
  // A scope's tree is ordered by name alone, so a temporary variable that holds just a name works
  // as a search key.
  if (other == nullptr) return 0;
  return rtbase::StrCompare(kTextHigh, name, kTextHigh, static_cast<CVariable*>(other)->name);
}

void CVariable::SetName(DWORD high, const char* n, CVarScope* s) {
  rtbase::StrAssign(kTextHigh, name, high, n);
  scope = s;
}

// A new-channel start value is stored as a marker with its count; the channels are claimed when
// GetValue first reads it. A number that does not convert leaves the old value.
void CVariable::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text) {
  if (keyword != kwInitValue) return;
  if (valueKind == kwCreateNewChannel) {
    bool ok;
    DWORD n = TextToCard(high, text, ok);
    // A count that does not convert, or 0, makes a block of one channel.
    channelCount = ok && n != 0 ? n : 1;
    value = TypedValue(ptNewChannel);
    flags |= vfNewChannel;
  } else if (valueKind == vkNumber) {
    bool ok;
    DWORD n = TextToCard(high, text, ok);
    if (ok) value = NumberValue(n);
  } else if (valueKind == vkString) {
    value = TextValue(high, text);
  }
}

void CVariable::GetValue(TParValue& out) {
  // The first read swaps the marker for the allocated number, so later reads return the same block
  // instead of claiming another.
  if (value.type == ptNewChannel && (flags & vfNewChannel) != 0 && scope) {
    value = NumberValue(scope->AllocateChannels(channelCount));
  }
  out = value;
  if (out.type == ptInvalid) out.type = ptUndefined;
}

// The new value is stored before the owner is told. If the owner refuses, the old value is put
// back and announced, the answer to that is ignored, and the returned handle comes from the second
// notice. With no scope or an equal value, accepted keeps what the caller put there.
CDefNode* CVariable::SetValue(const TParValue& v, bool& accepted) {
  if (scope == nullptr || ValuesEqual(value, v)) return nullptr;
  TParValue old = value;
  value = v;
  CDefNode* handle = scope->NotifyChange(this, v, accepted);
  if (accepted) return handle;
  value = old;
  bool again = true;
  handle = scope->NotifyChange(this, old, again);
  accepted = false;
  return handle;
}

// Makes a copy only when copy is null. A clone taken before the first read carries the marker and
// its count, and so claims channels of its own.
void CVariable::Clone(CVariable*& copy) {
  if (copy) return;
  copy = utilkit::StorageNew<CVariable>();
  copy->SetName(kTextHigh, name, scope);
  copy->flags = flags;
  copy->channelCount = channelCount;
  copy->value = value;
}

// Values of types other than text and number are unequal even to themselves, so setting one counts
// as a change.
bool ValuesEqual(const TParValue& a, const TParValue& b) {
  if (a.type != b.type) return false;
  if (a.type == ptText) return rtbase::StrEqual(kTextHigh, a.Text(), kTextHigh, b.Text());
  if (a.type == ptNumber) return a.Number() == b.Number();
  return false;
}

// --- Scopes ------------------------------------------------------------------------------------

CVarScope::~CVarScope() {
  links.DisposeList();
  variables.DisposeTree();
}

// The newest link goes to the front, where FindVariable looks first and UnlinkFirst takes it off
// again. The linked scope is counted, not owned.
void CVarScope::Link(CVarScope* scope) {
  auto* link = utilkit::StorageNew<CScopeLink>();
  link->scope = scope;
  scope->linkCount++;
  links.current = links.first;
  links.Insert(link);
}

void CVarScope::UnlinkFirst() {
  auto* link = static_cast<CScopeLink*>(links.first);
  if (link == nullptr) return;
  if (link->scope->linkCount > 0) link->scope->linkCount--;
  // Remove works on the current element, and the link must leave the list before its storage is
  // freed.
  links.current = links.first;
  links.Remove();
  rtbase::StorageFree(link);
}

CVariable* CVarScope::FindOwn(DWORD high, const char* name) {
  CVariable key;
  key.SetName(high, name, nullptr);
  vtree::CAVLTreeElem* found = nullptr;
  variables.Find(&key, found);
  return static_cast<CVariable*>(found);
}

// Linked scopes hide variables of the same name held here, the newest link first. Links of the
// linked scopes are not followed.
CVariable* CVarScope::FindVariable(DWORD high, const char* name) {
  for (vlist::CListElem* e = links.first; e; e = e->next)
    if (CVariable* v = static_cast<CScopeLink*>(e)->scope->FindOwn(high, name)) return v;
  return FindOwn(high, name);
}

void CVarScope::GetVariableValue(DWORD high, const char* name, TParValue& value) {
  if (CVariable* v = FindVariable(high, name)) v->GetValue(value);
}

// An unknown name returns null with accepted true.
CDefNode* CVarScope::SetVariableValue(DWORD high, const char* name, const TParValue& value, bool& accepted) {
  accepted = true;
  CVariable* v = FindVariable(high, name);
  if (v == nullptr) return nullptr;
  return v->SetValue(value, accepted);
}

CVarRefItem* CVarScope::NewRef(DWORD high, const char* name) {
  auto* ref = new CVarRefItem;
  ref->SetVariable(high, name, this);
  return ref;
}

CVarRefItem* CVarScope::LookupRefIn(CVarScope* in, DWORD high, const char* name, bool mark) {
  CVariable* v = in->FindOwn(high, name);
  if (v == nullptr) return nullptr;
  if (mark) v->used = 1;
  // The reference resolves through this scope, so that it reaches the
  // variable of whichever instance's scope is linked when it is used.
  return NewRef(high, name);
}

// Searches in the same order as FindVariable, so the variable marked as used is the one the
// reference reaches while the links stay the same.
CVarRefItem* CVarScope::LookupRef(DWORD high, const char* name, bool mark) {
  for (vlist::CListElem* e = links.first; e; e = e->next)
    if (CVarRefItem* r = LookupRefIn(static_cast<CScopeLink*>(e)->scope, high, name, mark)) return r;
  return LookupRefIn(this, high, name, mark);
}

// The variable lives in target's tree but its scope is this one, so its channels and change
// notices go through this scope's owner. An existing variable of that name is kept with its value,
// and the new one is dropped.
CVarRefItem* CVarScope::Declare(CVarScope* target, DWORD high, const char* name) {
  auto* v = utilkit::StorageNew<CVariable>();
  v->SetName(high, name, this);
  vtree::CAVLTreeElem* found = nullptr;
  target->variables.Find(v, found);
  if (found == nullptr) {
    target->variables.Insert(v);
  } else {
    v->Done();
    rtbase::StorageFree(v);
  }
  return NewRef(high, name);
}

// With declare set, the variable goes to the newest linked scope, or here when nothing is linked.
// Without it, an existing variable is used wherever it is found, and a missing one is declared
// here.
CVarRefItem* CVarScope::Resolve(DWORD high, const char* name, bool declare) {
  if (!declare) {
    if (FindVariable(high, name)) return NewRef(high, name);
    return Declare(this, high, name);
  }
  auto* first = static_cast<CScopeLink*>(links.first);
  return Declare(first ? first->scope : this, high, name);
}

DWORD CVarScope::AllocateChannels(DWORD count) {
  if (owner == nullptr) return kNoNumber;
  return owner->AllocateChannel(0, count);
}

CDefNode* CVarScope::NotifyChange(CVariable* variable, const TParValue& value, bool& accepted) {
  accepted = true;
  if (owner == nullptr) return nullptr;
  return owner->VariableChanged(variable, value, accepted);
}

void CVarScope::Clone(CVarScope*& copy) {
  copy = new CVarScope;
  copy->owner = owner;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool ok = variables.GetFirst(e); ok && e; ok = variables.GetNext(e, e)) {
    CVariable* v = nullptr;
    static_cast<CVariable*>(e)->Clone(v);
    copy->variables.Insert(v);
  }
}

void CVarScope::Clear() { variables.DisposeTree(); }

// --- References --------------------------------------------------------------------------------

void CVarRefItem::SetVariable(DWORD high, const char* name, CVarScope* s) {
  rtbase::StrAssign(kTextHigh, variableName, high, name);
  scope = s;
}

CVariable* CVarRefItem::FindVariable() {
  if (scope == nullptr) return nullptr;
  return scope->FindVariable(kTextHigh, variableName);
}

void CVarRefItem::GetValue(TParValue& value) {
  if (CVariable* v = FindVariable()) v->GetValue(value);
}

// A captured value hides later changes of the variable. True is returned even when the name is
// unknown, with value left as passed in.
bool CVarRefItem::SourceValue(TParValue& value) {
  if (captured) {
    value = capturedValue;
    return true;
  }
  if (scope == nullptr) return false;
  scope->GetVariableValue(kTextHigh, variableName, value);
  return true;
}

void CVarRefItem::GetFixedText(DWORD high, char* text, bool& flag) {
  flag = false;
  TParValue v;
  if (!SourceValue(v)) return;
  char piece[kTextHigh + 1];
  if (ValueToText(v, kTextHigh, piece)) rtbase::StrAppend(high, text, kTextHigh, piece);
}

bool CVarRefItem::AppendValueText(DWORD high, char* text) {
  bool flag;
  GetFixedText(high, text, flag);
  return true;
}

// Compares the value's text with the input at position. For a value text of 12 and the input a12b
// at position 1, two characters match and next grows by 2; next is advanced, not set. An empty
// value text matches without advancing.
bool CVarRefItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  complete = true;
  repeatable = true;
  if (scope == nullptr) return false;
  TParValue v;
  char want[kTextHigh + 1];
  if (!SourceValue(v) || !ValueToText(v, kTextHigh, want)) return false;
  DWORD len = rtbase::StrLength(kTextHigh, want);
  bool matched = true;
  for (DWORD i = 0; i < len && matched; ++i) matched = text[position + i] == want[i];
  complete = matched;
  if (matched) next += len;
  return matched;
}

void CVarRefItem::CaptureVariable(CVariable* variable) {
  if (variable == nullptr || scope == nullptr) return;
  if (!rtbase::StrEqual(kTextHigh, variable->name, kTextHigh, variableName)) return;
  captured = 1;
  // Read from the scope and not through SourceValue, which would hand back the captured value
  // itself now that captured is set.
  scope->GetVariableValue(kTextHigh, variableName, capturedValue);
}

void CVarRefItem::UpdateCapturedValue(const TParValue& value, CVariable* variable) {
  if (captured && variable && rtbase::StrEqual(kTextHigh, variable->name, kTextHigh, variableName))
    capturedValue = value;
}

void CVarRefItem::SetCapturedValue(const TParValue& value) {
  if (captured) capturedValue = value;
}

void CVarRefItem::Clone(CValueItem*& copy) {
  auto* ref = new CVarRefItem;
  ref->scope = scope;
  ref->changeHandle = changeHandle;
  rtbase::StrAssign(kTextHigh, ref->variableName, kTextHigh, variableName);
  copy = ref;
  CValueItem::Clone(copy);
}

// The first store goes through the scope and keeps the returned handle. Later ones pass the value
// to that handle instead of setting the variable.
void CVarRefItem::StoreValue(const TParValue& value, bool& accepted) {
  if (changeHandle == nullptr) {
    if (scope == nullptr) return;
    changeHandle = scope->SetVariableValue(kTextHigh, variableName, value, accepted);
    return;
  }
  if (scope == nullptr) return;
  changeHandle->UpdateCapturedValue(value, FindVariable());
  accepted = true;
}

// Done runs before delete, and the cleared pointer makes a second call do nothing.
void DisposeItem(CValueItem*& item) {
  if (item == nullptr) return;
  item->Done();
  delete item;
  item = nullptr;
}

}  // namespace qk_pdt
