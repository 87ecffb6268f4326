// Link controls: the argument vector of a registered open command, and a
// link opened through it with a target no shell may interpret.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "utilkit/shellopen.h"
#include "views/vexctl.h"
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

}  // namespace links_tests
