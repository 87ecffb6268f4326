// The remote-call handler (registration, resolution by result kind, calls
// through the module, unknown ids) and the instrument group (membership,
// leaving on Done, no procedures, one batch of activations).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../qk_comp/tests/test_compiler.h"
#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_err/codes.h"
#include "qk_sys/groups.h"
#include "qk_sys/remote_calls.h"
#include "qk_vinst/timer_info.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_sys::CInstrumentGroup;
using qk_sys::CRemoteCallHandler;

// The id GetIdOfName answers when nothing fits.
constexpr DWORD kNoRemoteCallId = qk_expr::kNoMethod;

// A remote module that records each call and answers a scripted code; the
// result is the remote method id as a real, so a test sees which entry ran.
class CRecordingRemoteModule : public qk_sys::IRemoteCallModule {
 public:
  struct TCall {
    INT Instrument;
    DWORD Method;
    DWORD Count;
  };
  std::vector<TCall> Calls;
  DWORD Answer = 0;
  // A module that may run without its server, and what its calls of an
  // unlisted method are told.
  bool BindsEarly = false;
  DWORD Unmatched = qk_err::ecQueryMethodsMethodUnknown;
  bool BindsBeforeItsServer() override { return BindsEarly; }
  DWORD UnmatchedCallCode() override { return Unmatched; }
  // The values of the last call as it reached the module (not owned).
  std::vector<qk_def::TValue> Arguments;
  DWORD cliCall(INT instrument, DWORD method, DWORD count, qk_def::TValue* arguments,
                qk_def::TValue& result) override {
    Calls.push_back({instrument, method, count});
    Arguments.assign(arguments, arguments + count);
    qk_def::SetValueLongReal(&result, double(method));
    return Answer;
  }
};

// Named instruments registered with a compiler's administrator, so that
// their handles name real entries.
struct RemoteCallFixture {
  qk_test::CTestCompiler compiler;
  std::vector<qk_vinst::CInstrument*> owned;
  CRemoteCallHandler* handler = new CRemoteCallHandler;
  CRecordingRemoteModule module;

  RemoteCallFixture() {
    handler->Init(&module);
    Register(handler, "RemoteCalls");
  }
  ~RemoteCallFixture() {
    for (qk_vinst::CInstrument* i : owned) qk_vinst::DestroyInstrument(i);
  }
  INT Register(qk_vinst::CInstrument* i, const char* name) {
    rtbase::StrAssign(sizeof i->Name.Text - 1, i->Name.Text, DWORD(std::strlen(name)), name);
    compiler.Administrator.AddSystemInstrument(i);
    owned.push_back(i);
    return compiler.Administrator.FindEntry(DWORD(std::strlen(name)), name)->Handle;
  }
  // An entry standing for a remote instrument with its remote id.
  qk_comp::CInstrumentsTreeElem* Remote(const char* name, INT remoteId) {
    const INT h = Register(new qk_vinst::CInstrument, name);
    qk_comp::CInstrumentsTreeElem* e = qk_comp::CInstrumentAdministrator::EntryOf(h);
    e->RemoteHandle = remoteId;
    return e;
  }
  DWORD Resolve(qk_comp::CInstrumentsTreeElem* remote, const std::string& signature, std::string* out = nullptr) {
    handler->SetCurrentReceiver(remote->Handle);
    char declared[256] = "";
    const DWORD id = handler->GetIdOfName(DWORD(signature.size()), signature.c_str(), true, sizeof declared - 1,
                                          declared);
    if (out) *out = declared;
    return id;
  }
};

TEST(RemoteCallHandler, OneMethodOfOneInstrumentSharesItsIndex) {
  RemoteCallFixture f;
  auto* pump = f.Remote("pump", 11);
  auto* valve = f.Remote("valve", 12);
  const std::string call = "Start#R#l";
  EXPECT_EQ(0, f.handler->AddMethod(pump, DWORD(call.size()), call.c_str()));
  // The key is the signature before its result part: another result kind
  // of the same call is the same method.
  const std::string other = "Start#R#s";
  EXPECT_EQ(0, f.handler->AddMethod(pump, DWORD(other.size()), other.c_str()));
  EXPECT_EQ(1, f.handler->AddMethod(valve, DWORD(call.size()), call.c_str()));
  // More methods than one growth step of the array.
  for (int i = 0; i < 10; ++i) {
    const std::string s = "M" + std::to_string(i) + "#";
    EXPECT_EQ(2 + i, f.handler->AddMethod(pump, DWORD(s.size()), s.c_str()));
  }
  EXPECT_EQ(11, f.handler->LastIndex);
  EXPECT_EQ(12u, f.handler->Methods.count);
  EXPECT_EQ(valve, f.handler->MethodAt(1)->RemoteInstrument);
  EXPECT_EQ(nullptr, f.handler->MethodAt(12));
}

TEST(RemoteCallHandler, ResolvesByResultKindAndCallsTheModule) {
  RemoteCallFixture f;
  auto* pump = f.Remote("pump", 11);
  auto* valve = f.Remote("valve", 12);
  const std::string start = "Start#R";
  f.handler->AddMethod(pump, DWORD(start.size()), start.c_str());
  f.handler->AddMethod(valve, DWORD(start.size()), start.c_str());
  // The remote module lists what the server has: a boolean and a
  // no-result form of pump.Start, only the real one of valve.Start.
  qk_sys::CMethodTreeElem* p = f.handler->MethodAt(0);
  p->SetMethodType(qk_sys::rkBoolean, "R#l", 501);
  p->SetMethodType(qk_sys::rkNoResult, "R", 502);
  f.handler->MethodAt(1)->SetMethodType(qk_sys::rkLongReal, "R#R", 601);

  struct Case {
    qk_comp::CInstrumentsTreeElem* instrument;
    const char* call;
    DWORD id;
    const char* declared;
  } cases[] = {
      {pump, "Start#R#l", 0 * 4 + 0, "Start#R#l"},
      {pump, "Start#R", 0 * 4 + 3, "Start#R"},  // no result part: kind 3
      {pump, "Start#R#R", kNoRemoteCallId, ""},   // the server has no real form
      {pump, "Start#R#x", kNoRemoteCallId, ""},   // a result letter the handler has no kind for
      {valve, "Start#R#R", 1 * 4 + 1, "Start#R#R"},
      {valve, "Stop#", kNoRemoteCallId, ""},
  };
  for (const Case& k : cases) {
    std::string declared;
    EXPECT_EQ(k.id, f.Resolve(k.instrument, k.call, &declared)) << k.call;
    EXPECT_EQ(k.declared, declared) << k.call;
  }

  qk_def::TValue args[2] = {}, result = {};
  char err[256] = "x";
  EXPECT_EQ(0u, f.handler->Invoke2(0 * 4 + 3, 1, args, result, sizeof err - 1, err));
  EXPECT_EQ(0u, f.handler->Invoke2(1 * 4 + 1, 1, args, result, sizeof err - 1, err));
  ASSERT_EQ(2u, f.module.Calls.size());
  EXPECT_EQ(11, f.module.Calls[0].Instrument);
  EXPECT_EQ(502u, f.module.Calls[0].Method);
  EXPECT_EQ(1u, f.module.Calls[0].Count);
  EXPECT_EQ(12, f.module.Calls[1].Instrument);
  EXPECT_EQ(601u, f.module.Calls[1].Method);
  EXPECT_EQ(601.0, result.LongReal);

  // A module's failure comes back with its message.
  f.module.Answer = qk_err::ecQueryMethodsMethodUnknown;
  EXPECT_EQ(qk_err::ecQueryMethodsMethodUnknown, f.handler->Invoke2(0, 0, args, result, sizeof err - 1, err));
  EXPECT_STREQ("Neznámá procedura"_cz, err);
}

TEST(RemoteCallHandler, UnknownIdsAreRefusedWithoutAModuleCall) {
  RemoteCallFixture f;
  auto* pump = f.Remote("pump", 11);
  const std::string start = "Start#";
  f.handler->AddMethod(pump, DWORD(start.size()), start.c_str());
  f.handler->MethodAt(0)->SetMethodType(qk_sys::rkNoResult, "", 7);
  qk_def::TValue result = {};
  char err[256] = "";
  // Past the array, a kind without a signature (the methods query left the
  // boolean entry empty), and after ClearMethodTypes.
  for (DWORD id : {DWORD(1 * 4 + 3), DWORD(0xFFFFFFF0), DWORD(0 * 4 + 0), kNoRemoteCallId}) {
    EXPECT_EQ(qk_err::ecQueryMethodsMethodUnknown, f.handler->Invoke2(id, 0, nullptr, result, sizeof err - 1, err))
        << id;
    EXPECT_STREQ("Neznámá procedura"_cz, err);
  }
  f.handler->MethodAt(0)->ClearMethodTypes();
  EXPECT_EQ(qk_err::ecQueryMethodsMethodUnknown, f.handler->Invoke2(3, 0, nullptr, result, sizeof err - 1, err));
  EXPECT_TRUE(f.module.Calls.empty());

  // Through the compiler's call of the handler instrument.
  const INT handle = f.compiler.Administrator.FindEntry(11, "RemoteCalls")->Handle;
  EXPECT_FALSE(f.compiler.Call(DWORD(handle), nullptr, 9 * 4 + 1, nullptr, 0, result, sizeof err - 1, err));
  EXPECT_STREQ("Chyba při volání QCL metody -- Neznámá procedura"_cz, err);
}

// Before any server listed the method, a module that may run without its
// server binds a call as it is written; its calls fail with the module's
// reason until the server lists a declaration that takes the call, and
// one that does not take it never gets the server's id.
TEST(RemoteCallHandler, AModuleThatMayRunWithoutItsServerBindsTheCallAsWritten) {
  RemoteCallFixture f;
  auto* pump = f.Remote("pump", 11);
  const std::string call = "Twice#R#R";
  f.handler->AddMethod(pump, DWORD(call.size()), call.c_str());
  EXPECT_EQ(kNoRemoteCallId, f.Resolve(pump, call));  // a required module
  f.module.BindsEarly = true;
  f.module.Unmatched = qk_err::ecNoNextServerAvailable;
  std::string declared;
  EXPECT_EQ(DWORD(0 * 4 + qk_sys::rkLongReal), f.Resolve(pump, call, &declared));
  EXPECT_EQ(call, declared);
  EXPECT_EQ(kNoRemoteCallId, f.Resolve(pump, "Other#R#R"));  // never registered

  qk_def::TValue args[1] = {}, result = {};
  char err[256] = "";
  const DWORD id = 0 * 4 + qk_sys::rkLongReal;
  EXPECT_EQ(qk_err::ecNoNextServerAvailable, f.handler->Invoke2(id, 1, args, result, sizeof err - 1, err));
  EXPECT_TRUE(f.module.Calls.empty());
  struct {
    const char* Tail;
    bool Called;
  } servers[] = {{"s#R", false}, {"R#R", true}};
  for (const auto& server : servers) {
    f.handler->MethodAt(0)->ClearMethodTypes();
    f.handler->MethodAt(0)->SetMethodType(qk_sys::rkLongReal, server.Tail, 700);
    f.module.Unmatched = qk_err::ecQueryMethodsMethodUnknown;
    const DWORD code = f.handler->Invoke2(id, 1, args, result, sizeof err - 1, err);
    EXPECT_EQ(server.Called ? 0u : qk_err::ecQueryMethodsMethodUnknown, code) << server.Tail;
    EXPECT_EQ(server.Called ? 1u : 0u, f.module.Calls.size()) << server.Tail;
  }
}

// A call bound before its server passes each value given for a declared
// number in the declared type (the server takes nothing else); a text and
// a by-reference value go as they are.
TEST(RemoteCallHandler, ACallBoundBeforeItsServerPassesItsNumbersInTheDeclaredTypes) {
  RemoteCallFixture f;
  auto* pump = f.Remote("pump", 11);
  const std::string call = "Mix#is&i#R";
  f.handler->AddMethod(pump, DWORD(call.size()), call.c_str());
  f.module.BindsEarly = true;
  const DWORD id = f.Resolve(pump, call);
  ASSERT_EQ(DWORD(0 * 4 + qk_sys::rkLongReal), id);
  f.handler->MethodAt(0)->SetMethodType(qk_sys::rkLongReal, "Rs&R#R", 700);
  qk_def::TValue args[3] = {}, result = {};
  qk_def::SetValueInt16(&args[0], 7);
  qk_def::SetValueString(&args[1], 0, "a");
  qk_def::SetValueInt16(&args[2], 5);
  args[2].Type |= qk_expr::kByRefElement;
  char err[256] = "";
  ASSERT_EQ(0u, f.handler->Invoke2(id, 3, args, result, sizeof err - 1, err)) << err;
  ASSERT_EQ(3u, f.module.Arguments.size());
  EXPECT_EQ(qk_def::vtLongReal, f.module.Arguments[0].Type);
  EXPECT_EQ(7.0, f.module.Arguments[0].LongReal);
  EXPECT_EQ(qk_def::vtString, f.module.Arguments[1].Type);
  EXPECT_EQ(qk_expr::kByRefElement | qk_def::vtInt16, f.module.Arguments[2].Type);
  EXPECT_EQ(5, f.module.Arguments[2].Int16);
  args[2].Type = qk_def::vtInt16;
  for (qk_def::TValue& v : args) qk_def::DoneValue(&v);
  qk_def::DoneValue(&result);
}

TEST(InstrumentGroup, MembersAddRemoveReplaceAndLeaveOnDone) {
  auto* group = new CInstrumentGroup;
  EXPECT_TRUE(group->InstrumentOptions & qk_vinst::ioGroup);
  EXPECT_EQ(0x3FFFu, group->SystemMethods);
  qk_vinst::CInstrument a, b, c;
  for (qk_vinst::CInstrument* m : {&a, &b}) {
    m->PGroups = new qk_vinst::CGroupInfo;
    m->PGroups->Groups.push_back(group);
  }
  EXPECT_TRUE(group->Empty());
  group->AddInstrument(&a, 0);
  group->AddInstrument(&b, 0);
  group->AddInstrument(&a, 0);  // the compiler's way: no check
  group->AddInstrument(&b, 1);  // unique: already there
  ASSERT_EQ((std::vector<qk_vinst::CInstrument*>{&a, &b, &a}), group->Members);

  group->RemoveInstrument(&c);  // not a member: nothing changes
  EXPECT_EQ(3u, group->Members.size());
  group->RemoveInstrument(&a);  // the first occurrence only
  EXPECT_EQ((std::vector<qk_vinst::CInstrument*>{&b, &a}), group->Members);
  group->ReplaceInstrument(&c, &b);
  EXPECT_EQ((std::vector<qk_vinst::CInstrument*>{&b, &a}), group->Members);
  group->ReplaceInstrument(&b, &c);
  qk_vinst::CInstrument* got = nullptr;
  EXPECT_TRUE(group->GetInstrument(0, got));
  EXPECT_EQ(&c, got);
  EXPECT_FALSE(group->GetInstrument(2, got));
  group->ReplaceInstrument(&c, &b);

  char out[64] = "x";
  EXPECT_EQ(kNoRemoteCallId, group->GetIdOfName(5, "Show#", false, sizeof out - 1, out));
  qk_def::TValue result = {};
  group->SetCurrentReceiver(5);
  EXPECT_FALSE(group->Invoke(qk_vinst::kProcedureMethodBase, nullptr, result, sizeof out - 1, out));
  EXPECT_EQ(-1, group->ClassElement);

  qk_vinst::DestroyInstrument(group);
  for (qk_vinst::CInstrument* m : {&a, &b}) {
    ASSERT_EQ(1u, m->PGroups->Groups.size());
    EXPECT_EQ(nullptr, m->PGroups->Groups[0]);
  }
  for (qk_vinst::CInstrument* m : {&a, &b, &c}) m->Done();
}

}  // namespace

namespace {

// The kernel's activation calls in order: "enter", "activate 3 r2",
// "leave", "wake".
class CRecordingActivationKernel : public qk_comp::IActivationKernel {
 public:
  std::vector<std::string> Calls;
  void EnterActivationLock() override { Calls.push_back("enter"); }
  void LeaveActivationLock() override { Calls.push_back("leave"); }
  void WakeUp() override { Calls.push_back("wake"); }
  void ActivateInstrument(INT index, DWORD reasons, bool locked) override {
    Calls.push_back("activate " + std::to_string(index) + " r" + std::to_string(reasons) + (locked ? " locked" : ""));
  }
  void ActivateInstrumentAfter(INT index, DWORD delay, DWORD reasons, bool) override {
    Calls.push_back("after " + std::to_string(index) + " " + std::to_string(delay) + " r" + std::to_string(reasons));
  }
};

TEST(InstrumentGroup, AnActivationRunsTheMembersInOrderInOneBatch) {
  RemoteCallFixture f;
  CRecordingActivationKernel kernel;
  f.compiler.Administrator.PKernel = &kernel;
  auto* group = new CInstrumentGroup;
  group->PCompiler = &f.compiler;
  f.Register(group, "valves");
  std::vector<qk_vinst::CInstrument*> members;
  for (INT index : {5, 3, 9}) {
    auto* m = new qk_vinst::CInstrument;
    m->RuntimeIndex = index;
    f.Register(m, ("v" + std::to_string(index)).c_str());
    group->AddInstrument(m, 0);
  }
  f.compiler.Administrator.Exception(qk_comp::rhChildren, group, 2, 0, false);
  EXPECT_EQ((std::vector<std::string>{"enter", "activate 5 r2 locked", "activate 3 r2 locked", "activate 9 r2 locked",
                                      "leave", "wake"}),
            kernel.Calls);
  // An empty group activates nobody.
  kernel.Calls.clear();
  auto* empty = new CInstrumentGroup;
  empty->PCompiler = &f.compiler;
  f.Register(empty, "none");
  f.compiler.Administrator.Exception(qk_comp::rhChildren, empty, 2, 0, false);
  EXPECT_TRUE(kernel.Calls.empty());
  f.compiler.Administrator.PKernel = nullptr;
}

}  // namespace
