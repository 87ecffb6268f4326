// Data element sections: creation with and without backup and with a
// common container, Invoke, attribute editing outside editing, the
// section chain, the tree's queue of new elements, and reading retained
// values back from a scripted storage.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "element_fixture.h"
#include "qk_err/codes.h"
#include "qk_expr/engine.h"
#include "qk_net/adpdata.h"

namespace {

using namespace qk_test;
using namespace qk_expr;

// Builds data element sections on a test compiler and checks how they are created, chained,
// initialized and refilled from backup. Create makes a section through the compiler's tree and
// gives back the section, or null, together with the result code; the caller ends such a section
// with Free. Much of what a section does hangs on bits in its RTFlags and Scope and in the
// engine's Flags, so tests flip one bit and repeat a call. The backup tests share a fixture with a
// scripted storage whose log shows the order of opening, fetching and stopping.
CDataElementSection* Create(CElementCompiler& c, DWORD kind, DWORD rt, DWORD flags, const char* name, DWORD& code) {
  CIdSection* s = nullptr;
  code = c.Tree.CreateSection(kind, rt, 0, flags, DWORD(std::strlen(name)), name, s);
  return s ? dynamic_cast<CDataElementSection*>(s) : nullptr;
}

// Ends the section before its storage is released; the other order would run Done on freed memory.
// s must not be null.
void Free(CDataElementSection* s) {
  s->Done();
  void* p = s;
  rtbase::StorageFree(p);
}

TEST(DataSection, CreateWithAndWithoutBackup) {
  CElementCompiler c;
  c.Backup = true;
  // The section copies this period when it is created with backup, as the check for 60000 below
  // shows.
  c.BackupPeriod = 60000;
  const DWORD global = skGlobal | skHasAttributes;
  DWORD code = 1;
  CDataElementSection* s = Create(c, global, 0, 0, "g", code);
  ASSERT_EQ(code, 0u);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->RTFlags & rtfBackuped);
  EXPECT_EQ(s->BackupPeriod, 60000u);
  EXPECT_EQ(s->Scope, kInitialScope);
  EXPECT_EQ(s->GetId2().Text, std::string("g"));
  for (DWORD id : s->EventMethodIds) EXPECT_EQ(id, kNoHandle);
  Free(s);
  // The flag 0x100 never has backup, whatever the engine has.
  s = Create(c, global, 0, kCreateWithoutBackup, "n", code);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->RTFlags & rtfBackuped);
  Free(s);
  // With backup off in the engine, a section gets none even without the creation flag.
  c.Backup = false;
  s = Create(c, global, 0, 0, "o", code);
  EXPECT_FALSE(s->RTFlags & rtfBackuped);
  Free(s);
}

// A remote section record that keeps the attribute sets handed to it.
class CAttributeRecordLink : public CRemoteSectionLink {
 public:
  // One recorded call. The attribute set is held by value, so it can be compared after the call
  // has returned.
  struct TCall {
    bool Check;
    qk_clnt::TAttributeSet Attributes;
  };
  std::vector<TCall> Calls;
  // This and the next overrides answer as a record with no connection, no current server and no
  // stored values; the test looks at the recorded attribute calls.
  bool IsConnected() override { return false; }
  INT CurrentServerItem() override { return -1; }
  bool CurrentServer(TServerDescription&) override { return false; }
  DWORD dbGetHistoricalValue(CDataElement*, qk_def::TValue*, INT, DWORD, const qk_def::CUTC&, TSequentialState*,
                             DWORD&, CHistoricalValueInfo*) override {
    return qk_err::ecDBNoData;
  }
  void RegisterInternallyUsedAttributes(bool check, const qk_clnt::TAttributeSet& attributes) override {
    Calls.push_back({check, attributes});
  }
};

TEST(DataSection, OnlyAnImportedSectionOfARunningApplicationHandsOnTheAttributesItsReadersUse) {
  qk_clnt::TAttributeSet used{};
  // Attribute n sits in entry n / 8 at bit n % 8: 97 sets bit 1 of entry 12, and 3 sets bit 3 of
  // entry 0.
  used.bits[97 / 8] |= 1u << (97 % 8);
  used.bits[3 / 8] |= 1u << (3 % 8);
  // The second and third cases each drop one of the two conditions, so both are shown to be
  // needed.
  struct TCase {
    const char* What;
    DWORD Kind;
    DWORD RT;
    bool Handed;
  } cases[] = {
      {"imported, running", skRemoteAttributes, rtfRun, true},
      {"imported, not running", skRemoteAttributes, 0, false},
      {"local, running", 0, rtfRun, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    CElementCompiler c;
    DWORD code = 1;
    CDataElementSection* s = Create(c, k.Kind, 0, 0, "imp", code);
    ASSERT_NE(s, nullptr);
    s->RTFlags |= k.RT;
    CAttributeRecordLink link;
    // link is a local of this round, so the section has to let go of it before the round ends.
    s->PRemoteSection = &link;
    s->RegisterInternallyUsedAttributes(used);
    ASSERT_EQ(link.Calls.size(), k.Handed ? 1u : 0u);
    if (k.Handed) {
      EXPECT_TRUE(link.Calls[0].Check) << "the remote section keeps only the attributes its elements have";
      EXPECT_EQ(0, std::memcmp(link.Calls[0].Attributes.bits, used.bits, sizeof used.bits));
    }
    // Without its record the section has nobody to tell.
    s->PRemoteSection = nullptr;
    // Also runs for the imported, running case, where a null record must be skipped and not
    // followed.
    s->RegisterInternallyUsedAttributes(used);
    Free(s);
  }
}

TEST(DataSection, CommonContainer) {
  CElementCompiler c;
  DWORD code = 1;
  // rtfHasContainer asks for the common container, which points back to its section and carries
  // rtfSectionSelf.
  CDataElementSection* s = Create(c, skHasAttributes, rtfHasContainer, 0, "c", code);
  ASSERT_EQ(code, 0u);
  ASSERT_NE(s->CommonContainer, nullptr);
  EXPECT_EQ(s->CommonContainer->Type, qk_def::vtUnknown);
  EXPECT_EQ(s->CommonContainer->Section, s);
  EXPECT_TRUE(s->CommonContainer->RTFlags & rtfSectionSelf);
  // Edited with a name: the container records its section_name.
  EXPECT_TRUE(s->CommonContainer->EditData()->GivenAttributes[0] & (1u << 2));
  EXPECT_FALSE(s->IsEmpty());  // it has a name
  // Only an edited section is asked whether it is empty.
  const DWORD asserted = AssertionCount();
  // Clearing the edit flag makes the next call a misuse, which is counted and not fatal:
  // AssertionCount grows by exactly one.
  s->RTFlags &= ~rtfEdit;
  s->IsEmpty();
  EXPECT_EQ(AssertionCount(), asserted + 1);
  Free(s);  // ends the container with it
  // A container that cannot be made leaves nothing behind.
  c.CreateFails = true;
  CDataElementSection* none = Create(c, skHasAttributes, rtfHasContainer, 0, "f", code);
  // The container's failure becomes the result of the whole creation, and the caller gets no
  // section to free.
  EXPECT_EQ(code, qk_err::ecGenericCompileError);
  EXPECT_EQ(none, nullptr);
}

TEST(DataSection, InvokeAndEditingOutsideEditing) {
  CElementCompiler c;
  CDataElementSection* s = c.Section("s");
  qk_def::TValue result{};
  // Without a method there is nothing to run: Invoke reports success and the scheduler hears
  // nothing.
  EXPECT_TRUE(s->Invoke(kNoHandle, nullptr, result));
  EXPECT_TRUE(c.Scheduler.Invocations.empty());
  // Invoke hands the section's own Arguments to the scheduler, so a value set here arrives with
  // method 12.
  qk_def::SetValueCard32(&s->Arguments[0], 5);
  EXPECT_TRUE(s->Invoke(12, nullptr, result));
  ASSERT_EQ(c.Scheduler.Invocations.size(), 1u);
  EXPECT_EQ(c.Scheduler.Invocations[0].MethodId, 12u);
  EXPECT_EQ(c.Scheduler.Invocations[0].Arguments[0].Card32, 5u);
  char text[8192] = "";
  bool flag = true;
  // Two refusals with the same code: first the section is not being edited, then it is edited but
  // has no container to hold the attribute.
  s->RTFlags &= ~rtfEdit;
  EXPECT_EQ(s->SetAttributeData(0, 23, 0, text, flag), qk_err::ecGenericCompileError);
  EXPECT_EQ(s->ResetAttributeData(0, 23, 0, flag), qk_err::ecGenericCompileError);
  s->RTFlags |= rtfEdit;  // edited, but no container
  EXPECT_EQ(s->SetAttributeData(0, 23, 0, text, flag), qk_err::ecGenericCompileError);
  // The section's procedures are listed by the scheduler for this section.
  s->DescribeProcedures(0, nullptr);
  ASSERT_EQ(c.Scheduler.DescribedSections.size(), 1u);
  EXPECT_EQ(c.Scheduler.DescribedSections[0], s);
}

TEST(DataSection, ChainWalkWithRemoval) {
  CDataElementSection a, b, d;
  CDataSectionChain chain;
  // The selector picks which entry of ChainLinks this chain uses, so a section can stand in one
  // chain without the other link being touched.
  chain.Selector = 1;
  // Preset to d to show that an empty chain does not write to the output.
  CDataElementSection* out = &d;
  EXPECT_FALSE(chain.GetFirst(out, false));
  EXPECT_EQ(out, &d);  // untouched
  chain.Queue(&a);
  chain.Queue(&b);
  chain.Queue(&a);  // already queued: the chain stays as it is
  chain.Queue(&d);
  EXPECT_EQ(a.ChainLinks[0], kSectionNotChained);  // the other selector's link
  std::vector<CDataElementSection*> seen;
  CDataElementSection* s = nullptr;
  // s is both the section to step from and the result; the walk ends when GetNext returns false.
  for (bool ok = chain.GetFirst(s, false); ok; ok = chain.GetNext(s, s, false)) seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<CDataElementSection*>{&a, &b, &d}));
  // Walking with removal: GetFirst without, GetNext with.
  ASSERT_TRUE(chain.GetFirst(s, false));
  // The flag removes the section stepped from, not the one reached: a leaves the chain and b
  // becomes its first.
  ASSERT_TRUE(chain.GetNext(s, s, true));  // removes a
  EXPECT_EQ(s, &b);
  EXPECT_EQ(chain.First, &b);
  EXPECT_EQ(a.ChainLinks[1], kSectionNotChained);
  ASSERT_TRUE(chain.GetNext(s, s, false));
  EXPECT_EQ(s, &d);
  // Nothing follows d, so the call returns false, but d is removed all the same and Last has to
  // move back to b.
  EXPECT_FALSE(chain.GetNext(s, s, true));  // removes the last
  EXPECT_EQ(chain.Last, &b);
  ASSERT_TRUE(chain.GetFirst(s, true));
  EXPECT_TRUE(chain.Empty());
  EXPECT_EQ(chain.Last, nullptr);
  chain.Queue(&a);
  chain.Queue(&b);
  // Emptying the chain has to reset each section's link as well; a stale link would make Queue
  // take b for already queued.
  chain.DequeueAll();
  EXPECT_TRUE(chain.Empty());
  EXPECT_EQ(b.ChainLinks[1], kSectionNotChained);
  const DWORD asserted = AssertionCount();
  // A walk needs a section to start from: null is asserted and gives false.
  EXPECT_FALSE(chain.GetNext(nullptr, s, false));
  EXPECT_EQ(AssertionCount(), asserted + 1);
}

TEST(DataSection, TreeQueuesNewVariablesWhileBuildingRunData) {
  CElementCompiler c;
  CDataElementSection* s = c.Section("s");
  // Added before efBuildsRunData is set, so this variable must not show up in the queue.
  auto* before = c.Element(s, "before", qk_def::vtInt16);
  before->Kind |= dkVar;
  c.Flags |= efBuildsRunData;
  auto* var = utilkit::StorageNew<CTestValueElement>();
  var->Kind = dekVar;
  var->SetId(1, "v");
  ASSERT_TRUE(c.Tree.AddElementToSection(0, nullptr, s, var));
  // Added while the flag is set, but a constant is not queued.
  auto* constant = utilkit::StorageNew<CTestValueElement>();
  constant->Kind = dekConst;
  constant->SetId(1, "k");
  ASSERT_TRUE(c.Tree.AddElementToSection(0, nullptr, s, constant));
  CDataElement* first = nullptr;
  // Takes var out of the queue, so the check for emptiness below proves that neither before nor
  // the constant was put in.
  ASSERT_TRUE(c.Tree.NewElements.GetFirst(first, true));
  EXPECT_EQ(first, var);
  EXPECT_TRUE(c.Tree.NewElements.Empty());
}

TEST(DataSection, InitializeSwitchesTheDataFlow) {
  CElementCompiler c;
  CDataElementSection* s = c.Section("s");
  auto* x = c.Element(s, "x", qk_def::vtInt16);
  // Set by hand so that its removal by Initialize can be seen.
  x->Kind |= dkDataFlow;
  EXPECT_EQ(s->Initialize(), 0u);  // not running: the flow goes off
  EXPECT_FALSE(x->Kind & dkDataFlow);
  s->RTFlags |= rtfRun;
  // Running and imported together bring the flow back: the kind bit returns and the state flags
  // record it.
  s->Scope |= scImported;
  EXPECT_EQ(s->Initialize(), 0u);
  EXPECT_TRUE(s->StateFlags & sfImportedOnly);
  EXPECT_TRUE(x->Kind & dkDataFlow);
  EXPECT_TRUE(x->StateFlags & sfDataFlowOn);
  // The engine's default scope bits.
  c.Flags |= scExported;
  // Scope bits have the same values in the engine's Flags and in a section's Scope, and
  // InitSection takes them over.
  s->InitSection();
  EXPECT_TRUE(s->Scope & scExported);
}

// One backed up section with a scalar x, an array a with the bounds 2 to 4 and an element without
// backup. The storage is scripted by each test and its calls are read back from Log.
struct BackupTest : ::testing::Test {
  CElementCompiler c;
  CTestBackupStorage storage;
  CDataElementSection* s = nullptr;
  CTestValueElement* x = nullptr;
  CTestValueElement* a = nullptr;
  CTestValueElement* plain = nullptr;

  void SetUp() override {
    c.Backup = true;
    c.Links.BackupStorage = &storage;
    // Appears in the storage's log as "open 3".
    c.CurrentBackupHandle = 3;
    s = c.Section("b");
    s->RTFlags |= rtfBackuped | rtfRun;
    x = c.Element(s, "x", qk_def::vtLongReal);
    a = c.Element(s, "a", qk_def::vtLongReal, true, 2, 4);
    plain = c.Element(s, "p", qk_def::vtLongReal);
    // x and a get backup indexes 0 and 1; plain gets neither flag nor index and must stay out of
    // the read.
    x->RTFlags |= rtfBackuped;
    x->BackupIndex = 0;
    a->RTFlags |= rtfBackuped;
    a->BackupIndex = 1;
  }
  // Lists the queued elements by removing them, so a second call without a new read gives an empty
  // list.
  std::vector<CDataElement*> Queued() {
    std::vector<CDataElement*> out;
    CDataElement* e = nullptr;
    while (s->BackupChain.GetFirst(e, true)) out.push_back(e);
    return out;
  }
};

TEST_F(BackupTest, ValuesAreStoredBack) {
  // The scalar's item is its backup index; the array's items count from
  // its low bound inside its own descriptor.
  storage.Items = {{0, 21.5}, {1, 1}, {2, 2}};
  // Item numbers in the array are index minus low bound: items 0, 1 and 2 fill a[2], a[3] and
  // a[4]. The script answers by item number alone, so x and a[2] both read 21.5.
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_EQ(Text(x->Values[0]), "21.5");
  EXPECT_EQ(Text(a->Values[2]), "21.5");
  EXPECT_EQ(Text(a->Values[4]), "2");
  ASSERT_FALSE(x->Calls.empty());
  EXPECT_EQ(x->Calls[0].Slot, 50);
  EXPECT_EQ(x->Calls[0].Mode, kBackupStoreMode);
  EXPECT_TRUE(plain->Calls.empty());
  EXPECT_EQ(storage.Log, (std::vector<std::string>{"open 3", "start 7", "fetch 0", "start 0", "fetch 0", "fetch 1",
                                                   "fetch 2", "start 7", "stop"}));
  // Elements read from backup are also queued in the section's backup chain, in the order they
  // were read.
  EXPECT_EQ(Queued(), (std::vector<CDataElement*>{x, a}));
  EXPECT_FALSE(c.Flags & efBackupReadFailed);
}

TEST_F(BackupTest, WarningsMarkTheEngineErrorsAreReturned) {
  storage.Items = {{0, 1}};
  storage.ItemCodes = {{0, 0x61201400}};  // a warning: skipped
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_TRUE(c.Flags & efBackupReadFailed);
  EXPECT_TRUE(x->Calls.empty());
  // Cleared by hand between the steps, so that each check sees a mark made by its own read.
  c.Flags &= ~efBackupReadFailed;
  // Item 0 reads well for x; item 1 first comes up in the array, and its error stops the read and
  // is returned.
  storage.ItemCodes = {{1, 0xE1201000}};  // an error ends the read
  EXPECT_EQ(s->ReadFinished(), 0xE1201000u);
  storage.ItemCodes.clear();
  // A failure to open is both returned and marked in the engine.
  storage.OpenResult = 0xE12014A0;
  EXPECT_EQ(s->ReadFinished(), 0xE12014A0u);
  EXPECT_TRUE(c.Flags & efBackupReadFailed);
  c.Flags &= ~efBackupReadFailed;
  storage.OpenResult = 0x6120149B;  // an unnamed section: no mark
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_FALSE(c.Flags & efBackupReadFailed);
  // Drops what the earlier reads queued, so that the list compared below comes from the next read
  // alone.
  Queued();
  storage.OpenResult = qk_err::ecBackupCreateInsteadOfOpen;  // nothing stored yet
  storage.Log.clear();
  EXPECT_EQ(s->ReadFinished(), 0u);
  // Nothing is fetched from a newly created storage, yet x and a are queued as after a normal
  // read.
  EXPECT_EQ(storage.Log, (std::vector<std::string>{"open 3"}));
  EXPECT_EQ(Queued(), (std::vector<CDataElement*>{x, a}));
  // Without rtfRun there is no backup to read.
  s->RTFlags &= ~rtfRun;
  storage.Log.clear();
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_TRUE(storage.Log.empty());
}

}  // namespace
