// Menus: shortcut texts, item states through submenus, accelerators routed
// into a window, and pop-up menus answered by the dialog script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmenu.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace menu_tests {

using vcore::TRect;

// The tests check menus first on their own and then through a window. A key press given to the
// window reaches the selected view first; if the view lets it pass, it is looked up in the menu
// bar and the item's command comes back to that view as an event. Pop-ups take their answers from
// a text file named in QK_DIALOG_ANSWERS, one line per opening, so the numbers in those scripts
// must match these command codes. Window and test share one bar, which the test deletes after
// closing the window.
constexpr std::uint32_t kNew = 192, kOpen = 193, kSave = 195, kPrint = 198;

// A selectable view that records the events it gets; stops keys when told.
class Recorder : public view::CView {
 public:
  // The event is recorded before it can be stopped, so a stopped key still shows up in the list.
  // Other kinds of event are left out, which keeps the exact counts in the tests meaningful.
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evKeyDown || e->Kind == vcore::evCommand) seen.push_back({e->Kind, e->Code});
    if (stopKeys && e->Kind == vcore::evKeyDown) {
      // Returning here keeps the stopped key from the base class as well.
      StopEvent(e);
      return;
    }
    view::CView::ReceiveEvent(e);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
  bool stopKeys = false;
  std::vector<std::uint32_t> Commands() const {
    std::vector<std::uint32_t> out;
    for (const auto& [kind, code] : seen)
      if (kind == vcore::evCommand) out.push_back(code);
    return out;
  }
};

// A File menu with shortcut texts, inside a menu bar.
view::CMenuBar* MakeBar() {
  // The bar takes over the pop-up, so a caller deletes the bar alone.
  auto* file = new view::CPopUpMenu;
  file->AddItem("Nový"_cz, "Ctrl+N", 0, nullptr, nullptr, kNew);
  file->AddItem("Otevřít"_cz, "Ctrl+O", 0, nullptr, nullptr, kOpen);
  file->AddLine();
  file->AddItem("Uložit"_cz, "Ctrl+S", 0, nullptr, nullptr, kSave);
  file->AddItem("Tisk"_cz, "Ctrl+Shift+P", 0, nullptr, nullptr, kPrint);
  auto* bar = new view::CMenuBar;
  // Position 0 underlines the S, which is why Alt+S opens this menu in the window test.
  bar->AddMenu("Soubor"_cz, 0, nullptr, nullptr, file);
  return bar;
}

TEST(MenuShortcuts, TextsNameKeysAndModifiers) {
  using vcore::MakeKeyCode;
  // A key of 0 means that the text names no shortcut. Case does not matter in the modifiers or the
  // letter. In "Ctrl++" the first plus separates and the second is the key itself, while "Ctrl+"
  // has no key left and gives 0.
  struct Case {
    const char* text;
    std::uint32_t key;
  } cases[] = {
      {"Ctrl+N", MakeKeyCode('N', 0, vcore::kcCtrl)},
      {"ctrl+shift+s", MakeKeyCode('S', 0, vcore::kcCtrl | vcore::kcShift)},
      {"Alt+F4", MakeKeyCode(vcore::VK_F4, 0, vcore::kcAlt)},
      {"F12", MakeKeyCode(vcore::VK_F12, 0)},
      {"Del", MakeKeyCode(vcore::VK_DELETE, 0)},
      {"Ctrl+Ins", MakeKeyCode(vcore::VK_INSERT, 0, vcore::kcCtrl)},
      {"Ctrl+5", MakeKeyCode('5', 0, vcore::kcCtrl)},
      {"Ctrl++", MakeKeyCode(0xBB, 0, vcore::kcCtrl)},
      {"", 0},
      {"Ctrl+", 0},
      {"Hyper+N", 0},
      {"F13", 0},
      {"F0", 0},
      {"Ctrl+NN", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, view::ShortcutKey(c.text)) << c.text;
  // A null text counts as no shortcut, like the empty one.
  EXPECT_EQ(0u, view::ShortcutKey(nullptr));
}

TEST(MenuItems, StatesReachItemsInSubmenusAndDisabledItemsGiveNoAccelerator) {
  view::CMenuBar* bar = MakeBar();
  // The item lies in the pop-up, not in the bar, so finding it shows that the search goes down
  // into submenus.
  ASSERT_NE(nullptr, bar->FindItem(kSave));
  EXPECT_EQ(nullptr, bar->FindItem(999));
  bar->Check(kSave);
  bar->Disable(kOpen);
  EXPECT_TRUE(bar->IsChecked(kSave));
  EXPECT_FALSE(bar->IsEnabled(kOpen));
  EXPECT_TRUE(bar->IsEnabled(kNew));
  // The middle argument differs from the 0 in the code made from the shortcut text, and the item
  // is still found: the match rests on key and modifiers.
  EXPECT_EQ(kNew, bar->CommandOfKey(vcore::MakeKeyCode('N', 0x0E, vcore::kcCtrl)));
  EXPECT_EQ(0u, bar->CommandOfKey(vcore::MakeKeyCode('O', 0, vcore::kcCtrl)));
  EXPECT_EQ(0u, bar->CommandOfKey(vcore::MakeKeyCode('N', 'n')));  // no Ctrl
  EXPECT_EQ(0u, bar->CommandOfKey(vcore::MakeKeyCode('P', 0, vcore::kcCtrl)));  // Shift missing
  EXPECT_EQ(kPrint, bar->CommandOfKey(vcore::MakeKeyCode('P', 0, vcore::kcCtrl | vcore::kcShift)));
  bar->Uncheck(kSave);
  // Enabling restores the accelerator from the item's own text; nothing has to be added again.
  bar->Enable(kOpen);
  EXPECT_FALSE(bar->IsChecked(kSave));
  EXPECT_EQ(kOpen, bar->CommandOfKey(vcore::MakeKeyCode('O', 0, vcore::kcCtrl)));
  // Emptied, the bar has no accelerators left.
  bar->DeallocateItems();
  EXPECT_TRUE(bar->Items().empty());
  EXPECT_EQ(0u, bar->CommandOfKey(vcore::MakeKeyCode('N', 0, vcore::kcCtrl)));
  delete bar;
}

TEST(MenuItems, ASubMenuIsReplacedInPlaceAndAnIndexPastTheEndChangesNothing) {
  view::CMenuBar* bar = MakeBar();
  const std::size_t count = bar->Items().size();
  ASSERT_NE(nullptr, bar->FindItem(kSave));
  auto* other = new view::CPopUpMenu;
  // The new pop-up holds a single code that the old one lacks, so the two searches below tell
  // which of them is in place.
  other->AddItem("Jiný"_cz, nullptr, 0, nullptr, nullptr, 777);
  bar->SetSubMenu(0, other);
  EXPECT_EQ(count, bar->Items().size());
  EXPECT_EQ(other, bar->Items()[0].Sub.get());
  EXPECT_NE(nullptr, bar->FindItem(777));
  EXPECT_EQ(nullptr, bar->FindItem(kSave));  // the old pop-up went
  // The bar has one title, so count is 1 and this index is the first one past the end.
  bar->SetSubMenu(count, new view::CPopUpMenu);  // taken and deleted
  EXPECT_EQ(count, bar->Items().size());
  delete bar;
}

class Menus : public ::testing::Test {
 protected:
  // Tests that open windows or run pop-ups use this fixture; those on bare menu objects do without
  // it.
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(Menus, AcceleratorOfAnEnabledItemBecomesACommandInTheWindow) {
  view::CBackground bg;
  view::CMenuBar* bar = MakeBar();
  vwin::CWindow win;
  win.Init(TRect{40, 40, 300, 200}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Menu"_cz, bar);
  bg.Register(&win);
  Recorder text;
  text.Init(TRect{0, 0, 200, 100});
  win.Register(&text);
  text.Select();

  vtest::KeyPress(&win, 'N', 0, vcore::kcCtrl);
  // Two events are expected: the key, which the view let pass, and then the command made from it.
  // The assertion ends the test before an empty list is indexed.
  ASSERT_EQ(2u, text.seen.size());
  EXPECT_EQ(vcore::evKeyDown, text.seen[0].first);
  EXPECT_EQ((std::vector<std::uint32_t>{kNew}), text.Commands());

  // Disabled: the key goes by and nothing else comes.
  text.seen.clear();
  // The window already has the bar, so this also shows that the item's state is read at the time
  // of the key press.
  bar->Disable(kNew);
  vtest::KeyPress(&win, 'N', 0, vcore::kcCtrl);
  ASSERT_EQ(1u, text.seen.size());
  EXPECT_EQ(vcore::evKeyDown, text.seen[0].first);
  EXPECT_TRUE(text.Commands().empty());

  // A key the view stops is no accelerator.
  text.seen.clear();
  text.stopKeys = true;
  vtest::KeyPress(&win, 'S', 0, vcore::kcCtrl);
  EXPECT_TRUE(text.Commands().empty());
  text.stopKeys = false;
  vtest::KeyPress(&win, 'S', 0, vcore::kcCtrl);
  EXPECT_EQ((std::vector<std::uint32_t>{kSave}), text.Commands());

  // The window was given the bar, so it is closed before the bar is deleted.
  win.Done();
  text.Done();
  delete bar;
}

// Alt with a title's underlined letter opens that title's pop-up, F10 the
// first enabled one; a disabled title, a letter without Alt, Ctrl+Alt, a
// letter no title underlines and one that is no ASCII letter open none.
TEST(MenuBarKeys, AltWithTheUnderlinedLetterAndF10NameTheTitle) {
  view::CMenuBar bar;
  bar.AddMenu("Úpravy"_cz, 0, nullptr, nullptr, new view::CPopUpMenu);
  bar.AddMenu("Soubor"_cz, 0, nullptr, nullptr, new view::CPopUpMenu);
  bar.AddMenu("Hledat"_cz, 0, nullptr, nullptr, new view::CPopUpMenu);
  bar.AddMenu("Nápověda"_cz, 2, nullptr, nullptr, new view::CPopUpMenu);
  bar.AddMenu("Bez"_cz, -1, nullptr, nullptr, new view::CPopUpMenu);
  // Title 2 is "Hledat", which is why Alt+H expects -1 below.
  bar.MutableItem(2)->Flags |= view::misDisabled;
  // A title of -1 means that none opens. Position 2 of "Nápověda" is its p, one byte per letter in
  // this encoding, so Alt+P gives 3. Shift is ignored with a letter but not with F10. "Bez"
  // underlines nothing, so Alt+B gives -1.
  struct Case {
    std::uint32_t vk, mods;
    std::int32_t title;
  } const cases[] = {
      {'S', vcore::kcAlt, 1},  {'S', vcore::kcAlt | vcore::kcShift, 1}, {'P', vcore::kcAlt, 3},
      {vcore::VK_F10, 0, 0},   {'H', vcore::kcAlt, -1},                 {'S', 0, -1},
      {'S', vcore::kcAlt | vcore::kcCtrl, -1}, {'B', vcore::kcAlt, -1}, {'U', vcore::kcAlt, -1},
      {vcore::VK_F10, vcore::kcShift, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    EXPECT_EQ(c.title, bar.TitleOfKey(vcore::MakeKeyCode(c.vk, 0, c.mods)));
  }
  // F10 skips a disabled first title.
  bar.MutableItem(0)->Flags |= view::misDisabled;
  EXPECT_EQ(1, bar.TitleOfKey(vcore::MakeKeyCode(vcore::VK_F10, 0, 0)));
}

// In a window, Alt+S and F10 run the pop-up (headless: the dialog script
// answers it) and its command reaches the window; a key a view stopped
// opens nothing.
TEST_F(Menus, AltAndF10OpenTheMenuOfTheWindow) {
  const std::string path = ::testing::TempDir() + "menu_bar_answers.txt";
  {
    // The inner block closes the stream, so the answers are on disk before a menu reads them.
    std::ofstream out(path, std::ios::binary);
    // Alt+S takes the first line, 195 (kSave), and F10 the second, 193 (kOpen).
    out << "195\n193\n";
  }
  ASSERT_EQ(0, setenv("QK_DIALOG_ANSWERS", path.c_str(), 1));
  view::CBackground bg;
  view::CMenuBar* bar = MakeBar();
  vwin::CWindow win;
  win.Init(TRect{40, 40, 300, 200}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Menu"_cz, bar);
  bg.Register(&win);
  Recorder text;
  text.Init(TRect{0, 0, 200, 100});
  win.Register(&text);
  text.Select();
  vtest::KeyPress(&win, 'S', 0, vcore::kcAlt);
  vtest::KeyPress(&win, vcore::VK_F10, 0);
  EXPECT_EQ((std::vector<std::uint32_t>{kSave, kOpen}), text.Commands());
  text.seen.clear();
  text.stopKeys = true;
  vtest::KeyPress(&win, 'S', 0, vcore::kcAlt);
  EXPECT_TRUE(text.Commands().empty());
  // The variable belongs to the whole process; left set, it would feed this script to later tests.
  unsetenv("QK_DIALOG_ANSWERS");
  win.Done();
  text.Done();
  delete bar;
}

TEST_F(Menus, PopUpMenuHeadlessTakesTheScriptedCommand) {
  // The scripted answers count on headless mode, so the test ends here without it.
  ASSERT_TRUE(view::IsHeadless());
  const std::string path = ::testing::TempDir() + "menu_answers.txt";
  {
    std::ofstream out(path, std::ios::binary);
    // chosen, cancelled, not in the menu, not a number, disabled, CRLF line
    out << "195\ncancel\n999\nabc\n193\n192\r\n";
  }
  ASSERT_EQ(0, setenv("QK_DIALOG_ANSWERS", path.c_str(), 1));
  view::CPopUpMenu menu;
  menu.AddItem("Nový"_cz, "Ctrl+N", 0, nullptr, nullptr, kNew);
  // A null shortcut text and an underline position of -1 give an item with neither.
  menu.AddItem("Otevřít"_cz, nullptr, -1, nullptr, nullptr, kOpen);
  menu.AddLine();
  menu.AddItem("Uložit"_cz, nullptr, -1, nullptr, nullptr, kSave);
  menu.Disable(kOpen);
  menu.InitItems();
  EXPECT_GT(menu.Rect.w, 0);
  EXPECT_GT(menu.Rect.h, 0);
  // Each call uses up one line, even one that is refused. So 195 gives kSave, the next four lines
  // give 0, and 192 gives kNew despite its carriage return. The seventh call finds the script at
  // its end and gives 0.
  const std::vector<std::uint32_t> want = {kSave, 0, 0, 0, 0, kNew, 0};
  std::vector<std::uint32_t> got;
  for (std::size_t i = 0; i < want.size(); ++i) got.push_back(menu.DoMenu(10, 20));
  EXPECT_EQ(want, got);
  unsetenv("QK_DIALOG_ANSWERS");
  // With no script named, a headless pop-up counts as cancelled.
  EXPECT_EQ(0u, menu.DoMenu(10, 20));
}

}  // namespace menu_tests
