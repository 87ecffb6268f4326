// Running and stopping the project: run and full stop, the keep-alive
// timer, the stop modes (deferred inside a dialog, immediate, the event
// after a stop, the end of the program), run-time errors from another
// thread and during the start-up, the plain stop request, the permission
// to stop and the stop request of long operations.

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "qk_comp/acl.h"
#include "qk_err/codes.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "qk_serv/wave_player.h"
#include "run_fixture.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/message.h"
#include "w32/timer.h"

namespace {

using namespace runtest;
using namespace qk::literals;

constexpr char kRunTopPath[] = "/tmp/quorvik_run/anlage.qk";
constexpr qk::UINT kMsgPoke = w32::WM_USER + 77;

// A handler whose peer window runs what a test gives it for each message.
class CMessageHook : public view::CEventHandler {
 public:
  std::function<void(qk::UINT)> OnMsg;
  std::vector<qk::UINT> Received;
  qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam, qk::LRESULT& result) override {
    if (msg >= w32::WM_USER) Received.push_back(msg);
    if (OnMsg) OnMsg(msg);
    result = 0;
    (void)wParam;
    (void)lParam;
    return 1;
  }
};

bool Contains(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

using ProjectRun = RunFixture;

TEST_F(ProjectRun, RunNeedsACompileAndAFullStopEndsTheProjectButNotTheLoop) {
  EXPECT_EQ(qk_err::ecUnableToRunProjectNotCompiled, manager->RunProject());
  AddElement("a");
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kRunTopPath - 1, kRunTopPath));
  EXPECT_EQ(0u, manager->RunProject());
  EXPECT_TRUE(manager->IsRunning());
  calls.clear();

  manager->StopProject(smImmediate, false, false);
  const std::vector<std::string> stop = {"a:R8", "a:F8", "a:R9", "a:F9", "a:R10", "a:F10"};
  EXPECT_EQ(stop, calls);
  EXPECT_FALSE(manager->IsRunning());
  EXPECT_EQ(0u, manager->Runnable.count);
  EXPECT_EQ(nullptr, manager->TopElement);
  ASSERT_EQ(1u, manager->Count(11));
  EXPECT_EQ(DWORD{skFull}, manager->Notified.back().Value);
  EXPECT_EQ(qk_err::ecUnableToRunProjectNotCompiled, manager->RunProject());
  // Nobody asked the program to end: the loop goes on.
  EXPECT_FALSE(view::Terminating());
  EXPECT_FALSE(vcore::TerminateSignalized());
}

// A stop given up at once ends every element where it stands; an element
// whose end waits in a loop of its own (a database closing) lets the
// stop's queued step through, which must not run the stop's phases on the
// same elements again meanwhile.
TEST_F(ProjectRun, AStopGivenUpEndsTheElementsOnceThoughAnEndDispatchesMessages) {
  CScriptedElement* a = AddElement("a");
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kRunTopPath - 1, kRunTopPath));
  ASSERT_EQ(0u, manager->RunProject());
  calls.clear();
  int pumped = 0;
  const std::function<void(DWORD)> pump = [&](DWORD phase) {
    if (phase != 10) return;
    ++pumped;
    // The element's own loop, which dispatches what comes for a while
    // (a pumping round at least, which lets the stop's queued step in).
    vtest::PumpUntil([] { return false; }, 50);
  };
  a->OnRealize = &pump;
  manager->State |= pmStopPressed;
  manager->StopProject(smImmediate, false, false);
  EXPECT_EQ(1, pumped);
  EXPECT_EQ((std::vector<std::string>{"a:R8", "a:R9", "a:R10"}), calls);
  EXPECT_EQ(0u, manager->Runnable.count);
  EXPECT_FALSE(manager->IsRunning());
}

// The run's login window and the sound it plays: a player that counts its
// stops, a login window that counts the ones alive.
class CStopCountingPlayer : public qk_serv::CDWWavePlayer {
 public:
  int Stops = 0;
  void StopWave() override {
    ++Stops;
    qk_serv::CDWWavePlayer::StopWave();
  }
};
class CLoginWindowProbe : public qk_serv::CUserManager {
 public:
  static inline int Alive = 0;
  CLoginWindowProbe() { ++Alive; }
  ~CLoginWindowProbe() override { --Alive; }
  void Init(qk_comp::CCompiler*) override {}
  void ShowMinimized() override {}
  void SetInvisible(bool) override {}
};

// A partial stop keeps both; a full stop ends the login window, so that
// the next compile's login block makes its own, and stops the sound.
TEST_F(ProjectRun, AFullStopEndsTheLoginWindowAndTheSound) {
  CStopCountingPlayer player;
  qk_serv::CDWWavePlayer* const savedPlayer = WavePlayer;
  WavePlayer = &player;
  const qk_serv::TUserManagerMaker savedMaker =
      qk_serv::SetUserManagerMaker([]() -> qk_serv::CUserManager* { return new CLoginWindowProbe; });
  AddElement("a");
  AddElement("b");
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kRunTopPath - 1, kRunTopPath));
  ASSERT_EQ(0u, manager->RunProject());
  ASSERT_NE(nullptr, qk_serv::MakeUserManager());
  ASSERT_EQ(1, CLoginWindowProbe::Alive);

  const DWORD before = manager->Runnable.count;
  manager->RunnableAt(before - 1)->ElementFlags |= efStopRequested;
  manager->StopProject(smImmediate, false, true);
  EXPECT_EQ(before - 1, manager->Runnable.count);
  EXPECT_NE(nullptr, qk_serv::GetUserManager());
  EXPECT_EQ(0, player.Stops);

  manager->StopProject(smImmediate, false, false);
  EXPECT_EQ(nullptr, qk_serv::GetUserManager());
  EXPECT_EQ(0, CLoginWindowProbe::Alive);
  EXPECT_EQ(1, player.Stops);

  qk_serv::ForgetUserManager();
  qk_serv::SetUserManagerMaker(savedMaker);
  WavePlayer = savedPlayer;
}

TEST_F(ProjectRun, KeepAliveTimerRunsOnlyForSynchronisedSections) {
  for (const bool keepAlive : {true, false}) {
    SCOPED_TRACE(keepAlive);
    manager->State |= pmCompiled;
    if (keepAlive) manager->State |= pmKeepAlive;
    ASSERT_EQ(0u, manager->RunProject());
    EXPECT_EQ(keepAlive ? kKeepAliveTimerId : 0u, manager->KeepAliveTimer);
    // Killing it tells whether it ran.
    EXPECT_EQ(keepAlive, w32::KillTimer(manager->GetHWnd(), kKeepAliveTimerId) != 0);
    manager->State &= ~(kPmRunning | pmKeepAlive | pmCompiled);
    manager->KeepAliveTimer = 0;
  }
}

TEST_F(ProjectRun, NormalStopInsideADialogRunsOnceAfterTheDialog) {
  AddElement("a");
  vwin::CWindow dialog;
  dialog.Init(vcore::TRect{100, 100, 200, 100}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "dialog");
  CMessageHook hook;
  ASSERT_TRUE(hook.CreatePeerWindow());
  bool deferred = false;
  size_t startedInside = 99, startedAfterDialog = 99;
  hook.OnMsg = [&](qk::UINT) {
    manager->StopProject(smNormal, false, false);
    manager->StopProject(smNormal, false, false);  // asked again: still one
    deferred = (manager->State & pmStopDeferred) != 0;
    startedInside = manager->Count(10);
    dialog.EndModal(vcore::cmOK);
  };
  bool dialogDone = false;
  EXPECT_TRUE(RunLoopUntil([&] { return dialogDone && manager->Count(11) == 1; },
                           [&] {
                             w32::PostMessageW(hook.GetHWnd(), kMsgPoke, 0, 0);
                             background.RunModal(&dialog, view::rmAsIs);
                             startedAfterDialog = manager->Count(10);
                             dialogDone = true;
                           }));
  EXPECT_TRUE(deferred);
  EXPECT_EQ(0u, startedInside);
  EXPECT_EQ(0u, startedAfterDialog);
  EXPECT_EQ(1u, manager->Count(10));
  EXPECT_TRUE(Contains(calls, "a:R8"));
  EXPECT_EQ(0u, manager->State & (pmStopDeferred | pmStopRunning));
  hook.Done();
  dialog.Done();
}

TEST_F(ProjectRun, ImmediateStopRunsInsideTheDialog) {
  AddElement("a");
  vwin::CWindow dialog;
  dialog.Init(vcore::TRect{100, 100, 200, 100}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "dialog");
  CMessageHook hook;
  ASSERT_TRUE(hook.CreatePeerWindow());
  size_t stoppedInside = 0;
  hook.OnMsg = [&](qk::UINT) {
    manager->StopProject(smImmediate, false, false);
    stoppedInside = manager->Count(11);
    dialog.EndModal(vcore::cmOK);
  };
  w32::PostMessageW(hook.GetHWnd(), kMsgPoke, 0, 0);
  background.RunModal(&dialog, view::rmAsIs);
  EXPECT_EQ(1u, stoppedInside);
  EXPECT_TRUE(Contains(calls, "a:F10"));
  hook.Done();
  dialog.Done();
}

TEST_F(ProjectRun, RaisingModeGivesTheManagerTheStoppedEvent) {
  manager->StopProject(smRaiseEvent, false, false);
  ASSERT_EQ(1u, manager->Count(11));
  EXPECT_EQ(DWORD{smRaiseEvent}, manager->Notified.back().Further);
  EXPECT_TRUE(PumpUntil([&] {
    for (const auto& e : manager->Events)
      if (e.first == kStoppedEventKind && e.second == kStoppedEventCode) return true;
    return false;
  }));
}

TEST_F(ProjectRun, EndingModeReportsTheStatesAndEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        manager->StopProject(smEndProgram, false, false);
        std::_Exit(3);  // not reached
      },
      testing::ExitedWithCode(0), "state 7.*state 8.*state 8.*state 9");
}

TEST_F(ProjectRun, TwoRuntimeErrorsOfAWorkerGiveOneStopAndTheFirstErrorsBox) {
  SetProjectManager(manager);
  manager->State |= pmCompiled | kPmRunning;
  testing::internal::CaptureStderr();
  std::thread worker([] {
    RuntimeError(nullptr, 6, "motor1", 13, "první porucha"_cz);
    RuntimeError(nullptr, 6, "motor2", 13, "druhá porucha"_cz);
  });
  worker.join();
  EXPECT_TRUE(PumpUntil([&] { return manager->Boxes.size() == 1; }));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(1u, manager->Count(10));
  EXPECT_EQ((std::vector<std::string>{std::string("motor1|první porucha"_cz)}), manager->Boxes);
  EXPECT_NE(std::string::npos, err.find("motor1"));
  EXPECT_EQ(std::string::npos, err.find("motor2"));
  EXPECT_FALSE(manager->IsRunning());
  EXPECT_EQ(0u, manager->State & (pmErrorWaits | pmDelayedStopPosted));
}

TEST_F(ProjectRun, StopApplicationStopsWithoutErrorOrBox) {
  SetProjectManager(manager);
  CLogDouble log;
  PLog = &log;
  manager->State |= pmCompiled | kPmRunning;
  RuntimeError(nullptr, 1, "x", sizeof kStopApplication - 1, kStopApplication);
  EXPECT_TRUE(PumpUntil([&] { return manager->Count(11) == 1; }));
  EXPECT_TRUE(manager->Boxes.empty());
  for (const auto& line : log.Lines) EXPECT_NE(DWORD{lkError}, line.Kind) << line.Text;
  EXPECT_EQ(1, log.Shown);  // the log window is shown after the full stop
}

TEST_F(ProjectRun, RuntimeErrorDuringTheStartEndsItWithoutABox) {
  SetProjectManager(manager);
  CLogDouble log;
  PLog = &log;
  CScriptedElement* a = AddElement("a");
  const std::function<void(DWORD)> fail = [&](DWORD phase) {
    if (phase == phRemapData) RuntimeErrorPE(a, 0, "", 6, "porucha");
  };
  a->OnRealize = &fail;
  manager->CompileProject(0, sizeof kRunTopPath - 1, kRunTopPath);
  EXPECT_FALSE(Contains(calls, "a:R3"));
  EXPECT_TRUE(RunLoopUntil([&] { return manager->Count(11) == 1; }));
  EXPECT_TRUE(Contains(calls, "a:R8"));
  EXPECT_TRUE(manager->Boxes.empty());
  bool logged = false;
  std::string all;
  for (const auto& line : log.Lines) {
    logged |= line.Kind == lkError && line.Text == "porucha, a";
    all += line.Text + "\n";
  }
  EXPECT_TRUE(logged) << all;
  EXPECT_EQ(0u, manager->Runnable.count);
}

TEST_F(ProjectRun, StopIsAllowedToTheAdministratorOnly) {
  LoginLevel = 0;
  EXPECT_TRUE(manager->StopProjectAllowed(false));
  LoginLevel = 5;  // no stop access list: nobody else
  testing::internal::CaptureStderr();
  EXPECT_FALSE(manager->StopProjectAllowed(false));
  const std::string quiet = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(quiet.empty()) << quiet;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(manager->StopProjectAllowed(true));
  // The box, headless: its title and text.
  const std::string box = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, box.find("[Upozornění] Nemáte oprávnění k provedení této akce")) << box;
}

// The application's stop access list grants the stop to the levels it
// names, and to no other; a refusal asked quietly shows nothing.
TEST_F(ProjectRun, TheStopAccessListGrantsTheStopToItsLevels) {
  AddElement("a");
  ASSERT_EQ(0u, manager->CompileProject(0, sizeof kRunTopPath - 1, kRunTopPath));
  qk_comp::CCompiler* top = nullptr;
  ASSERT_TRUE(manager->GetTopCompiler(top));
  ASSERT_NE(nullptr, top);
  qk_comp::TACL levels{3, 5};
  top->SettingsRecord.StopAccess = &levels;
  top->SettingsRecord.StopAccessCount = 1;
  for (const DWORD level : {3u, 4u, 5u}) {
    LoginLevel = level;
    EXPECT_TRUE(manager->StopProjectAllowed(false)) << level;
  }
  for (const DWORD level : {2u, 6u, kNobodyLoggedIn}) {
    LoginLevel = level;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(manager->StopProjectAllowed(false)) << level;
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(quiet.empty()) << quiet;
  }
  top->SettingsRecord.StopAccess = nullptr;
  top->SettingsRecord.StopAccessCount = 0;
}

TEST_F(ProjectRun, CheckStopRequestDispatchesAllButTheKernelsTimingMessages) {
  CMessageHook hook;
  ASSERT_TRUE(hook.CreatePeerWindow());
  w32::PostMessageW(hook.GetHWnd(), 1282, 0, 0);
  w32::PostMessageW(hook.GetHWnd(), 1300, 0, 0);
  EXPECT_FALSE(manager->CheckStopRequest());
  EXPECT_EQ(std::vector<qk::UINT>{1300}, hook.Received);
  w32::MSG m{};
  EXPECT_TRUE(w32::PeekMessageW(&m, hook.GetHWnd(), 1282, 1282, w32::PM_REMOVE));

  // A deferred stop answers at once, leaving the queue alone.
  w32::PostMessageW(hook.GetHWnd(), 1300, 0, 0);
  manager->State |= pmStopDeferred;
  EXPECT_TRUE(manager->CheckStopRequest());
  EXPECT_EQ(1u, hook.Received.size());
  manager->State &= ~pmStopDeferred;
  EXPECT_TRUE(w32::PeekMessageW(&m, hook.GetHWnd(), 1300, 1300, w32::PM_REMOVE));
  hook.Done();
}

}  // namespace
