// The chart title view: its pictures framed and transparent, where its
// lines start by the position, its automatic size, the group line and
// mouse events stopped at it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "chart_views.h"
#include "vchart/chart.h"
#include "vchart/title.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

using namespace vchart;


// Builds a chart title in memory, shows it in a small window and checks the result by golden
// picture, by searching the rendered pixels for a colour, or by the view's size. SetUp gives each
// of the three texts its own colour, so a pixel's colour tells which line drew it. A test changes
// chart.Title, calls Show, and after later changes calls InvalidateView or NewRect so that the
// view takes them up. Show has to come before any use of win or view, which are null until then.
class Title : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    // The flag is or-ed in to keep the other content bits. Without it the view counts as hidden
    // and its extent is zero.
    chart.Content |= kContentTitle;
    TChartTitle& t = chart.Title;
    vchtool::SetText(t.Text, "Teplota kotle"_cz);
    vchtool::SetText(t.Text2, "Výstup 2"_cz);
    vchtool::SetText(t.GroupText, "Skupina A"_cz);
    t.TextColor = 0x000080;
    t.TextColor2 = 0x008000;
    t.GroupTextColor = 0x800000;
    t.PaperColor = 0xE0FFFF;
    t.FrameColor = 0x404040;
  }
  // The window is shut down while its view still exists, then the view goes before the window. The
  // chart comes last because the view was given its address.
  void TearDown() override {
    if (win) win->Done();
    delete view;
    delete win;
    chart.Done();
  }
  // A window of a fixed paper colour holding the title at (10, 10).
  void Show(INT w, INT h) {
    // Call this once per test: both pointers are overwritten, and TearDown deletes only what they
    // hold then.
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, 240, 110}, 0, "");
    // The grey differs from the title's own paper colour, so a picture shows whether the title
    // painted its background or let the window through.
    win->MakeOwnContext(view::gckDefault)->PaperColor = 0xC0C0C0;
    view = new CChartTitleView;
    view->Init(view::TRect{10, 10, w, h}, &chart);
    win->Register(view);
    bg.Register(win);
  }
  // The first column from the left of the view's row band y0..y1 holding
  // the colour.
  INT FirstColumn(const QImage& img, INT y0, INT y1, vgr::TColor colour) {
    // The picture includes the window's frame, so a view pixel lies at the client offset plus the
    // view's position plus its own x and y.
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    // TColor keeps red in its low byte, unlike QRgb, so the channels are taken out one by one:
    // 0x000080 becomes qRgb(128, 0, 0).
    const QRgb want = qRgb(vgr::GetRed(colour), vgr::GetGreen(colour), vgr::GetBlue(colour));
    // Columns form the outer loop, so the first hit is the leftmost one in the whole band, y1
    // included. The or sets full alpha, as qRgb does, so that only the colour is compared.
    for (INT x = 0; x < view->Rect.w; ++x)
      for (INT y = y0; y <= y1; ++y)
        if ((img.pixel(cx + view->Rect.x + x, cy + view->Rect.y + y) | 0xFF000000) == want) return x;
    return -1;
  }
  view::CBackground bg;
  CChart chart;
  vwin::CWindow* win = nullptr;
  CChartTitleView* view = nullptr;
};

TEST_F(Title, FramedAndTransparent) {
  chart.Title.Frame = 1;
  chart.Title.Transparent = 0;
  Show(0, 0);
  ExpectGolden("title_framed", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
  chart.Title.Frame = 0;
  chart.Title.Transparent = 1;
  chart.Title.Position = 0;
  view->InvalidateView();
  ExpectGolden("title_transparent_left", vtest::WindowImage(win), chart_test::kTextTolerance, chart_test::kTextShare);
}

TEST_F(Title, LinesStartByThePosition) {
  chart.Title.Text2[0] = 0;
  chart.Title.GroupText[0] = 0;
  chart.Title.Transparent = 0;
  const INT w = vgr::GetTextW(nullptr, 127, chart.Title.Text);
  const INT h = vgr::GetTextD(nullptr);
  Show(200, 40);
  // Position 2 centres the line, 0 puts it left and 1 right, with a margin of 5, or 7 with a
  // frame. For a text 80 wide in the 200 wide view, the five cases want x 60, 5, 7, 115 and 113.
  struct {
    DWORD position;
    std::uint8_t frame;
    INT want;
  } cases[] = {{2, 0, 100 - w / 2}, {0, 0, 5}, {0, 1, 7}, {1, 0, 200 - w - 5}, {1, 1, 200 - w - 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "position " << c.position << " frame " << int(c.frame));
    chart.Title.Position = c.position;
    chart.Title.Frame = c.frame;
    view->InvalidateView();
    const QImage img = vtest::WindowImage(win);
    // The first ink of the text lies within its first character's cell.
    const INT x = FirstColumn(img, 5, 5 + h, chart.Title.TextColor);
    // A picture without the text gives -1 and fails this bound.
    EXPECT_GE(x, c.want);
    EXPECT_LE(x, c.want + vgr::GetCharW(nullptr, std::uint8_t(chart.Title.Text[0])));
  }
}

TEST_F(Title, GroupLineFollowsTheFirstWithoutASecond) {
  chart.Title.Text2[0] = 0;
  chart.Title.Transparent = 0;
  Show(200, 60);
  const QImage img = vtest::WindowImage(win);
  // With a line height of 16 the group's ink is looked for in rows 26 to 42, and rows 0 to 25 must
  // hold none of it.
  const INT h = vgr::GetTextD(nullptr);
  // The group line's ink lies in the band right under the first line.
  EXPECT_GE(FirstColumn(img, h + 10, 2 * h + 10, chart.Title.GroupTextColor), 0);
  EXPECT_LT(FirstColumn(img, 0, h + 9, chart.Title.GroupTextColor), 0);
}

TEST_F(Title, AutomaticSizeAndExtent) {
  Show(0, 0);
  const INT w1 = vgr::GetTextW(nullptr, 127, chart.Title.Text);
  const INT w2 = vgr::GetTextW(nullptr, 127, chart.Title.Text2);
  const INT h = vgr::GetTextD(nullptr);
  // The wider of the two title lines plus 5 on each side; a frame raises that to 7, hence the 14
  // below. With h = 16 the height is 47, or 51 framed. The group text set by SetUp enters neither
  // figure.
  EXPECT_EQ(std::max(w1, w2) + 10, view->Rect.w);
  EXPECT_EQ(h + 10 + h + 5, view->Rect.h);
  chart.Title.Frame = 1;
  view->NewRect(view::TRect{10, 10, 0, 0});
  EXPECT_EQ(std::max(w1, w2) + 14, view->Rect.w);
  EXPECT_EQ(2 * h + 19, view->Rect.h);
  // One character a line.
  chart.Title.Frame = 0;
  vchtool::SetText(chart.Title.Text, "WiW");
  view->VerticalWriting = 1;
  view->NewRect(view::TRect{10, 10, 0, 0});
  // Written vertically, the widest character gives the width and each character takes h - 1 rows:
  // three characters at h = 16 make 3 * 15 + 10 = 55.
  EXPECT_EQ(vgr::GetCharW(nullptr, 'W') + 10, view->Rect.w);
  EXPECT_EQ((h - 1) * 3 + 10, view->Rect.h);
  // The extent is the title's while shown, nothing once the content hides it.
  INT ew = 0, eh = 0, tw = 0, th = 0;
  view->GetExtent(ew, eh);
  chart.Title.GetExtent(tw, th);
  EXPECT_EQ(tw, ew);
  EXPECT_EQ(th, eh);
  EXPECT_GT(ew, 0);
  chart.Content &= ~kContentTitle;
  EXPECT_FALSE(view->IsShown());
  view->GetExtent(ew, eh);
  EXPECT_EQ(0, ew);
  EXPECT_EQ(0, eh);
}

TEST_F(Title, GroupTitleOfTheActiveGroup) {
  Show(200, 60);
  for (const char* name : {"g1", "g2"}) {
    auto* g = new CDataGroup;
    vchtool::SetText(g->Name, name);
    vchtool::SetText(g->Title, name[1] == '2' ? "Druhá"_cz : "První"_cz);
    chart.Groups->Append(g);
  }
  // Groups count from 1, so 2 picks the second one appended. The refresh replaces the group text
  // that SetUp stored.
  chart.ActiveGroup = 2;
  view->RefreshGroupTitle();
  EXPECT_STREQ("Druhá"_cz, chart.Title.GroupText);
}

TEST_F(Title, MouseEventsStopWhenTheMouseIsOff) {
  Show(200, 60);
  for (std::uint8_t enabled : {0, 1}) {
    view->MouseEnabled = enabled;
    vcore::TEvent e;
    e.Kind = vcore::evMouseDown;
    e.Code = 5;
    e.Y = 5;
    e.Info = vcore::mbLeft;
    view->ReceiveEvent(&e);
    // With the mouse off the view clears the event's kind to 0, so nothing after it acts on the
    // event. The call changes the event, which is why each pass builds a new one.
    EXPECT_EQ(enabled ? vcore::evMouseDown : 0u, e.Kind);
  }
}

}  // namespace
