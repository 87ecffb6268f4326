// The string control in a running application, typed into through the
// framework's key events: its looks (plain, with the enter button, in
// password mode) against goldens, the history in its cases, Enter handing
// the text on to OnOutput, the output, the receivers and the wave player,
// password mode keeping nothing, refused characters, auto_update; and the
// faults of its section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_main/session.h"
#include "qk_serv/wave_player.h"
#include "section_compiler.h"
#include "textkit_host.h"
#include "vi_textkitc/string_control.h"

namespace {

namespace fs = std::filesystem;
using vi_basic_test::CTestHost;
using vi_basic_test::FindInstrument;
using vi_basic_test::HasLine;
using vi_textkitc::CStringControl;

// The wave player of the tests: it keeps the names it was handed.
class CRecordingPlayer : public qk_serv::CDWWavePlayer {
 public:
  std::vector<std::string> Played;
  bool PlayWaveFile(qk::DWORD nameHigh, const char* name, qk_comp::CQKRed*) override {
    Played.emplace_back(name, ::strnlen(name, nameHigh + 1));
    return true;
  }
};

std::uint32_t KeyOf(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) && u < 0x80 ? std::uint32_t(std::toupper(u)) : 0;
}

class StringControlRun : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
    saved = qk_main::WavePlayer;
    qk_main::WavePlayer = &player;
    dir = vi_basic_test::NewTempFolder("control");
    fs::copy_file(vi_basic_test::FixturePath("click.wav"), dir / "click.wav");
    ASSERT_TRUE(host.Run(vi_textkit_test::PlaceFixture("string_control.qk", dir))) << host.Error;
    ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "ready"); }));
    main = host.TopInstrument("main");
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override {
    host.Stop();
    qk_main::WavePlayer = saved;
    EXPECT_FALSE(host.StoppedAfterError());
    fs::remove_all(dir);
  }
  CStringControl* Control(const char* name) { return static_cast<CStringControl*>(FindInstrument(main, name)); }
  // Clicks into the line, so that it is selected, and types.
  void Type(CStringControl* c, const std::string& text) {
    std::int32_t x = 0, y = 0;
    ASSERT_TRUE(c->Edit->PosInTop(x, y));
    vtest::Click(c->GetTop(), x + 4, y + 4);
    for (char ch : text) vtest::KeyPress(c->GetTop(), KeyOf(ch), static_cast<std::uint8_t>(ch));
  }
  void Key(CStringControl* c, std::uint32_t vk, std::uint8_t ch = 0) { vtest::KeyPress(c->GetTop(), vk, ch); }
  void Enter(CStringControl* c) { Key(c, vcore::VK_RETURN, '\r'); }

  CTestHost host;
  CRecordingPlayer player;
  qk_serv::CDWWavePlayer* saved = nullptr;
  fs::path dir;
  qk_vinst::CInstrument* main = nullptr;
};

TEST_F(StringControlRun, LooksOfThePlainTheButtonAndThePasswordLine) {
  CStringControl* secret = Control("secret");
  ASSERT_NE(secret, nullptr);
  // The password line still holds its text; it shows stars.
  EXPECT_EQ(secret->Edit->Text(), "heslo");
  EXPECT_EQ(secret->Edit->Options(), vi_textkitc::kPasswordOptions);
  ASSERT_NE(Control("button")->Button, nullptr);
  EXPECT_EQ(Control("button")->Edit->Rect.w, 200 - 20);
  ExpectGolden("string_control", vtest::WindowImage(main), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
}

TEST_F(StringControlRun, EnterHandsTheTextOnWithItsSoundAndReceivers) {
  CStringControl* plain = Control("plain");
  ASSERT_NE(plain, nullptr);
  // SetIgnoreChars('xy') ran: those are refused.
  Type(plain, "axbyc");
  EXPECT_EQ(plain->Edit->Text(), "abc");
  EXPECT_FALSE(HasLine(host, "OnOutput abc")) << "a change alone hands nothing on";
  Enter(plain);
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "watcher abc"); }));
  EXPECT_TRUE(HasLine(host, "OnOutput abc"));
  ASSERT_EQ(player.Played.size(), 1u);
  // The redirection answers the found file's full path in its own form.
  std::string played = player.Played[0];
  std::replace(played.begin(), played.end(), '\\', '/');
  EXPECT_EQ(played, (dir / "click.wav").string());
  // An empty set refuses nothing.
  qk_def::TValue none{}, result{};
  qk_def::SetValueString(&none, 0, "");
  char text[256] = "";
  ASSERT_TRUE(plain->Invoke(vi_textkitc::prSetIgnoreChars, &none, result, sizeof text - 1, text));
  qk_def::DoneValue(&none);
  Type(plain, "xy");
  EXPECT_EQ(plain->Edit->Text(), "abcxy");
  // 256 characters: the line keeps 255, and those are handed on.
  for (int i = 0; i < 5; ++i) Key(plain, vcore::VK_BACK, '\b');
  Type(plain, std::string(256, 'w'));
  EXPECT_EQ(plain->Edit->Text(), std::string(255, 'w'));
  Enter(plain);
  EXPECT_TRUE(HasLine(host, "OnOutput " + std::string(255, 'w')));
  EXPECT_EQ(std::string(plain->Text), std::string(255, 'w'));
}

TEST_F(StringControlRun, BelowItsAccessLevelsTheLineRefusesInputWithTheRefusedMouse) {
  qk_vinst::CInstrument* panel = host.TopInstrument("guarded_panel");
  ASSERT_NE(panel, nullptr);
  auto* guarded = static_cast<CStringControl*>(FindInstrument(panel, "guarded"));
  ASSERT_NE(guarded, nullptr);
  const qk::DWORD level = qk_main::LoginLevel;
  qk_main::LoginLevel = 2;
  vgr::SetStockMouse(vgr::smArrow);
  Type(guarded, "ab");
  EXPECT_EQ(guarded->Edit->Text(), "");
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smRefused);
  qk_main::LoginLevel = 6;
  Type(guarded, "ab");
  EXPECT_EQ(guarded->Edit->Text(), "ab");
  qk_main::LoginLevel = level;
}

TEST_F(StringControlRun, TheHistoryKeepsWhatItsCasesSay) {
  CStringControl* three = Control("three");
  CStringControl* none = Control("none");
  CStringControl* first = Control("first");
  CStringControl* secret = Control("secret");
  ASSERT_TRUE(three && none && first && secret);
  // Three of five: Up from the newest shows the fifth, fourth, third, then
  // the fifth again.
  for (const char* t : {"t1", "t2", "t3", "t4", "t5"}) {
    Type(three, t);
    Enter(three);
    for (int i = 0; i < 2; ++i) Key(three, vcore::VK_BACK, '\b');
  }
  EXPECT_EQ(three->HistoryCount, 3u);
  std::vector<std::string> shown;
  for (int i = 0; i < 4; ++i) {
    Key(three, vcore::VK_UP);
    shown.push_back(three->Edit->Text());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"t5", "t4", "t3", "t5"}));
  // A recalled text is handed on without being stored again.
  Enter(three);
  EXPECT_EQ(std::string(three->Text), "t5");
  EXPECT_EQ(three->HistoryCount, 3u);
  Key(three, vcore::VK_DOWN);
  EXPECT_EQ(three->Edit->Text(), "t4");
  // A history of 0 keeps nothing: Up leaves the line as it is.
  Type(none, "a");
  Enter(none);
  EXPECT_EQ(none->HistoryCount, 0u);
  Key(none, vcore::VK_UP);
  EXPECT_EQ(none->Edit->Text(), "a");
  EXPECT_FALSE(none->Modified);
  // Enter before any typing stores the initial text.
  Type(first, "");
  Enter(first);
  ASSERT_EQ(first->HistoryCount, 1u);
  Key(first, vcore::VK_BACK, '\b');
  Key(first, vcore::VK_UP);
  EXPECT_EQ(first->Edit->Text(), "počátek"_cz);
  // Passwords are never kept.
  Type(secret, "abc");
  Enter(secret);
  EXPECT_EQ(std::string(secret->Text), "hesloabc");
  EXPECT_EQ(secret->HistoryCount, 0u);
  Key(secret, vcore::VK_UP);
  EXPECT_EQ(secret->Edit->Text(), "hesloabc");
}

TEST_F(StringControlRun, AutoUpdateFollowsTheOutputElement) {
  ASSERT_TRUE(vi_basic_test::PumpUntil([&] { return HasLine(host, "followed"); }));
  EXPECT_EQ(Control("follows")->Edit->Text(), "nový"_cz);
}

TEST(StringControl, FaultyEntriesEndReadingWithTheirMessages) {
  CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_textkit_test::StartHost(host, error)) << error;
  struct TCase {
    const char* Body;
    const char* Message;
  } cases[] = {
      {"blink = b; blink = b;", "Výraz redefinován"},
      {"nothing = 1;", "Neznámý identifikátor"},
      {"colors; shade = red; end_colors;", "Neznámé klíčové slovo"},
      {"blink_colors; selected_ink = red; end_blink_colors", "Pokus o čtení za koncem kódu přístroje"},
      {"7;", "Očekáván identifikátor"},
      {"output = s; history = 5; enter_button; password_mode; auto_update; init_value = 'a'; sound = 'x.wav';"
       " colors; border = red; selected_paper = blue; end_colors; font = 'Arial', 10, normal;",
       ""},
  };
  for (const TCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(std::string("var s : string {init_value = ''}; b : boolean {init_value = false}; end_var;\n"
                          "instrument\n  string_control d; ") +
              k.Body + " end_string_control;\nend_instrument;\n");
    EXPECT_EQ(c.Errors.empty() ? std::string() : c.Errors[0], k.Message) << k.Body;
  }
  host.Stop();
}

}  // namespace
