// The tree viewer: elements appended, inserted, changed and deleted with
// the selection following, depth-first walking, opening and closing by
// mouse and keys with the commands to the receiver, the parameters, the
// element rectangles, and the picture of an open tree against its golden.
#include "control_fixtures.h"
#include "golden_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vtreeview.h"
#include "views/view.h"

using namespace qk::literals;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using vcont::CTreeViewer;
using vcont::CTreeViewerTreeElem;
using vcore::TRect;

namespace treeview_tests {

class TreeView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

std::vector<std::int32_t> Sides(const TRect& r) { return {r.x, r.y, r.w, r.h}; }

// root A (B (C), D), root E
struct Tree {
  CTreeViewer v;
  CTreeViewerTreeElem *a, *b, *c, *d, *e;
  explicit Tree(const TRect& rect = {10, 10, 200, 150}) {
    v.Init(rect);
    a = v.Append(nullptr, "A", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, true, false);
    b = v.Append(a, "B", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, false);
    c = v.Append(b, "C", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, false);
    d = v.Append(a, "D", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, false);
    e = v.Append(nullptr, "E", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, true);
    std::uint32_t id = 1;
    for (CTreeViewerTreeElem* x : {a, b, c, d, e}) x->Id = id++;
  }
  std::string Order() {
    std::string out;
    for (CTreeViewerTreeElem* x = v.GetFirst(); x != nullptr; x = v.GetNext(x)) out += x->Text;
    return out;
  }
  std::string Shown() {
    std::string out;
    for (std::int32_t r = 0; r < v.Pane->RowCount(); ++r) out += v.Pane->ElementAt(r)->Text;
    return out;
  }
};

TEST_F(TreeView, ElementsAreWalkedDepthFirstAndFoundByIdAtAnyDepth) {
  Tree t;
  EXPECT_EQ("ABCDE", t.Order());
  EXPECT_EQ("ABDE", t.Shown());  // B is closed
  EXPECT_EQ(t.c, t.v.GetElementOfId(3));
  EXPECT_EQ(nullptr, t.v.GetElementOfId(99));
  EXPECT_EQ(2, t.c->Level());
  // Insert before a child, before an element of another parent (the end),
  // and into an element of another viewer (refused).
  CTreeViewerTreeElem* x = t.v.Insert(t.a, t.d, "X", nullptr, nullptr, nullptr, 0, true);
  CTreeViewerTreeElem* y = t.v.Insert(t.a, t.e, "Y", nullptr, nullptr, nullptr, 0, true);
  ASSERT_NE(nullptr, x);
  ASSERT_NE(nullptr, y);
  EXPECT_EQ("ABCXDYE", t.Order());
  CTreeViewer other;
  other.Init({0, 0, 50, 50});
  EXPECT_EQ(nullptr, other.Append(t.a, "Z", nullptr, nullptr, nullptr, 0, false, false));
  other.Done();

  // Selecting a nested element opens its parents and brings it into view.
  t.v.SelectItem(t.c);
  EXPECT_TRUE(t.b->Expanded());
  EXPECT_EQ(t.c, t.v.GetSelectedItem());
  // Deleting a branch holding the selection: none, or the next sibling.
  t.v.Delete(t.b, false, true);
  EXPECT_EQ(nullptr, t.v.GetSelectedItem());
  EXPECT_EQ("AXDYE", t.Order());
  t.v.SelectItem(t.d);
  t.v.Delete(t.d, true, true);
  EXPECT_EQ(y, t.v.GetSelectedItem());
  t.v.Delete(y, true, true);  // the last child: its previous sibling
  EXPECT_EQ(x, t.v.GetSelectedItem());
  t.v.Delete(x, true, true);  // the only child: the parent
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  t.v.Delete(nullptr, true, true);
  t.v.DeleteTree(true);
  EXPECT_EQ(nullptr, t.v.GetFirst());
  EXPECT_EQ(nullptr, t.v.GetSelectedItem());
  EXPECT_EQ(0, t.v.Pane->RowCount());
  t.v.Done();
}

TEST_F(TreeView, AnElementMovesWithItsSubtree) {
  Tree t;
  // B (with C) into E, at the end; then to the top level before E.
  EXPECT_TRUE(t.v.Move(t.b, t.e, nullptr, true));
  EXPECT_EQ("ADEBC", t.Order());
  EXPECT_EQ(t.e, t.b->Parent());
  EXPECT_EQ(2, t.c->Level());
  EXPECT_TRUE(t.v.Move(t.b, nullptr, t.e, true));
  EXPECT_EQ("ADBCE", t.Order());
  EXPECT_EQ(0, t.b->Level());
  // Before a sibling of its own parent: first among A's children.
  EXPECT_TRUE(t.v.Move(t.b, t.a, t.d, true));
  EXPECT_EQ("ABCDE", t.Order());
  // Into its own subtree, or an element of another viewer: refused.
  EXPECT_FALSE(t.v.Move(t.b, t.c, nullptr, true));
  EXPECT_FALSE(t.v.Move(t.a, t.c, nullptr, true));
  CTreeViewer other;
  other.Init({0, 0, 50, 50});
  EXPECT_FALSE(other.Move(t.b, nullptr, nullptr, true));
  other.Done();
  EXPECT_EQ("ABCDE", t.Order());
  t.v.Done();
}

TEST_F(TreeView, ExpandAndCollapseOneBranchOrTheWholeTree) {
  Tree t;
  t.v.Collapse(t.a, false, true);
  EXPECT_EQ("AE", t.Shown());
  t.v.Expand(t.a, true, true);
  EXPECT_EQ("ABCDE", t.Shown());
  // Closing a branch moves a selection inside it to the branch.
  t.v.SelectItem(t.c);
  t.v.Collapse(t.a, true, true);
  EXPECT_FALSE(t.b->Expanded());
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  t.v.Done();
}

TEST_F(TreeView, MouseAndKeysSelectOpenAndReportToTheReceiver) {
  Host h(320, 240);
  Tree t({10, 10, 200, 150});
  NotifySink sink;
  t.v.Receiver = &sink;
  h.body.Register(&t.v);
  const std::int32_t ih = t.v.ItemHeight();
  vcont::TTreeParameters p;
  t.v.FillParameters(p);
  const std::int32_t text = 60;  // right of every box and icon of the first levels

  h.Click(*t.v.Pane, text, ih + ih / 2);  // B
  EXPECT_EQ(t.b, t.v.GetSelectedItem());
  // B's box (level 1) opens it without a command.
  h.Click(*t.v.Pane, 3 + std::int32_t(p.Words[vcont::tpIndent]) + 4, ih + ih / 2);
  EXPECT_EQ("ABCDE", t.Shown());
  h.Key(vcore::VK_DOWN);  // C
  h.Key(vcore::VK_LEFT);  // to its parent B
  h.Key(vcore::VK_LEFT);  // closes B
  EXPECT_EQ("ABDE", t.Shown());
  h.Key(vcore::VK_RIGHT);  // opens B again
  h.Key(vcore::VK_RIGHT);  // to C
  EXPECT_EQ(t.c, t.v.GetSelectedItem());
  h.Key(vcore::VK_RETURN, '\r');
  // A double click on E (a leaf) confirms it; a right press on A selects
  // and reports the context click.
  h.DoubleClick(*t.v.Pane, text, 4 * ih + ih / 2);
  EXPECT_EQ(t.e, t.v.GetSelectedItem());
  vtest::MousePress(&h.win, 0, 0, vcore::mbLeft);  // outside: nothing
  std::int32_t x = text, y = ih / 2;
  h.At(*t.v.Pane, x, y);
  vtest::Click(&h.win, x, y, vcore::mbRight);
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  // A double click on a branch closes it and confirms it.
  h.DoubleClick(*t.v.Pane, text, ih / 2);
  EXPECT_EQ("AE", t.Shown());
  const std::vector<std::uint32_t> want = {
      vcont::tcSelectionMoved,  // B
      vcont::tcSelectionMoved,  // C
      vcont::tcSelectionMoved,  // B
      vcont::tcSelectionMoved,  // C
      vcont::tcSelectionConfirmed,
      vcont::tcSelectionMoved,  // E
      vcont::tcSelectionConfirmed,
      vcont::tcSelectionMoved,  // A
      vcont::tcContextClick,
      vcont::tcSelectionConfirmed,
  };
  EXPECT_EQ(want, sink.Codes());
  for (const auto& [code, from] : sink.seen) EXPECT_EQ(&t.v, from);

  // Tab is not the tree's: it goes on to the owner unstopped.
  struct CTabOwner : view::CNodeView {
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind == vcore::evKeyDown) codes.push_back(e->Code);
      view::CNodeView::ReceiveEvent(e);
    }
    std::vector<std::uint32_t> codes;
  } owner;
  owner.Init(h.body.Rect);
  h.body.Forget(&t.v);
  h.body.Register(&owner);
  owner.Register(&t.v);
  t.v.Select();
  h.Key(vcore::VK_TAB, '\t');
  EXPECT_EQ(std::vector<std::uint32_t>{vcore::MakeKeyCode(vcore::VK_TAB, '\t')}, owner.codes);
  EXPECT_EQ(2313u, owner.codes.front());
  owner.Forget(&t.v);
  t.v.Done();
  owner.Done();
}

// A receiver whose leaves stand in for their parent (it selects the parent
// when told of a move): the focus stays on the element the user reached,
// the keys go on from it, and a double click or Enter confirms the element
// the user chose, not the selection.
TEST_F(TreeView, TheFocusStaysWithTheUserWhenTheReceiverMovesTheSelection) {
  Host h(320, 240);
  Tree t({10, 10, 200, 150});
  struct CToParent : view::CEventHandler {
    CTreeViewer* v = nullptr;
    std::vector<std::pair<std::uint32_t, std::string>> seen;  // 74: the confirmed element's text
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind != vcore::evCommand) return;
      CTreeViewerTreeElem* s = v->GetSelectedItem();
      if (e->Code == vcont::tcSelectionMoved && s != nullptr && s->Children().empty() && s->Parent() != nullptr)
        v->SelectItem(s->Parent());
      const CTreeViewerTreeElem* c = v->ConfirmedItem();
      seen.push_back({e->Code, e->Code == vcont::tcSelectionConfirmed && c != nullptr ? c->Text : ""});
    }
  } sink;
  sink.v = &t.v;
  t.v.Receiver = &sink;
  h.body.Register(&t.v);
  const std::int32_t ih = t.v.ItemHeight();
  const std::int32_t text = 60;

  h.Click(*t.v.Pane, text, 2 * ih + ih / 2);  // D (A open, B closed: A B D E)
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  EXPECT_EQ(t.d, t.v.GetFocusedItem());
  // Down goes on from D to E (from the selection it would come back to B).
  h.Key(vcore::VK_DOWN);
  EXPECT_EQ(t.e, t.v.GetSelectedItem());
  EXPECT_EQ(t.e, t.v.GetFocusedItem());
  h.Key(vcore::VK_UP);  // D again: A selected, D focused
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  h.Key(vcore::VK_RETURN, '\r');
  h.DoubleClick(*t.v.Pane, text, 2 * ih + ih / 2);
  EXPECT_EQ(t.a, t.v.GetSelectedItem());
  EXPECT_EQ(nullptr, t.v.ConfirmedItem());  // only while 74 is told
  // A program's own selection takes the focus along.
  t.v.SelectItem(t.e);
  EXPECT_EQ(t.e, t.v.GetFocusedItem());
  // Deleting the focused element gives the focus to the selection.
  h.Click(*t.v.Pane, text, 2 * ih + ih / 2);
  t.v.Delete(t.d, true, true);
  EXPECT_EQ(t.a, t.v.GetFocusedItem());
  const std::vector<std::pair<std::uint32_t, std::string>> want = {
      {vcont::tcSelectionMoved, ""},      // D, to A
      {vcont::tcSelectionMoved, ""},      // E
      {vcont::tcSelectionMoved, ""},      // D, to A
      {vcont::tcSelectionConfirmed, "D"},  // Enter
      {vcont::tcSelectionMoved, ""},      // the double click's first press
      {vcont::tcSelectionMoved, ""},      // its second
      {vcont::tcSelectionConfirmed, "D"},
      {vcont::tcSelectionMoved, ""},      // D, to A
  };
  EXPECT_EQ(want, sink.seen);
  h.body.Forget(&t.v);
  t.v.Done();
}

// A press on the text of the element that is already selected asks to
// edit it once the double-click delay has passed; a double click, a press
// on another element or beside the text asks nothing.
TEST_F(TreeView, APressOnTheCurrentElementsTextAsksToEditIt) {
  Host h(320, 240);
  Tree t({10, 10, 200, 150});
  struct CEdits : view::CEventHandler {
    CTreeViewer* v = nullptr;
    std::vector<std::string> asked;  // the texts of the elements asked for
    void ReceiveEvent(vcore::TEvent* e) override {
      if (e->Kind == vcore::evCommand && e->Code == vcont::tcEditRequest)
        asked.push_back(v->EditRequestedItem() != nullptr ? v->EditRequestedItem()->Text : "(none)");
    }
  } sink;
  sink.v = &t.v;
  t.v.Receiver = &sink;
  h.body.Register(&t.v);
  const std::int32_t ih = t.v.ItemHeight();
  vcont::TTreeParameters p;
  t.v.FillParameters(p);
  // D's text begins after its level's box and gap (D is at level 1, row 2).
  vcore::TRect label;
  ASSERT_TRUE(t.v.GetItemRect(t.d, vcont::CTreeViewerPane::erLabel, label));
  const std::int32_t onText = label.x - t.v.Pane->Rect.x + 2, y = 2 * ih + ih / 2;
  // Nothing may be asked: a bounded window of twice the request's delay,
  // by when a request armed by mistake would have been told.
  const auto settle = [] { vtest::PumpUntil([] { return false; }, int(2 * vcont::kEditRequestDelay)); };

  h.Click(*t.v.Pane, onText, y);  // selects D: nothing asked
  settle();
  EXPECT_TRUE(sink.asked.empty());
  h.DoubleClick(*t.v.Pane, onText, y);  // a double click on D: nothing asked
  settle();
  EXPECT_TRUE(sink.asked.empty());
  h.Click(*t.v.Pane, onText, y);  // D again, alone
  EXPECT_TRUE(sink.asked.empty());  // not before the delay
  ASSERT_TRUE(vtest::PumpUntil([&] { return !sink.asked.empty(); }, int(vcont::kEditRequestDelay) + 2000));
  EXPECT_EQ(std::vector<std::string>{"D"}, sink.asked);
  EXPECT_EQ(nullptr, t.v.EditRequestedItem());
  // A key before the delay gives the request up.
  h.Click(*t.v.Pane, onText, y);
  h.Key(vcore::VK_HOME);
  settle();
  EXPECT_EQ(std::vector<std::string>{"D"}, sink.asked);
  h.body.Forget(&t.v);
  t.v.Done();
}

TEST_F(TreeView, ParametersHeightsDimensionsAndRectangles) {
  Tree t({0, 0, 200, 60});
  vcont::TTreeParameters p;
  t.v.FillParameters(p);
  EXPECT_NE(0u, p.Words[vcont::tpOptions] & vcont::tpoButtons);
  p.Words[vcont::tpOptions] |= vcont::tpoOwnLineColours;
  p.Words[vcont::tpLineColour] = p.Words[vcont::tpButtonColour] = 0x0000FF;
  t.v.SetParameters(p);
  vcont::TTreeParameters back;
  t.v.FillParameters(back);
  EXPECT_EQ(0x0000FFu, back.Words[vcont::tpLineColour]);

  t.v.SetHeight(20);
  EXPECT_EQ(20, t.v.ItemHeight());
  EXPECT_EQ(20, t.c->Height);
  t.v.SetHeight(-1);  // the font's height again
  EXPECT_LT(0, t.v.ItemHeight());
  EXPECT_EQ(t.v.ItemHeight(), t.a->Height);

  // A longer text (and an icon) widens the element once it is measured.
  const std::int32_t narrow = t.d->Width;
  t.v.SetText(t.d, "DDDDDDDD");
  t.d->CountDimension();
  EXPECT_GT(t.d->Width, narrow);

  const std::int32_t ih = t.v.ItemHeight();
  vcore::TRect row, label;
  ASSERT_TRUE(t.v.Pane->GetElementRect(t.d, vcont::CTreeViewerPane::erRow, row));
  EXPECT_EQ((std::vector<std::int32_t>{CTreeViewer::kFrame, CTreeViewer::kFrame + 2 * ih, 196, ih}), Sides(row));
  ASSERT_TRUE(t.v.Pane->GetElementRect(t.d, vcont::CTreeViewerPane::erLabel, label));
  EXPECT_GT(label.x, row.x);
  EXPECT_EQ(t.d->Width, label.x - row.x + label.w);
  EXPECT_FALSE(t.v.Pane->GetElementRect(t.c, vcont::CTreeViewerPane::erRow, row));  // in a closed branch
  EXPECT_EQ((std::vector<std::int32_t>{0, 0, 0, 0}), Sides(row));

  // Selecting the last row of a pane too low for all rows scrolls it.
  t.v.SelectItem(t.e);
  EXPECT_GT(t.v.Pane->Top(), 0);
  ASSERT_TRUE(t.v.Pane->GetElementRect(t.e, vcont::CTreeViewerPane::erRow, row));
  EXPECT_LE(row.y + row.h, 60);
  t.v.Done();
}

TEST_F(TreeView, AnOpenTreeLooksAsItsGolden) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 220, 140}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  Tree t({0, 0, cw, ch});
  t.v.SetText(t.a, "Tabulky"_cz);
  t.v.SetText(t.b, "Uživatelé"_cz);
  t.v.SetTextColor(t.d, 0x0000C0);
  t.v.Expand(t.b, false, false);
  t.v.TreeUpdated();
  win.Register(&t.v);
  bg.Register(&win);
  t.v.SelectItem(t.c);
  ExpectGolden("treeview_open", vtest::WindowImage(&win), 48, 0.02);
  t.v.Done();
  win.Done();
}

// Records the drag hooks: (cursor copy?, x, y, drop?) and the own drag
// events it takes.
class CDragViewer : public CTreeViewer {
 public:
  struct Call {
    bool copy;
    std::int32_t x, y;
    bool drop;
    CTreeViewerTreeElem* dragged;
  };
  void SetDragMouseCursor(bool copy) override {
    cursors.push_back(copy);
    CTreeViewer::SetDragMouseCursor(copy);
  }
  void DistributeDragAndDrop(std::int32_t x, std::int32_t y, bool drop) override {
    calls.push_back({DragCopy(), x, y, drop, DraggedItem()});
    if (!drop) {
      // The subclass's own drag event comes back to ReactToDragAndDrop.
      vcore::TEvent ev;
      ev.Kind = vcore::evDragDrop;
      ev.Info = vcont::ddTreeItem;
      ev.Code = std::uint32_t(x);
      ev.Y = y;
      ReceiveEvent(&ev);
    }
  }
  bool ReactToDragAndDrop(vcore::TEvent* e) override {
    reacted.push_back(e->Y);
    return true;
  }
  std::vector<bool> cursors;
  std::vector<Call> calls;
  std::vector<std::int32_t> reacted;
};

TEST_F(TreeView, DraggableElementsCallTheDragHooksWithTheCtrlState) {
  Host h(320, 240);
  CDragViewer v;
  v.Init({10, 10, 200, 150});
  auto* a = v.Append(nullptr, "A", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, true, false);
  auto* b = v.Append(a, "B", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, false);
  auto* c = v.Append(a, "C", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false, true);
  b->Flags |= vcont::tfDraggable;
  h.body.Register(&v);
  const std::int32_t ih = v.ItemHeight();
  // Points of the pane in the window: B's row and C's row.
  std::int32_t bx = 60, by = ih + ih / 2, cx = 60, cy = 2 * ih + ih / 2;
  h.At(*v.Pane, bx, by);
  h.At(*v.Pane, cx, cy);
  // The element under a point of the viewer, and its rectangle.
  EXPECT_EQ(c, v.ElementAtPoint(60, CTreeViewer::kFrame + cy - by + ih));
  EXPECT_EQ(nullptr, v.ElementAtPoint(60, 149));
  TRect r;
  ASSERT_TRUE(v.GetItemRect(c, vcont::CTreeViewerPane::erRow, r));
  EXPECT_EQ(v.ElementAtPoint(r.x + 1, r.y + 1), c);

  // A press on an element that is not draggable drags nothing.
  vtest::MousePress(&h.win, cx, cy);
  vtest::MouseMove(&h.win, cx, cy + 3 * ih, vcore::mbLeft);
  vtest::MouseRelease(&h.win, cx, cy + 3 * ih);
  EXPECT_TRUE(v.calls.empty());
  // A move below the threshold starts no drag either.
  vtest::MousePress(&h.win, bx, by);
  vtest::MouseMove(&h.win, bx + vcont::kDragStart - 1, by, vcore::mbLeft);
  vtest::MouseRelease(&h.win, bx + vcont::kDragStart - 1, by);
  EXPECT_TRUE(v.calls.empty());

  // B dragged onto C: a move without Ctrl, one with it, the drop with it.
  vtest::MousePress(&h.win, bx, by);
  vtest::MouseMove(&h.win, bx, cy, vcore::mbLeft);
  vtest::MouseMove(&h.win, bx, cy, vcore::mbLeft, vcore::kcCtrl);
  EXPECT_EQ(std::uint32_t(vcont::kDragCopyCursor), vgr::GetStockMouse());
  vtest::MouseRelease(&h.win, bx, cy, vcore::mbLeft, vcore::kcCtrl);
  ASSERT_EQ(3u, v.calls.size());
  EXPECT_EQ(std::vector<bool>({false, true}), v.cursors);
  EXPECT_FALSE(v.calls[0].copy);
  EXPECT_TRUE(v.calls[1].copy);
  EXPECT_TRUE(v.calls[2].copy);
  EXPECT_EQ(std::vector<bool>({false, false, true}),
            std::vector<bool>({v.calls[0].drop, v.calls[1].drop, v.calls[2].drop}));
  for (const auto& call : v.calls) {
    EXPECT_EQ(b, call.dragged);
    EXPECT_EQ(c, v.ElementAtPoint(call.x, call.y));
  }
  EXPECT_EQ(2u, v.reacted.size());
  EXPECT_EQ(nullptr, v.DraggedItem());
  EXPECT_EQ(std::uint32_t(vgr::smArrow), vgr::GetStockMouse());
  v.Done();
}

// Paints a prefix in red before its text.
class CPrefixElem : public CTreeViewerTreeElem {
 public:
  void PaintContent(const vcont::TItemPaint& at) override {
    static const std::string prefix = "X ";
    const vcont::TTextPiece pieces[] = {{&prefix, nullptr}, {&Text, Font}};
    PaintTexts(at, pieces, 2);
  }
};
class CPrefixViewer : public CTreeViewer {
 public:
  std::unique_ptr<CTreeViewerTreeElem> NewElement() override { return std::make_unique<CPrefixElem>(); }
};

// The share of a row's pixels in a colour.
int CountColour(const QImage& img, const TRect& row, QRgb colour) {
  int n = 0;
  for (int y = row.y; y < row.y + row.h; ++y)
    for (int x = row.x; x < row.x + row.w; ++x) n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  return n;
}

TEST_F(TreeView, DisabledElementsArePaintedGreyAndContentCanBeReplaced) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(TRect{0, 0, 220, 100}, vwin::wsFrame, "");
  std::int32_t cw = 0, ch = 0;
  win.GetClientSize(cw, ch);
  CPrefixViewer v;
  v.Init({0, 0, cw, ch});
  auto* plain = v.Append(nullptr, "Plain", nullptr, nullptr, nullptr, CTreeViewerTreeElem::kDefaultTextColor, false,
                         false);
  auto* off = v.Append(nullptr, "Off", nullptr, nullptr, nullptr, 0x0000FF, false, true);
  off->Flags |= vcont::tfDisabled;
  win.Register(&v);
  bg.Register(&win);
  const QImage img = vtest::WindowImage(&win);
  TRect rp, ro;
  ASSERT_TRUE(v.GetItemRect(plain, vcont::CTreeViewerPane::erLabel, rp));
  ASSERT_TRUE(v.GetItemRect(off, vcont::CTreeViewerPane::erLabel, ro));
  std::int32_t wx = 0, wy = 0;
  v.ConvertToAbs(wx, wy);
  for (TRect* r : {&rp, &ro}) r->x += wx - win.Rect.x, r->y += wy - win.Rect.y;
  const vgr::TColor grey = vcore::WindowsColor[vcore::wcGrayText];
  const QRgb greyRgb = qRgb(grey & 0xFF, (grey >> 8) & 0xFF, (grey >> 16) & 0xFF);
  // The disabled element's text is grey, not its own red; the plain one
  // has no grey text.
  EXPECT_GT(CountColour(img, ro, greyRgb), 10);
  EXPECT_EQ(0, CountColour(img, ro, qRgb(255, 0, 0)));
  EXPECT_EQ(0, CountColour(img, rp, greyRgb));
  // The measured width covers the text only; the prefix painted before it
  // by the subclass takes more room than "Plain" alone.
  const vgr::HFONT font = vgr::DefaultFont();
  const std::int32_t plainW = vgr::GetTextW2(font, 5, "Plain");
  int lastInk = 0;
  for (int x = rp.x; x < rp.x + rp.w + 40 && x < img.width(); ++x)
    for (int y = rp.y; y < rp.y + rp.h; ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) == 0) lastInk = x;
  EXPECT_GT(lastInk - rp.x, plainW);
  v.Done();
  win.Done();
}

}  // namespace treeview_tests
