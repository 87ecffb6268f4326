// The time-axis dialog driven from inside its modal loop over a chart: its
// picture, OK storing every control, Cancel, Escape and the close box
// storing nothing, the side boxes by orientation and after a refill, an
// empty duration, the bounded count box; and the duration box and its
// pane, and pop-ups kept on the screen.
#include <gtest/gtest.h>

#include <cstring>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/chart.h"
#include "vchart/icons.h"
#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/timeaxis.h"
#include "vi_dlg/duration.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

using qk::INT;
using vi_cdeview::CTimeAxisDialog;

class TimeAxisDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.TimeAxis.Content = vchart::kTimeContentTime | vchart::kTimeContentDate;
    vchtool::SetText(chart.TimeAxis.Label, "Čas měření"_cz);
    chart.TimeAxis.Interval = 5400.0;
    chart.TimeAxis.GridCount = 6;
    chart.TimeAxis.Position = 1;
    chart.TimeAxis.Begin = 0;
    chart.TimeZone = 0;
  }
  // Runs the dialog over the chart with its script; TRUE after OK.
  bool Run(std::vector<std::function<void(CTimeAxisDialog&)>> steps, const view::TRect& anchor = {40, 30, 600, 400}) {
    bool ok = false;
    const std::size_t count = steps.size();
    const std::size_t ran = vtest::RunWithSteps<CTimeAxisDialog>(
        [&] { ok = vi_cdeview::ExecTimeAxisDialog(&bg, &chart, anchor.x, anchor.y, anchor.w, anchor.h); },
        std::move(steps), &bg);
    EXPECT_EQ(ran, count) << "the dialog ended before its script";
    return ok;
  }
  view::CBackground bg;
  vchart::CChart chart;
};

TEST_F(TimeAxisDialog, ShowsTheChartAndOKStoresEveryControl) {
  const bool ok = Run({[](CTimeAxisDialog& d) {
                         EXPECT_EQ(d.WinTitle(), "Časová osa"_cz);
                         EXPECT_EQ(d.Style(), vi_cdeview::kTimeAxisStyle);
                         vi_cdeview::CTimeAxisPane& p = d.Pane;
                         EXPECT_EQ(p.Content.GetValue(), 3u);
                         EXPECT_EQ(p.Label.Text(), "Čas měření"_cz);
                         EXPECT_EQ(p.Duration.GetTextString(), "1h, 30m");
                         EXPECT_EQ(p.GridCount.GetValue(), 6);
                         ASSERT_EQ(p.Zone.Count(), 2);
                         EXPECT_EQ(p.Zone.GetString(1), "locale");
                         EXPECT_EQ(p.Zone.GetString(2), "utc");
                         EXPECT_EQ(p.Zone.GetSelIndex(), 1);
                         // A horizontal chart: the axis lies down or up, time begins left or right.
                         EXPECT_EQ(p.Position.GetString(1), "Dole");
                         EXPECT_EQ(p.Position.GetString(2), "Nahoře"_cz);
                         EXPECT_EQ(p.Position.GetSelIndex(), 2);
                         EXPECT_EQ(p.Begin.GetString(1), "Vlevo");
                         EXPECT_EQ(p.Begin.GetString(2), "Vpravo");
                         EXPECT_EQ(p.Begin.GetSelIndex(), 1);
                         EXPECT_GE(p.Rect.h, 155) << "the pane's height at least";
                         EXPECT_EQ(d.OK.Rect.x, p.Rect.w - 75);
                         ExpectGolden("time_axis_dialog", vtest::WindowImage(&d), chart_test::kTextTolerance,
                                      chart_test::kTextShare);
                       },
                       [](CTimeAxisDialog& d) {
                         vi_cdeview::CTimeAxisPane& p = d.Pane;
                         p.Content.SetValue(vchart::kTimeContentStamp);
                         p.Label.SetText("Doba");
                         p.Duration.SetText("2d, 25h");
                         p.GridCount.SetValue(12);
                         p.Zone.SetSelIndex(2);
                         p.Position.SetSelIndex(1);
                         p.Begin.SetSelIndex(2);
                         ASSERT_TRUE(vtest::ClickOn(d, d.OK));
                       }});
  EXPECT_TRUE(ok);
  EXPECT_EQ(chart.TimeAxis.Content & 7u, vchart::kTimeContentStamp);
  EXPECT_STREQ(chart.TimeAxis.Label, "Doba");
  EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, 3 * 86400.0 + 3600.0);
  EXPECT_EQ(chart.TimeAxis.GridCount, 12);
  EXPECT_EQ(chart.TimeZone, 1u);
  EXPECT_EQ(chart.TimeAxis.Position, 0u);
  EXPECT_EQ(chart.TimeAxis.Begin, 1u);
}

TEST_F(TimeAxisDialog, CancelEscapeAndTheCloseBoxStoreNothing) {
  const std::function<void(CTimeAxisDialog&)> ends[] = {
      [](CTimeAxisDialog& d) { ASSERT_TRUE(vtest::ClickOn(d, d.Cancel)); },
      [](CTimeAxisDialog& d) { vtest::KeyPress(&d, vcore::VK_ESCAPE, 0x1B); },
      [](CTimeAxisDialog& d) {
        vcore::TEvent ev;
        ev.Kind = vcore::evCommand;
        ev.Code = vcore::cmClose;
        d.ReceiveEvent(&ev);
      }};
  int which = 0;
  for (const auto& end : ends) {
    const bool ok = Run({[&](CTimeAxisDialog& d) {
      d.Pane.Label.SetText("jiný");
      d.Pane.Duration.SetText("1d");
      d.Pane.GridCount.SetValue(2);
      d.Pane.Zone.SetSelIndex(2);
      d.Pane.Begin.SetSelIndex(2);
      end(d);
    }});
    EXPECT_FALSE(ok) << which;
    EXPECT_STREQ(chart.TimeAxis.Label, "Čas měření"_cz) << which;
    EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, 5400.0) << which;
    EXPECT_EQ(chart.TimeAxis.GridCount, 6) << which;
    EXPECT_EQ(chart.TimeZone, 0u) << which;
    EXPECT_EQ(chart.TimeAxis.Begin, 0u) << which;
    ++which;
  }
  // Enter confirms wherever the focus is.
  EXPECT_TRUE(Run({[](CTimeAxisDialog& d) {
    d.Pane.Label.SetText("Enter");
    vtest::KeyPress(&d, vcore::VK_RETURN, '\r');
  }}));
  EXPECT_STREQ(chart.TimeAxis.Label, "Enter");
}

// The side boxes of a vertical chart, and a refill after the orientation
// changed keeping the chart's choices.
TEST_F(TimeAxisDialog, TheSideBoxesFollowTheOrientation) {
  chart.Options.Orientation = vchart::kVertical;
  chart.TimeAxis.Begin = 1;
  EXPECT_TRUE(Run({[&](CTimeAxisDialog& d) {
    vi_cdeview::CTimeAxisPane& p = d.Pane;
    EXPECT_EQ(p.Position.GetString(1), "Vlevo");
    EXPECT_EQ(p.Position.GetString(2), "Vpravo");
    EXPECT_EQ(p.Begin.GetString(1), "Nahoře"_cz);
    EXPECT_EQ(p.Begin.GetString(2), "Dole");
    chart.Options.Orientation = vchart::kHorizontal;
    p.RefillPositions();
    ASSERT_EQ(p.Position.Count(), 2);
    EXPECT_EQ(p.Position.GetString(1), "Dole");
    EXPECT_EQ(p.Begin.GetString(2), "Vpravo");
    EXPECT_EQ(p.Position.GetSelIndex(), 2) << "the chart's position again";
    EXPECT_EQ(p.Begin.GetSelIndex(), 2) << "the chart's beginning again";
    ASSERT_TRUE(vtest::ClickOn(d, d.OK));
  }}));
  EXPECT_EQ(chart.TimeAxis.Position, 1u);
  EXPECT_EQ(chart.TimeAxis.Begin, 1u);
}

// Durations that give no positive length store 60 s; the grid count box
// keeps its last value within 1 .. 2^31 - 1.
TEST_F(TimeAxisDialog, AnEmptyDurationGivesAMinuteAndTheCountStaysInRange) {
  struct TDurationCase {
    const char* typed;
    double seconds;
  };
  const TDurationCase cases[] = {{"", 60.0}, {"0s", 60.0}, {"abc", 60.0}, {"90", 90.0}, {"1h, 1s", 3601.0}};
  for (const TDurationCase& k : cases) {
    EXPECT_TRUE(Run({[&](CTimeAxisDialog& d) {
      d.Pane.Duration.SetText(k.typed);
      d.Pane.GridCount.SetText("0");
      ASSERT_TRUE(vtest::ClickOn(d, d.OK));
    }}));
    EXPECT_DOUBLE_EQ(chart.TimeAxis.Interval, k.seconds) << "'" << k.typed << "'";
    EXPECT_EQ(chart.TimeAxis.GridCount, 6) << "0 is no grid count";
  }
}

// The dialog at the screen's right edge ends there; its top at the anchor.
TEST_F(TimeAxisDialog, StaysOnTheScreen) {
  const INT screen = vgr::GetWidth();
  EXPECT_FALSE(Run({[screen](CTimeAxisDialog& d) {
                     EXPECT_EQ(d.Rect.x + d.Rect.w, screen);
                     EXPECT_EQ(d.Rect.y, 50);
                     vtest::KeyPress(&d, vcore::VK_ESCAPE, 0x1B);
                   }},
                   view::TRect{screen - 30, 50, 20, 20}));
}

// The duration box: a text normalised when it is shown, confirmed and read,
// the default text for one that comes out empty.
TEST(DurationCombo, NormalisesAndFallsBackToTheDefault) {
  chart_test::StartViews();
  view::CDBNodeView owner;
  owner.Init(view::TRect{0, 0, 300, 100});
  vi_dlg::CDurationCombo box;
  box.Init(&owner, view::TRect{5, 5, 200, 20}, "Délka", "90m", "1m");
  owner.Register(&box);
  EXPECT_EQ(box.GetTextString(), "1h, 30m");
  char text[256] = {};
  struct TTypedCase {
    const char* typed;
    const char* read;
  };
  for (const TTypedCase& k : {TTypedCase{"3600s", "1h"}, TTypedCase{"", "1m"}, TTypedCase{"0d, 0s", "1m"},
                              TTypedCase{"25h", "1d, 1h"}}) {
    box.SetText(k.typed);
    box.GetText(255, text);
    EXPECT_STREQ(text, k.read) << "'" << k.typed << "'";
  }
  // Enter in the field shows the normalised text.
  box.SetText("120s");
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = vcont::ncTextChanged;
  ev.Data = box.Edit;
  box.ReceiveEvent(&ev);
  EXPECT_EQ(box.GetTextString(), "2m");
  owner.Done();
}

template <class T>
std::vector<T*> ViewsOf(view::CNodeView& node) {
  std::vector<T*> found;
  for (view::CView* v : node.Children()) {
    if (auto* t = dynamic_cast<T*>(v)) found.push_back(t);
    if (auto* n = dynamic_cast<view::CNodeView*>(v)) {
      std::vector<T*> inner = ViewsOf<T>(*n);
      found.insert(found.end(), inner.begin(), inner.end());
    }
  }
  return found;
}

// The pane of four count boxes: the parsed parts shown, OK writing them
// back (four zeros give the default), Escape changing nothing; at the
// screen's bottom it opens above its box.
TEST(DurationPane, EditsTheFourPartsAndStaysOnTheScreen) {
  chart_test::StartViews();
  view::CBackground bg;
  struct TPaneCase {
    const char* start;
    INT shown[4];
    INT set[4];  // -1: Escape
    const char* after;
  };
  const TPaneCase cases[] = {{"", {0, 0, 0, 0}, {0, 0, 0, 0}, "1m"},
                             {"1d, 25h, 61m, 5s", {2, 2, 1, 5}, {0, 3, 0, 75}, "3h, 1m, 15s"},
                             {"2h", {0, 2, 0, 0}, {-1, 0, 0, 0}, "2h"}};
  for (const TPaneCase& k : cases) {
    char text[256] = {};
    std::strcpy(text, k.start);
    bool ok = true;
    const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
        [&] { ok = vi_dlg::ExecDurationPane(&bg, 10, 20, 20, "Délka časové osy"_cz, 255, text, "1m"); },
        {[&](vwin::CWindow& w) {
          EXPECT_EQ(w.WinTitle(), "Délka časové osy"_cz);
          std::vector<vcont::CIntegerCountBox*> boxes = ViewsOf<vcont::CIntegerCountBox>(w);
          ASSERT_EQ(boxes.size(), 4u);
          std::vector<vcont::CStaticText*> labels = ViewsOf<vcont::CStaticText>(w);
          ASSERT_EQ(labels.size(), 4u);
          EXPECT_EQ(labels[0]->Text(), "Dny");
          EXPECT_EQ(labels[3]->Text(), "Sekundy");
          for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(boxes[i]->GetValue(), k.shown[i]) << k.start << " part " << i;
            EXPECT_EQ(boxes[i]->Min, 0);
          }
          if (k.set[0] < 0) {
            vtest::KeyPress(&w, vcore::VK_ESCAPE, 0x1B);
            return;
          }
          for (int i = 0; i < 4; ++i) boxes[i]->SetValue(k.set[i]);
          vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
        }},
        &bg);
    EXPECT_EQ(ran, 1u);
    EXPECT_EQ(ok, k.set[0] >= 0) << k.start;
    EXPECT_STREQ(text, k.after) << k.start;
  }
  // Opened under a box at the screen's bottom: above it, within the screen.
  char text[256] = "1h";
  const INT depth = vgr::GetDepth();
  vtest::RunWithSteps<vwin::CWindow>(
      [&] { vi_dlg::ExecDurationPane(&bg, 10, depth - 10, 20, "Délka", 255, text, "1m"); },
      {[&](vwin::CWindow& w) {
        EXPECT_EQ(w.Rect.y + w.Rect.h, depth - 30) << "its bottom at the box's top";
        vtest::KeyPress(&w, vcore::VK_ESCAPE, 0x1B);
      }},
      &bg);
}

TEST(PlaceRectOnScreen, CentresUnderTheAnchorAndKeepsOnTheScreen) {
  chart_test::StartViews();
  const INT sw = vgr::GetWidth(), sh = vgr::GetDepth();
  struct TPlaceCase {
    INT ax, ay, aw, w, h;
    INT x, y;
  };
  const TPlaceCase cases[] = {
      {100, 50, 400, 200, 100, 200, 50},          // centred, top at the anchor's
      {0, 0, 20, 200, 100, 0, 0},                 // never left of the screen
      {sw - 10, 10, 20, 200, 100, sw - 200, 10},  // the right edge
      {10, sh - 5, 0, 200, 100, 0, sh - 100},     // the bottom edge
  };
  for (const TPlaceCase& k : cases) {
    view::TRect r;
    vi_dlg::PlaceRectOnScreen(r, k.ax, k.ay, k.aw, k.w, k.h);
    EXPECT_EQ(r.x, k.x) << k.ax << "," << k.ay;
    EXPECT_EQ(r.y, k.y) << k.ax << "," << k.ay;
    EXPECT_EQ(r.w, k.w);
    EXPECT_EQ(r.h, k.h);
  }
  EXPECT_EQ(vi_dlg::CompareRealCard(1.5, 2, 1.5, 2), 0);
  EXPECT_EQ(vi_dlg::CompareRealCard(1.5, 9, 2.0, 0), -1);
  EXPECT_EQ(vi_dlg::CompareRealCard(1.5, 0xFFFFFFFFu, 1.5, 1), 1) << "cardinals compared unsigned";
}

// A time stamp's three words, taken as they lie in a stamp, give back the
// same stamp: the date bit for bit, then the sequence.
TEST(SetUTCWords, StoresTheWordsOfAStampInItsOrder) {
  for (const qk_def::CUTC stamp :
       {qk_def::CUTC{2460310.123456789, 7}, qk_def::CUTC{-0.0, 0xFFFFFFFFu}, qk_def::CUTC{1e-300, 0}}) {
    qk::DWORD words[3] = {};
    std::memcpy(words, &stamp.JulianDate, sizeof stamp.JulianDate);
    words[2] = stamp.Sequence;
    qk_def::CUTC back{5.0, 5};
    vi_dlg::SetUTCWords(back, words[0], words[1], words[2]);
    EXPECT_EQ(std::memcmp(&back.JulianDate, &stamp.JulianDate, sizeof back.JulianDate), 0) << stamp.JulianDate;
    EXPECT_EQ(back.Sequence, stamp.Sequence);
  }
}

// The dialogs' tool button keeps its icon halfway down through every
// change of its rectangle, taller or shorter than the icon.
TEST(DialogToolButton, PlacesItsIconHalfwayDownOnEveryNewRect) {
  chart_test::StartViews();
  vgr::TIcon icons[1] = {}, grays[1] = {};
  vchart::LoadChartIcons(vchart::kTimeIconsHorizontal, 1, icons, grays);
  const vgr::TIcon icon = icons[0];
  ASSERT_NE(icon, nullptr);
  INT iw = 0, ih = 0;
  vgr::GetIconSize(icon, iw, ih);
  ASSERT_GT(ih, 4);
  vi_dlg::CDialogToolButton button;
  button.Init(view::TRect{0, 0, 20, ih}, icon, nullptr, 1, "");
  for (const INT h : {ih + 13, ih + 2, ih - 4}) {
    button.NewRect(view::TRect{3, 4, 20, h});
    EXPECT_EQ(button.IconY, (h - ih) / 2) << h;
    EXPECT_EQ(button.IconX, -1) << "centred across as the framework places it";
  }
  button.Done();
  vchart::FreeChartIcons(1, icons, grays);
}

}  // namespace
