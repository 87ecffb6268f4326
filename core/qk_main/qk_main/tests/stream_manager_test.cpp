// The project's stream manager: its start, its listening that listens
// nowhere, and the authorisation of accepted connections by whether the
// running application defines users.

#include <gtest/gtest.h>

#include "ipclink/netstatus.h"
#include "ipclink/sockstart.h"
#include "ipclink/wthread.h"
#include "qk_main/stream_manager.h"
#include "qk_serv/users.h"
#include "utilkit/storage_new.h"
#include "w32/errors.h"
#include "w32/winsock.h"

namespace {

using qk::DWORD;

// Stands in for a user manager whose mere presence matters: the overrides are empty, so it needs
// no compiler and shows nothing.
class CUsersPresent : public qk_serv::CUserManager {
 public:
  void Init(qk_comp::CCompiler*) override {}
  void ShowMinimized() override {}
  void SetInvisible(bool) override {}
};
qk_serv::CUserManager* MakeUsersPresent() { return new CUsersPresent; }

// SetUp only allocates the manager; each test calls Init itself, because the owner passed differs
// between them.
class ProjectStreams : public ::testing::Test {
 protected:
  qk_main::CProjectStreamManager* streams = nullptr;
  void SetUp() override {
    ASSERT_EQ(0u, vnet::StartupSockets());
    streams = utilkit::StorageNew<qk_main::CProjectStreamManager>();
  }
  void TearDown() override {
    // Done ends the manager before its storage is released, and the sockets started first in SetUp
    // are cleaned up last.
    streams->Done();
    vwthread::ReleaseStorage(streams);
    // The user manager and its maker are set through free functions, not held by the fixture, so
    // both are reset here to keep them from reaching the next test.
    qk_serv::ForgetUserManager();
    qk_serv::SetUserManagerMaker(nullptr);
    vnet::CleanupSockets();
  }
};

TEST_F(ProjectStreams, StartsWithARandomIdAndListensNowhere) {
  // The fixture's address serves as a recognisable non-null pointer; no CProjectManager lies
  // behind it, so it must not be dereferenced.
  auto* owner = reinterpret_cast<qk_main::CProjectManager*>(this);  // only kept
  ASSERT_EQ(0u, streams->Init(owner));
  EXPECT_EQ(owner, streams->Owner);
  EXPECT_EQ(0u, streams->Reserved);
  EXPECT_EQ(qk_main::kProjectStreamClass, streams->streamClass);
  EXPECT_FALSE(streams->ownerId == qk_ipc::undefUniqueId);
  EXPECT_EQ(w32::WSAENOTSOCK, streams->StartListening(9034));
  streams->StopListening();
}

TEST_F(ProjectStreams, ConnectionsAskForAuthorisationExactlyWithUsers) {
  ASSERT_EQ(0u, streams->Init(nullptr));
  // The order matters: the user manager made in the second pass stays until TearDown, so the pass
  // without users has to come first.
  for (bool users : {false, true}) {
    SCOPED_TRACE(users);
    if (users) {
      qk_serv::SetUserManagerMaker(MakeUsersPresent);
      ASSERT_NE(nullptr, qk_serv::MakeUserManager());
    }
    w32::sockaddr_in peer{};
    peer.sin_family = w32::AF_INET;
    peer.sin_addr.s_addr = w32::htonl(w32::INADDR_LOOPBACK);
    // Each pass has its own port, so the refusal checked below can only come from the connection
    // made in the same pass.
    const DWORD peerPort = users ? 40001 : 40002;
    vnet::CConnection* connection = nullptr;
    DWORD set = 0, clear = 0, parameter = 0;
    vnet::CCipherer* cipherer = nullptr;
    vnet::CAuthorizer* auth = nullptr;
    ASSERT_EQ(0u, streams->CreateConnection(9034, peerPort, peer, connection, set, clear, parameter, cipherer, auth));
    EXPECT_NE(nullptr, connection);
    // The authorisation bit must be in exactly one mask: in clear for the first pass, in set for
    // the second.
    EXPECT_EQ(users, (set & vnet::coAuthorization) != 0);
    EXPECT_EQ(!users, (clear & vnet::coAuthorization) != 0);
    EXPECT_NE(0u, set & vnet::coCipher);  // the base's options stay
    EXPECT_NE(0u, clear & vnet::coSelfRelease);
    // A second connection of the same endpoint is refused and changes nothing.
    DWORD set2 = 0, clear2 = 0;
    vnet::CConnection* again = nullptr;
    EXPECT_NE(0u, streams->CreateConnection(9034, peerPort, peer, again, set2, clear2, parameter, cipherer, auth));
    // The OR is zero only if both masks kept their initial zero.
    EXPECT_EQ(0u, set2 | clear2);
    streams->ReleaseStream(0, peer.sin_addr.s_addr, peerPort, false);
  }
}

}  // namespace
