// Procedure arguments as the viewer's numbers, without an application:
// colours by number and by colour word, line styles, chart types, the view
// mode, a Y axis by number or name, values as text; the group's name in
// the title; the viewer chart's window paged back and forth within its
// data times.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "qk_net/value.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/arguments.h"
#include "vi_deviewdl/chart.h"

using namespace qk::literals;

namespace {

using qk::DWORD;
using qk::INT;

// A tagged value that frees its string.
struct TArgValue {
  qk_def::TValue v{};
  TArgValue() = default;
  // The only maker whose value owns memory; the destructor releases the string.
  explicit TArgValue(const char* text) { qk_def::SetValueString(&v, DWORD(std::strlen(text)), text); }
  static TArgValue Number(std::int32_t n) {
    TArgValue a;
    a.v.Type = qk_def::vtInt32;
    a.v.Int32 = n;
    return a;
  }
  static TArgValue Real(double x) {
    TArgValue a;
    a.v.Type = qk_def::vtLongReal;
    a.v.LongReal = x;
    return a;
  }
  static TArgValue Flag(bool b) {
    TArgValue a;
    a.v.Type = qk_def::vtBoolean;
    a.v.Boolean = b ? 1 : 0;
    return a;
  }
  // Only borrows the block, which must outlive the value; the destructor leaves it alone.
  static TArgValue Buffer(char* block) {
    TArgValue a;
    a.v.Type = qk_def::vtDrvBuffer;
    a.v.DrvBuffer = block;
    return a;
  }
  // The makers above return a local by value, which needs a move as copying is deleted. The source
  // becomes empty, so that only one of the two frees the string.
  TArgValue(TArgValue&& o) noexcept : v(o.v) { o.v.Type = qk_def::vtEmpty; }
  TArgValue(const TArgValue&) = delete;
  ~TArgValue() {
    if (v.Type == qk_def::vtString) qk_def::DoneValue(&v);
  }
};

// Expected colours hold red in the lowest byte: red is 0x00007F, and lcyan, full green and blue,
// is 0xFFFF00. An unknown word gives black, while a missing value gives kInvalidArgument.
TEST(ViewerArguments, ColoursLineStylesChartTypesAndModes) {
  char block[256] = "lcyan";
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue("red").v), 0x00007F);
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue("Red").v), 0) << "colour words are case-sensitive";
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue(" red").v), 0) << "and not trimmed";
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue("dgray").v), 0x7F7F7F);
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue::Buffer(block).v), 0xFFFF00);
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue::Buffer(nullptr).v), 0);
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue().v), vi_cdeview::kInvalidArgument) << "no value";
  // Numbers go through the core's colour index: the index of red and
  // one beyond the table (black).
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue::Number(99).v), 0);
  // Asks only for something other than black, so the test does not depend on the exact entry of
  // the colour table.
  EXPECT_NE(vi_cdeview::ValueToColor(TArgValue::Number(4).v), 0);
  EXPECT_EQ(vi_cdeview::ValueToColor(TArgValue::Flag(true).v), vi_cdeview::ValueToColor(TArgValue::Number(1).v));

  struct TStyleCase {
    TArgValue arg;
    std::int32_t style;
    const char* what;
  };
  // Numbers and styles are not the same scale: 1 gives style 2 and 2 gives style 1, while 4 stays
  // 4. Whatever cannot be converted gives -1, including a boolean, which counted as a number for
  // colours.
  TStyleCase styles[] = {
      {TArgValue::Number(1), 2, "the number of dot"},   {TArgValue::Number(2), 1, "the number of dash"},
      {TArgValue::Number(4), 4, "dash_dot_dot"},        {TArgValue::Number(5), -1, "beyond the styles"},
      {TArgValue::Number(-1), -1, "negative"},          {TArgValue("dash"), 1, "the word dash"},
      {TArgValue("dot"), 2, "the word dot"},            {TArgValue("Dash"), -1, "words as they stand"},
      {TArgValue::Flag(true), -1, "a boolean"},         {TArgValue::Buffer(nullptr), -1, "no text"},
  };
  for (const TStyleCase& c : styles) EXPECT_EQ(vi_cdeview::ValueToLineStyle(c.arg.v), c.style) << c.what;

  struct TTypeCase {
    TArgValue arg;
    std::int32_t type;
    const char* what;
  };
  // Unknown words, missing text and numbers past the last type fall back to type 0; only the
  // boolean gives -1. Unlike colour and style words, these are trimmed and compared without regard
  // to case.
  TTypeCase types[] = {
      {TArgValue("bars"), 0, "an unknown word"},       {TArgValue(" Stairs\t"), 3, "trimmed, lower-cased"},
      {TArgValue("line_marker"), 2, "line_marker"},    {TArgValue::Number(7), 0, "beyond the types"},
      {TArgValue::Number(4), 4, "the last number"},    {TArgValue::Flag(false), -1, "a boolean"},
      {TArgValue::Buffer(nullptr), 0, "no text"},
  };
  for (const TTypeCase& c : types) EXPECT_EQ(vi_cdeview::ValueToChartType(c.arg.v), c.type) << c.what;

  EXPECT_EQ(vi_cdeview::ValueToViewerMode(TArgValue(" TABLE ").v), 1);
  EXPECT_EQ(vi_cdeview::ValueToViewerMode(TArgValue("chart").v), 0);
  EXPECT_EQ(vi_cdeview::ValueToViewerMode(TArgValue::Number(1).v), 1);
  // A number other than 1 falls back to mode 0 instead of being refused.
  EXPECT_EQ(vi_cdeview::ValueToViewerMode(TArgValue::Number(2).v), 0);
  EXPECT_EQ(vi_cdeview::ValueToViewerMode(TArgValue::Flag(true).v), 1) << "a boolean as a number";
}

TEST(ViewerArguments, AxesByNumberAndName) {
  vchart::CChart chart;
  // Needed before Axes is used; Done closes the chart after the last case.
  chart.Init();
  for (const char* name : {"Teplota", "Tlak"}) {
    auto* a = new vchart::CAxis;
    vchtool::SetText(a->Name, name);
    chart.Axes->Append(a);
  }
  struct TAxisCase {
    TArgValue arg;
    std::int32_t index;
    const char* what;
  };
  // Number n stands for index n - 1, so 0 and 3 both miss with two axes present. "Tlaky" begins
  // with the name of the second axis and shows that a common beginning is not enough.
  TAxisCase cases[] = {
      {TArgValue::Number(0), -1, "numbered from 1"}, {TArgValue::Number(1), 0, "the first"},
      {TArgValue::Number(2), 1, "the second"},       {TArgValue::Number(3), -1, "beyond the axes"},
      {TArgValue("Tlak"), 1, "by name"},             {TArgValue("Tlaky"), -1, "an absent name"},
      {TArgValue::Flag(true), -1, "a boolean"},      {TArgValue::Real(1.0), 0, "a real"},
  };
  for (const TAxisCase& c : cases) EXPECT_EQ(vi_cdeview::ValueToAxisIndex(&chart, c.arg.v), c.index) << c.what;
  EXPECT_EQ(vi_cdeview::ValueToAxisIndex(nullptr, TArgValue::Number(1).v), -1);
  chart.Done();
}

TEST(ViewerArguments, ValuesAsTextByTheElementsType) {
  char block[256] = "kotel";
  struct TTextCase {
    DWORD type;
    TArgValue arg;
    const char* text;
  };
  // The type is passed apart from the value's own tag: 7 is tagged as vtInt32 but written as
  // vtCard32. Reals get up to 15 significant digits without trailing zeros, so 0.1 stays short and
  // 1/3 ends after fifteen threes. A date gives an empty text.
  TTextCase cases[] = {
      {qk_def::vtBoolean, TArgValue::Flag(true), "true"},
      {qk_def::vtBoolean, TArgValue::Flag(false), "false"},
      {qk_def::vtInt32, TArgValue::Number(-42), "-42"},
      {qk_def::vtCard32, TArgValue::Number(7), "7"},
      {qk_def::vtLongReal, TArgValue::Real(2.5), "2.5"},
      {qk_def::vtLongReal, TArgValue::Real(0.1), "0.1"},
      {qk_def::vtLongReal, TArgValue::Real(1.0 / 3.0), "0.333333333333333"},
      {qk_def::vtDrvBuffer, TArgValue::Buffer(block), "kotel"},
      {qk_def::vtDrvBuffer, TArgValue::Buffer(nullptr), ""},
      {qk_def::vtString, TArgValue("čerpadlo"_cz), "čerpadlo"_cz},
      {qk_def::vtDate, TArgValue::Real(2460310.5), ""},
  };
  for (const TTextCase& c : cases) {
    // The old content shows that the empty results are really written and not just left alone.
    char text[64] = "old";
    vi_cdeview::ValueToText(sizeof text - 1, text, c.type, c.arg.v);
    EXPECT_STREQ(text, c.text) << c.type;
  }
  // The text is cut at the buffer's high + 1 characters, texts and words alike.
  for (const DWORD type : {qk_def::vtString, qk_def::vtBoolean}) {
    // A high of 3 allows the characters 0 to 3, so four of them arrive. The array starts as zeros,
    // so its fifth byte ends the string for the comparison.
    char small[5] = {};
    TArgValue arg = type == qk_def::vtString ? TArgValue("abcdefgh") : TArgValue::Flag(false);
    vi_cdeview::ValueToText(3, small, type, arg.v);
    EXPECT_STREQ(small, type == qk_def::vtString ? "abcd" : "fals") << type;
  }
}

TEST(ViewerArguments, TheGroupsNameInTheTitle) {
  vchart::TChartTitle title;
  vi_cdeview::SetGroupTitle(&title, 5, "kotle");
  EXPECT_STREQ(title.GroupText, "kotle");
  const std::string longName(300, 'x');
  vi_cdeview::SetGroupTitle(&title, DWORD(longName.size()), longName.c_str());
  EXPECT_EQ(std::strlen(title.GroupText), sizeof title.GroupText - 1) << "at most 127 characters";
  // The long name is still in the title, so a first character of x proves that the next call wrote
  // nothing.
  title.RefreshTitle = 0;
  vi_cdeview::SetGroupTitle(&title, 4, "jiná");
  EXPECT_EQ(title.GroupText[0], 'x') << "a title that does not refresh keeps its line";
  // Passes if the call simply returns without a title.
  vi_cdeview::SetGroupTitle(nullptr, 4, "jiná");
}

// A window of 60 s over data from 00:00:35 to 00:03:10 of one day, with
// 10-s scroll steps.
class ViewerWindowPages : public ::testing::Test {
 protected:
  // Julian days begin at noon, so the half puts this at midnight and At counts seconds of one day.
  static constexpr double kDay = 2460310.5;
  // At this size a double resolves about 0.00004 s, so the tests compare seconds with a tolerance
  // of 0.001.
  static double At(double seconds) { return kDay + seconds / 86400.0; }
  void SetUp() override {
    chart.TimeAxis.Interval = 60;
    chart.TimeAxis.GridCount = 6;
    chart.TimeAxis.CalcSteps();
    // In milliseconds, and set after CalcSteps so that the 10 s hold whatever the calculation
    // gives.
    chart.TimeAxis.ScrollStep = 10000;
    // Deliberately not a multiple of the 10-s step, so that flooring to 30 s can be told from
    // stopping at 35 s.
    chart.Browse.FirstData.JulianDate = At(35);
    chart.Browse.LastData.JulianDate = At(190);
  }
  double StartSeconds() const { return (chart.TimeAxis.Start.JulianDate - kDay) * 86400.0; }
  double EndSeconds() const { return (chart.TimeAxis.End.JulianDate - kDay) * 86400.0; }
  CViewerChart chart;
};

TEST_F(ViewerWindowPages, BackAndForthWithinTheDataTimes) {
  chart.SetWindowStart(At(100));
  EXPECT_NEAR(StartSeconds(), 100, 1e-3);
  EXPECT_NEAR(EndSeconds(), 160, 1e-3) << "the end one interval later";
  EXPECT_NEAR((chart.TimeAxis.GridBegin - kDay) * 86400.0, 100, 1e-3);
  // Back: 40 s is not before the first data time at 35 s.
  ASSERT_TRUE(chart.BrowsePrevPage());
  EXPECT_NEAR(StartSeconds(), 40, 1e-3);
  // Back again: 40 - 60 lies before it, so the first data time floored
  // to the scroll step.
  ASSERT_TRUE(chart.BrowsePrevPage());
  EXPECT_NEAR(StartSeconds(), 30, 1e-3);
  // Starting at the first data time: nothing moves.
  const double start = chart.TimeAxis.Start.JulianDate;
  EXPECT_FALSE(chart.BrowsePrevPage());
  // Compared exactly: a refused page must leave the start untouched, not recalculate it.
  EXPECT_EQ(chart.TimeAxis.Start.JulianDate, start);
  // On: the new start is the old end, until the end passes the last data.
  ASSERT_TRUE(chart.BrowseNextPage());
  // The window was 30 to 90 s, so the next one is 90 to 150 s. That end is still before 190 s,
  // which allows one more page.
  EXPECT_NEAR(StartSeconds(), 90, 1e-3);
  ASSERT_TRUE(chart.BrowseNextPage());
  EXPECT_NEAR(StartSeconds(), 150, 1e-3);
  EXPECT_NEAR(EndSeconds(), 210, 1e-3);
  EXPECT_FALSE(chart.BrowseNextPage()) << "the end is past the last data time";
  // The window may run past the last data, here by 20 s, but the refused page does not move it
  // further.
  EXPECT_NEAR(StartSeconds(), 150, 1e-3);
}

// Steps go by one scroll step within the same bounds.
TEST_F(ViewerWindowPages, StepsBackAndForthWithinTheDataTimes) {
  chart.SetWindowStart(At(50));
  ASSERT_TRUE(chart.BrowsePrevStep());
  // The step moves the whole window by 10 s, from 50-110 to 40-100, and keeps its length of 60 s.
  EXPECT_NEAR(StartSeconds(), 40, 1e-3);
  EXPECT_NEAR(EndSeconds(), 100, 1e-3);
  // 40 - 10 lies before the first data time at 35 s: floored to 30 s.
  ASSERT_TRUE(chart.BrowsePrevStep());
  EXPECT_NEAR(StartSeconds(), 30, 1e-3);
  EXPECT_FALSE(chart.BrowsePrevStep()) << "the start is at the first data time";
  EXPECT_NEAR(StartSeconds(), 30, 1e-3);
  chart.SetWindowStart(At(120));
  // The window is 120 to 180 s, and 180 is before the last data time at 190, so one more step is
  // allowed.
  ASSERT_TRUE(chart.BrowseNextStep());
  EXPECT_NEAR(StartSeconds(), 130, 1e-3);
  EXPECT_NEAR(EndSeconds(), 190, 1e-3);
  // An end equal to the last data time is already enough to stop; it does not have to pass it.
  EXPECT_FALSE(chart.BrowseNextStep()) << "the end reached the last data time";
  EXPECT_NEAR(StartSeconds(), 130, 1e-3);
}

}  // namespace
