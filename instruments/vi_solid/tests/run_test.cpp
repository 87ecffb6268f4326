// The basic 3D instruments in a running application (tests/data/solid_run.qk,
// compiled by the real compiler and run by the basic instruments' test
// host with vi_solid joined to its run directory): the pointer's value
// road with its events and output element, SetValue's event and write
// flags for each class, the pointer's methods, the LED's events (the first
// activation compared with FALSE), and each instrument's picture drawn by
// the render thread on llvmpipe against its golden: the pointer at the
// range start, middle and end, its zones, look_2, the 21 ticks of a view
// 120 pixels wide, and the LEDs of both looks, lit and dark, and in both
// blink phases.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_3d/render.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "test_host.h"
#include "views/vtest.h"
#include "vi_solidled/led.h"
#include "vi_solidptr/pointer.h"

namespace {

namespace fs = std::filesystem;
using vi_solidled::CGLLED;
using vi_solidptr::CGLPointer;

// Long enough for frames on a loaded machine under the sanitizers.
constexpr int kFrameWaitMs = 30000;

class SolidApp : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solid.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_solid");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(host_, vi_frame_test::PlaceFixture("solid_run.qk", dir_), error)) << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  void TearDown() override {
    host_.Stop();
    EXPECT_FALSE(host_.StoppedAfterError());
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  qk_3d::C3DInstrument* Find(const std::string& name) {
    return static_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main_, name));
  }
  CGLPointer* Pointer(const std::string& name) { return static_cast<CGLPointer*>(Find(name)); }
  CGLLED* LED(const std::string& name) { return static_cast<CGLLED*>(Find(name)); }

  // Every 3D view has drawn, the render thread is idle with nothing
  // queued, and the swapped frames are painted.
  bool Settle(const std::vector<qk_3d::C3DInstrument*>& shown) {
    // Invalidated views paint first: that is what asks for their frames.
    view::ProcessPending();
    const bool idle = vi_basic_test::PumpUntil(
        [&] {
          for (qk_3d::C3DInstrument* i : shown)
            if (i->FrameTime.load() <= 0) return false;
          w32::EnterCriticalSection(&qk_3d::RenderCS);
          const bool empty = qk_3d::RenderList.first == nullptr;
          w32::LeaveCriticalSection(&qk_3d::RenderCS);
          if (!empty) return false;
          for (qk_3d::C3DInstrument* i : shown)
            if (w32::WaitForSingleObject(i->RenderIdleEvent, 0) != w32::WAIT_OBJECT_0) return false;
          return true;
        },
        kFrameWaitMs);
    view::ProcessPending();
    return idle;
  }

  // An instrument's part of the panel's picture.
  QImage Picture(qk_3d::C3DInstrument* i) {
    const QImage all = vtest::WindowImage(main_);
    std::int32_t x = 0, y = 0;
    if (i->PGLView == nullptr || !i->PGLView->PosInTop(x, y)) return QImage();
    return all.copy(x, y, i->PGLView->Rect.w, i->PGLView->Rect.h).convertToFormat(QImage::Format_RGB32);
  }

  vi_basic_test::CTestHost host_;
  fs::path dir_;
  qk_vinst::CInstrument* main_ = nullptr;
};

// The log: the pointer's events from 10 to 50 to 150 (the limit decided
// on the value shown before), nothing for a repeated value's limit, none
// with the events flag off, the output element holding the clamped
// value; the LED's first activation compared with FALSE.
TEST_F(SolidApp, ValuesFireTheEventsTheirFlagsAsk) {
  vi_frame_test::ExpectGoldenLines("solid_run.txt", host_.DebugLines);
  CGLPointer* ev = Pointer("ev");
  ASSERT_NE(ev, nullptr);
  qk_def::TValue v{};
  ev->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtLongReal);
  EXPECT_DOUBLE_EQ(v.LongReal, 30);
  CGLLED* lev = LED("lev");
  ASSERT_NE(lev, nullptr);
  lev->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtBoolean);
  EXPECT_EQ(v.Boolean, 1);
  // A value of another type changes nothing and fires nothing.
  CGLLED* led1 = LED("led1");
  ASSERT_NE(led1, nullptr);
  const std::size_t lines = host_.DebugLines.size();
  qk_def::SetValueLongReal(&v, 1);
  led1->InstrumentSetValue(v, true, false, true);
  qk_def::TValue b{};
  qk_def::SetValueBoolean(&b, 1);
  ev->InstrumentSetValue(b, true, false, true);
  EXPECT_EQ(host_.DebugLines.size(), lines);
  EXPECT_FALSE(led1->State.Output);
  EXPECT_DOUBLE_EQ(ev->DisplayedValue, 30);
}

TEST_F(SolidApp, MethodsChangeRangeAndLimits) {
  CGLPointer* pr = Pointer("pr");
  CGLPointer* pl = Pointer("pl");
  CGLPointer* pq = Pointer("pq");
  ASSERT_TRUE(pr && pl && pq);
  // SetRange(0, 10) with the limits 25 and 75 leaves both at 10.
  EXPECT_DOUBLE_EQ(pr->RangeTo, 10);
  EXPECT_DOUBLE_EQ(pr->LowLimit, 10);
  EXPECT_DOUBLE_EQ(pr->HighLimit, 10);
  // SetLowLimit(-5) with the range 0 to 100 sets 0.
  EXPECT_DOUBLE_EQ(pl->LowLimit, 0);
  EXPECT_DOUBLE_EQ(pl->HighLimit, 75);
  // SetRange with equal ends changes nothing.
  EXPECT_DOUBLE_EQ(pq->RangeFrom, 0);
  EXPECT_DOUBLE_EQ(pq->RangeTo, 100);
  EXPECT_DOUBLE_EQ(pq->LowLimit, 25);
  // SetDecPlaces and an unknown id through Invoke.
  qk_def::TValue arg{}, result{};
  qk_def::SetValueCard32(&arg, 3);
  char text[256] = "x";
  EXPECT_TRUE(pq->Invoke(vi_solidptr::prSetDecPlaces, &arg, result, sizeof text - 1, text));
  EXPECT_EQ(pq->DecPlaces, 3u);
  EXPECT_FALSE(pq->Invoke(vi_solidptr::kMethodCount, &arg, result, sizeof text - 1, text));
  EXPECT_STREQ(text, "");
  char declared[256] = "";
  EXPECT_EQ(pq->GetIdOfName(11, "SetRange#RR", false, sizeof declared - 1, declared), qk::DWORD(vi_solidptr::prSetRange));
}

TEST_F(SolidApp, PointersDrawTheirValuesZonesAndLooks) {
  const std::vector<std::string> names = {"ps", "pm", "pe", "pz", "p2"};
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const std::string& n : names) {
    shown.push_back(Find(n));
    ASSERT_NE(shown.back(), nullptr) << n;
  }
  ASSERT_TRUE(Settle(shown));
  // The range start (135 degrees), the middle (straight up), the end (45
  // degrees); the zones of 10 to 110 with limits 35 and 85 meet the arm at
  // 60; look_2 at 70 (its readout in the high limit's material).
  for (std::size_t k = 0; k < names.size(); ++k)
    qkgl_test::ExpectGolden3D("pointer_" + names[k], Picture(shown[k]));
}

TEST_F(SolidApp, LEDsDrawBothLooksLitAndDarkAndBlink) {
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const char* n : {"led1", "led2", "led3", "led4"}) {
    shown.push_back(Find(n));
    ASSERT_NE(shown.back(), nullptr) << n;
  }
  ASSERT_TRUE(Settle(shown));
  qkgl_test::ExpectGolden3D("led_round_dark", Picture(shown[0]));
  qkgl_test::ExpectGolden3D("led_square_dark", Picture(shown[1]));
  qkgl_test::ExpectGolden3D("led_round_lit", Picture(shown[2]));
  qkgl_test::ExpectGolden3D("led_square_lit", Picture(shown[3]));
  // The blink phase shows the blink_colors background, the other phase
  // the colors background again.
  CGLLED* led3 = LED("led3");
  led3->Blink(true);
  ASSERT_TRUE(Settle(shown));
  qkgl_test::ExpectGolden3D("led_round_lit_blink", Picture(led3));
  EXPECT_EQ(led3->InstrumentGetColor(9, "background", true), 0x1030a0u);
  led3->Blink(false);
  ASSERT_TRUE(Settle(shown));
  qkgl_test::ExpectGolden3D("led_round_lit", Picture(led3));
}

}  // namespace

namespace {

// The thumbnails of the palette pages are the variants as the render
// thread draws them at the thumbnails' size (tools/render_thumbnails.sh
// copies these goldens into the library's pictures).
TEST_F(SolidApp, PaletteThumbnailsAreTheVariantsPictures) {
  std::vector<qk_3d::C3DInstrument*> shown;
  const std::vector<std::string> ids = {"105", "106", "101", "102"};
  for (const std::string& id : ids) {
    shown.push_back(Find("thumb" + id));
    ASSERT_NE(shown.back(), nullptr) << id;
  }
  ASSERT_TRUE(Settle(shown));
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const QImage picture = Picture(shown[k]);
    qkgl_test::ExpectGolden3D("thumbnail_" + ids[k], picture);
    // The library ships these pictures (stored as JPEG when it is built).
    const QImage shipped = vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/../../pictures/picture" + ids[k] + ".png");
    EXPECT_EQ(shipped.size(), picture.size()) << ids[k];
  }
}

// The pointer's page made through the manager: two thumbnails of 100 x
// 100 shown at the pictures' own size, and a drop of the second gives
// look_2; the knob and the text display have no page.
TEST(SolidPalette, ThePointersPageHasTwoLooks) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  const auto handle = [&](const char* name) { return manager->GetClassHandle(qk::DWORD(std::strlen(name) - 1), name); };
  for (const char* none : {"gl_knob", "gl_text_display"})
    EXPECT_EQ(manager->MakeInstrumentPalette(handle(none), vcore::TRect{0, 0, 300, 200}), nullptr) << none;
  for (const char* cls : {"gl_pointer", "gl_led"}) {
    SCOPED_TRACE(cls);
    qk_pal::CAbstractPaletteNode* node = manager->MakeInstrumentPalette(handle(cls), vcore::TRect{0, 0, 300, 200});
    auto* page = static_cast<qk_pal::CThumbnailContainer*>(node);
    ASSERT_NE(page, nullptr);
    qk_pal::CThumbnailView* view = page->View();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetElemCount(), 2u);
    for (qk::INT i = 0; i < 2; ++i) {
      view->InitElem(i);
      qk::INT w = 0, h = 0;
      bool stretch = true;
      view->GetElemSize(i, w, h, stretch);
      EXPECT_EQ(w, 100);
      EXPECT_EQ(h, 100);
      EXPECT_FALSE(stretch);
      view->DoneElem(i);
      EXPECT_EQ(view->GetElemClassHandle(i), handle(cls));
    }
    qk::DWORD flags = 0;
    qk_vinst::CInstrument* dropped = manager->MakeInstrument(handle(cls), nullptr, flags);
    ASSERT_NE(dropped, nullptr);
    view->DropCompleted(1, dropped);
    const qk::DWORD look = std::strcmp(cls, "gl_led") == 0 ? static_cast<CGLLED*>(dropped)->State.Section.Look
                                                           : static_cast<CGLPointer*>(dropped)->Section.Look;
    EXPECT_EQ(look, 1u);
    qk_vinst::DestroyInstrument(dropped);
    manager->DoneInstrumentPalette(handle(cls), node);
  }
  host.Stop();
}

}  // namespace
