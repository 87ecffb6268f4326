// The data viewer described to the instrument inspector: the rows of every
// level over a compiled section, against a golden text (the repeated
// blocks walked as the inspector walks them); the section written back by
// the source generator from those rows reads back the same; and the rows
// that depend on the defaults, the orientation and the number of groups.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "vi_deview/viewer.h"
#include "viewer_host.h"
#include "views/view.h"
#include "w32/codepage.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;
using qk::DWORD;

// The rows, a line each: token, text, level, flags, editor, hint, list.
class CDescribedRows : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::string> Lines;
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD, const char* text, DWORD, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes editor, DWORD, const char* list,
            view::CView* pane) override {
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    const auto utf8 = [](const char* s) { return w32::Cp1250ToUtf8(s != nullptr ? s : ""); };
    char state[32] = "";
    std::snprintf(state, sizeof state, "%llx", static_cast<unsigned long long>(flags));
    Lines.push_back(std::to_string(token) + " [" + utf8(text) + "] level " + std::to_string(part) + " state " + state +
                    " editor " + std::to_string(editor) + " {" + utf8(hint) + "} {" + utf8(list) + "}");
  }
};

std::string Application(const std::string& body) {
  return "var\n  t1 : real;\n  t2 : real;\n  pole : array [1..3] of real;\nend_var;\n"
         "instrument\n  data_viewer dv;\n    owner = background;\n    position = 10, 20, 400, 300;\n" +
         body + "\n  end_data_viewer;\nend_instrument;\n";
}

// A vertical chart with most blocks away from their defaults.
const char kFullBody[] =
    "    viewer_mode = chart;\n    history = 999;\n    time_zone = utc;\n    user_rights = mask;\n"
    "    content = title, grid;\n    tool_content = change_group, print;\n"
    "    chart_description;\n      orientation = vertical;\n      chart_type = stairs;\n"
    "      grid; minor_grid = true; major_line_style = dash; end_grid;\n"
    "      time_axis; position = right; begin_axis = down; label = 'Čas'; grid_count = 4; end_time_axis;\n"
    "      y_axes;\n        position = down;\n"
    "        axis_element; name = 'Teplota'; units = '°C'; range_to = 200; high_limit = 150; end_axis_element;\n"
    "        axis_element; name = 'Tlak'; scale_type = log; end_axis_element;\n"
    "      end_y_axes;\n      legend; position = up; end_legend;\n"
    "    end_chart_description;\n"
    "    table_description; dec_places = 1; date_mask = 'dd.MM.yyyy'; end_table_description;\n"
    "    title; text = 'Kotelna'; frame = true; end_title;\n"
    "    print_setup;\n      zooming = maximize;\n      first_page_number = 3;\n"
    "      header; visible = true; righ_part; text = 'Strana #'; end_righ_part; end_header;\n"
    "    end_print_setup;\n"
    "    data_group; group_name = 'kotle'; title = 'Kotle';\n"
    "      item data_element = t1; axis_name = 'Teplota'; end_item;\n"
    "      item data_element = pole[2]; axis_name = 'Tlak'; line_width = 3; description = 'Tlak 2'; end_item;\n"
    "    end_data_group;\n"
    "    data_group; group_name = 'druhá'; item data_element = t2; axis_name = 'Tlak'; end_item; end_data_group;\n"
    "    active_group = 'druhá';\n"
    "    mask_element; section_mask = '*'; element_mask = 't?'; end_mask_element;\n"
    "    colors; background_color = 0, 0, 255; end_colors;\n";

// Every level's rows, the repeated ones once for each item as the
// inspector opens them.
std::vector<std::string> AllRows(CViewer& v) {
  CDescribedRows rows;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rows);
  const auto level = [&](DWORD n, const std::string& what = "") {
    rows.Lines.push_back("-- level " + std::to_string(n) + what);
    v.DescribeProperties(n, &e);
  };
  for (DWORD n : {kLevelInstrument, kLevelChart, kLevelTable, kLevelTitle, kLevelLegend, kLevelPrintSetup,
                  kLevelHeader, kLevelHeader + 3, kLevelFooter, kLevelGrid, kLevelTimeAxis})
    level(n);
  for (vlist::CListElem* a = v.chart.Axes->first; a != nullptr; a = a->next) {
    v.chart.Axes->Locate(a);
    level(kLevelAxis, ", axis " + std::string(static_cast<vchart::CAxis*>(a)->Name));
  }
  level(kLevelYAxes);
  for (vlist::CListElem* g = v.chart.Groups->first; g != nullptr; g = g->next) {
    v.chart.Groups->Locate(g);
    auto* group = vchart::GroupOf(g);
    level(kLevelGroup, ", group " + w32::Cp1250ToUtf8(group->Name));
    for (vlist::CListElem* i = group->Items->first; i != nullptr; i = i->next) {
      group->Items->Locate(i);
      level(kLevelItem, ", item " + std::string(vchart::ItemOf(i)->Name));
    }
  }
  v.chart.Masks.Locate(v.chart.Masks.first);
  for (DWORD n : {kLevelMask, kLevelValues, kLevelColors, kLevelBlinkColors}) level(n);
  // Levels that are not the viewer's describe nothing.
  const std::size_t before = rows.Lines.size();
  for (DWORD n : {DWORD(15), DWORD(32), DWORD(48)}) v.DescribeProperties(n, &e);
  EXPECT_EQ(rows.Lines.size(), before);
  return rows.Lines;
}

// The rows of the instrument's level and the time axis's of a viewer of
// that body (none when it does not compile).
std::vector<std::string> InstrumentAndTimeAxisRows(const std::string& body) {
  vi_basic_test::CSectionCompiler c;
  auto* v = c.Compile(Application(body)) ? dynamic_cast<CViewer*>(c.Instrument("dv")) : nullptr;
  if (v == nullptr) return {};
  CDescribedRows rows;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rows);
  v->DescribeProperties(kLevelInstrument, &e);
  v->DescribeProperties(kLevelTimeAxis, &e);
  return rows.Lines;
}

bool HasPiece(const std::vector<std::string>& lines, const std::string& piece) {
  for (const std::string& l : lines)
    if (l.find(piece) != std::string::npos) return true;
  return false;
}

class ViewerDescription : public CPluginSuite {};

TEST_F(ViewerDescription, RowsOfEveryLevelMatchTheGolden) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(Application(kFullBody))) << c.FirstMessage();
  ASSERT_TRUE(c.Errors.empty()) << c.FirstMessage();
  auto* v = dynamic_cast<CViewer*>(c.Instrument("dv"));
  ASSERT_NE(v, nullptr);
  const std::vector<std::string> lines = AllRows(*v);
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/describe.txt";
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  if (UpdateGoldens()) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, vi_basic_test::ReadFile(path));
}

TEST_F(ViewerDescription, TheWrittenSectionReadsBackTheSame) {
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(Application(kFullBody));
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* written : {"history = 999", "righ_part", "orientation = vertical", "group_name = 'druhá'",
                              "item", "pole[2]", "axis_element", "section_mask = '*'", "first_page_number = 3"})
    EXPECT_NE(trip.First.find(written), std::string::npos) << written << " in\n" << trip.First;
  // A limit colour changed alone is written back too.
  const vi_basic_test::TWrittenBack limit =
      vi_basic_test::WriteBack(Application("colors; high_limit_color = 0, 0, 255; end_colors;"));
  ASSERT_TRUE(limit.Ok) << limit.Message;
  EXPECT_EQ(limit.First, limit.Second);
  EXPECT_NE(limit.First.find("high_limit_color"), std::string::npos) << limit.First;
}

TEST_F(ViewerDescription, DefaultsOrientationAndGroupCount) {
  struct TCase {
    const char* Body;
    const char* Expected;  // a row piece that must be there
    const char* Absent;    // and one that must not
  };
  const TCase cases[] = {
      // history at its default is not defined, 999 is.
      {"", "[history] level 0 state 0", "[history] level 0 state 2"},
      {"history = 999;", "[history] level 0 state 2", "[history] level 0 state 0"},
      // Without groups data_group is one row of an empty list.
      {"", "[data_group] level 30 state 4 ", "[data_group] level 30 state 6"},
      // A horizontal chart's time axis sides; a vertical one's.
      {"", "{down;up}", "{up;down}"},
      {"chart_description; orientation = vertical; end_chart_description;", "{left;right}", "{down;up}"},
      // Either limit colour changed alone sets the colour block.
      {"", "[colors] level 46 state 80000000 ", "[colors] level 46 state 80000002"},
      {"colors; low_limit_color = 0, 255, 0; end_colors;", "[colors] level 46 state 80000002",
       "[colors] level 46 state 80000000 "},
      {"colors; high_limit_color = 0, 0, 255; end_colors;", "[colors] level 46 state 80000002",
       "[colors] level 46 state 80000000 "},
  };
  for (const TCase& t : cases) {
    const std::vector<std::string> rows = InstrumentAndTimeAxisRows(t.Body);
    ASSERT_FALSE(rows.empty()) << t.Body;
    EXPECT_TRUE(HasPiece(rows, t.Expected)) << t.Body << ": " << t.Expected;
    EXPECT_FALSE(HasPiece(rows, t.Absent)) << t.Body << ": " << t.Absent;
  }
  // Three groups give three rows, the first repeated and defined, the
  // others further items.
  std::string groups;
  for (const char* name : {"a", "b", "c"})
    groups += std::string("data_group; group_name = '") + name + "'; item data_element = t1; end_item; end_data_group;";
  std::vector<std::string> states;
  for (const std::string& l : InstrumentAndTimeAxisRows(groups))
    if (l.find("[data_group]") != std::string::npos) states.push_back(l.substr(l.find("state"), 8));
  EXPECT_EQ(states, (std::vector<std::string>{"state 6 ", "state a ", "state a "}));
}

}  // namespace
}  // namespace vi_deview_test
