// The instrument base while the application runs: activations through
// OnActivate and suspended procedures, the data element list and kit,
// the method ids of procedures and system methods, Invoke with its
// refusals, recursion, argument binding and the system methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_comp/acl.h"
#include "qk_comp/administrator.h"
#include "qk_expr/notifier.h"
#include "qk_err/codes.h"
#include "qk_err/messages.h"
#include "qk_main/log.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/methods.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_proc_test::CProcCompiler;
using qk_proc_test::CProcInstrument;
using qk_proc_test::CTestData;
using qk_proc_test::ValueReal;
using namespace qk_vinst;

// An instrument that counts its Prepare and Action calls and keeps the
// last value SetValue gave it.
class CCycleInstrument : public CProcInstrument {
 public:
  int Prepares = 0, Actions = 0;
  // -1 marks a value that was never set; the tests pass other numbers.
  double Value = -1;
  void Prepare(DWORD reasons) override {
    ++Prepares;
    // The base call is needed: it sets sfPrepared, which TCycle::Activation checks before it lets
    // the action follow, and it asks for the listed data elements.
    CInstrument::Prepare(reasons);
  }
  void Action(DWORD reasons) override {
    ++Actions;
    CInstrument::Action(reasons);
  }
  void InstrumentSetValue(const qk_def::TValue& value, bool, bool, bool) override {
    Value = qk_expr::ValueToLongReal(value);
  }
  // The notifications heard, as "start", "notify <element> <data>" and "done".
  std::vector<std::string> Heard;
  void StartDENotifying(DWORD kind, bool, void*) override { Heard.push_back("start " + std::to_string(kind)); }
  // The data pointer is read as zero-terminated text, so whoever sends a notification in these
  // tests has to pass a character string. The first argument of GetId is the highest index of the
  // buffer, hence the size less one; the same convention holds for the error and name buffers in
  // this file.
  void DENotify(DWORD kind, qk_expr::CDataElement* element, void* data) override {
    char name[64] = "";
    element->GetId(sizeof name - 1, name);
    Heard.push_back("notify " + std::to_string(kind) + " " + name + " " + static_cast<const char*>(data));
  }
  void DENotified(DWORD kind) override { Heard.push_back("done " + std::to_string(kind)); }
};

// Keeps the reason words in the order of the calls, so a test can check both how often the hook
// ran and that the word reached it unchanged.
class CRecordingHook : public CActionHook {
 public:
  std::vector<DWORD> Reasons;
  void Action(DWORD reasons) override { Reasons.push_back(reasons); }
};

// Shared ground of the tests: a compiler, an instrument tied to it and three data elements, y for
// results, flag for conditions and a for indexed access. The compiler is declared first and is
// therefore destroyed last, after the instrument that points to it.
struct TCycle {
  CProcCompiler c;
  CCycleInstrument inst;
  CTestData *y, *flag, *a;
  std::string Message;

  TCycle() {
    std::snprintf(inst.Name.Text, sizeof inst.Name.Text, "%s", "inst");
    inst.PCompiler = &c;
    y = c.AddReal("y", 0);
    qk_def::TValue f{};
    qk_def::SetValueBoolean(&f, false);
    flag = c.Add("flag", qk_def::vtBoolean, {f});
    a = c.AddRealArray("a", {1, 2, 3});
    c.SettingsRecord.ProcedureInstructionLimit = 0;
    // The log and the stop requests are kept outside this object and taking them empties them.
    // Doing so here and in the destructor keeps the messages of one test out of the next.
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
  }
  ~TCycle() {
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
  }
  void Read(CProcInstrument& i, const std::string& body) {
    // A failed ASSERT leaves only this function, not the test that called it, so the test goes on
    // with whatever was read. The error list is the compiler's own and is not emptied here, so
    // errors from an earlier Read show up again.
    ASSERT_TRUE(qk_proc_test::ReadProcedures(c, i, body, &Message)) << Message;
    ASSERT_EQ(qk_proc_test::MessageTexts(c.Errors), std::vector<std::string>{}) << body;
  }
  // Reads an expression of the instrument from its text.
  void Expression(const std::string& text, qk_expr::TExprTreeRecord*& tree, DWORD type) {
    // The text is closed by a semicolon and a protected word, which gives the reader a definite
    // end after the expression.
    c.SetSource(text + " ; end_t ;");
    c.Protect("end_t");
    char err[256] = "";
    // A failure is recorded without stopping the test, which is why callers check the tree for
    // null before they use it. The tree then belongs to the caller, who gives it back through the
    // instrument's FreeExpression.
    EXPECT_TRUE(inst.ReadExpression(sizeof err - 1, err, tree, type)) << err;
  }
  // One activation as the kernel makes it: the action follows only a
  // completed preparation.
  void Activation(DWORD reasons) {
    inst.PrepareActivate(reasons);
    // The flag decides here because PrepareActivate can end an activation early, for instance when
    // a timer condition is false; calling Activate regardless would run an action without its
    // preparation.
    if (inst.StateFlags & sfPrepared) inst.Activate(reasons);
  }
};

// Taking the entries empties the log, so each call returns only what was logged since the one
// before. Several tests rely on this to check one step at a time.
std::vector<std::string> LogTexts() {
  std::vector<std::string> r;
  for (const auto& e : qk_main::TakeLogEntries()) r.push_back(e.Text);
  return r;
}

// --- The run cycle ----------------------------------------------------------------------------

TEST(InstrumentRunCycle, WithoutProceduresPrepareHooksAndAction) {
  TCycle t;
  CRecordingHook hook;
  t.inst.RegisterActionHook(&hook);
  // 0x100 is outside the reason bits used by name in these tests. It has to reach the hook
  // untouched, so the hook must get the full word and not a filtered one.
  t.Activation(rsByData | 0x100);
  EXPECT_EQ(t.inst.Prepares, 1);
  EXPECT_EQ(t.inst.Actions, 1);
  EXPECT_EQ(hook.Reasons, std::vector<DWORD>{rsByData | 0x100});
  // The mark is gone after a complete activation, so a later one cannot run its action on an old
  // preparation.
  EXPECT_FALSE(t.inst.StateFlags & sfPrepared);
  // A pure continuation runs neither.
  t.Activation(rsContinuation);
  EXPECT_EQ(t.inst.Prepares, 1);
  EXPECT_EQ(t.inst.Actions, 1);
  EXPECT_EQ(hook.Reasons.size(), 1u);
}

TEST(InstrumentRunCycle, OnActivateFormsReceiveTheReasons) {
  {
    TCycle t;
    t.Read(t.inst, "procedure OnActivate(r : cardinal); begin y = r end_procedure;");
    // RemapRPC comes after the text has been read and before the first activation; the tests here
    // that run procedures keep to that order.
    t.inst.RemapRPC();
    t.Activation(rsByTimer | rsByData | 0x40);
    // The cardinal form gets the whole word: 0x01 for the timer, 0x10 for data and the extra 0x40
    // make 0x51.
    EXPECT_EQ(ValueReal(t.y->At(0)), 0x51);
    EXPECT_EQ(t.inst.Prepares, 1);
    EXPECT_EQ(t.inst.Actions, 1);
  }
  {
    TCycle t;
    // Bits 0, 1, 2 and 4 as four booleans: y collects them as binary digits.
    t.Read(t.inst,
           "procedure OnActivate(t, i, d, v : boolean); begin y = 0; if t then y = y + 1 end; "
           "if i then y = y + 10 end; if d then y = y + 100 end; if v then y = y + 1000 end end_procedure;");
    t.inst.RemapRPC();
    // Instrument and data set the second and fourth parameter, so y is 10 + 1000 = 1010. The
    // continuation bit has no parameter of its own and does not stop the procedure, since other
    // reasons come with it. Timer and driver below give 1 + 100 = 101.
    t.Activation(rsByInstrument | rsByData | rsContinuation);
    EXPECT_EQ(ValueReal(t.y->At(0)), 1010);
    t.Activation(rsByTimer | rsByDriver);
    EXPECT_EQ(ValueReal(t.y->At(0)), 101);
  }
}

TEST(InstrumentRunCycle, TimerConditionEndsOrNarrowsTheActivation) {
  TCycle t;
  t.Read(t.inst, "procedure OnActivate(r : cardinal); begin y = y + r end_procedure;");
  t.inst.RemapRPC();
  // The condition is put straight into TimerInfo instead of being read from a timer entry. It
  // names the element flag, so the test can switch the result between activations.
  t.Expression("flag", t.inst.TimerInfo.Condition, qk_def::vtBoolean);
  ASSERT_NE(t.inst.TimerInfo.Condition, nullptr);
  // False: the timer alone runs nothing; with data the timer bit is dropped.
  t.Activation(rsByTimer);
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  EXPECT_EQ(t.inst.Prepares, 0);
  EXPECT_EQ(t.inst.Actions, 0);
  // The procedure adds its parameter to y, so y shows exactly which bits arrived: 16 for data
  // alone. Had the timer bit stayed, it would be 17.
  t.Activation(rsByTimer | rsByData);
  EXPECT_EQ(ValueReal(t.y->At(0)), rsByData);
  // True: the whole word.
  qk_def::SetValueBoolean(&t.flag->At(0), true);
  t.Activation(rsByTimer);
  EXPECT_EQ(ValueReal(t.y->At(0)), rsByData + rsByTimer);
  // The test made this tree itself, so it also gives it back, once no further activation will
  // evaluate it.
  t.inst.FreeExpression(t.inst.TimerInfo.Condition);
}

TEST(InstrumentRunCycle, ContinuationResumesWithoutPrepareActionOrNewParameters) {
  TCycle t;
  t.Read(t.inst, "procedure OnActivate(r : cardinal); begin y = r; pause 0; y = y + r end_procedure;");
  t.inst.RemapRPC();
  t.Activation(rsByData | rsByTimer);
  // The first part of the procedure has run with r = 16 + 1 = 17 and then stopped at the pause.
  // Prepare and Action still ran for this activation; they do not wait for the procedure to
  // finish.
  EXPECT_EQ(ValueReal(t.y->At(0)), 17);
  EXPECT_NE(t.inst.Procedure(0)->RunState(), qk_proc::rsIdle);
  EXPECT_EQ(t.inst.Prepares, 1);
  EXPECT_EQ(t.inst.Actions, 1);
  // The suspended procedure asked for its continuation.
  EXPECT_FALSE(t.inst.Continuations.empty());
  t.Activation(rsContinuation);
  // r still holds 17 after the pause, so y becomes 17 + 17 = 34. A parameter set again from the
  // continuation's own reason word would give another sum.
  EXPECT_EQ(ValueReal(t.y->At(0)), 34);
  EXPECT_EQ(t.inst.Procedure(0)->RunState(), qk_proc::rsIdle);
  EXPECT_EQ(t.inst.Prepares, 1);
  EXPECT_EQ(t.inst.Actions, 1);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{});
}

TEST(InstrumentRunCycle, ActivationsWhileSuspendedAreLogged) {
  TCycle t;
  t.Read(t.inst, "procedure OnActivate(); begin pause 0; y = 1 end_procedure;");
  t.inst.RemapRPC();
  t.Activation(rsByData);
  // The procedure is still at its pause. The driver bit is worth a message of its own, and the
  // data bit beside it adds none.
  t.Activation(rsByDriver | rsByData);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{qk_vinst_::_Driver_exception_while_waiting});
  // An activation by data alone is dropped without a message while the procedure waits: the log
  // checked below holds only the line for the instrument's exception that follows.
  t.Activation(rsByData);
  t.Activation(rsByInstrument);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{qk_vinst_::_Lost_instrument_exception});
}

TEST(InstrumentRunCycle, StartupTerminateAndUncalledEventProcedures) {
  TCycle t;
  t.Read(t.inst,
         "procedure OnStartup(); begin y = 5 end_procedure;"
         "procedure OnTerminate(failed : boolean); begin if failed then y = 7 end end_procedure;"
         "procedure OnFoo(); begin y = 1 end_procedure;"
         "procedure Plain(); begin y = 2 end_procedure;");
  t.inst.RemapRPC();
  // Run after the remapping, this looks for procedures that are named like event procedures but
  // that nothing calls. OnFoo is one; OnStartup and OnTerminate are called, and Plain does not
  // have such a name, so exactly one warning is expected.
  t.inst.CheckEventProcedureRemapping();
  ASSERT_EQ(t.c.Warnings.size(), 1u);
  EXPECT_EQ(t.c.Warnings[0].Text, qk_vinst_::_Event_procedure_not_called);
  EXPECT_EQ(t.c.Warnings[0].Name, "inst");
  t.inst.Run();
  EXPECT_TRUE(t.inst.StateFlags & sfRunning);
  EXPECT_EQ(ValueReal(t.y->At(0)), 5);
  // The argument reaches OnTerminate as its parameter failed. With false the procedure would leave
  // y at 5.
  t.inst.Stop(true);
  EXPECT_EQ(ValueReal(t.y->At(0)), 7);
}

// --- Data elements ---------------------------------------------------------------------------------

TEST(InstrumentDataElements, ListEntriesAndPrepareMarks) {
  TCycle t;
  // dkReadableOnDemand is what makes the element a communicated one, whose value Prepare has to
  // ask for. The array a of the fixture lacks it and is not marked below.
  CTestData* d = t.c.AddReal("d", 1, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkReadableOnDemand);
  t.inst.AddToDataElementList(deRead, d, 0, nullptr);
  t.inst.AddToDataElementList(deWriteOnly, d, 0, nullptr);
  // First and last are the same entry, so the second call was merged into the first. The later
  // write-only use does not take away the read mark.
  ASSERT_EQ(t.inst.DataElementList.first, t.inst.DataElementList.last);
  const DWORD flags = static_cast<CDataElementListElem*>(t.inst.DataElementList.first)->Flags;
  EXPECT_TRUE(flags & deRead);
  EXPECT_FALSE(flags & deNotBeforeAction);
  // Items of an array: one entry per index expression.
  qk_expr::TExprTreeRecord* first = nullptr;
  qk_expr::TExprTreeRecord* second = nullptr;
  t.Expression("1", first, qk_def::vtLongReal);
  t.Expression("2", second, qk_def::vtLongReal);
  ASSERT_TRUE(first && second);
  t.inst.AddToDataElementList(deRead, t.a, 0, first);
  t.inst.AddToDataElementList(deRead, t.a, 0, second);
  int entries = 0;
  for (vlist::CListElem* e = t.inst.DataElementList.first; e; e = e->next) ++entries;
  // One entry for d and one for each index expression on a. The element alone does not identify an
  // entry; the index counts too.
  EXPECT_EQ(entries, 3);
  // Prepare asks for the communicated element only.
  t.inst.Prepare(rsByData);
  EXPECT_EQ(d->Marks, 1);
  EXPECT_EQ(t.a->Marks, 0);
  EXPECT_TRUE(t.inst.StateFlags & sfPrepared);
  // The list entries refer to these trees and Prepare uses them, so they are freed only after the
  // last Prepare.
  t.inst.FreeExpression(first);
  t.inst.FreeExpression(second);
}

// Prepare asks for an array item at its index expression's value, cut to
// a whole number, and for an attribute only once the element tracks its
// attributes.
TEST(InstrumentDataElements, PrepareMarksItemsByIndexAndTrackedAttributesOnly) {
  TCycle t;
  CTestData* ca = t.c.AddRealArray("ca", {1, 2, 3});
  ca->Kind |= qk_expr::dkReadableOnDemand;
  CTestData* s = t.c.AddReal("s", 1, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkReadableOnDemand);
  qk_expr::TExprTreeRecord* two = nullptr;
  qk_expr::TExprTreeRecord* almostTwo = nullptr;
  t.Expression("2", two, qk_def::vtLongReal);
  // The sum is 1.9. Cutting gives item 1, while rounding would give item 2 and could not be told
  // apart from the first entry.
  t.Expression("0.5 + 1.4", almostTwo, qk_def::vtLongReal);
  ASSERT_TRUE(two && almostTwo);
  t.inst.AddToDataElementList(deRead, ca, 0, two);
  t.inst.AddToDataElementList(deRead, ca, 0, almostTwo);
  constexpr DWORD kReadable = 30;
  // Makes sure the attribute can be requested at all; otherwise the empty list checked after the
  // first Prepare would prove nothing about tracking.
  ASSERT_TRUE(ReadableAttribute(kReadable));
  t.inst.AddToDataElementList(deRead, s, kReadable, nullptr);
  t.inst.Prepare(rsByData);
  // Each pair is the index and the attribute asked for, in the order in which the entries were
  // listed; attribute 0 is the value itself.
  EXPECT_EQ(ca->MarkedAt, (std::vector<std::pair<INT, DWORD>>{{2, 0}, {1, 0}}));
  EXPECT_TRUE(s->MarkedAt.empty());
  s->SetRTFlags(qk_expr::rtfTrackAttributes);
  t.inst.Prepare(rsByData);
  // After the tracking flag is set, the same list entry leads to a request. Nothing is listed
  // anew, so the flag is consulted at each Prepare and not when the entry is made.
  EXPECT_EQ(s->MarkedAt, (std::vector<std::pair<INT, DWORD>>{{qk_expr::kWholeElement, kReadable}}));
  t.inst.FreeExpression(two);
  t.inst.FreeExpression(almostTwo);
}

// Whether the element keeps the instrument among those it activates on change.
bool ActivatesOnChange(qk_expr::CDataElement* element, CInstrument* instrument) {
  // An element without receivers has no list at all, so the pointer is tested before the count.
  if (!element->PReceivers) return false;
  for (DWORD i = 0; i < element->PReceivers->Count; ++i)
    if (element->PReceivers->Items[i] == instrument) return true;
  return false;
}

TEST(InstrumentDataElements, ReadElementsOfNotifyingSectionsActivateADataDrivenInstrument) {
  constexpr DWORD kReadable = 30;  // an attribute that can be requested
  // The first case meets all the conditions, and the later ones differ from it in one column each,
  // so a failing case points to the condition that broke. Reading a procedure normally prevents
  // the registration, but the data-driven activation is the exception and registers again.
  struct TCase {
    const char* Name;
    DWORD State, Options, InstrumentOptions;
    bool GlobalSection;
    DWORD Flags, Attribute;
    bool Registered;
  } cases[] = {
      {"read by a ready data-driven instrument", sfReady | sfDataDriven, 0, 0, true, deRead, 0, true},
      {"written only", sfReady | sfDataDriven, 0, 0, true, deWriteOnly, 0, false},
      {"an attribute", sfReady | sfDataDriven, 0, 0, true, deRead, kReadable, false},
      {"not data-driven", sfReady, 0, 0, true, deRead, 0, false},
      {"not ready", sfDataDriven, 0, 0, true, deRead, 0, false},
      {"in a procedure", sfReady | sfDataDriven, ofReadingProcedure, 0, true, deRead, 0, false},
      {"in the data-driven activation", sfReady | sfDataDriven, ofReadingProcedure | ofReadingDataDrivenActivate, 0,
       true, deRead, 0, true},
      {"a class that wants no notification", sfReady | sfDataDriven, 0, ioNoNotification, true, deRead, 0, false},
      {"a local section", sfReady | sfDataDriven, 0, 0, false, deRead, 0, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TCycle t;
    // The section, state and option flags are all set before the element is listed, because
    // AddToDataElementList decides about the registration at that moment.
    if (k.GlobalSection) t.c.Global->SectionKind |= qk_expr::skGlobal;
    t.inst.StateFlags |= k.State;
    t.inst.OptionFlags |= k.Options;
    t.inst.InstrumentOptions |= k.InstrumentOptions;
    CTestData* d = t.c.AddReal("d", 1);
    t.inst.AddToDataElementList(k.Flags, d, k.Attribute, nullptr);
    EXPECT_EQ(ActivatesOnChange(d, &t.inst), k.Registered);
  }
  // An element first listed as written only registers when it is read.
  TCycle t;
  t.c.Global->SectionKind |= qk_expr::skGlobal;
  t.inst.StateFlags |= sfReady | sfDataDriven;
  CTestData* w = t.c.AddReal("w", 1);
  t.inst.AddToDataElementList(deWriteOnly, w, 0, nullptr);
  EXPECT_FALSE(ActivatesOnChange(w, &t.inst));
  t.inst.AddToDataElementList(deRead, w, 0, nullptr);
  EXPECT_TRUE(ActivatesOnChange(w, &t.inst));
  // The entry already exists from the write-only use. Its change to a read one adds the instrument
  // as a receiver, and a further read must not add it a second time, or one change would be
  // delivered twice.
  EXPECT_EQ(w->PReceivers->Count, 1u);
  t.inst.AddToDataElementList(deRead, w, 0, nullptr);  // already read: once only
  EXPECT_EQ(w->PReceivers->Count, 1u);
}

// The flag is expected only when three things hold together: the index is constant, the array is
// communicated and no procedure is being read. Each of the later cases breaks one of them.
TEST(InstrumentDataElements, ConstantIndexOfACommunicatedArrayPreparesAfterTheProcedures) {
  struct TCase {
    const char* Name;
    const char* Index;
    DWORD Options;
    bool Communicated;
    bool After;
  } cases[] = {
      {"a constant index", "1", 0, true, true},
      {"an index read from a variable", "y", 0, true, false},
      {"in a procedure", "1", ofReadingProcedure, true, false},
      {"an array that is not communicated", "1", 0, false, false},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TCycle t;
    std::vector<qk_def::TValue> values(3);
    for (auto& v : values) qk_def::SetValueLongReal(&v, 0);
    CTestData* arr = t.c.Add("arr", qk_def::vtLongReal, std::move(values), true,
                             qk_proc_test::kVariable | (k.Communicated ? qk_expr::dkReadableOnDemand : 0));
    qk_expr::TExprTreeRecord* index = nullptr;
    t.Expression(k.Index, index, qk_def::vtLongReal);
    ASSERT_NE(index, nullptr);
    // Set only after the index expression has been read, so that the instrument records the index
    // as one outside a procedure in every case and can free it in the same way.
    t.inst.OptionFlags |= k.Options;
    t.inst.AddToDataElementList(deRead, arr, 0, index);
    EXPECT_EQ((t.inst.StateFlags & sfPrepareAfterProcedures) != 0, k.After);
    t.inst.FreeExpression(index);
  }
}

TEST(InstrumentDataElements, ElementAndConstantNames) {
  TCycle t;
  char name[64] = "x";
  EXPECT_TRUE(t.inst.GetDataElementName(qk_expr::DEToLongHandle(t.y), sizeof name - 1, name));
  EXPECT_STREQ(name, "y");
  CProcCompiler other;
  // The element belongs to another compiler, so its handle must be refused although it points to a
  // valid element.
  CTestData* foreign = other.AddReal("f", 3);
  EXPECT_FALSE(t.inst.GetDataElementName(qk_expr::DEToLongHandle(foreign), sizeof name - 1, name));
  // A literal has no constant's name; a named constant gives its own.
  t.inst.GetConstName(qk_comp::kLiteral, sizeof name - 1, name);
  // The buffer still held "y" from the first check, so this also shows that the call empties it.
  EXPECT_STREQ(name, "");
  CTestData* limit = t.c.AddReal("limit", 10);
  t.inst.GetConstName(t.c.ConstantReference(limit), sizeof name - 1, name);
  EXPECT_STREQ(name, "limit");
}

TEST(InstrumentNotifications, AReceiverHearsItsElementUntilForgotten) {
  TCycle t;
  CTestData* other = t.c.AddReal("other", 2);
  DWORD handle = t.inst.RegisterDENReceiver(qk_expr::denkValues, false, t.y, nullptr, nullptr, 0, 0, 0);
  ASSERT_NE(handle, qk_expr::kNoReceiver);
  char data[] = "payload";
  // Sends one round through the compiler: a start, a notification for each of two elements and a
  // closing call. The instrument is registered for y only, so the notification for other must be
  // missing from what it heard, while start and done arrive.
  const auto burst = [&] {
    t.c.StartDENotifying(qk_expr::denkValues, false, nullptr);
    t.c.DENotify(qk_expr::denkValues, t.y, data);
    t.c.DENotify(qk_expr::denkValues, other, data);
    t.c.DENotified(qk_expr::denkValues);
  };
  burst();
  EXPECT_EQ(t.inst.Heard, (std::vector<std::string>{"start 1", "notify 1 y payload", "done 1"}));
  t.inst.ForgetDENReceiver(handle);
  // The handle is passed by reference and reset, so it cannot be used by mistake after the
  // receiver is gone.
  EXPECT_EQ(handle, qk_expr::kNoReceiver);
  t.inst.Heard.clear();
  burst();
  EXPECT_TRUE(t.inst.Heard.empty());
  // Without a compiler nothing is registered.
  CCycleInstrument lone;
  EXPECT_EQ(lone.RegisterDENReceiver(qk_expr::denkValues, false, t.y, nullptr, nullptr, 0, 0, 0),
            qk_expr::kNoReceiver);
}

TEST(InstrumentDataElements, WritesDuringStartupFollowOutputAction) {
  TCycle t;
  t.inst.StartupFlags = suCallProcedures | suOutputNone;
  const qk_expr::TDELongHandle ref = qk_expr::DEToLongHandle(t.y);
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 9);
  // Both ways of writing are tried while the start-up is still going on with output switched off.
  // They are dropped silently, and y stays 0 until the flag below marks the start-up as over.
  t.inst.SetDataElementIndex(ref, 0, v);
  t.inst.SetDataElement(ref, nullptr, v);
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  t.c.Flags |= kModeStartupOver;
  t.inst.SetDataElementIndex(ref, 0, v);
  EXPECT_EQ(ValueReal(t.y->At(0)), 9);
  qk_def::TValue out{};
  t.inst.GetDataElementIndex(ref, 0, &out);
  EXPECT_EQ(ValueReal(out), 9);
  qk_def::DoneValue(&out);
  EXPECT_EQ(t.inst.GetDataElementType(qk_expr::kEmptyReference), qk_def::vtNotAValue);
  EXPECT_EQ(t.inst.GetDataElementType(ref), qk_def::vtLongReal);
}

TEST(InstrumentDataElements, ForeignElementsAreRefusedWithTheirTexts) {
  TCycle t;
  CProcCompiler other;
  CTestData* foreign = other.AddReal("f", 3);
  const qk_expr::TDELongHandle ref = qk_expr::DEToLongHandle(foreign);
  // The start-up is marked as over so that the writes below are refused because of the foreign
  // element and not because of the start-up rule.
  t.c.Flags |= kModeStartupOver;
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 9);
  t.inst.SetDataElementIndex(ref, 0, v);
  t.inst.SetDataElement(ref, nullptr, v);
  t.inst.GetDataElementIndex(ref, 0, &v);
  EXPECT_FALSE(t.inst.MarkDataElementIndex(ref, 0));
  EXPECT_FALSE(t.inst.MarkRangeIndex(ref, 0, 1));
  // The refused calls must leave the foreign element alone: its value is still 3 and no request
  // was marked on it.
  EXPECT_EQ(ValueReal(foreign->At(0)), 3);
  EXPECT_EQ(foreign->Marks, 0);
  EXPECT_EQ(t.inst.GetDataElementType(ref), qk_def::vtNotAValue);
  // The log must hold one line per refused call, in the order of the calls and each led by the
  // instrument's name. GetDataElementType adds none; it answers with vtNotAValue.
  std::vector<std::string> expected;
  for (const char* text : {qk_vinst_::_Internal_SetDataElementIndex, qk_vinst_::_Internal_SetDataElement,
                           qk_vinst_::_Internal_GetDataElementIndex, qk_vinst_::_Internal_MarkDataElementIndex,
                           qk_vinst_::_Internal_MarkRangeIndex})
    expected.push_back(std::string("inst, ") + text);
  EXPECT_EQ(LogTexts(), expected);
}

TEST(InstrumentDataElements, AFailedEvaluationIsReportedUnderTheInstrumentsName) {
  TCycle t;
  const struct {
    const char* Text;
    DWORD Type;  // of the result
    std::string Reported;  // the instrument's own line, last in the log
  } cases[] = {
      {"y + 2", qk_def::vtLongReal, ""},
      {"1 / y", qk_def::vtNotAValue, std::string("inst, ") + qk_err_::_Evaluate},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Text);
    qk_expr::TExprTreeRecord* tree = nullptr;
    t.Expression(k.Text, tree, qk_def::vtLongReal);
    ASSERT_NE(tree, nullptr);
    qk_def::TValue v{};
    t.inst.EvaluateExpression(tree, qk_def::vtLongReal, v);
    EXPECT_EQ(v.Type, k.Type);
    const std::vector<std::string> log = LogTexts();
    // Other lines may come before the instrument's own one, so only the last is compared. The test
    // for an empty log stands first because back() needs an entry.
    if (k.Reported.empty())
      EXPECT_TRUE(log.empty());
    else
      EXPECT_TRUE(!log.empty() && log.back() == k.Reported) << ::testing::PrintToString(log);
    qk_def::DoneValue(&v);
    t.inst.FreeExpression(tree);
  }
}

// --- Method ids and Invoke ---------------------------------------------------------------------------

std::string Declared(CInstrument& i, const char* signature, DWORD& id) {
  char declared[128] = "";
  id = i.GetIdOfName(DWORD(std::strlen(signature)), signature, false, sizeof declared - 1, declared);
  return declared;
}

TEST(InstrumentMethods, IdsOfProceduresAndSystemMethods) {
  TCycle t;
  t.Read(t.inst, "procedure GetName() : string; begin return 'own' end_procedure;");
  // Methods is a mask with one bit for each optional group of system methods. MoveTo is found with
  // its own bit and not with all the others, GetTimer is found with no bit set, and Blink and
  // SetBlink are two names for one id.
  struct TCase {
    const char* Signature;
    DWORD Methods;
    DWORD Id;
    const char* Declared;
  } cases[] = {
      {"Blink#l", 1u << 13, smSetBlink, "Blink#l"},
      {"SetBlink#l", 1u << 13, smSetBlink, "SetBlink#l"},
      {"Blink#l", 0, kNoMethod, ""},
      {"MoveTo#II", ~(1u << 2), kNoMethod, ""},
      {"MoveTo#II", 1u << 2, smMoveTo, "MoveTo#II"},
      {"GetTimer#&R&R", 0, smGetTimer, "GetTimer#&R&R"},
      // The own procedure comes first.
      {"GetName##s", 0, kProcedureMethodBase, "GetName##s"},
      {"Nothing#", 0x3FFF, kNoMethod, ""},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Signature);
    t.inst.SystemMethods = k.Methods;
    DWORD id = 0;
    EXPECT_EQ(Declared(t.inst, k.Signature, id), k.Declared);
    EXPECT_EQ(id, k.Id);
  }
}

TEST(InstrumentMethods, UnknownIdsAreRefused) {
  TCycle t;
  t.Read(t.inst, "procedure P(); begin y = 1 end_procedure;");
  t.inst.SystemMethods = 0;
  // Tried before and after the remapping, because an unknown id has to be refused in either state.
  for (bool bound : {false, true}) {
    if (bound) t.inst.RemapRPC();
    // The instrument has a single procedure, so kProcedureMethodBase + 1 is the first id past the
    // end. smMoveTo is a real method, but its group is switched off by the empty mask above.
    for (DWORD id : {DWORD(5), kProcedureMethodBase + 1, DWORD(0xBFFFFFFF), DWORD(0xC0000999), DWORD(smMoveTo),
                     DWORD(0xC0FF0101), kNoMethod}) {
      SCOPED_TRACE(id);
      qk_def::TValue result{};
      char err[256] = "";
      EXPECT_FALSE(t.inst.Invoke(id, nullptr, result, sizeof err - 1, err));
      EXPECT_STREQ(err, qk_err_::_AbstractInvokeCall);
      EXPECT_EQ(qk_err::ecGenericInvokeFailure, t.inst.Invoke2(id, 0, nullptr, result, sizeof err - 1, err));
    }
  }
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  // A method that takes arguments is refused without them.
  t.inst.SystemMethods = 1u << 2;
  // The group is now offered, so the id is accepted and the missing argument array is what fails.
  // The text differs from that for an unknown id.
  for (DWORD id : {DWORD(smMoveTo), DWORD(smGetRect)}) {
    qk_def::TValue result{};
    char err[256] = "";
    EXPECT_FALSE(t.inst.Invoke(id, nullptr, result, sizeof err - 1, err));
    EXPECT_STREQ(err, qk_err_::_ecGenericInvokeFailure);
  }
}

TEST(InstrumentMethods, NothingRunsBeforeTheApplicationRuns) {
  TCycle t;
  t.Read(t.inst, "procedure P(); begin y = 1 end_procedure;");
  t.inst.RemapRPC();
  t.c.Flags &= ~qk_expr::efRunTime;
  qk_def::TValue result{};
  char err[256] = "";
  // The call reports success although the procedure did not run, so callers cannot tell from the
  // result that it was skipped; y shows it.
  EXPECT_TRUE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  // Neither before the start-up is over when call_procedures is off.
  t.c.Flags |= qk_expr::efRunTime;
  // With no start-up flags suCallProcedures is missing too, and procedures have to wait for
  // kModeStartupOver. The third call runs only because that flag has been set.
  t.inst.StartupFlags = 0;
  EXPECT_TRUE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  t.c.Flags |= kModeStartupOver;
  EXPECT_TRUE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
}

TEST(InstrumentMethods, OnActivateIsNotCalledExplicitly) {
  TCycle t;
  t.Read(t.inst, "procedure OnActivate(); begin y = 1 end_procedure;");
  t.inst.RemapRPC();
  qk_def::TValue result{};
  char err[256] = "";
  EXPECT_FALSE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err));
  EXPECT_STREQ(err, qk_vinst_::_OnActivate_not_callable);
  // The setting lifts the refusal, and the same call with the same id then runs the procedure.
  t.c.SettingsRecord.IndependentProcedureExecution = 1;
  EXPECT_TRUE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err));
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
}

// Two instruments of a running module call each other: procedures and
// SetValue by signature, a by-reference result written back, and cycles
// that end at the second entry.
TEST(InstrumentMethods, InstrumentsCallEachOther) {
  TCycle t;
  CCycleInstrument other;
  std::snprintf(other.Name.Text, sizeof other.Name.Text, "%s", "Other");
  other.SystemMethods = 1u << 3;  // SetValue of reals
  // Both instruments are made known before any text is read, because the procedures name each
  // other as Other and inst. For the same reason both are read before either is remapped.
  t.c.Administrator.AddInstrument(&other);
  t.c.Administrator.AddInstrument(&t.inst);
  t.c.PCompiledInstrument = &t.inst;
  t.Read(other,
         "procedure Bump(var w : real); begin w = w * 10; inst.Back() end_procedure;"
         "procedure Self(); begin Other.Self() end_procedure;");
  t.Read(t.inst,
         "procedure P(); begin Other.Bump(y); Other.SetValue(y + 1) end_procedure;"
         "procedure Back(); begin inst.P() end_procedure;");
  other.RemapRPC();
  t.inst.RemapRPC();
  EXPECT_EQ(qk_proc_test::MessageTexts(t.c.Errors), std::vector<std::string>{});
  qk_def::SetValueLongReal(&t.y->At(0), 2);
  qk_def::TValue result{};
  char err[256] = "";
  ASSERT_TRUE(t.inst.Invoke(kProcedureMethodBase, nullptr, result, sizeof err - 1, err)) << err;
  // Bump multiplies its by-reference parameter, so y goes from 2 to 20. SetValue is called after
  // that and receives 20 + 1 = 21.
  EXPECT_EQ(ValueReal(t.y->At(0)), 20);
  EXPECT_EQ(other.Value, 21);
  // P -> Other.Bump -> inst.Back -> inst.P: the second entry of P is ignored.
  const std::string recursion = std::string(qk_vinst_::_Recursive_call_prefix) + "P" + qk_vinst_::_Recursive_call_ignored;
  EXPECT_EQ(LogTexts(), std::vector<std::string>{recursion});
  // Self is the second procedure of this instrument, hence the base plus 1. The ignored inner call
  // does not fail the outer one, which still returns true.
  ASSERT_TRUE(other.Invoke(kProcedureMethodBase + 1, nullptr, result, sizeof err - 1, err)) << err;
  EXPECT_EQ(LogTexts(), std::vector<std::string>{std::string(qk_vinst_::_Recursive_call_prefix) + "Self" +
                                                 qk_vinst_::_Recursive_call_ignored});
  // Each entry must be matched by an exit, also on the path where the recursive call was ignored;
  // a depth left above 0 would make later calls look nested.
  EXPECT_EQ(t.inst.StackDepth, 0);
  EXPECT_EQ(other.StackDepth, 0);
  // The administrator knows both instruments by address, so they are taken out before the local
  // one goes out of scope.
  t.c.Administrator.RemoveInstrument(&other);
  t.c.Administrator.RemoveInstrument(&t.inst);
}

// A module as another module's administrator sees it: procedure names
// called there are registered with its remote-call handler.
class CCalledModule : public qk_comp::IModuleLink {
 public:
  std::vector<std::string> Methods;
  DWORD Answer = 0;
  qk_comp::CInstrumentAdministrator* GetAdministrator() override { return nullptr; }
  void GetModuleId(DWORD high, char* buf) override { rtbase::StrAssign(high, buf, 5, "plant"); }
  CInstrument* GetCallHandler() override { return nullptr; }
  // The name is copied by its measured length instead of being treated as terminated text. It is
  // recorded even when Answer is an error, which lets the test see that a refused registration was
  // attempted.
  DWORD AddMethod(DWORD high, const char* name) override {
    Methods.emplace_back(name, rtbase::StrLength(high, name));
    return Answer;
  }
};

// Plug-in code calls another instrument by name: the method looked up in
// any signature form, then called with this instrument as the caller; a
// method of a remote receiver is registered with its module.
TEST(InstrumentMethods, PluginCodeRemapsAndCallsAReceiversMethod) {
  constexpr DWORD kAnyForm = 13;  // the compiler tries every signature form
  TCycle t;
  CCycleInstrument other;
  std::snprintf(other.Name.Text, sizeof other.Name.Text, "%s", "Other");
  t.c.Administrator.AddInstrument(&other);
  t.c.Administrator.AddInstrument(&t.inst);
  t.Read(other, "procedure Twice(x : real) : real; begin return x * 2 end_procedure;");
  other.RemapRPC();
  INT receiver = qk_comp::rhNone;
  ASSERT_TRUE(t.c.Administrator.GetReceiverHandle(5, "Other", true, receiver));
  const DWORD types[] = {qk_def::vtLongReal};
  // kind goes in as the request to try every form and comes back as the type of the result that
  // was found.
  DWORD kind = kAnyForm, id = 0;
  char err[256] = "", signature[128] = "";
  ASSERT_TRUE(t.inst.RemapMethod(sizeof err - 1, err, DWORD(receiver), 5, "Twice", types, 1, kind, true, id,
                                 sizeof signature - 1, signature))
      << err;
  EXPECT_EQ(id, kProcedureMethodBase);
  EXPECT_EQ(kind, qk_def::vtLongReal);  // found in the form with a real result
  qk_def::TValue args[1] = {};
  qk_def::SetValueLongReal(&args[0], 21);
  qk_def::TValue result{};
  qk_def::SetValueLongReal(&result, 0);
  ASSERT_TRUE(t.inst.Call(DWORD(receiver), id, args, 0, result, sizeof err - 1, err)) << err;
  // Twice returns 21 * 2 = 42, which shows that the argument and the result both passed through
  // the receiver handle and the id found above.
  EXPECT_EQ(ValueReal(result), 42);
  // A name that fits no method, and an id the receiver does not have.
  EXPECT_FALSE(t.inst.RemapMethod(sizeof err - 1, err, DWORD(receiver), 5, "Thrice", types, 1, kind, true, id,
                                  sizeof signature - 1, signature));
  // The receiver has one procedure, so this id lies beyond its last one. The call has to fail and
  // to say why.
  EXPECT_FALSE(t.inst.Call(DWORD(receiver), kProcedureMethodBase + 7, args, 0, result, sizeof err - 1, err));
  EXPECT_STRNE(err, "");
  qk_def::DoneValue(&args[0]);
  qk_def::DoneValue(&result);

  // Remote receivers: the called method is registered with the module;
  // local ones need nothing.
  CCalledModule plant;
  // Passing the module link makes this receiver a remote one; its handle is then used in the same
  // way as the local one.
  INT remote = qk_comp::rhNone;
  ASSERT_EQ(t.c.Administrator.RegisterReceiver(nullptr, &t.inst, 0, nullptr, -1, &plant, 5, "Pumps", true, false,
                                               remote),
            0u);
  EXPECT_EQ(t.inst.RegisterInternallyCalledMethod(DWORD(remote), 7, "Start#R"), 0u);
  EXPECT_EQ(plant.Methods, std::vector<std::string>{"Start#R"});
  plant.Answer = qk_err::ecGenericInvokeFailure;
  // The module's answer is handed on to the caller unchanged.
  EXPECT_EQ(t.inst.RegisterInternallyCalledMethod(DWORD(remote), 6, "Stop#R"), qk_err::ecGenericInvokeFailure);
  EXPECT_EQ(t.inst.RegisterInternallyCalledMethod(DWORD(receiver), 7, "Twice#R"), 0u);
  // The local receiver returned success without a word to the module, so only the two remote
  // methods are on record.
  EXPECT_EQ(plant.Methods.size(), 2u);
  t.c.Administrator.RemoveInstrument(&other);
  t.c.Administrator.RemoveInstrument(&t.inst);
}

TEST(InstrumentMethods, ByReferenceArrayItemOutOfRange) {
  TCycle t;
  t.Read(t.inst, "procedure Scale(var w : real); begin w = w * 10 end_procedure;");
  t.inst.RemapRPC();
  struct TCase {
    INT Index;
    // The array has three items, 0 to 2. Index 3 is the first one past the end, and -1 lies before
    // the start.
    bool Ok;
  } cases[] = {{1, true}, {3, false}, {-1, false}};
  // Kept to check that a call refused while its arguments are being bound also takes its stack
  // frame away again.
  qk_expr::CStackFrame* const top = t.c.TopFrame();
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Index);
    qk_expr::TParameter p;
    p.Flag = qk_expr::pfVarDataElement;
    p.DataElement = t.a;
    p.Index = k.Index;
    qk_def::TValue arg{};
    // The value only refers to the parameter record, so p has to live until Invoke has returned.
    qk_expr::SetValueDataElement(&arg, &p);
    qk_def::TValue result{};
    char err[256] = "";
    EXPECT_EQ(t.inst.Invoke(kProcedureMethodBase, &arg, result, sizeof err - 1, err), k.Ok);
    EXPECT_STREQ(err, k.Ok ? "" : qk_err_::_ArrayIndexOutOfRange);
    EXPECT_EQ(t.inst.StackDepth, 0);
    EXPECT_EQ(t.c.TopFrame(), top);
    qk_main::TakeLogEntries();
  }
  // Only item 1 was scaled, from 2 to 20. Its neighbours keep 1 and 3, so the refused calls wrote
  // nothing.
  EXPECT_EQ(ValueReal(t.a->At(1)), 20);
  EXPECT_EQ(ValueReal(t.a->At(0)), 1);
  EXPECT_EQ(ValueReal(t.a->At(2)), 3);
}

// An array parameter takes the whole array its argument names, whether or
// not the argument also carries an index: the procedure indexes it.
TEST(InstrumentMethods, AnArrayParameterTakesTheWholeArray) {
  TCycle t;
  t.Read(t.inst, "procedure Put(v : array of real); begin v[2] = 7 end_procedure;");
  t.inst.RemapRPC();
  qk_expr::TExprTreeRecord* index = nullptr;
  t.Expression("0", index, qk_def::vtLongReal);
  ASSERT_NE(index, nullptr);
  for (qk_expr::TExprTreeRecord* given : {static_cast<qk_expr::TExprTreeRecord*>(nullptr), index}) {
    SCOPED_TRACE(given != nullptr ? "with an index" : "without an index");
    // Item 2 is set back to 3 in each round, so the 7 found after the call must come from that
    // round.
    qk_def::SetValueLongReal(&t.a->At(2), 3);
    qk_expr::TParameter p;
    p.Flag = qk_expr::pfArray;
    p.DataElement = t.a;
    p.IndexExpression = given;
    qk_def::TValue arg{};
    qk_expr::SetValueArray(&arg, &p);
    qk_def::TValue result{};
    char err[256] = "";
    EXPECT_TRUE(t.inst.Invoke(kProcedureMethodBase, &arg, result, sizeof err - 1, err));
    EXPECT_STREQ(err, "");
    // The write to v[2] lands in a[2] even when the argument carries the index 0, so that index
    // neither picks an item nor shifts the array.
    EXPECT_EQ(ValueReal(t.a->At(2)), 7);
    EXPECT_EQ(ValueReal(t.a->At(0)), 1);
    qk_main::TakeLogEntries();
  }
  t.inst.FreeExpression(index);
}

// Builds the 32-bit cardinal argument that the access methods take for a level.
qk_def::TValue Card(DWORD x) {
  qk_def::TValue v{};
  qk_def::SetValueCard32(&v, x);
  return v;
}

TEST(InstrumentMethods, DenyAccessCutsTheList) {
  // Levels 5 to 7 are denied in each case. A range around them is split, 0..10 into 0..4 and
  // 8..10; a range equal to them disappears; and one that overlaps them is shortened, 6..20 to
  // 8..20.
  struct TCase {
    std::vector<std::pair<DWORD, DWORD>> Before, After;
  } cases[] = {
      {{{0, 10}}, {{0, 4}, {8, 10}}},
      {{{5, 7}}, {}},
      {{{6, 20}}, {{8, 20}}},
  };
  for (const TCase& k : cases) {
    TCycle t;
    t.inst.SystemMethods = 1u << 12;
    qk_def::TValue args[2] = {Card(0), Card(0)};
    qk_def::TValue result{};
    for (auto [from, to] : k.Before) {
      args[0] = Card(from);
      args[1] = Card(to);
      // A null buffer of length 0 is passed where the error text does not matter.
      ASSERT_TRUE(t.inst.Invoke(smAllowAccess, args, result, 0, nullptr));
    }
    args[0] = Card(5);
    args[1] = Card(7);
    ASSERT_TRUE(t.inst.Invoke(smDenyAccess, args, result, 0, nullptr));
    std::vector<std::pair<DWORD, DWORD>> after;
    for (DWORD i = 0; i < t.inst.ACLCount; ++i) after.push_back({t.inst.PACL[i].From, t.inst.PACL[i].To});
    EXPECT_EQ(after, k.After);
    args[0] = Card(6);
    ASSERT_TRUE(t.inst.Invoke(smAccessAllowed, args, result, 0, nullptr));
    // Level 6 lies inside the denied span, so it must be refused whatever was left of the list.
    EXPECT_FALSE(result.Boolean);
  }
}

TEST(InstrumentMethods, TimerWithoutTimingAndGeometry) {
  TCycle t;
  t.inst.SystemMethods = 1u << 2;
  // Plain values of the type the signature gives (a caller's by-reference
  // values are written through the same way).
  qk_def::TValue steps[2] = {};
  // The values get their type first, because the method writes through what it is given and the
  // signature asks for reals.
  for (auto& v : steps) qk_def::SetValueLongReal(&v, 0);
  qk_def::TValue result{};
  ASSERT_TRUE(t.inst.Invoke(smGetTimer, steps, result, 0, nullptr));
  // Without a timer both steps come back as 4294967.294 seconds, which is 2^32 - 2 milliseconds
  // divided by 1000.
  EXPECT_DOUBLE_EQ(ValueReal(steps[0]), 4294967.294);
  EXPECT_DOUBLE_EQ(ValueReal(steps[1]), 4294967.294);
  // NewRect takes x relative to the origin (centre of 40 pixels), MoveTo does not.
  t.inst.PositionOrigin = {kOriginCenter, 0};
  // The qualified call sets the starting rectangle in the view itself, without the origin being
  // applied by the instrument.
  t.inst.view::CNodeView::NewRect(view::TRect{0, 0, 40, 20});
  qk_def::TValue rect[4];
  for (int i = 0; i < 4; ++i) qk_def::SetValueInt32(&rect[i], std::array<INT, 4>{100, 50, 40, 20}[i]);
  ASSERT_TRUE(t.inst.Invoke(smNewRect, rect, result, 0, nullptr));
  // x is 100 - 40 / 2 = 80 because of the centred origin, while y has no such origin and stays 50.
  // MoveTo below gets the same 100 and uses it directly.
  EXPECT_EQ(t.inst.Rect.x, 80);
  EXPECT_EQ(t.inst.Rect.y, 50);
  ASSERT_TRUE(t.inst.Invoke(smMoveTo, rect, result, 0, nullptr));
  EXPECT_EQ(t.inst.Rect.x, 100);
  ASSERT_TRUE(t.inst.Invoke(smGetRect, rect, result, 0, nullptr));
  EXPECT_EQ(qk_expr::ValueToInt32(rect[0]), 100);
  EXPECT_EQ(qk_expr::ValueToInt32(rect[2]), 40);
}


// The view methods on an instrument between two siblings: hidden and
// shown (each read back), to the front of its owner, where a second
// Ascend leaves it, and to the back.
TEST(InstrumentMethods, ShowHideAscendAndDescend) {
  TCycle t;
  // The bit of a group in the mask is its number less kFirstOptionalGroup, so the two groups are
  // switched on without fixed shift counts.
  t.inst.SystemMethods = (1u << (SystemMethodGroup(smShow) - kFirstOptionalGroup)) |
                         (1u << (SystemMethodGroup(smAscend) - kFirstOptionalGroup));
  view::CNodeView owner;
  owner.Init(view::TRect{0, 0, 100, 100});
  view::CView before, after;
  before.Init(view::TRect{0, 0, 60, 60});
  after.Init(view::TRect{20, 20, 60, 60});
  t.inst.view::CNodeView::NewRect(view::TRect{10, 10, 60, 60});
  owner.Register(&before);
  owner.Register(&t.inst);
  owner.Register(&after);
  qk_def::TValue result{};
  // Runs a method without arguments and returns its result as a boolean. Only the visibility
  // queries use that result; the other calls care just for the success checked inside.
  const auto answer = [&](DWORD id) {
    EXPECT_TRUE(t.inst.Invoke(id, nullptr, result, 0, nullptr)) << std::hex << id;
    return qk_expr::ValueToBoolean(result) != 0;
  };
  answer(smHide);
  EXPECT_FALSE(answer(smIsVisible));
  answer(smShow);
  EXPECT_TRUE(answer(smIsVisible));
  // The position among the owner's children stands for the stacking order: 0 is the front and,
  // with three views, 2 is the back.
  const auto place = [&] {
    const auto& c = owner.Children();
    return std::find(c.begin(), c.end(), &t.inst) - c.begin();
  };
  ASSERT_EQ(place(), 1);
  answer(smAscend);
  EXPECT_EQ(place(), 0);
  answer(smAscend);  // already in front
  EXPECT_EQ(place(), 0);
  answer(smDescend);
  EXPECT_EQ(place(), 2);
  EXPECT_EQ(owner.Children().size(), 3u);
  // The views are taken out of the owner before they go out of scope, because the owner's list
  // refers to them by address.
  for (view::CView* v : {static_cast<view::CView*>(&before), static_cast<view::CView*>(&t.inst),
                         static_cast<view::CView*>(&after)})
    owner.Forget(v);
}

}  // namespace
