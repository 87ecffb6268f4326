// The instrument administrator: names borne by several instruments,
// receivers registered and checked after the code, names that stay while
// addressed, exception delivery through a recording kernel; and the
// compiler's receiver and call operations over it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../qk_vinst/tests/instrument_fixture.h"
#include "qk_comp/administrator.h"
#include "qk_comp/instrument_messages.h"
#include "qk_err/codes.h"

namespace {

using namespace qk_comp;
using qk_test::CKitCompiler;
using qk_test::CKitInstrument;
using qk_vinst::CInstrument;

// Activations and lock use, in order.
class CRecordingKernel : public IActivationKernel {
 public:
  // One text per call, so a test can compare the calls and their order with a single expected
  // list.
  std::vector<std::string> Log;
  // Back at 0 when each lock has been released.
  int Depth = 0;
  void EnterActivationLock() override {
    ++Depth;
    Log.push_back("lock");
  }
  void LeaveActivationLock() override {
    --Depth;
    Log.push_back("unlock");
  }
  void WakeUp() override { Log.push_back("wake"); }
  void ActivateInstrument(INT index, DWORD reasons, bool locked) override {
    // The suffix records that the caller said it already holds the activation lock.
    Log.push_back("activate " + std::to_string(index) + " r" + std::to_string(reasons) + (locked ? " locked" : ""));
  }
  // The reasons and the lock flag are not logged, only the index and the delay.
  void ActivateInstrumentAfter(INT index, DWORD delay, DWORD, bool) override {
    Log.push_back("after " + std::to_string(index) + " " + std::to_string(delay));
  }
};

class CNamed : public CKitInstrument {
 public:
  // The index identifies the instrument in the kernel's log. Names must fit into Name.Text, as
  // strcpy does not check the length.
  CNamed(const char* name, INT index = 0) {
    std::strcpy(Name.Text, name);
    RuntimeIndex = index;
  }
};

// Answers every call with one status code; its only procedure is "p#" with id 5.
class CCallee : public CNamed {
 public:
  using CNamed::CNamed;
  // 0 is success; a test sets another code before the call it wants to fail.
  DWORD Answer = 0;
  // The signature of a method called without arguments is its name followed by "#", which is what
  // RemapMethod asks for when given "p" and no values.
  DWORD GetIdOfName(DWORD, const char* signature, bool, DWORD, char*) override {
    return std::string(signature) == "p#" ? 5 : qk_expr::kNoHandle;
  }
  DWORD Invoke2(DWORD, DWORD, qk_def::TValue*, qk_def::TValue&, DWORD high, char* err) override {
    // Only the generic failure brings a text of its own. For other codes err stays untouched, so a
    // message must come from the code.
    if (Answer == qk_err::ecGenericInvokeFailure) rtbase::StrAssign(high, err, 3, "own");
    return Answer;
  }
};

// Instruments are walked in the order of their names, and those sharing a name in the order they
// were added: b, m1, m2, z. Adding m2 a second time changes neither the count nor the order.
TEST(AdministratorTest, NamesBorneBySeveralInstruments) {
  CKitCompiler c;
  CInstrumentAdministrator& a = c.Administrator;
  CNamed m1("m"), m2("m"), z("z"), b("b");
  a.AddInstrument(&z);
  a.AddInstrument(&m1);
  a.AddInstrument(&m2);
  a.AddInstrument(&m2);  // once only
  a.AddInstrument(&b);
  EXPECT_EQ(a.GetNumberOfInstrumentsOfName(1, "m"), 2u);
  EXPECT_EQ(a.Items(), 4u);
  std::vector<CInstrument*> order;
  CInstrument* i = nullptr;
  for (bool more = a.GetFirst(i); more; more = a.GetNext(i)) order.push_back(i);
  EXPECT_EQ(order, (std::vector<CInstrument*>{&b, &m1, &m2, &z}));
  ASSERT_TRUE(a.GetFirstInstrumentByName(1, "m", i));
  EXPECT_EQ(i, &m1);
  // The argument is both the current instrument and the result, so each call continues from the
  // one found before.
  ASSERT_TRUE(a.GetNextInstrumentByName(i));
  EXPECT_EQ(i, &m2);
  EXPECT_FALSE(a.GetNextInstrumentByName(i));
  EXPECT_EQ(a.GetInstrumentByName(1, "m"), &m1);
  EXPECT_EQ(a.GetInstrumentByName(1, "q"), nullptr);
}

// A name resolves to a handle if it is built in, special like "self" and "children", or borne by
// an added instrument. "y" is none of these and is refused. Init comes first so that built-in
// names such as "files" are known.
TEST(AdministratorTest, ReceiverHandlesAndKinds) {
  CKitCompiler c;
  CInstrumentAdministrator& a = c.Administrator;
  a.Init(true, false);
  CNamed x("x");
  a.AddInstrument(&x);
  INT h = 0;
  ASSERT_TRUE(a.GetReceiverHandle(5, "files", true, h));
  EXPECT_EQ(a.GetReceiverKind(h), DWORD(rkBuiltIn));
  ASSERT_TRUE(a.GetReceiverHandle(4, "self", true, h));
  EXPECT_EQ(h, rhSelf);
  ASSERT_TRUE(a.GetReceiverHandle(8, "children", true, h));
  EXPECT_EQ(h, rhChildren);
  ASSERT_TRUE(a.GetReceiverHandle(1, "x", true, h));
  EXPECT_EQ(a.GetReceiverKind(h), DWORD(rkInstrument));
  char name[64];
  a.GetReceiverName(h, 63, name);
  EXPECT_STREQ(name, "x");
  EXPECT_FALSE(a.GetReceiverHandle(1, "y", true, h));
  // Handles with fixed meaning and no instrument behind them: two have no name, the other two
  // return the word that produces them.
  struct {
    INT Handle;
    DWORD Kind;
    const char* Name;
  } specials[] = {{rhNone, rkNone, ""}, {rhSelf, rkSelf, "self"}, {rhEmpty, rkEmpty, ""},
                  {rhChildren, rkChildren, "children"}};
  for (const auto& s : specials) {
    EXPECT_EQ(a.GetReceiverKind(s.Handle), s.Kind);
    a.GetReceiverName(s.Handle, 63, name);
    EXPECT_STREQ(name, s.Name);
  }
  EXPECT_EQ(a.Items(), 1u);  // built-in names are no instruments
  // The self handle carries no instrument, so it resolves to the one passed as the caller.
  EXPECT_EQ(a.GetInstrument(rhSelf, &x, false), &x);
}

// Registering accepts names that do not exist yet, since their instruments may be read later, and
// CheckStructures reports what is still wrong. The numbers 11 to 55 are source positions, used to
// recognise each registration in the errors.
TEST(AdministratorTest, StructureCheckReportsAtTheRegistrations) {
  CKitCompiler c;
  CInstrumentAdministrator& a = c.Administrator;
  a.Init(true, false);
  CNamed m1("m"), m2("m"), caller("caller");
  a.AddInstrument(&m1);
  a.AddInstrument(&m2);
  a.AddInstrument(&caller);
  INT h = 0;
  // The first of the two flags tells a call (true) from a message (false). "ghost" is registered
  // both ways, because the same missing name gives a different error for each.
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 11, nullptr, 1, "m", true, false, h), 0u);
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 22, nullptr, 5, "ghost", false, false, h), 0u);
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 33, nullptr, 5, "ghost", true, false, h), 0u);
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 44, nullptr, 4, "date", false, false, h), 0u);
  // The receiver "self" marks the caller at once, without waiting for the check, and adds no
  // error.
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 55, nullptr, 4, "self", false, false, h), 0u);
  EXPECT_EQ(h, rhSelf);
  EXPECT_NE(caller.StateFlags & qk_vinst::sfCallsItself, 0u);
  EXPECT_TRUE(a.CheckStructures());
  // Must stop the test on a mismatch, because the loop below indexes four errors.
  ASSERT_EQ(c.Errors.size(), 4u);
  // The expected order is not that of registration: the built-in receiver of a message comes
  // first, then the two missing names, then the call to "m", which two instruments bear.
  const std::pair<INT, std::string> expected[] = {
      {44, qk_comp_::_Cannot_activate_by_exceptions},
      {22, qk_err_::_ecUnknownMessageReceiver},
      {33, qk_comp_::_Called_instrument_missing},
      {11, qk_comp_::_Ambiguous_called_instrument},
  };
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(c.Errors[k].Position, expected[k].first) << k;
    EXPECT_EQ(c.Errors[k].Text, expected[k].second) << k;
    EXPECT_EQ(c.Errors[k].Name, "caller") << k;
  }
  // Strict registration refuses unknown names and records nothing.
  c.Flags |= kModeStrictReceivers;
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 1, nullptr, 3, "who", true, false, h),
            qk_err::ecUnknownCalledInstrument);
  EXPECT_EQ(a.RegisterReceiver(nullptr, &caller, 0, "", 1, nullptr, 3, "who", false, false, h),
            qk_err::ecUnknownMessageReceiver);
}

// A registration keeps its name entry alive, so the handle h stays valid while no instrument bears
// the name, and resolves to null in the meantime. An instrument added later under that name is
// reached through the old handle, without registering again.
TEST(AdministratorTest, AddressedNameOutlivesItsInstrument) {
  CKitCompiler c;
  CInstrumentAdministrator& a = c.Administrator;
  CNamed t("t"), u("u"), caller("caller");
  a.AddInstrument(&t);
  a.AddInstrument(&u);
  a.AddInstrument(&caller);
  INT h = 0;
  a.RegisterReceiver(nullptr, &caller, 0, "", 5, nullptr, 1, "t", false, false, h);
  a.RemoveInstrument(&t);
  INT again = 0;
  ASSERT_TRUE(a.GetReceiverHandle(1, "t", false, again));
  EXPECT_EQ(again, h);
  EXPECT_EQ(a.GetNumberOfInstrumentsOfName(1, "t"), 0u);
  EXPECT_EQ(a.GetInstrument(h, nullptr, false), nullptr);
  // A name nobody addresses goes with its instrument.
  a.RemoveInstrument(&u);
  EXPECT_FALSE(a.GetReceiverHandle(1, "u", false, again));
  // The instrument read later takes the name over.
  CNamed t2("t");
  a.AddInstrument(&t2);
  EXPECT_EQ(a.GetInstrument(h, nullptr, false), &t2);
  // The caller and t2; the instruments t and u have been removed.
  EXPECT_EQ(a.Items(), 2u);
  // The caller's registrations go with the caller.
  a.RemoveInstrument(&caller);
  CInstrument* from = nullptr;
  char name[64];
  bool isCall = true;
  EXPECT_FALSE(a.GetFirstTransmitter(&t2, from, 63, name, isCall));
}

// Two registrations of the same name by one caller form one entry with a count of 2. As two
// instruments bear the name, the listing returns both, and newEntry is true only for the first, so
// a reader can tell further bearers from further entries. The reverse listing finds the caller
// from m2 as well.
TEST(AdministratorTest, ReceiversAndTransmittersAreListed) {
  CKitCompiler c;
  // Set before registering, so that the mode already holds when the receivers are recorded.
  c.Flags |= kModeKeepStructures;
  CInstrumentAdministrator& a = c.Administrator;
  CNamed m1("m"), m2("m"), caller("caller");
  a.AddInstrument(&m1);
  a.AddInstrument(&m2);
  a.AddInstrument(&caller);
  INT h = 0;
  a.RegisterReceiver(nullptr, &caller, 0, "", 1, nullptr, 1, "m", true, false, h);
  a.RegisterReceiver(nullptr, &caller, 0, "", 2, nullptr, 1, "m", true, false, h);
  CInstrument* r = nullptr;
  char name[130];
  DWORD count = 0;
  bool isCall = false, newEntry = false;
  ASSERT_TRUE(a.GetFirstReceiver(&caller, r, 129, name, count, isCall, newEntry));
  EXPECT_EQ(r, &m1);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(isCall && newEntry);
  ASSERT_TRUE(a.GetNextReceiver(r, 129, name, count, isCall, newEntry));
  EXPECT_EQ(r, &m2);
  EXPECT_FALSE(newEntry);
  EXPECT_STREQ(name, "m");
  EXPECT_FALSE(a.GetNextReceiver(r, 129, name, count, isCall, newEntry));
  ASSERT_TRUE(a.GetFirstTransmitter(&m2, r, 63, name, isCall));
  EXPECT_EQ(r, &caller);
  EXPECT_TRUE(isCall);
}

// For a shared name the lock is taken once around the three activations, each told that it is
// held, and the wake-up follows after the unlock. A name with a single bearer is activated
// directly without the lock. A delay, here 250, goes to the delayed activation, and the self
// handle addresses the sender.
TEST(AdministratorTest, ExceptionToSharedNameTakesTheLockOnce) {
  CKitCompiler c;
  CRecordingKernel kernel;
  CInstrumentAdministrator& a = c.Administrator;
  a.PKernel = &kernel;
  CNamed s1("s", 1), s2("s", 2), s3("s", 3), one("one", 9);
  for (CNamed* i : {&s1, &s2, &s3, &one}) a.AddInstrument(i);
  INT h = 0;
  ASSERT_TRUE(a.GetReceiverHandle(1, "s", true, h));
  a.Exception(h, nullptr, 2, 0, false);
  EXPECT_EQ(kernel.Log, (std::vector<std::string>{"lock", "activate 1 r2 locked", "activate 2 r2 locked",
                                                  "activate 3 r2 locked", "unlock", "wake"}));
  EXPECT_EQ(kernel.Depth, 0);
  // Emptied so that the second comparison sees only the calls for the single receiver.
  kernel.Log.clear();
  ASSERT_TRUE(a.GetReceiverHandle(3, "one", true, h));
  a.Exception(h, nullptr, 1, 0, false);
  a.Exception(rhSelf, &one, 1, 250, false);
  EXPECT_EQ(kernel.Log, (std::vector<std::string>{"activate 9 r1", "after 9 250"}));
}

// Clears built-in names, instruments and registrations together. The registration of the missing
// "ghost" matters here: its entry has no instrument, so removing instruments alone would not be
// enough.
TEST(AdministratorTest, DoneDataLeavesNothing) {
  CKitCompiler c;
  CInstrumentAdministrator& a = c.Administrator;
  a.Init(true, false);
  a.AddSectionName(4, "data");
  CNamed x("x");
  a.AddInstrument(&x);
  INT h = 0;
  a.RegisterReceiver(nullptr, &x, 0, "", 1, nullptr, 5, "ghost", false, false, h);
  a.DoneData();
  EXPECT_EQ(a.Items(), 0u);
  CInstrument* i = nullptr;
  EXPECT_FALSE(a.GetFirst(i));
  // Looks up a handle kept from before the clearing; it must be recognised as no longer valid.
  EXPECT_EQ(CInstrumentAdministrator::EntryOf(h), nullptr);  // a stale handle names nothing
  EXPECT_EQ(a.GetReceiverKind(h), DWORD(rkNone));
}

// Follows a call through the compiler: the name becomes an instrument id, the method a number, and
// then the call runs. Failures are checked for an unknown method, an id that names no instrument,
// and error codes returned by the callee.
TEST(InstrumentCallsTest, RemapAndCall) {
  CKitCompiler c;
  CCallee callee("callee");
  CNamed caller("caller");
  c.Administrator.AddInstrument(&callee);
  c.Administrator.AddInstrument(&caller);
  DWORD id = 0;
  EXPECT_EQ(c.RemapInstrument(DWORD(rhNone), 6, "callee", true, &caller, 0, "", id), 0u);
  qk_expr::TStr63_ name{};
  ASSERT_TRUE(c.GetInstrumentName(id, name));
  EXPECT_STREQ(name.Text, "callee");
  // Starts at a value other than the expected 0, to show that RemapMethod sets the kind.
  DWORD kind = 13, method = 0;
  char sig[256] = "", err[256] = "";
  ASSERT_TRUE(c.RemapMethod(id, &caller, 1, "p", nullptr, 0, kind, true, method, 255, sig, 255, err)) << err;
  EXPECT_EQ(method, 5u);
  EXPECT_EQ(kind, 0u);
  EXPECT_FALSE(c.RemapMethod(id, &caller, 1, "q", nullptr, 0, kind, true, method, 255, sig, 255, err));
  EXPECT_STREQ(err, qk_err_::_Unsupported_method_call);
  EXPECT_FALSE(c.RemapMethod(DWORD(12345678), &caller, 1, "p", nullptr, 0, kind, true, method, 255, sig, 255, err));
  EXPECT_STREQ(err, qk_comp_::_Internal_error_RemapMethod);

  qk_def::TValue result{};
  EXPECT_TRUE(c.Call(id, &caller, 5, nullptr, 0, result, 255, err));
  callee.Answer = qk_err::ecQueryMethodsMethodUnknown;
  EXPECT_FALSE(c.Call(id, &caller, 5, nullptr, 0, result, 255, err));
  // For an ordinary code the message is the common prefix followed by the text of that code; the
  // generic failure below passes the callee's own text without a prefix.
  EXPECT_EQ(std::string(err), std::string(qk_err_::_QCLCallErrorPrefix) + qk_err_::_ecQueryMethodsMethodUnknown);
  callee.Answer = qk_err::ecGenericInvokeFailure;
  EXPECT_FALSE(c.Call(id, &caller, 5, nullptr, 0, result, 255, err));
  EXPECT_STREQ(err, "own");

  // "self" in the running build: the caller itself, marked as calling itself.
  c.Flags |= kModeRunBuild;
  EXPECT_EQ(c.RemapInstrument(DWORD(rhNone), 4, "self", true, &caller, 0, "", id), 0u);
  // The result is the fixed self handle and not the caller's own entry, so the id means whichever
  // instrument makes the call.
  EXPECT_EQ(INT(id), rhSelf);
  EXPECT_NE(caller.StateFlags & qk_vinst::sfCallsItself, 0u);
}

}  // namespace
