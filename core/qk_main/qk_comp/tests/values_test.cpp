// Constants taken from single tokens, constant expressions and the typed
// value readers, over a small module with named constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_expr/element.h"
#include "qk_tool/colors.h"
#include "test_compiler.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_comp::kLiteral;
using qk_expr::CDataElement;

// A named constant holding a fixed value (the tree frees elements without
// their destructors: the fixture releases the values).
class CTestConstant : public CDataElement {
 public:
  // Starts zeroed and is filled by the fixture through the SetValue functions; what it then holds
  // is released in the fixture's destructor.
  qk_def::TValue Value{};
  // Hands out a copy and returns true unconditionally, leaving the error buffer alone, so a
  // refusal seen in these tests never starts in the evaluation of the constant itself.
  bool GetValueErrorString(DWORD, char*, qk_def::TValue& value, INT) override {
    qk_def::CopyValue(&value, Value);
    return true;
  }
};

// Gives each test a compiler whose tree has a module m with the constants limit (2.5) and file
// ("a.txt") and the plain element var1. The compiler is declared first, so it exists before the
// constructor body fills the tree and outlives the destructor body that releases the values.
class Values : public ::testing::Test {
 public:
  Values() {
    module = c.GlobalTree.AddSection(0, 0, 0, 1, "m");
    limit = Constant("limit");
    qk_def::SetValueLongReal(&limit->Value, 2.5);
    file = Constant("file");
    qk_def::SetValueString(&file->Value, 5, "a.txt");
    // An ordinary data element without the dkConst mark; the tests use it where a name is found
    // but must be refused as not constant.
    auto* variable = utilkit::StorageNew<CDataElement>();
    variable->SetId(63, "var1");
    c.GlobalTree.AddElementToSection(63, "var1", module, variable);
    // With m as the current section a source can say "limit" alone; "m.limit" tests the qualified
    // form.
    c.GlobalTree.CurrentSection = module;
  }

  ~Values() override {
    qk_def::DoneValue(&limit->Value);
    qk_def::DoneValue(&file->Value);
  }

  CTestConstant* Constant(const char* name) {
    auto* e = utilkit::StorageNew<CTestConstant>();
    e->SetId(63, name);
    // This mark is what separates the element from var1, which is added to the same module in the
    // same way.
    e->Kind |= qk_expr::dkConst;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function that returns a pointer.
    EXPECT_TRUE(c.GlobalTree.AddElementToSection(63, name, module, e));
    return e;
  }
  // Keeps the texts in the order they were reported, so a case can compare the whole list at once,
  // including that nothing else was reported.
  std::vector<std::string> ErrorTexts() const {
    std::vector<std::string> out;
    for (const auto& m : c.Errors) out.push_back(m.Text);
    return out;
  }
  // The value of one token read by TokenToConstantValue and then consumed.
  bool TakeToken(const std::string& source, DWORD wanted, qk_def::TValue& value, DWORD& ref, bool allow = true) {
    c.SetSource(source);
    // The compiler is shared by all calls within a test, so errors of an earlier source must go
    // before the next one is judged.
    c.Errors.clear();
    vtape::TToken t;
    // The token is only looked at here; it is taken further down, after success. A refused source
    // therefore leaves the offset at 0, which the "m . 5" case relies on.
    EXPECT_TRUE(c.ReadToken(255, err, t, true));
    const bool ok = c.TokenToConstantValue(255, err, t, wanted, allow, value, ref);
    if (ok) c.ReadToken(255, err, t, false);
    return ok;
  }

  qk_test::CTestCompiler c;
  qk_expr::CIdSection* module;
  CTestConstant* limit;
  CTestConstant* file;
  char err[256] = "";
};

// A value of the wrong kind is not a failure of the call: it returns true, consumes the token,
// leaves the value empty and puts the reason in the error list. Words are case sensitive, so
// "TRUE" is no boolean while "false" is.
TEST_F(Values, TokensAsConstants) {
  using V = std::vector<std::string>;
  const struct {
    const char* source;
    DWORD wanted;
    DWORD type;     // of the value taken
    double number;  // its number, as a long real
    V errors;
  } cases[] = {
      {"4294967295", qk_def::vtInt32, qk_def::vtInt32, -1, {}},
      {"4294967295", qk_def::vtCard32, qk_def::vtCard32, 4294967295.0, {}},
      {"4294967296", qk_def::vtInt32, qk_def::vtEmpty, 0, {"Nesprávné číslo"_cz, "Očekáváno integer číslo"_cz}},
      {"true", qk_def::vtCard32, qk_def::vtEmpty, 0, {"Očekávána konstatní hodnota (jméno konstanty nebo číslo)"_cz}},
      {"TRUE", qk_def::vtBoolean, qk_def::vtEmpty, 0, {"Očekáváno true false nebo jméno konstanty"_cz}},
      {"false", qk_def::vtBoolean, qk_def::vtBoolean, 0, {}},
      {"12", qk_def::vtBoolean, qk_def::vtEmpty, 0, {"Očekáváno true false"_cz}},
      {"12", qk_def::vtString, qk_def::vtEmpty, 0, {"Očekáván řetězec"_cz}},
      {"12", qk_def::vtNumber, qk_def::vtEmpty, 0, {"Očekáváno číslo"_cz}},
      {"m.limit", qk_def::vtLongReal, qk_def::vtLongReal, 2.5, {}},
      {"limit", qk_def::vtString, qk_def::vtEmpty, 0, {"nesprávný typ"_cz, "Očekáván řetězec"_cz}},
      {"var1", qk_def::vtLongReal, qk_def::vtEmpty, 0,
       {"Očekávána konstatní hodnota (jméno konstanty nebo číslo), uvedený element není konstantní"_cz}},
      {"'x'", qk_def::vtLongReal, qk_def::vtEmpty, 0, {"Očekáváno real číslo"_cz}},
  };
  // The first two rows read the same digits: 4294967295 is 0xFFFFFFFF, which is -1 as a signed and
  // 4294967295 as an unsigned number. One more, 4294967296, needs a 33rd bit and gives two errors
  // and an empty value.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_def::TValue v{};
    DWORD ref = 0;
    ASSERT_TRUE(TakeToken(k.source, k.wanted, v, ref));
    EXPECT_EQ(v.Type, k.type);
    // Only the field that the type selects is compared; for an empty or boolean value the type
    // alone is checked.
    if (k.type == qk_def::vtInt32) {
      EXPECT_EQ(v.Int32, INT(k.number));
    }
    if (k.type == qk_def::vtCard32) {
      EXPECT_EQ(v.Card32, DWORD(k.number));
    }
    if (k.type == qk_def::vtLongReal) {
      EXPECT_EQ(v.LongReal, k.number);
    }
    EXPECT_EQ(ErrorTexts(), k.errors);
    // Holds for the rows with errors too: after "4294967296" the offset is 10.
    EXPECT_EQ(c.Offset(), std::string(k.source).size()) << "the whole constant is consumed";
    qk_def::DoneValue(&v);
  }
}

TEST_F(Values, ConstantReferencesAndFailures) {
  qk_def::TValue v{};
  // Starts as a literal, so finding the element through it below proves that the call stored a
  // reference.
  DWORD ref = kLiteral;
  // A named constant is referenced, and written back by its name.
  ASSERT_TRUE(TakeToken("limit", qk_def::vtLongReal, v, ref));
  ASSERT_EQ(c.ConstantElement(ref), limit);
  char out[64] = "";
  c.ConstantValueToString(255, err, v, ref, 63, out);
  EXPECT_STREQ(out, "limit");
  // The same value with a literal reference is written as its number: the reference, not the
  // value, decides between "limit" and "2.5".
  c.ConstantValueToString(255, err, v, kLiteral, 63, out);
  EXPECT_STREQ(out, "2.5");
  qk_def::DoneValue(&v);
  // Where constants are not allowed the value is still taken.
  ASSERT_TRUE(TakeToken("limit", qk_def::vtLongReal, v, ref, false));
  EXPECT_EQ(v.LongReal, 2.5);
  // The ban is reported in the error list only, while the call succeeds and delivers 2.5, so
  // reading can go on after it.
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Konstanta zde není přípustná"_cz});
  qk_def::DoneValue(&v);
  // A module, a period and no identifier: nothing consumed.
  EXPECT_FALSE(TakeToken("m . 5", qk_def::vtLongReal, v, ref));
  EXPECT_STREQ(err, "Očekáván identifikátor"_cz);
  EXPECT_EQ(c.Offset(), 0u);
  // A token that cannot start a constant is not reported.
  EXPECT_FALSE(TakeToken(";", qk_def::vtCard32, v, ref));
  EXPECT_STREQ(err, "Očekávána konstatní hodnota (jméno konstanty nebo číslo)"_cz);
  // Here the reason is in err and the result is false; the list stays empty, which leaves it to
  // the caller to report or to try another reading.
  EXPECT_TRUE(c.Errors.empty());
  // An over-long name is looked up under its first 128 characters.
  ASSERT_TRUE(TakeToken(std::string(129, 'n'), qk_def::vtCard32, v, ref));
  EXPECT_EQ(c.Errors.size(), 1u);
  EXPECT_EQ(ref, kLiteral);
}

// Results are cut toward zero (3.99 gives 3) and wrapped to 32 bits: -4294967297 plus twice
// 4294967296 is 4294967295, thus 0xFFFFFFFF as a cardinal and -1 as an integer.
TEST_F(Values, ConstantExpressions) {
  const struct {
    const char* source;
    DWORD cardinal;
    INT integer;
  } cases[] = {{"-1", 0xFFFFFFFF, -1}, {"3.99", 3, 3}, {"7 / 2", 3, 3}, {"-4294967297", 0xFFFFFFFF, -1}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_expr::TExprTreeRecord* tree = nullptr;
    DWORD card = 0;
    c.SetSource(k.source);
    ASSERT_TRUE(c.ReadConstantExpressionToCardinal(255, err, tree, card)) << err;
    EXPECT_EQ(card, k.cardinal);
    // A successful read hands its tree to the caller, so it is freed before the same pointer
    // receives the tree of the next read.
    c.FreeExpression(tree);
    INT i = 0;
    c.SetSource(k.source);
    // The qualified name calls CCompiler's own reader, whatever CTestCompiler declares under that
    // name.
    ASSERT_TRUE(c.CCompiler::ReadConstantExpressionToInteger(255, err, tree, i)) << err;
    EXPECT_EQ(i, k.integer);
    c.FreeExpression(tree);
  }
  qk_expr::TExprTreeRecord* tree = nullptr;
  char text[16] = "";
  c.SetSource("'ab' + 'c'");
  // The limit is 15 for an array of 16, which keeps room for the terminator.
  ASSERT_TRUE(c.ReadConstantExpressionToString(255, err, tree, 15, text)) << err;
  EXPECT_STREQ(text, "abc");
  c.FreeExpression(tree);
  qk::BYTE b = 0;
  c.SetSource("var1 > 1");
  // Cleared by hand, so that the null check after the refused expression does not depend on what
  // the earlier free left in the pointer.
  tree = nullptr;
  EXPECT_FALSE(c.ReadConstantExpressionToBoolean(255, err, tree, b));
  EXPECT_EQ(tree, nullptr);
}

// Seconds become milliseconds with the rest dropped: 1.0005 gives 1000, 4294966.999 gives
// 4294966999. The bound applies to the seconds, so 4294967 is refused although 4294967000 would
// still fit in 32 bits. The word is case sensitive: "Infinite" is accepted but gives 0.
TEST_F(Values, Times) {
  const struct {
    const char* source;
    bool ok;
    DWORD ms;
  } cases[] = {{"infinite", true, 0xFFFFFFFF}, {"0", true, 0},        {"1.0005", true, 1000},
               {"4294966.999", true, 4294966999}, {"4294967", false, 0xFFFFFFFF}, {"limit", true, 2500},
               {"Infinite", true, 0}, {";", false, 7}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    c.SetSource(k.source);
    c.Errors.clear();
    // The 7 shows which failures write the result: ";" leaves it, while a number out of range
    // replaces it by 0xFFFFFFFF.
    DWORD ms = 7, ref = 0;
    EXPECT_EQ(c.ReadTimeMS(255, err, true, ms, ref), k.ok);
    EXPECT_EQ(ms, k.ms);
    if (!k.ok) {
      EXPECT_STREQ(err, "Očekávána časová hodnota v [sec] (nezáporné real číslo menší než 4294967) nebo infinite"_cz);
    }
  }
}

TEST_F(Values, SignedNumbersAndRectangles) {
  double x = 0;
  DWORD ref = 0;
  c.SetSource("-limit");
  // With constants allowed, a minus before a name is refused outright. With them not allowed, the
  // next read delivers -2.5 and only lists an error.
  EXPECT_FALSE(c.ReadReal(255, err, true, x, ref));
  EXPECT_STREQ(err, "Očekáváno jméno konstanty bez unárního minus nebo číslo"_cz);
  c.SetSource("-limit");
  EXPECT_TRUE(c.ReadReal(255, err, false, x, ref));
  EXPECT_EQ(x, -2.5);
  EXPECT_EQ(ErrorTexts(), std::vector<std::string>{"Konstanta zde není přípustná"_cz});
  INT left = 0, top = 0, width = 0, height = 0;
  c.SetSource("-2147483648, 2, 30, 40");
  ASSERT_TRUE(c.ReadXYWD(255, err, left, top, width, height)) << err;
  // The lowest INT is written in hexadecimal because in C++ the minus is applied to 2147483648,
  // which does not fit an INT.
  EXPECT_EQ(std::vector<INT>({left, top, width, height}), std::vector<INT>({INT(0x80000000), 2, 30, 40}));
  c.SetSource("1, 2 30, 40");
  EXPECT_FALSE(c.ReadXYWD(255, err, left, top, width, height));
  EXPECT_STREQ(err, "Očekávána ,"_cz);
}

// An unquoted name may have directories and one extension; a leading or second period, a backslash
// after the period, a blank or a second colon is refused. Quoted names with a drive or a server
// are accepted with a warning, and an empty place gives an empty name.
TEST_F(Values, StringsAndFileNames) {
  const struct {
    const char* source;
    bool ok;
    const char* name;
    bool warned;
  } cases[] = {
      {"name.ext;", true, "name.ext", false},
      {"dir\\name.ext;", true, "dir\\name.ext", false},
      {"name.e.x", false, "", false},
      {"name.e\\x", false, "", false},
      {".name", false, "", false},
      {"a b", false, "", false},
      {"c:a:b", false, "", false},
      {"'C:\\data\\a.txt'", true, "C:\\data\\a.txt", true},
      {"'\\\\server\\a'", true, "\\\\server\\a", true},
      {"file;", true, "a.txt", false},
      {";", true, "", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    c.SetSource(k.source);
    c.Warnings.clear();
    // The "x" makes sure that the empty name of the ";" row was really written.
    char name[64] = "x";
    DWORD ref = 0;
    ASSERT_EQ(c.ReadFileName(255, err, true, 63, name, ref), k.ok);
    if (!k.ok) {
      EXPECT_STREQ(err, "nesprávné jméno souboru"_cz);
      continue;
    }
    EXPECT_STREQ(name, k.name);
    EXPECT_EQ(c.Warnings.size(), k.warned ? 1u : 0u);
    // Only the row that names the constant yields a reference; quoted, unquoted and empty names
    // are literals.
    EXPECT_EQ(ref == kLiteral, std::string(k.source) != "file;");
  }
  // Strings: cut at the buffer, or whole in a dynamic string.
  char text[8] = {};  // capacity 4 used: a full bounded array has no terminator
  DWORD ref = 0;
  c.SetSource("'abcdef'");
  ASSERT_TRUE(c.ReadString(255, err, true, 3, text, ref));
  // A limit of 3 is the highest index, so four characters are stored; the zeros of the larger
  // array end the text for the comparison.
  EXPECT_STREQ(text, "abcd");
  vdstr::TDStringA* d = nullptr;
  c.SetSource("file");
  ASSERT_TRUE(c.ReadDString(255, err, true, d, ref));
  char whole[16] = "";
  utilkit::DStrToArray(15, whole, d);
  EXPECT_STREQ(whole, "a.txt");
  EXPECT_EQ(c.ConstantElement(ref), file);
  void* block = d;
  // The string read belongs to the caller, who gives its block back to the storage.
  rtbase::StorageFree(block);
}

}  // namespace

namespace {

// The first number is the lowest byte: 10, 20, 30 are 0x0A, 0x14, 0x1E and give 0x1E140A. An
// unknown word, also one in the wrong case, still succeeds with white and one listed error, while
// an incomplete triple or a quoted word fails with nothing listed.
TEST(Colors, ReadFromWordsAndNumbers) {
  const struct {
    const char* source;
    bool ok;
    DWORD color;
    size_t errors;
  } cases[] = {
      {"lgray", true, 0xBFBFBF, 0},
      {"blue", true, 0x7F0000, 0},
      {"10, 20, 30", true, 0x1E140A, 0},
      {"no_such_colour", true, 0xFFFFFF, 1},
      {"Blue", true, 0xFFFFFF, 1},
      {"10, 20", false, 0, 0},
      {"'red'", false, 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.source);
    qk_test::CTestCompiler c(k.source);
    char err[64] = "";
    DWORD color = 0;
    EXPECT_EQ(c.ReadColor(63, err, color), k.ok);
    if (k.ok) {
      EXPECT_EQ(color, k.color);
    }
    EXPECT_EQ(c.Errors.size(), k.errors);
  }
  // A system colour word: its index in the top byte.
  qk_test::CTestCompiler c("color_btnface");
  char err[64] = "";
  DWORD color = 0;
  ASSERT_TRUE(c.ReadColor(63, err, color));
  // 0x8F is 0x80 plus 15, the Windows index of the button face colour.
  EXPECT_EQ(color >> 24, 0x8Fu);
}

// A colour written back as source text (the property editors and the
// source writers do so) reads back as the same colour, followed by the ";"
// of its entry: every palette word, a system colour word and a number triple.
TEST(Colors, WrittenColorReadsBack) {
  // The last colour has no word and takes the way through numbers: 0x123456 is written as "86, 52,
  // 18", lowest byte first.
  const DWORD colors[] = {0x000000, 0x7F0000, 0x007F00, 0x7F7F00, 0x00007F, 0x7F007F, 0x007F7F, 0xBFBFBF,
                          0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
                          0x123456};
  for (DWORD color : colors) {
    char text[64] = "";
    qk_tool::CreateColorString(color, false, 63, text);
    SCOPED_TRACE(text);
    qk_test::CTestCompiler c(std::string(text) + ";");
    char err[64] = "";
    DWORD read = 0;
    ASSERT_TRUE(c.ReadColor(63, err, read)) << err;
    EXPECT_EQ(read, color);
    EXPECT_TRUE(c.Errors.empty());
  }
  DWORD face = 0;
  ASSERT_TRUE(qk_tool::GetWindowsColor(15, face));
  char text[64] = "";
  qk_tool::CreateColorString(face, false, 63, text);
  qk_test::CTestCompiler c(std::string(text) + ";");
  char err[64] = "";
  DWORD read = 0;
  ASSERT_TRUE(c.ReadColor(63, err, read));
  // The whole value is compared, so the index in the top byte has to survive the writing as well.
  EXPECT_EQ(read, face);
}

// A top byte without a matching word, as in 0x9F010203, is ignored and the lower three bytes are
// written as numbers; 0xFFFFFFFF gives an empty text.
TEST(Colors, TextsAndBack) {
  const struct {
    DWORD color;
    const char* text;
  } cases[] = {{0xBFBFBF, "lgray"}, {0x000102, "2, 1, 0"}, {0x8F000000, "color_btnface"},
               {0x9F010203, "3, 2, 1"}, {0xFFFFFFFF, ""}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    char text[64] = "x";
    qk_tool::CreateColorString(k.color, false, 63, text);
    EXPECT_STREQ(text, k.text);
  }
  DWORD color = 0;
  EXPECT_TRUE(qk_tool::StringToColor(63, " 256 ,0,\t0 ", color));
  // Blanks and tabs around the numbers are skipped, and 256 is not cut to a byte: with zeros for
  // the other two parts the result is 256.
  EXPECT_EQ(color, 256u);
  EXPECT_TRUE(qk_tool::StringToColor(63, "color_infobk", color));
  EXPECT_EQ(color >> 24, 0x80u + 24);
  // Each of the three parts needs digits: an empty part and a negative one are both refused.
  EXPECT_FALSE(qk_tool::StringToColor(63, "1,,2", color));
  EXPECT_FALSE(qk_tool::StringToColor(63, "1,-2,3", color));
}

}  // namespace
