// The data groups: entries, entry lists, groups and the group list with
// its mask matching.
#include "vchart/groups.h"

namespace vchart {

namespace {

// The section and element parts of an entry's name.
struct TNameParts {
  char Section[129] = {};
  char Element[129] = {};
  // Takes a reference to the full 129-character field, so shorter buffers do not compile. The
  // split works on a zeroed copy one character longer and gets the highest index of each part,
  // 128, not its size.
  explicit TNameParts(const char (&name)[129]) {
    char copy[130] = {};
    vchtool::SetText(copy, name);
    vchtool::SplitQualifiedName(copy, sizeof Section - 1, Section, sizeof Element - 1, Element);
  }
};

}  // namespace

// The values come from source, not from the entry the method is called on; only name and array
// index are replaced. The caller owns the result.
CGroupItem* CGroupItem::CloneAs(const char* name, INT arrayIndex, const CGroupItem& source) const {
  auto* item = new CGroupItem;
  source.CopyTo(*item);
  vchtool::SetText(item->Name, name);
  item->ArrayIndex = arrayIndex;
  return item;
}

// Copies the values but not the list links, so the target stays where it is in its own list.
void CGroupItem::CopyTo(CGroupItem& o) const {
  vchtool::SetText(o.Name, Name);
  vchtool::SetText(o.AxisName, AxisName);
  o.Visible = Visible;
  o.Color = Color;
  o.LineWidth = LineWidth;
  o.ArrayIndex = ArrayIndex;
  vchtool::SetText(o.Description, Description);
  vchtool::SetText(o.Mask, Mask);
  o.FurtherWord = FurtherWord;
  o.LineWidthConstant = LineWidthConstant;
  o.DescriptionConstant = DescriptionConstant;
  o.MaskConstant = MaskConstant;
  o.FurtherWord2 = FurtherWord2;
}

// Overwrites out without freeing what it pointed to; the new entry belongs to the caller.
void CGroupItem::Clone(CGroupItem*& out) const {
  out = new CGroupItem;
  CopyTo(*out);
}

void CGroupItemList::Clear() {
  vlist::CListElem* e = first;
  while (e != nullptr) {
    // Read before the delete, since the link is part of the entry being freed.
    vlist::CListElem* next = e->next;
    delete ItemOf(e);
    e = next;
  }
  Reset();
}

// Name and array index must both match; of duplicates the first one is returned.
CGroupItem* CGroupItemList::Find(const char* name, INT arrayIndex) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (ItemOf(e)->ArrayIndex == arrayIndex && vchtool::TextEqual(ItemOf(e)->Name, name)) return ItemOf(e);
  }
  return nullptr;
}

// Updates the entry with this key or appends a new one. Visible is not touched, so a hidden entry
// stays hidden after an update.
void CGroupItemList::SetItem(const char* name, INT arrayIndex, const char* axisName, const char* mask,
                             const char* description, INT lineWidth, std::int32_t color) {
  CGroupItem* item = Find(name, arrayIndex);
  if (item == nullptr) {
    item = new CGroupItem;
    vchtool::SetText(item->Name, name);
    item->ArrayIndex = arrayIndex;
    Append(item);
  }
  vchtool::SetText(item->AxisName, axisName);
  item->LineWidth = lineWidth;
  item->Color = color;
  vchtool::SetText(item->Mask, mask);
  vchtool::SetText(item->Description, description);
}

bool CGroupItemList::RemoveItem(const char* name, INT arrayIndex) {
  CGroupItem* item = Find(name, arrayIndex);
  // Locate makes the entry the list's current element, which Remove then takes out. It must be out
  // of the list before it is deleted.
  if (item == nullptr || !Locate(item)) return false;
  Remove();
  delete item;
  return true;
}

CDataGroup::~CDataGroup() { delete Items; }

// A group may have no list at all, which the readers treat as empty. Code that must be able to add
// entries goes through here.
CGroupItemList& CDataGroup::EnsureItems() {
  if (Items == nullptr) Items = new CGroupItemList;
  return *Items;
}

// Makes a deep copy; the target's former entries are freed. Copying a group onto itself has to
// stop at once, because clearing the target would free the entries about to be copied.
void CDataGroup::CopyTo(CDataGroup& o) const {
  if (&o == this) return;
  vchtool::SetText(o.Name, Name);
  vchtool::SetText(o.Title, Title);
  CGroupItemList& items = o.EnsureItems();
  items.Clear();
  for (vlist::CListElem* e = Items != nullptr ? Items->first : nullptr; e != nullptr; e = e->next) {
    CGroupItem* copy = nullptr;
    ItemOf(e)->Clone(copy);
    items.Append(copy);
  }
}

// When the key is missing, the result is false but out is set to the first entry as a fallback.
// Callers must go by the result, not by whether out is null.
bool CDataGroup::FindItem(const char* name, INT arrayIndex, CGroupItem*& out) {
  out = nullptr;
  if (Items == nullptr) return false;
  out = Items->Find(name, arrayIndex);
  if (out != nullptr) return true;
  out = ItemOf(Items->first);
  return false;
}

// Ignores the array index, so of several elements of one array the first in the list is found. A
// miss gives the first entry and false, as in FindItem.
bool CDataGroup::FindItemByName(const char* name, CGroupItem*& out) {
  out = nullptr;
  if (Items == nullptr || Items->first == nullptr) return false;
  for (vlist::CListElem* e = Items->first; e != nullptr; e = e->next) {
    if (vchtool::TextEqual(ItemOf(e)->Name, name)) {
      out = ItemOf(e);
      return true;
    }
  }
  out = ItemOf(Items->first);
  return false;
}

void CGroupList::Clear() {
  vlist::CListElem* e = first;
  while (e != nullptr) {
    vlist::CListElem* next = e->next;
    delete GroupOf(e);
    e = next;
  }
  Reset();
}

// Numbers start at 1, positions in the list at 0: number 3 is position 2. Zero is tested first
// because 0 - 1 would wrap to the highest DWORD.
CDataGroup* CGroupList::GroupAt(DWORD number) {
  vlist::CListElem* e = nullptr;
  if (number == 0 || !GetItem(number - 1, e)) return nullptr;
  return GroupOf(e);
}

// Unlike the search for entries, a miss gives null and not the first group.
bool CGroupList::FindGroup(const char* name, CDataGroup*& out) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    if (vchtool::TextEqual(GroupOf(e)->Name, name)) {
      out = GroupOf(e);
      return true;
    }
  }
  out = nullptr;
  return false;
}

bool CGroupList::ContainsGroup(const char* name) {
  CDataGroup* g = nullptr;
  return FindGroup(name, g);
}

// The number suits GroupAt. With three groups the second gives 2, and an unknown name gives false
// and 4, the number a group appended next would get.
bool CGroupList::FindNumber(const char* name, DWORD& number) {
  number = 1;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next, ++number) {
    if (vchtool::TextEqual(GroupOf(e)->Name, name)) return true;
  }
  number = count + 1;
  return false;
}

// Takes a position from 0, unlike GroupAt. The text is emptied first, so it is valid after a
// failure too; high is its highest index.
bool CGroupList::GetName(DWORD position, DWORD high, char* text) {
  text[0] = 0;
  vlist::CListElem* e = nullptr;
  if (!GetItem(position, e)) return false;
  rtbase::StrAssign(high, text, sizeof GroupOf(e)->Name - 1, GroupOf(e)->Name);
  return true;
}

bool CGroupList::GetTitle(DWORD position, DWORD high, char* text) {
  text[0] = 0;
  vlist::CListElem* e = nullptr;
  if (!GetItem(position, e)) return false;
  rtbase::StrAssign(high, text, sizeof GroupOf(e)->Title - 1, GroupOf(e)->Title);
  return true;
}

// Creates the target when it is null and otherwise frees its former groups. The test for the same
// list comes first, since clearing would destroy the source.
void CGroupList::CopyInto(CGroupList*& target) {
  if (target == this) return;
  if (target == nullptr) target = new CGroupList;
  target->Clear();
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    auto* copy = new CDataGroup;
    GroupOf(e)->CopyTo(*copy);
    target->Append(copy);
  }
}

// Refuses an entry already present, and also a group that has no entry list yet; AppendToGroup
// creates the list instead.
bool CGroupList::AddItem(DWORD number, const char* name, INT arrayIndex) {
  CDataGroup* g = GroupAt(number);
  if (g == nullptr || g->Items == nullptr || g->Items->Contains(name, arrayIndex)) return false;
  auto* item = new CGroupItem;
  vchtool::SetText(item->Name, name);
  item->ArrayIndex = arrayIndex;
  g->Items->Append(item);
  return true;
}

bool CGroupList::RemoveItem(DWORD number, const char* name, INT arrayIndex) {
  CDataGroup* g = GroupAt(number);
  return g != nullptr && g->Items != nullptr && g->Items->RemoveItem(name, arrayIndex);
}

// A false result may still leave out at the group's first entry, the fallback of
// CDataGroup::FindItem.
bool CGroupList::FindItem(DWORD number, const char* name, INT arrayIndex, CGroupItem*& out) {
  out = nullptr;
  CDataGroup* g = GroupAt(number);
  return g != nullptr && g->FindItem(name, arrayIndex, out);
}

bool CGroupList::FindItemInAny(const char* name, INT arrayIndex, CGroupItem*& out) {
  for (DWORD n = 1; n <= count; ++n) {
    if (FindItem(n, name, arrayIndex, out)) return true;
  }
  // Drops the fallback entry that the last group's search may have left in out.
  out = nullptr;
  return false;
}

bool CGroupList::ItemInList(const char* name, INT arrayIndex, CGroupItemList* items) {
  return items != nullptr && items->Contains(name, arrayIndex);
}

// On success the group's list takes the entry over; on false it still belongs to the caller.
// Duplicates are not checked for.
bool CGroupList::AppendToGroup(const char* groupName, CGroupItem* item) {
  CDataGroup* g = nullptr;
  if (item == nullptr || !FindGroup(groupName, g)) return false;
  g->EnsureItems().Append(item);
  return true;
}

// The entries' names serve as masks here, with section as the text to test. An entry without a
// section part fits any section.
bool CGroupList::AnySectionMatches(const char* section) {
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CDataGroup* g = GroupOf(e);
    for (vlist::CListElem* i = g->Items != nullptr ? g->Items->first : nullptr; i != nullptr; i = i->next) {
      const TNameParts parts(ItemOf(i)->Name);
      if (parts.Section[0] == 0 || vchtool::MatchMask(section, parts.Section)) return true;
    }
  }
  return false;
}

// The element must fit first. Then, for a given section, an entry with no section or with a
// fitting one counts; with no section given, only entries without a section do.
bool CGroupList::AnyItemMatches(const char* section, const char* element) {
  const bool noSection = section == nullptr || section[0] == 0;
  for (vlist::CListElem* e = first; e != nullptr; e = e->next) {
    const CDataGroup* g = GroupOf(e);
    for (vlist::CListElem* i = g->Items != nullptr ? g->Items->first : nullptr; i != nullptr; i = i->next) {
      const TNameParts parts(ItemOf(i)->Name);
      if (!vchtool::MatchMask(element, parts.Element)) continue;
      if (noSection ? parts.Section[0] == 0
                    : (parts.Section[0] == 0 || vchtool::MatchMask(section, parts.Section))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace vchart
