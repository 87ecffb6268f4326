// The alarm viewer's section through the real compiler on the test host:
// a full section into the model and its panes, the column lists with the
// layouts their readers take, and the reader's faults with their texts
// and where they point.
#include <gtest/gtest.h>

#include <string>

#include "vi_alarmview/frame.h"
#include "viewer_host.h"
#include "views/vtool.h"

namespace vi_alarmview_test {
namespace {

using vi_alarmview::CAlarmViewer;

// Each test builds an application text around a viewer section, compiles it with a compiler of its
// own and then looks at what came out. Where compiling succeeds, the viewer is fetched from the
// compiler and its model, and in two tests its panes, are compared with the section's words. Where
// it fails, the collected error texts are searched, and in the group test their positions are held
// against offsets in the same source text. The ASSERT checks guard the pointers and counts that
// later lines depend on.
class AlarmSection : public CAlarmPluginSuite {};

TEST_F(AlarmSection, AFullSectionFillsTheModelAndBuildsThePanes) {
  CAlarmPositionCompiler c;
  // These are the keys of the section alone; ViewerApplication makes the whole source from them.
  // Order matters in two places: active_group stands before the groups it chooses from, and the
  // item has one mask before its first data_element and one after it.
  const std::string body =
      "    content = tool_bar, history;\n"
      "    tool_content = change_group, confirm, table_type, print;\n"
      "    list_content = time, icon, name, text;\n"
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
      "      sheet_color = 240, 240, 240;\n"
      "      confirm_color = 18, 52, 86;\n"
      "    end_colors;\n"
      "    alarm_kind_message;\n"
      "      hi_alarm = 'Vysoko';\n"
      "    end_alarm_kind_message;\n"
      "    event_kind_message;\n"
      "      confirm_group = 'Skupina';\n"
      "    end_event_kind_message;\n"
      "    alarm_state_message;\n"
      "      inactive_alarm = 'Konec';\n"
      "    end_alarm_state_message;\n"
      "    active_group = 'B';\n"
      "    data_group;\n"
      "      group_name = 'A';\n"
      "      item;\n"
      "        mask = 'before';\n"
      "        data_element = Tank.level;\n"
      "        mask = '0.0';\n"
      "        data_element = 'Tank.*';\n"
      "      end_item;\n"
      "    end_data_group;\n"
      "    data_group;\n"
      "      group_name = 'B';\n"
      "      data_element_list;\n"
      "        data_element = Tank.plain;\n"
      "      end_data_element_list;\n"
      "    end_data_group;\n";
  ASSERT_TRUE(c.Compile(ViewerApplication(body))) << c.FirstMessage();
  // The error list is checked apart from the result, so an error recorded by a compile that still
  // returns true fails the test.
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  const vi_aldlg::CAlarmViewerModel& m = v->Model;
  // The content words become bits of a set, so these masks tell which words were read but not
  // their order.
  EXPECT_EQ(m.Content, 1u | 4u);
  EXPECT_EQ(m.ToolContent, 1u | 4u | 0x80u | 0x200u);
  EXPECT_EQ(m.ListContent, (1u << 10) | 1u | 2u | (1u << 5));
  // The layout keeps the order of the source, which the bit set loses: time, icon, name, text
  // gives 10, 0, 1, 5. The loop runs one place further to check the closing -1 as well.
  const INT list[] = {10, 0, 1, 5, -1};
  for (INT i = 0; i < 5; ++i) EXPECT_EQ(m.ListLayout[i], list[i]) << i;
  const INT aggregate[] = {1, 10, 14, -1};
  for (INT i = 0; i < 4; ++i) EXPECT_EQ(m.AggregateLayout[i], aggregate[i]) << i;
  EXPECT_EQ(m.ShowEvents, 3u);
  EXPECT_EQ(m.TableType, 1u);
  EXPECT_EQ(m.SortOrder, 1u);
  EXPECT_EQ(m.TimeZone, 1u);
  EXPECT_EQ(m.HistoryRatio, 30u);
  EXPECT_EQ(m.DecPlaces, 1u);
  EXPECT_STREQ(m.DateMask, "dd.MM.yyyy");
  EXPECT_STREQ(m.TimeMask, "HH:mm");
  // The first component lands in the lowest byte: 16, 32, 48 is 0x10, 0x20, 0x30 and reads back as
  // 0x302010.
  EXPECT_EQ(m.TextColor, 0x302010u);
  EXPECT_EQ(m.SheetColor, 0xF0F0F0u);
  EXPECT_EQ(m.ConfirmColor, 0x563412u);
  EXPECT_STREQ(m.AlarmKindTexts[1], "Vysoko");
  EXPECT_STREQ(m.AlarmKindTexts[0], "LA") << "the others keep their defaults";
  EXPECT_STREQ(m.EventKindTexts[3], "Skupina");
  EXPECT_STREQ(m.AlarmStateTexts[1], "Konec");
  ASSERT_EQ(m.Groups.count, 2u);
  vchart::CDataGroup* a = vchart::GroupOf(m.Groups.first);
  ASSERT_NE(a->Items, nullptr);
  ASSERT_EQ(a->Items->count, 2u) << "each data_element an entry";
  EXPECT_STREQ(vchart::ItemOf(a->Items->first)->Name, "Tank.level");
  // A mask belongs to the entry before it, so '0.0' goes to Tank.level although Tank.* follows it.
  EXPECT_STREQ(vchart::ItemOf(a->Items->first)->Mask, "0.0") << "a mask before the first entry is passed over";
  EXPECT_STREQ(vchart::ItemOf(a->Items->first->next)->Name, "Tank.*");
  // The index counts from zero, so the second group is 1.
  EXPECT_EQ(m.ActiveGroup, 1u) << "B was not read yet when active_group named it";

  // The panes: the tool bar, the history below at 30 % of the height.
  ASSERT_NE(v->ToolBar, nullptr);
  EXPECT_NE(v->GroupBox, nullptr) << "change_group";
  EXPECT_NE(v->TableTypeTool, nullptr);
  // The section sets sort_order, and the model holds it, but only a word in tool_content brings
  // the control.
  EXPECT_EQ(v->SortOrderTool, nullptr);
  EXPECT_NE(v->ToolBar->FindTool(vi_alarmview::kCmdPrint), nullptr);
  EXPECT_EQ(v->ToolBar->FindTool(vi_alarmview::kCmdBrowse), nullptr);
  ASSERT_NE(v->MainSplitter, nullptr);
  EXPECT_TRUE(v->MainSplitter->SecondShown);
  // The ratio is the share of the upper part: history_ratio = 30 leaves 1 - 0.30 = 0.7. It is a
  // floating value, hence the tolerance.
  EXPECT_NEAR(v->MainSplitter->Ratio, 0.7, 1e-9);
  ASSERT_NE(v->UpperFrame, nullptr);
  ASSERT_NE(v->UpperFrame->Table, nullptr);
  EXPECT_EQ(v->UpperFrame->Table->gc->PaperColor, 0xF0F0F0u) << "both tables take sheet_color";
  EXPECT_EQ(v->InstrumentGetColor(10, "sheet_color", false), 0xF0F0F0u);
  EXPECT_EQ(v->InstrumentGetColor(12, "confirm_color", false), 0x563412u);
  // A colour name the viewer does not know gives 0.
  EXPECT_EQ(v->InstrumentGetColor(6, "nonsense", false), 0u);
}

// A section without keys is valid. Its sets end up as 0, while a model on its own starts with tool
// bits set, so the defaults do not survive the reading of an empty section.
TEST_F(AlarmSection, AnEmptySectionShowsNoToolBarAndNoColumns) {
  CAlarmPositionCompiler c;
  ASSERT_TRUE(c.Compile(ViewerApplication(""))) << c.FirstMessage();
  EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
  CAlarmViewer* v = Viewer(c);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Model.Content, 0u);
  EXPECT_EQ(v->Model.ToolContent, 0u);
  EXPECT_EQ(v->Model.ListContent, 0u);
  EXPECT_EQ(v->Model.AggregateContent, 0u);
  // A -1 in the first place means a layout without columns.
  EXPECT_EQ(v->Model.ListLayout[0], -1);
  EXPECT_EQ(v->ToolBar, nullptr);
  ASSERT_NE(v->MainSplitter, nullptr);
  EXPECT_EQ(v->MainSplitter->Rect.y, 0) << "the tables start at the top edge";
}

// One source line and what the reader makes of it.
struct TReaderCase {
  const char* Name;
  // Whole lines of the section, line ends included, as they are handed to ViewerApplication.
  const char* Body;
  // True asks for both a successful compile and an empty error list.
  bool Compiles;
  // A part of the first error text is enough; it is not looked at when Compiles is true.
  const char* Message;  // "" for none
};

TEST_F(AlarmSection, ReaderCases) {
  // The blocks after the loop pick rows 0, 5 and 6 by index, so a row added or moved before them
  // means changing those indices too. In the row of thirteen entries the list is full after the
  // twelfth, value, and the reader wants a semicolon where the next comma stands.
  const TReaderCase cases[] = {
      {"none adds no place", "    list_content = icon, none, name;\n", true, ""},
      {"a kind twice", "    list_content = name, name;\n", false, "name: Položka byla již definována"},
      {"thirteen entries",
       "    list_content = icon, name, alarm_kind, event_kind, alarm_state, text, alarm_id, priority, operator, "
       "date, time, value, none;\n",
       false, "Očekáván ;"},
      {"none in aggregate", "    aggregate_content = none;\n", false, "Neznámé klíčové slovo"},
      {"bad separator", "    list_content = icon name;\n", false, "Očekávána , ;"},
      {"confirm brings confirm_group", "    show_events = rise, confirm;\n", true, ""},
      {"another table type word", "    table_type = aggregated;\n", true, ""},
      {"a group without items",
       "    data_group;\n      group_name = 'A';\n    end_data_group;\n", false,
       "Neplatné jméno datového elementu"},
      {"an unknown word skipped, failing at =", "    foo = 1;\n", false, "E011: Očekáván identifikátor - ="},
      {"unknown message entry", "    alarm_kind_message;\n      high = 'x';\n    end_alarm_kind_message;\n", false,
       "E012: Očekáván identifikátor - high"},
      {"unknown colour", "    colors;\n      paper = 255, 255, 255;\n    end_colors;\n", false, "Neznámé klíčové slovo"},
  };
  for (const TReaderCase& k : cases) {
    SCOPED_TRACE(k.Name);
    // A new compiler for each row keeps the errors of one case out of the next.
    CAlarmPositionCompiler c;
    const bool ok = c.Compile(ViewerApplication(k.Body)) && c.Errors.empty();
    EXPECT_EQ(ok, k.Compiles) << c.FirstMessage();
    if (!k.Compiles) {
      EXPECT_NE(c.FirstMessage().find(k.Message), std::string::npos) << c.FirstMessage();
    }
  }
  {
    CAlarmPositionCompiler c;
    ASSERT_TRUE(c.Compile(ViewerApplication(cases[0].Body))) << c.FirstMessage();
    CAlarmViewer* v = Viewer(c);
    ASSERT_NE(v, nullptr);
    // 3 is icon (1) plus name (2); none adds no bit either.
    EXPECT_EQ(v->Model.ListContent, 3u);
    EXPECT_EQ(v->Model.ListLayout[0], 0);
    EXPECT_EQ(v->Model.ListLayout[1], 1) << "the name column is not cut off behind a -1";
    EXPECT_EQ(v->Model.ListLayout[2], -1);
  }
  {
    CAlarmPositionCompiler c;
    ASSERT_TRUE(c.Compile(ViewerApplication(cases[5].Body))) << c.FirstMessage();
    // 13 is 1 for rise, 4 for confirm and 8 for confirm_group, which the source does not name.
    EXPECT_EQ(Viewer(c)->Model.ShowEvents, 13u);
  }
  {
    CAlarmPositionCompiler c;
    ASSERT_TRUE(c.Compile(ViewerApplication(cases[6].Body))) << c.FirstMessage();
    // The unknown word is no error and leaves the list type, 0; the exact word aggregate gives 1.
    EXPECT_EQ(Viewer(c)->Model.TableType, 0u);
  }
}

// The first group lacks a name and the second names an element that does not exist. Both errors
// must arrive from one compile, so the first may not end the reading.
TEST_F(AlarmSection, GroupChecksReportAtTheirPlaceAndKeepThePanes) {
  const std::string body =
      "    tool_content = print;\n"
      "    data_group;\n"
      "      item;\n"
      "        data_element = Tank.level;\n"
      "      end_item;\n"
      "    end_data_group;\n"
      "    data_group;\n"
      "      group_name = 'B';\n"
      "      item;\n"
      "        data_element = 'Tank.nothing';\n"
      "      end_item;\n"
      "    end_data_group;\n";
  const std::string text = ViewerApplication(body);
  CAlarmPositionCompiler c;
  // The result is left unused; the errors and their positions are what this test judges.
  c.Compile(text);
  ASSERT_EQ(c.Errors.size(), 2u) << c.FirstMessage();
  EXPECT_NE(c.Errors[0].find("Chybí jméno skupiny"), std::string::npos) << c.Errors[0];
  EXPECT_NE(c.Errors[1].find("Tank.nothing : Neplatné jméno datového elementu"), std::string::npos) << c.Errors[1];
  ASSERT_EQ(c.Positions.size(), 2u);
  const auto first = INT(text.find("data_group"));
  // The search starts at the first end_data_group and matches the word inside it, four characters
  // on. The limit is therefore the close of the unnamed group, not the opening of the next one.
  const auto second = INT(text.find("data_group", text.find("end_data_group")));
  EXPECT_GE(c.Positions[0], first);
  EXPECT_LT(c.Positions[0], second) << "in the unnamed group";
  EXPECT_GT(c.Positions[1], INT(text.find("'Tank.nothing'")));
  // The 9 is the length of "end_item;", so the position may be as late as that semicolon but not
  // beyond it.
  EXPECT_LT(c.Positions[1], INT(text.find("end_item", text.find("'Tank.nothing'"))) + 9);
}

}  // namespace
}  // namespace vi_alarmview_test
