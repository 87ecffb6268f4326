// The parameter window's object tree and preview, headless: items top-most
// first with groups' members below them, the unnamed caption, the four
// stacking order commands on the tree and in the object lists (and the
// order-changed event as it is raised), Ctrl+Up against plain Up, the
// selection event, and the preview's scale, placement and picture.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "draw_host_fixture.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "vi_cnvsi/object_tree.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/box.h"
#include "vi_cnvso/drawing_view.h"
#include "vi_cnvso/group.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vi_cnvs_test {
// Builds a list of draw objects, shows it as outline items in a real pane inside a window, sends
// that tree commands and keys, and compares both orders afterwards. The list objects runs from the
// bottom of the stack to the top and the tree from top to bottom, so expected pairs of lists
// mirror each other. Add fills the list and Show makes the tree from it, so Show must come after
// the objects are added and before Item or Command. The pane records the commands the tests look
// for. The preview test builds its own window and object.
inline std::string RectOf(const view::TRect& r) {
  return "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) + "," + std::to_string(r.h) + ")";
}
}  // namespace vi_cnvs_test

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvso::CDrawObject;

// The pane that keeps the commands its tree raises.
class CRecordingTreePane : public vi_cnvsi::CObjectTreePane {
 public:
  // Raised and Data grow together, but the tests clear Raised alone, so after that their indexes
  // no longer match and Data.back() is the entry to compare.
  std::vector<DWORD> Raised;
  std::vector<void*> Data;
  // The two recorded commands end here and never reach the base pane; other events go on to it, so
  // the pane otherwise behaves as usual.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == vcore::evCommand &&
        (event->Code == vi_cnvsi::kCmdOrderChanged || event->Code == vi_cnvsi::kCmdObjectSelected)) {
      Raised.push_back(event->Code);
      Data.push_back(event->Data);
      return;
    }
    vi_cnvsi::CObjectTreePane::ReceiveEvent(event);
  }
};

class ObjectTree : public vi_cnvs_test::DrawFixture {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    // The base comes first: draw, which Add hands to each new object, belongs to it.
    DrawFixture::SetUp();
    vi_cnvso::ResetModuleGC();
    win.Init(view::TRect{0, 0, 260, 240}, vwin::wsTitle | vwin::wsFrame, "Parametry");
    std::int32_t w = 0, h = 0;
    // Title and frame take their share of the 260 x 240, so the pane gets the size of the client
    // area, known once the window is initialised.
    win.GetClientSize(w, h);
    pane.Init(view::TRect{0, 0, w, h});
    win.Register(&pane);
    bg.Register(&win);
  }
  void TearDown() override {
    // The view lets go of the tree before its items are cleared, and the items go before the
    // objects they stand for.
    pane.View->SetRoot(nullptr);
    root.Clear();
    pane.Done();
    win.Done();
    for (vlist::CBListElem* e = objects.first; e;) {
      // The next link is read before the object is disposed, as its memory cannot be used
      // afterwards.
      vlist::CBListElem* next = e->next;
      auto* o = static_cast<CDrawObject*>(e);
      o->prev = o->next = nullptr;
      vi_cnvso::DisposeDrawObject(o);
      e = next;
    }
    DrawFixture::TearDown();
  }
  // A null name leaves the object unnamed. With a group the object goes into the group's own list
  // and not into objects; either way a later object lies above the earlier ones.
  CDrawObject* Add(INT kind, const char* name, vi_cnvso::CDrawGroup* group = nullptr) {
    CDrawObject* o = vi_cnvso::CreateDrawObject(kind, &draw);
    if (name) o->SetName(79, name);
    if (group)
      group->AddMember(o);
    else
      objects.Append(o);
    return o;
  }
  // Makes the tree anew from the current list. Objects added afterwards do not appear in it until
  // the next call.
  void Show() {
    root.Clear();
    root.Fill(&objects);
    pane.View->SetRoot(&root);
  }
  // Reads one level, top-most first, without descending into children; a null list gives an empty
  // result.
  static std::vector<std::string> Texts(COutlineItemList* list) {
    std::vector<std::string> t;
    for (vlist::CListElem* e = list ? list->first : nullptr; e; e = e->next) t.push_back(OutlineItemOf(e)->Text);
    return t;
  }
  // Reads the stored order, bottom-most first, the reverse of what Texts gives for the same
  // objects.
  static std::vector<std::string> Names(vlist::CBList& list) {
    std::vector<std::string> t;
    for (vlist::CBListElem* e = list.first; e; e = e->next) t.push_back(static_cast<CDrawObject*>(e)->GetName());
    return t;
  }
  // Finds items inside groups too. A missing object records a failure but the test runs on, with
  // null returned.
  vi_cnvsi::CObjectTreeItem* Item(const CDrawObject* o) {
    vi_cnvsi::CObjectTreeItem* item = nullptr;
    EXPECT_TRUE(vi_cnvsi::FindObjectItem(&root, o, item));
    return item;
  }
  // Goes straight to the view, so no focus is needed. The view must clear the event's Kind even
  // when the command moves nothing; a command it does not handle therefore has to be sent without
  // this helper.
  void Command(DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evCommand;
    e.Code = code;
    pane.View->ReceiveEvent(&e);
    EXPECT_EQ(e.Kind, 0u) << "stopped: " << code;
  }

  view::CBackground bg;
  vwin::CWindow win;
  CRecordingTreePane pane;
  vi_cnvsi::CObjectTreeItemList root;
  vlist::CBList objects;
};

TEST_F(ObjectTree, TopMostFirstWithGroupMembersAndNoSelectionSet) {
  Add(vi_cnvso::kObjectBox, "A");
  Add(vi_cnvso::kObjectLine, "B");
  Add(vi_cnvso::kObjectSelection, "S");
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(Add(vi_cnvso::kObjectGroup, "G"));
  Add(vi_cnvso::kObjectBox, "G1", g);
  Add(vi_cnvso::kObjectEllipse, nullptr, g);
  Add(vi_cnvso::kObjectGroup, "Empty");
  Show();
  // The list is A, B, S, G, Empty; reversed and without the selection object S it gives these
  // four.
  EXPECT_EQ(Texts(&root), (std::vector<std::string>{"Empty", "G", "B", "A"}));
  EXPECT_EQ(root.first->next->next == nullptr, false);
  COutlineItem* group = OutlineItemOf(root.first->next);
  EXPECT_EQ(Texts(group->Children), (std::vector<std::string>{"<Nepojmenovaný>"_cz, "G1"}));
  EXPECT_FALSE(OutlineItemOf(root.first)->HasChildren());  // a group without members
  // After a name is applied the item shows it.
  CDrawObject* unnamed = static_cast<CDrawObject*>(g->Members.last);
  // The rename goes to the object alone; the item's text is compared after SetObject has been
  // given the same object again.
  unnamed->SetName(79, "Lamp");
  auto* item = Item(unnamed);
  ASSERT_NE(item, nullptr);
  item->SetObject(unnamed);
  EXPECT_EQ(item->Text, "Lamp");
  vi_cnvsi::CObjectTreeItem* none = nullptr;
  EXPECT_FALSE(vi_cnvsi::FindObjectItem(&root, nullptr, none));
  EXPECT_EQ(none, nullptr);
  // The item menu ends with the four order commands, each with its picture.
  view::CPopUpMenu* menu = Item(g)->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  for (DWORD command : {92022u, 92020u, 92021u, 92023u}) {
    const view::TMenuItemRec* rec = menu->FindItem(command);
    ASSERT_NE(rec, nullptr) << command;
    EXPECT_NE(rec->Icon, nullptr) << command;
  }
  // The caller owns the menu it was given.
  delete menu;
  // The items show their kinds' pictures; an item without an object shows
  // the outline's own.
  EXPECT_EQ(vi_cnvsi::ObjectKindIcon(vi_cnvso::kObjectBox), 626u);
  EXPECT_EQ(vi_cnvsi::ObjectKindIcon(vi_cnvso::kObjectGroup), 639u);
  EXPECT_EQ(vi_cnvsi::ObjectKindIcon(vi_cnvso::kObjectSelection), 0u);
  // The first in the list is A, a box.
  vgr::TIcon boxIcon = Item(static_cast<CDrawObject*>(objects.first))->GetIcon();
  vgr::TIcon groupIcon = Item(g)->GetIcon();
  vi_cnvsi::CObjectTreeItem bare;
  EXPECT_NE(boxIcon, nullptr);
  EXPECT_NE(boxIcon, groupIcon);
  EXPECT_NE(boxIcon, bare.GetIcon());
}

TEST_F(ObjectTree, StackingOrderCommandsMoveItemsAndObjects) {
  CDrawObject* a = Add(vi_cnvso::kObjectBox, "A");
  CDrawObject* b = Add(vi_cnvso::kObjectBox, "B");
  CDrawObject* c = Add(vi_cnvso::kObjectBox, "C");
  Show();
  EXPECT_EQ(Texts(&root), (std::vector<std::string>{"C", "B", "A"}));
  pane.View->SelectItem(Item(c));
  // Exactly one entry also proves that Show raised neither of the recorded commands.
  ASSERT_EQ(pane.Raised, (std::vector<DWORD>{vi_cnvsi::kCmdObjectSelected}));
  EXPECT_EQ(pane.Data.back(), c);
  pane.Raised.clear();

  // On the top item "Na povrch" and "O jeden nahoru" change nothing and
  // raise nothing.
  Command(vi_cnvsi::kCmdToTop);
  Command(vi_cnvsi::kCmdOneUp);
  EXPECT_TRUE(pane.Raised.empty());
  EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "B", "C"}));

  // Each row starts from the order the row before it left. From C, B, A in the tree, moving C one
  // down gives B, C, A; bringing A to the top then gives A, B, C, and so on. The list column is
  // the tree column reversed.
  const struct {
    CDrawObject* current;
    DWORD command;
    std::vector<std::string> tree;
    std::vector<std::string> list;
  } steps[] = {
      {c, vi_cnvsi::kCmdOneDown, {"B", "C", "A"}, {"A", "C", "B"}},
      {a, vi_cnvsi::kCmdToTop, {"A", "B", "C"}, {"C", "B", "A"}},
      {a, vi_cnvsi::kCmdToBottom, {"B", "C", "A"}, {"A", "C", "B"}},
      {a, vi_cnvsi::kCmdOneUp, {"B", "A", "C"}, {"C", "A", "B"}},
      {b, vi_cnvsi::kCmdOneDown, {"A", "B", "C"}, {"C", "B", "A"}},
  };
  for (const auto& s : steps) {
    pane.View->SelectItem(Item(s.current));
    // Selecting raises its own event, so the record is emptied between the selection and the
    // command.
    pane.Raised.clear();
    Command(s.command);
    EXPECT_EQ(Texts(&root), s.tree) << s.command;
    EXPECT_EQ(Names(objects), s.list) << s.command;
    EXPECT_EQ(pane.Raised, (std::vector<DWORD>{vi_cnvsi::kCmdOrderChanged})) << s.command;
    // An order change carries the view as its data, where a selection carries the object.
    EXPECT_EQ(pane.Data.back(), pane.View);
  }
  // "Na dno" on the bottom item changes nothing but still says so.
  pane.View->SelectItem(Item(c));
  pane.Raised.clear();
  Command(vi_cnvsi::kCmdToBottom);
  // The last row of the table left C at the bottom, so the order stays as it was.
  EXPECT_EQ(Texts(&root), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(pane.Raised, (std::vector<DWORD>{vi_cnvsi::kCmdOrderChanged}));
  // Another command passes on unstopped.
  vcore::TEvent other;
  other.Kind = vcore::evCommand;
  other.Code = 4711;
  pane.View->ReceiveEvent(&other);
  EXPECT_EQ(other.Kind, vcore::evCommand);
}

TEST_F(ObjectTree, AGroupMemberMovesOnlyAmongItsGroup) {
  Add(vi_cnvso::kObjectBox, "Top");
  auto* g = static_cast<vi_cnvso::CDrawGroup*>(Add(vi_cnvso::kObjectGroup, "G"));
  CDrawObject* m1 = Add(vi_cnvso::kObjectBox, "M1", g);
  Add(vi_cnvso::kObjectBox, "M2", g);
  Add(vi_cnvso::kObjectBox, "Bottom");
  Show();
  // The names follow the order of adding: "Top" was added first, so it lies lowest and comes last
  // in the tree.
  EXPECT_EQ(Texts(&root), (std::vector<std::string>{"Bottom", "G", "Top"}));
  pane.View->Expand(Item(g));
  pane.View->SelectItem(Item(m1));
  Command(vi_cnvsi::kCmdOneUp);
  EXPECT_EQ(Texts(Item(g)->Children), (std::vector<std::string>{"M1", "M2"}));
  // M1 was below M2; one step up puts it last in the members' list, which is first in the tree.
  EXPECT_EQ(Names(g->Members), (std::vector<std::string>{"M2", "M1"}));
  Command(vi_cnvsi::kCmdOneUp);  // already first among its group
  EXPECT_EQ(Names(g->Members), (std::vector<std::string>{"M2", "M1"}));
  // The second step up must not carry M1 out of the group, so the outer list still holds just its
  // three objects.
  EXPECT_EQ(Names(objects), (std::vector<std::string>{"Top", "G", "Bottom"}));
}

TEST_F(ObjectTree, CtrlUpMovesWhilePlainUpOnlySelects) {
  CDrawObject* a = Add(vi_cnvso::kObjectBox, "A");
  Add(vi_cnvso::kObjectBox, "B");
  Show();
  // Keys are sent to the window, so the view has to be the selected one to receive them.
  pane.View->Select();
  pane.View->SelectItem(Item(a));
  vtest::KeyPress(&win, vcore::VK_UP, 0);
  // The tree shows B above A, and objects.last is B, so plain Up from A must land on B's item.
  EXPECT_EQ(pane.View->CurrentItem, Item(objects.last == a ? a : static_cast<CDrawObject*>(objects.last)));
  EXPECT_EQ(Names(objects), (std::vector<std::string>{"A", "B"}));
  // Plain Up moved the selection to B, so A is selected again before the key that moves it.
  pane.View->SelectItem(Item(a));
  pane.Raised.clear();
  vtest::KeyPress(&win, vcore::VK_UP, 0, vcore::kcCtrl);
  EXPECT_EQ(Names(objects), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(Texts(&root), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(pane.Raised, (std::vector<DWORD>{vi_cnvsi::kCmdOrderChanged}));
}

TEST_F(ObjectTree, ThePreviewScalesAndCentresItsObject) {
  // A window of its own whose interior is the preview, 204 x 104.
  vwin::CWindow pwin;
  pwin.Init(view::TRect{300, 0, 204, 104}, 0, "Preview");
  std::int32_t w = 0, h = 0;
  pwin.GetClientSize(w, h);
  // Adds what the frame took to the outer size. If the client area measured 200 x 100, the outer
  // size would become 208 x 108 and leave 204 x 104 inside.
  pwin.NewRect(view::TRect{300, 0, 204 + (204 - w), 104 + (104 - h)});
  pwin.GetClientSize(w, h);
  ASSERT_EQ(w, 204);
  ASSERT_EQ(h, 104);
  vi_cnvsi::CObjectPreview preview;
  preview.Init(view::TRect{0, 0, 204, 104});
  pwin.Register(&preview);
  bg.Register(&pwin);
  CDrawObject* box = vi_cnvso::CreateDrawObject(vi_cnvso::kObjectBox, &draw);
  auto* b = static_cast<vi_cnvso::CDrawBox*>(box);
  // The box starts at (30, 40), away from the origin, so that the move to (0, 0) checked below can
  // be seen.
  b->Rect[0].Value = 30;
  b->Rect[1].Value = 40;
  b->Rect[2].Value = 100;
  b->Rect[3].Value = 50;
  box->Look = vi_cnvso::kLookBorder;
  box->Attributes->EnsureAttributes(vi_cnvso::kStyleShape, false);
  box->Attributes->SetColor(vi_cnvso::kKindInk, 0x7F0000);
  box->Attributes->SetColor(vi_cnvso::kKindSolidPaper, 0x00C0FF);
  box->Attributes->SetPaperType(vi_cnvso::kPaperSolid);
  // The coordinates were written straight into the fields, so bounds worked out earlier must be
  // dropped before the preview measures the object.
  box->InvalidateBounds();
  preview.SetObject(box);
  ASSERT_NE(preview.Inner, nullptr);
  // 100 x 50 at zoom 1: scale 2.0, 200 x 100 at (2, 2).
  EXPECT_EQ(preview.ObjectWidth, 100);
  EXPECT_EQ(preview.ObjectHeight, 50);
  EXPECT_FLOAT_EQ(preview.Inner->ZoomX, 2.0f);
  EXPECT_FLOAT_EQ(preview.Inner->ZoomY, 2.0f);
  // The drawing is centred: (204 - 200) / 2 = 2 across and (104 - 100) / 2 = 2 down.
  EXPECT_EQ(vi_cnvs_test::RectOf(preview.Inner->Rect), "(2,2,200,100)");
  EXPECT_TRUE(preview.Inner->IsVisible());
  vcore::TRect r;
  // The preview moves the very object it is given, so a caller that needs the original position
  // has to pass a clone.
  box->GetPaintBounds(r);
  EXPECT_EQ(r.x, 0);  // moved to the origin at zoom 1
  EXPECT_EQ(r.y, 0);
  std::int32_t cx = 0, cy = 0;
  // The window's picture includes its frame; the client offset cuts out the interior alone.
  pwin.GetClientOffset(cx, cy);
  ExpectGolden("object_preview", vtest::WindowImage(&pwin).copy(cx, cy, 204, 104));
  // Too little room hides the drawing.
  preview.NewRect(view::TRect{0, 0, 204, 4});
  EXPECT_FALSE(preview.Inner->IsVisible());
  preview.NewRect(view::TRect{0, 0, 204, 104});
  EXPECT_TRUE(preview.Inner->IsVisible());
  preview.Done();
  pwin.Done();
  // This box was never put into objects, so TearDown does not dispose it; it goes last, after the
  // preview that shows it.
  vi_cnvso::DisposeDrawObject(box);
}

}  // namespace
