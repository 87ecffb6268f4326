// The pump and the completions, step by step: a recording client stands in
// for the conversation, the test answers each registration as the server
// would. The exports' version checks and Init outside an application.
#include <gtest/gtest.h>

#include <chrono>

#include "qk/cp1250.h"
#include "qk_err/messages.h"
#include "testutil.h"
#include "testkit/time_scale.h"

// The library's exports, linked into the test program.
extern "C" qk::BOOL Check(qk::DWORD, char*, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD);
// C linkage carries no parameter types, so a declaration here that differs from the library's
// definition would still link. Keep these in step by hand.
extern "C" qk::DWORD Version();
extern "C" void GetDriverInfo(qk::DWORD, char*);

namespace {

using namespace ddeclient_test;

TEST(Exports, VersionCheckAndInfo) {
  EXPECT_EQ(0x40000u, Version());
  const struct {
    DWORD A, B, C, Major, Minor;
    bool Pass;
  } cases[] = {{7, 5, 2, 4, 2, true}, {0, 5, 9, 4, 3, true}, {7, 5, 1, 4, 2, false},
               {7, 4, 9, 4, 2, false}, {7, 5, 2, 4, 1, false}, {7, 5, 2, 3, 2, false}};
  for (const auto& c : cases) {
    char message[256] = {};
    EXPECT_EQ(c.Pass, Check(255, message, c.A, c.B, c.C, c.Major, c.Minor) != 0) << c.B << "." << c.C;
    EXPECT_EQ(c.Pass ? std::string() : std::string(qk_err_::_Wrong_API_version), std::string(message));
  }
  char info[256] = {};
  GetDriverInfo(255, info);
  EXPECT_EQ(std::string("Ovladač DDE Client"_cz), info);
}

// Nothing here runs by itself. Pump turns due work into registrations with the recording client,
// and the test completes each one with Answer, using the registration's Id; the driver then
// updates its channels and its state. Registrations keeps answered entries too, so back() is the
// newest one, while InFlight counts those still open.
class Pump : public DriverTest {
 protected:
  // The extra lines go before the [channels] heading, so they still belong to the [server]
  // section.
  static std::string Channels(const std::string& extra, const std::string& channels) {
    return Server(extra) + "[channels]\n" + channels;
  }
};

TEST_F(Pump, InitOutsideAnApplication) {
  char msg[256] = "DDE";
  EXPECT_FALSE(driver->Init(0, "", 255, msg, 0, 0, "DDE", 1, &Callback, nullptr));
  EXPECT_EQ(std::string("Ovladač nelze spustit mimo aplikaci. Ke konfiguraci ovladače použijte konfigurační "
                        "program."_cz),
            msg);
  EXPECT_EQ(nullptr, driver->Client);
}

TEST_F(Pump, InitRefusesABadFileAndLogsChannelsWithoutItem) {
  EXPECT_FALSE(Start(Channels("", "5 = real, 'A'\n")));
  EXPECT_EQ(std::string("Chyba v souboru parametrůKanál: 5 - chybí směr"_cz), message);
  // Done is the last call a driver gets, so the second half of the test takes a new one.
  driver->Done();
  driver = new CDDEDriver;
  ASSERT_TRUE(Start(Channels("", "5 = real input, ''\n6 = string output item, ''\n")));
  const auto log = TakeLog();
  // Only channel 5 is reported. Channel 6 has an empty item too, but it is a string output with
  // the item option and is not counted as an error. The missing item does not stop the connection
  // from being started.
  ASSERT_EQ(1u, log.size());
  EXPECT_EQ(std::string("DDE: Nedefinována položka pro kanál 5"_cz), log[0]);
  ASSERT_EQ(1u, client->Registrations.size());
  EXPECT_EQ(ddelink::rkConnect, client->Registrations[0].Kind);
  EXPECT_EQ(idConnection, client->Registrations[0].Id);
}

TEST_F(Pump, ReadsOneAtATimeWithTheRequestLimit) {
  ASSERT_TRUE(Start(Channels("request_limit = 1\n", "1 = real input, 'A'\n2 = real input, 'B'\n3 = real input, 'C'\n")));
  BringUp();
  for (DWORD n : {1u, 2u, 3u}) driver->InputRequest(n);
  std::vector<std::string> items;
  // Three reads are due, but with a limit of 1 each Pump may register only one. The answer at the
  // end of the round frees the place for the next, and the channels are served in table order.
  for (int round = 0; round < 3; ++round) {
    driver->Pump();
    ASSERT_EQ(1u, client->InFlight);
    const TRegistration& r = client->Registrations.back();
    EXPECT_EQ(ddelink::rkRequest, r.Kind);
    EXPECT_EQ(kCfText, r.Format);
    items.push_back(r.Item);
    client->Answer(r.Id, ddelink::ccDone, "1.5");
  }
  EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), items);
  EXPECT_EQ(0u, client->Overflows);
  EXPECT_DOUBLE_EQ(1.5, Ch(3).Input.LongReal);
}

TEST_F(Pump, AReadInAnotherFormatFails) {
  ASSERT_TRUE(Start(Channels("operation_attempts = 1\ndriver_crash = 1\n", "1 = real input, 'A'\n")));
  BringUp();
  driver->InputRequest(1);
  DWORD e = 0;
  EXPECT_FALSE(driver->InputFinalized(1, &e));
  driver->Pump();
  ASSERT_EQ(1u, client->InFlight);
  // The final 2 is a format other than kCfText, so the text "7" must not be converted. With
  // operation_attempts = 1 there is no second try, and this one refusal makes the read fail for
  // good.
  client->Answer(client->Registrations.back().Id, ddelink::ccDone, "7", 2);
  EXPECT_EQ(0.0, Ch(1).Input.LongReal);
  EXPECT_NE(0u, Ch(1).Status & stReadFailed);
  EXPECT_EQ(1u, driver->Errors.load());
  // Earlier callbacks are dropped so that the comparison below sees just what this Pump reports.
  callbacks.clear();
  driver->Pump();  // input complete: callback 0
  EXPECT_EQ(std::vector<DWORD>{qk_drv::cbInputFinalized}, callbacks);
  // The read is over and failed: with driver_crash the kernel hears of it.
  EXPECT_TRUE(driver->InputFinalized(1, &e));
  EXPECT_EQ(erFailed, e);
}

TEST_F(Pump, DoneInTheMiddleOfTrafficEndsWithinItsBound) {
  ASSERT_TRUE(Start(Channels("connect_timeout = 1\n", "1 = real input, 'A'\n")));
  BringUp();
  driver->InputRequest(1);
  driver->Pump();
  // Nobody answers the disconnect: Done waits its bound and closes anyway.
  const auto started = std::chrono::steady_clock::now();
  driver->Done();
  driver = nullptr;
  const auto took = std::chrono::steady_clock::now() - started;
  // connect_timeout = 1 is stored as 100, which is the 100 ms in this bound. The scaled second on
  // top is slack for slow machines.
  EXPECT_LT(took, std::chrono::milliseconds(100 + kDoneMarginMs + testkit::ScaledMs(1000)));
}

// A block goes over the bus as one item whose text holds all its values in order, so one
// registration serves three channels in each direction.
TEST_F(Pump, BlockReadAndWriteWithOneRequest) {
  ASSERT_TRUE(Start(Channels("decimal_char = ,\n",
                             "10 = block bidirectional, 'P::10'\n[P::10]\nx = real, 'x'\ny = real, 'y'\nz = real, 'z'\n"),
                    4));
  BringUp();
  for (DWORD n : {10u, 11u, 12u}) driver->InputRequest(n);
  qk_def::TValue v{};
  v.Type = vtReal64;
  v.LongReal = 3.5;
  driver->OutputRequest3(11, v);
  const std::size_t before = client->Registrations.size();
  driver->Pump();
  ASSERT_EQ(before + 2, client->Registrations.size());
  const TRegistration& read = client->Registrations[before];
  const TRegistration& write = client->Registrations[before + 1];
  // The Id joins the block record's number with a bit for the kind of operation. This keeps a read
  // and a write of the same block apart when their answers arrive.
  EXPECT_EQ(kFirstBlockId | idRead, read.Id);
  EXPECT_EQ("P", read.Item);
  EXPECT_EQ(kFirstBlockId | idWrite, write.Id);
  // Only channel 11 was given a value, yet the write carries all three: 10 and 12 go out with
  // their present output value 0. The text has nine characters, and the tenth byte is the
  // terminator, which belongs to the data.
  EXPECT_EQ(std::string("0\r\n3,5\r\n0", 10), write.Data);
  client->Answer(read.Id, ddelink::ccDone, "1,25\r\n2\r\n3");
  client->Answer(write.Id, ddelink::ccDone);
  EXPECT_DOUBLE_EQ(1.25, Ch(10).Input.LongReal);
  EXPECT_DOUBLE_EQ(3.0, Ch(12).Input.LongReal);
  DWORD e = 0;
  // The single answer finishes the input of every channel in the block.
  for (DWORD n : {10u, 11u, 12u}) EXPECT_TRUE(driver->InputFinalized(n, &e)) << n;
  EXPECT_TRUE(driver->OutputFinalized(11, &e));
}

TEST_F(Pump, ExecuteAndAdvisedException) {
  ASSERT_TRUE(Start(Channels("", "1 = real input advisedata, 'A'\n"), 2));
  BringUp();
  // Registration 0 is the connect, so the advise follows it at index 1.
  ASSERT_EQ(ddelink::rkAdviseData, client->Registrations[1].Kind);
  EXPECT_EQ(1u | idAdvise, client->Registrations[1].Id);
  std::strcpy(driver->ExecuteCommand, "[Run]");
  driver->ExecuteRequested = 1;
  driver->Pump();
  const TRegistration& exec = client->Registrations.back();
  EXPECT_EQ(ddelink::rkExecute, exec.Kind);
  EXPECT_EQ(idExecute, exec.Id);
  EXPECT_EQ(std::string(kExecuteItem), exec.Item);
  // The length of 6 is the five characters of the command and its terminator.
  EXPECT_EQ(std::string("[Run]", 6), exec.Data);
  callbacks.clear();
  EXPECT_TRUE(driver->DataAdvised(255, "A", "4", 1, kCfText, 0));
  driver->Pump();
  EXPECT_EQ(std::vector<DWORD>{qk_drv::cbDriverException}, callbacks);
}

TEST_F(Pump, RefusedAdvisesDisconnectWithALogLinePerChannel) {
  ASSERT_TRUE(Start(Channels("", "1 = real input advise, 'A'\n2 = real input advise, 'B'\n"), 2));
  // Only the connect is answered here, so the driver stays in dsAdvising with both advises still
  // to be settled.
  client->Answer(idConnection, ddelink::ccDone);
  ASSERT_EQ(dsAdvising, driver->State.load());
  // Three rounds use up the default three operation attempts. Each Pump registers both advises
  // anew, and the one after the last round gives up, logs a line per channel and disconnects.
  for (int round = 0; round < 3; ++round) {
    const std::size_t before = client->Registrations.size();
    driver->Pump();
    ASSERT_EQ(before + 2, client->Registrations.size()) << round;
    for (std::size_t k = before; k < client->Registrations.size(); ++k)
      client->Answer(client->Registrations[k].Id, ddelink::ccNegative);
  }
  TakeLog();
  driver->Pump();
  const auto log = TakeLog();
  EXPECT_EQ((std::vector<std::string>{"DDE: Nelze registrovat změnu stavu (chyba serveru) - kanál 1"_cz,
                                      "DDE: Nelze registrovat změnu stavu (chyba serveru) - kanál 2"_cz}),
            log);
  EXPECT_EQ(dsDisconnecting, driver->State.load());
  EXPECT_EQ(ddelink::rkDisconnect, client->Registrations.back().Kind);
  client->Answer(idConnection, ddelink::ccDone);
  EXPECT_EQ(dsDisconnected, driver->State.load());
}

TEST_F(Pump, ReconnectsAfterRepeatedFailures) {
  // 100 attempts keep the channel's own retry limit out of the way, so that the twenty failures
  // counted for the whole connection decide the outcome.
  ASSERT_TRUE(Start(Channels("operation_attempts = 100\n", "1 = real input, 'A'\n"), 2));
  BringUp();
  for (int i = 0; i < 20; ++i) {
    driver->InputRequest(1);
    driver->Pump();
    ASSERT_EQ(dsReady, driver->State.load()) << i;
    client->Answer(client->Registrations.back().Id, ddelink::ccTimeout);
  }
  EXPECT_EQ(20u, driver->Failures.load());
  driver->Pump();  // 20 failures: disconnect
  ASSERT_EQ(dsDisconnecting, driver->State.load());
  client->Answer(idConnection, ddelink::ccDone);
  ASSERT_EQ(dsDisconnected, driver->State.load());
  driver->Pump();  // the wait before reconnecting
  ASSERT_EQ(dsIdle, driver->State.load());
  EXPECT_EQ(ddelink::rkWait, client->Registrations.back().Kind);
  EXPECT_EQ(200u, client->Registrations.back().Timeout);
  // A timeout is the normal end of the wait, not a failure. Connect, disconnect and wait are all
  // answered under idConnection, so the driver's state tells which of them has finished.
  client->Answer(idConnection, ddelink::ccTimeout);
  ASSERT_EQ(dsIdleOver, driver->State.load());
  driver->Pump();
  EXPECT_EQ(dsConnecting, driver->State.load());
  EXPECT_EQ(ddelink::rkConnect, client->Registrations.back().Kind);
}

TEST_F(Pump, EndedConversationLeavesTheDriverDisconnected) {
  ASSERT_TRUE(Start(Channels("", "1 = real input, 'A'\n")));
  BringUp();
  driver->InputRequest(1);
  driver->Pump();
  // When a read is answered with ccEnded, the state goes straight to dsDisconnected; no disconnect
  // has to be answered first.
  client->Answer(client->Registrations.back().Id, ddelink::ccEnded);
  EXPECT_EQ(dsDisconnected, driver->State.load());
}

}  // namespace
