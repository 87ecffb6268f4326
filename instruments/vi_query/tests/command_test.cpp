// Commands and their marks, the text a trace shows, the SQL and values a
// command binds, and the recordset's column lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qk_net/value.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "vi_odbc/command.h"

namespace {

using namespace vi_odbc;

// Tests how a command finds its marks, pastes values over them for a trace and binds them for the
// driver, and how a recordset looks up its columns. The helpers turn std::string into the counted
// strings a command takes and back again. A string made here belongs to the caller, who releases
// it by assigning null. The fixture keeps one command for each test and ends it in TearDown.
utilkit::TDStringA* CommandText(const std::string& s) {
  utilkit::TDStringA* d = nullptr;
  utilkit::DStrAssignChars(d, s.data(), qk::DWORD(s.size()));
  return d;
}

// Copies the characters before the counted string is released; a length of zero gives an empty
// text without touching the pointer.
std::string Pasted(CCommand& c) {
  utilkit::TDStringA* out = nullptr;
  c.GetCommand(out);
  const char* chars = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(out, chars, n);
  std::string s = n ? std::string(chars, n) : std::string();
  utilkit::DStrAssign(out, nullptr);
  return s;
}

class CommandTest : public ::testing::Test {
 protected:
  // The local string is released straight after InitCommand, so the command has to hold the text
  // by itself for the checks that follow.
  void Init(const std::string& sql) {
    utilkit::TDStringA* t = CommandText(sql);
    command.InitCommand(t);
    utilkit::DStrAssign(t, nullptr);
  }
  bool SetNumber(qk::DWORD n, double x) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, x);
    return command.SetParameter(n, v);
  }
  bool SetText(qk::DWORD n, const std::string& s) {
    qk_def::TValue v{};
    qk_def::SetValueString(&v, qk::DWORD(s.size()), s.c_str());
    // The result is kept so that the value can be released before returning; the command must not
    // depend on v afterwards.
    const bool ok = command.SetParameter(n, v);
    qk_def::DoneValue(&v);
    return ok;
  }
  void TearDown() override { command.Done(); }
  CCommand command;
};

TEST_F(CommandTest, MarksBecomeParametersAndTracesShowThemPasted) {
  // In C++ source "\\?" is a mark of two characters, a backslash and a question mark.
  Init("UPDATE t SET a = \\? WHERE b = \\?");
  EXPECT_EQ(command.Parameters.count, 2u);
  EXPECT_TRUE(SetNumber(1, 5));
  // Parameter 2 has no value yet, so its mark stays in the trace as written.
  EXPECT_EQ(Pasted(command), "UPDATE t SET a = 5 WHERE b = \\?");
  // Parameters count from 1, so with two marks both 0 and 3 are refused.
  EXPECT_FALSE(SetNumber(0, 1));
  EXPECT_FALSE(SetNumber(3, 1));
  EXPECT_TRUE(SetText(2, "x\\?y"));  // a value holding a mark is not searched again
  EXPECT_EQ(Pasted(command), "UPDATE t SET a = 5 WHERE b = x\\?y");
  // A new text starts again from its own marks.
  Init("SELECT 1");
  EXPECT_EQ(command.Parameters.count, 0u);
  EXPECT_EQ(Pasted(command), "SELECT 1");
  command.InitCommand(nullptr);
  EXPECT_EQ(command.SQLText, nullptr);
  EXPECT_EQ(Pasted(command), "");
}

TEST_F(CommandTest, TheSqlBindsTheValuesAndQuotedMarksLoseTheirApostrophes) {
  Init("SELECT * FROM t WHERE name = '\\?' AND n > \\? AND c = \\?");
  ASSERT_TRUE(SetText(1, "DROP TABLE t;--"));
  ASSERT_TRUE(SetText(2, "O'Neil"));
  std::vector<std::string> values;
  // A quoted mark gives up both apostrophes, because a ? inside a literal would be text and not a
  // parameter.
  EXPECT_EQ(command.BoundText(values), "SELECT * FROM t WHERE name = ? AND n > ? AND c = ?");
  // The third mark was never set and binds its own two characters as the value.
  EXPECT_EQ(values, (std::vector<std::string>{"DROP TABLE t;--", "O'Neil", "\\?"}));
  // The trace still shows what the application wrote.
  EXPECT_EQ(Pasted(command), "SELECT * FROM t WHERE name = 'DROP TABLE t;--' AND n > O'Neil AND c = \\?");
  // The value of a quoted mark is what the pasted literal holds: its
  // doubled apostrophes are single ones; a plain mark's value stays whole.
  ASSERT_TRUE(SetText(1, "par''am '''"));
  ASSERT_TRUE(SetText(2, "par''am"));
  EXPECT_EQ(command.BoundText(values), "SELECT * FROM t WHERE name = ? AND n > ? AND c = ?");
  // Each pair of apostrophes becomes one: the run of three holds one pair and a single, so two
  // remain. The second, unquoted mark keeps its pair.
  EXPECT_EQ(values, (std::vector<std::string>{"par'am ''", "par''am", "\\?"}));
}

TEST(Recordset, ColumnsAreFoundExactlyAndFirst) {
  CRecordset r;
  // "name" stands twice and "Name" differs only in case, so the search must compare exactly and
  // stop at the first match.
  const char* names[] = {"Id", "name", "Name", "name"};
  for (const char* n : names) {
    auto* c = utilkit::StorageNew<CColumnListElem>();
    std::strcpy(c->Name, n);
    c->DataType = stVarChar;
    r.Columns.Append(c);
  }
  CColumnListElem* c = nullptr;
  qk::DWORD number = 0;
  // The 3 is the highest index of the four-letter name, not its length.
  ASSERT_TRUE(r.FindColumnByName(3, "name", c, number));
  EXPECT_EQ(number, 2u);
  ASSERT_TRUE(r.FindColumnByName(3, "Name", c, number));
  EXPECT_EQ(number, 3u);
  EXPECT_FALSE(r.FindColumnByName(3, "NAME", c, number));
  // A failed search also clears the pointer left by the search before it.
  EXPECT_EQ(c, nullptr);
  // The second "name" cannot be found by name, but its number, 4, still reaches it.
  ASSERT_TRUE(r.FindColumnByIndex(4, c));
  EXPECT_STREQ(c->Name, "name");
  EXPECT_FALSE(r.FindColumnByIndex(0, c));
  EXPECT_FALSE(r.FindColumnByIndex(5, c));
  struct Case {
    std::int16_t type;
    bool bindable;
  } cases[] = {{stLongVarChar, false}, {stWLongVarChar, false}, {stVariant, false}, {stLongVarBinary, true},
               {stVarChar, true}};
  // The type is added to the message, so a failure tells which case broke.
  for (const auto& k : cases) {
    CColumnListElem e;
    e.DataType = k.type;
    EXPECT_EQ(e.Bindable(), k.bindable) << k.type;
  }
  r.Done();
  EXPECT_EQ(r.Columns.count, 0u);
}

}  // namespace
