// Tables left by an earlier run, seeded by SQL in the application's SQLite
// database before it connects: the history table altered to its section
// (statements run and questions asked, answers scripted), the old
// one-row-per-value layout converted with its data, a conversion that
// fails at its last copy, the alarm table's check by column classes, and
// the GUI thread dispatching while many rows convert.
#include <gtest/gtest.h>

#include <string>

#include "structure_fixture.h"
#include "w32/timer.h"

namespace qk_test {
namespace {

TStructSource SQLiteStructSource(const std::string& folder) {
  return {"DRIVER=SQLite3;Database=" + folder + "/hello.sqlite;", nullptr, "integer", "double",
          "bit", "tinyint", false};
}

class DbStructure : public testkit::TOwnProcessTest {
protected:
  CTempHome home_;
  CStructureRunner run_{home_.Path, SQLiteStructSource(home_.Path)};
};

TEST_F(DbStructure, HistoryTableIsBroughtInLineWithItsSection) {
  ExpectHistoryTableAlterations(run_);
}

TEST_F(DbStructure, OldLayoutIsConvertedOneRowPerTimeStamp) { ExpectLegacyTableConverted(run_); }

TEST_F(DbStructure, OneElementCopyHasNoParentheses) { ExpectOneElementCopyWithoutParentheses(run_); }

TEST_F(DbStructure, FailedLastCopyKeepsTheTemporaryTableAndNamesIt) {
  ExpectFailedLastCopyKeepsTheTemporaryTable(run_);
}

TEST_F(DbStructure, AlarmTableIsCheckedByColumnClasses) {
  ExpectAlarmTableCheckedByColumnClasses(run_);
}

// Counts the GUI thread's timer ticks between the busy window's opening
// and its closing.
std::uint32_t gStructTicks = 0;
void StructTick(w32::HWND, w32::UINT, w32::UINT_PTR, w32::DWORD) { ++gStructTicks; }

class CTickingBusy : public CRecordingBusy {
public:
  std::uint32_t AtShow = 0, AtClose = 0;
  void Show(const char* line1, const char* line2) override {
    AtShow = gStructTicks;
    CRecordingBusy::Show(line1, line2);
  }
  void Close() override {
    AtClose = gStructTicks;
    CRecordingBusy::Close();
  }
};

TEST_F(DbStructure, GuiThreadKeepsDispatchingWhileManyRowsConvert) {
  run_.Seed({StructLegacySeed(run_.Source())[0],
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 5000) "
        "INSERT INTO \"artrend\" SELECT printf('%017.8f:00000001', 2461000.5 + i / 100000.0), 0, 0, "
        "e.id, 1, i, NULL, NULL FROM k, (SELECT 'trend.n' AS id UNION ALL SELECT 'trend.m') e"});
  ASSERT_EQ("10000", run_.First("SELECT COUNT(*) FROM artrend"));
  CDbCompiler c = run_.Compiler();
  c.SettingsRecord.CompactMdbOnStart = 0;
  c.Archive("trend", {{"n", qk_def::vtInt32}, {"m", qk_def::vtInt32}});
  CTickingBusy busy;
  gStructTicks = 0;
  const w32::UINT_PTR timer = w32::SetTimer(nullptr, 0, 1, &StructTick);
  ASSERT_NE(0u, timer);
  const TStructRun r = run_.Connect(c, "");
  w32::KillTimer(nullptr, timer);
  ASSERT_TRUE(r.Ok) << r.Error;
  EXPECT_EQ("5000", run_.First("SELECT COUNT(*) FROM artrend WHERE n = m"));
  EXPECT_LT(busy.AtShow, busy.AtClose) << "no timer tick while the rows were converted";
}

} // namespace
} // namespace qk_test
