// The procedure enumerator: kinds and flags, descriptions handed to the
// receiver, names that are not a parameter list, procedure objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_desc/procedures.h"

namespace {

using qk::DWORD;

// Checks what reaches a receiver when signatures are announced to the procedure enumerator. The
// recorder overrides only the shorter operation, so each record has also passed through the base's
// forwarding. Every call is kept as one TSeen with its texts copied, since the enumerator frees
// the description after the call. The tests then compare the records in call order. HasDescription
// tells a null description from an empty one, which both leave an empty Description.
struct TSeen {
  bool Implemented;
  DWORD Kinds;
  std::string Signature;
  std::string Description;
  bool HasDescription;
  void* Procedure;
};

// Records what it is told, through the base's forwarding to the
// shorter operation.
class CRecorder : public qk_desc::CProcedureEnumerator {
 public:
  std::vector<TSeen> Seen;
  void EnumeratedSignature(bool implemented, DWORD kinds, DWORD sigHigh, const char* signature,
                           const vdstr::TDStringA* description, void* procedure) override {
    // The bound is a last index, so at most sigHigh + 1 characters are looked at for the
    // terminator.
    Seen.push_back({implemented, kinds, std::string(signature, strnlen(signature, sigHigh + 1)),
                    description ? std::string(description->Chars(), description->length) : std::string(),
                    description != nullptr, procedure});
  }
};

TEST(ProcedureEnumerator, KindSets) {
  EXPECT_EQ(qk_desc::PEKToPEKSet(qk_desc::pekMethod), 8u);
  // The kind is taken modulo 32, so 33 is treated as 1 and gives 1 << 1 = 2.
  EXPECT_EQ(qk_desc::PEKToPEKSet(qk_desc::TDescribeProcedureKind(33)), 2u);
  // The bits 1, 32 and 64 name none of the tested kinds: 14 | 32 is still a method, and 1 | 64
  // gives pekNone.
  const struct {
    DWORD set;
    qk_desc::TDescribeProcedureKind kind;
  } cases[] = {{0, qk_desc::pekNone}, {2, qk_desc::pekEvent}, {6, qk_desc::pekPrivate}, {14 | 32, qk_desc::pekMethod},
               {1 | 64, qk_desc::pekNone}};
  for (const auto& c : cases) EXPECT_EQ(qk_desc::PEKSetToPEK(c.set), c.kind) << c.set;
}

TEST(ProcedureEnumerator, SignaturesReachTheReceiverDescribed) {
  CRecorder r;
  // Two parameters of the same type share one type name in the expected text: "RangeFrom, RangeTo
  // : real".
  r.Signature(true, qk_desc::pekMethod, 11, "SetRange#RR", 17, "RangeFrom RangeTo");
  // The extra flag travels in the same word as the kind bit, hence 8 | 32 below. No parameters
  // gives an empty pair of parentheses.
  r.SignatureEx(false, qk_desc::pekMethod, 4, "Show#", 0, "", qk_desc::pekfBuiltInMethods);
  // Names holding "(" are a finished text: it is shown as it stands.
  r.Signature(true, qk_desc::pekEvent, 9, "OnIndex#C", 11, "OnIndex(ix)");
  // A signature without "#" cannot be described either.
  r.Signature(true, qk_desc::pekEvent, 4, "Bare", 4, "text");
  ASSERT_EQ(r.Seen.size(), 4u);
  EXPECT_EQ(r.Seen[0].Kinds, 8u);
  EXPECT_TRUE(r.Seen[0].Implemented);
  EXPECT_EQ(r.Seen[0].Description, "SetRange( RangeFrom, RangeTo : real )");
  EXPECT_EQ(r.Seen[1].Kinds, 8u | 32u);
  EXPECT_EQ(r.Seen[1].Description, "Show()");
  EXPECT_EQ(r.Seen[2].Description, "OnIndex(ix)");
  EXPECT_EQ(r.Seen[3].Description, "text");
  for (const auto& s : r.Seen) EXPECT_EQ(s.Procedure, nullptr);
}

void FakeParametersToString(void* procedure, DWORD high, char* text) {
  const std::string t = std::string("( ") + static_cast<const char*>(procedure) + " : real );";
  // Writes exactly high + 1 characters, padding with zeros. The enumerator passes its buffer size
  // less one, so this just fills the buffer.
  std::strncpy(text, t.c_str(), high + 1);
}

TEST(ProcedureEnumerator, SystemSignatureDescribesProcedureObjects) {
  // The "object" is simply a text; the fake function casts the pointer back and uses it as the
  // parameter name.
  char procedure[] = "x";
  CRecorder r;
  qk_desc::SetParametersToString(&FakeParametersToString);
  r.SystemSignature(true, qk_desc::pekEvent, 11, "OnChange#R", 0, "", procedure);
  r.SystemSignature(true, qk_desc::pekMethod, 11, "OnChange#R", 0, "", procedure);  // no text for a method
  r.SystemSignature(true, qk_desc::pekPrivate, 11, "OnChange#R", 0, "", nullptr);   // nor without an object
  // Given names win over the object: the description says "value" and not "x".
  r.SystemSignature(true, qk_desc::pekPrivate, 11, "OnChange#R", 5, "value", procedure);
  // The function is global to the process, so it is taken out before the assertion, which could
  // leave the test early.
  qk_desc::SetParametersToString(nullptr);
  ASSERT_EQ(r.Seen.size(), 4u);
  // The fake text ends in ");" and the enumerator drops its last character, so the ";" is gone.
  EXPECT_EQ(r.Seen[0].Description, "OnChange( x : real )");
  EXPECT_EQ(r.Seen[0].Procedure, procedure);
  EXPECT_FALSE(r.Seen[1].HasDescription);
  EXPECT_FALSE(r.Seen[2].HasDescription);
  EXPECT_EQ(r.Seen[3].Description, "OnChange( value : real )");
  EXPECT_EQ(r.Seen[3].Kinds, 4u);
}

}  // namespace
