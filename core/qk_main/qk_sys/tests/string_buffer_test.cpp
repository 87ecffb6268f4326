// ReallocateString and GetStringAddress on a string variable of a running
// application.
#include <gtest/gtest.h>

#include <string>

#include "../../qk_data/tests/data_fixture.h"
#include "qk_sys/string_procedures.h"
#include "qk_sys/system.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

// Drives system procedures 49 and 50 directly on a string variable. The variable needs InitElement
// and CreateRunData before it can be given a value. Procedure 49 then takes it by reference with a
// new size, and procedure 50 answers through the result.
TEST(StringBuffer, ReallocateZeroFillsAndTheAddressDoesNotFit32Bits) {
  qk_sys::RegisterStringProcedures();
  qk_test::CDataCompiler c;
  auto* s = c.Section("values");
  auto* v = c.Element<qk_data::CVariable>(s, "buffer", qk_def::vtString);
  v->InitElement(s);
  ASSERT_EQ(0u, v->CreateRunData());
  char msg[qk_test::kMsgHigh + 1] = "";
  TValue text = qk_test::Str("ab");
  ASSERT_TRUE(v->SetValueErrorString(qk_test::kMsgHigh, msg, text, 0, qk_expr::smAssign, nullptr));
  // The test releases its own text right after the assignment, so what is read back later has to
  // come from the variable itself.
  qk_def::DoneValue(&text);

  auto* system = new qk_sys::CSystem;
  qk_expr::TParameter ref;
  TValue args[2] = {};
  qk_expr::SetValueVarDataElement(&args[0], v, ref);
  qk_def::SetValueCard32(&args[1], 100);
  TValue result{};
  char err[256] = "";
  ASSERT_TRUE(system->InvokeProcedure(49, args, &result, sizeof err - 1, err));
  vdstr::TDStringA* str = nullptr;
  DWORD e = 0;
  v->GetString(str, e);
  ASSERT_NE(nullptr, str);
  // The two characters are kept and 98 zero bytes fill the rest up to 100. The comparison passes
  // an explicit length because a C string would end at the first zero.
  EXPECT_EQ(std::string("ab") + std::string(98, '\0'), std::string(str->Chars(), str->length));
  // GetString hands its string to the caller, who has to release it with StorageFree.
  rtbase::StorageFree(str);

  // Size 0 changes nothing.
  qk_def::SetValueCard32(&args[1], 0);
  ASSERT_TRUE(system->InvokeProcedure(49, args, &result, sizeof err - 1, err));
  str = nullptr;
  v->GetString(str, e);
  ASSERT_NE(nullptr, str);
  EXPECT_EQ(100u, str->length);
  rtbase::StorageFree(str);

  // The result starts at 7 so that the zero expected below can only have been written by the call.
  qk_def::SetValueCard32(&result, 7);
  ASSERT_TRUE(system->InvokeProcedure(50, args, &result, sizeof err - 1, err));
  EXPECT_EQ(qk_def::vtCard32, result.Type);
  EXPECT_EQ(0u, result.Card32) << "a 64-bit address has no 32-bit form";
  qk_vinst::DestroyInstrument(system);
  v->DestroyRunData();
}

// One item of a string array, read by its own index.
std::string StringBufferItem(qk_data::CVariable* array, qk::INT index) {
  vdstr::TDStringA* str = nullptr;
  DWORD e = 0;
  array->GetArrayIndexString(index, str, e);
  // A null string is returned as empty text, so callers cannot tell the two apart.
  std::string text = str != nullptr ? std::string(str->Chars(), str->length) : std::string();
  rtbase::StorageFree(str);
  return text;
}

TEST(StringBuffer, ArrayItemsAreReachedByTheirIndexFromTheLowerBound) {
  qk_sys::RegisterStringProcedures();
  qk_test::CDataCompiler c;
  auto* s = c.Section("values");
  auto* a = c.Element<qk_data::CVariable>(s, "buffers", qk_def::vtString);
  a->InitElement(s);
  // The kind and the bounds are changed before CreateRunData, so the run data is made for an array
  // of three items, 3 to 5.
  a->Kind = (a->Kind & ~qk_data::dkScalar) | qk_expr::dkArray;
  a->LowIndex = 3;
  a->HighIndex = 5;
  ASSERT_EQ(0u, a->CreateRunData());
  auto* n = c.Element<qk_data::CVariable>(s, "number", qk_def::vtLongReal);
  n->InitElement(s);
  ASSERT_EQ(0u, n->CreateRunData());
  char msg[qk_test::kMsgHigh + 1] = "";
  for (qk::INT i = 3; i <= 5; ++i) {
    // The middle item differs from its neighbours, so a call that reached the wrong slot would
    // show in the values.
    TValue text = qk_test::Str(i == 4 ? "ab" : "xyz");
    ASSERT_TRUE(a->SetValueErrorString(qk_test::kMsgHigh, msg, text, i, qk_expr::smAssign, nullptr)) << msg;
    qk_def::DoneValue(&text);
  }

  auto* system = new qk_sys::CSystem;
  char err[256] = "";
  TValue result{};
  auto call = [&](DWORD id, qk_expr::CDataElement* element, qk::INT index, DWORD size) {
    qk_expr::TParameter ref;
    TValue args[2] = {};
    qk_expr::SetValueVarDataElement(&args[0], element, ref);
    // The index is set after the argument was built on ref and still takes effect, so ref has to
    // stay alive until the call returns.
    ref.Index = index;
    qk_def::SetValueCard32(&args[1], size);
    qk_def::SetValueCard32(&result, 7);
    EXPECT_TRUE(system->InvokeProcedure(id, args, &result, sizeof err - 1, err));
  };

  // Item 4 is the second slot: it alone grows.
  call(49, a, 4, 10);
  EXPECT_EQ(std::string("ab") + std::string(8, '\0'), StringBufferItem(a, 4));
  EXPECT_EQ("xyz", StringBufferItem(a, 3));
  EXPECT_EQ("xyz", StringBufferItem(a, 5));
  // A smaller size shortens the item.
  call(49, a, 5, 1);
  EXPECT_EQ("x", StringBufferItem(a, 5));
  // An index outside the bounds reaches nothing.
  call(49, a, 6, 10);
  call(49, a, 2, 10);
  for (qk::INT i : {3, 4, 5}) EXPECT_LE(StringBufferItem(a, i).size(), 10u) << i;
  // Item 3 lies next to index 2. Had that index been clamped to the lower bound, the item would
  // now be 10 characters long.
  EXPECT_EQ("xyz", StringBufferItem(a, 3));

  // The address of an item is answered as for a variable; a number or an
  // item out of bounds delivers nothing.
  call(50, a, 3, 0);
  EXPECT_EQ(0u, result.Card32);
  call(50, a, 9, 0);
  // The 7 that the lambda stored before the call is still there, which tells "nothing delivered"
  // from the 0 given for an existing item.
  EXPECT_EQ(7u, result.Card32);
  call(50, n, 0, 0);
  EXPECT_EQ(7u, result.Card32);
  TValue number = qk_test::Num(2.5);
  ASSERT_TRUE(n->SetValueErrorString(qk_test::kMsgHigh, msg, number, 0, qk_expr::smAssign, nullptr)) << msg;
  // The number already holds 2.5, so a resize that touched a variable of another type would be
  // noticed.
  call(49, n, 0, 10);
  DWORD e = 0;
  EXPECT_EQ(2.5, n->GetReal(e));

  qk_vinst::DestroyInstrument(system);
  a->DestroyRunData();
  n->DestroyRunData();
}

}  // namespace
