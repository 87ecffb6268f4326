// The backup storage: file names, creating, opening through the file
// mapping, storing and fetching every type, corrupt files and repair,
// messages as compile warnings, and the editor interface.
#include "qk_bckp/storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "../../qk_comp/tests/test_compiler.h"
#include "backup_fixture.h"
#include "qk/cp1250.h"
#include "qk_err/codes.h"

namespace {

using namespace qk_bckp;
using namespace qk_bckp_test;
namespace fs = std::filesystem;

// Returns the whole file as bytes, with no newline translation. A file that cannot be opened gives
// an empty vector, so comparing it with expected bytes fails without an exception.
std::vector<BYTE> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces the whole content, so no bytes of a longer old file remain behind the new ones.
void WriteFile(const fs::path& p, const std::vector<BYTE>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test an empty directory, a compiler that redirects files into it and one file storage
// using that compiler. Tests may leave backups open: TearDown ends the storage first, expecting
// success, and deletes the files after it.
class BackupStorage : public ::testing::Test {
 protected:
  fs::path Dir;
  qk_test::CTestCompiler Compiler;
  CBackupStorage* Storage = nullptr;

  void SetUp() override {
    Dir = fs::path(::testing::TempDir()) / ("qk_bckp_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    std::snprintf(Compiler.Redirection.defaultDir, sizeof Compiler.Redirection.defaultDir, "%s/", Dir.c_str());
    std::snprintf(Compiler.Redirection.baseDir, sizeof Compiler.Redirection.baseDir, "%s/", Dir.c_str());
    // Must be fatal: a failure ends SetUp before the pointer is used on the next line.
    ASSERT_EQ(CreateStorage(bsFile, Storage), 0u);
    Storage->Compiler = &Compiler;
  }
  void TearDown() override {
    EXPECT_EQ(DoneStorage(Storage), 0u);
    fs::remove_all(Dir);
  }
  // The handle must belong to a listed backup, as the result of Find is used without a check.
  CBackupFile& FileOf(DWORD handle) { return Storage->Find(handle)->File; }
};

// The name loses its extension and gets the id in upper-case hex: 26 with data.bak gives
// data_1A.sbk. With kIdByPath the name is kept and .sbk is added only where there is no extension.
// A dot in a directory name, as in dir.v, does not count as one.
TEST(BackupStorageNames, FileNamesOfBackups) {
  const struct {
    DWORD Id;
    const char* Name;
    const char* File;
  } cases[] = {
      {1, "data.bak", "data_1.sbk"},     {26, "data.bak", "data_1A.sbk"}, {1, nullptr, "Cfb_1.sbk"},
      {0x1F, "plant", "plant_1F.sbk"},   {kIdByPath, "x.bin", "x.bin"},   {kIdByPath, "dir/x", "dir/x.sbk"},
      {2, "dir.v\\plant", "dir.v\\plant_2.sbk"},
  };
  for (const auto& c : cases) EXPECT_EQ(CFileBackupStorage::FileName(c.Id, c.Name), c.File) << c.Name;
}

TEST_F(BackupStorage, StorageKindsAndListChecks) {
  CBackupStorage* other = nullptr;
  EXPECT_EQ(CreateStorage(1, other), ecNotImplemented);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(DoneStorage(nullptr), qk_err::ecBackupNotFound);
  DWORD h = kNoBackup, h2 = kNoBackup;
  ASSERT_EQ(Storage->CreateBackup(1, 0, 0, "data.bak", h), 0u);
  // A backup still being created blocks its id, with different codes for a second create and for
  // an open.
  EXPECT_EQ(Storage->CreateBackup(1, 0, 0, "data.bak", h2), qk_err::ecBackupAlreadyExists);
  EXPECT_EQ(Storage->OpenBackup(1, bomRead, 0, 0, "data.bak", h2), qk_err::ecBackupCreateOpenCollision);
  char name[64] = "";
  // The length given is one less than the buffer, which leaves room for the closing zero.
  Storage->GetBackupName(h, 63, name);
  EXPECT_STREQ(name, "backup data.bak");
  Storage->GetBackupName(kNoBackup, 63, name);
  EXPECT_STREQ(name, "");
  // The new file is written only by AllCreated, where the redirection puts it.
  EXPECT_FALSE(fs::exists(Dir / "data_1.sbk"));
  // AllOpened also completes a backup that was created and not opened, so the file appears here.
  ASSERT_EQ(Storage->AllOpened(h), 0u);
  EXPECT_TRUE(fs::exists(Dir / "data_1.sbk"));
  EXPECT_EQ(Storage->CloseBackup(h, false), 0u);
  EXPECT_EQ(Storage->CloseBackup(h, false), qk_err::ecBackupNotFound);
  // Closing no backup succeeds, while closing a handle that is already closed is an error.
  EXPECT_EQ(Storage->CloseBackup(kNoBackup, false), 0u);
  EXPECT_EQ(Storage->StartStoringData(kNoBackup, 0), qk_err::ecBackupBadBackupDescriptor);
}

// A backup with one section of every stored type, written as a file.
std::vector<BYTE> EveryTypeFile() {
  CBackupFile f;
  f.InitNew();
  // Type 2 stands twice so that both true and false can be stored; the last item, of type 14, is
  // the string.
  const DWORD types[] = {2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14};
  DWORD rec = 0;
  EXPECT_EQ(f.AddRecord(u"All", kNone, std::size(types), true, rec), 0u);
  for (DWORD i = 0; i < std::size(types); ++i) {
    const std::u16string name(1, char16_t(u'a' + i));
    EXPECT_EQ(f.SetItem(rec, i, types[i], &name), 0u);
    // Num passes a long real for every number; the item's own type decides what is kept.
    EXPECT_EQ(f.Store(rec, i, types[i] == 14 ? Str("start") : Num(0)), 0u);
  }
  return f.Write();
}

TEST_F(BackupStorage, EveryTypeIsStoredAndFetchedThroughTheMappedFile) {
  WriteFile(Dir / "plant_1.SBK", EveryTypeFile());  // the extension is found in any case
  DWORD h = kNoBackup;
  ASSERT_EQ(Storage->OpenBackup(1, bomWrite, 0, 0, "plant", h), 0u);
  ASSERT_EQ(Storage->StartStoringData(h, 0), 0u);
  // 200, 60000 and 4000000000 exceed the largest signed values of one, two and four bytes, so a
  // mix-up of signed and unsigned would show. 1.5 is exact in single precision too, and 1e300 fits
  // only in a double.
  const double numbers[] = {1, 0, 200, 60000, 4000000000.0, -100, -30000, -2000000000, 1.5, 1e300};
  for (DWORD i = 0; i < 10; ++i) ASSERT_EQ(Storage->StoreData(i, Num(numbers[i])), 0u) << i;
  const std::string longText(300, 'q');
  ASSERT_EQ(Storage->StoreData(10, Str(longText)), 0u);
  ASSERT_EQ(Storage->StoreData(10, Str("short")), 0u);  // shrinks: the long chain is freed
  ASSERT_EQ(Storage->StoreData(10, Str(longText + longText)), 0u);  // grows the pool
  // Refused: another type, an index beyond the record.
  CValue unknown;
  unknown.V.Type = qk_def::vtUnknown;
  EXPECT_EQ(Storage->StoreData(0, unknown), qk_err::ecBackupBadItemIndex);
  // The record has items 0 to 10, so 11 is the first index beyond it.
  EXPECT_EQ(Storage->StoreData(11, Num(1)), qk_err::ecBackupBadItemIndex);
  ASSERT_EQ(Storage->StopStoringData(true), 0u);
  // A copy, because it is compared after the backup has been closed and opened again.
  const TArea pool = FileOf(h).Pool;
  EXPECT_GT(pool.Capacity, kInitialPoolBlocks);
  ASSERT_EQ(Storage->CloseBackup(h, true), 0u);

  ASSERT_EQ(Storage->OpenBackup(1, bomWrite, 0, 0, "plant", h), 0u);  // reuses the listed backup
  EXPECT_EQ(FileOf(h).Pool.Capacity, pool.Capacity);
  // Blocks freed by the shorter string and added by the longer one must be counted the same after
  // reopening.
  EXPECT_EQ(FileOf(h).Pool.FreeCount, pool.FreeCount);
  EXPECT_EQ(FileOf(h).Pool.NextIndex, pool.NextIndex);
  ASSERT_EQ(Storage->StartFetchingData(h, 0), 0u);
  CValue v;
  const DWORD types[] = {2, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (DWORD i = 0; i < 10; ++i) {
    ASSERT_EQ(Storage->FetchData(i, v.V), 0u);
    // The type that comes back is the item's, not the long real that was passed in.
    EXPECT_EQ(v.V.Type, types[i]);
    EXPECT_EQ(qk_def::ValueToLongReal(v.V, 0), numbers[i]) << i;
  }
  ASSERT_EQ(Storage->FetchData(10, v.V), 0u);
  EXPECT_EQ(StrOf(v.V).size(), 600u);
  EXPECT_EQ(Storage->FetchData(11, v.V), qk_err::ecBackupBadItemIndex);
  EXPECT_EQ(Storage->StopFetchingData(), 0u);
  // The file has one record, number 0, so 5 names no section.
  EXPECT_EQ(Storage->StartFetchingData(h, 5), qk_err::ecBackupBadSectionDescriptor);
  EXPECT_TRUE(Compiler.Warnings.empty());
}

TEST_F(BackupStorage, AReadOnlyOpenLeavesTheFileUnchanged) {
  const std::vector<BYTE> golden = Golden();
  WriteFile(Dir / "plant_1.sbk", golden);
  DWORD h = kNoBackup;
  ASSERT_EQ(Storage->OpenBackup(1, bomRead, 0, 0, "plant", h), 0u);
  ExpectGoldenValues(FileOf(h));
  // Starting is allowed even on a backup opened for reading; it is StoreData that refuses.
  ASSERT_EQ(Storage->StartStoringData(h, 0), 0u);
  EXPECT_NE(Storage->StoreData(5, Str("changed")), 0u);
  EXPECT_NE(Storage->StoreData(0, Bool(false)), 0u);
  Storage->StopStoringData(true);
  ASSERT_EQ(Storage->CloseBackup(h, false), 0u);
  EXPECT_EQ(ReadFile(Dir / "plant_1.sbk"), golden);
}

TEST_F(BackupStorage, ACorruptFileInReadModeWithFlagFiveIsReportedAndCreatedAnew) {
  std::vector<BYTE> bad = Golden();
  // Inverting every bit surely changes the byte, whatever the golden file holds there.
  bad[0] ^= 0xFF;
  WriteFile(Dir / "plant_1.sbk", bad);
  DWORD h = kNoBackup;
  // Without the flag: the code, nothing listed.
  EXPECT_EQ(Storage->OpenBackup(1, bomRead, 0, 0, "plant", h), qk_err::ecBackupFileCorrupted);
  EXPECT_FALSE(Storage->FindBackup(1, h));
  ASSERT_EQ(Storage->OpenBackup(1, bomRead, bfCreateOnFailure, 0, "plant", h), 0u);
  ASSERT_NE(Storage->Find(h), nullptr);
  EXPECT_TRUE(Storage->Find(h)->BeingCreated());
  // Counts the warnings of both opens above. The cause comes first, then the notice that a new
  // backup will be created.
  ASSERT_EQ(Compiler.Warnings.size(), 2u);
  EXPECT_EQ(Compiler.Warnings[0].Name, "backup plant");
  EXPECT_EQ(Compiler.Warnings[0].Text, "Soubor se zálohou je poškozen"_cz);
  EXPECT_EQ(Compiler.Warnings[1].Text, "Nelze nahrát soubor se zálohou, bude vytvořena nová."_cz);
  // The refused file is kept beside the new backup.
  EXPECT_EQ(ReadFile(Dir / "plant_1.CORRUPTED.sbk"), bad);
}

// Retained values are the application's: a new backup file, and one an
// older version left readable by everyone and written anew, are read by
// their owner only.
TEST_F(BackupStorage, RetainedValuesAreReadByTheirOwnerOnly) {
  auto modeOf = [](const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file type bits and keeps all permission bits, so the comparison with 0600 is
    // exact.
    return st.st_mode & 07777;
  };
  DWORD h = kNoBackup;
  ASSERT_EQ(Storage->CreateBackup(1, 0, 0, "data.bak", h), 0u);
  ASSERT_EQ(Storage->AllOpened(h), 0u);
  EXPECT_EQ(modeOf(Dir / "data_1.sbk"), 0600u);
  EXPECT_EQ(Storage->CloseBackup(h, false), 0u);

  WriteFile(Dir / "plant_1.sbk", Golden());
  // Set explicitly, because the mode of a file just written depends on the umask of the process.
  fs::permissions(Dir / "plant_1.sbk", fs::perms(0644));
  // Repair starts a new backup under the old name, so AllCreated writes over a file that others
  // could read and must narrow its mode.
  ASSERT_EQ(Storage->OpenBackup(1, bomRepair, 0, 0, "plant", h), 0u);
  ASSERT_EQ(Storage->AllCreated(h), 0u);
  EXPECT_EQ(modeOf(Dir / "plant_1.sbk"), 0600u);
}

TEST_F(BackupStorage, RepairKeepsACopyAndStartsEmpty) {
  const std::vector<BYTE> golden = Golden();
  WriteFile(Dir / "plant_1.sbk", golden);
  DWORD h = kNoBackup;
  ASSERT_EQ(Storage->OpenBackup(1, bomRepair, 0, 0, "plant", h), 0u);
  // The copy is already there when the open returns, before AllCreated writes the new file.
  EXPECT_EQ(ReadFile(Dir / "plant_1.CORRUPTED.sbk"), golden);
  EXPECT_TRUE(Storage->Find(h)->BeingCreated());
  EXPECT_EQ(FileOf(h).RecordCount(), 0u);
  ASSERT_EQ(Compiler.Warnings.size(), 1u);
  EXPECT_EQ(Compiler.Warnings[0].Text, "Soubor se zálohou potřebuje opravu, bude proto opraven."_cz);
  // Written anew, it opens empty.
  ASSERT_EQ(Storage->AllCreated(h), 0u);
  DWORD again = h;
  ASSERT_EQ(Storage->SwitchToBackupingMode(again), 0u);
  ASSERT_EQ(Storage->OpenBackup(1, bomWrite, 0, 0, "plant", again), 0u);
  EXPECT_EQ(FileOf(again).RecordCount(), 0u);
}

TEST_F(BackupStorage, TheEditorListsRecordsAndElementsAndStoresAValue) {
  WriteFile(Dir / "edit.sbk", Golden());
  CEditorBackupInterface editor;
  editor.Init(Storage);
  const std::string path = (Dir / "edit.sbk").string();
  ASSERT_EQ(editor.OpenBackup(DWORD(path.size()), path.c_str()), 0u);
  DWORD cursor = 0;
  TSectionInfo s;
  std::vector<std::pair<std::string, DWORD>> sections;
  while (editor.EnumerateSection(cursor, s)) sections.emplace_back(s.Name, s.Items);
  // An array's record is listed like a section, with its own item count.
  EXPECT_EQ(sections, (std::vector<std::pair<std::string, DWORD>>{{"Sec", 8}, {"A", 3}}));

  // Lists a record's elements as name=value. The cursor starts at 0 for each list and is moved on
  // by the calls until one returns false; to_string gives six decimals.
  auto elements = [&](DWORD record) {
    std::vector<std::string> out;
    DWORD c = 0;
    TElementInfo e;
    while (editor.EnumerateElement(c, record, e)) {
      out.push_back(std::string(e.Name) + "=" + std::to_string(qk_def::ValueToLongReal(e.Value, 0)));
      // Releases the string a value may hold before the next call fills the same structure.
      qk_def::DoneValue(&e.Value);
    }
    return out;
  };
  // Array items have no names and are shown by their index from 0.
  EXPECT_EQ(elements(1), (std::vector<std::string>{"[0]=7.000000", "[1]=-1.000000", "[2]=3.000000"}));
  const std::vector<std::string> names = elements(0);
  ASSERT_EQ(names.size(), 7u);  // N has no value
  EXPECT_EQ(names[0], "B=1.000000");
  // The list skips slot 2, which has no value, so R from slot 3 is third.
  EXPECT_EQ(names[2], "R=2.500000");
  TElementInfo none;
  DWORD noCursor = 0;
  EXPECT_FALSE(editor.EnumerateElement(noCursor, kNoBackup, none));
  // Changes item 1 of the array's record from -1 to 42; closing and reopening by path shows that
  // the value reached the file.
  ASSERT_EQ(editor.StoreValue(1, 1, Num(42)), 0u);
  editor.CloseBackup();
  ASSERT_EQ(editor.OpenBackup(DWORD(path.size()), path.c_str()), 0u);
  EXPECT_EQ(elements(1), (std::vector<std::string>{"[0]=7.000000", "[1]=42.000000", "[2]=3.000000"}));
  // The editor was set up with this storage, so it is ended before TearDown releases the storage.
  editor.Done();
  EXPECT_TRUE(Compiler.Warnings.empty());  // no messages for the editor
}

}  // namespace
