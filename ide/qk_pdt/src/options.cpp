// The options value item: reading, showing, editing and writing one of a
// fixed list of options.
#include "qk_pdt/options.h"

#include "qk_pdt/groups.h"
#include "qk_pdt/variables.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"

namespace qk_pdt {

namespace {
// Sheet columns of a value row.
constexpr DWORD kOptionColumnValue = 1;
constexpr DWORD kOptionColumnLabel = 2;
constexpr DWORD kOptionColumnBubble = 3;
}  // namespace

// CopyValue tests this kind before it casts a source item down to COptionsItem, so the two must
// stay in step.
COptionsItem::COptionsItem() { kind = ikOptions; }

// The index counts from 0 and an index past the end gives null: with three options, 2 is the last
// entry and 3 gives null. AcceptCellEditor relies on the null.
CTextPairEntry* COptionsItem::EntryAt(DWORD index) {
  vlist::CListElem* e = options.first;
  for (DWORD i = 0; e && i < index; i++) e = e->next;
  return static_cast<CTextPairEntry*>(e);
}

// Sends a value to the bound variable without changing the item itself. With no binding, accepted
// stays true, so an unbound item counts as stored. A null option goes out as an empty text, while
// the undefined state goes out as a value of type ptUndefined.
void COptionsItem::StoreOption(bool isUndefined, const CTextPairEntry* option, bool& accepted) {
  accepted = true;
  if (idBinding == nullptr) return;
  TParValue v = isUndefined ? TypedValue(ptUndefined) : TextValue(kTextHigh, option ? option->first : "");
  idBinding->StoreValue(v, accepted);
}

void COptionsItem::ApplyDefault() {
  CValueItem::ApplyDefault();
  // Unlike the other kinds, a disabled options item still feeds its
  // variable.
  bool accepted = true;
  StoreOption(undefined != 0, currentOption, accepted);
}

// The value is a text even when the item is undefined: the caller then gets "", where StoreOption
// would hand the variable a ptUndefined value.
void COptionsItem::GetValue(TParValue& value) {
  value = TextValue(kTextHigh, undefined || currentOption == nullptr ? "" : currentOption->first);
}

// Writes the option's first text, the one FindEntry looks for in a file; the sheet shows the
// second. A false result leaves the text as it was.
bool COptionsItem::AppendValueText(DWORD high, char* text) {
  if (currentOption == nullptr || undefined || !Enabled()) return false;
  rtbase::StrAppend(high, text, kTextHigh, currentOption->first);
  return true;
}

// The index counts rows down from 1 across the items. An item that is not meant takes its one row
// off and returns; the one that sees 1 answers and sets 0 to end the search. With index 3, two
// items in front bring it to 1 and the third answers.
void COptionsItem::GetCellText(DWORD& index, DWORD high, char* text, DWORD column, bool& disabled) {
  if (index != 1) {
    index--;
    return;
  }
  CValueItem::GetCellText(index, high, text, column, disabled);
  disabled = !Enabled();
  if (column == kOptionColumnValue) {
    // The undefined state is tested first because currentOption keeps its entry while the item is
    // undefined.
    if (undefined)
      rtbase::StrAssign(high, text, kTextHigh, undefinedText);
    else if (currentOption)
      rtbase::StrAssign(high, text, kTextHigh, currentOption->second);
  } else if (column == kOptionColumnLabel) {
    rtbase::StrAssign(high, text, kTextHigh, label);
  } else if (column == kOptionColumnBubble) {
    rtbase::StrAssign(high, text, kTextHigh, bubble);
  }
  index = 0;
}

// With copy null, a new item is made with its own entries; with an object given, just the base
// part at the end runs on it. In the first case copy must be set before that base call, which
// works on the new object.
void COptionsItem::Clone(CValueItem*& copy) {
  if (copy == nullptr) {
    auto* o = new COptionsItem;
    o->optional = optional;
    o->undefined = undefined;
    o->currentIndex = currentIndex;
    rtbase::StrAssign(kTextHigh, o->label, kTextHigh, label);
    rtbase::StrAssign(kTextHigh, o->bubble, kTextHigh, bubble);
    for (vlist::CListElem* e = options.first; e; e = e->next) {
      auto* from = static_cast<CTextPairEntry*>(e);
      auto* to = utilkit::StorageNew<CTextPairEntry>();
      rtbase::StrAssign(kTextHigh, to->first, kTextHigh, from->first);
      rtbase::StrAssign(kTextHigh, to->second, kTextHigh, from->second);
      o->options.Append(to);
      // The copy must point at its own entry: Done disposes of an item's list, and a pointer into
      // the source's list would then dangle. Comparing addresses, not texts, also keeps duplicate
      // options apart.
      if (from == currentOption) o->currentOption = to;
    }
    if (idBinding) {
      CValueItem* c = nullptr;
      idBinding->Clone(c);
      o->idBinding = static_cast<CVarRefItem*>(c);
    }
    copy = o;
  }
  CValueItem::Clone(copy);
}

void COptionsItem::CopyValue(CValueItem*& source) {
  // The kind test is what makes the cast below valid; a null or foreign source changes nothing.
  if (source == nullptr || source->kind != ikOptions) return;
  auto* from = static_cast<COptionsItem*>(source);
  CValueItem::CopyValue(source);
  currentIndex = from->currentIndex;
  undefined = from->undefined;
  vlist::CListElem* mine = options.first;
  // Both lists are walked in step, because the source's pointer belongs to its own list. If the
  // source stands on its third entry, this item takes its own third entry, whatever the texts are.
  for (vlist::CListElem* theirs = from->options.first; mine && theirs; mine = mine->next, theirs = theirs->next) {
    if (theirs == from->currentOption) {
      currentOption = static_cast<CTextPairEntry*>(mine);
      break;
    }
  }
  // The option taken over reaches the variable, as a number's or a
  // string's value does (a match's own copies feed none).
  if (currentOption) {
    bool accepted = true;
    StoreOption(undefined != 0, currentOption, accepted);
  }
}

void COptionsItem::CreateCellEditor(DWORD& index, CCellEditContext*& context, view::CView*& editor) {
  if (index != 1) {
    index--;
    return;
  }
  index = 0;
  context = new CCellEditContext;
  context->item = this;
  context->editorKind = ekComboBox;
  auto* combo = new vcont::CComboBox;
  combo->Init(vcore::TRect{}, 0, 0);
  context->comboBox = combo;
  // An optional item puts the undefined choice in front, which moves the options down by one. With
  // currentIndex 2 the combo box selection is 3, or 2 when the item is not optional.
  // AcceptCellEditor takes the same shift off again.
  if (optional) combo->AddString(undefinedText);
  for (vlist::CListElem* e = options.first; e; e = e->next)
    combo->AddString(static_cast<CTextPairEntry*>(e)->second);
  combo->ListUpdated();
  // The combo box counts its entries from 0.
  DWORD selected = undefined ? 0 : optional ? currentIndex + 1 : currentIndex;
  combo->SetSel(static_cast<std::int32_t>(selected));
  editor = combo;
}

// A context that is null or of another editor kind is left alone. For a combo box the context is
// destroyed at the end, whether or not the choice was taken over.
void COptionsItem::AcceptCellEditor(CCellEditContext*& context, bool enabled) {
  bool accept = CValueItem::ApplyChannelAttributes(context, enabled);
  if (context == nullptr || context->editorKind != ekComboBox || context->comboBox == nullptr) return;
  // A negative selection means that no entry is chosen, so the value stays.
  if (accept && context->comboBox->GetSel() >= 0) {
    auto n = static_cast<DWORD>(context->comboBox->GetSel());
    bool newUndefined = optional && n == 0;
    // For the undefined choice n is 0 and this wraps to the largest DWORD. EntryAt then normally
    // runs off the list and gives null, and neither that option nor m is used further once
    // newUndefined is set.
    DWORD m = optional ? n - 1 : n;
    const CTextPairEntry* option = m == currentIndex ? currentOption : EntryAt(m);
    bool stored = true;
    // The variable is asked first: if it refuses the value, the item keeps its old option and
    // undefined state.
    StoreOption(newUndefined, option, stored);
    if (stored) {
      undefined = newUndefined ? 1 : 0;
      if (!newUndefined && m != currentIndex) {
        currentIndex = m;
        if (CTextPairEntry* e = EntryAt(m)) currentOption = e;
      }
    }
  }
  DestroyCellEditor(context);
}

void COptionsItem::SetAttribute(DWORD keyword, DWORD valueKind, DWORD high, const char* text, CVarScope* scope) {
  CValueItem::SetAttribute(keyword, valueKind, high, text, scope);
  switch (keyword) {
    case kwLabel:
      if (valueKind == vkString) rtbase::StrAssign(kTextHigh, label, high, text);
      break;
    case kwBubble:
      if (valueKind == vkString) rtbase::StrAssign(kTextHigh, bubble, high, text);
      break;
    // An optional item starts undefined. Options read later fill currentOption but do not clear
    // this flag.
    case kwOptional:
      optional = 1;
      undefined = 1;
      break;
    case kwOption:
      // A label comes before the text of its option and is held in pendingLabel until that text
      // arrives. Label "Axis" and then text "A" give an entry with first "A" and second "Axis";
      // without a label both are "A".
      if (valueKind == kwLabel) {
        rtbase::StrAssign(kTextHigh, pendingLabel, high, text);
      } else if (valueKind == vkString) {
        auto* entry = utilkit::StorageNew<CTextPairEntry>();
        rtbase::StrAssign(kTextHigh, entry->first, high, text);
        if (pendingLabel[0] != 0)
          rtbase::StrAssign(kTextHigh, entry->second, kTextHigh, pendingLabel);
        else
          rtbase::StrAssign(kTextHigh, entry->second, high, text);
        // Cleared so that the next option does not take over this label.
        pendingLabel[0] = 0;
        options.Append(entry);
        // The first option read becomes the current one.
        if (currentOption == nullptr) {
          currentOption = entry;
          currentIndex = 0;
        }
      }
      break;
    default: break;
  }
}

// Finds the longest option that stands at the position. With options "A" and "AB" and the text
// "ABC" at position 0, the result is "AB" and next is 2. When nothing fits, next and index are
// left unset.
bool COptionsItem::FindEntry(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable,
                             CTextPairEntry*& option, DWORD& index) {
  complete = true;
  repeatable = false;
  option = nullptr;
  DWORD counter = 0, best = 0;
  for (vlist::CListElem* e = options.first; e; e = e->next, counter++) {
    auto* entry = static_cast<CTextPairEntry*>(e);
    DWORD length = rtbase::StrLength(kTextHigh, entry->first);
    if (!TextStandsAt(text, position, entry->first, caseSensitive != 0)) continue;
    // Of two fitting options of equal length, the later one wins.
    if (option == nullptr || length >= best) {
      option = entry;
      index = counter;
      best = length;
    }
  }
  if (option == nullptr) return false;
  next = position + best;
  return true;
}

bool COptionsItem::MatchStep(const char* text, DWORD position, DWORD& next, bool& complete, bool& repeatable) {
  CTextPairEntry* option = nullptr;
  DWORD index = 0;
  return FindEntry(text, position, next, complete, repeatable, option, index);
}

// Takes the longest option standing at from, clears the undefined state and feeds the variable. If
// none fits, the value stays as it was.
bool COptionsItem::SetValueFromText(const char* text, DWORD from, DWORD to) {
  if (from > to) return false;
  DWORD next = 0;
  bool complete = false, repeatable = false;
  CTextPairEntry* option = nullptr;
  DWORD index = 0;
  if (FindEntry(text, from, next, complete, repeatable, option, index)) {
    currentOption = option;
    currentIndex = index;
    undefined = 0;
    bool accepted = true;
    StoreOption(false, option, accepted);
  }
  return false;
}

void COptionsItem::Done() {
  CValueItem::Done();
  options.DisposeList();
  // The entry it pointed to went with the list.
  currentOption = nullptr;
}

}  // namespace qk_pdt
