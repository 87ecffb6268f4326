// The alarm viewer's description: the source the development environment
// writes from it (compiled in the full edit mode, written back and compiled
// again) against its golden and its defaults, and the rules the inspector
// gets (its blocks' flags, the cell editors of the column lists and the
// data elements), and the column combo with its pane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "qk_vinst/description.h"
#include "vi_aldlg/chooser.h"
#include "vi_aldlg/content.h"
#include "vi_dlg/celledit.h"
#include "vi_dlg/celledit.h"
#include "viewer_host.h"
#include "views/vtest.h"
#include "w32/codepage.h"
#include "../../frame/tests/frame_fixtures.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;

class AlarmDescription : public CAlarmPluginSuite {
 protected:
  // The viewer's section of a written application, from its head line to
  // its end line.
  static std::string ViewerSection(const std::string& written) {
    const std::size_t from = written.find("alarm_viewer av");
    const std::size_t to = written.find("end_alarm_viewer", from);
    if (from == std::string::npos || to == std::string::npos) return {};
    return written.substr(from, written.find('\n', to) - from + 1);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
      std::size_t end = text.find('\n', from);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(from, end - from);
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      const std::size_t first = line.find_first_not_of(' ');
      lines.push_back(first == std::string::npos ? "" : line.substr(first));
      from = end + 1;
    }
    return lines;
  }
  static bool HasLine(const std::string& text, const std::string& line) {
    const std::vector<std::string> l = Lines(text);
    return std::find(l.begin(), l.end(), line) != l.end();
  }
};

// A viewer that sets something of every part: written, it equals its
// golden; the written text compiles to the same model and writes the same
// text again.
TEST_F(AlarmDescription, TheWrittenSectionEqualsItsGoldenAndReadsBack) {
  const std::string body =
      "    content = tool_bar, history;\n"
      "    tool_content = change_group, confirm, table_type, print;\n"
      "    list_content = icon, none, name;\n"
      "    aggregate_content = name, rise_time, finish_time;\n"
      "    show_events = rise, finish;\n"
      "    table_type = aggregate;\n"
      "    sort_order = descend;\n"
      "    time_zone = utc;\n"
      "    history_ratio = 30;\n"
      "    dec_places = 1;\n"
      "    date_mask = 'dd.MM.yyyy';\n"
      "    time_mask = 'HH:mm';\n"
      "    colors;\n"
      "      text_color = 16, 32, 48;\n"
      "    end_colors;\n"
      "    alarm_state_message;\n"
      "      inactive_alarm = 'Konec';\n"
      "    end_alarm_state_message;\n"
      "    event_kind_message;\n"
      "      confirm_group = 'Skupina';\n"
      "    end_event_kind_message;\n"
      "    print_setup;\n"
      "      print_interval_type = fixed;\n"
      "      time_interval = '2m';\n"
      "      first_page_number = 3;\n"
      "      header;\n"
      "        visible = true;\n"
      "        middle_part;\n"
      "          text = 'Alarmy';\n"
      "        end_middle_part;\n"
      "      end_header;\n"
      "    end_print_setup;\n"
      "    data_group;\n"
      "      group_name = 'A';\n"
      "      item;\n"
      "        data_element = Tank.level;\n"
      "        mask = '0.0';\n"
      "        data_element = 'Tank.*';\n"
      "      end_item;\n"
      "    end_data_group;\n"
      "    data_group;\n"
      "      group_name = 'B';\n"
      "      item; data_element = Tank.plain; end_item;\n"
      "    end_data_group;\n"
      "    active_group = 'B';\n";
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(ViewerApplication(body));
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second) << "the written text writes itself again";
  const std::string section = ViewerSection(trip.First);
  vi_frame_test::ExpectGoldenLines("viewer_source.txt", Lines(section));
  // The mended points: the layout keeps name behind the dropped none, and
  // a text colour written by hand stays.
  EXPECT_TRUE(HasLine(section, "list_content = icon, name;")) << section;
  EXPECT_TRUE(HasLine(section, "text_color = 16, 32, 48;")) << section;

  // The text read back gives the same model.
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(trip.First, true)) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  const vi_aldlg::CAlarmViewerModel& m = Viewer(c)->Model;
  EXPECT_EQ(m.Content, 5u);
  EXPECT_EQ(m.ToolContent, 1u | 4u | 0x80u | 0x200u);
  EXPECT_EQ(m.ListLayout[0], 0);
  EXPECT_EQ(m.ListLayout[1], 1);
  EXPECT_EQ(m.ListLayout[2], -1);
  EXPECT_EQ(m.AggregateLayout[1], 10);
  EXPECT_EQ(m.ShowEvents, 3u);
  EXPECT_EQ(m.TableType, 1u);
  EXPECT_EQ(m.SortOrder, 1u);
  EXPECT_EQ(m.TimeZone, 1u);
  EXPECT_EQ(m.HistoryRatio, 30u);
  EXPECT_EQ(m.DecPlaces, 1u);
  EXPECT_STREQ(m.DateMask, "dd.MM.yyyy");
  EXPECT_STREQ(m.TimeMask, "HH:mm");
  EXPECT_EQ(m.TextColor, 0x302010u);
  EXPECT_STREQ(m.AlarmStateTexts[1], "Konec");
  EXPECT_STREQ(m.EventKindTexts[3], "Skupina");
  EXPECT_EQ(m.PrintSetup.IntervalType, 1u);
  EXPECT_EQ(m.PrintSetup.TimeInterval, 120.0);
  EXPECT_EQ(m.PrintSetup.FirstPageNumber, 3u);
  EXPECT_EQ(m.PrintSetup.Header.Visible, 1);
  EXPECT_STREQ(m.PrintSetup.Header.Parts[1].Lines[0].Text, "Alarmy");
  ASSERT_EQ(m.Groups.count, 2u);
  const vchart::CDataGroup* a = vchart::GroupOf(m.Groups.first);
  ASSERT_NE(a->Items, nullptr);
  ASSERT_EQ(a->Items->count, 2u);
  EXPECT_STREQ(vchart::ItemOf(a->Items->first)->Name, "Tank.level");
  EXPECT_STREQ(vchart::ItemOf(a->Items->first)->Mask, "0.0");
  EXPECT_STREQ(vchart::ItemOf(a->Items->first->next)->Name, "Tank.*");
  EXPECT_STREQ(m.ActiveGroupName, "B");
}

// A viewer of the constructor's defaults writes its sets and columns and
// nothing else; hi_alarm alone makes its block defined with that entry
// only; a viewer without groups writes no data_group.
TEST_F(AlarmDescription, DefaultsWriteOnlyWhatDiffers) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(ViewerApplication(""), true)) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  // Back to the constructor's settings (the section emptied the sets).
  const vi_aldlg::CAlarmViewerModel fresh;
  v->Model.Content = fresh.Content;
  v->Model.ToolContent = fresh.ToolContent;
  v->Model.ListContent = fresh.ListContent;
  v->Model.AggregateContent = fresh.AggregateContent;
  v->Model.BuildLayouts();
  std::string written;
  ASSERT_TRUE(c.Write(written)) << c.FirstMessage();
  const std::vector<std::string> lines = Lines(ViewerSection(written));
  const auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("content = tool_bar;"));
  EXPECT_TRUE(has("tool_content = change_group, show_events, confirm, browse, edit_alarm_list, edit_groups, "
                  "sort_order, table_type, edit_print_page, print;"));
  EXPECT_TRUE(has("list_content = icon, name, alarm_kind, event_kind, alarm_state, text, priority, operator, date, "
                  "time, value;"));
  EXPECT_TRUE(has("aggregate_content = icon, name, alarm_kind, alarm_state, text, priority, "
                  "rise_operator, rise_date, rise_time, rise_value, finish_operator, finish_date, finish_time, "
                  "finish_value, confirm_operator, confirm_date, confirm_time, confirm_value;"));
  for (const char* word : {"table_type", "show_events", "sort_order", "time_zone", "history_ratio", "date_mask",
                           "time_mask", "dec_places", "font", "data_group", "active_group", "colors",
                           "alarm_kind_message", "event_kind_message", "alarm_state_message", "print_setup"})
    for (const std::string& l : lines) EXPECT_NE(l.rfind(word, 0), 0u) << l;

  vchtool::SetText(v->Model.AlarmKindTexts[1], "Vysoko");
  ASSERT_TRUE(c.Write(written)) << c.FirstMessage();
  const std::string section = ViewerSection(written);
  const std::size_t block = section.find("alarm_kind_message");
  ASSERT_NE(block, std::string::npos) << section;
  const std::string inside = section.substr(block, section.find("end_alarm_kind_message") - block);
  EXPECT_EQ(Lines(inside), (std::vector<std::string>{"alarm_kind_message", "hi_alarm = 'Vysoko';", ""}));
}

// Records the inspector's rules: each keyword or block with its flags, the
// panes it is given.
class CInspectorRules : public qk_vinst::IRuleReceiver {
 public:
  struct TSeen {
    qk_desc::TSyntaxToken Token;
    std::string Text;
    std::uint64_t Flags;
    DWORD Part;
  };
  std::vector<TSeen> Rules;
  std::vector<std::string> Panes;  // the cell texts of the panes
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD, const char* text, DWORD, const char*, std::uint64_t flags,
            qk_desc::TExclusiveAttributes, DWORD, const char*, view::CView* pane) override {
    Rules.push_back({token, text != nullptr ? text : "", flags, part});
    if (pane != nullptr) {
      char cell[512] = {};
      if (auto* p = dynamic_cast<qk_sdi::CCellEditPane*>(pane)) p->GetCellString(sizeof cell - 1, cell);
      const char* kind = dynamic_cast<vi_aldlg::CContentCellEdit*>(pane) != nullptr        ? "content "
                         : dynamic_cast<vi_alarmview::CAlarmGroupCellEdit*>(pane) != nullptr ? "group "
                         : dynamic_cast<vi_dlg::CChoiceCellEdit*>(pane) != nullptr          ? "interval "
                                                                                             : "browse ";
      Panes.push_back(kind + std::string(cell));
      pane->Done();
      delete pane;
    }
  }
  const TSeen* Find(qk_desc::TSyntaxToken token, const std::string& text) const {
    for (const TSeen& s : Rules)
      if (s.Token == token && s.Text == text) return &s;
    return nullptr;
  }
};

TEST_F(AlarmDescription, TheInspectorGetsBlocksFlagsAndCellEditors) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(ViewerApplication("    list_content = time, icon;\n"), true)) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  CInspectorRules rules;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rules);
  v->DescribeProperties(qk_vinst::kFirstClassPart, &e);
  // No group: one data_group block, the first and not defined.
  const auto* group = rules.Find(qk_desc::stBlock, "data_group");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Flags, 4u);
  EXPECT_EQ(group->Part, 30u);
  EXPECT_EQ(std::count_if(rules.Rules.begin(), rules.Rules.end(),
                          [](const CInspectorRules::TSeen& s) { return s.Text == "data_group"; }),
            1);
  const auto* colours = rules.Find(qk_desc::stBlock, "colors");
  ASSERT_NE(colours, nullptr);
  EXPECT_EQ(colours->Flags, std::uint64_t(1) << 31) << "bit 31, not defined at the defaults";
  EXPECT_EQ(rules.Find(qk_desc::stKeyword, "list_content")->Flags & qk_vinst::rfDefined, qk_vinst::rfDefined);
  EXPECT_EQ(rules.Find(qk_desc::stKeyword, "aggregate_content")->Flags & qk_vinst::rfDefined, 0u);
  EXPECT_EQ(rules.Panes, (std::vector<std::string>{"content time, icon", "content ", "group ''"}));
  // The entry block of a group: its data element in a browse cell.
  CInspectorRules entry;
  e.Init(&entry);
  auto* g = new vi_dlg::CViewerGroup;
  vchtool::SetText(g->Name, "A");
  auto* item = new vchart::CGroupItem;
  vchtool::SetText(item->Name, "Tank.level");
  g->EnsureItems().Append(item);
  v->Model.Groups.Append(g);
  v->DescribeProperties(30, &e);
  v->DescribeProperties(42, &e);
  EXPECT_EQ(entry.Find(qk_desc::stBlock, "item")->Flags, 6u);
  EXPECT_EQ(entry.Panes, (std::vector<std::string>{"browse Tank.level"}));
  // The active group's cell is the viewers' list cell: it lists the
  // groups, without a name it takes the first; a choice is written as a
  // string literal.
  auto* b = new vi_dlg::CViewerGroup;
  vchtool::SetText(b->Name, "B");
  v->Model.Groups.Append(b);
  vi_alarmview::CAlarmGroupCellEdit cell;
  cell.Init(&v->Model, 11, "active_group", 0, "");
  ASSERT_EQ(cell.Combo.Count(), 2);
  char text[128] = {};
  cell.GetCellString(sizeof text - 1, text);
  EXPECT_STREQ(text, "'A'");
  cell.Combo.SetSelIndex(2);
  cell.Deactivate(0, nullptr);
  cell.GetCellString(sizeof text - 1, text);
  EXPECT_STREQ(text, "'B'");
  EXPECT_TRUE(cell.IsDefined());
  cell.Done();
}

// The print setup's interval in its duration cell: defined only away from
// one minute, written as the literal the reader takes.
TEST_F(AlarmDescription, ThePrintIntervalIsEditedInADurationCell) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(ViewerApplication(""), true)) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  for (const double seconds : {60.0, 5400.0}) {
    SCOPED_TRACE(seconds);
    v->Model.PrintSetup.TimeInterval = seconds;
    CInspectorRules rules;
    qk_vinst::CInspectorEnumerator e;
    e.Init(&rules);
    v->DescribeProperties(21, &e);
    const auto* keyword = rules.Find(qk_desc::stKeyword, "time_interval");
    ASSERT_NE(keyword, nullptr);
    EXPECT_EQ(keyword->Flags & qk_vinst::rfDefined, seconds == 60.0 ? 0u : qk_vinst::rfDefined);
    const auto* value = rules.Find(qk_desc::stCellPane, "time_interval");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->Part, 43u);
    EXPECT_EQ(rules.Panes, (std::vector<std::string>{seconds == 60.0 ? "interval '1m'" : "interval '1h, 30m'"}));
  }
}

// --- The column content editor ---------------------------------------------------------------

TEST(AlarmColumnTexts, LayoutsAndTheirTexts) {
  using namespace vi_aldlg;
  const struct {
    const char* Names;
    const char* Typed;
    std::vector<INT> Layout;
    const char* Text;
  } cases[] = {
      {kListNames, "time, icon, time, nonsense", {10, 0}, "time, icon"},
      {kListNames, "icon, , name", {0}, "icon"},
      {kListNames, "", {}, ""},
      {kAggregateNames, " confirm_value ,rise_date", {19, 9}, "confirm_value, rise_date"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Typed);
    TLayout layout;
    NamesToIndexes(k.Names, k.Typed, layout);
    std::vector<INT> got;
    for (INT x : layout)
      if (x != kNoColumn) got.push_back(x);
    EXPECT_EQ(got, k.Layout);
    EXPECT_EQ(layout[k.Layout.size()], kNoColumn);
    char text[kNamesHigh + 1] = {};
    IndexesToNames(k.Names, layout, kAggregateLimit, kNamesHigh, text);
    EXPECT_STREQ(text, k.Text);
  }
  DWORD at = 99;
  EXPECT_TRUE(FindNameIndex(kAggregateNames, "confirm_value", at));
  EXPECT_EQ(at, 19u);
  EXPECT_FALSE(FindNameIndex(kListNames, "rise_date", at));
  // The limit caps the text.
  TLayout full;
  NamesToIndexes(kListNames, "icon, name, text", full);
  char two[kNamesHigh + 1] = {};
  IndexesToNames(kListNames, full, 2, kNamesHigh, two);
  EXPECT_STREQ(two, "icon, name");
  // The pane opens under its combo box, or above it near the screen's bottom.
  bool above = true;
  EXPECT_EQ(ContentPaneTop(100, 20, 200, 768, above), 100);
  EXPECT_FALSE(above);
  EXPECT_EQ(ContentPaneTop(700, 20, 200, 768, above), 480);
  EXPECT_TRUE(above);
}

// A list_content cell whose layout holds the name column alone.
void InitNameCell(vi_aldlg::CContentCellEdit& cell) {
  using namespace vi_aldlg;
  TLayout layout;
  NamesToIndexes(kListNames, "name", layout);
  cell.Init(11, "list_content", 11, "list_content", sizeof kListNames - 2, kListNames, 0, false, kListLimit, layout);
}

TEST(AlarmColumnTexts, TheCellParsesWhatWasTyped) {
  using namespace vi_aldlg;
  CContentCellEdit cell;
  InitNameCell(cell);
  ASSERT_NE(cell.Combo, nullptr);
  EXPECT_EQ(cell.Combo->GetTextString(), "name");
  EXPECT_TRUE(cell.IsDefined());
  cell.Combo->SetTextString("time, icon, time, nonsense");
  char text[kNamesHigh + 1] = {};
  cell.GetCellString(kNamesHigh, text);
  EXPECT_STREQ(text, "time, icon");
  ASSERT_TRUE(cell.Deactivate(0, nullptr));
  EXPECT_EQ(cell.Layout[0], 10);
  EXPECT_EQ(cell.Layout[1], 0);
  EXPECT_EQ(cell.Layout[2], kNoColumn);
  cell.Combo->SetTextString("");
  cell.Deactivate(0, nullptr);
  EXPECT_FALSE(cell.IsDefined());
  cell.Done();
}

// Enter (or the confirming command) in the column combo shows the stored
// layout again, and the pane opens from that layout; while the pane runs,
// the combo's text stays marked.
TEST_F(AlarmDescription, TheColumnComboShowsItsStoredLayoutOnEnterAndKeepsItMarkedWhileItsPaneRuns) {
  using namespace vi_aldlg;
  CContentCellEdit cell;
  InitNameCell(cell);
  CContentComboBox* combo = cell.Combo;
  ASSERT_NE(combo, nullptr);
  ASSERT_NE(combo->Edit, nullptr);
  for (std::uint32_t code : {std::uint32_t(vcont::ncTextChanged), std::uint32_t(vcore::cmOK)}) {
    combo->SetTextString("time, icon, time, nonsense");
    vcore::TEvent entered;
    entered.Kind = vcore::evCommand;
    entered.Code = code;
    combo->ReceiveEvent(&entered);
    EXPECT_EQ(combo->GetTextString(), "name") << code;
  }
  combo->SetTextString("time, icon");
  bool marked = false;
  std::int32_t shown = -1;
  vtest::RunWithSteps<CContentEditPane>([&] { combo->DoListBox(); }, {[&](CContentEditPane& pane) {
                                          marked = combo->Edit->PermanentSelect();
                                          shown = pane.Content.Count();
                                          view::EndModalRun(&pane, vcore::cmCancel);
                                        }});
  EXPECT_TRUE(marked);
  EXPECT_EQ(shown, 1) << "the pane starts from the stored layout";
  EXPECT_FALSE(combo->Edit->PermanentSelect());
  EXPECT_EQ(combo->GetTextString(), "time, icon") << "a cancelled pane leaves the combo";
  cell.Done();
}

// The pane's buttons by its lists, and what its moves give.
TEST(AlarmColumnPane, ButtonsFollowTheListsAndTheLayoutIsRead) {
  using namespace vi_aldlg;
  enum { add, remove, up, down, top, bottom };
  const auto enabled = [](const CContentEditPane& p) {
    std::vector<bool> on;
    for (const auto& b : p.Buttons) on.push_back(!b.IsDisabled());
    return on;
  };
  TLayout layout;
  NamesToIndexes(kListNames, "name, icon", layout);
  CContentEditPane pane;
  pane.Init(vcore::TRect{0, 0, 250, 90}, 11, "list_content", sizeof kListNames - 2, kListNames, 0, false, kListLimit,
            layout);
  EXPECT_EQ(pane.Available.Count(), 12);
  EXPECT_TRUE(pane.Available.Item(0)->Disabled) << "icon is chosen";
  EXPECT_EQ(pane.Available.GetSel(), 2) << "the first enabled name";
  // The first chosen name selected: up and top not offered.
  EXPECT_EQ(enabled(pane), (std::vector<bool>{true, true, false, true, false, true}));
  pane.Content.SetSelIndex(2);
  pane.UpdateButtons();
  EXPECT_EQ(enabled(pane), (std::vector<bool>{true, true, true, false, true, false}));
  vcore::TEvent e;
  e.Kind = vcore::evCommand;
  e.Code = kCmdContentTop;
  pane.ReceiveEvent(&e);
  TLayout read;
  pane.ReadLayout(read);
  EXPECT_EQ(read[0], 0);
  EXPECT_EQ(read[1], 1);
  EXPECT_EQ(read[2], kNoColumn);
  // Adding every name leaves Add disabled; removing all of them disables
  // everything but Add.
  for (std::int32_t i = 0; i < pane.Available.Count(); ++i) pane.Available.Pane->SetItemSelected(i, true);
  pane.AddSelected();
  EXPECT_EQ(pane.Content.Count(), 12);
  EXPECT_FALSE(enabled(pane)[add]);
  pane.ReadLayout(read);
  EXPECT_EQ(read[11], 11);
  for (std::int32_t i = 0; i < pane.Content.Count(); ++i) pane.Content.Pane->SetItemSelected(i, true);
  pane.RemoveSelected();
  EXPECT_EQ(pane.Content.Count(), 0);
  EXPECT_EQ(enabled(pane), (std::vector<bool>{true, false, false, false, false, false}));
  pane.Done();
  // The aggregate organisation never offers event_kind.
  CContentEditPane aggregate;
  TLayout none;
  NamesToIndexes(kAggregateNames, "", none);
  aggregate.Init(vcore::TRect{0, 0, 250, 90}, 16, "aggregate_content", sizeof kAggregateNames - 2, kAggregateNames,
                 kAggregateExcluded, true, kAggregateLimit, none);
  EXPECT_EQ(aggregate.Available.Count(), 19);
  EXPECT_EQ(aggregate.Available.Pane->Find("event_kind"), -1);
  aggregate.Done();
}

}  // namespace
}  // namespace vi_alarmview_test
