// The draw instrument of a running application in the test host (UTC, the
// application's clock set by the test): the drawing following the data a
// sequencer writes, with its pictures after two activations and the area
// each activation invalidated; the back buffer and the direct path;
// blinking with OnBlink at two rates; clicks, selection, the cursor over
// objects and the modal tracking with scripted input (the keys typed
// meanwhile reaching the window after it); denied access; and
// a failing event procedure that stops the application.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../../../platform/views/tests/key_log.h"
#include "draw_host_suite.h"
#include "frame_fixtures.h"
#include "golden_files.h"
#include "qk_main/session.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "section_compiler.h"
#include "vi_cnvs/draw.h"
#include "vi_cnvs/procedures.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/colors.h"
#include "vi_cnvso/draw_object.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/text.h"
#include "views/vgr.h"
#include "views/vlayered.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace {

namespace fs = std::filesystem;
using qk::DWORD;
using vcore::TRect;

// What views were asked to repaint of the watched draw instrument, in its
// coordinates (requests of the instrument itself and of its owners).
struct TWatch {
  static view::CView*& Watched() {
    static view::CView* v = nullptr;
    return v;
  }
  static std::vector<TRect>& Seen() {
    static std::vector<TRect> seen;
    return seen;
  }
  static void Hook(view::CView* v, const TRect& r) {
    std::int32_t dx = 0, dy = 0;
    for (view::CView* w = Watched(); w; w = w->Owner) {
      if (w == v) {
        const TRect mine = vcore::Intersect({r.x - dx, r.y - dy, r.w, r.h}, {0, 0, Watched()->Rect.w,
                                                                             Watched()->Rect.h});
        if (!vcore::IsEmpty(mine)) Seen().push_back(mine);
        return;
      }
      dx += w->Rect.x;
      dy += w->Rect.y;
    }
  }
  explicit TWatch(view::CView* v) {
    Watched() = v;
    Seen().clear();
    view::SetInvalidateHook(&Hook);
  }
  ~TWatch() {
    view::SetInvalidateHook(nullptr);
    Watched() = nullptr;
  }
};

TRect Union(const TRect& a, const TRect& b) {
  if (vcore::IsEmpty(a)) return b;
  if (vcore::IsEmpty(b)) return a;
  const std::int32_t x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

TRect Bounds(vi_cnvso::CDrawObject* o) {
  TRect r;
  o->GetPaintBounds(r);
  return r;
}

vi_cnvso::CDrawObject* Named(vi_cnvs::CDraw* d, const char* name) {
  vi_cnvso::CDrawObject* o = nullptr;
  return d->FindFirstByName(DWORD(std::strlen(name)), name, o) ? o : nullptr;
}

// The lines logged since the mark that start with the prefix.
std::vector<std::string> LinesSince(const vi_basic_test::CTestHost& host, std::size_t mark, const std::string& prefix) {
  std::vector<std::string> out;
  for (std::size_t i = mark; i < host.DebugLines.size(); ++i)
    if (host.DebugLines[i].rfind(prefix, 0) == 0) out.push_back(host.DebugLines[i]);
  return out;
}

// The window's image, what is pending painted first.
QImage Picture(view::CView* top) { return vtest::WindowImage(top); }

class DrawRun : public vi_cnvs_test::CDrawHostSuite {
 protected:
  // A host of its own for each run.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    StartHost({"vi_cnvs.so"});
  }
  void TearDown() override {
    TearDownTestSuite();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // Runs a fixture; with untilEnd until it logs "end".
  bool Run(const std::string& fixture, bool untilEnd = true, const std::vector<std::string>& files = {}) {
    dir_ = vi_basic_test::NewTempFolder("draw_run");
    for (const std::string& f : files) fs::copy_file(vi_basic_test::FixturePath(f), dir_ / f);
    const std::string path = vi_frame_test::PlaceFixture(fixture, dir_);
    std::string error;
    const bool ran = untilEnd ? vi_frame_test::RunUntilEnd(*Host(), path, error) : Host()->Run(path);
    if (!ran) {
      ADD_FAILURE() << error << Host()->Error;
      return false;
    }
    scene_ = Host()->TopInstrument("scene");
    return scene_ != nullptr;
  }
  vi_cnvs::CDraw* Draw(const char* name) {
    return dynamic_cast<vi_cnvs::CDraw*>(vi_basic_test::FindInstrument(scene_, name));
  }
  // A point of the draw instrument in the top window's coordinates.
  void At(vi_cnvs::CDraw* d, std::int32_t x, std::int32_t y, std::int32_t& tx, std::int32_t& ty) {
    d->PosInTop(tx, ty);
    tx += x;
    ty += y;
  }
  void Press(vi_cnvs::CDraw* d, std::int32_t x, std::int32_t y) {
    std::int32_t tx = 0, ty = 0;
    At(d, x, y, tx, ty);
    vtest::MousePress(scene_, tx, ty);
  }
  void Release(vi_cnvs::CDraw* d, std::int32_t x, std::int32_t y) {
    std::int32_t tx = 0, ty = 0;
    At(d, x, y, tx, ty);
    vtest::MouseRelease(scene_, tx, ty);
  }
  void Move(vi_cnvs::CDraw* d, std::int32_t x, std::int32_t y, std::uint8_t buttons = 0) {
    std::int32_t tx = 0, ty = 0;
    At(d, x, y, tx, ty);
    vtest::MouseMove(scene_, tx, ty, buttons);
  }
  void Click(vi_cnvs::CDraw* d, std::int32_t x, std::int32_t y) {
    Press(d, x, y);
    Release(d, x, y);
  }

  vtest::CFixedClock clock_;
  fs::path dir_;
  qk_vinst::CInstrument* scene_ = nullptr;
};

TEST_F(DrawRun, TheDrawingFollowsTheDataAndEachActivationRepaintsOnlyWhatChanged) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_run.qk", false));
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  auto* tank = static_cast<vi_cnvso::CDrawBox*>(Named(d, "Tank"));
  vi_cnvso::CDrawObject* pipe = Named(d, "Pipe");
  auto* label = static_cast<vi_cnvso::CDrawText*>(Named(d, "Label"));
  ASSERT_TRUE(tank && pipe && label);
  EXPECT_FLOAT_EQ(d->ZoomX, 2.0f);
  // Step 2: the tank moves to x 30 (60 on the screen), the pipe's pen widens.
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] { return vi_basic_test::HasLine(*Host(), "moved") && tank->Rect[0].Screen == 60; }, 8000))
      << testing::PrintToString(Host()->DebugLines) << " lines, the tank at " << tank->Rect[0].Screen << " " << tank->Rect[0].Value;
  const QImage moved = Picture(scene_);
  ExpectGolden("draw_run_moved", moved, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  EXPECT_EQ(moved.pixel(10 + 65, 10 + 50) & 0xFFFFFF, 0x0080FFu);  // the tank's paper where it moved to
  // Step 4: the pipe turns red and the label reads "hot"; nothing else
  // changes, so only their old and new areas are repainted.
  const TRect before = Union(Bounds(pipe), Bounds(label));
  TWatch watch(d);
  // Step 5 changes nothing and ends the start-up.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return vi_basic_test::HasLine(*Host(), "changed") && vi_basic_test::HasLine(*Host(), "end"); }));
  const QImage changed = Picture(scene_);
  ExpectGolden("draw_run_changed", changed, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  const TRect expected =
      vcore::Intersect(Union(before, Union(Bounds(pipe), Bounds(label))), {0, 0, d->Rect.w, d->Rect.h});
  ASSERT_FALSE(TWatch::Seen().empty());
  TRect seen;
  for (const TRect& r : TWatch::Seen()) seen = Union(seen, r);
  EXPECT_EQ(seen.x, expected.x);
  EXPECT_EQ(seen.y, expected.y);
  EXPECT_EQ(seen.w, expected.w);
  EXPECT_EQ(seen.h, expected.h);
  // The tank kept its place and was not part of it.
  EXPECT_TRUE(vcore::IsEmpty(vcore::Intersect(seen, Bounds(tank))));
  // Rendering paints the objects directly: a colour changed behind the
  // back buffer shows there at once.
  tank->Attributes->SetColorNow(vi_cnvso::kKindSolidPaper, 0x00FF00);
  QImage rendered(d->Rect.w, d->Rect.h, QImage::Format_RGB32);
  d->Render(&rendered, 0, 0);
  EXPECT_EQ(rendered.pixel(65, 50) & 0xFFFFFF, 0x00FF00u);
  EXPECT_FALSE(d->State & view::sfPrinting);
}

TEST_F(DrawRun, ClicksSelectAndTrackTheMouseInZoomedCoordinates) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_run.qk"));
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  const qk::DWORD level = qk_main::LoginLevel;
  // The cursor: the pipe's finger over it, the arrow elsewhere.
  Move(d, 40, 20);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smHand);
  Move(d, 40, 90);
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smArrow);
  // The tank (handle 2): selected and clicked, then only clicked.
  std::size_t mark = Host()->DebugLines.size();
  Click(d, 75, 55);
  Click(d, 75, 55);
  ASSERT_TRUE(Host()->WaitForDebugLines(mark + 4));
  EXPECT_EQ(LinesSince(*Host(), mark, "OnObject"),
            (std::vector<std::string>{"OnObjectSelect 2", "OnObjectSelect selected true", "OnObjectClick 2",
                                      "OnObjectClick 2"}));
  // The pipe (handle 1) answers TRUE: the moves until the release are
  // reported in zoomed coordinates, a repeated position once.
  mark = Host()->DebugLines.size();
  const std::size_t steps = vtest::RunWithSteps([&] { Press(d, 30, 20); },
                                                {[&] { Move(d, 10, 7, vcore::mbLeft); },
                                                 [&] { Move(d, 10, 7, vcore::mbLeft); },
                                                 [&] { Move(d, 12, 9, vcore::mbLeft); },
                                                 [&] { Release(d, 12, 9); }});
  EXPECT_EQ(steps, 4u);
  EXPECT_EQ(LinesSince(*Host(), mark, "On"),
            (std::vector<std::string>{"OnObjectSelect 2", "OnObjectSelect selected false", "OnObjectSelect 1",
                                      "OnObjectSelect selected true", "OnObjectClick 1", "OnModalMouseMove x 20",
                                      "OnModalMouseMove y 14", "OnModalMouseMove x 24", "OnModalMouseMove y 18"}));
  EXPECT_EQ(view::MouseCapture(), nullptr);
  // Keys typed while it tracks, before the release and after it, reach
  // the window in their order once the button is up.
  {
    views_test::CKeyLog log;
    mark = Host()->DebugLines.size();
    EXPECT_EQ(vtest::RunWithSteps([&] { Press(d, 30, 20); },
                                  {[&] { Move(d, 12, 9, vcore::mbLeft); },
                                   [&] {
                                     views_test::TypeLetter(scene_, 'Q');
                                     Release(d, 12, 9);
                                     views_test::TypeLetter(scene_, 'W');
                                   }}),
              2u);
    EXPECT_EQ(view::MouseCapture(), nullptr);
    EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    EXPECT_EQ(log.Keys, "qw");
    EXPECT_EQ(LinesSince(*Host(), mark, "OnModalMouseMove"),
              (std::vector<std::string>{"OnModalMouseMove x 24", "OnModalMouseMove y 18"}));
  }
  // Without access the click is swallowed; with it, it reaches the event.
  vi_cnvs::CDraw* locked = Draw("locked");
  ASSERT_NE(locked, nullptr);
  mark = Host()->DebugLines.size();
  qk_main::LoginLevel = 0xFFFFFFFF;
  Click(locked, 20, 20);
  // No event may run: a bounded window for the application to log it.
  vi_basic_test::PumpUntil([] { return false; }, 100);
  EXPECT_TRUE(LinesSince(*Host(), mark, "locked").empty());
  qk_main::LoginLevel = 2;
  Click(locked, 20, 20);
  ASSERT_TRUE(Host()->WaitForDebugLines(mark + 1));
  EXPECT_EQ(LinesSince(*Host(), mark, "locked"), (std::vector<std::string>{"locked OnObjectClick 1"}));
  qk_main::LoginLevel = level;
}

TEST_F(DrawRun, ABlinkExpressionBlinksAtItsRateWithOnBlink) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_blink.qk"));
  const std::size_t mark = Host()->DebugLines.size();
  // Until the slow one has blinked twice: the quick one blinked more often
  // meanwhile.
  vi_basic_test::PumpUntil([&] { return LinesSince(*Host(), mark, "slow").size() >= 2; }, 20000);
  const std::vector<std::string> quick = LinesSince(*Host(), mark, "quick"), slow = LinesSince(*Host(), mark, "slow");
  ASSERT_GE(slow.size(), 2u);
  ASSERT_GE(quick.size(), 3u);
  EXPECT_GT(quick.size(), slow.size());
  for (std::size_t i = 1; i < quick.size(); ++i) EXPECT_NE(quick[i], quick[i - 1]) << i;
  for (std::size_t i = 1; i < slow.size(); ++i) EXPECT_NE(slow[i], slow[i - 1]) << i;
}

TEST_F(DrawRun, AFailingOnObjectClickStopsTheApplicationWithTheInstrumentsName) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_fail.qk"));
  vi_cnvs::CDraw* d = Draw("broken");
  ASSERT_NE(d, nullptr);
  // The headless message box of the run-time error names the instrument.
  testing::internal::CaptureStderr();
  Click(d, 30, 30);
  const bool stopped = vi_basic_test::PumpUntil([&] { return Host()->StoppedAfterError(); }, 20000);
  const std::string shown = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(stopped);
  EXPECT_NE(shown.find("] broken\n"), std::string::npos) << shown;
}

TEST_F(DrawRun, TheProceduresOfAnApplicationChangeItsDrawing) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_procedures.qk", true, {"fill_tile.png"}));
  // What each procedure gave, in the order Exercise calls them (the
  // fixture tells the calls).
  const std::vector<std::string> want = {
      "constants 6064",
      "create 13",
      "type 54",
      "type after delete 0",
      "created again 13",
      "declared kept 54",
      "outline style 601",
      "bad style 601",
      "outline width 4",
      "paper 203",
      "bad paper 203",
      "decode r 255",
      "decode g 255",
      "decode b 255",
      "encode 197121",
      "fill mode 100",
      "fill mode set 103",
      "ink 255",
      "solid paper 65280",
      "pattern fg 1",
      "pattern bg 2",
      "pattern p0 170",
      "pattern p7 9",
      "text colour 7",
      "text colour of a box 0",
      "shadow top 8",
      "shadow bottom 9",
      "bitmap bg 11",
      "stops 2",
      "stop 1 255",
      "stop at count 0",
      "stops added 3",
      "stop 2 16711680",
      "stops refused 3",
      "owner a box 0",
      "owner g true",
      "owner top 0",
      "group in itself 0",
      "g.a 3",
      "a 0",
      "g. 0",
      "name Made",
      "no name false",
      "selectable true",
      "selected true",
      "selected hidden false",
      "cursor 2",
      "bad cursor 2",
      "box x 20",
      "box d 50",
      "outer w 44",
      "outer ok true",
      "to instrument x 45",
      "to object x 5",
      "text x 12",
      "text xyz",
      "text set uvw",
      "text y 4",
      "text of a box ",
      "line y2 10",
      "polygon points 3",
      "polyline points 2",
      "added points 3",
      "added y 31",
      "point y 2",
      "point past 0",
      "radius 5",
      "radius set 6",
      "frame height 5",
      "frame height set 2",
      "centre y 2",
      "radius y 8",
      "ellipse x 9",
      "ring inner x 3",
      "ring inner y 3",
      "arc end y 60",
      "group y 42",
      "polyline type 52",
      "bad type 0",
      "made in g true",
      "made fill mode 102",
      "bitmap no object false",
      "bitmap no data false",
      "resource true",
      "not selectable false",
      "alpha set true",
      "end"};
  EXPECT_EQ(Host()->DebugLines, want);
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  // InstrumentSetAlpha(0.5): 127 for the window.
  EXPECT_EQ(d->Alpha, 127u);
  // The by-name procedures on a dotted path reached the member a; ClearSet
  // took the procedures' colour off the path again.
  vi_cnvso::CDrawObject* a = Named(d, "g.a");
  vi_cnvso::CDrawObject* path = Named(d, "Path");
  ASSERT_TRUE(a && a->Attributes && path && path->Attributes);
  EXPECT_EQ(a->Attributes->Colors[vi_cnvso::kKindInk]->Override, 0x0000FFu);  // index 12: red
  EXPECT_EQ(a->Attributes->GetPaperType(), vi_cnvso::kPaperPattern);
  EXPECT_EQ(a->Attributes->Colors[vi_cnvso::kKindPatternFore]->Override, 1u);
  vgr::TPattern dot50;
  ASSERT_TRUE(vi_cnvso::ReadPatternName("dot50", dot50));
  EXPECT_EQ(std::memcmp(a->Attributes->Pattern.Rows, dot50.Rows, 8), 0);
  EXPECT_EQ(path->Attributes->Colors[vi_cnvso::kKindInk]->Override, 0xFFFFFFFFu);
  // The bitmap fill of the PNG fixture tiles its box, once the drawing is
  // repainted (no procedure but the repaint procedures repaints).
  d->PaintMarked();
  const QImage picture = Picture(scene_);
  ExpectGolden("draw_procedures_bitmap_fill", picture, vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  // The box at (100, 10) of the instrument, 40 square: the 8-pixel tile's
  // red and yellow quarters repeat from its corner.
  EXPECT_EQ(picture.pixel(10 + 100 + 1, 10 + 10 + 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture.pixel(10 + 100 + 5, 10 + 10 + 1) & 0xFFFFFF, 0xFFFF00u);
  EXPECT_EQ(picture.pixel(10 + 100 + 33, 10 + 10 + 33) & 0xFFFFFF, 0xFF0000u);
}

// The 16 colours of SetInk and SetSolidPaper by index (red in bits 0-7);
// an index past them changes nothing.
TEST_F(DrawRun, ThePaletteIndicesGiveTheirColours) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_procedures.qk"));
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  vi_cnvso::CDrawObject* a = Named(d, "g.a");
  ASSERT_TRUE(a && a->Attributes);
  a->Style |= vi_cnvso::KindBit(vi_cnvso::kKindPatternBack);
  const DWORD palette[16] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xBFBFBF,
                             0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  qk_def::TValue result{};
  char err[128] = "";
  const auto call = [&](DWORD id, DWORD index) {
    qk_def::TValue args[2]{};
    vdstr::TDStringA* str = nullptr;
    utilkit::DStrAssignChars(str, "g.a", 3);
    qk_def::SetValueDString(&args[0], str);
    rtbase::StorageFree(str);
    qk_def::SetValueCard8(&args[1], qk::BYTE(index));
    EXPECT_TRUE(d->Invoke(id, args, result, sizeof err - 1, err));
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  };
  char declared[64] = "";
  const DWORD ink = d->GetIdOfName(9, "SetInk#sb", true, sizeof declared - 1, declared);
  const DWORD paper = d->GetIdOfName(16, "SetSolidPaper#sb", true, sizeof declared - 1, declared);
  for (DWORD i = 0; i <= 16; ++i) {
    call(ink, i);
    call(paper, i);
    const DWORD want = palette[std::min<DWORD>(i, 15)];
    EXPECT_EQ(a->Attributes->Colors[vi_cnvso::kKindInk]->Override, want) << i;
    EXPECT_EQ(a->Attributes->Colors[vi_cnvso::kKindSolidPaper]->Override, want) << i;
  }
  qk_def::DoneValue(&result);
}

TEST_F(DrawRun, TheAlphaGoesToTheWindowOnlyWhenItChanges) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_procedures.qk"));
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  std::uint8_t alpha = 0;
  ASSERT_TRUE(view::GetLayeredWindowAttributes(scene_, alpha));
  EXPECT_EQ(alpha, 127);  // InstrumentSetAlpha(0.5) of the fixture
  EXPECT_NEAR(view::WindowOpacity(scene_), 127.0 / 255.0, 0.01);
  ASSERT_TRUE(d->SetAlpha(249));
  ASSERT_TRUE(view::GetLayeredWindowAttributes(scene_, alpha));
  EXPECT_EQ(alpha, 249);
  // The same value again calls nothing: what the window holds stays.
  ASSERT_TRUE(view::SetLayeredWindowAttributes(scene_, 0, 10, view::kLayeredUseAlpha));
  EXPECT_TRUE(d->SetAlpha(249));
  ASSERT_TRUE(view::GetLayeredWindowAttributes(scene_, alpha));
  EXPECT_EQ(alpha, 10);
  // Above 255 acts as opaque; the fractions of InstrumentSetAlpha.
  EXPECT_TRUE(d->SetAlpha(300));
  EXPECT_EQ(d->Alpha, 255u);
  ASSERT_TRUE(view::GetLayeredWindowAttributes(scene_, alpha));
  EXPECT_EQ(alpha, 255);
  EXPECT_DOUBLE_EQ(view::WindowOpacity(scene_), 1.0);
  for (const auto& [fraction, want] : {std::pair{1.5, 255u}, std::pair{1.0, 255u}, std::pair{0.5, 127u},
                                       std::pair{0.0, 0u}, std::pair{-2.0, 0u}})
    EXPECT_EQ(vi_cnvs::AlphaOfFraction(fraction), want) << fraction;
}

TEST_F(DrawRun, TheProcedureTableAnswersItsLookupsAndRefusals) {
  clock_.At(2026, 3, 14, 9, 30);
  ASSERT_TRUE(Run("draw_procedures.qk"));
  vi_cnvs::CDraw* d = Draw("d");
  ASSERT_NE(d, nullptr);
  char declared[64] = "x";
  // A table entry by its signature, a system method before the table, and
  // a signature nothing matches.
  struct TLookup {
    const char* Signature;
    DWORD Id;
  } lookups[] = {{"ObjectCreate#cC&C", 16}, {"ObjectCreate#cscC&C", 17}, {"InstrumentSetAlpha#R", 118},
                 {"Action#", 0},            {"NoSuchProcedure#C", qk_vinst::kNoMethod}};
  for (const TLookup& l : lookups) {
    const DWORD id = d->GetIdOfName(DWORD(std::strlen(l.Signature)), l.Signature, true, sizeof declared - 1, declared);
    EXPECT_EQ(id, l.Id) << l.Signature;
    if (l.Id == qk_vinst::kNoMethod) {
      EXPECT_STREQ(declared, "") << l.Signature;
    }
  }
  // Every entry finds itself, but the two blink procedures, which the
  // base's system methods answer first.
  for (DWORD i = 0; i < vi_cnvs::kDrawProcedureCount; ++i) {
    const char* s = vi_cnvs::DrawProcedures[i].Signature;
    const DWORD id = d->GetIdOfName(DWORD(std::strlen(s)), s, true, sizeof declared - 1, declared);
    if (std::strcmp(s, "Blink#l") == 0 || std::strcmp(s, "ToggleBlink#") == 0)
      EXPECT_GE(id, qk_vinst::kProcedureMethodBase) << s;
    else
      EXPECT_EQ(id, i) << s;
  }
  // Outside the table Invoke answers FALSE; SetPatternPaper with an empty
  // name or an unknown pattern answers FALSE with an empty message.
  qk_def::TValue result{};
  char err[128] = "left";
  EXPECT_FALSE(d->Invoke(vi_cnvs::kDrawProcedureCount, nullptr, result, sizeof err - 1, err));
  EXPECT_STREQ(err, "");
  qk_def::TValue args[4]{};
  auto text = [](qk_def::TValue& v, const char* s) {
    vdstr::TDStringA* str = nullptr;
    utilkit::DStrAssignChars(str, s, DWORD(std::strlen(s)));
    qk_def::SetValueDString(&v, str);
    rtbase::StorageFree(str);
  };
  const DWORD byName = d->GetIdOfName(20, "SetPatternPaper#sbbs", true, sizeof declared - 1, declared);
  for (const auto& [name, pattern, answer] : {std::tuple{"g.a", "dot50", true}, std::tuple{"g.a", "nopattern", false},
                                              std::tuple{"", "dot50", false}}) {
    text(args[0], name);
    qk_def::SetValueCard8(&args[1], 1);
    qk_def::SetValueCard8(&args[2], 2);
    text(args[3], pattern);
    std::strcpy(err, "left");
    EXPECT_EQ(d->Invoke(byName, args, result, sizeof err - 1, err), answer) << name << " " << pattern;
    EXPECT_STREQ(err, "");
    for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  }
  // A handle that names no live object changes nothing and still answers TRUE.
  const DWORD hide = d->GetIdOfName(12, "ObjectHide#C", true, sizeof declared - 1, declared);
  for (DWORD handle : {0u, 999u, 0xFFFFFFFFu, 0x80000000u}) {
    qk_def::SetValueCard32(&args[0], handle);
    EXPECT_TRUE(d->Invoke(hide, args, result, sizeof err - 1, err)) << handle;
  }
  // Every procedure with arguments that name nothing (no handle, one past
  // the table, the highest): the drawing stays as it was.
  const DWORD objects = d->Objects.count;
  for (DWORD junk : {0u, 999u, 0xFFFFFFFFu}) {
    for (DWORD i = 0; i < vi_cnvs::kDrawProcedureCount; ++i) {
      qk_def::TValue many[12]{};
      for (qk_def::TValue& v : many) qk_def::SetValueCard32(&v, junk);
      d->Invoke(i, many, result, sizeof err - 1, err);
      for (qk_def::TValue& v : many) qk_def::DoneValue(&v);
    }
    EXPECT_EQ(d->Objects.count, objects) << junk;
  }
  qk_def::DoneValue(&result);
}

}  // namespace
