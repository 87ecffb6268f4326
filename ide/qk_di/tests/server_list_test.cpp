// The server list box in a window of the inspectors' host: its pop-up opened from the drop-down
// button (golden, passwords masked), the buttons' cases, the entries the
// view writes for local and remote modules, the interactive-logon choice,
// and texts with apostrophes, commas and semicolons inside values kept
// whole through storing and loading.
#include "di_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "golden_files.h"
#include "qk/cp1250.h"
#include "qk_di/server_list.h"
#include "qk_msg_/texts.h"
#include "views/vcont.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace server_list_tests {

using qk_diimp::CServerListView;

class ServerList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override {
    win.Init(vcore::TRect{0, 0, 420, 420}, vwin::wsFrame, "");
    // The pop-up runs modally under the environment's background.
    if (di_host::CProcessHost::host != nullptr) di_host::CProcessHost::host->Background().Register(&win);
    win.Show();
    std::int32_t w = 0, h = 0;
    win.GetClientSize(w, h);
    body.Init(vcore::TRect{0, 0, w, h});
    win.Register(&body);
  }
  void TearDown() override {
    win.Forget(&body);
    win.Done();
  }
  // A view made alone (as the box makes it) for the entry cases.
  void Make(CServerListView& v, bool remote) {
    v.Init(vcore::TRect{0, 0, 300, 0}, remote);
    body.Register(&v);
  }
  static void Command(CServerListView& v, std::uint32_t code) {
    vcore::TEvent e;
    e.Kind = 0x2000;
    e.Code = code;
    v.ReceiveEvent(&e);
    EXPECT_EQ(0u, e.Kind) << "command " << code << " not stopped";
  }
  static void Changed(CServerListView& v, view::CView* field) {
    vcore::TEvent e;
    e.Kind = 0x1000;
    e.Code = vcont::ncTextChanged;
    e.Data = field;
    v.ReceiveEvent(&e);
  }
  static std::vector<std::string> Shown(CServerListView& v) {
    std::vector<std::string> out;
    for (std::int32_t i = 1; i <= v.serverList->Count(); ++i) out.push_back(v.serverList->GetString(i));
    return out;
  }

  vwin::CWindow win;
  view::CDBNodeView body;
};

TEST_F(ServerList, ViewLayoutAndControls) {
  CServerListView local, remote;
  Make(local, false);
  Make(remote, true);
  EXPECT_EQ(nullptr, local.serverNameBox);
  ASSERT_NE(nullptr, remote.serverNameBox);
  EXPECT_EQ(remote.pathBox->Rect.y, remote.serverNameBox->Rect.y + qk_diimp::kServerStep);
  EXPECT_EQ(qk_diimp::kServerListHeight, remote.serverList->Rect.h);
  EXPECT_EQ(300 - qk_diimp::kServerListNarrowing, remote.serverList->Rect.w);
  // The view ends at the bottom of the list.
  EXPECT_EQ(remote.serverList->Rect.y + remote.serverList->Rect.h, remote.Rect.h);
  EXPECT_EQ(local.Rect.h + qk_diimp::kServerStep, remote.Rect.h);
  EXPECT_NE(0u, remote.passwordBox->Options() & vcont::eoPassword);
  ASSERT_EQ(2, remote.interactiveBox->Count());
  EXPECT_EQ("false", remote.interactiveBox->GetString(1));
  EXPECT_EQ("true", remote.interactiveBox->GetString(2));
  body.Forget(&local);
  body.Forget(&remote);
}

TEST_F(ServerList, ButtonsAddInsertAndDeleteEntries) {
  CServerListView v;
  Make(v, true);
  const std::string none = qk_msg_::_NONE;
  // A module without servers: an empty list, and "Přidat" adds one
  // "<none>" however often it is pressed.
  v.SetText("");
  EXPECT_TRUE(Shown(v).empty());
  Command(v, qk_diimp::cmAddServer);
  Command(v, qk_diimp::cmAddServer);
  EXPECT_EQ((std::vector<std::string>{none}), Shown(v));
  // "Vložit" on "<none>" adds nothing.
  Command(v, qk_diimp::cmInsertServer);
  EXPECT_EQ(1, v.serverList->Count());
  // Filled, the entry takes a "<none>" before it.
  v.serverNameBox->SetText("alpha");
  v.pathBox->SetText("c:\\app.qk");
  Changed(v, v.pathBox);
  Command(v, qk_diimp::cmInsertServer);
  EXPECT_EQ((std::vector<std::string>{none, "'alpha', 'c:\\app.qk'"}), Shown(v));
  EXPECT_EQ(1, v.serverList->GetSelIndex());
  EXPECT_EQ("'alpha', 'c:\\app.qk'", v.Text());
  // Deleting every entry leaves one "<none>", which the text omits.
  Command(v, qk_diimp::cmDeleteServer);
  Command(v, qk_diimp::cmDeleteServer);
  EXPECT_EQ((std::vector<std::string>{none}), Shown(v));
  EXPECT_EQ("", v.Text());
  body.Forget(&v);
}

TEST_F(ServerList, EntriesWrittenFromTheFields) {
  struct Case {
    bool remote;
    const char *address, *path, *login, *password;
    const char* entry;
  } cases[] = {
      // Without a login only the address and the path.
      {true, "alpha", "app.qk", "", "secret", "'alpha', 'app.qk'"},
      // A local module's address is empty.
      {false, "", "app.qk", "", "", "'', 'app.qk'"},
      {false, "", " app.qk ", "op", "pw", "'', 'app.qk', 'op', 'pw', false"},
      // Apostrophes are doubled inside literals.
      {true, "o'hara", "app.qk", "op", "it's", "'o''hara', 'app.qk', 'op', 'it''s', false"},
  };
  for (const Case& c : cases) {
    CServerListView v;
    Make(v, c.remote);
    v.SetText("");
    if (v.serverNameBox != nullptr) v.serverNameBox->SetText(c.address);
    v.pathBox->SetText(c.path);
    v.loginBox->SetText(c.login);
    v.passwordBox->SetText(c.password);
    Changed(v, v.passwordBox);
    EXPECT_EQ(c.entry, v.Text()) << c.entry;
    body.Forget(&v);
  }
}

TEST_F(ServerList, EntriesLoadedIntoTheFields) {
  CServerListView v;
  Make(v, true);
  // The interactive item selects its equal, anything else "false"; a
  // value may hold the separators of entries and items.
  v.SetText("'a', 'p', 'op', 'x;y, z', true ; 'b', 'q', 'op', 'it''s', maybe; ; 'c', 'r'");
  ASSERT_EQ(2, v.serverList->Count());
  EXPECT_EQ("a", v.serverNameBox->Text());
  EXPECT_EQ("x;y, z", v.passwordBox->Text());
  EXPECT_EQ("true", v.interactiveBox->GetText());
  v.serverList->SetSelIndex(2);
  vcore::TEvent moved;
  moved.Kind = 0x1000;
  moved.Code = vcont::ncSelectionMoved;
  moved.Data = v.serverList;
  v.ReceiveEvent(&moved);
  EXPECT_EQ("b", v.serverNameBox->Text());
  EXPECT_EQ("it's", v.passwordBox->Text());
  EXPECT_EQ("false", v.interactiveBox->GetText());
  // An entry with fewer items leaves the other fields empty.
  v.SetText("'solo'");
  EXPECT_EQ("solo", v.serverNameBox->Text());
  EXPECT_EQ("", v.pathBox->Text());
  // Passwords are masked in the list, kept in the entries.
  v.SetText("'a', 'p', 'op', 'it''s', false");
  EXPECT_EQ((std::vector<std::string>{"'a', 'p', 'op', '****', false"}), Shown(v));
  EXPECT_EQ("'a', 'p', 'op', 'it''s', false", v.Text());
  body.Forget(&v);
}

TEST_F(ServerList, ThePopUpEditsTheBoxsTextWithPasswordsMasked) {
  qk_diimp::CServerListBox box;
  box.Init(vcore::TRect{10, 10, 260, 20}, true);
  body.Register(&box);
  const std::string servers = "'alpha', 'c:\\app.qk', 'op', 'it''s', true; 'beta', 'c:\\b.qk'";
  box.SetValueText(qk_diimp::kServerTextHigh, servers.c_str());
  EXPECT_EQ("'alpha', 'c:\\app.qk', 'op', '****', true; 'beta', 'c:\\b.qk'", box.GetText());
  QImage open;
  const std::vector<std::function<void()>> steps = {
      [&] {
        ASSERT_NE(nullptr, box.serverView);
        EXPECT_LE(qk_diimp::kServerPopUpMinWidth, box.Pane->Rect.w);
        EXPECT_EQ(servers, box.serverView->Text());
        open = vtest::WindowImage(&win);
        // A second password typed into the second entry.
        box.serverView->serverList->SetSelIndex(2);
        box.serverView->LoadEntry();
        box.serverView->loginBox->SetText("guest");
        box.serverView->passwordBox->SetText("a'b");
        box.serverView->StoreEntry();
      },
      [&] { vtest::KeyPress(&win, vcore::VK_RETURN, '\r'); }};
  std::int32_t x = box.Rect.w - 4, y = 4;
  box.ConvertToAbs(x, y);
  EXPECT_EQ(steps.size(), vtest::RunWithSteps([&] { vtest::Click(&win, x - win.Rect.x, y - win.Rect.y); }, steps));
  ExpectGolden("server_list_open", open, 0, 0.02);
  char text[qk_diimp::kServerTextHigh + 1] = "";
  box.GetValueText(qk_diimp::kServerTextHigh, text);
  EXPECT_EQ("'alpha', 'c:\\app.qk', 'op', 'it''s', true; 'beta', 'c:\\b.qk', 'guest', 'a''b', false", std::string(text));
  EXPECT_EQ(std::string::npos, box.GetText().find("a''b"));
  body.Forget(&box);
}

}  // namespace server_list_tests
