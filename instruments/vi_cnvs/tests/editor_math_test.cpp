// The drawing editor's arithmetic without windows: the tool table, the
// conversions, snapping, the zoom combo, click and wheel steps, the zoom
// frame, the grid's fixed-point stepping and the settings text read and
// written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vi_cnvsi/editor_math.h"

namespace {

using namespace vi_cnvsi;

TEST(EditorMath, ToolsKindsAndConversions) {
  const INT kinds[] = {31, 31, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (INT t = 0; t < 14; ++t) EXPECT_EQ(kinds[t], ToolKind(t)) << t;
  EXPECT_EQ(31, ToolKind(14));
  EXPECT_EQ(31, ToolKind(-1));
  EXPECT_TRUE(IsFillableKind(6));    // the frame may be filled ...
  EXPECT_FALSE(IsBorderOnlyKind(6)); // ... but never shows only its border
  EXPECT_FALSE(IsFillableKind(12));
  EXPECT_FALSE(IsFillableKind(17));
  EXPECT_TRUE(IsBorderOnlyKind(3));
  // Both directions truncate toward zero.
  EXPECT_EQ(-1, ToDrawing(-3, 2.0f));
  EXPECT_EQ(-6, ToDrawing(-3, 0.5f));
  EXPECT_EQ(3, ToDrawing(7, 2.0f));
  EXPECT_EQ(-2, ToScreen(-5, 0.5f));
  EXPECT_EQ(2, ToScreen(5, 0.5f));
  EXPECT_EQ(2147483647, ToScreen(2000000000, 10.0f));  // held to the 32-bit range
}

TEST(EditorMath, SnappingToGridAndGuidelines) {
  const TGrid grid{10, 10, 5, 5};
  const struct {
    INT in, out;
  } cases[] = {{9, 5}, {10, 5}, {11, 15}, {-11, -5}, {15, 15}, {20, 15}, {21, 25}};
  for (const auto& c : cases) {
    INT x = c.in, y = c.in;
    bool xf = true, yf = true;
    SnapToGrid(grid, x, y, xf, yf);
    EXPECT_EQ(c.out, x) << c.in;
    EXPECT_EQ(c.out, y) << c.in;
    EXPECT_FALSE(xf);
  }
  // A guideline at 100 wins over the nearer grid point 105 and takes x out
  // of the grid's reach; y, left free, goes to the grid.
  const std::vector<TGuide> guides{{100, true}, {50, false}};
  INT x = 103, y = 44;
  bool xf = true, yf = true;
  SnapToGuides(guides, x, y, xf, yf);
  SnapToGrid(grid, x, y, xf, yf);
  EXPECT_EQ(100, x);
  EXPECT_EQ(45, y);
  // Farther than 3 units: no guideline snaps; the first one in the list wins.
  x = 104;
  xf = true;
  yf = false;
  SnapToGuides(guides, x, y, xf, yf);
  EXPECT_TRUE(xf);
  EXPECT_EQ(104, x);
  const std::vector<TGuide> two{{98, true}, {100, true}};
  x = 99;
  SnapToGuides(two, x, y, xf, yf);
  EXPECT_EQ(98, x);
}

TEST(EditorMath, ZoomComboClickAndWheelSteps) {
  EXPECT_EQ(100u, ComboTextPercent("abc"));
  EXPECT_EQ(20u, ComboTextPercent("5"));
  EXPECT_EQ(1000u, ComboTextPercent("2000%"));
  EXPECT_EQ(150u, ComboTextPercent("150%"));
  EXPECT_EQ(100u, ComboTextPercent("%150"));
  EXPECT_EQ(1000u, ComboTextPercent("99999999999999999999999"));

  // Clicks: in from 100 through 250, 500, 1000, and 1000 stays; out through
  // 50, 25, 20, and 20 stays.
  const float in[] = {1.0f, 2.5f, 5.0f, 10.0f, 10.0f};
  for (int i = 0; i + 1 < 5; ++i) EXPECT_FLOAT_EQ(in[i + 1], ZoomClickStep(in[i], false)) << in[i];
  const float out[] = {1.0f, 0.5f, 0.25f, 0.2f, 0.2f};
  for (int i = 0; i + 1 < 5; ++i) EXPECT_FLOAT_EQ(out[i + 1], ZoomClickStep(out[i], true)) << out[i];

  const struct {
    float zoom;
    INT delta;
    float zoomAfter;
    INT shown;
  } wheel[] = {
      {1.5f, -120, 3.0f, 300},    // 150 % counts as step 2 of the hundreds, plus one
      {1.5f, 120, 1.0f, 100},
      {1.0f, 120, 0.9f, 90},      // below 100 % the tens
      {0.3f, 120, 0.2f, 20},      // 20 % is the least
      {0.2f, 120, 0.2f, 20},
      {9.0f, -120, 10.0f, 1000},
      {10.0f, -120, 10.0f, 1000}, // 1000 % is the most
      {1.0f, -240, 3.0f, 300},    // two notches
  };
  for (const auto& w : wheel) {
    float z = 0;
    INT shown = 0;
    ASSERT_TRUE(ZoomWheelStep(w.zoom, w.delta, z, shown));
    EXPECT_NEAR(w.zoomAfter, z, 1e-5) << w.zoom << " " << w.delta;
    EXPECT_EQ(w.shown, shown) << w.zoom << " " << w.delta;
  }
  float z = 0;
  INT shown = 0;
  EXPECT_FALSE(ZoomWheelStep(0.001f, 120, z, shown));
}

TEST(EditorMath, ZoomFrameAndScrollOffsets) {
  // A frame 40 x 20 drawing units at zoom 1 in a visible area of 400 x 400.
  INT cx = 0, cy = 0;
  float zoom = 0;
  ZoomFrameTarget(30, 50, 40, 20, 1.0f, 400, 400, cx, cy, zoom);
  EXPECT_FLOAT_EQ(10.0f, zoom);
  EXPECT_EQ(50, cx);
  EXPECT_EQ(60, cy);
  // The centre in the middle of a 400-pixel area of a 2000-pixel view.
  EXPECT_EQ(300, CentreScroll(50, 10.0f, 400, 2000));
  EXPECT_EQ(0, CentreScroll(10, 10.0f, 400, 2000));
  EXPECT_EQ(1600, CentreScroll(199, 10.0f, 400, 2000));
  // A frame of one pixel does not divide by zero.
  ZoomFrameTarget(30, 50, 0, 0, 1.0f, 400, 400, cx, cy, zoom);
  EXPECT_FLOAT_EQ(10.0f, zoom);
  // The same drawing point stays at the top left.
  EXPECT_EQ(200, KeepScroll(100, 1.0f, 2.0f, 0, 400, 100));
  EXPECT_EQ(300, KeepScroll(200, 1.0f, 2.0f, 0, 400, 100));  // held at the far edge
  EXPECT_EQ(0, KeepScroll(50, 1.0f, 0.5f, 0, 100, 200));     // the view is smaller than the area
}

TEST(EditorMath, GridStepping) {
  const TGrid ten{10, 10, 5, 5}, five{5, 5, 5, 5};
  // Two pixels apart at 0.2 with spacing 10: painted; 1.25 pixels at 0.25
  // with spacing 5: not.
  EXPECT_TRUE(PlanGrid(ten, 200, 200, 0.2f, 0, 0, 40, 40).Paint);
  EXPECT_FALSE(PlanGrid(five, 200, 200, 0.25f, 0, 0, 50, 50).Paint);
  EXPECT_TRUE(PlanGrid(five, 200, 200, 0.4f, 0, 0, 80, 80).Paint);
  EXPECT_FALSE(PlanGrid(ten, 200, 200, 0.19f, 0, 0, 40, 40).Paint);
  // The whole drawing at zoom 1: dots 5, 15, ... 195 (index nx = 19), in 16.16.
  TGridPlan p = PlanGrid(ten, 200, 200, 1.0f, 0, 0, 200, 200);
  ASSERT_TRUE(p.Paint);
  EXPECT_EQ(0, p.FirstX);
  EXPECT_EQ(19, p.LastX);
  EXPECT_EQ(5 << 16, p.StartX);
  EXPECT_EQ(10 << 16, p.StepX);
  // A dot at index nx may lie on the drawing's edge.
  p = PlanGrid(ten, 205, 205, 1.0f, 0, 0, 205, 205);
  EXPECT_EQ(20, p.LastX);
  EXPECT_EQ(205, (p.StartX + p.LastX * p.StepX) >> 16);
  // Only the dots of the repainted frame.
  p = PlanGrid(ten, 200, 200, 1.0f, 40, 60, 30, 10);
  EXPECT_EQ(4, p.FirstX);  // 45
  EXPECT_EQ(6, p.LastX);   // 65
  EXPECT_EQ(6, p.FirstY);  // 65
  EXPECT_EQ(6, p.LastY);
  // Below zoom 1 the frame grows by m = max(1, trunc(1 / zoom) - 1) units.
  p = PlanGrid(ten, 200, 200, 0.2f, 20, 20, 2, 2);  // units 100 .. 110, widened to 96 .. 118
  EXPECT_EQ(10, p.FirstX);
  EXPECT_EQ(11, p.LastX);
  // No spacing: nothing, and no division.
  EXPECT_FALSE(PlanGrid(TGrid{0, 0, 0, 0}, 200, 200, 1.0f, 0, 0, 200, 200).Paint);
}

std::string Read(const char* text, TViewSettings& s, INT w = 300, INT h = 200) {
  const TSettingsRead r = ReadSettingsText(text, kSettingsTextHigh, w, h, s);
  return std::string(r.ZoomSet ? "Z" : "") + (r.ScrollSet ? "P" : "");
}

TEST(EditorMath, SettingsTextRead) {
  TViewSettings s;
  EXPECT_EQ("", Read("", s));
  EXPECT_EQ(kDefaultOptions, s.Options);

  s = {};
  Read("g1,20,25,10,5", s);
  EXPECT_TRUE(s.Options & kOptGrid);
  EXPECT_EQ(20, s.Grid.SpacingX);
  EXPECT_EQ(0, s.Grid.OffsetX);  // 25 is not below 20
  EXPECT_EQ(10, s.Grid.SpacingY);
  EXPECT_EQ(5, s.Grid.OffsetY);

  s = {};
  s.Options |= kOptGrid;
  Read("G0,1,0,150,3", s);
  EXPECT_FALSE(s.Options & kOptGrid);
  EXPECT_EQ(10, s.Grid.SpacingX);  // 1 and 150 out of range
  EXPECT_EQ(10, s.Grid.SpacingY);
  EXPECT_EQ(0, s.Grid.OffsetX);
  EXPECT_EQ(3, s.Grid.OffsetY);

  // Deliberately, "Z20" and "Z1000" set the zoom, where the settings once
  // left it for them: they are what an editor zoomed to its own limits of
  // 0.2 and 10.0 writes, and a drawing saved at either limit would
  // otherwise open at another zoom.
  const struct {
    const char* text;
    bool set;
    float zoom;
  } zooms[] = {{"Z21", true, 0.21f}, {"Z20", true, 0.2f}, {"Z1000", true, 10.0f}, {"Z19", false, 1.0f},
               {"Z1001", false, 1.0f}, {"Z0", false, 1.0f}, {"Z", false, 1.0f}, {"z150", true, 1.5f}};
  for (const auto& z : zooms) {
    s = {};
    EXPECT_EQ(z.set ? "Z" : "", Read(z.text, s)) << z.text;
    EXPECT_FLOAT_EQ(z.zoom, s.Zoom) << z.text;
  }

  s = {};
  Read("V300v299H200h199", s);  // a drawing 300 wide and 200 high
  ASSERT_EQ(2u, s.Guides.size());
  EXPECT_EQ(299, s.Guides[0].Position);
  EXPECT_TRUE(s.Guides[0].Vertical);
  EXPECT_EQ(199, s.Guides[1].Position);
  EXPECT_FALSE(s.Guides[1].Vertical);

  s = {};
  Read("L1SG1sl1", s);
  EXPECT_EQ(kDefaultOptions | kOptGuides | kOptSnapGrid | kOptSnapGuides, s.Options);
  Read("L0SG0SX", s);  // a lone "S" leaves the next character to the loop
  EXPECT_EQ(kDefaultOptions | kOptSnapGuides, s.Options);

  s = {};
  EXPECT_EQ("P", Read("P12,34", s));
  EXPECT_EQ(12, s.ScrollX);
  EXPECT_EQ(34, s.ScrollY);
  EXPECT_EQ("", Read("P0,0", s));

  // Numbers of more digits than fit, signs and stray characters.
  s = {};
  Read("G1,99999999999999999999999,-3,0,0V-5H4294967295", s);
  EXPECT_EQ(10, s.Grid.SpacingX);
  EXPECT_EQ(0, s.Grid.OffsetX);
  EXPECT_TRUE(s.Guides.empty());
  // Guidelines are replaced, not added to.
  s.Guides = {{5, true}};
  Read("", s);
  EXPECT_TRUE(s.Guides.empty());
}

TEST(EditorMath, SettingsTextWrittenAndReadBack) {
  TViewSettings s;
  EXPECT_EQ("", WriteSettingsText(s));  // the defaults
  s.Options |= kOptGrid;
  EXPECT_EQ("G1,10,5,10,5", WriteSettingsText(s));
  s.Options &= ~kOptKeepSettings;
  EXPECT_EQ("", WriteSettingsText(s));  // not kept per instrument

  s = {};
  s.Grid = {20, 8, 3, 1};
  s.Zoom = 0.29f;  // written as the nearest per cent
  s.Options |= kOptGuides | kOptSnapGrid | kOptSnapGuides;
  s.Guides = {{120, true}, {40, false}};
  s.ScrollX = 7;
  const std::string text = WriteSettingsText(s);
  EXPECT_EQ("G0,20,3,8,1Z29L1SG1SL1V120H40P7,0", text);
  TViewSettings back;
  Read(text.c_str(), back);
  EXPECT_EQ(s.Options, back.Options);
  EXPECT_EQ(20, back.Grid.SpacingX);
  EXPECT_EQ(1, back.Grid.OffsetY);
  EXPECT_FLOAT_EQ(0.29f, back.Zoom);
  EXPECT_EQ(2u, back.Guides.size());
  // The limits survive a save (deliberately: see SettingsTextRead).
  for (float z : {0.2f, 10.0f}) {
    TViewSettings a;
    a.Zoom = z;
    TViewSettings b;
    Read(WriteSettingsText(a).c_str(), b);
    EXPECT_FLOAT_EQ(z, b.Zoom);
  }
  // Whole items only within the capacity.
  s = {};
  for (INT i = 0; i < 200; ++i) s.Guides.push_back({i, true});
  const std::string full = WriteSettingsText(s);
  EXPECT_LE(full.size(), kSettingsTextHigh);
  TViewSettings r;
  Read(full.c_str(), r);
  ASSERT_FALSE(r.Guides.empty());
  EXPECT_EQ(r.Guides.back().Position, INT(r.Guides.size()) - 1);  // no item cut
  EXPECT_GT(full.size() + ("V" + std::to_string(r.Guides.size())).size(), kSettingsTextHigh);
}

}  // namespace
