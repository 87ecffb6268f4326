// The keyboard in a running application: a table of raw key codes given
// to the framework's event hook against the items they match, two items
// acting on one key with their outputs and receivers, a false condition
// and Disable that do nothing, real key presses through Qt; and the
// faults of its section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "section_compiler.h"
#include "system_host.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_basic_test::HasLine;

// The items that a hooked event made write their values.
std::vector<std::string> Items(CTestHost& host, std::size_t from) {
  std::vector<std::string> items;
  for (std::size_t i = from; i < host.DebugLines.size(); ++i)
    if (host.DebugLines[i].rfind("item  ", 0) == 0) items.push_back(host.DebugLines[i].substr(6));
  return items;
}

class KeyboardRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
    dir = vi_basic_test::NewTempFolder("keyboard");
    ASSERT_TRUE(host.Run(vi_system_test::PlaceFixture("keyboard.qk", dir))) << host.Error;
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
  }
  void TearDown() override {
    host.Stop();
    EXPECT_FALSE(host.StoppedAfterError());
    fs::remove_all(dir);
  }
  // A key event of the kind and code given to the hooks, as the router
  // gives them; the items it made write their values.
  std::vector<std::string> Hooked(std::uint32_t kind, std::uint32_t code) {
    const std::size_t from = host.DebugLines.size();
    vcore::TEvent ev;
    ev.Kind = kind;
    ev.Code = code;
    view::CallEventHooks(&ev);
    return Items(host, from);
  }
  CTestHost host;
  fs::path dir;
};

using V = std::vector<std::string>;

TEST_F(KeyboardRun, RawCodesMatchTheItemsTheNormalisationGives) {
  constexpr std::uint32_t press = vcore::evKeyDown, repeat = vcore::evKeyRepeat, release = vcore::evKeyUp, state = 8;
  struct TCase {
    std::uint32_t Kind, Code;
    V Items;
  } cases[] = {
      {press, 0x24303, {"1"}},        // ctrl+C: the character from the virtual-key byte
      {press, 0x4363, {}},            // plain c: no item without flags has c
      {press, 0x4161, {"2"}},         // a matches 'A'
      {press, 0x0D0D, {"3"}},         // Enter
      {press, 0x20D0A, {"4"}},        // ctrl+Enter: only the item with ctrl
      {press, 0x40D0D, {}},           // alt+Enter: no item with alt
      {state, 0x10000, {"5"}},        // a state event with the left Shift
      {state, 0x30000, {}},           // not with more modifiers
      {press, 0x17000, {"7"}},        // shift+F1
      {repeat, 0x17000, {"7"}},       // and its repeat
      {press, 0x87000, {"8"}},        // the right Shift with F1
      {press, 0x43500, {"9"}},        // alt+5
      {press, 0x45100, {"10"}},       // alt+Q
      {press, 0x10909, {"11"}},       // shift+Tab
      {press, 0x2020, {"12"}},        // a space is the key space
      {press, 0x22600, {"13"}},       // ctrl+Up
      {press, 0x2600, {}},            // Up alone: no item without flags has it
      {release, 0x1B1B, {"14"}},      // Esc released
      {press, 0x1B1B, {}},            // Esc pressed: that item takes releases
      {press, 0x7000, {}},            // F1 without Shift
  };
  for (const TCase& k : cases) EXPECT_EQ(Hooked(k.Kind, k.Code), k.Items) << std::hex << k.Code;
}

TEST_F(KeyboardRun, MatchingItemsActInOrderUnderTheirCondition) {
  const std::size_t from = host.DebugLines.size();
  Hooked(vcore::evKeyDown, 0x5878);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "after  true"); }));
  EXPECT_TRUE(HasLine(host, "one"));
  EXPECT_TRUE(HasLine(host, "two"));
  EXPECT_TRUE(HasLine(host, "second  false"));
  int afters = 0;
  for (std::size_t i = from; i < host.DebugLines.size(); ++i) afters += host.DebugLines[i].rfind("after", 0) == 0;
  EXPECT_EQ(afters, 1) << "the instrument's receivers run once";
  // A false condition and Disable: nothing runs.
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "disabled"); }));
  const std::size_t quiet = host.DebugLines.size();
  Hooked(vcore::evKeyDown, 0x5878);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "enabled"); }));
  for (std::size_t i = quiet; i < host.DebugLines.size(); ++i) EXPECT_NE(host.DebugLines[i], "one");
  // Enabled again, the hook is back.
  const std::size_t again = host.DebugLines.size();
  Hooked(vcore::evKeyDown, 0x5878);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] {
    for (std::size_t i = again; i < host.DebugLines.size(); ++i)
      if (host.DebugLines[i] == "one") return true;
    return false;
  }));
}

// Real key presses through Qt into a window of the application reach the
// hook with the framework's codes.
TEST_F(KeyboardRun, RealKeyPressesReachTheItems) {
  view::CBackground background;
  vwin::CWindow window;
  window.Init(vcore::TRect{0, 0, 100, 60}, vwin::wsTitle | vwin::wsFrame, "keys");
  background.Register(&window);
  window.Select();
  std::size_t from = host.DebugLines.size();
  vtest::KeyPress(&window, 'C', 3, vcore::kcCtrl);
  EXPECT_EQ(Items(host, from), V{"1"});
  from = host.DebugLines.size();
  vtest::ShiftKey(&window, false, true);
  vtest::KeyPress(&window, vcore::VK_F1, 0, vcore::kcShift);
  vtest::ShiftKey(&window, false, false);
  EXPECT_EQ(Items(host, from), V{"7"});
  from = host.DebugLines.size();
  vtest::ShiftKey(&window, true, true);
  vtest::KeyPress(&window, vcore::VK_F1, 0, vcore::kcExtend);
  vtest::ShiftKey(&window, true, false);
  EXPECT_EQ(Items(host, from), V{"8"});
  window.Done();
}

TEST(Keyboard, FaultySectionsEndReadingWithTheirMessages) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_system_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"item; key = 'ff'; end_item;", "Neznámý identifikátor"},
      {"item; key = 'F1'; end_item;", "Neznámý identifikátor"},
      {"item; event = press; end_item; item; key = 'a'; end_item;", "Událost nebyla nadefinována"},
      {"item; event = press release; end_item;", "Očekávána , ;"},
      {"item; event = push; end_item;", "Neznámý identifikátor"},
      {"item; flags = shift; end_item;", "Neznámý identifikátor"},
      {"item; event = press; logic = toggle; end_item;", "Neznámý identifikátor"},
      {"item; event = press; logic = 1; end_item;", "Očekáván identifikátor"},
      {"condition = b; condition = b;", "Výraz redefinován"},
      {"item; event = press; expression = 1; expression = 2; end_item;", "Výraz redefinován"},
      {"nothing = 1;", "Neznámý identifikátor"},
      {"7;", "Očekáván identifikátor"},
      {"condition = b; output = r; item; event = press, release, repeat, state; flags = lshift, ctrl, alt, rshift;"
       " key = 'backspace'; expression = r + 1; output = b; logic = set_false; end_item;"
       " item; event = state; key = ''; end_item;",
       ""},
  };
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("var b : boolean {init_value = false}; r : real {init_value = 0}; end_var;\n"
                          "instrument\n  keyboard k; ") +
              k.Body + " end_keyboard;\nend_instrument;\n");
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

}  // namespace
