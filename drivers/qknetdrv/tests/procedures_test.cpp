// The driver's procedures as the kernel's QueryProc calls them: exact
// names, the version texts and numbers, results and arguments of the
// wrong code left alone, texts kept up to 255 characters, consuming an
// exception, connecting and disconnecting servers by name, and the log
// level of the driver and its connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialup_fixture.h"
#include "qk/cp1250.h"
#include "qknetdrv/net_driver.h"

using namespace qknetdrv_test;
using qk::DWORD;

namespace {

class Procedures : public NetTest {
 protected:
  // A local server at one port and a remote server "plant" at another.
  fs::path Pair(int localPort, int remotePort) {
    return File("net.par", "[local_server]\nport=" + std::to_string(localPort) +
                               "\nclient=ANY\nblock=100,101,REAL,OUTPUT\n"
                               "[remote_server_1]\nserver=127.0.0.1:" + std::to_string(remotePort) +
                               "\nserver_id=plant\nblock=10,11,100,REAL,INPUT\n");
  }
};

TEST_F(Procedures, VersionTextsAndNumbersByTheirExactNames) {
  CDriver d;
  ASSERT_TRUE(d.Start(Pair(FreePort(), FreePort()))) << d.Message;
  TTextArgument text("unchanged");
  Procedure(d.Number, "getversion", &text.Value);
  EXPECT_EQ("unchanged", text.Text()) << "letter case counts";
  Procedure(d.Number, "GetVersion", &text.Value);
  EXPECT_EQ("Ovladač QkNetDrv v.5.1.0"_cz, text.Text());

  // The numbers of the last Check, 0 before any.
  qknetdrv::CoreVersion() = {};
  const std::vector<const char*> numbers = {"GetMajorVersion", "GetMinorVersion", "GetAPIMajorVersion",
                                            "GetAPIMinorVersion"};
  for (const char* name : numbers) {
    TValue v = Real(-1);
    Procedure(d.Number, name, &v);
    EXPECT_EQ(0, v.LongReal) << name;
  }
  char message[256] = {};
  ASSERT_TRUE(Check(255, message, 5, 1, 7, 4, 2));
  const std::vector<double> expected = {1, 7, 4, 2};
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    TValue v = Real(-1);
    Procedure(d.Number, numbers[i], &v);
    EXPECT_EQ(expected[i], v.LongReal) << numbers[i];
  }

  // Results of the wrong code are left as they are.
  TValue number = Real(-1);
  Procedure(d.Number, "GetVersion", &number);
  EXPECT_EQ(-1, number.LongReal);
  EXPECT_EQ(qknetdrv::vtLongReal, number.Type);
  Procedure(d.Number, "GetAPIMajorVersion", &text.Value);
  EXPECT_EQ("Ovladač QkNetDrv v.5.1.0"_cz, text.Text());
  TValue integer = LongInt(9);
  Procedure(d.Number, "GetAPIMajorVersion", &integer);
  EXPECT_EQ(9, integer.Int32);
  Procedure(d.Number, "GetVersion", nullptr);
  // A name of another code does nothing.
  TValue name = Real(0);
  QueryProc(d.Number, name, &text.Value);
  TTextArgument version("GetVersion");
  QueryProc(0, version.Value, &number);
  EXPECT_EQ(-1, number.LongReal);
}

TEST_F(Procedures, SettingsTakeTextsUpTo255CharactersAndNothingElse) {
  CDriver d;
  ASSERT_TRUE(d.Start(Pair(FreePort(), FreePort()))) << d.Message;
  // A buffer of 256 characters without a terminator.
  TTextArgument full;
  std::memset(full.Buffer, 'e', sizeof full.Buffer);
  Procedure(d.Number, "SetEntryName", &full.Value);
  EXPECT_EQ(std::string(255, 'e'), d.Object().EntryName);
  Procedure(d.Number, "SetUserName", "operator");
  Procedure(d.Number, "SetPassword", "secret");
  EXPECT_STREQ("operator", d.Object().UserName);
  EXPECT_STREQ("secret", d.Object().Password);
  // Of the wrong code, or without a buffer: not taken.
  TValue number = Real(5);
  TTextArgument none;
  none.Value.DrvBuffer = nullptr;
  for (TValue* v : {&number, &none.Value}) {
    Procedure(d.Number, "SetUserName", v);
    Procedure(d.Number, "SetPassword", v);
  }
  EXPECT_STREQ("operator", d.Object().UserName);
  EXPECT_STREQ("secret", d.Object().Password);
}

TEST_F(Procedures, EnableExceptionConsumesTheOldest) {
  CDriver d;
  ASSERT_TRUE(d.Start(Pair(FreePort(), FreePort()))) << d.Message;
  Procedure(d.Number, "Disconnect", "plant");
  Procedure(d.Number, "Disconnect", "plant");
  ASSERT_EQ(2u, d.Object().Exceptions.count);
  Procedure(d.Number, "EnableException", nullptr);
  EXPECT_EQ(1u, d.Object().Exceptions.count);
  EXPECT_TRUE(d.Object().ExceptionsEnabled);
}

TEST_F(Procedures, ConnectAndDisconnectByServerName) {
  CDriver server, client;
  const int port = FreePort();
  ASSERT_TRUE(server.Start(Pair(port, FreePort()))) << server.Message;
  ASSERT_TRUE(client.Start(Pair(FreePort(), port))) << client.Message;
  // Without a connection, and a name no server has.
  Procedure(client.Number, "Disconnect", "plant");
  Procedure(client.Number, "Disconnect", "nobody");
  Procedure(client.Number, "Connect", "nobody");
  TValue number = Real(1);
  Procedure(client.Number, "Disconnect", &number);
  EXPECT_EQ((std::vector<TRecord>{{1, 101, "", ""}}), TakeAll(client.Object()));
  EXPECT_EQ(nullptr, client.Server().Connection);

  Procedure(client.Number, "Connect", "plant");
  ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));
  EXPECT_EQ((std::vector<TRecord>{{2, 0, "", "plant"}}), TakeAll(client.Object()));
  EXPECT_EQ((std::vector<DWORD>{0, 0}), client.Read({10, 11}));
  Procedure(client.Number, "Disconnect", "plant");
  EXPECT_EQ(nullptr, client.Server().Connection);
  EXPECT_EQ((std::vector<TRecord>{{1, 101, "", "plant"}}), TakeAll(client.Object()));
  // The peer goes from the server's list.
  ASSERT_TRUE(PumpUntil([&] { return server.Object().RemoteClients.IsEmpty(); }));
  // And again.
  Procedure(client.Number, "Connect", "plant");
  ASSERT_TRUE(PumpUntil([&] { return client.Connected(); }));
}

TEST_F(Procedures, SetLogNetEventsTruncatesAndReachesEveryConnection) {
  CDriver server, client;
  const int port = FreePort();
  ASSERT_TRUE(server.Start(Pair(port, FreePort()))) << server.Message;
  ASSERT_TRUE(client.Start(Pair(FreePort(), port))) << client.Message;
  Procedure(client.Number, "Connect", "plant");
  ASSERT_TRUE(PumpUntil([&] { return client.Connected() && !server.Object().RemoteClients.IsEmpty(); }));
  struct TCase {
    double Number;
    DWORD Level;
  } cases[] = {{3.9, 3}, {0.2, 0}, {7, 7}, {-2.5, 0}, {1e12, 0xFFFFFFFF}};
  for (const TCase& c : cases) {
    for (const CDriver* d : {&server, &client}) {
      TValue v = Real(c.Number);
      Procedure(d->Number, "SetLogNetEvents", &v);
      EXPECT_EQ(c.Level, d->Object().LogLevel) << c.Number;
    }
    EXPECT_EQ(c.Level, client.Server().Connection->LogLevel()) << c.Number;
    auto* peer = static_cast<qknetdrv::CRemoteClientListElem*>(server.Object().RemoteClients.first);
    EXPECT_EQ(c.Level, peer->Connection->LogLevel()) << c.Number;
  }
  TTextArgument text("5");
  Procedure(client.Number, "SetLogNetEvents", &text.Value);
  EXPECT_EQ(0xFFFFFFFFu, client.Object().LogLevel) << "a text is not a number";
}

}  // namespace
