// The 3D data viewer described to the instrument inspector, over sections
// compiled by the real compiler: the rows of every level (keyword, hint,
// whether it is defined, its value or the level it opens) against the
// table of the viewer's description; the rows that hold their defaults in
// a bare section; the repeated levels' flags; the cell editors handed
// over (the active group's list, the time interval's durations, the data
// element with its index); and the section written back from the rows,
// which keeps the print setup and its zooming and reads back the same.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../vi_deview/tests/section/viewer_host.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "vchart/groups.h"
#include "vi_cdeview/chooser.h"
#include "vi_deview3d/viewer.h"
#include "vi_dlg/celledit.h"
#include "viewer_host.h"
#include "views/view.h"
#include "w32/codepage.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;
using vi_deview_test::CPositionCompiler;

// One rule the viewer gave, its texts in UTF-8; the pane's class is
// looked at before the pane is disposed.
struct TRule {
  qk_desc::TSyntaxToken Token;
  DWORD Part;
  std::string Text, Hint, List;
  std::uint64_t Flags;
  std::string Pane;  // "list", "choice", "element" or ""
  std::string PaneValue;
  int PaneItems = -1;
  std::string PaneShown;
};

class CRuleRecorder : public qk_vinst::IRuleReceiver {
 public:
  std::vector<TRule> Rules;
  void Rule(qk_desc::TSyntaxToken token, DWORD part, DWORD, const char* text, DWORD, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes, DWORD, const char* list,
            view::CView* pane) override {
    const auto utf8 = [](const char* s) { return w32::Cp1250ToUtf8(s != nullptr ? s : ""); };
    TRule r;
    r.Token = token;
    r.Part = part;
    r.Text = utf8(text);
    r.Hint = utf8(hint);
    r.List = utf8(list);
    r.Flags = flags;
    if (auto* l = dynamic_cast<vi_dlg::CListCellEdit*>(pane)) {
      r.Pane = "list";
      r.PaneValue = utf8(l->Value);
      r.PaneItems = l->Combo.Count();
      r.PaneShown = utf8(l->Combo.GetText().c_str());
    } else if (auto* c = dynamic_cast<vi_dlg::CChoiceCellEdit*>(pane)) {
      r.Pane = "choice";
      r.PaneValue = utf8(c->Value);
      r.PaneShown = utf8(c->DefaultText);
    } else if (auto* b = dynamic_cast<vi_cdeview::CElementCellEdit*>(pane)) {
      r.Pane = "element";
      r.PaneValue = utf8(b->Value);
      r.PaneShown = utf8(std::string(b->EditBox.Text()).c_str());
    } else if (pane != nullptr) {
      r.Pane = "other";
    }
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    Rules.push_back(r);
  }
};

// The rows of a level: "keyword|hint|defined|value" for a keyword (its
// value the text of the value rule), "keyword|hint|defined|->level" for
// a block.
std::vector<std::string> RowsOf(const std::vector<TRule>& rules) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const TRule& r = rules[i];
    const std::string head = r.Text + "|" + r.Hint + "|" + ((r.Flags & qk_vinst::rfDefined) ? "1" : "0") + "|";
    if (r.Token == qk_desc::stBlock) {
      rows.push_back(head + "->" + std::to_string(r.Part));
    } else if (r.Token == qk_desc::stKeyword) {
      std::size_t v = i + 1;
      while (v < rules.size() && rules[v].Token == qk_desc::stEqual) ++v;
      rows.push_back(head + (v < rules.size() ? rules[v].Text : std::string("?")));
      i = v;
    }
  }
  return rows;
}

std::vector<TRule> Describe(CViewer& v, DWORD level) {
  CRuleRecorder recorder;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&recorder);
  v.DescribeProperties(level, &e);
  return recorder.Rules;
}

// The rows the viewer adds to a level (the 3D base's rows of the
// instrument's level come first and are left out).
std::vector<std::string> ViewerRows(CViewer& v, DWORD level) {
  std::vector<std::string> rows = RowsOf(Describe(v, level));
  if (level == kLevelInstrument) {
    std::size_t own = 0;
    while (own < rows.size() && rows[own].rfind("blink|", 0) != 0) ++own;
    rows.erase(rows.begin(), rows.begin() + std::ptrdiff_t(own));
  }
  return rows;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(QK_TEST_DATA_DIR) + "/section/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A viewer with nothing but its place.
std::string BareApplication(const std::string& body = "") {
  return "data\nvar\n  t1 : real;\nend_var;\nend_data;\n"
         "instrument\n  panel main; owner = background; position = 0, 0, 600, 400; end_panel;\n"
         "  gl_data_viewer dv;\n    owner = main;\n    position = 10, 20, 500, 300;\n" +
         body + "\n  end_gl_data_viewer;\nend_instrument;\n";
}

class ViewerDescription : public CPluginSuite {
 protected:
  CViewer* Compile(const std::string& utf8) {
    if (!compiler.Compile(utf8)) {
      ADD_FAILURE() << compiler.FirstMessage();
      return nullptr;
    }
    EXPECT_TRUE(compiler.Errors.empty()) << compiler.FirstMessage();
    return dynamic_cast<CViewer*>(compiler.Instrument("dv"));
  }
  CPositionCompiler compiler;
};

// The levels in the order the table below gives them.
const DWORD kDescribedLevels[] = {kLevelInstrument, kLevelChart,     kLevelTitle,  kLevelPrintSetup, kLevelHeader,
                                  kLevelHeader + 3, kLevelFooter,    kLevelGroup,  kLevelItem,       kLevelMask,
                                  kLevelGrid,       kLevelTimeAxis,  kLevelAxis,   kLevelValues,     kLevelColors,
                                  kLevelBlinkColors, kLevelGridColor};

TEST_F(ViewerDescription, EveryLevelGivesItsRowsInOrder) {
  CViewer* v = Compile(Fixture("described.qk"));
  ASSERT_NE(v, nullptr);
  // keyword | hint | defined | value or the level opened. The group and
  // item levels describe the lists' current items (the last ones read).
  const std::vector<std::vector<std::string>> expected = {
      {"blink|Podmínka pro blikání|0|", "blink_rate|Frekvence blikání|0|normal",
       "content|Vzhled přístroje|1|title, grid, back_side", "tool_content|Obsah menu|1|change_group, print",
       "time_zone|UTC/Locale|1|utc",
       "user_rights|Oprávnění operátora pro změnu zobrazovaných datových elementů.|1|mask",
       "history|Počet pamatovaných hodnot u datových elementů bez vlastní historie.|1|999",
       "chart_description|Popis grafu|1|->17", "title|Titulek grafu|1|->19",
       "print_setup|Nastavení parametrů tisku|1|->21", "data_group|Popis skupiny datových elementů|1|->30",
       "data_group|Popis skupiny datových elementů|1|->30",
       "active_group|Název aktivní skupiny datových elementů|1|'ostatni'",
       "mask_element|Masky datových položek.|1|->31", "colors|Nastavení barev|1|->46",
       "blink_colors|Nastavení alternativních barev|1|->47"},
      {"chart_type|Typ grafu|1|cylinder", "sloping_chart|Otočený graf.|1|false", "font|Font|0|font_text",
       "text_color|Barva popisu osy|1|lred", "grid|Mřížka|1|->35", "time_axis||1|->38",
       "axis_element|Popis osy|1|->40", "values||1|->41"},
      {"refresh_title|Povoluje aktualizaci titulku grafu při změně zobrazované skupiny.|1|false",
       "text|První řádek titulku|1|'Nádrže'", "font|Font|0|font_text", "text_color|Barva textu prvního řádku|0|black",
       "group_font|Font názvu grupy|0|font_text", "group_text_color|Barva textu názvu grupy|0|black"},
      // No zooming in the 3D form, though the section sets it.
      {"print_interval_type|Rozsah tisknutých dat|0|default", "time_interval|Rozsah tisknutých dat|0|'1m'",
       "first_page_number|Číslo první tiskové strany.|1|3", "header|Hlavička tiskové strany|1|->22",
       "footer|Patička tiskové strany|0|->26"},
      {"visible|Tisknout hlavičku tiskové strany|1|true", "left_part|Levý oddíl|0|->23",
       "middle_part|Prostřední oddíl|0|->24", "righ_part|Pravý oddíl|1|->25"},
      {"text|Obsah prvního řádku|1|'Strana #'", "font|Font prvního řádku|0|font_text",
       "text_2|Obsah druhého řádku|0|''", "font_2|Font druhého řádku|0|font_text"},
      {"visible|Tisknout patičku tiskové strany|0|false", "left_part|Levý oddíl|0|->27",
       "middle_part|Prostřední oddíl|0|->28", "righ_part|Pravý oddíl|0|->29"},
      {"group_name|Název skupiny datových elementů|1|'ostatni'", "title|Titulek skupiny|0|''",
       "item|Seznam datových elementů|1|->42", "item|Seznam datových elementů|1|->42"},
      // The array entry keeps its index.
      {"data_element||1|'levels[3]'", "line_width|Tloušťka čáry|0|2", "color||0|",
       "mask|Maska pro zobrazení číselné hodnoty|1|'0.0'", "description|Text legendy|0|''"},
      {"section_mask|Maska sekce.|1|'Tanks'", "element_mask|Maska datového elementu.|1|'Tank?'"},
      {"minor_grid|Vedlejší mřížka|1|true", "grid_color|Barva mřížky|1|lblue"},
      {"time_interval|Délka časové osy|1|'1h'", "grid_count|Počet úseků na časové ose|1|6",
       "label|Titulek časové osy|1|'Čas'", "date_mask|Maska pro zobrazení data|0|''",
       "time_mask|Maska pro zobrazení času|1|'HH:mm'"},
      {"label|Jméno osy|1|'Hladina'", "units|Jednotky|1|'m'", "scale_type|Měřítko|1|log",
       "dec_places|Počet desetinných míst|1|2", "range_from|Spodní hodnota stupnice|1|1",
       "range_to|Horní hodnota stupnice|1|1000", "low_limit|Dolní limit|1|25", "high_limit|Horní limit|1|75",
       "major_incr|Hlavní jednotka|1|10", "minor_incr|Vedlejší jednotka|1|1"},
      {"dec_places|Počet desetinných míst|1|2", "date_mask|Maska pro zobrazení data|1|'dd.MM.'",
       "time_mask|Maska pro zobrazení času|0|'HH:mm:ss,fff'", "font|Font|0|font_text",
       "text_color|Barva textu.|0|black", "paper_color|Barva pozadí|0|white"},
      {"background_color|Barva pozadí|1|0, 0, 64"},
      {"background_blink_color|Alternativní barva pozadí|1|lyellow"},
      {"grid_color|Barva mřížky|1|lblue"},
  };
  ASSERT_EQ(expected.size(), std::size(kDescribedLevels));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(kDescribedLevels[i]));
    EXPECT_EQ(ViewerRows(*v, kDescribedLevels[i]), expected[i]);
  }
  // Levels that are not the viewer's describe nothing.
  for (DWORD level : {DWORD(18), DWORD(20), DWORD(39), DWORD(43), DWORD(48), kLevel3DBase})
    EXPECT_TRUE(Describe(*v, level).empty()) << level;
}

TEST_F(ViewerDescription, ABareViewerLeavesItsRowsUndefined) {
  CViewer* v = Compile(BareApplication());
  ASSERT_NE(v, nullptr);
  std::vector<std::string> defined;
  for (DWORD level : kDescribedLevels)
    for (const std::string& row : ViewerRows(*v, level))
      if (row.find("|1|") != std::string::npos)
        defined.push_back(std::to_string(level) + " " + row.substr(0, row.find('|')));
  // What the description always defines: the chart's and the title's
  // blocks, the Y axis (the section reading made one), and the time axis'
  // mask, whose default in the chart is the seconds' mask. The empty
  // content a bare section reads is not defined (nothing could write it).
  const std::vector<std::string> always = {
      "16 chart_description", "16 title",         "17 time_axis",     "17 axis_element",
      "38 time_mask",     "40 label",             "40 units",         "40 scale_type",    "40 dec_places",
      "40 range_from",    "40 range_to",          "40 low_limit",     "40 high_limit",    "40 major_incr",
      "40 minor_incr"};
  EXPECT_EQ(defined, always);
  // With no group, the group level is one row of an empty list, and the
  // levels of the current group and item give their rows empty.
  const std::vector<TRule> top = Describe(*v, kLevelInstrument);
  bool sawGroups = false;
  for (const TRule& r : top)
    if (r.Token == qk_desc::stBlock && r.Text == "data_group") {
      EXPECT_EQ(r.Flags, 4u);
      sawGroups = true;
    }
  EXPECT_TRUE(sawGroups);
}

TEST_F(ViewerDescription, RepeatedLevelsAndTheColourRows) {
  CViewer* v = Compile(Fixture("described.qk"));
  ASSERT_NE(v, nullptr);
  const auto flagsOf = [](const std::vector<TRule>& rules, const char* block) {
    std::vector<std::uint64_t> flags;
    for (const TRule& r : rules)
      if (r.Token == qk_desc::stBlock && r.Text == block) flags.push_back(r.Flags);
    return flags;
  };
  const std::vector<TRule> top = Describe(*v, kLevelInstrument);
  EXPECT_EQ(flagsOf(top, "data_group"), (std::vector<std::uint64_t>{6, 10}));
  EXPECT_EQ(flagsOf(top, "mask_element"), (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(flagsOf(top, "colors"), (std::vector<std::uint64_t>{0x80000002u}));
  EXPECT_EQ(flagsOf(top, "blink_colors"), (std::vector<std::uint64_t>{(std::uint64_t(1) << 32) | 2}));
  // Each group row made its group current: the group level then describes
  // the first group, whose one item is the current one.
  v->chart.Groups->Locate(v->chart.Groups->first);
  const std::vector<TRule> group = Describe(*v, kLevelGroup);
  EXPECT_EQ(flagsOf(group, "item"), (std::vector<std::uint64_t>{6}));
  EXPECT_EQ(RowsOf(group)[0], "group_name|Název skupiny datových elementů|1|'nadrze'");
  EXPECT_EQ(RowsOf(Describe(*v, kLevelItem))[0], "data_element||1|'Tank*'");
  // White is the background's default; a bare viewer's colours are its
  // defaults.
  v->chart.Options.BackgroundColor = 0xFFFFFF;
  EXPECT_EQ(flagsOf(Describe(*v, kLevelInstrument), "colors"), (std::vector<std::uint64_t>{0x80000000u}));
  CPositionCompiler bare;
  ASSERT_TRUE(bare.Compile(BareApplication())) << bare.FirstMessage();
  auto* plain = dynamic_cast<CViewer*>(bare.Instrument("dv"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(flagsOf(Describe(*plain, kLevelInstrument), "blink_colors"),
            (std::vector<std::uint64_t>{std::uint64_t(1) << 32}));
}

TEST_F(ViewerDescription, TheCellEditorsHandedOver) {
  CViewer* v = Compile(Fixture("described.qk"));
  ASSERT_NE(v, nullptr);
  const auto paneOf = [](const std::vector<TRule>& rules, const char* keyword) -> TRule {
    for (std::size_t i = 0; i < rules.size(); ++i)
      if (rules[i].Token == qk_desc::stKeyword && rules[i].Text == keyword)
        for (std::size_t j = i + 1; j < rules.size() && rules[j].Token != qk_desc::stKeyword; ++j)
          if (rules[j].Token == qk_desc::stCellPane) return rules[j];
    return TRule{};
  };
  // The active group's list holds the group names, the stored one chosen.
  const TRule active = paneOf(Describe(*v, kLevelInstrument), "active_group");
  EXPECT_EQ(active.Pane, "list");
  EXPECT_EQ(active.Part, 43u);
  EXPECT_EQ(active.PaneItems, 2);
  EXPECT_EQ(active.PaneShown, "ostatni");
  // Without a stored name the first group is taken.
  v->chart.ActiveGroupName[0] = 0;
  const TRule first = paneOf(Describe(*v, kLevelInstrument), "active_group");
  EXPECT_EQ(first.PaneValue, "nadrze");
  // The durations: the time axis' and the print setup's, 60 s offered.
  const TRule axis = paneOf(Describe(*v, kLevelTimeAxis), "time_interval");
  EXPECT_EQ(axis.Pane, "choice");
  EXPECT_EQ(axis.PaneValue, "1h");
  EXPECT_EQ(axis.PaneShown, "1m");
  EXPECT_EQ(paneOf(Describe(*v, kLevelPrintSetup), "time_interval").Pane, "choice");
  // The data element's browser shows the entry in apostrophes with its
  // index.
  const TRule element = paneOf(Describe(*v, kLevelItem), "data_element");
  EXPECT_EQ(element.Pane, "element");
  EXPECT_EQ(element.PaneShown, "'levels[3]'");
}

TEST_F(ViewerDescription, TheWrittenSectionKeepsWhatWasRead) {
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(Fixture("described.qk"));
  ASSERT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  for (const char* written :
       {"history = 999", "print_setup", "zooming = maximize", "first_page_number = 3", "righ_part",
        "text = 'Strana #'", "levels[3]", "group_name = 'ostatni'", "active_group = 'ostatni'",
        "section_mask = 'Tanks'", "chart_type = cylinder", "time_interval = '1h'", "range_to = 1000"})
    EXPECT_NE(trip.First.find(written), std::string::npos) << written << " in\n" << trip.First;
}

}  // namespace
}  // namespace vi_deview3d_test
