// The drawing editor's picture: the drawing, the grid dots, two dotted
// guidelines and the selection's handles at zoom 1.0 and 2.0 against
// goldens; the grid's two-pixel rule, grid-only painting and a dragged
// guideline left out; the zoom through the combo, clicks, frame and wheel.
#include <gtest/gtest.h>

#include <QImage>

#include "editor_fixture.h"
#include "golden_files.h"

namespace {

using vi_cnvs_test::EditorFixture;
using vcore::TRect;

class EditorPaint : public EditorFixture {
 protected:
  // The part of the window that shows the editor (the scroller's view).
  QImage Shown() {
    const QImage all = vtest::WindowImage(&host->win);
    std::int32_t x = 0, y = 0;
    EXPECT_TRUE(scroller->PosInTop(x, y));
    const TRect v = scroller->ViewRect();
    return all.copy(x + v.x, y + v.y, v.w, v.h);
  }
  // The pixels of the picture in a colour.
  static int Count(const QImage& img, QRgb colour) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  }
  void GridAndGuides() {
    editor->ViewOptions |= vi_cnvsi::kOptGrid | vi_cnvsi::kOptGuides;
    editor->GridColor = 0x0000FF;  // red
    editor->AddGuideline(70, true);
    editor->AddGuideline(90, false);
    editor->Paper = 0xFFFFFF;
  }
};

TEST_F(EditorPaint, GridGuidelinesAndHandlesAtZoomOneAndTwo) {
  Scene();
  GridAndGuides();
  g->ShowGroupFrame(true);
  ClickAt(110, 110);
  ASSERT_EQ(g, editor->Selection);
  ExpectGolden("editor_group_zoom100", Shown());
  // A box inside the group, its handles moved by the group's origin.
  ClickAt(30, 30);
  ClickAt(150, 140, vcore::kcCtrl);
  ASSERT_EQ(g2, editor->Selection);
  editor->SetZoom(2.0f);
  EXPECT_EQ(400, editor->Rect.w);
  EXPECT_EQ("200%", combo.Shown);
  scroller->ScrollTo(160, 160);
  ExpectGolden("editor_member_zoom200", Shown());
}

// The dotted band is drawn by exclusive-or and taken away without a trace.
TEST_F(EditorPaint, TheRubberBandLeavesNoTrace) {
  Scene();
  editor->Select();  // as the press does: its focus mark is no part of the band
  const QImage before = Shown();
  QImage during;
  std::int32_t sx = 0, sy = 0;
  ASSERT_TRUE(scroller->PosInTop(sx, sy));
  Press(140, 20, 0, {Move(150, 30), Move(190, 70), [&] {
                       std::int32_t x = 0, y = 0;
                       editor->PosInTop(x, y);
                       // The band as it is on the window now (not repainted).
                       during = vtest::WindowImage(&host->win).copy(x, y, 200, 200);
                     },
                     Release(190, 70)});
  EXPECT_EQ(nullptr, editor->Selection);
  int changed = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) changed += during.pixel(x, y) != before.pixel(x, y);
  // The band's dotted edges (every other pixel of every other row) only.
  EXPECT_GT(changed, 40);
  EXPECT_LT(changed, 2 * (51 + 51));
  EXPECT_TRUE(vtest::SameImage(before, Shown()));
}

// A group dragged by 20, 10: while the button is held the window shows its
// members' inverted outlines where they go and not the group itself; let
// go, the group and its origin handle are at the new place.
TEST_F(EditorPaint, ADraggedGroupShowsItsOutlineAndThenItsHandle) {
  Scene();
  ClickAt(110, 110);
  ASSERT_EQ(g, editor->Selection);
  const QImage selected = Shown();
  EXPECT_NE(selected.pixel(98, 98), qRgb(255, 255, 255));  // the origin handle
  QImage during;
  Press(110, 110, 0, {Move(115, 115), Move(130, 120), [&] { during = Shown(); }, Release(130, 120)});
  EXPECT_EQ(120, g->Origin[0].Value);
  EXPECT_EQ(110, g->Origin[1].Value);
  const QRgb white = qRgb(255, 255, 255);
  EXPECT_NE(white, during.pixel(149, 125));  // the first box's right edge, moved
  EXPECT_NE(white, during.pixel(160, 155));  // the second box's left edge, moved
  EXPECT_EQ(white, during.pixel(135, 125));  // an outline only: no fill
  EXPECT_EQ(white, during.pixel(98, 98));    // no handle at the old origin
  const QImage after = Shown();
  EXPECT_NE(white, after.pixel(118, 108));
  EXPECT_EQ(white, after.pixel(98, 98));
  EXPECT_EQ(after.pixel(135, 125), selected.pixel(115, 115));  // the first box painted where it went
}

TEST_F(EditorPaint, GridDotsAreTwoPixelsApartOrNotPainted) {
  editor->ViewOptions |= vi_cnvsi::kOptGrid;
  editor->GridColor = 0x0000FF;
  const QRgb red = qRgb(255, 0, 0);
  // At zoom 1 every dot of the 200 x 200 drawing: 20 x 20.
  EXPECT_EQ(400, Count(Shown(), red));
  editor->SetZoom(0.2f);
  EXPECT_EQ(400, Count(Shown(), red));
  editor->Grid = {5, 5, 0, 0};
  editor->SetZoom(0.25f);
  editor->InvalidateView();
  EXPECT_EQ(0, Count(Shown(), red));
  editor->SetZoom(0.4f);
  editor->InvalidateView();
  EXPECT_EQ(41 * 41, Count(Shown(), red));
  // Without a scroller no grid.
  editor->Scroller = nullptr;
  editor->InvalidateView();
  EXPECT_EQ(0, Count(Shown(), red));
}

TEST_F(EditorPaint, GridOnlyPaintingAndADraggedGuideline) {
  Scene();
  GridAndGuides();
  editor->GuideColor = 0x00FF00;
  const QImage before = Shown();
  const QRgb green = qRgb(0, 255, 0);
  const int guide = Count(before, green);
  EXPECT_GT(guide, 100);
  // A guideline being dragged is not painted.
  static_cast<vi_cnvsi::CGuideline*>(editor->Guidelines.first)->Dragging = 1;
  editor->InvalidateView();
  const int one = Count(Shown(), green);
  EXPECT_GT(one, 0);
  EXPECT_LT(one, guide);
  // Grid-only painting leaves the drawing out.
  editor->ViewOptions |= vi_cnvsi::kOptGridOnly;
  QImage only(200, 200, QImage::Format_RGB32);
  only.fill(Qt::black);
  vgr::InitDeviceGC(&only);
  editor->PaintView();
  vgr::DoneDeviceGC();
  EXPECT_EQ(0, Count(only, qRgb(255, 192, 0)));  // no paper of box a
  EXPECT_EQ(400, Count(only, qRgb(255, 0, 0)));
}

TEST_F(EditorPaint, ZoomFromTheComboTheWheelClicksAndAFrame) {
  Scene();
  const struct {
    const char* text;
    float zoom;
  } combos[] = {{"abc", 1.0f}, {"5", 0.2f}, {"2000%", 10.0f}, {"150 %", 1.5f}};
  for (const auto& c : combos) {
    combo.Typed = c.text;
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = vi_cnvsi::kCmdZoomChanged;
    e.Data = static_cast<view::CView*>(&combo);
    editor->ReceiveEvent(&e);
    EXPECT_EQ(0u, e.Kind) << c.text;
    EXPECT_FLOAT_EQ(c.zoom, editor->ZoomX) << c.text;
    EXPECT_FLOAT_EQ(c.zoom, static_cast<CDrawObject*>(editor->Objects.first)->ZoomX);
  }
  // The same zoom again changes nothing, not even the scroll position.
  scroller->ScrollTo(30, 40);
  editor->SetZoom(1.5f);
  EXPECT_EQ(30, scroller->ScrollX());
  EXPECT_EQ(40, scroller->ScrollY());

  // The wheel in zoom mode: from 150 % one notch towards the user gives
  // 300 %, one away 100 %.
  editor->ZoomMode = 1;
  INT x = 50, y = 50;
  At(x, y);
  vtest::Wheel(&host->win, x, y, -120);
  EXPECT_FLOAT_EQ(3.0f, editor->ZoomX);
  EXPECT_EQ("300%", combo.Shown);
  vtest::Wheel(&host->win, x, y, 120);
  vtest::Wheel(&host->win, x, y, 120);
  EXPECT_FLOAT_EQ(1.0f, editor->ZoomX);
  EXPECT_EQ("100%", combo.Shown);
  // Escape leaves zoom mode without changing the zoom.
  editor->Select();
  vtest::KeyPress(&host->win, vcore::VK_ESCAPE, 0x1B);
  EXPECT_EQ(0, editor->ZoomMode);
  EXPECT_FLOAT_EQ(1.0f, editor->ZoomX);

  // Clicks in zoom mode: 1000 % stays, a zoom-out click at 20 % stays.
  editor->SetZoom(10.0f);
  editor->ZoomMode = 1;
  ClickAt(100, 100);
  EXPECT_FLOAT_EQ(10.0f, editor->ZoomX);
  EXPECT_EQ(0, editor->ZoomMode);  // a click leaves zoom mode
  editor->SetZoom(0.2f);
  editor->ZoomMode = 1;
  ClickAt(10, 10, vcore::kcAlt);
  EXPECT_FLOAT_EQ(0.2f, editor->ZoomX);
  editor->SetZoom(1.0f);
  editor->ZoomMode = 1;
  ClickAt(50, 50);
  EXPECT_FLOAT_EQ(2.5f, editor->ZoomX);

  // A frame of 40 x 20 units in a 400 x 400 area zooms to 10 and centres it.
  scroller->NewRect(TRect{0, 0, 400 + vcore::ScrollBarSize, 400 + vcore::ScrollBarSize});
  editor->SetZoom(1.0f);
  scroller->ScrollTo(0, 0);
  editor->ZoomMode = 1;
  Press(30, 50, 0, {Move(50, 60), Move(69, 69), Release(69, 69)});
  EXPECT_FLOAT_EQ(10.0f, editor->ZoomX);
  EXPECT_EQ(2000, editor->Rect.w);
  EXPECT_EQ(500 - 200, scroller->ScrollX());  // the centre (50, 60) in the middle
  EXPECT_EQ(600 - 200, scroller->ScrollY());
  EXPECT_EQ("1000%", combo.Shown);
}

}  // namespace
