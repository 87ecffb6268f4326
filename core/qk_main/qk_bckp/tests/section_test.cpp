// Sections of data elements in a backup: created with their elements and
// arrays, reopened after elements were inserted, and read back through the
// sections' link.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "../../qk_expr/tests/element_fixture.h"
#include "backup_fixture.h"
#include "qk/cp1250.h"
#include "qk_bckp/storage.h"
#include "qk_err/codes.h"

namespace {

using namespace qk_bckp;
using qk_expr::rtfBackuped;
using qk_test::CElementCompiler;
using qk_test::CTestValueElement;
using qk_test::Real;
namespace fs = std::filesystem;

// Each test works in a directory of its own, named by process id and test name, so test processes
// running side by side do not meet. The fixture keeps no storage pointer: a test gets one from
// StorageFor and ends it with DoneStorage itself, before TearDown deletes the files.
struct BackupSections : ::testing::Test {
  fs::path Dir;
  void SetUp() override {
    Dir = fs::path(::testing::TempDir()) / ("qk_bckp_sections_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id and test name may have left, as an old
    // backup file would change what the opens return.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // A storage whose top compiler is c, placing files in Dir.
  CBackupStorage* StorageFor(CElementCompiler& c) {
    std::snprintf(c.Redirection.defaultDir, sizeof c.Redirection.defaultDir, "%s/", Dir.c_str());
    CBackupStorage* s = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a function
    // with a result.
    EXPECT_EQ(CreateStorage(bsFile, s), 0u);
    s->Compiler = &c;
    return s;
  }
  // Adds an element marked for backup. A single value goes to Values[0]; an array has indices 2 to
  // 4 and holds value + index, so a base of 10 gives 12, 13 and 14.
  static CTestValueElement* Backed(CElementCompiler& c, qk_expr::CDataElementSection* s, const char* name,
                                   double value, bool array = false) {
    CTestValueElement* e = c.Element(s, name, qk_def::vtLongReal, array, 2, 4);
    e->RTFlags |= rtfBackuped;
    if (array)
      for (INT i = 2; i <= 4; ++i) e->Values[i] = Real(value + i);
    else
      e->Values[0] = Real(value);
    return e;
  }
};

// The first block writes the file and ends its storage; the second half builds the section again
// with one more element and opens that file with a new compiler and storage, as after a restart.
TEST_F(BackupSections, InsertedElementsAreFoundByNameAndNewOnesReportedMissing) {
  {
    // The application as it was: x, p (not backed up), a[2..4], y.
    CElementCompiler c;
    qk_expr::CDataElementSection* s = c.Section("plant");
    s->RTFlags |= rtfBackuped;
    Backed(c, s, "x", 21.5);
    // Not marked for backup, yet it takes an item: x is 0, p is 1, a is 2 and y is 3.
    c.Element(s, "p", qk_def::vtLongReal);
    CTestValueElement* a = Backed(c, s, "a", 10, true);
    Backed(c, s, "y", 5);
    CBackupStorage* storage = StorageFor(c);
    DWORD h = kNoBackup, record = kNoBackup;
    // With bfCreateOnFailure the missing file is no error here; OpenSection then tells, by its own
    // code, that the section was created and not opened.
    ASSERT_EQ(storage->OpenBackup(1, bomRead, bfCreateOnFailure, 0, "plant", h), 0u);  // no file yet
    ASSERT_EQ(storage->OpenSection(h, s, true, false, record), qk_err::ecBackupCreateInsteadOfOpen);
    EXPECT_EQ(a->BackupIndex, 2);
    // The array has a record of its own, found by name under the section's record.
    EXPECT_NE(storage->Find(h)->File.FindRecord(INT(record), u"a"), kNone);
    ASSERT_EQ(storage->AllOpened(h), 0u);
    ASSERT_EQ(storage->SwitchToBackupingMode(h), 0u);
    EXPECT_TRUE(fs::exists(Dir / "plant_1.sbk"));
    EXPECT_EQ(DoneStorage(storage), 0u);
  }
  // After a restart: n inserted after x, all values at their initial 0.
  CElementCompiler c;
  qk_expr::CDataElementSection* s = c.Section("plant");
  s->RTFlags |= rtfBackuped;
  CTestValueElement* x = Backed(c, s, "x", 0);
  CTestValueElement* n = Backed(c, s, "n", 0);
  c.Element(s, "p", qk_def::vtLongReal);
  CTestValueElement* a = Backed(c, s, "a", 0, true);
  CTestValueElement* y = Backed(c, s, "y", 0);
  CBackupStorage* storage = StorageFor(c);
  CStorageLink link(*storage);
  DWORD h = kNoBackup;
  ASSERT_EQ(storage->OpenBackup(1, bomRead, 0, 0, "plant", h), 0u);
  DWORD record = kNoBackup;
  // The code reports the missing n, but the section is opened all the same: the record and the
  // indices of the other elements are set and used below.
  EXPECT_EQ(link.OpenSection(h, s, true, false, record), qk_err::ecBackupOpenElementNotFound);
  EXPECT_EQ(x->BackupIndex, 0);
  EXPECT_EQ(n->BackupIndex, -1);  // missing: keeps its initial value
  EXPECT_EQ(a->BackupIndex, 2);
  // Indices follow the saved items and not the new order: y is now the fifth element but keeps
  // item 3.
  EXPECT_EQ(y->BackupIndex, 3);
  ASSERT_FALSE(c.Warnings.empty());
  EXPECT_EQ(c.Warnings.back().Name, "backup plant");
  EXPECT_EQ(c.Warnings.back().Text, std::string("Element nebyl v záloze nalezen"_cz) + " (n)");
  // The values come back from the items found.
  ASSERT_EQ(link.StartFetchingData(h, record), 0u);
  qk_bckp_test::CValue v;
  ASSERT_EQ(link.FetchData(DWORD(x->BackupIndex), v.V), 0u);
  EXPECT_EQ(v.V.LongReal, 21.5);
  ASSERT_EQ(link.FetchData(DWORD(y->BackupIndex), v.V), 0u);
  EXPECT_EQ(v.V.LongReal, 5);
  EXPECT_EQ(link.FetchData(1, v.V), ecBackupNoValue);  // p's item
  DWORD arrayRecord = kNoBackup;
  ASSERT_EQ(storage->OpenArray(h, a, record, arrayRecord), 0u);
  // Starting on another record moves the fetching there; no stop is needed in between.
  ASSERT_EQ(link.StartFetchingData(h, arrayRecord), 0u);
  for (DWORD i = 0; i < 3; ++i) {
    ASSERT_EQ(link.FetchData(i, v.V), 0u);
    // Items count from 0 although the array starts at index 2, so item 0 holds 10 + 2 = 12.
    EXPECT_EQ(v.V.LongReal, 12.0 + i);
  }
  EXPECT_EQ(link.StopFetchingData(), 0u);
  EXPECT_EQ(DoneStorage(storage), 0u);
}

// Here the values return through the section's own ReadFinished, not by fetching item after item
// as in the test before.
TEST_F(BackupSections, AnAttachedStorageRestoresASectionsValues) {
  {
    CElementCompiler c;
    qk_expr::CDataElementSection* s = c.Section("plant");
    s->RTFlags |= rtfBackuped;
    Backed(c, s, "x", 21.5);
    Backed(c, s, "y", -3);
    CBackupStorage* storage = StorageFor(c);
    DWORD h = kNoBackup, record = kNoBackup;
    // A backup made directly goes through three steps in this order: the backup, its sections,
    // then AllCreated to complete it.
    ASSERT_EQ(storage->CreateBackup(1, 0, 0, "plant", h), 0u);
    ASSERT_EQ(storage->CreateSection(h, s, record), 0u);
    ASSERT_EQ(storage->AllCreated(h), 0u);
    EXPECT_EQ(DoneStorage(storage), 0u);
  }
  CElementCompiler c;
  qk_expr::CDataElementSection* s = c.Section("plant");
  s->RTFlags |= rtfBackuped | qk_expr::rtfRun;
  c.Backup = true;
  CTestValueElement* x = Backed(c, s, "x", 0);
  CTestValueElement* y = Backed(c, s, "y", 0);
  CBackupStorage* storage = StorageFor(c);
  AttachStorage(c, storage);
  DWORD h = kNoBackup;
  ASSERT_EQ(storage->OpenBackup(1, bomRead, 0, 0, "plant", h), 0u);
  // The open backup's handle is set in the compiler, with the storage attached, before
  // ReadFinished, which takes no arguments.
  c.CurrentBackupHandle = h;
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_EQ(qk_test::Text(x->Values[0]), "21.5");
  EXPECT_EQ(qk_test::Text(y->Values[0]), "-3");
  EXPECT_FALSE(c.Flags & qk_expr::efBackupReadFailed);
  // Detached before the storage is released, so the compiler's link does not point to a freed
  // object.
  AttachStorage(c, nullptr);
  EXPECT_EQ(c.Links.BackupStorage, nullptr);
  EXPECT_EQ(DoneStorage(storage), 0u);
}

// An element added to the section since the backup was written is missing
// from it: the section still restores every element the backup holds, the
// new one keeps its initial value, and the engine is marked.
TEST_F(BackupSections, AnAddedElementDoesNotLoseTheOthersValues) {
  {
    CElementCompiler c;
    qk_expr::CDataElementSection* s = c.Section("plant");
    s->RTFlags |= rtfBackuped;
    Backed(c, s, "x", 21.5);
    Backed(c, s, "y", -3);
    CBackupStorage* storage = StorageFor(c);
    DWORD h = kNoBackup, record = kNoBackup;
    ASSERT_EQ(storage->CreateBackup(1, 0, 0, "plant", h), 0u);
    ASSERT_EQ(storage->CreateSection(h, s, record), 0u);
    ASSERT_EQ(storage->AllCreated(h), 0u);
    EXPECT_EQ(DoneStorage(storage), 0u);
  }
  CElementCompiler c;
  qk_expr::CDataElementSection* s = c.Section("plant");
  s->RTFlags |= rtfBackuped | qk_expr::rtfRun;
  c.Backup = true;
  CTestValueElement* x = Backed(c, s, "x", 0);
  // Starts at 7 and not 0, so a kept initial value can be told from a cleared one.
  CTestValueElement* n = Backed(c, s, "n", 7);
  CTestValueElement* y = Backed(c, s, "y", 0);
  CBackupStorage* storage = StorageFor(c);
  AttachStorage(c, storage);
  DWORD h = kNoBackup;
  ASSERT_EQ(storage->OpenBackup(1, bomRead, 0, 0, "plant", h), 0u);
  c.CurrentBackupHandle = h;
  // The missing element does not show in this result, which is still 0; only the engine's flag
  // tells of it.
  EXPECT_EQ(s->ReadFinished(), 0u);
  EXPECT_EQ(qk_test::Text(x->Values[0]), "21.5");
  EXPECT_EQ(qk_test::Text(y->Values[0]), "-3");
  EXPECT_EQ(qk_test::Text(n->Values[0]), "7");
  EXPECT_TRUE(c.Flags & qk_expr::efBackupReadFailed);
  AttachStorage(c, nullptr);
  EXPECT_EQ(DoneStorage(storage), 0u);
}

TEST_F(BackupSections, AMissingSectionIsReportedWithItsName) {
  CElementCompiler c;
  qk_expr::CDataElementSection* s = c.Section("tank");
  // The section is not marked for backup here; creating and opening it directly through the
  // storage works without the mark.
  Backed(c, s, "level", 1);
  CBackupStorage* storage = StorageFor(c);
  DWORD h = kNoBackup, record = kNoBackup;
  ASSERT_EQ(storage->CreateBackup(1, 0, 0, "plant", h), 0u);
  ASSERT_EQ(storage->CreateSection(h, s, record), 0u);
  ASSERT_EQ(storage->AllCreated(h), 0u);
  ASSERT_EQ(storage->CloseBackup(h, false), 0u);
  ASSERT_EQ(storage->OpenBackup(1, bomRead, 0, 0, "plant", h), 0u);
  qk_expr::CDataElementSection* other = c.Section("boiler");
  // A failed section leaves the backup open: the same handle opens the tank section just below.
  EXPECT_EQ(storage->OpenSection(h, other, true, false, record), qk_err::ecBackupOpenSectionNotFound);
  EXPECT_EQ(c.Warnings.back().Text, std::string("Otevíraná sekce nebyla v záloze nalezena"_cz) + " (boiler)");
  EXPECT_EQ(storage->OpenSection(h, s, true, false, record), 0u);
  EXPECT_EQ(DoneStorage(storage), 0u);
}

}  // namespace
