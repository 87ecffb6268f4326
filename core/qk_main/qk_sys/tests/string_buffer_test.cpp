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
  EXPECT_EQ(std::string("ab") + std::string(98, '\0'), std::string(str->Chars(), str->length));
  rtbase::StorageFree(str);

  // Size 0 changes nothing.
  qk_def::SetValueCard32(&args[1], 0);
  ASSERT_TRUE(system->InvokeProcedure(49, args, &result, sizeof err - 1, err));
  str = nullptr;
  v->GetString(str, e);
  ASSERT_NE(nullptr, str);
  EXPECT_EQ(100u, str->length);
  rtbase::StorageFree(str);

  qk_def::SetValueCard32(&result, 7);
  ASSERT_TRUE(system->InvokeProcedure(50, args, &result, sizeof err - 1, err));
  EXPECT_EQ(qk_def::vtCard32, result.Type);
  EXPECT_EQ(0u, result.Card32) << "a 64-bit address has no 32-bit form";
  qk_vinst::DestroyInstrument(system);
  v->DestroyRunData();
}

}  // namespace
