// The settings of the service's port and address, read once: a scanner's
// own connection finds the service through them. (One test: the settings
// are read once for the whole process.)

#include "admin_testutil.h"

namespace {

using namespace qk_ipc;
using admintest::WaitFor;
using qk::DWORD;

class ServiceSettingsTest : public admintest::ServerFixture {};

TEST_F(ServiceSettingsTest, PortAndAddressComeFromTheEnvironment) {
  StartServer();
  setenv("QK_ADMIN_PORT", std::to_string(port).c_str(), 1);
  setenv("QK_SYNC_PORT", "70000", 1);  // not a port: the default stands
  setenv("QK_ADMIN_ADDRESS", "127.0.0.1", 1);
  // The relays of the pairs' peers: an entry that is not two addresses is
  // left out, the others kept in order.
  setenv("QK_SYNC_RELAYS", "10.0.0.3=127.0.0.1, 10.0.0.9 10.0.0.4=x,\t10.0.0.5=127.0.0.2", 1);
  Init_();
  const std::vector<TSyncRelay>& relays = ServiceSettings().syncRelays;
  ASSERT_EQ(2u, relays.size());
  EXPECT_EQ(w32::inet_addr("10.0.0.3"), relays[0].peer);
  EXPECT_EQ(w32::inet_addr("127.0.0.1"), relays[0].from);
  EXPECT_EQ(w32::inet_addr("10.0.0.5"), relays[1].peer);
  EXPECT_EQ(w32::inet_addr("127.0.0.2"), relays[1].from);
  EXPECT_EQ(port, AdminPort());
  EXPECT_EQ(kDefaultSyncPort, SyncPort());
  const w32::sockaddr_in a = LocalServiceAddress();
  EXPECT_EQ(w32::htonl(w32::INADDR_LOOPBACK), a.sin_addr.s_addr);
  EXPECT_EQ(w32::htons(static_cast<w32::u_short>(port)), a.sin_port);
  // Read once: a later change is not seen.
  setenv("QK_ADMIN_PORT", "1", 1);
  EXPECT_EQ(port, AdminPort());

  // A scanner without a connection opens its own to that service.
  CIPCRegScanner s;
  ASSERT_TRUE(s.Create(nullptr, BS(""), BS("SOFTWARE\\Own"), w32::HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(s.ownsConnection);
  ASSERT_TRUE(s.SetKeyCard(BS("Value"), 99));
  DWORD v = 0;
  ASSERT_TRUE(s.GetKeyCard(BS("Value"), v));
  EXPECT_EQ(99u, v);
  s.Done();
  EXPECT_EQ((std::vector<DWORD>{62, 53, 55, 57}), server->Ids());
}

}  // namespace

// These tests need a process of their own (what they check happens once a
// process), so the file is a test program of its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
