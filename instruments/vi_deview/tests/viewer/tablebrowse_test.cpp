// The table mode's browsing through its keys and its button strip over a
// history longer than the rows a browsing table holds: entering browse
// mode shows the last rows; the arrows and page keys move the shown rows
// within the rows read and read half a page more at their ends, backward
// and forward, the rows staying one per sample without gaps; Home reads
// the first rows and End the last ones again; nothing moves past the ends
// of the data; leaving browse mode unlocks the snapshot and greys the
// buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "reading_fixture.h"
#include "vi_deview/content.h"
#include "vi_deview/table.h"
#include "viewer_host.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// 2024-01-01 00:00 UTC; the history: one sample a second from 90 s before.
constexpr double kBrowseDay = 2460310.5;
constexpr int kSamples = 150;
constexpr double kFirstSample = kBrowseDay - 90000 * kMs;

class ViewerTableBrowsing : public CPluginSuite {
 protected:
  void SetUp() override {
    shown = new CShownViewer(1, kBrowseDay, 420, 260, [](CCountingViewer& v) {
      v.chart.TimeZone = 1;
      v.chart.ToolContent = tcBrowse | tcChangeMode;
    });
    f = shown->f;
    for (int i = 0; i < kSamples; ++i) f->elements[0]->Samples.emplace_back(kFirstSample + i * 1000 * kMs, i);
    CCountingViewer& v = *f->viewer;
    ASSERT_TRUE(f->PumpIdle());
    // Command 2022: table mode, its live read done.
    view::CEventHandler::Send(&v, vcore::evBroadcast, cmSwitchMode);
    ASSERT_TRUE(f->PumpUntil([&] { return v.chart.ViewMode == 1 && v.tablePane != nullptr; }));
    ASSERT_TRUE(f->PumpUntil([&] { return !v.Busy(); }, 5000))
        << std::hex << v.chart.FlagWord << std::dec << " " << v.chart.RunState << " " << v.readState;
    v.Select();
    // Alt+B: browse mode, the last rows read backward from the last data.
    Key('B', vcore::kcAlt);
    ASSERT_TRUE(f->PumpUntil([&] { return v.chart.BrowseMode != 0; }, 3000));
    ASSERT_TRUE(f->PumpIdle());
  }
  void TearDown() override { delete shown; }

  CCountingViewer& V() { return *f->viewer; }
  CViewerRowBuffer& Rows() { return *V().tablePane->Buffer; }
  INT Page() { return Rows().VisibleRows; }
  // The sample a row shows (by its time), -1 for none.
  int SampleOf(INT row) {
    const TRowCell* c = Rows().Cell(row, 0);
    return c == nullptr ? -1 : int(std::lround((c->Time().JulianDate - kFirstSample) / (1000 * kMs)));
  }
  int Top() { return SampleOf(Rows().FirstVisible); }
  int FirstRow() { return SampleOf(0); }
  int LastRow() { return SampleOf(Rows().LastRow); }
  // Every row one sample after the one above it.
  ::testing::AssertionResult Contiguous() {
    for (INT r = 0; r < Rows().LastRow; ++r)
      if (SampleOf(r + 1) != SampleOf(r) + 1)
        return ::testing::AssertionFailure() << "row " << r + 1 << " shows sample " << SampleOf(r + 1)
                                             << " after " << SampleOf(r);
    return ::testing::AssertionSuccess();
  }
  // A key pressed over the viewer (as the framework hands it on), and the
  // reads it started done.
  void Key(std::uint32_t vk, std::uint32_t modifiers = 0) {
    vcore::TEvent e{vcore::evKeyDown, vcore::MakeKeyCode(vk, 0, modifiers)};
    V().ReceiveEvent(&e);
    ASSERT_TRUE(f->PumpIdle());
  }
  int Reads() { return f->merger->ValueReads(); }

  CShownViewer* shown = nullptr;
  CReadingFixture* f = nullptr;
};

TEST_F(ViewerTableBrowsing, EnteringShowsTheLastRowsAndTheArrowsMoveWithinThem) {
  ASSERT_GT(Page(), 2);
  EXPECT_EQ(Rows().LastRow + 1, Rows().Capacity) << "a full buffer of the newest rows";
  EXPECT_EQ(LastRow(), kSamples - 1);
  EXPECT_EQ(Top(), kSamples - Page()) << "the last full page shown";
  EXPECT_TRUE(Contiguous());

  const int reads = Reads();
  const int top = Top();
  Key(vcore::VK_UP);
  EXPECT_EQ(Top(), top - 1);
  Key(vcore::VK_PRIOR);
  EXPECT_EQ(Top(), top - 1 - Page());
  Key(vcore::VK_DOWN);
  Key(vcore::VK_NEXT);
  EXPECT_EQ(Top(), top);
  // At the last row nothing moves further.
  Key(vcore::VK_DOWN);
  Key(vcore::VK_NEXT);
  EXPECT_EQ(Top(), top);
  EXPECT_EQ(Reads(), reads) << "moves within the rows read read nothing";
  EXPECT_EQ(V().readState, rsIdle);
}

TEST_F(ViewerTableBrowsing, AtTheFirstRowReadsGoBackByHalfAPageWithoutGaps) {
  // Up to the buffer's first row, then one row further back.
  while (Rows().FirstVisible > 0) Key(vcore::VK_PRIOR);
  const int first = FirstRow();
  ASSERT_GT(first, 0);
  const int reads = Reads();
  Key(vcore::VK_UP);
  EXPECT_GT(Reads(), reads);
  EXPECT_EQ(Top(), first - 1) << "one row back, the rows before read";
  EXPECT_EQ(FirstRow(), first - Page() / 2);
  EXPECT_TRUE(Contiguous());
  EXPECT_LE(Rows().LastRow + 1, Rows().Capacity);

  // Page Up from the first row reads half a page more; repeated, it ends
  // at the first sample.
  for (int i = 0; i < kSamples && Top() > 0; ++i) {
    const int before = Top();
    Key(vcore::VK_PRIOR);
    ASSERT_LT(Top(), before) << "each page back moves";
    ASSERT_TRUE(Contiguous());
  }
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(FirstRow(), 0);
  const int atStart = Reads();
  Key(vcore::VK_PRIOR);
  Key(vcore::VK_UP);
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(Reads(), atStart) << "no read before the first data";
}

TEST_F(ViewerTableBrowsing, HomeReadsTheFirstRowsAndPagesGoOnForwardToTheEnd) {
  Key(vcore::VK_HOME);
  EXPECT_EQ(FirstRow(), 0);
  EXPECT_EQ(Top(), 0);
  EXPECT_TRUE(Contiguous());
  // Within rows that begin at the first data the rows still move back.
  Key(vcore::VK_DOWN);
  Key(vcore::VK_DOWN);
  EXPECT_EQ(Top(), 2);
  Key(vcore::VK_UP);
  EXPECT_EQ(Top(), 1);
  // Home again with the first rows read shows the first row, reading nothing.
  int reads = Reads();
  Key(vcore::VK_HOME);
  EXPECT_EQ(Top(), 0);
  EXPECT_EQ(Reads(), reads);

  // Page Down to the end: every page moves by a page until the last full
  // page, the rows read forward half a page at a time.
  int pages = 0;
  while (Top() < kSamples - Page() && pages < kSamples) {
    const int before = Top();
    Key(vcore::VK_NEXT);
    ++pages;
    ASSERT_GT(Top(), before);
    ASSERT_TRUE(Contiguous());
    ASSERT_LE(Rows().LastRow + 1, Rows().Capacity);
  }
  EXPECT_EQ(Top(), kSamples - Page());
  EXPECT_EQ(LastRow(), kSamples - 1);
  reads = Reads();
  Key(vcore::VK_NEXT);
  Key(vcore::VK_DOWN);
  EXPECT_EQ(Top(), kSamples - Page());
  EXPECT_EQ(Reads(), reads) << "no read past the last data";
}

TEST_F(ViewerTableBrowsing, StepsForwardReadHalfAPageAtTheLastRow) {
  Key(vcore::VK_HOME);
  // Down to the last full page of the rows read, then one row further.
  while (Rows().FirstVisible < Rows().LastRow - Page() + 1) Key(vcore::VK_DOWN);
  const int top = Top();
  const int last = LastRow();
  ASSERT_LT(last, kSamples - 1);
  Key(vcore::VK_DOWN);
  EXPECT_EQ(Top(), top + 1);
  EXPECT_EQ(LastRow(), last + Page() / 2);
  EXPECT_TRUE(Contiguous());
}

TEST_F(ViewerTableBrowsing, TheStripsButtonsSendTheSameMovesAndLeavingGreysThem) {
  vi_dlg::CTableButtonStrip& strip = *V().tablePane->Pane->Buttons;
  auto press = [&](DWORD command) {
    for (const vchart::TIconButton& b : strip.Buttons) {
      if (b.Command != command) continue;
      INT x = b.Rect.x + b.Rect.w / 2, y = b.Rect.y + b.Rect.h / 2;
      strip.ConvertToAbs(x, y);
      shown->top->ConvertToRel(x, y);
      vtest::Click(shown->top, x, y);
      ASSERT_TRUE(f->PumpIdle());
      return;
    }
    ADD_FAILURE() << "no button " << command;
  };
  press(vi_dlg::cmBrowseFirst);
  EXPECT_EQ(FirstRow(), 0);
  EXPECT_EQ(Top(), 0);
  press(vi_dlg::cmBrowseStepNext);
  EXPECT_EQ(Top(), 1);
  press(vi_dlg::cmBrowsePageNext);
  EXPECT_EQ(Top(), 1 + Page());
  press(vi_dlg::cmBrowseLast);
  EXPECT_EQ(LastRow(), kSamples - 1);
  EXPECT_EQ(Top(), kSamples - Page());
  EXPECT_TRUE(Contiguous());

  // Leaving browse mode: the snapshot unlocked, the rows emptied, the
  // buttons grey; the arrows then move nothing.
  Key('B', vcore::kcAlt);
  ASSERT_TRUE(f->PumpUntil([&] { return V().chart.BrowseMode == 0; }));
  EXPECT_EQ(f->merger->Unlocks, f->merger->Locks);
  for (const vchart::TIconButton& b : strip.Buttons) EXPECT_FALSE(b.Enabled) << b.Command;
}

}  // namespace
}  // namespace vi_deview_test
