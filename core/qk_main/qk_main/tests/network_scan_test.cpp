// The project manager's network side: the scan by the top module's scan
// policy, the end of a scan, the polling timers of remote elements, the
// keep-alive of synchronised sections, and the rows of its window's
// message table that reach them.

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "project_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_comp/settings.h"
#include "qk_core/time_base.h"
#include "qk_err/codes.h"
#include "qk_main/elements.h"
#include "qk_main/remote_module.h"
#include "qk_main/local_section.h"
#include "qk_main/log.h"
#include "qk/cp1250.h"
#include "qk_err/status.h"
#include "ipclink/sockstart.h"
#include "qk_expr/server_lists.h"
#include "qk_main/browser_link.h"
#include "qk_main/core.h"
#include "qk_net/netbrowser.h"
#include "ipclink/wthread.h"
#include "utilkit/dstring.h"
#include "rtbase/storage.h"
#include "rtbase/random.h"
#include "w32/message.h"
#include "w32/window.h"

namespace {

using qk::DWORD;
using namespace qk_main;

// A remote element whose opening automaton answers Answer and records how
// it was asked and continued (ended by its tree: trivially destructible).
class CRemoteProbe : public CRemoteModule {
 public:
  DWORD Answer = 0;
  DWORD Steps = 0;          // OpeningAutomaton calls
  DWORD StepState = 0;      // the state of the last one
  DWORD Continued = 0;      // ProceedWithOpening calls
  DWORD ContinuedState = 0;
  DWORD NetworkErrors = 0;
  DWORD NetworkErrorCode = 0;
  DWORD Clock = 0;  // the element's time (ms)

  DWORD OpeningAutomaton(DWORD, DWORD state) override {
    ++Steps;
    StepState = state;
    return Answer;
  }
  void ProceedWithOpening(DWORD state, DWORD, DWORD, DWORD) override {
    ++Continued;
    ContinuedState = state;
  }
  bool NotifyAsynchronousNetworkError(DWORD code, bool, bool) override {
    ++NetworkErrors;
    NetworkErrorCode = code;
    return true;
  }
  DWORD Now() override { return Clock; }
};

struct TTimerSet {
  DWORD Id, Interval;
};

class CScanProbe : public pmtest::CProbeManager {
 public:
  int BrowserScans = 0;
  bool LastRanges = false;
  DWORD LastLookUpMs = 0;
  DWORD BrowserAnswer = 0;
  bool BrowserReports = true;
  std::vector<TTimerSet> Timers;
  std::vector<std::pair<CProjectElement*, DWORD>> AsyncErrors;
  std::vector<DWORD> Events;
  int TimeChanges = 0;
  void ChangeTime() override {
    ++TimeChanges;
    CMainProjectManager::ChangeTime();
  }
  struct TWarning {
    CProjectElement* Element;
    qk::INT Position;
    std::string Message;
  };
  std::vector<TWarning> Warnings;

  void AddCompileWarning(CProjectElement* element, qk::INT position, DWORD, DWORD, const char*, DWORD messageHigh,
                         const char* message) override {
    Warnings.push_back(TWarning{element, position, std::string(message, messageHigh)});
  }

  void NotifyAsynchronousError(CProjectElement* element, DWORD code) override {
    AsyncErrors.emplace_back(element, code);
  }
  void NotifyEvent(DWORD event, DWORD value, std::uintptr_t object, DWORD further) override {
    Events.push_back(event);
    CMainProjectManager::NotifyEvent(event, value, object, further);
  }

 protected:
  DWORD StartBrowserScan(bool ranges, bool& reports) override {
    ++BrowserScans;
    LastRanges = ranges;
    LastLookUpMs = ScanLookUpMs();
    reports = BrowserReports;
    return BrowserAnswer;
  }
  qk::UINT_PTR SetWindowTimer(DWORD id, DWORD interval) override {
    Timers.push_back(TTimerSet{id, interval});
    return CMainProjectManager::SetWindowTimer(id, interval);
  }
};

qk_comp::CCompiler* MakeScanCompiler() { return new qk_test::CTestCompiler(); }

class NetworkScan : public ::testing::Test {
 protected:
  CScanProbe* manager = nullptr;
  CLocalModule* top = nullptr;

  void SetUp() override {
    manager = new CScanProbe;
    ASSERT_TRUE(manager->Init());
    const TCompilerMaker previous = SetCompilerMaker(MakeScanCompiler);
    const DWORD made = manager->CreateLocalModule(nullptr, nullptr, 6, "top.qk", top);
    SetCompilerMaker(previous);
    ASSERT_EQ(0u, made);
    ASSERT_NE(nullptr, top->GetCompiler());
    manager->TopElement = top;
  }
  void TearDown() override { manager->Done(); }

  qk_comp::TSettingsRecord& TopSettings() { return top->GetCompiler()->SettingsRecord; }

  CRemoteProbe* AddRemote(const char* name, CProjectElement* owner) {
    EXPECT_TRUE(manager->CreateElementSections());
    auto* e = utilkit::StorageNew<CRemoteProbe>();
    e->Init(manager, owner, nullptr);
    manager->ElementTree.SetSection(manager->RemoteModules);
    e->SetIdAddress(name, static_cast<DWORD>(std::strlen(name)));
    EXPECT_TRUE(manager->AddRunnableElement(e));
    return e;
  }

  qk::LRESULT Send(qk::UINT msg, qk::WPARAM wParam, const void* lParam) {
    qk::LRESULT result = 0;
    EXPECT_TRUE(manager->ReceiveMsg(msg, wParam, reinterpret_cast<qk::LPARAM>(lParam), result));
    return result;
  }
};

constexpr DWORD kPolicyAlways = qk_comp::kSectionScanAlways;
constexpr DWORD kPolicyOnDemand = qk_comp::kSectionScanOnDemand;
constexpr DWORD kPolicyNever = qk_comp::kSectionScanNever;
constexpr DWORD kPolicyDefault = qk_comp::kSectionScanDefault;
constexpr DWORD kScanPending = qk_err::ecCompileProjectWait;

TEST_F(NetworkScan, PolicyFromEachFlagStateDecidesWhetherTheBrowserScans) {
  struct TCase {
    const char* Name;
    DWORD Policy;
    DWORD StateBefore;
    bool Reset;
    DWORD Result;
    DWORD StateAfter;  // of the bits 18 to 26
    int BrowserScans;
  };
  const TCase cases[] = {
      {"always runs now", kPolicyAlways, pmScanning | pmScanSkipped | pmScanChanged, false, 0, pmScanning | pmScanRunning,
       1},
      {"a running scan is pending", kPolicyAlways, pmScanRunning, false, kScanPending, pmScanRunning, 0},
      {"on demand skips the first time", kPolicyOnDemand, pmScanning | pmScanChanged, false, 0,
       pmScanFinished | pmScanSkipped, 0},
      {"on demand runs once skipped", kPolicyOnDemand, pmScanning | pmScanSkipped, false, 0, pmScanning | pmScanRunning, 1},
      {"on demand asked again before the results were taken", kPolicyOnDemand, pmScanResults | pmScanSkipped, false,
       qk_err::ecNoNextServerAvailable, pmScanResults | pmScanSkipped, 0},
      {"a reset drops the untaken results", kPolicyOnDemand, pmScanResults | pmScanChanged | pmScanSkipped, true, 0,
       pmScanRunning, 1},
      {"never counts as finished with results", kPolicyNever, pmScanning | pmScanChanged, false, 0,
       pmScanFinished | pmScanResults, 0},
      {"a top module without a settings block scans on demand", kPolicyDefault, pmScanning | pmScanChanged, false, 0,
       pmScanFinished | pmScanSkipped, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TopSettings().SectionScan = c.Policy;
    manager->State = c.StateBefore;
    manager->BrowserScans = 0;
    EXPECT_EQ(c.Result, manager->NetworkScanStart(nullptr, c.Reset));
    EXPECT_EQ(c.StateAfter, manager->State & pmNetworkBits);
    EXPECT_EQ(c.BrowserScans, manager->BrowserScans);
  }
}

TEST_F(NetworkScan, ScanMarksItsElementAndCoversTheRangesWhenAsked) {
  CRemoteProbe* r = AddRemote("r", top);
  TopSettings().SectionScan = kPolicyAlways;
  manager->State = pmRemoteBeyondLocal;
  EXPECT_EQ(0u, manager->NetworkScanStart(r, false));
  EXPECT_NE(0u, r->ElementFlags & efWaitingForScan);
  EXPECT_TRUE(manager->LastRanges);
  // Pending while it runs, and the element still waits for it.
  r->ElementFlags &= ~efWaitingForScan;
  EXPECT_EQ(kScanPending, manager->NetworkScanStart(r, false));
  EXPECT_NE(0u, r->ElementFlags & efWaitingForScan);
}

TEST_F(NetworkScan, RefusedOrUnreportedScansDoNotLeaveTheStartUpWaiting) {
  TopSettings().SectionScan = kPolicyAlways;
  // The browser refuses: its error, and no scan counts as running.
  manager->BrowserAnswer = qk_err::ecNoNextServerAvailable;
  manager->State = pmScanning;
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, manager->NetworkScanStart(nullptr, true));
  EXPECT_EQ(0u, manager->State & pmScanRunning);
  // A round of the browser already under way: the scan runs and its end is
  // reported; the element waiting for it is not given the status as an error.
  manager->BrowserAnswer = kBrowserPending;
  manager->BrowserReports = true;
  manager->State = pmScanning;
  EXPECT_EQ(0u, manager->NetworkScanStart(nullptr, true));
  EXPECT_NE(0u, manager->State & pmScanRunning);
  manager->NetworkScanned(false);
  EXPECT_EQ(pmScanFinished | pmScanResults, manager->State & pmNetworkBits);
  // Without a browser the scan ends at once, unchanged.
  manager->BrowserAnswer = 0;
  manager->BrowserReports = false;
  EXPECT_EQ(0u, manager->NetworkScanStart(nullptr, true));
  EXPECT_EQ(pmScanFinished | pmScanResults, manager->State & pmNetworkBits);
}

TEST_F(NetworkScan, EndOfAScanWakesTheStartUpOrTheWaitingElements) {
  CRemoteProbe* waiting = AddRemote("w", top);
  CRemoteProbe* idle = AddRemote("i", top);
  waiting->ElementFlags |= efWaitingForScan;

  // In phase 1 only the automaton is woken.
  manager->Phase = phCompileData;
  manager->State = pmScanning | pmScanRunning;
  Send(kMsgBrowserNotify, kBrowserScanChanged, nullptr);
  EXPECT_EQ(pmScanFinished | pmScanResults | pmScanChanged, manager->State & pmNetworkBits);
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));
  EXPECT_EQ(0u, waiting->Continued);

  // Later the waiting elements go on opening, the others are left alone.
  manager->Phase = phRun;
  manager->AutomatonState = cpsFinished;
  manager->State = pmScanRunning | pmScanChanged;
  Send(kMsgBrowserNotify, kBrowserScanUnchanged, nullptr);
  EXPECT_EQ(pmScanFinished | pmScanResults, manager->State & pmNetworkBits);
  EXPECT_EQ(1u, waiting->Continued);
  EXPECT_EQ(0u, waiting->ContinuedState);
  EXPECT_EQ(0u, waiting->ElementFlags & efWaitingForScan);
  EXPECT_EQ(0u, idle->Continued);

  // Without a running scan the flags stay; results are taken once.
  manager->NetworkScanResultsProcessed();
  EXPECT_EQ(pmScanFinished, manager->State & pmNetworkBits);
}

TEST_F(NetworkScan, PollingStartsOneTimerPerElementWithTheTopDelayAsFallback) {
  // A remote element declared by a module without its own delay.
  CLocalModule* plant = nullptr;
  const TCompilerMaker previous = SetCompilerMaker(MakeScanCompiler);
  ASSERT_EQ(0u, manager->CreateLocalModule(top, nullptr, 8, "plant.qk", plant));
  SetCompilerMaker(previous);
  plant->GetCompiler()->SettingsRecord.PollingDelay = kDelayNotGiven;
  plant->GetCompiler()->SettingsRecord.RecoverDelay = 0;
  TopSettings().PollingDelay = 5000;
  CRemoteProbe* r = AddRemote("r", plant);

  ASSERT_EQ(0u, manager->StartPolling(true, r));
  ASSERT_EQ(0u, manager->StartPolling(true, r));
  ASSERT_EQ(1u, manager->Timers.size());
  const DWORD id = kElementTimerBase + r->ElementIndex;
  EXPECT_EQ(id, manager->Timers[0].Id);
  EXPECT_EQ(id, r->PollingTimer);
  EXPECT_GE(manager->Timers[0].Interval, 4500u);
  EXPECT_LE(manager->Timers[0].Interval, 5500u);

  // The global timer: one too, taken from the top module.
  ASSERT_EQ(0u, manager->StartPolling(true, nullptr));
  ASSERT_EQ(0u, manager->StartPolling(true, nullptr));
  ASSERT_EQ(2u, manager->Timers.size());
  EXPECT_EQ(kGlobalPollingTimerId, manager->Timers[1].Id);
  EXPECT_EQ(kGlobalPollingTimerId, manager->PollingTimer);

  // Not now: the start arrives as a message.
  r->ElementFlags &= ~efPollingTimer;
  ASSERT_EQ(0u, manager->StartPolling(false, r));
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Timers.size() == 3; }));
}

TEST_F(NetworkScan, IntervalKeepsItsJitterAndStaysAboveTheRecoverDelay) {
  rtbase::RandomSeed(4711);
  CRemoteProbe* r = AddRemote("r", top);
  struct TCase {
    DWORD Delay, Recover;
  };
  // Far above the recover delay, close to it, under it, and a delay too
  // short for any jitter.
  for (const TCase c : {TCase{10000, 0}, TCase{1000, 950}, TCase{1000, 2000}, TCase{9, 0}}) {
    SCOPED_TRACE(c.Delay);
    TopSettings().PollingDelay = c.Delay;
    TopSettings().RecoverDelay = c.Recover;
    DWORD low = 0xFFFFFFFF, high = 0;
    for (int i = 0; i < 400; ++i) {
      r->ElementFlags &= ~efPollingTimer;
      manager->Timers.clear();
      ASSERT_EQ(0u, manager->StartPolling(true, r));
      const DWORD interval = manager->Timers.at(0).Interval;
      EXPECT_GE(interval, c.Recover + kRecoverMarginMs);
      low = std::min(low, interval);
      high = std::max(high, interval);
    }
    const DWORD floor = c.Recover + kRecoverMarginMs;
    EXPECT_GE(low, std::max(c.Delay - c.Delay / 10, floor));
    EXPECT_LE(high, std::max(c.Delay + c.Delay / 10, floor));
    if (c.Delay - c.Delay / 10 > floor) {  // jitter both ways
      EXPECT_LT(low, c.Delay);
      EXPECT_GT(high, c.Delay);
    }
  }
}

// An application without a settings block gives no delays (the compiler
// fills them in only while reading one): its elements poll at the default
// delay, above the default recover delay, instead of never.
TEST_F(NetworkScan, AnApplicationThatGivesNoDelaysPollsAtTheDefaultDelay) {
  CLocalModule* plant = nullptr;
  const TCompilerMaker previous = SetCompilerMaker(MakeScanCompiler);
  ASSERT_EQ(0u, manager->CreateLocalModule(top, nullptr, 8, "plant.qk", plant));
  SetCompilerMaker(previous);
  for (qk_comp::TSettingsRecord* r : {&TopSettings(), &plant->GetCompiler()->SettingsRecord}) {
    r->PollingDelay = kDelayNotGiven;
    r->RecoverDelay = kDelayNotGiven;
  }
  for (CRemoteProbe* r : {AddRemote("r", plant), AddRemote("t", top)}) {
    SCOPED_TRACE(r->ElementIndex);
    manager->Timers.clear();
    ASSERT_EQ(0u, manager->StartPolling(true, r));
    ASSERT_EQ(1u, manager->Timers.size());
    EXPECT_GE(manager->Timers[0].Interval, qk_comp::kDefaultRemoteDelay + kRecoverMarginMs);
    EXPECT_LE(manager->Timers[0].Interval, qk_comp::kDefaultRemoteDelay + qk_comp::kDefaultRemoteDelay / 10);
  }
}

TEST_F(NetworkScan, TimerRowsReachPollingAndOthersAreIgnored) {
  CRemoteProbe* r = AddRemote("r", top);
  CRemoteProbe* other = AddRemote("o", top);
  TopSettings().PollingDelay = 60000;
  TopSettings().SectionScan = kPolicyNever;
  ASSERT_EQ(0u, manager->StartPolling(true, r));
  ASSERT_EQ(0u, manager->StartPolling(true, other));
  ASSERT_EQ(0u, manager->StartPolling(true, nullptr));
  manager->State |= kPmRunning;

  // The global timer's tick only clears it.
  Send(w32::WM_TIMER, kGlobalPollingTimerId, nullptr);
  EXPECT_EQ(0u, manager->PollingTimer);
  EXPECT_EQ(0u, r->Continued);
  EXPECT_EQ(0u, manager->State & pmScanResults);

  // An id above 129 + element count belongs to no element.
  const DWORD beyond = kGlobalPollingTimerId + manager->ElementCount + 1;
  Send(w32::WM_TIMER, beyond, nullptr);
  EXPECT_EQ(0u, manager->State & pmScanResults);

  // The element's tick: its timer ends, a scan is asked for and it goes
  // on opening in state 3; the other element keeps polling.
  Send(w32::WM_TIMER, r->PollingTimer, nullptr);
  EXPECT_EQ(0u, r->PollingTimer);
  EXPECT_EQ(0u, r->ElementFlags & efPollingTimer);
  EXPECT_EQ(1u, r->Continued);
  EXPECT_EQ(3u, r->ContinuedState);
  EXPECT_NE(0u, manager->State & pmScanResults);  // the never policy's answer
  EXPECT_NE(0u, other->ElementFlags & efPollingTimer);
  EXPECT_EQ(0u, other->Continued);

  // While not running a tick only ends the timer.
  manager->State &= ~kPmRunning;
  Send(w32::WM_TIMER, other->PollingTimer, nullptr);
  EXPECT_EQ(0u, other->ElementFlags & efPollingTimer);
  EXPECT_EQ(0u, other->Continued);
}

// A poll's look-up waits for a silent server the element's polling period,
// and the next poll comes a period after the last one began: a look-up
// that took the whole period is followed at once.
TEST_F(NetworkScan, APollsLookUpKeepsTheElementsPace) {
  rtbase::RandomSeed(4711);
  TopSettings().PollingDelay = 60000;
  TopSettings().RecoverDelay = 0;
  TopSettings().SectionScan = kPolicyAlways;
  manager->State |= kPmRunning;
  // Its own module's delay, not the top module's minute.
  CLocalModule* plant = nullptr;
  const TCompilerMaker previous = SetCompilerMaker(MakeScanCompiler);
  ASSERT_EQ(0u, manager->CreateLocalModule(top, nullptr, 8, "plant.qk", plant));
  SetCompilerMaker(previous);
  plant->GetCompiler()->SettingsRecord.PollingDelay = 2000;
  plant->GetCompiler()->SettingsRecord.RecoverDelay = 500;
  CRemoteProbe* paced = AddRemote("p", plant);
  ASSERT_EQ(0u, manager->StartPolling(true, paced));
  const DWORD full = manager->Timers.back().Interval;
  EXPECT_GE(full, 1800u);
  EXPECT_LE(full, 2200u);

  paced->Clock = 100000;
  Send(w32::WM_TIMER, paced->PollingTimer, nullptr);
  EXPECT_EQ(1, manager->BrowserScans);
  EXPECT_EQ(2000u, manager->LastLookUpMs);
  EXPECT_EQ(1u, paced->Continued);

  // The look-up waited its whole period for a silent server.
  paced->Clock += 2000;
  manager->Timers.clear();
  ASSERT_EQ(0u, manager->StartPolling(true, paced));
  ASSERT_EQ(1u, manager->Timers.size());
  EXPECT_LE(manager->Timers[0].Interval, 200u);
  EXPECT_GE(manager->Timers[0].Interval, kLeastPollingIntervalMs);
  // Once for each poll: a later start without a poll takes the full period.
  paced->ElementFlags &= ~efPollingTimer;
  manager->Timers.clear();
  ASSERT_EQ(0u, manager->StartPolling(true, paced));
  EXPECT_GE(manager->Timers.at(0).Interval, 1800u);

  // A look-up that found nothing at once leaves the period as it is.
  manager->State &= ~pmScanRunning;
  Send(w32::WM_TIMER, paced->PollingTimer, nullptr);
  paced->Clock += 5;
  manager->Timers.clear();
  ASSERT_EQ(0u, manager->StartPolling(true, paced));
  EXPECT_GE(manager->Timers.at(0).Interval, 1800u - 5);
}

// A poll's look-up waits for a silent server the element's input
// time-out where that is longer than its polling period (a server behind
// a slow link answers within it), else the period.
TEST_F(NetworkScan, APollsLookUpWaitsTheLongerOfInputTimeOutAndPeriod) {
  TopSettings().PollingDelay = 2000;
  TopSettings().RecoverDelay = 0;
  TopSettings().SectionScan = kPolicyAlways;
  manager->State |= kPmRunning;
  CRemoteProbe* paced = AddRemote("p", top);
  const struct {
    DWORD InputTimeout, LookUpMs;
  } cases[] = {{qk_expr::kUndefinedTime, 2000}, {0, 2000}, {500, 2000}, {5000, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.InputTimeout);
    top->GetCompiler()->DefaultInputTimeout = c.InputTimeout;
    manager->State &= ~pmScanRunning;
    paced->ElementFlags &= ~efPollingTimer;
    ASSERT_EQ(0u, manager->StartPolling(true, paced));
    const int scans = manager->BrowserScans;
    Send(w32::WM_TIMER, paced->PollingTimer, nullptr);
    EXPECT_EQ(scans + 1, manager->BrowserScans);
    EXPECT_EQ(c.LookUpMs, manager->LastLookUpMs);
  }
}

TEST_F(NetworkScan, OpeningStepAnswersByItsResult) {
  CRemoteProbe* r = AddRemote("r", top);
  struct TCase {
    const char* Name;
    DWORD Answer;
    bool Running;
    bool Step;            // 1537 posted
    DWORD NetworkErrors;  // of the element
    size_t AsyncErrors;   // of the manager
  };
  const TCase cases[] = {
      {"opened", 0, false, true, 0, 0},
      {"pending", kScanPending, false, false, 0, 0},
      {"error while starting", qk_err::ecNoNextServerAvailable, false, false, 0, 1},
      {"error while running", qk_err::ecNoNextServerAvailable, true, false, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    r->Answer = c.Answer;
    r->NetworkErrors = 0;
    manager->AsyncErrors.clear();
    manager->Posted.clear();
    manager->State = c.Running ? kPmRunning : 0;
    Send(kMsgOpeningStep, 4, r);
    EXPECT_EQ(4u, r->StepState);
    EXPECT_EQ(c.NetworkErrors, r->NetworkErrors);
    ASSERT_EQ(c.AsyncErrors, manager->AsyncErrors.size());
    if (c.AsyncErrors != 0) {
      EXPECT_EQ(c.Answer, manager->AsyncErrors[0].second);
    }
    if (c.Step) {
      EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));
    } else {
      pmtest::PumpProjectUntil([] { return false; }, 0);
      EXPECT_FALSE(manager->Received(kMsgAutomatonStep));
    }
  }
}

TEST_F(NetworkScan, StoppingDropsTheRowsOfOpeningPollingSynchronisationAndRemoteCalls) {
  CRemoteProbe* r = AddRemote("r", top);
  qk_expr::CDataElementSection sync;
  sync.SetId(4, "sync");
  sync.Scope = qk_attr::sfScopeShared | qk_attr::sfImportance;
  auto* local = static_cast<CLocalSection*>(manager->CreateSection(top, &sync));
  ASSERT_NE(nullptr, local);
  for (const DWORD stopFlag : {pmStopDeferred, pmStopPressed, pmStopRunning}) {
    SCOPED_TRACE(stopFlag);
    manager->State = stopFlag;
    Send(kMsgOpeningStep, 0, r);
    Send(kMsgStartPolling, 0, r);
    Send(kMsgSyncSetPassive, 0, &sync);
    for (qk::UINT msg = kMsgFlushRPCStack; msg <= kMsgFlushAlarms; ++msg) Send(msg, 0, nullptr);
    EXPECT_EQ(0u, r->Steps);
    EXPECT_TRUE(manager->Timers.empty());
    EXPECT_FALSE(local->Passive);
  }
  // Not stopping, the same rows act.
  manager->State = 0;
  Send(kMsgStartPolling, 0, r);
  EXPECT_EQ(1u, manager->Timers.size());
  Send(kMsgSyncSetPassive, 0, &sync);
  EXPECT_TRUE(local->Passive);
  EXPECT_EQ(0u, local->PassiveReason);
  Send(kMsgSyncSetActive, 0, &sync);
  EXPECT_FALSE(local->Passive);
  manager->RemoveSection(top, &sync);
}

TEST_F(NetworkScan, TheAdministrationsSyncRequestsArePostedAndSwitchTheSection) {
  qk_expr::CDataElementSection sync;
  sync.SetId(4, "sync");
  sync.Scope = qk_attr::sfScopeShared | qk_attr::sfImportance;
  auto* local = static_cast<CLocalSection*>(manager->CreateSection(top, &sync));
  ASSERT_NE(nullptr, local);
  // Asked from another thread, the switch happens on the manager's.
  std::thread asker([&] { manager->SyncSetPassiveRequest(&sync); });
  asker.join();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return local->Passive; }));
  manager->SyncSetActiveRequest(&sync);
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !local->Passive; }));
  manager->RemoveSection(top, &sync);
}

TEST_F(NetworkScan, KeepAliveCreditFallsPerTickAndAnAnswerRenewsIt) {
  qk_expr::CDataElementSection sync, plain;
  sync.SetId(4, "sync");
  sync.Scope = qk_attr::sfScopeShared | qk_attr::sfImportance;
  plain.SetId(5, "plain");
  plain.Scope = qk_attr::sfScopeShared;
  auto* s = static_cast<CLocalSection*>(manager->CreateSection(top, &sync));
  auto* p = static_cast<CLocalSection*>(manager->CreateSection(top, &plain));
  ASSERT_NE(nullptr, s);
  ASSERT_NE(nullptr, p);

  Send(w32::WM_TIMER, kKeepAliveTimerId, nullptr);
  EXPECT_EQ(0u, s->KeepAliveCounter);
  EXPECT_FALSE(s->Passive);
  // The kernel answered: credit 1 again and the administration is told.
  manager->IsAliveResult(&sync);
  EXPECT_EQ(1u, s->KeepAliveCounter);
  ASSERT_FALSE(manager->Events.empty());
  EXPECT_EQ(24u, manager->Events.back());
  Send(w32::WM_TIMER, kKeepAliveTimerId, nullptr);
  Send(w32::WM_TIMER, kKeepAliveTimerId, nullptr);
  EXPECT_TRUE(s->Passive);
  EXPECT_EQ(qk_err::ecPassiveSetDueToKeepAliveFailure, s->PassiveReason);
  // A section that is not synchronised has no keep-alive.
  EXPECT_FALSE(p->Passive);
  EXPECT_EQ(1u, p->KeepAliveCounter);
  manager->RemoveSection(top, &sync);
  manager->RemoveSection(top, &plain);
}

// A server entry with a host name and scope bits (the caller frees it).
qk_expr::CServerListElem* NewNamedServer(const char* host, DWORD scope) {
  auto* server = utilkit::StorageNew<qk_expr::CServerListElem>();
  vdstr::TDStringA* text = nullptr;
  utilkit::DStrAssignChars(text, host, static_cast<DWORD>(std::strlen(host)));
  server->SetAddress(text);
  void* block = text;
  rtbase::StorageFree(block);
  server->ServerFlags = (server->ServerFlags & ~qk_expr::kServerScopeMask) | scope;
  return server;
}

void FreeNamedServer(qk_expr::CServerListElem* server) {
  server->Done();
  void* p = server;
  rtbase::StorageFree(p);
}

// A section "sec" whose server list a remote element of the project
// reads; its end takes the section from the element and frees the servers.
class CScanServedSection {
 public:
  qk_expr::CDataElementSection Section;
  CScanServedSection(CProjectElement* element, std::initializer_list<qk_expr::CServerListElem*> servers)
      : element_(element), servers_(servers) {
    Section.SetId(3, "sec");
    Section.Servers = new vlist::CList;
    for (qk_expr::CServerListElem* s : servers_) Section.Servers->Append(s);
    element_->PSection = &Section;
  }
  ~CScanServedSection() {
    element_->PSection = nullptr;
    for (qk_expr::CServerListElem* s : servers_) FreeNamedServer(s);
    Section.Servers->first = nullptr;
    delete Section.Servers;
    Section.Servers = nullptr;
  }

 private:
  CProjectElement* element_;
  std::vector<qk_expr::CServerListElem*> servers_;
};

TEST_F(NetworkScan, NameAnswersCountOnlyForEntriesOfTheProject) {
  const DWORD remote = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
  qk_expr::CServerListElem* a = NewNamedServer("plc-a", remote);
  qk_expr::CServerListElem* b = NewNamedServer("plc-b", remote);
  qk_expr::CServerListElem* local = NewNamedServer("plc-c", qk_attr::sfScopeImported);
  CScanServedSection served(AddRemote("r", top), {a, b, local});
  // An entry of no list of the project, with a name of one that is.
  qk_expr::CServerListElem* stranger = NewNamedServer("plc-b", remote);
  stranger->address = 0x0A000009;

  manager->Phase = phCompileData;
  manager->State = pmResolvingNames;
  Send(kMsgNameResolved, 0, stranger);
  EXPECT_EQ(0u, b->flags & lfServerAnswered);
  EXPECT_EQ(0u, local->flags & lfServerAnswered);

  Send(kMsgNameResolved, 0, a);
  EXPECT_NE(0u, a->flags & lfServerAnswered);
  EXPECT_NE(0u, local->flags & lfServerAnswered);  // not imported remotely: counts as answered
  EXPECT_EQ(pmResolvingNames, manager->State & pmNetworkBits);

  // A failed resolution answers too; then the start-up goes on.
  Send(kMsgNameResolved, 1, b);
  EXPECT_NE(0u, b->flags & lfServerAnswered);
  EXPECT_EQ(pmNamesResolved, manager->State & pmNetworkBits);
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));

  FreeNamedServer(stranger);
}

qk_expr::CAccessListElem* NewAccessItemFor(const char* client) {
  auto* item = utilkit::StorageNew<qk_expr::CAccessListElem>();
  vdstr::TDStringA* text = nullptr;
  utilkit::DStrAssignChars(text, client, static_cast<DWORD>(std::strlen(client)));
  item->SetAddress(text);
  void* block = text;
  rtbase::StorageFree(block);
  item->flags |= qk_expr::aiAllow;
  return item;
}

TEST_F(NetworkScan, AClientNamedByHostInTheAccessListIsResolvedAndTheStartUpGoesOn) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  auto* list = new vlist::CList;
  qk_expr::CAccessListElem* named = NewAccessItemFor("localhost");
  qk_expr::CAccessListElem* dotted = NewAccessItemFor("10.1.2.3");
  list->Append(named);
  list->Append(dotted);
  TopSettings().ClientAccess = list;
  ASSERT_FALSE(named->AddressValid);
  ASSERT_TRUE(dotted->AddressValid);

  manager->Phase = phCompileData;
  manager->GetFQDNsAndRunServers(nullptr, nullptr, list);
  EXPECT_EQ(pmResolvingNames, manager->State & pmNetworkBits) << "the named client waits for its address";
  // The resolver answers the window; the answer is known as an entry of
  // the top module's access list, and with every name answered the
  // start-up goes on.
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return (manager->State & pmNamesResolved) != 0; }));
  EXPECT_EQ(pmNamesResolved, manager->State & pmNetworkBits);
  EXPECT_TRUE(named->AddressValid);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&named->address);
  EXPECT_EQ(127, bytes[0]) << "localhost resolves to a loopback address";
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));

  TopSettings().ClientAccess = nullptr;
  for (qk_expr::CAccessListElem* item : {named, dotted}) {
    item->Done();
    void* p = item;
    rtbase::StorageFree(p);
  }
  list->first = nullptr;
  delete list;
  vnet::CleanupSockets();
}

// The core's network browser for one test: it runs without the
// administration service or discovery, so it holds only the entries a test
// gives it (or those of the names it is asked to look for).
class CScanTestBrowser {
 public:
  qk_net::CNetworkBrowser* Browser = utilkit::StorageNew<qk_net::CNetworkBrowser>();
  CScanTestBrowser() {
    Browser->Init(0, nullptr, nullptr);
    PQK_IPC_Browser = Browser;
  }
  ~CScanTestBrowser() {
    PQK_IPC_Browser = nullptr;
    Browser->Done();
    vwthread::ReleaseStorage(Browser);
  }
  // An entry of the browser for a host name, as it keeps one after a look-up
  // (address: its own; resolved: where the look-up wrote its answer).
  qk_net::CNetServer* Entry(const char* host, std::uint32_t address, std::uint32_t resolved) {
    qk_net::CNetServer* e = nullptr;
    Browser->AllocateServer(e);
    e->SetFQDN(static_cast<DWORD>(std::strlen(host)), host, false);
    e->address = address;
    e->resolved.s_addr = resolved;
    Browser->Lock();
    Browser->retired.Append(e);
    Browser->Unlock();
    return e;
  }
};

TEST_F(NetworkScan, BrowserAnswersNameTheProjectsServersByHostName) {
  CScanTestBrowser browser;
  const DWORD remote = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
  qk_expr::CServerListElem* a = NewNamedServer("plc-a", remote);
  qk_expr::CServerListElem* b = NewNamedServer("plc-b", remote);
  qk_expr::CServerListElem* c = NewNamedServer("plc-c", remote);
  CScanServedSection served(AddRemote("r", top), {a, b, c});
  // Not the browser's: the project's own kind of entry, with a name the
  // project looks for.
  qk_expr::CServerListElem* stranger = NewNamedServer("plc-a", remote);
  stranger->address = 0x0900000A;

  manager->Phase = phCompileData;
  manager->State = pmResolvingNames | pmScanRunning;
  struct TCase {
    const char* Name;
    qk::WPARAM Kind;
    const void* Entry;
    qk_expr::CServerListElem* Server;  // the server it answers (null: none)
    bool Valid;
    std::uint32_t Address;
  };
  const TCase cases[] = {
      {"an object that is not the browser's", kBrowserNameFound, stranger, nullptr, false, 0},
      {"an entry whose name the project does not use", kBrowserNameFound, browser.Entry("plc-x", 0x0500000A, 0),
       nullptr, false, 0},
      {"found", kBrowserNameFound, browser.Entry("plc-a", 0x0100000A, 0x0100000A), a, true, 0x0100000A},
      {"found as a computer the browser knew", kBrowserNameFoundAgain, browser.Entry("plc-b", 0, 0x0200000A), b, true,
       0x0200000A},
      {"not found", kBrowserNameNotFound, browser.Entry("plc-c", 0, 0), c, false, 0},
  };
  std::vector<qk_expr::CServerListElem*> answered;
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    Send(kMsgBrowserNotify, t.Kind, t.Entry);
    if (t.Server != nullptr) answered.push_back(t.Server);
    for (qk_expr::CServerListElem* s : {a, b, c}) {
      const bool isAnswered = std::find(answered.begin(), answered.end(), s) != answered.end();
      EXPECT_EQ(isAnswered, (s->flags & lfServerAnswered) != 0);
    }
    if (t.Server != nullptr) {
      EXPECT_EQ(t.Valid, t.Server->AddressValid);
      if (t.Valid) {
        EXPECT_EQ(t.Address, t.Server->address);
      }
    }
  }
  // Every name is answered, but while a scan runs the start-up waits for it.
  EXPECT_EQ(pmResolvingNames | pmScanRunning, manager->State & pmNetworkBits);
  EXPECT_FALSE(manager->Received(kMsgAutomatonStep));
  manager->State &= ~pmScanRunning;
  Send(kMsgBrowserNotify, kBrowserNameFound, browser.Entry("plc-a", 0x0300000A, 0x0300000A));
  EXPECT_EQ(0x0100000Au, a->address) << "an answered server keeps its first answer";
  EXPECT_EQ(pmNamesResolved, manager->State & pmNetworkBits);
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));

  FreeNamedServer(stranger);
}

TEST_F(NetworkScan, AServerLookedForByTheBrowserGetsTheAddressItsNameResolvesTo) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  {
    CScanTestBrowser browser;
    browser.Browser->RegisterNotifyReceiver(manager->GetHWnd(), kMsgBrowserNotify);
    const DWORD remote = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
    qk_expr::CServerListElem* server = NewNamedServer("localhost", remote);
    CRemoteProbe* r = AddRemote("r", top);
    CScanServedSection served(r, {server});

    manager->Phase = phCompileData;
    // An imported remote server given by name is looked for by the browser
    // (the probe records the name; the browser is asked as the manager
    // asks it).
    manager->GetFQDNsAndRunServers(r, &served.Section, served.Section.Servers);
    EXPECT_EQ(pmResolvingNames | pmScanning, manager->State & pmNetworkBits);
    ASSERT_EQ(1u, manager->Scanned.size());
    const std::string& host = manager->Scanned[0];
    EXPECT_EQ("localhost", host);
    BrowserAddScannedName(static_cast<DWORD>(host.size()), host.c_str());
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return (manager->State & pmNamesResolved) != 0; }));
    EXPECT_NE(0u, server->flags & lfServerAnswered);
    EXPECT_TRUE(server->AddressValid);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&server->address);
    EXPECT_EQ(127, bytes[0]) << "localhost resolves to a loopback address";
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgAutomatonStep); }));

  }
  vnet::CleanupSockets();
}

// Imported remote servers without a mask: a dotted address goes to the
// browser as an address and waits for no look-up; a host name waits for
// the browser's answer only while a browser looks for it (the start-up's
// name check waits while pmResolvingNames is set).
TEST_F(NetworkScan, AnAddressNeedsNoLookUpAndANameNobodyLooksForIsNotWaitedFor) {
  const DWORD remote = qk_attr::sfScopeImported | qk_attr::sfScopeRemote;
  struct TCase {
    const char* Name;
    const char* Host;
    bool BrowserRuns;
    bool WaitsForName;
  };
  const TCase cases[] = {
      {"a dotted address", "127.0.0.1", true, false},
      {"a host name the browser looks for", "plant.example", true, true},
      {"a host name without a browser", "plant.example", false, false},
  };
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Name);
    manager->State = 0;
    manager->Phase = phCompileData;
    manager->BrowserRuns = t.BrowserRuns;
    manager->Scanned.clear();
    manager->ScannedAddresses.clear();
    manager->ForgottenAddresses.clear();
    qk_expr::CServerListElem* server = NewNamedServer(t.Host, remote);
    const std::string name = "r" + std::to_string(&t - cases);
    CRemoteProbe* r = AddRemote(name.c_str(), top);
    {
      CScanServedSection served(r, {server});
      manager->GetFQDNsAndRunServers(r, &served.Section, served.Section.Servers);
      const bool dotted = std::strcmp(t.Host, "127.0.0.1") == 0;
      EXPECT_EQ(t.WaitsForName ? pmResolvingNames | pmScanning : pmScanning, manager->State & pmNetworkBits);
      EXPECT_EQ(!t.WaitsForName, (server->flags & lfServerAnswered) != 0);
      EXPECT_EQ(dotted ? std::vector<std::string>{} : std::vector<std::string>{t.Host}, manager->Scanned);
      EXPECT_EQ(dotted ? std::vector<std::uint32_t>{w32::htonl(w32::INADDR_LOOPBACK)} : std::vector<std::uint32_t>{},
                manager->ScannedAddresses);
      manager->ReleaseFQDNsAndStopServers(r, &served.Section, served.Section.Servers);
      EXPECT_EQ(manager->ScannedAddresses, manager->ForgottenAddresses);
    }
  }
}

TEST_F(NetworkScan, ABroadcastTimeChangeReachesChangeTime) {
  // The manager's peer window is a top-level window: it takes the
  // broadcast the system sends when the clock is set.
  const bool made = qk_core::PTimeDriftAdjuster.load() == nullptr;
  if (made) qk_core::CreateTimeDriftAdjuster();
  qk_core::CTimeDriftAdjuster* timeBase = qk_core::PTimeDriftAdjuster.load();
  ASSERT_NE(nullptr, timeBase);
  const DWORD version = timeBase->Snapshot().Version;
  ASSERT_TRUE(w32::PostMessageW(w32::HWND_BROADCAST, w32::WM_TIMECHANGE, 0, 0));
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return manager->TimeChanges == 1; }));
  // The kernel's time base starts over from the new clock.
  EXPECT_NE(version, timeBase->Snapshot().Version);
  if (made) qk_core::DisposeTimeDriftAdjuster();
}

std::string CodeText(DWORD code) {
  char text[kLogTextHigh + 1] = {};
  qk_err::GetErrorMessage(code, kLogTextHigh, text);
  return text;
}

TEST_F(NetworkScan, NetworkErrorsAreCompileWarningsWhileCompilingAndLogMessagesOtherwise) {
  using namespace qk::literals;
  CRemoteProbe* r = AddRemote("r", top);
  r->DeclarationPosition = 40;
  auto* server = utilkit::StorageNew<qk_expr::CServerListElem>();
  vdstr::TDStringA* address = nullptr;
  utilkit::DStrAssignChars(address, "10.1.2.3", 8);
  server->SetAddress(address);
  void* block = address;
  rtbase::StorageFree(block);
  server->SourcePosition = 77;
  char display[256] = {};
  server->GetDisplayString(255, display, true, false);
  const DWORD code = qk_err::ecNoNextServerAvailable;
  const std::string tail = "(7): " + CodeText(code);
  const std::string longText(600, 'x');
  struct TCase {
    const char* Name;
    bool Compiling;
    qk_expr::CServerListElem* Server;
    const char* Text;
    std::string Expected;
    qk::INT Position;
  };
  const TCase cases[] = {
      {"compiling, no server, no text", true, nullptr, nullptr, "top.r" + tail, 40},
      {"compiling with server and text", true, server, "timeout", "top.r[" + std::string(display) + "]" + tail + " (timeout)",
       77},
      {"running", false, nullptr, "", "Správa modulů - "_cz + std::string("top.r") + tail, 0},
      {"running with server", false, server, "x", "Správa modulů - "_cz + std::string("top.r[") + display + "]" + tail +
                                                      " (x)", 0},
  };
  TakeLogEntries();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    manager->State = c.Compiling ? pmCompiling : kPmRunning;
    manager->Warnings.clear();
    manager->ReportNetworkError(r, code, c.Server, 7, c.Text != nullptr ? 511 : 0, c.Text);
    const std::vector<TLogEntry> logged = TakeLogEntries();
    if (c.Compiling) {
      ASSERT_EQ(1u, manager->Warnings.size());
      EXPECT_EQ(top, manager->Warnings[0].Element);
      EXPECT_EQ(c.Position, manager->Warnings[0].Position);
      EXPECT_EQ(c.Expected, manager->Warnings[0].Message);
      EXPECT_TRUE(logged.empty());
    } else {
      EXPECT_TRUE(manager->Warnings.empty());
      ASSERT_EQ(1u, logged.size());
      EXPECT_EQ(c.Expected, logged[0].Text);
    }
  }
  // Code 0 reports nothing; a long text is cut at 511 characters.
  manager->ReportNetworkError(r, 0, server, 7, 0, "x");
  EXPECT_TRUE(TakeLogEntries().empty());
  manager->ReportNetworkError(r, code, server, 7, static_cast<DWORD>(longText.size()), longText.c_str());
  const std::vector<TLogEntry> cut = TakeLogEntries();
  ASSERT_EQ(1u, cut.size());
  EXPECT_EQ(kLogTextHigh, cut[0].Text.size());
  server->Done();
  void* s = server;
  rtbase::StorageFree(s);
}

}  // namespace
