// The settings record a compiler starts with and what it frees.
#include <gtest/gtest.h>

#include <cstring>

#include "qk_comp/settings.h"
#include "test_compiler.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

namespace {

using qk_comp::TSettingsRecord;

TEST(SettingsRecord, CompilerStartsWithTheDefaultsAndFreesWhatItOwns) {
  qk_test::CTestCompiler c("");
  const TSettingsRecord& r = c.SettingsRecord;
  EXPECT_EQ(0, std::memcmp(&r.Backup, &qk_comp::defBackupRecord, sizeof r.Backup));
  EXPECT_TRUE(qk_comp::SameSettings3D(r.Settings3D, qk_comp::defSettings3D));
  EXPECT_EQ(qk_comp::kOutputActionSetLocal, r.StartupOptions);
  EXPECT_EQ(qk_comp::kSendSameDefault, r.SendSameData);
  EXPECT_EQ(qk_comp::kTimeNotGiven, r.RecoverDelay);
  EXPECT_EQ(nullptr, r.DsnPassword);

  // Owned strings and lists: the compiler's destructor frees them (the
  // sanitizer build reports a leak otherwise), and freeing twice is safe.
  utilkit::DStrAssignChars(c.SettingsRecord.DsnPassword, "secret", 6);
  utilkit::DStrAssignChars(c.SettingsRecord.Backup.BackupName, "b", 1);
  c.SettingsRecord.LoginReceivers = new vlist::CList;
  c.SettingsRecord.LoginReceivers->Append(utilkit::StorageNew<vlist::CListElem>());
  TSettingsRecord copy = c.SettingsRecord;
  qk_comp::FreeSettingsRecord(copy, &c);
  EXPECT_EQ(nullptr, copy.DsnPassword);
  EXPECT_EQ(nullptr, copy.LoginReceivers);
  c.SettingsRecord = copy;
  qk_comp::FreeSettingsRecord(c.SettingsRecord, &c);
}

TEST(SettingsRecord, ThreeDRecordsDifferInAnyField) {
  qk_comp::TSettings3D a = qk_comp::defSettings3D;
  a.PlanarShadowsPolygonOffset = 2.5;
  EXPECT_FALSE(qk_comp::SameSettings3D(a, qk_comp::defSettings3D));
  a = qk_comp::defSettings3D;
  a.OriginalPrintBackgroundColor = 0;
  EXPECT_FALSE(qk_comp::SameSettings3D(a, qk_comp::defSettings3D));
}

}  // namespace
