// Stored passwords, file data sources and the embedded driver's database
// files.
#include "odbclink/filedsn.h"

#include "dstring_text.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "odbclink/connection.h"
#include "qk/cp1250.h"

namespace {

using namespace odbclink;
namespace fs = std::filesystem;


// Gives a test its own temporary folder, in which data source files and databases are written,
// read, damaged and finally removed with everything inside. The tests follow a password from its
// stored hexadecimal text through the connection string built from a file to the debug output,
// where it must not appear. Others decide from a data source file whether it names an embedded
// database, then create, compact and check such databases. Texts that the library returns as
// dynamic strings are reused from call to call and released by assigning null.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template must be a writable array and not
    // a literal.
    char t[] = "/tmp/qk_filedsn_XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    dir = t;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    std::string p = dir + "/" + name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the line ends as given, and an existing file
    // of that name is replaced.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::string dir;
};

TEST(Passwords, HexTextsBothWays) {
  char hex[520] = {};
  // Lengths go in as the highest index: 4 stands for the five characters of "heslo". A byte
  // becomes two digits, which gives the ten expected below.
  ASSERT_TRUE(EncryptPassword(4, "heslo", sizeof hex - 1, hex));
  EXPECT_EQ(std::string(hex).size(), 10u);
  EXPECT_EQ(std::string(hex).find_first_not_of("0123456789ABCDEF"), std::string::npos);
  char back[257] = {};
  // The index given here is that of the whole array, so reading has to stop at the NUL after the
  // tenth digit.
  ASSERT_TRUE(DecryptPassword(sizeof hex - 1, hex, sizeof back - 1, back));
  EXPECT_STREQ(back, "heslo");
  // A trailing odd digit is ignored: 9 digits read as 8.
  char nine[10] = {};
  std::memcpy(nine, hex, 8);
  nine[8] = 'F';
  char four[257] = {}, fourFromNine[257] = {};
  // Index 7 means eight digits and therefore four bytes; index 8 adds the odd digit, which must
  // change nothing.
  ASSERT_TRUE(DecryptPassword(7, hex, sizeof four - 1, four));
  ASSERT_TRUE(DecryptPassword(8, nine, sizeof fourFromNine - 1, fourFromNine));
  EXPECT_EQ(std::string(four, 4), std::string(fourFromNine, 4));
  // Stored texts of earlier versions under the default key stay readable
  // (recorded from this implementation of the cipher).
  const char* golden = "55E56E7615";
  char golden5[257] = {};
  // Both directions are compared with the recorded text. A change made to encryption and
  // decryption alike would still pass the round trip above, yet stored passwords would no longer
  // be readable.
  ASSERT_TRUE(EncryptPassword(4, "heslo", sizeof hex - 1, hex));
  EXPECT_STREQ(hex, golden);
  ASSERT_TRUE(DecryptPassword(9, golden, sizeof golden5 - 1, golden5));
  EXPECT_STREQ(golden5, "heslo");
  // Empty texts, and pairs that are not hexadecimal.
  EXPECT_TRUE(EncryptPassword(0, "", sizeof hex - 1, hex));
  EXPECT_STREQ(hex, "");
  EXPECT_TRUE(DecryptPassword(0, "", sizeof back - 1, back));
  // The second character of the first pair is no hexadecimal digit, so the call fails although the
  // pair after it is good.
  EXPECT_FALSE(DecryptPassword(3, "0G12", sizeof back - 1, back));
  // Czech passwords of 256 bytes at most, cut to the caller's capacity.
  std::string longPassword(300, "ř"_cz[0]);
  char longHex[1024] = {};
  ASSERT_TRUE(EncryptPassword(qk::DWORD(longPassword.size() - 1), longPassword.c_str(), sizeof longHex - 1, longHex));
  // Of the 300 characters given, 256 are encrypted, at two digits each.
  EXPECT_EQ(std::string(longHex).size(), 512u);
  // Five characters fill this array completely, so it is compared by length and not as a
  // terminated string.
  char small[5] = {};
  ASSERT_TRUE(DecryptPassword(sizeof longHex - 1, longHex, sizeof small - 1, small));
  EXPECT_EQ(std::string(small, 5), std::string(5, "ř"_cz[0]));
}

TEST_F(Folder, FileDataSourcesBecomeConnectionStrings) {
  std::string dsn = Write("a.dsn",
                          "[ODBC]\nDRIVER=SQLite3\nDatabase=/data/x;y.db\nuid=olduser\nPWD=old\nTimeout=5\n"
                          "[Other]\nKey=value\n");
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* err = nullptr;
  // An empty user and password leave the file's own values in place. The section that follows
  // [ODBC] adds nothing to the string.
  ASSERT_TRUE(ReadFileDSN(dsn.c_str(), "", "", cs, err));
  // A value containing a semicolon is put in braces, or its rest would be taken for another
  // attribute. Keys keep the spelling of the file.
  EXPECT_EQ(Text(cs), "DRIVER=SQLite3;Database={/data/x;y.db};uid=olduser;PWD=old;Timeout=5;");
  ASSERT_TRUE(ReadFileDSN(dsn.c_str(), "joe", "p;w}d", cs, err));
  // Arguments replace the file's values where they stand, matching keys in any letter case. Inside
  // braces a closing brace is doubled, so p;w}d becomes {p;w}}d}.
  EXPECT_EQ(Text(cs), "DRIVER=SQLite3;Database={/data/x;y.db};uid=joe;PWD={p;w}}d};Timeout=5;");
  EXPECT_EQ(err, nullptr);
  // The file itself is never written.
  std::ifstream in(dsn);
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "[ODBC]");

  EXPECT_FALSE(ReadFileDSN((dir + "/missing.dsn").c_str(), "", "", cs, err));
  EXPECT_EQ(Text(err), std::string("Nelze otevřít soubor "_cz) + dir + "/missing.dsn");
  // The string left by the successful call before must not survive a failure, or a caller could
  // connect with it.
  EXPECT_EQ(cs, nullptr);
  std::string noSection = Write("b.dsn", "[Other]\nDRIVER=x\n");
  EXPECT_FALSE(ReadFileDSN(noSection.c_str(), "", "", cs, err));
  EXPECT_EQ(Text(err), std::string("ODBC: Neplatný soubor zdroje dat (DSN) "_cz) + noSection);
  utilkit::DStrAssign(err, nullptr);
}

// Keys and values of up to 511 characters reach the connection string
// whole, longer ones cut there; the lines after a long one are keys of
// their own. The database file of a long path is recognised whole too.
TEST_F(Folder, LongKeysAndValuesOfAFileDataSource) {
  std::string key(300, 'k'), value(511, 'v'), path = "/" + std::string(400, 'p') + "/a.db";
  // A different last character makes a key or value that lost its end show up in the comparison.
  key.back() = 'K';
  value.back() = 'V';
  const std::string longer = std::string(511, 'w') + "cut";
  // The blanks around the equals sign do not reach the result. The line after LONG holds no equals
  // sign at all and comes out as a key whose value is the same text.
  std::string dsn = Write("long.dsn", "[ODBC]\nDRIVER=SQLite3\n" + key + " = " + value + "\nLONG=" + longer +
                                          "\n" + value + "\nDatabase=" + path + "\nTimeout=5\n");
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* err = nullptr;
  ASSERT_TRUE(ReadFileDSN(dsn.c_str(), "", "", cs, err));
  EXPECT_EQ(Text(cs), "DRIVER=SQLite3;" + key + "=" + value + ";LONG=" + longer.substr(0, 511) + ";" + value + "=" +
                          value + ";Database=" + path + ";Timeout=5;");
  utilkit::DStrAssign(cs, nullptr);
  char file[1024] = "junk";
  // The path has 406 characters, so a shorter inner buffer would cut it.
  EXPECT_TRUE(IsMDB(dsn.c_str(), sizeof file - 1, file));
  EXPECT_EQ(std::string(file), path);
}

// The rule of the clients that require keys and append without a final
// separator (FileDSNSectionRules), on the examples of their descriptions.
TEST_F(Folder, SectionRulesOfTheViewerAndTheSqlInstrument) {
  struct Case {
    const char* file;
    const char* user;
    const char* password;
    std::string want;
  };
  // A replaced key keeps its place and its separator, so the string ends with a semicolon. Where
  // an argument has to be appended, UID goes before PWD and the last one gets no separator:
  // UID=joe;PWD=pw. An empty user appends nothing.
  const Case cases[] = {
      {"[ODBC]\nDRIVER=d\nDBQ=q\nUID=file\n", "joe", "", "DRIVER=d;DBQ=q;UID=joe;"},
      {"[ODBC]\nDRIVER=d\nDBQ=a;b\n", "", "", "DRIVER=d;DBQ={a;b};"},
      {"[ODBC]\nDRIVER=d\nuid=file\n", "joe", "", "DRIVER=d;uid=joe;"},
      {"[ODBC]\nDRIVER=d\n", "joe", "pw", "DRIVER=d;UID=joe;PWD=pw"},
      {"[ODBC]\nDRIVER=d\n", "", "pw", "DRIVER=d;PWD=pw"},
      {"[ODBC]\nDRIVER=d\nPWD=old\n", "", "pw", "DRIVER=d;PWD=pw;"},
  };
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* err = nullptr;
  for (const Case& c : cases) {
    const std::string dsn = Write("rules.dsn", c.file);
    ASSERT_TRUE(ReadFileDSN(dsn.c_str(), c.user, c.password, cs, err, FileDSNSectionRules)) << c.file;
    EXPECT_EQ(c.want, Text(cs)) << c.file;
  }
  std::string dsn;
  // A section without keys is refused under these rules only.
  dsn = Write("empty.dsn", "[ODBC]\n[Other]\nA=b\n");
  // The same file serves both calls, so only the rules passed can explain the different answers.
  EXPECT_TRUE(ReadFileDSN(dsn.c_str(), "", "", cs, err));
  EXPECT_FALSE(ReadFileDSN(dsn.c_str(), "", "", cs, err, FileDSNSectionRules));
  EXPECT_EQ(std::string("ODBC: Neplatný soubor zdroje dat (DSN) "_cz) + dsn, Text(err));
  utilkit::DStrAssign(cs, nullptr);
  utilkit::DStrAssign(err, nullptr);
}

TEST_F(Folder, EmbeddedDatabasesAreRecognised) {
  struct Case {
    std::string text;
    bool ok;
    std::string file;
  } cases[] = {
      {"[ODBC]\nDRIVER=sqlite3\nDatabase=/db/a.db\n", true, "/db/a.db"},
      {"[ODBC]\nDRIVER=SQLite3\nDatabase=a.db\nDefaultDir= /db/dir \n", true, "/db/dir/a.db"},
      {"[ODBC]\nDRIVER=SQLite3\nDatabase=a.db\n", true, "a.db"},
      {"[ODBC]\nDRIVER=PostgreSQL Unicode\nDatabase=a\n", false, ""},
      {"[ODBC]\nDRIVER=SQLite3\n", false, ""},
      {"[Other]\nDRIVER=SQLite3\nDatabase=a.db\n", false, ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string dsn = Write("c" + std::to_string(i++) + ".dsn", c.text);
    // The old content shows that a refused file empties the result instead of leaving it alone.
    char file[261] = "junk";
    EXPECT_EQ(IsMDB(dsn.c_str(), sizeof file - 1, file), c.ok) << c.text;
    EXPECT_EQ(std::string(file), c.file) << c.text;
  }
  char file[261] = "junk";
  EXPECT_FALSE(IsMDB((dir + "/none.dsn").c_str(), sizeof file - 1, file));
  EXPECT_STREQ(file, "");
}

TEST_F(Folder, DatabaseFilesAreCreatedCompactedAndChecked) {
  std::string db = dir + "/new.db";
  char err[1024] = {};
  ASSERT_TRUE(CreateMDB(db.c_str(), sizeof err - 1, err)) << err;
  EXPECT_TRUE(fs::exists(db));
  EXPECT_FALSE(CreateMDB(db.c_str(), sizeof err - 1, err));  // never over an existing file
  EXPECT_NE(err[0], 0);
  EXPECT_FALSE(CreateMDB((dir + "/no/such/dir/x.db").c_str(), sizeof err - 1, err));
  EXPECT_NE(std::string(err).size(), 0u);

  {
    // The block ends the connection before the file is measured and compacted.
    CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + db + ";").c_str()));
    ASSERT_TRUE(c.DirectExecuteSQL("CREATE TABLE big (t VARCHAR(200))"));
    // The 3000 rows of 150 characters make the file grow by some 450000 bytes. SQLite keeps the
    // pages freed by the DELETE below in the file, which gives compacting something to remove.
    ASSERT_TRUE(c.DirectExecuteSQL("INSERT INTO big (t) WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                   "FROM s WHERE x < 3000) SELECT printf('%0150d', x) FROM s"));
    ASSERT_TRUE(c.DirectExecuteSQL("DELETE FROM big"));
  }
  auto before = fs::file_size(db);
  std::string copy = dir + "/copy.db";
  ASSERT_TRUE(CompactMDB(db.c_str(), copy.c_str(), sizeof err - 1, err)) << err;
  EXPECT_LT(fs::file_size(copy), before);
  // Source and target may be the same file, which is then replaced by its compacted form.
  ASSERT_TRUE(CompactMDB(db.c_str(), db.c_str(), sizeof err - 1, err)) << err;
  EXPECT_LT(fs::file_size(db), before);
  EXPECT_TRUE(RepairMDB(db.c_str(), sizeof err - 1, err)) << err;
  EXPECT_FALSE(CompactMDB((dir + "/absent.db").c_str(), copy.c_str(), sizeof err - 1, err));
  // SQLite creates a missing file when it opens one by default, so a failed call could otherwise
  // leave an empty database behind.
  EXPECT_FALSE(fs::exists(dir + "/absent.db"));

  // Overwritten pages: the check answers with its lines.
  std::string broken = dir + "/broken.db";
  {
    CConnection c;
    ASSERT_TRUE(c.OpenStringConnection(("DRIVER=SQLite3;Database=" + broken + ";").c_str()));
    ASSERT_TRUE(c.DirectExecuteSQL("CREATE TABLE t (a INTEGER PRIMARY KEY, b VARCHAR(200))"));
    ASSERT_TRUE(c.DirectExecuteSQL("CREATE INDEX tb ON t (b)"));
    ASSERT_TRUE(c.DirectExecuteSQL("INSERT INTO t (b) WITH RECURSIVE s(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                   "FROM s WHERE x < 2000) SELECT printf('%0100d', x) FROM s"));
  }
  {
    // Opening for input as well as output keeps the existing content; output alone would truncate
    // the file.
    std::fstream f(broken, std::ios::in | std::ios::out | std::ios::binary);
    std::vector<char> junk(4096, 'Z');
    // Bytes 12288 to 16383 are overwritten. The file header at the start stays intact, so the
    // damage lies in the content and not in the file's being a database.
    f.seekp(4096 * 3);
    f.write(junk.data(), std::streamsize(junk.size()));
  }
  err[0] = 0;
  EXPECT_FALSE(RepairMDB(broken.c_str(), sizeof err - 1, err));
  EXPECT_NE(err[0], 0);
  // SQLite's integrity check answers "ok" for a sound file, so that word must not be passed on as
  // the error.
  EXPECT_STRNE(err, "ok");
}

TEST_F(Folder, PasswordsNeverReachDebugOutputOrErrors) {
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& l) { lines.push_back(l); });
  dbgcon::Enable(true);
  // Both passwords contain "secret", so one search finds either of them.
  std::string dsn = Write("p.dsn", "[ODBC]\nDRIVER=No Such Driver\nPWD=filesecret\n");
  CConnection c;
  c.DebugOutput = 1;
  EXPECT_FALSE(c.OpenFileConnection(dsn.c_str(), "joe", "argsecret"));
  char err[2048] = {};
  c.GetLastError(sizeof err - 1, err);
  // Without this check an empty error text would pass the search below and prove nothing.
  EXPECT_NE(err[0], 0);
  EXPECT_EQ(std::string(err).find("secret"), std::string::npos) << err;
  dbgcon::Enable(false);
  // The sink holds a reference to the local vector, so it has to be removed before the test
  // returns. The checks above are EXPECT ones, which do not return early and skip this.
  dbgcon::SetSink({});
  for (const auto& l : lines) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
}

}  // namespace
