// The status bar, the rulers and the tool window: the bar's texts and
// their buffer limits, its cells after a position change, its picture; the
// rulers' step and label tables, colours before and after the origin, the
// axis buttons, the marker and the presses; the tool window's buttons,
// fill modes and close box, and the tool column's functions.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "dv_sketch/draw_fv.h"
#include "dv_sketch/draw_obj.h"
#include "dv_sketch/dv_sketch.h"
#include "qk/cp1250.h"
#include "sketch_start.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace dv_sketch {
namespace {

// A drawing that notes the commands it is sent.
class CProbePicture : public CPicture {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & (vcore::evAnyCommand | vcore::evSettings)) seen.push_back(e->Code);
    CPicture::ReceiveEvent(e);
  }
  std::vector<std::uint32_t> seen;
};

class FriendViews : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartSketchSuite(); }
  void SetUp() override {
    win_.Init({20, 20, 520, 260}, vwin::wsTitle | vwin::wsFrame, "Friends");
    bg_.Register(&win_);
    doc_.Init({0, 100, 300, 100});
    win_.Register(&doc_);
    win_.Show();
  }
  void TearDown() override {
    win_.Done();
    for (view::CView* v : owned_) delete v;
  }
  template <class T>
  T* Own(T* v) {
    owned_.push_back(v);
    return v;
  }
  // A view's part of the window's picture.
  QImage PictureOf(view::CView& v) {
    const QImage all = vtest::WindowImage(&win_);
    std::int32_t x = 0, y = 0;
    v.ConvertToAbs(x, y);
    return all.copy(x - win_.Rect.x, y - win_.Rect.y, v.Rect.w, v.Rect.h);
  }
  void ClickAt(view::CView& v, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
    v.ConvertToAbs(x, y);
    vtest::Click(&win_, x - win_.Rect.x, y - win_.Rect.y, button);
  }
  draw_fv::CStatusBar& Bar() {
    auto* bar = Own(new draw_fv::CStatusBar);
    bar->Init({0, 0, 500, 0}, &doc_.PointerX, &doc_.PointerY, &doc_.Attributes, doc_.FileName, &doc_.Tool,
              &doc_.FillOn, &doc_.OutlineOn);
    bar->DrawingView = &doc_;
    win_.Register(bar);
    return *bar;
  }
  draw_fv::CRuler& Ruler(std::uint8_t horizontal, std::uint8_t unit, vcore::TRect rect) {
    auto* r = Own(new draw_fv::CRuler);
    r->Init(rect, horizontal, unit);
    r->Document = &doc_;
    r->SetMarkerShown(1);
    win_.Register(r);
    return *r;
  }

  view::CBackground bg_;
  vwin::CWindow win_;
  CProbePicture doc_;
  std::vector<view::CView*> owned_;
};

TEST_F(FriendViews, StatusBarTextsKeepTheirLimits) {
  draw_fv::CStatusBar& bar = Bar();
  EXPECT_STREQ(bar.DeltaXText, "dx: 0");
  EXPECT_STREQ(bar.DeltaYText, "dy: 0");
  EXPECT_STREQ(bar.ScaleXText, "x: 100 %");
  bar.SetScale(100, 250);
  EXPECT_STREQ(bar.ScaleXText, "x: 100 %");
  EXPECT_STREQ(bar.ScaleYText, "y: 250 %");
  // Six digits do not fit the number's five characters: x keeps its text.
  bar.SetScale(123456, 10);
  EXPECT_STREQ(bar.ScaleXText, "x: 100 %");
  EXPECT_STREQ(bar.ScaleYText, "y: 10 %");
  bar.SetDecimals(2);
  bar.SetDelta(1.5f, -2.0f);
  EXPECT_STREQ(bar.DeltaXText, "dx: 1.50");
  EXPECT_STREQ(bar.DeltaYText, "dy: -2.00");
  bar.SetDelta(123.456f, 0.25f);
  EXPECT_STREQ(bar.DeltaXText, "dx: 1.50");
  EXPECT_STREQ(bar.DeltaYText, "dy: 0.25");
  EXPECT_GE(bar.Rect.h, 2 * bar.Inset + 17);
}

TEST_F(FriendViews, StatusBarPositionCellsAndPicture) {
  draw_fv::CStatusBar& bar = Bar();
  bar.SetDecimals(2);
  doc_.PointerX = 12.25f;
  doc_.PointerY = 3.5f;
  doc_.Tool = draw_obj::kEllipse;
  doc_.FillOn = 1;
  doc_.OutlineOn = 1;
  const QImage first = PictureOf(bar);
  ExpectGolden("status_bar", first, 40, 0.02);
  // 123.456 would take six characters: the x cell stays as it was.
  const auto repaintPosition = [&] {
    ASSERT_TRUE(bar.InitGC());
    bar.PaintPosition();
    bar.DoneGC();
  };
  doc_.PointerX = 123.456f;
  repaintPosition();
  EXPECT_TRUE(vtest::SameImage(PictureOf(bar).copy(0, 0, 50, bar.Rect.h), first.copy(0, 0, 50, bar.Rect.h)));
  doc_.PointerX = 1.0f;
  repaintPosition();
  EXPECT_FALSE(vtest::SameImage(PictureOf(bar).copy(0, 0, 50, bar.Rect.h), first.copy(0, 0, 50, bar.Rect.h)));

  // "Změna" only outside the zoom and distance modes.
  const auto stateCell = [&] { return PictureOf(bar).copy(136, 0, 120, bar.Rect.h); };
  const QImage plain = stateCell();
  bar.Modified = 1;
  bar.InvalidateView();
  EXPECT_FALSE(vtest::SameImage(stateCell(), plain));
  bar.ScaleMode = 1;
  bar.InvalidateView();
  const QImage zoomChanged = stateCell();
  bar.Modified = 0;
  bar.InvalidateView();
  EXPECT_TRUE(vtest::SameImage(stateCell(), zoomChanged));
  // The file name, or "Nepojmenovaný" when there is none.
  const QImage unnamed = PictureOf(bar).copy(256, 0, 244, bar.Rect.h);
  std::strcpy(doc_.FileName, "nakres.skw");
  bar.InvalidateView();
  EXPECT_FALSE(vtest::SameImage(PictureOf(bar).copy(256, 0, 244, bar.Rect.h), unnamed));
}

TEST_F(FriendViews, ALeftPressOnTheBarSelectsTheDrawing) {
  draw_fv::CStatusBar& bar = Bar();
  view::CView other;
  other.Init({400, 100, 50, 50});
  win_.Register(&other);
  other.Select();
  ASSERT_FALSE(doc_.IsSelected());
  ClickAt(bar, 300, 5, vcore::mbRight);
  EXPECT_FALSE(doc_.IsSelected());
  ClickAt(bar, 300, 5);
  EXPECT_TRUE(doc_.IsSelected());
  win_.Forget(&other);
}

struct TStepWant {
  std::uint8_t unit;
  double scale;
  double pitch;  // points between ticks
  std::int32_t label, middle;
};

TEST_F(FriendViews, RulerStepsAndLabelsByUnitAndZoom) {
  const TStepWant steps[] = {
      {unCentimetres, 1.0, 3.937007874015748, 10, 5},  // 1 mm
      {unCentimetres, 0.5, 3.937007874015748, 5, 0},   // 2 mm at half the zoom
      {unCentimetres, 0.4, 7.874015748031496, 2, 0},   // 5 mm
      {unCentimetres, 0.25, 4.921259842519685, 2, 0},
      {unInches, 1.0, 100.0 / 12, 12, 6},
      {unPoints, 1.0, 5, 10, 2},
      {unPoints, 0.5, 5, 10, 5},                        // 10 points at half the zoom
      {unPoints, 0.25, 2.5, 10, 5},
  };
  for (const TStepWant& w : steps) {
    const draw_fv::TRulerStep st = draw_fv::RulerStep(w.unit, w.scale);
    EXPECT_NEAR(st.I * st.U, w.pitch, 1e-9) << int(w.unit) << " " << w.scale;
    EXPECT_EQ(st.L, w.label) << int(w.unit) << " " << w.scale;
    EXPECT_EQ(st.M, w.middle) << int(w.unit) << " " << w.scale;
  }
  // Labels count from the origin both ways: cm 1, 2, 3; points 0, 50, 100
  // at zoom 1, 100, 200 at 0.5 and hundreds (1, 2) at 0.25.
  EXPECT_EQ(draw_fv::RulerLabel(unCentimetres, 1.0, 20, 10), 2);
  EXPECT_EQ(draw_fv::RulerLabel(unCentimetres, 1.0, -30, 10), 3);
  EXPECT_EQ(draw_fv::RulerLabel(unCentimetres, 0.4, 4, 2), 2);
  EXPECT_EQ(draw_fv::RulerLabel(unPoints, 1.0, 10, 10), 50);
  EXPECT_EQ(draw_fv::RulerLabel(unPoints, 1.0, -20, 10), 100);
  EXPECT_EQ(draw_fv::RulerLabel(unPoints, 0.5, 20, 10), 200);
  EXPECT_EQ(draw_fv::RulerLabel(unPoints, 0.25, 10, 10), 1);
  EXPECT_EQ(draw_fv::RulerLabel(unPoints, 0.25, 20, 10), 2);
}

TEST_F(FriendViews, RulerPicturesInCentimetresAndPoints) {
  draw_fv::CRuler& cm = Ruler(1, unCentimetres, {0, 0, 500, draw_fv::kRulerBreadthH});
  cm.SetOrigin(60, 1);
  draw_fv::CRuler& pt = Ruler(1, unPoints, {0, 30, 500, draw_fv::kRulerBreadthH});
  pt.SetOrigin(60, 1);
  draw_fv::CRuler& side = Ruler(0, unPoints, {470, 60, draw_fv::kRulerBreadthV, 160});
  side.SetOrigin(40, 1);
  const QImage cmPic = PictureOf(cm);
  ExpectGolden("ruler_cm_zoom1", cmPic, 40, 0.02);
  ExpectGolden("ruler_points_zoom1", PictureOf(pt), 40, 0.02);
  ExpectGolden("ruler_points_vertical", PictureOf(side), 40, 0.02);
  // Ticks before the origin in the negative colour, from it on in black.
  const auto holds = [](const QImage& img, int x0, int x1, QRgb c) {
    for (int y = 0; y < img.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF)) return true;
    return false;
  };
  const QRgb darkRed = qRgb(0x7F, 0, 0);
  EXPECT_TRUE(holds(cmPic, 2, 55, darkRed));
  EXPECT_FALSE(holds(cmPic, 70, 480, darkRed));
  EXPECT_TRUE(holds(cmPic, 70, 480, qRgb(0, 0, 0)));
}

TEST_F(FriendViews, RulerButtonsMarkerAndPresses) {
  draw_fv::CRuler& r = Ruler(1, unPoints, {0, 0, 500, draw_fv::kRulerBreadthH});
  r.SetOrigin(60, 1);
  // The axis button turns the colours round and tells the document.
  ClickAt(*r.AxisButton, 5, 5);
  EXPECT_EQ(r.AxisPositive, 0);
  EXPECT_EQ(r.NegativeColour, draw_fv::kPositiveColour);
  EXPECT_EQ(r.PositiveColour, draw_fv::kNegativeColour);
  ASSERT_FALSE(doc_.seen.empty());
  EXPECT_EQ(doc_.seen.back(), cmFlipXAxis);
  // SetOrigin with the positive direction turns it back.
  r.SetOrigin(60, 1);
  EXPECT_EQ(r.AxisPositive, 1);
  EXPECT_EQ(r.NegativeColour, draw_fv::kNegativeColour);

  // The marker moved twice leaves no trace of where it was.
  r.SetMarker(30);
  r.SetMarker(30);  // the same place: nothing drawn
  r.SetMarker(90);
  const QImage moved = PictureOf(r);
  r.InvalidateView();
  EXPECT_TRUE(vtest::SameImage(PictureOf(r), moved));
  r.SetMarkerShown(0);
  EXPECT_FALSE(vtest::SameImage(PictureOf(r), moved));

  // A double click asks for the units dialog; a left press selects the
  // drawing.
  doc_.seen.clear();
  std::int32_t x = 200, y = 5;
  r.ConvertToAbs(x, y);
  vtest::DoubleClick(&win_, x - win_.Rect.x, y - win_.Rect.y);
  EXPECT_NE(std::find(doc_.seen.begin(), doc_.seen.end(), cmUnitsDialog), doc_.seen.end());
  view::CView other;
  other.Init({400, 100, 50, 50});
  win_.Register(&other);
  other.Select();
  ClickAt(r, 200, 5);
  EXPECT_TRUE(doc_.IsSelected());
  win_.Forget(&other);
}

TEST_F(FriendViews, ToolWindowButtonsFillModesAndTheCloseBox) {
  auto* w = Own(new draw_fv::CToolWindow);
  w->Init();
  w->Document = &doc_;
  bg_.RegisterFirst(w);
  w->Show();
  EXPECT_EQ(w->WinTitle(), "Nástroj"_cz);
  EXPECT_NE(w->SmallIcon(), nullptr);
  EXPECT_NE(w->LargeIcon(), nullptr);
  // An icon has no tool: no button pressed, and GetTool gives 0.
  w->SetTool(draw_obj::kIcon);
  EXPECT_EQ(w->ToolBox->GetData(), 0u);
  EXPECT_EQ(w->GetTool(), 0);
  for (const draw_fv::TToolPlace& t : draw_fv::kTools) {
    w->SetTool(t.Code);
    EXPECT_EQ(w->ToolBox->GetData(), std::uint64_t{1} << t.WindowPos);
    EXPECT_EQ(w->GetTool(), t.Code);
  }
  struct {
    std::uint8_t fill, outline, pos, fillOn, outlineOn;
  } modes[] = {{0, 1, 2, 0, 0}, {1, 1, 0, 1, 1}, {1, 0, 1, 1, 0}};
  for (const auto& m : modes) {
    w->SetFillMode(m.fill, m.outline);
    EXPECT_EQ(w->FillModeBox->GetData(), std::uint64_t{1} << m.pos);
    EXPECT_EQ(w->GetFillOn(), m.fillOn);
    EXPECT_EQ(w->GetOutlineOn(), m.outlineOn);
  }
  w->SetTool(kPointerTool);
  w->SetFillMode(0, 0);
  ExpectGolden("tool_window", vtest::WindowImage(w), 40, 0.02);

  // A pressed tool button reaches the document, which takes its tool.
  doc_.ToolsInColumn = 0;
  doc_.ToolWindow = w;
  vtool::CToolButton* line = nullptr;
  for (view::CView* c : w->ToolBox->Children())
    if (auto* b = dynamic_cast<vtool::CToolRadio*>(c); b && b->HelpText() == "Kreslení čar"_cz) line = b;
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(vtest::ClickOn(*w, *line));
  EXPECT_EQ(doc_.Tool, draw_obj::kLine);
  // The close box: command 1264 at the document, and the window stays.
  doc_.seen.clear();
  vcore::TEvent close;
  close.Kind = vcore::evCommand;
  close.Code = vcore::cmClose;
  w->ReceiveEvent(&close);
  ASSERT_FALSE(doc_.seen.empty());
  EXPECT_EQ(doc_.seen.front(), cmToolPlace);
  EXPECT_EQ(doc_.ToolsInColumn, 1);
  EXPECT_FALSE(w->IsVisible());
  EXPECT_NE(w->Owner, nullptr);
  doc_.ToolWindow = nullptr;
  w->Done();
}

TEST_F(FriendViews, TheToolColumnFunctions) {
  // Null boxes: nothing happens and nothing is pressed.
  draw_fv::SetColumnTool(draw_obj::kLine, nullptr);
  draw_fv::SetColumnFillMode(1, 1, nullptr);
  EXPECT_EQ(draw_fv::GetColumnTool(nullptr), 0);
  EXPECT_EQ(draw_fv::GetColumnFillOn(nullptr), 0);
  vtool::CToolBox tools, fills;
  tools.Init({0, 0, 40, 0}, true);
  fills.Init({0, 0, 40, 0}, true);
  for (std::uint32_t i = 0; i < draw_fv::kToolCount; ++i) tools.AddRadio(nullptr, nullptr, cmTool, nullptr);
  for (std::uint32_t i = 0; i < draw_fv::kFillModeCount; ++i) fills.AddRadio(nullptr, nullptr, cmFillMode, nullptr);
  for (const draw_fv::TToolPlace& t : draw_fv::kTools) {
    draw_fv::SetColumnTool(t.Code, &tools);
    EXPECT_EQ(tools.GetData(), std::uint64_t{1} << t.ColumnPos);
    EXPECT_EQ(draw_fv::GetColumnTool(&tools), t.Code);
  }
  draw_fv::SetColumnTool(draw_obj::kIcon, &tools);
  EXPECT_EQ(draw_fv::GetColumnTool(&tools), 0);
  draw_fv::SetColumnFillMode(0, 1, &fills);
  EXPECT_EQ(fills.GetData(), 1u);  // outline only: position 0 in the column
  EXPECT_EQ(draw_fv::GetColumnFillOn(&fills), 0);
  EXPECT_EQ(draw_fv::GetColumnOutlineOn(&fills), 0);
  draw_fv::SetColumnFillMode(1, 1, &fills);
  EXPECT_EQ(fills.GetData(), 4u);
  EXPECT_EQ(draw_fv::GetColumnFillOn(&fills), 1);
  EXPECT_EQ(draw_fv::GetColumnOutlineOn(&fills), 1);
  draw_fv::SetColumnFillMode(1, 0, &fills);
  EXPECT_EQ(draw_fv::GetColumnFillOn(&fills), 1);
  EXPECT_EQ(draw_fv::GetColumnOutlineOn(&fills), 0);
  tools.Done();
  fills.Done();
}

}  // namespace
}  // namespace dv_sketch
