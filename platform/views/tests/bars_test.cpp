// Tool boxes, tabs, splitters, scroll bars and scrollers, and the bars a
// window lays along its edges: commands, states, layout and notifications.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vmenu.h"
#include "views/vscroll.h"
#include "views/vsplit.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vtest.h"

using namespace qk::literals;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using control_fixtures::ScriptFile;
using vcore::TRect;

namespace bars_tests {

// A selectable view that records the commands routed to it.
class Recorder : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evAnyCommand) seen.push_back({e->Kind, e->Code});
    view::CView::ReceiveEvent(e);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
};

class Bars : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// Radio buttons: a click checks one and unchecks the others of its box;
// their state goes in and out as a set of bits in the radios' order, and
// the other buttons of the box are not counted.
TEST_F(Bars, ToolRadiosCheckOneAtATimeAndGiveTheirStateAsABitSet) {
  Host h;
  vtool::CToolBox box;
  box.ButtonW = 30;
  box.ButtonH = 30;
  box.Init(TRect{0, 0, 300, 0});
  vtool::CToolRadio* r0 = box.AddRadio(nullptr, nullptr, 1210, "a");
  box.AddTool(nullptr, nullptr, 192, "b");
  vtool::CToolRadio* r1 = box.AddRadio(nullptr, nullptr, 1210, "c");
  vtool::CToolRadio* r2 = box.AddRadio(nullptr, nullptr, 1210, "d");
  h.body.Register(&box);
  Recorder rec;
  rec.Init(TRect{0, 100, 10, 10});
  h.body.Register(&rec);
  rec.Select();
  EXPECT_EQ(30, r0->Rect.w);
  EXPECT_EQ(30, r1->Rect.h);
  EXPECT_EQ(0u, box.GetData());
  h.Click(*r2, 5, 5);
  EXPECT_EQ(0b100u, box.GetData());
  h.Click(*r0, 5, 5);
  EXPECT_TRUE(r0->Checked());
  EXPECT_FALSE(r2->Checked());
  EXPECT_EQ(0b001u, box.GetData());
  h.Click(*r0, 5, 5);  // a checked radio stays checked
  EXPECT_EQ(0b001u, box.GetData());
  box.SetData(0b010);
  EXPECT_FALSE(r0->Checked());
  EXPECT_TRUE(r1->Checked());
  box.SetData(0);
  EXPECT_EQ(0u, box.GetData());
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {vcore::evCommand, 1210}, {vcore::evCommand, 1210}, {vcore::evCommand, 1210}};
  EXPECT_EQ(want, rec.seen);
}

TEST_F(Bars, ToolButtonsSendTheirCommandsIntoTheWindowUnlessDisabled) {
  Host h;
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 300, 0});
  box.AddTool(nullptr, nullptr, 192, "Nový"_cz);
  box.AddSpace();
  vtool::CToolCheckBox* check = box.AddCheck(nullptr, nullptr, 1005, "Vkládání"_cz, true);
  box.NewRow();
  vtool::CToolButton* save = box.AddTool(nullptr, nullptr, 195, "Uložit"_cz);
  h.body.Register(&box);
  Recorder rec;
  rec.Init(TRect{0, 100, 10, 10});
  h.body.Register(&rec);
  rec.Select();

  // Two rows: the box is as high as both.
  EXPECT_GT(save->Rect.y, check->Rect.y);
  EXPECT_EQ(save->Rect.y + save->Rect.h, box.Rect.h - 2);
  EXPECT_GT(check->Rect.x, vtool::CToolBox::kButtonW + 2);  // the space lies before it

  h.Click(*box.FindTool(192), 5, 5);
  h.Click(*check, 5, 5);
  EXPECT_FALSE(box.IsChecked(1005));
  box.Disable(195);
  EXPECT_FALSE(box.IsEnabled(195));
  h.Click(*save, 5, 5);
  box.Enable(195);
  box.Check(1005);
  EXPECT_TRUE(check->Checked());
  // A press that is released outside the button sends nothing.
  std::int32_t x = 5, y = 5, ox = 5, oy = 60;
  h.At(*save, x, y);
  h.At(*save, ox, oy);
  vtest::MousePress(&h.win, x, y);
  EXPECT_TRUE(save->IsPressed());
  vtest::MouseRelease(&h.win, ox, oy);
  EXPECT_FALSE(save->IsPressed());
  h.Click(*save, 5, 5);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {vcore::evCommand, 192}, {vcore::evCommand, 1005}, {vcore::evCommand, 195}};
  EXPECT_EQ(want, rec.seen);
  EXPECT_EQ("Uložit"_cz, save->HelpText());

  // A vertical box lays its items downwards, a new row as a new column.
  vtool::CToolBox side;
  side.Init(TRect{0, 0, 0, 200}, true);
  vtool::CToolButton* a = side.AddTool(nullptr, nullptr, 1, nullptr);
  vtool::CToolButton* b = side.AddTool(nullptr, nullptr, 2, nullptr);
  side.NewRow();
  vtool::CToolButton* c = side.AddTool(nullptr, nullptr, 3, nullptr);
  EXPECT_EQ(a->Rect.x, b->Rect.x);
  EXPECT_EQ(a->Rect.y + a->Rect.h, b->Rect.y);
  EXPECT_EQ(a->Rect.y, c->Rect.y);
  EXPECT_GT(c->Rect.x, a->Rect.x + a->Rect.w);
  EXPECT_EQ(c->Rect.x + c->Rect.w + 2, side.Rect.w);
}

// The pointer resting on a control shows the control's help text in a tip:
// a tool button's, and a label's and a count box's as well; a control
// without one, and a place where no control lies, show none.
TEST_F(Bars, ThePointerRestingOnAControlShowsItsHelpText) {
  Host h;
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 300, 0});
  vtool::CToolButton* save = box.AddTool(nullptr, nullptr, 195, "Uložit"_cz);
  vtool::CToolButton* bare = box.AddTool(nullptr, nullptr, 196, nullptr);
  h.body.Register(&box);
  vcont::CStaticText label, plain;
  label.Init(TRect{10, 60, 80, 16}, "x");
  label.SetHelpText("Souřadnice vrcholu"_cz);
  plain.Init(TRect{10, 120, 80, 16}, "y");
  h.body.Register(&label);
  h.body.Register(&plain);
  vcont::CIntegerCountBox count;
  count.Init(TRect{100, 58, 80, 20}, 5, -10, 10, 1);
  count.SetHelpText("Počet"_cz);
  h.body.Register(&count);
  const struct {
    view::CView* v;
    std::string tip;
  } cases[] = {
      {save, "Uložit"_cz}, {&label, "Souřadnice vrcholu"_cz}, {&count, "Počet"_cz}, {bare, ""}, {&plain, ""},
  };
  for (const auto& c : cases) {
    std::int32_t x = c.v->Rect.w / 2, y = c.v->Rect.h / 2;
    h.At(*c.v, x, y);
    EXPECT_EQ(c.tip, vtest::RestPointer(&h.win, x, y)) << c.tip;
  }
  std::int32_t x = 250, y = 150;
  h.At(h.body, x, y);
  EXPECT_EQ("", vtest::RestPointer(&h.win, x, y));
}

// A node view that records the commands that reach it.
class NodeRecorder : public view::CNodeView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evAnyCommand) seen.push_back(e->Code);
    view::CNodeView::ReceiveEvent(e);
  }
  std::vector<std::uint32_t> seen;
};

// A tool box inside a view of the window (a viewer's own tool bar) while
// another view has the focus: a click on its button brings the holding
// view into the focus chain, and the command reaches it; the other view
// sees none.
TEST_F(Bars, AToolBoxInsideAViewSendsItsCommandsToThatView) {
  Host h;
  NodeRecorder holder;
  holder.Init(TRect{0, 0, 300, 60});
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 300, 0});
  vtool::CToolButton* tool = box.AddTool(nullptr, nullptr, 1002, nullptr);
  holder.Register(&box);
  h.body.Register(&holder);
  Recorder other;
  other.Init(TRect{0, 100, 10, 10});
  h.body.Register(&other);
  other.Select();
  h.Click(*tool, 5, 5);
  EXPECT_EQ(std::vector<std::uint32_t>{1002}, holder.seen);
  EXPECT_TRUE(other.seen.empty());
  holder.Forget(&box);
  h.body.Forget(&holder);
  h.body.Forget(&other);
}

// A wrapping box puts a group that does not fit on the next row whole and
// breaks a group longer than a row where it must; the box grows by the
// rows and shrinks back when it is wide enough again. A box that does not
// wrap keeps one row.
TEST_F(Bars, AWrappingToolBoxContinuesAGroupThatDoesNotFitOnANewRow) {
  const std::int32_t w = vtool::CToolBox::kButtonW, h = vtool::CToolBox::kButtonH;
  for (const bool wrap : {false, true}) {
    SCOPED_TRACE(wrap ? "wrapping" : "one row");
    vtool::CToolBox box;
    box.WrapRows = wrap;
    box.Init(TRect{0, 0, 2 + 4 * w + 2, 0});
    std::vector<vtool::CToolButton*> b;
    for (int i = 0; i < 3; ++i) b.push_back(box.AddTool(nullptr, nullptr, 100 + i, ""));
    box.AddSpace();
    for (int i = 0; i < 3; ++i) b.push_back(box.AddTool(nullptr, nullptr, 200 + i, ""));
    box.NewRow();
    for (int i = 0; i < 5; ++i) b.push_back(box.AddTool(nullptr, nullptr, 300 + i, ""));
    if (!wrap) {
      EXPECT_EQ(2 + 3 * w + 8, b[3]->Rect.x);
      EXPECT_EQ(2, b[3]->Rect.y);
      EXPECT_EQ(2 + 4 * w, b[10]->Rect.x);
      EXPECT_EQ(2 + h + 2 + h + 2, box.Rect.h);
      continue;
    }
    EXPECT_EQ(2, b[3]->Rect.x);  // the second group, whole on row 2
    EXPECT_EQ(2 + h + 2, b[3]->Rect.y);
    EXPECT_EQ(2 + 2 * w, b[5]->Rect.x);
    EXPECT_EQ(2 + 3 * w, b[9]->Rect.x);  // four of the five fit on row 3
    EXPECT_EQ(2 + 2 * (h + 2), b[9]->Rect.y);
    EXPECT_EQ(2, b[10]->Rect.x);
    EXPECT_EQ(2 + 3 * (h + 2), b[10]->Rect.y);
    EXPECT_EQ(2 + 4 * (h + 2) - 2 + 2, box.Rect.h);
    // Wide enough: two rows again, as the breaks ask.
    box.NewRect(TRect{0, 0, 400, box.Rect.h});
    EXPECT_EQ(2 + 3 * w + 8, b[3]->Rect.x);
    EXPECT_EQ(2, b[3]->Rect.y);
    EXPECT_EQ(2 + h + 2 + h + 2, box.Rect.h);
  }
}

TEST_F(Bars, TabsShowTheSelectedPageAndReportTheUsersChoice) {
  Host h;
  vtab::CTab tabs;
  tabs.Init(TRect{5, 5, 300, 180}, vtab::tfTop | vtab::tfLeft);
  NotifySink sink;
  tabs.Receiver = &sink;
  h.body.Register(&tabs);
  view::CView pages[3];
  const char* titles[] = {"Časování", "Komunikace", "Elementy"};
  for (int i = 0; i < 3; ++i) {
    pages[i].Init(TRect{});
    tabs.AddTab(std::string(titles[i]).c_str(), nullptr, nullptr, &pages[i]);
  }
  EXPECT_EQ(0, tabs.GetSelected());
  EXPECT_TRUE(pages[0].IsVisible());
  EXPECT_FALSE(pages[1].IsVisible());
  // Pages fill the area under the tab row.
  const TRect page = tabs.PageRect();
  EXPECT_EQ(page.y, pages[2].Rect.y);
  EXPECT_EQ(tabs.TabHeight() + 2, page.y);
  EXPECT_EQ(page.w, pages[2].Rect.w);

  tabs.EnableTab(1, false);
  TRect t1 = tabs.TabRect(1), t2 = tabs.TabRect(2);
  h.Click(tabs, t1.x + 3, t1.y + 5);  // disabled: nothing
  EXPECT_EQ(0, tabs.GetSelected());
  h.Click(tabs, t2.x + 3, t2.y + 5);
  EXPECT_EQ(2, tabs.GetSelected());
  EXPECT_TRUE(pages[2].IsVisible());
  EXPECT_FALSE(pages[0].IsVisible());
  h.Key(vcore::VK_LEFT);  // passes the disabled tab by
  EXPECT_EQ(0, tabs.GetSelected());
  h.DoubleClick(tabs, t2.x + 3, t2.y + 5);
  const std::vector<std::uint32_t> want = {vcont::ncTabSelected, vcont::ncSelectionMoved, vcont::ncTabSelected,
                                           vcont::ncTabSelected, vcont::ncTabSelected,
                                           vcont::ncSelectionConfirmed};
  EXPECT_EQ(want, sink.Codes());
  for (const auto& [code, from] : sink.seen) EXPECT_EQ(&tabs, from);
  tabs.SelectTab(7);  // out of range: no change
  EXPECT_EQ(2, tabs.GetSelected());
}

TEST_F(Bars, ViewsThatEndBeforeTheirHoldersAreLeftAlone) {
  // Pages, split views, placed tool views and scrolled contents stay
  // their creators'; once one ends, its holder goes on without it.
  vtab::CTab tabs;
  tabs.Init(TRect{0, 0, 200, 100}, vtab::tfTop);
  auto* page = new view::CView;
  page->Init(TRect{});
  tabs.AddTab("a", nullptr, nullptr, page);
  tabs.AddTab("b", nullptr, nullptr);
  delete page;
  tabs.SelectTab(1);
  tabs.SelectTab(0);
  tabs.NewRect(TRect{0, 0, 300, 120});
  EXPECT_EQ(0, tabs.GetSelected());

  vsplit::CSplitterPane split;
  split.Init(TRect{0, 0, 200, 100}, vsplit::smStacked);
  auto* first = new view::CView;
  first->Init(TRect{});
  view::CView second;
  second.Init(TRect{});
  split.SetViews(first, &second);
  delete first;
  split.SetSplit(30);
  EXPECT_EQ(nullptr, split.First());
  EXPECT_EQ(34, second.Rect.y);

  vtool::CToolBox box;
  box.Init(TRect{0, 0, 200, 0});
  auto* placed = new vtool::CToolButton;
  placed->Init(TRect{0, 0, 40, 22}, nullptr, nullptr, 77, nullptr);
  box.AddView(placed, vtool::tvCenterY);
  EXPECT_EQ(placed, box.FindTool(77));
  delete placed;
  box.Disable(77);
  box.Layout();
  EXPECT_EQ(nullptr, box.FindTool(77));

  view::CScroller scroller;
  scroller.Init(TRect{0, 0, 100, 100}, 500, 500, 8, 8);
  auto* content = new view::CView;
  content->Init(TRect{});
  scroller.SetContent(content);
  delete content;
  scroller.ScrollTo(10, 10);
  EXPECT_EQ(nullptr, scroller.Content());
}

TEST_F(Bars, TabFlagsPlaceTheRowAndShareTheWidth) {
  struct Case {
    std::uint32_t flags;
    bool top;
  } cases[] = {{vtab::tfLeft, false}, {vtab::tfTop | vtab::tfLeft, true}, {vtab::tfFull, false},
               {vtab::tfRight | vtab::tfTop | vtab::tfNoEdge, true}, {vtab::tfCenter, false}};
  for (const Case& c : cases) {
    vtab::CTab tabs;
    tabs.Init(TRect{0, 0, 301, 100}, c.flags);
    tabs.AddTab("a", nullptr, nullptr);
    tabs.AddTab("bb", nullptr, nullptr);
    tabs.AddTab("ccc", nullptr, nullptr);
    const TRect first = tabs.TabRect(0), last = tabs.TabRect(2);
    EXPECT_EQ(c.top ? 0 : 100 - tabs.TabHeight(), first.y) << c.flags;
    EXPECT_EQ(c.top ? tabs.TabHeight() : 0, tabs.PageRect().y - 2) << c.flags;
    if (c.flags & vtab::tfFull) {
      EXPECT_EQ(0, first.x);
      EXPECT_EQ(301, last.x + last.w);
    } else if (c.flags & vtab::tfRight) {
      EXPECT_EQ(301, last.x + last.w);
    } else if (c.flags & vtab::tfCenter) {
      EXPECT_LE(std::abs(first.x - (301 - last.x - last.w)), 1);
    } else {
      EXPECT_EQ(0, first.x);
    }
  }
}

TEST_F(Bars, ASplitterDragsItsBarWithinLimitsAndKeepsItsRatio) {
  Host h(320, 240);
  vsplit::CSplitterPane split;
  split.Init(TRect{0, 0, 204, 100}, vsplit::smSideBySide);
  view::CView left, right;
  left.Init(TRect{});
  right.Init(TRect{});
  split.SetViews(&left, &right);
  h.body.Register(&split);
  EXPECT_EQ(100, split.GetSplit());  // half of 200 (the bar takes 4)
  EXPECT_EQ(100, left.Rect.w);
  EXPECT_EQ(104, right.Rect.x);
  std::int32_t x0 = 101, y0 = 50, x1 = 61, y1 = 50, x2 = -50, y2 = 50;
  h.At(split, x0, y0);
  h.At(split, x1, y1);
  h.At(split, x2, y2);
  vtest::MousePress(&h.win, x0, y0);
  vtest::MouseMove(&h.win, x1, y1, vcore::mbLeft);
  EXPECT_EQ(60, left.Rect.w);
  EXPECT_EQ(64, right.Rect.x);
  EXPECT_EQ(140, right.Rect.w);
  vtest::MouseMove(&h.win, x2, y2, vcore::mbLeft);  // beyond the pane: the first view keeps its minimum
  vtest::MouseRelease(&h.win, x2, y2);
  EXPECT_EQ(vsplit::CSplitterPane::kMinPane, left.Rect.w);
  split.SetSplit(100);
  split.NewRect(TRect{0, 0, 404, 100});  // the ratio holds
  EXPECT_EQ(200, left.Rect.w);
  split.KeepRatio = false;
  split.NewRect(TRect{0, 0, 304, 100});  // the first view keeps its size
  EXPECT_EQ(200, left.Rect.w);
  EXPECT_EQ(100, right.Rect.w);
}

TEST_F(Bars, AScrollBarStepsAndPagesWithinItsRangeAndScrollsItsScroller) {
  Host h(320, 240);
  view::CScroller scroller;
  scroller.Init(TRect{0, 0, 116, 116}, 400, 1000, 8, 10);
  view::CView content;
  content.Init(TRect{});
  scroller.SetContent(&content);
  h.body.Register(&scroller);
  view::CScrollBar& v = *scroller.VBar;
  EXPECT_EQ(100, v.Page());
  EXPECT_EQ(900, v.Last());

  h.Click(v, 8, 116 - 16 - 4);  // the lower arrow: one step
  EXPECT_EQ(10, v.Position());
  EXPECT_EQ(-10, content.Rect.y);
  h.Click(v, 8, 80);  // the track under the thumb: a page
  EXPECT_EQ(110, v.Position());
  EXPECT_EQ(-110, content.Rect.y);
  h.Click(v, 8, 3);  // the upper arrow
  EXPECT_EQ(100, v.Position());
  v.IncPosition(5000);
  EXPECT_EQ(900, v.Position());
  EXPECT_EQ(-900, content.Rect.y);
  v.DecPosition(5000);
  EXPECT_EQ(0, content.Rect.y);
  std::int32_t x = 50, y = 50;
  h.At(scroller, x, y);
  vtest::Wheel(&h.win, x, y, -120);  // a notch down: three steps
  EXPECT_EQ(30, v.Position());
  EXPECT_EQ(-30, content.Rect.y);
  scroller.HBar->IncPosition(24);
  EXPECT_EQ(-24, content.Rect.x);

  // A bar alone reports to its receiver with its position.
  view::CScrollBar bar;
  bar.Init(TRect{0, 200, 100, 16}, true);
  bar.SetParams(0, 0, 49, 10, 1);
  NotifySink sink;
  bar.SetReceiver(&sink);
  h.body.Register(&bar);
  h.Click(bar, 100 - 4, 8);
  h.Click(bar, 3, 8);
  h.Click(bar, 3, 8);  // already at the start: no report
  ASSERT_EQ(2u, sink.seen.size());
  EXPECT_EQ(view::ncScrolled, sink.seen[0].first);
  EXPECT_EQ(&bar, sink.seen[0].second);
  EXPECT_EQ(0, bar.Position());
}

TEST_F(Bars, AWindowLaysItsBarsAlongItsEdgesAndItsMenuBarSendsTheChosenCommand) {
  view::CBackground bg;
  auto* file = new view::CPopUpMenu;
  file->AddItem("Nový"_cz, "Ctrl+N", 0, nullptr, nullptr, 192);
  file->AddItem("Otevřít"_cz, "Ctrl+O", 0, nullptr, nullptr, 193);
  view::CMenuBar bar;
  bar.AddMenu("Soubor"_cz, 0, nullptr, nullptr, file);
  bar.AddItem("Konec", nullptr, 0, nullptr, nullptr, 500);
  vtool::CToolBox tools;
  tools.Init(TRect{});
  tools.AddTool(nullptr, nullptr, 193, "Otevřít"_cz);
  view::CView status;
  status.Init(TRect{0, 0, 0, 22});
  vwin::CWindow win;
  win.Init(TRect{0, 0, 300, 200}, vwin::wsTitle | vwin::wsFrame, "Okno", &bar, &tools, nullptr, &status);
  bg.Register(&win);
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  EXPECT_EQ(0, bar.Rect.y);
  EXPECT_EQ(cw, bar.Rect.w);
  EXPECT_EQ(view::CMenuBar::BarHeight(), bar.Rect.h);
  EXPECT_GE(bar.Rect.h, vcore::MenuBarHeight);  // a line, not the menus' 2-pixel frame
  EXPECT_EQ(bar.Rect.h, tools.Rect.y);
  EXPECT_EQ(cw, tools.Rect.w);
  EXPECT_EQ(ch - 22, status.Rect.y);
  EXPECT_EQ(view::gckStatus, status.GCKind);
  const TRect inside = win.InteriorRect();
  EXPECT_EQ(tools.Rect.y + tools.Rect.h, inside.y);
  EXPECT_EQ(status.Rect.y, inside.y + inside.h);
  win.NewRect(TRect{0, 0, 400, 260});  // the bars follow
  win.GetClientSize(cw, ch);
  EXPECT_EQ(ch - 22, status.Rect.y);
  EXPECT_EQ(cw, status.Rect.w);
  EXPECT_EQ(cw, bar.Rect.w);

  Recorder rec;
  rec.Init(inside);
  win.Register(&rec);
  rec.Select();
  ScriptFile script("193\ncancel\n");
  std::int32_t cx = 0, cy = 0;
  win.GetClientOffset(cx, cy);
  vtest::Click(&win, cx + 10, cy + 5);  // the "Soubor" title: its pop-up answers 193
  vtest::Click(&win, cx + 10, cy + 5);                         // cancelled: nothing
  std::int32_t konec = 0;
  while (konec < cw && bar.ItemAt(konec) != 1) ++konec;
  ASSERT_LT(konec, cw);
  vtest::Click(&win, cx + konec + 2, cy + 5);  // a plain item sends its own command
  vtest::Click(&win, cx + tools.FindTool(193)->Rect.x + 5, cy + tools.Rect.y + 5);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {
      {vcore::evCommand, 193}, {vcore::evCommand, 500}, {vcore::evCommand, 193}};
  EXPECT_EQ(want, rec.seen);
  win.Forget(&rec);
  win.Done();
}

// Sized far below its least size, a window with a menu bar keeps every
// title of the bar inside it and a strip of its interior, of the page where
// tabs take the interior; without a menu bar it keeps only its frame and
// title bar, however small that leaves its interior.
TEST_F(Bars, AWindowAtItsLeastSizeKeepsItsMenuBarsTitlesAndAStripOfItsPage) {
  constexpr std::int32_t kStrip = 24;
  for (const bool menu : {true, false}) {
    for (const bool tabbed : {false, true}) {
      SCOPED_TRACE(std::string(menu ? "menu bar" : "no menu bar") + (tabbed ? ", tabs" : ""));
      view::CBackground bg;
      view::CMenuBar bar;
      for (const char* title : {"Soubor"_cz, "Úpravy"_cz, "Hledat"_cz, "Uspořádání"_cz, "Aplikace"_cz, "Nástroje"_cz,
                                "Nápověda"_cz})
        bar.AddItem(title, nullptr, 0, nullptr, nullptr, 500);
      vwin::CWindow win;
      win.Init(TRect{0, 0, 600, 400}, vwin::wsTitle | vwin::wsFrame | vwin::wsSizeable, "Okno", menu ? &bar : nullptr);
      bg.Register(&win);
      vtab::CTab tabs;
      tabs.Init(win.InteriorRect(), vtab::tfLeft);
      tabs.AddTab("Text", nullptr, nullptr);
      tabs.AddTab("Data", nullptr, nullptr);
      if (tabbed) win.Register(&tabs);
      win.NewRect(TRect{0, 0, 10, 10});
      tabs.NewRect(win.InteriorRect());
      const std::int32_t page = tabbed ? tabs.PageRect().h : win.InteriorRect().h;
      if (menu) {
        // The last title ends inside the bar.
        std::int32_t lastTitleEnd = -1;
        for (std::int32_t x = 0; x < bar.Rect.w; ++x)
          if (bar.ItemAt(x) == 6) lastTitleEnd = x + 1;
        EXPECT_GT(lastTitleEnd, 0);
        EXPECT_LT(lastTitleEnd, bar.Rect.w);
        EXPECT_GE(page, kStrip);
      } else {
        EXPECT_LT(win.Rect.w, 200);
        EXPECT_LT(page, kStrip);
      }
      if (tabbed) win.Forget(&tabs);
      win.Done();
    }
  }
}

}  // namespace bars_tests
