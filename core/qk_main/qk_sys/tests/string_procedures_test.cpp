// The string, checksum and look-up procedures called through the system
// instrument: checksums of strings, the Czech and Cyrillic conversions,
// conversions between Windows code pages, and host names and addresses on
// the machine's resolver, waiting and answered later.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qk_expr/tests/element_fixture.h"
#include "qk/cp1250.h"
#include "qk_sys/string_procedures.h"
#include "qk_sys/system.h"
#include "ipclink/sockstart.h"
#include "views/view.h"
#include "w32/errors.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

TValue StrArgNum(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
// The length is taken from s.size(), so a text such as "a\0b\0" stays four bytes long.
TValue StrArgBytes(const std::string& s) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(s.size()), s.c_str());
  if (!s.empty()) utilkit::DStrAssignChars(v.String, s.data(), DWORD(s.size()));  // embedded zeros too
  return v;
}
// An output argument carries its type but no value yet: zero for a number, a null pointer for a
// string.
TValue StrOut(DWORD type) {
  TValue v{};
  v.Type = type;
  v.LongReal = 0;
  if (type == qk_def::vtString) v.String = nullptr;
  return v;
}
// A value without characters reads as empty text, so an output string that was never filled equals
// "".
std::string StrBytes(const TValue& v) {
  const char* chars = nullptr;
  DWORD length = 0;
  qk_def::GetValueStringAdrLen(v, chars, length);
  return chars ? std::string(chars, length) : std::string();
}

// Each case fills args, runs one or more procedures with Call, checks the outputs in args, result
// or the target elements, and ends with Clear, or leaves that to TearDown.
class StringProcedures : public ::testing::Test {
 protected:
  qk_test::CElementCompiler compiler;
  qk_expr::CDataElementSection* section = nullptr;
  qk_sys::CSystem* system = nullptr;
  std::vector<TValue> args;
  // By-reference arguments are built on these entries, so the vector gets its four entries at once
  // and is not resized later. Target accepts indexes 0 to 3.
  std::vector<qk_expr::TParameter> refs = std::vector<qk_expr::TParameter>(4);
  TValue result{};
  char err[256] = "";

  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    ASSERT_EQ(0u, vnet::StartupSockets());
    qk_sys::RegisterStringProcedures();
    section = compiler.Section("lookups");
    system = new qk_sys::CSystem;
  }
  void TearDown() override {
    // The system goes first, while the arguments and the sockets still exist. A test that has
    // deleted it itself sets the pointer to null.
    if (system) qk_vinst::DestroyInstrument(system);
    Clear();
    vnet::CleanupSockets();
  }
  void Clear() {
    for (TValue& v : args) qk_def::DoneValue(&v);
    args.clear();
    qk_def::DoneValue(&result);
    // The result is zeroed as well, so a success flag from one call cannot pass for that of the
    // next.
    result = TValue{};
  }
  // A failed ASSERT leaves only this helper, and the calling test goes on with its own checks.
  void Call(DWORD id) { ASSERT_TRUE(system->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err)) << id; }

  // A by-reference argument naming a new element of the type.
  qk_test::CTestValueElement* Target(const char* name, DWORD type, DWORD ref) {
    qk_test::CTestValueElement* e = compiler.Element(section, name, type);
    TValue v{};
    qk_expr::SetValueVarDataElement(&v, e, refs[ref]);
    args.push_back(v);
    return e;
  }
  static std::string Value(qk_test::CTestValueElement* e) {
    // "<unset>" separates an element that was never written from one that received an empty text.
    return e->Values.count(0) ? qk_test::Text(e->Values[0]) : "<unset>";
  }
  // Answers to asynchronous look-ups are delivered while pending messages are processed, so the
  // test has to pump them itself. After ten seconds it gives up and returns false, so a lost
  // answer fails the test instead of hanging it.
  template <typename F>
  static bool PumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      view::ProcessPending();
    }
    return true;
  }
};

TEST_F(StringProcedures, ChecksumsOfAStringByKind) {
  // Kinds 1 to 3 yield a checksum. Kinds 4 and 0 are refused and leave the preset 77 in place.
  struct {
    DWORD Kind;
    DWORD Crc;
    bool Ok;
  } const cases[] = {{1, 12252, true}, {2, 29516, true}, {3, 1086304233, true}, {4, 77, false}, {0, 77, false}};
  for (const auto& c : cases) {
    args = {StrArgNum(c.Kind), StrArgBytes("abc"), StrArgNum(77)};
    args[2].Type = qk_def::vtCard32;
    args[2].Card32 = 77;
    Call(27);
    EXPECT_EQ(c.Crc, args[2].Card32) << c.Kind;
    // Procedure 28 takes the same three arguments and two more outputs, an error code and a text.
    // The code is 0 on success and 0xFFFFFFFF for a refused kind.
    args.push_back(StrOut(qk_def::vtCard32));
    args.push_back(StrArgBytes("x"));
    Call(28);
    EXPECT_EQ(c.Ok, result.Boolean != 0) << c.Kind;
    EXPECT_EQ(c.Ok ? 0u : 0xFFFFFFFFu, args[3].Card32) << c.Kind;
    Clear();
  }
}

TEST_F(StringProcedures, CzechAndCyrillicConversions) {
  // 1250 -> 852: "čřž" are 0x9F 0xFD 0xA7 in code page 852.
  args = {StrArgNum(0), StrArgNum(2), StrArgBytes("a\xE8\xF8\x9E"), StrOut(qk_def::vtString)};
  Call(51);
  EXPECT_EQ("a\x9F\xFD\xA7", StrBytes(args[3]));
  Clear();

  // 1251 -> 866 over every Cyrillic letter.
  std::string cyrillic, expected;
  // Windows-1251 holds these 64 letters in one run, while code page 866 splits them into 48 from
  // 0x80 and 16 from 0xE0. The 49th letter, 0xF0, therefore becomes 0xE0.
  for (int b = 0xC0; b <= 0xFF; ++b) cyrillic += char(b);
  for (int b = 0x80; b <= 0xAF; ++b) expected += char(b);
  for (int b = 0xE0; b <= 0xEF; ++b) expected += char(b);
  // These letters lie outside the main run and map one by one, for example 0xA8 to 0xF0. The
  // letter 0x80 has no place in 866 and becomes a blank, and the plain "z" passes unchanged.
  cyrillic += "\xA8\xB8\xAA\xBA\xAF\xBF\xA1\xA2\xB9\x80z";
  expected += "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xFC z";
  args = {StrArgNum(5), StrArgNum(6), StrArgBytes(cyrillic), StrOut(qk_def::vtString), StrOut(qk_def::vtCard32),
          StrOut(qk_def::vtString)};
  Call(52);
  EXPECT_EQ(expected, StrBytes(args[3]));
  EXPECT_TRUE(result.Boolean);
  Clear();

  // Refused pairs: nothing written but the error.
  for (auto [from, to] : std::vector<std::pair<int, int>>{{5, 0}, {0, 6}, {7, 0}, {6, 6}}) {
    // 0 belongs to the Czech encodings and 5 and 6 to the Cyrillic ones. Mixing the groups is
    // refused in both directions, and so are the number 7 and the pairing of 6 with itself.
    args = {StrArgNum(from), StrArgNum(to), StrArgBytes("abc"), StrArgBytes("old"), StrOut(qk_def::vtCard32),
            StrOut(qk_def::vtString)};
    Call(52);
    EXPECT_FALSE(result.Boolean);
    EXPECT_EQ("old", StrBytes(args[3]));
    EXPECT_EQ(0xFFFFFFFFu, args[4].Card32);
    EXPECT_EQ("Chybné vstupní nebo výstupní kódování"_cz, StrBytes(args[5]));
    Clear();
  }
}

TEST_F(StringProcedures, WindowsCodePages) {
  // The number -1 stands for UTF-16 with the low byte first: 0xE8 in 1250 is U+010D and comes out
  // as 0D 01. Texts with embedded zeros are given an explicit length.
  struct {
    int In, Out;
    std::string Input, Output;
    DWORD Code;
  } const cases[] = {
      {1250, 65001, "\x9E" "lu\x9Dou\xE8k\xFD", "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", 0},
      {65001, 1250, "\xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD", "\x9E" "lu\x9Dou\xE8k\xFD", 0},
      {-1, -1, std::string("a\0b\0", 4), std::string("a\0b\0", 4), 0},
      {1250, -1, "a\xE8", std::string("a\0\x0D\x01", 4), 0},
      {1251, 866, "\xC6\xF3\xEA", "\x86\xE3\xAA", 0},          // Cyrillic between Windows and DOS
      {1250, 65000, "K\xF9\xF2", "K+AW8BSA-", 0},                // UTF-7 takes no flags
      {65000, 1250, "K+AW8BSA-", "K\xF9\xF2", 0},
      {1250, 65001, "", "", 0},
      {1250, 12345, "abc", "", w32::ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    args = {StrArgNum(c.In), StrArgNum(c.Out), StrArgBytes(c.Input), StrArgBytes("old"), StrOut(qk_def::vtCard32),
            StrOut(qk_def::vtString)};
    Call(48);
    // Unlike procedure 52, a failed conversion here empties the output: for page 12345 the preset
    // "old" becomes "".
    EXPECT_EQ(c.Output, StrBytes(args[3])) << c.In << "->" << c.Out;
    EXPECT_EQ(c.Code, args[4].Card32) << c.In << "->" << c.Out;
    EXPECT_EQ(c.Code == 0, result.Boolean != 0);
    EXPECT_EQ(c.Code == 0, StrBytes(args[5]).empty());
    Clear();
  }
}

TEST_F(StringProcedures, WaitingLookups) {
  // A text that is no address: "0.0.0.0" at once, and success.
  args = {StrArgBytes("bad")};
  qk_test::CTestValueElement* fqdn = Target("fqdn", qk_def::vtString, 0);
  // The last argument 1 makes the call wait, so the target holds its answer as soon as Call
  // returns and no messages need pumping.
  args.push_back(StrArgNum(1));
  Call(36);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ("0.0.0.0", Value(fqdn));
  Clear();

  args = {StrArgBytes("localhost")};
  qk_test::CTestValueElement* address = Target("address", qk_def::vtString, 1);
  args.push_back(StrArgNum(1));
  Call(40);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ("127.0.0.1", Value(address));
  Clear();

  // The top-level domain "invalid" is reserved and never resolves, so this look-up fails on any
  // properly set up resolver. The number is still written, as 0.
  args = {StrArgBytes("nothing.invalid")};
  qk_test::CTestValueElement* number = Target("number", qk_def::vtCard32, 2);
  args.push_back(StrArgNum(1));
  Call(42);
  EXPECT_FALSE(result.Boolean);
  EXPECT_EQ("0", Value(number));
  Clear();

  args = {StrArgBytes(std::string(256, 'a'))};
  qk_test::CTestValueElement* longName = Target("long", qk_def::vtString, 3);
  args.push_back(StrArgNum(1));
  Call(40);
  EXPECT_FALSE(result.Boolean) << "not looked up";
  // The refused name still gets an answer, the zero address, together with the false result.
  EXPECT_EQ("0.0.0.0", Value(longName));
}

TEST_F(StringProcedures, AsynchronousLookupsAnswerLaterOrNotAtAll) {
  args = {StrArgBytes("127.0.0.1")};
  qk_test::CTestValueElement* address = Target("address", qk_def::vtString, 0);
  // With 0 the call returns at once, and a true result says only that the look-up was started.
  args.push_back(StrArgNum(0));
  Call(40);
  EXPECT_TRUE(result.Boolean) << "started";
  EXPECT_EQ("<unset>", Value(address)) << "until the answer comes";
  // The list of pending look-ups becomes empty once the answer has been handled, so the address is
  // read only after that.
  ASSERT_TRUE(PumpUntil([&] { return system->PendingLookups.first == nullptr; }));
  EXPECT_EQ("127.0.0.1", Value(address));
  Clear();

  // A look-up pending when the application stops changes nothing.
  args = {StrArgBytes("localhost")};
  qk_test::CTestValueElement* late = Target("late", qk_def::vtString, 1);
  Call(39);
  EXPECT_NE(nullptr, system->PendingLookups.first);
  system->Done();
  EXPECT_EQ(nullptr, system->PendingLookups.first);
  // Pumping goes on after Done to give a late answer the chance to arrive. The target must stay
  // unset even then.
  for (int i = 0; i < 20; ++i) view::ProcessPending();
  EXPECT_EQ("<unset>", Value(late));
  delete system;  // Done has run
  // The null pointer keeps TearDown from destroying the system a second time.
  system = nullptr;
}

}  // namespace
