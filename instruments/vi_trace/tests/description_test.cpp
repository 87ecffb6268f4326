// What the trend and the trend viewer tell the development environment:
// the inspector's rows of the trend's page, of an item and of its colours
// (through the inspector's own enumerator) against a golden text, the
// trend viewer's rows and when they count as defined, and the sections
// the writer makes from the descriptions, compiled and written again to
// the same text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "trace_host.h"
#include "trend_run.h"
#include "vi_trace/trend.h"
#include "vi_tvi/viewer_instrument.h"
#include "dv_trend/trendview.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using vi_trace::CTrend;

class TrendDescription : public vi_trace_test::CTraceHostSuite {};

// The rows of one part, a line each: token, text, hint, state, editor, list.
class CRowLines : public qk_vinst::IRuleReceiver {
 public:
  std::vector<std::string> Lines;
  void Rule(qk_desc::TSyntaxToken token, qk::DWORD part, qk::DWORD, const char* text, qk::DWORD, const char* hint,
            std::uint64_t flags, qk_desc::TExclusiveAttributes editor, qk::DWORD, const char* list,
            view::CView* pane) override {
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
    const auto utf8 = [](const char* t) { return w32::Cp1250ToUtf8(t != nullptr ? t : ""); };
    char state[32] = "";
    std::snprintf(state, sizeof state, "%llx", static_cast<unsigned long long>(flags));
    Lines.push_back(std::to_string(token) + " [" + utf8(text) + "] part " + std::to_string(part) + " state " + state +
                    " editor " + std::to_string(editor) + " {" + utf8(hint) + "} {" + utf8(list) + "}");
  }
};

std::vector<std::string> RowsOf(qk_vinst::CInstrument* t, qk::DWORD part) {
  CRowLines rows;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rows);
  t->DescribeProperties(part, &e);
  return rows.Lines;
}

// An application written from its descriptions, compiled and written
// again: the same text both times; the text without blanks.
std::string WrittenTwice(const std::string& app, std::string& written) {
  const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
  EXPECT_TRUE(trip.Ok) << trip.Message;
  EXPECT_EQ(trip.First, trip.Second);
  written = trip.First;
  std::string compact;
  for (char ch : trip.First)
    if (ch != ' ' && ch != '\r') compact += ch;
  return compact;
}

// The rows of the fixture trend: its page, its first item (the page's
// description leaves the last item current, so the first is located
// again), its colours.
TEST_F(TrendDescription, InspectorRowsOfTheFixtureTrend) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(vi_trace_test::Fixture("trend.qk"))) << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("tr"));
  ASSERT_NE(t, nullptr);
  std::vector<std::string> lines = RowsOf(t, qk_vinst::kFirstClassPart);
  lines.push_back("-- item 1");
  t->Items.Locate(t->ItemAt(1));
  for (const std::string& l : RowsOf(t, qk_vinst::kFirstClassPart + 1)) lines.push_back(l);
  lines.push_back("-- colors");
  for (const std::string& l : RowsOf(t, qk_vinst::kFirstClassPart + 2)) lines.push_back(l);
  vi_frame_test::ExpectGoldenLines("trend_inspector.txt", lines);
}

// The section written from the description compiles to a trend that
// writes the same text again, with the graph length, the items and the
// colours a section gave.
TEST_F(TrendDescription, TheWrittenSectionReadsBackTheSame) {
  for (const std::string& app :
       {vi_trace_test::Fixture("trend.qk"),
        std::string("instrument\n  trend t;\n    file name = 'T'; end_file;\n"
                    "    graph_length = 25, samples; content = x_ruler, h_control_panel;\n"
                    "    item name = 'A'; length = 6; dec_places = 1; expression = 1; range_from = -5;\n"
                    "      status = invisible; end_item;\n"
                    "    colors; graph_background = 0, 0, 255; value_text = 255, 0, 0; end_colors;\n"
                    "  end_trend;\nend_instrument;\n")}) {
    std::string written;
    const std::string compact = WrittenTwice(app, written);
    if (HasFailure()) return;
    const bool fixture = app.find("trend tr;") != std::string::npos;
    const std::vector<std::string> expected =
        fixture ? std::vector<std::string>{"graph_length=60,seconds;", "h_grid=4;", "title='Hladiny';",
                                           "name='LEVEL';", "name='WAVE';", "range_to=120;", "condition=gate;",
                                           "output=sampled;"}
                : std::vector<std::string>{"graph_length=25,samples;", "content=x_ruler,h_control_panel;",
                                           "range_from=-5;", "\ncolors\n", "graph_background=lblue;", "value_text=lred;"};
    for (const std::string& e : expected) EXPECT_NE(compact.find(e), std::string::npos) << e << "\n" << written;
    // The first item is the selected one when none is: the state the
    // writer writes.
    if (!fixture) {
      EXPECT_NE(compact.find("status=invisible,select;"), std::string::npos) << written;
    }
  }
}

// The keyword rows of a part that the inspector shows as defined.
std::vector<std::string> DefinedKeywords(qk_vinst::CInstrument* i, qk::DWORD part) {
  std::vector<std::string> out;
  for (const std::string& row : RowsOf(i, part)) {
    if (row.rfind("4 [", 0) != 0 && row.rfind("0 [", 0) != 0) continue;
    const std::size_t state = row.find(" state ") + 7;
    if (std::stoull(row.substr(state, row.find(' ', state) - state), nullptr, 16) & qk_vinst::rfDefined)
      out.push_back(row.substr(3, row.find(']') - 3));
  }
  return out;
}

using vi_tvi::CTrendViewerInstrument;
constexpr qk::DWORD kViewerPage = qk_vinst::kFirstClassPart;

// A fresh trend viewer defines nothing; the cases of its defaults: the
// legend title set back, bw_print on and off, the print units, a hidden
// statistic of another width, a grid style by its position in the list.
TEST_F(TrendDescription, WhatTheTrendViewerCountsAsDefined) {
  const auto viewer = [](vi_basic_test::CSectionCompiler& c, const std::string& body) {
    EXPECT_TRUE(c.Compile("instrument\n  trend_viewer v;\n" + body + "  end_trend_viewer;\nend_instrument;\n"))
        << c.FirstMessage();
    return dynamic_cast<CTrendViewerInstrument*>(c.Instrument("v"));
  };
  vi_basic_test::CSectionCompiler fresh;
  CTrendViewerInstrument* v = viewer(fresh, "");
  ASSERT_NE(v, nullptr);
  for (qk::DWORD part = kViewerPage; part <= kViewerPage + 5; ++part)
    EXPECT_TRUE(DefinedKeywords(v, part).empty()) << "part " << part;
  struct Case {
    const char* body;
    qk::DWORD part;
    std::vector<std::string> defined;
  };
  const Case cases[] = {
      {"    legend_title = 'Legenda';\n", kViewerPage, {}},
      {"    legend_title = 'Jiná';\n", kViewerPage, {"legend_title"}},
      {"    print; bw_print; end_print;\n", kViewerPage, {"print"}},
      {"    print; bw_print; end_print;\n", kViewerPage + 2, {"bw_print"}},
      {"    print; bw_print = false; units = centimeters; end_print;\n", kViewerPage, {}},
      {"    print; units = inches; end_print;\n", kViewerPage + 2, {"units"}},
      {"    statistics; span = false, 'Rozpětí', 6, 1; end_statistics;\n", kViewerPage + 3, {"span"}},
      {"    statistics; span = false, 'Rozpětí', 5, 1; end_statistics;\n", kViewerPage, {}},
      {"    grid_style = dashed; show_grid = false;\n", kViewerPage, {"show_grid", "grid_style"}},
      {"    odbc; password = 'p'; end_odbc;\n", kViewerPage, {"odbc"}},
      {"    item name = 'A'; end_item; item name = 'B'; line_style = full, dot; end_item;\n", kViewerPage,
       {"item", "item"}},
      {"    colors; grid = 0, 0, 255; end_colors;\n", kViewerPage + 5, {"grid"}},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    CTrendViewerInstrument* w = viewer(c, k.body);
    ASSERT_NE(w, nullptr) << k.body;
    EXPECT_EQ(DefinedKeywords(w, k.part), k.defined) << k.body;
  }
  vi_basic_test::CSectionCompiler styled;
  CTrendViewerInstrument* s = viewer(styled, "    grid_style = dashed; print; units = inches; end_print;\n");
  ASSERT_NE(s, nullptr);
  bool dashed = false, inches = false;
  for (const std::string& row : RowsOf(s, kViewerPage)) dashed = dashed || row.rfind("3 [dashed]", 0) == 0;
  for (const std::string& row : RowsOf(s, kViewerPage + 2)) inches = inches || row.rfind("3 [inches]", 0) == 0;
  EXPECT_TRUE(dashed);
  EXPECT_TRUE(inches);
}

// A trend viewer's section written from its description reads back and
// writes the same text again, every group included.
TEST_F(TrendDescription, TheWrittenViewerSectionReadsBackTheSame) {
  const std::string app = "instrument\n" +
                          vi_basic_test::ReadFile(fs::path(QK_TEST_DATA_DIR) / "fuzz" / "vi_trace_section" /
                                                  "viewer.txt") +
                          "end_instrument;\n";
  std::string written;
  const std::string compact = WrittenTwice(app, written);
  for (const char* e : {"title='Archiv';", "grid_style=dot;", "graph_length=50;", "date_item_name='DATUM';",
                        "\nodbc\n", "user_name='u';", "\nprint\n", "margins=1,1,2,2;", "units=inches;",
                        "bw_print=true;", "\nstatistics\n", "range=true,'R',6,1;", "standard_deviation=false,'S',5,2;",
                        "name='LEVEL';", "line_style=full,dash_dot_dot;", "status=select,invisible;", "\ncolors\n"})
    EXPECT_NE(compact.find(e), std::string::npos) << e << "\n" << written;
}

}  // namespace
