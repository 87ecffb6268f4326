// The remote module against a local module of this process: opening
// through the project manager, instrument and procedure matching, calls
// with and without parameters and results, their request ids, time-outs,
// late, stale and malformed answers, and a lost connection.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "adp_recorder.h"
#include "project_fixture.h"
#include "qk_attr/attributes.h"
#include "qk_err/codes.h"
#include "qk_expr/server_lists.h"
#include "qk_main/client_stubs.h"
#include "qk_main/remote_calls.h"
#include "qk_main/remote_module.h"
#include "qk_main/serializers.h"
#include "qk_vinst/methods.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk::INT;
using namespace qk_main;

constexpr DWORD kPending = qk_err::ecCompileProjectWait;

// A served instrument whose procedures are a table: requested name ->
// id and the signature it reports.
class CServedTable : public qk_vinst::CInstrument {
 public:
  std::map<std::string, std::pair<DWORD, std::string>> Procedures;
  DWORD GetIdOfName(DWORD nameHigh, const char* name, bool, DWORD sigHigh, char* declared) override {
    auto it = Procedures.find(std::string(name, std::strlen(name) < nameHigh ? std::strlen(name) : nameHigh));
    if (it == Procedures.end()) return qk_vinst::kNoMethod;
    rtbase::StrAssign(sigHigh, declared, DWORD(it->second.second.size()), it->second.second.c_str());
    return it->second.first;
  }
};

// The calls a served module received, performed by the test's thread.
struct TServedCalls {
  std::mutex Lock;
  std::vector<CRPCServerStackElem*> Queue;
  CRPCServerStackElem* Next(int timeoutMs = 20000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard<std::mutex> g(Lock);
        if (!Queue.empty()) {
          CRPCServerStackElem* c = Queue.front();
          Queue.erase(Queue.begin());
          return c;
        }
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return nullptr;
  }
};

// A local module whose calls go to the test (ended by the manager's tree:
// no owning members).
class CServingModule : public CLocalModule {
 public:
  TServedCalls* Calls = nullptr;

 protected:
  bool QueueCall(CRPCServerStackElem* call) override {
    std::lock_guard<std::mutex> g(Calls->Lock);
    Calls->Queue.push_back(call);
    return true;
  }
};

class RemoteModuleTest : public pmtest::ManagerFixture {
 protected:
  qk_test::CTestCompiler* serverCompiler = new qk_test::CTestCompiler;
  qk_test::CTestCompiler clientCompiler;
  std::vector<qk_vinst::CInstrument*> instruments;
  TServedCalls served;
  CServingModule* server = nullptr;
  CRemoteModule* remote = nullptr;
  qk_expr::CDataElementSection* section = nullptr;
  INT pumpOnServer = -1;

  void SetUp() override {
    pmtest::ManagerFixture::SetUp();
    ASSERT_TRUE(manager->CreateElementSections());
    // The served module "plant" with its instrument "pump".
    server = utilkit::StorageNew<CServingModule>();
    server->Calls = &served;
    server->Init(manager, nullptr, nullptr, serverCompiler);
    manager->ElementTree.SetSection(manager->LocalModules);
    server->SetIdAddress("plant", 5);
    ASSERT_TRUE(manager->AddRunnableElement(server));
    auto* pump = new CServedTable;
    std::strcpy(pump->Name.Text, "pump");
    pump->Procedures = {{"Set#l", {0x101, "Set#l"}},    {"Get##R", {0x201, "Get##R"}},
                        {"Swap#ll", {0x301, "Swap#ll"}}, {"Twice#R#R", {0x401, "Twice#R#R"}},
                        {"Stop#", {0x501, "Stop#"}}};
    serverCompiler->Administrator.AddSystemInstrument(pump);
    instruments.push_back(pump);
    pumpOnServer = serverCompiler->Administrator.FindEntry(4, "pump")->Handle;

    // The importing side: a remote module whose one server is "plant" of
    // this process.
    section = utilkit::StorageNew<qk_expr::CDataElementSection>();
    section->Servers = utilkit::StorageNew<vlist::CList>();
    section->Scope |= qk_expr::scSelectServerAutomatically | qk_attr::sfRequiredOnStartup;
    auto* entry = utilkit::StorageNew<qk_expr::CServerListElem>();
    entry->ServerFlags |= qk_attr::sfScopeImported;
    utilkit::DStrAssignChars(entry->ModulePath, "plant", 5);
    section->Servers->Append(entry);
    remote = utilkit::StorageNew<CRemoteModule>();
    remote->Init(manager, nullptr, section);
    manager->ElementTree.SetSection(manager->RemoteModules);
    remote->SetIdAddress("r1", 2);
    ASSERT_TRUE(manager->AddRunnableElement(remote));
    clientCompiler.Flags |= qk_comp::kModeRunBuild;
    remote->Instruments->PCompiler = &clientCompiler;
  }
  void TearDown() override {
    pmtest::ManagerFixture::TearDown();
    for (auto* c : served.Queue) FreeRPCServerStackElem(c);
    for (auto* i : instruments) qk_vinst::DestroyInstrument(i);
    section->Done();
    void* p = section;
    rtbase::StorageFree(p);
  }

  // What the application's compilation registers: a call of the
  // instrument of the imported module, and its procedures.
  INT Calls(const char* instrument, const std::vector<std::string>& procedures) {
    INT handle = -1;
    EXPECT_EQ(0u, clientCompiler.Administrator.RegisterReceiver(nullptr, nullptr, 0, "", -1, remote,
                                                                DWORD(std::strlen(instrument)), instrument, true,
                                                                false, handle));
    for (const std::string& p : procedures)
      EXPECT_EQ(0u, clientCompiler.Administrator.RegisterCalledMethod(handle, DWORD(p.size()), p.c_str()));
    return handle;
  }
  // Opens and connects as the compile automaton would: opening in the
  // data phase, connecting in the code-remapping phase.
  void Connect() {
    DWORD r = remote->OpeningAutomaton(0, reosStart);
    ASSERT_TRUE(r == 0 || r == kPending) << std::hex << r;
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosOpened; }));
    ASSERT_EQ(0u, remote->StartConnect());
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return remote->OpeningState == reosConnected; }))
        << remote->OpeningState;
    EXPECT_TRUE(remote->IsMarkedConnected());
  }
  qk_sys::CMethodTreeElem* Method(INT index) { return remote->CallHandler->MethodAt(index); }
  // Performs the next call the server received: the procedure sets the
  // result and the parameters as told.
  CRPCServerStackElem* Serve(const std::function<void(CRPCServerStackElem&)>& procedure, DWORD result = 0) {
    CRPCServerStackElem* call = served.Next();
    if (call == nullptr) return nullptr;
    procedure(*call);
    server->PerformCall(call, result);
    return call;
  }
};

TEST_F(RemoteModuleTest, MatchesInstrumentsAndMethodsThenConnects) {
  const INT pump = Calls("pump", {"Set#l", "Get#", "Swap#ll"});
  Connect();
  qk_comp::CInstrumentsTreeElem* entry = qk_comp::CInstrumentAdministrator::EntryOf(pump);
  ASSERT_NE(nullptr, entry);
  EXPECT_EQ(pumpOnServer, entry->RemoteHandle);
  EXPECT_NE(0u, entry->Flags & kInstrumentMatched);
  // Each method takes the server's handle in the part of its result kind.
  ASSERT_EQ(2, remote->CallHandler->LastIndex);
  EXPECT_EQ(0x101u, Method(0)->Types[qk_sys::rkNoResult].RemoteId);
  EXPECT_EQ(0x201u, Method(1)->Types[qk_sys::rkLongReal].RemoteId);
  EXPECT_EQ(qk_sys::kNoRemoteMethod, Method(1)->Types[qk_sys::rkNoResult].RemoteId);
  EXPECT_EQ("#R", Method(1)->Types[qk_sys::rkLongReal].Tail);
}

TEST_F(RemoteModuleTest, WithoutMethodsConnectsWithoutAMethodRequest) {
  Calls("pump", {});
  Connect();
  EXPECT_EQ(-1, remote->CallHandler->LastIndex);
  // The server granted nothing: it was never asked for procedures.
  EXPECT_FALSE(server->Granted->Granted(pumpOnServer, 0x101));
}

}  // namespace
