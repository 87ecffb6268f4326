// What the project manager tells the administration service about served
// sections and modules, synchronised sections and logins, and the two
// service-control reports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "project_fixture.h"
#include "qk/cp1250.h"
#include "qk_attr/attributes.h"
#include "qk_data/channel.h"
#include "qk_drv/driver.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_ipc/records.h"
#include "qk_ipc/server.h"
#include "qk_main/core.h"
#include "qk_main/elements.h"
// Qt's "slots" keyword macro (from tests built beside this one) must not
// reach the network headers that the local section's header includes.
#pragma push_macro("slots")
#undef slots
#include "qk_main/local_section.h"
#pragma pop_macro("slots")
#include "qk_main/log.h"
#include "qk_main/session.h"
#include "qk_serv/users.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"
#include "views/vtest.h"
#include "views/vview.h"

namespace {

using namespace qk_main;
using qk::DWORD;
namespace srv = qk_srv;

using TAdminRecord = std::vector<std::uint8_t>;

// Stands in for the manager at its outgoing ends. The three overrides store what they get and call
// no base method, so records, warnings and errors end here and the tests read them back by index.
class CAdminProbe : public pmtest::CProbeManager {
 public:
  // One byte copy for each record, in sending order. Indexes count from the last clear(), so a
  // test that doesn't clear goes on numbering where it left off.
  std::vector<TAdminRecord> Records;
  struct TWarning {
    CProjectElement* Element;
    qk::INT Position;
    DWORD Code;
  };
  std::vector<TWarning> Warnings;
  // The element and the code, in the order of the reports.
  std::vector<std::pair<CProjectElement*, DWORD>> AsyncErrors;

  void AddCompileWarning(CProjectElement* element, qk::INT position, DWORD code, DWORD, const char*, DWORD,
                         const char*) override {
    Warnings.push_back(TWarning{element, position, code});
  }
  void NotifyAsynchronousError(CProjectElement* element, DWORD code) override {
    AsyncErrors.emplace_back(element, code);
  }
  // at() throws for a missing record instead of reading past the end, so a test that indexes too
  // far fails cleanly.
  DWORD Id(size_t i) const { return qk_ipc::GetAdminId(Records.at(i).data()); }
  DWORD Field(size_t i, DWORD offset) const { return qk_ipc::GetU32(Records.at(i).data(), offset); }
  std::u16string Text(size_t i, DWORD offset) const {
    return qk_ipc::GetWStr(Records.at(i).data(), offset, srv::kNameUnits);
  }

 protected:
  void SendAdminRecord(std::uint8_t* record) override {
    // The length is worked out from the record itself. Copying the bytes keeps the checks
    // independent of how long the sender keeps its buffer.
    Records.emplace_back(record, record + qk_ipc::RequestToSendLen(record));
  }
};

// Receives the framework events raised on it (the background of a login).
class CEventRecorder : public view::CBackground {
 public:
  // Kind first, code second; the login test compares the second member.
  std::vector<std::pair<DWORD, DWORD>> Events;
  void ReceiveEvent(vcore::TEvent* event) override {
    // Other kinds still go to the base class but aren't kept, so the test can demand exactly one
    // entry. The copy is made before the base class handles the event.
    if (event->Kind == 0x4000) Events.emplace_back(event->Kind, event->Code);
    view::CBackground::ReceiveEvent(event);
  }
};

class CLogLines : public CLogWindowLink {
 public:
  std::vector<std::string> Lines;
  // The number and the flag are dropped and the text is copied, so a line can be searched after
  // the call has returned.
  void AddEntry(DWORD, bool, const char* text) override { Lines.emplace_back(text); }
  void ShowAfterRun() override {}
};

// Has the shape SetCompilerMaker expects; SetUp installs it just for the creation of the top
// module.
qk_comp::CCompiler* MakeNotifyCompiler() { return new qk_test::CTestCompiler(); }

// The result belongs to the caller: either it goes to FreeNotifyText, or an entry keeps the
// pointer and must give it up itself. The length leaves out the terminating zero.
vdstr::TDStringA* NotifyText(const char* text) {
  vdstr::TDStringA* d = nullptr;
  utilkit::DStrAssignChars(d, text, static_cast<DWORD>(std::strlen(text)));
  return d;
}

void FreeNotifyText(vdstr::TDStringA* d) {
  // StorageFree works on a void* variable, so a local one is used. The caller's own pointer keeps
  // its old value and must not be used again.
  void* p = d;
  rtbase::StorageFree(p);
}

// A server entry of a synchronised section at an address, naming a module
// and a section; the caller frees it.
qk_expr::CServerListElem* NewSyncServer(const char* address, const char* module, const char* section, qk::INT at) {
  // Allocated from the runtime storage, so it is released by Done() and StorageFree, not by
  // delete.
  auto* server = utilkit::StorageNew<qk_expr::CServerListElem>();
  vdstr::TDStringA* text = NotifyText(address);
  server->SetAddress(text);
  // The address text is only needed during SetAddress. The two strings below are different: the
  // entry keeps their pointers, so they must not be freed here.
  FreeNotifyText(text);
  server->ModulePath = NotifyText(module);
  server->RemoteSectionName = NotifyText(section);
  // The position comes back in a warning about this entry, which lets a test tell which entry was
  // meant.
  server->SourcePosition = at;
  return server;
}

class AdminNotifications : public ::testing::Test {
 protected:
  CAdminProbe* manager = nullptr;
  CLocalModule* top = nullptr;

  void SetUp() override {
    // Events raised on views are delivered by the framework's loop.
    ASSERT_TRUE(view::Init_());
    manager = new CAdminProbe;
    ASSERT_TRUE(manager->Init());
    // The maker is a global setting. It is put back before the assertion on the result, because a
    // failing ASSERT leaves SetUp at once and later tests would then get the test compiler.
    const TCompilerMaker previous = SetCompilerMaker(MakeNotifyCompiler);
    // 6 is the length of "top.qk". The call fills in top, and the records later show the module
    // under the name "top", without the extension.
    const DWORD made = manager->CreateLocalModule(nullptr, nullptr, 6, "top.qk", top);
    SetCompilerMaker(previous);
    ASSERT_EQ(0u, made);
    // The announcement of the data server takes its name from here, so that test expects "top".
    manager->TopElement = top;
  }
  void TearDown() override { manager->Done(); }
};

// Four events give records 0 to 3: module published, section published, section withdrawn, module
// withdrawn. The handles are read from the first two records and looked for in the last two.
TEST_F(AdminNotifications, PublishingAndWithdrawingNameSectionsAndModulesByOneHandle) {
  // The section lives on the stack while the manager refers to it, so RemoveSection must run
  // before the test returns.
  qk_expr::CDataElementSection pumps;
  pumps.SetId(6, "pumps");
  pumps.Scope = qk_attr::sfScopeShared;
  ASSERT_NE(nullptr, manager->CreateSection(top, &pumps));
  // Events carry an object as a plain integer. AdminObjectOf gives the same integer back for a
  // live handle, so the two can be compared directly.
  const auto section = reinterpret_cast<std::uintptr_t>(&pumps);
  const auto module = reinterpret_cast<std::uintptr_t>(top);
  // Record 0 must carry this bit back after the mask kModuleAccessBits, so it has to be set before
  // the module is published.
  top->ElementFlags |= qk_attr::sfScopeShared;

  manager->NotifyEvent(neModulePublished, 0, module, 0);
  manager->NotifyEvent(neSectionPublished, 0, section, 0);
  manager->NotifyEvent(neSectionWithdrawn, 0, section, 0);
  manager->NotifyEvent(neModuleWithdrawn, 0, module, 0);
  // Must be an ASSERT, as everything below indexes these four records.
  ASSERT_EQ(4u, manager->Records.size());

  // The module: kind 2, its name as name and owner, its scope bits.
  EXPECT_EQ(qk_ipc::aiPublishSection, manager->Id(0));
  EXPECT_EQ(2u, manager->Field(0, srv::kSectionKindOffset));
  EXPECT_EQ(qk_attr::sfScopeShared & kModuleAccessBits, manager->Field(0, srv::kSectionAttributesOffset));
  EXPECT_EQ(u"top", manager->Text(0, srv::kSectionNameOffset));
  EXPECT_EQ(u"top", manager->Text(0, srv::kSectionOwnerOffset));
  // The test doesn't foresee the handle's value. It asks only that handles are not zero, differ
  // from each other and come back on withdrawal.
  const DWORD moduleHandle = manager->Field(0, srv::kPublishHandleOffset);
  // The section: kind 1, its scope, its name and the publishing module.
  EXPECT_EQ(qk_ipc::aiPublishSection, manager->Id(1));
  EXPECT_EQ(1u, manager->Field(1, srv::kSectionKindOffset));
  EXPECT_EQ(pumps.Scope, manager->Field(1, srv::kSectionAttributesOffset));
  EXPECT_EQ(u"pumps", manager->Text(1, srv::kSectionNameOffset));
  EXPECT_EQ(u"top", manager->Text(1, srv::kSectionOwnerOffset));
  const DWORD sectionHandle = manager->Field(1, srv::kPublishHandleOffset);
  EXPECT_NE(0u, moduleHandle);
  EXPECT_NE(0u, sectionHandle);
  EXPECT_NE(moduleHandle, sectionHandle);
  // Withdrawn by the same handles, which are then given up.
  EXPECT_EQ(qk_ipc::aiUnpublishSection, manager->Id(2));
  // The handle sits at another offset in a withdrawal than in a publication, hence the two
  // constants.
  EXPECT_EQ(sectionHandle, manager->Field(2, srv::kSectionHandleOffset));
  EXPECT_EQ(qk_ipc::aiUnpublishSection, manager->Id(3));
  EXPECT_EQ(moduleHandle, manager->Field(3, srv::kSectionHandleOffset));
  // 0 is the answer for a handle that names nothing, which is also why a real handle may not be 0.
  EXPECT_EQ(0u, manager->AdminObjectOf(sectionHandle));
  EXPECT_EQ(0u, manager->AdminObjectOf(moduleHandle));
  // Published again, the section gets a new handle (a late answer about
  // the old one names nothing).
  manager->NotifyEvent(neSectionPublished, 0, section, 0);
  // Records were not cleared, so the fifth event is found at index 4.
  EXPECT_NE(sectionHandle, manager->Field(4, srv::kPublishHandleOffset));
  EXPECT_EQ(section, manager->AdminObjectOf(manager->Field(4, srv::kPublishHandleOffset)));
  manager->RemoveSection(top, &pumps);
}

// All rows run on one manager, so state left by one event is there for the next. The keep-alive
// bit is read after the loop and must still be set although the stop and forsake rows have run.
TEST_F(AdminNotifications, SynchronisationEventsSendTheirRecordsWithTheSectionsHandle) {
  qk_expr::CDataElementSection sync;
  sync.SetId(4, "sync");
  const auto section = reinterpret_cast<std::uintptr_t>(&sync);
  // The section was neither created in the manager nor published, yet it gets a handle when asked.
  // The same handle must then stand in the record of every row.
  const DWORD handle = manager->AdminHandleOf(section);
  struct TCase {
    DWORD Event, Value, Record;
    // Set where the record also carries the event's value; in the other rows the status field
    // isn't looked at.
    bool WithValue;
  };
  const TCase cases[] = {
      {seSyncRun, 0, qk_ipc::aiSectionStarted, false},
      {seSyncActive, 0, qk_ipc::aiActiveAcknowledged, false},
      {seSyncPassive, 0, qk_ipc::aiPassiveAcknowledged, false},
      {seSyncStop, 0, qk_ipc::aiSectionStopped, false},
      {seSyncForsake, 0xE1201465, qk_ipc::aiSyncFailure, true},
      {neKeepAliveAnswered, 0, qk_ipc::aiKeepAliveAnswer, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Event);
    // Makes index 0 the record of this row and lets the count of 1 catch an event that sends two.
    manager->Records.clear();
    manager->NotifyEvent(c.Event, c.Value, section, 0);
    ASSERT_EQ(1u, manager->Records.size());
    EXPECT_EQ(c.Record, manager->Id(0));
    EXPECT_EQ(handle, manager->Field(0, srv::kSectionHandleOffset));
    if (c.WithValue) {
      EXPECT_EQ(c.Value, manager->Field(0, srv::kPublishStatusOffset));
    }
  }
  // A running synchronised section needs the keep-alive timer.
  EXPECT_NE(0u, manager->State & pmKeepAlive);
}

// For these two events the third argument is the port, not an object. It comes back as the key of
// both records, so the stop names the same server as the start.
TEST_F(AdminNotifications, TheDataServerIsAnnouncedWithThePortAndTheTopModule) {
  manager->NotifyEvent(neServerListens, 0, 5421, 0);
  manager->NotifyEvent(neServerStopped, 0, 5421, 0);
  ASSERT_EQ(2u, manager->Records.size());
  EXPECT_EQ(qk_ipc::aiApplicationInfo, manager->Id(0));
  EXPECT_EQ(5421u, manager->Field(0, srv::kAppKeyOffset));
  EXPECT_EQ(u"top", manager->Text(0, srv::kAppNameOffset));
  EXPECT_EQ(qk_ipc::aiApplicationGone, manager->Id(1));
  EXPECT_EQ(5421u, manager->Field(1, srv::kAppKeyOffset));
}

// An entry counts as the section itself when the address is this computer and both module and
// section names agree. Such an entry is flagged, warned about and not sent.
TEST_F(AdminNotifications, ASynchronisedSectionNeverTakesItselfOnThisComputerAsPartner) {
  qk_expr::CDataElementSection sync;
  sync.SetId(4, "sync");
  sync.Scope = qk_attr::sfScopeShared | afSynchronizedSection;
  // The warning must name this element, not the data section given to the event.
  CProjectElement* local = manager->CreateSection(top, &sync);
  ASSERT_NE(nullptr, local);
  sync.Servers = new vlist::CList;
  // Partner differs by address and is sent. Itself agrees in everything and is left out. Other is
  // on this computer but names "backup", so it is sent. Known is left out for its flag alone.
  qk_expr::CServerListElem* partner = NewSyncServer("10.1.2.3", "top", "sync", 40);
  qk_expr::CServerListElem* itself = NewSyncServer("127.0.0.1", "top", "sync", 80);
  qk_expr::CServerListElem* other = NewSyncServer("127.0.0.1", "top", "backup", 120);
  qk_expr::CServerListElem* known = NewSyncServer("10.9.9.9", "top", "sync", 160);
  // Flagged beforehand on a foreign address: the flag decides without a new comparison, and no
  // warning is given for it.
  known->ServerFlags |= qk_expr::svLocalSelf;
  for (qk_expr::CServerListElem* s : {partner, itself, other, known}) sync.Servers->Append(s);

  manager->NotifyEvent(neSyncCheck, 0, reinterpret_cast<std::uintptr_t>(&sync), 0);
  // Two servers to publish plus one closing registration make 3; the two skipped entries add
  // nothing.
  ASSERT_EQ(3u, manager->Records.size());
  // Asked for only after the event, so it must return the handle the event has already used.
  const DWORD handle = manager->AdminHandleOf(reinterpret_cast<std::uintptr_t>(&sync));
  EXPECT_EQ(qk_ipc::aiPublishSyncServer, manager->Id(0));
  EXPECT_EQ(handle, manager->Field(0, srv::kSectionHandleOffset));
  EXPECT_EQ(partner->address, manager->Field(0, srv::kSyncAddressOffset));  // network order, as stored
  EXPECT_EQ(u"sync", manager->Text(0, srv::kSyncNameOffset));
  EXPECT_EQ(u"top", manager->Text(0, srv::kSyncOwnerOffset));
  EXPECT_EQ(qk_ipc::aiPublishSyncServer, manager->Id(1));
  // Shows that the loopback address alone doesn't make an entry the section itself.
  EXPECT_EQ(u"backup", manager->Text(1, srv::kSyncNameOffset));
  EXPECT_EQ(qk_ipc::aiSectionRegistered, manager->Id(2));
  EXPECT_EQ(handle, manager->Field(2, srv::kSectionHandleOffset));
  // The section itself on this computer is marked and warned about once.
  EXPECT_NE(0u, itself->ServerFlags & qk_expr::svLocalSelf);
  ASSERT_EQ(1u, manager->Warnings.size());
  EXPECT_EQ(local, manager->Warnings[0].Element);
  // 80 is the position given to the entry named itself; the one flagged beforehand has 160.
  EXPECT_EQ(80, manager->Warnings[0].Position);
  EXPECT_EQ(qk_err::ecLocalSynchronizedServerWillBeIgnored, manager->Warnings[0].Code);
  manager->Records.clear();
  // On the second check itself already has its flag and takes the same way as known. The same 3
  // records go out, while the warnings, which were not cleared, stay at 1.
  manager->NotifyEvent(neSyncCheck, 0, reinterpret_cast<std::uintptr_t>(&sync), 0);
  EXPECT_EQ(3u, manager->Records.size());
  EXPECT_EQ(1u, manager->Warnings.size());

  for (qk_expr::CServerListElem* s : {partner, itself, other, known}) {
    // Done() comes first, as the entry must give up what it holds before its own memory goes back
    // to the storage.
    s->Done();
    void* p = s;
    rtbase::StorageFree(p);
  }
  // The entries are already freed, so the list is cut off from them before it is deleted and can't
  // reach them through its first pointer.
  sync.Servers->first = nullptr;
  delete sync.Servers;
  // Keeps RemoveSection and the section's own end from finding the deleted list.
  sync.Servers = nullptr;
  manager->RemoveSection(top, &sync);
}

TEST_F(AdminNotifications, LoginChangesAreLoggedAndRaisedOnTheBackground) {
  CEventRecorder background;
  CLogLines log;
  view::CNodeView* savedBackground = PBackground;
  CLogWindowLink* savedLog = PLog;
  const DWORD savedThread = QKThreadId;
  // The globals point at this test's objects only while it runs, however
  // it ends.
  struct TRestore {
    view::CNodeView* Background;
    CLogWindowLink* Log;
    DWORD Thread;
    // The restore object is declared after background and log, so it is destroyed before them. The
    // globals therefore stop pointing at these objects while they still exist, even when an ASSERT
    // returns early.
    ~TRestore() {
      SetProjectManager(nullptr);
      LoginName[0] = 0;
      PublishLoginName("none");
      QKThreadId = Thread;
      PLog = Log;
      PBackground = Background;
    }
  } restore{savedBackground, savedLog, savedThread};
  PBackground = &background;
  PLog = &log;
  QKThreadId = w32::GetCurrentThreadId();
  std::snprintf(LoginName, sizeof LoginName, "%s", "novak");
  struct TCase {
    DWORD Value;
    std::string Line;
    DWORD Code;
  };
  // Each line is searched for as a part of the logged text, so whatever stands around it is free.
  // The failed login is matched only up to the blank before the name.
  const TCase cases[] = {
      {lhLoggedIn, "Správce uživatelů - přihlášení uživatele novak"_cz, 829},
      {lhLoginFailed, "Správce uživatelů - neúspěšné přihlášení uživatele "_cz, 831},
      {lhLoggedOut, "Správa uživatelů - odhlášení uživatele"_cz, 830},
  };
  SetProjectManager(manager);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    log.Lines.clear();
    background.Events.clear();
    // The password is passed in on purpose: the loop below then proves that it reaches no logged
    // line.
    qk_serv::TLoginEvent login{"novak", "secret"};
    manager->NotifyEvent(neLoginChanged, c.Value, reinterpret_cast<std::uintptr_t>(&login), 0);
    ASSERT_FALSE(log.Lines.empty());
    // Only the last line is compared, so other lines may come before it.
    EXPECT_NE(std::string::npos, log.Lines.back().find(c.Line)) << log.Lines.back();
    for (const std::string& line : log.Lines) EXPECT_EQ(std::string::npos, line.find("secret"));
    // The event isn't delivered inside NotifyEvent but by the framework's loop, so the loop must
    // be pumped. If nothing comes within the limit, the count below fails too.
    EXPECT_TRUE(vtest::PumpUntil([&] { return !background.Events.empty(); }, 5000));
    ASSERT_EQ(1u, background.Events.size());
    EXPECT_EQ(c.Code, background.Events[0].second);
  }
  // The start of a run logs nothing and raises nothing: the event of a
  // log-out after it is the only one that comes.
  log.Lines.clear();
  background.Events.clear();
  std::snprintf(LoginName, sizeof LoginName, "%s", "anna");
  // The start of a run comes without login data. The name is taken from LoginName, which is why it
  // was changed to "anna" first.
  manager->NotifyEvent(neLoginChanged, lhCurrentUser, 0, 0);
  EXPECT_TRUE(log.Lines.empty());
  // Clients that open a local element from now on are told this user.
  EXPECT_EQ("anna", PublishedLoginName());
  std::snprintf(LoginName, sizeof LoginName, "%s", "novak");
  qk_serv::TLoginEvent login{"novak", "secret"};
  const TCase& logout = cases[2];
  manager->NotifyEvent(neLoginChanged, logout.Value, reinterpret_cast<std::uintptr_t>(&login), 0);
  ASSERT_TRUE(vtest::PumpUntil([&] { return !background.Events.empty(); }, 5000));
  ASSERT_EQ(1u, background.Events.size());
  EXPECT_EQ(logout.Code, background.Events[0].second);
}

// A driver that records the commands it is given (command, first argument)
// into a list the test keeps: the driver itself goes with its entry.
class CLoginLevelDriver : public qk_drv::CDriver {
 public:
  // Must be set before the first command, as DriverProc uses it unchecked.
  std::vector<std::pair<DWORD, DWORD>>* Calls = nullptr;
  void DriverProc(DWORD a, DWORD b, DWORD, DWORD, DWORD) override { Calls->emplace_back(a, b); }
};

// One driver hangs at the root and one in a section below it, so the level arrives at both only if
// the whole tree is walked.
TEST_F(AdminNotifications, EveryLoginChangeGivesEachDriverOfTheModulesTheLevel) {
  qk_comp::CCompiler* compiler = top->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  std::vector<std::pair<DWORD, DWORD>> atRoot, inSection;
  // Puts an entry into the given section and binds a recording driver to it. With a null list the
  // entry stays without a driver, and the walk has to pass over it.
  auto addDriver = [&](qk_expr::CIdSection* section, const char* name, std::vector<std::pair<DWORD, DWORD>>* calls) {
    auto* entry = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    entry->SetId(static_cast<DWORD>(std::strlen(name)), name);
    EXPECT_TRUE(compiler->GlobalTree.AddElementToSection(0, nullptr, section, entry));
    if (calls == nullptr) return;
    auto* driver = new CLoginLevelDriver;
    driver->Calls = calls;
    entry->PDriver = driver;
  };
  addDriver(&compiler->GlobalTree.RootSection, "plc", &atRoot);
  // 5 is the length of "linky".
  qk_expr::CIdSection* lines = compiler->GlobalTree.AddSection(0, 0, 0, 5, "linky");
  ASSERT_NE(nullptr, lines);
  addDriver(lines, "modbus", &inSection);
  addDriver(lines, "unbound", nullptr);  // an entry whose driver was not loaded

  const DWORD savedLevel = LoginLevel;
  constexpr DWORD kNobody = 0xFFFFFFFF;
  struct TCase {
    // The event doesn't carry the level. It is put into LoginLevel first, and the driver must get
    // it from there.
    DWORD Value, Level;
  };
  // The start of a run too: only the servers and clients are left out then.
  const TCase cases[] = {{lhCurrentUser, kNobody}, {lhLoggedIn, 3}, {lhLoginFailed, 3}, {lhLoggedOut, kNobody}};
  // The lists are never cleared, so after the third change each must hold exactly 3 calls. A
  // missed or doubled call shows at once.
  size_t n = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Value);
    LoginLevel = c.Level;
    manager->NotifyEvent(neLoginChanged, c.Value, 0, 0);
    ++n;
    for (const auto* calls : {&atRoot, &inSection}) {
      ASSERT_EQ(n, calls->size());
      // Command 6 with the level as its first argument, for a failed login as well.
      EXPECT_EQ(std::make_pair(DWORD{6}, c.Level), calls->back());
    }
  }
  LoginLevel = savedLevel;
}

// The running module's kernel as exception delivery sees it: activations,
// the batch lock and the wake-up, in order, in a log the drivers share.
class CLoginActivationKernel : public qk_comp::IActivationKernel {
 public:
  // Shared with the driver below, so that one list shows the order between activations and driver
  // commands.
  std::vector<std::string>* Log = nullptr;
  void EnterActivationLock() override { Log->push_back("lock"); }
  void LeaveActivationLock() override { Log->push_back("unlock"); }
  void WakeUp() override { Log->push_back("wake"); }
  void ActivateInstrument(qk::INT index, DWORD reasons, bool locked) override {
    // Index 4 called inside the batch gives "activate 4 r", then the reasons and " locked".
    Log->push_back("activate " + std::to_string(index) + " r" + std::to_string(reasons) + (locked ? " locked" : ""));
  }
  // Writes a different word, so a delayed activation can't pass for an immediate one when the
  // lists are compared.
  void ActivateInstrumentAfter(qk::INT index, DWORD delay, DWORD reasons, bool) override {
    Log->push_back("after " + std::to_string(index) + " " + std::to_string(delay) + " r" + std::to_string(reasons));
  }
};

class CLoginLoggingDriver : public qk_drv::CDriver {
 public:
  std::vector<std::string>* Log = nullptr;
  void DriverProc(DWORD a, DWORD b, DWORD, DWORD, DWORD) override {
    // Command 6 at level 3 gives "driver 6 3".
    Log->push_back("driver " + std::to_string(a) + " " + std::to_string(b));
  }
};

// A running module for the login receivers: its compiler in run time after
// the start-up, a kernel that logs, a system instrument, a driver and named
// instruments; everything is taken back from the compiler however the test
// ends (the compiler frees the receivers list).
class CLoginReceiversModule {
 public:
  std::vector<std::string> Log;

  // The flags are saved before the body adds to them. The system instrument is only prepared here;
  // a test hooks it in with GiveSystemInstrument when it wants one.
  explicit CLoginReceiversModule(qk_comp::CCompiler& compiler) : compiler_(compiler), savedFlags_(compiler.Flags) {
    compiler_.Flags |= qk_expr::efRunTime | qk_vinst::kModeStartupOver;
    kernel_.Log = &Log;
    compiler_.Administrator.PKernel = &kernel_;
    system_.PCompiler = &compiler_;
    auto* entry = utilkit::StorageNew<qk_data::CDriversTreeElem>();
    entry->SetId(3, "plc");
    EXPECT_TRUE(compiler_.GlobalTree.AddElementToSection(0, nullptr, &compiler_.GlobalTree.RootSection, entry));
    auto* driver = new CLoginLoggingDriver;
    driver->Log = &Log;
    entry->PDriver = driver;
  }
  ~CLoginReceiversModule() {
    // The compiler outlives this object, so the instruments are taken out before their owners free
    // them.
    for (auto& i : instruments_) compiler_.Administrator.RemoveInstrument(i.get());
    if (compiler_.Administrator.PSystem == &system_) compiler_.Administrator.PSystem = nullptr;
    compiler_.Administrator.PKernel = nullptr;
    // Puts the whole word back, dropping also any flag set in the meantime.
    compiler_.Flags = savedFlags_;
  }
  void GiveSystemInstrument() { compiler_.Administrator.PSystem = &system_; }
  void TakeSystemInstrument() { compiler_.Administrator.PSystem = nullptr; }
  // An instrument of that name at that runtime index.
  void AddInstrument(const char* name, qk::INT runtimeIndex) {
    // Held by pointer, so the address given to the compiler stays valid when the vector grows and
    // moves its contents.
    auto& i = instruments_.emplace_back(std::make_unique<qk_vinst::CInstrument>());
    // The copy is unbounded, so the name must fit into Text.
    std::strcpy(i->Name.Text, name);
    // This is the number the kernel gets on activation, and so the one seen in the log.
    i->RuntimeIndex = runtimeIndex;
    compiler_.Administrator.AddInstrument(i.get());
  }
  // Names the instruments of that name as receivers of the login change.
  void AddReceiver(const char* name) {
    qk::INT handle = 0;
    // The handle stands for a name, so one receiver reaches every instrument so called. A failure
    // here leaves only this method; the calling test goes on.
    ASSERT_TRUE(compiler_.Administrator.GetReceiverHandle(static_cast<DWORD>(std::strlen(name)), name, true, handle));
    // A reference to the compiler's own pointer, so a list made here is stored there. Later
    // receivers are appended to the same list.
    vlist::CList*& list = compiler_.SettingsRecord.LoginReceivers;
    if (list == nullptr) list = new vlist::CList;
    auto* receiver = utilkit::StorageNew<qk_vinst::CReceiverListElem>();
    receiver->Receiver = handle;
    list->Append(receiver);
  }
  void GiveEmptyReceiversList() {
    // An existing list is kept. It separates the case of an empty list from that of no list.
    if (compiler_.SettingsRecord.LoginReceivers == nullptr) compiler_.SettingsRecord.LoginReceivers = new vlist::CList;
  }

 private:
  qk_comp::CCompiler& compiler_;
  const DWORD savedFlags_;
  CLoginActivationKernel kernel_;
  qk_vinst::CInstrument system_;
  std::vector<std::unique_ptr<qk_vinst::CInstrument>> instruments_;
};

TEST_F(AdminNotifications, EveryLoginChangeActivatesTheModulesLoginReceiversBeforeItsDrivers) {
  qk_comp::CCompiler* compiler = top->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  CLoginReceiversModule module(*compiler);
  module.GiveSystemInstrument();
  // The receivers pump and valve must lead to indexes 4, 7 and 8, in that order; 9 must not
  // appear.
  module.AddInstrument("pump", 4);
  module.AddInstrument("valve", 7);  // two instruments under one name
  module.AddInstrument("valve", 8);
  module.AddInstrument("fan", 9);  // not a receiver
  module.AddReceiver("pump");
  module.AddReceiver("valve");

  const DWORD savedLevel = LoginLevel;
  LoginLevel = 3;
  const std::string byInstrument = " r" + std::to_string(qk_vinst::rsByInstrument) + " locked";
  // One batch per change, with reason 0 (at once, not after a delay), then
  // the drivers; the start of a run as well.
  for (DWORD value : {lhCurrentUser, lhLoggedIn, lhLoginFailed, lhLoggedOut}) {
    SCOPED_TRACE(value);
    // The whole log is compared for each change, so a missing, extra or misplaced step fails.
    module.Log.clear();
    manager->NotifyEvent(neLoginChanged, value, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"lock", "activate 4" + byInstrument, "activate 7" + byInstrument,
                                        "activate 8" + byInstrument, "unlock", "wake", "driver 6 3"}),
              module.Log);
  }
  LoginLevel = savedLevel;
}

// With one of the pieces missing the whole batch must be skipped, lock and wake-up included. The
// drivers get their command all the same.
TEST_F(AdminNotifications, AModuleWithoutLoginReceiversOrSystemInstrumentRaisesNothing) {
  qk_comp::CCompiler* compiler = top->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  CLoginReceiversModule module(*compiler);
  module.AddInstrument("pump", 4);
  const DWORD savedLevel = LoginLevel;
  LoginLevel = 2;
  // Clears, raises one change and returns a copy, so each comparison sees just its own event.
  auto change = [&] {
    module.Log.clear();
    manager->NotifyEvent(neLoginChanged, lhLoggedIn, 0, 0);
    return module.Log;
  };
  const std::vector<std::string> driverOnly{"driver 6 2"};
  module.GiveSystemInstrument();
  EXPECT_EQ(driverOnly, change()) << "no receivers list";
  module.GiveEmptyReceiversList();
  EXPECT_EQ(driverOnly, change()) << "an empty receivers list";
  module.AddReceiver("pump");
  // The receiver is in place by now, so the system instrument is the only thing lacking.
  module.TakeSystemInstrument();
  EXPECT_EQ(driverOnly, change()) << "no system instrument";
  // The same module with both raises.
  module.GiveSystemInstrument();
  const std::string byInstrument = " r" + std::to_string(qk_vinst::rsByInstrument) + " locked";
  EXPECT_EQ((std::vector<std::string>{"lock", "activate 4" + byInstrument, "unlock", "wake", "driver 6 2"}), change());
  LoginLevel = savedLevel;
}

TEST_F(AdminNotifications, ServiceControlReportsReachTheLogOrTheElement) {
  CLogLines log;
  CLogWindowLink* savedLog = PLog;
  PLog = &log;
  const DWORD savedThread = QKThreadId;
  QKThreadId = w32::GetCurrentThreadId();
  SetProjectManager(manager);
  qk_expr::CDataElementSection pumps;
  pumps.SetId(5, "pumps");
  pumps.Scope = qk_attr::sfScopeShared;
  CProjectElement* local = manager->CreateSection(top, &pumps);
  ASSERT_NE(nullptr, local);

  manager->ServiceControlWarning(&pumps, qk_err::ecLocalSynchronizedServerWillBeIgnored);
  char text[512] = {};
  // The expected text comes from the same message source as the report. One byte is held back and
  // the buffer starts zeroed, so the text stays terminated.
  qk_err::GetErrorMessage(qk_err::ecLocalSynchronizedServerWillBeIgnored, sizeof text - 1, text);
  ASSERT_EQ(1u, log.Lines.size());
  EXPECT_NE(std::string::npos, log.Lines[0].find(std::string(text) + " -- pumps")) << log.Lines[0];

  // A project element answers itself; a data section through its element.
  manager->ServiceControlError(top, 0xE1201465);
  manager->ServiceControlError(&pumps, 0xE1201466);
  // Never created in the manager, so no element is found for it and its error goes nowhere: three
  // reports leave two entries.
  qk_expr::CDataElementSection stranger;
  manager->ServiceControlError(&stranger, 0xE1201467);
  ASSERT_EQ(2u, manager->AsyncErrors.size());
  EXPECT_EQ(top, manager->AsyncErrors[0].first);
  EXPECT_EQ(0xE1201465u, manager->AsyncErrors[0].second);
  EXPECT_EQ(local, manager->AsyncErrors[1].first);
  EXPECT_EQ(0xE1201466u, manager->AsyncErrors[1].second);
  // The section is on the stack, so the manager has to let go of it before the test returns.
  manager->RemoveSection(top, &pumps);
  SetProjectManager(nullptr);
  QKThreadId = savedThread;
  PLog = savedLog;
}

}  // namespace
