// The wizards' timer, owner and position page in the environment: the
// test wizard qkw_top_test (wiz_test_plugins/) run over layout.qk in the
// visual editor. Its pictures with and without the size boxes, the values
// it shows and gives back, the hover cursor over the target picker, and
// the picker's drag over the layout editor: the queries it sends (seen by
// an event hook, which also stands in for a view that answers a timer),
// the values following the answers for a panel and for the background,
// and a release over a place that answers nothing giving back the values
// shown before the drag; the keys typed during the drag reaching the
// wizard after it. A right press starts nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "layout_fixture.h"
#include "qk_comp/compiler.h"
#include "qk_sdiv/choice_boxes.h"
#include "qk_sdiv/expression_editors.h"
#include "qk_vinst/timer_info.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/timer_owner_position.h"
#include "qk_wiz/wizard.h"
#include "qke_com/drag_record.h"
#include "qke_com/wizards.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace timer_owner_position_tests {

namespace fs = std::filesystem;
using layout_tests::CInstrument;
using layout_tests::INT;
using qk_wiz::CTimerOwnerPositionView;
using vcore::TRect;

constexpr char kPlugin[] = "qkw_top_test.so";
constexpr char kSizeVariable[] = "QK_TEST_TOP_SIZE";

// What the hook saw of one query: the phase, the current position the
// record gives and the point the event is addressed at (in the
// coordinates of the view it reaches).
struct TSeen {
  qk::INT phase;
  qk::INT x, y;
  INT atX, atY;
};

// Records the queries of the page's drag; when told, answers them first
// with a timer text (and stops them), as a view offering a timer does.
class CQueryHook : public view::CEventHandler {
 public:
  std::vector<TSeen> seen;
  std::string answerTimer;  // empty: only records
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != vcore::evDragDrop || e->Info != qke_com::kDragMessageCode || e->Data == nullptr) return;
    auto& r = *static_cast<qke_com::TDragRecord*>(e->Data);
    if (r.Kind != qke_com::dkQuery) return;
    seen.push_back(TSeen{r.Phase, r.X, r.Y, e->X(), e->Y});
    if (answerTimer.empty() || r.Phase != qke_com::dpOver) return;
    r.Accepted = 1;
    r.TreeAnswered = 1;
    r.LayoutAnswered = 0;
    std::strncpy(r.TimerText, answerTimer.c_str(), qke_com::kDragTimerHigh);
    StopEvent(e);
  }
};

class TimerOwnerPosition : public layout_tests::LayoutEditor {
 protected:
  void SetUp() override {
    LayoutEditor::SetUp();
    fs::copy_file(fs::path(QK_RUN_DIR) / "wiz_test_plugins" / kPlugin, host.RunDir / kPlugin,
                  fs::copy_options::overwrite_existing);
    ide->Wizards->ScanWizards();
    ::unsetenv(kSizeVariable);
  }
  void TearDown() override {
    ::unsetenv(kSizeVariable);
    LayoutEditor::TearDown();
  }
  // The wizard the environment runs: a window of the desktop of its own.
  static qk_wiz::CWizard* Wizard() { return vtest::OpenWindow<qk_wiz::CWizard>(); }
  static CTimerOwnerPositionView* Page(qk_wiz::CWizard& w) {
    for (view::CView* v : w.Children())
      if (auto* p = dynamic_cast<CTimerOwnerPositionView*>(v)) return p;
    return nullptr;
  }
  // The test wizard run with the steps (each once the wizard is up and
  // nothing is queued); the last step ends it. A failed step cancels it.
  void Run(std::vector<std::function<void(qk_wiz::CWizard&, CTimerOwnerPositionView&)>> steps) {
    std::vector<std::function<void()>> plain;
    for (auto& s : steps)
      plain.push_back([this, s = std::move(s)] {
        qk_wiz::CWizard* w = Wizard();
        CTimerOwnerPositionView* page = Page(*w);
        if (page == nullptr) ADD_FAILURE() << "no page";
        else s(*w, *page);
        if (::testing::Test::HasFailure() && Wizard() != nullptr && view::MouseCapture() == nullptr)
          view::CEventHandler::Send(Wizard(), vcore::evBroadcast, qk_wiz::kCmCancelWizard);
      });
    const std::size_t count = plain.size();
    const std::size_t ran = vtest::RunWithSteps(
        [&] { EXPECT_TRUE(ide->Wizards->RunWizardByFlags(qk_wiz::wfDialogAction, ide)); }, std::move(plain),
        [this] { return Wizard() != nullptr && !vcore::EventPresent(); });
    EXPECT_EQ(count, ran);
    EXPECT_EQ(nullptr, Wizard());
  }
  static void Cancel(qk_wiz::CWizard& w) { view::CEventHandler::Send(&w, vcore::evBroadcast, qk_wiz::kCmCancelWizard); }

  // The values the page shows.
  struct TShown {
    std::string timer, owner;
    TRect place;
    bool operator==(const TShown& o) const {
      return timer == o.timer && owner == o.owner && layout_tests::Str(place) == layout_tests::Str(o.place);
    }
  };
  static TShown Shown(CTimerOwnerPositionView& p) {
    TShown s;
    s.timer = p.timerView->TimerString();
    char owner[qk_wiz::kTopOwnerHigh + 1] = {};
    p.GetOwner(qk_wiz::kTopOwnerHigh, owner);
    s.owner = owner;
    s.place = TRect{0, 0, -1, -1};
    p.GetPosition(&s.place);
    return s;
  }
  // A point of a view in the window's frame coordinates (the mouse's).
  static void InTop(view::CView& v, INT x, INT y, INT& fx, INT& fy) {
    INT px = 0, py = 0;
    v.PosInTop(px, py);
    fx = px + x;
    fy = py + y;
  }
  // The wizard, a window of the desktop of its own, moved over the
  // environment's bottom right, off the work area's panels.
  void MoveAside(qk_wiz::CWizard& w) {
    TRect r = w.Rect;
    r.x = ide->Rect.x + ide->Rect.w - r.w - 4;
    r.y = ide->Rect.y + ide->Rect.h - r.h - 4;
    w.NewRect(r);
  }
  // A point of the environment's window as a point of the wizard's: the
  // input of a drag that began in the wizard goes to the wizard's window,
  // as the desktop sends it to the window that took the press.
  void InWizard(const qk_wiz::CWizard& w, INT& x, INT& y) const {
    x += ide->Rect.x - w.Rect.x;
    y += ide->Rect.y - w.Rect.y;
  }
};

TEST_F(TimerOwnerPosition, ThePageWithAndWithoutSizeBoxes) {
  for (const bool withSize : {false, true}) {
    SCOPED_TRACE(withSize ? "with size" : "without size");
    ::setenv(kSizeVariable, withSize ? "1" : "0", 1);
    Run({[&](qk_wiz::CWizard& w, CTimerOwnerPositionView& p) {
      // The starting values, shown and given back.
      EXPECT_EQ("clock", p.timerView->TimerString());
      EXPECT_EQ(withSize, p.widthBox != nullptr);
      EXPECT_EQ(withSize, p.heightBox != nullptr);
      TRect place{1, 2, 33, 44};
      p.GetPosition(&place);
      EXPECT_EQ(5, place.x);
      EXPECT_EQ(6, place.y);
      // Without the size boxes width and height stay as given.
      EXPECT_EQ(withSize ? 70 : 33, place.w);
      EXPECT_EQ(withSize ? 80 : 44, place.h);
      char owner[qk_wiz::kTopOwnerHigh + 1] = {};
      p.GetOwner(qk_wiz::kTopOwnerHigh, owner);
      EXPECT_STREQ("detail", owner);
      EXPECT_EQ(std::string(qk_wiz::kTopPositionMask), p.xBox->Mask());
      EXPECT_EQ(qk_wiz::kTopNumberWidth, p.xBox->Rect.w);
      if (withSize) {
        EXPECT_EQ(std::string(qk_wiz::kTopSizeMask), p.widthBox->Mask());
      }
      // The picker sits at the bottom, centred on its paragraph.
      EXPECT_EQ(0, p.targetPicker->Rect.x);
      EXPECT_EQ(qk_wiz::kTopPickerSize, p.targetPicker->Rect.w);
      EXPECT_LE(p.targetPicker->Rect.y + p.targetPicker->Rect.h, p.Rect.h);
      INT wx = 0, wy = 0, cx = 0, cy = 0;
      w.PosInTop(wx, wy);
      w.GetClientOffset(cx, cy);
      wx -= cx;
      wy -= cy;
      ExpectGolden(withSize ? "top_page_size" : "top_page",
                   vtest::WindowImage(&w).copy(wx, wy, w.Rect.w, w.Rect.h), 48, 0.03);
      // Set and read back.
      p.SetOwner(qk_wiz::kTopOwnerHigh, "main");
      p.SetPosition(TRect{-12, 34, 56, 78});
      qk_vinst::CTimerInfo t;
      char error[qk_vinst::kTimerItemHigh + 1] = {};
      ASSERT_TRUE(t.FromString(qk_vinst::kTimerItemHigh, error, "rate.fast", ide->Compiler));
      p.SetTimer(t);
      const TShown s = Shown(p);
      EXPECT_EQ("rate.fast", s.timer);
      EXPECT_EQ("main", s.owner);
      EXPECT_EQ(-12, s.place.x);
      EXPECT_EQ(34, s.place.y);
      EXPECT_EQ(withSize ? 56 : -1, s.place.w);
      Cancel(w);
    }});
  }
}

TEST_F(TimerOwnerPosition, TheDragFollowsTheAnswersAndANothingPlaceGivesBackTheStart) {
  CQueryHook hook;
  view::RegisterEventHook(&hook, vcore::evDragDrop);
  CInstrument* detail = Named("detail");
  CInstrument* mainPanel = Named("main");
  ASSERT_NE(nullptr, detail);
  ASSERT_NE(nullptr, mainPanel);
  const TRect d = InArea(detail), m = InArea(mainPanel);
  TShown before, released;
  std::vector<TShown> during;
  INT pickerX = 0, pickerY = 0;
  qk_wiz::CWizard* wizard = nullptr;
  auto move = [&](INT x, INT y, std::uint32_t mods = 0) {
    INT fx, fy;
    At(x, y, fx, fy);
    InWizard(*wizard, fx, fy);
    vtest::MouseMove(wizard, fx, fy, vcore::mbLeft, mods);
  };
  auto record = [&](CTimerOwnerPositionView& p) { during.push_back(Shown(p)); };
  Run({
      [&](qk_wiz::CWizard& w, CTimerOwnerPositionView& p) {
        wizard = &w;
        MoveAside(w);
        InTop(*p.targetPicker, p.targetPicker->Rect.w / 2, p.targetPicker->Rect.h / 2, pickerX, pickerY);
        // The hover cursor.
        vtest::MouseMove(&w, pickerX, pickerY);
        EXPECT_EQ(1, p.overTarget);
        EXPECT_EQ(vgr::smResourceMouse, vgr::GetStockMouse());
        EXPECT_EQ(qk_wiz_::msTarget, vgr::GetResourceMouse());
        INT fx, fy;
        InTop(p, 2, 2, fx, fy);
        vtest::MouseMove(&w, fx, fy);
        EXPECT_EQ(0, p.overTarget);
        // A right press starts nothing.
        vtest::MousePress(&w, pickerX, pickerY, vcore::mbRight);
        vtest::MouseRelease(&w, pickerX, pickerY, vcore::mbRight);
        EXPECT_TRUE(hook.seen.empty());
        EXPECT_EQ(nullptr, view::MouseCapture());
        before = Shown(p);
        // The press runs the drag: the moves and the release are given
        // inside its loop.
        const std::size_t ran = vtest::RunWithSteps(
            [&] { vtest::MousePress(&w, pickerX, pickerY, vcore::mbLeft); },
            {
                [&] {
                  EXPECT_EQ(&p, view::MouseCapture());
                  move(d.x + 51, d.y + 150);  // over the panel "detail"
                },
                [&] {
                  record(p);
                  move(m.x + 20, m.y + 225, vcore::kcShift);  // with Shift: the background
                },
                [&] {
                  record(p);
                  hook.answerTimer = "rate.slow";
                  move(m.x + 30, m.y + 225);
                },
                [&] {
                  record(p);
                  hook.answerTimer = "1.5.2";
                  move(m.x + 40, m.y + 225);
                },
                [&] {
                  record(p);
                  hook.answerTimer.clear();
                  // Over the wizard's own picture column: nobody answers there.
                  INT x = 0, y = 0;
                  InTop(p, -40, 40, x, y);
                  vtest::MouseMove(&w, x, y, vcore::mbLeft);
                },
                [&] {
                  record(p);
                  INT x = 0, y = 0;
                  InTop(p, -40, 40, x, y);
                  vtest::MouseRelease(&w, x, y, vcore::mbLeft);
                },
            },
            [] { return !vcore::EventPresent(); });
        EXPECT_EQ(6u, ran);
        released = Shown(p);
        EXPECT_EQ(nullptr, view::MouseCapture());
        Cancel(w);
      },
  });
  view::ForgetEventHook(&hook);

  // The queries: the first move only a phase-0 query, every later one a
  // phase-1 query addressed where the previous one was, then phase 0.
  ASSERT_EQ(9u, hook.seen.size());
  EXPECT_EQ(qke_com::dpOver, hook.seen[0].phase);
  for (std::size_t i = 1; i < hook.seen.size(); i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(qke_com::dpMoving, hook.seen[i].phase);
    EXPECT_EQ(qke_com::dpOver, hook.seen[i + 1].phase);
    // Addressed at the previous position, carrying the current one.
    EXPECT_EQ(hook.seen[i - 1].atX, hook.seen[i].atX);
    EXPECT_EQ(hook.seen[i - 1].atY, hook.seen[i].atY);
    EXPECT_EQ(hook.seen[i + 1].x, hook.seen[i].x);
    EXPECT_EQ(hook.seen[i + 1].y, hook.seen[i].y);
  }

  ASSERT_EQ(5u, during.size());
  EXPECT_EQ("clock", before.timer);
  EXPECT_EQ("detail", before.owner);
  // The panel: its name and the place inside it; the timer stays.
  EXPECT_EQ("clock", during[0].timer);
  EXPECT_EQ("detail", during[0].owner);
  EXPECT_NEAR(51, during[0].place.x, 10);
  EXPECT_NEAR(150, during[0].place.y, 10);
  // The background: the place in the work area.
  EXPECT_EQ("background", during[1].owner);
  EXPECT_NEAR(m.x + 20, during[1].place.x, 10);
  EXPECT_NEAR(m.y + 225, during[1].place.y, 10);
  // A timer answered alone: the timer taken, owner and place of the start.
  EXPECT_EQ("rate.slow", during[2].timer);
  EXPECT_EQ(before.owner, during[2].owner);
  EXPECT_EQ(layout_tests::Str(before.place), layout_tests::Str(during[2].place));
  // A timer text that does not parse leaves the timer shown.
  EXPECT_EQ("rate.slow", during[3].timer);
  // Nobody answers: the values from before the drag, kept by the release.
  EXPECT_EQ(before, during[4]);
  EXPECT_EQ(before, released);
}

// Keys typed while the picker is dragged, before the release and after
// it, reach the wizard in their order once the button is up.
TEST_F(TimerOwnerPosition, KeysTypedDuringTheDragReachTheWizardAfterIt) {
  const TRect d = InArea(Named("detail"));
  views_test::CKeyLog log;
  std::string keys;
  TShown during;
  Run({
      [&](qk_wiz::CWizard& w, CTimerOwnerPositionView& p) {
        MoveAside(w);
        INT pickerX = 0, pickerY = 0, overX = 0, overY = 0;
        InTop(*p.targetPicker, p.targetPicker->Rect.w / 2, p.targetPicker->Rect.h / 2, pickerX, pickerY);
        At(d.x + 51, d.y + 150, overX, overY);  // over the panel "detail"
        InWizard(w, overX, overY);
        const std::size_t ran = vtest::RunWithSteps(
            [&] { vtest::MousePress(&w, pickerX, pickerY, vcore::mbLeft); },
            {[&] { vtest::MouseMove(&w, overX, overY, vcore::mbLeft); },
             [&] {
               during = Shown(p);
               views_test::TypeLetter(&w, 'Q');
               vtest::MouseRelease(&w, overX, overY, vcore::mbLeft);
               views_test::TypeLetter(&w, 'W');
             }},
            [] { return !vcore::EventPresent(); });
        EXPECT_EQ(2u, ran);
        EXPECT_EQ(nullptr, view::MouseCapture());
        EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
        keys = log.Keys;
        Cancel(w);
      },
  });
  EXPECT_EQ("qw", keys);
  EXPECT_EQ("detail", during.owner) << "the drag ran";
}

}  // namespace timer_owner_position_tests
