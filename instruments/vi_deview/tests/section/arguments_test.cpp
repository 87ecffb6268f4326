// Group entries named by procedure arguments over a compiled application
// (data/section/chooser.qk: an array levels[1..10], a text, two
// sections): element names with their bracketed index checked against the
// element, an entry's colour and line width, entries added to and removed
// from a group by name and index.
#include <gtest/gtest.h>

#include <string>

#include "vi_cdeview/arguments.h"
#include "vi_dlg/names.h"
#include "viewer_host.h"

namespace {

using ViewerEntryArguments = vi_deview_test::CChooserAppSuite;

TEST_F(ViewerEntryArguments, ElementNamesWithTheirIndex) {
  struct TNameCase {
    const char* text;
    bool valid;
    const char* element;
    INT index;
  };
  const TNameCase cases[] = {
      {"levels[3]", true, "levels", 3},        {"levels[10]", true, "levels", 10},
      {"levels[11]", false, "levels", 11},     {"levels[0]", false, "levels", 0},
      {"levels[]", false, "", 0},              {"levels[x]", false, "levels", 0},
      {"levels[3", false, "", 0},              {"levels", false, "levels", 0},
      {"Boiler1.T1", true, "Boiler1.T1", 0},   {"Boiler1.T1[1]", false, "Boiler1.T1", 1},
      {"flow", true, "flow", 0},               {"nowhere.nothing", true, "nowhere.nothing", 0},
  };
  for (const TNameCase& k : cases) {
    char element[16] = "old";
    INT index = -9;
    EXPECT_EQ(vi_cdeview::ParseElementName(&c, 63, k.text, sizeof element - 1, element, index), k.valid) << k.text;
    if (k.element[0] != 0) {
      EXPECT_STREQ(element, k.element) << k.text;
    }
    if (k.valid || k.index != 0) {
      EXPECT_EQ(index, k.index) << k.text;
    }
  }
  // The bounds check of an index: only an array's own bounds refuse one.
  struct TBoundsCase {
    const char* name;
    INT index;
    bool in;
  };
  const TBoundsCase bounds[] = {
      {"levels", 0, false},     {"levels", 1, true},      {"levels", 10, true},   {"levels", 11, false},
      {"lev*", 99, true},       {"nowhere.nothing", 99, true}, {"flow", 99, true},
  };
  for (const TBoundsCase& k : bounds) EXPECT_EQ(vi_dlg::IndexInBounds(&c, k.name, k.index), k.in) << k.name << k.index;
  INT low = 7, high = 7;
  EXPECT_TRUE(vi_dlg::GetArrayBounds(&c, "levels", low, high));
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 10);
  low = high = 7;
  EXPECT_FALSE(vi_dlg::GetArrayBounds(&c, "lev*", low, high)) << "a mask";
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 0);
  // The element name is cut to the output's high + 1 characters; the
  // check is made on the whole name.
  char shortName[6] = {};
  INT index = 0;
  EXPECT_FALSE(vi_cdeview::ParseElementName(&c, 63, "levels", 4, shortName, index));
  EXPECT_STREQ(shortName, "level");
}

TEST_F(ViewerEntryArguments, ColourAndWidthOfAnEntry) {
  std::int32_t colour = 7;
  INT width = 7;
  // Group 1 ("kotle"): Boiler1.T1 green, width 3; levels[2] automatic.
  ASSERT_TRUE(vi_cdeview::GetItemColor(&chart(), 1, "Boiler1.T1", colour));
  EXPECT_EQ(colour, 0x00FF00);
  ASSERT_TRUE(vi_cdeview::GetItemLineWidth(&chart(), 1, "Boiler1.T1", width));
  EXPECT_EQ(width, 3);
  ASSERT_TRUE(vi_cdeview::GetItemColor(&chart(), 1, "levels[2]", colour));
  EXPECT_EQ(colour, -1);
  ASSERT_TRUE(vi_cdeview::GetItemLineWidth(&chart(), 1, "levels[2]", width));
  EXPECT_EQ(width, 2);
  struct TMissing {
    DWORD group;
    const char* name;
  };
  for (const TMissing& m : {TMissing{1, "flow"}, TMissing{1, "levels[3]"}, TMissing{1, "levels"}, TMissing{9, "flow"},
                            TMissing{0, "Boiler1.T1"}, TMissing{1, "levels[]"}}) {
    width = 7;
    EXPECT_FALSE(vi_cdeview::GetItemColor(&chart(), m.group, m.name, colour)) << m.name;
    EXPECT_FALSE(vi_cdeview::GetItemLineWidth(&chart(), m.group, m.name, width)) << m.name;
    EXPECT_EQ(width, 0) << m.name;
  }
}

TEST_F(ViewerEntryArguments, EntriesAddedAndRemovedByNameAndIndex) {
  char err[256] = {};
  vchart::CGroupItemList* items = chart().Groups->GroupAt(2)->Items;
  ASSERT_NE(items, nullptr);
  const DWORD before = items->count;
  // A new entry: automatic colour, width 2, no axis; not twice.
  ASSERT_TRUE(vi_cdeview::SetItemInGroup(&chart(), 2, "Boiler1.note", 0, true, sizeof err - 1, err));
  EXPECT_EQ(items->count, before + 1);
  vchart::CGroupItem* added = items->Find("Boiler1.note", 0);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Color, -1);
  EXPECT_EQ(added->LineWidth, 2);
  EXPECT_EQ(added->AxisName[0], 0);
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 2, "Boiler1.note", 0, true, sizeof err - 1, err));
  // An array entry within its bounds only.
  EXPECT_TRUE(vi_cdeview::SetItemInGroup(&chart(), 2, "levels", 10, true, sizeof err - 1, err));
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 2, "levels", 11, true, sizeof err - 1, err));
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 2, "nowhere", 0, true, sizeof err - 1, err));
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 7, "flow", 0, true, sizeof err - 1, err)) << "no group 7";
  EXPECT_EQ(items->count, before + 2);
  // Removing: the entry of that index only, once.
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 1, "levels", 3, false, sizeof err - 1, err));
  EXPECT_TRUE(vi_cdeview::SetItemInGroup(&chart(), 1, "levels", 5, false, sizeof err - 1, err));
  EXPECT_FALSE(vi_cdeview::SetItemInGroup(&chart(), 1, "levels", 5, false, sizeof err - 1, err));
  EXPECT_TRUE(chart().Groups->GroupAt(1)->Items->Contains("levels", 2));
  EXPECT_FALSE(chart().Groups->GroupAt(1)->Items->Contains("levels", 5));
  // AddItemToGroup itself refuses a missing group and a duplicate.
  EXPECT_FALSE(vi_cdeview::AddItemToGroup(&chart(), 0, "flow", 0));
  EXPECT_FALSE(vi_cdeview::AddItemToGroup(&chart(), 2, "flow", 0));
  EXPECT_TRUE(vi_cdeview::AddItemToGroup(&chart(), 2, "flow", 1));
}

}  // namespace
