// The driver manager's scan of a run directory that holds the built
// plug-in: the library is listed as a driver with its description and
// version. The registry stores are the test's own; the list is not saved
// (no administration service runs), which the scan reports and which does
// not change what it found. The manager keeps paths in lower case.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "netdrv_testutil.h"
#include "qk/cp1250.h"
#include "qk_serv/driver_manager.h"
#include "views/vcore.h"
#include "views/view.h"

using namespace qknetdrv_test;

namespace {

// The registry stores of the whole program are its own, set before any
// test reads them.
const fs::path kStores = fs::temp_directory_path() / ("qknetdrv_stores_" + std::to_string(::getpid()));
const bool kPrivateStores = [] {
  ::setenv("QK_HOME", (kStores / "home").c_str(), 1);
  ::setenv("QK_MACHINE_HOME", (kStores / "machine").c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(kStores, ec);
  });
  return true;
}();

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class CListing : public qk_serv::CExportDrvInfo {
 public:
  std::vector<std::pair<std::string, std::string>> Usable;
  std::vector<qk::DWORD> Versions;
  void AddDrvInfo(qk::DWORD, const char* path, qk::DWORD, const char* description) override {
    Usable.emplace_back(path, description);
  }
  void AddDrvInfo2(qk::DWORD, qk::DWORD, const char*, qk::DWORD, const char*, qk::DWORD version, qk::DWORD,
                   const char*, qk::BYTE, qk::BYTE, qk::BYTE) override {
    Versions.push_back(version);
  }
};

TEST(NetDriverScan, TheScanListsThePluginWithItsDescription) {
  view::Init_();
  const fs::path root = TestFolder("scan");
  const fs::path run = root / "run";
  fs::create_directories(run);
  fs::copy_file(fs::path(QK_RUN_DIR) / "qknetdrv.so", run / "qknetdrv.so");
  ASSERT_TRUE(kPrivateStores);
  const std::string savedRunPath = vcore::RunPath();
  vcore::SetRunPath(run.string() + "/");

  {
    qk_serv::CDriverManager manager;
    char err[256] = "";
    manager.ScanDrivers(255, err);
    CListing listing;
    manager.GetDrvInfo(&listing);
    manager.GetDrvInfo2(&listing);
    ASSERT_EQ(1u, listing.Usable.size()) << err;
    EXPECT_EQ(Lower((run / "qknetdrv.so").string()), listing.Usable[0].first);
    EXPECT_EQ(std::string("Ovladač QkNetDrv v.5.1.0"_cz), listing.Usable[0].second);
    EXPECT_EQ((std::vector<qk::DWORD>{0x30000}), listing.Versions);
    manager.Done();
  }
  vcore::SetRunPath(savedRunPath);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
