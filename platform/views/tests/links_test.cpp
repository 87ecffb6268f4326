// Link controls: the argument vector of a registered open command, a link
// opened through it with a target no shell may interpret, and links that
// send a command instead (a text and an icon).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "utilkit/shellopen.h"
#include "views/vcont.h"
#include "views/vexctl.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vtest.h"
#include "w32/registry.h"

namespace links_tests {

namespace fs = std::filesystem;

TEST(Links, TheTargetReplacesEachPlaceholderAsOneArgument) {
  const std::string odd = "https://x.example/a b?c=\"d\";$(e)";
  EXPECT_EQ((std::vector<std::string>{"xdg-open", odd}), vexctl::LinkArguments("xdg-open \"%1\"", odd));
  EXPECT_EQ((std::vector<std::string>{"/opt/web", "--url=" + odd}), vexctl::LinkArguments("/opt/web --url=%1", odd));
  // A command without a placeholder gets the target at its end.
  EXPECT_EQ((std::vector<std::string>{"browser", "-new", odd}), vexctl::LinkArguments("browser -new", odd));
  EXPECT_TRUE(vexctl::LinkArguments("", odd).empty());
}

TEST(Links, AClickOpensTheTargetWithTheRegisteredCommand) {
  const fs::path home = fs::path(::testing::TempDir()) / ("qk_links_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  const char* before = std::getenv("QK_HOME");
  const std::string previous = before ? before : "";
  setenv("QK_HOME", home.c_str(), 1);
  ASSERT_TRUE(view::Init_());
  // Web pages (".htm", a type of their own) open with touch.
  const std::string command = "/usr/bin/touch \"%1\"";
  const auto setDefault = [](const char* path, const std::string& value) {
    w32::HKEY key = nullptr;
    ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, path, 0, nullptr, 0,
                                                       w32::KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(w32::ERROR_SUCCESS, w32::RegSetValueExA(key, "", 0, w32::REG_SZ,
                                                      reinterpret_cast<const w32::BYTE*>(value.c_str()),
                                                      static_cast<w32::DWORD>(value.size() + 1)));
    w32::RegCloseKey(key);
  };
  setDefault("Software\\Classes\\.htm", "");
  setDefault("Software\\Classes\\.htm\\shell\\Open\\command", command);
  char registered[256] = {};
  ASSERT_TRUE(utilkit::GetShellOpenCommand(4, ".htm", 255, registered));
  EXPECT_EQ(command, registered);
  // A name a shell would split and run: here it is one file name.
  const fs::path target = home / "a b;touch x $(y).txt";
  vexctl::CLinkText link;
  link.Init(vcore::TRect{0, 0, 80, 12}, "link", target.c_str(), 0);
  vcore::TEvent press;
  press.Kind = vcore::evMouseDown;
  press.Info = vcore::mbLeft;
  link.ReceiveEvent(&press);
  EXPECT_TRUE(link.Opened);
  EXPECT_TRUE(vtest::PumpUntil([&] { return fs::exists(target); }));
  EXPECT_FALSE(fs::exists(home / "x"));
  EXPECT_EQ(1, std::distance(fs::directory_iterator(home), fs::directory_iterator()) - 1);  // and the registry
  link.Done();
  fs::remove_all(home);
  if (previous.empty()) unsetenv("QK_HOME");
  else setenv("QK_HOME", previous.c_str(), 1);
}

// Records the commands it is sent.
class CCommands : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* event) override { got.push_back({event->Kind, event->Code}); }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
};

TEST(Links, ACommandLinkSendsItsCommandAndOpensNothing) {
  ASSERT_TRUE(view::Init_());
  CCommands receiver;
  vexctl::CLinkText link;
  link.Init(vcore::TRect{0, 0, 80, 12}, "add", "", 0x112233);
  EXPECT_EQ(0x112233u, link.Colour(vexctl::lcVisited));
  link.SetColours(1, 2, 3);
  EXPECT_EQ(2u, link.Colour(vexctl::lcActive));
  link.Command = 13042;
  link.Receiver = &receiver;
  vcore::TEvent press;
  press.Kind = vcore::evMouseDown;
  press.Info = vcore::mbLeft;
  link.ReceiveEvent(&press);
  EXPECT_EQ(0u, press.Kind);
  EXPECT_FALSE(link.Opened);
  EXPECT_TRUE(link.Visited);
  EXPECT_EQ((std::vector<std::pair<std::uint32_t, std::uint32_t>>{{vcore::evBroadcast, 13042}}), receiver.got);
  std::int32_t w = 0, h = 0;
  link.NaturalSize(w, h);
  EXPECT_EQ(vgr::GetTextW(vgr::DefaultFont(), 3, "add"), w);
  EXPECT_EQ(vgr::GetTextD(vgr::DefaultFont()), h);
  link.Done();

  // An icon link made on an empty rectangle takes the icon's size.
  vstock::Init_();
  vgr::TIcon icon = vstock::siconDirBrowse;
  ASSERT_NE(nullptr, icon);
  vgr::GetIconSize(icon, w, h);
  vcont::CLinkIconView iconLink;
  iconLink.Init(vcore::TRect{3, 4, 0, 0}, icon, 13043);
  EXPECT_EQ(3, iconLink.Rect.x);
  EXPECT_EQ(4, iconLink.Rect.y);
  EXPECT_EQ(w, iconLink.Rect.w);
  EXPECT_EQ(h, iconLink.Rect.h);
  iconLink.Receiver = &receiver;
  press.Kind = vcore::evMouseDown;
  vcore::TEvent up = press;
  iconLink.ReceiveEvent(&press);
  up.Kind = vcore::evMouseUp;
  iconLink.ReceiveEvent(&up);
  ASSERT_EQ(2u, receiver.got.size());
  EXPECT_EQ(13043u, receiver.got[1].second);
  iconLink.Done();
}

}  // namespace links_tests
