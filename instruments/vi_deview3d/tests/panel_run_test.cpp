// The 3D data viewer in a 3D panel of a compiled application over a
// history the test stores in SQLite before the run, at a set clock: the
// program runs itself again as a child whose wall clock starts at the end
// of the stored history (the package libfaketime; the steady clock is the
// machine's). tests/data/run/panel.qk: the child's run reads it live,
// browses to its first page, the stored minute, and draws the panel on the
// render thread; the picture, with the time labels in local time of a zone
// east of UTC, equals its golden, and presses and a drag on the panel
// place the time cursor on the slices under the pointer.
// tests/data/run/panel_browse.qk: two
// stored minutes with two empty ones between them, browsed from the last
// page with a step back, a page back onto the empty minutes, the jump over
// them, the first page, the jump forward and the move to the end; the frame
// after each move equals its golden, in UTC.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_host.h"
#include "minute_history.h"
#include "qk_3d/managers.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "vi_deview3d/viewer.h"
#include "viewer_host.h"
#include "views/vtest.h"
// The child helper's default program is the runtime host, which this
// program does not build; it names its own program instead.
#ifndef QK5RUN_PROGRAM
#define QK5RUN_PROGRAM ""
#endif
#include "child_program.h"

namespace vi_deview3d_test {
namespace {

namespace fs = std::filesystem;
using namespace vi_deview3d;

// The child's environment marks it; its clock starts at the end of the
// stored history: 2026-12-31 12:01:00 UTC for the minute, 12:04:00 for the
// browsed minutes.
constexpr char kChildMark[] = "QK_DV3D_SET_CLOCK";
constexpr char kBrowseClockStart[] = "@2026-12-31 12:04:00";
// The zone of the local time labels: two hours east of UTC, no summer time.
constexpr char kEastZone[] = "<+02>-2";
// The viewer's browse commands (keys and menu).
constexpr DWORD kStepBackCommand = 2006;
constexpr DWORD kPageBackCommand = 2008;
constexpr DWORD kJumpBackCommand = 2010;
constexpr DWORD kJumpForwardCommand = 2011;
constexpr DWORD kFirstPageCommand = 2012;
constexpr DWORD kToEndCommand = 2013;
// How far after its second each browsed sample is stored, and how near a
// stamp is to its second then.
constexpr double kBrowseShiftMs = 0.5;
constexpr double kNearSecond = 0.002 * kStoredSecond;
// Long enough for the reads and frames of a loaded machine under the sanitizers.
constexpr int kPanelSettleMs = 120000;

class ViewerPanelRun : public CPluginSuite {
 protected:
  // Every 3D view of the instruments has drawn, the render thread is idle
  // and the swapped frames are painted.
  static bool Settle(qk_3d::C3DInstrument* panel) {
    view::ProcessPending();
    return vi_basic_test::PumpUntil(qk_3d::CShownFrames({panel}), kPanelSettleMs);
  }
  // The viewer's reading is idle in the browse mode asked for.
  static bool IdleIn(CViewer* v, bool browse) {
    return vi_basic_test::PumpUntil(
        [&] {
          return v->pageState == psIdle && v->pendingRead == kPendingNone && v->chart.RunState == kCommandIdle &&
                 (v->chart.BrowseMode != 0) == browse;
        },
        kPanelSettleMs);
  }
  // Browse mode switched on as its command does it: under the lock of the
  // frames the render thread is drawing, since the range read may fill the
  // buffers at once.
  static bool BrowseOn(CViewer* v) {
    {
      const CSeriesChangeLock change;
      v->BrowseOn();
    }
    return IdleIn(v, true);
  }
  // A browse command as a key or the menu gives it, and its reading.
  static bool Command(CViewer* v, DWORD code) {
    vcore::TEvent e{};
    e.Kind = kCommandEvent;
    e.Code = code;
    v->ReceiveEvent(&e);
    return IdleIn(v, true);
  }
  // The panel drawn again, as the window shows it.
  static QImage Frame(qk_vinst::CInstrument* main, qk_3d::C3DInstrument* stage) {
    stage->InvalidateView();
    EXPECT_TRUE(Settle(stage));
    std::int32_t x = 0, y = 0;
    EXPECT_TRUE(stage->PGLView->PosInTop(x, y));
    return vtest::WindowImage(main)
        .copy(x, y, stage->PGLView->Rect.w, stage->PGLView->Rect.h)
        .convertToFormat(QImage::Format_RGB32);
  }
  // Stores the rows, starts the application of the fixture beside them and
  // finds its panel and viewer, which has read live until both buffers hold
  // samples.
  void Start(const char* name, const std::vector<TStoredRow>& rows, double shiftMs);
  void RunInChild(const char* test, const char* clockStart);
  void RunMinuteHere();
  void RunBrowseHere();

  fs::path folder;
  qk_vinst::CInstrument* main = nullptr;
  qk_3d::C3DInstrument* stage = nullptr;
  CViewer* v = nullptr;
};

void ViewerPanelRun::Start(const char* name, const std::vector<TStoredRow>& rows, double shiftMs) {
  folder = vi_basic_test::NewTempFolder(name);
  std::string error;
  ASSERT_TRUE(StoreHistory(folder / (std::string(name) + ".sqlite"), rows, shiftMs, error)) << error;
  fs::create_symlink(QK_3D_TEST_PLUGIN, gHost->RunDir / fs::path(QK_3D_TEST_PLUGIN).filename());
  ASSERT_TRUE(vi_frame_test::AddLibraries(*gHost, {}, error)) << error;
  const fs::path app = folder / (std::string(name) + ".qk");
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "run" / app.filename(), app);
  ASSERT_TRUE(gHost->Run(app.string())) << gHost->Error;
  main = gHost->TopInstrument("main");
  ASSERT_NE(main, nullptr);
  stage = dynamic_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main, "stage"));
  v = dynamic_cast<CViewer*>(vi_basic_test::FindInstrument(main, "dv"));
  ASSERT_TRUE(stage != nullptr && v != nullptr);
  EXPECT_EQ(v->PGLView, nullptr) << "drawn in the panel's scene";
  ASSERT_EQ(v->seriesBuffers->count, 2);
  ASSERT_TRUE(vi_basic_test::PumpUntil(
      [&] { return v->seriesBuffers->buffers[0]->Last >= 10 && v->seriesBuffers->buffers[1]->Last >= 10; },
      kPanelSettleMs));
}

// The samples of a buffer from..to (Julian dates, both included).
int SamplesIn(const CSeriesBuffer& b, double from, double to) {
  int n = 0;
  for (INT k = 0; k <= b.Last; ++k) n += b.At(k).time.JulianDate >= from && b.At(k).time.JulianDate <= to ? 1 : 0;
  return n;
}

double At(int second) { return kStoredMinute + second * kStoredSecond; }

// The child's part of the stored minute: the run at the set clock and its
// picture.
void ViewerPanelRun::RunMinuteHere() {
  std::vector<TStoredRow> rows;
  AddMinute(rows, 0, 0);
  ASSERT_NO_FATAL_FAILURE(Start("panel", rows, 0));

  // Browse mode, and its first page: the stored minute [12:00, 12:01] with
  // a's 56 samples and b's 60 (what the archive writes from 12:01 on lies
  // after it), whatever time the run took to get here.
  ASSERT_TRUE(BrowseOn(v));
  ASSERT_TRUE(Command(v, kFirstPageCommand));
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  EXPECT_NEAR(axis.Start.JulianDate, At(0), 1e-8);
  EXPECT_NEAR(axis.End.JulianDate, At(60), 1e-8);
  EXPECT_EQ(SamplesIn(*v->seriesBuffers->buffers[0], 0, axis.End.JulianDate), 56);
  EXPECT_EQ(SamplesIn(*v->seriesBuffers->buffers[1], 0, axis.End.JulianDate), 60);

  // The labels in local time two hours east: 14:00:00 and 14:01:00.
  ::setenv("TZ", kEastZone, 1);
  ::tzset();
  v->DeleteFrameLists();
  qkgl_test::ExpectGolden3D("dv3d_panel_run_local", Frame(main, stage));
  ::setenv("TZ", "UTC", 1);
  ::tzset();

  // A press on the panel goes through the panel's pick pass to the
  // viewer's slice under the pointer: the cursor stands at that slice's
  // time, with the values of both series there; a drag to the right moves
  // it later, the release ends the drag, and a press further left puts it
  // earlier. The slices run left to right over the stored minute.
  std::int32_t x = 0, y = 0;
  ASSERT_TRUE(stage->PGLView->PosInTop(x, y));
  const std::int32_t midY = y + stage->PGLView->Rect.h / 2;
  const auto sliceOf = [&](double cursor) {
    return (cursor - axis.Start.JulianDate) / (axis.End.JulianDate - axis.Start.JulianDate) * kCursorPickNames;
  };
  const auto pressedAt = [&](std::int32_t px, double& slice) {
    const double before = v->timeCursor;
    vtest::MousePress(main, x + px, midY);
    view::ProcessPending();
    slice = sliceOf(v->timeCursor);
    return v->timeCursor != before;
  };
  double middle = 0;
  ASSERT_TRUE(pressedAt(stage->PGLView->Rect.w / 2, middle)) << "the press picked no slice";
  EXPECT_NEAR(middle, std::round(middle), 0.01) << "a slice's own time";
  EXPECT_GT(middle, kCursorPickNames / 4.0);
  EXPECT_LT(middle, kCursorPickNames * 3 / 4.0);
  for (INT i = 0; i < 2; ++i) EXPECT_NE(v->seriesBuffers->buffers[i]->series->CursorState, kMarkNone) << i;
  EXPECT_EQ(v->cursorDragging, 1);
  EXPECT_FALSE(qk_3d::PMouseUpManager->Empty()) << "the press waits for its release";
  vtest::MouseMove(main, x + stage->PGLView->Rect.w * 3 / 4, midY, vcore::mbLeft);
  view::ProcessPending();
  const double dragged = sliceOf(v->timeCursor);
  EXPECT_GT(dragged, middle + 16) << "the drag moved the cursor right";
  EXPECT_NEAR(dragged, std::round(dragged), 0.01);
  vtest::MouseRelease(main, x + stage->PGLView->Rect.w * 3 / 4, midY);
  view::ProcessPending();
  EXPECT_EQ(v->cursorDragging, 0) << "the release reached the viewer";
  EXPECT_TRUE(qk_3d::PMouseUpManager->Empty());
  double left = 0;
  ASSERT_TRUE(pressedAt(stage->PGLView->Rect.w / 4, left));
  EXPECT_LT(left, middle - 16);
  EXPECT_EQ(v->cursorDragging, 1) << "a new drag after the release";
  vtest::MouseRelease(main, x + stage->PGLView->Rect.w / 4, midY);
  view::ProcessPending();
  EXPECT_EQ(v->cursorDragging, 0);

  gHost->Stop();
  EXPECT_FALSE(gHost->StoppedAfterError());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// The child's part of the browsed minutes, 12:00 and 12:03 with nothing
// between them: each move lands on its page, with the cursor where the
// move puts it, and the frame equals its golden.
void ViewerPanelRun::RunBrowseHere() {
  std::vector<TStoredRow> rows;
  AddMinute(rows, 0, 0);
  AddMinute(rows, 180, 1.5);
  // The table keeps its stamps to eight decimals of a day (0.86 ms): the
  // samples lie half a millisecond after their seconds, so that no stamp
  // falls before its second and the pages, whole seconds of the sampling
  // step, fall on the minutes.
  ASSERT_NO_FATAL_FAILURE(Start("panel_browse", rows, kBrowseShiftMs));
  const vchart::CTimeAxis& axis = v->chart.TimeAxis;
  const auto page = [&](int from) {
    EXPECT_NEAR(axis.Start.JulianDate, At(from), 1e-8) << from;
    EXPECT_NEAR(axis.End.JulianDate, At(from + 60), 1e-8) << from;
  };
  const CSeriesBuffer& a = *v->seriesBuffers->buffers[0];
  const CSeriesBuffer& b = *v->seriesBuffers->buffers[1];

  // Browse mode starts on the last page, the cursor on its last sample.
  ASSERT_TRUE(BrowseOn(v));
  EXPECT_NEAR(v->chart.Browse.FirstData.JulianDate, At(0), kNearSecond);
  EXPECT_NEAR(v->chart.Browse.LastData.JulianDate, At(239), kNearSecond);
  page(180);
  EXPECT_NEAR(v->timeCursor, At(239), kNearSecond);
  EXPECT_EQ(SamplesIn(a, At(180), At(240)), 56);
  EXPECT_EQ(SamplesIn(b, At(180), At(240)), 60);
  qkgl_test::ExpectGolden3D("dv3d_browse_last", Frame(main, stage));

  // A step back: the same page, the cursor a second earlier.
  ASSERT_TRUE(Command(v, kStepBackCommand));
  page(180);
  EXPECT_NEAR(v->timeCursor, At(238), kNearSecond);
  qkgl_test::ExpectGolden3D("dv3d_browse_step_back", Frame(main, stage));

  // A page back lands on the empty minute before: nothing of the stored
  // minutes lies inside it but the sample at its end.
  ASSERT_TRUE(Command(v, kPageBackCommand));
  page(120);
  EXPECT_EQ(SamplesIn(a, At(121), At(179)), 0);
  EXPECT_EQ(SamplesIn(b, At(121), At(179)), 0);
  qkgl_test::ExpectGolden3D("dv3d_browse_page_back", Frame(main, stage));

  // The jump back goes over the gap to the page that ends at the first
  // minute's data, the cursor on its last sample.
  ASSERT_TRUE(Command(v, kJumpBackCommand));
  page(0);
  EXPECT_NEAR(v->timeCursor, At(59), kNearSecond);
  EXPECT_EQ(SamplesIn(a, At(0), At(60)), 56);
  EXPECT_EQ(SamplesIn(b, At(0), At(60)), 60);
  qkgl_test::ExpectGolden3D("dv3d_browse_jump_back", Frame(main, stage));

  // The first page: the same window, the cursor on the first sample.
  ASSERT_TRUE(Command(v, kFirstPageCommand));
  page(0);
  EXPECT_NEAR(v->timeCursor, At(0), kNearSecond);
  qkgl_test::ExpectGolden3D("dv3d_browse_first", Frame(main, stage));

  // The jump forward goes over the gap to the page that starts at the
  // second minute's data.
  ASSERT_TRUE(Command(v, kJumpForwardCommand));
  page(180);
  EXPECT_NEAR(v->timeCursor, At(180), kNearSecond);
  qkgl_test::ExpectGolden3D("dv3d_browse_jump_forward", Frame(main, stage));

  // Back to the end: the last page again, drawn as it was at the start.
  ASSERT_TRUE(Command(v, kToEndCommand));
  page(180);
  EXPECT_NEAR(v->timeCursor, At(239), kNearSecond);
  qkgl_test::ExpectGolden3D("dv3d_browse_last", Frame(main, stage));

  gHost->Stop();
  EXPECT_FALSE(gHost->StoppedAfterError());
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// The parent's part: the test again in a child at the set clock.
void ViewerPanelRun::RunInChild(const char* test, const char* clockStart) {
  std::vector<std::pair<std::string, std::string>> environment = qk5run_test::FixedClockEnvironment(clockStart);
  ASSERT_FALSE(environment.empty()) << "the set clock needs the package libfaketime (scripts/bootstrap)";
  environment.push_back({kChildMark, "1"});
  const fs::path childFolder = vi_basic_test::NewTempFolder("viewer3d_panel_child");
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  qk5run_test::CHostChild child(childFolder, {std::string("--gtest_filter=ViewerPanelRun.") + test}, self,
                                environment);
  const int code = child.Wait(4 * kPanelSettleMs);
  const std::string out = child.Out();
  EXPECT_EQ(code, 0) << out << child.Err();
  EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
  std::error_code ec;
  fs::remove_all(childFolder, ec);
}

TEST_F(ViewerPanelRun, TheStoredMinuteInAPanelEqualsItsGoldenAndPressesPlaceTheCursor) {
  if (std::getenv(kChildMark) != nullptr) RunMinuteHere();
  else RunInChild("TheStoredMinuteInAPanelEqualsItsGoldenAndPressesPlaceTheCursor", kStoredMinuteEnd);
}

TEST_F(ViewerPanelRun, EachBrowseMoveOverTheStoredMinutesEqualsItsGolden) {
  if (std::getenv(kChildMark) != nullptr) RunBrowseHere();
  else RunInChild("EachBrowseMoveOverTheStoredMinutesEqualsItsGolden", kBrowseClockStart);
}

}  // namespace
}  // namespace vi_deview3d_test
