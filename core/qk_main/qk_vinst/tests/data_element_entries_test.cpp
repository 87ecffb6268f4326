// Data element entries of instrument sections: "=" element ";" read into a
// reference with the element's type, the type an entry asks for, and faulty
// entries that become one compile error while reading goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_comp/messages.h"
#include "qk_err/messages.h"
#include "qk_vinst/instrument.h"

namespace {

using qk::DWORD;
using qk_proc_test::CProcCompiler;
using qk_test::CKitInstrument;
using qk_vinst::kAnyType;

using qk_test::Texts;

TEST(DataElementEntriesTest, ElementsOfTheEntries) {
  struct TCase {
    const char* Text;
    DWORD Wanted;     // ReadEquDataElement's type; kAnyType + 1: ReadEquAnyDataElement
    bool Ready;       // the instrument is ready
    DWORD Type;       // the type handed out (ReadEquAnyDataElement)
    bool Referenced;  // a reference was built
    std::vector<std::string> Errors;
  };
  constexpr DWORD kAny = kAnyType + 1;
  const std::string mismatch = qk_err_::_Type_mismatch;
  const TCase cases[] = {
      {"= x ;", kAny, false, qk_def::vtLongReal, true, {}},
      {"= s ;", kAny, false, qk_def::vtString, true, {}},
      {"= x ;", qk_def::vtLongReal, true, 0, true, {}},
      {"= x ;", kAnyType, true, 0, true, {}},
      {"= s ;", qk_def::vtLongReal, true, 0, true, {mismatch}},
      // A number where the element stands: reported, the type left open.
      {"= 5 ;", kAny, false, kAnyType, false, {qk_err_::_Expected_identifier}},
      // An element the compiler does not know: its message; while not ready
      // the open type passes, once ready it does not.
      {"= nosuch ;", kAny, false, kAnyType, false, {"?"}},
      {"= nosuch ;", qk_def::vtLongReal, false, 0, false, {"?"}},
      {"= nosuch ;", qk_def::vtLongReal, true, 0, false, {"?", mismatch}},
      // The last entry without ";": the element's index is looked for at
      // the closing word, which the entry may not read; reported there.
      {"= x", kAny, false, kAnyType, false, {qk_comp_::_Read_past_instrument_end}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(std::string(k.Text) + " wanted " + std::to_string(k.Wanted));
    CProcCompiler c;
    c.AddReal("x", 1);
    c.AddString("s", "");
    CKitInstrument i;
    i.PCompiler = &c;
    if (k.Ready) i.StateFlags |= qk_vinst::sfReady;
    c.SetSource(std::string(k.Text) + " end_t ; after");
    c.Protect("end_t");
    char err[256] = "";
    qk_expr::TDELongHandle reference = qk_expr::kEmptyReference;
    qk_expr::TExprTreeRecord* index = nullptr;
    DWORD type = 0;
    if (k.Wanted == kAny) {
      EXPECT_TRUE(i.ReadEquAnyDataElement(255, err, reference, index, type, 0));
      EXPECT_EQ(type, k.Type);
    } else {
      EXPECT_TRUE(i.ReadEquDataElement(255, err, reference, index, k.Wanted, 0));
    }
    EXPECT_EQ(reference != qk_expr::kEmptyReference, k.Referenced);
    EXPECT_EQ(index, nullptr);
    std::vector<std::string> errors = Texts(c.Errors);
    if (!k.Errors.empty() && k.Errors[0] == "?") {  // the compiler's own message for the unknown name
      ASSERT_FALSE(errors.empty());
      errors[0] = "?";
    }
    EXPECT_EQ(errors, k.Errors);
    for (const auto& m : c.Errors) EXPECT_EQ(m.Name, std::string(i.Name.Text));
    // A read element is registered as read.
    if (k.Referenced) {
      ASSERT_NE(i.DataElementList.first, nullptr);
      EXPECT_NE(static_cast<qk_vinst::CDataElementListElem*>(i.DataElementList.first)->Flags & qk_vinst::deRead, 0u);
    }
    // Reading goes on at the next entry or stops at the closing word.
    vtape::TToken t;
    EXPECT_FALSE(c.ReadToken(255, err, t, true));
    EXPECT_TRUE(c.ProtectedEndReached);
  }
}

}  // namespace
