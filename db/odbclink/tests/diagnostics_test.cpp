// The error channel: diagnostic records and the library's own texts read
// once as one text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "odbclink/odbc.h"
#include "utilkit/storage_new.h"

namespace {

using namespace odbclink;

// Puts errors into a connection object, either as diagnostic records appended one after another or
// as a text set from three parts, and reads them back as one joined text. GetLastError empties the
// channel, so a second read gives nothing, while dbgGetLastError only looks. The last test covers
// what a new object starts with and how it answers while no connection is open.
void Add(CODBC& c, const char* state, const char* message) {
  auto* d = utilkit::StorageNew<CDiagnosticElem>();
  std::strcpy(d->SQLState, state);
  std::strcpy(d->Message, message);
  c.Diagnostics.Append(d);
}

// A text of 2048 characters would fill the array without a terminator; those used here are far
// shorter.
std::string Last(CODBC& c) {
  char t[2048] = {};
  c.GetLastError(sizeof t - 1, t);
  return t;
}

TEST(Diagnostics, RecordsJoinIntoOneTextReadOnce) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> records;
    const char* text;
  } cases[] = {
      {{{"S0002", "Table not found"}, {"42000", "Syntax error"}},
       "(SQL state : S0002) Table not found; (SQL state : 42000) Syntax error"},
      {{{"", "installer message"}}, "installer message"},
      {{{"08S01", "Link failure"}}, "(SQL state : 08S01) Link failure"},
  };
  for (const Case& k : cases) {
    // A new object for each case keeps the records of one out of the next.
    CODBC c;
    for (const auto& [state, msg] : k.records) Add(c, state, msg);
    char peek[512] = {};
    c.dbgGetLastError(sizeof peek - 1, peek);  // does not consume
    EXPECT_STREQ(peek, k.text);
    EXPECT_EQ(Last(c), k.text);
    EXPECT_EQ(Last(c), "");
  }
}

TEST(Diagnostics, ErrorTextsAndTheirCut) {
  CODBC c;
  // An empty part is skipped together with its separator, so one blank stands between the other
  // two.
  c.SetErrorString("first", "", "third");
  EXPECT_EQ(Last(c), "first third");
  c.SetErrorString("a", "b", "c");
  utilkit::TDStringA* v = nullptr;
  // The dynamic string takes the text without a capacity to cut it. It belongs to the test, which
  // releases it below by assigning null.
  c.GetLastError2(v);
  const char* chars = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(v, chars, n);
  EXPECT_EQ(std::string(chars, n), "a b c");
  utilkit::DStrAssign(v, nullptr);
  // Records win over the text, and both are consumed.
  c.SetErrorString("text", "", "");
  Add(c, "HY000", "record");
  EXPECT_EQ(Last(c), "(SQL state : HY000) record");
  EXPECT_EQ(Last(c), "");
  // A caller's buffer cuts the text.
  Add(c, "HY000", "a long message");
  // Index 5 is the last one that may be written, so six characters fill the array and no NUL
  // follows them.
  char small[6] = {};
  c.GetLastError(sizeof small - 1, small);
  EXPECT_EQ(std::string(small, 6), "(SQL s");
}

TEST(Diagnostics, DefaultTypeSlotsAndTimeout) {
  CODBC c;
  EXPECT_STREQ(c.TypeInfo[tiNationalText].TypeName, "NVARCHAR");
  EXPECT_EQ(c.TypeInfo[tiText].ColumnSize, 254);
  EXPECT_STREQ(c.TypeInfo[tiFloat].TypeName, "DOUBLE");
  EXPECT_STREQ(c.TypeInfo[tiBoolean].TypeName, "BIT");
  EXPECT_STREQ(c.TypeInfo[tiDateTime].LiteralPrefix, "#");
  EXPECT_STREQ(c.TypeInfo[tiFixedText].TypeName, "");
  EXPECT_EQ(c.Timeout, kNoTimeout);
  c.SetTimeout(1000);
  // The timeout is given in milliseconds and kept as a fraction of a day, which has 86400000 of
  // them.
  EXPECT_DOUBLE_EQ(c.Timeout, 1000.0 / 86400000.0);
  EXPECT_NE(c.Handle, kNoHandle);
  EXPECT_NE(c.Handle, kAdHocHandle);
  CODBC other;
  EXPECT_NE(other.Handle, c.Handle);
  // Nothing to read without a connection.
  char t[64] = "junk";
  c.GetDBMS(sizeof t - 1, t);
  EXPECT_STREQ(t, "");
  // A start value other than null shows that the failed call itself clears the statement.
  void* stmt = reinterpret_cast<void*>(1);
  std::int32_t rows = 5;
  EXPECT_NE(c.Execute3(7, "SELECT 1", stmt, rows), rcSuccess);
  EXPECT_EQ(stmt, nullptr);
  EXPECT_EQ(c.FetchNext(nullptr), rcInvalidHandle);
}

}  // namespace
