// The reading of chart sections by the real compiler, built as a running
// application's data and no further: the clamps at the end of a section,
// the lines and their buffers, the timing a chart asks for, and each
// message of the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "qk_err/messages.h"
#include "qk_vinst/error_record.h"
#include "rtbase/str.h"
#include "test_host.h"
#include "vi_chart/chart.h"

namespace chart_read_tests {
namespace {

using vi_basic_test::CTestHost;
using vi_chart::CLineChart;

// The compiler of one section text, keeping its messages.
class CSectionCompiler : public qk_comp::CCompiler {
 public:
  // Message texts in the order they were reported, without their positions or labels.
  std::vector<std::string> Errors;
  CSectionCompiler() { PScheduler = nullptr; }
  ~CSectionCompiler() override { Clear(); }
  // No project is being compiled: nobody stops this compile.
  bool CompileShouldStop() override { return false; }
  // Copies the text before passing the call on, so that a test can still compare it after the
  // compile. The copied length is bounded by messageHigh.
  void AddCompileError(qk::INT position, qk::DWORD labelHigh, const char* label, qk::DWORD messageHigh,
                       const char* message) override {
    Errors.emplace_back(message, rtbase::StrLength(messageHigh, message));
    qk_comp::CCompiler::AddCompileError(position, labelHigh, label, messageHigh, message);
  }
};

// Compiles one chart section as it is constructed and holds everything the result depends on.
// Source points into Text, so an object must not be copied or moved. The member order matters as
// well: destruction runs backwards, so the compiler goes first, then the buffer it reads, then the
// text. Chart is found in the compiler's administrator and is to be used only while this object
// lives.
struct TRead {
  std::string Text;
  qk_comp::CLinkBuffer Source;  // read by the compiler as long as it lives
  CSectionCompiler Compiler;
  CLineChart* Chart = nullptr;

  // prefix: blocks before the instrument block.
  explicit TRead(const std::string& body, const std::string& prefix = "")
      : Text(prefix + "instrument\n  chart c;\n    owner = background;\n" + body + "\n  end_chart;\nend_instrument;\n") {
    Source.Init(Text.data(), qk::DWORD(Text.size()));
    qk_vinst::TErrorRecord error;
    // The later steps work on the data of the first and run only when it succeeds. The result of
    // CompileCode is not looked at, since its faults show up in Errors.
    if (Compiler.CompileData(error, qk_comp::kModeRunBuild, &Source, nullptr)) {
      Compiler.RemapData();
      Compiler.DataSatisfied();
      Compiler.CompileCode(error);
    }
    qk_vinst::CInstrument* found = nullptr;
    // The lookup is made even after a failed compile, and Chart stays null when no chart of that
    // name is found. Tests that read the chart therefore assert it first.
    if (Compiler.Administrator.GetFirstInstrumentByName(1, "c", found)) Chart = dynamic_cast<CLineChart*>(found);
  }
  // Looks for the exact text anywhere in the list, so further messages caused by the same fault do
  // no harm.
  bool Reported(const char* message) const {
    for (const std::string& e : Compiler.Errors)
      if (e == message) return true;
    return false;
  }
};

// The shortest item the reader accepts: one with neither an expression nor an output element is a
// fault.
constexpr char kLine[] = "item; expression = 1; end_item;";

TEST(ChartRead, TheEndOfASectionClampsHistoryDecimalsAndOnlyTheLowerAndUpperLimit) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct Clamp {
    std::string Body;
    qk::DWORD History, DecPlaces;
    double Low, High;
  };
  // Rows without a setting show the defaults: history 2, two decimals, limits 25 and 75. Each
  // limit is clamped only at its own end, the low one up to range_from and the high one down to
  // range_to. With the range 30 to 60 the defaults become 30 and 60, while a low limit of 150 and
  // a high limit of -5 stay as given, although they lie beyond the opposite ends of the range.
  for (const Clamp& c : {
           Clamp{"history = 0;", 2, 2, 25, 75},
           Clamp{"history = 1;", 2, 2, 25, 75},
           Clamp{"history = 9000;", 8190, 2, 25, 75},
           Clamp{"dec_places = 7;", 2, 4, 25, 75},
           Clamp{"range_from = 30; range_to = 60;", 2, 2, 30, 60},
           Clamp{"low_limit = 150; high_limit = -5;", 2, 2, 150, -5},
       }) {
    TRead r(c.Body + kLine);
    ASSERT_NE(r.Chart, nullptr) << c.Body;
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(r.Compiler.Errors.empty()) << c.Body << ": " << r.Compiler.Errors.front();
    EXPECT_EQ(r.Chart->History, c.History) << c.Body;
    EXPECT_EQ(r.Chart->DecPlaces, c.DecPlaces) << c.Body;
    EXPECT_EQ(r.Chart->LowLimit, c.Low) << c.Body;
    EXPECT_EQ(r.Chart->HighLimit, c.High) << c.Body;
  }
  {
    // Lines in source order, each with history + 1 values at range_from and
    // one painter buffer; content min leaves the chart out of Tab.
    TRead r("range_from = 10; history = 5; mode = line_flow_graph; "
            "item; static; color = lred; expression = 1; end_item; item; expression = 2; end_item;");
    ASSERT_NE(r.Chart, nullptr);
    EXPECT_TRUE(r.Compiler.Errors.empty());
    ASSERT_EQ(r.Chart->Lines.count, 2u);
    EXPECT_EQ(r.Chart->Line(0)->IsStatic, 1);
    // The named colour lred reads as 0x0000FF, red in the lowest byte. The second item names no
    // colour and gets the default.
    EXPECT_EQ(r.Chart->Line(0)->Color, 0x0000FFu);
    EXPECT_EQ(r.Chart->Line(1)->Color, vi_chart::kDefaultLineColor);
    for (qk::DWORD i = 0; i < 2; ++i) {
      ASSERT_NE(r.Chart->Line(i)->Buffer, nullptr);
      // History 5 means six entries, 0 to 5, and all start at range_from, which is 10 here and not
      // the usual 0.
      for (qk::DWORD k = 0; k <= 5; ++k) EXPECT_EQ(r.Chart->Line(i)->Buffer[k], 10.0) << i << " " << k;
    }
    EXPECT_EQ(r.Chart->Painter.Count, 2);
    EXPECT_EQ(r.Chart->Painter.Mode, vi_basic::bpLineFlowGraph);
    EXPECT_TRUE(r.Chart->NeedsTiming());
    EXPECT_NE(r.Chart->InstrumentOptions & qk_vinst::ioNoTabSelect, 0u);
  }
  {
    // Without items: no timing asked for; the default look.
    TRead r("");
    ASSERT_NE(r.Chart, nullptr);
    // This section has no clear, activity or blink expression either, so nothing in it has to be
    // evaluated over time.
    EXPECT_FALSE(r.Chart->NeedsTiming());
    EXPECT_EQ(r.Chart->Mode, vi_meter::mdFlowGraph);
    EXPECT_EQ(r.Chart->SystemMethods, vi_chart::kChartSystemMethods);
  }
  {
    // Content max makes the limit boxes.
    TRead r("content = max; position = 0, 0, 200, 150;");
    ASSERT_NE(r.Chart, nullptr);
    ASSERT_NE(r.Chart->LowBox, nullptr);
    ASSERT_NE(r.Chart->HighBox, nullptr);
    // Expected places in a chart of 200 by 150: the low box begins 2 points from the left and 20
    // above the bottom, the high box 77 points before the right edge.
    EXPECT_EQ(r.Chart->LowBox->Rect.x, 2);
    EXPECT_EQ(r.Chart->LowBox->Rect.y, 130);
    EXPECT_EQ(r.Chart->HighBox->Rect.x, 123);
    EXPECT_EQ(r.Chart->InstrumentOptions & qk_vinst::ioNoTabSelect, 0u);
  }
  // Every TRead above lives in a block or loop pass of its own, so its compiler and chart are gone
  // before the host stops.
  host.Stop();
}

TEST(ChartRead, EachFaultGivesItsMessage) {
  CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  struct Fault {
    const char* Body;
    const char* Message;
  };
  // Each body holds a single fault. The chart is not examined, only whether the expected message
  // is among those reported.
  for (const Fault& f : {
           Fault{"= 3;", qk_err_::_Expected_identifier},
           Fault{"nowhere = 3;", qk_err_::_Unknown_identifier},
           Fault{"mode = pointer;", qk_err_::_Unknown_keyword},
           Fault{"content = richest;", qk_err_::_Unknown_keyword},
           Fault{"colors; shade = red; end_colors;", qk_err_::_Unknown_keyword},
           Fault{"clear = true; clear = false;", qk_err_::_Expression_redefined},
           Fault{"activity = true; activity = false;", qk_err_::_Expression_redefined},
           Fault{"blink = true; blink = false;", qk_err_::_Expression_redefined},
           Fault{"item; static; end_item;", qk_err_::_Expression_undefined},
           Fault{"item; color = lred; end_item;", qk_err_::_Expression_undefined},
           Fault{"item; expression = 1; expression = 2; end_item;", qk_err_::_Expression_redefined},
           Fault{"item; expression = 1; nowhere = 2; end_item;", qk_err_::_Unknown_identifier},
           Fault{"item; 5; end_item;", qk_err_::_Expected_identifier},
       }) {
    TRead r(f.Body);
    // The count shown on failure tells a fault that passed unnoticed (0) from one reported with
    // another message.
    EXPECT_TRUE(r.Reported(f.Message)) << f.Body << ": " << r.Compiler.Errors.size();
  }
  // Goes in front of the instrument block, because the items below refer to these data elements by
  // name.
  const std::string vars = "var\n  level : real;\n  flag : boolean;\nend_var;\n";
  {
    // Assigning to a data element gives the item its output and its expression at once, so after
    // an explicit expression it counts as a second one.
    TRead r("item; expression = 1; level = 2; end_item;", vars);
    EXPECT_TRUE(r.Reported(qk_err_::_Expression_redefined)) << "a data element after the expression";
  }
  {
    // A line stores real values, so a boolean element cannot be its output.
    TRead r("item; flag = true; end_item;", vars);
    EXPECT_TRUE(r.Reported(qk_err_::_Type_mismatch));
  }
  {
    // The valid form of the same entry: the one assignment leaves the line with both an output
    // reference and an expression.
    TRead r("item; level = 5; end_item;", vars);
    ASSERT_NE(r.Chart, nullptr);
    EXPECT_TRUE(r.Compiler.Errors.empty());
    EXPECT_NE(r.Chart->Line(0)->Output, qk_expr::kEmptyReference);
    EXPECT_NE(r.Chart->Line(0)->Expression, nullptr);
  }
  host.Stop();
}

}  // namespace
}  // namespace chart_read_tests
