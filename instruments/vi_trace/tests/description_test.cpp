// What the trend tells the development environment: the inspector's rows
// of its page, of an item and of its colours (through the inspector's own
// enumerator) against a golden text, and the section the writer makes
// from the description, compiled and written again to the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_vinst/description.h"
#include "section_compiler.h"
#include "trace_host.h"
#include "trend_run.h"
#include "vi_trace/trend.h"
#include "w32/codepage.h"

namespace {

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

std::vector<std::string> RowsOf(CTrend* t, qk::DWORD part) {
  CRowLines rows;
  qk_vinst::CInspectorEnumerator e;
  e.Init(&rows);
  t->DescribeProperties(part, &e);
  return rows.Lines;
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
        std::string("instrument\n  trend t;\n    graph_length = 25, samples; content = x_ruler, h_control_panel;\n"
                    "    item name = 'A'; length = 6; dec_places = 1; expression = 1; range_from = -5;\n"
                    "      status = invisible; end_item;\n"
                    "    colors; graph_background = 0, 0, 255; value_text = 255, 0, 0; end_colors;\n"
                    "  end_trend;\nend_instrument;\n")}) {
    const vi_basic_test::TWrittenBack trip = vi_basic_test::WriteBack(app);
    ASSERT_TRUE(trip.Ok) << trip.Message;
    EXPECT_EQ(trip.First, trip.Second);
    std::string compact;
    for (char ch : trip.First)
      if (ch != ' ' && ch != '\r') compact += ch;
    const bool fixture = app.find("trend tr;") != std::string::npos;
    const std::vector<std::string> expected =
        fixture ? std::vector<std::string>{"graph_length=60,seconds;", "h_grid=4;", "title='Hladiny';",
                                           "name='LEVEL';", "name='WAVE';", "range_to=120;", "condition=gate;",
                                           "output=sampled;"}
                : std::vector<std::string>{"graph_length=25,samples;", "content=x_ruler,h_control_panel;",
                                           "range_from=-5;", "\ncolors\n", "graph_background=lblue;", "value_text=lred;"};
    for (const std::string& e : expected) EXPECT_NE(compact.find(e), std::string::npos) << e << "\n" << trip.First;
    // The first item is the selected one when none is: the state the
    // writer writes.
    if (!fixture) EXPECT_NE(compact.find("status=invisible,select;"), std::string::npos) << trip.First;
  }
}

}  // namespace
