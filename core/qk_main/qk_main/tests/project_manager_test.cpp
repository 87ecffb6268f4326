// The project manager's element tree: local modules by file, section
// elements by scope, removal, renaming, the servers of imported sections,
// identification of elements and the local servers clients open.

#include <cstring>
#include <string>
#include <vector>

#include "ipclink/sockstart.h"
#include "../../qk_comp/tests/test_compiler.h"
#include "project_fixture.h"
#include "qk_main/client_stubs.h"
#include "qk_attr/attributes.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "qk_expr/server_lists.h"
#include "qk_tool/sourcetext.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"

namespace {

using qk::DWORD;
using namespace qk_main;
using pmtest::ManagerFixture;

DWORD Len(const char* s) { return static_cast<DWORD>(std::strlen(s)); }

std::string IdOf(CProjectElement* e) {
  char buf[130] = {};
  e->GetId(129, buf);
  return buf;
}

// A source section of the application with its server list.
class CSourceSection : public qk_expr::CDataElementSection {
 public:
  CSourceSection(const char* name, DWORD scope) {
    SetId(Len(name), name);
    Scope = scope;
  }
  ~CSourceSection() override {
    if (Servers != nullptr) {
      for (vlist::CListElem* e = Servers->first; e != nullptr;) {
        vlist::CListElem* next = e->next;
        auto* s = static_cast<qk_expr::CServerListElem*>(e);
        s->Done();
        void* p = s;
        rtbase::StorageFree(p);
        e = next;
      }
      delete Servers;
      Servers = nullptr;
    }
  }
  qk_expr::CServerListElem* AddServer(const char* address, DWORD scope, const char* modulePath, qk::INT position) {
    if (Servers == nullptr) Servers = new vlist::CList;
    auto* s = utilkit::StorageNew<qk_expr::CServerListElem>();
    vdstr::TDStringA* text = nullptr;
    utilkit::DStrAssignChars(text, address, Len(address));
    s->SetAddress(text);
    void* block = text;
    rtbase::StorageFree(block);
    s->ServerFlags = (s->ServerFlags & ~qk_expr::kServerScopeMask) | scope;
    if (modulePath != nullptr) utilkit::DStrAssignChars(s->ModulePath, modulePath, Len(modulePath));
    s->SourcePosition = position;
    Servers->Append(s);
    return s;
  }
};

constexpr DWORD kShared = qk_attr::sfScopeShared;
constexpr DWORD kImported = qk_attr::sfScopeImported;
constexpr DWORD kRemote = qk_attr::sfScopeRemote;

// The name the element bears in the manager's tree.
std::string TreeName(CProjectElement* e) {
  const char* chars = nullptr;
  DWORD n = 0;
  e->GetIdAddress(chars, n);
  return std::string(chars != nullptr ? chars : "", n);
}

using ProjectManager = ManagerFixture;

TEST_F(ProjectManager, LocalModulesByFileName) {
  // A longer name is cut to the longest identifier part, and is found again.
  const std::string kLongModuleName(qk_tool::kNamePartHigh, 'm');
  const std::string kLongModulePath = "/apps/" + kLongModuleName + "mmmmmm.qk";
  struct TRow {
    const char* Path;
    DWORD Status;
    const char* Name;
  };
  const TRow rows[] = {
      {"C:\\app\\Plant.qk", 0, "plant"},
      {"D:\\other\\PLANT.QK", 0, "plant"},  // the same module name: the same module
      {"pump.qk", 0, "pump"},
      {"/home/op/apps/Pump.qk", 0, "pump"},  // '/' divides a path as '\\' does
      {kLongModulePath.c_str(), 0, kLongModuleName.c_str()},
      {kLongModulePath.c_str(), 0, kLongModuleName.c_str()},
      {"", qk_err::ecUnableToRunUnnamedModule, nullptr},
      {"C:\\dir\\", qk_err::ecUnableToRunUnnamedModule, nullptr},
  };
  CLocalModule* first = nullptr;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Path);
    CLocalModule* m = nullptr;
    EXPECT_EQ(row.Status, manager->CreateLocalModule(nullptr, nullptr, Len(row.Path), row.Path, m));
    if (row.Name == nullptr) {
      EXPECT_EQ(nullptr, m);
      continue;
    }
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(std::string(row.Name), IdOf(m));
    EXPECT_EQ(pekLocalModule, m->GetKind());
    if (first == nullptr) first = m;
  }
  CLocalModule* again = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 15, "C:\\app\\Plant.qk", again));
  EXPECT_EQ(first, again);
  char path[260];
  first->GetFilePath(259, path);
  EXPECT_STREQ("C:\\app\\Plant.qk", path);  // the first file keeps the module
  EXPECT_EQ(3u, manager->Runnable.count);
  EXPECT_EQ(3u, manager->ElementCount);
  EXPECT_EQ(0u, first->ElementIndex);
}

TEST_F(ProjectManager, SectionElementsByScopeAndTheRunnableOrder) {
  CLocalModule* top = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "main.qk", top));
  CSourceSection imported("Vzdalena", kImported), shared("Sdilena", kShared),
      synchronised("Synchro", kShared | kImported), plain("Mistni", 0);

  CProjectElement* r = manager->CreateSection(top, &imported);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(pekRemoteSection, r->GetKind());
  EXPECT_EQ(manager->RemoteSections, r->Section);

  CProjectElement* l = manager->CreateSection(top, &shared);
  ASSERT_NE(nullptr, l);
  EXPECT_EQ(pekLocalSection, l->GetKind());
  EXPECT_EQ(top, l->Section);  // a local section goes into its module
  EXPECT_EQ("Sdilena", IdOf(l));
  EXPECT_EQ("main.Sdilena", [&] {
    char b[130];
    l->GetLongId(129, b);
    return std::string(b);
  }());

  CProjectElement* last = manager->CreateSection(top, &synchronised);
  CProjectElement* syncLocal = manager->LocalElementOf(&synchronised);
  CProjectElement* syncRemote = manager->RemoteElementOf(&synchronised);
  ASSERT_NE(nullptr, syncLocal);
  ASSERT_NE(nullptr, syncRemote);
  EXPECT_EQ(syncRemote, last);  // the element created last

  EXPECT_EQ(nullptr, manager->CreateSection(top, &plain));

  // Local elements in creation order, then the remote ones in theirs.
  const std::vector<CProjectElement*> expected = {top, l, syncLocal, r, syncRemote};
  ASSERT_EQ(expected.size(), manager->Runnable.count);
  for (DWORD i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], manager->RunnableAt(i)) << i;

  // In the tree, remote elements are named by distinct hexadecimal numbers.
  const std::string a = TreeName(r), b = TreeName(syncRemote);
  EXPECT_EQ("Vzdalena", IdOf(r));  // their identifier is their section's
  EXPECT_NE(a, b);
  for (const std::string& id : {a, b}) {
    EXPECT_LE(id.size(), 8u);
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789ABCDEF"));
  }
}

TEST_F(ProjectManager, RemovingASectionTakesBothElementsAndIsHarmlessTwice) {
  CLocalModule* top = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "main.qk", top));
  CSourceSection synchronised("Synchro", kShared | kImported), other("Jina", kImported), never("Nikdy", kShared);
  manager->CreateSection(top, &synchronised);
  CProjectElement* kept = manager->CreateSection(top, &other);
  ASSERT_EQ(4u, manager->Runnable.count);

  manager->RemoveElement(top, &synchronised);
  EXPECT_EQ(nullptr, manager->LocalElementOf(&synchronised));
  EXPECT_EQ(nullptr, manager->RemoteElementOf(&synchronised));
  ASSERT_EQ(2u, manager->Runnable.count);
  EXPECT_EQ(top, manager->RunnableAt(0));
  EXPECT_EQ(kept, manager->RunnableAt(1));
  CProjectElement* found = nullptr;
  EXPECT_EQ(qk_err::ecUnknownSection, manager->IdentifyProjectElement(12, "main.Synchro", KindMask(pekLocalSection), found));

  manager->RemoveSection(top, &synchronised);  // nothing left to remove
  manager->RemoveModule(top, &never);          // never had elements
  EXPECT_EQ(2u, manager->Runnable.count);
}

TEST_F(ProjectManager, SetLocalModuleFilePathRenamesTheModule) {
  CLocalModule* m = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 11, "C:\\a\\Old.qk", m));
  manager->SetLocalModuleFilePath(m, 13, "C:\\b\\Novy.qk");
  EXPECT_EQ("novy", IdOf(m));
  char path[260];
  m->GetFilePath(259, path);
  EXPECT_STREQ("C:\\b\\Novy.qk", path);
  CProjectElement* found = nullptr;
  EXPECT_EQ(0u, manager->IdentifyProjectElement(8, "l i.novy", KindMask(pekLocalModule), found));
  EXPECT_EQ(m, found);
  EXPECT_EQ(qk_err::ecUnknownModule, manager->IdentifyProjectElement(3, "old", KindMask(pekLocalModule), found));
  EXPECT_EQ(nullptr, found);

  // A module outside the tree only takes the new path and name.
  auto* loose = utilkit::StorageNew<CLocalModule>();
  manager->SetLocalModuleFilePath(loose, 6, "x\\y.qk");
  EXPECT_EQ("y", IdOf(loose));
  EXPECT_EQ(nullptr, loose->LinkedTree);
  loose->Done();
  void* p = loose;
  rtbase::StorageFree(p);
}

TEST_F(ProjectManager, IdentifyProjectElement) {
  CLocalModule* plant = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "plant.qk", plant));
  CSourceSection kotel("Kotel", kShared), hala("Hala", kShared);
  kotel.Kind |= qk_expr::kKindQualifiedName;  // its name is shared with another section's
  CProjectElement* kotelElement = manager->CreateSection(plant, &kotel);
  CProjectElement* halaElement = manager->CreateSection(plant, &hala);
  ASSERT_NE(nullptr, kotelElement);
  ASSERT_NE(nullptr, halaElement);

  struct TRow {
    const char* Id;
    DWORD Mask;
    DWORD Status;
    CProjectElement* Expected;
  };
  const DWORD sections = KindMask(pekLocalSection) | KindMask(pekRemoteSection);
  const TRow rows[] = {
      {"plant", KindMask(pekLocalModule), 0, plant},
      {"plant", 0, 0, plant},  // any kind
      {"plant", 1, 0, plant},
      {"l i.plant", KindMask(pekLocalModule), 0, plant},
      {"nosuch.plant", KindMask(pekLocalModule), 0, plant},  // a qualifier that is no section is ignored
      {"plant", KindMask(pekLocalSection), qk_err::ecUnknownSection, nullptr},  // not found by mask
      {"plant", KindMask(pekRemoteModule), qk_err::ecUnknownModule, nullptr},
      {"Hala", KindMask(pekLocalSection), 0, halaElement},
      {"plant.Hala", sections, 0, halaElement},
      {"Kotel", KindMask(pekLocalSection), qk_err::ecIdentifierRequiresQualification, nullptr},
      {"plant.Kotel", KindMask(pekLocalSection), 0, kotelElement},
      {"l i.Hala", KindMask(pekLocalSection), qk_err::ecUnknownSection, nullptr},  // not in that section
      {"zzz", KindMask(pekLocalModule), qk_err::ecUnknownModule, nullptr},
      {"a.b.c.d", 0, qk_err::ecInvalidIdentifier, nullptr},
      {"a.b.c", 0, qk_err::ecInvalidIdentifier, nullptr},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Id);
    CProjectElement* found = reinterpret_cast<CProjectElement*>(1);
    EXPECT_EQ(row.Status, manager->IdentifyProjectElement(Len(row.Id), row.Id, row.Mask, found));
    EXPECT_EQ(row.Expected, found);
  }
  const std::string tooLong = std::string(64, 'x');
  CProjectElement* found = nullptr;
  EXPECT_EQ(qk_err::ecInvalidIdentifier,
            manager->IdentifyProjectElement(Len(tooLong.c_str()), tooLong.c_str(), 0, found));
  EXPECT_EQ(2u + 1u, manager->Runnable.count);  // nothing changed
}

TEST_F(ProjectManager, MatchingSearchSelectsNamesByPatternAndModule) {
  CLocalModule* plant = nullptr;
  CLocalModule* other = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "plant.qk", plant));
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "other.qk", other));
  CSourceSection kotel("Kotel", kShared);
  CProjectElement* kotelElement = manager->CreateSection(plant, &kotel);
  ASSERT_NE(nullptr, kotelElement);
  ASSERT_EQ(plant, kotelElement->Section);

  struct TRow {
    const char* Pattern;
    qk_expr::CIdSection* Filter;
    int Sign;  // of Compare against the element "Kotel" of plant
  };
  const TRow rows[] = {
      {"Kotel", nullptr, 0},  {"Ko*", nullptr, 0},    {"K?tel", nullptr, 0},   {"*", nullptr, 0},
      {"", nullptr, 0},       {"Ko*", plant, 0},      {"kotel", nullptr, 1},   // letter case counts: "k" > "K"
      {"A*", nullptr, -1},    {"Kotelna", nullptr, 1}, {"K?t", nullptr, -1},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Pattern);
    CMatchingSearchHelper key;
    key.AssignId(Len(row.Pattern), row.Pattern);
    key.ModuleFilter = row.Filter;
    const int r = key.Compare(kotelElement);
    EXPECT_EQ(row.Sign, r == 0 ? 0 : (r < 0 ? -1 : 1));
    key.Done();
  }
  // A matching name under another module is told apart by the filter.
  CMatchingSearchHelper key;
  key.AssignId(Len("Ko*"), "Ko*");
  key.ModuleFilter = other;
  EXPECT_EQ(other->Compare(plant), key.Compare(kotelElement));
  EXPECT_NE(0, key.Compare(kotelElement));
  key.Done();
}

TEST_F(ProjectManager, OpenLocalServer) {
  // A module whose Open answers what the test sets.
  auto* probe = utilkit::StorageNew<pmtest::CProbeModule>();
  probe->Init(manager, nullptr, nullptr, nullptr);
  ASSERT_TRUE(manager->CreateElementSections());
  manager->ElementTree.SetSection(manager->LocalModules);
  probe->SetIdAddress("pump", 4);
  ASSERT_TRUE(manager->AddRunnableElement(probe));
  CSourceSection shared("Hala", kShared);
  ASSERT_NE(nullptr, manager->CreateSection(probe, &shared));

  // A client of this process (the probe module only keeps it; the local
  // section admits it without checks).
  CClientDataStub stub;
  stub.Init(qk_clnt::afModule, nullptr, nullptr, nullptr);
  CLogInADPHandler* client = &stub;
  auto name = [](const char* text) {
    qk_expr::TStr128_ n{};
    std::strncpy(n.Text, text, kOpenNameHigh);
    return n;
  };
  struct TRow {
    DWORD Kind;
    const char* Name;
    bool WithClient;
    DWORD Answer;
    DWORD Status;
  };
  const TRow rows[] = {
      {kOpenModule, "pump", true, 0, 0},
      {kOpenModule, "pump", true, vnet::stAskAuthorization, 0},  // pending counts as opened
      {kOpenModule, "pump", true, qk_err::ecUnknownClient, qk_err::ecUnknownClient},
      {kOpenModule, "pump", false, 0, qk_err::ecUnknownClient},
      {kOpenSection, "pump", true, 0, qk_err::ecUnknownSection},  // a module opened as a section
      {kOpenModule, "Hala", true, 0, qk_err::ecUnknownModule},    // a section opened as a module
      {kOpenModule, "nic", true, 0, qk_err::ecUnknownModule},
      {kOpenModule, "a.b.c.d", true, 0, qk_err::ecInvalidIdentifier},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Name);
    probe->Answer = row.Answer;
    probe->Client = nullptr;
    CLocalElement* out = nullptr;
    EXPECT_EQ(row.Status, manager->OpenLocalServer(row.Kind, name(row.Name), 77, row.WithClient ? client : nullptr, &out));
    const bool reachedOpen = row.WithClient && std::strcmp(row.Name, "pump") == 0 && row.Kind == kOpenModule;
    EXPECT_EQ(reachedOpen ? probe : nullptr, out);
    EXPECT_EQ(reachedOpen ? client : nullptr, probe->Client);
  }
  // A local section admits through its own Open.
  CLocalElement* out = nullptr;
  EXPECT_EQ(0u, manager->OpenLocalServer(kOpenSection, name("pump.Hala"), 0, client, &out));
  ASSERT_NE(nullptr, out);
  EXPECT_TRUE(out->LookupClient(client));
  EXPECT_EQ(0u, out->Close(client, false, 0, false, false));
  // A name of 128 characters without a terminator is refused unread past its bound.
  qk_expr::TStr128_ full;
  std::memset(full.Text, 'x', sizeof full.Text);
  EXPECT_EQ(qk_err::ecUnknownModule, manager->OpenLocalServer(kOpenModule, full, 0, client, nullptr));
}

TEST_F(ProjectManager, ServersOfImportedSections) {
  ASSERT_EQ(0u, vnet::StartupSockets());
  CLocalModule* top = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "main.qk", top));
  CSourceSection a("A", kImported), b("B", kImported), c("C", kImported), d("D", kImported);
  // Locally imported: the server file is started in this process, once.
  qk_expr::CServerListElem* local = a.AddServer("127.0.0.1", kImported, "C:\\srv\\Pump.qk", 310);
  b.AddServer("127.0.0.1", kImported, "C:\\jinde\\pump.qk", 420);
  // Remotely imported by name without a mask: the browser looks for it.
  c.AddServer("plant.example", kImported | kRemote, "plant.qk", 5);
  // An address to resolve from its host name: the resolver answers the window.
  qk_expr::CServerListElem* byName = d.AddServer("localhost", kImported, nullptr, 7);
  byName->ServerFlags |= qk_expr::svMadeBySection;  // no module to start for it
  ASSERT_FALSE(byName->AddressValid);
  ASSERT_NE(nullptr, local);

  manager->CreateSection(top, &a);
  manager->CreateSection(top, &b);
  CProjectElement* pump = nullptr;
  ASSERT_EQ(0u, manager->IdentifyProjectElement(8, "l i.pump", KindMask(pekLocalModule), pump));
  EXPECT_EQ(420, pump->DeclarationPosition);  // the position of the server that named it last
  DWORD modules = 0;
  for (DWORD i = 0; i < manager->Runnable.count; ++i)
    if (manager->RunnableAt(i)->GetKind() == pekLocalModule) ++modules;
  EXPECT_EQ(2u, modules);  // main and pump
  EXPECT_TRUE(manager->Scanned.empty());

  manager->CreateSection(top, &c);
  EXPECT_EQ((std::vector<std::string>{"plant.example"}), manager->Scanned);
  EXPECT_NE(0u, manager->State & pmScanning);

  manager->CreateSection(top, &d);
  EXPECT_NE(0u, manager->State & pmResolvingNames);
  ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(kMsgNameResolved); }));
  for (const pmtest::TPosted& p : manager->Posted)
    if (p.Msg == kMsgNameResolved) {
      EXPECT_EQ(reinterpret_cast<qk::LPARAM>(byName), p.LParam);
    }

  manager->RemoveElement(top, &c);
  EXPECT_EQ((std::vector<std::string>{"plant.example"}), manager->Forgotten);
  manager->Done();
  manager = nullptr;
  vnet::CleanupSockets();
}

TEST_F(ProjectManager, AServerWithoutModuleNameStartsNothing) {
  CLocalModule* top = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "main.qk", top));
  CSourceSection a("A", kImported);
  a.AddServer("127.0.0.1", kImported, "", 9);
  manager->CreateSection(top, &a);
  EXPECT_EQ(2u, manager->Runnable.count);  // main and the remote section only
  EXPECT_EQ(0u, manager->ErrorCount);      // an informative status is no compile error
}

TEST_F(ProjectManager, AServerModuleThatCannotStartIsACompileErrorAndTheRestGoesOn) {
  CLocalModule* top = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 8, "main.qk", top));
  // A section of no module stands in "l i" under the name "pump", so a
  // server module of that name cannot be added beside it.
  CSourceSection shared("pump", kShared);
  ASSERT_NE(nullptr, manager->CreateSection(nullptr, &shared));
  CSourceSection a("A", kImported);
  a.AddServer("127.0.0.1", kImported, "C:\\srv\\pump.qk", 310);
  a.AddServer("127.0.0.1", kImported, "C:\\srv\\valve.qk", 330);
  manager->CreateSection(top, &a);

  ASSERT_EQ(1u, manager->CompileErrors.size());
  EXPECT_EQ(310, manager->CompileErrors[0].Position);
  EXPECT_TRUE(qk_err::IsError(manager->CompileErrors[0].Code));
  EXPECT_EQ(1u, manager->ErrorCount);
  CProjectElement* e = nullptr;
  EXPECT_EQ(qk_err::ecUnknownModule, manager->IdentifyProjectElement(8, "l i.pump", KindMask(pekLocalModule), e));
  // The next server of the list was still started.
  ASSERT_EQ(0u, manager->IdentifyProjectElement(9, "l i.valve", KindMask(pekLocalModule), e));
  EXPECT_EQ(330, e->DeclarationPosition);
}

namespace {
const char kSourceOfTop[] = "settings end_settings;";
qk_comp::CCompiler* MakeCompilerWithSource() { return new qk_test::CTestCompiler(kSourceOfTop); }
}  // namespace

TEST_F(ProjectManager, GetSourceTextBufferOnlyForALocalModuleWithItsText) {
  qk_expr::CSourceTextBuffer* buffer = nullptr;
  CLocalModule* bare = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 7, "bare.qk", bare));
  EXPECT_FALSE(manager->GetSourceTextBuffer(bare, buffer));  // no compiler
  EXPECT_EQ(nullptr, buffer);

  const TCompilerMaker previous = SetCompilerMaker(MakeCompilerWithSource);
  CLocalModule* top = nullptr;
  const DWORD made = manager->CreateLocalModule(nullptr, nullptr, 6, "top.qk", top);
  SetCompilerMaker(previous);
  ASSERT_EQ(0u, made);
  ASSERT_NE(nullptr, top->GetCompiler());
  ASSERT_TRUE(manager->GetSourceTextBuffer(top, buffer));
  EXPECT_EQ(top->GetCompiler()->PRootSource, buffer);
  EXPECT_EQ(sizeof kSourceOfTop - 1, buffer->GetDataSize());

  // A module whose compiler holds no text.
  top->GetCompiler()->PRootSource = nullptr;
  EXPECT_FALSE(manager->GetSourceTextBuffer(top, buffer));
  top->GetCompiler()->PRootSource = buffer;

  CSourceSection sync("S", kShared | kImported);
  manager->CreateSection(top, &sync);
  for (CProjectElement* other : {manager->LocalElementOf(&sync), manager->RemoteElementOf(&sync),
                                 static_cast<CProjectElement*>(nullptr)}) {
    buffer = nullptr;
    EXPECT_FALSE(manager->GetSourceTextBuffer(other, buffer));
    EXPECT_EQ(nullptr, buffer);
  }
}

TEST_F(ProjectManager, AccessorsAndNoProjectElementByValue) {
  CProjectElement* e = nullptr;
  qk_comp::CCompiler* c = nullptr;
  EXPECT_FALSE(manager->GetTopElement(e));
  EXPECT_FALSE(manager->GetTopCompiler(c));
  CLocalModule* m = nullptr;
  ASSERT_EQ(0u, manager->CreateLocalModule(nullptr, nullptr, 6, "top.qk", m));
  manager->TopElement = m;
  EXPECT_TRUE(manager->GetTopElement(e));
  EXPECT_EQ(m, e);
  EXPECT_FALSE(manager->GetTopCompiler(c));  // no compiler maker entered
  EXPECT_EQ(nullptr, manager->GetProjectElement(1, 3, "top", 3, "top"));
}

}  // namespace
