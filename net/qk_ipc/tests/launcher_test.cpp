// The host launcher: hosts found through the installation folders of the
// registry, and the runtime host started with its parameter as one
// argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "admin_testutil.h"
#include "ipclink/regroot.h"
#include "qk_ipc/launcher.h"
#include "testkit/time_scale.h"
#include "w32/codepage.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;
using namespace qk_ipc;
namespace fs = std::filesystem;

// Each test in a process of its own: its homes are settings.
class Launcher : public testkit::TOwnProcessTest {
 protected:
  admintest::TempHomes homes;
  fs::path dir;

  void SetUp() override {
    dir = fs::temp_directory_path() / ("qk_launch_" + std::to_string(getpid()));
    fs::create_directories(dir / "run");
    fs::create_directories(dir / "dev");
  }
  void TearDown() override { fs::remove_all(dir); }

  static void InstallDir(bool development, const std::string& folder) {
    char root[260] = {};
    ipclink::GetRegistryRootA(development, !development, true, false, 259, root);
    char16_t language[32] = {};
    ipclink::GetCompileLanguageString(31, language);
    const std::string key = std::string(root) + "\\" + w32::Utf16ToCp1250(language);
    ASSERT_EQ(0u, CreateLMRawRegistryKey(BS(key), BS("")));
    ASSERT_EQ(0u, SetLMRawRegistryData(BS(key), BS("InstallDir"), w32::REG_SZ, folder.c_str(),
                                       static_cast<DWORD>(folder.size() + 1)));
  }
};

// What the started host wrote: its argument count and first argument.
std::string Arguments(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream got;
  got << in.rdbuf();
  return got.str();
}

TEST_F(Launcher, FindsBothHostsThroughInstallDirAndStartsTheRuntimeHost) {
  CRunQKProcess none;
  none.Init();
  w32::PROCESS_INFORMATION info{};
  EXPECT_EQ(2u, none.RunQKProcess(rpRuntimeHost, 64, "x", false, 0, info));
  EXPECT_EQ(2u, none.RunQKProcess(rpDevelopmentHost, 64, "x", false, 0, info));

  InstallDir(false, (dir / "run").string());
  InstallDir(true, (dir / "dev").string() + "\\");
  const fs::path out = dir / "args.txt";
  {
    std::ofstream script(dir / "run" / "qk5run");
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << ".tmp'\n"
           << "mv '" << out.string() << ".tmp' '" << out.string() << "'\n";
  }
  fs::permissions(dir / "run" / "qk5run", fs::perms::owner_all);

  CRunQKProcess launcher;
  launcher.Init();
  EXPECT_EQ((dir / "run").string() + "\\qk5run", launcher.runPath);
  EXPECT_EQ((dir / "dev").string() + "\\qk5", launcher.devPath);

  // The parameter holds blanks and quotes: it still arrives as one argument.
  const std::string parameter = "/id:00000001000000AB \"a b\" $HOME;";
  ASSERT_EQ(0u, launcher.RunQKProcess(rpRuntimeHost | rpDevelopmentHost, 260,
                                      parameter.c_str(), false, 0, info));
  ASSERT_TRUE(admintest::WaitFor([&] { return fs::exists(out); }));
  w32::WaitForSingleObject(info.hProcess, static_cast<DWORD>(testkit::ScaledMs(admintest::kWaitMs)));
  w32::CloseHandle(info.hProcess);
  w32::CloseHandle(info.hThread);
  EXPECT_EQ("1\n" + parameter + "\n", Arguments(out));

  // A parameter that fills its array has no terminator: it is read up to
  // its highest index and no further.
  fs::remove(out);
  const char full[4] = {'/', 'i', 'd', ':'};
  ASSERT_EQ(0u, launcher.RunQKProcess(rpRuntimeHost, sizeof full - 1, full, false, 0, info));
  ASSERT_TRUE(admintest::WaitFor([&] { return fs::exists(out); }));
  w32::WaitForSingleObject(info.hProcess,
                           static_cast<DWORD>(testkit::ScaledMs(admintest::kWaitMs)));
  w32::CloseHandle(info.hProcess);
  w32::CloseHandle(info.hThread);
  EXPECT_EQ("1\n/id:\n", Arguments(out));
}

}  // namespace
