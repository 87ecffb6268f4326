// The viewer's element trees beside its tables: the upper tree lists every
// element of the application's alarm sections, checked when it is in the
// alarm list; the lower one the alarm list's elements, checked when the
// active group holds them. Their check changes reach the viewer, which
// changes its group; and the checkable tree's own rules (the blank key,
// the reported names, the collected entries).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "vi_aldlg/alarmlist.h"
#include "vchtool/settings.h"
#include "vi_aldlg/chooser.h"
#include "views/vtest.h"
#include "viewer_host.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;
using vi_alarmview::CElementTreeView;
using vi_aldlg::CCheckTreeItem;

// Two alarm sections, a plain variable section, and a viewer offering both
// trees with one group.
std::string TreeApplication() {
  return "var\n"
         "  level : real {init_value = 30};\n"
         "  plain : real {init_value = 1};\n"
         "end_var;\n"
         "data\n"
         "  alarm tank\n"
         "  {\n"
         "    table_name = 'alarms'\n"
         "  };\n"
         "    high = level {timer = 0.1; hi_alarm = 50; message = 'vysoko'};\n"
         "    low = level {timer = 0.1; lo_warning = 20; message = 'nizko'};\n"
         "  end_alarm;\n"
         "  alarm pump\n"
         "  {\n"
         "    table_name = 'pump_alarms'\n"
         "  };\n"
         "    dry = level {timer = 0.1; lo_alarm = 5; message = 'sucho'};\n"
         "  end_alarm;\n"
         "end_data;\n"
         "instrument\n"
         "  panel main; owner = background; position = 0, 0, 600, 400; end_panel;\n"
         "  alarm_viewer av;\n"
         "    owner = main;\n"
         "    position = 0, 0, 560, 360;\n"
         "    content = tool_bar, tree;\n"
         "    tool_content = edit_alarm_list, edit_groups;\n"
         "    data_group;\n"
         "      group_name = 'nadrz';\n"
         "      item; data_element = tank.high; data_element = tank.low; end_item;\n"
         "    end_data_group;\n"
         "  end_alarm_viewer;\n"
         "end_instrument;\n";
}

// "section: element+ element-" for each section item, + for a checked one.
std::vector<std::string> Shown(CElementTreeView* tree) {
  std::vector<std::string> out;
  for (vlist::CListElem* s = tree->Items != nullptr ? tree->Items->first : nullptr; s != nullptr; s = s->next) {
    auto* section = vi_aldlg::CheckItemOf(s);
    std::string line = section->Text + ":";
    for (vlist::CListElem* e = section->HasChildren() ? section->Children->first : nullptr; e != nullptr; e = e->next)
      line += " " + vi_aldlg::CheckItemOf(e)->Text + (vi_aldlg::CheckItemOf(e)->IsChecked() ? "+" : "-");
    out.push_back(line);
  }
  return out;
}

CCheckTreeItem* Item(CElementTreeView* tree, const std::string& section, const std::string& element) {
  for (vlist::CListElem* s = tree->Items != nullptr ? tree->Items->first : nullptr; s != nullptr; s = s->next) {
    auto* si = vi_aldlg::CheckItemOf(s);
    if (si->Text != section) continue;
    for (vlist::CListElem* e = si->HasChildren() ? si->Children->first : nullptr; e != nullptr; e = e->next)
      if (vi_aldlg::CheckItemOf(e)->Text == element) return vi_aldlg::CheckItemOf(e);
    return element.empty() ? si : nullptr;
  }
  return nullptr;
}

void Blank(CElementTreeView* tree, CCheckTreeItem* item) {
  tree->Tree()->SelectItem(item);
  vcore::TEvent e;
  e.Kind = vcore::evKeyDown;
  e.Code = (vcore::VK_SPACE << 8) | ' ';
  tree->Tree()->ReceiveEvent(&e);
}

class AlarmTrees : public CAlarmPluginSuite {};

TEST_F(AlarmTrees, TheViewersTreesFollowTheModelAndChangeTheGroup) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(TreeApplication())) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->UpperTree, nullptr);
  ASSERT_NE(v->LowerTree, nullptr);
  DWORD position = 0;
  ASSERT_TRUE(v->Initialize(position, 0, nullptr));
  EXPECT_TRUE(v->UpperSplitter->FirstShown) << "content has tree";
  // The alarm list is the groups' elements: the upper tree checks those,
  // the lower tree offers only them, checked as group 1 holds them.
  EXPECT_EQ(Shown(v->UpperTree), (std::vector<std::string>{"tank: high+ low+", "pump: dry-"}));
  EXPECT_EQ(Shown(v->LowerTree), (std::vector<std::string>{"tank: high+ low+"}));
  // Unchecked in the lower tree, the element leaves the active group.
  Blank(v->LowerTree, Item(v->LowerTree, "tank", "low"));
  vchart::CGroupItem* entry = nullptr;
  EXPECT_FALSE(v->Model.Groups.FindItem(1, "tank.low", 0, entry));
  // Checked again, it is an entry of index 0, as the section's are.
  Blank(v->LowerTree, Item(v->LowerTree, "tank", "low"));
  EXPECT_TRUE(v->Model.Groups.FindItem(1, "tank.low", 0, entry));
  // The blank key on a section changes nothing.
  Blank(v->LowerTree, Item(v->LowerTree, "tank", ""));
  EXPECT_EQ(Shown(v->LowerTree), (std::vector<std::string>{"tank: high+ low+"}));
  // Checked in the upper tree, pump.dry joins the alarm list.
  Blank(v->UpperTree, Item(v->UpperTree, "pump", "dry"));
  vi_alarmview::CAlarmListItem* listed = nullptr;
  EXPECT_TRUE(vi_alarmview::FindAlarmListItem(v->Model.AlarmList, 8, "pump.dry", listed));
  v->RebuildTrees();
  EXPECT_EQ(Shown(v->LowerTree), (std::vector<std::string>{"tank: high+ low+", "pump: dry-"}));
  // Without the tool content bits the trees go.
  v->Model.ToolContent = vi_aldlg::kToolEditGroups;
  v->BuildPanes();
  EXPECT_EQ(v->UpperTree, nullptr);
  EXPECT_NE(v->LowerTree, nullptr);
}

// Settings loaded into a copy of the running model (whose group already
// holds entries) and taken over rebuild both trees from the new group:
// the alarm list and the active group now hold tank.high alone.
TEST_F(AlarmTrees, LoadedSettingsReplaceTheGroupsEntriesAndRebuildTheTrees) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(TreeApplication())) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  DWORD position = 0;
  ASSERT_TRUE(v->Initialize(position, 0, nullptr));
  ASSERT_NE(v->LowerTree, nullptr);
  const std::string path = (::testing::TempDir() + "alarm_trees_" + std::to_string(::getpid()) + ".qks");
  std::ofstream(path, std::ios::binary) << "[av]\r\n"
                                           "  data_group = nadrz\r\n"
                                           "    item = tank.high, , \r\n"
                                           "  end_data_group\r\n";
  vchtool::CSettingsFile file;
  ASSERT_TRUE(file.Load(path.c_str()));
  vi_aldlg::CAlarmViewerModel* copy = v->Model.Clone();
  ASSERT_TRUE(v->ReadSettingsSection(file, "av", *copy));
  vchart::CGroupItem* entry = nullptr;
  EXPECT_FALSE(copy->Groups.FindItem(1, "tank.low", 0, entry)) << "the group's old entries went";
  v->ApplyModel(copy);
  EXPECT_EQ(Shown(v->UpperTree), (std::vector<std::string>{"tank: high+ low-", "pump: dry-"}));
  EXPECT_EQ(Shown(v->LowerTree), (std::vector<std::string>{"tank: high+"}));
  std::remove(path.c_str());
}

// A recorder of the tree's reports.
class CTreeReports : public view::CEventHandler {
 public:
  std::vector<std::string> Seen;
  void ReceiveEvent(vcore::TEvent* event) override {
    if ((event->Kind & vcore::evAnyCommand) == 0) return;
    const char* data = static_cast<const char*>(event->Data);
    std::string line = std::to_string(event->Code);
    if (data != nullptr && event->Code != vi_aldlg::kCmdTreeItem)
      line += std::string(" ") + data + " [" + (data + std::strlen(data) + 1) + "]";
    Seen.push_back(line);
  }
};

TEST(AlarmCheckTree, ReportsNamesAndCollectsTheCheckedElements) {
  vi_aldlg::CCheckTreePane pane;
  pane.GroupFlag = 1;
  pane.Init(view::TRect{0, 0, 200, 150});
  vi_aldlg::CCheckTreeView* view = pane.Tree();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GroupFlag, 1);
  COutlineItemList items;
  auto* section = new CCheckTreeItem;
  section->SetText("tank");
  section->EnsureChildren();
  auto* high = new CCheckTreeItem;
  high->SetText("high");
  high->State |= vi_aldlg::kItemCheckBox;
  vchtool::SetText(high->Mask, "0.0");
  high->Owner = view;
  section->Children->Append(high);
  items.Append(section);
  auto* top = new CCheckTreeItem;
  top->SetText("plain");
  top->State |= vi_aldlg::kItemCheckBox | vi_aldlg::kItemChecked;
  top->Owner = view;
  items.Append(top);
  view->SetRoot(&items);
  CTreeReports reports;
  view->CheckReceiver = &reports;
  view->SelectionReceiver = &reports;
  // Selecting reports 1152; the blank key checks and reports the element
  // with its section and mask; again unchecks.
  view->SelectItem(high);
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = (vcore::VK_SPACE << 8) | ' ';
  view->ReceiveEvent(&key);
  EXPECT_TRUE(high->IsChecked());
  key.Kind = vcore::evKeyDown;
  key.Code = (vcore::VK_SPACE << 8) | ' ';
  view->ReceiveEvent(&key);
  EXPECT_FALSE(high->IsChecked());
  // A section: nothing, and the key is taken.
  view->SelectItem(section);
  key.Kind = vcore::evKeyDown;
  key.Code = (vcore::VK_SPACE << 8) | ' ';
  view->ReceiveEvent(&key);
  EXPECT_EQ(key.Kind, 0u);
  EXPECT_EQ(reports.Seen, (std::vector<std::string>{"1152", "1208 tank.high [0.0]", "1209 tank.high [0.0]", "1152"}));
  // The checked elements as group entries: a top-level one by its name.
  high->State |= vi_aldlg::kItemChecked;
  vchart::CGroupItemList* list = nullptr;
  pane.CollectChecked(list);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names;
  for (vlist::CListElem* e = list->first; e != nullptr; e = e->next)
    names.push_back(std::string(vchart::ItemOf(e)->Name) + " [" + vchart::ItemOf(e)->Mask + "]");
  EXPECT_EQ(names, (std::vector<std::string>{"tank.high [0.0]", "plain []"}));
  // Nothing checked: an empty list.
  high->State &= ~vi_aldlg::kItemChecked;
  top->State &= ~vi_aldlg::kItemChecked;
  pane.CollectChecked(list);
  EXPECT_EQ(list->first, nullptr);
  delete list;
  view->SetRoot(nullptr);
  pane.Done();
}

// The inspector's element chooser: the names it gives, its place, and a
// choice made in its window.
TEST_F(AlarmTrees, TheElementChooserGivesQualifiedNamesAndOpensInsideTheScreen) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(TreeApplication(), true)) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  CElementTreeView tree;
  tree.Init(view::TRect{0, 0, 200, 150}, vi_alarmview::kTreeAlarmList, &v->Model, v->PCompiler,
            vi_alarmview::kElementItemFlags);
  EXPECT_EQ(Shown(&tree), (std::vector<std::string>{"tank: high- low-", "pump: dry-"}));
  // An unnamed section's element, a section the engine does not know and
  // an element without a section, added by hand.
  auto* unnamed = new CCheckTreeItem;
  unnamed->SetText("--NONAME--");
  auto* plain = new CCheckTreeItem;
  plain->SetText("plain");
  unnamed->EnsureChildren().Append(plain);
  tree.Items->Append(unnamed);
  auto* unknown = new CCheckTreeItem;
  unknown->SetText("nothing");
  unknown->EnsureChildren().Append(new CCheckTreeItem);
  tree.Items->Append(unknown);
  auto* alone = new CCheckTreeItem;
  alone->SetText("alone");
  tree.Items->Append(alone);
  tree.View->Recount();
  const struct {
    COutlineItem* Item;
    bool Given;
    const char* Name;
  } cases[] = {
      {Item(&tree, "tank", "high"), true, "tank.high"}, {Item(&tree, "tank", ""), true, "tank.*"},
      {plain, true, "plain"},                           {unknown, false, ""},
      {alone, false, ""},
  };
  for (const auto& k : cases) {
    tree.View->SelectItem(k.Item);
    char name[129] = "untouched";
    EXPECT_EQ(vi_alarmview::GetChosenName(tree, sizeof name - 1, name), k.Given) << k.Name;
    EXPECT_STREQ(name, k.Name);
  }
  // A name selects its item, its section expanded; an unknown one nothing.
  vi_alarmview::SelectName(tree, "tank.low");
  EXPECT_EQ(tree.View->CurrentItem, Item(&tree, "tank", "low"));
  EXPECT_TRUE(Item(&tree, "tank", "")->IsExpanded());
  EXPECT_FALSE(Item(&tree, "pump", "")->IsExpanded());
  vi_alarmview::SelectName(tree, "plain");
  EXPECT_EQ(tree.View->CurrentItem, plain) << "a name alone is an element of an unnamed section";
  tree.Done();
  // Near the screen's bottom right corner it opens above and left of the cell.
  const view::TRect corner = vi_alarmview::ElementChooserPlace(view::TRect{950, 740, 120, 20}, 360, 160, 1024, 768);
  EXPECT_EQ(corner.x, 950 - 360);
  EXPECT_EQ(corner.y, 740 - 160);
  const view::TRect below = vi_alarmview::ElementChooserPlace(view::TRect{100, 100, 120, 20}, 360, 160, 1024, 768);
  EXPECT_EQ(below.x, 100);
  EXPECT_EQ(below.y, 120);
  // In its window: the current name selected, another chosen with OK.
  char chosen[129] = "tank.high";
  bool ok = false;
  const std::size_t ran = vtest::RunWithSteps<vi_alarmview::CElementChooser>(
      [&] { ok = vi_alarmview::ExecElementChooser(nullptr, &v->Model, view::TRect{100, 100, 120, 20}, sizeof chosen - 1, chosen); },
      {[](vi_alarmview::CElementChooser& w) {
         EXPECT_EQ(w.Tree.View->CurrentItem, Item(&w.Tree, "tank", "high"));
         w.Tree.View->SelectItem(Item(&w.Tree, "pump", "dry"));
         ASSERT_TRUE(vtest::ClickOn(w, w.OK));
       }});
  EXPECT_EQ(ran, 1u);
  EXPECT_TRUE(ok);
  EXPECT_STREQ(chosen, "pump.dry");
}

}  // namespace
}  // namespace vi_alarmview_test
