// The `system` procedures of the system instrument called through its
// dispatch: users and login over a stand-in user manager, the mouse,
// programs started, stopped and run to their end with the test program,
// colours, random numbers and the beep.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "qk_main/core.h"
#include "qk_main/log.h"
#include "qk_main/session.h"
#include "qk_serv/busy.h"
#include "qk_serv/user_manager.h"
#include "qk_sys/procedure_groups.h"
#include "qk_sys/system.h"
#include "rtbase/str.h"
#include "testkit/time_scale.h"
#include "views/vview.h"
#include "w32/errors.h"
#include "w32/module.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

// A user manager that knows one user and records what it is told.
class CLoginStandIn : public qk_sys::ILoginLink {
 public:
  // Answer of HasUserManager. A test clears it to run the procedures without a user manager while
  // the link itself stays installed.
  bool Manager = true;
  int StatusTexts = 0;
  // The password is appended even when it is empty, so a notice without one ends in the separating
  // space, as in "2 adam ".
  std::vector<std::string> Notices;  // "code name password"
  int Shown = 0, Hidden = 0;

  bool HasUserManager() override { return Manager; }
  // The pair eva and secret gives level 3. Any other pair gives 0xFFFFFFFF, the value a refused
  // login is expected to leave in LoginLevel.
  DWORD ValidateUser(const char* name, const char* password) override {
    return std::string(name) == "eva" && std::string(password) == "secret" ? 3 : 0xFFFFFFFF;
  }
  // nameHigh and fullHigh are the highest indexes of the caller's buffers; 3 and 9 are the text
  // lengths without the terminator. The answer is the same whoever logged in before.
  void GetActualUser(DWORD& level, DWORD nameHigh, char* name, DWORD fullHigh, char* fullName) override {
    level = 3;
    rtbase::StrAssign(nameHigh, name, 3, "eva");
    rtbase::StrAssign(fullHigh, fullName, 9, "Eva Novak");
  }
  void SetStatusText() override { ++StatusTexts; }
  void Notify(DWORD code, const char* name, const char* password) override {
    Notices.push_back(std::to_string(code) + " " + name + " " + password);
  }
  void ShowLoginWindow() override { ++Shown; }
  void HideLoginWindow() override { ++Hidden; }
};

// Makes the value an empty string first and then hands over the bytes with their explicit length,
// so a zero inside the text does not shorten what is passed. The value has to be released with
// DoneValue, which Free does for everything in args.
TValue SysText(const std::string& t) {
  TValue v{};
  qk_def::SetValueString(&v, 0, "");
  qk_def::SetValueStringBuffer(&v, t.data(), DWORD(t.size()));
  return v;
}
TValue SysCard(DWORD x) {
  TValue v{};
  qk_def::SetValueCard32(&v, x);
  return v;
}
TValue SysReal(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
TValue SysBool(bool b) {
  TValue v{};
  qk_def::SetValueBoolean(&v, b);
  return v;
}
// Takes the text by address and length, not up to a zero, so a comparison sees the whole value. A
// failed read and a null address both give "", and the caller cannot tell them from an empty text.
std::string SysTextOf(const TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  if (!qk_def::GetValueStringAdrLen(v, chars, length) || chars == nullptr) return "";
  return std::string(chars, length);
}

// The probe is found relative to the run directory, in the bin directory beside it, so the process
// tests need it built and placed there.
std::string SysProbePath() { return w32::RunDirectory() + "/../bin/qkt_progprobe"; }

class SystemProceduresTest : public ::testing::Test {
 protected:
  // gtest makes a new fixture for each test, so each one has its own instrument; TearDown releases
  // it through DestroyInstrument, not by delete.
  qk_sys::CSystem* system = new qk_sys::CSystem;
  CLoginStandIn login;
  // The link in force before the test, put back by TearDown.
  qk_sys::ILoginLink* savedLink = nullptr;
  char errors[256] = "";
  // Holds the values of the last call. Procedures write their variable parameters in place, so the
  // outputs are read from here until the next Call frees them.
  std::vector<TValue> args;
  TValue result{};

  // Registration comes first because Call reaches the procedures through the registered bodies.
  // LoginLevel and LoginName are shared by the whole process, so level 0 and "none" are set as
  // known marks by which a test sees that a login changed nothing.
  void SetUp() override {
    qk_sys::RegisterCoreProcedures();
    qk_sys::RegisterSystemProcedures();
    savedLink = qk_sys::SetLoginLink(&login);
    qk_main::LoginLevel = 0;
    rtbase::StrAssign(qk_main::kLoginNameHigh, qk_main::LoginName, 4, "none");
  }
  // The global link must stop pointing at login before the fixture goes. LoginDisabled is global
  // too and is cleared in case a test ended between disabling and enabling.
  void TearDown() override {
    Free();
    qk_sys::SetLoginLink(savedLink);
    qk_serv::LoginDisabled = 0;
    qk_vinst::DestroyInstrument(system);
  }
  // result is made blank after its release, so the next call starts from an empty value and a
  // repeated Free has no old value to release twice.
  void Free() {
    for (TValue& v : args) qk_def::DoneValue(&v);
    args.clear();
    qk_def::DoneValue(&result);
    result = TValue{};
  }
  // Calls with the arguments given, which stay in args for reading.
  void Call(DWORD id, std::vector<TValue> given, bool useResult = true) {
    // The former call's values go before the new ones are stored, so whatever a test needs across
    // calls must be copied out first, as pid and color are.
    Free();
    args = std::move(given);
    // A failed ASSERT leaves Call alone and the test runs on. The buffer is described by its
    // highest index, 255 for 256 characters, not by its size.
    ASSERT_TRUE(system->InvokeProcedure(id, args.data(), useResult ? &result : nullptr, sizeof errors - 1, errors))
        << errors;
  }
};

TEST_F(SystemProceduresTest, SetNewUserWhileLoginIsDisabledChangesAndNotifiesNothing) {
  Call(qk_sys::kIdDisableLogin, {});
  EXPECT_EQ(1, qk_serv::LoginDisabled);
  Call(qk_sys::kIdSetNewUserLevel, {SysCard(7), SysText("adam")});
  Call(qk_sys::kIdSetNewUserPassword, {SysText("eva"), SysText("secret")});
  // The calls themselves succeed, as Call asserts; the refusal shows in the false result although
  // the password is the right one.
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  EXPECT_EQ(qk_main::LoginLevel, 0u);
  EXPECT_STREQ(qk_main::LoginName, "none");
  EXPECT_TRUE(login.Notices.empty());
  EXPECT_EQ(login.StatusTexts, 0);

  Call(qk_sys::kIdEnableLogin, {});
  Call(qk_sys::kIdSetNewUserLevel, {SysCard(7), SysText("adam")});
  EXPECT_EQ(qk_main::LoginLevel, 7u);
  EXPECT_STREQ(qk_main::LoginName, "adam");
  // Code 2 reports an accepted user. The two calls made while the switch was set are not delivered
  // later, so this is the single notice.
  EXPECT_EQ(login.Notices, std::vector<std::string>{"2 adam "});

  // The switch holds without a user manager too.
  qk_sys::SetLoginLink(nullptr);
  Call(qk_sys::kIdDisableLogin, {});
  Call(qk_sys::kIdSetNewUserLevel, {SysCard(9), SysText("bara")});
  // The 7 still comes from the call for adam; bara's 9 was not taken.
  EXPECT_EQ(qk_main::LoginLevel, 7u);
  Call(qk_sys::kIdEnableLogin, {});
  EXPECT_EQ(0, qk_serv::LoginDisabled);
}

TEST_F(SystemProceduresTest, PasswordLoginAcceptsAndRefuses) {
  Call(qk_sys::kIdSetNewUserPassword, {SysText("eva"), SysText("wrong")});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  // A refused password does not keep the former user: the level becomes the 0xFFFFFFFF given by
  // ValidateUser and the name is emptied.
  EXPECT_EQ(qk_main::LoginLevel, 0xFFFFFFFFu);
  EXPECT_STREQ(qk_main::LoginName, "");
  Call(qk_sys::kIdSetNewUserPassword, {SysText("eva"), SysText("secret")});
  EXPECT_TRUE(qk_def::ValueToBoolean(result, 0));
  EXPECT_EQ(qk_main::LoginLevel, 3u);
  EXPECT_STREQ(qk_main::LoginName, "eva");
  // Both attempts are notified with their password, code 3 for the refused one and 2 for the
  // accepted one, and both refresh the status text.
  EXPECT_EQ(login.Notices, (std::vector<std::string>{"3 eva wrong", "2 eva secret"}));
  EXPECT_EQ(login.StatusTexts, 2);
  Call(qk_sys::kIdGetUserLevel, {SysText("eva"), SysText("secret")});
  EXPECT_EQ(qk_def::ValueToCard32(result, 0), 3u);
  Call(qk_sys::kIdShowLoginWindow, {});
  Call(qk_sys::kIdHideLoginWindow, {});
  EXPECT_EQ(login.Shown, 1);
  EXPECT_EQ(login.Hidden, 1);
}

TEST_F(SystemProceduresTest, WithoutAUserManagerTheUserIsLevelZeroAndNobody) {
  login.Manager = false;
  // The arguments start as 9, x and y, so the 0 and the empty texts can come only from the
  // procedure's own writing.
  Call(qk_sys::kIdGetActualUser, {SysCard(9), SysText("x"), SysText("y")});
  EXPECT_EQ(qk_def::ValueToCard32(args[0], 0), 0u);
  EXPECT_EQ(SysTextOf(args[1]), "");
  EXPECT_EQ(SysTextOf(args[2]), "");
  Call(qk_sys::kIdGetUserLevel, {SysText("eva"), SysText("secret")});
  EXPECT_EQ(qk_def::ValueToCard32(result, 0), 0u);
  Call(qk_sys::kIdSetNewUserPassword, {SysText("eva"), SysText("secret")});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  EXPECT_TRUE(login.Notices.empty());

  login.Manager = true;
  Call(qk_sys::kIdGetActualUser, {SysCard(9), SysText("x"), SysText("y")});
  EXPECT_EQ(qk_def::ValueToCard32(args[0], 0), 3u);
  EXPECT_EQ(SysTextOf(args[2]), "Eva Novak");
}

TEST_F(SystemProceduresTest, MousePositionIsKept) {
  Call(qk_sys::kIdSetMouseXY, {SysCard(123), SysCard(45)});
  // Both arguments start at 0, so 123 and 45 must have been written by this call.
  Call(qk_sys::kIdGetMouseXY, {SysCard(0), SysCard(0)});
  EXPECT_EQ(qk_def::ValueToInt32(args[0], 0), 123);
  EXPECT_EQ(qk_def::ValueToInt32(args[1], 0), 45);
}

// Linux keeps a directory under /proc for each process, also for a child that has ended but has
// not been waited for. False therefore means that the child was collected as well.
bool SysProcessExists(DWORD pid) {
  struct stat st;
  return ::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0;
}

TEST_F(SystemProceduresTest, StopProgramSignalsOnlyAProgramStartedHereThatStillRuns) {
  // To kill(), 0 means the caller's own process group and 0xFFFFFFFF, as -1, every process it may
  // signal; the other two are this test and its parent. A signal sent to any of them could end the
  // test run.
  for (DWORD id : {0u, 0xFFFFFFFFu, DWORD(::getpid()), DWORD(::getppid())}) {
    Call(qk_sys::kIdStopProgram, {SysCard(id)});
    EXPECT_FALSE(qk_def::ValueToBoolean(result, 0)) << id;
  }
  // mkdtemp replaces the X letters in place, so dir must be a writable array and holds the real
  // name afterwards.
  char dir[] = "/tmp/qk_sysproc_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  // The path is passed to the probe as its parameter. The file is unlinked at the end because
  // rmdir removes only an empty directory.
  const std::string ready = std::string(dir) + "/pid";
  // This form gives its success in the first argument and the process identifier in the second;
  // they start as false and 0, so both must be written.
  Call(qk_sys::kIdRunProgramOk,
       {SysBool(false), SysCard(0), SysText(SysProbePath()), SysText("wait " + ready), SysCard(0), SysCard(0),
        SysCard(0), SysCard(0), SysBool(false)});
  EXPECT_TRUE(qk_def::ValueToBoolean(args[0], 0));
  const DWORD pid = qk_def::ValueToCard32(args[1], 0);
  ASSERT_NE(pid, 0u);
  EXPECT_TRUE(SysProcessExists(pid));
  Call(qk_sys::kIdStopProgramOk, {SysBool(false), SysCard(pid)});
  EXPECT_TRUE(qk_def::ValueToBoolean(args[0], 0));
  // The process need not be gone when the stop call returns, so the test waits until its /proc
  // entry disappears.
  testkit::WaitFor("the stopped program's end", [&] { return !SysProcessExists(pid); }, 20000, {}, 5);
  EXPECT_FALSE(SysProcessExists(pid)) << "left behind";
  // Ended: the identifier is no longer ours to signal.
  Call(qk_sys::kIdStopProgram, {SysCard(pid)});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  ::unlink(ready.c_str());
  ::rmdir(dir);

  // A program that cannot be started is a false result of a call that succeeds, not a failed call.
  Call(qk_sys::kIdRunProgram, {SysCard(0), SysText("/nonexistent/qk_program"), SysText(""), SysCard(0), SysCard(0),
                               SysCard(0), SysCard(0), SysBool(false)});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
}

TEST_F(SystemProceduresTest, ExecuteProgramFeedsInputAndCollectsOutputOfAnySize) {
  // 8 MiB is far more than a pipe holds. If all the input were written before any output was read,
  // the probe would block on its full output and the caller on its full input, each waiting for
  // the other. Letters repeat every 26 bytes and 4096 % 26 is 14, so swapped neighbouring pages
  // would show.
  std::string big(8u << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char('a' + i % 26);
  const auto start = std::chrono::steady_clock::now();
  Call(qk_sys::kIdExecuteProgramPiped, {SysText(SysProbePath()), SysText("echo"), SysText(big), SysText("?"),
                                        SysCard(77)});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_TRUE(qk_def::ValueToBoolean(result, 0));
  // Compared as a bool so that a mismatch prints the size received and not two texts of 8 MiB.
  EXPECT_EQ(SysTextOf(args[3]) == big, true) << SysTextOf(args[3]).size();
  EXPECT_EQ(qk_def::ValueToCard32(args[4], 0), 77u);  // left as it was

  struct TCase {
    std::string Parameters, Input, Output;
  };
  // No input at all, input that yields no output, and input with a zero byte: of the three bytes
  // a, 0, b only "a" comes back.
  for (const TCase& c : {TCase{"echo", "", ""}, TCase{"drain", "ignored", ""},
                         TCase{"echo", std::string("a\0b", 3), "a"}}) {
    // The output argument starts as "?", so an expected empty text proves that it was written.
    Call(qk_sys::kIdExecuteProgramPiped, {SysText(SysProbePath()), SysText(c.Parameters), SysText(c.Input),
                                          SysText("?"), SysCard(0)});
    EXPECT_TRUE(qk_def::ValueToBoolean(result, 0)) << c.Parameters;
    EXPECT_EQ(SysTextOf(args[3]), c.Output) << c.Parameters;
  }

  Call(qk_sys::kIdExecuteProgram, {SysText(SysProbePath()), SysText("fail 3"), SysCard(0)});
  EXPECT_TRUE(qk_def::ValueToBoolean(result, 0));  // the exit code is not reported
  Call(qk_sys::kIdExecuteProgram, {SysText("/nonexistent/qk_program"), SysText(""), SysCard(0)});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  EXPECT_EQ(qk_def::ValueToCard32(args[2], 0), w32::ERROR_FILE_NOT_FOUND);
  Call(qk_sys::kIdExecuteProgramPiped, {SysText("/nonexistent/qk_program"), SysText(""), SysText("x"),
                                        SysText("?"), SysCard(0)});
  EXPECT_FALSE(qk_def::ValueToBoolean(result, 0));
  EXPECT_EQ(qk_def::ValueToCard32(args[4], 0), w32::ERROR_FILE_NOT_FOUND);
  // A program that did not start leaves the output argument alone, whereas one that ran without
  // output empties it.
  EXPECT_EQ(SysTextOf(args[3]), "?");
}

TEST_F(SystemProceduresTest, ColoursConvertAndANonColourIsZero) {
  Call(qk_sys::kIdColorRGBToColor, {SysCard(1), SysCard(2), SysCard(3)});
  const DWORD color = qk_def::ValueToCard32(result, 0);
  // Red is the lowest byte: 1 + 2 * 256 + 3 * 65536 = 0x030201.
  EXPECT_EQ(color, 0x030201u);
  Call(qk_sys::kIdColorColorToRGB, {SysCard(color), SysCard(9), SysCard(9), SysCard(9)});
  EXPECT_EQ(qk_def::ValueToCard32(args[1], 0), 1u);
  EXPECT_EQ(qk_def::ValueToCard32(args[2], 0), 2u);
  EXPECT_EQ(qk_def::ValueToCard32(args[3], 0), 3u);
  // The form of the name is left open. It must not be empty, must lead back to the same colour,
  // and must be the same when made from the three parts.
  Call(qk_sys::kIdColorColorToName, {SysCard(color)});
  const std::string name = SysTextOf(result);
  EXPECT_FALSE(name.empty());
  Call(qk_sys::kIdColorNameToColor, {SysText(name)});
  EXPECT_EQ(qk_def::ValueToCard32(result, 0), color);
  Call(qk_sys::kIdColorRGBToName, {SysCard(1), SysCard(2), SysCard(3)});
  EXPECT_EQ(SysTextOf(result), name);

  // An unknown name gives 0, which is also the number of black, so the result alone does not tell
  // the two apart.
  Call(qk_sys::kIdColorNameToColor, {SysText("no colour at all")});
  EXPECT_EQ(qk_def::ValueToCard32(result, 0), 0u);
  Call(qk_sys::kIdColorNameToRGB, {SysText("no colour at all"), SysCard(9), SysCard(9), SysCard(9)});
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(qk_def::ValueToCard32(args[i], 0), 0u) << i;
}

TEST_F(SystemProceduresTest, RandLiesInTheUnitIntervalAndBeepTakesItsDuration) {
  Call(qk_sys::kIdRandomize, {});
  for (int i = 0; i < 200; ++i) {
    // Odd rounds read the number from the result, even rounds from the argument. The argument
    // starts at -1, outside the interval, so one left unwritten fails the check.
    Call(i % 2 ? qk_sys::kIdRand : qk_sys::kIdRandOut, {SysReal(-1)});
    const double r = qk_def::ValueToLongReal(i % 2 ? result : args[0], 0);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
  const auto start = std::chrono::steady_clock::now();
  // The duration is in seconds and the call blocks for it: 0.5 must take at least 500
  // milliseconds.
  Call(qk_sys::kIdBeep, {SysCard(440), SysReal(0.5)});
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

// Stand-ins for the background, the log window and the busy window that
// keep what they are told, one line each.
class CSwitchBackground : public view::CNodeView {
 public:
  std::vector<std::string> Seen;
  // Keeps the kind and the code of an event, as in "8192 311", and does not pass the event on to
  // the base class.
  void ReceiveEvent(vcore::TEvent* e) override { Seen.push_back(std::to_string(e->Kind) + " " + std::to_string(e->Code)); }
};
class CSwitchLog : public qk_main::CLogWindowLink {
 public:
  std::vector<std::string> Seen;
  // Entries and the display after a run are ignored, so Seen holds just the orders to show and
  // hide.
  void AddEntry(DWORD, bool, const char*) override {}
  void ShowAfterRun() override {}
  void ShowWindow() override { Seen.push_back("show"); }
  void HideWindow() override { Seen.push_back("hide"); }
};
class CSwitchBusy : public qk_serv::IBusyDisplay {
 public:
  std::vector<std::string> Seen;
  void Show(const char* title, const char* text) override { Seen.push_back(std::string("show ") + title + "|" + text); }
  void SetText(const char* text) override { Seen.push_back(std::string("text ") + text); }
  void SetText2(const char* text) override { Seen.push_back(std::string("text2 ") + text); }
  void Close() override { Seen.push_back("close"); }
  void Animate() override { Seen.push_back("animate"); }
};

TEST_F(SystemProceduresTest, SystemMenuAndLogWindowSwitchesReachTheirWindows) {
  using V = std::vector<std::string>;
  CSwitchBackground background;
  CSwitchLog log;
  // Both globals are about to point at locals of this test, so the old pointers are kept and put
  // back before those locals end.
  view::CNodeView* savedBackground = qk_main::PBackground;
  qk_main::CLogWindowLink* savedLog = qk_main::PLog;
  qk_main::PBackground = &background;
  qk_main::PLog = &log;
  Call(qk_sys::kIdSystemMenuEnable, {SysBool(false)});
  Call(qk_sys::kIdSystemMenuEnable, {SysBool(true)});
  Call(qk_sys::kIdHideLogWindow, {});
  Call(qk_sys::kIdShowLogWindow, {});
  // Switching the menu off sends code 311 and switching it on 310, in the order of the calls.
  EXPECT_EQ(background.Seen, (V{"8192 311", "8192 310"}));
  EXPECT_EQ(log.Seen, (V{"hide", "show"}));
  // Without the windows the switches do nothing.
  qk_main::PBackground = nullptr;
  qk_main::PLog = nullptr;
  Call(qk_sys::kIdSystemMenuEnable, {SysBool(true)});
  Call(qk_sys::kIdShowLogWindow, {});
  EXPECT_EQ(background.Seen.size(), 2u);
  EXPECT_EQ(log.Seen.size(), 2u);
  qk_main::PBackground = savedBackground;
  qk_main::PLog = savedLog;
}

TEST_F(SystemProceduresTest, BusyWindowProceduresDriveTheDisplayInTheirOrder) {
  using V = std::vector<std::string>;
  CSwitchBusy busy;
  qk_serv::IBusyDisplay* saved = qk_serv::GetBusyDisplay();
  qk_serv::SetBusyDisplay(&busy);
  // The title goes through _cz here and in the expected line, so both sides compare in the same
  // encoding.
  Call(qk_sys::kIdMakeBusyInfo, {SysText("Překlad"_cz), SysText("modul a")});
  Call(qk_sys::kIdUpdateBusyInfo, {});
  Call(qk_sys::kIdUpdateNewTextBusyInfo, {SysText("modul b")});
  Call(qk_sys::kIdSetText2BusyInfo, {SysText("krok 2")});
  // An empty second text is still handed to the display and is recorded as "text2 " with nothing
  // after the space.
  Call(qk_sys::kIdSetText2BusyInfo, {SysText("")});
  Call(qk_sys::kIdDoneBusyInfo, {});
  // Texts are cut to a bounded string of highest index 255 (256 characters).
  Call(qk_sys::kIdMakeAutoUpdatingBusyInfo, {SysText("T"), SysText(std::string(300, 'x')), SysReal(0.5)});
  Call(qk_sys::kIdDoneBusyInfo, {});
  EXPECT_EQ(busy.Seen, (V{std::string("show ") + "Překlad"_cz + "|modul a", "animate", "text modul b", "text2 krok 2",
                          "text2 ", "close", "show T|" + std::string(256, 'x'), "close"}));
  qk_serv::SetBusyDisplay(nullptr);
  Call(qk_sys::kIdMakeBusyInfo, {SysText("T"), SysText("x")});  // no display: nothing to show
  // The eight lines are those already compared above; the call without a display added none.
  EXPECT_EQ(busy.Seen.size(), 8u);
  qk_serv::SetBusyDisplay(saved);
}

}  // namespace
