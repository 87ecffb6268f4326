// The backup list pane's inner view, on a window of its own with an
// application compiled with vi_store loaded: the available variables from
// the clone's compiler, the index choice that follows the selection, adding
// by the button and by a double click (once each, whole or at an index),
// removing, the block written afterwards, and the picture of the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "store_host.h"
#include "vi_bak/backup_list_pane.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using vi_basic_test::CSectionCompiler;
using namespace qk::literals;

const char kListApplication[] =
    "var\n  PUMPA : boolean;\n  pole : array[ 1..5 ] of real;\n  rada : array[ 0..3 ] of integer;\n"
    "  s1 : string;\nend_var;\n"
    "instrument\n  backup b; list var = PUMPA; end_list; end_backup;\nend_instrument;\n";

class BackupListView : public vi_store_test::CStoreHostSuite {
 protected:
  void SetUp() override {
    ASSERT_TRUE(made.Compile(kListApplication)) << made.FirstMessage();
    // The pane as the backup's description makes it for the inspector.
    pane = new vi_bak::CBackupListPane;
    pane->InitFor(*static_cast<vi_bak::CBackup*>(made.Instrument("b")));
    ASSERT_NE(pane->View, nullptr);
    // The inspector activates the pane with a clone compiled from the
    // current source.
    char message[128] = "x";
    ASSERT_TRUE(pane->Activate(made.Instrument("b"), sizeof message - 1, message));
    EXPECT_STREQ(message, "");
    win.Init(vcore::TRect{10, 10, 420, 220}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Test");
    std::int32_t cw = 0, ch = 0;
    win.GetClientSize(cw, ch);
    body.Init(vcore::TRect{0, 0, cw, ch});
    win.Register(&body);
    bg.Register(&win);
    view = pane->View;
    view->NewRect(vcore::TRect{4, 4, 400, 150});
    body.Register(view);
  }
  void TearDown() override {
    if (view != nullptr) body.Forget(view);
    win.Done();
    if (pane != nullptr) {
      pane->Done();
      delete pane;
    }
  }
  std::vector<std::string> Texts(vcont::CListBox* list) {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < list->Count(); ++i) out.push_back(w32::Cp1250ToUtf8(list->Item(i)->Text.c_str()));
    return out;
  }
  std::int32_t Row(vcont::CListBox* list, const std::string& text) {
    for (std::int32_t i = 0; i < list->Count(); ++i)
      if (list->Item(i)->Text == text) return i;
    return -1;
  }
  // A click on an item of a list (Ctrl or Shift held when given).
  void ClickItem(vcont::CListBox* list, const std::string& text, std::uint32_t mods = 0, bool twice = false) {
    const std::int32_t row = Row(list, text);
    ASSERT_GE(row, 0) << text;
    std::int32_t x = 6, y = vcont::CListBox::kFrame + row * list->Pane->ItemHeight() + 2;
    list->ConvertToAbs(x, y);
    x -= win.Rect.x;
    y -= win.Rect.y;
    if (twice)
      vtest::DoubleClick(&win, x, y);
    else
      vtest::Click(&win, x, y, vcore::mbLeft, mods);
  }
  std::string Written() {
    vi_store_test::CPaneText out;
    pane->PrepareWriteSelf(0, &made, &out, nullptr);
    pane->WriteSelf(&out);
    return out.Text;
  }
  CSectionCompiler made;
  vi_bak::CBackupListPane* pane = nullptr;
  vi_bak::CBackupListView* view = nullptr;
  view::CBackground bg;
  vwin::CWindow win;
  view::CDBNodeView body;
};

TEST_F(BackupListView, TheIndexChoiceFollowsTheSelectionAndEntriesAreAddedOnce) {
  EXPECT_EQ(Texts(view->Available), (std::vector<std::string>{"PUMPA", "pole", "rada", "s1"}));
  EXPECT_EQ(Texts(view->Chosen), (std::vector<std::string>{"PUMPA"}));
  EXPECT_TRUE(view->Whole->Checked());
  EXPECT_TRUE(view->Whole->IsDisabled());
  EXPECT_TRUE(view->IndexBox->IsDisabled());

  // One array: the choice is offered; "Index" with 7 for indexes 1..5
  // resets the box to 1 when the array is selected.
  view->IndexBox->SetValue(7);
  ClickItem(view->Available, "pole");
  EXPECT_FALSE(view->Whole->IsDisabled());
  EXPECT_FALSE(view->Indexed->IsDisabled());
  EXPECT_TRUE(view->IndexBox->IsDisabled());  // "Celé pole" chosen
  EXPECT_EQ(1, view->IndexBox->Min);
  EXPECT_EQ(5, view->IndexBox->Max);
  EXPECT_EQ(1, view->IndexBox->GetValue());
  ASSERT_TRUE(vtest::ClickOn(win, *view->Indexed));
  EXPECT_TRUE(view->Indexed->Checked());
  EXPECT_FALSE(view->IndexBox->IsDisabled());
  view->IndexBox->SetValue(3);
  ASSERT_TRUE(vtest::ClickOn(win, *view->AddButton));
  // A scalar selected: no choice; "rada" (0..3) keeps 3 inside its range.
  ClickItem(view->Available, "s1");
  EXPECT_TRUE(view->Indexed->IsDisabled());
  ClickItem(view->Available, "rada");
  EXPECT_EQ(3, view->IndexBox->GetValue());
  EXPECT_EQ(0, view->IndexBox->Min);
  // Two arrays at once: no choice, both added whole.
  ClickItem(view->Available, "pole", vcore::kcCtrl);
  EXPECT_TRUE(view->Indexed->IsDisabled());
  EXPECT_TRUE(view->IndexBox->IsDisabled());
  ASSERT_TRUE(vtest::ClickOn(win, *view->AddButton));
  // A double click adds; an entry already there stays once.
  ClickItem(view->Available, "PUMPA", 0, true);
  ClickItem(view->Available, "s1", 0, true);
  ClickItem(view->Available, "s1", 0, true);
  EXPECT_EQ(Texts(view->Chosen), (std::vector<std::string>{"PUMPA", "pole[ 3 ]", "pole", "rada", "s1"}));
  EXPECT_TRUE(pane->IsModified());
  const std::string block = Written();
  EXPECT_EQ(block, "list\nvar = PUMPA;\nvar = pole[ 3 ];\nvar = pole;\nvar = rada;\nvar = s1;\nend_list");
  // The block compiles back into a backup with those five items.
  std::string source = kListApplication;
  const std::string old = "list var = PUMPA; end_list;";
  source.replace(source.find(old), old.size(), block + ";");
  CSectionCompiler again;
  ASSERT_TRUE(again.Compile(source)) << again.FirstMessage() << source;
  std::vector<std::string> names;
  for (vlist::CListElem* e = static_cast<vi_bak::CBackup*>(again.Instrument("b"))->List.first; e; e = e->next) {
    const auto* item = static_cast<const vi_bak::CBackupItem*>(e);
    names.push_back(vi_bak::GetItemDisplayName(item->Element, item->Index));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"PUMPA", "pole[ 3 ]", "pole", "rada", "s1"}));
}

TEST_F(BackupListView, RemovingEntriesAndTheLastOneWritesNoBlock) {
  ClickItem(view->Available, "pole");
  ClickItem(view->Available, "s1", vcore::kcShift);  // pole to s1
  ASSERT_TRUE(vtest::ClickOn(win, *view->AddButton));
  EXPECT_EQ(Texts(view->Chosen), (std::vector<std::string>{"PUMPA", "pole", "rada", "s1"}));
  ClickItem(view->Chosen, "PUMPA");
  ClickItem(view->Chosen, "rada", vcore::kcCtrl);
  ASSERT_TRUE(vtest::ClickOn(win, *view->RemoveButton));
  EXPECT_EQ(Texts(view->Chosen), (std::vector<std::string>{"pole", "s1"}));
  EXPECT_EQ(Written(), "list\nvar = pole;\nvar = s1;\nend_list");
  ClickItem(view->Chosen, "pole");
  ClickItem(view->Chosen, "s1", vcore::kcShift);
  ASSERT_TRUE(vtest::ClickOn(win, *view->RemoveButton));
  EXPECT_FALSE(pane->IsDefined());
  EXPECT_EQ(Written(), "");
}

// The layout for a width: both lists (W - 80) / 2 wide, the buttons in the
// middle column, the index box beside "Index"; the picture of the view
// with an array selected and one index chosen.
TEST_F(BackupListView, LayoutAndPicture) {
  const std::int32_t w = view->Rect.w;
  const std::int32_t listW = (w - 80) / 2;
  EXPECT_EQ(listW, view->Available->Rect.w);
  EXPECT_EQ(150, view->Available->Rect.h);
  EXPECT_EQ(w - listW, view->Chosen->Rect.x);
  EXPECT_EQ(listW + 5, view->AddButton->Rect.x);
  EXPECT_EQ(25, view->RemoveButton->Rect.y);
  EXPECT_EQ(60, view->Whole->Rect.y);
  EXPECT_EQ(view->Whole->Rect.y + view->Whole->Rect.h + 5, view->Indexed->Rect.y);
  // The middle column keeps 70 pixels at every width; with this font it
  // has no room for the box beside "Index", so the box goes under it,
  // inside the column.
  EXPECT_EQ(view->AddButton->Rect.x, view->IndexBox->Rect.x);
  EXPECT_GT(view->IndexBox->Rect.y, view->Indexed->Rect.y + view->Indexed->Rect.h);
  EXPECT_LE(view->IndexBox->Rect.x + view->IndexBox->Rect.w, view->Chosen->Rect.x);
  view->NewRect(vcore::TRect{4, 4, 300, 150});
  EXPECT_EQ((300 - 80) / 2, view->Available->Rect.w);
  EXPECT_EQ(300 - (300 - 80) / 2, view->Chosen->Rect.x);
  view->NewRect(vcore::TRect{4, 4, 400, 150});
  ClickItem(view->Available, "pole");
  ASSERT_TRUE(vtest::ClickOn(win, *view->Indexed));
  ExpectGolden("backup_list_view", vtest::WindowImage(&win), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
}

}  // namespace
