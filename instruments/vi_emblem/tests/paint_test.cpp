// The gauges' painting and the palette pages: after each value step the
// band repaint equals a full repaint pixel for pixel, a step across a
// limit repaints the whole level and a step inside repaints only the band;
// the level and scale geometry of the edge cases; the size rules; and the
// palette elements drawn against their goldens and dropped.
#include <gtest/gtest.h>

#include <QImage>

#include "emblem_host.h"
#include "golden_files.h"
#include "painted_window.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "vi_tank/tank.h"
#include "vi_therm/thermometer.h"
#include "views/vtest.h"

namespace {

using vi_basic_test::TPaintedScene;
using vi_emblem::CLevelGauge;
using vi_emblem_test::Pixel;
using vi_emblem_test::TEmblemHost;
using vi_emblem_test::TPage;

constexpr vgr::TColor kMarker = 0xFF00FF;  // magenta, in neither set

// A gauge of the class made by the manager, placed at the scene's origin.
struct TGaugeScene : vi_emblem_test::TSymbolScene<CLevelGauge> {
  CLevelGauge*& Gauge = Symbol;
  TGaugeScene(TEmblemHost& h, const char* className, qk::INT w, qk::INT hgt)
      : TSymbolScene(h, className, w, hgt, 140, 240) {}
  // A value step drawn as SetValue draws it (the band only).
  void Step(double v) {
    Gauge->value = v;
    Scene.Draw([&] { Gauge->PaintLevel(false); });
    Gauge->paintedValue = v;
  }
};

TEST(GaugePaint, EveryBandRepaintEqualsAFullRepaint) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  for (const char* cls : {"tank", "thermometer"})
    for (qk::DWORD content : {vi_emblem::cnShaded, vi_emblem::cnShadedConvex, vi_emblem::cnFlat})
      for (qk::DWORD mode = 0; mode < (std::string(cls) == "tank" ? 3u : 1u); ++mode) {
        SCOPED_TRACE(std::string(cls) + " content " + std::to_string(content) + " mode " + std::to_string(mode));
        TGaugeScene s(h, cls, std::string(cls) == "tank" ? 51 : 25, std::string(cls) == "tank" ? 150 : 140);
        ASSERT_NE(s.Gauge, nullptr);
        s.Gauge->content = content;
        if (std::string(cls) == "tank") static_cast<vi_tank::CTank*>(s.Gauge)->mode = mode;
        (void)s.Scene.Repainted();
        for (double v : {20.0, 30.0, 40.0, 35.0, 60.0, 99.0, 0.0, 100.0, 50.0}) {
          SCOPED_TRACE(v);
          s.Step(v);
          const QImage band = s.Scene.Picture();
          const QImage full = s.Scene.Repainted();
          std::int64_t differ = 0;
          EXPECT_TRUE(vtest::SameImage(band, full, 0, 0.0, &differ)) << differ << " pixels";
        }
      }
}

TEST(GaugePaint, AStepAcrossALimitRepaintsTheWholeLevelAStepInsideOnlyTheBand) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  TGaugeScene s(h, "tank", 51, 150);
  ASSERT_NE(s.Gauge, nullptr);
  s.Gauge->value = s.Gauge->paintedValue = 20;
  (void)s.Scene.Repainted();
  const qk::INT centre = 25;
  auto markAndStep = [&](double v) {
    s.Scene.Draw([&] {
      vgr::SetGCPaperColor(kMarker);
      vgr::Rectangle(0, 0, 51, 150);
    });
    s.Step(v);
    return s.Scene.Picture();
  };
  // 20 lies below the low limit: 30 changes the colour, all is repainted.
  QImage picture = markAndStep(30);
  for (int y = 0; y < 150; ++y) EXPECT_NE(Pixel(picture, centre, y), kMarker) << y;
  // 30 to 40: only the rows between y(40) and y(30).
  picture = markAndStep(40);
  const qk::INT y40 = s.Gauge->LevelY(40), y30 = s.Gauge->LevelY(30);
  EXPECT_EQ(y40, 90);
  EXPECT_EQ(y30, 105);
  for (int y = 0; y < 150; ++y) EXPECT_EQ(Pixel(picture, centre, y) == kMarker, y < y40 || y >= y30) << y;
}

TEST(GaugePaint, TankLevelThermometerScaleAndTheSizeRules) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  {
    TGaugeScene s(h, "tank", 51, 150);
    ASSERT_NE(s.Gauge, nullptr);
    s.Gauge->content = vi_emblem::cnFlat;
    s.Gauge->value = 50;
    EXPECT_EQ(s.Gauge->LevelY(50), 75);
    const QImage p = s.Scene.Repainted();
    EXPECT_EQ(Pixel(p, 25, 75), 0x0000FFu) << "the value colour, blue";
    EXPECT_EQ(Pixel(p, 25, 74), 0xBFBFBFu) << "the empty part, border paper";
    s.Gauge->NewRect({0, 0, 40, 10});
    EXPECT_EQ(s.Gauge->Rect.w, 41);
    EXPECT_EQ(s.Gauge->Rect.h, 41);
  }
  {
    TGaugeScene s(h, "thermometer", 25, 140);
    ASSERT_NE(s.Gauge, nullptr);
    s.Gauge->content = vi_emblem::cnFlat;
    EXPECT_EQ(s.Gauge->LevelY(0), 6 + 112);
    EXPECT_EQ(s.Gauge->LevelY(100), 6);
    const QImage p = s.Scene.Repainted();
    for (int y : {117, 104, 90, 76, 62, 48, 34, 20, 6}) {
      EXPECT_EQ(Pixel(p, 0, y), 0u) << "scale line at " << y;
      EXPECT_NE(Pixel(p, 0, y + 1), 0u) << y + 1;
    }
    s.Gauge->NewRect({0, 0, 60, 100});
    EXPECT_EQ(s.Gauge->Rect.w, 50);
    EXPECT_EQ(s.Gauge->Rect.h, 100);
  }
}

// A symbol of any size and a thermometer of any number of lines paint only
// what the device shows, at once.
TEST(GaugePaint, HugeSizesAndLineCountsPaintOnlyWhatIsSeen) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  {
    TGaugeScene s(h, "tank", 51, 150);
    ASSERT_NE(s.Gauge, nullptr);
    s.Gauge->NewRect({0, 0, 2000000001, 2000000001});
    EXPECT_EQ(s.Gauge->Rect.w, vi_emblem::kMaxGaugeSide);
    EXPECT_EQ(s.Gauge->Rect.h, vi_emblem::kMaxGaugeSide);
    s.Gauge->value = 50;
    EXPECT_FALSE(s.Scene.Repainted().isNull());
  }
  {
    TGaugeScene s(h, "thermometer", 25, 140);
    ASSERT_NE(s.Gauge, nullptr);
    static_cast<vi_therm::CThermometer*>(s.Gauge)->lines = 4000000000u;
    const QImage p = s.Scene.Repainted();
    for (int y = 6; y < 118; ++y) EXPECT_EQ(Pixel(p, 0, y), 0u) << "a line on every row, " << y;
    s.Gauge->NewRect({0, 0, 2000000001, 2000000000});
    EXPECT_FALSE(s.Scene.Repainted().isNull());
  }
}

TEST(SymbolPalette, ElementsDrawnThroughTheManagerEqualTheirGoldensAndADropKeepsThePosition) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  struct TCase {
    const char* Class;
    qk::INT Index;
    qk::DWORD Count;
    qk::INT W, H;
  } cases[] = {{"triangle", 6, 12, 45, 45}, {"triangle", 11, 12, 45, 45}, {"tank", 4, 6, 65, 120},
               {"thermometer", 0, 2, 25, 140}, {"box", 1, 3, 45, 45}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Class) + " " + std::to_string(k.Index));
    TPage page(k.Class);
    ASSERT_NE(page.Page, nullptr);
    qk_pal::CThumbnailView* view = page.Page->View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetElemCount(), k.Count);
    qk::INT w = 0, hh = 0;
    bool stretch = true;
    view->GetElemSize(k.Index, w, hh, stretch);
    EXPECT_EQ(w, k.W);
    EXPECT_EQ(hh, k.H);
    EXPECT_FALSE(stretch);
    TPaintedScene scene(k.W + 10, k.H + 10);
    scene.Window.OnPaint = [&] { view->RenderElem(k.Index); };
    ExpectGolden(std::string("palette_") + k.Class + "_" + std::to_string(k.Index),
                 scene.Repainted().copy(0, 0, k.W, k.H));
  }
  // Dropping tank element 4: a flat tank2 of the drop size where it was put,
  // with its default value.
  TPage page("tank");
  ASSERT_NE(page.Page, nullptr);
  auto* dropped = h.Make<CLevelGauge>("tank");
  ASSERT_NE(dropped, nullptr);
  dropped->NewRect({30, 40, 51, 150});
  page.Page->View()->DropCompleted(4, dropped);
  EXPECT_EQ(static_cast<vi_tank::CTank*>(dropped)->mode, vi_tank::mdTank2);
  EXPECT_EQ(dropped->content, vi_emblem::cnFlat);
  EXPECT_EQ(dropped->Rect.x, 30);
  EXPECT_EQ(dropped->Rect.y, 40);
  EXPECT_EQ(dropped->Rect.w, 65);
  EXPECT_EQ(dropped->Rect.h, 120);
  EXPECT_EQ(dropped->value, 0.0);
  qk_vinst::DestroyInstrument(dropped);
}

}  // namespace
