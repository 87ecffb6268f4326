// The framework's sorter (a stable range sort by a subclass's comparison,
// the locale's text order), the tree viewer's sorted insert, and the icon
// palette: items filled through the callbacks, visibility, the flow of
// cells, selection, hovering, the context press, the drag of an item and
// its picture against its golden.
#include "control_fixtures.h"
#include "golden_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdlg_palette.h"
#include "views/vsort.h"
#include "views/vtreeview.h"
#include "views/view.h"

using namespace qk::literals;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using vcore::TRect;

namespace palette_tests {

class Palette : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// Entries are indexes into a table of texts.
class CTextSorter : public vsort::CSorter {
 public:
  explicit CTextSorter(std::vector<std::string> t) : texts(std::move(t)) {}
  int Compare(std::int32_t a, std::int32_t b) const override {
    return vsort::CompareTexts(texts[std::size_t(a)].c_str(), texts[std::size_t(b)].c_str(), 31);
  }
  std::vector<std::string> texts;
};

TEST_F(Palette, TheSorterOrdersARangeStablyInTheLocalesOrder) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"abc", "ABD", -1},          // case ignored
      {"Hrad", "chata", -1},       // "ch" after "h"
      {"čas"_cz, "dům"_cz, -1},    // "č" between "c" and "d"
      {"cena", "čas"_cz, -1},
      {"Meter", "meter", 0},
  };
  for (const Case& c : cases) {
    const int r = vsort::CompareTexts(c.a, c.b, 31);
    EXPECT_EQ(c.sign, (r > 0) - (r < 0)) << c.a << " / " << c.b;
  }
  // Texts are cut at high characters.
  EXPECT_EQ(0, vsort::CompareTexts("abcX", "abcY", 3));

  CTextSorter s({"zeta", "beta", "Alfa", "beta", "chata", "hrad"});
  // Position 0 stays where it is when the range starts at 1; the two
  // "beta" keep their order.
  std::vector<std::int32_t> e = {0, 1, 2, 3, 4, 5};
  s.Sort(e, 1, e.size() - 1);
  EXPECT_EQ((std::vector<std::int32_t>{0, 2, 1, 3, 5, 4}), e);
  // A range past the end is clipped; an empty array sorts nothing.
  std::vector<std::int32_t> all = {5, 4, 0};
  s.Sort(all, 0, 99);
  EXPECT_EQ((std::vector<std::int32_t>{5, 4, 0}), all);  // hrad, chata, zeta
  std::vector<std::int32_t> none;
  s.Sort(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(Palette, TheTreeViewerInsertsAmongSiblingsInTheOrderOfTheirTexts) {
  vcont::CTreeViewer v;
  v.Init({0, 0, 100, 100});
  auto* root = v.Append(nullptr, "root", nullptr, nullptr, nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor,
                        true, false);
  std::vector<vcont::CTreeViewerTreeElem*> made;
  for (const char* t : {"hrad", "Beta", "chata", "alfa", "beta"})
    made.push_back(v.InsertSorted(root, t, nullptr, nullptr, nullptr,
                                  vcont::CTreeViewerTreeElem::kDefaultTextColor, false));
  std::string order;
  for (const auto& c : root->Children()) order += c->Text + ",";
  EXPECT_EQ("alfa,Beta,beta,hrad,chata,", order);
  EXPECT_EQ(made[1], root->Children()[1].get());  // the first "Beta" stays first
  // At the top level too; an element of another viewer is no parent.
  v.InsertSorted(nullptr, "a", nullptr, nullptr, nullptr, vcont::CTreeViewerTreeElem::kDefaultTextColor, false);
  EXPECT_EQ("a", v.Roots().front()->Text);
  vcont::CTreeViewer other;
  other.Init({0, 0, 10, 10});
  EXPECT_EQ(nullptr, other.InsertSorted(root, "x", nullptr, nullptr, nullptr,
                                        vcont::CTreeViewerTreeElem::kDefaultTextColor, false));
  other.Done();
  v.Done();
}

// A palette of named items; those whose names start with "-" are hidden,
// "!" ones cannot be dragged. Records the drag steps.
class CNamePalette : public vdlg::CPalette {
 public:
  std::int32_t GetItemCount() override { return std::int32_t(names.size()); }
  bool GetItem(std::int32_t position, vdlg::TPaletteItem& item) override {
    if (names[std::size_t(position)].empty()) return false;
    item.Id = position;
    item.Icon = icon;
    item.Text = names[std::size_t(position)];
    if (item.Text[0] == '!') item.Flags &= ~vdlg::pfDraggable;
    return true;
  }
  bool IsItemVisible(const vdlg::TPaletteItem& item) override { return item.Text[0] != '-' || showAll; }
  void DragItem(std::int32_t position, std::int32_t x, std::int32_t y, bool drop) override {
    drags.push_back({position, x, y, drop});
  }
  struct Drag {
    std::int32_t position, x, y;
    bool drop;
  };
  std::vector<std::string> names;
  std::vector<Drag> drags;
  vgr::TIcon icon = nullptr;
  bool showAll = false;
};

TEST_F(Palette, ItemsComeFromTheCallbacksAndFlowInCellsOfTheWidestIcon) {
  CNamePalette p;
  p.icon = vgr::ResIconNum(nullptr, 1001);  // 16 x 16
  ASSERT_NE(nullptr, p.icon);
  p.names = {"meter", "-hidden", "", "label", "!fixed"};
  p.Init({0, 0, 84, 200});
  p.SetSpares(24, 4);
  p.SetShowText(false);
  p.InitializeUsingCallBack();
  // The empty name gave no item; the hidden one is an item but no cell.
  ASSERT_EQ(4u, p.Items.size());
  EXPECT_EQ(3, p.Items[2].Id);
  EXPECT_FALSE(p.Items[1].Visible);
  EXPECT_EQ(16, p.Pane->MaxIconWidth);
  // Cells of 16 + 24 by 16 + 4; the pane is 80 wide: two a row.
  TRect r;
  ASSERT_TRUE(p.GetItemRect(0, r));
  EXPECT_EQ((std::vector<std::int32_t>{2, 2, 40, 20}), (std::vector<std::int32_t>{r.x, r.y, r.w, r.h}));
  EXPECT_FALSE(p.GetItemRect(1, r));
  ASSERT_TRUE(p.GetItemRect(2, r));
  EXPECT_EQ(42, r.x);
  ASSERT_TRUE(p.GetItemRect(3, r));
  EXPECT_EQ((std::vector<std::int32_t>{2, 22}), (std::vector<std::int32_t>{r.x, r.y}));
  EXPECT_EQ(3, p.ItemAtPoint(10, 30));
  EXPECT_EQ(-1, p.ItemAtPoint(60, 30));
  // Labels add a line to the cell; the spares are kept.
  p.SetShowText(true);
  EXPECT_GT(p.Pane->CellDepth(), 20);
  std::int32_t sw = 0, sd = 0;
  p.GetSpares(sw, sd);
  EXPECT_EQ(24, sw);
  EXPECT_EQ(4, sd);
  // A selected item that the filter hides again is deselected.
  p.showAll = true;
  p.SetVisibility(false);
  p.SetSelected(1, false);
  EXPECT_EQ(1, p.GetSelected());
  p.showAll = false;
  p.SetVisibility(false);
  EXPECT_EQ(-1, p.GetSelected());
  // Refilling asks the callbacks again.
  p.names.push_back("new");
  p.SetVisibility(true);
  EXPECT_EQ(5u, p.Items.size());
  p.Done();
}

// More rows than the pane shows: a bar beside the items scrolls them, by
// the wheel over the items too, so that the last item can be reached; a
// palette whose items fit shows none.
TEST_F(Palette, ItemsBeyondThePaneScrollIntoItByTheBarAndTheWheel) {
  Host h(320, 240);
  CNamePalette p;
  p.icon = vgr::ResIconNum(nullptr, 1001);  // 16 x 16
  for (int i = 0; i < 41; ++i) p.names.push_back("class" + std::to_string(i));
  p.Init({0, 0, 100, 100});
  p.SetSpares(24, 4);
  p.SetShowText(false);
  h.body.Register(&p);
  p.InitializeUsingCallBack();
  // Cells of 40 by 20: two a row beside the bar, 21 rows.
  ASSERT_TRUE(p.Bar->IsVisible());
  EXPECT_EQ(96 - vcore::ScrollBarSize, p.Pane->Rect.w);
  EXPECT_EQ(2, p.Pane->Columns());
  TRect last;
  ASSERT_TRUE(p.GetItemRect(40, last));
  EXPECT_GE(last.y, p.Pane->Rect.y + p.Pane->Rect.h);
  // The wheel over the items, a notch a row, down to the end.
  for (int notch = 0; notch < 30; ++notch) {
    std::int32_t x = 10, y = 10;
    h.At(*p.Pane, x, y);
    vtest::Wheel(&h.win, x, y, -120);
  }
  EXPECT_EQ(21 * 20 - 96, p.ScrolledBy());
  ASSERT_TRUE(p.GetItemRect(40, last));
  EXPECT_GE(last.y, p.Pane->Rect.y);
  EXPECT_LE(last.y + last.h, p.Pane->Rect.y + p.Pane->Rect.h);
  EXPECT_EQ(40, p.ItemAtPoint(last.x + 5, last.y + 5));
  // The first row went out above: no point of the pane reaches it.
  TRect first;
  ASSERT_TRUE(p.GetItemRect(0, first));
  EXPECT_LT(first.y + first.h, p.Pane->Rect.y);
  // The bar's arrows and track take it back to the top.
  p.Bar->DecPosition(p.Bar->Last());
  EXPECT_EQ(0, p.ScrolledBy());
  // A palette tall enough for every row hides the bar and uses the width.
  p.NewRect({0, 0, 100, 500});
  EXPECT_FALSE(p.Bar->IsVisible());
  EXPECT_EQ(0, p.ScrolledBy());
  EXPECT_EQ(96, p.Pane->Rect.w);
  h.body.Forget(&p);
  p.Done();
}

TEST_F(Palette, PressesHoversAndDragsAreReported) {
  Host h(320, 240);
  NotifySink sink;
  CNamePalette p;
  p.icon = vgr::ResIconNum(nullptr, 1001);
  p.names = {"meter", "!fixed", "label"};
  p.Init({0, 0, 200, 120});
  p.Receiver = &sink;
  p.SetShowText(false);
  h.body.Register(&p);
  p.InitializeUsingCallBack();
  TRect meter, fixed;
  ASSERT_TRUE(p.GetItemRect(0, meter));
  ASSERT_TRUE(p.GetItemRect(1, fixed));
  const auto at = [&](const TRect& r, std::int32_t dx, std::int32_t& x, std::int32_t& y) {
    x = r.x - p.Pane->Rect.x + r.w / 2 + dx;
    y = r.y - p.Pane->Rect.y + r.h / 2;
    h.At(*p.Pane, x, y);
  };
  std::int32_t x = 0, y = 0;
  // A hover on an item tells 320 once, naming the item.
  std::vector<std::int32_t> hovered;
  struct CHoverSink : view::CEventHandler {
    CNamePalette* p;
    std::vector<std::int32_t>* out;
    NotifySink* next;
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind == vcore::evCommand && e->Code == vdlg::pnMouseRest) out->push_back(p->HoverItem());
      next->ReceiveEvent(e);
    }
  } hover;
  hover.p = &p;
  hover.out = &hovered;
  hover.next = &sink;
  p.Receiver = &hover;
  at(meter, 0, x, y);
  vtest::MouseMove(&h.win, x, y);
  vtest::MouseMove(&h.win, x + 1, y);
  EXPECT_EQ((std::vector<std::int32_t>{0}), hovered);
  EXPECT_EQ(-1, p.HoverItem());
  // A press selects (321); a right press on another item selects it and
  // asks for its context menu (323).
  vtest::Click(&h.win, x, y);
  EXPECT_EQ(0, p.GetSelected());
  std::int32_t fx = 0, fy = 0;
  at(fixed, 0, fx, fy);
  vtest::Click(&h.win, fx, fy, vcore::mbRight);
  EXPECT_EQ(1, p.GetSelected());
  // A drag of a draggable item: nothing before kPaletteDragStart pixels,
  // then a step a move and the drop at the release.
  vtest::MousePress(&h.win, x, y);
  vtest::MouseMove(&h.win, x + 2, y, vcore::mbLeft);
  EXPECT_TRUE(p.drags.empty());
  vtest::MouseMove(&h.win, x + 30, y + 5, vcore::mbLeft);
  vtest::MouseMove(&h.win, x + 40, y + 50, vcore::mbLeft);
  vtest::MouseRelease(&h.win, x + 40, y + 50);
  ASSERT_EQ(3u, p.drags.size());
  EXPECT_FALSE(p.drags[0].drop);
  EXPECT_TRUE(p.drags[2].drop);
  EXPECT_EQ(0, p.drags[2].position);
  EXPECT_EQ(meter.x + meter.w / 2 + 40, p.drags[2].x);
  EXPECT_EQ(meter.y + meter.h / 2 + 50, p.drags[2].y);
  // An item without pfDraggable is never dragged.
  p.drags.clear();
  vtest::MousePress(&h.win, fx, fy);
  vtest::MouseMove(&h.win, fx + 30, fy + 30, vcore::mbLeft);
  vtest::MouseRelease(&h.win, fx + 30, fy + 30);
  EXPECT_TRUE(p.drags.empty());
  const std::vector<std::uint32_t> want = {vdlg::pnMouseRest, vdlg::pnSelectionChanged, vdlg::pnSelectionChanged,
                                           vdlg::pnContextMenu, vdlg::pnSelectionChanged, vdlg::pnSelectionChanged};
  std::vector<std::uint32_t> got;
  for (std::uint32_t c : sink.Codes())
    if (c >= vdlg::pnMouseRest && c <= vdlg::pnContextMenu) got.push_back(c);
  EXPECT_EQ(want, got);
  h.body.Forget(&p);
  p.Done();
}

TEST_F(Palette, APaletteWithLabelsLooksAsItsGolden) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 200, 120}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  CNamePalette p;
  p.icon = vgr::ResIconNum(nullptr, 1001);
  p.names = {"meter", "Přepínač"_cz, "a very long label", "label"};
  p.Init({0, 0, cw, ch});
  p.SetSpares(30, 6);
  win.Register(&p);
  bg.Register(&win);
  p.InitializeUsingCallBack();
  p.SetSelected(1, false);
  ExpectGolden("palette_labels", vtest::WindowImage(&win), 48, 0.02);
  win.Forget(&p);
  p.Done();
  win.Done();
}

}  // namespace palette_tests
