// The data groups: entries keyed by name and array index, numbers and
// positions, copies and the masks of the element chooser.
#include <gtest/gtest.h>

#include "vchart/groups.h"

namespace {

using namespace vchart;

// The group is linked into the list as it is, not copied, so a test can go on filling it through
// the returned pointer. EnsureItems runs before that, so callers may dereference Items at once.
CDataGroup* NewGroup(CGroupList& list, const char* name, const char* title) {
  auto* g = new CDataGroup;
  vchtool::SetText(g->Name, name);
  vchtool::SetText(g->Title, title);
  g->EnsureItems();
  list.Append(g);
  return g;
}

TEST(ChartGroups, EntriesAreKeyedByNameAndIndex) {
  CGroupList list;
  NewGroup(list, "kotel", "Kotelna");
  EXPECT_TRUE(list.AddItem(1, "K.T", 0));
  EXPECT_TRUE(list.AddItem(1, "K.T", 1));
  EXPECT_FALSE(list.AddItem(1, "K.T", 1));
  // Group numbers count from 1: with a single group in the list, both 0 and 2 are out of range and
  // the entry is refused.
  EXPECT_FALSE(list.AddItem(0, "K.P", 0));
  EXPECT_FALSE(list.AddItem(2, "K.P", 0));
  EXPECT_TRUE(list.RemoveItem(1, "K.T", 1));
  EXPECT_FALSE(list.RemoveItem(1, "K.T", 1));
  CGroupItem* item = nullptr;
  EXPECT_TRUE(list.FindItem(1, "K.T", 0, item));
  EXPECT_EQ(item->ArrayIndex, 0);
  EXPECT_TRUE(list.FindItemInAny("K.T", 0, item));
  // Index 1 was removed above, so the name alone is not enough for a hit.
  EXPECT_FALSE(list.FindItemInAny("K.T", 1, item));

  CGroupItemList& items = *list.GroupAt(1)->Items;
  // An entry with this name and index is already there from AddItem and gets its attributes set in
  // place. Only K.Q is new, which is why the count below is 2.
  items.SetItem("K.T", 0, "ax", "#0.0", "teplota", 3, 0xFF);
  items.SetItem("K.Q", 2, "", "", "průtok", 1, -1);
  ASSERT_EQ(items.count, 2u);
  EXPECT_STREQ(static_cast<CGroupItem*>(items.first)->AxisName, "ax");
  EXPECT_EQ(static_cast<CGroupItem*>(items.first)->LineWidth, 3);
  EXPECT_TRUE(items.Contains("K.Q", 2));
  EXPECT_FALSE(items.Contains("K.Q", 0));
  // A long description is cut at the entry's capacity.
  items.SetItem("K.Q", 2, "", "", std::string(200, 'd').c_str(), 1, -1);
  // The length is given explicitly, so the comparison covers exactly 64 characters and does not
  // depend on where the stored text ends.
  EXPECT_EQ(std::string(static_cast<CGroupItem*>(items.last)->Description, 64), std::string(64, 'd'));
}

TEST(ChartGroups, NumbersTitlesAndCopies) {
  CGroupList list;
  NewGroup(list, "a", "Skupina A");
  CDataGroup* b = NewGroup(list, "b", "Skupina B");
  b->Items->SetItem("S.x", 0, "", "", "", 2, -1);
  b->Items->SetItem("S.y", 0, "", "", "", 2, -1);
  DWORD n = 0;
  EXPECT_TRUE(list.FindNumber("b", n));
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(list.FindNumber("zz", n));
  // A failed search still writes the number: one past the last group, here 2 + 1 = 3. Callers have
  // to go by the result, not by n.
  EXPECT_EQ(n, 3u);
  char text[32] = "old";
  // GetTitle counts from 0, unlike FindNumber and GroupAt: index 1 is the group whose number is 2.
  EXPECT_TRUE(list.GetTitle(1, sizeof text - 1, text));
  EXPECT_STREQ(text, "Skupina B");
  // The old text is put back so that the empty string below can only come from the failing call.
  std::snprintf(text, sizeof text, "old");
  EXPECT_FALSE(list.GetTitle(2, sizeof text - 1, text));
  EXPECT_STREQ(text, "");

  CGroupList* copy = nullptr;
  // CopyInto creates the list when handed a null pointer, and the test deletes it at the end.
  list.CopyInto(copy);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->count, 2u);
  CDataGroup* b2 = copy->GroupAt(2);
  ASSERT_NE(b2->Items, nullptr);
  EXPECT_EQ(b2->Items->count, 2u);
  EXPECT_NE(b2->Items->first, b->Items->first);
  CGroupItem* found = nullptr;
  EXPECT_FALSE(b2->FindItem("S.z", 0, found));
  // A miss hands back the first entry instead of null, so a non-null pointer does not mean that
  // the name was found.
  EXPECT_EQ(found, b2->Items->first);
  EXPECT_TRUE(b2->FindItemByName("S.y", found));
  auto* extra = new CGroupItem;
  vchtool::SetText(extra->Name, "S.w");
  EXPECT_TRUE(copy->AppendToGroup("a", extra));
  EXPECT_EQ(copy->GroupAt(1)->Items->count, 1u);
  // The entry already belongs to group "a" by now; an unknown group name must leave it there.
  EXPECT_FALSE(copy->AppendToGroup("zz", extra));
  delete copy;
}

TEST(ChartGroups, EntryNamesActAsMasks) {
  CGroupList list;
  NewGroup(list, "g", "")->Items->SetItem("Boil*.T?", 0, "", "", "", 2, -1);
  // The star takes "er2" and the question mark exactly one character, so T1 fits and T12 does not.
  EXPECT_TRUE(list.AnyItemMatches("Boiler2", "T1"));
  EXPECT_FALSE(list.AnyItemMatches("Boiler2", "T12"));
  EXPECT_FALSE(list.AnyItemMatches("Pump", "T1"));
  EXPECT_FALSE(list.AnyItemMatches("", "T1"));
  // Just the part of the mask before the dot is compared here, "Boil*" against the section.
  EXPECT_TRUE(list.AnySectionMatches("Boiler"));
  EXPECT_FALSE(list.AnySectionMatches("Pump"));
  // An entry without a section covers every section.
  list.GroupAt(1)->Items->SetItem("Level", 0, "", "", "", 2, -1);
  EXPECT_TRUE(list.AnySectionMatches("Pump"));
  EXPECT_TRUE(list.AnyItemMatches("Pump", "Level"));
  EXPECT_TRUE(list.AnyItemMatches("", "Level"));
  // The no-name section counts as none.
  list.GroupAt(1)->Items->SetItem("--NONAME--.Flow", 0, "", "", "", 2, -1);
  EXPECT_TRUE(list.AnyItemMatches("", "Flow"));
}

}  // namespace
