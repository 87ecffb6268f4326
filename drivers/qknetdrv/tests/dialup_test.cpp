// Dial-up over a scripted dial-up library: the server the settings
// designate, the connection already made outside the driver, a dial and
// its events, the address from the IP projection, the hang-up with its
// bounded wait, and the state texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dialup_fixture.h"
#include "qk/cp1250.h"
#include "qknetdrv/net_driver.h"
#include "w32/module.h"
#include "testkit/time_scale.h"

using namespace qknetdrv_test;
using qk::DWORD;

namespace {

// These equal the texts of states 8192 and 8193 in the table of the last test. Both are plain
// ASCII, so they are compared without the _cz suffix the accented texts carry.
const std::string kConnectedText = "Spojeno";
const std::string kDisconnectedText = "Rozpojeno";

TEST_F(DialUpTest, WithoutAnEntryNameThePhoneBooksFirstEntryIsDialledAndASecondDialIsRefused) {
  // "home" comes first in the book but second in server 2's dial_up_entry list, so the dial shows
  // both that the book's order decides the entry and that any name of the list designates the
  // server.
  script->PhoneBook = {"home", "office"};
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
  // Name and password have to be set before DialUp, since the dial parameters are checked as they
  // stood at that call.
  Procedure(d.Number, "SetUserName", "operator");
  Procedure(d.Number, "SetPassword", "s3cret");
  Procedure(d.Number, "DialUp", nullptr);
  EXPECT_EQ(1, script->Dials);
  EXPECT_STREQ("home", script->LastDial.szEntryName);
  EXPECT_STREQ("", script->LastDial.szPhoneNumber);
  EXPECT_STREQ("operator", script->LastDial.szUserName);
  EXPECT_STREQ("s3cret", script->LastDial.szPassword);
  EXPECT_EQ(sizeof(ras::RASDIALPARAMSA), script->LastDial.dwSize);
  EXPECT_EQ(ras::kNotifierWindow, script->NotifierType);
  // Events of the dial arrive as messages to the driver's own window, which is why the other tests
  // pump messages before they look for a record.
  EXPECT_EQ(d.Object().GetHWnd(), script->Window);
  EXPECT_TRUE(d.Server(2).Dialled);
  EXPECT_EQ(script->DialHandle, d.Server(2).DialUpConnection);
  EXPECT_TRUE(TakeAll(d.Object()).empty()) << "a dial under way reports by its events";
  // Dialling: a second DialUp is refused with code 5.
  Procedure(d.Number, "DialUp", nullptr);
  EXPECT_EQ(1, script->Dials);
  // A record is kind, code, text and name, here an error (kind 1) with code 5. The unchanged count
  // of dials above shows that the library was not called again.
  EXPECT_EQ((std::vector<TRecord>{{1, 5, "", ""}}), TakeAll(d.Object()));
}

TEST_F(DialUpTest, ADotNumberDialsTheServerOfTheArgumentAndAnArgumentlessDialUpDialsItAgain) {
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
  // With the leading dot the text is dialled as a number, dot included, and not looked up as an
  // entry. It matches no dial_up_entry, so the server has to come from the argument of DialUp.
  Procedure(d.Number, "SetEntryName", ".5551234");
  Procedure(d.Number, "DialUp", "dialled");
  ASSERT_EQ(1, script->Dials);
  EXPECT_STREQ(".5551234", script->LastDial.szPhoneNumber);
  EXPECT_STREQ("", script->LastDial.szEntryName) << "no phone-book entry";
  EXPECT_TRUE(d.Server(2).Dialled);
  // The library reports the line gone: the dial is over, the handle kept.
  ASSERT_TRUE(postEvent(ras::RASCS_Disconnected, 0));
  // postEvent only posts the event; the driver handles it, and queues its record, while messages
  // are pumped.
  PumpUntil([&] { return !d.Object().Exceptions.IsEmpty(); });
  EXPECT_EQ((std::vector<TRecord>{{6, 0, kDisconnectedText, "dialled"}}), TakeAll(d.Object()));
  EXPECT_FALSE(d.Object().DialUpActive);
  EXPECT_FALSE(d.Server(2).Dialled);
  // A null argument is no text, so the stored DialUpServer stays "dialled" and designates the
  // server once more.
  Procedure(d.Number, "DialUp", nullptr);
  EXPECT_EQ(2, script->Dials);
  EXPECT_TRUE(d.Server(2).Dialled) << "the same server again";
  // A server argument of the wrong code leaves the earlier one.
  ASSERT_TRUE(postEvent(ras::RASCS_Disconnected, 0));
  PumpUntil([&] { return !d.Object().Exceptions.IsEmpty(); });
  // A number fails the text check in the same way as null, so the third dial also goes to
  // "dialled".
  TValue number = Real(1);
  Procedure(d.Number, "DialUp", &number);
  EXPECT_EQ(3, script->Dials);
  EXPECT_STREQ("dialled", d.Object().DialUpServer);
}

TEST_F(DialUpTest, AConnectionMadeOutsideTheDriverIsReportedNotDialledAndConnectStillRefuses) {
  struct TCase {
    const char* What;
    bool Projection;
    TRecord Record;
    const char* Host;
  } cases[] = {
      {"with the projection", true, {5, 0, "", "dialled"}, "10.0.0.1"},
      {"without it", false, {1, 7, "", "dialled"}, ""},
  };
  // Each case gets a fresh driver and a script reset by hand, since SetUp resets the script just
  // once for the whole test.
  for (const TCase& c : cases) {
    script->Reset();
    script->PhoneBook = {"office"};
    // The matching connection is put second, so taking simply the first one listed would fail the
    // test.
    script->Connections = {Connection("elsewhere", 0x71), Connection("office", 0x72)};
    script->ProjectionGiven = c.Projection;
    CDriver d;
    ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
    Procedure(d.Number, "SetEntryName", "office");
    Procedure(d.Number, "DialUp", nullptr);
    EXPECT_EQ(0, script->Dials) << c.What;
    // With the projection the line is reported as connected (kind 5) and the address is filled in;
    // without it the record is error 7 and the host stays empty.
    EXPECT_EQ(std::vector<TRecord>{c.Record}, TakeAll(d.Object())) << c.What;
    auto* first = static_cast<qknetdrv::CServerAddressListElem*>(d.Server(2).Addresses.first);
    EXPECT_STREQ(c.Host, first->Host) << c.What;
    // The handle 0x72 of the outside connection is not stored as one of the driver's own.
    EXPECT_EQ(nullptr, d.Server(2).DialUpConnection) << c.What;
    Procedure(d.Number, "Connect", "dialled");
    EXPECT_EQ(nullptr, d.Server(2).Connection) << c.What;
  }
}

TEST_F(DialUpTest, ConnectedStateGivesTheServersAddressWhichConnectsUntilTheHangUpEmptiesIt) {
  CRawSocket server;
  const int port = server.Listen();
  script->PhoneBook = {"office"};
  script->ServerIp = "127.0.0.1";
  script->DialEvents = {{ras::RASCS_OpenPort, 0}, {ras::RASCS_Connected, 0}};
  // Answers to the status queries of the later HangUp: still connected at the first, gone at the
  // second. That makes the two queries expected below.
  script->StatusAnswers = {{0, ras::RASCS_Connected}, {0, ras::RASCS_Disconnected}};
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), port))) << d.Message;
  Procedure(d.Number, "SetEntryName", "office");
  Procedure(d.Number, "DialUp", nullptr);
  ASSERT_TRUE(PumpUntil([&] { return d.Object().Exceptions.count == 2; }));
  // One record for each scripted event, in order. The progress state has kind 4 and no server
  // name, the connected state kind 5 and the name.
  EXPECT_EQ((std::vector<TRecord>{{4, 0, "Otevírá se port"_cz, ""}, {5, 0, kConnectedText, "dialled"}}),
            TakeAll(d.Object()));
  EXPECT_FALSE(d.Object().DialUpActive);
  // The pointer is used again after the hang-up, which empties Host but leaves the address element
  // in the list.
  auto* first = static_cast<qknetdrv::CServerAddressListElem*>(d.Server(2).Addresses.first);
  EXPECT_STREQ("127.0.0.1", first->Host);
  // Nothing connects it by itself; Connect does.
  EXPECT_EQ(nullptr, d.Server(2).Connection);
  Procedure(d.Number, "Connect", "dialled");
  ASSERT_TRUE(server.Accept());
  ASSERT_TRUE(PumpUntil([&] { return d.Connected(2); }));
  // Kind 2 reports the network connection to the server, as distinct from kind 5 for the telephone
  // line.
  EXPECT_EQ((std::vector<TRecord>{{2, 0, "", "dialled"}}), TakeAll(d.Object()));

  Procedure(d.Number, "HangUp", nullptr);
  EXPECT_EQ(std::vector<ras::HRASCONN>{script->DialHandle}, script->HungUp);
  EXPECT_EQ(2, script->StatusQueries) << "waited until the library reported it gone";
  EXPECT_EQ(nullptr, d.Server(2).DialUpConnection);
  EXPECT_EQ(nullptr, d.Server(2).Connection);
  EXPECT_STREQ("", first->Host);
  // One record covers the whole hang-up; closing the server's connection adds none of its own.
  EXPECT_EQ((std::vector<TRecord>{{6, 0, kDisconnectedText, "dialled"}}), TakeAll(d.Object()));
  EXPECT_TRUE(server.ClosedByOtherSide());
}

TEST_F(DialUpTest, AnEventWithAnErrorGivesTheStatesRecordTheErrorAndAHangUp) {
  script->PhoneBook = {"office"};
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
  Procedure(d.Number, "DialUp", nullptr);
  // The state and the error travel in one event: the state gives the first record, the error 678
  // the second, and the hang-up that follows the third.
  ASSERT_TRUE(postEvent(ras::RASCS_DeviceConnected, 678));
  ASSERT_TRUE(PumpUntil([&] { return d.Object().Exceptions.count == 3; }));
  EXPECT_EQ((std::vector<TRecord>{{4, 0, "Navázáno spojení"_cz, ""},
                                  {1, 6, "Chyba telefonního spojení: 678"_cz, ""},
                                  {6, 0, kDisconnectedText, "dialled"}}),
            TakeAll(d.Object()));
  EXPECT_EQ(1, script->HangUps);
  EXPECT_EQ(nullptr, d.Server(2).DialUpConnection);
  EXPECT_FALSE(d.Object().DialUpActive);
  // The logged 6 is the code of the error record, not the library's 678, and the two records of
  // other kinds leave no error line.
  EXPECT_EQ(std::vector<std::string>{"QkNetDrv Error: 6"}, TakeLogged().Errors);
}

// A refusal by the library gives code 4, having nothing to dial code 10. In the refused case the
// handle still has to be hung up, hence one hang-up there and none where no dial was tried.
TEST_F(DialUpTest, ARefusedDialOrNothingToDialIsAnError) {
  struct TCase {
    const char* What;
    std::vector<std::string> PhoneBook;
    DWORD Answer;
    int HangUps;
    TRecord Record;
  } cases[] = {
      {"refused, its handle hung up", {"office"}, ras::ERROR_DEVICE_DOES_NOT_EXIST, 1, {1, 4, "", ""}},
      {"an empty phone book", {}, 0, 0, {1, 10, "", ""}},
      {"an entry of no server", {"other"}, 0, 0, {1, 10, "", ""}},
  };
  for (const TCase& c : cases) {
    script->Reset();
    script->PhoneBook = c.PhoneBook;
    script->DialAnswer = c.Answer;
    CDriver d;
    ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
    Procedure(d.Number, "DialUp", nullptr);
    EXPECT_EQ(std::vector<TRecord>{c.Record}, TakeAll(d.Object())) << c.What;
    EXPECT_EQ(c.HangUps, script->HangUps) << c.What;
    EXPECT_EQ(nullptr, d.Server(2).DialUpConnection) << c.What;
    // The flag has to be down after a failure, or the next DialUp would count as a second dial.
    EXPECT_FALSE(d.Object().DialUpActive) << c.What;
  }
}

TEST_F(DialUpTest, TheHangUpWaitEndsOnAnyFailingQueryOrAtItsBound) {
  script->PhoneBook = {"office"};
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort()))) << d.Message;
  Procedure(d.Number, "DialUp", nullptr);
  // The second answer carries an error code instead of a state. The wait has to stop there, so
  // exactly two queries are made.
  script->StatusAnswers = {{0, ras::RASCS_Connected}, {ras::ERROR_INVALID_PARAMETER, 0}};
  Procedure(d.Number, "HangUp", nullptr);
  EXPECT_EQ(2, script->StatusQueries);
  EXPECT_EQ(nullptr, d.Server(2).DialUpConnection);

  // A library that answers "connected" for ever is left at the bound.
  d.Object().DialUpActive = false;
  Procedure(d.Number, "DialUp", nullptr);
  // Without an accepted second dial there would be no handle to hang up, and the timing below
  // would measure nothing.
  ASSERT_EQ(2, script->Dials);
  script->StatusAnswers.clear();
  script->KeepConnected = true;
  // Drops the records of the first hang-up, so that the comparison at the end sees only those of
  // the second.
  TakeAll(d.Object());
  const auto start = std::chrono::steady_clock::now();
  Procedure(d.Number, "HangUp", nullptr);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  // The 20 ms allow for a wait that ends slightly early by the clock; the upper limit is widened
  // by a scaled margin for slow machines.
  EXPECT_GE(waited.count(), qknetdrv::kHangUpWaitMs - 20);
  EXPECT_LT(waited.count(), qknetdrv::kHangUpWaitMs + testkit::ScaledMs(2000));
  // The disconnection is reported even though the library never confirmed it.
  EXPECT_EQ((std::vector<TRecord>{{6, 0, kDisconnectedText, "dialled"}}), TakeAll(d.Object()));
}

TEST_F(DialUpTest, ShutDownHangsUpAndClearsThePassword) {
  script->PhoneBook = {"office"};
  CDriver d;
  ASSERT_TRUE(d.Start(Servers(FreePort(), FreePort(), "[options]\nlog_net_events=9\n"))) << d.Message;
  Procedure(d.Number, "SetPassword", "pa55-w0rd");
  Procedure(d.Number, "DialUp", nullptr);
  ASSERT_TRUE(postEvent(ras::RASCS_Connected, 0));
  // The line has to be up before the shutdown. No HangUp is called, so the one hang-up counted
  // below comes from Done.
  PumpUntil([&] { return !d.Object().Exceptions.IsEmpty(); });
  Done(d.Number);
  EXPECT_EQ(1, script->HangUps);
  EXPECT_STREQ("", d.Object().Password);
  // The password must not show up in any debug line, including those written while it was set and
  // dialled with.
  for (const std::string& line : TakeLogged().Debug) EXPECT_EQ(std::string::npos, line.find("pa55-w0rd")) << line;
}

// Without the dial-up library a file that dials up cannot start.
TEST_F(NetTest, WithoutTheDialUpLibraryADialUpFileDoesNotStart) {
  // A module still loaded would be found without its file, and renaming the file would then prove
  // nothing.
  ASSERT_EQ(nullptr, w32::GetModuleHandleA(ras::kLibraryName)) << "no test holds the library now";
  const fs::path library = w32::LibraryPathFor(ras::kLibraryName), away = library.string() + ".away";
  fs::rename(library, away);
  CDriver d;
  const bool started = d.Start(File("net.par", "[remote_server_1]\nserver_id=dialled\ndial_up_entry=office\n"
                                               "block=20,21,10,REAL,INPUT\n"));
  // The name is restored before any result is checked, because later tests load the library from
  // this same path.
  fs::rename(away, library);
  EXPECT_FALSE(started);
  EXPECT_EQ("Není nainstalována podpora RAS: rasapi32.dll"_cz, std::string(d.Message));
}

TEST(DialStateTexts, EveryPublishedStateHasItsTextAndAnyOtherIsUnknown) {
  // The states form three runs, from 0, 4096 and 8192. The unknown ones tested are the first
  // number after each run (22, 4100, 8194) and the largest DWORD, so a lookup running past the end
  // of a run would be noticed.
  const std::vector<std::pair<DWORD, std::string>> texts = {
      {0, "Otevírá se port"_cz},
      {1, "Port otevřen"_cz},
      {2, "Probíhá spojování"_cz},
      {3, "Navázáno spojení"_cz},
      {4, "Všechna zařízení spojena"_cz},
      {5, "Začínají se ověřovat uživatelské informace"_cz},
      {6, "Ověření : oznámení"_cz},
      {7, "Ověření : opakování"_cz},
      {8, "Ověření : zpětné volání"_cz},
      {9, "Ověření : změna hesla"_cz},
      {10, "Ověření : návrh"_cz},
      {11, "Ověření : spojovací rychlost"_cz},
      {12, "Ověření : potvrzení"_cz},
      {13, "Ověření : znovuověření"_cz},
      {14, "Ověřeno"_cz},
      {15, "Příprava na zpětné volání"_cz},
      {16, "Čeká se na reset modemu"_cz},
      {17, "Čeká se na zpětné volání"_cz},
      {18, "Navrhnuto"_cz},
      {19, "Ověřování uživatelských informací"_cz},
      {20, "Zpětné volání dokončeno"_cz},
      {21, "Připojuje se na síť"_cz},
      {4096, "Interakce"_cz},
      {4097, "Opakování ověření"_cz},
      {4098, "Zpětné volání zvoleno uživatelem"_cz},
      {4099, "Platnost hesla vypršela"_cz},
      {8192, "Spojeno"_cz},
      {8193, "Rozpojeno"_cz},
      {22, "???"},
      {4100, "???"},
      {8194, "???"},
      {0xFFFFFFFF, "???"},
  };
  for (const auto& [state, text] : texts) EXPECT_EQ(text, qknetdrv::DialStateText(state)) << state;
}

}  // namespace
