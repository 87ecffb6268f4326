// The generation's file collector on files of a scratch folder: one entry
// per lower-case path in path order, the first kind kept, missing and
// wildcard names kept but not copied, the driver library search through
// PATH, copying (dry run, names that would collide, a destination that
// cannot be made), the export document, and the record's settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compiled_fixture.h"
#include "ide_host.h"
#include "qk/cp1250.h"
#include "qk_file/file_ops.h"
#include "qk_main/run_window.h"
#include "qk_serv/instrument_manager.h"
#include "qk_tool/ide_settings.h"
#include "qke_com/instrument_services.h"
#include "qke_gen/file_collector.h"
#include "qke_gen/module.h"
#include "qke_gen_/module.h"
#include "utilkit/textscan.h"

namespace generate_collector_tests {

namespace fs = std::filesystem;
using qke_gen::CGenerateFileCollector;
using qke_gen::GenMask;
using qke_gen::TGenerateRecord;

// Length for the calls here that take a length and a pointer, counted without the terminating
// null.
qk::DWORD N(const std::string& s) { return qk::DWORD(s.size()); }

// Records what the collector shows on the current bar.
class CBarLog : public qk_main::CAbstractBarGraphManager {
 public:
  // One entry per BarInit, so a size of 1 also shows that the bar was started just once.
  std::vector<std::string> Labels;
  std::vector<qk::DWORD> Totals, Positions;
  // Keeps the title and the maximum; the lengths and the two other texts are dropped, and the
  // title is read up to its null.
  void BarInit(qk::DWORD, const char* title, qk::DWORD, const char*, qk::DWORD, const char*,
               qk::DWORD maximum) override {
    Labels.emplace_back(title);
    Totals.push_back(maximum);
  }
  void BarUpdate(qk::DWORD value) override { Positions.push_back(value); }
};

// Each test gets its own small tree and collector. The members are destroyed in reverse order, so
// the collector goes before the record whose address it was given.
class GenerateCollector : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ide_test::NewTempFolder("gen");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    // The texts' lengths matter: Listing prints sizes, so "first data" shows up as 10 and "second"
    // as 6.
    ide_test::WriteFile(dir / "app.qk", "application text");
    ide_test::WriteFile(dir / "a" / "one.dat", "first data");
    ide_test::WriteFile(dir / "b" / "two.dat", "second");
    // Shares its name with a/one.dat but differs in text and size, so a copy that overwrote the
    // other would be noticed.
    ide_test::WriteFile(dir / "b" / "one.dat", "a different file of that name");
    record.Mode = GenMask(qke_gen::gmCopyDataFiles);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string P(const fs::path& p) { return p.string(); }
  // Starts a collection whose first entry is the application file, so a later Add of app.qk cannot
  // change its kind. Tests call it repeatedly on the same collector. The record goes in by
  // address, and a destination set after this call still decides where CopyFiles writes.
  void Begin() {
    const std::string app = P(dir / "app.qk");
    collector.Begin(N(app), app.c_str(), &record);
    collector.AddFile(qke_gen::fkApplicationFile, N(app), app.c_str());
  }
  void Add(qk::DWORD kind, const std::string& name) { collector.AddFile(kind, N(name), name.c_str()); }
  void SetDestination(const fs::path& p) {
    // strncpy fills the rest of the field with nulls, so a short destination leaves nothing of a
    // longer earlier one.
    std::strncpy(record.Destination, p.c_str(), qke_gen::kGenPathHigh);
  }
  // Relative path and size of every file under the folder, sorted.
  std::string Listing(const fs::path& folder) {
    // A missing folder and an empty one both give an empty string; a test that must tell them
    // apart asks the file system as well.
    std::vector<std::string> rows;
    if (fs::exists(folder))
      for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
          rows.push_back(fs::relative(e.path(), folder).string() + " " + std::to_string(e.file_size()));
    // Directory iteration has no fixed order, so the rows are sorted before they are compared.
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& r : rows) out += r + "\n";
    return out;
  }

  fs::path dir;
  TGenerateRecord record;
  CGenerateFileCollector collector;
  // One character more than the highest length leaves room for the null, and the zero fill makes
  // both buffers readable even if a call writes nothing.
  char message[qke_gen::kGenMessageHigh + 1] = {};
  char failed[qke_gen::kGenPathHigh + 1] = {};
};

// Nine names are offered, the application's from Begin and eight here. Two respellings, the
// repeated app.qk and the empty name add nothing, which leaves five rows.
TEST_F(GenerateCollector, EachPathOnceInLowerCaseOrderWithItsFirstKind) {
  Begin();
  // Named in reverse order, twice, in another case, missing and with "*".
  Add(qke_gen::fkInstrumentFile, P(dir / "b" / "two.dat"));
  Add(qke_gen::fkDriverFile, P(dir / "B" / "TWO.DAT"));
  // Only the lower-case file is on disk, yet its row is expected to exist, so the lookup has to
  // match names regardless of case.
  Add(qke_gen::fkDriverFile, P(dir / "a" / "ONE.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "a" / "one.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "app.qk"));
  Add(qke_gen::fkInstrumentFile, P(dir / "missing.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "a" / "*.dat"));
  Add(qke_gen::fkInstrumentFile, "");

  struct Row {
    std::string path;
    qk::DWORD kind;
    int exists;
  };
  // Byte order decides: "*" comes before "o", and "a/" before "app.qk" because "/" is lower than
  // "p". one.dat is a driver file since that kind was added first, while two.dat stays an
  // instrument file for the same reason. The paths match only while the scratch folder's own path
  // has no capitals.
  const std::vector<Row> expected = {
      {P(dir / "a" / "*.dat"), qke_gen::fkInstrumentFile, 0},
      {P(dir / "a" / "one.dat"), qke_gen::fkDriverFile, 1},
      {P(dir / "app.qk"), qke_gen::fkApplicationFile, 1},
      {P(dir / "b" / "two.dat"), qke_gen::fkInstrumentFile, 1},
      {P(dir / "missing.dat"), qke_gen::fkInstrumentFile, 0},
  };
  const auto files = collector.Files();
  // Must stop the test on a mismatch, because the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(expected.size(), files.size());
  EXPECT_EQ(expected.size(), collector.Count());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(expected[i].path);
    EXPECT_EQ(expected[i].path, files[i]->Path);
    EXPECT_EQ(expected[i].kind, files[i]->Kind);
    EXPECT_EQ(expected[i].exists, files[i]->Exists);
  }
  // The first spelling is the one the copy uses.
  EXPECT_EQ(P(dir / "a" / "ONE.dat"), files[1]->Source);
}

TEST_F(GenerateCollector, CopiesTheExistingDataFilesAndADryRunCopiesNothing) {
  Begin();
  Add(qke_gen::fkInstrumentFile, P(dir / "b" / "two.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "a" / "one.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "A" / "ONE.DAT"));
  Add(qke_gen::fkInstrumentFile, P(dir / "missing.dat"));
  // Two levels are missing, so the copy has to make the parent folder too.
  const fs::path out = dir / "out" / "deep";
  SetDestination(out);
  CBarLog bar;

  // The dry run goes through the whole list and drives the bar, but does not even make the
  // destination folder.
  EXPECT_TRUE(collector.CopyFiles(1, message, failed, &bar)) << message;
  EXPECT_FALSE(fs::exists(out));
  ASSERT_EQ(1u, bar.Labels.size());
  // The label counts collected entries, not files to be copied: app.qk, one.dat, two.dat and
  // missing.dat make 4, and the second spelling of one.dat adds none.
  EXPECT_EQ("4 souborů"_cz, bar.Labels[0]);
  EXPECT_EQ(4u, bar.Totals[0]);
  // One position per entry, counted from 0, so the last one is 3 and the total of 4 is not
  // reported.
  EXPECT_EQ((std::vector<qk::DWORD>{0, 1, 2, 3}), bar.Positions);

  // The bar is optional; a null one must not stop the copy.
  EXPECT_TRUE(collector.CopyFiles(0, message, failed, nullptr)) << message;
  // The application file and the missing one are not copied.
  EXPECT_EQ("one.dat 10\ntwo.dat 6\n", Listing(out));
  EXPECT_EQ(ide_test::ReadFile(dir / "a" / "one.dat"), ide_test::ReadFile(out / "one.dat"));
  EXPECT_EQ(ide_test::ReadFile(dir / "b" / "two.dat"), ide_test::ReadFile(out / "two.dat"));
}

// The library mode copies data files without the data file flag being set, while the application
// mode alone leaves them out.
TEST_F(GenerateCollector, TheModeDecidesWhetherDataFilesAreCopied) {
  struct Case {
    qk::DWORD mode;
    std::string listing;
  } cases[] = {
      {GenMask(qke_gen::gmCopyApplication), ""},
      {GenMask(qke_gen::gmCopyDataFiles), "two.dat 6\n"},
      {GenMask(qke_gen::gmLibrary), "two.dat 6\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    record.Mode = c.mode;
    Begin();
    Add(qke_gen::fkInstrumentFile, P(dir / "b" / "two.dat"));
    // A fresh folder for each case, or two.dat from an earlier case would appear in a later
    // listing.
    const fs::path out = dir / ("mode" + std::to_string(n++));
    SetDestination(out);
    EXPECT_TRUE(collector.CopyFiles(0, message, failed, nullptr)) << message;
    // The destination is made even when the mode leaves nothing to copy into it.
    EXPECT_TRUE(fs::is_directory(out));
    EXPECT_EQ(c.listing, Listing(out)) << c.mode;
  }
}

TEST_F(GenerateCollector, TwoFilesOfOneNameFromTwoFoldersAreRefused) {
  Begin();
  Add(qke_gen::fkInstrumentFile, P(dir / "b" / "one.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "a" / "one.dat"));
  const fs::path out = dir / "out";
  SetDestination(out);
  // The dry run comes first and must already report the collision, although it writes no file that
  // could be found in the way.
  for (qk::BOOL dry : {1, 0}) {
    SCOPED_TRACE(dry);
    // Cleared so that the second round cannot pass on texts left by the first.
    message[0] = failed[0] = '\0';
    EXPECT_FALSE(collector.CopyFiles(dry, message, failed, nullptr));
    // Path order copies a/one.dat first; b/one.dat would overwrite it.
    EXPECT_EQ(P(dir / "b" / "one.dat"), failed);
    EXPECT_NE(nullptr, std::strstr(message, "jiného adresáře"_cz)) << message;
    // The two outputs name different files: failed holds the one refused, the message the one that
    // already took the name.
    EXPECT_NE(nullptr, std::strstr(message, P(dir / "a" / "one.dat").c_str())) << message;
  }
  // The real run fails part way and does not undo its work: the file copied before the collision
  // stays, with its own contents.
  EXPECT_EQ("one.dat 10\n", Listing(out));
  EXPECT_EQ("first data", ide_test::ReadFile(out / "one.dat"));
}

TEST_F(GenerateCollector, ADestinationThatCannotBeMadeFailsWithItsMessage) {
  Begin();
  Add(qke_gen::fkInstrumentFile, P(dir / "b" / "two.dat"));
  // A folder under a plain file cannot be made, whoever runs the test.
  const fs::path out = dir / "app.qk" / "out";
  SetDestination(out);
  EXPECT_FALSE(collector.CopyFiles(0, message, failed, nullptr));
  // No single file is to blame when the folder itself cannot be made, so the file name stays
  // empty.
  EXPECT_EQ('\0', failed[0]);
  char expected[qke_gen::kGenMessageHigh + 1] = {};
  qk::DWORD error = 0;
  const std::string o = P(out);
  // The expected wording is taken from the same folder call on the same path, so the test does not
  // depend on the system's error text.
  ASSERT_FALSE(qk_file::MakeDirectories(N(o), o.c_str(), error, qke_gen::kGenMessageHigh, expected));
  // Without this check, two empty messages would pass as equal.
  EXPECT_STRNE("", message);
  EXPECT_STREQ(expected, message);
}

TEST_F(GenerateCollector, TheDriverLibraryIsSoughtThroughPath) {
  const fs::path libs = dir / "libs";
  fs::create_directories(libs);
  ide_test::WriteFile(libs / "drv.so", "library");
  const char* saved = std::getenv("PATH");
  // Copied at once, because setenv may invalidate the pointer getenv returned.
  const std::string savedPath = saved != nullptr ? saved : "";
  const std::string cwd = fs::current_path().string();
  struct Case {
    std::string path;
    bool found;
    std::string result;
  } cases[] = {
      {P(libs), true, P(libs) + "\\drv.so"},                    // no trailing separator
      {P(libs) + "/", true, P(libs) + "/drv.so"},              // with one
      {"::" + P(dir / "none") + "::" + P(libs), true, P(libs) + "\\drv.so"},  // empty entries skipped
      {":", false, "unchanged"},
      {".", true, "drv.so"},                                    // the name alone, from the folder
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ::setenv("PATH", c.path.c_str(), 1);
    // The other cases run from the scratch folder, which holds no drv.so, so a hit there has to
    // come from PATH.
    fs::current_path(c.path == "." ? libs : dir);
    Begin();
    char result[qke_gen::kGenPathHigh + 1] = "unchanged";
    EXPECT_EQ(c.found ? 1 : 0, collector.LocateDriverLibrary(6, "drv.so", result));
    EXPECT_EQ(c.result, result);
    if (c.found) {
      // Opens the path just as it was returned, which shows that one mixing slashes and
      // backslashes still leads to the file.
      EXPECT_TRUE(CGenerateFileCollector::ProbeFile(qke_gen::kGenPathHigh, result));
    }
  }
  // The last case left the process inside the scratch tree, which TearDown is about to remove.
  fs::current_path(cwd);
  ::setenv("PATH", savedPath.c_str(), 1);
  // Beside the application.
  ide_test::WriteFile(dir / "near.so", "library");
  Begin();
  char result[qke_gen::kGenPathHigh + 1] = {};
  EXPECT_TRUE(collector.LocateDriverLibrary(7, "near.so", result));
  EXPECT_EQ(P(dir / "near.so"), result);
}

// The Windows folder, then the system folder, then PATH: the drive they
// name lies in the scratch folder here.
TEST_F(GenerateCollector, TheWindowsAndSystemFoldersComeBeforePath) {
  // On disk the folders are in lower case while the expected results are in capitals, so finding
  // the library also depends on the drive's mapping ignoring case.
  const fs::path windows = dir / "drive" / "windows", system = windows / "system32", libs = dir / "libs";
  fs::create_directories(system);
  fs::create_directories(libs);
  const char* saved = std::getenv("PATH");
  const std::string savedPath = saved != nullptr ? saved : "";
  ::setenv("QK_DRIVE_C", (dir / "drive").c_str(), 1);
  ::setenv("PATH", libs.c_str(), 1);
  // The copies add up, as files of earlier rows stay. Each row puts one more copy in a folder
  // searched sooner, and that copy must win over those still present.
  struct Case {
    std::vector<fs::path> copies;
    std::string result;
  } cases[] = {
      {{libs}, P(libs) + "\\drv.so"},
      {{libs, system}, "C:\\WINDOWS\\SYSTEM32\\drv.so"},
      {{libs, system, windows}, "C:\\WINDOWS\\drv.so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    for (const fs::path& folder : c.copies) ide_test::WriteFile(folder / "drv.so", "library");
    Begin();
    char result[qke_gen::kGenPathHigh + 1] = {};
    EXPECT_TRUE(collector.LocateDriverLibrary(6, "drv.so", result));
    EXPECT_EQ(c.result, result);
    EXPECT_TRUE(CGenerateFileCollector::ProbeFile(qke_gen::kGenPathHigh, result));
  }
  // PATH longer than its buffer gives nothing.
  fs::remove_all(dir / "drive");
  ::setenv("PATH", (std::string(2100, 'x') + ":" + P(libs)).c_str(), 1);
  Begin();
  // The valid folder at the end of the long PATH is not found either: the value is dropped as a
  // whole, not cut to fit.
  char result[qke_gen::kGenPathHigh + 1] = "unchanged";
  EXPECT_FALSE(collector.LocateDriverLibrary(6, "drv.so", result));
  EXPECT_STREQ("unchanged", result);
  ::unsetenv("QK_DRIVE_C");
  ::setenv("PATH", savedPath.c_str(), 1);
}

// The document's lines, section by section.
std::string DocumentText(vscan::CTextScanner& doc) {
  std::string out;
  for (const char* section : {"application", "instruments", "classes", "files"}) {
    out += std::string("[") + section + "]\n";
    // A section that is absent still leaves its heading in the text, so it reads as a section
    // without lines.
    if (!doc.SetSection(qk::DWORD(std::strlen(section)), section)) continue;
    char name[81], value[257];
    for (bool more = doc.GetFirstKey(80, name, 256, value); more; more = doc.GetNextKey(80, name, 256, value))
      out += std::string(name) + "=" + value + "\n";
  }
  return out;
}

TEST_F(GenerateCollector, TheExportDocumentNamesClassesLibrariesAndFiles) {
  qk_serv::TInstrumentLibrary library;
  std::strcpy(library.Name, "vi_basic.so");
  std::strcpy(library.Description, "Basic instruments");
  qke_com::TInstrumentClassEntry table[4];
  std::strcpy(table[0].Name, "label");
  table[0].Library = &library;
  std::strcpy(table[1].Name, "unused");
  table[1].Library = &library;
  // Gets no library, which the document shows as "<internal>".
  std::strcpy(table[2].Name, "panel");
  std::strcpy(table[3].Name, "switch");
  table[3].Library = &library;
  // Set before Begin, so the table has to survive the start of a collection.
  collector.SetClassTable(table, 4);
  Begin();
  Add(qke_gen::fkInstrumentFile, P(dir / "b" / "two.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "a" / "one.dat"));
  Add(qke_gen::fkInstrumentFile, P(dir / "missing.dat"));
  // Handles are indexes into the table. 3 is marked twice and must be written once, 99 and -1 lie
  // outside the four entries and must be ignored, and 1 stays unmarked. The lines come out in
  // table order, not in the order of marking.
  for (qk::INT handle : {3, 0, 2, 3, 99, -1}) collector.MarkClassUsed(handle);

  vscan::CTextScanner doc;
  collector.WriteExportDocument(doc, 1);
  // vi_basic.so serves two used classes but has one line. The missing file is left out, and the
  // numbering of the others has no gap.
  EXPECT_EQ("[application]\nfile=" + P(dir / "app.qkx") +
                "\n[instruments]\nlabel=vi_basic.so\npanel=<internal>\nswitch=vi_basic.so\n"
                "[classes]\nvi_basic.so=Basic instruments\n[files]\n0=" +
                P(dir / "a" / "one.dat") + "\n1=" + P(dir / "b" / "two.dat") + "\n",
            DocumentText(doc));
  // A second document starts afresh, the source name kept without the flag.
  collector.WriteExportDocument(doc, 0);
  EXPECT_NE(std::string::npos, DocumentText(doc).find("file=" + P(dir / "app.qk") + "\n"));
  EXPECT_EQ(std::string::npos, DocumentText(doc).find("[classes]\nvi_basic.so"))
      << "every library was marked written by the first document";
}

TEST(GenerateSettings, DestinationAndModeRoundTripWithoutTheLibraryMember) {
  ide_test::PrivateEnvironment();
  qk_tool::CIDERegistryScanner store;
  ASSERT_TRUE(store.Init());
  // Removes what an earlier run may have stored, so only the values written below can be read
  // back.
  store.DeleteSection(11, "application");
  TGenerateRecord stored;
  std::strcpy(stored.Destination, "/tmp/target");
  stored.Mode = GenMask(qke_gen::gmSaveCompiled) | GenMask(qke_gen::gmLibrary) | GenMask(qke_gen::gmWindowsCE);
  qke_gen::WriteGenerateSettings(store, stored);
  TGenerateRecord read;
  // Set beforehand to show that reading replaces the whole mode: the library flag is gone
  // afterwards, whether it came from the store or was already in the record.
  read.Mode = GenMask(qke_gen::gmLibrary);
  qke_gen::ReadGenerateSettings(store, read);
  EXPECT_STREQ("/tmp/target", read.Destination);
  EXPECT_EQ(GenMask(qke_gen::gmSaveCompiled) | GenMask(qke_gen::gmWindowsCE), read.Mode);
  store.Done();
}

TEST(GenerateModule, ASecondInitialiserCallDoesNothing) {
  // Other tests may have initialised the module already, so this call only sets a known state and
  // the counts are compared with values read after it.
  qke_gen::Init_();
  const int gen = qke_gen::InitCount(), second = qke_gen_::InitCount();
  // The module's own count still rises, but the repeated call must not reach the second module.
  qke_gen::Init_();
  EXPECT_EQ(gen + 1, qke_gen::InitCount());
  EXPECT_EQ(second, qke_gen_::InitCount());
}


// A compiled application with a driver whose files lie in a folder its
// "directories" section names: Collect walks the application, the driver
// and the instruments, counts them on the bar and clears the rules.
class GenerateCollect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Start("/I /T")) << host.Error;
    saved = fs::current_path();
    // The rules name the folder "params" relatively, so the working folder has to be the one that
    // holds it.
    fs::current_path(host.WorkDir);
    fs::create_directories(host.WorkDir / "params");
    // The two files lie only in params; the driver section gives bare names, which therefore
    // resolve only through the rules.
    ide_test::WriteFile(host.WorkDir / "params" / "gen.par", "");
    fs::copy_file(fs::path(QK_EXAMPLES_DIR) / "plant" / "plant.dmf", host.WorkDir / "params" / "gen.dmf");
  }
  void TearDown() override {
    // Clears only what was really compiled, and does it while the host that owns the compiler is
    // still alive.
    if (compiler != nullptr && root != nullptr) compiler->Clear();
    fs::current_path(saved);
  }
  ide_test::CIDEHost host;
  fs::path saved;
  qk_comp::CCompiler* compiler = nullptr;
  qk_vinst::CInstrument* root = nullptr;
  // A member, so the text is still there when TearDown clears the compiler.
  std::string source;
};

TEST_F(GenerateCollect, WalksTheDriverAndTheInstrumentsAndClearsTheRules) {
  const std::string driver = (host.RunDir / ide_test::kSignalDriver).string();
  source = "directories\r\n  '*.par' = 'params';\r\n  '*.dmf' = 'params';\r\nend_directories;\r\n"
           "driver\r\n  gen = '" + driver + "', 'gen.dmf', 'gen.par';\r\nend_driver;\r\n"
           "instrument\r\n  panel main;\r\n    owner = background;\r\n    position = 0, 0, 100, 100;\r\n"
           "  end_panel;\r\nend_instrument;\r\n";
  compiler = host.IDE->Compiler;
  std::string error;
  root = ide_test::CompileForEditing(compiler, source, error);
  ASSERT_NE(nullptr, root);
  ASSERT_TRUE(error.empty()) << error;
  // Makes the last check meaningful: the rules exist before Collect, so finding none afterwards is
  // its doing.
  ASSERT_NE(nullptr, compiler->Redirection.rules);

  const std::string app = (host.WorkDir / "gen.qk").string();
  // The application file has to be on disk for its row to be marked as existing.
  ide_test::WriteFile(app, source);
  TGenerateRecord record;
  record.Compiler = compiler;
  CGenerateFileCollector collector;
  qke_com::CInstrumentServices* services = host.IDE->InstrumentServices;
  collector.SetClassTable(services->ClassTable, services->ClassCount);
  CBarLog bar;
  collector.Collect(N(app), app.c_str(), &record, &bar);

  // Three files of the driver, the instruments, and one for the application itself.
  const qk::DWORD total = 3 + compiler->Administrator.Items() + 1;
  ASSERT_EQ(1u, bar.Labels.size());
  EXPECT_EQ(std::to_string(total) + " objektů"_cz, bar.Labels[0]);
  EXPECT_EQ(total, bar.Totals[0]);
  ASSERT_FALSE(bar.Positions.empty());
  EXPECT_EQ(1u, bar.Positions.front());
  // The application brings the bar to 1 and the driver's three files move it on in one step, 1 + 3
  // = 4; the instruments take it up to the total.
  EXPECT_EQ(4u, bar.Positions[1]);
  EXPECT_EQ(total, bar.Positions.back());

  std::string files;
  for (const auto* f : collector.Files())
    files += std::string(f->Source) + " " + std::to_string(f->Kind) + " " + std::to_string(f->Exists) + "\n";
  // Each row is the path, the kind and the exists flag, so " 2 1" is the application file,
  // present, and " 1 1" a driver file, present.
  std::vector<std::string> rows = {app + " 2 1", driver + " 1 1",
                                   (host.WorkDir / "params" / "gen.dmf").string() + " 1 1",
                                   (host.WorkDir / "params" / "gen.par").string() + " 1 1"};
  // The redirection gives its full paths in the system's form.
  for (auto& r : rows) std::replace(r.begin(), r.end(), '/', '\\');
  // Sorted only after the replacement, since a backslash ranks above digits and capitals where a
  // slash ranks below them.
  std::sort(rows.begin(), rows.end());
  std::string expected;
  for (const auto& r : rows) expected += r + "\n";
  EXPECT_EQ(expected, files);
  // Collect uses the rules up, so paths that need them must be resolved before it returns.
  EXPECT_EQ(nullptr, compiler->Redirection.rules);
}

}  // namespace generate_collector_tests
