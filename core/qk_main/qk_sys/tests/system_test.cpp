// The system instrument: resolution of every record of the procedure table
// through its own name and through `system`, the withdrawn and hidden
// records, the procedure list, the dispatch of registered and missing
// bodies, and the completion of name look-ups by messages 1209 and 1218.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "ipclink/resolve.h"
#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_desc/procedures.h"
#include "qk_serv/instrument_manager.h"
#include "qk_sys/module.h"
#include "qk_sys/system.h"
#include "views/view.h"
#include "w32/message.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_sys::CSystem;

// Keeps the compile messages the instrument reports.
class CRecordingSystem : public CSystem {
 public:
  std::vector<std::string> Warnings;
  std::vector<std::string> Errors;
  // The text comes as a buffer with its highest index, so its length is measured within that
  // bound. The message is kept here and not passed to the base class.
  void AddCompileWarning(DWORD high, const char* text) override {
    Warnings.emplace_back(text, rtbase::StrLength(high, text));
  }
  void AddCompileError(INT position, DWORD high, const char* text) override {
    // The errors these tests provoke must carry position -1; another one fails the test from
    // inside the override.
    EXPECT_EQ(position, -1);
    Errors.emplace_back(text, rtbase::StrLength(high, text));
  }
};

// The compiler's built-in receiver names and one system instrument.
class SystemInstrumentTest : public ::testing::Test {
 protected:
  qk_comp::CInstrumentAdministrator administrator{nullptr};
  // The administrator gets only a pointer to it through PSystem; TearDown releases the instrument.
  CRecordingSystem* system = new CRecordingSystem;

  void SetUp() override {
    administrator.Init(true, false);
    // From here GetInstrument answers with this recording instance for the built-in names, which
    // Resolve checks on each use.
    administrator.PSystem = system;
  }
  void TearDown() override { qk_vinst::DestroyInstrument(system); }

  // Resolves a call through a name as the administrator does: the name's
  // entry is recorded first.
  DWORD Resolve(const char* instrument, const std::string& call, std::string* declared = nullptr) {
    qk_comp::CInstrumentsTreeElem* entry = administrator.FindEntry(63, instrument);
    EXPECT_NE(entry, nullptr) << instrument;
    // GetInstrument has a side effect the next step needs: it leaves the entry's handle in
    // ClassElement. GetIdOfName takes no receiver, so it is this recorded handle that tells it
    // through which name the call was made. The look-up must therefore come before it, each time.
    EXPECT_EQ(administrator.GetInstrument(entry->Handle, nullptr, true), system);
    EXPECT_EQ(system->ClassElement, entry->Handle);
    // The "?" shows whether the look-up wrote the declaration; a call that does not resolve is
    // expected to leave "" here.
    char out[64] = "?";
    const DWORD id = system->GetIdOfName(DWORD(call.size()), call.c_str(), false, sizeof out - 1, out);
    if (declared) *declared = out;
    return id;
  }
};

// The call the compiler builds for a declaration: the argument letters
// without "&" ("*" given a long real), the result when there is one.
std::string CallOf(const char* signature) {
  std::string call;
  for (const char* p = signature; *p; ++p) {
    // Example: "GetDate#&i&c&c&c" gives the call "GetDate#iccc", and a "*" in the declaration
    // becomes "R".
    if (*p == '&') continue;
    call += *p == '*' ? 'R' : *p;
  }
  return call;
}

// "Print#s#l" gives "Print"; a text without "#" comes back whole, because substr then takes
// everything.
std::string NameOf(const char* signature) {
  const std::string s = signature;
  return s.substr(0, s.find('#'));
}

TEST_F(SystemInstrumentTest, EveryRecordResolvesThroughItsOwnNameAndThroughSystem) {
  // The order has to follow the groups, since the name is picked by group - kGroupSystem. The
  // withdrawn group has no name here.
  const char* const kInstruments[] = {"system", "core", "files", "printer", "date"};
  DWORD expectedFirst = 0;
  for (DWORD group = qk_sys::kFirstGroup; group <= qk_sys::kLastGroup; ++group) {
    const qk_sys::TProcedureGroup& g = qk_sys::ProcedureGroup(group);
    // Each group must start right after the last id of the one before, and the first at 0.
    // Together with the check after the loop this proves that the loop over all ids below covers
    // every group.
    ASSERT_EQ(g.FirstId, expectedFirst) << group;  // ids run through all groups without gaps
    expectedFirst = g.LastId + 1;
  }
  ASSERT_EQ(expectedFirst, qk_sys::kProcedureCount);

  for (DWORD id = 0; id < qk_sys::kProcedureCount; ++id) {
    const qk_sys::TSystemProcedure& p = qk_sys::SystemProcedure(id);
    const DWORD group = qk_sys::GroupOfId(id);
    const std::string call = CallOf(p.Signature);
    SCOPED_TRACE(std::to_string(id) + " " + call);
    std::string declared;
    // One instrument serves the whole loop, so messages left from the previous record would be
    // counted for this one.
    system->Warnings.clear();
    system->Errors.clear();
    // Withdrawn records belong to no instrument of their own and are tried through `system` only.
    if (group != qk_sys::kGroupWithdrawn) {
      EXPECT_EQ(Resolve(kInstruments[group - qk_sys::kGroupSystem], call, &declared), id);
      EXPECT_EQ(declared, p.Signature);
      EXPECT_TRUE(system->Warnings.empty());
      EXPECT_TRUE(system->Errors.empty());
    }
    // Errors needs no second clearing: the branch above expects it empty, and for a withdrawn
    // record nothing has been resolved since it was cleared.
    system->Warnings.clear();
    EXPECT_EQ(Resolve("system", call, &declared), id);
    EXPECT_EQ(declared, p.Signature);
    // Through `system` the id is found in all cases and only the message differs: an error for a
    // withdrawn record, silence for the group of `system` itself, and one warning for the other
    // groups.
    if (group == qk_sys::kGroupWithdrawn) {
      EXPECT_EQ(p.Flags, qk_sys::pfWithdrawn);
      EXPECT_TRUE(system->Warnings.empty());
      ASSERT_EQ(system->Errors.size(), 1u);
      EXPECT_EQ(system->Errors[0], "Volání zastaralé systémové procedury nezpůsobí žádnou činnost."_cz);
    } else if (group == qk_sys::kGroupSystem) {
      EXPECT_TRUE(system->Warnings.empty());
      EXPECT_TRUE(system->Errors.empty());
    } else {
      EXPECT_TRUE(system->Errors.empty());
      ASSERT_EQ(system->Warnings.size(), 1u);
      // For GetDate the warning names system.GetDate and ends with the instrument to be used
      // instead, taken from the procedure's group.
      EXPECT_EQ(system->Warnings[0], "Procedura system." + NameOf(p.Signature) +
                                         " je zastaralá, použijte stejnou metodu systémového přístroje "_cz +
                                         qk_sys::ProcedureGroup(group).Instrument);
    }
  }
}

TEST_F(SystemInstrumentTest, CallsOutsideTheAddressedGroupDoNotResolve) {
  std::string declared;
  // GetDate belongs to `date`, so under `core` the id is 0xFFFFFFFF and the declaration comes back
  // empty.
  EXPECT_EQ(Resolve("core", "GetDate#iccc", &declared), 0xFFFFFFFFu);
  EXPECT_EQ(declared, "");
  EXPECT_EQ(Resolve("files", "GetActiveDir#slC"), 0xFFFFFFFFu);
  // The same call resolves under its own instrument, so the refusal under `core` comes from the
  // receiver and not from the form of the call.
  EXPECT_EQ(Resolve("date", "GetDate#iccc"), 155u);
  EXPECT_EQ(Resolve("system", "NoSuchProcedure#"), 0xFFFFFFFFu);
  EXPECT_EQ(Resolve("printer", "Print#s#l"), 0xFFFFFFFFu);  // no form with a result
  // A look-up that finds nothing reports nothing by itself; the caller learns it from the returned
  // id alone.
  EXPECT_TRUE(system->Warnings.empty());
  EXPECT_TRUE(system->Errors.empty());
}

TEST_F(SystemInstrumentTest, FirstFittingFormWinsAndAResultPicksAFormWithOne) {
  // The letters between the two "#" are the arguments and the letter after the second is the
  // result. "DateToJD#iccR" and "DateToJD#icc#R" thus carry the same letters but ask for different
  // forms, 165 and 166.
  const struct {
    const char* call;
    DWORD id;
  } cases[] = {
      {"DateToJD#iccR", 165},      // the date and a variable for the JD
      {"DateToJD#icc#R", 166},     // the JD as the result
      {"DateToJD#iccI#R", 167},    // with a bias
      {"DateToJD#iccccRR", 170},   // date, time, variable
      {"DateToJD#iccccR#R", 171},  // date and time, result
      {"DateToJD#iccccRI#R", 172},
      {"DateToJD#bbbR", 165},      // any numeric letter fits a numeric parameter
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve("date", c.call), c.id) << c.call;
  // With "#R" the number goes into a variable; with "##R" there are no arguments and the number is
  // the result.
  EXPECT_EQ(Resolve("system", "Rand#R"), 25u);
  EXPECT_EQ(Resolve("system", "Rand##R"), 26u);
}

// Records the signatures and parameter names a procedure list gives.
class CListingEnumerator : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<std::string> Signatures;
  std::vector<std::string> Names;
  std::vector<DWORD> Kinds;
  // names is a single text with the parameter names separated by spaces, as in "Year Month Day
  // DayOfWeek". Both texts come with their highest index and are measured within it.
  void EnumeratedSignature2(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature, DWORD namesHigh,
                            const char* names, const vdstr::TDStringA*, void*) override {
    EXPECT_TRUE(implemented);
    Kinds.push_back(kinds);
    Signatures.emplace_back(signature, rtbase::StrLength(sigHigh, signature));
    Names.emplace_back(names, rtbase::StrLength(namesHigh, names));
  }
};

TEST_F(SystemInstrumentTest, ProcedureListsLeaveHiddenRecordsOut) {
  // The class handle chooses the group that is listed. The counts add up to 206; with the four
  // hidden records that makes the 210 ids from 0 to 209, so the withdrawn 210 and 211 are in no
  // list.
  const struct {
    DWORD handle;
    size_t count;
  } lists[] = {{7, 51}, {8, 48}, {9, 31}, {10, 23}, {11, 53}};
  for (const auto& l : lists) {
    CListingEnumerator e;
    system->ClassHandle = l.handle;
    // The first argument is a set of bits. With none set the list stays empty, so the same
    // enumerator can be used for the native request, bit 3, that follows.
    system->DescribeProcedures(0, &e);
    EXPECT_TRUE(e.Signatures.empty()) << "only the native request lists";
    system->DescribeProcedures(1u << 3, &e);
    EXPECT_EQ(e.Signatures.size(), l.count) << l.handle;
    for (DWORD kinds : e.Kinds) EXPECT_EQ(kinds, qk_desc::PEKToPEKSet(qk_desc::pekMethod));
    // All four hidden signatures are searched for in every list, so one that slipped into a wrong
    // group would be found too.
    for (const char* hidden : {"SystemMenuEnable#l", "ShowBubble#l", "GetDateString#&s", "GetTimeString#&s"})
      EXPECT_EQ(std::count(e.Signatures.begin(), e.Signatures.end(), hidden), 0);
    if (l.handle == 11) {
      // The first and last signatures fix the order as well as the count: the list starts with the
      // group's first record.
      EXPECT_EQ(e.Signatures.front(), "GetDate#&i&c&c&c");
      EXPECT_EQ(e.Names.front(), "Year Month Day DayOfWeek");
      EXPECT_EQ(e.Signatures.back(), "DecodeArchiveFileName#s&C&C&C&C&C#l");
    }
  }
  // The hidden records still resolve.
  EXPECT_EQ(Resolve("system", "SystemMenuEnable#l"), 16u);
  EXPECT_EQ(Resolve("date", "GetTimeString#s"), 160u);
  // No class handle: nothing is listed.
  CListingEnumerator none;
  // 0xFFFFFFFF is also the value a new instrument starts with, so an instance that was given no
  // class lists nothing.
  system->ClassHandle = 0xFFFFFFFF;
  system->DescribeProcedures(1u << 3, &none);
  EXPECT_TRUE(none.Signatures.empty());
}

TEST_F(SystemInstrumentTest, InstanceForAClassListResolvesItsOwnGroup) {
  // Here no name was looked up, so ClassElement is still -1 and the group comes from ClassHandle
  // instead. GetDate is found in it and RefreshAll is not.
  system->ClassHandle = qk_main::scDate;
  char out[64] = "";
  EXPECT_EQ(system->GetIdOfName(12, "GetDate#iccc", false, 63, out), 155u);
  EXPECT_EQ(system->GetIdOfName(12, "RefreshAll#", false, 63, out), 0xFFFFFFFFu);
}

TEST_F(SystemInstrumentTest, FlagsAndNames) {
  EXPECT_NE(system->InstrumentOptions & qk_vinst::ioRemembersReceiver, 0u);
  EXPECT_NE(system->InstrumentOptions & qk_vinst::ioInvisible, 0u);
  EXPECT_STREQ(system->Name.Text, "system");
  // A new instrument has neither a receiver nor a class recorded. Resolve fills the first, and the
  // tests of lists set the second.
  EXPECT_EQ(system->ClassElement, -1);
  EXPECT_EQ(system->ClassHandle, 0xFFFFFFFFu);
  for (const char* name : {"system", "core", "files", "printer", "date"})
    EXPECT_TRUE(qk_sys::IsSystemInstrumentName(63, name)) << name;
  // The whole name must match, letter case included: "System" is refused, and so are the shorter
  // "sys", the longer "datex" and the empty name.
  for (const char* name : {"System", "sys", "datex", "", "panel"})
    EXPECT_FALSE(qk_sys::IsSystemInstrumentName(63, name)) << name;
  // The records' flags: four hidden, two withdrawn, the rest 0.
  int hidden = 0, withdrawn = 0;
  for (DWORD id = 0; id < qk_sys::kProcedureCount; ++id) {
    const DWORD f = qk_sys::SystemProcedure(id).Flags;
    // The flags are compared as whole values, so a record carrying both would be counted in
    // neither sum and would fail the check below.
    hidden += f == qk_sys::pfHidden;
    withdrawn += f == qk_sys::pfWithdrawn;
    EXPECT_TRUE(f == 0 || f == qk_sys::pfHidden || f == qk_sys::pfWithdrawn) << id;
  }
  EXPECT_EQ(hidden, 4);
  EXPECT_EQ(withdrawn, 2);
}

// A body that records its calls and sets the result when there is one.
std::vector<DWORD> gSysTestCalls;
// Refuses id 70 on purpose, so one registration for 69 and 70 gives both a success and a failure.
// The id is recorded before that, so a refused call is seen too, and Result may be null.
bool SysTestBody(qk_sys::TSystemCall& call) {
  gSysTestCalls.push_back(call.Id);
  if (call.Result) qk_def::SetValueCard32(call.Result, call.Id * 2);
  return call.Id != 70;
}

TEST_F(SystemInstrumentTest, DispatchRunsRegisteredBodiesAndRefusesMissingOnes) {
  // Bodies of other groups may be registered already: keep them.
  const qk_sys::TSystemProcedureBody saved[2] = {qk_sys::GetProcedureBody(69), qk_sys::GetProcedureBody(70)};
  // Both ends of the range are included. The bodies are shared by the whole process, which is why
  // the saved ones are put back one by one below.
  ASSERT_TRUE(qk_sys::RegisterProcedureBody(69, 70, SysTestBody));
  // Refused because 210 is already a withdrawn id, although 209 alone would fit; the next range is
  // refused because it runs backwards.
  EXPECT_FALSE(qk_sys::RegisterProcedureBody(209, 210, SysTestBody));
  EXPECT_FALSE(qk_sys::RegisterProcedureBody(5, 4, SysTestBody));
  gSysTestCalls.clear();
  qk_def::TValue result{};
  // The old text lets the test see that a successful call empties the error.
  char err[256] = "old";
  EXPECT_TRUE(system->Invoke(69, nullptr, result, sizeof err - 1, err));
  EXPECT_STREQ(err, "");
  // SysTestBody stores twice the id: 69 * 2 = 138.
  EXPECT_EQ(result.Card32, 138u);
  EXPECT_FALSE(system->Invoke(70, nullptr, result, sizeof err - 1, err));
  // Both calls reached the body, so the false for 70 is the body's own answer and not a failed
  // dispatch.
  EXPECT_EQ(gSysTestCalls, (std::vector<DWORD>{69, 70}));
  qk_sys::RegisterProcedureBody(69, 69, saved[0]);
  qk_sys::RegisterProcedureBody(70, 70, saved[1]);

  // A procedure without a body fails the call and says which one.
  const qk_sys::TSystemProcedureBody savedDate = qk_sys::GetProcedureBody(155);
  // Registering null takes the body away, which lets the test reach this case even when all bodies
  // are registered.
  qk_sys::RegisterProcedureBody(155, 155, nullptr);
  EXPECT_FALSE(system->Invoke(155, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(std::string(err), "Procedura date.GetDate není v této verzi systému k dispozici"_cz);
  qk_sys::RegisterProcedureBody(155, 155, savedDate);

  // The withdrawn group and anything beyond do nothing and succeed.
  for (DWORD id : {210u, 211u, 212u, 0xFFFFFFFEu}) {
    // Filled again in each round, because the call before has emptied it.
    rtbase::StrAssign(sizeof err - 1, err, 3, "old");
    EXPECT_TRUE(system->Invoke(id, nullptr, result, sizeof err - 1, err)) << id;
    EXPECT_STREQ(err, "") << id;
  }
  qk_def::DoneValue(&result);
}

TEST(SystemInstrumentBodies, EveryRunningProcedureHasABodyOnceTheModuleIsUp) {
  // The bodies are put in place by the module's start. The loop ends at kLastRunningId because
  // withdrawn procedures succeed without a body.
  qk_sys::Init_();
  for (DWORD id = 0; id <= qk_sys::kLastRunningId; ++id)
    EXPECT_NE(nullptr, qk_sys::GetProcedureBody(id)) << id << " " << qk_sys::SystemProcedure(id).Signature;
}

TEST(SystemInstrumentClasses, InstrumentManagerMakesTheSystemInstrumentByTheHandleOfSystemOnly) {
  qk_serv::CInstrumentManager manager;
  char error[256] = "", detail[256] = "";
  manager.Init(sizeof error - 1, error, sizeof detail - 1, detail, 0, "");
  DWORD flags = 0;
  qk_vinst::CInstrument* made =
      manager.MakeInstrument(qk_main::SystemClassInfo[qk_main::scSystem].ClassHandle, nullptr, flags);
  // dynamic_cast gives null for a null pointer as well as for another class, so this one check
  // covers both.
  EXPECT_NE(dynamic_cast<CSystem*>(made), nullptr);
  EXPECT_EQ(qk_serv::kBuiltinMadeFlags, flags);
  // The instrument made belongs to the caller, who has to destroy it.
  qk_vinst::DestroyInstrument(made);
  // The procedure groups are served by that instance and never made.
  for (DWORD entry = qk_main::scCore; entry <= qk_main::scDate; ++entry)
    EXPECT_EQ(nullptr, manager.MakeInstrument(qk_main::SystemClassInfo[entry].ClassHandle, nullptr, flags)) << entry;
}

// --- Look-ups ------------------------------------------------------------------------

class SystemLookupTest : public ::testing::Test {
 protected:
  qk_test::CElementCompiler compiler;
  qk_expr::CDataElementSection* section = nullptr;
  qk_test::CTestValueElement* text = nullptr;
  qk_test::CTestValueElement* number = nullptr;
  CSystem* system = nullptr;

  void SetUp() override {
    // Answers arrive as messages to the instrument's window, so the view library must be up before
    // an instrument asks for one.
    ASSERT_TRUE(view::Init_());
    section = compiler.Section("lookups");
    text = compiler.Element(section, "host", qk_def::vtString);
    number = compiler.Element(section, "address", qk_def::vtCard32);
    system = new CSystem;
  }
  void TearDown() override {
    // Null when a test has already ended and deleted the instrument itself.
    if (system) qk_vinst::DestroyInstrument(system);
  }

  // Releases the values before the map is emptied. Afterwards a missing index 0 means that no
  // answer has written to the element.
  static void Clear(qk_test::CTestValueElement* e) {
    for (auto& [index, v] : e->Values) qk_def::DoneValue(&v);
    e->Values.clear();
  }
  // "<unset>" tells an element that was never written from one that received an empty text.
  std::string TextValue() { return text->Values.count(0) ? qk_test::Text(text->Values[0]) : "<unset>"; }
  std::string NumberValue() { return number->Values.count(0) ? qk_test::Text(number->Values[0]) : "<unset>"; }

  // Makes a pending record that looks as if the resolver had already filled it in, so a test only
  // has to deliver the message. A null name leaves HostName as NewLookup made it. Returns the
  // serial by which a message names the record.
  DWORD Pending(qk_test::CTestValueElement* target, const char* name, DWORD address) {
    qk_sys::TLookupRecord* r = system->NewLookup(target, 0);
    if (name) utilkit::DStrAssignChars(r->HostName, name, DWORD(std::strlen(name)));
    r->Address = address;
    return system->AddPendingLookup(r);
  }

  // Lets the GUI thread deliver posted messages until done() holds (at
  // most ten seconds).
  template <typename F>
  bool PumpUntil(F done) {
    // steady_clock does not follow changes of the system time, so the limit holds even if the
    // clock is set meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      view::ProcessPending();
    }
    return true;
  }
};

TEST_F(SystemLookupTest, AnswersWriteTextOrNumbersByTheTargetsType) {
  // The record holds the address in network byte order, while a number element gets it in host
  // order: 0x7F000001 is 2130706433.
  const DWORD loopback = w32::htonl(0x7F000001);
  const struct {
    qk::UINT message;
    const char* name;
    DWORD address;
    const char* text;
    // Null leaves out the number half of the case, as for a name such as "gamma.example", which
    // has no number to expect.
    const char* number;
  } cases[] = {
      {qk_sys::kMsgAddressLookupDone, nullptr, loopback, "127.0.0.1", "2130706433"},
      {qk_sys::kMsgAddressLookupDone, nullptr, 0xFFFFFFFF, "0.0.0.0", "0"},
      {qk_sys::kMsgNameLookupDone, "gamma.example", loopback, "gamma.example", nullptr},
      {qk_sys::kMsgNameLookupDone, "", loopback, "127.0.0.1", "2130706433"},  // empty name: the address
      {qk_sys::kMsgNameLookupDone, nullptr, 0xFFFFFFFF, "0.0.0.0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.message) + " " + c.text);
    Clear(text);
    Clear(number);
    const DWORD first = Pending(text, c.name, c.address);
    // The text half goes the whole way through a posted message and the window; the number half
    // below calls ReceiveMsg directly, so both ways in are covered.
    ASSERT_TRUE(w32::PostMessageW(system->GetHWnd(), c.message, 0, qk::LPARAM(first)));
    ASSERT_TRUE(PumpUntil([&] { return system->PendingLookups.first == nullptr; }));
    EXPECT_EQ(TextValue(), c.text);
    if (c.number) {
      Pending(number, c.name, c.address);
      qk::LRESULT result = 7;
      // The text record has left the list by now, so the first one is the record just added. The 7
      // in result shows that the 0 was really written.
      const qk::LPARAM serial = qk::LPARAM(static_cast<qk_sys::TLookupRecord*>(system->PendingLookups.first)->Serial);
      EXPECT_TRUE(system->ReceiveMsg(c.message, 0, serial, result));
      EXPECT_EQ(result, 0);
      EXPECT_EQ(NumberValue(), c.number);
    }
  }
}

TEST_F(SystemLookupTest, UnknownSerialsAndLateAnswersWriteNothing) {
  const DWORD serial = Pending(text, "alpha", w32::htonl(0x0A000001));
  qk::LRESULT result = 7;
  // A number that names no pending record: handled, nothing written.
  EXPECT_TRUE(system->ReceiveMsg(qk_sys::kMsgNameLookupDone, 0, qk::LPARAM(serial + 100), result));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(TextValue(), "<unset>");
  // A message with a foreign serial is taken as handled but must not remove the record that is
  // still waiting.
  EXPECT_NE(system->PendingLookups.first, nullptr);
  // A second answer for the same record finds nothing.
  EXPECT_TRUE(system->ReceiveMsg(qk_sys::kMsgNameLookupDone, 0, qk::LPARAM(serial), result));
  EXPECT_EQ(TextValue(), "alpha");
  // Without this a second write of the same text would go unseen.
  Clear(text);
  EXPECT_TRUE(system->ReceiveMsg(qk_sys::kMsgNameLookupDone, 0, qk::LPARAM(serial), result));
  EXPECT_EQ(TextValue(), "<unset>");
  // Other messages go to the framework.
  EXPECT_FALSE(system->ReceiveMsg(1300, 0, 0, result));
}

TEST_F(SystemLookupTest, DoneCancelsPendingLookupsAndALateAnswerChangesNothing) {
  // A real asynchronous look-up through the shared resolver, and a record
  // that waits for a message that only comes after Done.
  qk_sys::TLookupRecord* r = system->NewLookup(text, 0);
  // The record is added before the look-up starts, since the message needs its serial. The
  // resolver also gets the address of r->Address and writes its answer straight into the record.
  const DWORD serial = system->AddPendingLookup(r);
  vnet::GetAddressOfNameAsyncA(9, "127.0.0.1", system, nullptr, system->GetHWnd(), qk_sys::kMsgAddressLookupDone,
                               qk::LPARAM(serial), reinterpret_cast<w32::in_addr*>(&r->Address));
  const DWORD second = Pending(number, "beta", w32::htonl(0x0A000002));
  // Called directly, not through DestroyInstrument, so that the object still exists and can be
  // sent late answers.
  system->Done();
  EXPECT_EQ(system->PendingLookups.first, nullptr);
  qk::LRESULT result = 7;
  // Either message may come for either serial; all four are handled, and neither element may
  // change.
  for (DWORD s : {serial, second}) {
    EXPECT_TRUE(system->ReceiveMsg(qk_sys::kMsgAddressLookupDone, 0, qk::LPARAM(s), result));
    EXPECT_TRUE(system->ReceiveMsg(qk_sys::kMsgNameLookupDone, 0, qk::LPARAM(s), result));
  }
  // Whatever the resolver still posts finds no window and no record.
  for (int i = 0; i < 20; ++i) view::ProcessPending();
  // Checked after the pending messages were processed, so an answer from the real look-up would
  // have shown as well.
  EXPECT_EQ(TextValue(), "<unset>");
  EXPECT_EQ(NumberValue(), "<unset>");
  delete system;  // Done has run
  // Tells TearDown that there is nothing left to destroy.
  system = nullptr;
}

TEST_F(SystemLookupTest, AnAsynchronousLookupCompletesThroughThePeerWindow) {
  qk_sys::TLookupRecord* r = system->NewLookup(text, 0);
  const DWORD serial = system->AddPendingLookup(r);
  // The text is already a numeric address of 9 characters, so the look-up needs no name service
  // and no network.
  vnet::GetAddressOfNameAsyncA(9, "127.0.0.1", system, nullptr, system->GetHWnd(), qk_sys::kMsgAddressLookupDone,
                               qk::LPARAM(serial), reinterpret_cast<w32::in_addr*>(&r->Address));
  // The answer is applied only when the posted message is processed in this loop; until then the
  // record stays in the list, and an empty list is the sign that it was completed.
  ASSERT_TRUE(PumpUntil([&] { return system->PendingLookups.first == nullptr; }));
  EXPECT_EQ(TextValue(), "127.0.0.1");
}

}  // namespace
