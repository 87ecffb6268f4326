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

#include <chrono>

#include <filesystem>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_3d/render.h"
#include "qk_log/output_hook.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "solid_app.h"
#include "test_host.h"
#include "views/vtest.h"
#include "vi_solidbut/button.h"
#include "vi_solidknb/knob.h"
#include "vi_solidled/led.h"
#include "vi_solidptr/pointer.h"

namespace {

namespace fs = std::filesystem;
using vi_solidled::CGLLED;
using vi_solidptr::CGLPointer;

class SolidApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_run.qk"); }
  CGLPointer* Pointer(const std::string& name) { return static_cast<CGLPointer*>(Find(name)); }
  CGLLED* LED(const std::string& name) { return static_cast<CGLLED*>(Find(name)); }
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
  EXPECT_EQ(pq->GetIdOfName(11, "SetRange#RR", false, sizeof declared - 1, declared),
            qk::DWORD(vi_solidptr::prSetRange));
}

TEST_F(SolidApp, PointersDrawTheirValuesZonesAndLooks) {
  const std::vector<std::string> names = {"ps", "pm", "pe", "pz", "p2", "pr", "peq"};
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const std::string& n : names) {
    shown.push_back(Find(n));
    ASSERT_NE(shown.back(), nullptr) << n;
  }
  ASSERT_TRUE(Settle(shown));
  // The range start (135 degrees), the middle (straight up), the end (45
  // degrees); the zones of 10 to 110 with limits 35 and 85 meet the arm at
  // 60; look_2 at 70 (its readout in the high limit's material); the
  // zones built anew after SetRange(0, 10) moved both limits to 10 (all
  // of the arc low); an empty range 5 to 5 with its arm at the start.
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

} // namespace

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
    const QImage shipped =
        vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/../../pictures/picture" + ids[k] + ".png");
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
  const auto handle = [&](const char* name) {
    return manager->GetClassHandle(qk::DWORD(std::strlen(name) - 1), name);
  };
  for (const char* none : {"gl_knob", "gl_text_display"})
    EXPECT_EQ(manager->MakeInstrumentPalette(handle(none), vcore::TRect{0, 0, 300, 200}), nullptr)
        << none;
  for (const char* cls : {"gl_pointer", "gl_led"}) {
    SCOPED_TRACE(cls);
    qk_pal::CAbstractPaletteNode* node =
        manager->MakeInstrumentPalette(handle(cls), vcore::TRect{0, 0, 300, 200});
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
    const qk::DWORD look = std::strcmp(cls, "gl_led") == 0
                               ? static_cast<CGLLED*>(dropped)->State.Section.Look
                               : static_cast<CGLPointer*>(dropped)->Section.Look;
    EXPECT_EQ(look, 1u);
    qk_vinst::DestroyInstrument(dropped);
    manager->DoneInstrumentPalette(handle(cls), node);
  }
  host.Stop();
}

} // namespace

namespace {

// A pick of sector k (1 up) of the knob through the 3D base's pick path:
// the selection buffer of one hit with the sector's name.
void PickSector(vi_solidknb::CGLKnob* knob, qk::DWORD k, std::uint32_t kind = qk_3d::evMousePress) {
  qk_3d::TSelectBuffer buffer{};
  buffer[0] = 1;
  buffer[3] = knob->firstPickName + k - 1;
  vcore::TEvent event;
  event.Kind = kind;
  event.Info = qk_3d::kLeftButton;
  knob->GLProcessHits(&event, 1, &buffer);
}

// The knob's start (its initial value written and both events fired),
// SetRange cutting the value off, the picks of the dead zone's halves and
// of 315 degrees, a pick of the value already output, and its picture.
TEST_F(SolidApp, KnobStartsTurnsByPicksAndDraws) {
  auto* kn = static_cast<vi_solidknb::CGLKnob*>(Find("kn"));
  auto* k360 = static_cast<vi_solidknb::CGLKnob*>(Find("k360"));
  ASSERT_TRUE(kn && k360);
  EXPECT_EQ(kn->pickNameCount.load(), 133u);
  EXPECT_EQ(k360->pickNameCount.load(), 360u);
  const std::size_t before = host_.DebugLines.size();
  const auto newLines = [&] {
    return std::vector<std::string>(host_.DebugLines.begin() + std::ptrdiff_t(before),
                                    host_.DebugLines.end());
  };
  // 133 sectors: sector 90 lies at 243.6 degrees (the dead zone's left
  // half), 110 at 297.7 (its right half), 20 at 54.1.
  PickSector(kn, 90);
  EXPECT_DOUBLE_EQ(kn->Value, 0);
  PickSector(kn, 110);
  EXPECT_DOUBLE_EQ(kn->Value, 20);
  PickSector(kn, 20, 0x40);
  const double theta = 2 * M_PI / 133 * 20;
  EXPECT_DOUBLE_EQ(kn->Value, (5 * M_PI / 4 - theta) / (3 * M_PI / 2) * 20);
  // The same sector again: OnOutput only.
  PickSector(kn, 20);
  // 360 sectors: 315 degrees gives range_to, 225 range_from.
  PickSector(k360, 315);
  EXPECT_DOUBLE_EQ(k360->Value, 20);
  PickSector(k360, 225);
  EXPECT_DOUBLE_EQ(k360->Value, 10);
  // A release, and a press with another button, change nothing.
  vcore::TEvent release;
  release.Kind = qk_3d::evMouseRelease;
  release.Info = qk_3d::kLeftButton;
  kn->GLProcessMousePick(&release, kn->firstPickName, 0, 0);
  vcore::TEvent right;
  right.Kind = qk_3d::evMousePress;
  right.Info = 2;
  kn->GLProcessMousePick(&right, kn->firstPickName + 89, 0, 0);
  EXPECT_DOUBLE_EQ(kn->Value, (5 * M_PI / 4 - theta) / (3 * M_PI / 2) * 20);
  // A name outside the knob's sectors is not its pick.
  qk_3d::TSelectBuffer buffer{};
  buffer[0] = 1;
  buffer[3] = kn->firstPickName + 133;
  vcore::TEvent press;
  press.Kind = qk_3d::evMousePress;
  press.Info = qk_3d::kLeftButton;
  kn->GLProcessHits(&press, 1, &buffer);
  const std::string v20 = std::to_string(kn->Value);
  std::vector<std::string> lines = newLines();
  ASSERT_EQ(lines.size(), 7u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "kn OnOutput 0");
  EXPECT_EQ(lines[1], "kn OnOutputChanged 0");
  EXPECT_EQ(lines[2], "kn OnOutput 20");
  EXPECT_EQ(lines[3], "kn OnOutputChanged 20");
  EXPECT_EQ(lines[4].rfind("kn OnOutput ", 0), 0u);
  EXPECT_EQ(lines[5].rfind("kn OnOutputChanged ", 0), 0u);
  EXPECT_EQ(lines[6], lines[4]);
  // SetValue's flags: the events on the fourth, none with it off; the
  // value stored clamped.
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 30);
  kn->InstrumentSetValue(v, true, true, false);
  EXPECT_EQ(newLines().size(), 7u);
  EXPECT_DOUBLE_EQ(kn->Value, 20);
  qk_def::SetValueLongReal(&v, 5);
  kn->InstrumentSetValue(v, true, false, true);
  lines = newLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_EQ(lines[7], "kn OnOutput 5");
  EXPECT_EQ(lines[8], "kn OnOutputChanged 5");
  PickSector(kn, 20);
  ASSERT_TRUE(Settle({kn, k360}));
  qkgl_test::ExpectGolden3D("knob_picked", Picture(kn));
  qkgl_test::ExpectGolden3D("knob_range_start", Picture(k360));
}

// The sector counts: the defaults 133, a step of 0.5 266, a step that
// would give more 360, a reversed range 360, a step of 0 (or negative)
// 360, a range below three quarters of a step none, and an empty range
// none, its pick range_from.
TEST(SolidKnob, SectorCountsOfRangesAndSteps) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  struct TCase {
    const char* Body;
    qk::DWORD Count;
  } cases[] = {
      {"", 133},
      {"real_step = 0.5;", 266},
      {"real_step = 0.01;", 360},
      {"range_from = 100; range_to = 0;", 360},
      {"real_step = 0;", 360},
      {"real_step = -1;", 360},
      {"range_to = 0.5;", 0},
      {"range_from = 5; range_to = 5;", 0},
  };
  qk::DWORD firstOfBiggest = 0;
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string("instrument\n  gl_knob k; ") + k.Body +
                          " end_gl_knob;\nend_instrument;\n"))
        << c.FirstMessage();
    auto* knob = static_cast<vi_solidknb::CGLKnob*>(c.Instrument("k"));
    ASSERT_NE(knob, nullptr) << k.Body;
    EXPECT_EQ(knob->pickNameCount.load(), k.Count) << k.Body;
    EXPECT_EQ(knob->HeldPickNames >= k.Count, true) << k.Body;
    if (k.Count == 0) {
      EXPECT_FALSE(knob->GLIsValidName(knob->firstPickName)) << k.Body;
      vcore::TEvent press;
      press.Kind = qk_3d::evMousePress;
      press.Info = qk_3d::kLeftButton;
      knob->GLProcessMousePick(&press, knob->firstPickName, 0, 0);
      EXPECT_DOUBLE_EQ(knob->Value, knob->rangeFrom) << k.Body;
    }
    if (k.Count == 360) firstOfBiggest = knob->firstPickName;
  }
  EXPECT_NE(firstOfBiggest, 0u);
  host.Stop();
}

// The run's error lines (UTF-8), beside the host's own hook.
std::vector<std::string>& ErrorLines() {
  static std::vector<std::string> lines;
  return lines;
}
qk_log::TOutputHook& PreviousHook() {
  static qk_log::TOutputHook previous = nullptr;
  return previous;
}
void CollectErrors(char list, const char* text) {
  if (list == qk_log::kHookError) ErrorLines().push_back(w32::Cp1250ToUtf8(text));
  if (PreviousHook() != nullptr) PreviousHook()(list, text);
}

// A running knob: numbers of every kind are its values, other kinds none;
// its blink condition blinks it, and a condition that gives no boolean
// (here a real-valued tree of the same application, the array index of a
// second knob's output) is reported with the knob's name and ends the
// blinking.
TEST(SolidKnob, NumbersAreValuesAndABlinkOfAnotherTypeIsReportedAndEndsTheBlinking) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  ErrorLines().clear();
  PreviousHook() = qk_log::SetOutputHook(CollectErrors);
  ASSERT_TRUE(vi_basic_test::RunText(host, "knob_blink",
                                     "var\n  lit : boolean {init_value = true};\n  kout : real {init_value = 0};\n"
                                     "  arr : array [1..3] of real {init_value = 0};\nend_var;\n"
                                     "instrument\n  panel main; owner = background; position = 0, 0, 200, 100; end_panel;\n"
                                     "  gl_knob kb; owner = main; position = 0, 0, 60, 60; output = kout; blink = lit;\n"
                                     "  end_gl_knob;\n"
                                     "  gl_knob kx; owner = main; position = 70, 0, 60, 60; output = arr[2];\n"
                                     "  end_gl_knob;\nend_instrument;\n"))
      << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* kb = static_cast<vi_solidknb::CGLKnob*>(vi_basic_test::FindInstrument(main, "kb"));
  auto* kx = static_cast<vi_solidknb::CGLKnob*>(vi_basic_test::FindInstrument(main, "kx"));
  ASSERT_TRUE(kb && kx);
  ASSERT_NE(kx->outputIndexExpr, nullptr);

  struct TCase {
    const char* What;
    qk_def::TValue Value;
    double Shown;
  };
  qk_def::TValue i32{}, c8{}, real{}, text{}, b{};
  qk_def::SetValueInt32(&i32, 7);
  qk_def::SetValueCard8(&c8, 12);
  qk_def::SetValueReal(&real, 3.5f);
  qk_def::SetValueBoolean(&b, 1);
  qk_def::SetValueString(&text, 2, "40");
  const TCase cases[] = {{"int32", i32, 7}, {"card8", c8, 12}, {"real", real, 3.5},
                         {"a boolean is no number", b, 3.5}, {"nor a text", text, 3.5}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    kb->InstrumentSetValue(c.Value, true, false, false);
    EXPECT_DOUBLE_EQ(kb->Value, c.Shown);
    qk_def::TValue out{};
    kb->InstrumentGetValue(&out);
    EXPECT_EQ(out.Type, qk_def::vtLongReal);
    EXPECT_DOUBLE_EQ(out.LongReal, c.Shown);
  }
  for (qk_def::TValue* v : {&i32, &c8, &real, &text, &b}) qk_def::DoneValue(v);

  kb->Action(0);
  EXPECT_NE(kb->StateFlags & qk_vinst::sfBlinking, 0u);
  EXPECT_TRUE(ErrorLines().empty()) << ::testing::PrintToString(ErrorLines());
  qk_expr::TExprTreeRecord* const condition = kb->blinkExpr;
  kb->blinkExpr = kx->outputIndexExpr;
  kb->Action(0);
  kb->blinkExpr = condition;
  EXPECT_EQ(kb->StateFlags & qk_vinst::sfBlinking, 0u);
  ASSERT_FALSE(ErrorLines().empty());
  EXPECT_NE(ErrorLines().back().find("Chyba při vyhodnocení výrazu"), std::string::npos) << ErrorLines().back();
  EXPECT_NE(ErrorLines().back().find("kb"), std::string::npos) << ErrorLines().back();
  qk_log::SetOutputHook(PreviousHook());
  host.Stop();
}

// A blink condition that gives no boolean (the same stand-in tree as
// above): the history graph and chart report it once, with their name,
// and keep blinking as they did.
TEST(SolidBlink, AConditionOfAnotherTypeIsReportedByTheGraphAndTheChart) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  ErrorLines().clear();
  PreviousHook() = qk_log::SetOutputHook(CollectErrors);
  ASSERT_TRUE(vi_basic_test::RunText(host, "blink_type",
                                     "var\n  lit : boolean {init_value = true};\n"
                                     "  arr : array [1..3] of real {init_value = 0};\nend_var;\n"
                                     "instrument\n  panel main; owner = background; position = 0, 0, 400, 100; end_panel;\n"
                                     "  gl_knob kx; owner = main; position = 0, 0, 60, 60; output = arr[2]; end_gl_knob;\n"
                                     "  gl_graph gr; owner = main; position = 70, 0, 60, 60; blink = lit; end_gl_graph;\n"
                                     "  gl_chart ch; owner = main; position = 140, 0, 60, 60; blink = lit; end_gl_chart;\n"
                                     "end_instrument;\n"))
      << host.Error;
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* kx = static_cast<vi_solidknb::CGLKnob*>(vi_basic_test::FindInstrument(main, "kx"));
  ASSERT_NE(kx, nullptr);
  ASSERT_NE(kx->outputIndexExpr, nullptr);
  for (const char* name : {"gr", "ch"}) {
    SCOPED_TRACE(name);
    auto* d = static_cast<vi_solidptr::CRangedDisplay*>(vi_basic_test::FindInstrument(main, name));
    ASSERT_NE(d, nullptr);
    d->Action(0);
    EXPECT_NE(d->StateFlags & qk_vinst::sfBlinking, 0u);
    const std::size_t errors = ErrorLines().size();
    qk_expr::TExprTreeRecord* const condition = d->Section.BlinkExpr;
    d->Section.BlinkExpr = kx->outputIndexExpr;
    d->Action(0);
    d->Section.BlinkExpr = condition;
    EXPECT_NE(d->StateFlags & qk_vinst::sfBlinking, 0u);
    ASSERT_EQ(ErrorLines().size(), errors + 1) << ::testing::PrintToString(ErrorLines());
    EXPECT_NE(ErrorLines().back().find("Chyba při vyhodnocení výrazu"), std::string::npos) << ErrorLines().back();
    EXPECT_NE(ErrorLines().back().find(name), std::string::npos) << ErrorLines().back();
  }
  qk_log::SetOutputHook(PreviousHook());
  host.Stop();
}

} // namespace

namespace {

// Real presses and releases on the panel, at a button's centre: the 3D
// base picks the top face through its selection pass and hands the
// release on through the mouse-up manager.
class SolidButtons : public SolidApp {
protected:
  vi_solidbut::CGLButton* Button(const std::string& name) {
    return static_cast<vi_solidbut::CGLButton*>(Find(name));
  }
  void Click(vi_solidbut::CGLButton* b, bool release = true) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(b->PGLView != nullptr && b->PGLView->PosInTop(x, y));
    ASSERT_TRUE(Settle({b}));
    vtest::MousePress(main_, x + b->Rect.w / 2, y + b->Rect.h / 2);
    view::ProcessPending();
    if (release) {
      vtest::MouseRelease(main_, x + b->Rect.w / 2, y + b->Rect.h / 2);
      view::ProcessPending();
    }
  }
  void ReleaseOver(vi_solidbut::CGLButton* b) {
    std::int32_t x = 0, y = 0;
    b->PGLView->PosInTop(x, y);
    vtest::MouseRelease(main_, x + 2, y + 2);
    view::ProcessPending();
  }
  bool Element(vi_solidbut::CGLButton* b) {
    qk_def::TValue v{};
    b->GetOutputElementValue(&v);
    const bool on = v.Type == qk_def::vtBoolean && v.Boolean != 0;
    qk_def::DoneValue(&v);
    return on;
  }
  std::vector<std::string> LinesSince(std::size_t before) {
    return std::vector<std::string>(host_.DebugLines.begin() + std::ptrdiff_t(before),
                                    host_.DebugLines.end());
  }
};

// Each logic through a press and a release: set_true and set_false on the
// release, set_flip_flop toggling, the two "on press" logics holding their
// level from the press to the release; OnOutput follows each change.
TEST_F(SolidButtons, EachLogicSetsItsValueOnPressAndRelease) {
  struct TCase {
    const char* Name;
    bool AfterPress, AfterRelease;
    std::vector<std::string> Lines;
  } cases[] = {
      {"b0", false, true, {"b0 OnOutput true"}},
      {"b1", true, false, {"b1 OnOutput false"}},
      {"b2", false, true, {"b2 OnOutput true"}},
      {"b3", true, false, {"b3 OnOutput true", "b3 OnOutput false"}},
      {"b4", false, true, {"b4 OnOutput true"}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    vi_solidbut::CGLButton* b = Button(k.Name);
    ASSERT_NE(b, nullptr);
    const std::size_t before = host_.DebugLines.size();
    Click(b, false);
    EXPECT_TRUE(b->Pressed);
    EXPECT_EQ(b->Value, k.AfterPress);
    std::int32_t x = 0, y = 0;
    b->PGLView->PosInTop(x, y);
    // Released off the top face (the view's corner): the mouse-up manager
    // brings it.
    vtest::MouseRelease(main_, x + 2, y + 2);
    view::ProcessPending();
    EXPECT_FALSE(b->Pressed);
    EXPECT_EQ(b->Value, k.AfterRelease);
    EXPECT_EQ(Element(b), k.AfterRelease);
    EXPECT_EQ(LinesSince(before), k.Lines);
  }
  // set_flip_flop toggles back on the next click.
  vi_solidbut::CGLButton* b2 = Button("b2");
  Click(b2);
  EXPECT_FALSE(b2->Value);
  EXPECT_FALSE(Element(b2));
}

// With send_same_data off, a release that leaves the value as it was
// writes the output all the same and fires nothing.
TEST_F(SolidButtons, AnUnchangedValueIsWrittenAndFiresNothing) {
  vi_solidbut::CGLButton* b0 = Button("b0");
  vi_solidbut::CGLButton* bw = Button("bw");
  ASSERT_TRUE(b0 && bw);
  Click(b0);
  ASSERT_TRUE(b0->Value);
  // Another writer puts FALSE into the element; the events stay off.
  qk_def::TValue off{};
  qk_def::SetValueBoolean(&off, 0);
  bw->InstrumentSetValue(off, true, false, false);
  ASSERT_FALSE(Element(b0));
  const std::size_t before = host_.DebugLines.size();
  Click(b0);
  EXPECT_TRUE(b0->Value);
  EXPECT_TRUE(Element(b0));
  EXPECT_TRUE(LinesSince(before).empty()) << ::testing::PrintToString(LinesSince(before));
  // SetValue's flags: the events on the fourth, none with it off.
  qk_def::TValue on{};
  qk_def::SetValueBoolean(&on, 1);
  b0->InstrumentSetValue(on, true, true, false);
  EXPECT_TRUE(LinesSince(before).empty());
  b0->InstrumentSetValue(on, true, false, true);
  EXPECT_EQ(LinesSince(before), std::vector<std::string>{"b0 OnOutput true"});
}

// The monostable button falls back to FALSE two seconds after the release
// that set it.
TEST_F(SolidButtons, TheMonostableFallsBackAfterItsTime) {
  vi_solidbut::CGLButton* bm = Button("bm");
  ASSERT_NE(bm, nullptr);
  EXPECT_EQ(bm->monoTime, 2000u);
  // Counted from before the press: the time runs from the release, which
  // a slow machine handles some time after it (the timer may end up to 5 %
  // early).
  const auto pressed = std::chrono::steady_clock::now();
  Click(bm);
  ASSERT_TRUE(bm->Value);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return !bm->Value; }, 30000));
  const auto held = std::chrono::steady_clock::now() - pressed;
  EXPECT_GE(held, std::chrono::milliseconds(1900));
  EXPECT_FALSE(Element(bm));
}

// animations = 4: three steps of timer 1 after a press, the body resting
// pressed; animations = 1: no steps and no timer, the body jumps.
// A step that must not come would come within a period of the animation
// timer: three of them are the window that looks for it.
constexpr int kNoStepWindowMs = 3 * int(vi_solidbut::kAnimationPeriodMs);
TEST_F(SolidButtons, TheAnimationTakesItsSteps) {
  vi_solidbut::CGLButton* ba = Button("ba");
  vi_solidbut::CGLButton* b1s = Button("b1s");
  ASSERT_TRUE(ba && b1s);
  EXPECT_EQ(ba->animStep.load(), 3u);
  EXPECT_FALSE(ba->animatingDown.load());
  Click(ba, false);
  EXPECT_TRUE(ba->animatingDown.load());
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return ba->AnimationTicks >= 3; }, 30000));
  // No step beyond the last one (a bounded window).
  vi_basic_test::PumpUntil([] { return false; }, kNoStepWindowMs);
  EXPECT_EQ(ba->AnimationTicks, 3u);
  EXPECT_EQ(ba->animStep.load(), 3u);
  ReleaseOver(ba);
  Click(b1s, false);
  EXPECT_EQ(b1s->animStep.load(), 0u);
  EXPECT_TRUE(b1s->animatingDown.load());
  // No step at all (a bounded window).
  vi_basic_test::PumpUntil([] { return false; }, kNoStepWindowMs);
  EXPECT_EQ(b1s->AnimationTicks, 0u);
  ASSERT_TRUE(Settle({b1s}));
  qkgl_test::ExpectGolden3D("button_pressed", Picture(b1s));
  ReleaseOver(b1s);
  ASSERT_TRUE(Settle({b1s}));
  qkgl_test::ExpectGolden3D("button_up_true", Picture(b1s));
}

// Mode lock on a visual root: the pointer's start (the 3D base's) gives it
// a time-step tracker that holds its frames through a kernel step; the
// button's start is the instrument base's and registers none.
TEST_F(SolidButtons, InModeLockOnlyThe3DBaseStartRegistersATracker) {
  vi_solidbut::CGLButton* bl = Button("bl");
  CGLPointer* peq = Pointer("peq");
  ASSERT_TRUE(bl && peq);
  for (qk_3d::C3DInstrument* i : {static_cast<qk_3d::C3DInstrument*>(bl),
                                  static_cast<qk_3d::C3DInstrument*>(peq)}) {
    EXPECT_TRUE(i->Has3DState(qk_3d::s3SyncLock));
    EXPECT_EQ(qk_3d::GetP3DVisualRoot(i), i);
  }
  EXPECT_NE(peq->PTimeStepTracker, nullptr);
  EXPECT_EQ(bl->PTimeStepTracker, nullptr);
}

} // namespace

namespace {

// The shadow sources a light casts from each instrument, built in an
// offscreen context of the test's own (no 3D panel draws stencil shadows
// here): every group of a pointer of either look, the LED of either look,
// the knob and the button answer a volume of their shapes; the scale
// casts none.
TEST_F(SolidApp, ShadowSourcesOfEveryShape) {
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  glview::CRenderInfo info;
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{20, 80, 100, 1}};
  const auto cast = [&](qk_3d::C3DInstrument* i, glview::CGroup* group) {
    glview::CShadowVolume* out = nullptr;
    i->GLBuildSilhouetteData(&info, &light, &out, group);
    return out;
  };
  for (const char* name : {"pm", "p2"}) {
    SCOPED_TRACE(name);
    CGLPointer* p = Pointer(name);
    ASSERT_NE(p, nullptr);
    for (glview::CGroup* g :
         {p->LowGroup, p->CenterGroup, p->HighGroup, p->ArmGroup, p->DisplayGroup}) {
      glview::CShadowVolume* v = cast(p, g);
      ASSERT_NE(v, nullptr);
      // A refused source would have lost its triangles and edges.
      EXPECT_GT(v->NumVertices, 0);
      EXPECT_GT(v->NumTriangles, 0);
      EXPECT_GT(v->NumEdges, 0);
    }
    EXPECT_EQ(cast(p, p->ScaleGroup), nullptr);
  }
  for (const char* name : {"led1", "led2", "kn", "b0"}) {
    SCOPED_TRACE(name);
    qk_3d::C3DInstrument* i = Find(name);
    ASSERT_NE(i, nullptr);
    glview::CShadowVolume* v = cast(i, i->PGroupNode);
    ASSERT_NE(v, nullptr);
    EXPECT_GT(v->NumVertices, 0);
    EXPECT_GT(v->NumTriangles, 0);
    EXPECT_GT(v->NumEdges, 0);
  }
}

} // namespace
