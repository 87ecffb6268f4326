// core.ClusterNotifyFailure over a loopback administration server: the
// request 31 arrives with its notification words.
#include <gtest/gtest.h>

#include "../../../../net/qk_ipc/tests/admin_testutil.h"
#include "qk_err/codes.h"
#include "qk_main/core.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "views/view.h"

namespace {

using qk::DWORD;

class ClusterNoticeTest : public admintest::ServerFixture {
 protected:
  qk_ipc::CClientConnection* client = nullptr;

  void SetUp() override {
    view::Init_();
    qk_sys::RegisterCoreProcedures();
    qk_sys::RegisterSystemProcedures();
    StartServer();
    client = utilkit::StorageNew<qk_ipc::CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, qk_ipc::undefUniqueId, 0, &a, true, true));
    qk_main::PQK_IPC_Client = client;
  }
  void TearDown() override {
    qk_main::PQK_IPC_Client = nullptr;
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    ServerFixture::TearDown();
  }
};

TEST_F(ClusterNoticeTest, RequestThirtyOneArrivesWithItsWords) {
  auto* system = new qk_sys::CSystem;
  char err[64] = "";
  EXPECT_TRUE(system->InvokeProcedure(qk_sys::kIdClusterNotifyFailure, nullptr, nullptr, sizeof err - 1, err));
  qk_vinst::DestroyInstrument(system);
  std::vector<std::uint8_t> record;
  ASSERT_TRUE(admintest::WaitFor([&] {
    std::lock_guard<std::mutex> g(server->m);
    for (const admintest::TSeen& s : server->seen)
      if (s.id() == qk_ipc::aiNotification) record = s.bytes;
    return !record.empty();
  }));
  ASSERT_GE(record.size(), 24u);
  EXPECT_EQ(qk_ipc::GetU32(record.data(), qk_ipc::kNotificationCodeOffset), 0x00010001u);
  EXPECT_EQ(qk_ipc::GetU32(record.data(), qk_ipc::kNotificationValueOffset), 0x61201001u);
  EXPECT_EQ(qk_ipc::GetU32(record.data(), qk_ipc::kNotificationValue2Offset), 0u);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
