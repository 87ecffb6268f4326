// A test beside the administration service: the service's ports (test
// ports of the loopback, set in this process too before its administration
// library reads them, once in the process's life), a folder of the test
// with the children's private stores and runtime folder, the environment
// the children get (headless, those stores and ports), the service as a
// child process and a recording tool connected to it.
//
// Threads: the test's. Errors: StartService fails the test with the
// service's standard error.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "admin_table.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "program_child.h"
#include "qk_ipc/module.h"
#include "utilkit/storage_new.h"

namespace admintest {

// The bound of a wait for a program's start (ms of an unloaded machine, at
// the time scale the wait meets): a sanitized host that compiles its
// application and opens its servers, a service that opens its ports. It
// takes a couple of seconds; the bound is a hundred times that, since a
// start meets more than the time scale measures (the pages of sanitized
// programs dropped where the memory runs short, the children of other test
// programs on the same cores).
inline constexpr DWORD kStartWaitMs = 4 * kWaitMs;

class CServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(0u, vnet::StartupSockets());
    if (!adminPort_.empty()) return;
    const DWORD admin = FreeLoopbackPort();
    adminPort_ = std::to_string(admin);
    syncPort_ = std::to_string(FreeLoopbackPort(admin));
    ::setenv("QK_ADMIN_PORT", adminPort_.c_str(), 1);
    ::setenv("QK_SYNC_PORT", syncPort_.c_str(), 1);
    ::setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  }
  static void TearDownTestSuite() { vnet::CleanupSockets(); }

  // what: the folder's name, made unique by the process id.
  void MakeFolder(const std::string& what) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / (what + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    for (const char* f : {"app", "home", "machine", "runtime"}) fs::create_directories(folder / f);
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // Every child shares the stores, the runtime folder and the ports.
    env = {{"QK_HOME", (folder / "home").string()},
           {"QK_MACHINE_HOME", (folder / "machine").string()},
           {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
           {"QK_ADMIN_PORT", adminPort_},
           {"QK_SYNC_PORT", syncPort_},
           {"QK_ADMIN_ADDRESS", "127.0.0.1"},
           {"QK_HEADLESS", "1"}};
  }
  void TearDown() override {
    if (tool != nullptr) {
      tool->Done();
      vwthread::ReleaseStorage(tool);
      tool = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The service (program), and the tool connected to it under toolId.
  void StartService(const char* program, const qk_ipc::TUniqueId& toolId) {
    service = ChildProgram(program, {"-q"}, folder / "service.txt", env);
    const DWORD port = static_cast<DWORD>(std::stoul(adminPort_));
    ASSERT_TRUE(WaitFor([&] { return ConnectAndGo(port, false); }, kStartWaitMs)) << service.Err();
    tool = utilkit::StorageNew<CRecordingTool>();
    ASSERT_EQ(0u, tool->Init(false, toolId, qk_ipc::scAdminTool, nullptr, true, false)) << service.Err();
  }

  static inline std::string adminPort_, syncPort_;
  std::filesystem::path folder;
  std::vector<std::pair<std::string, std::string>> env;
  ChildProgram service;
  CRecordingTool* tool = nullptr;
};

}  // namespace admintest
