// Shared pieces of the user list and login window tests: a temporary home
// of the registry stores, and a fixture with the administration service on
// loopback (the registry form is written through it), the framework and a
// background view.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "qk_ipc/registry.h"
#include "qk_main/core.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "views/vview.h"

namespace userstest {

// A temporary folder that is also the home of both registry stores while
// it lives, made while the test's thread is alone (a test in a process of
// its own: testkit::TOwnProcessTest, testkit::RunInOwnProcess).
class CUsersTempHome {
 public:
  CUsersTempHome() {
    char tmpl[] = "/tmp/qk_users_XXXXXX";
    Path = mkdtemp(tmpl);
    settings_.Set("QK_HOME", Path);
    settings_.Set("QK_MACHINE_HOME", Path);
  }
  ~CUsersTempHome() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  std::string File(const char* name) const { return Path + "/" + name; }
  std::string Path;

 private:
  testkit::TScopedSettings settings_;  // restored after the folder is gone
};

// The administration service on loopback with the core's connection to it,
// the framework on this thread and a background view.
class ServiceFixture : public admintest::ServerFixture {
 protected:
  using ServerFixture::ServerFixture;
  qk_ipc::CClientConnection* client = nullptr;
  view::CBackground* background = nullptr;
  void SetUp() override {
    StartServer();
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    qk_main::PQK_IPC_Client = client;
    ASSERT_TRUE(view::Init_());
    background = new view::CBackground;
    qk_main::PBackground = background;
  }
  void TearDown() override {
    qk_main::PBackground = nullptr;
    if (background != nullptr) {
      background->Done();
      delete background;
    }
    qk_main::PQK_IPC_Client = nullptr;
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    ServerFixture::TearDown();
  }
};

}  // namespace userstest
