// Procedure signatures: matching in both modes, Encode and its buffer
// limits, the declaration applied to call arguments, the readable
// declaration, and random and truncated signatures through all of them.
#include <gtest/gtest.h>

#include "qk/cp1250.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qk_expr/engine.h"
#include "qk_expr/messages.h"
#include "qk_expr/signature.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_expr::TParameter;

// A signature as a literal: its length is the highest index.
bool SigMatch(const std::string& decl, const std::string& call, bool strict) {
  return qk_expr::Match2(DWORD(decl.size()), decl.c_str(), DWORD(call.size()), call.c_str(), strict);
}

TEST(Signature, LetterTables) {
  EXPECT_STREQ(qk_expr::EncodeTable.Text, "??lbcCjiIrR!u*s");
  EXPECT_STREQ(qk_expr::EncodeTable2.Text, "??lnnnnnnnn!u*s");
  // Every letter of the table reads back as its own value type.
  for (DWORD t = 2; t <= 14; ++t) {
    const char ch = qk_expr::EncodeTable.Text[t];
    DWORD type = 99;
    const bool known = qk_expr::EncodeCharToType(false, ch, 99, type);
    EXPECT_EQ(known, t != 11 && t != 13) << t;
    EXPECT_EQ(type, known ? t : 99) << t;
  }
  DWORD type = 0;
  EXPECT_TRUE(qk_expr::EncodeCharToType(true, 'n', 3, type));
  EXPECT_EQ(type, 10u);
  EXPECT_FALSE(qk_expr::EncodeCharToType(false, 'n', 3, type));
  EXPECT_EQ(type, 3u);
}

TEST(Signature, MatchCases) {
  const struct {
    const char* decl;
    const char* call;
    bool lenient, strict;
  } cases[] = {
      {"SetRange#R", "SetRange#C", true, true},
      {"SetRange#R", "SetRange#s", false, false},
      {"Show#", "Show#", true, true},
      {"Show#", "Show##l", false, false},          // call wants a result the declaration lacks
      {"Get##R", "Get#", false, false},            // and the reverse
      {"Show#", "show#", false, false},            // case counts in the name
      {"Show#", "Sho#", false, false},
      {"GetRange#&R&R", "GetRange#RR", true, false},
      {"GetRange#&R&R", "GetRange#&R&R", true, true},
      {"SetRange#RR", "SetRange#&R&R", false, false},
      {"Put#*", "Put#s", true, true},
      {"Put#*", "Put#l", true, true},
      {"Put#*", "Put#[R", false, false},
      {"Put#[R", "Put#[C", true, true},
      {"Put#[R", "Put#R", false, false},
      {"Put#n", "Put#b", true, true},
      {"Put#n", "Put#n", true, true},
      {"Put#R", "Put#n", false, false},
      {"Put#*", "Put#n", true, true},
      {"Put#s", "Put#*", false, false},             // "*" is never a call letter
      {"Put#u", "Put#u", false, false},             // nor a buffer
      {"Get##n", "Get##C", true, true},
      {"Get##R", "Get##n", false, false},
      {"Get##*", "Get##R", false, false},
      {"Get##s", "Get##s", true, true},
      {"Get##R", "Get##RR", false, false},          // exactly one result letter
      {"Get##RR", "Get##R", false, false},
      {"GetColor#s#C", "GetColor#s#C", true, true},
      {"GetColor#s#C", "GetColor#s", false, false},
      {"NoMark", "NoMark", false, false},
      {"A#RR", "A#R", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SigMatch(c.decl, c.call, false), c.lenient) << c.decl << " / " << c.call;
    EXPECT_EQ(SigMatch(c.decl, c.call, true), c.strict) << c.decl << " / " << c.call;
    EXPECT_EQ(qk_expr::Match(DWORD(std::strlen(c.decl)), c.decl, DWORD(std::strlen(c.call)), c.call), c.lenient);
  }
}

TEST(Signature, MatchStopsAtTheHighestIndex) {
  // Without a terminator the highest index ends the text: the trailing "#R"
  // lies beyond it.
  const char decl[] = {'F', '#', 'R', '#', 'R'};
  const char call[] = {'F', '#', 'R'};
  EXPECT_TRUE(qk_expr::Match2(2, decl, 2, call, true));
  EXPECT_FALSE(qk_expr::Match2(4, decl, 2, call, true));
}

TEST(Signature, EncodeWritesLettersMarkersAndResult) {
  char buf[32];
  const DWORD types[] = {10, 14, 0x2000A};
  ASSERT_TRUE(qk_expr::Encode(sizeof buf - 1, buf, 3, "Call", 0, types, 3, 2, false));
  EXPECT_STREQ(buf, "Call#Rs[R#l");
  // The letters and the terminator must fit.
  char fit[13];
  std::memset(fit, 'x', sizeof fit);
  EXPECT_TRUE(qk_expr::Encode(11, fit, 3, "Call", 0, types, 3, 2, false));
  EXPECT_EQ(std::string(fit, 12), std::string("Call#Rs[R#l") + '\0');
  EXPECT_FALSE(qk_expr::Encode(10, fit, 3, "Call", 0, types, 3, 2, false));
  std::memset(fit, 'x', sizeof fit);
  EXPECT_TRUE(qk_expr::Encode(9, fit, 3, "Call", 0, types, 3, 0, false));
  EXPECT_EQ(std::string(fit, 11), std::string("Call#Rs[R") + '\0' + 'x');
  EXPECT_FALSE(qk_expr::Encode(8, fit, 3, "Call", 0, types, 3, 0, false));
}

TEST(Signature, EncodeRefusals) {
  const struct {
    std::vector<DWORD> types;
    DWORD result;
    DWORD high;
  } cases[] = {
      {{0}, 0, 31}, {{1}, 0, 31}, {{15}, 0, 31}, {{0x1000A}, 0, 31}, {{0x20000}, 0, 31},
      {{10}, 15, 31}, {{10}, 1, 31},
      {{10, 10}, 0, 5},   // "Call#R" fills highest index 5; the second letter has no room
      {{0x2000A}, 0, 5},  // the marker fits, its letter not
      {{10}, 2, 7},       // "Call#R#l" leaves no room for the terminator
      {{}, 0, 3},         // the name alone fills the buffer
  };
  for (const auto& c : cases) {
    std::vector<char> buf(c.high + 1 + 4, 'x');
    EXPECT_FALSE(qk_expr::Encode(c.high, buf.data(), 3, "Call", 0, c.types.data(), DWORD(c.types.size()), c.result,
                                 false))
        << c.high;
    for (std::size_t i = c.high + 1; i < buf.size(); ++i) EXPECT_EQ(buf[i], 'x') << "written past the buffer";
  }
}

TParameter SigArg(DWORD flag, INT offset, DWORD attribute = 0) {
  TParameter p;
  p.Flag = flag;
  p.SourceOffset = offset;
  p.Attribute = attribute;
  return p;
}

TEST(Signature, UpdateParameterArraySetsTypesAndVarKinds) {
  TParameter args[] = {SigArg(qk_expr::pfDataElement, 10), SigArg(qk_expr::pfRefDataElement, 20), SigArg(qk_expr::pfArray, 30),
                       SigArg(qk_expr::pfConstant, 40), SigArg(qk_expr::pfExpression, 50)};
  char msg[64] = "untouched";
  INT offset = 7;
  const std::string sig = "P#&R&C[sn*#l";
  ASSERT_TRUE(qk_expr::UpdateParameterArray(63, msg, offset, args, 5, DWORD(sig.size()), sig.c_str()));
  EXPECT_EQ(args[0].Flag, qk_expr::pfVarDataElement);
  EXPECT_EQ(args[1].Flag, qk_expr::pfVarDataElement);
  EXPECT_EQ(args[2].Flag, qk_expr::pfArray);
  const DWORD expected[] = {10, 5, 14, 13, 13};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(args[k].ExpectedType, expected[k]) << k;
  EXPECT_STREQ(msg, "untouched");
  EXPECT_EQ(offset, 7);
  // Preparing a by-reference argument keeps what the declaration wrote.
  TParameter p = SigArg(qk_expr::pfDataElement, 33, 4);
  p.ExpectedType = 10;
  p.Index = 2;
  qk_expr::PrepareVarParameter(nullptr, p);
  EXPECT_EQ(p.Flag, qk_expr::pfVarDataElement);
  EXPECT_EQ(p.Attribute, 0u);
  EXPECT_EQ(p.Index, 0);
  EXPECT_EQ(p.ExpectedType, 10u);
  EXPECT_EQ(p.SourceOffset, 33);
}

TEST(Signature, UpdateParameterArrayFailures) {
  const struct {
    const char* sig;
    TParameter arg;
    const char* message;
  } cases[] = {
      {"P#&R", SigArg(qk_expr::pfConstant, 11), "Konstanta nemůže být předána jako var parametr"_cz},
      {"P#&R", SigArg(qk_expr::pfDataElement, 12, 3), "Atribut nemůže být předán jako var parametr"_cz},
      {"P#&R", SigArg(qk_expr::pfRefDataElement, 13, 1), "Atribut nemůže být předán jako var parametr"_cz},
      {"P#&R", SigArg(qk_expr::pfExpression, 14), "Výraz nemůže být předán jako var parametr"_cz},
      {"P#[R", SigArg(qk_expr::pfDataElement, 15), "Očekáván datový element typu pole"_cz},
  };
  for (const auto& c : cases) {
    TParameter arg = c.arg;
    char msg[80] = "";
    INT offset = 0;
    EXPECT_FALSE(qk_expr::UpdateParameterArray(79, msg, offset, &arg, 1, DWORD(std::strlen(c.sig)), c.sig)) << c.sig;
    EXPECT_STREQ(msg, c.message);
    EXPECT_EQ(offset, c.arg.SourceOffset);
  }
  // The message is cut at the buffer's capacity.
  TParameter arg = SigArg(qk_expr::pfConstant, 1);
  char small[6];
  std::memset(small, 'x', sizeof small);
  INT offset = 0;
  EXPECT_FALSE(qk_expr::UpdateParameterArray(4, small, offset, &arg, 1, 4, "P#&R"));
  EXPECT_EQ(std::string(small, 5), "Konst");
  EXPECT_EQ(small[5], 'x');
  // No "#": offset -1 and no message.
  char msg[8] = "same";
  offset = 0;
  EXPECT_FALSE(qk_expr::UpdateParameterArray(7, msg, offset, &arg, 1, 3, "PRRR"));
  EXPECT_EQ(offset, -1);
  EXPECT_STREQ(msg, "same");
  // Arguments beyond the declaration are not examined.
  TParameter two[] = {SigArg(qk_expr::pfConstant, 1), SigArg(qk_expr::pfConstant, 2)};
  EXPECT_TRUE(qk_expr::UpdateParameterArray(7, msg, offset, two, 2, 3, "P#R#"));
  EXPECT_EQ(two[1].ExpectedType, 0u);
}

std::string SigDescribe(const std::string& sig, const std::string& names) {
  vdstr::TDStringA* d = nullptr;
  if (!qk_expr::CreateProcedureDescription(DWORD(sig.size()), sig.c_str(), DWORD(names.size()), names.c_str(), d))
    return "<fail>";
  std::string s = d ? std::string(d->Chars(), d->length) : std::string();
  if (d != nullptr) rtbase::StorageFree(d);
  return s;
}

TEST(Signature, Descriptions) {
  const struct {
    const char* sig;
    const char* names;
    const char* text;
  } cases[] = {
      {"SetRange#RR", "RangeFrom RangeTo", "SetRange( RangeFrom, RangeTo : real )"},
      {"SetRange#&R&R", "RangeFrom RangeTo", "SetRange( var RangeFrom, RangeTo : real )"},
      {"GetLowLimit##R", "", "GetLowLimit() : real"},
      {"GetColor#s#C", "InstrumentColorName", "GetColor( InstrumentColorName : string ) : longcard"},
      {"P#sbbb", "", "P( p1 : string; p2, p3, p4 : shortcard )"},
      {"P#sbbb", "  first   ", "P( first : string; p2, p3, p4 : shortcard )"},
      {"Show#", "", "Show()"},
      {"Any#*n#l", "a b", "Any( a : any; b : real ) : boolean"},
      {"Arr#[R&i", "a b", "Arr( a : array of real; var b : integer )"},
      {"Last#i[R", "a b", "Last( a : integer; b : array of real )"},
      {"Stop#R&[R", "a b", "Stop( a : real )"},  // a by-reference array ends the reading
      {"Stop#R!R", "a", "Stop( a : real )"},     // a letter outside the table ends it
      {"Stop#R&", "a", "Stop( a : real )"},      // a marker at the end ends it
      {"NoMark", "", "<fail>"},
  };
  for (const auto& c : cases) EXPECT_EQ(SigDescribe(c.sig, c.names), c.text) << c.sig;
  char text[12];
  EXPECT_TRUE(qk_expr::CreateProcedureDescriptionString(11, "SetRange#RR", 3, "a b", 11, text));
  EXPECT_EQ(std::string(text, 12), "SetRange( a,");  // cut at the capacity, no terminator
  EXPECT_FALSE(qk_expr::CreateProcedureDescriptionString(1, "NoMark", 0, "", 11, text));
  EXPECT_STREQ(text, "");
}

// An engine that counts the expression trees it is given back.
class CTreeCountingEngine : public qk_expr::CExpressionEngine {
 public:
  std::vector<qk_expr::TExprTreeRecord*> Freed;
  void FreeExpression(qk_expr::TExprTreeRecord* tree) override { Freed.push_back(tree); }
};

TEST(Signature, FreeParameterArrayReleasesConstantsAndTrees) {
  CTreeCountingEngine engine;
  void* block = nullptr;
  rtbase::StorageAllocate(block, 3 * sizeof(TParameter));
  auto* params = static_cast<TParameter*>(block);
  for (int k = 0; k < 3; ++k) new (&params[k]) TParameter();
  params[0].Flag = qk_expr::pfConstant;
  qk_def::SetValueString(&params[0].Constant, 5, "hello");  // a heap string: ASan reports it if kept
  auto* tree = reinterpret_cast<qk_expr::TExprTreeRecord*>(&engine);
  params[1].Flag = qk_expr::pfExpression;
  params[1].Expression = tree;
  params[2].Flag = qk_expr::pfVarDataElement;
  qk_expr::FreeParameterArray(params, 3, &engine);
  EXPECT_EQ(params, nullptr);
  ASSERT_EQ(engine.Freed.size(), 1u);
  EXPECT_EQ(engine.Freed[0], tree);
  qk_expr::FreeParameterArray(params, 3, &engine);  // null is ignored
}

TEST(Signature, RandomAndTruncatedSignaturesStayInBounds) {
  std::mt19937 rng(24);
  const char alphabet[] = "#&[*nlbcCjiIrR!usxA\0";
  for (int round = 0; round < 20000; ++round) {
    const DWORD len = rng() % 12;
    // Exactly len bytes on the heap, no terminator: ASan sees any read past
    // the highest index.
    std::vector<char> a(len + 1), b(len + 1);
    for (DWORD i = 0; i <= len; ++i) {
      a[i] = alphabet[rng() % (sizeof alphabet - 1)];
      b[i] = (rng() % 3 == 0) ? a[i] : alphabet[rng() % (sizeof alphabet - 1)];
    }
    const DWORD high = len;
    qk_expr::Match2(high, a.data(), high, b.data(), rng() % 2 == 0);
    qk_expr::Match(high, b.data(), high, a.data());
    TParameter args[4] = {SigArg(rng() % 6, 1), SigArg(rng() % 6, 2), SigArg(rng() % 6, 3), SigArg(rng() % 6, 4)};
    char msg[16];
    INT offset = 0;
    qk_expr::UpdateParameterArray(15, msg, offset, args, rng() % 5, high, a.data());
    // Strict matching only ever narrows the lenient one.
    if (qk_expr::Match2(high, a.data(), high, b.data(), true)) {
      EXPECT_TRUE(qk_expr::Match2(high, a.data(), high, b.data(), false));
    }
    vdstr::TDStringA* d = nullptr;
    const bool described = qk_expr::CreateProcedureDescription(high, a.data(), high, b.data(), d);
    const int sep = rtbase::StrFindChar(high, a.data(), '#');
    EXPECT_EQ(described, sep >= 0);
    if (described) {
      ASSERT_NE(d, nullptr);
      EXPECT_EQ(std::string(d->Chars(), DWORD(sep) + 1), std::string(a.data(), DWORD(sep)) + "(");
    }
    if (d != nullptr) rtbase::StorageFree(d);
  }
}

}  // namespace
