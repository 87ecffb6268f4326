// The string switch in a running application: its items and marks, the
// index output on every hand-on, SetIndex without OnOutputChanged, the
// list procedures that leave the text alone, the list closed and opened
// after ShowListBox against goldens, HideListBox taking the choice; and
// the faults of its section.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "section_compiler.h"
#include "textkit_host.h"
#include "vi_textkitsw/string_switch.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_textkitsw::CStringSwitch;

// Runs the framework's own loop (whose idle turns deliver the idle-time
// events the test pump does not) until the condition holds.
bool RunLoopUntil(const std::function<bool()>& until, int ms = vi_basic_test::kHostWaitMs) {
  bool ok = false;
  QTimer poll;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (until()) {
      ok = true;
      poll.stop();
      view::Quit(0);
    } else if (std::chrono::steady_clock::now() > deadline) {
      poll.stop();
      view::Quit(1);
    }
  });
  poll.start(2);
  view::Run();
  return ok;
}

TEST(StringSwitch, ItemsProceduresAndTheDropDownList) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  const fs::path dir = vi_basic_test::NewTempFolder("switch");
  ASSERT_TRUE(vi_textkit_test::RunUntilEnd(host, vi_textkit_test::PlaceFixture("string_switch.qk", dir), error))
      << error;
  vi_textkit_test::ExpectGoldenLines("string_switch.txt", host.DebugLines);
  qk_vinst::CInstrument* main = host.TopInstrument("main");
  ASSERT_NE(main, nullptr);
  auto* sw = static_cast<CStringSwitch*>(FindInstrument(main, "sw"));
  auto* bare = static_cast<CStringSwitch*>(FindInstrument(main, "bare"));
  ASSERT_TRUE(sw && bare);
  // Without items: one empty string, selected.
  EXPECT_EQ(bare->Combo->Count(), 1);
  EXPECT_EQ(bare->Combo->GetSelIndex(), 1);
  EXPECT_EQ(bare->Combo->GetString(1), "");
  // The items read stay as the source gave them; the first mark counts.
  ASSERT_EQ(sw->Items.count, 3u);
  EXPECT_EQ(sw->SelectedItem, 2u);
  EXPECT_FALSE(static_cast<vi_textkitsw::CSwitchItem*>(sw->Items.first->next->next)->Selected);
  EXPECT_EQ(sw->Combo->Count(), 4) << "three items, then one added, one inserted and one deleted";
  ExpectGolden("string_switch_closed", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);

  // ShowListBox opens the list at the next idle turn; HideListBox(true)
  // takes the choice as an Enter.
  qk_def::TValue result{}, yes{};
  char text[256] = "";
  ASSERT_TRUE(sw->Invoke(vi_textkitsw::prShowListBox, nullptr, result, sizeof text - 1, text));
  ASSERT_TRUE(RunLoopUntil([&] { return sw->Combo->DropDownList() != nullptr; }));
  ExpectGolden("string_switch_open", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff,
               vi_basic_test::kTextShare);
  qk_def::SetValueBoolean(&yes, true);
  const std::size_t lines = host.DebugLines.size();
  ASSERT_TRUE(sw->Invoke(vi_textkitsw::prHideListBox, &yes, result, sizeof text - 1, text));
  EXPECT_EQ(sw->Combo->DropDownList(), nullptr);
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return host.DebugLines.size() > lines; }));
  // With the list closed HideListBox has nothing to send its key to; an
  // id past the table is refused.
  const std::string shown = sw->Text;
  EXPECT_TRUE(sw->Invoke(vi_textkitsw::prHideListBox, &yes, result, sizeof text - 1, text));
  EXPECT_EQ(sw->Combo->DropDownList(), nullptr);
  EXPECT_EQ(sw->Text, shown);
  EXPECT_FALSE(sw->Invoke(vi_textkitsw::kSwitchProcedures, &yes, result, sizeof text - 1, text));
  host.Stop();
  EXPECT_FALSE(host.StoppedAfterError());
  fs::remove_all(dir);
}

TEST(StringSwitch, FaultyEntriesEndReadingWithTheirMessages) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"item; text = 'a'; colour = 1; end_item;", "Neznámé klíčové slovo"},
      {"item; 7; end_item;", "Očekáván identifikátor"},
      {"item; text = 'a';", "Pokus o čtení za koncem kódu přístroje"},
      {"index_output = s;", "nesprávný typ"},
      {"blink = b; blink = b;", "Výraz redefinován"},
      {"nothing = 1;", "Neznámý identifikátor"},
      {"output = s; index_output = r; enter_button; auto_update; item; text = 'a'; text = 'b'; selected; end_item;",
       ""},
  };
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("var s : string {init_value = ''}; r : real {init_value = 0};"
                          " b : boolean {init_value = false}; end_var;\n"
                          "instrument\n  string_switch d; ") +
              k.Body + " end_string_switch;\nend_instrument;\n");
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

}  // namespace
