// Property paths and colours of the 3D data viewer: paths in either case,
// paths that cannot be split, the Y axis' clamps and swapped pairs, the
// visibility of the parts, the texts cut at their capacity, and the
// colours by name with the 3D background following them.
#include <gtest/gtest.h>

#include <string>

#include "vchtool/chtool.h"
#include "vi_deview3d/paths.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"
#include "vi_dlg/requests.h"
#include "viewer_host.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

class ViewerPaths : public CPluginSuite {
 protected:
  void SetUp() override {
    viewer.InitInstrument();
    axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    viewer.chart.Axes->Append(axis);
  }
  void TearDown() override { viewer.Done(); }
  CViewer viewer;
  vi_deviewdl::CViewerAxis* axis = nullptr;
};

TEST_F(ViewerPaths, PathsInEitherCaseAndPathsThatCannotBeSplit) {
  const std::string longPart(64, 'a');
  SetPartText(viewer, "TITLE.1", "Kotelna");
  EXPECT_STREQ(viewer.chart.Title.Text, "Kotelna");
  char out[128] = {};
  GetPartText(viewer, "title.1", sizeof out - 1, out);
  EXPECT_STREQ(out, "Kotelna");
  vgr::HFONT font = viewer.chart.Title.Font2;
  EXPECT_EQ(GetPartFont(viewer, "Title.2"), font);
  for (const std::string& bad : {std::string("title.1.x.y"), "title." + longPart, std::string("")}) {
    SCOPED_TRACE(bad);
    SetPartText(viewer, bad.c_str(), "X");
    EXPECT_STREQ(viewer.chart.Title.Text, "Kotelna");
    std::strcpy(out, "old");
    GetPartText(viewer, bad.c_str(), sizeof out - 1, out);
    EXPECT_STREQ(out, "") << "an empty text";
    EXPECT_EQ(GetAxisValue(viewer, bad.c_str()), 0);
    EXPECT_FALSE(IsPartVisible(viewer, bad.c_str()));
    EXPECT_EQ(GetPartFont(viewer, bad.c_str()), vgr::DefaultFont());
  }
  // Cut at the item's capacity: the Y axis' units hold 31 characters.
  SetPartText(viewer, "y_axis.units", std::string(40, 'm').c_str());
  EXPECT_EQ(std::string(axis->Units), std::string(31, 'm'));
  GetPartText(viewer, "y_axis.units", 4, out);
  EXPECT_STREQ(out, "mmmm");
}

TEST_F(ViewerPaths, TheYAxisClampsAndSwaps) {
  axis->RangeFrom = 0;
  axis->RangeTo = 100;
  axis->LowLimit = 20;
  axis->HighLimit = 80;
  struct TCase {
    const char* path;
    double value;
    const char* read;
    double expected;
  } cases[] = {
      {"y_axis.low_limit", 95, "y_axis.low_limit", 80},     // above the high limit: the high limit
      {"y_axis.high_limit", 10, "y_axis.high_limit", 80},   // below the low limit: the low limit (80)
      {"y_axis.range_from", 150, "y_axis.range_from", 100},  // past range_to: range_to
      {"Y_AXIS.MAJOR_INCR", 5, "y_axis.major_incr", 5},
      {"x_axis.range_from", 7, "y_axis.range_from", 100},    // not a Y axis path: nothing
  };
  for (const TCase& c : cases) {
    SetYAxisValue(viewer, c.path, c.value);
    EXPECT_EQ(GetAxisValue(viewer, c.read), c.expected) << c.path;
  }
  SetYAxisPair(viewer, "y_axis.range", 100, 0);
  double a = -1, b = -1;
  ASSERT_TRUE(GetYAxisPair(viewer, "y_axis.range", a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 100);
  SetYAxisPair(viewer, "y_axis.limits", 70, 30);
  ASSERT_TRUE(GetYAxisPair(viewer, "y_axis.limits", a, b));
  EXPECT_EQ(a, 30);
  EXPECT_EQ(b, 70);
  a = b = -1;
  EXPECT_FALSE(GetYAxisPair(viewer, "y_axis.other", a, b));
  EXPECT_EQ(a, -1) << "the outputs left alone";
}

// A range set by its path lays every value axis out for the box's
// height: the drawing of a running chart reads only that layout.
TEST_F(ViewerPaths, ARangeChangeLaysEveryValueAxisOut) {
  auto* log = new vi_deviewdl::CViewerAxis;
  log->SetDefaults();
  log->RangeFrom = 0.5;
  log->RangeTo = 1000;
  log->ScaleType = vchart::kScaleLog;
  viewer.chart.Axes->Append(log);
  const double height = 2 * double(viewer.chart.View3D.Box[1]);
  ASSERT_GT(height, 0);
  SetYAxisPair(viewer, "y_axis.range", -20, 80);
  EXPECT_DOUBLE_EQ(axis->YScale, height / 100);
  EXPECT_FLOAT_EQ(axis->YOffset, float(20 * height / 100)) << "value 0 a fifth up the box";
  EXPECT_EQ(axis->Magnitude, 2) << "two digits at most in the range's ends";
  EXPECT_DOUBLE_EQ(log->YScale, height / 3) << "three decades from 1 (the range's end below 1 counts as 1)";
  EXPECT_FLOAT_EQ(log->YOffset, 0.0f);
  SetYAxisValue(viewer, "y_axis.range_from", 60);
  EXPECT_DOUBLE_EQ(axis->YScale, height / 20);
  EXPECT_FLOAT_EQ(axis->YOffset, float(-60 * height / 20)) << "value 0 far below the floor";
}

TEST_F(ViewerPaths, AChangeWhileRequestsWaitAppliesAfterThem) {
  axis->RangeFrom = 0;
  axis->RangeTo = 100;
  viewer.requestQueue = new vi_dlg::CRequestQueue;
  viewer.requestQueue->PostReal(kRequestRangeTo, 500, false);  // left from a read that ended
  ASSERT_EQ(viewer.chart.RunState, kCommandIdle);
  SetYAxisValue(viewer, "y_axis.range_from", 300);
  EXPECT_EQ(viewer.requestQueue->Head(), nullptr) << "the queue applied at once";
  EXPECT_EQ(axis->RangeTo, 500);
  EXPECT_EQ(axis->RangeFrom, 300) << "after the waiting range_to, not clamped to the old end";
  delete viewer.requestQueue;
  viewer.requestQueue = nullptr;
}

TEST_F(ViewerPaths, VisibilityOfTheParts) {
  viewer.chart.Content = 0;
  SetPartVisible(viewer, "x_axis", true);
  EXPECT_EQ(viewer.chart.Content, kContentXAxis);
  SetPartVisible(viewer, "grid.major", true);
  EXPECT_TRUE(IsPartVisible(viewer, "GRID"));
  EXPECT_FALSE(IsPartVisible(viewer, "grid.minor"));
  SetPartVisible(viewer, "grid.minor", true);
  EXPECT_TRUE(IsPartVisible(viewer, "grid.minor"));
  SetPartVisible(viewer, "title", true);
  EXPECT_TRUE(IsPartVisible(viewer, "title"));
  SetPartVisible(viewer, "legend", true);
  EXPECT_FALSE(IsPartVisible(viewer, "legend"));
  EXPECT_EQ(viewer.chart.Content, kContentXAxis | kContentGrid | kContentTitle);
}

TEST_F(ViewerPaths, ColoursByName) {
  struct TCase {
    const char* name;
    bool blink;
    DWORD colour;
  } cases[] = {
      {"background_color", false, 0x102030}, {"background_blink_color", true, 0x405060},
      {"title.text_color.2", false, 0x0000FF}, {"chart.text_color", false, 0x00FF00},
      {"grid_color", false, 0x808080},
  };
  for (const TCase& c : cases) {
    viewer.InstrumentSetColor(DWORD(std::strlen(c.name)) - 1, c.name, c.blink, c.colour);
    EXPECT_EQ(viewer.InstrumentGetColor(DWORD(std::strlen(c.name)) - 1, c.name, c.blink), c.colour) << c.name;
  }
  EXPECT_EQ(viewer.chart.Options.BackgroundColor, 0x102030u);
  EXPECT_EQ(viewer.chart.Options.BlinkColor, 0x405060u);
  // The 3D background follows the colour stored last (the blink colour).
  EXPECT_NEAR(viewer.BackgroundColor.r, 0x60 / 255.0, 0.01);
  EXPECT_NEAR(viewer.BackgroundColor.b, 0x40 / 255.0, 0.01);
  EXPECT_EQ(viewer.InstrumentGetColor(5, "bogus", false), 0u);
  EXPECT_EQ(viewer.InstrumentGetColor(15, "background_color", true), 0u) << "no blink form of it";
  viewer.chart.Options.BackgroundColor = 0x102030;
  viewer.InstrumentSetColor(16, "chart.paper_color", false, 0xFFFFFF);
  EXPECT_EQ(viewer.chart.Options.BackgroundColor, 0xFFFFFFu);
}

}  // namespace
}  // namespace vi_deview3d_test
