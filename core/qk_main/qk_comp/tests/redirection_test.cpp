// The directories block of a module: read with its faults, written back
// relative to the module's folder, change transactions, and the lookup of
// module files through it in temporary folders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../../qk_main/tests/recording_project.h"
#include "qk/cp1250.h"
#include "qk_comp/redirection.h"
#include "qk_main/log.h"
#include "rtbase/file.h"
#include "rtbase/redir.h"
#include "test_compiler.h"

namespace {

using qk::DWORD;
using TRules = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Copies the linked rules into plain vectors, keeping the order of rules and directories. The
// strings are copies too, so a snapshot taken before a change can be compared with the state after
// it.
TRules Rules(const qk_comp::CQKRed& red) {
  TRules out;
  for (const FIOR::TRedRule* r = red.rules; r; r = r->next) {
    out.push_back({r->pattern, {}});
    for (const FIOR::TRedDir* d = r->dirs; d; d = d->next) out.back().second.push_back(d->dir);
  }
  return out;
}

// A compiler of the module main.qk in folder, reading source.
struct TModule {
  // The compiler is declared last and therefore destroyed first, while the Element its
  // PModuleElement points to still exists.
  qk_test::CRecordingProject Project;
  qk_test::CTestElement Element;
  qk_test::CTestCompiler Compiler;
  TModule(const std::string& folder, const std::string& source) : Element(folder + "\\main.qk") {
    Compiler.HandOver = true;
    Compiler.PModuleElement = &Element;
    Compiler.SetSource(source);
  }
  // err needs room for 128 bytes, since 127 is its highest index. The 15 is the length of the
  // closing word end_directories.
  bool Read(char* err) {
    return Compiler.Redirection.ReadSelf(127, err, Compiler, 0, "", 15, "end_directories");
  }
  // Returns the block as source text. The order matters: PrepareGenerate directs the compiler's
  // output to out, WriteSelf fills it, and WrittingFinished comes before the size and the text are
  // asked for.
  std::string Write(bool driverFilesOnly) {
    qk_comp::CRWBuffer out;
    out.Init(0);
    char err[64] = "";
    EXPECT_TRUE(Compiler.PrepareGenerate(63, err, &out, true));
    Compiler.Redirection.WriteSelf(63, err, Compiler, 11, "directories", 15, "end_directories", driverFilesOnly);
    out.WrittingFinished();
    std::string text(out.GetDataSize(), '\0');
    out.GetSourceText(0, out.GetDataSize(), text.data());
    // out is local, so the compiler's source pointer is set back to the top source before the
    // buffer goes away.
    Compiler.PSourceText = Compiler.TopSource();
    return text;
  }
};

TEST(Directories, ReadWithItsWarningsAndFaults) {
  {
    // Three directories are given, and the two full ones, with a drive letter and with a server
    // name, bring one warning each. The relative 'drivers' brings none, hence the count of 2
    // below.
    TModule m("C:\\APP", "directories\n '*.par' = 'drivers', 'C:\\shared\\par';\n '*.bmp' = '\\\\srv\\pic';\nend_directories x");
    char err[128] = "";
    ASSERT_TRUE(m.Read(err)) << err;
    const TRules want = {{"*.par", {"drivers", "C:\\shared\\par"}}, {"*.bmp", {"\\\\srv\\pic"}}};
    EXPECT_EQ(Rules(m.Compiler.Redirection), want);
    ASSERT_EQ(m.Project.Warnings.size(), 2u);
    EXPECT_EQ(m.Project.Warnings[0].Text, "plná cesta může při přemístění aplikace vést k nenalezení souborů"_cz);
    EXPECT_EQ(m.Project.Warnings[0].Label, "directories block");
    EXPECT_TRUE(m.Project.Errors.empty());
    // The default directory comes from the module element: C:\APP\main.qk without its file name.
    EXPECT_STREQ(m.Compiler.Redirection.defaultDir, "C:\\APP");
    vtape::TToken t;
    ASSERT_TRUE(m.Compiler.ReadToken(127, err, t, false));
    EXPECT_EQ(std::string(t.Text, t.Length), "x");  // the closing word was consumed
  }
  {
    // A stray word before the first rule is recorded as an error, yet the read succeeds and the
    // rule after it is kept. The number 12 after a rule, in the table below, gives the same
    // message but makes the read fail.
    TModule m("C:\\APP", "directories stray '*.ico' = 'icons'; end_directories");
    char err[128] = "";
    ASSERT_TRUE(m.Read(err));
    EXPECT_EQ(Rules(m.Compiler.Redirection), (TRules{{"*.ico", {"icons"}}}));
    ASSERT_EQ(m.Project.Errors.size(), 1u);
    EXPECT_EQ(m.Project.Errors[0].Text, "Očekáván řetězec s příponou nebo end_directories"_cz);
  }
  const struct {
    const char* source;
    const char* message;
  } faults[] = {
      {"directories '*.par' = 'drivers' end_directories", "Očekávána , ;"_cz},
      {"directories '*.par' 'drivers'; end_directories", "Očekáváno ="_cz},
      {"directories '*.par' = drivers; end_directories", "Očekáván řetězec s adresářem"_cz},
      {"directories '*.par' = 'a'; 12 end_directories", "Očekáván řetězec s příponou nebo end_directories"_cz},
      {"directories '*.par' = 'a';", "Očekáván řetězec s příponou nebo end_directories"_cz},
      {"directories '*.par' = 'a", "neukončený řetězec (nekončí na stejném řádku)"_cz},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.source);
    TModule m("C:\\APP", f.source);
    char err[128] = "";
    EXPECT_FALSE(m.Read(err));
    EXPECT_EQ(std::string(err), f.message);
    // No rule may remain after a failure, even where a complete one came first, as in the rows
    // with '*.par' = 'a'; before the fault.
    EXPECT_EQ(m.Compiler.Redirection.rules, nullptr);
  }
}

TEST(Directories, WrittenRelativeToTheModuleFolder) {
  TModule m("C:\\APP", "");
  qk_comp::CQKRed& red = m.Compiler.Redirection;
  // ReadSelf is not called here, so the default directory that the paths are compared with is set
  // by hand.
  rtbase::StrAssign(qk_comp::kPathHigh, red.defaultDir, 6, "C:\\APP");
  auto rule = [&](const char* pattern, std::vector<const char*> dirs) {
    FIOR::TRedRule* r = red.AppendRule(qk_comp::kPathHigh, pattern);
    for (const char* d : dirs) red.AppendDirectory(r, qk_comp::kPathHigh, d);
  };
  // '.' means the module's own folder and is left out when written, so only DATA remains of this
  // rule.
  rule("*.dat", {".", "DATA"});
  // c:\app\Drivers is shortened to Drivers although its case differs from C:\APP, and the folder
  // itself becomes an empty string. C:\APPX\y stays whole: it begins with the same letters but
  // lies in another folder.
  rule("*.par", {"c:\\app\\Drivers", "C:\\APP", "C:\\APPX\\y", "D:\\par"});
  // With '.' left out this rule has no directory, so it is not written at all.
  rule("*.bmp", {"."});
  EXPECT_EQ(m.Write(false),
            "directories\r\n"
            "  '*.dat' = 'DATA';\r\n"
            "  '*.par' = 'Drivers', '', 'C:\\APPX\\y', 'D:\\par';\r\n"
            "end_directories;\r\n\r\n");
  // With driverFilesOnly set the '*.dat' rule is skipped and '*.par' stays.
  EXPECT_EQ(m.Write(true),
            "directories\r\n"
            "  '*.par' = 'Drivers', '', 'C:\\APPX\\y', 'D:\\par';\r\n"
            "end_directories;\r\n\r\n");
  // Without relative paths c:\app\Drivers is written in full, and C:\APP, which was '' above, is
  // left out altogether.
  m.Compiler.Flags &= ~qk_comp::kModeRelativePaths;
  EXPECT_EQ(m.Write(false),
            "directories\r\n"
            "  '*.dat' = 'DATA';\r\n"
            "  '*.par' = 'c:\\app\\Drivers', 'C:\\APPX\\y', 'D:\\par';\r\n"
            "end_directories;\r\n\r\n");
  // What is written reads back as the same rules.
  m.Compiler.Flags |= qk_comp::kModeRelativePaths;
  const std::string text = m.Write(false);
  TModule back("C:\\APP", text);
  char err[128] = "";
  ASSERT_TRUE(back.Read(err)) << err;
  // The second module holds the short forms as they were written, 'Drivers' and '', and not the
  // full paths the first one started with.
  const TRules want = {{"*.dat", {"DATA"}}, {"*.par", {"Drivers", "", "C:\\APPX\\y", "D:\\par"}}};
  EXPECT_EQ(Rules(back.Compiler.Redirection), want);
}

TEST(Directories, ChangeTransactions) {
  qk_comp::CQKRed red;
  FIOR::TRedRule* r = red.AppendRule(qk_comp::kPathHigh, "*.a");
  red.AppendDirectory(r, qk_comp::kPathHigh, "one");
  const TRules first = Rules(red);
  red.BeginChanges();
  red.AppendDirectory(r, qk_comp::kPathHigh, "two");
  red.BeginChanges();  // a second start keeps the state of the first
  red.AppendRule(qk_comp::kPathHigh, "*.b");
  // One rollback undoes both changes, the directory 'two' and the rule '*.b', because the saved
  // state is the one from before the first start.
  red.RollbackChanges();
  EXPECT_EQ(Rules(red), first);
  // An empty PSaved means that no transaction is open, which is why the next rollback changes
  // nothing.
  EXPECT_EQ(red.PSaved, nullptr);
  red.RollbackChanges();  // nothing to undo
  EXPECT_EQ(Rules(red), first);
  red.BeginChanges();
  // The rule is taken from red.rules again and not from r, so the step does not depend on the
  // rollback having kept the old node.
  red.AppendDirectory(red.rules, qk_comp::kPathHigh, "three");
  red.CommitChanges();
  EXPECT_EQ(Rules(red), (TRules{{"*.a", {"one", "three"}}}));
  // Empty directories and then empty rules go.
  FIOR::TRedRule* empty = red.AppendRule(qk_comp::kPathHigh, "");
  red.AppendDirectory(empty, qk_comp::kPathHigh, "");
  red.AppendDirectory(red.rules, qk_comp::kPathHigh, "");
  // The unnamed rule loses its only directory and then goes itself, while '*.a' loses just the
  // empty third entry.
  red.RemoveFreeItems();
  EXPECT_EQ(Rules(red), (TRules{{"*.a", {"one", "three"}}}));
}

// A temporary folder that is removed with everything in it.
struct TTempDir {
  std::filesystem::path Path;
  TTempDir() {
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for folders within one process.
    static std::atomic<int> n{0};
    Path = std::filesystem::temp_directory_path() /
           ("qk_modules_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    std::filesystem::create_directories(Path / "lib");
  }
  ~TTempDir() {
    // The error_code form of remove_all reports a failure through ec instead of throwing a
    // filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  // The stream is a temporary, so the file is written and closed when the statement ends and a
  // lookup right after it finds it. A folder in the name must exist already; the constructor makes
  // lib.
  void Touch(const std::string& name) const { std::ofstream(Path / name) << "comment end_comment"; }
};

// Taking the entries also empties the log: the steps below each expect a single line, with nothing
// left from the lookup before.
std::vector<std::string> TakeMessages() {
  std::vector<std::string> out;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    out.push_back(std::string(e.Flag & qk_main::kLogMessage ? "message " : "error ") + e.Text);
  return out;
}

TEST(ModuleFiles, ExtensionsTriedInTheirOrderThroughTheRules) {
  TTempDir dir;
  dir.Touch("lib/mod.qku");
  dir.Touch("lib/mod.qk");
  dir.Touch("lib/mod.qkx");
  TModule m(dir.Path.string(), "directories '*.qk*' = 'lib'; end_directories");
  // Only the name of the top module matters here, as no such file is created. Its extension .qku
  // is the one tried first.
  qk_test::CTestElement top(dir.Path.string() + "/top.qku");
  m.Project.Top = &top;
  char err[128] = "";
  ASSERT_TRUE(m.Read(err)) << err;
  // Drops whatever was logged so far, so that the first step sees only its own line.
  qk_main::TakeLogEntries();
  const struct {
    const char* remove;  // taken away before the lookup
    const char* ending;
    const char* log;
  } steps[] = {
      {nullptr, "mod.qku", "message IDE - found module extension expanded to TOP"},
      {"lib/mod.qku", "mod.qk", "message IDE - found module extension expanded to 1ST"},
      {"lib/mod.qk", "mod.qkx", "message IDE - found module extension expanded to 2ND"},
  };
  // Each step deletes the file found by the one before, so the next extension in the order has to
  // win: .qku, then .qk, then .qkx.
  for (const auto& s : steps) {
    if (s.remove) std::filesystem::remove(dir.Path / s.remove);
    char name[qk_comp::kPathHigh + 1] = "mod";
    // given starts with the opposite of the expected value, so the check below proves that the
    // call has set it.
    bool given = true;
    ASSERT_TRUE(m.Compiler.ExpandExtensionAndFindPath(qk_comp::kPathHigh, name, given)) << s.ending;
    EXPECT_FALSE(given);
    const std::string found = name;
    // Compares the tail of the path only, because the temporary folder varies. The 4 is the length
    // of lib\, so for mod.qku the last 11 characters are taken.
    EXPECT_EQ(found.substr(found.size() - std::string(s.ending).size() - 4), std::string("lib\\") + s.ending);
    EXPECT_TRUE(rtbase::FileExists(qk_comp::kPathHigh, name));
    EXPECT_EQ(TakeMessages(), std::vector<std::string>{s.log});
  }
  std::filesystem::remove(dir.Path / "lib/mod.qkx");
  char name[qk_comp::kPathHigh + 1] = "mod";
  bool given = true;
  // With no candidate left the name must come back as it was passed in, not with the last
  // extension tried.
  EXPECT_FALSE(m.Compiler.ExpandExtensionAndFindPath(qk_comp::kPathHigh, name, given));
  EXPECT_STREQ(name, "mod");
  EXPECT_EQ(TakeMessages(), std::vector<std::string>{"error IDE - unknown module extension"});
}

TEST(Directories, ReadAndWrittenBackInATemporaryModuleFolder) {
  TTempDir dir;
  // The module's folder as the compiler keeps it: the full path of its file.
  char folder[qk_comp::kPathHigh + 1] = "";
  rtbase::RedFullPath(qk_comp::kPathHigh, dir.Path.string().c_str(), qk_comp::kPathHigh, folder);
  const std::string absolute = std::string(folder) + "\\data";
  // The three directories cover the cases of the writer: a full path below the module's folder, a
  // relative one, and the folder itself. They come back as 'data', 'lib' and ''.
  TModule m(folder, "directories '*.dmf' = '" + absolute + "', 'lib', '" + folder + "'; end_directories");
  char err[128] = "";
  ASSERT_TRUE(m.Read(err)) << err;
  EXPECT_EQ(m.Compiler.Redirection.defaultDir, std::string(folder));
  EXPECT_EQ(m.Write(true),
            "directories\r\n  '*.dmf' = 'data', 'lib', '';\r\nend_directories;\r\n\r\n");
  // A channel map in data\ is found through the rule, one in the module's
  // folder through the default directory.
  std::filesystem::create_directories(dir.Path / "data");
  // The files are created after the block was read: the rules hold folders, and whether a file
  // exists is settled at the lookup.
  std::ofstream(dir.Path / "data" / "plant.dmf") << "x";
  std::ofstream(dir.Path / "other.dmf") << "x";
  char path[qk_comp::kPathHigh + 1] = "";
  ASSERT_TRUE(m.Compiler.Redirection.GetFullPath(9, "plant.dmf", qk_comp::kPathHigh, path));
  EXPECT_EQ(std::string(path), absolute + "\\plant.dmf");
  ASSERT_TRUE(m.Compiler.Redirection.GetFullPath(9, "other.dmf", qk_comp::kPathHigh, path));
  EXPECT_EQ(std::string(path), std::string(folder) + "\\other.dmf");
  EXPECT_FALSE(m.Compiler.Redirection.GetFullPath(9, "absent.dmf", qk_comp::kPathHigh, path));
}

TEST(ModuleFiles, NamesWithAnExtensionAndTheModuleName) {
  TTempDir dir;
  dir.Touch("Other.QK");
  // An empty block is valid and gives no rules, so only the default directory can lead to the
  // file.
  TModule m(dir.Path.string(), "directories end_directories");
  char err[128] = "";
  ASSERT_TRUE(m.Read(err)) << err;
  // Found in the module's folder (the default directory); no log line.
  char name[qk_comp::kPathHigh + 1] = "Other.QK";
  bool given = false;
  ASSERT_TRUE(m.Compiler.ExpandExtensionAndFindPath(qk_comp::kPathHigh, name, given));
  EXPECT_TRUE(given);
  EXPECT_TRUE(rtbase::FileExists(qk_comp::kPathHigh, name));
  EXPECT_TRUE(TakeMessages().empty());
  char missing[qk_comp::kPathHigh + 1] = "absent.qk";
  EXPECT_FALSE(m.Compiler.ExpandExtensionAndFindPath(qk_comp::kPathHigh, missing, given));

  char id[64] = "";
  m.Compiler.GetModuleId(63, id);
  EXPECT_STREQ(id, "main");
  // The id is the file name up to its first dot in lower case: Plant.Line2.QK gives plant, not
  // plant.line2.
  m.Element.Path = "C:\\Apps\\Plant.Line2.QK";
  m.Compiler.GetModuleId(63, id);
  EXPECT_STREQ(id, "plant");
  m.Compiler.PModuleElement = nullptr;
  // id still holds plant at this point, so the empty result shows that the buffer is cleared when
  // there is no module element.
  m.Compiler.GetFilePath(63, id);
  EXPECT_STREQ(id, "");
}

}  // namespace
