// The instrument palette's classes over the real instrument manager (the
// core's built-ins and vi_basic): the category and library trees with the
// classes under each node against their golden texts, the filter's edge
// cases, the orders and adding class nodes once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "golden_text.h"
#include "ide_host.h"
#include "palette_fixture.h"
#include "qk_serv/instrument_manager.h"
#include "qke_com/com_ide.h"
#include "qke_com/instrument_services.h"
#include "qke_pal/class_palette.h"

namespace {

using qke_pal::CPaletteTreeElem;
using qke_pal::INT;
using qk::DWORD;

std::string Utf8(const std::string& cp1250) { return w32::Cp1250ToUtf8(cp1250.c_str()); }

class PaletteClasses : public ::testing::Test {
 protected:
  void SetUp() override {
    palette_fixture::UsePaletteClasses(host);
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    services = host.IDE->InstrumentServices;
    ASSERT_NE(nullptr, services);
    ASSERT_GT(services->ClassCount, qk_main::kSystemClassCount);
    palette.BuildTables(services);
    tree.Init(vcore::TRect{0, 0, 200, 300});
  }
  void TearDown() override { tree.Done(); }

  // The node reached by texts (UTF-8) from the top level; null when none.
  CPaletteTreeElem* Node(const std::vector<std::string>& path) {
    const auto* list = &tree.Roots();
    CPaletteTreeElem* at = nullptr;
    for (const std::string& text : path) {
      at = nullptr;
      for (const auto& e : *list)
        if (Utf8(e->Text) == text) at = static_cast<CPaletteTreeElem*>(e.get());
      if (at == nullptr) return nullptr;
      list = &at->Children();
    }
    return at;
  }
  std::vector<std::string> Shown(const std::vector<std::string>& path) {
    CPaletteTreeElem* n = Node(path);
    EXPECT_NE(nullptr, n) << path.back();
    std::vector<std::string> names;
    for (INT i : qke_pal::SelectNode(tree, palette, n)) names.push_back(Utf8(palette.NameOf(i)));
    return names;
  }
  static bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  // A class's index by name (-1 when none).
  INT IndexOf(const char* name) const {
    for (DWORD i = 0; i < services->ClassCount; ++i)
      if (std::string(services->ClassTable[i].Name) == name) return INT(i);
    return -1;
  }

  // Every filter node selected once (leaves get their class nodes), then
  // the tree written out: a line a node with its filter, the classes
  // shown under it.
  std::string Dump() {
    std::vector<CPaletteTreeElem*> filters;
    for (auto* e = tree.GetFirst(); e != nullptr; e = tree.GetNext(e))
      if (e->Flags & qke_pal::tfFilter) filters.push_back(static_cast<CPaletteTreeElem*>(e));
    std::string out;
    for (CPaletteTreeElem* n : filters) {
      std::vector<INT> shown = qke_pal::SelectNode(tree, palette, n);
      char line[160];
      std::snprintf(line, sizeof line, "%*s%s  req %08X exc %08X lib %d flags %08X:", n->Level() * 2, "",
                    Utf8(n->Text).c_str(), n->Required, n->Excluded, n->LibraryIndex, n->Flags);
      out += line;
      for (INT i : shown) out += " " + Utf8(palette.NameOf(i));
      out += "\n";
      for (const auto& c : n->Children()) {
        auto* k = static_cast<CPaletteTreeElem*>(c.get());
        if ((k->Flags & qke_pal::tfClass) == 0) continue;
        std::snprintf(line, sizeof line, "%*s- %s (%d) flags %08X\n", k->Level() * 2, "", Utf8(k->Text).c_str(),
                      k->ClassIndex == IndexOf(k->Text.c_str()) ? 1 : 0, k->Flags);
        out += line;
      }
    }
    return out;
  }

  ide_test::CIDEHost host;
  qke_com::CInstrumentServices* services = nullptr;
  qke_pal::CClassPalette palette;
  qke_pal::CClassTreeViewer tree;
};

TEST_F(PaletteClasses, TreesWithTheirClassesMatchTheirGoldens) {
  qke_pal::BuildCategoryTree(tree);
  ide_test::ExpectGoldenText("palette_category_tree", Dump());
  qke_pal::BuildLibraryTree(tree, palette);
  ide_test::ExpectGoldenText("palette_library_tree", Dump());
}

TEST_F(PaletteClasses, FilterEdgeCases) {
  qke_pal::BuildCategoryTree(tree);
  const std::string sys = "Systémové přístroje", flat = "Ploché přístroje", spatial = "Prostorové přístroje",
                    exec = "Výkonné přístroje";
  // A timer (0x22000000) stands with the system instruments only.
  EXPECT_TRUE(Has(Shown({sys}), "sequencer"));
  for (const std::string& g : {flat, spatial, exec}) EXPECT_FALSE(Has(Shown({g}), "sequencer")) << g;
  // The panel among the system instruments and under flat / panels; the
  // never-shown schedulers and the not insertable "system" as the flags say.
  EXPECT_TRUE(Has(Shown({sys}), "panel"));
  EXPECT_TRUE(Has(Shown({flat, "Panely"}), "panel"));
  EXPECT_FALSE(Has(Shown({flat, "Zobrazování"}), "panel"));
  EXPECT_FALSE(Has(Shown({sys}), "i SCHEDULER"));
  EXPECT_TRUE(Has(Shown({sys}), "system"));
  // "Ostatní" under flat and executive, never under the spatial group.
  EXPECT_NE(nullptr, Node({flat, "Ostatní"}));
  EXPECT_NE(nullptr, Node({exec, "Ostatní"}));
  EXPECT_EQ(nullptr, Node({spatial, "Ostatní"}));
  // The editors' test class "probe" (flags 0) is such a class as it comes.
  EXPECT_TRUE(Has(Shown({flat, "Ostatní"}), "probe"));
  EXPECT_FALSE(Has(Shown({flat, "Zobrazování"}), "probe"));

  // A flat class without a category (the meter's flags changed here) is
  // under flat "Ostatní" and no other category.
  const INT meter = IndexOf("meter");
  ASSERT_GE(meter, 0);
  DWORD& flags = services->ClassTable[meter].ClassFlags;
  const DWORD saved = flags;
  flags = qke_pal::cfWinCE;
  EXPECT_TRUE(Has(Shown({flat, "Ostatní"}), "meter"));
  EXPECT_TRUE(Has(Shown({flat}), "meter"));
  for (const auto& c : Node({flat})->Children())
    if (Utf8(c->Text) != "Ostatní") {
      EXPECT_FALSE(Has(Shown({flat, Utf8(c->Text)}), "meter")) << Utf8(c->Text);
    }
  EXPECT_FALSE(Has(Shown({exec, "Ostatní"}), "meter"));

  // "develop WinCE": a class without member 16 is listed nowhere, one
  // with it stays.
  host.IDE->Options |= qke_com::opDevelopWinCE;
  EXPECT_TRUE(Has(Shown({flat, "Ostatní"}), "meter"));
  flags = 0;
  EXPECT_FALSE(Has(Shown({flat, "Ostatní"}), "meter"));
  palette.Selected = nullptr;
  EXPECT_FALSE(palette.IsClassVisible(meter));
  host.IDE->Options &= ~qke_com::opDevelopWinCE;
  EXPECT_TRUE(palette.IsClassVisible(meter));
  flags = saved;
}

TEST_F(PaletteClasses, LibraryNodesListByNameCategoriesBySortGroup) {
  // Two classes of vi_basic put into sort groups against their names.
  const INT label = IndexOf("label"), meter = IndexOf("meter");
  ASSERT_GE(label, 0);
  ASSERT_GE(meter, 0);
  DWORD& lf = services->ClassTable[label].ClassFlags;
  DWORD& mf = services->ClassTable[meter].ClassFlags;
  const DWORD savedL = lf, savedM = mf;
  lf = (lf & ~qke_pal::cfSortGroupMask) | (1u << qke_pal::kSortGroupShift);
  mf = (mf & ~qke_pal::cfSortGroupMask) | (2u << qke_pal::kSortGroupShift);

  qke_pal::BuildLibraryTree(tree, palette);
  ASSERT_GE(tree.Roots().size(), 2u);
  auto* libs = static_cast<CPaletteTreeElem*>(tree.Roots()[1].get());
  ASSERT_FALSE(libs->Children().empty());
  auto* lib = static_cast<CPaletteTreeElem*>(libs->Children()[0].get());
  std::vector<std::string> byName;
  for (INT i : qke_pal::SelectNode(tree, palette, lib)) byName.push_back(Utf8(palette.NameOf(i)));
  EXPECT_EQ(qke_pal::smClassName, palette.Sorter.Mode);
  ASSERT_GT(byName.size(), 3u);
  for (std::size_t i = 1; i < byName.size(); ++i)
    EXPECT_LT(vsort::CompareTexts(byName[i - 1].c_str(), byName[i].c_str(), 31), 0) << byName[i];

  // The locale's Czech order puts "ch" after "h" and ignores case.
  EXPECT_LT(vsort::CompareTexts("hodiny", "chart", 31), 0);
  EXPECT_LT(vsort::CompareTexts("Chart", "indicator", 31), 0);
  EXPECT_EQ(0, vsort::CompareTexts("METER", "meter", 31));

  qke_pal::BuildCategoryTree(tree);
  std::vector<std::string> byGroup = Shown({"Ploché přístroje"});
  EXPECT_EQ(qke_pal::smSortGroup, palette.Sorter.Mode);
  ASSERT_TRUE(Has(byGroup, "label") && Has(byGroup, "meter"));
  // Groups ascending, each group by name; the meter (group 2 here) after
  // the panel (group 0) that its name sorts after.
  for (std::size_t i = 1; i < byGroup.size(); ++i) {
    const DWORD g0 = qke_pal::SortGroupOf(palette.FlagsOf(IndexOf(byGroup[i - 1].c_str())));
    const DWORD g1 = qke_pal::SortGroupOf(palette.FlagsOf(IndexOf(byGroup[i].c_str())));
    EXPECT_LE(g0, g1) << byGroup[i];
    if (g0 == g1) {
      EXPECT_LT(vsort::CompareTexts(byGroup[i - 1].c_str(), byGroup[i].c_str(), 31), 0) << byGroup[i];
    }
  }
  auto at = [&](const char* n) { return std::find(byGroup.begin(), byGroup.end(), n) - byGroup.begin(); };
  EXPECT_GT(at("meter"), at("panel"));
  // Position 0 of the index array keeps the first built-in class.
  EXPECT_EQ(INT(qk_main::SystemClassInfo[0].ClassHandle), palette.ClassIndexes[0]);
  lf = savedL;
  mf = savedM;
}

TEST_F(PaletteClasses, SelectingANodeTwiceAddsItsClassesOnce) {
  qke_pal::BuildCategoryTree(tree);
  CPaletteTreeElem* panels = Node({"Ploché přístroje", "Panely"});
  ASSERT_NE(nullptr, panels);
  const std::size_t first = qke_pal::SelectNode(tree, palette, panels).size();
  ASSERT_GT(first, 0u);
  EXPECT_EQ(first, panels->Children().size());
  EXPECT_TRUE(panels->Flags & qke_pal::tfClassesAdded);
  qke_pal::SelectNode(tree, palette, Node({"Systémové přístroje"}));
  EXPECT_EQ(first, qke_pal::SelectNode(tree, palette, panels).size());
  EXPECT_EQ(first, panels->Children().size());
  // A class node shows its own class only; a group node gets no children
  // of classes.
  auto* classNode = static_cast<CPaletteTreeElem*>(panels->Children()[0].get());
  const std::vector<INT> own = qke_pal::SelectNode(tree, palette, classNode);
  ASSERT_EQ(1u, own.size());
  EXPECT_EQ(classNode->ClassIndex, own[0]);
  CPaletteTreeElem* flat = Node({"Ploché přístroje"});
  const std::size_t groups = flat->Children().size();
  qke_pal::SelectNode(tree, palette, flat);
  EXPECT_EQ(groups, flat->Children().size());
  // A not insertable class ("system") is not marked insertable.
  CPaletteTreeElem* sys = Node({"Systémové přístroje"});
  bool sawSystem = false;
  for (const auto& c : sys->Children()) {
    if (c->Text != "system") continue;
    sawSystem = true;
    EXPECT_FALSE(c->Flags & qke_pal::tfInsertable);
  }
  EXPECT_TRUE(sawSystem);
}

// The archiving library, loaded by the manager from the class map: its
// five classes reach the class table, and its node of the library tree
// shows them in the library's order but the backup, whose flags say it is
// never shown in the palette.
TEST(PaletteLibraries, TheArchivingLibrarysClassesAndItsNode) {
  ide_test::CIDEHost host;
  host.ClassMapFixture = "instr_vi_store.ini";
  // The library and the archive engine it links, beside it in the run
  // directory as an installation has them.
  host.TestPlugins = {"vi_store.so", "libqk_odbc.so"};
  ASSERT_TRUE(host.Start("/I /T")) << host.Error;
  qke_com::CInstrumentServices* services = host.IDE->InstrumentServices;
  ASSERT_NE(nullptr, services);
  std::vector<std::string> classes;
  DWORD backupFlags = 0;
  for (DWORD i = 0; i < services->ClassCount; ++i) {
    const std::string name = services->ClassTable[i].Name;
    for (const char* own : {"alarm", "archiver", "journal", "recipe", "backup"})
      if (name == own) classes.push_back(name);
    if (name == "backup") backupFlags = services->ClassTable[i].ClassFlags;
  }
  EXPECT_EQ((std::vector<std::string>{"alarm", "archiver", "journal", "recipe", "backup"}), classes);
  EXPECT_NE(0u, backupFlags & qke_pal::cfNeverShown);
  qke_pal::CClassPalette palette;
  palette.BuildTables(services);
  qke_pal::CClassTreeViewer tree;
  tree.Init(vcore::TRect{0, 0, 200, 300});
  qke_pal::BuildLibraryTree(tree, palette);
  std::vector<std::string> found;
  for (auto* e = tree.GetFirst(); e != nullptr && found.empty(); e = tree.GetNext(e)) {
    auto* node = static_cast<CPaletteTreeElem*>(e);
    if ((node->Flags & qke_pal::tfFilter) == 0 || node->LibraryIndex < 0) continue;
    std::vector<std::string> names;
    for (INT i : qke_pal::SelectNode(tree, palette, node)) names.push_back(Utf8(palette.NameOf(i)));
    if (std::find(names.begin(), names.end(), "archiver") != names.end()) found = names;
  }
  EXPECT_EQ((std::vector<std::string>{"alarm", "archiver", "journal", "recipe"}), found);
  tree.Done();
}

}  // namespace
