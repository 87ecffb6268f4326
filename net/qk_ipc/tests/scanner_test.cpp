// The registry scanner that writes below HKEY_LOCAL_MACHINE through the
// service and works locally elsewhere.

#include <string>
#include <vector>

#include "admin_testutil.h"
#include "qk/cp1250.h"
#include "rtbase/storage.h"

namespace {

using namespace qk_ipc;
using admintest::WaitFor;
using qk::DWORD;

// Checks that a registry scanner picks its route by store: below HKEY_LOCAL_MACHINE its writes go
// to the test server as records while its reads stay local, and below HKEY_CURRENT_USER both stay
// local. The fixture connects one client to the server, and the tests bind the shared scanner to
// it with Create or Init. Two witnesses back the scanner's own answers: the ids the server has
// received, and a plain scanner that opens the path afresh.
const char* const kRoot = "SOFTWARE\\Brindlecote Instruments\\Scanner Test";

class Scanner : public admintest::ServerFixture {
 protected:
  CClientConnection* client = nullptr;
  CIPCRegScanner s;

  void SetUp() override {
    StartServer();
    client = utilkit::StorageNew<CClientConnection>();
    const w32::sockaddr_in a = Address();
    ASSERT_EQ(0u, client->Init(false, undefUniqueId, 0, &a, true, true));
  }
  void TearDown() override {
    // The scanner lets go first because it was handed this client, then the client is ended and
    // released, and the server it talks to goes last.
    s.Done();
    if (client != nullptr) {
      client->Done();
      vwthread::ReleaseStorage(client);
    }
    ServerFixture::TearDown();
  }
  // Walks the indexes from 0 until EnumKey returns false, so an empty section gives an empty list.
  static std::vector<std::string> Names(vscan::CRegScannerA& r, bool subkeys) {
    std::vector<std::string> out;
    char name[64];
    for (int i = 0; r.EnumKey(sizeof name, name, subkeys, i); ++i) out.push_back(name);
    return out;
  }
  // What a plain scanner of the machine store sees.
  static bool Exists(const std::string& path) {
    vscan::CRegScannerA plain;
    plain.hklmWarning = 255;
    const bool found = plain.Init(BS(""), BS(path), w32::HKEY_LOCAL_MACHINE);
    plain.Done();
    return found;
  }
};

TEST_F(Scanner, MachineStoreIsReadLocallyAndWrittenThroughTheService) {
  // Init opens but does not create, so it fails until Create has made kRoot; the route is already
  // chosen even then.
  ASSERT_FALSE(s.Init(client, BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(s.throughService);
  s.Done();
  ASSERT_TRUE(s.Create(client, BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  EXPECT_TRUE(Exists(kRoot));
  ASSERT_TRUE(s.CreateSection(BS("Sekce")));
  const std::string text = "Čeština"_cz;
  ASSERT_TRUE(s.SetKeyStr(BS("Text"), static_cast<DWORD>(text.size()), text.c_str()));
  ASSERT_TRUE(s.SetKeyCard(BS("Number"), 4242));
  ASSERT_TRUE(s.SetKeyReal(BS("Real"), 2.5));
  // Create and CreateSection account for the two 62s, and each of the three SetKey calls adds 53,
  // 55, 57: 2 + 3 * 3 = 11 ids.
  EXPECT_EQ((std::vector<DWORD>{62, 62, 53, 55, 57, 53, 55, 57, 53, 55, 57}), server->Ids());

  // Forgets the ids of the writes, so that the emptiness check below covers the reads alone.
  server->Clear();
  char back[64] = {};
  ASSERT_TRUE(s.GetKeyStr(BS("Text"), 63, back));
  EXPECT_EQ(text, std::string(back));
  DWORD n = 0;
  ASSERT_TRUE(s.GetKeyCard(BS("Number"), n));
  EXPECT_EQ(4242u, n);
  double r = 0;
  ASSERT_TRUE(s.GetKeyReal(BS("Real"), r));
  EXPECT_EQ(2.5, r);
  EXPECT_EQ((std::vector<std::string>{"Number", "Real", "Text"}).size(), Names(s, false).size());
  EXPECT_TRUE(server->Seen().empty());  // reads never reach the service

  ASSERT_TRUE(s.DeleteKey(BS("Number")));
  EXPECT_FALSE(s.GetKeyCard(BS("Number"), n));
  EXPECT_FALSE(s.TryBackupKey(BS("Text")));
  EXPECT_FALSE(s.SetSection(BS("None")));
  EXPECT_TRUE(s.SetSection(BS("Sekce")));
  EXPECT_TRUE(s.SetRootSection());
  EXPECT_EQ((std::vector<std::string>{"Sekce"}), Names(s, true));
}

TEST_F(Scanner, DeleteSectionWithNestedKeysLeavesNothing) {
  ASSERT_TRUE(s.Create(client, BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  ASSERT_TRUE(s.CreateSection(BS("Keep")));
  ASSERT_TRUE(s.SetKeyCard(BS("Stay"), 1));
  // Each path counts from kRoot, not from the section entered last: "Top\\A" is created while the
  // scanner stands in Top, yet lands directly below it.
  for (const char* section : {"Top", "Top\\A", "Top\\A\\Deep", "Top\\B"}) {
    ASSERT_TRUE(s.CreateSection(BS(section)));
    ASSERT_TRUE(s.SetKeyCard(BS("V1"), 1));
    ASSERT_TRUE(s.SetKeyBool(BS("V2"), true));
  }
  ASSERT_TRUE(s.SetRootSection());
  server->Clear();
  ASSERT_TRUE(s.DeleteSection(BS("Top")));
  EXPECT_FALSE(Exists(std::string(kRoot) + "\\Top"));
  EXPECT_TRUE(Exists(std::string(kRoot) + "\\Keep"));
  ASSERT_TRUE(s.SetRootSection());
  EXPECT_EQ((std::vector<std::string>{"Keep"}), Names(s, true));
  ASSERT_TRUE(s.SetSection(BS("Keep")));
  DWORD n = 0;
  EXPECT_TRUE(s.GetKeyCard(BS("Stay"), n));

  // ClearSection empties and keeps the section itself.
  ASSERT_TRUE(s.ClearSection(BS("Keep")));
  EXPECT_TRUE(Exists(std::string(kRoot) + "\\Keep"));
  ASSERT_TRUE(s.SetSection(BS("Keep")));
  EXPECT_TRUE(Names(s, false).empty());
}

TEST_F(Scanner, WithoutServiceWritesFail) {
  ASSERT_TRUE(s.Create(client, BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  ASSERT_TRUE(s.CreateSection(BS("S")));
  client->Done();
  vwthread::ReleaseStorage(client);
  // Kept in the fixture's member so that TearDown ends and releases the replacement.
  client = utilkit::StorageNew<CClientConnection>();
  w32::sockaddr_in nowhere = Address();
  nowhere.sin_port = 0;  // nothing listens: the channel stays closed
  client->Init(false, undefUniqueId, 0, &nowhere, true, true);
  s.Done();
  ASSERT_TRUE(s.Init(client, BS(""), BS(kRoot), w32::HKEY_LOCAL_MACHINE));
  // Entering S still succeeds because reads are local, so the failures below come from the writes'
  // route through the service.
  ASSERT_TRUE(s.SetSection(BS("S")));
  EXPECT_FALSE(s.SetKeyCard(BS("X"), 1));
  EXPECT_FALSE(s.CreateSection(BS("T")));
}

TEST_F(Scanner, CurrentUserStoreWorksLocally) {
  ASSERT_TRUE(s.Create(client, BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_FALSE(s.throughService);
  // One call makes both levels; U is then deleted together with V and its value.
  ASSERT_TRUE(s.CreateSection(BS("U\\V")));
  ASSERT_TRUE(s.SetKeyCard(BS("N"), 5));
  ASSERT_TRUE(s.SetRootSection());
  ASSERT_TRUE(s.DeleteSection(BS("U")));
  EXPECT_FALSE(s.SetSection(BS("U")));
  EXPECT_TRUE(server->Seen().empty());
  // With a scanner's own connection, which goes to the configured service:
  // here the test server, never a service installed on this machine.
  setenv("QK_ADMIN_PORT", std::to_string(port).c_str(), 1);
  s.Done();
  CIPCRegScanner own;
  // With no client given, the scanner makes a connection of its own, and Done must drop it and
  // reset the pointer.
  ASSERT_TRUE(own.Create(nullptr, BS(""), BS(kRoot), w32::HKEY_CURRENT_USER));
  EXPECT_TRUE(own.ownsConnection);
  ASSERT_TRUE(own.SetKeyCard(BS("Own"), 6));
  DWORD n = 0;
  ASSERT_TRUE(own.GetKeyCard(BS("Own"), n));
  EXPECT_EQ(6u, n);
  own.Done();
  EXPECT_EQ(nullptr, own.connection);
}

}  // namespace
