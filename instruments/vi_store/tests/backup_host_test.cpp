// The backup instrument in running applications of the test host (vi_store
// joined to the run directory, the clock and the time zone the test's):
// the file of one boolean against its golden, values of every kind
// restored into a fresh run, the fall-back to the older file, the modes,
// records of another type skipped, files of the older version, and the
// messages of its section.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frame_host.h"
#include "store_host.h"
#include "qk/cp1250.h"
#include "qk_comp/administrator.h"
#include "qk_comp/compiler.h"
#include "qk_expr/element.h"
#include "qk_net/value.h"
#include "section_compiler.h"
#include "utilkit/dstring.h"
#include "vi_bak/backup.h"
#include "views/vcore.h"

namespace {

namespace fs = std::filesystem;
using vi_bak::CBackup;
using vi_bak::CBackupItem;

class CBackupClock : public vcore::IClock {
 public:
  CBackupClock() { previous_ = vcore::SetClock(this); }
  ~CBackupClock() override { vcore::SetClock(previous_); }
  void Now(w32::SYSTEMTIME& local) override {
    local = {};
    local.wYear = 2005, local.wMonth = 3, local.wDay = 15, local.wDayOfWeek = 2;
    local.wHour = 10, local.wMinute = 20, local.wSecond = 30, local.wMilliseconds = 0;
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }

 private:
  vcore::IClock* previous_ = nullptr;
};

std::string ReadBytes(const fs::path& f) { return vi_basic_test::ReadFile(f); }

// A folder of the test for the backup files (the run directories go with
// their hosts).
const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("vi_bak_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string App(const std::string& vars, const std::string& body) {
  return "var\n" + vars +
         "end_var;\ninstrument\n  panel main; owner = background; position = 0, 0, 20, 20; end_panel;\n  backup b;\n    file_name = '" + (Folder() / "zaloha").string() +
         "';\n" + body + "\n  end_backup;\nend_instrument;\n";
}

struct TRun {
  vi_basic_test::CTestHost Host;
  CBackup* B = nullptr;
  bool Start(const std::string& app) {
    if (!vi_store_test::StartStoreHost(Host) || !vi_basic_test::RunText(Host, "backup", app)) return false;
    // The backup is no view: the module's administrator knows it.
    qk_vinst::CInstrument* main = Host.TopInstrument("main");
    if (main == nullptr || main->PCompiler == nullptr) return false;
    B = static_cast<CBackup*>(main->PCompiler->Administrator.GetInstrumentByName(0, "b"));
    return B != nullptr;
  }
  CBackupItem* Item(int k) {
    vlist::CListElem* e = B->List.first;
    for (; e != nullptr && k > 0; --k) e = e->next;
    return static_cast<CBackupItem*>(e);
  }
  qk_def::TValue Get(int item, qk::INT index = 0) {
    qk_def::TValue v{};
    B->GetDataElementIndex(Item(item)->Element, index, &v);
    return v;
  }
  void Set(int item, const qk_def::TValue& v, qk::INT index = 0) { B->SetDataElementIndex(Item(item)->Element, index, v); }
  bool Call(qk::DWORD id, qk_def::TValue* args = nullptr) {
    qk_def::TValue result{};
    char err[80] = "";
    return B->Invoke(id, args, result, sizeof err - 1, err);
  }
};

double Real(qk_def::TValue v) {
  const double x = v.Type == qk_def::vtLongReal ? v.LongReal : v.Type == qk_def::vtReal ? v.Real : -1;
  qk_def::DoneValue(&v);
  return x;
}
bool Bool(qk_def::TValue v) {
  const bool b = v.Type == qk_def::vtBoolean && v.Boolean;
  qk_def::DoneValue(&v);
  return b;
}
std::string Text(qk_def::TValue v) {
  std::string s = v.Type == qk_def::vtString && v.String ? std::string(v.String->Chars(), v.String->length) : "?";
  qk_def::DoneValue(&v);
  return s;
}

class Backup : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove(Folder() / "zaloha.cbk");
    fs::remove(Folder() / "zaloha.cb$");
  }
};

// One boolean PUMPA holding TRUE, backed up on 15 March 2005 at 10:20:30:
// 48 + 4 + 5 + 4 + 4 + 4 + 1 = 70 bytes, equal to its golden.
TEST_F(Backup, OneBooleanGivesTheSeventyByteFile) {
  CBackupClock clock;
  TRun run;
  ASSERT_TRUE(run.Start(App("  PUMPA : boolean {init_value = true};\n", "    list var = PUMPA; end_list;")))
      << run.Host.Error;
  ASSERT_TRUE(run.Call(vi_bak::prBackup));
  const std::string b = ReadBytes(Folder() / "zaloha.cbk");
  const fs::path golden = fs::path(QK_TEST_DATA_DIR) / "golden" / "pumpa.cbk";
  if (const char* u = std::getenv("QK_UPDATE_GOLDEN"); u && std::string(u) == "1")
    std::ofstream(golden, std::ios::binary) << b;
  EXPECT_EQ(b.size(), 70u);
  EXPECT_EQ(b, ReadBytes(golden));
  EXPECT_EQ(b.substr(0, 16), std::string(".QK.BACKUP.500.\x1A"));
  EXPECT_EQ(b.substr(52, 5), "PUMPA");
  run.Host.Stop();
}

const char kVars[] = R"(  b1 : boolean {init_value = false};
  i1 : integer {init_value = 0};
  r1 : real {init_value = 0};
  s1 : string {init_value = ''};
  pole : array[ 1..3 ] of real {init_value = 0};
)";
const char kList[] = R"(    list var = b1; var = i1; var = r1; var = s1; var = pole; var = pole[ 2 ]; end_list;)";

// Values of every kind, an array whole and one index, and a string of
// 40,000 characters back in a fresh run of the application.
TEST_F(Backup, ValuesOfEveryKindComeBackInAFreshRun) {
  const std::string longText(40000, 'x');
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kVars, kList))) << run.Host.Error;
    qk_def::TValue v{};
    qk_def::SetValueBoolean(&v, true);
    run.Set(0, v);
    qk_def::TValue n{};
    n.Type = qk_def::vtInt32;
    n.Int32 = -42;
    run.Set(1, n);
    qk_def::SetValueLongReal(&v, 2.75);
    run.Set(2, v);
    qk_def::TValue s{};
    qk_def::SetValueString(&s, qk::DWORD(longText.size() - 1), longText.c_str());
    run.Set(3, s);
    qk_def::DoneValue(&s);
    for (int k = 1; k <= 3; ++k) {
      qk_def::SetValueLongReal(&v, 10.0 * k);
      run.Set(4, v, k);
    }
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    run.Host.Stop();
  }
  const std::string b = ReadBytes(Folder() / "zaloha.cbk");
  EXPECT_NE(b.find("pole[ 1 ]"), std::string::npos);
  EXPECT_NE(b.find("pole[ 3 ]"), std::string::npos);
  TRun again;
  ASSERT_TRUE(again.Start(App(kVars, kList))) << again.Host.Error;
  EXPECT_TRUE(Bool(again.Get(0)));
  qk_def::TValue i = again.Get(1);
  EXPECT_EQ(qk_expr::ValueToLongReal(i), -42.0);
  qk_def::DoneValue(&i);
  EXPECT_EQ(Real(again.Get(2)), 2.75);
  EXPECT_EQ(Text(again.Get(3)), longText);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(Real(again.Get(4, k)), 10.0 * k) << k;
  again.Host.Stop();
}

// The second backup keeps the first as "cb$"; a truncated "cbk" is
// refused at its broken record and the older file restores.
TEST_F(Backup, ATruncatedFileFallsBackToTheOlderOne) {
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kVars, kList))) << run.Host.Error;
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, 1.5);
    run.Set(2, v);
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    EXPECT_FALSE(fs::exists(Folder() / "zaloha.cb$"));
    qk_def::SetValueLongReal(&v, 9.5);
    run.Set(2, v);
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    EXPECT_TRUE(fs::exists(Folder() / "zaloha.cb$"));
    run.Host.Stop();
  }
  fs::resize_file(Folder() / "zaloha.cbk", fs::file_size(Folder() / "zaloha.cbk") - 3);
  TRun again;
  ASSERT_TRUE(again.Start(App(kVars, kList))) << again.Host.Error;
  EXPECT_EQ(Real(again.Get(2)), 1.5);
  again.Host.Stop();
}

// restore_only writes nothing; backup_only restores nothing at the start,
// but Restore# does; SetFileName#s with an empty text keeps the name.
TEST_F(Backup, TheModes) {
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kVars, "    mode = restore_only;\n" + std::string(kList)))) << run.Host.Error;
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    EXPECT_FALSE(fs::exists(Folder() / "zaloha.cbk"));
    qk_def::TValue empty{};
    qk_def::SetValueString(&empty, 0, "");
    const std::string before = run.B->FileName;
    ASSERT_TRUE(run.Call(vi_bak::prSetFileName, &empty));
    EXPECT_EQ(run.B->FileName, before);
    qk_def::DoneValue(&empty);
    run.Host.Stop();
  }
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kVars, kList))) << run.Host.Error;
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, 4.25);
    run.Set(2, v);
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    run.Host.Stop();
  }
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, "    mode = backup_only;\n" + std::string(kList)))) << run.Host.Error;
  EXPECT_EQ(Real(run.Get(2)), 0.0) << "nothing restored at the start";
  ASSERT_TRUE(run.Call(vi_bak::prRestore));
  EXPECT_EQ(Real(run.Get(2)), 4.25);
  run.Host.Stop();
}

// restore_question asks before restoring (the answers scripted): No
// restores nothing, without trying the older file; Yes restores.
TEST_F(Backup, TheRestoreQuestion) {
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(kVars, kList))) << run.Host.Error;
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, 3.5);
    run.Set(2, v);
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    ASSERT_TRUE(run.Call(vi_bak::prBackup));
    run.Host.Stop();
  }
  setenv("QK_MSGBOX_ANSWERS", "no", 1);
  TRun run;
  ASSERT_TRUE(run.Start(App(kVars, "    mode = restore_question;\n" + std::string(kList)))) << run.Host.Error;
  EXPECT_EQ(Real(run.Get(2)), 0.0) << "answered No";
  setenv("QK_MSGBOX_ANSWERS", "yes", 1);
  ASSERT_TRUE(run.Call(vi_bak::prRestore));
  EXPECT_EQ(Real(run.Get(2)), 3.5) << "answered Yes";
  unsetenv("QK_MSGBOX_ANSWERS");
  run.Host.Stop();
}

// Files of the test's writer. In an older version the declared-type and
// kind words are not compared: a record declared as another type is
// restored all the same. In version 500 such a record ends the file and
// the older one ("cb$") is restored instead, also its first values.
TEST_F(Backup, OlderVersionsCompareNoTypesAndVersion500FallsBackAtAnotherType) {
  const std::string vars = "  b1 : boolean {init_value = false};\n  r1 : real {init_value = 0};\n";
  const std::string list = "    list var = b1; var = r1; end_list;";
  qk::DWORD boolKind = 0, realKind = 0, realType = 0;
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(vars, list))) << run.Host.Error;
    boolKind = qk_expr::GetDEKind(run.Item(0)->Element);
    realKind = qk_expr::GetDEKind(run.Item(1)->Element);
    realType = qk_expr::GetDEElem(run.Item(1)->Element)->Type;
    run.Host.Stop();
  }
  const auto word = [](std::string& b, qk::DWORD v) {
    for (int i = 0; i < 4; ++i) b += char(std::uint8_t(v >> (8 * i)));
  };
  const auto file = [&](const char* version, const char* name, qk::DWORD boolDeclared, bool flag, double real) {
    std::string b = std::string(".QK.BACKUP.") + version + "." + '\x1A';
    for (qk::DWORD w : {2005u, 3u, 15u, 0u, 10u, 20u, 30u, 0u}) word(b, w);
    word(b, 2);
    b += "b1";
    word(b, boolDeclared);
    word(b, boolKind);
    word(b, qk_def::vtBoolean);
    b += flag ? '\x01' : '\x00';
    word(b, 2);
    b += "r1";
    word(b, realType);
    word(b, realKind);
    word(b, qk_def::vtLongReal);
    b.append(reinterpret_cast<const char*>(&real), 8);
    std::ofstream(Folder() / name, std::ios::binary) << b;
  };
  file("400", "zaloha.cbk", qk_def::vtBoolean, true, 6.5);
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(vars, list))) << run.Host.Error;
    EXPECT_TRUE(Bool(run.Get(0)));
    EXPECT_EQ(Real(run.Get(1)), 6.5);
    run.Host.Stop();
  }
  file("400", "zaloha.cbk", qk_def::vtInt32, true, 7.5);
  {
    TRun run;
    ASSERT_TRUE(run.Start(App(vars, list))) << run.Host.Error;
    EXPECT_TRUE(Bool(run.Get(0))) << "declared as another type in an older file: restored";
    EXPECT_EQ(Real(run.Get(1)), 7.5);
    run.Host.Stop();
  }
  file("500", "zaloha.cbk", qk_def::vtInt32, true, 8.5);
  file("500", "zaloha.cb$", qk_def::vtBoolean, true, 3.25);
  TRun run;
  ASSERT_TRUE(run.Start(App(vars, list))) << run.Host.Error;
  EXPECT_TRUE(Bool(run.Get(0))) << "from the older file";
  EXPECT_EQ(Real(run.Get(1)), 3.25) << "the newer file ended at its first record";
  run.Host.Stop();
}

TEST_F(Backup, SectionMessages) {
  vi_basic_test::CTestHost host;
  ASSERT_TRUE(host.Start()) << host.Error;
  std::string error;
  ASSERT_TRUE(vi_frame_test::AddLibraries(host, {"vi_store.so"}, error)) << error;
  struct Case {
    const char* what;
    std::string app;
    const char* message;
  };
  const std::string vars = "  b1 : boolean {init_value = false};\n  pole : array[ 1..3 ] of real {init_value = 0};\n";
  const Case cases[] = {
      {"both modes", App(vars, "    mode = backup_only, restore_only;"), "Neplatný mód"},
      {"an index out of range", App(vars, "    list var = pole[ 4 ]; end_list;"), "neplatné indexy"},
      {"an index of a scalar", App(vars, "    list var = b1[ 1 ]; end_list;"), "Očekávána ["},
      {"a word of the list", App(vars, "    list const = b1; end_list;"), "Neznámý identifikátor"},
  };
  for (const Case& k : cases) {
    vi_basic_test::CSectionCompiler c;
    EXPECT_FALSE(c.Compile(k.app)) << k.what;
    EXPECT_EQ(k.message, c.FirstMessage()) << k.what;
  }
}

}  // namespace
