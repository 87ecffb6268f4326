// The editor table of the environment's window: fixed and keyed entries,
// growth, lookups, refused ids, Enable and Disable on real menus and tool
// boxes, and what Done disposes.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "qke_com/editor_ide.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace editor_ide_tests {

using qke_di::CdiIDE;
using qke_di::TEditorControlRecord;

// Counts the Done calls of every menu bar, tool box and view by name.
std::map<std::string, int> g_done;

class CCountedMenu : public view::CMenuBar {
 public:
  explicit CCountedMenu(std::string name) : name_(std::move(name)) {}
  // The count is kept in a global map under the object's name, so it can still be read after the
  // object has been deleted; the base Done then does the real work.
  void Done() override { ++g_done[name_]; view::CMenuBar::Done(); }
 private:
  std::string name_;
};
class CCountedToolBox : public vtool::CToolBox {
 public:
  explicit CCountedToolBox(std::string name) : name_(std::move(name)) {}
  void Done() override { ++g_done[name_]; vtool::CToolBox::Done(); }
 private:
  std::string name_;
};
class CCountedView : public view::CView {
 public:
  explicit CCountedView(std::string name) : name_(std::move(name)) {}
  void Done() override { ++g_done[name_]; view::CView::Done(); }
 private:
  std::string name_;
};

class EditorIDE : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override { g_done.clear(); }
};

TEST_F(EditorIDE, KeyedEntriesFollowTheFixedOnesAndLookupsFindThem) {
  CdiIDE ide;
  // A new table holds no memory; the first registration allocates it.
  EXPECT_EQ(0u, ide.capacity);
  EXPECT_EQ(-1, ide.lastIndex);
  EXPECT_EQ(nullptr, ide.editors);
  TEditorControlRecord* out = nullptr;
  EXPECT_FALSE(ide.LookupEditor(2, 0, out));
  EXPECT_EQ(nullptr, out);

  for (qk::DWORD id : {1u, 2u, 3u, 5u, 6u, 7u}) ide.RegisterEditor(id, 0, nullptr, nullptr, nullptr);
  // The first eight places belong to the ids 0 to 7, one each, so lastIndex is 7 although ids 0
  // and 4 were left out. Keyed entries start at 8, in the order they are registered.
  EXPECT_EQ(7, ide.lastIndex);
  EXPECT_EQ(16u, ide.capacity);
  for (qk::DWORD key : {26u, 7u, 8u}) ide.RegisterEditor(2, key, nullptr, nullptr, nullptr);
  EXPECT_EQ(10, ide.lastIndex);
  EXPECT_EQ(26u, ide.editors[8].key);
  EXPECT_EQ(7u, ide.editors[9].key);
  EXPECT_EQ(8u, ide.editors[10].key);

  ASSERT_TRUE(ide.LookupEditor(2, 7, out));
  EXPECT_EQ(&ide.editors[9], out);
  ASSERT_TRUE(ide.LookupEditor(2, 0, out));
  EXPECT_EQ(&ide.editors[2], out);
  out = nullptr;
  EXPECT_FALSE(ide.LookupEditor(2, 99, out));
  // A failed key lookup still hands out the fixed entry of the id, so callers must check the
  // result and not only the pointer.
  EXPECT_EQ(&ide.editors[2], out);

  // The ninth keyed entry (index 16) grows the table from 16 to 24.
  for (qk::DWORD key = 100; key < 105; ++key) ide.RegisterEditor(2, key, nullptr, nullptr, nullptr);
  // Five more keyed entries fill indexes 11 to 15, so the table is full but has not grown yet.
  EXPECT_EQ(16u, ide.capacity);
  ide.RegisterEditor(3, 200, nullptr, nullptr, nullptr);
  EXPECT_EQ(16, ide.lastIndex);
  EXPECT_EQ(24u, ide.capacity);
  // Growth must carry the old entries over; out is looked up again because a pointer from before
  // may no longer point into the table.
  for (qk::DWORD key : {26u, 7u, 8u, 100u, 104u}) EXPECT_TRUE(ide.LookupEditor(2, key, out)) << key;
  EXPECT_TRUE(ide.LookupEditor(3, 200, out));
  EXPECT_EQ(&ide.editors[16], out);

  // Ids of 8 and more are refused.
  for (qk::DWORD id : {8u, 9u}) {
    ide.RegisterEditor(id, 0, nullptr, nullptr, nullptr);
    ide.RegisterEditor(id, 5, nullptr, nullptr, nullptr);
    EXPECT_FALSE(ide.LookupEditor(id, 0, out));
  }
  EXPECT_EQ(16, ide.lastIndex);

  // A fixed registration after keyed ones leaves them findable, and the
  // next keyed one goes after them.
  ide.RegisterEditor(4, 0, nullptr, nullptr, nullptr);
  // Filling the fixed place of id 4 does not move lastIndex, otherwise the next keyed entry would
  // overwrite one already there.
  EXPECT_EQ(16, ide.lastIndex);
  EXPECT_TRUE(ide.LookupEditor(2, 26, out));
  ide.RegisterEditor(2, 300, nullptr, nullptr, nullptr);
  EXPECT_EQ(17, ide.lastIndex);
  EXPECT_TRUE(ide.LookupEditor(2, 26, out));
  EXPECT_EQ(&ide.editors[8], out);
  ide.Done();
}

TEST_F(EditorIDE, EnableAndDisableReachTheRealMenuItemAndToolButton) {
  CdiIDE ide;
  constexpr qk::DWORD kCommand = 14001;
  auto* menu = new view::CMenuBar;
  menu->AddItem("Hledat", nullptr, -1, nullptr, nullptr, kCommand);
  ide.RegisterEditor(2, 0, nullptr, nullptr, nullptr);
  ide.RegisterEditor(2, 13, menu, nullptr, nullptr);
  TEditorControlRecord* e = nullptr;
  ASSERT_TRUE(ide.LookupEditor(2, 13, e));
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{0, 0, 200, 24});
  box->AddTool(nullptr, nullptr, kCommand, "Hledat");
  // The tool box is set directly on the record, and from then on the table's Done disposes it like
  // the menu.
  e->toolBox = box;

  // One call must reach both the menu item and the tool button, as they share the command number.
  ide.Disable(2, 13, kCommand);
  EXPECT_FALSE(menu->IsEnabled(kCommand));
  EXPECT_FALSE(box->IsEnabled(kCommand));
  ide.Enable(2, 13, kCommand);
  EXPECT_TRUE(menu->IsEnabled(kCommand));
  EXPECT_TRUE(box->IsEnabled(kCommand));
  // An editor never registered: nothing changes.
  ide.Disable(5, 0, kCommand);
  ide.Disable(2, 77, kCommand);  // answers the fixed entry, which has neither
  // Id 9 is outside the fixed places, so the call has to return without touching the table.
  ide.Disable(9, 0, kCommand);
  EXPECT_TRUE(menu->IsEnabled(kCommand));
  EXPECT_TRUE(box->IsEnabled(kCommand));
  ide.Done();
}

TEST_F(EditorIDE, DoneDisposesMenusToolBoxesAndTheViewsOfEntriesOneToThree) {
  // Keeps every view's pointer, because the table disposes only some of them and the test must
  // delete the rest.
  std::vector<CCountedView*> views;
  {
    CdiIDE ide;
    for (qk::DWORD id = 0; id < 8; ++id) {
      const std::string n = std::to_string(id);
      auto* v = new CCountedView("view" + n);
      views.push_back(v);
      ide.RegisterEditor(id, 0, new CCountedMenu("menu" + n), nullptr, v);
      ide.editors[id].toolBox = new CCountedToolBox("box" + n);
    }
    auto* keyedView = new CCountedView("view8");
    views.push_back(keyedView);
    // This entry has id 2 but lands at index 8. Its view must survive, which shows that ownership
    // goes by the place in the table and not by the id.
    ide.RegisterEditor(2, 40, new CCountedMenu("menu8"), nullptr, keyedView);
    ide.Done();
    EXPECT_EQ(nullptr, ide.editors);
  }
  for (int i = 0; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    // Exactly 1 is wanted, and the counts are read after the table has been destroyed, so a second
    // disposal by its destructor would show here.
    EXPECT_EQ(1, g_done["menu" + n]) << n;
    // The keyed entry was given no tool box, so index 8 has none to count.
    if (i < 8) {
      EXPECT_EQ(1, g_done["box" + n]) << n;
    }
    EXPECT_EQ(i >= 1 && i <= 3 ? 1 : 0, g_done["view" + n]) << n;
  }
  // The views the table does not own are the caller's.
  for (std::size_t i = 0; i < views.size(); ++i)
    if (i < 1 || i > 3) delete views[i];
}

TEST_F(EditorIDE, DefaultOperationsAnswerFalseOrDoNothing) {
  CdiIDE ide;
  EXPECT_FALSE(ide.CheckEditorChange(2, 7));
  EXPECT_FALSE(ide.BuildCodeRequest());
  EXPECT_FALSE(ide.DriverIsConfigurable(nullptr));
  ide.DoLoginUserEditor();
  ide.ConfigureDriver(nullptr);
  ide.DriverModified(nullptr);
  ide.DriverWillBeDeleted(nullptr);
  ide.OpenDriverDocumentation(nullptr);
  ide.SetSaved(2, false);
  // None of the calls above may allocate the table as a side effect.
  EXPECT_EQ(nullptr, ide.editors);
  qke_di::CToolBoxViewQuery query;
  qke_di::TAnswer answer;
  EXPECT_FALSE(query.GetView(0, 2, 7, 0, answer));
  // A refused query must leave the answer as it was, with kind still 0.
  EXPECT_EQ(0u, answer.kind);
  query.AdjustDisabledAndCheckedItems(2, 7, nullptr, nullptr);
  query.InvalidateStructures(2, 7);
  ide.Done();
}

}  // namespace editor_ide_tests
