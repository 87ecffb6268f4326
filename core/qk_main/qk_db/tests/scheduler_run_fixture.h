// The database scheduler run end to end on a scripted clock, shared by the
// SQLite and the PostgreSQL tests: the sections of the write tests are
// archived step by step (one row a step, NULL where an element was not
// due), and the alarmed element's events and a confirmation of all reach
// the alarm table through the scheduler's notifications, as an evaluation
// and an operator give them. Rows are read back with a query of the test's
// own connection.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "db_fixture.h"
#include "../../qk_sys/tests/scheduler_fixture.h"
#include "qk_data/alarm.h"
#include "qk_db/scheduler.h"
#include "qk_expr/notify.h"

namespace qk_test {

// Every row of a query, columns joined with ",", rows with "|", NULL
// written "<null>"; "<fail>" when the query does not run.
inline std::string RowsOf(odbclink::CConnection& c, const std::string& sql) {
  static int serial = 0;
  odbclink::CRecordset* rs = nullptr;
  std::string out = "<fail>";
  if (!c.AddRecordset(("rows" + std::to_string(++serial)).c_str(), 100, sql.c_str(), nullptr, 0,
                      rs))
    return out;
  if (rs->Execute() == odbclink::rcSuccess) {
    out.clear();
    if (rs->MoveToFirst() != odbclink::rcSuccess) rs->RowsFetched = 0;
    for (std::uint64_t i = 0; i < rs->RowsFetched; ++i) {
      out += i ? "|" : "";
      odbclink::CField* f = nullptr;
      for (std::uint32_t k = 1; rs->GetPFieldIndex(k, f); ++k) {
        vdstr::TDStringA* t = nullptr;
        bool isNull = false;
        f->Value.GetDString(std::uint32_t(i), t, isNull);
        out += (k > 1 ? "," : "") + (isNull ? std::string("<null>") : DbText(t));
        utilkit::DStrAssign(t, nullptr);
      }
    }
  }
  c.DeleteRecordset(rs->Handle);
  return out;
}

using TRowsQuery = std::function<std::string(const std::string&)>;

// The scheduler of k's application archives three steps of the write
// sections and their alarms; rows reads a query's rows back.
inline void ExpectSchedulerArchivesRowsAndAlarms(Connected& k, CWriteSections& w,
                                                 const TRowsQuery& rows) {
  constexpr double kDay = 2453370.5; // 31 December 2004, 0:00 UTC
  auto waitFor = [&](const std::string& sql, const std::string& expected) {
    return vtest::PumpUntil([&] { return rows(sql) == expected; }, 20000);
  };
  qk_db::CDBServer* previousServer = qk_db::PDBServer;
  qk_db::PDBServer = &k.server;
  qk_sys_fixture::CClockScheduler<qk_db::CDBScheduler> scheduler;
  qk_sys_fixture::CScriptedKernelTiming kernel;
  scheduler.PCompiler = &k.c;
  scheduler.RuntimeIndex = 1;
  k.c.PScheduler = &scheduler;
  auto restore = [&] {
    k.c.PScheduler = &k.c.Scheduler;
    qk_db::PDBServer = previousServer;
  };
  // Initialize connects the database.
  DWORD state = 0;
  char error[256] = "";
  if (!scheduler.Initialize(state, sizeof error - 1, error)) {
    ADD_FAILURE() << error;
    restore();
    return;
  }
  // Every element each second, n every other second.
  for (const char* name : {"b", "n", "x", "s"})
    static_cast<qk_data::CScheduledExpression*>(w.Element(name))->Period =
        std::string(name) == "n" ? 2000 : 1000;
  scheduler.RegisterSection(w.Trend);
  kernel.T0 = 5000;
  kernel.A = 1000;
  scheduler.StartTiming(&kernel);
  auto step = [&](int i) {
    k.c.StepJD = kDay + i;
    ++k.c.StepSequence;
    kernel.Step = scheduler.Now = kernel.T0 + i * 1000;
    scheduler.Prepare(qk_sys::srTimer);
    scheduler.Action(qk_sys::srTimer); // archives the due elements and starts the write pass
  };
  for (int i = 0; i < 3; ++i) {
    SetValue(w.Element("b"), DbBool(i % 2 == 0));
    SetValue(w.Element("n"), DbInt(i));
    SetValue(w.Element("x"), Num(i + 0.5));
    SetValue(w.Element("s"), Str(("v" + std::to_string(i)).c_str()));
    step(i);
  }
  EXPECT_TRUE(waitFor("SELECT \"UTC\", CAST(\"b\" AS INTEGER), \"n\", \"x\", \"s\" FROM "
                      "\"artrend\" ORDER BY \"UTC\"",
                      "2453370.50000000:00000001,1,0,0.5,v0|"
                      "2453371.50000000:00000002,0,<null>,1.5,v1|"
                      "2453372.50000000:00000003,1,2,2.5,v2"))
      << rows("SELECT * FROM \"artrend\" ORDER BY \"UTC\"");

  // The high alarm sets off at an evaluation: the scheduler hears of it
  // and hands it to the alarm table; the next action writes it.
  qk_db::CDBAlarmedExpression* level = w.Level;
  SetValue(level, Num(9.5));
  level->LastSetOff[qk_data::alHiAlarm] = qk_def::CUTC{kDay + 3, 10};
  level->AlarmFlags |= qk_data::AlarmRisen(qk_data::alHiAlarm);
  scheduler.RealizeNotificationOfAlarmEvents(level);
  step(3);
  const std::string alarmRow =
      "SELECT \"S_UTC\", \"S_VALUE_N\", \"FINISHED\", \"CONFIRMED\" FROM \"alboiler\"";
  EXPECT_TRUE(waitFor(alarmRow, "2453373.50000000:0000000A,9.5,0,0")) << rows(alarmRow);
  // It finishes at a later evaluation.
  level->AlarmFlags = (level->AlarmFlags & ~qk_data::AlarmStateBits(qk_data::alHiAlarm)) |
                      qk_data::AlarmFinished(qk_data::alHiAlarm);
  scheduler.RealizeNotificationOfAlarmEvents(level);
  step(4);
  EXPECT_TRUE(waitFor(alarmRow, "2453373.50000000:0000000A,9.5,2,0")) << rows(alarmRow);
  // An operator confirms all: the round of confirmations ends with a write
  // pass of its own.
  qk_expr::TAlarmConfirmationRequest all;
  all.TimeStamp = qk_def::CUTC{kDay + 4, 20};
  all.Alarm = qk_expr::aeConfirmAll;
  k.c.StartDENotifying(qk_expr::denkAlarm, true, nullptr);
  k.c.DENotify(qk_expr::denkAlarm, level, &all);
  k.c.DENotified(qk_expr::denkAlarm);
  EXPECT_TRUE(waitFor(alarmRow, "2453373.50000000:0000000A,9.5,2,8")) << rows(alarmRow);

  scheduler.Finalize(false);
  EXPECT_EQ(nullptr, k.server.FirstDatabase()) << "Finalize disconnects";
  restore();
}

} // namespace qk_test
