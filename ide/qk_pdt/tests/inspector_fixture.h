// The inspector opened through its factory as the environment does,
// headless: the network driver's fixture files in a folder of the test's
// own, the settings under a private QK_HOME, a host callback that counts
// what the inspector tells it, and the window shown in the background.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk_pdt/config_window.h"
#include "qk_pdt/configurator.h"
#include "qk_pdt/icons.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "vpdt/pdt_callback.h"

namespace qk_pdt {
namespace window_test {

namespace fs = std::filesystem;

// The environment: the fixture's four paths, and what the inspector told
// it.
class CHost : public vpdt::CAbstractPdtIdeCallBack {
 public:
  fs::path dir;
  int filesUsed = 0, closes = 0;
  void Path(const char* name, DWORD high, char* out) {
    const std::string p = (dir / name).string();
    rtbase::StrAssign(high, out, DWORD(p.size()), p.c_str());
  }
  void GetParameterFile(DWORD, const char*, DWORD high, char* out) override { Path("network.par", high, out); }
  void GetChannelMapFile(DWORD, const char*, DWORD high, char* out) override { Path("network.dmf", high, out); }
  void GetDriverFile(DWORD, const char*, DWORD high, char* out) override { Path("network.so", high, out); }
  void GetConfiguratorFile(DWORD, const char*, DWORD high, char* out) override { Path("network.pdt", high, out); }
  bool GetFirstDriver(DWORD, char*, DWORD, char*) override { return false; }
  bool GetNextDriver(DWORD, char*, DWORD, char*) override { return false; }
  bool GetDriversDirectory(DWORD, char* out) override {
    out[0] = 0;
    return false;
  }
  void ConfigurationUpdated(DWORD, const char*, DWORD, const char*) override { filesUsed++; }
  void CloseConfigurator() override { closes++; }
};

class Window : public ::testing::Test {
 protected:
  CHost host;
  view::CBackground* background = nullptr;
  vwin::CWindow* window = nullptr;
  vpdt::CAbstractDriverConfigurator* configurator = nullptr;

  void SetUp() override {
    const fs::path base = fs::path(::testing::TempDir()) / ("qk_pdt_window_" + std::to_string(::getpid()));
    fs::remove_all(base);
    host.dir = base / "driver";
    fs::create_directories(host.dir);
    ::setenv("QK_HOME", (base / "home").c_str(), 1);
    ASSERT_TRUE(view::Init_());
    // The icons, as the library's entry loads them.
    qk_pdt_::LoadIcons();
    background = new view::CBackground;
    const fs::path config = fs::path(QK_TEST_DATA_DIR) / "config";
    fs::copy_file(config / "network.pdt", host.dir / "network.pdt");
    fs::copy_file(config / "network.par", host.dir / "network.par");
    std::ofstream(host.dir / "network.dmf") << "begin\r\nend.\r\n";
  }
  void TearDown() override {
    Close();
    delete background;
    ::unsetenv("QK_MSGBOX_ANSWERS");
    std::error_code ec;
    fs::remove_all(host.dir.parent_path(), ec);
  }
  void Close() {
    if (window) {
      window->Done();
      delete window;
      window = nullptr;
    }
    // The host frees the configurator as the factory made it.
    void* p = configurator;
    if (p) rtbase::StorageFree(p);
    configurator = nullptr;
  }
  CConfigWindow* Inspector() { return static_cast<CConfigWindow*>(window); }
  void Open() {
    const char name[] = "network";
    window = CreateDriverConfigurator(sizeof name - 2, name, &host, &configurator);
    // As the host shows it: the background's first child, shown.
    if (window) {
      background->RegisterFirst(window);
      window->Show();
    }
  }
  // Runs the framework until the queued events are handled.
  static void Settle() {
    for (int i = 0; i < 5; i++) vtest::PumpOnce();
  }
};

}  // namespace window_test
}  // namespace qk_pdt
