// Constants, system variables and remote-call parameter stubs.
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "qk_data/simple.h"
#include "qk_err/messages.h"

namespace qk_test {
namespace {

using namespace qk_data;

// A null data pointer becomes an empty literal, because std::string can't be built from null; the
// length must then be 0. The characters are copied and s is not released, so the caller still has
// to release it.
std::string Chars(vdstr::TDStringA* s) {
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return std::string(c ? c : "", n);
}

TEST(Constant, StringHeadTypesTheConstantAndStoresRefuseOtherTypes) {
  CDataCompiler c("'Quorvik'");
  auto* s = c.Section("consts");
  auto* k = utilkit::StorageNew<CConstant>();
  k->SetId(4, "name");
  ASSERT_TRUE(c.GlobalTree.AddElementToSection(4, "name", s, k));
  // The type is unknown until the head is read; ReadScalarHead then takes it from the literal in
  // the compiler's text, here a quoted string.
  EXPECT_EQ(qk_def::vtUnknown, k->Type);
  char msg[kMsgHigh + 1] = "";
  ASSERT_TRUE(k->ReadScalarHead(kMsgHigh, msg, hfValueHead)) << msg;
  EXPECT_EQ(qk_def::vtString, k->Type);
  DWORD err = 0;
  vdstr::TDStringA* str = nullptr;
  k->GetString(str, err);
  EXPECT_EQ("Quorvik", Chars(str));
  // Assigning null releases the string that GetString handed out; Chars has already copied its
  // characters.
  utilkit::DStrAssign(str, nullptr);

  EXPECT_FALSE(k->StoreValueErrorString(kMsgHigh, msg, Num(1), 0, qk_expr::smAssign, nullptr, false));
  EXPECT_STREQ(qk_err_::_Type_mismatch, msg);
  TValue t = Str("Lab");
  // Starts false, so the true expected below can only come from the call: "Lab" differs from
  // "Quorvik".
  bool changed = false;
  ASSERT_TRUE(k->StoreValueErrorString(kMsgHigh, msg, t, 0, qk_expr::smCompare, &changed, false));
  EXPECT_TRUE(changed);
  TValue out{};
  ASSERT_TRUE(k->GetValueErrorString(kMsgHigh, msg, out, 0));
  EXPECT_EQ("Lab", AsText(out));
  qk_def::DoneValue(&out);
  qk_def::DoneValue(&t);

  DWORD type = 0;
  EXPECT_TRUE(k->IsValidAttribute(kMsgHigh, msg, vaInitValue, type));
  for (DWORD refused : {18u, 19u, 29u, 30u, 31u, 37u}) {
    EXPECT_FALSE(k->IsValidAttribute(kMsgHigh, msg, refused, type)) << refused;
    EXPECT_STREQ(" není pro konstanty definován"_cz, msg);
  }
}

// A manager that holds one number for whichever element asks and counts the writes, so a test can
// see that a read or write really reached it.
class CRecordingSysVars : public qk_serv::CSysVarManager {
 public:
  double Value = 12;
  int Sets = 0;
  void GetSysVar(qk_expr::CDataElement*, TValue& value) override { qk_def::SetValueLongReal(&value, Value); }
  bool SetSysVar(qk_expr::CDataElement*, TValue value) override {
    ++Sets;
    Value = qk_expr::ValueToLongReal(value);
    // The value is stored, yet the answer is false; the test uses this to show that the variable's
    // own result doesn't depend on it.
    return false;
  }
};

TEST(SystemVariable, ReadsAndWritesGoToTheManagerAndNeverReportAChange) {
  CRecordingSysVars m;
  CDataCompiler c;
  c.PSysVarManager = &m;
  auto* v = utilkit::StorageNew<CSystemVariable>();
  // This variable is put in no section, so the test itself links it to the compiler that holds the
  // manager.
  v->PExpressionEngine = &c;
  v->Type = qk_def::vtLongReal;
  DWORD err = 0;
  EXPECT_DOUBLE_EQ(12.0, v->GetReal(err));
  char msg[kMsgHigh + 1] = "";
  // Starts true, so the false expected below proves that the call writes the flag, even though 12
  // becomes 99.
  bool changed = true;
  EXPECT_TRUE(v->SetValueErrorString(kMsgHigh, msg, Num(99), 0, qk_expr::smCompare, &changed)) << "whatever the manager says";
  EXPECT_FALSE(changed);
  EXPECT_EQ(1, m.Sets);
  EXPECT_DOUBLE_EQ(99.0, v->GetReal(err));
  EXPECT_FALSE(v->GetBoolean(err)) << "not a boolean variable";
  v->Done();
  qk_expr::StorageDelete(v);
}

TEST(RPCParameterStub, TakesTheTypeWithoutReferenceMarksAndConvertsWrites) {
  auto* stub = utilkit::StorageNew<CRPCParameterStub>();
  TValue byRef = Num(2.5);
  // The added 0x10000 is the reference mark; Init must drop it from the stub's type and leave it
  // in the caller's value.
  byRef.Type = 0x10000 + qk_def::vtLongReal;
  stub->Init(byRef);
  EXPECT_EQ(qk_def::vtLongReal, stub->Type);
  EXPECT_EQ(0x10000u + qk_def::vtLongReal, byRef.Type) << "the caller's value is left alone";
  DWORD err = 0;
  EXPECT_DOUBLE_EQ(2.5, stub->GetReal(err));
  // Starts non-empty, so the empty text expected below shows that a successful write clears the
  // message.
  char msg[kMsgHigh + 1] = "x";
  TValue text = Str("7");
  ASSERT_TRUE(stub->SetValueErrorString(kMsgHigh, msg, text, 0, 0, nullptr));
  EXPECT_STREQ("", msg);
  // The text "7" is converted to the stub's own type and read back as 7.0; the stub doesn't take
  // over the type of what is written.
  EXPECT_EQ(qk_def::vtLongReal, stub->Value.Type);
  EXPECT_DOUBLE_EQ(7.0, stub->GetReal(err));
  qk_def::DoneValue(&text);
  stub->Done();
  qk_expr::StorageDelete(stub);
}

}  // namespace
}  // namespace qk_test
