// The environment's texts against their golden CP1250 list, and the
// password dialog: run modally with steps from a timer (asterisks, entry
// states, OK, Cancel, closing, capacity) and headless from the dialog
// script, whose log names the question and never the answer.
#include "golden_files.h"
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qke_com/password.h"
#include "qke_com/texts.h"
#include "views/vcore.h"
#include "views/view.h"
#include "views/vkeys.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace texts_password_tests {

namespace fs = std::filesystem;

// Joins the whole table into one string of Name=Text lines, so a changed order, a missing entry or
// one differing byte fails the comparison.
TEST(Texts, EveryTextEqualsTheGoldenListByteForByte) {
  std::size_t count = 0;
  const qke_msg_::TTextEntry* texts = qke_msg_::Texts(count);
  std::string list;
  for (std::size_t i = 0; i < count; ++i) {
    // High has to equal the full length, so "abc" needs 3, which is also the index of its
    // terminator. A zero byte inside a text would fail here, as strlen stops at it.
    EXPECT_EQ(std::strlen(texts[i].Text), texts[i].High) << texts[i].Name;
    list += std::string(texts[i].Name) + "=" + texts[i].Text + "\n";
  }
  std::stringstream golden;
  // Binary mode keeps the CP1250 bytes and line ends as stored. A file that can't be opened leaves
  // golden empty, and the comparison below then fails.
  golden << std::ifstream(fs::path(QK_TEST_DATA_DIR) / "texts.golden", std::ios::binary).rdbuf();
  EXPECT_EQ(320u, count);
  EXPECT_EQ(golden.str(), list);
  // A few by name, as their users reach them.
  EXPECT_STREQ("\\nepojmenovan\xE1 aplikace", qke_msg_::sUntitled);
  EXPECT_STREQ(" bajt\xF9", qke_msg_::_SpBytesE0);
  // Compared as a difference, because the counter belongs to the whole process and may already
  // have been raised before this test.
  const int before = qke_msg_::InitCount();
  qke_msg_::Init_();
  qke_msg_::Init_();
  EXPECT_EQ(before + 2, qke_msg_::InitCount());
}

// Runs the window modally while steps run one by one from a timer.
std::uint32_t RunWithSteps(view::CBackground& bg, qke_psw::CPasswordWindow& w, char* buffer, qk::DWORD high,
                           bool& answer, std::vector<std::function<void()>> steps) {
  // Ask returns only when the dialog has ended, so answer gets its value after the last step; a
  // step can't read the result yet.
  vtest::RunWithSteps([&] { answer = w.Ask(&bg, high, buffer); }, std::move(steps));
  return answer;
}

// Sends one key press per character with key code 0. The cast keeps bytes above 127 positive: 0xE1
// arrives as 225, not as -31 where char is signed.
void TypeText(qke_psw::CPasswordWindow& w, const std::string& text) {
  for (char c : text) vtest::KeyPress(&w, 0, static_cast<std::uint8_t>(c));
}
void Enter(qke_psw::CPasswordWindow& w) { vtest::KeyPress(&w, vcore::VK_RETURN, '\r'); }

class Password : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qke_psw::Init_();
  }
};

// Enter is needed twice: the first ends the entry and enables OK, the second presses OK and ends
// the modal run.
TEST_F(Password, TypingShowsAsterisksAndEnterEndsTheEntry) {
  view::CBackground bg;
  qke_psw::CPasswordWindow w(false);
  EXPECT_EQ(vcore::TRect({0, 0, 231, 67}).w, w.Rect.w);
  char buffer[80] = "stale";
  bool answer = false;
  // Starts as false, so the check after the run also fails when the step that sets it never ran.
  bool okDisabledWhileTyping = false;
  RunWithSteps(bg, w, buffer, 79, answer, {
      [&] { TypeText(w, "abc"); },
      [&] {
        okDisabledWhileTyping = w.ok.IsDisabled();
        EXPECT_EQ("abc", w.box.Text());
        ExpectGolden("password_abc", vtest::WindowImage(&w), 0, 0.05);
      },
      [&] { Enter(w); },
      [&] {
        EXPECT_FALSE(w.ok.IsDisabled());
        EXPECT_TRUE(w.ok.IsSelected());
      },
      [&] { Enter(w); },
  });
  EXPECT_TRUE(okDisabledWhileTyping);
  EXPECT_TRUE(answer);
  EXPECT_STREQ("abc", buffer);
}

// Two rounds in one run: "first" then "other" differ and start over, "same" twice matches. Only
// then is OK enabled, and the last Enter takes it.
TEST_F(Password, ConfirmationAsksTwiceAndStartsOverOnADifferentEntry) {
  view::CBackground bg;
  qke_psw::CPasswordWindow w(true);
  char buffer[80] = {};
  bool answer = false;
  RunWithSteps(bg, w, buffer, 79, answer, {
      [&] { TypeText(w, "first"); Enter(w); },
      [&] {
        EXPECT_EQ(qke_psw::esRepeated, w.entryState);
        EXPECT_STREQ("Zopakujte heslo:", w.label.Text().c_str());
        EXPECT_TRUE(w.box.Text().empty());
        ExpectGolden("password_retype", vtest::WindowImage(&w), 0, 0.05);
      },
      [&] { TypeText(w, "other"); Enter(w); },
      [&] {
        // The label reads the same as before the mismatch, so it is the state that tells whether
        // the next text counts as a first entry.
        EXPECT_EQ(qke_psw::esFirst, w.entryState);
        EXPECT_STREQ("Zopakujte heslo:", w.label.Text().c_str());
        EXPECT_TRUE(w.box.Text().empty());
        EXPECT_TRUE(w.ok.IsDisabled());
      },
      [&] { TypeText(w, "same"); Enter(w); },
      [&] { TypeText(w, "same"); Enter(w); },
      [&] { EXPECT_FALSE(w.ok.IsDisabled()); Enter(w); },
  });
  EXPECT_TRUE(answer);
  EXPECT_STREQ("same", buffer);
}

TEST_F(Password, CancelCloseAndCapacity) {
  view::CBackground bg;
  const struct {
    const char* what;
    std::function<void(qke_psw::CPasswordWindow&)> end;
  } endings[] = {
      {"cancel", [](qke_psw::CPasswordWindow& w) { view::CEventHandler::Send(&w, vcore::evBroadcast, 5); }},
      {"close", [](qke_psw::CPasswordWindow& w) { view::CEventHandler::Send(&w, vcore::evBroadcast, 33); }},
  };
  for (const auto& e : endings) {
    SCOPED_TRACE(e.what);
    qke_psw::CPasswordWindow w(false);
    // The buffer and the answer both start with the wrong value, so the checks pass only if the
    // run empties the one and clears the other.
    char buffer[80] = "stale";
    bool answer = true;
    // The entry is finished with Enter before the ending is sent, so even a password that OK would
    // accept has to be dropped.
    RunWithSteps(bg, w, buffer, 79, answer, {[&] { TypeText(w, "abc"); Enter(w); }, [&] { e.end(w); }});
    EXPECT_FALSE(answer);
    EXPECT_STREQ("", buffer);
  }
  // A buffer of capacity 20 takes the first 20 of 30 characters.
  qke_psw::CPasswordWindow w(false);
  // Capacity is the highest index: 20 means 20 characters at 0 to 19 and the terminator at 20,
  // hence 21 bytes. The kept text ends with "t".
  char buffer[21] = {};
  bool answer = false;
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  RunWithSteps(bg, w, buffer, 20, answer, {[&] { TypeText(w, thirty); Enter(w); }, [&] { Enter(w); }});
  EXPECT_TRUE(answer);
  EXPECT_EQ(thirty.substr(0, 20), std::string(buffer));
  // No owner: FALSE and nothing shown.
  char none[10] = "stale";
  EXPECT_FALSE(qke_psw::GetPassword(false, nullptr, 9, none));
  EXPECT_STREQ("", none);
}

TEST_F(Password, HeadlessAnswersComeFromTheScriptAndAreNeverLogged) {
  view::CBackground bg;
  // The process number keeps test programs that run at the same time from sharing one script.
  const fs::path script = fs::temp_directory_path() / ("qke_psw_" + std::to_string(::getpid()));
  // Unlike the window, the headless form doesn't start over: "tajemstvi" followed by "jine" ends
  // at once with false and an empty text.
  const struct {
    const char* what;
    std::vector<std::string> lines;
    bool confirm;
    bool answer;
    const char* password;
  } cases[] = {
      {"a line", {"tajemstvi"}, false, true, "tajemstvi"},
      {"confirmed", {"tajemstvi", "tajemstvi"}, true, true, "tajemstvi"},
      {"confirmation differs", {"tajemstvi", "jine"}, true, false, ""},
      {"cancel", {"cancel"}, false, false, ""},
      {"empty script", {}, false, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The inner block closes the stream, so the lines are written out before GetPassword reads
      // them. With no lines it still leaves an empty file.
      std::ofstream out(script, std::ios::binary | std::ios::trunc);
      for (const auto& l : c.lines) out << l << "\n";
    }
    ::setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
    char buffer[80] = "stale";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(c.answer, qke_psw::GetPassword(c.confirm, &bg, 79, buffer));
    // Ends the capture, which must happen in each round, since googletest allows only one capture
    // of stderr at a time.
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_STREQ(c.password, buffer);
    EXPECT_NE(std::string::npos, log.find("Heslo QKX souboru")) << log;
    EXPECT_EQ(std::string::npos, log.find("tajemstvi")) << log;
    // Another script starts from its first line: a new file each case.
    fs::remove(script);
  }
  ::unsetenv("QK_DIALOG_ANSWERS");
  // An owner is given here, unlike in the test with a null owner, so the false answer comes from
  // the unset variable alone.
  char buffer[80] = "stale";
  EXPECT_FALSE(qke_psw::GetPassword(false, &bg, 79, buffer)) << "no script";
  EXPECT_STREQ("", buffer);
}

}  // namespace texts_password_tests
