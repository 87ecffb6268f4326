// The client's login window for a remote server, its input scripted.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "../../../../platform/views/tests/golden_files.h"
#include "ipclink/netstatus.h"
#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_rcomm/ask_login.h"
#include "testkit/own_process.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace {

using qk::DWORD;

// Drives AskLogin along two paths and checks the returned code together with the name and password
// buffers. In the fixture, a script queued on a timer finds the window under the background, types
// into it and sends it a broadcast while AskLogin is still running. The headless cases run in
// processes of their own, where the answers come from a file named by an environment variable.
// Both paths fill the buffers with old text first, so a refusal has to clear them actively to
// pass.
class AskLoginWindow : public ::testing::Test {
 protected:
  view::CBackground* background = nullptr;
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    qk_rcomm::ShowLoginWindowHeadless(true);  // the test is the user at the window
    background = new view::CBackground;
    qk_main::PBackground = background;
  }
  void TearDown() override {
    qk_rcomm::ShowLoginWindowHeadless(false);
    qk_main::PBackground = nullptr;
    // The global is cleared first, so it never points at a background that is being ended or
    // deleted.
    background->Done();
    delete background;
  }
  // Runs AskLogin while script acts on the window once it is shown.
  template <class Script>
  DWORD Ask(Script script, char (&name)[64], char (&password)[64]) {
    std::strcpy(name, "stare");
    std::strcpy(password, "stare");
    bool ran = false;
    // Queued before AskLogin is called, because that call returns only after the window is
    // answered; the script therefore runs from inside the call. Capturing by reference works since
    // Ask's locals outlive it.
    QTimer::singleShot(0, [&] {
      auto* w = dynamic_cast<qk_rcomm::CLoginWindow*>(background->Children().empty() ? nullptr
                                                                                      : background->Children().front());
      // A failed assertion leaves only this lambda, so ran stays false and the check after
      // AskLogin fails as well.
      ASSERT_NE(nullptr, w);
      script(w);
      ran = true;
    });
    // 63 is the highest length, which leaves the last of the 64 bytes for the terminator.
    const DWORD r = qk_rcomm::AskLogin(u"sklad.firma.cz", "192.0.2.7:9034", 63, name, 63, password);
    EXPECT_TRUE(ran);
    return r;
  }
  static void Send(vwin::CWindow* w, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    w->ReceiveEvent(&e);
  }
};

TEST_F(AskLoginWindow, ConfirmGivesTheTypedTexts) {
  char name[64], password[64];
  const DWORD r = Ask(
      [&](qk_rcomm::CLoginWindow* w) {
        EXPECT_EQ("Přihlášení QuorvikLab"_cz, w->WinTitle());
        EXPECT_STREQ("sklad.firma.cz", w->ServerName);
        EXPECT_STREQ("192.0.2.7:9034", w->ServerAddress);
        w->NameBox->SetText("anna");
        w->PasswordBox->SetText("tajne-heslo");
        ExpectGolden("ask_login", vtest::WindowImage(w), 48, 0.03);
        // Sent last, since this broadcast ends the window and the texts must already be in the
        // boxes.
        Send(w, 4);
      },
      name, password);
  EXPECT_EQ(0u, r);
  EXPECT_STREQ("anna", name);
  EXPECT_STREQ("tajne-heslo", password);
}

TEST_F(AskLoginWindow, CancelOrCloseRefuses) {
  for (std::uint32_t code : {std::uint32_t(vcore::cmCancel), std::uint32_t(vcore::cmClose)}) {
    char name[64], password[64];
    const DWORD r = Ask(
        [&](qk_rcomm::CLoginWindow* w) {
          w->NameBox->SetText("anna");
          w->PasswordBox->SetText("heslo");
          Send(w, code);
        },
        name, password);
    EXPECT_EQ(vnet::stAuthorizationRefused, r) << code;
    // Neither the typed "anna" nor the earlier "stare" may survive a refusal.
    EXPECT_STREQ("", name);
    EXPECT_STREQ("", password);
  }
}

// Without a display nobody answers the window: the dialog script does, and
// without a script the login is refused at once, with a line in the log.
// Each test in a process of its own that starts with its setting of the
// script; a script missing from its file is none either.
std::string AskLoginScript() { return ::testing::TempDir() + "ask_login_answers.txt"; }

struct TAskLoginCase {
  const char* script;  // null: no script in the file
  DWORD want;
  const char* name;
  const char* password;
};

void ExpectHeadlessLogin(const TAskLoginCase& c) {
  SCOPED_TRACE(c.script != nullptr ? c.script : "no script");
  ASSERT_TRUE(view::Init_());
  ASSERT_TRUE(view::IsHeadless());
  qk_rcomm::ShowLoginWindowHeadless(false);
  // The stream is a temporary, so the file is closed and complete before AskLogin reads it. A null
  // script removes what an earlier case wrote.
  if (c.script != nullptr)
    std::ofstream(AskLoginScript(), std::ios::trunc) << c.script;
  else
    std::remove(AskLoginScript().c_str());
  // Drains the log, so an entry with the same address from an earlier case can't count for this
  // one.
  qk_main::TakeLogEntries();
  char name[64] = "stare", password[64] = "stare";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(c.want, qk_rcomm::AskLogin(u"sklad.firma.cz", "192.0.2.7:9034", 63, name, 63, password));
  // The time limit catches a login that waits for a user instead of refusing.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_STREQ(c.name, name);
  EXPECT_STREQ(c.password, password);
  bool logged = false;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    logged = logged || e.Text.find("192.0.2.7:9034") != std::string::npos;
  // A refusal must log the server's address, and a successful login must not.
  EXPECT_EQ(c.want != 0, logged);
}

TEST(AskLoginHeadless, TheScriptAnswersAndWithoutItTheLoginIsRefusedAtOnce) {
  if (!testkit::RunInOwnProcess({{"QK_DIALOG_ANSWERS", AskLoginScript()}})) return;
  // The second case cancels after a name was already given, so "anna" must not be left in the
  // buffer.
  const TAskLoginCase cases[] = {
      {"anna\nheslo\n", 0, "anna", "heslo"},
      {"anna\ncancel\n", vnet::stAuthorizationRefused, "", ""},
      {"cancel\n", vnet::stAuthorizationRefused, "", ""},
      {nullptr, vnet::stAuthorizationRefused, "", ""},
  };
  for (const TAskLoginCase& c : cases) ExpectHeadlessLogin(c);
}

TEST(AskLoginHeadless, WithoutTheSettingOfAScriptTheLoginIsRefusedAtOnce) {
  if (!testkit::RunInOwnProcess({{"QK_DIALOG_ANSWERS", std::nullopt}})) return;
  ExpectHeadlessLogin({nullptr, vnet::stAuthorizationRefused, "", ""});
}

}  // namespace
