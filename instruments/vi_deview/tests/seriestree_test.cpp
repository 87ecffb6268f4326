// The series tree offscreen: the keys of its items (Space, Alt+C on a
// parent), the series menu of leaves and array items, and the line-width
// and colour pop-ups driven from inside their modal loops (Escape restores
// the width yet answers 4; a chosen colour ends the pop-up at once), with
// the reports the view gives.
#include <gtest/gtest.h>

#include <vector>

#include "chart_views.h"
#include "qk/cp1250.h"
#include "vi_deviewdl/seriestree.h"
#include "views/vcolor.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

// Keeps the reports of the view.
class CReports : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    // Only broadcasts are kept, in order of arrival and with repeats, so a test can compare the
    // whole list as well as ask Has for one code.
    if (e->Kind == vcore::evBroadcast) Codes.push_back(e->Code);
  }
  bool Has(DWORD code) const {
    for (DWORD c : Codes)
      if (c == code) return true;
    return false;
  }
  std::vector<DWORD> Codes;
};

// The pop-up window holding a control of class T, null when none is open.
template <class T>
T* PopUpControl() {
  // Looks two levels deep only: windows directly on the background, then their direct children.
  // The first match wins. The pointer is good only while the pop-up lives, so each step asks for
  // it anew.
  for (view::CView* v : view::PBackground->Children())
    if (auto* w = dynamic_cast<vwin::CWindow*>(v))
      for (view::CView* c : w->Children())
        if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

// The tree under test: section holds leaf and array, and fixed holds "flow". The tests change
// these items directly, and every test gets a fresh set.
class SeriesTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    win.Init(view::TRect{0, 0, 260, 200}, vwin::wsTitle | vwin::wsFrame, "Řady"_cz);
    std::int32_t w = 0, h = 0;
    // The pane fills what the title and frame leave, so the window has to be set up before its
    // client size is asked.
    win.GetClientSize(w, h);
    pane.Init(view::TRect{0, 0, w, h}, nullptr);
    win.Register(&pane);
    bg.Register(&win);
    tree().Receiver = &reports;
    tree().OpenReceiver = &opens;
    section = Add(root, "Boiler1", kSeriesCheckBox);
    // The next lines dereference section->Children, so the list must exist before the first Add
    // into it.
    section->EnsureChildren();
    leaf = Add(*section->Children, "T1", kSeriesCheckBox | kSeriesSwatch | kSeriesMenu);
    array = Add(*section->Children, "Tx[]", kSeriesArray | kSeriesMenu);
    // Gives array an empty list of children, which KeysAndMenus takes away again.
    array->EnsureChildren();
    fixed = Add(root, "Nearchivované"_cz, kSeriesFixedCheck);
    Add(fixed->EnsureChildren(), "flow", kSeriesCheckBox);
    tree().SetRoot(&root);
    tree().Expand(section);
  }
  void TearDown() override {
    // The tree lets go of root before the items are cleared. As a member, root is also destroyed
    // before pane, so the view must not be left pointing at it.
    tree().SetRoot(nullptr);
    root.Clear();
    pane.Done();
    win.Done();
  }
  CSeriesTreeView& tree() { return *pane.TreeView(); }
  CSeriesTreeItem* Add(COutlineItemList& list, const char* text, DWORD bits) {
    auto* item = new CSeriesTreeItem;
    item->SetText(text);
    item->State |= bits;
    item->OwnerView = pane.TreeView();
    // The starting width that the pop-up test expects to see in the box and to get back after
    // Escape.
    item->LineWidth = 3;
    list.Append(item);
    return item;
  }
  static vcore::TEvent KeyEvent(DWORD vk, DWORD ch, DWORD modifiers = 0) {
    vcore::TEvent e;
    e.Kind = vcore::evKeyDown;
    e.Code = vcore::MakeKeyCode(vk, ch, modifiers);
    return e;
  }

  view::CBackground bg;
  vwin::CWindow win;
  CSeriesTreePane pane;
  COutlineItemList root;
  CReports reports, opens;
  CSeriesTreeItem *section = nullptr, *leaf = nullptr, *array = nullptr, *fixed = nullptr;
};

TEST_F(SeriesTree, KeysAndMenus) {
  // Space toggles a leaf; an item with children leaves it to the view.
  const struct {
    // The order of the rows matters: leaf starts unchecked, the first Space checks it and the
    // third row unchecks it again. The section in between stays unchecked.
    CSeriesTreeItem* item;
    bool handled, checked;
  } spaces[] = {{leaf, true, true}, {section, false, false}, {leaf, true, false}};
  vcore::TEvent e = KeyEvent(vcore::VK_SPACE, ' ');
  for (const auto& k : spaces) {
    EXPECT_EQ(k.item->HandleKey(&e), k.handled) << k.item->Text;
    EXPECT_EQ(k.item->Checked(), k.checked) << k.item->Text;
  }
  EXPECT_TRUE(reports.Has(kSeriesSelected));
  EXPECT_TRUE(opens.Has(kSeriesOpened)) << "a leaf opened";
  // The check mark of an item with bit 24 is fixed.
  fixed->OnOpen();
  EXPECT_FALSE(fixed->Checked());
  // Alt+C on an item with children is left to the view.
  vcore::TEvent altC = KeyEvent('C', 0, vcore::kcAlt);
  EXPECT_FALSE(section->HandleKey(&altC));
  vcore::TEvent other = KeyEvent('Q', 'q');
  EXPECT_FALSE(leaf->HandleKey(&other));

  view::CPopUpMenu* menu = leaf->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  // Asserted, not just expected, because the lines below index up to Items()[2].
  ASSERT_EQ(menu->Items().size(), 3u);
  EXPECT_EQ(menu->Items()[0].Command, cmSeriesAxis);
  EXPECT_EQ(menu->Items()[0].Shortcut, "Alt+X");
  EXPECT_EQ(menu->Items()[1].Command, cmSeriesColour);
  EXPECT_EQ(menu->Items()[2].Text, "Tloušťka čáry"_cz);
  EXPECT_EQ(menu->Items()[2].Shortcut, "Alt+W");
  // The menu belongs to the caller, who has to delete it.
  delete menu;
  // Takes the child list away, so that array has no children at all and still carries kSeriesMenu.
  // The null menu then comes from its being an array item.
  array->Children->Clear();
  delete array->Children;
  array->Children = nullptr;
  EXPECT_EQ(array->GetPopupMenu(), nullptr) << "an array item has no series menu";
  // The same leaf gave a menu above, so this bit alone makes the difference.
  leaf->State &= ~kSeriesMenu;
  EXPECT_EQ(leaf->GetPopupMenu(), nullptr);
  // Selecting the array item reports it; deselecting reports both.
  reports.Codes.clear();
  tree().SelectItem(array);
  // The whole list is compared: the two deselecting reports come before the two selecting ones,
  // and an extra report would fail the test.
  EXPECT_EQ(reports.Codes, (std::vector<DWORD>{kSeriesDeselected, kSeriesArrayDeselected, kSeriesSelected,
                                               kSeriesArraySelected}));
}

TEST_F(SeriesTree, TheLineWidthPopUpAnswersFourAlsoOnEscape) {
  tree().SelectItem(leaf);
  reports.Codes.clear();
  DWORD answer = 0;
  // EditCurrent does not return until the pop-up ends, so the keys must come from a step run
  // inside its loop. The last lambda tells when the pop-up is open.
  vtest::RunWithSteps([&] { answer = tree().EditCurrent(cmSeriesWidth); },
                      {[] {
                         vcont::CIntegerCountBox* box = PopUpControl<vcont::CIntegerCountBox>();
                         ASSERT_NE(box, nullptr);
                         EXPECT_EQ(box->GetValue(), 3);
                         // A value other than 3 gives Escape something to undo: 3 becomes 9 and
                         // then 3 again.
                         box->SetValue(9);
                         vtest::KeyPress(box->GetTop(), vcore::VK_ESCAPE, 0x1B);
                       }},
                      [] { return PopUpControl<vcont::CIntegerCountBox>() != nullptr; });
  EXPECT_EQ(answer, vcore::cmOK);
  EXPECT_EQ(leaf->LineWidth, 3) << "Escape restored the width";
  EXPECT_TRUE(reports.Has(kSeriesWidthChanged)) << "and the caller still reports 1164";

  // The second round starts from the restored 3. Return keeps the new value, with the same answer
  // as Escape gave.
  vtest::RunWithSteps([&] { answer = tree().EditCurrent(cmSeriesWidth); },
                      {[] {
                         vcont::CIntegerCountBox* box = PopUpControl<vcont::CIntegerCountBox>();
                         ASSERT_NE(box, nullptr);
                         box->SetValue(7);
                         vtest::KeyPress(box->GetTop(), vcore::VK_RETURN, '\r');
                       }},
                      [] { return PopUpControl<vcont::CIntegerCountBox>() != nullptr; });
  EXPECT_EQ(answer, vcore::cmOK);
  EXPECT_EQ(leaf->LineWidth, 7);
}

TEST_F(SeriesTree, AChosenColourEndsTheColourPopUp) {
  tree().SelectItem(leaf);
  reports.Codes.clear();
  DWORD answer = 0;
  vtest::RunWithSteps([&] { answer = tree().EditCurrent(cmSeriesColour); },
                      {[] {
                         auto* grid = PopUpControl<vcolor::CColorBoxWin>();
                         ASSERT_NE(grid, nullptr);
                         std::int32_t x = 0, y = 0;
                         view::CView* top = grid->GetTop();
                         // The click goes to the top view, so the grid's origin is needed in that
                         // view's coordinates.
                         ASSERT_TRUE(grid->PosInTop(x, y));
                         // Column 3, row 1.
                         vtest::Click(top, x + 3 * 12 + 6, y + 16 + 8);
                       }},
                      [] { return PopUpControl<vcolor::CColorBoxWin>() != nullptr; });
  EXPECT_EQ(answer, vcore::cmOK);
  // The table runs column by column with two rows in each, so column 3, row 1 is entry 2 * 3 + 1 =
  // 7.
  EXPECT_EQ(leaf->Colour, std::int32_t(vcolor::ColorGridTable[2 * 3 + 1]));
  EXPECT_TRUE(reports.Has(kSeriesColourChanged));
  EXPECT_EQ(PopUpControl<vcolor::CColorBoxWin>(), nullptr) << "the pop-up is gone";
}

// The pop-ups hold the mouse: a press over the tree's window ends them.
// The width box takes the width it shows (answer 4, report 1164) and runs
// under stock cursor 5; the colour grid is cancelled and changes nothing.
TEST_F(SeriesTree, APressOutsideConfirmsTheWidthBoxAndCancelsTheColourGrid) {
  tree().SelectItem(leaf);
  reports.Codes.clear();
  // A known colour, so that the last check can tell that the cancelled grid left it alone.
  leaf->Colour = 0x123456;
  struct TCase {
    DWORD command;
    DWORD answer;
    DWORD report;
  };
  const TCase cases[] = {{cmSeriesWidth, vcore::cmOK, kSeriesWidthChanged},
                         {cmSeriesColour, vcore::cmCancel, kSeriesColourChanged}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    reports.Codes.clear();
    DWORD answer = 0;
    std::uint32_t cursor = 0;
    auto open = [] {
      return PopUpControl<vcont::CIntegerCountBox>() != nullptr || PopUpControl<vcolor::CColorBoxWin>() != nullptr;
    };
    vtest::RunWithSteps([&] { answer = tree().EditCurrent(c.command); },
                        {[&] {
                          // In the colour round there is no width box, the lookup gives null and
                          // nothing is set.
                          if (auto* box = PopUpControl<vcont::CIntegerCountBox>()) box->SetValue(11);
                          // Read before the click, since the click ends the pop-up and the cursor
                          // goes back to 0.
                          cursor = vgr::GetStockMouse();
                          vtest::Click(&win, 200, 150);
                        }},
                        open);
    EXPECT_EQ(answer, c.answer);
    // One check for both rounds: the report must be there after cmOK and must be missing after
    // cmCancel.
    EXPECT_EQ(reports.Has(c.report), c.answer == vcore::cmOK);
    EXPECT_EQ(cursor, c.command == cmSeriesWidth ? 5u : 0u);
    EXPECT_EQ(vgr::GetStockMouse(), 0u);
    EXPECT_FALSE(open()) << "the pop-up is gone";
  }
  // The 11 was only set in the box, never confirmed by Return, and it also outlasts the colour
  // round that follows.
  EXPECT_EQ(leaf->LineWidth, 11);
  EXPECT_EQ(leaf->Colour, 0x123456);
}

}  // namespace
