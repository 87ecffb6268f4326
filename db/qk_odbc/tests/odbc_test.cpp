// The ODBC engine without a database: the connection string of a data
// source file, the joined diagnostics with and without the log, and the
// items the engine refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "engine_fixture.h"
#include "qk/cp1250.h"
#include "qk_odbc/dataview.h"
#include "qk_odbc/odbc_engine.h"
#include "qk_odbc_/texts.h"
#include "utilkit/storage_new.h"

namespace {

using namespace qk_odbc_test;

// The result is the connection string when ok is true and the error message otherwise. Keys keep
// the order of the ODBC section; a given user or password replaces the value where its key stands,
// in any letter case, or is appended. With user op and password new, "Driver=X, pwd=old" becomes
// "Driver=X;pwd=new;UID=op". A file without a password key gets PWD= even when the password is
// empty.
TEST_F(EngineTest, ConnectionStringFromDataSourceFile) {
  struct Case {
    const char* what;
    const char* file;  // null: no file
    const char* user;
    const char* password;
    bool ok;
    std::string result;
  } cases[] = {
      {"the file's UID replaced, PWD= appended", "[ODBC]\nDSN=Plant\nUID=guest\n", "op", "", true, "DSN=Plant;UID=op;PWD="},
      {"a value with ; braced", "[ODBC]\nDSN=a;b\n", "", "", true, "DSN={a;b};PWD="},
      {"no user: UID kept, password appended", "[ODBC]\nDSN=Plant\nUID=guest\n", "", "pw", true, "DSN=Plant;UID=guest;PWD=pw"},
      {"user appended, PWD replaced", "[ODBC]\nDriver=X\npwd=old\n", "op", "new", true, "Driver=X;pwd=new;UID=op"},
      {"keys in file order", "[Other]\nA=1\n[ODBC]\nB=2\nA=3\n", "", "", true, "B=2;A=3;PWD="},
      {"a missing section", "[Other]\nDSN=Plant\n", "op", "", false, "ODBC: Neplatný soubor zdroje dat (DSN) x.dsn"_cz},
      {"an empty section", "[ODBC]\n", "op", "", false, "ODBC: Neplatný soubor zdroje dat (DSN) x.dsn"_cz},
      {"a missing file", nullptr, "op", "", false, "Nelze otevřít soubor x.dsn"_cz},
  };
  for (const Case& c : cases) {
    const fs::path f = Dir / "x.dsn";
    // The file of the case before must go, or the case without a file would find it.
    fs::remove(f);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    if (c.file != nullptr) std::ofstream(f) << c.file;
    std::string out, error;
    // The first argument is the path that is opened, the second the name put into messages, which
    // keeps the temporary folder out of the expected texts.
    const bool ok = qk_odbc::BuildConnectionString(f.string().c_str(), "x.dsn", c.user, c.password, out, error);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(ok ? out : error, c.result) << c.what;
    if (!ok) {
      EXPECT_TRUE(out.empty()) << c.what;
    }
  }
}

// Gives each test an ODBC engine that is initialised but not connected, so what is tested here
// needs no driver or database. The base fixture is set up first because Init takes pointers to its
// Descriptor and Instrument, and for the same reason it is torn down last.
class OdbcUnitTest : public EngineTest {
 protected:
  qk_odbc::CODBC* Odbc = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    Descriptor.EngineKind = qk_odbc::kEngineODBC;
    // The cast is right only for this engine kind, since the factory returns the base type.
    Odbc = static_cast<qk_odbc::CODBC*>(qk_odbc::CreateDataEngine(qk_odbc::kEngineODBC));
    ASSERT_NE(Odbc, nullptr);
    ASSERT_TRUE(Odbc->Init(&Descriptor, &Instrument));
  }
  void TearDown() override {
    Odbc->Done();
    void* p = Odbc;
    rtbase::StorageFree(p);
    EngineTest::TearDown();
  }
  // Queues a diagnostic as if a driver had reported it. The list takes the object over, and the
  // tests don't free it; GetLastError empties the list when it reports.
  void Diagnose(const char* state, const char* message) {
    auto* d = utilkit::StorageNew<qk_odbc::CODBCDiagnostic>();
    std::strcpy(d->SQLState, state);
    std::strcpy(d->Message, message);
    Odbc->Diagnostics.Append(d);
  }
};

TEST_F(OdbcUnitTest, LastErrorJoinsDiagnosticsOrLogsThem) {
  char out[512] = {};
  Odbc->LogODBCErrors = 0;
  Diagnose("42S02", "no such table");
  Diagnose("HY000", "second");
  Odbc->GetLastError(sizeof out - 1, out);
  EXPECT_STREQ(out, "(SQL state : 42S02) no such table; (SQL state : HY000) second");
  EXPECT_TRUE(Instrument.Log.empty());
  // Reporting uses the diagnostics up, so the second half has to queue its own.
  EXPECT_TRUE(Odbc->Diagnostics.IsEmpty());

  Odbc->LogODBCErrors = 1;
  Diagnose("42S02", "no such table");
  Diagnose("HY000", "second");
  Odbc->GetLastError(sizeof out - 1, out);
  // With logging on, the caller gets just a pointer to the log window, and the details go to the
  // instrument's log: one heading and one line for each diagnostic, three in all.
  EXPECT_EQ(std::string(out), "ODBC chyba - viz Errors v LogWindow"_cz);
  ASSERT_EQ(Instrument.Log.size(), 3u);
  EXPECT_EQ(Instrument.Log[0], " archiv");  // no instrument manager: no class name
  EXPECT_EQ(Instrument.Log[1], "  * (SQL state : 42S02) no such table");
  EXPECT_EQ(Instrument.Log[2], "  * (SQL state : HY000) second");
  // Without diagnostics the engine's own text.
  Odbc->GetLastError(sizeof out - 1, out);
  // The call before took the diagnostics, and the engine has no error of its own, so the text is
  // empty. The empty result also replaces what the buffer held.
  EXPECT_STREQ(out, "");
}

TEST_F(OdbcUnitTest, RefusedItems) {
  // A numeric item needs two places beside its decimals: length 5 takes 3 but not 4, and length 1
  // is too short even for none. A logical item is refused at length 2, a character item at 255,
  // and the memo type is unknown to this engine.
  struct Case {
    qk::INT kind;
    qk::DWORD length, decimals;
    const char* error;
  } cases[] = {
      {qk_odbc::ikNumeric, 1, 0, qk_odbc_::_TooManyDecimals},
      {qk_odbc::ikNumeric, 5, 4, qk_odbc_::_TooManyDecimals},
      {qk_odbc::ikMemo, 10, 0, qk_odbc_::_UnknownItemType},
      {qk_odbc::ikCharacter, 255, 0, qk_odbc_::_BadItemLength},
      {qk_odbc::ikLogical, 2, 0, qk_odbc_::_BadItemLength},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Odbc->AddItem(0, "A", c.kind, c.length, c.decimals)) << c.kind << "/" << c.length;
    // The message is searched and not compared whole, because it may say more than the reason.
    EXPECT_NE(std::string(Odbc->LastError).find(c.error), std::string::npos) << Odbc->LastError;
  }
  // The name is the one refused five times above. That it is accepted now, and is the single entry
  // in the list, shows that a refused item leaves nothing behind.
  EXPECT_TRUE(Odbc->AddItem(0, "A", qk_odbc::ikNumeric, 5, 3));
  vlist::CListElem* e;
  ASSERT_TRUE(Odbc->Items.GetFirst(e));
  EXPECT_FALSE(Odbc->Items.GetNext(e));
}

TEST_F(OdbcUnitTest, NavigationWithoutReadAndMissingDataSource) {
  EXPECT_FALSE(Odbc->ReadPrevRecord());
  EXPECT_EQ(std::string(Odbc->LastError), "Vnitřní chyba - Data nejsou připravena pro čtení"_cz);
  // The data source is changed after Init and still counts, because the engine reads the
  // descriptor when it connects.
  std::strcpy(Descriptor.DSN, "missing.dsn");
  EXPECT_FALSE(Odbc->DatabaseConnect());
  EXPECT_EQ(std::string(Odbc->LastError), "ODBC: Nelze se napojit na missing.dsn"_cz);
  EXPECT_FALSE(Odbc->IsConnected());
}

// The keys of the browser's template by the archive's settings (not
// connected: no identifier quote), and the type ids it accepts.
TEST_F(OdbcUnitTest, BrowserTemplateKeys) {
  // The texts in has must occur in the template and those in hasNot must not. The comma in the
  // time-only case proves that a single column is sorted by. The password is written just when
  // there is a user too, so a password alone leaves out both keys. The type id is accepted in
  // either letter case.
  struct Case {
    const char* what;
    bool noDate, noTime;
    const char* user;
    const char* password;
    qk::DWORD fileType;
    const char* typeId;
    std::vector<std::string> has, hasNot;
  } cases[] = {
      {"no order by", true, true, "", "", qk_odbc::ftRelative, ".ODB", {"decode table name = TRUE"}, {"order by"}},
      {"time only", true, false, "", "", qk_odbc::ftAbsolute, ".odb", {"order by = TIME\r\n"}, {","}},
      {"date and time", false, false, "", "", qk_odbc::ftRelative, ".ODB", {"order by = DATE,TIME\r\n"}, {}},
      {"user without password", false, false, "op", "", qk_odbc::ftRelative, ".ODB", {"user name = op"}, {"password"}},
      {"password without user", false, false, "", "pw", qk_odbc::ftRelative, ".ODB", {}, {"user name", "password"}},
      {"permanent", false, false, "", "", qk_odbc::ftPermanent, ".ODB", {"temporary = TRUE"}, {"decode table name"}},
  };
  for (const Case& c : cases) {
    // Disabling the date or the time item takes its column out of the order; with both disabled
    // the key itself is left out.
    Descriptor.DateItem.Disable = c.noDate;
    Descriptor.TimeItem.Disable = c.noTime;
    std::strcpy(Descriptor.UserName, c.user);
    std::strcpy(Descriptor.Password, c.password);
    Descriptor.FileType = c.fileType;
    qk_odbc::CDataViewDescriptor dv;
    dv.Init({c.typeId[0], c.typeId[1], c.typeId[2], c.typeId[3]}, 0, "x", qk_odbc::dvDefaultTemplate);
    char file[300] = {}, error[100] = {};
    ASSERT_TRUE(dv.PrepareDefaultTemplateFile(Odbc, 2, "TAB", sizeof file - 1, file, sizeof error - 1, error))
        << c.what << ": " << error;
    const std::string text = Bytes(Native(file));
    for (const std::string& k : c.has) EXPECT_NE(text.find(k), std::string::npos) << c.what << ": " << k << "\n" << text;
    for (const std::string& k : c.hasNot) EXPECT_EQ(text.find(k), std::string::npos) << c.what << ": " << k << "\n" << text;
    EXPECT_NE(text.find("table name = TAB\r\n"), std::string::npos) << c.what;
    // The template stays on disk after the call, and removing it is up to the caller.
    fs::remove(Native(file));
  }
  qk_odbc::CDataViewDescriptor other;
  other.Init({'.', 'T', 'B', 'L'}, 0, "x", qk_odbc::dvDefaultTemplate);
  char file[300] = {}, error[100] = {};
  // The engine and the flag are the same as above, so it is the type id .TBL that is refused.
  EXPECT_FALSE(other.PrepareDefaultTemplateFile(Odbc, 2, "TAB", sizeof file - 1, file, sizeof error - 1, error));
  EXPECT_EQ(std::string(error), "Vnitřní chyba - Nelze vytvořit soubor šablony pro DataView"_cz);
  EXPECT_FALSE(other.PrepareDefaultTemplateFile(nullptr, 2, "TAB", sizeof file - 1, file, sizeof error - 1, error));
  EXPECT_FALSE(other.PrepareTemplateFile(2, "TAB", sizeof file - 1, file, sizeof error - 1, error));
  // This refusal gives no reason, and the empty text replaces the message left by the calls before
  // it.
  EXPECT_STREQ(error, "");
  // Init: the type id up to its first zero byte, the name cut at 79.
  const std::string longName(100, 'n');
  // Init on a used descriptor replaces its old values. The Z after the zero byte is dropped, and
  // of the 100 letters 79 stay.
  other.Init({'.', 'A', 0, 'Z'}, qk::DWORD(longName.size() - 1), longName.c_str(), 5);
  EXPECT_EQ(other.TypeId, (vdata::TStr3_{'.', 'A', 0, 0}));
  EXPECT_EQ(std::string(other.Name), longName.substr(0, 79));
  EXPECT_EQ(other.Flags, 5u);
  // A folder the template cannot be made in.
  fs::permissions(Dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Odbc->Descriptor == nullptr);
  qk_odbc::CDataViewDescriptor dv;
  dv.Init({'.', 'O', 'D', 'B'}, 0, "x", qk_odbc::dvDefaultTemplate);
  const bool made = dv.PrepareDefaultTemplateFile(Odbc, 2, "TAB", sizeof file - 1, file, sizeof error - 1, error);
  // The permissions come back before the checks, so the folder can be cleaned up whatever their
  // outcome; the result waits in made.
  fs::permissions(Dir, fs::perms::owner_all);
  // Root may write regardless of the permission bits, so the refusal is expected from other users
  // only.
  if (::geteuid() != 0) {
    EXPECT_FALSE(made);
    EXPECT_EQ(std::string(error), "Nelze vytvořit soubor"_cz);
  }
}

}  // namespace
