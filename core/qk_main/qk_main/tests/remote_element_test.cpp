// The remote element's opening automaton: server choice over the section's
// server list, opening a server of this process, connecting in phase 4,
// the bare handler of a section without servers, giving up and polling,
// the completion polls, a lost connection with its application event, and
// the login hint.

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "project_fixture.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_err/codes.h"
#include "qk_expr/handles.h"
#include "qk_expr/server_lists.h"
#include "qk_main/elements.h"
#include "qk_main/remote_section.h"
#include "qk_net/adphandler.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/message.h"

namespace {

using qk::DWORD;
using namespace qk_main;
using namespace qk::literals;

using pmtest::kPending;

// A client-side handler that records what the element asks of it; the
// opened and connected bits are the test's to set.
class CHintRecordingHandler : public qk_clnt::CADPHandler {
 public:
  std::vector<std::uint8_t> Hint;
  DWORD HintKind = 0, HintCount = 0;
  int Closes = 0, Disconnects = 0, Ends = 0;
  // The close is answered later, on the connection's thread.
  bool AnswerLater = false;
  DWORD rclDataHint(DWORD kind, const qk::BYTE* bytes, DWORD count) override {
    HintKind = kind;
    HintCount = count;
    Hint.assign(bytes, bytes + count);
    return 0;
  }
  DWORD rclClose(qk::BYTE, bool, DWORD) override {
    ++Closes;
    if (!AnswerLater) state &= ~qk_clnt::asOpened;
    return 0;
  }
  DWORD rclDisconnect() override {
    ++Disconnects;
    state &= ~qk_clnt::asConnected;
    return 0;
  }
  void Done(bool flag) override {
    ++Ends;
    qk_clnt::CADPHandler::Done(flag);
  }
};

// A remote section whose server steps are scripted: opening a local
// server succeeds (or answers OpenAnswer), the server reports itself
// opened when Opened is set; the clock is the test's.
class CScriptedSection : public CRemoteSection {
 public:
  DWORD Clock = 1000;
  DWORD Retry = 500;
  DWORD OpenAnswer = 0;
  bool Opened = false;
  int LocalOpens = 0, Connects = 0;
  DWORD Elements = 3;
  // Ended by the manager's tree without its destructor: no owning members.
  DWORD CreatedKind = 0;
  int Creates = 0;

  // The opened mark, set when the server answered the opening, tells the
  // automaton, as in a section of the network, instead of Opened.
  bool ByMark = false;

  CHintRecordingHandler* Recorder() { return static_cast<CHintRecordingHandler*>(Handler); }
  using CRemoteElement::rhmConnected;
  void ServerAnswered() { MarkFromConnection(cmOpened); }

 protected:
  DWORD Now() override { return Clock; }
  DWORD MinimumRetryInterval() override { return Retry; }
  DWORD NumberOfElements() override { return Elements; }
  DWORD rhmCreateClient(DWORD kind, qk_clnt::CADPHandler*& handler) override {
    CreatedKind = kind;
    ++Creates;
    // An ended handler is set up again in place.
    auto* h = handler != nullptr ? static_cast<CHintRecordingHandler*>(handler) : new CHintRecordingHandler;
    h->Init(true, static_cast<qk_clnt::TADPFlags>(kind), nullptr, nullptr);
    handler = h;
    return 0;
  }
  DWORD rhmOpenLocalServer() override {
    ++LocalOpens;
    if (OpenAnswer == 0) Handler->state |= qk_clnt::asOpened;
    return OpenAnswer;
  }
  bool rhmIsOpened() override { return ByMark ? CRemoteSection::rhmIsOpened() : Opened; }
  DWORD rhmConnect() override {
    ++Connects;
    return 0;
  }
};

class RemoteElement : public pmtest::ManagerFixture {
 protected:
  qk_expr::CDataElementSection* section = nullptr;
  CScriptedSection* element = nullptr;

  void SetUp() override {
    pmtest::ManagerFixture::SetUp();
    ASSERT_TRUE(manager->CreateElementSections());
    section = utilkit::StorageNew<qk_expr::CDataElementSection>();
    section->Servers = utilkit::StorageNew<vlist::CList>();
    section->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    element = utilkit::StorageNew<CScriptedSection>();
    element->Init(manager, nullptr, section);
    manager->ElementTree.SetSection(manager->RemoteSections);
    element->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(element));
  }
  void TearDown() override {
    pmtest::ManagerFixture::TearDown();
    section->Done();
    void* p = section;
    rtbase::StorageFree(p);
  }

  // An element opened at a server of this process and connected in phase
  // 4, its handler connected; the connection's callback is the test's.
  void OpenWithItsHandlerConnected() {
    AddServer();
    EXPECT_EQ(kPending, element->DataCompiled());
    element->Opened = true;
    EXPECT_EQ(0u, element->OpeningAutomaton(1, 0));
    EXPECT_EQ(0u, element->RemapCode());
    element->Handler->state |= qk_clnt::asConnected;
  }

  // A server entry of this process (flag 12) or of the network (flag 14).
  qk_expr::CServerListElem* AddServer(DWORD scopeBit = qk_attr::sfScopeImported) {
    auto* s = utilkit::StorageNew<qk_expr::CServerListElem>();
    s->ServerFlags |= scopeBit;
    section->Servers->Append(s);
    return s;
  }
  // The opening steps posted to the manager's window (taken out of the
  // queue, not run), by their state.
  std::vector<qk::WPARAM> TakeOpeningSteps() {
    std::vector<qk::WPARAM> steps;
    w32::MSG msg{};
    while (w32::PeekMessageW(&msg, nullptr, kMsgOpeningStep, kMsgOpeningStep, w32::PM_REMOVE))
      if (msg.lParam == reinterpret_cast<qk::LPARAM>(element)) steps.push_back(msg.wParam);
    return steps;
  }
  bool HandlerOfKind(DWORD kind) {
    return element->Handler != nullptr && (element->Handler->state.load() & (1u << kind)) != 0;
  }
};

TEST_F(RemoteElement, AnEmptyServerListEndsConnectedWithABareHandler) {
  EXPECT_EQ(0u, element->DataCompiled());
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_TRUE(HandlerOfKind(qk_clnt::afSection));
  EXPECT_TRUE(manager->CompileErrors.empty());
  // Phase 4 on the bare handler: the poll finds it connected.
  EXPECT_EQ(0u, element->IsConnected());
}

TEST_F(RemoteElement, WithoutAutomaticSelectionTheRequiredAttributeDecides) {
  struct TCase {
    DWORD Required;
    DWORD Result;
    TRemoteElementOpeningState State;
  } cases[] = {
      {qk_attr::sfRequiredOnStartup, qk_err::ecAutomaticSelectionDisabledAndNoServerIsPrepared, reosFailed},
      {qk_attr::sfRequiredContinuously, qk_err::ecAutomaticSelectionDisabledAndNoServerIsPrepared, reosFailed},
      {0, 0, reosConnected},  // not required: polls and counts as connected
  };
  AddServer();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Required);
    manager->CompileErrors.clear();
    element->OpeningState = reosStart;
    section->Scope = (section->Scope & ~(qk_expr::scSelectServerAutomatically | qk_attr::kRequiredBits)) | c.Required;
    EXPECT_EQ(c.Result, element->DataCompiled());
    EXPECT_EQ(c.State, element->OpeningState);
    if (c.Result != 0) {
      ASSERT_EQ(1u, manager->CompileErrors.size());
      EXPECT_EQ(c.Result, manager->CompileErrors[0].Code);
      EXPECT_EQ(nullptr, element->Handler);
    } else {
      EXPECT_TRUE(manager->CompileErrors.empty());
      EXPECT_NE(0u, element->PollingTimer);
      EXPECT_TRUE(HandlerOfKind(qk_clnt::afSection));
    }
  }
}

TEST_F(RemoteElement, ALocalServerOpensInPhaseOneAndConnectsInPhaseFour) {
  qk_expr::CServerListElem* server = AddServer();
  EXPECT_EQ(kPending, element->DataCompiled());
  EXPECT_EQ(reosWaitOpened, element->OpeningState);
  EXPECT_EQ(server, element->PCurrentServer);
  EXPECT_EQ(1, element->Creates);
  EXPECT_EQ(DWORD{qk_clnt::afModule}, element->CreatedKind);
  // Polled until the server answered the opening; compile time stops at 13.
  EXPECT_EQ(kPending, element->OpeningAutomaton(1, 0));
  element->Opened = true;
  EXPECT_EQ(0u, element->OpeningAutomaton(1, 0));
  EXPECT_EQ(reosOpened, element->OpeningState);

  EXPECT_EQ(0u, element->RemapCode());
  EXPECT_EQ(1, element->Connects);
  EXPECT_EQ(kPending, element->CodeSatisfied());
  // The connection's callback with the whole connection made.
  element->Handler->state |= qk_clnt::asConnected;
  EXPECT_EQ(0u, element->cbConnected(0, qk_clnt::kConnectedState));
  EXPECT_TRUE(element->IsMarkedConnected());
  EXPECT_NE(0u, section->StateFlags & cmConnected);
  EXPECT_EQ(std::vector<qk::WPARAM>{0}, TakeOpeningSteps());
  EXPECT_EQ(0u, element->CodeSatisfied());
  EXPECT_EQ(reosConnected, element->OpeningState);

  // Stopping closes the connection, disconnecting first.
  EXPECT_EQ(0u, element->PrepareStop(false));
  EXPECT_EQ(1, element->Recorder()->Disconnects);
  EXPECT_EQ(1, element->Recorder()->Closes);
  EXPECT_FALSE(element->IsMarkedConnected());
  EXPECT_EQ(0u, element->IsStopPrepared());
}

// The server's answer to the stop's close comes on the connection's
// thread, and its handler marks itself closed only after the answer's
// callbacks returned, while the stop step they posted may already run:
// that step finds the stop prepared (it waited for ever before).
TEST_F(RemoteElement, AStopIsPreparedOnceTheServerAnsweredItsCloseBeforeTheHandlerIsMarkedClosed) {
  OpenWithItsHandlerConnected();
  EXPECT_EQ(0u, element->cbConnected(0, qk_clnt::kConnectedState));
  element->Recorder()->AnswerLater = true;

  EXPECT_EQ(0u, element->PrepareStop(false));
  EXPECT_EQ(1, element->Recorder()->Closes);
  EXPECT_EQ(kPending, element->IsStopPrepared()) << "no answer yet";
  // The answer's callback, the handler still marked opened.
  ASSERT_NE(0u, element->Handler->state.load() & qk_clnt::asOpened);
  element->cbClosed(false, false, 0);
  EXPECT_EQ(0u, element->IsStopPrepared());
}

// A connection's thread writes neither the element's marks nor its
// section's: it hands them over, and the step it posts sets them on the
// manager's window thread.
TEST_F(RemoteElement, MarksFromAConnectionsThreadAreSetByTheWindowsStep) {
  OpenWithItsHandlerConnected();
  std::thread connection([&] { element->cbConnected(0, qk_clnt::kConnectedState); });
  connection.join();
  EXPECT_FALSE(element->IsMarkedConnected());
  EXPECT_EQ(0u, section->StateFlags & cmConnected);
  EXPECT_EQ(std::vector<qk::WPARAM>{0}, TakeOpeningSteps());
  EXPECT_EQ(0u, element->CodeSatisfied());
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_TRUE(element->IsMarkedConnected());
  EXPECT_NE(0u, section->StateFlags & cmConnected);
}

TEST_F(RemoteElement, AnElementWithoutElementsDoesNotConnectInPhaseFour) {
  AddServer();
  element->Elements = 0;
  element->Opened = true;
  EXPECT_EQ(kPending, element->DataCompiled());
  EXPECT_EQ(0u, element->OpeningAutomaton(1, 0));
  EXPECT_EQ(0u, element->RemapCode());
  EXPECT_EQ(0, element->Connects);
}

TEST_F(RemoteElement, ServerChoiceSkipsFailedAndWaitingEntriesAndVisitsTheOldOneLast) {
  qk_expr::CServerListElem* a = AddServer();
  qk_expr::CServerListElem* b = AddServer();
  auto* access = utilkit::StorageNew<qk_expr::CAccessListElem>();
  access->flags |= qk_expr::lfAccessItem;
  section->Servers->Append(access);
  qk_expr::CServerListElem* c = AddServer();

  EXPECT_EQ(0u, element->GetNextSource(1000));
  EXPECT_EQ(a, element->PCurrentServer);
  EXPECT_EQ(1500u, a->NextAllowedTime);
  DWORD item = 0;
  ASSERT_TRUE(element->GetCurrentServerItem(item));
  EXPECT_EQ(1u, item);

  b->ServerFlags |= qk_expr::svFailed;
  EXPECT_EQ(0u, element->GetNextSource(1000));
  EXPECT_EQ(c, element->PCurrentServer);  // b failed, the access entry is not a server
  ASSERT_TRUE(element->GetCurrentServerItem(item));
  EXPECT_EQ(4u, item);

  // After c the walk wraps; a and c wait for their retry time, b failed.
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, element->GetNextSource(1200));
  EXPECT_EQ(nullptr, element->PCurrentServer);
  // Once a's time has come, it is taken again.
  EXPECT_EQ(0u, element->GetNextSource(1500));
  EXPECT_EQ(a, element->PCurrentServer);

  // Going back makes the same entry the next choice at once.
  element->GetBackSelectedSource(1600);
  EXPECT_EQ(nullptr, element->PCurrentServer);
  EXPECT_EQ(0u, element->GetNextSource(1600));
  EXPECT_EQ(a, element->PCurrentServer);
}

// A synchronised copy's entry that names the copy itself was reported at
// compile time as ignored: no walk takes it, neither the first one nor
// the walks after the other copy failed or came round again.
TEST_F(RemoteElement, TheEntryThatNamesTheCopyItselfIsNeverChosen) {
  qk_expr::CServerListElem* self = AddServer(qk_attr::sfScopeRemote);
  self->ServerFlags |= qk_expr::svLocalSelf;
  EXPECT_EQ(qk_err::ecNoServerDefined, element->GetNextSource(1000));
  qk_expr::CServerListElem* other = AddServer(qk_attr::sfScopeRemote);
  EXPECT_EQ(0u, element->GetNextSource(1000));
  EXPECT_EQ(other, element->PCurrentServer);
  // The other copy waits for its retry time, then failed: nothing is left.
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, element->GetNextSource(1200));
  other->ServerFlags |= qk_expr::svFailed;
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, element->GetNextSource(5000));
  EXPECT_EQ(nullptr, element->PCurrentServer);
}

TEST_F(RemoteElement, WithoutARetryIntervalOneSelectionTakesAnEntryOnce) {
  qk_expr::CServerListElem* a = AddServer();
  element->Retry = 0;
  EXPECT_EQ(0u, element->GetNextSource(1000));
  EXPECT_EQ(a, element->PCurrentServer);
  // An entry whose query found nothing is not the next choice of the same
  // round: the opening ends instead of asking again and again.
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, element->GetNextSource(1000));
  EXPECT_EQ(0u, element->GetNextSource(1001));
  EXPECT_EQ(a, element->PCurrentServer);
}

TEST_F(RemoteElement, AFailedServerIsChosenAgainOnlyAfterAPollingTick) {
  qk_expr::CServerListElem* server = AddServer();
  element->Retry = 0;
  element->PhaseState |= psRunning;
  server->ServerFlags |= qk_expr::svFailed;
  section->Scope &= ~qk_attr::kRequiredBits;
  // A plain restart finds nothing (no scan runs: the result stands).
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, element->OpeningAutomaton(0, reosRestart));
  EXPECT_EQ(0, element->LocalOpens);
  EXPECT_EQ(reosFailed, element->OpeningState);
  // The polling tick clears the failed mark and opens the server.
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosRetry));
  EXPECT_EQ(1, element->LocalOpens);
  EXPECT_EQ(0u, server->ServerFlags & qk_expr::svFailed);
}

TEST_F(RemoteElement, CompletionPollsAndIgnoredRequests) {
  struct TCase {
    TRemoteElementOpeningState State;
    DWORD Answer;
  } cases[] = {
      {reosReopen, kPending},
      {reosFailed, 0},
      {reosStart, qk_err::ecUnexpectedOpeningState},
      // Looking for a server again (one lost while the start connects):
      // the start waits for the opening's own steps.
      {reosPolling, kPending},
      {reosRestart, kPending},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.State);
    element->OpeningState = c.State;
    EXPECT_EQ(c.Answer, element->OpeningAutomaton(1, 0));
  }
  // Connected at compile time and not opened: a requested state is ignored.
  element->OpeningState = reosConnected;
  EXPECT_EQ(0u, element->OpeningAutomaton(0, reosRetry));
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_EQ(0, element->LocalOpens);
}

TEST_F(RemoteElement, ALostConnectionMarksTheServerFailedQueuesTheEventAndReopens) {
  qk_expr::CServerListElem* server = AddServer();
  AddServer();
  element->Opened = true;
  element->PhaseState |= psRunning;
  // The section has an OnServerDisconnect procedure; calls are not yet
  // remapped, so the event waits for the run.
  section->EventMethodIds[qk_expr::seServerDisconnect] = 7;
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosStart));
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, 0));  // opened: running, so it connects at once
  EXPECT_EQ(1, element->Connects);
  element->Handler->state |= qk_clnt::asConnected;
  element->cbConnected(0, qk_clnt::kConnectedState);
  EXPECT_EQ(0u, element->OpeningAutomaton(0, 0));
  EXPECT_EQ(reosConnected, element->OpeningState);
  const int creates = element->Creates;
  CHintRecordingHandler* handler = element->Recorder();

  TakeOpeningSteps();
  element->ProcessAsynchronousNetworkError(10054, true, false);
  EXPECT_FALSE(element->IsMarkedConnected());
  EXPECT_NE(0u, server->ServerFlags & qk_expr::svFailed);
  EXPECT_EQ(nullptr, element->PCurrentServer);
  EXPECT_EQ(1, handler->Ends);
  EXPECT_EQ(handler, element->Handler);  // kept for the reopening
  // OnServerConnect and OnServerDisconnect both wait for the run.
  EXPECT_EQ(2u, element->PendingEventCount());
  EXPECT_EQ(std::vector<qk::WPARAM>{reosReopen}, TakeOpeningSteps());
  // The reopening takes the other server.
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosReopen));
  EXPECT_EQ(section->Servers->last, element->PCurrentServer);
  // Ending took the handler's interfaces: the reopening sets the same
  // handler up again.
  EXPECT_EQ(creates + 1, element->Creates);
  EXPECT_EQ(handler, element->Handler);
}

TEST_F(RemoteElement, AReopeningThatFindsNoServerWaitsForThePollingTick) {
  qk_expr::CServerListElem* server = AddServer();
  element->Opened = true;
  element->PhaseState |= psRunning;
  manager->State |= kPmRunning;
  section->Scope &= ~qk_attr::kRequiredBits;
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosStart));
  element->ProcessAsynchronousNetworkError(10054, true, false);
  EXPECT_EQ(std::vector<qk::WPARAM>{reosReopen}, TakeOpeningSteps());
  // The only server failed: the reopening finds none, and its error
  // reaches the element the way the manager hands it on.
  const DWORD code = element->OpeningAutomaton(0, reosReopen);
  ASSERT_EQ(qk_err::ecNoNextServerAvailable, code);
  element->ProcessAsynchronousNetworkError(code, false, false);
  // No reopening at once (that would repeat the same choice for ever):
  // the element polls, and the tick chooses the server again.
  EXPECT_TRUE(TakeOpeningSteps().empty());
  EXPECT_EQ(reosPolling, element->OpeningState);
  EXPECT_NE(0u, element->PollingTimer);
  element->Clock += element->Retry;
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosRetry));
  EXPECT_EQ(server, element->PCurrentServer);
  manager->State &= ~kPmRunning;
}

// The server that opened the section at compile time closes it before
// phase 4 (its copy turned passive): the reopening finds no other server,
// and the section, not required, counts as connected on its bare handler
// and polls; phase 4 leaves it so (it connected the bare handler before,
// which refused, and the project did not start).
TEST_F(RemoteElement, AServerLostBeforePhaseFourLeavesANotRequiredSectionOnItsBareHandler) {
  element->ByMark = true;
  section->Scope &= ~qk_attr::kRequiredBits;
  AddServer();
  EXPECT_EQ(kPending, element->DataCompiled());
  element->ServerAnswered();
  EXPECT_EQ(0u, element->OpeningAutomaton(1, 0));
  EXPECT_EQ(reosOpened, element->OpeningState);

  element->ProcessAsynchronousNetworkError(qk_err::ecCloseDuringSetPassive, true, false);
  EXPECT_EQ(std::vector<qk::WPARAM>{reosReopen}, TakeOpeningSteps());
  manager->State |= pmScanResults;
  EXPECT_EQ(0u, element->OpeningAutomaton(0, reosReopen));
  manager->State &= ~pmScanResults;
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_TRUE(HandlerOfKind(qk_clnt::afSection));
  EXPECT_NE(0u, element->PollingTimer);

  EXPECT_EQ(0u, element->RemapCode());
  EXPECT_EQ(0, element->Connects);
  EXPECT_EQ(0u, element->CodeSatisfied());
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_TRUE(manager->CompileErrors.empty());
}

// The server resets the connection while phase 4 connects it: the
// reopening opens the next server of the list, and phase 4's poll, which
// met a state it did not expect before (the start failed), waits for the
// opening and connects the server it opened.
TEST_F(RemoteElement, AServerLostWhilePhaseFourConnectsIsReplacedByTheNextOne) {
  element->ByMark = true;
  AddServer();
  qk_expr::CServerListElem* second = AddServer();
  EXPECT_EQ(kPending, element->DataCompiled());
  element->ServerAnswered();
  EXPECT_EQ(0u, element->OpeningAutomaton(1, 0));
  EXPECT_EQ(0u, element->RemapCode());
  EXPECT_EQ(1, element->Connects);
  EXPECT_EQ(kPending, element->CodeSatisfied());

  element->ProcessAsynchronousNetworkError(10054, true, false);
  EXPECT_EQ(std::vector<qk::WPARAM>{reosReopen}, TakeOpeningSteps());
  EXPECT_EQ(kPending, element->CodeSatisfied());
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosReopen));
  EXPECT_EQ(second, element->PCurrentServer);
  EXPECT_EQ(kPending, element->CodeSatisfied());
  element->ServerAnswered();
  EXPECT_EQ(kPending, element->CodeSatisfied());
  EXPECT_EQ(2, element->Connects);
  element->Handler->state |= qk_clnt::asConnected;
  EXPECT_EQ(0u, element->cbConnected(0, qk_clnt::kConnectedState));
  TakeOpeningSteps();
  EXPECT_EQ(0u, element->CodeSatisfied());
  EXPECT_EQ(reosConnected, element->OpeningState);
  EXPECT_TRUE(manager->CompileErrors.empty());
}

// A running section that lost its server reopens at the next one and
// connects only once that server answered the opening, not on the answer
// of the lost one.
TEST_F(RemoteElement, AReopeningConnectsOnlyOnceTheNewServerAnswered) {
  element->ByMark = true;
  AddServer();
  qk_expr::CServerListElem* second = AddServer();
  element->PhaseState |= psRunning;
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosStart));
  element->ServerAnswered();
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, 0));
  EXPECT_EQ(1, element->Connects);

  element->ProcessAsynchronousNetworkError(10054, true, false);
  TakeOpeningSteps();
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, reosReopen));
  EXPECT_EQ(second, element->PCurrentServer);
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, 0));
  EXPECT_EQ(reosWaitOpened, element->OpeningState);
  EXPECT_EQ(1, element->Connects);
  element->ServerAnswered();
  EXPECT_EQ(kPending, element->OpeningAutomaton(0, 0));
  EXPECT_EQ(2, element->Connects);
}

TEST_F(RemoteElement, TheLoginHintCarriesThePasswordOnlyWithALogin) {
  struct TCase {
    DWORD Kind;
    std::string Password;  // as it must travel
  } cases[] = {
      {lhLoggedIn, "secret"},
      {lhCurrentUser, ""},
      {lhLoginFailed, ""},
      {lhLoggedOut, ""},
  };
  element->DataCompiled();  // a bare handler
  CHintRecordingHandler* handler = element->Recorder();
  ASSERT_NE(nullptr, handler);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    EXPECT_EQ(0u, element->NotifyServerAboutLogin(c.Kind, 63, "jana", 63, "secret"));
    // The whole hint is what was sent: nothing of the password beyond it.
    EXPECT_EQ(kLoginHintKind, handler->HintKind);
    const std::string user = "jana";
    ASSERT_EQ(4 + 2 * (user.size() + 1 + c.Password.size()), handler->HintCount);
    const std::vector<std::uint8_t>& h = handler->Hint;
    EXPECT_EQ(c.Kind, h[0] | h[1] << 8 | h[2] << 16 | static_cast<DWORD>(h[3]) << 24);
    std::string name, password;
    size_t at = 4;
    for (; h[at] != 0; at += 2) name += static_cast<char>(h[at]);
    for (at += 2; at < h.size(); at += 2) password += static_cast<char>(h[at]);
    EXPECT_EQ(user, name);
    EXPECT_EQ(c.Password, password);
  }
  // Names are converted to 16-bit characters ("Šárka" in code page 1250).
  const std::string czech = "Šárka"_cz;
  EXPECT_EQ(0u, element->NotifyServerAboutLogin(lhLoggedOut, 63, czech.c_str(), 0, nullptr));
  ASSERT_GE(handler->Hint.size(), 8u);
  EXPECT_EQ(0x0160u, handler->Hint[4] | handler->Hint[5] << 8);
  EXPECT_EQ(0x00E1u, handler->Hint[6] | handler->Hint[7] << 8);
}

}  // namespace
