// An imported section against a local section of this process: matching
// and plain queries, connect options, element sets in pieces, values
// arriving into the elements, written values with their confirmations,
// the server's hints, and malformed answers; the elements no source line
// uses left out of the connection, the data section's link to its remote
// section, the attributes the application's expressions read, and who
// raised the server's alarm events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "adp_recorder.h"
#include "project_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_core/core.h"
#include "qk_data/communicators.h"
#include "qk_err/codes.h"
#include "qk_expr/element.h"
#include "qk_expr/runtime_links.h"
#include "qk_expr/server_lists.h"
#include "qk_main/client_stubs.h"
#include "qk_main/local_section.h"
#include "qk_main/project_manager.h"
#include "qk_main/remote_section.h"
#include "qk_main/session.h"
#include "qk_net/adpdata.h"
#include "qk_net/netclient.h"
#include "recording_project.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "w32/sync.h"

namespace {

using qk::DWORD;
using namespace qk_main;

constexpr DWORD kWaiting = qk_err::ecCompileProjectWait;
constexpr double kClientStart = 1000;

// Scalars "v<n>" of a section, holding n + start.
std::vector<qk_data::CVariable*> MakeScalars(qk_test::CDataCompiler& c, qk_expr::CDataElementSection* s,
                                             const std::vector<DWORD>& numbers, double start) {
  std::vector<qk_data::CVariable*> vars;
  char msg[qk_test::kMsgHigh + 1] = "";
  for (DWORD i : numbers) {
    const std::string name = "v" + std::to_string(i);
    auto* v = c.Element<qk_data::CVariable>(s, name.c_str(), qk_def::vtLongReal);
    v->InitElement(s);
    EXPECT_EQ(0u, v->CreateRunData());
    EXPECT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, qk_test::Num(start + i), 0, qk_expr::smAssign, nullptr));
    vars.push_back(v);
  }
  return vars;
}

double ValueOf(qk_expr::CDataElement* e) {
  char msg[qk_test::kMsgHigh + 1] = "";
  qk_def::TValue v{};
  EXPECT_TRUE(e->GetValueErrorString(qk_test::kMsgHigh, msg, v, 0)) << msg;
  const double r = qk_def::ValueToLongReal(v, 0);
  qk_def::DoneValue(&v);
  return r;
}

void SetValue(qk_expr::CDataElement* e, double x) {
  char msg[qk_test::kMsgHigh + 1] = "";
  ASSERT_TRUE(e->SetValueErrorStringInternal(qk_test::kMsgHigh, msg, qk_test::Num(x), 0, 0, false)) << msg;
}

std::vector<DWORD> Range(DWORD n) {
  std::vector<DWORD> r;
  for (DWORD i = 0; i < n; ++i) r.push_back(i);
  return r;
}

// The project manager of the tests, which also keeps its compile warnings.
class CWarningProbe : public pmtest::CProbeManager {
 public:
  std::vector<DWORD> Warnings;
  void AddCompileWarning(CProjectElement* element, qk::INT position, DWORD code, DWORD labelHigh, const char* label,
                         DWORD messageHigh, const char* message) override {
    Warnings.push_back(code);
    pmtest::CProbeManager::AddCompileWarning(element, position, code, labelHigh, label, messageHigh, message);
  }
};

// A local section "pump.plant" of this project and an imported section
// whose only server it is.
class RemoteSectionTest : public ::testing::Test {
 protected:
  CWarningProbe* manager = nullptr;
  qk_test::CDataCompiler serverCompiler;
  qk_test::CDataCompiler clientCompiler;
  qk_expr::CDataElementSection* serverData = serverCompiler.Section("plant");
  qk_expr::CDataElementSection* clientData = clientCompiler.Section("plant");
  qk_test::CTestElement clientModule;
  pmtest::CProbeModule* module = nullptr;
  CLocalSection* server = nullptr;
  CRemoteSection* section = nullptr;
  std::vector<qk_data::CVariable*> serverVars, clientVars;
  // Scope bits the client's section has when its elements are made (the
  // compiler's imported scope gives them communication records).
  DWORD clientScope = 0;

  void SetUp() override {
    manager = new CWarningProbe;
    ASSERT_TRUE(manager->Init());
    ASSERT_TRUE(manager->CreateElementSections());
    module = utilkit::StorageNew<pmtest::CProbeModule>();
    module->Init(manager, nullptr, nullptr, nullptr);
    manager->ElementTree.SetSection(manager->LocalModules);
    module->SetIdAddress("pump", 4);
    ASSERT_TRUE(manager->AddRunnableElement(module));
    clientModule.Compiler = &clientCompiler;
  }
  // The server holds count scalars; the client declares the given ones
  // (none: it learns them by a plain query).
  void Make(DWORD count, const std::vector<DWORD>& declared, DWORD dataFlow = kDataFlowServerDriven,
            DWORD kindBits = 0) {
    serverData->SectionKind |= kindBits;
    clientData->SectionKind |= kindBits;
    serverVars = MakeScalars(serverCompiler, serverData, Range(count), 0);
    // Until the server's values arrive the client's differ from them.
    clientData->Scope |= clientScope;
    clientVars = MakeScalars(clientCompiler, clientData, declared, kClientStart);
    server = utilkit::StorageNew<CLocalSection>();
    server->Init(manager, module, serverData, &serverCompiler);
    manager->ElementTree.SetSection(module);
    server->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));

    clientData->Servers = utilkit::StorageNew<vlist::CList>();
    clientData->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    auto* entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeImported;
    utilkit::DStrAssignChars(entry->ModulePath, "pump", 4);
    utilkit::DStrAssignChars(entry->RemoteSectionName, "plant", 5);
    clientData->Servers->Append(entry);

    section = utilkit::StorageNew<CRemoteSection>();
    section->Init(manager, &clientModule, clientData);
    section->DataFlow = dataFlow;
    manager->ElementTree.SetSection(manager->RemoteSections);
    section->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(section));
  }
  // Phase 1 (opened) and phase 4 (connected), each polled until done.
  void OpenAndConnect() {
    DWORD r = section->DataCompiled();
    ASSERT_TRUE(r == 0 || r == kWaiting) << std::hex << r;
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kWaiting; }));
    ASSERT_EQ(reosOpened, section->OpeningState);
    ConnectOpened();
  }
  // Phase 4 of an opened section, polled until done.
  void ConnectOpened() {
    ASSERT_EQ(0u, section->RemapCode());
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->IsConnected() != kWaiting; }));
    ASSERT_EQ(reosConnected, section->OpeningState);
    ASSERT_TRUE(section->IsMarkedConnected());
  }
  // With the server's v1 at a high limit of 99, phase 4 of an opened
  // section that asks for attributes: the server serves them for the
  // elements v1 and v3 alone, and the client's v1 takes the limit.
  void ConnectTakingTheHighLimitOfV1AndV3() {
    constexpr DWORD kHighLimit = 46;
    char msg[qk_test::kMsgHigh + 1] = "";
    ASSERT_TRUE(serverVars[1]->SetAttributeErrorStringInternal(qk_test::kMsgHigh, msg, qk_test::Num(99), 0,
                                                               kHighLimit, false, false))
        << msg;
    ConnectOpened();
    EXPECT_NE(0u, section->ConnectOptions() & rcAttributesFollow);
    for (DWORD i = 0; i < serverVars.size(); ++i)
      EXPECT_EQ(i == 1 || i == 3, (serverVars[i]->RemoteUse() & kRemoteUseAttributes) != 0) << "server element " << i;
    qk_def::TValue limit{};
    EXPECT_EQ(1u, clientVars[1]->GetAttributeErrorString(qk_test::kMsgHigh, msg, limit, 0, kHighLimit)) << msg;
    EXPECT_EQ(99.0, qk_def::ValueToLongReal(limit, 0));
    qk_def::DoneValue(&limit);
  }
  void TearDown() override {
    if (manager != nullptr) manager->Done();
  }
  // Two elements of a server of count elements, the second the last one:
  // it is connected (and updated) only when every piece of the set arrives
  // with its first bit number.
  void CheckPieces(DWORD count) {
    Make(count, {3, count - 1});
    OpenAndConnect();
    EXPECT_TRUE(section->SendsElementSet());
    EXPECT_EQ(2u, section->Matched().numberOfSetBits);
    EXPECT_EQ(count, section->Matched().numberOfBits);
    EXPECT_EQ(1u, section->GetStreamItemSize());
    EXPECT_EQ(3.0, ValueOf(clientVars[0]));
    EXPECT_EQ(double(count - 1), ValueOf(clientVars[1]));
    SetValue(serverVars[count - 1], -5);
    server->Tracker->TimeStepEnd();
    EXPECT_EQ(-5.0, ValueOf(clientVars[1]));
  }
  // A client declaring all count elements of its server: the indexes of
  // its value streams take the width of that count, and a change of the
  // last element still reaches its record.
  void CheckIndexWidth(DWORD count, DWORD width) {
    Make(count, Range(count));
    OpenAndConnect();
    EXPECT_EQ(count, section->Matched().numberOfSetBits);
    EXPECT_EQ(width, section->GetStreamItemSize());
    SetValue(serverVars[count - 1], -7);
    server->Tracker->TimeStepEnd();
    EXPECT_EQ(-7.0, ValueOf(clientVars[count - 1]));
  }
};

TEST_F(RemoteSectionTest, MatchedElementsTakeTheServersValuesAndEveryChange) {
  Make(6, {4, 1});
  OpenAndConnect();
  EXPECT_EQ(4u, section->ServerIndexOf(clientVars[0]));
  EXPECT_EQ(1u, section->ServerIndexOf(clientVars[1]));
  EXPECT_TRUE(section->SendsElementSet()) << "two of six server elements";
  EXPECT_EQ(rcServerDriven | rcElementSetFollows, section->ConnectOptions());
  EXPECT_EQ(4.0, ValueOf(clientVars[0]));
  EXPECT_EQ(1.0, ValueOf(clientVars[1]));

  SetValue(serverVars[4], 40);
  SetValue(serverVars[1], 10);
  SetValue(serverVars[2], 20);  // not imported
  server->Tracker->TimeStepEnd();
  EXPECT_EQ(40.0, ValueOf(clientVars[0]));
  EXPECT_EQ(10.0, ValueOf(clientVars[1]));
}

TEST_F(RemoteSectionTest, ASectionDeclaringEveryElementConnectsWithoutASet) {
  Make(3, {0, 1, 2});
  OpenAndConnect();
  EXPECT_FALSE(section->SendsElementSet());
  EXPECT_EQ(rcServerDriven, section->ConnectOptions());
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(double(i), ValueOf(clientVars[i]));
}

// 20,000 bits (2,500 bytes) fit one piece; 70,000 bits (8,750 bytes) take
// two, the first of 8,192 bytes.
TEST_F(RemoteSectionTest, AnElementSetOf20000BitsGoesInOnePiece) { CheckPieces(20000); }
TEST_F(RemoteSectionTest, AnElementSetOf70000BitsGoesInTwoPieces) { CheckPieces(70000); }
TEST_F(RemoteSectionTest, TwoHundredFiftyFiveMatchedElementsTakeOneByteIndexes) { CheckIndexWidth(255, 1); }
TEST_F(RemoteSectionTest, TwoHundredFiftySixMatchedElementsTakeTwoByteIndexes) { CheckIndexWidth(256, 2); }

TEST_F(RemoteSectionTest, APlainQueryCreatesTheServersElements) {
  Make(3, {});
  DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kWaiting);
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kWaiting; }));
  ASSERT_EQ(reosOpened, section->OpeningState);
  ASSERT_EQ(3u, clientData->NumberOfElements());
  for (DWORD i = 0; i < 3; ++i) {
    qk_expr::CIdTreeElem* found = nullptr;
    const std::string name = "v" + std::to_string(i);
    ASSERT_TRUE(clientCompiler.GlobalTree.SearchIdSection(63, name.c_str(), clientData, found));
    auto* e = dynamic_cast<qk_expr::CDataElement*>(found);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(i, section->ServerIndexOf(e));
    EXPECT_EQ(DWORD{qk_def::vtLongReal}, e->Type);
    EXPECT_NE(0u, e->Kind & qk_expr::dkRemote);
  }
}

TEST_F(RemoteSectionTest, WrittenValuesReachTheServerAndAreConfirmed) {
  Make(4, {2, 3});
  OpenAndConnect();
  qk_core::CCommunicatedValue records[2];
  records[0].Element = clientVars[0];
  records[0].Value = qk_test::Num(22);
  records[0].VStatus = qk_core::vsOutputRequested;
  records[1].Element = clientVars[1];
  records[1].Value = qk_test::Num(33);
  records[1].VStatus = qk_core::vsOutputRequested;
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  ASSERT_TRUE(c->OutputRequestStart());
  DWORD error = 0;
  for (auto& rec : records) ASSERT_TRUE(c->OutputRequest(error, &rec, false));
  c->OutputRequestCompleted();
  EXPECT_EQ(22.0, ValueOf(serverVars[2]));
  EXPECT_EQ(33.0, ValueOf(serverVars[3]));
  for (auto& rec : records) {
    DWORD code = 1;
    EXPECT_TRUE(c->OutputFinalized(&rec, code));
    EXPECT_EQ(0u, code);
  }
  EXPECT_EQ(0u, section->PendingWrites());
}

// The kernel's output part of a step: the communicators in its output list
// with values marked send them and are then waiting for their answers.
void RunKernelOutputPass(qk_core::CCore& core) {
  for (qk_core::CDataCommunicator* c = core.OutputListHead; c != nullptr; c = c->NextOutput) {
    if ((c->Status.load() & qk_core::csOutputMarked) == 0) continue;
    c->IssueOutputRequests(c->OutputRequestStart());
    c->OutputRequestCompleted();
    c->Status.fetch_and(~qk_core::csOutputMarked);
    c->Status.fetch_or(qk_core::csOutputRequested);
  }
}

// The application writes declared elements of its imported section as
// compiled code does; the communicator of the section joins the kernel's
// output list, the kernel's next step sends the writes, the server's
// elements take the values and the writes are confirmed.
TEST_F(RemoteSectionTest, AnApplicationsWriteToDeclaredElementsReachesTheServerAndIsConfirmed) {
  auto* kernel = new qk_core::CCore;
  kernel->Init(nullptr);
  clientCompiler.PCore = kernel;
  clientScope = qk_expr::scImported;
  Make(4, {3, 1});
  kernel->ResolveAllLists();  // the data are satisfied
  OpenAndConnect();
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  for (qk_data::CVariable* v : clientVars) EXPECT_EQ(c, v->PCommunicator) << "the section carries its values";

  ASSERT_TRUE(clientVars[0]->SetValueIndex(qk_test::Num(33), qk_expr::kWholeElement, 0, nullptr));
  ASSERT_TRUE(clientVars[1]->SetValueIndex(qk_test::Num(11), qk_expr::kWholeElement, 0, nullptr));
  EXPECT_EQ(3.0, ValueOf(serverVars[3])) << "nothing is sent before the step";
  EXPECT_EQ(c, kernel->OutputListHead) << "the kernel learns of the writes";

  RunKernelOutputPass(*kernel);
  EXPECT_EQ(33.0, ValueOf(serverVars[3]));
  EXPECT_EQ(11.0, ValueOf(serverVars[1]));
  EXPECT_EQ(2.0, ValueOf(serverVars[2])) << "untouched";
  DWORD shortest = 0, longest = 0;
  EXPECT_TRUE(c->ProcessOutputFinalized(false, true, shortest, longest)) << "every write confirmed";
  EXPECT_EQ(0u, section->PendingWrites());
  EXPECT_EQ(nullptr, c->FirstOutput());

  section->LeaveLocalClient();
  clientCompiler.PCore = nullptr;
  kernel->Done();
  delete kernel;
}

// A synchronised copy's elements are carried by its remote section only
// while the copy is passive: then the active peer serves their values and
// takes what the application writes; active again, they are the copy's own.
TEST_F(RemoteSectionTest, ASynchronisedCopyHandsItsElementsToTheRemoteSectionWhilePassive) {
  clientScope = afSynchronizedSection;
  Make(3, {0, 2});
  CLocalSection copy;
  copy.Init(manager, &clientModule, clientData, &clientCompiler);
  copy.Remote = section;
  for (qk_data::CVariable* v : clientVars) ASSERT_EQ(nullptr, v->PCommunicator);

  copy.SyncSetPassive(0);
  for (qk_data::CVariable* v : clientVars) EXPECT_EQ(section->Communicator(), v->PCommunicator) << "passive";
  copy.SyncSetActive();
  for (qk_data::CVariable* v : clientVars) EXPECT_EQ(nullptr, v->PCommunicator) << "active again";

  copy.Remote = nullptr;
  copy.Done();
}

TEST_F(RemoteSectionTest, AValueTheServerCannotStoreEndsWithItsError) {
  Make(2, {0, 1});
  OpenAndConnect();
  qk_core::CCommunicatedValue ok, refused;
  ok.Element = clientVars[0];
  ok.Value = qk_test::Num(5);
  refused.Element = clientVars[1];
  refused.Value = qk_test::Str("no number");
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  ASSERT_TRUE(c->OutputRequestStart());
  DWORD error = 0;
  ASSERT_TRUE(c->OutputRequest(error, &ok, false));
  ASSERT_TRUE(c->OutputRequest(error, &refused, false));
  c->OutputRequestCompleted();
  qk_def::DoneValue(&refused.Value);
  EXPECT_EQ(0u, section->PendingWrites());
  DWORD code = 1;
  EXPECT_TRUE(c->OutputFinalized(&ok, code));
  EXPECT_EQ(0u, code);
  EXPECT_TRUE(c->OutputFinalized(&refused, code));
  EXPECT_EQ(qk_err::ecUnableToSetValue, code);
  EXPECT_EQ(5.0, ValueOf(serverVars[0]));
  EXPECT_EQ(1.0, ValueOf(serverVars[1])) << "unchanged";
}

// A markable server section grants requests at open: a client that asks
// neither for pushed nor for current values then asks for the values the
// kernel reads, and the server's next time step answers them. Without the
// grant the client would wait for change notices the server never gives
// in that mode.
TEST_F(RemoteSectionTest, AMarkableServersClientAsksForTheValuesItReadsAndAStepAnswersThem) {
  serverData->Kind |= dskMarkable;
  Make(2, {0, 1}, 0);
  OpenAndConnect();
  EXPECT_EQ(0u, section->ConnectOptions() & qk_data::ccClientRequests) << "asked for nothing";
  EXPECT_EQ(qk_data::ccClientRequests, section->ConnectionFlags() & qk_data::ccRequestModeMask);
  // The values of the connection's first update are held while a step
  // may run, and stored when the client's next step begins, before its
  // activations: the first step sees them.
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  EXPECT_NE(1.0, ValueOf(clientVars[1])) << "stored while a step may run";
  c->TimeStepBegin();
  EXPECT_EQ(1.0, ValueOf(clientVars[1]));
  SetValue(serverVars[0], 17);
  SetValue(serverVars[1], 42);
  qk_core::CCommunicatedValue wanted;
  wanted.Element = clientVars[1];
  ASSERT_TRUE(c->InputRequestStart());
  c->InputRequest(&wanted);
  c->InputRequestCompleted();
  // The answer is stored when the client's step ends.
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] {
    server->Tracker->TimeStepEnd();
    c->TimeStepEnd();
    return ValueOf(clientVars[1]) == 42.0;
  }));
  EXPECT_EQ(0.0, ValueOf(clientVars[0])) << "not asked for";
}

// A writer shows what its confirmed write set from the step after the
// confirmation: an answer of the server that was on its way before the
// write, stored when the next step begins, does not take the value back;
// a newer value of the server does.
TEST_F(RemoteSectionTest, AConfirmedWriteIsShownOverAnAnswerThatCameBeforeIt) {
  Make(2, {0, 1}, 0);
  OpenAndConnect();
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  c->TimeStepBegin();
  c->TimeStepEnd();
  ASSERT_EQ(0.0, ValueOf(clientVars[0]));
  // The server's value changes; the client's read brings it, held for
  // the next step.
  SetValue(serverVars[0], 5);
  c->InputRequestCompleted();
  EXPECT_EQ(0.0, ValueOf(clientVars[0])) << "stored while a step may run";
  // The client writes 22, and the server confirms it.
  qk_core::CCommunicatedValue record;
  record.Element = clientVars[0];
  record.Value = qk_test::Num(22);
  record.VStatus = qk_core::vsOutputRequested;
  SetValue(clientVars[0], 22);
  ASSERT_TRUE(c->OutputRequestStart());
  DWORD error = 0;
  ASSERT_TRUE(c->OutputRequest(error, &record, false));
  c->OutputRequestCompleted();
  DWORD code = 1;
  ASSERT_TRUE(c->OutputFinalized(&record, code));
  ASSERT_EQ(0u, code);
  ASSERT_EQ(22.0, ValueOf(serverVars[0]));
  // The next step shows the written value, not the held 5.
  c->TimeStepBegin();
  EXPECT_EQ(22.0, ValueOf(clientVars[0]));
  c->TimeStepEnd();
  EXPECT_EQ(22.0, ValueOf(clientVars[0]));
  // A newer value of the server is shown once it comes.
  SetValue(serverVars[0], 7);
  c->InputRequestCompleted();
  c->TimeStepBegin();
  EXPECT_EQ(7.0, ValueOf(clientVars[0]));
  c->TimeStepEnd();
}

TEST_F(RemoteSectionTest, AnEmptyImportedSectionWarnsAndCountsAsConnected) {
  Make(2, {});
  EXPECT_EQ(0u, section->CompileCode());
  EXPECT_EQ(std::vector<DWORD>{qk_err::ecEmptySectionWillNotBeConnected}, manager->Warnings);
  EXPECT_TRUE(section->IsMarkedConnected());
}

// A value stream as a server sends it: 1-byte indexes, then 12-byte values.
adprec::Bytes ValueStream(const std::vector<std::pair<DWORD, adprec::Bytes>>& items, DWORD kind) {
  adprec::Bytes b;
  adprec::Put32(b, kind);
  adprec::Put32(b, DWORD(qk_clnt::kStreamHeader + items.size() * (1 + qk_clnt::kWireValue)));
  for (const auto& i : items) b.push_back(static_cast<std::uint8_t>(i.first));
  for (const auto& i : items) b.insert(b.end(), i.second.begin(), i.second.end());
  return b;
}
// One update of element values received by s: a value stream with 1-byte
// indexes and no BLOB, as the server pushes it.
DWORD ReceiveValues(CRemoteSection* s, const std::vector<std::pair<DWORD, adprec::Bytes>>& items) {
  adprec::Bytes b = ValueStream(items, qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth1);
  qk_clnt::CValueStream stream(b.data(), DWORD(b.size()));
  return s->cbUpdateChangedData(&stream, nullptr);
}
// The 12-byte wire form of a real (type word with the array offset) or of
// an ANSI text at an offset of the BLOB.
adprec::Bytes WireReal(double x, DWORD offset = 0) {
  adprec::Bytes b;
  adprec::Put32(b, qk_def::vtLongReal | (offset << kValueOffsetShift));
  std::uint8_t data[8];
  std::memcpy(data, &x, 8);
  b.insert(b.end(), data, data + 8);
  return b;
}
adprec::Bytes WireText(DWORD at, DWORD count) {
  adprec::Bytes b;
  adprec::Put32(b, qk_clnt::wvAnsiText);
  adprec::Put32(b, at);
  adprec::Put32(b, count);
  return b;
}

TEST_F(RemoteSectionTest, MalformedAnswersEndWithTheirErrorAndChangeNothing) {
  Make(2, {0, 1});
  OpenAndConnect();
  const DWORD values = qk_clnt::skIndex | qk_clnt::skValues | qk_clnt::skWidth1;
  adprec::Bytes blob = {0x00, 0x28, 0, 0, 10, 0, 0, 0, 'a', 'b'};  // BLOB of 10 bytes
  struct TCase {
    const char* What;
    adprec::Bytes Stream;
    DWORD Result;
  } cases[] = {
      {"not a value stream", ValueStream({{0, WireReal(9)}}, qk_clnt::skIndex | qk_clnt::skWidth1),
       qk_err::ecGenericCompileError},
      {"client index beyond the connected elements", ValueStream({{2, WireReal(9)}}, values), qk_err::ecBadElementIndex},
      {"array offset on a scalar", ValueStream({{1, WireReal(9, 1)}}, values), qk_err::ecBadElementIndex},
      {"text beyond its BLOB", ValueStream({{0, WireText(8, 40)}}, values), qk_err::ecUnableToSetValue},
      {"text before the BLOB's data", ValueStream({{0, WireText(2, 2)}}, values), qk_err::ecUnableToSetValue},
  };
  for (TCase& c : cases) {
    SCOPED_TRACE(c.What);
    qk_clnt::CValueStream stream(c.Stream.data(), DWORD(c.Stream.size()));
    qk_clnt::CCommonStream strings(blob.data(), DWORD(blob.size()));
    EXPECT_EQ(c.Result, section->cbUpdateChangedData(&stream, &strings));
    EXPECT_EQ(0.0, ValueOf(clientVars[0]));
    EXPECT_EQ(1.0, ValueOf(clientVars[1]));
  }
  // A well-formed one is taken.
  adprec::Bytes good = ValueStream({{1, WireReal(7)}}, values);
  qk_clnt::CValueStream stream(good.data(), DWORD(good.size()));
  EXPECT_EQ(0u, section->cbUpdateChangedData(&stream, nullptr));
  EXPECT_EQ(7.0, ValueOf(clientVars[1]));

  // Hints: an opened hint of the wrong length; confirmations of the wrong
  // kind, and numbers that name no waiting write.
  const std::uint8_t three[3] = {1, 2, 3};
  EXPECT_EQ(qk_err::ecOpenedHintBadLength, section->cbOpenedHint(1, three, 3));
  adprec::Bytes notIndexes = adprec::Chunk(qk_clnt::skValues, {1, 0, 0, 0});
  qk_clnt::CIndexStream wrong(notIndexes.data(), DWORD(notIndexes.size()));
  EXPECT_EQ(qk_err::ecGenericCompileError, section->cbConfirmWrittenData(1, &wrong, nullptr));
  adprec::Bytes ids;
  adprec::Put32(ids, qk_clnt::skWriteErrors);
  adprec::Put32(ids, 16);
  adprec::Put32(ids, 0);
  adprec::Put32(ids, 77);
  qk_clnt::CIndexStream unknown(ids.data(), DWORD(ids.size()));
  EXPECT_EQ(0u, section->cbConfirmWrittenData(1, &unknown, nullptr));
}

TEST_F(RemoteSectionTest, TheServersLoginHintNamesItsUserWithinTheHint) {
  Make(1, {0});
  OpenAndConnect();
  auto hint = [](DWORD kind, const std::u16string& text, bool terminated) {
    adprec::Bytes b;
    adprec::Put32(b, kind);
    for (char16_t u : text) b.push_back(std::uint8_t(u)), b.push_back(std::uint8_t(u >> 8));
    if (terminated) b.push_back(0), b.push_back(0);
    return b;
  };
  auto user = [&] {
    return std::string(section->PCurrentServer->LoginName != nullptr ? section->PCurrentServer->LoginName->Chars()
                                                                      : "",
                       section->PCurrentServer->LoginName != nullptr ? section->PCurrentServer->LoginName->length : 0);
  };
  struct TCase {
    DWORD Kind;
    std::u16string Text;
    bool Terminated;
    std::string User;
  } cases[] = {
      {lhCurrentUser, u"oper\u0161tor", true, "oper\x9Ator"},  // CP1250
      {lhLoggedIn, u"cut", false, "cut"},                   // ends with the hint
      {lhLoginFailed, u"x", true, "none"},
      {lhLoggedOut, u"", true, "none"},
      {lhLoggedIn, std::u16string(100, u'a'), true, std::string(63, 'a')},
  };
  for (const TCase& c : cases) {
    adprec::Bytes b = hint(c.Kind, c.Text, c.Terminated);
    EXPECT_EQ(0u, section->cbDataHint(kLoginHintKind, b.data(), DWORD(b.size())));
    EXPECT_EQ(c.User, user());
  }
  adprec::Bytes other = hint(9, u"z", true);
  section->cbDataHint(kLoginHintKind, other.data(), DWORD(other.size()));
  EXPECT_EQ(std::string(63, 'a'), user()) << "other kinds are ignored";
}

TEST_F(RemoteSectionTest, AShorterServerSectionNamesTheServerWithoutItsPassword) {
  Make(1, {0});
  auto* entry = static_cast<qk_expr::CServerListElem*>(clientData->Servers->first);
  utilkit::DStrAssignChars(entry->LoginName, "op", 2);
  utilkit::DStrAssignChars(entry->LoginPassword, "secret", 6);
  char base[512] = "", text[1024] = "";
  section->GetErrorMessage(qk_err::ecQueryMatchBadNumberOfElements, sizeof base - 1, base);
  EXPECT_EQ(nullptr, std::strstr(base, " -- ")) << "no current server, no server text";
  section->PCurrentServer = entry;
  section->GetErrorMessage(qk_err::ecQueryMatchBadNumberOfElements, sizeof text - 1, text);
  const std::string message = text;
  ASSERT_EQ(0u, message.find(base));
  const std::string tail = message.substr(std::strlen(base));
  EXPECT_EQ(0u, tail.find(" -- ")) << message;
  EXPECT_NE(std::string::npos, tail.find("plant")) << message;
  EXPECT_NE(std::string::npos, tail.find("pump")) << message;
  EXPECT_EQ(std::string::npos, tail.find("secret")) << message;
  // Other codes keep their text alone.
  section->GetErrorMessage(qk_err::ecQueryMatchError, sizeof text - 1, text);
  EXPECT_EQ(nullptr, std::strstr(text, " -- "));
  section->PCurrentServer = nullptr;
}

TEST_F(RemoteSectionTest, ASectionWithAlarmsConnectsItsAttributesAndConfirmsAlarms) {
  Make(3, {0, 2}, kDataFlowServerDriven, CRemoteSection::kAlarms);
  OpenAndConnect();
  EXPECT_EQ(rcServerDriven | rcElementSetFollows | rcSectionAttributes | rcAlarms | rcAttributesFollow,
            section->ConnectOptions());
  EXPECT_EQ(0.0, ValueOf(clientVars[0]));
  EXPECT_EQ(2.0, ValueOf(clientVars[1]));
  SetValue(serverVars[2], 12);
  server->Tracker->TimeStepEnd();
  EXPECT_EQ(12.0, ValueOf(clientVars[1])) << "values in the attribute form";

  // A confirmation goes out in three steps; an element of another section
  // names nothing at the server.
  qk_expr::TAlarmConfirmationRequest request;
  request.Alarm = qk_expr::aeConfirmAll;
  EXPECT_EQ(0u, section->clAlarmStartConfirmation());
  EXPECT_EQ(0u, section->clAlarmConfirm(clientVars[1], &request));
  EXPECT_EQ(qk_err::ecBadElementIndex, section->clAlarmConfirm(serverVars[0], &request));
  EXPECT_EQ(0u, section->clAlarmConfirmed());
  EXPECT_EQ(qk_err::ecClientIsUnableToConfirmAlarms, section->clAlarmConfirm(clientVars[1], &request))
      << "after the end";

  // The server's alarm events must come as an alarm event stream.
  adprec::Bytes wrong = adprec::Chunk(qk_clnt::skUTC, {});
  qk_clnt::CAlarmEventStream notAlarms(wrong.data(), DWORD(wrong.size()));
  EXPECT_EQ(qk_err::ecGenericCompileError, section->cbAlarmNotify(&notAlarms));
  qk_clnt::CAlarmEventStream events;
  EXPECT_EQ(0u, section->cbAlarmStartNotification());
  EXPECT_EQ(0u, section->cbAlarmNotify(&events));
  EXPECT_EQ(0u, section->cbAlarmNotified());
}

TEST_F(RemoteSectionTest, ASectionWithoutAlarmsCannotConfirmThem) {
  Make(1, {0});
  OpenAndConnect();
  EXPECT_EQ(qk_err::ecClientIsUnableToConfirmAlarms, section->clAlarmStartConfirmation());
}

TEST_F(RemoteSectionTest, AnElementTheServerRefusesEndsTheOpeningAsynchronously) {
  Make(3, {0, 7});  // the server has no "v7"
  const DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kWaiting);
  auto reported = [&] {
    for (const pmtest::TPosted& p : manager->Posted)
      if (p.Msg == kMsgNetworkError && p.WParam == qk_err::ecQueryMatchError &&
          p.LParam == reinterpret_cast<qk::LPARAM>(static_cast<CProjectElement*>(section)))
        return true;
    return false;
  };
  EXPECT_TRUE(pmtest::PumpProjectUntil(reported));
  EXPECT_FALSE(section->StateFlags & cmOpened);
  EXPECT_EQ(0u, section->ServerIndexOf(clientVars[0]));
  EXPECT_EQ(kNoItem, section->ServerIndexOf(clientVars[1]));
}

// --- Elements the application uses ---------------------------------------------------------

// Phase 1 only: the section opened (its elements matched or learnt).
void OpenOnly(CRemoteSection* section) {
  const DWORD r = section->DataCompiled();
  ASSERT_TRUE(r == 0 || r == kWaiting) << std::hex << r;
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return section->OpeningAutomaton(1, 0) != kWaiting; }));
  ASSERT_EQ(reosOpened, section->OpeningState);
}

// A source line of the importing module naming an element, as the
// compiler resolves it.
qk_expr::CDataElement* UseInSource(qk_comp::CCompiler& compiler, const std::string& name) {
  char err[256] = "";
  DWORD found = 0;
  qk_expr::CDataElement* e = compiler.IdentifyDataElement(sizeof err - 1, err, DWORD(name.size()), name.c_str(), found);
  EXPECT_NE(nullptr, e) << err;
  return e;
}

bool InClientTree(qk_test::CDataCompiler& compiler, qk_expr::CDataElementSection* section, const char* name) {
  qk_expr::CIdTreeElem* found = nullptr;
  return compiler.GlobalTree.SearchIdSection(63, name, section, found) && found != nullptr;
}

TEST_F(RemoteSectionTest, OnlyTheElementsTheApplicationUsesAreConnected) {
  Make(4, {0, 1, 2, 3});  // declares every element of the server
  OpenOnly(section);
  ASSERT_FALSE(section->SendsElementSet()) << "every server element matched";
  ASSERT_EQ(4u, section->Matched().numberOfSetBits);
  qk_data::CVariable* v1 = clientVars[1];
  qk_data::CVariable* v3 = clientVars[3];
  EXPECT_EQ(v1, UseInSource(clientCompiler, "plant.v1"));
  EXPECT_EQ(v3, UseInSource(clientCompiler, "plant.v3"));
  // Read back from a backup, v0 and v1 wait to be stored again.
  clientData->BackupChain.Queue(clientVars[0]);
  clientData->BackupChain.Queue(v1);

  EXPECT_EQ(0u, section->CompileCode());
  EXPECT_TRUE(manager->Warnings.empty());
  EXPECT_EQ(2u, clientData->NumberOfElements());
  for (const char* unused : {"v0", "v2"}) EXPECT_FALSE(InClientTree(clientCompiler, clientData, unused)) << unused;
  EXPECT_TRUE(InClientTree(clientCompiler, clientData, "v1"));
  EXPECT_TRUE(InClientTree(clientCompiler, clientData, "v3"));
  EXPECT_TRUE(section->SendsElementSet());
  const qk_def::CLongBitset& matched = section->Matched();
  EXPECT_EQ(2u, matched.numberOfSetBits);
  EXPECT_TRUE(matched.In(1) && matched.In(3));
  std::vector<qk_expr::CDataElement*> waiting;
  qk_expr::CDataElement* e = nullptr;
  while (clientData->BackupChain.GetFirst(e, true)) waiting.push_back(e);
  EXPECT_EQ(std::vector<qk_expr::CDataElement*>{v1}, waiting) << "the dropped one left the chain";

  // Phase 4: the set sent names v1 and v3 alone, and only they take values.
  ConnectOpened();
  EXPECT_EQ(rcServerDriven | rcElementSetFollows, section->ConnectOptions());
  for (DWORD i = 0; i < serverVars.size(); ++i)
    EXPECT_EQ(i == 1 || i == 3, (serverVars[i]->RemoteUse() & kRemoteUseValue) != 0) << "server element " << i;
  EXPECT_EQ(1.0, ValueOf(v1));
  EXPECT_EQ(3.0, ValueOf(v3));
  for (DWORD i = 0; i < serverVars.size(); ++i) SetValue(serverVars[i], 10.0 * i + 5);
  server->Tracker->TimeStepEnd();
  EXPECT_EQ(15.0, ValueOf(v1));
  EXPECT_EQ(35.0, ValueOf(v3));
}

TEST_F(RemoteSectionTest, ASectionWhoseLearntElementsAreAllUnusedWarnsAndCountsAsConnected) {
  Make(3, {});
  OpenOnly(section);
  ASSERT_EQ(3u, clientData->NumberOfElements()) << "learnt from the server";
  EXPECT_EQ(0u, section->CompileCode());
  EXPECT_EQ(0u, clientData->NumberOfElements());
  EXPECT_EQ(0u, section->Matched().numberOfSetBits);
  EXPECT_EQ(std::vector<DWORD>{qk_err::ecEmptySectionWillNotBeConnected}, manager->Warnings);
  EXPECT_TRUE(section->IsMarkedConnected());
  // Phase 4 asks the server nothing and is done at once.
  EXPECT_EQ(0u, section->RemapCode());
  EXPECT_EQ(0u, section->CodeSatisfied());
}

TEST_F(RemoteSectionTest, ASectionThisModuleAlsoServesKeepsItsUnusedElements) {
  Make(3, {0, 1});
  clientData->Scope |= qk_expr::scExported;
  OpenOnly(section);
  EXPECT_EQ(0u, section->CompileCode());
  EXPECT_EQ(2u, clientData->NumberOfElements());
  EXPECT_EQ(2u, section->Matched().numberOfSetBits);
}

// --- A client that declares the server's elements in its own order -----------------------

// Keeps the elements the alarm events delivered to the importing module
// were meant for.
class CAlarmElementProbe : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<qk_expr::CDataElement*> Elements;
  bool ConvertNotifyData(qk_expr::TDENotifyKind, qk_expr::TDENotifyKind, qk_expr::CDataElement*, void*, void*,
                         DWORD) override {
    return false;
  }
  void DENotify(qk_expr::TDENotifyKind, qk_expr::CDataElement* element, void*) override {
    Elements.push_back(element);
  }
};

std::vector<qk_expr::CIdTreeElem*> SectionOrder(qk_expr::CDataElementSection* s) {
  std::vector<qk_expr::CIdTreeElem*> order;
  for (DWORD i = 0; i < s->NumberOfElements(); ++i) {
    qk_expr::CIdTreeElem* e = nullptr;
    s->GetIndex(i, e);
    order.push_back(e);
  }
  return order;
}

TEST_F(RemoteSectionTest, ElementsDeclaredInAnotherOrderThanTheServersReachTheRightOnes) {
  // Server elements 4, 1 and 3 of six, declared in that order.
  Make(6, {4, 1, 3}, kDataFlowServerDriven, CRemoteSection::kAlarms);
  qk_data::CVariable* v4 = clientVars[0];
  qk_data::CVariable* v1 = clientVars[1];
  qk_data::CVariable* v3 = clientVars[2];
  OpenOnly(section);
  EXPECT_EQ((std::vector<qk_expr::CIdTreeElem*>{v1, v3, v4}), SectionOrder(clientData)) << "the server's order";
  ConnectOpened();
  ASSERT_NE(0u, section->ConnectOptions() & rcAttributesFollow);

  // The server connected the attributes of exactly the elements imported.
  for (DWORD i = 0; i < serverVars.size(); ++i)
    EXPECT_EQ(i == 1 || i == 3 || i == 4, (serverVars[i]->RemoteUse() & kRemoteUseAttributes) != 0)
        << "server element " << i;

  // Values.
  EXPECT_EQ(4.0, ValueOf(v4));
  EXPECT_EQ(1.0, ValueOf(v1));
  EXPECT_EQ(3.0, ValueOf(v3));
  for (DWORD i = 0; i < serverVars.size(); ++i) SetValue(serverVars[i], 10.0 * i + 5);
  server->Tracker->TimeStepEnd();
  EXPECT_EQ(45.0, ValueOf(v4));
  EXPECT_EQ(15.0, ValueOf(v1));
  EXPECT_EQ(35.0, ValueOf(v3));

  // Written values.
  qk_core::CCommunicatedValue records[2];
  records[0].Element = v4;
  records[0].Value = qk_test::Num(-4);
  records[1].Element = v3;
  records[1].Value = qk_test::Num(-3);
  // With attributes connected a record says what of it was written.
  for (auto& rec : records) rec.VStatus = qk_core::vsOutputRequested | qk_core::vsValueWritten;
  qk_data::CRemoteClientCommunicator* c = section->Communicator();
  ASSERT_TRUE(c->OutputRequestStart());
  DWORD error = 0;
  for (auto& rec : records) ASSERT_TRUE(c->OutputRequest(error, &rec, false));
  c->OutputRequestCompleted();
  EXPECT_EQ(-4.0, ValueOf(serverVars[4]));
  EXPECT_EQ(-3.0, ValueOf(serverVars[3]));
  EXPECT_EQ(15.0, ValueOf(serverVars[1])) << "untouched";

  // Alarm events of server element 4 name it by its client index.
  CAlarmElementProbe probe;
  qk_expr::TReceiverHandle registration =
      clientCompiler.RegisterDENReceiver(qk_expr::denkAlarmEvents, &probe, false, nullptr, nullptr, nullptr, ~0u, 0, 0);
  qk_expr::TAlarmEventNotify events;
  events.Count = 1;
  events.Events[0].Event = qk_expr::aeSetOff;
  events.Events[0].Limit = qk_expr::aeHighAlarm;
  events.Events[0].EventTime = qk_def::CUTC{5, 0};
  server->cbAlarmStartNotification();
  EXPECT_EQ(0u, server->cbAlarmNotify(serverVars[4], &events));
  server->cbAlarmNotified();
  EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !probe.Elements.empty(); }));
  EXPECT_EQ(std::vector<qk_expr::CDataElement*>{v4}, probe.Elements);
  clientCompiler.ForgetDENReceiver(registration);
}

// --- The data section's link ----------------------------------------------------------------

TEST_F(RemoteSectionTest, TheProjectLinksAnImportedSectionToItsRemoteSection) {
  clientData->Scope |= qk_attr::sfScopeImported;
  auto* remote = dynamic_cast<CRemoteSection*>(manager->CreateSection(module, clientData));
  ASSERT_NE(nullptr, remote);
  ASSERT_NE(nullptr, remote->SectionLink());
  EXPECT_EQ(remote->SectionLink(), clientData->PRemoteSection);
  EXPECT_FALSE(clientData->PRemoteSection->IsConnected());
  manager->RemoveSection(module, clientData);
  EXPECT_EQ(nullptr, clientData->PRemoteSection);
}

// The attributes an instrument reads from the imported section reach the
// remote section through the data section: those the section's elements
// have, for the elements the application uses.
TEST_F(RemoteSectionTest, AttributesTheApplicationReadsAreAskedOfTheServerForTheElementsItUses) {
  constexpr DWORD kHighLimit = 46;          // an attribute of numeric variables
  constexpr DWORD kBeyondChecked = 150;     // past the numbers a check takes
  Make(4, {0, 1, 2, 3});
  // The section's own element, which says what attributes its elements
  // have; the section owns it.
  auto* container = utilkit::StorageNew<qk_data::CVariable>();
  container->PExpressionEngine = &clientCompiler;
  container->Section = clientData;
  container->Type = qk_def::vtLongReal;
  container->RTFlags |= qk_data::rtfCommonContainer;
  clientData->CommonContainer = container;
  clientData->SectionKind |= qk_expr::skRemoteAttributes;
  clientData->RTFlags |= qk_expr::rtfRun;
  clientData->PRemoteSection = section->SectionLink();
  OpenOnly(section);
  UseInSource(clientCompiler, "plant.v1");
  UseInSource(clientCompiler, "plant.v3");
  qk_clnt::TAttributeSet used{};
  for (DWORD a : {kHighLimit, kBeyondChecked}) used.bits[a / 8] |= std::uint8_t(1u << (a % 8));
  clientData->RegisterInternallyUsedAttributes(used);
  const qk_def::CLongBitset* registered = section->Communicator()->PRemoteSection->RegisteredAttributes();
  ASSERT_NE(nullptr, registered);
  EXPECT_TRUE(registered->In(kHighLimit));
  EXPECT_FALSE(registered->In(kBeyondChecked));

  // Phase 3 drops v0 and v2; the set of elements whose attributes are
  // wanted keeps v1 and v3.
  EXPECT_EQ(0u, section->CompileCode());
  ASSERT_EQ(2u, clientData->NumberOfElements());
  ConnectTakingTheHighLimitOfV1AndV3();
  clientData->PRemoteSection = nullptr;
}

// The attributes the application's expressions read from imported elements
// are asked of the server for those elements alone: an attribute given
// once (the comment) and one given with its changes (the high limit); the
// string form of the value asks for the mask; an attribute that no server
// gives (the status) is not asked for, nor is its element. The values
// arrive at connecting.
TEST_F(RemoteSectionTest, AttributesTheApplicationsExpressionsReadAreAskedOfTheServerForTheirElements) {
  constexpr DWORD kComment = 28, kMask = 40, kHighLimit = 46, kStatus = 57;
  clientScope = qk_expr::scImported;
  clientData->RTFlags |= qk_expr::rtfRun;
  Make(4, {0, 1, 2, 3});
  clientData->SectionKind |= qk_expr::skRemoteAttributes;
  clientData->PRemoteSection = section->SectionLink();
  OpenOnly(section);
  char msg[qk_test::kMsgHigh + 1] = "";
  const struct {
    const char* text;
    DWORD wanted;
  } reads[] = {
      {"plant.v1:hi_limit + 1", qk_def::vtLongReal},
      {"plant.v3:comment", qk_def::vtString},
      {"plant.v3:value_string", qk_def::vtString},
      {"plant.v2:status", qk_def::vtLongReal},
  };
  for (const auto& r : reads) {
    clientCompiler.SetSource(r.text);
    qk_expr::TExprTreeRecord* tree = clientCompiler.ReadExpression(qk_test::kMsgHigh, msg, r.wanted);
    ASSERT_NE(nullptr, tree) << r.text << ": " << msg;
    clientCompiler.FreeExpression(tree);
  }
  for (DWORD i = 0; i < clientVars.size(); ++i)
    EXPECT_EQ(i == 1 || i == 3, (clientVars[i]->StateFlags & qk_expr::sfRemoteAttributesRead) != 0) << "v" << i;
  const qk_def::CLongBitset* asked = section->Communicator()->PRemoteSection->RegisteredAttributes();
  ASSERT_NE(nullptr, asked);
  for (DWORD a = 0; a < qk_data::kAttributeCount; ++a)
    EXPECT_EQ(a == kComment || a == kMask || a == kHighLimit, asked->In(a)) << "attribute " << a;
  EXPECT_FALSE(asked->In(kStatus));

  // Phase 3 drops the unused v0: the elements asked for stay v1 and v3.
  EXPECT_EQ(0u, section->CompileCode());
  ASSERT_EQ(3u, clientData->NumberOfElements());
  // The comment is the declaration's.
  serverVars[3]->SetComment(3, "pump");
  ConnectTakingTheHighLimitOfV1AndV3();
  qk_def::TValue comment{};
  EXPECT_EQ(1u, clientVars[3]->GetAttributeErrorString(qk_test::kMsgHigh, msg, comment, 0, kComment)) << msg;
  EXPECT_EQ("pump", qk_test::AsText(comment));
  qk_def::DoneValue(&comment);
  // The comment was asked once; the high limit stays asked for its
  // changes (which the served-section test of the runtime host follows
  // across processes).
  EXPECT_FALSE(asked->In(kComment));
  EXPECT_TRUE(asked->In(kHighLimit));
  clientData->PRemoteSection = nullptr;
}

// --- Alarm events of the server -----------------------------------------------------------

// Keeps who raised the alarm events delivered to the importing module.
class CAlarmUserProbe : public qk_expr::CDataElementNotifyReceiver {
 public:
  std::vector<std::string> Users;
  bool ConvertNotifyData(qk_expr::TDENotifyKind, qk_expr::TDENotifyKind, qk_expr::CDataElement*, void*, void*,
                         DWORD) override {
    return false;
  }
  void DENotify(qk_expr::TDENotifyKind, qk_expr::CDataElement*, void* data) override {
    const auto* n = static_cast<const qk_expr::TAlarmEventNotify*>(data);
    for (DWORD i = 0; i < n->Count; ++i) Users.emplace_back(n->Events[i].UserName);
  }
};

TEST_F(RemoteSectionTest, TheServersAlarmEventsNameTheServersUserAndComputer) {
  // The user logged in at the serving computer, told at the opening.
  struct TRestore {
    ~TRestore() { PublishLoginName("none"); }
  } restore;
  PublishLoginName("anna");
  Make(2, {0, 1}, kDataFlowServerDriven, CRemoteSection::kAlarms);
  OpenAndConnect();
  CAlarmUserProbe probe;
  qk_expr::TReceiverHandle registration =
      clientCompiler.RegisterDENReceiver(qk_expr::denkAlarmEvents, &probe, false, nullptr, nullptr, nullptr, ~0u, 0, 0);
  qk_clnt::CAlarmEventStream events;
  qk_clnt::TAlarmEventRecord item;
  qk_expr::PackAlarmEventNotify(qk_expr::aeSetOff, qk_expr::aeHighAlarm, &item.events);
  item.stamp = qk_def::CUTC{5, 0};
  item.element = 1;
  events.SetItem(0, item);
  events.PrepareSelfForSend(1);
  auto notify = [&] {
    probe.Users.clear();
    EXPECT_EQ(0u, section->cbAlarmStartNotification());
    EXPECT_EQ(0u, section->cbAlarmNotify(&events));
    EXPECT_EQ(0u, section->cbAlarmNotified());
    EXPECT_TRUE(pmtest::PumpProjectUntil([&] { return !probe.Users.empty(); }));
    return probe.Users.empty() ? std::string("(none)") : probe.Users[0];
  };
  // A server of this process: its user alone, the one it named at the
  // opening until it names another.
  EXPECT_EQ("anna", notify());
  utilkit::DStrAssignChars(section->PCurrentServer->LoginName, "", 0);
  EXPECT_EQ(kLoggedOutUser, notify()) << "nobody named";
  utilkit::DStrAssignChars(section->PCurrentServer->LoginName, "oper", 4);
  EXPECT_EQ("oper", notify());
  // A server found on the network: "@" and its computer follow.
  qk_clnt::CServerListElem computer;
  computer.SetFQDN(63, "plc7.plant", false);
  qk_clnt::CSectionTreeElem found;
  found.server = &computer;
  section->PCurrentServer->RemoteObject = &found;
  EXPECT_EQ("oper@plc7.plant", notify());
  section->PCurrentServer->RemoteObject = nullptr;
  computer.Done();
  clientCompiler.ForgetDENReceiver(registration);
}

// --- Values received into the elements ----------------------------------------------------------

// An array "a" of positions 2 to 4 on both sides, holding start + position.
qk_data::CVariable* MakeReceiveArray(qk_test::CDataCompiler& c, qk_expr::CDataElementSection* s, double start) {
  auto* v = c.Element<qk_data::CVariable>(s, "a", qk_def::vtLongReal);
  v->Kind |= qk_expr::dkArray;
  v->LowIndex = 2;
  v->HighIndex = 4;
  v->InitElement(s);
  EXPECT_EQ(0u, v->CreateRunData());
  char msg[qk_test::kMsgHigh + 1] = "";
  for (qk::INT i = 2; i <= 4; ++i)
    EXPECT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, qk_test::Num(start + i), i, qk_expr::smAssign, nullptr));
  return v;
}

double ValueAt(qk_expr::CDataElement* e, qk::INT index) {
  char msg[qk_test::kMsgHigh + 1] = "";
  qk_def::TValue v{};
  EXPECT_TRUE(e->GetValueErrorString(qk_test::kMsgHigh, msg, v, index)) << msg;
  const double r = qk_def::ValueToLongReal(v, 0);
  qk_def::DoneValue(&v);
  return r;
}

// Attribute numbers of an element: dead band, low and high limit.
constexpr DWORD kReceiveDeadBand = 37;
constexpr DWORD kReceiveLoRange = 43;
constexpr DWORD kReceiveHiRange = 44;

adprec::Bytes WireInt(qk::INT x) {
  adprec::Bytes b;
  adprec::Put32(b, qk_def::vtInt32);
  adprec::Put32(b, static_cast<DWORD>(x));
  adprec::Put32(b, 0);
  return b;
}

void SetNumberAttribute(qk_expr::CDataElement* e, DWORD attribute, double x) {
  char msg[qk_test::kMsgHigh + 1] = "";
  ASSERT_EQ(1u, e->SetAttributeErrorString(qk_test::kMsgHigh, msg, qk_test::Num(x), 0, attribute)) << msg;
}

// Received values go to the slot of their position, take the element's
// limits and dead band as they stand when the value arrives (set after
// connecting here), and a stored change counts the element's sequence
// number up; a position outside an array and a value of another type
// change nothing.
TEST_F(RemoteSectionTest, ReceivedValuesTakeTheirPositionLimitsAndDeadBandAsTheyStand) {
  MakeReceiveArray(serverCompiler, serverData, 0);
  qk_data::CVariable* array = MakeReceiveArray(clientCompiler, clientData, kClientStart);
  Make(2, {0, 1});
  OpenAndConnect();
  const DWORD arrayItem = section->ServerIndexOf(array);
  ASSERT_LT(arrayItem, 3u);
  EXPECT_FALSE(section->SendsElementSet()) << "the client declares every server element";
  const DWORD scalarItem = section->ServerIndexOf(clientVars[0]);
  auto receive = [&](DWORD item, const adprec::Bytes& wire) { return ReceiveValues(section, {{item, wire}}); };

  // Array positions: the offset counts from the low bound.
  EXPECT_EQ(0u, receive(arrayItem, WireReal(70, 0)));
  EXPECT_EQ(0u, receive(arrayItem, WireReal(72, 2)));
  EXPECT_EQ(70.0, ValueAt(array, 2));
  EXPECT_EQ(0.0 + 3, ValueAt(array, 3)) << "unchanged";
  EXPECT_EQ(72.0, ValueAt(array, 4));
  EXPECT_EQ(qk_err::ecBadElementIndex, receive(arrayItem, WireReal(99, 3)));
  EXPECT_EQ(72.0, ValueAt(array, 4));

  // The limits set after connecting clip a received value.
  qk_data::CVariable* v = clientVars[0];
  SetNumberAttribute(v, kReceiveLoRange, -10);
  SetNumberAttribute(v, kReceiveHiRange, 10);
  struct TCase {
    double Sent;
    double Stored;
  } clipped[] = {{500, 10}, {-500, -10}, {4, 4}};
  for (const TCase& c : clipped) {
    EXPECT_EQ(0u, receive(scalarItem, WireReal(c.Sent)));
    EXPECT_EQ(c.Stored, ValueOf(v)) << c.Sent;
  }
  EXPECT_NE(0u, v->RTFlags & qk_expr::rtfModifiedExternally);

  // A dead band set after connecting: a change within it is not stored; a
  // change beyond it is, and counts the sequence number up.
  SetNumberAttribute(v, kReceiveDeadBand, 2);
  const std::uintptr_t before = v->VSequence;
  EXPECT_EQ(0u, receive(scalarItem, WireReal(5)));
  EXPECT_EQ(4.0, ValueOf(v));
  EXPECT_EQ(before, v->VSequence);
  EXPECT_EQ(0u, receive(scalarItem, WireReal(8)));
  EXPECT_EQ(8.0, ValueOf(v));
  EXPECT_NE(before, v->VSequence);

  // An integer for a real element is refused.
  EXPECT_EQ(qk_err::ecUnableToStoreValue, receive(scalarItem, WireInt(3)));
  EXPECT_EQ(8.0, ValueOf(v));
}

// Chunks of several items: the values before an item that ends the chunk
// stay stored and none after it is; an item the plain store does not take
// (an element with a dead band) is stored in its place and the items after
// it go on; array positions count from the low bound wherever the item
// stands in the chunk.
TEST_F(RemoteSectionTest, ItemsOfOneChunkAreStoredUpToTheOneThatEndsIt) {
  MakeReceiveArray(serverCompiler, serverData, 0);
  qk_data::CVariable* array = MakeReceiveArray(clientCompiler, clientData, kClientStart);
  Make(3, {0, 1, 2});
  OpenAndConnect();
  qk_data::CVariable* const s0 = clientVars[0];
  qk_data::CVariable* const s1 = clientVars[1];
  qk_data::CVariable* const s2 = clientVars[2];
  SetNumberAttribute(s1, kReceiveDeadBand, 1);
  const DWORD i0 = section->ServerIndexOf(s0), i1 = section->ServerIndexOf(s1), i2 = section->ServerIndexOf(s2);
  const DWORD ia = section->ServerIndexOf(array);
  constexpr DWORD kNoItem = 9;
  const double a3 = 0.0 + 3;  // the server's, taken on connecting
  struct TCase {
    const char* What;
    std::vector<std::pair<DWORD, adprec::Bytes>> Chunk;
    DWORD Result;
    std::vector<double> After;  // s0, s1, s2, a[2], a[3], a[4]
  } cases[] = {
      {"every item stored",
       {{i0, WireReal(1)}, {i2, WireReal(2)}, {ia, WireReal(30, 0)}, {ia, WireReal(40, 2)}, {i1, WireReal(5)},
        {i0, WireReal(6)}},
       0,
       {6, 5, 2, 30, a3, 40}},
      {"a position beyond the array",
       {{i0, WireReal(7)}, {i2, WireReal(8)}, {ia, WireReal(9, 3)}, {i0, WireReal(10)}},
       qk_err::ecBadElementIndex,
       {7, 5, 8, 30, a3, 40}},
      {"a value of another type after one within the dead band",
       {{i0, WireReal(11)}, {i2, WireReal(12)}, {i1, WireReal(5.5)}, {ia, WireReal(13, 1)}, {i2, WireInt(14)},
        {i0, WireReal(15)}},
       qk_err::ecUnableToStoreValue,
       {11, 5, 12, 30, 13, 40}},
      {"a position on a scalar",
       {{i0, WireReal(16)}, {i2, WireReal(17)}, {i0, WireReal(18, 1)}, {i2, WireReal(19)}},
       qk_err::ecBadElementIndex,
       {16, 5, 17, 30, 13, 40}},
      {"an index naming no element",
       {{i0, WireReal(20)}, {i2, WireReal(21)}, {kNoItem, WireReal(22)}, {i0, WireReal(23)}},
       qk_err::ecBadElementIndex,
       {20, 5, 21, 30, 13, 40}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(c.Result, ReceiveValues(section, c.Chunk));
    const std::vector<double> after = {ValueOf(s0),        ValueOf(s1),        ValueOf(s2),
                                       ValueAt(array, 2), ValueAt(array, 3), ValueAt(array, 4)};
    EXPECT_EQ(c.After, after);
  }
  EXPECT_NE(0u, s2->RTFlags & qk_expr::rtfModifiedExternally);
}

// The communication record an element of an imported section keeps its
// value in.
qk_core::CCommunicatedValue* RecordOf(qk_data::CVariable* v) {
  void* slot = nullptr;
  EXPECT_TRUE(v->IsCommunicated());
  EXPECT_TRUE(v->GetRDataArea(slot, 0));
  return static_cast<qk_core::CCommunicatedValue*>(slot);
}

// The elements of an imported section keep their values in records of the
// section's communicator: a value the server pushes is stored in the
// record, which is marked set and changed, whether its element
// takes a plain assignment or a comparison with its dead band; a value of
// another type in the same chunk stops the chunk there with the values
// before it stored.
TEST_F(RemoteSectionTest, PushedValuesOfImportedElementsReachTheirRecordsInItemOrder) {
  clientScope = qk_expr::scImported;
  Make(3, {0, 1, 2});
  OpenAndConnect();
  SetNumberAttribute(clientVars[1], kReceiveDeadBand, 1);
  std::vector<DWORD> items;
  for (qk_data::CVariable* v : clientVars) items.push_back(section->ServerIndexOf(v));
  auto receive = [&](const std::vector<std::pair<DWORD, adprec::Bytes>>& chunk) {
    return ReceiveValues(section, chunk);
  };
  const DWORD marks = qk_data::rsValueSet | qk_core::vsChanged;
  for (qk_data::CVariable* v : clientVars) RecordOf(v)->VStatus &= ~marks;

  EXPECT_EQ(0u, receive({{items[0], WireReal(10)}, {items[1], WireReal(20)}, {items[2], WireReal(30)}}));
  const double stored[] = {10, 20, 30};
  for (std::size_t i = 0; i < clientVars.size(); ++i) {
    EXPECT_EQ(stored[i], ValueOf(clientVars[i])) << i;
    EXPECT_EQ(marks, RecordOf(clientVars[i])->VStatus & marks) << i;
    EXPECT_NE(0u, clientVars[i]->RTFlags & qk_expr::rtfModifiedExternally) << i;
  }

  EXPECT_EQ(qk_err::ecUnableToStoreValue,
            receive({{items[2], WireReal(31)}, {items[0], WireInt(11)}, {items[1], WireReal(40)}}));
  EXPECT_EQ(31.0, ValueOf(clientVars[2]));
  EXPECT_EQ(10.0, ValueOf(clientVars[0]));
  EXPECT_EQ(20.0, ValueOf(clientVars[1])) << "after the refused item";
}

// Values of an imported section that the server does not push (the
// records' communicator is not told of them): each goes into its element's
// record, marked set and changed, and marks its element modified
// externally, wherever it stands in a chunk; a value of another type ends
// the chunk with the values before it stored and none after it.
TEST_F(RemoteSectionTest, ValuesForRecordsThatAreNotPushedAreStoredUpToTheItemThatEndsTheChunk) {
  clientScope = qk_expr::scImported;
  Make(3, {0, 1, 2}, 0);
  OpenAndConnect();
  std::vector<DWORD> items;
  for (qk_data::CVariable* v : clientVars) items.push_back(section->ServerIndexOf(v));
  const DWORD marks = qk_data::rsValueSet | qk_core::vsChanged;
  for (qk_data::CVariable* v : clientVars) {
    RecordOf(v)->VStatus &= ~marks;
    v->RTFlags &= ~qk_expr::rtfModifiedExternally;
  }

  // An answer to a read is held until the client's step ends.
  const auto answer = [&](const std::vector<std::pair<DWORD, adprec::Bytes>>& values) {
    EXPECT_EQ(0u, ReceiveValues(section, values));
    EXPECT_EQ(0u, section->cbChangedDataUpdated(0));
    section->Communicator()->TimeStepEnd();
  };
  answer({{items[2], WireReal(30)}, {items[0], WireReal(10)}, {items[1], WireReal(20)}, {items[0], WireReal(11)}});
  const double stored[] = {11, 20, 30};
  for (std::size_t i = 0; i < clientVars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(stored[i], ValueOf(clientVars[i]));
    EXPECT_EQ(marks, RecordOf(clientVars[i])->VStatus & marks);
    EXPECT_NE(0u, clientVars[i]->RTFlags & qk_expr::rtfModifiedExternally);
  }

  for (qk_data::CVariable* v : clientVars) RecordOf(v)->VStatus &= ~marks;
  answer({{items[1], WireReal(21)}, {items[2], WireInt(31)}, {items[0], WireReal(12)}});
  EXPECT_EQ(21.0, ValueOf(clientVars[1]));
  EXPECT_EQ(marks, RecordOf(clientVars[1])->VStatus & marks);
  EXPECT_EQ(30.0, ValueOf(clientVars[2])) << "the refused item";
  EXPECT_EQ(0u, RecordOf(clientVars[2])->VStatus & marks);
  EXPECT_EQ(11.0, ValueOf(clientVars[0])) << "after the refused item";
  EXPECT_EQ(0u, RecordOf(clientVars[0])->VStatus & marks);
}

// Whether a thread other than the caller's can take the lock now.
bool ReceiveLockFreeElsewhere(w32::CRITICAL_SECTION* lock) {
  bool free = false;
  std::thread other([&] {
    free = w32::TryEnterCriticalSection(lock) != 0;
    if (free) w32::LeaveCriticalSection(lock);
  });
  other.join();
  return free;
}

// The kernel as a received change reaches it: each wake-up of the section's
// clients notes the three elements' values as they stand and whether
// another thread could take their data area at that moment.
class CReceiveOrderKernel : public qk_expr::CKernelLink {
 public:
  std::vector<qk_data::CVariable*> Watched;
  w32::CRITICAL_SECTION* Lock = nullptr;
  struct TWake {
    std::vector<double> Values;
    bool AreaFree;
  };
  std::vector<TWake> Wakes;

  void Enter() override {}
  void Leave() override {}
  void WakeUp() override {}
  void ActivateInstrument(void*, DWORD) override {}
  void ActivateInstrumentAfter(void*, DWORD, DWORD) override {}
  void SignalClientsPending() override {
    TWake w{{}, ReceiveLockFreeElsewhere(Lock)};
    for (qk_data::CVariable* v : Watched) w.Values.push_back(ValueOf(v));
    Wakes.push_back(w);
  }
};

// The values of one chunk are stored in item order; the change each one
// reports wakes the section's clients right after its own store (before
// the next item's) and outside the elements' data area, which the chunk
// otherwise holds across its stores; a chunk that ends on an index naming
// nothing keeps the values before it and leaves the data area free.
TEST_F(RemoteSectionTest, AChunksChangesFollowItsItemsOutsideTheDataArea) {
  // Imported: other threads reach its elements, which take their data area.
  clientData->Scope |= qk_expr::scImported;
  Make(3, {0, 1, 2});
  OpenAndConnect();
  w32::CRITICAL_SECTION* const lock = clientVars[0]->DataAreaLock();
  ASSERT_NE(nullptr, lock) << "the elements of an imported section are guarded";
  CReceiveOrderKernel kernel;
  kernel.Watched = clientVars;
  kernel.Lock = lock;
  // The step of a stored change that calls out of the element is the
  // wake-up of the clients of a section this module also serves: made to
  // call here by serving the section to a client of its own, its elements
  // without data flow (until the end of the test).
  struct TServedMeanwhile {
    qk_expr::CDataElementSection* Data;
    qk_test::CDataCompiler* Compiler;
    std::vector<qk_data::CVariable*> Elements;
    DWORD Scope;
    ~TServedMeanwhile() {
      Compiler->Links.Kernel = nullptr;
      Data->ConnectedClients = 0;
      Data->Scope = Scope;
      for (qk_data::CVariable* v : Elements) v->StateFlags |= qk_expr::sfDataFlowOn;
    }
  } served{clientData, &clientCompiler, clientVars, clientData->Scope};
  clientData->Scope |= qk_expr::scExported;
  clientData->ConnectedClients = 1;
  for (qk_data::CVariable* v : clientVars) {
    ASSERT_NE(0u, v->StateFlags & qk_expr::sfDataFlowOn);
    v->StateFlags &= ~qk_expr::sfDataFlowOn;
  }
  clientCompiler.Links.Kernel = &kernel;
  for (qk_data::CVariable* v : clientVars) SetNumberAttribute(v, kReceiveDeadBand, 1);
  std::vector<DWORD> items;
  for (qk_data::CVariable* v : clientVars) items.push_back(section->ServerIndexOf(v));
  auto receive = [&](const std::vector<std::pair<DWORD, adprec::Bytes>>& chunk) {
    return ReceiveValues(section, chunk);
  };

  // The second item is within the dead band of its element (no change).
  const double b = ValueOf(clientVars[1]), c = ValueOf(clientVars[2]);
  EXPECT_EQ(0u, receive({{items[0], WireReal(10)}, {items[1], WireReal(b + 0.25)}, {items[2], WireReal(30)},
                         {items[0], WireReal(11)}}));
  ASSERT_EQ(3u, kernel.Wakes.size());
  const std::vector<double> seen[] = {{10, b, c}, {10, b, 30}, {11, b, 30}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(seen[i], kernel.Wakes[i].Values) << "wake " << i;
    EXPECT_TRUE(kernel.Wakes[i].AreaFree) << "wake " << i;
  }

  // A bad index after two good items.
  kernel.Wakes.clear();
  EXPECT_EQ(qk_err::ecBadElementIndex,
            receive({{items[1], WireReal(20)}, {items[2], WireReal(40)}, {7, WireReal(50)}}));
  EXPECT_EQ(20.0, ValueOf(clientVars[1]));
  EXPECT_EQ(40.0, ValueOf(clientVars[2]));
  EXPECT_EQ(2u, kernel.Wakes.size());
  EXPECT_TRUE(ReceiveLockFreeElsewhere(lock));
}

}  // namespace
